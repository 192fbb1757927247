/*
 * Ties the related-book commands of the reference-book window to the books they open, and opens a
 * book in a window of its own. Table keys are turned into catalogue ids, and ids back into keys,
 * by walking the rows of the catalogue. The id becomes part of the window name, which is how an
 * open window is found again instead of being built twice. The account helper reads the analytics
 * ids of a chart's current row and uses the same catalogue lookup in the other direction.
 */
#include "windows/references/uRefRelatedBooks.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"

#include <QPointer>
#include <QWidget>

namespace RefRelatedBooks {

namespace {

const QString kEntities = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА");

// The catalogue row of a table key or of an id (the catalogue's cursor is put back).
QString CatalogueValue(const char* keyColumn, const QString& key, const char* resultColumn)
{
    // A catalogue that is absent or not open gives an empty string, which CatalogueIdOf turns into
    // 0 and AccountAnalyticsBooks skips.
    TDnDataSet* catalogue = DataLayer::Catalogue();
    if (!catalogue || !catalogue->ctClientDataSet1->Active())
        return {};
    cds::ClientDataSet* set = catalogue->ctClientDataSet1;
    // The walk moves the cursor of a data set that other code uses too, so the current row number
    // is kept here and set again after the loop.
    const int at = set->RecNo();
    QString result;
    // Row numbers start at 1. The walk stops at the first matching row whose result column is not
    // blank; a match with a blank result lets it go on.
    for (int i = 1; i <= set->RecordCount() && result.isEmpty(); ++i) {
        set->SetRecNo(i);
        if (set->FieldByName(QString::fromLatin1(keyColumn))->AsString().trimmed() == key)
            result = set->FieldByName(QString::fromLatin1(resultColumn))->AsString().trimmed();
    }
    if (at > 0)
        set->SetRecNo(at);
    return result;
}

// A key the catalogue does not know gives 0, because toInt of an empty string is 0.
int CatalogueIdOf(const QString& tableKey)
{
    return CatalogueValue("KIND_", tableKey, "ID_").toInt();
}

QString CatalogueKindOf(int id)
{
    return CatalogueValue("ID_", QString::number(id), "KIND_");
}

}  // namespace

// The order of the entries matters: TReferenceForm creates one action per entry and later pairs
// action i with entry i to decide whether it is offered.
const QList<TRelatedBook>& Commands()
{
    static const QList<TRelatedBook> commands = {
        {QStringLiteral("cmdOpenRefLS"), QStringLiteral("Лицевые счета"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"),
         {kEntities, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}},
        {QStringLiteral("cmdOpenRefLK"), QStringLiteral("Сотрудники"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), {kEntities}},
        {QStringLiteral("cmdOpenRefPodr"), QStringLiteral("Подразделения"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {kEntities}},
        {QStringLiteral("cmdOpenRefNalog"), QStringLiteral("Налоги"), QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), {kEntities}},
        {QStringLiteral("cmdOpenRefDogURL"), QStringLiteral("Договоры ЮЛ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {kEntities}},
        {QStringLiteral("cmdOpenRefDogovor"), QStringLiteral("Договоры"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
         {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}},
        {QStringLiteral("cmdOpenRefEntries"), QStringLiteral("Проводки"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
         {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")}},
        {QStringLiteral("cmdOpenRefOperGrid"), QStringLiteral("Операции ТЧ"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
         {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")}},
        {QStringLiteral("cmdOpenRefAvSF"), QStringLiteral("Ав.СФ (выданные)"), QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ"),
         {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")}},
        {QStringLiteral("cmdOpenRefAvSFP"), QStringLiteral("Ав.СФ (полученные)"), QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"),
         {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")}},
        {QStringLiteral("cmdOpenRefOtdel"), QStringLiteral("Отделы"), QStringLiteral("СПРАВОЧНИК.ОТДЕЛЫ"),
         {QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ")}},
        {QStringLiteral("cmdOpenAlgoritm"), QStringLiteral("Алгоритмы формы"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"),
         {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")}},
        {QStringLiteral("cmdOpenRefVar"), QStringLiteral("Переменные формы"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"),
         {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")}},
        {QStringLiteral("cmdOpenNDoc"), QStringLiteral("Настройка документов"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"),
         {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ")}},
    };
    return commands;
}

QString TargetOf(const QString& action, const QString& fromKey)
{
    // This exception has to come before the table search, which would find the entry's ordinary
    // target. From the counterparties the same command falls through to the loop and gets that
    // target.
    if (action == QStringLiteral("cmdOpenRefLS") && fromKey == kEntities)
        return QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
    for (const TRelatedBook& c : Commands())
        if (c.Action == action)
            return c.Target;
    return {};
}

QWidget* OpenBookWindow(const QString& tableKey, const QString& captionSuffix,
                        const std::function<void(TReferenceCustom*)>& restrict, const QString& prefix)
{
    const int id = CatalogueIdOf(tableKey);
    // An empty name means that the window was open already and has been brought to the front, so
    // no second book object is built.
    const QString name = ActivateOpenWindow(prefix, QString::number(id), QString(), QString());
    if (name.isEmpty())
        return nullptr;
    auto* book = new TReference(nullptr, tableKey, name, true, false);
    if (!book->IsReady()) {
        delete book;
        return nullptr;
    }
    if (restrict)
        restrict(book);
    // Execute may destroy the book itself, for instance together with its window. The guarded
    // pointer is then null, and deleting null does nothing, so the book is not deleted twice.
    QPointer<TReference> alive(book);
    if (!book->Execute(false, -1, captionSuffix)) {
        delete alive.data();
        return nullptr;
    }
    return FindMDIChildHandle(name, false);
}

QStringList AccountAnalyticsBooks(TReferenceCustom* chart)
{
    QStringList keys;
    if (!chart || !chart->MainDataSet || !chart->MainDataSet->ctClientDataSet1->Active()
        || chart->MainDataSet->ctClientDataSet1->IsEmpty())
        return keys;
    // The slots are read from 1 to 5, and one that is missing, zero or unknown to the catalogue
    // leaves no gap: ids 12, 0, 7 in the first three slots give the keys of books 12 and 7.
    for (int n = 1; n <= 5; ++n) {
        const QString column = QStringLiteral("IDSC%1_").arg(n);
        if (!chart->MainDataSet->ctClientDataSet1->FindField(column))
            continue;
        const int id = RefIdOf(chart->GetFieldValue(QLatin1Char('_') + column));
        if (id == 0)
            continue;
        const QString kind = CatalogueKindOf(id);
        if (!kind.isEmpty())
            keys << kind;
    }
    return keys;
}

}  // namespace RefRelatedBooks
