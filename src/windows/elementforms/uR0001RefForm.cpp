/*
 * Edits the entry that describes a reference book: its key, the table it shares, its code length,
 * its owner and its account mask. The constructor fills the list of shareable tables from the
 * catalogue, locks what the book's kind or the user's rights do not allow, and only then loads the
 * controls. Leaving the code length or choosing a shared table is checked at once, while
 * CheckBeforeWrite checks rights, duplicate keys and ownership for the whole record.
 * FillBeforeWrite stores the controls and then forces the settings a chart of accounts must have.
 */
#include "windows/elementforms/uR0001RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const QString kEnumerations = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
const QString kSubconto = QStringLiteral("СПРАВОЧНИК.СУБКОНТО");
// Used as a prefix, so every book whose key begins with it is treated as a chart.
const QString kChartPrefix = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

// Null when there is no console, so callers test the result. The dataset is shared and each walk
// moves its current row, hence each loop begins with First.
TDnDataSet* Catalogue()
{
    TAppConsole* console = AppConsole();
    return console ? console->DataSetByName(QStringLiteral("RefDataSet")) : nullptr;
}

}  // namespace

TR0001RefForm::TR0001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // The books whose table another book may share: books that share none themselves.
    auto* skind = Control<QComboBox>("ctDBComboBoxSkind");
    if (skind) {
        skind->clear();
        // The empty entry must stay at index 0: it means that no table is shared, and
        // ctDBComboBoxSkindExit returns to it by that index.
        skind->addItem(QString());
        if (TDnDataSet* catalogue = Catalogue())
            for (catalogue->First(); !catalogue->ctClientDataSet1->Eof(); catalogue->Next())
                if (catalogue->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("1")
                    && catalogue->GetFieldValue(QStringLiteral("_SKIND_")).toString().trimmed().isEmpty())
                    skind->addItem(catalogue->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed());
    }
    // The lists of enumerations and of analytics kinds tie their entries to their shared table.
    const QString shared = FReference && FReference->IsEnumeration ? kEnumerations
                           : FReference && FReference->IsSubconto  ? kSubconto
                                                                   : QString();
    if (skind && !shared.isEmpty()) {
        // The loop above may not have listed this table, so it is added when missing; the disabled
        // box then shows a value the user cannot change.
        if (skind->findText(shared) < 0)
            skind->addItem(shared);
        skind->setEditable(true);
        skind->setEnabled(false);
        // The record is edited only when it holds another value and may be written, so opening a
        // correct entry leaves it untouched.
        if (set && !ReadOnly() && RecordValue(set, QStringLiteral("_SKIND_")).toString().trimmed() != shared) {
            set->Edit();
            set->SetFieldValue(QStringLiteral("_SKIND_"), cds::Value(shared), true);
            set->Post();
        }
    }
    // Only "#" and "." can be typed: "###.##" is accepted, "99.1" is not, and an empty mask is
    // allowed.
    if (auto* mask = Control<QLineEdit>("ctDBEditMask"))
        mask->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[#.]*")), mask));
    // The account mask only for a chart; a chart's numbering settings are fixed.
    const bool chart = set && RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed().startsWith(kChartPrefix);
    if (auto* panel = findChild<QGroupBox*>(QStringLiteral("ctPanel4")))
        panel->setVisible(chart);
    if (chart)
        for (const char* name : {"DBRadioGroup1", "DBRadioGroup2", "DBRadioGroup3", "DBRadioGroup4"})
            if (QWidget* w = Control(name))
                w->setEnabled(false);
    // What describes the book is for users with full rights.
    if (!UserHasFullRights())
        for (const auto& [control, column] : GuardedControls())
            control->setEnabled(false);
    // The columns of the same list are registered even for a user with full rights;
    // CheckBeforeWrite relies on this through GuardedColumnsKept.
    QStringList guarded;
    for (const auto& [control, column] : GuardedControls())
        guarded << column;
    GuardColumns(guarded);
    if (auto* edit = Control<QLineEdit>("ctDBEditLenCode"))
        connect(edit, &QLineEdit::editingFinished, this, &TR0001RefForm::ctDBEditLenCodeExit);
    // Qt emits activated only for a choice made by the user, so when the handler resets the index
    // it is not called again.
    if (skind)
        connect(skind, &QComboBox::activated, this, [this] {
            MarkModified();
            ctDBComboBoxSkindExit();
        });
    // Runs after the list is filled and the shared table is set, so the controls show the record
    // as it now stands.
    LoadControls();
    FIsModified = false;
}

bool TR0001RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0001RefForm");
}

// A missing reference or dataset counts as read-only, so callers that get false here may use both
// without another test.
bool TR0001RefForm::ReadOnly() const
{
    return !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
}

// The single list of what describes a book, used both to disable controls and to guard columns.
// Extending it here affects both; a named control the form lacks is left out together with its
// column.
QList<QPair<QWidget*, QString>> TR0001RefForm::GuardedControls() const
{
    QList<QPair<QWidget*, QString>> list{{ctDBEditCode, QStringLiteral("_CODE_")}, {ctDBEditDescr, QStringLiteral("_DESCR_")}};
    const std::pair<const char*, const char*> named[] = {
        {"ctDBEditKind", "_KIND_"},   {"ctDBComboBoxSkind", "_SKIND_"},       {"ctDBEditLenCode", "_LENCODE_"},
        {"ctRefChoiceFrameOwner", "_OWNER_"}, {"ctDBEditLevel", "_LEVEL_"}, {"ctDBCheckBoxIsShablon", "_ISSHABLON_"},
        {"ctDBEditMask", "_ACCTMASK_"}};
    for (const auto& [name, column] : named)
        if (QWidget* w = Control(name))
            list.append({w, QString::fromLatin1(column)});
    return list;
}

// The width of the CODE_ column in the table's dictionary description. Table keys are compared
// trimmed and without regard to case. The result is 0 when there is no data context, no such table
// or no such column, and the caller then skips its check.
int TR0001RefForm::CodeColumnLength(const QString& tableKey)
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx)
        return 0;
    TDataDictionary& dictionary = ctx->Dictionary();
    for (const TDictTableRow& t : dictionary.Tables())
        if (t.KIND_.trimmed().compare(tableKey.trimmed(), Qt::CaseInsensitive) == 0) {
            for (const TStructureTableCollectionItem& c : dictionary.BuildDescriptions(t.ID_, false))
                if (c.Field_Name.trimmed().compare(QLatin1String("CODE_"), Qt::CaseInsensitive) == 0)
                    return c.Field_Len;
            return 0;
        }
    return 0;
}

void TR0001RefForm::ctDBEditLenCodeExit()
{
    auto* edit = Control<QLineEdit>("ctDBEditLenCode");
    auto* kindEdit = Control<QLineEdit>("ctDBEditKind");
    auto* skind = Control<QComboBox>("ctDBComboBoxSkind");
    if (!edit || !kindEdit || ReadOnly())
        return;
    // Codes are stored in the shared table when one is chosen, so its column sets the limit;
    // otherwise the book's own table does.
    const QString table = skind && !skind->currentText().trimmed().isEmpty() ? skind->currentText().trimmed() : kindEdit->text().trimmed();
    const int length = CodeColumnLength(table);
    bool ok = false;
    const int typed = edit->text().trimmed().toInt(&ok);
    // Acts only on a number above a known width. With a column of 10, typing 12 shows the message
    // and puts 10 back, while 8 passes. Text that is not a number is left alone here.
    if (length <= 0 || !ok || typed <= length)
        return;
    ShowInvalidValue(QStringLiteral("[Длина кода =") + edit->text() + QLatin1Char(']'));
    edit->setText(QString::number(length));
    // Text set by code does not count as typing in Qt, so the correction is marked as a change
    // explicitly.
    MarkModified();
    edit->setFocus();
}

void TR0001RefForm::ctDBComboBoxSkindExit()
{
    auto* skind = Control<QComboBox>("ctDBComboBoxSkind");
    auto* kindEdit = Control<QLineEdit>("ctDBEditKind");
    if (!skind || !kindEdit || ReadOnly())
        return;
    const QString text = skind->currentText();
    // A book cannot share its own table: a choice equal to its key is refused and the box goes
    // back to the empty entry.
    if (text.trimmed().isEmpty() || text != kindEdit->text())
        return;
    ShowInvalidValue(QStringLiteral("[Шаблон описателя =") + text + QLatin1Char(']'));
    skind->setCurrentIndex(0);
    skind->setFocus();
}

bool TR0001RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    // A read-only entry cannot have been changed here, so the checks below are left out and the
    // base class decides.
    if (ReadOnly())
        return TDataElementRefForm::CheckBeforeWrite();
    // The rights are the record's: whatever a control allowed, what describes the book changes
    // only for a user with full rights.
    if (!GuardedColumnsKept(QStringLiteral("Недостаточно прав для изменения описания справочника!")))
        return false;
    auto* kindEdit = Control<QLineEdit>("ctDBEditKind");
    // The typed key is taken when the edit exists, since the record may not hold it yet.
    const QString key = kindEdit ? kindEdit->text().trimmed() : RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed();
    const int ownId = RecordValue(set, QStringLiteral("_ID_")).toInt();
    // A key another entry has, in whatever letter case, is refused (the typing stays).
    if (TDnDataSet* catalogue = Catalogue(); catalogue && !key.isEmpty())
        for (catalogue->First(); !catalogue->ctClientDataSet1->Eof(); catalogue->Next())
            if (catalogue->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed().compare(key, Qt::CaseInsensitive) == 0
                && catalogue->GetFieldValue(QStringLiteral("_ID_")).toInt() != ownId) {
                ShowInvalidValue(QStringLiteral("[Описатель =") + kindEdit->text() + QLatin1Char(']'));
                if (kindEdit)
                    kindEdit->setFocus();
                return false;
            }
    // An entry cannot own itself.
    const int owner = RecordValue(set, QStringLiteral("_OWNER_")).toInt();
    // A new entry may still have id 0, and an entry without an owner has owner 0; without the test
    // for 0 these would match and the entry would be refused.
    if (ownId != 0 && owner == ownId) {
        auto* frame = Control<TRefChoiceFrame>("ctRefChoiceFrameOwner");
        ShowInvalidValue(QStringLiteral("[Справочник-владелец =") + (frame && frame->ctDBEdit ? frame->ctDBEdit->text() : QString())
                         + QLatin1Char(']'));
        return false;
    }
    return TDataElementRefForm::CheckBeforeWrite();
}

void TR0001RefForm::FillBeforeWrite(TDnDataSet* set)
{
    // A chart numbers nothing itself, is unique over the whole book, has character codes and
    // is presented by its codes.
    if (!StoreControls())
        return;
    if (!RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed().startsWith(kChartPrefix))
        return;
    set->Edit();
    // These values replace whatever the record held, including when the key was changed to that of
    // a chart after the form was opened and the radio groups were still enabled.
    set->SetFieldValue(QStringLiteral("_AUTONUM_"), cds::Value(QStringLiteral("0")), true);
    set->SetFieldValue(QStringLiteral("_UNICODE_"), cds::Value(QStringLiteral("2")), true);
    set->SetFieldValue(QStringLiteral("_TYPECODE_"), cds::Value(QStringLiteral("1")), true);
    set->SetFieldValue(QStringLiteral("_PRESENT_"), cds::Value(QStringLiteral("0")), true);
    set->Post();
    // Shows the forced values, so that the controls do not keep the old ones and store them back
    // at the next write.
    LoadControls();
}
