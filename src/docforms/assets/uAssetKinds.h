#pragma once
// The seven fixed-asset operations that share one form, and what the form shows for each: the
// header panels, the groups of the row page, which row edits are typed and which commands exist.
// The form lays itself out from this table, so a test can check every kind without a screen.

#include <QList>
#include <QString>

enum class TAssetKind { None, Acceptance, Movement, Modernisation, WriteOff, Depreciation, Revaluation, Correction };

struct TAssetKindInfo
{
    const char* Key;      // the document kind key ("ПРИНЯТИЕ_К_УЧЕТУ_ОС")
    const char* FormKey;  // its form key ("etD0102DocForm")
    TAssetKind Kind;
};

const QList<TAssetKindInfo>& AssetKinds();
TAssetKind AssetKindOf(const QString& kindKey);

// What the kind's layout depends on besides the kind.
struct TAssetLayoutInput
{
    TAssetKind Kind = TAssetKind::None;
    bool BudgetMode = false;
    bool OperationIsMovement = false;  // the business operation's _ISVNPER_ is "1"
    bool SupplierInHeader = false;     // option _ISKAGINSC_ and the legal entity's _ISRNOUSN_ both "1"
};

struct TAssetLayout
{
    // Header panels.
    bool PanelLS = true, PanelUA = true, PanelIFin = true, PanelSclad = true, PanelNaSclad = false;
    bool PanelIsComission = true, PanelInKagDog = false, PanelAccOp = false, PanelKag = false;
    // Row page groups and boxes.
    bool RowSums = true;          // " Суммовые показатели " of the operation
    bool DepreciationSums = false;// the depreciation group in its place
    bool Modernisation = false;   // "Сумма модерн." and its tax edit
    bool InExpl = true;           // "Ввести в эксплуатацию"
    bool EntAmm = false;          // "Формировать проводку аморт. тек.мес."
    bool Offset = false;          // " К зачету "
    bool Coefficients = false;    // " Параметры переоценки "
    bool Kbk = false;             // the row's budget code
    // Row edits typed (before the card's flags open them again where the rules say).
    bool QuantityTyped = true, SumTyped = true, BookCostTyped = true;
    // Commands.
    bool FillCommand = true;      // "Заполнить"
    bool SelectionCommand = true; // "Подбор"
    // A new row needs a warehouse and a responsible person in the header.
    bool RowNeedsWarehouse = true;
};

TAssetLayout AssetLayoutOf(const TAssetLayoutInput& in);
