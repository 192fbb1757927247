/*
 * Helpers the Treasury forms call while they build widgets and fill or write a document. Column
 * keys come as "_NAME_", and the leading underscore is cut off where a column's presence is
 * checked. The combo box and range helpers keep the pointers they are given inside Qt connections,
 * so those objects must live as long as the widgets. The obligation functions create their own
 * reference object for the book, check the write right before they change it and log the change
 * after a successful save. The basis functions work on the journal's "_IDDOCOSN_", where 0 means
 * no basis.
 */
#include "docforms/treasury/uTreasuryFormKit.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/base/uColumnRange.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "core/references/uReference.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"

#include "docforms/treasury/uTreasuryRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <cmath>

using namespace CashFormKit;

namespace TreasuryFormKit {

namespace {

const QString kObligationBook = QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА");

}  // namespace

// The blank item is added first, so index 0 is the empty choice that ShowTextCombo falls back to.
// Without a layout the combo is only created, and the caller places it.
QComboBox* AddTextCombo(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItem(QString());
    combo->addItems(items);
    if (layout)
        layout->addRow(caption, combo);
    return combo;
}

// Does nothing when the set lacks the column, so the combo then stays unconnected. The set and the
// modified flag are captured as pointers and read at each later choice.
void BindTextCombo(QComboBox* combo, TDnDataSet* set, const QString& key, bool* modified)
{
    if (!set || !HasColumn(set, key.mid(1)))
        return;
    // The activated signal comes from a choice made by the user, not from setCurrentIndex, so
    // showing a value in ShowTextCombo does not write it back or mark the document modified.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, set, key, modified](int) {
        // On a read-only set the user's choice has already changed the combo, so the stored text
        // is shown again.
        if (set->ctClientDataSet1->ReadOnly()) {
            ShowTextCombo(combo, set, key);
            return;
        }
        WriteValue(set, key, cds::Value(combo->currentText()));
        if (modified)
            *modified = true;
    });
    ShowTextCombo(combo, set, key);
}

void ShowTextCombo(QComboBox* combo, TDnDataSet* set, const QString& key)
{
    if (!set || set->RecordCount() == 0 || !HasColumn(set, key.mid(1)))
        return;
    const QString stored = Text(set->GetFieldValue(key));
    // A stored text that is not in the list shows as the blank item; the column itself keeps its
    // text until the user picks something.
    const int at = combo->findText(stored);
    combo->setCurrentIndex(at >= 0 ? at : 0);
}

void RefuseOutOfRange(TCustomDocumentForm* form, QLineEdit* edit, std::function<bool(double)> allowed, const QString& message)
{
    QObject::connect(edit, &QLineEdit::editingFinished, form, [form, edit, allowed, message] {
        // Leaving the field without typing is not checked, so an old value outside the range does
        // not raise the message by itself.
        if (!edit->isModified())
            return;
        QString t = edit->text().trimmed();
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = true;
        // Spaces are dropped and a comma becomes a point, so "1 250,50" is tested as 1250.5. An
        // empty field counts as 0, and the predicate decides whether 0 is allowed.
        const double v = t.isEmpty() ? 0 : t.toDouble(&ok);
        // What does not read as a number is the bound edit's own refusal.
        if (!ok || allowed(v))
            return;
        ShowMessageBox(message, QStringLiteral("Контроль документа"), MB_ICONERROR);
        // With the flag cleared, the refused text no longer counts as typed input, and a repeated
        // editingFinished returns at the first check. ShowValues then puts the stored value back.
        edit->setModified(false);
        form->ShowValues();
    });
}

void GuardColumnRange(TCustomDocumentForm* form, QLineEdit* edit, TDnDataSet* set, const QString& key)
{
    // The bounds are asked for here only to decide whether a guard is needed; the connected call
    // passes the set and key again, so Accept does its own check.
    double low = 0, high = 0;
    if (!ColumnRange::Bounds(set, key, low, high))
        return;
    QObject::connect(edit, &QLineEdit::editingFinished, form,
                     [form, edit, set, key] { ColumnRange::Accept(edit, set, key, [form] { form->ShowValues(); }); });
}

int FindOrMakeObligation(const TObligationElement& element)
{
    std::unique_ptr<TReference> book(TReference::CreateForTable(nullptr, kObligationBook));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return 0;
    TDnDataSet* set = book->MainDataSet;
    // The owner condition goes on before the set is opened, so the search below runs over one
    // owner's elements.
    set->AddOwnerCondition(element.Owner);
    if (!set->Open())
        return 0;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    // Scans from the first record and stops on the first match, leaving the cursor there. The date
    // must be equal, and records whose "_ELEMENT_" is "0" are passed over.
    auto find = [&](bool trimmed) {
        for (c->First(); !c->Eof(); c->Next()) {
            const QString stored = set->GetFieldValue(QStringLiteral("_CODE_")).toString();
            const bool same = trimmed ? stored.trimmed() == element.Code.trimmed() : stored == element.Code;
            if (same && set->GetFieldValue(QStringLiteral("_DATEDOC_")).toDate() == element.Date &&
                Text(set->GetFieldValue(QStringLiteral("_ELEMENT_"))) != QStringLiteral("0"))
                return RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
        }
        return 0;
    };
    // An exact match wins over a trimmed one. A code stored as "15  " fails against "15" in the
    // first pass and is found in the second, so padding does not lead to a duplicate element.
    if (const int id = find(false))
        return id;
    if (const int id = find(true))
        return id;
    // The right is checked after both searches, so a user without it can still be given an
    // existing element.
    if (!CheckReferenceWriteRight(kObligationBook))
        return 0;
    const QString code = element.Code.trimmed();
    set->Insert();
    set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(0));
    set->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(element.Owner));
    set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
    set->PadFieldValue(QStringLiteral("_CODE_"));
    set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(TreasuryRules::ObligationDescription(code, element.Date)));
    set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    set->SetFieldValue(QStringLiteral("_DATEDOC_"), cds::Value(element.Date));
    set->SetFieldValue(QStringLiteral("_COMMENT_"), cds::Value(element.Comment));
    set->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(element.Counterparty));
    set->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(element.Contract));
    set->Post();
    if (!book->SaveLogged())
        return 0;
    // The id is read after the save has succeeded, and the same id goes to the log and to the
    // caller.
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    LogReferenceChange(kObligationBook, id, QStringLiteral("Новое БО"));
    return id;
}

// False covers several outcomes: the element was not found, nothing differs, the user has no
// right, or the save failed. Callers cannot tell these apart from the result.
bool BringObligationInLine(int elementId, const TObligationState& state)
{
    std::unique_ptr<TReference> book(TReference::CreateForTable(nullptr, kObligationBook));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return false;
    TDnDataSet* set = book->MainDataSet;
    if (!set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(elementId), QStringLiteral("="), QStringLiteral("and"), true) ||
        set->RecordCount() == 0)
        return false;
    // One list serves both the comparison and the write, so a link column added here is checked
    // and stored alike.
    const QList<std::pair<const char*, cds::Value>> ids = {
        {"_IDKBK_", cds::Value(state.Kbk)},           {"_IDKOSGU_", cds::Value(state.Kosgu)},
        {"_OWNER_", cds::Value(state.Owner)},         {"_IDDOCOSN_", cds::Value(state.Document)},
        {"_IDKAG_", cds::Value(state.Counterparty)},  {"_IDDOG_", cds::Value(state.Contract)}};
    bool differs = !state.Code.trimmed().isEmpty() && Text(set->GetFieldValue(QStringLiteral("_CODE_"))) != state.Code.trimmed();
    differs = differs || set->GetFieldValue(QStringLiteral("_DATEDOC_")).toDate() != state.Date;
    // Sums are doubles, so they are compared with a tolerance below a hundredth: 100.0004 against
    // 100 is no change, 100.01 is.
    differs = differs || std::abs(set->GetFieldValue(QStringLiteral("_BOSUM_")).toDouble() - state.Sum) > 0.001;
    for (const auto& [key, value] : ids)
        differs = differs || RefIdOf(set->GetFieldValue(QString::fromLatin1(key))) != RefIdOf(value);
    // Leaving here keeps an unchanged element from asking for the write right and from adding a
    // log entry.
    if (!differs)
        return false;
    if (!CheckReferenceWriteRight(kObligationBook))
        return false;
    set->Edit();
    if (!state.Code.trimmed().isEmpty()) {
        set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(state.Code.trimmed()));
        set->PadFieldValue(QStringLiteral("_CODE_"));
    }
    set->SetFieldValue(QStringLiteral("_DATEDOC_"), cds::Value(state.Date));
    set->SetFieldValue(QStringLiteral("_BOSUM_"), cds::Value(state.Sum));
    for (const auto& [key, value] : ids)
        set->SetFieldValue(QString::fromLatin1(key), value);
    set->Post();
    if (!book->ApplyUpdatesLogged(false))
        return false;
    LogReferenceChange(kObligationBook, elementId, QStringLiteral("Изменение БО"));
    return true;
}

// The rows may stand in any order, so all are scanned for the lowest "_NPP_": with rows 3, 1, 2
// the codes come from row 1. Among equal numbers the first one met wins.
void FirstRowCodes(TDnDataSet* rows, int& kbk, int& kosgu)
{
    kbk = kosgu = 0;
    if (!rows || rows->RecordCount() == 0)
        return;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int at = c->RecNo();
    rows->SetControlsEnabled(false);
    qint64 first = 0;
    bool any = false;
    for (c->First(); !c->Eof(); c->Next()) {
        const qint64 npp = rows->GetFieldValue(QStringLiteral("_NPP_")).toInt();
        if (!any || npp < first) {
            any = true;
            first = npp;
            kbk = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1KS_")));
            kosgu = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2KS_")));
        }
    }
    // The user's current row is restored before the controls are switched on again, so the grid
    // does not show the scan.
    c->SetRecNo(at);
    rows->SetControlsEnabled(true);
}

void DeleteAllRows(TDnDataSet* rows)
{
    if (!rows || rows->RecordCount() == 0)
        return;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // A row still being edited or inserted is abandoned first, so the deletion starts from browse
    // state.
    if (c->State() != cds::DataSetState::Browse)
        c->Cancel();
    rows->SetControlsEnabled(false);
    c->First();
    // There is no Next in the loop: it relies on Delete leaving the cursor on the following record
    // until the end is reached.
    while (!c->Eof())
        c->Delete();
    rows->SetControlsEnabled(true);
}

// The caller owns the document. All four parts are checked, so a non-null result can be used
// without testing its journal record, header or rows again.
std::unique_ptr<TDocument> OpenBasis(int documentId)
{
    if (documentId == 0)
        return nullptr;
    auto basis = std::make_unique<TDocument>(nullptr, QString(), documentId);
    if (!basis->Loaded || !basis->JournalRecord || !basis->Header || !basis->Rows)
        return nullptr;
    return basis;
}

// Declining leaves the basis in the journal and only skips the fill. On agreement the frame is not
// touched here, which leaves showing the document to the caller.
int BasisToFillFrom(TCustomDocumentForm* form, TDocChoiceFrame* frame)
{
    const int basisId = RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return 0;
    if (ShowMessageBox(QStringLiteral("Ввести информацию по документу?"), form->windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        frame->ShowDocument(basisId);
        return 0;
    }
    return basisId;
}

void RefuseBasis(TDnDataSet* journal, TDocChoiceFrame* frame, const QString& message)
{
    ShowMessageBox(message, QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
    WriteValue(journal, QStringLiteral("_IDDOCOSN_"), cds::Value(0));
    frame->ShowDocument(0);
}

// Both cursors must already stand on the wanted records. A column missing on either side is
// skipped silently, and a read-only target or an empty source leaves the target as it was.
void CopyColumns(TDnDataSet* target, TDnDataSet* source, std::initializer_list<const char*> keys)
{
    if (!target || !source || target->ctClientDataSet1->ReadOnly() || source->RecordCount() == 0)
        return;
    target->Edit();
    for (const char* k : keys) {
        const QString key = QString::fromLatin1(k);
        if (HasColumn(target, key.mid(1, key.size() - 1)) && HasColumn(source, key.mid(1, key.size() - 1)))
            target->SetFieldValue(key, source->GetFieldValue(key));
    }
    target->Post();
}

QList<TDocFormCommand> RequestCommands(TCustomDocumentForm* form)
{
    return {StandardCommand(form, "cmdWrite", 1, 0),           StandardCommand(form, "cmdMakeActions", 1, 40),
            StandardCommand(form, "cmdExit", 1, 0),            StandardCommand(form, "cmdRefresh", 2, 20),
            StandardCommand(form, "cmdPrintDocument", 3, 30),  StandardCommand(form, "cmdAbout", 3, 50)};
}

}  // namespace TreasuryFormKit
