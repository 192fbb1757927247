/*
 * One form class serves two kinds of record, and IsKindForm picks the branch. A document kind gets
 * the numerator command, columns guarded against users without full rights and a rounding flag
 * tied to its key; the other kind of record, a currency, gets the command for its rates. Either
 * command is also offered as a button beside OK and opens a subordinate form through
 * TDocNumeratorForm::Open. ApplicationEvents1Idle keeps the rounding flag in step with the key,
 * and CheckBeforeWrite tests the guarded columns before the base check.
 */
#include "windows/elementforms/uR0006RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uDocNumeratorForm.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The full column names, as GuardColumns receives them; the constructor leaves out those the
// record set does not have.
const QStringList kGuarded = {QStringLiteral("_CODE_"), QStringLiteral("_DESCR_"), QStringLiteral("_KIND_"), QStringLiteral("_IDJURDOC_")};

}  // namespace

TR0006RefForm::TR0006RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Either branch below assigns it, so the button code can use it without a test.
    QAction* command = nullptr;
    if (IsKindForm()) {
        if (!UserHasFullRights()) {
            ctDBEditCode->setEnabled(false);
            ctDBEditDescr->setEnabled(false);
            if (QWidget* edit = Control("ctDBEditKind"))
                edit->setEnabled(false);
            if (auto* journal = Control<TEnumChoiceFrame>("ctEnumChoiceFrameJournal"); journal && journal->ctDBComboBox)
                journal->ctDBComboBox->setEnabled(false);
        }
        QStringList guarded;
        // The name is looked up without its leading underscore, "_KIND_" as "KIND_", while the
        // guarded list keeps the full name.
        for (const QString& column : kGuarded)
            if (HasColumn(set, column.mid(1)))
                guarded << column;
        GuardColumns(guarded);
        cmdNumerator = new QAction(QStringLiteral("Нумератор"), this);
        cmdNumerator->setObjectName(QStringLiteral("cmdNumerator"));
        connect(cmdNumerator, &QAction::triggered, this, [this] { cmdNumeratorExecute(); });
        command = cmdNumerator;
    } else {
        cmdCurs = new QAction(QStringLiteral("Курсы"), this);
        cmdCurs->setObjectName(QStringLiteral("cmdCurs"));
        connect(cmdCurs, &QAction::triggered, this, [this] { cmdCursExecute(); });
        command = cmdCurs;
    }
    // Without an OK button there is no panel to extend, and the command remains as an action
    // alone. Index 0 places the new button first.
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            auto* button = new QPushButton(command->text(), ctBitBtnOK->parentWidget());
            button->setObjectName(IsKindForm() ? QStringLiteral("ctBitBtnNumerator") : QStringLiteral("ctBitBtnCurs"));
            connect(button, &QPushButton::clicked, command, &QAction::trigger);
            panel->insertWidget(0, button);
        }
    FIsModified = false;
}

// Both names lead to this class, so code that applies to one of them must ask IsKindForm.
bool TR0006RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0006RefForm") || formClass == QLatin1String("TR0008RefForm");
}

void TR0006RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    auto* round = Control<QCheckBox>("ctDBCheckBoxIsRndSum");
    // Leaves early for a currency, for a form without the rounding box and for a read-only book,
    // where the flag must not be changed.
    if (!IsKindForm() || !set || !round || set->ctClientDataSet1->ReadOnly())
        return;
    // Only payroll kinds round their sums.
    auto* kindEdit = Control<QLineEdit>("ctDBEditKind");
    // The text in the field is preferred to the stored key, so the box reacts while the key is
    // being typed. The record is read only when the form has no such field.
    const QString key = kindEdit ? kindEdit->text().trimmed() : RecordValue(set, QStringLiteral("_KIND_")).toString().trimmed();
    // The match is on the start of the key and respects letter case: "РН_1" qualifies, "рн_1" does
    // not.
    const bool payroll = key.startsWith(QStringLiteral("РН_")) || key.startsWith(QStringLiteral("РУ_"));
    round->setEnabled(payroll);
    // The box has just been disabled, so the user could no longer remove a tick left from an
    // earlier key. Testing isChecked avoids editing the record on each run.
    if (!payroll && round->isChecked())
        ChangeRecord([](TDnDataSet* record) {
            record->Edit();
            record->SetFieldValue(QStringLiteral("_ISRNDSUM_"), cds::Value(QStringLiteral("0")), true);
            record->Post();
        });
}

bool TR0006RefForm::CheckBeforeWrite()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    // The code, name, key and journal of a kind change only with full rights, whatever the
    // controls allowed.
    if (IsKindForm() && !GuardedColumnsKept(QStringLiteral("Недостаточно прав для изменения вида документа!")))
        return false;
    return TDataElementRefForm::CheckBeforeWrite();
}

// Returns null when there is no record set. The trimmed name of the record goes into the caption,
// between the brackets.
TDocNumeratorForm* TR0006RefForm::cmdNumeratorExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return nullptr;
    return TDocNumeratorForm::Open<TDocNumeratorForm>(
        FReference, objectName(), QStringLiteral("DocNumeratorForm"),
        QStringLiteral("Нумераторы документа [") + RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'));
}

// Uses the same Open as the numerators, with the template argument selecting the rates form. A
// currency named "USD" gives the caption "Курсы валюты [USD]"; without a record set the result is
// null.
TCurCursForm* TR0006RefForm::cmdCursExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return nullptr;
    return TDocNumeratorForm::Open<TCurCursForm>(
        FReference, objectName(), QStringLiteral("CurCursForm"),
        QStringLiteral("Курсы валюты [") + RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'));
}
