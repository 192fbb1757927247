/*
 * Guards the descriptor of a database table and can fill its list of columns from a template
 * table. Before a write, CheckBeforeWrite tests the guarded columns, the table name and whether
 * the key is already used. The fill command picks a template by the prefix of the key, finds its
 * descriptor through TableIdOfKey and copies its columns under the id of the current table. A
 * table that already has columns is not filled; their list is opened instead.
 */
#include "windows/elementforms/uS0001RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QString kTables = QStringLiteral("СТРУКТУРА.БД");
const QString kColumns = QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ");

// Ties the beginning of a table key to the table whose columns serve as its template.
struct TFamily
{
    const char* Prefix;
    const char* Template;
    // The highest column code that is copied, itself included.
    int Limit;
};

// Longer prefixes first where one begins another ("ДОК.ДОПДОП." before "ДОК.ДОП.").
const TFamily kFamilies[] = {
    {"СПРАВОЧНИК.", "СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ", 100},
    {"ДОКУМЕНТ.", "ДОКУМЕНТ.РН_РАСЧЕТ_НАРЯДОВ_03", 300},
    {"ДОК.ТАБЛИЦА.", "ДОК.ТАБЛИЦА.РН_РАСЧЕТ_НАРЯДОВ_03", 300},
    {"ДОК.ДОПДОП.", "ДОК.ДОПДОП.РН_РАСЧЕТ_НАРЯДОВ_05", 300},
    {"ДОК.ДОПДП.", "ДОК.ДОПДП.РН_РАСЧЕТ_НАРЯДОВ_19", 300},
    {"ДОК.ДОП.", "ДОК.ДОП.РН_РАСЧЕТ_НАРЯДОВ_03", 100},
    {"РАБОЧАЯ.", "РЕГИСТР.СТВЗ", 200},
    {"РЕГИСТР.", "РЕГИСТР.СТВЗ", 200},
    {"ОТЧЕТ.", "ОТЧЕТ.ПРОВЕРКА_БК", 100},
    {"ОТЧ.ТАБЛИЦА.", "ОТЧ.ТАБЛИЦА.ПРОВЕРКА_БК", 100},
};

// The id of the table descriptor with this key, letters of either case; 0 when there is none.
int TableIdOfKey(const QString& key)
{
    // The wanted key and the stored keys are both trimmed and put in upper case. An empty key
    // finds nothing, even if some descriptor has an empty key.
    const QString wanted = key.trimmed().toUpper();
    if (wanted.isEmpty())
        return 0;
    TDnDataSet tables(nullptr, kTables, 0);
    // The rows are compared here one by one, so all of them have to be fetched.
    tables.SetFetchAll(true);
    if (!tables.IsReady || !tables.Open())
        return 0;
    for (tables.First(); !tables.ctClientDataSet1->Eof(); tables.Next())
        if (tables.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed().toUpper() == wanted)
            return tables.GetFieldValue(QStringLiteral("_ID_")).toInt();
    return 0;
}

}  // namespace

TS0001RefForm::TS0001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // Registers the columns that CheckBeforeWrite later tests with GuardedColumnsKept.
    GuardColumns({QStringLiteral("_CODE_"), QStringLiteral("_KIND_"), QStringLiteral("_TABLETYPE_")});
    cmdFillStructure = new QAction(QStringLiteral("Заполнить структуру"), this);
    cmdFillStructure->setObjectName(QStringLiteral("cmdFillStructure"));
    connect(cmdFillStructure, &QAction::triggered, this, [this] { cmdFillStructureExecute(); });
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            ctBitBtnFillStructure = new QPushButton(QStringLiteral("Структура"), ctBitBtnOK->parentWidget());
            ctBitBtnFillStructure->setObjectName(QStringLiteral("ctBitBtnFillStructure"));
            // The button goes through the action, so both ways of starting the command share one
            // handler.
            connect(ctBitBtnFillStructure, &QPushButton::clicked, cmdFillStructure, &QAction::trigger);
            panel->insertWidget(panel->indexOf(ctBitBtnOK), ctBitBtnFillStructure);
        }
    // Sets the enabled state at once instead of leaving it to the first idle call; the button must
    // already exist here.
    ApplicationEvents1Idle();
}

bool TS0001RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TS0001RefForm");
}

bool TS0001RefForm::IsDictionaryName(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    // The name is tested in upper case, so its lower-case letters do not matter. More than 31
    // characters or an empty name is refused.
    return !n.isEmpty() && n.size() <= 31 && FbIsPlainIdentifier(n);
}

std::pair<QString, int> TS0001RefForm::TemplateOf(const QString& tableKey)
{
    // The first prefix that fits decides, and letter case matters here. A key starting with
    // ДОК.ДОП. gets the limit 100; an unknown prefix gives an empty key, for which TableIdOfKey
    // returns 0 and the fill stops.
    for (const TFamily& f : kFamilies)
        if (tableKey.startsWith(QString::fromUtf8(f.Prefix)))
            return {QString::fromUtf8(f.Template), f.Limit};
    return {QString(), 0};
}

void TS0001RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // An _ID_ of 0 gives no owner under which columns could be stored, so the command stays off.
    const bool can = set && !set->ctClientDataSet1->ReadOnly() && RecordValue(set, QStringLiteral("_ID_")).toInt() != 0;
    cmdFillStructure->setEnabled(can);
    if (ctBitBtnFillStructure)
        ctBitBtnFillStructure->setEnabled(can);
}

bool TS0001RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || !GuardedColumnsKept(NoRightsText()))
        return false;
    // Moves the typed values into the record, from which the tests below read the key, the code
    // and the id.
    if (!StoreControls())
        return false;
    const QString key = RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed();
    const QString code = RecordValue(set, QStringLiteral("_CODE_")).toString().trimmed();
    const bool element = RecordValue(set, QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0");
    // A table of the list (not a group of it) becomes a table of that name.
    if (element && !set->ctClientDataSet1->ReadOnly() && !IsDictionaryName(code)) {
        ShowInvalidValue(QStringLiteral("[Код =") + code + QLatin1Char(']'));
        return false;
    }
    const int other = TableIdOfKey(key);
    // The record may find itself under its own key, so a match counts as a duplicate just when its
    // id differs.
    if (other != 0 && other != RecordValue(set, QStringLiteral("_ID_")).toInt()) {
        ShowInvalidValue(QStringLiteral("[Описатель =") + key + QLatin1Char(']'));
        if (auto* edit = Control<QLineEdit>("ctDBEditKind"))
            edit->setFocus();
        return false;
    }
    return TDataElementRefForm::CheckBeforeWrite();
}

// Returns the number of columns added. The result is 0 for the other outcomes, including an
// existing list being shown, so it does not by itself mean a failure.
int TS0001RefForm::cmdFillStructureExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly())
        return 0;
    const int id = RecordValue(set, QStringLiteral("_ID_")).toInt();
    if (id == 0)
        return 0;
    const QString windowName = ActivateOpenWindow(QStringLiteral("REF"), QString::number(CatalogueIdOfKey(kColumns)), QString(), QString());
    if (windowName.isEmpty())
        return 0;  // the list is open: brought to the front
    std::unique_ptr<TReference> columns(TReference::CreateForTable(nullptr, kColumns, windowName));
    if (!columns || !columns->IsReady())
        return 0;
    // Limits the list to this table, so the count below tells whether this table has columns, not
    // whether the book has rows.
    columns->SetOwnerFilter(id);
    if (!columns->Open())
        return 0;
    TDnDataSet* target = columns->MainDataSet;
    if (target->RecordCount() > 0) {
        const QString suffix = QStringLiteral(" [") + RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
        // If the window does not take the reference over, the unique_ptr still owns it and deletes
        // it on return.
        if (columns->Execute(false, -1, suffix))
            columns.release();  // the window owns it now
        return 0;
    }
    const auto [templateKey, limit] = TemplateOf(RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed());
    const int templateId = TableIdOfKey(templateKey);
    if (templateId == 0)
        return 0;
    TDnDataSet source(nullptr, kColumns, 0);
    source.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(templateId)));
    source.SetOrderBy(QStringLiteral("_CODE_"));
    source.SetFetchAll(true);
    if (!source.Open())
        return 0;
    int filled = 0;
    for (source.First(); !source.ctClientDataSet1->Eof(); source.Next()) {
        // Leaving the loop here relies on the order by _CODE_. With a limit of 100 the column 100
        // is still copied and 101 ends the copying.
        if (source.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().toInt() > limit)
            break;
        // The owner is set before the row is posted: the list shows only this table's columns,
        // and a row posted under the template's owner would leave the list at once.
        if (!target->Insert())
            return 0;
        for (int i = 0; i < source.ctClientDataSet1->FieldCount(); ++i) {
            const cds::Field* f = source.ctClientDataSet1->Fields(i);
            // Calculated fields, the template row's own id and fields that the target lacks are
            // left out; the id must not be carried over, as it identifies the template's row.
            if (f->Kind() != cds::FieldKind::Data || f->FieldName() == QLatin1String("ID_")
                || !target->ctClientDataSet1->FindField(f->FieldName()))
                continue;
            target->SetFieldValue(QLatin1Char('_') + f->FieldName(), f->AsValue(), true);
        }
        // Replaces the owner that the loop above may have copied from the template.
        target->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(id)), true);
        if (!target->Post())
            return 0;
        ++filled;
    }
    // The posted rows are applied together after the loop. A failed Insert or Post returns
    // earlier, before this call is reached.
    if (filled > 0 && !columns->ApplyUpdatesLogged())
        return 0;
    return filled;
}
