#pragma once
// The arithmetic of a line of the VAT purchase or sales book: the kinds of book document, the VAT of
// an amount at its rate column, the line totals over the rate columns and the amounts a line takes
// from its basis document, split by rate.

#include <QList>
#include <QString>

class TDocument;

namespace VatBookLine {

// A purchase-book kind ("КНИГА_ПОКУПОК", its storno and its additional sheet); the others are sales kinds.
bool IsPurchaseKind(const QString& kind);
// The caption of the line's ISAVANS_ flag in the kind: "Авансовая запись" or "Сторнировочная запись".
QString AdvanceFlagCaption(const QString& kind);
// The kinds with a linked advance invoice on the line, and those with an additional-sheet date.
bool IsStornoKind(const QString& kind);
bool IsAdditionalSheetKind(const QString& kind);
// The basis kinds a line of the kind may be filled from, as "<kind>=<n>" lines.
QStringList BasisKinds(const QString& kind);
// The row icon of the grid: "ENTRIESBYHAND" for an advance (or storno) line, else "ENTRIES".
QString RowIconName(bool advanceLine);

// VAT of an amount at a rate in percent, to hundredths.
double VatAt(double amount, double rate);
// A rate typed into the other-rate column: a percent from 0 to 100.
bool RateAllowed(double rate);

struct TAmounts
{
    double Free18 = 0, Vat18 = 0, Free10 = 0, Vat10 = 0, FreeOther = 0, VatOther = 0, OtherRate = 0;
    double Free0 = 0, Exempt = 0;
    // The line's totals: amounts without VAT over all columns, VAT over the rate columns.
    double Sum = 0, Vat = 0;
};
// The totals of the line, to hundredths, from its columns.
void Total(TAmounts& line);

struct TBasisRow
{
    double Rate = 0;    // STNDS_
    double Amount = 0;  // without VAT: SUM_ of an invoice, SUMFREE_ of another document
    double Vat = 0;     // NDS_
    bool NoVat = false; // a 0 % row marked as not subject to VAT (ISNONDS_ "1") counts as exempt
};
// The columns of a line filled from the rows of its basis document: by rate, a 0 % row to the
// zero-rate column when the basis counts VAT (ISNDS_ "1") and the row is not marked exempt, to the
// exempt one otherwise, any other rate to the other-rate column (the last such rate stays); all
// multiplied by the basis rate of exchange when it is not 0; the totals taken before rounding,
// then everything rounded to hundredths.
TAmounts FromBasis(const QList<TBasisRow>& rows, bool basisCountsVat, double exchangeRate);

// Whether a kind is an invoice ("СФ_..."): its rows keep the net amount in SUM_, other documents'
// rows in SUMFREE_.
bool IsInvoiceKind(const QString& kind);
// A document's amount without VAT when it has no rows: its journal record's DOCSUM_, less DOCNDS_
// for a document that is no invoice and includes VAT in its amount (ISVTCNDS_ "1").
double DocumentNetAmount(TDocument& document);
// The amounts of a stored document by rate (FromBasis over its rows at its rate of exchange). A
// document without rows counts as one row of its journal record's rate and VAT: every document at
// DocumentNetAmount when `rowlessAll`, else only an invoice, at its DOCSUM_. With `exemptMarks` a
// 0 % row marked ISNONDS_ "1" counts as exempt.
TAmounts DocumentAmounts(TDocument& document, bool rowlessAll, bool exemptMarks);

}  // namespace VatBookLine
