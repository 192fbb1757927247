// The rows of the goods document form: the row and its surroundings as the row calculation sees
// them, the calculation of the current row and of every row when a document-wide setting changes,
// the item chosen into the row, the row's stock account against its debit account and the
// synchronisation of the rows' analytics with the header.

#include "docforms/goods/uD1301DocForm.h"

#include "docforms/goods/uGoodsFormKit.h"
#include "docforms/base/uRowAnalyticsSync.h"

#include "engine/documents/uDocument.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/references/uAccount.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace GoodsFormKit;

namespace {

const QString kSumControl = QStringLiteral("Контроль сумм");
const QString kRecalcQuestion = QStringLiteral("Пересчитать суммы по документу?");

}  // namespace

// ---------------------------------------------------------------------------------------------
// The row's values

cds::Value TD1301DocForm::ItemValue(const QString& key)
{
    // Each step below that finds nothing returns an empty value: no document, no rows, no item
    // book, no item in the row, or a book without the column asked for. RowContext reads the units
    // per package, weight, planned cost and markup through here.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TReference* book = ctRefChoiceFrameNom ? ctRefChoiceFrameNom->Reference.data() : nullptr;
    if (!rows || rows->RecordCount() == 0 || !book || !book->MainDataSet)
        return {};
    const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (id == 0)
        return {};
    TDnDataSet* items = book->MainDataSet;
    if (!Column(items, key))
        return {};
    // The item is looked up by the id in the row, so the answer does not depend on which record
    // the book stands on.
    return items->LookupFieldValue(key, QStringLiteral("_ID_"), cds::Value(id));
}

// Takes the current record of the rows dataset into a plain value. Without a document or rows the
// result is all zeros, so callers that write must check for a row themselves.
TGoodsRow TD1301DocForm::CurrentRow()
{
    TGoodsRow r;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return r;
    auto v = [rows](const char* key) {
        const QString k = QString::fromLatin1(key);
        // A column the document does not have reads as 0. That lets one structure serve goods,
        // materials and fixed assets, whose rows have different columns.
        return Column(rows, k) ? rows->GetFieldValue(k).toDouble() : 0.0;
    };
    r.Box = v("_BOX_");
    r.Col = v("_COL_");
    r.SumEd = v("_SUMED_");
    r.SumBMrg = v("_SUMBMRG_");
    r.SumMrg = v("_SUMMRG_");
    r.Sum = v("_SUM_");
    r.StNds = v("_STNDS_");
    r.Nds = v("_NDS_");
    r.Netto = v("_NETTO_");
    r.SumEdFree = v("_SUMEDFREE_");
    r.SumFree = v("_SUMFREE_");
    r.SumEdSeb = v("_SUMEDSEB_");
    r.SumSeb = v("_SUMSEB_");
    r.SnuEdSeb = v("_SNUEDSEB_");
    r.SnuSeb = v("_SNUSEB_");
    r.SumNedAm = v("_SUMNEDAM_");
    r.SumNAm = v("_SUMNAM_");
    r.SumTnPrct = v("_SUMTNPRCT_");
    r.SumTn = v("_SUMTN_");
    r.SumSp = v("_SUMSP_");
    return r;
}

// Gathers what RecalcGoodsRow needs besides the row itself. The item values and RetailValued
// belong to the current row, so the context is built anew for each row. ItemTypePrice stays 0
// here; RecalcRow fills it when the price is to come from the price type.
TGoodsRowContext TD1301DocForm::RowContext()
{
    TGoodsRowContext c;
    TAppConsole* console = AppConsole();
    const QString kind = Document ? Document->Kind : QString();
    c.Goods = IsGoods;
    c.Materials = IsMaterials;
    c.FixedAssets = IsFixedAssets;
    c.Receipt = IsReceipt;
    c.MaterialsDisposal = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    c.VatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
    c.VatIncluded = JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1");
    c.VatIntoStock = HeaderText(QStringLiteral("_ISNDSSEB_")) == QStringLiteral("1");
    c.Margin = Document && Document->Header && Column(Document->Header, QStringLiteral("MARGIN_"))
                   ? Document->Header->GetFieldValue(QStringLiteral("_MARGIN_")).toDouble()
                   : 0;
    c.CurrencyRate = Document ? Document->DocCurrencyRate() : 1;
    // A zero rate is replaced by 1, so the calculation never receives a currency rate of 0.
    if (c.CurrencyRate == 0)
        c.CurrencyRate = 1;
    c.BudgetMode = console && console->BudgetMode();
    c.TradeMarkup = TradeMarkup;
    // The method is asked for the legal entity and the item of the current row, and only for this
    // kind of document; elsewhere RetailValued stays false.
    if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") && console && Document && Document->Rows) {
        QString method;
        console->WriteOffMethod(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDNOM_"))), true, method);
        c.RetailValued = method.trimmed() == QStringLiteral("7");
    }
    c.WritesOff = OperationFlag("_ISSPISAN_");
    c.TypeOper = Text(OperationValue(QStringLiteral("_TYPEOPER_")));
    c.NuKfSeb = OperationValue(QStringLiteral("_NUKFSEB_")).toDouble();
    c.OutOfUse = OperationFlag("_ISOUTEXP_");
    c.ItemEdinBox = ItemValue(QStringLiteral("_EDINBOX_")).toDouble();
    c.ItemNetto = ItemValue(QStringLiteral("_NETTO_")).toDouble();
    c.ItemPlanSeb = ItemValue(QStringLiteral("_PLANSEB_")).toDouble();
    c.ItemTnPercent = ItemValue(QStringLiteral("_TNPERCENT_")).toDouble();
    return c;
}

// ---------------------------------------------------------------------------------------------
// Row calculation

void TD1301DocForm::SnapshotRow()
{
    // Sets the baseline for later comparisons: RecalcGoodsRow finds the changed values against
    // RowAtEnter, and ApplyNomenclatureToRow recognises a new item by NomAtEnter. Both must be
    // taken from the same row, so they are renewed together; with no rows both become zero.
    RowAtEnter = CurrentRow();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    NomAtEnter = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) : 0;
}

// Writes a calculated row back to the dataset. With main false only the derived values go in; with
// main true the packages, quantity, price, discount, total and VAT go in as well. The caller must
// have made sure that a document and a current row exist.
void TD1301DocForm::WriteRow(const TGoodsRow& r, bool main)
{
    TDnDataSet* rows = Document->Rows;
    // The old values are read again on each call, because RecalcRow may call this twice in a row
    // and the second call must compare with what the first one has written.
    const TGoodsRow old = CurrentRow();
    TSumChanges values = {
        {"_NETTO_", {old.Netto, r.Netto}},         {"_SUMEDFREE_", {old.SumEdFree, r.SumEdFree}},
        {"_SUMFREE_", {old.SumFree, r.SumFree}},   {"_SUMEDSEB_", {old.SumEdSeb, r.SumEdSeb}},
        {"_SUMSEB_", {old.SumSeb, r.SumSeb}},      {"_SNUEDSEB_", {old.SnuEdSeb, r.SnuEdSeb}},
        {"_SNUSEB_", {old.SnuSeb, r.SnuSeb}},      {"_SUMSP_", {old.SumSp, r.SumSp}},
        {"_SUMNEDAM_", {old.SumNedAm, r.SumNedAm}}, {"_SUMNAM_", {old.SumNAm, r.SumNAm}},
        {"_SUMTNPRCT_", {old.SumTnPrct, r.SumTnPrct}}};
    if (main) {
        values << std::pair{"_BOX_", std::pair{old.Box, r.Box}} << std::pair{"_COL_", std::pair{old.Col, r.Col}}
               << std::pair{"_SUMED_", std::pair{old.SumEd, r.SumEd}}
               << std::pair{"_SUMBMRG_", std::pair{old.SumBMrg, r.SumBMrg}}
               << std::pair{"_SUMMRG_", std::pair{old.SumMrg, r.SumMrg}} << std::pair{"_SUM_", std::pair{old.Sum, r.Sum}}
               << std::pair{"_STNDS_", std::pair{old.StNds, r.StNds}} << std::pair{"_NDS_", std::pair{old.Nds, r.Nds}};
        // The markup amount is written only when the markup group is in use, while the markup per
        // cent is in the list above for every call.
        if (TradeMarkup)
            values << std::pair{"_SUMTN_", std::pair{old.SumTn, r.SumTn}};
    }
    // The result tells whether the dataset has already been put into edit mode, which decides
    // below whether Edit is still needed and whether there is anything to post.
    bool edited = EditChangedSums(rows, values, GoodsRowRound);
    // A row with a rate cannot stay marked as without VAT. With a rate of 20 and the mark at 1 the
    // mark becomes 0; with a rate of 0 the mark is left as it is.
    if (main && HasNoVatFlag && r.StNds != 0 && Column(rows, QStringLiteral("ISNONDS_")) &&
        Text(rows->GetFieldValue(QStringLiteral("_ISNONDS_"))) != QStringLiteral("0")) {
        if (!edited)
            rows->Edit();
        edited = true;
        rows->SetFieldValue(QStringLiteral("_ISNONDS_"), cds::Value(QStringLiteral("0")));
    }
    // One Post covers both the sums and the mark. When nothing differed there is no Post, and the
    // document is not marked as modified by a recalculation that gave the same values.
    if (edited) {
        rows->Post();
        Modified = true;
    }
}

// Recalculates the current row in four steps: read the row and its context, complete them as the
// options ask, run RecalcGoodsRow against RowAtEnter, and write the result. Returns true when main
// values were written, false when they were unchanged or the rows cannot be edited.
bool TD1301DocForm::RecalcRow(const TGoodsRowOptions& options)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0)
        return false;
    // This is a copy, and a rate put into it below is not yet in the dataset. It differs from the
    // rate in RowAtEnter and so counts as changed in the calculation; it reaches the dataset only
    // through WriteRow with main set.
    TGoodsRow row = CurrentRow();
    TGoodsRowContext ctx = RowContext();
    // VAT switched on: a row without a rate takes its item's, as when the item was chosen with
    // VAT on; a row marked as without VAT and a fixed-asset receipt keep none.
    if (options.VatModeChanged && ctx.VatOn && row.StNds == 0 && !(IsFixedAssets && IsReceipt) &&
        !(HasNoVatFlag && Column(rows, QStringLiteral("ISNONDS_")) &&
          Text(rows->GetFieldValue(QStringLiteral("_ISNONDS_"))) == QStringLiteral("1")))
        row.StNds = BookValue(Kind.ItemBook, RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), QStringLiteral("_STNDS_"))
                        .toDouble();
    // ItemPrice is given no item id and works on the book's current record, so the book is first
    // moved to the row's item. If the item is not found, ItemTypePrice stays 0. The rate passed is
    // the one from the copy, including a rate just taken from the item.
    if (options.PriceFromPriceType && ctRefChoiceFrameNom->Reference && ctRefChoiceFrameNom->Reference->MainDataSet) {
        const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
        TReference* book = ctRefChoiceFrameNom->Reference;
        if (id != 0 && book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
            ctx.ItemTypePrice = book->ItemPrice(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))),
                                                RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_"))),
                                                Document->JournalValue(QStringLiteral("_CURS_")).toDouble(),
                                                ctx.VatIncluded, ctx.VatOn ? row.StNds : 0, row.SumEdSeb, ctx.WritesOff);
    }
    const TGoodsRowResult result = RecalcGoodsRow(row, RowAtEnter, ctx, options);
    // The row follows the value the user changed at once; the question is asked only when every
    // row of the document is recalculated (RecalcAllRows), never row by row.
    FRecalculating = true;
    // The derived values are written on every recalculation, the main ones only when the
    // calculation reports a difference.
    WriteRow(result.Row, false);
    const bool written = result.MainChanged;
    if (written)
        WriteRow(result.Row, true);
    FRecalculating = false;
    // During a walk over all rows the display and the snapshot are left to RecalcAllRows, which
    // does both once at the end. For a single row the snapshot makes the new values the baseline,
    // so the next change is not measured against the old ones.
    if (!FAllRows) {
        ShowValues();
        SnapshotRow();
    }
    return written;
}

// Applies a document-wide change to every row after one question. On any answer but Yes the rows
// stay as they are, while the new setting remains in the document; the callers go on to
// recalculate the document totals either way.
void TD1301DocForm::RecalcAllRows(bool discountChanged, bool vatModeChanged, bool priceFromPriceType)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0)
        return;
    // The message box takes the keyboard focus, so the widget that had it is remembered and gets
    // it back before the answer is acted on.
    QWidget* focus = QApplication::focusWidget();
    const int answer = ShowMessageBox(kRecalcQuestion, kSumControl, MB_YESNO | MB_ICONQUESTION);
    if (focus)
        focus->setFocus();
    if (answer != IDYES)
        return;
    TGoodsRowOptions o;
    o.DiscountChanged = discountChanged;
    o.VatModeChanged = vatModeChanged;
    o.PriceFromPriceType = priceFromPriceType;
    WalkRows(
        [&] {
            // With the baseline taken from the row itself right before the calculation, no stored
            // value counts as typed by the user. What has changed is told by the options alone.
            // Without this the row would be compared with the baseline of another row.
            SnapshotRow();
            RecalcRow(o);
        },
        &FAllRows);
    // RecalcRow took no snapshot during the walk, so the baseline still holds values from before
    // the last recalculation. It is renewed for the row the dataset stands on now.
    SnapshotRow();
    ShowValues();
}

// Answers a change of one of the document's check boxes. The VAT box and the VAT-included box
// change the VAT mode, so the rows are recalculated with VatModeChanged; any other box leads to a
// plain recalculation. The rows come before the document totals, which follow from them.
void TD1301DocForm::VatCheckChanged(QCheckBox* box)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const bool on = box->isChecked();
    if (box == ctDBCheckBoxDocNDS) {
        CheckAtEnter = on;
        // "= СФ" follows the VAT of the document.
        if (!RowsReadOnly() && Column(header, QStringLiteral("ISDOGSF_"))) {
            // Only the values 0 and 1 are switched: turning VAT on makes 0 into 1, turning it off
            // makes 1 into 0. Any other value in the field is kept.
            const QString sf = HeaderText(QStringLiteral("_ISDOGSF_"));
            if (on && sf == QStringLiteral("0"))
                SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("1")));
            else if (!on && sf == QStringLiteral("1"))
                SetValue(header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
            ShowOwnChecks();
        }
        RecalcAllRows(false, true, false);
    } else if (box == ctDBCheckBoxDocNDSVtc) {
        CheckAtEnter = on;
        RecalcAllRows(false, true, false);
    } else {
        RecalcAllRows(false, false, false);
    }
    RecalcDocumentTotals(true);
    ShowValues();
}

void TD1301DocForm::ctDBEditMarginExit()
{
    if (ctDBEditMargin->isModified() || !Document || !Document->Header)
        return;
    const double margin = Document->Header->GetFieldValue(QStringLiteral("_MARGIN_")).toDouble();
    // Leaving the field without a new discount must not bring up the question. The remembered
    // value is renewed before the recalculation, so after a change from 5 to 10 the question comes
    // once, even if the user declines it, and the next exit with 10 does nothing.
    if (margin == MarginAtEnter)
        return;
    MarginAtEnter = margin;
    RecalcAllRows(true, false, false);
    RecalcDocumentTotals(false);
}

// Reacts to a new source of finance. Any change leads to a recalculation of the rows, and one
// particular source also switches the document's VAT off first, so that the rows are calculated
// with the new VAT mode.
void TD1301DocForm::ctDBComboBoxIFinExit()
{
    if (!Document || !Document->JournalRecord)
        return;
    const QString source = JournalText(QStringLiteral("_IFIN_"));
    if (source == IFinAtEnter)
        return;
    IFinAtEnter = source;
    bool vatSwitchedOff = false;
    // A disposal of fixed assets is exempt from this rule and keeps its VAT. For the other
    // documents the flag is cleared only if it was not 0 already, so vatSwitchedOff means a real
    // change of mode and not merely the choice of this source.
    if (!(IsFixedAssets && !IsReceipt) && source == QStringLiteral("БТ") && JournalText(QStringLiteral("_ISNDS_")) != QStringLiteral("0")) {
        SetValue(Document->JournalRecord, QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("0")));
        SetValue(Document->Header, QStringLiteral("_ISDOGSF_"), cds::Value(QStringLiteral("0")));
        ShowOwnChecks();
        vatSwitchedOff = true;
    }
    // The prices are converted only when the VAT mode changed: a source that leaves the VAT as it
    // was keeps every row's price.
    RecalcAllRows(false, vatSwitchedOff, false);
    RecalcDocumentTotals(true);
    ShowValues();
}

// Reprices the rows when another price type has been chosen in the header. Exits while the form is
// not visible are ignored, so they cannot raise the question; comparing with PriceTypeAtEnter
// keeps an unchanged type from raising it either.
void TD1301DocForm::PriceTypeExit()
{
    if (!Document || !Document->Header || !isVisible())
        return;
    const int type = RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDTYPRICE_")));
    if (type == PriceTypeAtEnter)
        return;
    PriceTypeAtEnter = type;
    RecalcAllRows(false, false, true);
    RecalcDocumentTotals(false);
}

// ---------------------------------------------------------------------------------------------
// Rows and items

void TD1301DocForm::cmdAddElementExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const QString kind = Document ? Document->Kind : QString();
    const bool fixedReceipt = kind == QStringLiteral("ПОСТУПЛЕНИЕ_ОС") || kind == QStringLiteral("СЧЕТ_ПОЛУЧЕННЫЙ_ОС");
    // Both the warehouse and the person must be in the header before a row is added. Receipts and
    // received bills of fixed assets, and operations with the _ISUSLUGA_ flag, can do without
    // them.
    if (!fixedReceipt && !OperationFlag("_ISUSLUGA_") && header &&
        (RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_"))) == 0 ||
         RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) == 0)) {
        ShowMessageBox(QStringLiteral("В документе не определен склад или МОЛ!"), kDocControl, MB_ICONERROR);
        return;
    }
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The choice of an item starts from the item of the current row, so the user continues near
    // the last one.
    if (rows && rows->RecordCount() > 0)
        ctRefChoiceFrameNom->StartID = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    // The number of rows before and after tells whether a row was really added. If the user gave
    // up, the count is the same and the current row, which is an older one, must not be edited.
    const int before = rows ? rows->RecordCount() : 0;
    cmdCustomAddElementExecute();
    if (!rows || rows->RecordCount() == before)
        return;
    // This mark decides how the row is treated later: ctRefChoiceFrameNomExit then drops the link
    // to a register card, and ApplyNomenclatureToRow takes the stock account from the item.
    const bool fromRef = IsReceipt || OperationFlag("_ISUSLUGA_");
    rows->Edit();
    if (fromRef && Column(rows, QStringLiteral("FROMREF_")))
        rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
    if ((kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ")) && OperationFlag("_ISINEXP_"))
        rows->SetFieldValue(QStringLiteral("_ISSPEXP_"), cds::Value(QStringLiteral("1")));
    TAppConsole* console = AppConsole();
    if (console && Column(rows, QStringLiteral("VIDUCH_")) &&
        Text(console->LegalEntityOptionByKey(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))),
                                             QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1"))
        rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")));
    // A new row starts with the document's VAT off or on.
    rows->Post();
    ShowOwnChecks();
    // The fresh row becomes the baseline, so values entered from now on are compared with it and
    // not with the row that was current before.
    SnapshotRow();
}

// Completes the row after an item has been chosen. The order matters: a row filled from the book
// first loses what came from a register card, then the analytics are synchronised, the item's data
// copied, and only then the stock account checked, because the check compares the account that the
// copying may have just set.
void TD1301DocForm::ctRefChoiceFrameNomExit()
{
    if (RowsReadOnly())
        return;
    TDnDataSet* rows = Document->Rows;
    if (Text(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) == QStringLiteral("1") && Column(rows, QStringLiteral("IDREG_"))) {
        // The item comes from the book, not from a register card.
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(0));
        // The stock prices of a disposal belonged to the card that has just been unlinked, so they
        // are zeroed with it. A receipt has its stock prices calculated from its own amounts and
        // keeps them here.
        if ((IsGoods || IsMaterials) && !IsReceipt) {
            rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(0.0));
            rows->SetFieldValue(QStringLiteral("_SNUEDSEB_"), cds::Value(0.0));
        }
        if (IsGoods || IsMaterials) {
            rows->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(QString()));
            rows->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value());
        }
        TAppConsole* console = AppConsole();
        // Disposals of fixed assets lose their stock prices and the per-unit amount in the same
        // way, except in budget mode.
        if (IsFixedAssets && !IsReceipt && !(console && console->BudgetMode()))
            for (const char* key : {"_SUMEDSEB_", "_SNUEDSEB_", "_SUMNEDAM_"})
                if (Column(rows, QString::fromLatin1(key)))
                    rows->SetFieldValue(QString::fromLatin1(key), cds::Value(0.0));
        rows->Post();
        // The row recalculated without asking; the item stays new to the steps below.
        const int nomAtEnter = NomAtEnter;
        TGoodsRowOptions unattended;
        unattended.Unattended = true;
        RecalcRow(unattended);
        // RecalcRow ends with a snapshot that sets NomAtEnter to the chosen item. Without putting
        // the old id back, ApplyNomenclatureToRow would see no new item and would leave out its
        // rate and price.
        NomAtEnter = nomAtEnter;
        FillFromEquipmentBalance();
    }
    // The row frames' analytics of the item's book (a fixed-asset receipt's item only in the first
    // frame that has it), warehouse and person follow the row; again once the item's stock account
    // has become the row's debit account, whose analytics they then are.
    const QString itemKind = IsFixedAssets && IsReceipt ? QStringLiteral("ВНА") : Kind.Category;
    auto syncRowAnalytics = [this, &itemKind] {
        SyncAnalyticsWithField(QStringLiteral("_IDNOM_"), true, itemKind, false, false, IsFixedAssets && IsReceipt);
        SyncAnalyticsWithField(QStringLiteral("_IDSCLAD_"), true);
        SyncAnalyticsWithField(QStringLiteral("_IDMOL_"), true);
        if (ctGroupBoxDescr->isVisibleTo(this) && Column(Document->Rows, QStringLiteral("IDKBK_")))
            SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
    };
    // Remembered because CheckRowAccount may replace the debit account with the item's stock
    // account. Only if the two differ afterwards is the synchronisation repeated.
    const int debit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
    syncRowAnalytics();
    ApplyNomenclatureToRow();
    CheckRowAccount();
    if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))) != debit)
        syncRowAnalytics();
    // The analytics of the kinds book take the row's kind.
    SyncAnalyticsWithField(QStringLiteral("_IDVNOM_"), true, Kind.Category);
    ShowValues();
}

// Offers the header's first debit analytics value as the row's code when the user enters the empty
// field in budget mode. A code already in the row is never replaced.
void TD1301DocForm::ctRefChoiceFrameKBKEnter()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!console || !console->BudgetMode() || RowsReadOnly() || !rows || rows->RecordCount() == 0 ||
        !Column(rows, QStringLiteral("IDKBK_")) || RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKBK_"))) != 0)
        return;
    const int code = RefIdOf(Document->HeaderValue(QStringLiteral("_IDANL1BS_")));
    if (code == 0)
        return;
    SetValue(rows, QStringLiteral("_IDKBK_"), cds::Value(code));
    ctRefChoiceFrameKBK->SyncToID(code);
}

void TD1301DocForm::ctRefChoiceFrameKBKExit()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (RowsReadOnly() || !rows || rows->RecordCount() == 0 || !Column(rows, QStringLiteral("IDKBK_")))
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
    ShowValues();
}

// Fills a fixed-asset receipt, outside budget mode, from the balance of the row's credit account:
// quantity, amount and the price derived from them. It runs before ApplyNomenclatureToRow, which
// for a fixed-asset receipt keeps the price found in the row.
void TD1301DocForm::FillFromEquipmentBalance()
{
    TAppConsole* console = AppConsole();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!console || console->BudgetMode() || !IsFixedAssets || !IsReceipt || !rows || !journal)
        return;
    // Only a row without a quantity is filled, so an entered quantity is not overwritten. The
    // account code is compared as text together with its leading space; without the space it would
    // not match.
    const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_")));
    if (account == 0 || rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() != 0 ||
        AccountCodeById(account) != QStringLiteral(" 07"))
        return;
    TBookkeepingTotals totals;
    // A document without a currency is taken to be in the currency of the program's settings. The
    // comparison then decides whether the amount is read from the ordinary balance or from the
    // currency balance.
    int currency = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    if (currency == 0)
        currency = RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_")));
    const bool ownCurrency = currency == RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_")));
    // The closing balance of the account with the row's analytics, of the amount kind given.
    auto balance = [&](const QString& kind) {
        // The same totals object serves both the amount and the quantity, so each calculation
        // starts by clearing the parameters of the one before.
        totals.ClearParams();
        totals.SetAccountById(account);
        int analytics[5] = {};
        for (int level = 1; level <= 5; ++level)
            analytics[level - 1] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1KS_").arg(level)));
        totals.SetAnalytics(analytics[0], analytics[1], analytics[2], analytics[3], analytics[4]);
        totals.SetIFinFilter(Text(journal->GetFieldValue(QStringLiteral("_IFIN_"))));
        totals.LegalEntityId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
        totals.SectorId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
        totals.CurrencyId = currency;
        totals.TotalsType = kind;
        // The balance is taken as of the date and time of the document itself, not as of today.
        totals.PeriodEnd = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        totals.EndTime = Text(journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
        totals.Quiet = true;
        totals.CalculateTotals(true, false);
        // Debit minus credit of the kind asked for: К gives the quantity, В the currency amount,
        // and an empty kind the ordinary amount. A debit of 500 and a credit of 120 give 380.
        const double saldo = kind == QStringLiteral("К")   ? totals.QtySaldoEDt - totals.QtySaldoECt
                             : kind == QStringLiteral("В") ? totals.CurSaldoEDt - totals.CurSaldoECt
                                                           : totals.SumSaldoEDt - totals.SumSaldoECt;
        return RoundByFactor(100, saldo);
    };
    const double amount = balance(ownCurrency ? QString() : QStringLiteral("В"));
    const double quantity = balance(QStringLiteral("К"));
    // A zero quantity gives a price of 0 instead of a division by zero. The price is rounded but
    // the total is written as the balance itself: 1000 for 3 units gives a price of 333.33 and a
    // total of 1000, not 999.99.
    const double price = quantity == 0 ? 0.0 : RoundByFactor(100, amount / quantity);
    if (rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() == quantity &&
        rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() == amount)
        return;
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(quantity));
    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(price));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(amount));
    rows->Post();
}

// Copies the chosen item's data into the row and, when the item is new, sets its rate and price
// and recalculates. If the item is empty or not found in the book, the row is left untouched.
void TD1301DocForm::ApplyNomenclatureToRow()
{
    TDnDataSet* rows = Document->Rows;
    TReference* book = ctRefChoiceFrameNom->Reference;
    const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (!book || !book->MainDataSet || id == 0 || !book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
        return;
    TDnDataSet* item = book->MainDataSet;
    auto value = [item](const char* key) {
        const QString k = QString::fromLatin1(key);
        return Column(item, k) ? item->GetFieldValue(k) : cds::Value();
    };
    // The code, the name and the kind are read while the book still stands on the item, before the
    // calls of TopGroupField.
    const QString code = Text(value("_CODE_"));
    const QString name = Text(value("_DESCR_"));
    int kindId = RefIdOf(value("_IDVIDNOM_"));
    QString group;
    {
        QString text;
        book->TopGroupField(QStringLiteral("_DESCR_"), text);
        group = text.trimmed();
        // An item without a kind of its own takes the kind of its top group. It arrives as text,
        // and text that is not a number becomes 0, which leaves the row's kind unchanged below.
        if (kindId == 0) {
            QString top;
            book->TopGroupField(QStringLiteral("_IDVIDNOM_"), top);
            kindId = top.trimmed().toInt();
        }
    }
    // TopGroupField may move the book: back to the item.
    item->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
    rows->Edit();
    auto set = [rows](const char* key, const cds::Value& v) {
        const QString k = QString::fromLatin1(key);
        if (Column(rows, k))
            rows->SetFieldValue(k, v);
    };
    set("_NNOMNAME_", cds::Value(code));
    set("_NOMNAME_", cds::Value(name));
    set("_GROUPNAME_", cds::Value(group));
    if (kindId != 0)
        set("_IDVNOM_", cds::Value(kindId));
    if (Column(rows, QStringLiteral("IDEIZM_")))
        set("_IDEIZM_", cds::Value(RefIdOf(value("_IDEIZM_"))));
    // The stock account: the item's for the source of finance, when the item comes from the book.
    const bool fixedReceipt = IsFixedAssets && IsReceipt;
    // A row that came from a register card keeps the account it has; a row from the book takes the
    // item's account, which can also be 0. CheckRowAccount deals with that case afterwards.
    if (Text(rows->GetFieldValue(QStringLiteral("_FROMREF_"))) == QStringLiteral("1") && !fixedReceipt) {
        const int account = book->ItemAccountId(JournalText(QStringLiteral("_IFIN_")));
        set("_IDACC_", cds::Value(account));
    }
    // Only empty fields are filled, so a country or declaration already in the row is kept.
    if (IsGoods) {
        if (Text(rows->GetFieldValue(QStringLiteral("_COUNTRY_"))).isEmpty())
            set("_COUNTRY_", value("_COUNTRY_"));
        if (Text(rows->GetFieldValue(QStringLiteral("_GTD_"))).isEmpty())
            set("_GTD_", value("_GTD_"));
    }
    rows->Post();
    ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))));
    // A new item: its rate and price, and the row recalculated without asking.
    if (id != NomAtEnter) {
        NomAtEnter = id;
        const bool vatOn = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("1");
        // An item with a rate of 20 gives 20 when the document has VAT, and 0 when VAT is off or
        // the document is a receipt of fixed assets.
        const double rate = !vatOn || fixedReceipt ? 0.0 : value("_STNDS_").toDouble();
        double price = rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble();
        // Disposals and other non-receipts of goods and materials are priced by the header's price
        // type. Receipts and fixed assets keep the price already in the row.
        if (!IsReceipt && !IsFixedAssets)
            price = RoundByFactor(100, book->ItemPrice(RefIdOf(Document->HeaderValue(QStringLiteral("_IDTYPRICE_"))),
                                                       RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_"))),
                                                       Document->JournalValue(QStringLiteral("_CURS_")).toDouble(),
                                                       JournalText(QStringLiteral("_ISVTCNDS_")) == QStringLiteral("1"), rate,
                                                       rows->GetFieldValue(QStringLiteral("_SUMEDSEB_")).toDouble(),
                                                       OperationFlag("_ISSPISAN_")));
        if (rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() != price ||
            rows->GetFieldValue(QStringLiteral("_STNDS_")).toDouble() != rate) {
            // The baseline must be taken before the rate and the price are written. Taken after,
            // it would equal the row, and RecalcGoodsRow would not see them as changed.
            RowAtEnter = CurrentRow();
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
            rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(price));
            rows->Post();
            TGoodsRowOptions o;
            o.PlannedCost = IsReceipt;
            o.Unattended = true;
            RecalcRow(o);
            if (Document->Kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || Document->Kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) {
                SetValue(rows, QStringLiteral("_SUMPR_"), cds::Value(0.0));
                SetValue(rows, QStringLiteral("_SUMVR_"), cds::Value(0.0));
            }
        }
    }
    Modified = true;
}

// Brings the row's stock account and its debit account into agreement where it can. Returns true
// when they agree, were made to agree or need not, and false only after the message that they do
// not match.
bool TD1301DocForm::CheckRowAccount()
{
    TDnDataSet* rows = Document->Rows;
    if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))) == 0)
        return true;
    const int itemKind = ItemValue(QStringLiteral("_KIND_")).toInt();
    // Clearing the account here also keeps such an item from reaching the comparison with the
    // debit account below.
    if ((IsGoods || IsMaterials) && itemKind >= 3 && itemKind <= 6) {
        // A service-like item has no stock account.
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_"))) != 0)
            SetValue(rows, QStringLiteral("_IDACC_"), cds::Value(0));
        return true;
    }
    const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_")));
    const int debit = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
    if (account == debit || (IsFixedAssets && IsReceipt))
        return true;
    // Received goods and materials of an item without a stock account of its own are kept on
    // the operation's account, as when the user chooses the row's debit account.
    if (account == 0 && IsReceipt) {
        SetValue(rows, QStringLiteral("_IDACC_"), cds::Value(debit));
        ctRefChoiceFrameNomAccount->SyncToID(debit);
        return true;
    }
    TAppConsole* console = AppConsole();
    QString ifin;
    if (console)
        console->AccountFinancingSource(account, ifin);
    TRefChoiceFrame* debitFrame = ctAnalitFrameEltBS ? ctAnalitFrameEltBS->findChild<TRefChoiceFrame*>() : nullptr;
    // The item's account wins if the debit frame accepts it for the account's source of finance,
    // or if there is no such frame. The changed debit account is what makes
    // ctRefChoiceFrameNomExit synchronise the analytics a second time.
    if (account != 0 && (!debitFrame || debitFrame->AccountFitsFilter(account, ifin))) {
        SetValue(rows, QStringLiteral("_IDACCBS_"), cds::Value(account));
        return true;
    }
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // The other direction: for a disposal of goods by a legal entity with both of these options
    // on, the stock account takes the debit account. The register link is cleared in the same
    // edit, since the card belonged to the former account.
    if (Document->Kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") && console &&
        Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOENVD_"))) == QStringLiteral("1") &&
        Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1")) {
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(debit));
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(0));
        rows->Post();
        ctRefChoiceFrameNomAccount->SyncToID(debit);
        return true;
    }
    ShowMessageBox(QStringLiteral("Счет учета не соответствует счету учета операции!"), kDocControl, MB_ICONERROR);
    return false;
}

// Synchronises the analytics of the rows with their items and kinds on the user's command. The
// book of kinds depends on the kind of document, with the fixed-asset book as the last choice. The
// snapshot and the display are renewed afterwards, as the rows may have changed.
void TD1301DocForm::cmdCheckAnalitExecute()
{
    RowAnalyticsSync::TRowBooks books;
    books.ItemBook = Kind.ItemBook;
    books.KindsBook = IsGoods       ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ")
                      : IsMaterials ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ")
                                    : QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА");
    // Services and works (kinds 3 and 4) keep their own analytics.
    if (!IsFixedAssets)
        books.SkipItem = [this](int item) {
            // The kind is read by the id passed in and not through ItemValue, which would answer
            // for the item of the current row.
            const int itemKind = Text(BookValue(Kind.ItemBook, item, QStringLiteral("_KIND_"))).toInt();
            return itemKind == 3 || itemKind == 4;
        };
    RowAnalyticsSync::Sync(this, books);
    SnapshotRow();
    ShowValues();
}
