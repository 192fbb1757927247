#pragma once
// What the settlement forms share besides the cash-desk kit: the command table of a document with
// rows (the standard table, "Пересчитать сумму" as the totals of the rows, optional printing, the
// description, the entries and the accounting certificate) and the contract of a row that belongs
// to another counterparty.

#include "docforms/base/uDocFormCommands.h"

#include <QString>

class TCustomDocumentForm;
class TDnDataSet;
class TDocChoiceFrame;
class TDocument;
class TRefChoiceFrame;
class QWidget;

namespace SettleFormKit {

QList<TDocFormCommand> DocumentCommands(TCustomDocumentForm* form, bool withPrinting, bool mirrorSums);
// The owner (_OWNER_) of an element of a book; 0 when there is none.
int OwnerOf(const QString& tableKey, int id);
// The row's contract (fieldKey) is emptied, with its frame, when its owner is not the counterparty;
// true when it was.
bool ClearContractOfAnotherParty(TDnDataSet* rows, const QString& fieldKey, int counterparty, TRefChoiceFrame* frame);

// The contract frame offers the counterparty's contracts (nothing while none is chosen) of the
// legal entity.
void RestrictContractChoice(TRefChoiceFrame* frame, int counterparty, int legalEntity);
// The basis frame lists the counterparty's documents (every document while none is chosen).
void RestrictBasisChoice(TDocChoiceFrame* frame, int counterparty);
// The account and analytics of a side of the basis document's header ("XS", "DS", ...) into a side
// of the target's current record (edit, set, post).
void CopyBasisSide(TDnDataSet* target, TDocument* basis, const QString& from, const QString& to);

}  // namespace SettleFormKit
