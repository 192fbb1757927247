#pragma once
// The offset of advances on a goods document and its settlements with the counterparty: the
// group " Зачесть авансы " of the page "Информация" (the advances grid over the document's first
// extra table and the mark "Зачет аванса произведен"), "Расчеты с контрагентом" that lists the
// counterparty's open advances from the bookkeeping totals and spreads the document's amount over
// them, the checks of the amounts on leaving the grid, and "Расчеты", the register of settlements
// with the counterparty in its own window. The offset itself is posted by the operation's entry
// templates over the extra table's records.

#include <QString>

#include <vector>

class TD1301DocForm;

namespace GoodsAdvances {

// One record of the advances table as the allocation and the checks see it; amounts in kopecks.
struct TAdvance
{
    int Contract = 0;
    qint64 Open = 0;    // the open advance (SUMAV_)
    qint64 Offset = 0;  // the amount to offset from it (SUM_)
};

// Spreads the amount over the advances in their order: each advance of the document's contract
// (no contract matches only advances without one) takes the smaller of what is left and its open
// amount, until nothing is left; advances of other contracts keep their offset.
void Allocate(std::vector<TAdvance>& advances, qint64 amount, int documentContract);

// The checks on leaving the grid: an offset above its advance (or below a negative one), else a
// total above a non-negative document amount, both taken to kopecks. Empty when the amounts pass;
// `row` is the 0-based record that failed (-1 for the total).
QString CheckOffsets(const std::vector<TAdvance>& advances, double documentAmount, int* row = nullptr);

// The document amount the offset is measured against: the sum, with the VAT when it is on top.
double DocumentAmount(TD1301DocForm* form);
// The advance account paired with the header's settlement account in the advance entries book
// (a receipt offsets the debit-side pairing, a disposal the credit-side one); 0 when none.
int AdvanceAccount(TD1301DocForm* form);

// The group " Зачесть авансы " with its grid and the mark, the bottom panel's buttons "Зачет
// аванса" and "Расчеты"; built once by the form.
void BuildAdvancesGroup(TD1301DocForm* form);
// The grid's watch of the focus ends with the form (called first by its destructor).
void Detach(TD1301DocForm* form);
// The group and the mark are shown for a document with the extra table whose operation offsets
// advances.
bool AdvancesShown(TD1301DocForm* form);
void ShowAdvancesGroup(TD1301DocForm* form);
// "Расчеты с контрагентом" is open while the group is shown on the page "Информация", the header
// is writable and the offset is not marked made.
bool CheckAvansAllowed(TD1301DocForm* form);
// "Расчеты с контрагентом": the table rebuilt from the totals and the amount spread; the mark set.
void CheckAvans(TD1301DocForm* form);
// Leaving the advances grid: the amounts checked, a refusal told; true when they pass.
bool LeaveAdvancesGrid(TD1301DocForm* form);

// "Расчеты": written first when it may be, then the register of settlements in choice mode for the
// document's legal entity, counterparty, contract, currency and settlement account up to its date.
void OpenSettlements(TD1301DocForm* form);

}  // namespace GoodsAdvances
