/*
 * Helpers that document forms call to build their command table, to narrow what a choice frame
 * offers to one counterparty, and to copy or clear accounting references in a record. OwnerOf
 * reads the owner of a directory element, and the contract check compares that owner with the
 * counterparty. No state is kept here between calls; the form, frame or data set passed in carries
 * it.
 */
#include "docforms/settlements/uSettleFormKit.h"

#include "docforms/base/uCustomDocumentForm.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QSignalBlocker>

namespace SettleFormKit {

QList<TDocFormCommand> DocumentCommands(TCustomDocumentForm* form, bool withPrinting, bool mirrorSums)
{
    QList<TDocFormCommand> table = StandardTableCommands(form);
    // The handler holds the raw form pointer, so the table must not outlive the form.
    table << StandardCommand(
        "cmdCheckSumInDocument", 3, 0,
        [form] {
            form->RecalcDocumentTotals(false);
            form->ShowValues();
        },
        mirrorSums ? form->cmdCustomCheckSumInDocument : nullptr);
    if (withPrinting)
        table << StandardCommand(form, "cmdPrintDocument", 5, 30);
    table << StandardCommand(form, "cmdAbout", 5, 50) << StandardCommand(form, "cmdEntries", 6, 41)
          << StandardCommand(form, "cmdPrintBuhSpravka", 6, 31);
    return table;
}

int OwnerOf(const QString& tableKey, int id)
{
    if (id == 0)
        return 0;
    TDnDataSet book(nullptr, tableKey, -1, false, false);
    // A set that is not ready, a refused condition and an empty result all give 0, the same as an
    // element without an owner.
    if (!book.IsReady ||
        !book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true) ||
        book.RecordCount() == 0)
        return 0;
    return RefIdOf(book.GetFieldValue(QStringLiteral("_OWNER_")));
}

bool ClearContractOfAnotherParty(TDnDataSet* rows, const QString& fieldKey, int counterparty, TRefChoiceFrame* frame)
{
    if (!rows || rows->ctClientDataSet1->ReadOnly() || rows->RecordCount() == 0)
        return false;
    const int contract = RefIdOf(rows->GetFieldValue(fieldKey));
    // Contract 7 owned by 12 is cleared for counterparty 15 and kept for 12.
    if (contract == 0 || OwnerOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract) == counterparty)
        return false;
    rows->Edit();
    rows->SetFieldValue(fieldKey, cds::Value(0));
    rows->Post();
    if (frame)
        frame->SyncToID(0);
    return true;
}

void RestrictContractChoice(TRefChoiceFrame* frame, int counterparty, int legalEntity)
{
    RestrictChoiceToOwner(frame, counterparty);
    if (frame->Reference)
        frame->Reference->LegalEntityId = legalEntity;
}

void RestrictBasisChoice(TDocChoiceFrame* frame, int counterparty)
{
    frame->Condition = counterparty != 0 ? QStringLiteral("IDKAG_=") + QString::number(counterparty) : QString();
}

void CopyBasisSide(TDnDataSet* target, TDocument* basis, const QString& from, const QString& to)
{
    target->Edit();
    target->SetFieldValue(QStringLiteral("_IDACC%1_").arg(to), basis->HeaderValue(QStringLiteral("_IDACC%1_").arg(from)));
    // From "XS" to "DS", n = 2 copies _IDANL2XS_ into _IDANL2DS_.
    for (int n = 1; n <= 5; ++n)
        target->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(to), basis->HeaderValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(from)));
    target->Post();
}

}  // namespace SettleFormKit
