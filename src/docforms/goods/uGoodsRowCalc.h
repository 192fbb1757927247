#pragma once
// The arithmetic of one row of a goods document (receipts, disposals and bills of goods,
// materials and fixed assets): quantity from packages, price, amount before discount, discount,
// total, VAT on top or included, price and total without VAT, and the row's stock valuation in
// accounting and tax accounting. A pure function over a row value: the form reads the row and
// its surroundings into the value and the context, and writes back what the result says.

#include <QString>

// The values of a row (the columns of the same names without the underscores).
struct TGoodsRow
{
    double Box = 0;        // BOX_ packages
    double Col = 0;        // COL_ quantity
    double SumEd = 0;      // SUMED_ unit price
    double SumBMrg = 0;    // SUMBMRG_ amount before discount
    double SumMrg = 0;     // SUMMRG_ discount
    double Sum = 0;        // SUM_ total
    double StNds = 0;      // STNDS_ VAT rate, per cent
    double Nds = 0;        // NDS_ VAT
    double Netto = 0;      // NETTO_ weight
    double SumEdFree = 0;  // SUMEDFREE_ unit price without VAT
    double SumFree = 0;    // SUMFREE_ total without VAT
    double SumEdSeb = 0;   // SUMEDSEB_ stock price
    double SumSeb = 0;     // SUMSEB_ stock value
    double SnuEdSeb = 0;   // SNUEDSEB_ tax stock price
    double SnuSeb = 0;     // SNUSEB_ tax stock value
    double SumNedAm = 0;   // SUMNEDAM_ per-unit amount of a fixed-asset disposal
    double SumNAm = 0;     // SUMNAM_ its total
    double SumTnPrct = 0;  // SUMTNPRCT_ trade markup per cent
    double SumTn = 0;      // SUMTN_ trade markup
    double SumSp = 0;      // SUMSP_ amount written off
};

// What the row's calculation needs from the document, its business operation and the item.
struct TGoodsRowContext
{
    // Kind of the document.
    bool Goods = false, Materials = false, FixedAssets = false, Receipt = false;
    bool MaterialsDisposal = false;  // "ВЫБЫТИЕ_МПЗ"
    // Journal record and header.
    bool VatOn = false;              // ISNDS_
    bool VatIncluded = false;        // ISVTCNDS_ "(В т.ч."
    bool VatIntoStock = false;       // ISNDSSEB_ "НДС включать в скл.цену"
    double Margin = 0;               // MARGIN_ discount per cent
    double CurrencyRate = 1;         // the document's rate
    bool BudgetMode = false;
    bool TradeMarkup = false;        // the trade-markup group is in use
    bool RetailValued = false;       // goods receipt of a legal entity valuing goods at sale price
    // Business operation.
    bool WritesOff = false;          // ISSPISAN_: the operation writes stock off at its value
    QString TypeOper;                // TYPEOPER_
    double NuKfSeb = 0;              // NUKFSEB_ factor of the tax valuation
    bool OutOfUse = false;           // ISOUTEXP_
    // Item.
    double ItemEdinBox = 0;          // EDINBOX_ units per package
    double ItemNetto = 0;            // NETTO_ weight per unit
    double ItemPlanSeb = 0;          // PLANSEB_ planned cost
    double ItemTnPercent = 0;        // TNPERCENT_ markup per cent
    double ItemTypePrice = 0;        // the item's price for the header's price type
};

struct TGoodsRowOptions
{
    bool DiscountChanged = false;
    bool VatModeChanged = false;
    bool PriceFromPriceType = false;
    bool PlannedCost = false;
    bool Unattended = false;
    bool MarkupFromItem = false;
};

struct TGoodsRowResult
{
    // The row as it is to be written: the derived values (weight, prices without VAT, stock
    // valuation, the written-off amount, the markup per cent taken from the item) always; the
    // main values (packages to VAT and the markup) only when WriteMain.
    TGoodsRow Row;
    // Some main value differs from the row.
    bool MainChanged = false;
    // A non-zero value the user did not type is overwritten.
    bool Conflict = false;
    // The result follows a document-wide change (discount, VAT mode, price type) or a fill.
    bool WriteWithoutAsking = false;
};

// Column decimals of the rows' money, price, quantity and weight values: what the data layer keeps.
double GoodsRowRound(const char* column, double value);

// Recalculates the row. atEnter holds the values the row had when the user entered the field
// he changed: a value counts as changed when it differs from there.
TGoodsRowResult RecalcGoodsRow(const TGoodsRow& row, const TGoodsRow& atEnter, const TGoodsRowContext& ctx,
                               const TGoodsRowOptions& options);

// The main values of the result differ from the row's (as the columns keep them).
bool GoodsRowMainDiffers(const TGoodsRow& a, const TGoodsRow& b, bool tradeMarkup);
