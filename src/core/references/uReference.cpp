/*
 * Gives a reference book the answers that depend on which book it is: the form code and form name
 * of its editor, the account and price of the current item, and the identity document line of a
 * person. The methods work from the book's keys and the current row of MainDataSet, so the row has
 * to be positioned before item or person data is asked for. ElementFormName gets its code through
 * RefFormCode and ReferenceFormCode, which search the table in FormCodes. ModifyOpenDataSets
 * carries changes from MainDataSet into the cached copy. Matching accounts to financing and
 * pricing are left to ReferenceServices.
 */
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"

#include "core/data/uDataContext.h"
#include "core/references/uCachedDataSets.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"

#include <utility>
#include <vector>

namespace uReference {

// Pairs a table key, or the beginning of one, with the form code from which ElementFormName builds
// a form name.
struct TFormCode
{
    QString Key;   // a key ending with "*" matches every key that begins with the rest
    QString Code;
};

const std::vector<TFormCode>& FormCodes()
{
    // Order matters when a key fits several rows, since ReferenceFormCode keeps the last match: a
    // more specific key has to stand after the starred one that covers it, as
    // "СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ" does after "СПРАВОЧНИК.ПЛАН_СЧЕТОВ*".
    static const std::vector<TFormCode> codes = {
        {QStringLiteral("СТРУКТУРА.БД"), QStringLiteral("S0001")},
        {QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"), QStringLiteral("S0002")},
        {QStringLiteral("СТРУКТУРА.ИНДЕКСЫ"), QStringLiteral("S0003")},
        {QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("R0001")},
        {QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ*"), QStringLiteral("R0002")},
        {QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("R0003")},
        {QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("R0004")},
        {QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("R0005")},
        {QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("R0006")},
        {QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("R0007")},
        {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("R0009")},
        {QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), QStringLiteral("R0010")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), QStringLiteral("R0012")},
        {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), QStringLiteral("R0013")},
        {QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), QStringLiteral("R0014")},
        {QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), QStringLiteral("R0015")},
        {QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ"), QStringLiteral("R0016")},
        {QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), QStringLiteral("R0017")},
        {QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"), QStringLiteral("R0018")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"), QStringLiteral("R0019")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), QStringLiteral("R0020")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), QStringLiteral("R0021")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), QStringLiteral("R0022")},
        {QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА"), QStringLiteral("R0023")},
        {QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"), QStringLiteral("R0024")},
        {QStringLiteral("СПРАВОЧНИК.ГРУППЫ_ПОЛЬЗОВАТЕЛЕЙ"), QStringLiteral("R0025")},
        {QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"), QStringLiteral("R0026")},
        {QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"), QStringLiteral("R0027")},
        {QStringLiteral("СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ"), QStringLiteral("R0028")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"), QStringLiteral("R0029")},
        {QStringLiteral("СПРАВОЧНИК.ТАРИФЫ_КХ"), QStringLiteral("R0030")},
        {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН"), QStringLiteral("R0031")},
        {QStringLiteral("СПРАВОЧНИК.ВНА"), QStringLiteral("R0101")},
        {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("R0102")},
        {QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("R0103")},
        {QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("R0104")},
        {QStringLiteral("СПРАВОЧНИК.ОКОФ"), QStringLiteral("R0105")},
        {QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"), QStringLiteral("R0106")},
        {QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), QStringLiteral("R0107")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА"), QStringLiteral("R0108")},
        {QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"), QStringLiteral("R0109")},
        {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("R0201")},
        {QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("R0202")},
        {QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("R0203")},
        {QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("R0204")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), QStringLiteral("R0205")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("R0206")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), QStringLiteral("R0301")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), QStringLiteral("R0302")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_СТРОИТЕЛЬСТВО"), QStringLiteral("R0303")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ОБСЛ_ПРОИЗВОДСТВ"), QStringLiteral("R0304")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ"), QStringLiteral("R0305")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_КОММЕРЧ_РАСХОДОВ"), QStringLiteral("R0306")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), QStringLiteral("R0307")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ"), QStringLiteral("R0308")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ"), QStringLiteral("R0309")},
        {QStringLiteral("СПРАВОЧНИК.СЗ_ВСПОМОГАТ_ПРОИЗВОДСТВ"), QStringLiteral("R0310")},
        {QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"), QStringLiteral("R0320")},
        {QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"), QStringLiteral("R0321")},
        {QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ"), QStringLiteral("R0401")},
        {QStringLiteral("СПРАВОЧНИК.БАНКИ"), QStringLiteral("R0402")},
        {QStringLiteral("СПРАВОЧНИК.ПРИМЕЧАНИЯ_ПП"), QStringLiteral("R0403")},
        {QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("R0405")},
        {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("R0501")},
        {QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("R0502")},
        {QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), QStringLiteral("R0503")},
        {QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ"), QStringLiteral("R0505")},
        {QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"), QStringLiteral("R0506")},
        {QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ"), QStringLiteral("R0598")},
        {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП"), QStringLiteral("R0599")},
        {QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("R0602")},
        {QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), QStringLiteral("R0603")},
        {QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("R0604")},
        {QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"), QStringLiteral("R0605")},
        {QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("R0606")},
        {QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), QStringLiteral("R0607")},
        {QStringLiteral("СПРАВОЧНИК.ОТДЕЛЫ"), QStringLiteral("R0608")},
        {QStringLiteral("СПРАВОЧНИК.БРИГАДЫ"), QStringLiteral("R0609")},
        {QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("R0610")},
        {QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("R0611")},
        {QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ"), QStringLiteral("R0612")},
        {QStringLiteral("СПРАВОЧНИК.ДЕТИ"), QStringLiteral("R0613")},
        {QStringLiteral("СПРАВОЧНИК.БСО"), QStringLiteral("R0701")},
        {QStringLiteral("СПРАВОЧНИК.ДД"), QStringLiteral("R0702")},
        {QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), QStringLiteral("R0801")},
        {QStringLiteral("СПРАВОЧНИК.РЕЗЕРВЫ"), QStringLiteral("R0802")},
        {QStringLiteral("СПРАВОЧНИК.ДОХОДЫ_БУД_ПЕРИОДОВ"), QStringLiteral("R0803")},
        {QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), QStringLiteral("R0804")},
        {QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"), QStringLiteral("R0805")},
        {QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ОБЪЕКТЫ"), QStringLiteral("R0901")},
        {QStringLiteral("СПРАВОЧНИК.ОБОРУДОВАНИЕ_К_МОНТАЖУ"), QStringLiteral("R0902")},
        {QStringLiteral("СПРАВОЧНИК.ЦЕННЫЕ_БУМАГИ"), QStringLiteral("R0903")},
        {QStringLiteral("СПРАВОЧНИК.ОБЪЕКТЫ_СОПРОВОЖДЕНИЯ"), QStringLiteral("R0910")},
        {QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ЗАДАЧ"), QStringLiteral("R0920")},
        {QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"), QStringLiteral("R0921")},
        {QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_КОНТАКТОВ"), QStringLiteral("R0922")},
        {QStringLiteral("СПРАВОЧНИК.ВОПРОСЫ"), QStringLiteral("R0924")},
        {QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ОПРОСА"), QStringLiteral("R0925")},
        {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("R1001")},
        {QStringLiteral("СПРАВОЧНИК.ППП"), QStringLiteral("R1002")},
        {QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), QStringLiteral("R1003")},
        {QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"), QStringLiteral("R1004")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), QStringLiteral("R1005")},
        {QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"), QStringLiteral("R1006")},
        {QStringLiteral("СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ"), QStringLiteral("R1007")},
        {QStringLiteral("СПРАВОЧНИК.ИСТ_ФИН_ГРУППЫ"), QStringLiteral("R1008")},
        {QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("R1009")},
        {QStringLiteral("СПРАВОЧНИК.СУБЬЕКТЫ_РФ"), QStringLiteral("R1010")},
        {QStringLiteral("СПРАВОЧНИК.ФЕД_ОКРУГА"), QStringLiteral("R1011")},
        {QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЦС"), QStringLiteral("R1012")},
        {QStringLiteral("СПРАВОЧНИК.ПОСТУПЛЕНИЕ_ЦС"), QStringLiteral("R1013")},
        {QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QStringLiteral("R1014")},
        {QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"), QStringLiteral("R1015")},
        {QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), QStringLiteral("R1016")},
        {QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"), QStringLiteral("R1017")},
        {QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"), QStringLiteral("R1018")},
        {QStringLiteral("СПРАВОЧНИК.СМЕТА"), QStringLiteral("R1019")},
        {QStringLiteral("СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ"), QStringLiteral("R1020")},
        {QStringLiteral("СПРАВОЧНИК.УД_ЛИЧНОСТИ"), QStringLiteral("R1101")},
        {QStringLiteral("СПРАВОЧНИК.ДОЛЖНОСТИ"), QStringLiteral("R1102")},
        {QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"), QStringLiteral("R1103")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"), QStringLiteral("R1201")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), QStringLiteral("R1202")},
        {QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"), QStringLiteral("R1203")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_ДОХОДЫ"), QStringLiteral("R1204")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ"), QStringLiteral("R1205")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ"), QStringLiteral("R1206")},
        {QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"), QStringLiteral("R1207")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), QStringLiteral("R1208")},
        {QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_НАЧИСЛЕНИЙ_ОТ"), QStringLiteral("R1209")},
        {QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО"), QStringLiteral("R2001")},
        {QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ"), QStringLiteral("R2002")},
        {QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"), QStringLiteral("R2003")},
        {QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"), QStringLiteral("R2004")},
    };
    return codes;
}


} // namespace uReference

// Runs through the whole table and lets later matches overwrite earlier ones; a key that fits no
// row gives an empty string. "СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ" first gets R0002 from the starred
// row, then R2002 from its own row, and R2002 is returned.
QString ReferenceFormCode(const QString& tableKey)
{
    QString code;
    for (const auto& entry : uReference::FormCodes()) {
        // chopped(1) drops the star, and the rest is a plain prefix that the bare key
        // "СПРАВОЧНИК.ПЛАН_СЧЕТОВ" also satisfies. Rows without a star need an exact match:
        // "СПРАВОЧНИК.КБК" does not take in "СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ".
        const bool match = entry.Key.endsWith(QLatin1Char('*')) ? tableKey.startsWith(entry.Key.chopped(1))
                                                                 : tableKey == entry.Key;
        // There is no break on purpose of the result: stopping at the first match would leave
        // "СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ" with R0002.
        if (match)
            code = entry.Code;
    }
    return code;
}

TReference::TReference(QObject* owner, const QString& tableKey, const QString& windowName, bool gridLookups,
                       bool allLookups)
    : TReferenceCustomOCO(owner, tableKey, windowName, gridLookups, allLookups)
{
}

// Makes a new object on each call, without looking for one already open for the same table; the
// owner is passed on to the base class.
TReference* TReference::CreateForTable(QObject* owner, const QString& tableKey, const QString& windowName,
                                       bool gridLookups, bool allLookups)
{
    return new TReference(owner, tableKey, windowName, gridLookups, allLookups);
}

// Carries a changed element over to the cached copy of its book, so that lookups sharing the copy
// can see it. It works for the four books that CachedCopyName knows (nomenclature, materials,
// fixed assets, counterparties) and does nothing for other keys. MainDataSet is the source, so it
// must already hold the new values.
void TReference::ModifyOpenDataSets()
{
    TDnDataContext* ctx = DnDataContext();
    // Nothing is merged without a data context, during exit, or before the book has its main set,
    // which is the source of the merge below.
    if (!ctx || ctx->Exiting() || !MainDataSet)
        return;
    const QString name = CachedCopyName(TableKey);
    if (name.isEmpty())
        return;
    TDnDataSet* copy = ctx->CachedDataSet(name);
    // Skips a copy that is missing or closed, and the case where the book works on the cached set
    // itself, which would otherwise be merged into itself.
    if (!copy || copy == MainDataSet || !copy->ctClientDataSet1->Active())
        return;
    copy->MergeRecordFrom(MainDataSet, false, true);
    // Folds the merge into the copy's base data, so that the record does not stay in the change
    // log as a pending edit of the copy. It has to follow MergeRecordFrom, whose changes it
    // settles.
    copy->ctClientDataSet1->MergeChangeLog();
}

// Goes by RightsKey, while ModifyOpenDataSets goes by TableKey; where the two differ, the form
// follows RightsKey.
void TReference::RefFormCode(QString& code) const
{
    code = ReferenceFormCode(RightsKey);
}

// Picks the editor form by the kind of row: elementFlag "1" is an element, anything else a group.
// Elements, and groups of the chart and of the listed books, get a form of their own built from
// the form code; other groups share common forms. A bank element gives "etR0402RefForm", a bank
// group "etDirElement", a "СПРАВОЧНИК.КБК" group "etR1001RefForm" and a materials group
// "etDirNomElement".
void TReference::ElementFormName(const QString& elementFlag, QString& name) const
{
    static const QStringList ownGroupForms = {
        QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"),
        QStringLiteral("СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ"), QStringLiteral("СПРАВОЧНИК.ИСТ_ФИН_ГРУППЫ"),
        QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")};
    // The flag is compared as given, without trimming, so "1 " counts as a group.
    const bool element = elementFlag == QLatin1String("1");
    if (element || RightsKey.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) || ownGroupForms.contains(RightsKey)) {
        // A key without a form code leaves this empty, and the name becomes "etRefForm".
        QString code;
        RefFormCode(code);
        name = QStringLiteral("et") + code + QStringLiteral("RefForm");
    } else {
        name = QStringLiteral("etDirElement");
    }
    // Must come after the choice above, because it replaces the "etDirElement" just set for groups
    // of these two books; their elements keep etR0201RefForm and etR0202RefForm.
    if (!element && (RightsKey == QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") || RightsKey == QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")))
        name = QStringLiteral("etDirNomElement");
}

// Follows two links: _IDFIZL_ of the current row leads to the person, and the person's _IDTUL_ to
// the kind of document. The text stays empty for a book other than employees or counterparties,
// and when the person is not found.
void TReference::IdentityDocumentText(QString& text)
{
    // Cleared first, so that the early returns leave an empty text and not what the caller had in
    // it.
    text.clear();
    if (RightsKey != QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ") && RightsKey != QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))
        return;
    // Held in a unique_ptr, like the set of document kinds below, so that the early returns
    // release it too.
    std::unique_ptr<TDnDataSet> person(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"), -1));
    // The order of the tests matters: the condition is added only to a set that is ready, and the
    // records are counted only after the condition was accepted.
    if (!person->IsReady
        || !person->AddFieldCondition(QStringLiteral("_ID_"), MainDataSet->GetFieldValue(QStringLiteral("_IDFIZL_")),
                                      QStringLiteral("="), QStringLiteral("and"), true)
        || person->RecordCount() == 0)
        return;
    person->First();
    // Stands when the kind cannot be looked up; a row that is found replaces it with its _DESCR_,
    // even an empty one.
    QString kind = QStringLiteral("Паспорт гражданина РФ");
    std::unique_ptr<TDnDataSet> document(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.УД_ЛИЧНОСТИ"), -1));
    if (document->IsReady
        && document->AddFieldCondition(QStringLiteral("_ID_"), person->GetFieldValue(QStringLiteral("_IDTUL_")),
                                       QStringLiteral("="), QStringLiteral("and"), true)
        && document->RecordCount() > 0) {
        document->First();
        kind = document->GetFieldValue(QStringLiteral("_DESCR_")).toString();
    }
    const QDate issued = person->GetFieldValue(QStringLiteral("_ULDATE_")).toDate();
    text = kind + QStringLiteral(" серия ") + person->GetFieldValue(QStringLiteral("_ULSER_")).toString()
           + QStringLiteral(" № ") + person->GetFieldValue(QStringLiteral("_ULNOM_")).toString() + QStringLiteral(" выдан ")
           + (IsZeroDate(issued) ? QStringLiteral("??.??.??") : issued.toString(DnShortDateFormat)) + QLatin1Char(' ')
           + person->GetFieldValue(QStringLiteral("_ULUVD_")).toString();
}

// Finds the item's account, then has the services match it to the financing source. An element's
// own _IDACCNOM_ comes first; if that is 0, or the row is a group, the account of the parent row
// in the cached copy is taken. With 0 on the element and 37 on its parent, the services get 37.
// The search goes one level up and no further; when neither row has an account the result is 0.
int TReference::ItemAccountId(const QString& financingSource)
{
    int account = 0;
    // The flag is trimmed here, so a padded value such as "1 " still counts as an element.
    const bool element = MainDataSet->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("1");
    if (element)
        account = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_IDACCNOM_")));
    if (account == 0) {
        const QString name = CachedCopyName(RightsKey);
        TDnDataContext* ctx = DnDataContext();
        // Counterparties have a cached copy too but are left out, so a parent's account is sought
        // for nomenclature, materials and fixed assets only. For other books the pointer stays
        // null and the step is skipped.
        TDnDataSet* copy = ctx && !name.isEmpty() && name != QLatin1String("KAGDataSet") ? ctx->CachedDataSet(name) : nullptr;
        // Moves the current row of the shared copy to the parent and leaves it there, so code that
        // reads the same copy afterwards has to locate its own row again.
        if (copy && copy->LocateRecord(QStringLiteral("_ID_"), MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")), true))
            account = RefIdOf(copy->GetFieldValue(QStringLiteral("_IDACCNOM_")));
    }
    // Without an account there is nothing to match, and the services are not asked.
    if (account == 0)
        return 0;
    return ReferenceServices()->AccountForFinancingSource(account, financingSource);
}

// Replaces the text with the services' answer for the price kind; nothing of the book or its
// current row is used.
void TReference::PriceKindPrefix(int priceKindId, QString& text)
{
    text = ReferenceServices()->PriceTypeSuffix(priceKindId);
}

// Adds MainDataSet to the caller's arguments and leaves the calculation to the services. The set
// is passed as it stands, with whatever row is current, and the rate, VAT and cost arguments go
// through unchanged.
double TReference::ItemPrice(int priceKindId, int currencyId, double rate, bool withVat, double vatRate, double cost,
                             bool useCost)
{
    return ReferenceServices()->ItemPrice(MainDataSet, priceKindId, currencyId, rate, withVat, vatRate, cost, useCost);
}
