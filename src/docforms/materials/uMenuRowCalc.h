#pragma once
// The arithmetic of one row of a menu requisition: quantity from packages, price (converted when
// the document's VAT inclusion changes), sum before discount, total, VAT on top or included, price
// and total without VAT, weight and the row's cost in accounting and tax accounting. A pure
// function over a row value: the form reads the row, the values it had when the user entered the
// field and the document's settings, and writes back what the result says.

namespace MenuRowCalc {

// The values of a row (the columns of the same names without the underscores).
struct TMenuRow
{
    double Box = 0;       // BOX_ packages
    double Col = 0;       // COL_ quantity
    double SumEd = 0;     // SUMED_ unit price
    double SumBMrg = 0;   // SUMBMRG_ sum before discount
    double SumMrg = 0;    // SUMMRG_ discount
    double Sum = 0;       // SUM_ total
    double StNds = 0;     // STNDS_ VAT rate, per cent
    double Nds = 0;       // NDS_ VAT
    double Netto = 0;     // NETTO_ weight
    double SumEdFree = 0; // SUMEDFREE_ unit price without VAT
    double SumFree = 0;   // SUMFREE_ total without VAT
    double SumEdSeb = 0;  // SUMEDSEB_ cost per unit
    double SumSeb = 0;    // SUMSEB_ cost of the row
    double SnuEdSeb = 0;  // SNUEDSEB_ tax-accounting cost per unit
    double SnuSeb = 0;    // SNUSEB_ tax-accounting cost of the row
};

// What the calculation needs from the document, its business operation and the row's item.
struct TMenuRowContext
{
    bool VatOn = false;        // ISNDS_ of the journal record
    bool VatIncluded = false;  // ISVTCNDS_ "(В т.ч."
    bool Correction = false;   // the operation's TYPEOPER_ is "КОРРЕГ0": the total is the price
    bool WritesOff = false;    // the operation's ISSPISAN_: the total is the cost of the row
    double CurrencyRate = 1;   // the document's rate
    double ItemEdinBox = 0;    // EDINBOX_ of the item: units per package
    double ItemNetto = 0;      // NETTO_ of the item: weight per unit
};

struct TMenuRowFlags
{
    bool TotalFromSum = false;      // the total from the sum before discount
    bool PriceByInclusion = false;  // convert the price for a change of the VAT inclusion
    bool SumFromQuantity = false;   // the sum before discount from quantity and price
    bool WithoutAsking = false;     // write without asking
};

struct TMenuRowResult
{
    // The row as it is to be written: the derived values (weight, prices without VAT, costs) always,
    // the main values (packages to VAT) when the caller writes them.
    TMenuRow Row;
    // Weight, price and total without VAT or the accounting cost differ from the row.
    bool DerivedChanged = false;
    // The tax-accounting cost differs from the row.
    bool TaxCostChanged = false;
    // Some main value differs from the row.
    bool MainChanged = false;
    // A non-zero value among packages to the VAT rate would be overwritten by another: without a
    // flag the user is asked "Пересчитать суммы по документу?" first.
    bool Ask = false;
};

// Recalculates the row. atEnter holds the values the row had when the user entered the field he
// changed: a value counts as changed when it differs from there. Recalculating every row passes
// each row as its own atEnter.
TMenuRowResult RecalcRow(const TMenuRow& row, const TMenuRow& atEnter, const TMenuRowContext& ctx,
                         const TMenuRowFlags& flags);

}  // namespace MenuRowCalc
