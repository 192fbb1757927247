/*
 * Turns a document kind key into an enumerator, and the enumerator into a set of layout switches.
 * AssetKindOf looks the key up in the AssetKinds table; AssetLayoutOf starts from the defaults of
 * TAssetLayout and lets the block of the kind change what differs, so a switch that no block
 * touches keeps its default. The caller supplies budget mode, the movement flag and the supplier
 * flag, and no screen or database is read here.
 */
#include "docforms/assets/uAssetKinds.h"

const QList<TAssetKindInfo>& AssetKinds()
{
    static const QList<TAssetKindInfo> kinds{
        {"ПРИНЯТИЕ_К_УЧЕТУ_ОС", "etD0102DocForm", TAssetKind::Acceptance},
        {"МОДЕРНИЗАЦИЯ_ОС", "etD0104DocForm", TAssetKind::Modernisation},
        {"ПЕРЕОЦЕНКА_ОС", "etD0108DocForm", TAssetKind::Revaluation},
        {"СПИСАНИЕ_ОС", "etD0105DocForm", TAssetKind::WriteOff},
        {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", "etD0103DocForm", TAssetKind::Movement},
        {"АМОРТИЗАЦИЯ_ОС", "etD0107DocForm", TAssetKind::Depreciation},
        {"КОРРЕКТИРОВКА_ОС", "etD0109DocForm", TAssetKind::Correction},
    };
    return kinds;
}

TAssetKind AssetKindOf(const QString& kindKey)
{
    // The whole key is compared, case included; a key outside the table ends in None.
    for (const TAssetKindInfo& k : AssetKinds())
        if (kindKey == QString::fromUtf8(k.Key))
            return k.Kind;
    return TAssetKind::None;
}

TAssetLayout AssetLayoutOf(const TAssetLayoutInput& in)
{
    TAssetLayout l;
    const TAssetKind k = in.Kind;
    if (k == TAssetKind::Acceptance) {
        l.QuantityTyped = l.SumTyped = l.BookCostTyped = false;
        l.Offset = true;
        l.PanelInKagDog = in.SupplierInHeader;
    }
    if (k == TAssetKind::WriteOff || k == TAssetKind::Movement) {
        l.SumTyped = l.BookCostTyped = false;
        if (k == TAssetKind::WriteOff) {
            l.InExpl = false;
            l.EntAmm = true;
            l.PanelKag = in.BudgetMode;
        }
    }
    if (k == TAssetKind::Modernisation) {
        l.InExpl = false;
        l.QuantityTyped = l.SumTyped = false;
        l.Modernisation = true;
    }
    if (k == TAssetKind::Depreciation || k == TAssetKind::Correction) {
        l.BookCostTyped = false;
        l.PanelUA = l.PanelIFin = l.PanelSclad = false;
        l.RowSums = false;
        l.InExpl = false;
        l.DepreciationSums = true;
    }
    if (k == TAssetKind::Revaluation) {
        l.InExpl = false;
        l.PanelIsComission = false;
        l.Coefficients = true;
        l.PanelAccOp = true;
        l.PanelUA = l.PanelIFin = l.PanelSclad = l.PanelLS = false;
        l.QuantityTyped = l.SumTyped = false;
    }
    l.Kbk = in.BudgetMode;
    // The receiving department and person belong to an operation of internal movement, whatever the kind.
    l.PanelNaSclad = in.OperationIsMovement;
    // These three are defined by exclusion, so a kind added to the enumeration gets both commands
    // and the warehouse requirement unless it is named here.
    l.FillCommand = k != TAssetKind::Acceptance && k != TAssetKind::Modernisation;
    l.SelectionCommand = k != TAssetKind::Acceptance;
    l.RowNeedsWarehouse = k != TAssetKind::Depreciation && k != TAssetKind::Correction && k != TAssetKind::Revaluation;
    return l;
}
