/*
 * Builds the rows of a fixed-asset document from the cards of the asset register. FillAssetRows
 * makes one TFill, whose Run loads the chart and books, opens the cards of the document's legal
 * entity, drops those that do not suit the kind of document, restores the state of the rest at the
 * document's moment and hands each to the fill for that kind. The fills share AddRow, which copies
 * the card, lets the fill change the copy and writes it at once, so a failure stops the run with
 * the earlier rows kept. AcceptedBefore separately sums an asset's accepted cards.
 */
#include "docforms/assets/uAssetFills.h"

#include "docforms/assets/uAssetDepreciation.h"
#include "docforms/assets/uAssetRow.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "engine/registers/uRegisterValues.h"
#include "shell/console/uAppConsole.h"

#include <memory>
#include <stdexcept>
#include <utility>

using namespace uRegisterValues;

namespace {

const QString kAssetRegister = QStringLiteral("РЕГИСТР.ОС");
const QString kAssetBook = QStringLiteral("СПРАВОЧНИК.ОС");

// Null becomes an empty string and blanks around the text go, so callers can compare with "1" or
// test isEmpty() without a null check.
QString FillText(const cds::Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A book in memory by id: the columns of the keys (all when none).
QHash<int, TAssetRow> LoadBook(const QString& tableKey, const QStringList& only = {})
{
    // A book that is not ready or does not open gives an empty hash, so later lookups simply miss.
    // If an id came twice, the later record would replace the earlier one.
    QHash<int, TAssetRow> items;
    TDnDataSet book(nullptr, tableKey, -1, false, false);
    if (!book.IsReady || !book.Open())
        return items;
    cds::ClientDataSet* c = book.ctClientDataSet1;
    // A short list of columns keeps a large book small in memory, but a column left out of it
    // cannot be read from the items afterwards.
    const QStringList keys = only.isEmpty() ? TAssetRow::Keys(&book) : only;
    for (c->First(); !c->Eof(); c->Next())
        items.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))), TAssetRow::Read(&book, keys));
    return items;
}

// Returned by reference so that AddRow can call the hook and SetAssetFillFaultHook can swap it in
// place. As a function static it is built on first use and shared by the whole process.
TAssetFillFaultHook& FaultHook()
{
    static TAssetFillFaultHook hook;
    return hook;
}

// The state of a single fill. Counters, caches and the result are not reset between runs, so each
// fill needs a new object.
class TFill
{
public:
    explicit TFill(const TAssetFillContext& context) : X(context) {}
    TAssetFillResult Run();

private:
    // Held by reference, not copied: the context must outlive the object.
    const TAssetFillContext& X;
    TAssetFillResult R;
    // Points to the caller's services when the context brings them, otherwise to FOwnServices,
    // which this object frees. Set at the start of Run, and Slot relies on it.
    TRegisterServices* S = nullptr;
    std::unique_ptr<TRegisterServices> FOwnServices;
    TTotalsChart Chart;
    // The whole asset book by id. It serves both for the asset of a card and for the name of the
    // card's group, which is looked up here by _IDGROUP_.
    QHash<int, TAssetRow> Assets;
    QDate DocDate;
    QString DocTime, DocNum;
    int Connect = 0;
    // The number for the next row. AddRow takes it before the insert, so a failed row uses one up
    // too.
    int FNextNpp = 1;
    // RowKeys are the columns of the document's rows table; CardKeys are the columns read from a
    // restored card, namely those the rows table also has plus a few the checks need.
    QStringList RowKeys, CardKeys;
    // Slots already asked for, by account and kind of book. A zero answer is kept as well, so an
    // account without that kind is asked about once.
    QHash<QPair<int, int>, int> FSlots;
    // Ids of the books whose values go into analytics slots. A zero id makes Slot return 0, and
    // that book's value is then not placed.
    int OsKind = 0, MatKind = 0, MolKind = 0, KbkKind = 0, KosguKind = 0;
    // Budget accounting: the КОСГУ article of the depreciation side, the first non-zero default found.
    int FDepreciationKosgu = 0;
    // The operation's credit account, its sub-account for the document's source of finance.
    int FCredit = 0;
    // Revaluation books.
    QHash<int, TAssetRow> Classifier, Coefficients;

    // The operation's settings by key; a key that is not there gives a default, null value.
    cds::Value Op(const QString& key) const { return X.Operation.value(key); }
    int OpId(const QString& key) const { return RefIdOf(Op(key)); }
    // The place, counted from 1, that an account gives to a kind of book, or 0 when it has none.
    // Callers must test for 0 before they use slot - 1 as an index.
    int Slot(int account, int kind)
    {
        if (!account || !kind)
            return 0;
        const QPair<int, int> k{account, kind};
        auto it = FSlots.constFind(k);
        if (it != FSlots.constEnd())
            return *it;
        const int slot = S->AccountSubcontoSlot(account, kind);
        FSlots.insert(k, slot);
        return slot;
    }
    // The check for 0 keeps a card without an account from being looked up in the chart.
    bool Under(int account, int group) const { return account != 0 && Chart.IsUnder(account, group); }
    bool AccountFitsOperation(int account) const;
    // The operation's analytics of a side with the card's values in the slots of their books.
    std::array<int, 5> SideAnalytics(const QString& side, int account, const TAssetRow& row, const TAssetRow& asset,
                                     bool allKinds);
    void WriteSide(TAssetRow& row, const QString& side, int account, const std::array<int, 5>& anl);
    // Budget accounting: the КОСГУ slot of a side's analytics takes the operation's own article, else
    // the default article of the account for the side (debit or credit) of the entry.
    void PutKosgu(std::array<int, 5>& anl, const QString& side, int account, bool debitSide);
    // The console's default КОСГУ article of an account for a side; 0 without one.
    static int DefaultKosgu(int account, bool debitSide);
    // The row's start from the restored card; false when it could not be written.
    bool AddRow(TRegister& reg, const TAssetRow& card, const TAssetRow& asset, const std::function<void(TAssetRow&)>& own);
    bool Movement(TRegister& reg, const TAssetRow& card, const TAssetRow& asset);
    bool Correction(TRegister& reg, TAssetRow card, const TAssetRow& asset);
    bool Depreciation(TRegister& reg, const TAssetRow& card, const TAssetRow& asset);
    bool Revaluation(TRegister& reg, const TAssetRow& card, const TAssetRow& asset);
    void CardSides(TAssetRow& row, const TAssetRow& asset, int depreciationAccount, int offBalanceAccount);
};

// The list of codes in _ACCDOBS_ wins over the single account _IDACCFBS_, which is read only when
// the list is empty. With neither set the answer is false, so a movement or write-off without
// account settings takes no card.
bool TFill::AccountFitsOperation(int account) const
{
    const QString list = Op(QStringLiteral("_ACCDOBS_")).toString().trimmed();
    if (list.isEmpty()) {
        const int group = OpId(QStringLiteral("_IDACCFBS_"));
        return group != 0 && Under(account, group);
    }
    for (const QString& code : list.split(QLatin1Char(';'))) {
        // The first blank piece ends the scan, so a closing semicolon does no harm, and codes
        // after a blank piece are not tried.
        if (code.trimmed().isEmpty())
            break;
        // The chart keeps short codes padded on the left (" 01").
        int id = Chart.IdByCode(code);
        if (!id)
            id = Chart.IdByCode(code.trimmed());
        // The code is tried as written, then trimmed, then with one blank in front: a piece "01"
        // is looked up as "01", "01" and " 01", and the padded form is what finds a short code.
        if (!id)
            id = Chart.IdByCode(QLatin1Char(' ') + code.trimmed());
        if (id && Under(account, id))
            return true;
    }
    return false;
}

// Starts from the five values the operation gives for the side and overwrites the slots where the
// account keeps a known book. For example, if the account holds the asset book in slot 2, the
// second value becomes the card's _IDNOM_. Without allKinds the responsible person and the budget
// code are left as the operation has them.
std::array<int, 5> TFill::SideAnalytics(const QString& side, int account, const TAssetRow& row, const TAssetRow& asset,
                                        bool allKinds)
{
    std::array<int, 5> anl{};
    for (int n = 1; n <= 5; ++n)
        anl[size_t(n - 1)] = OpId(QStringLiteral("_IDANL%1%2_").arg(n).arg(side));
    // The value is written even when it is 0, so the operation's own value in that slot does not
    // survive. When two kinds share a slot, the later call wins.
    const auto put = [&](int kind, int value) {
        if (const int slot = Slot(account, kind))
            anl[size_t(slot - 1)] = value;
    };
    put(OsKind, RefIdOf(row.V(QStringLiteral("_IDNOM_"))));
    // The material is also placed without allKinds as soon as the operation has a tax account.
    if (allKinds || OpId(QStringLiteral("_IDACCNS_")))
        put(MatKind, RefIdOf(asset.V(QStringLiteral("_IDMPZ_"))));
    if (allKinds) {
        put(MolKind, RefIdOf(X.Header ? X.Header->GetFieldValue(QStringLiteral("_IDMOL_")) : cds::Value()));
        if (X.BudgetMode)
            put(KbkKind, RefIdOf(row.V(QStringLiteral("_IDKBK_"))));
    }
    return anl;
}

// The console also reports a slot, which is dropped here because PutKosgu finds the slot by itself
// and CardSides uses a fixed place.
int TFill::DefaultKosgu(int account, bool debitSide)
{
    TAppConsole* console = AppConsole();
    int slot = 0, kosgu = 0;
    if (console && account)
        console->DefaultKOSGUForAccount(account, debitSide, slot, kosgu);
    return kosgu;
}

// Call it after SideAnalytics and before WriteSide: it changes the array, not the row. Outside
// budget accounting, or when the account has no КОСГУ slot, the array stays as it was.
void TFill::PutKosgu(std::array<int, 5>& anl, const QString& side, int account, bool debitSide)
{
    const int slot = X.BudgetMode ? Slot(account, KosguKind) : 0;
    if (slot == 0)
        return;
    // Read again from the operation rather than from the array, so that a value SideAnalytics put
    // into this slot is not taken for the operation's article.
    const int own = OpId(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side));
    anl[size_t(slot - 1)] = own != 0 ? own : DefaultKosgu(account, debitSide);
}

// The side is the suffix of the column names: "BS" writes _IDACCBS_ and _IDANL1BS_ to _IDANL5BS_.
// Zeros are written too, so nothing copied from the card stays in these columns.
void TFill::WriteSide(TAssetRow& row, const QString& side, int account, const std::array<int, 5>& anl)
{
    row.Set(QStringLiteral("_IDACC%1_").arg(side), cds::Value(account));
    for (int n = 1; n <= 5; ++n)
        row.Set(QStringLiteral("_IDANL%1%2_").arg(n).arg(side), cds::Value(anl[size_t(n - 1)]));
}

// The common path of all fills: insert, copy the card, let own change the copy, then post and
// apply this one row. own is called before AddRow returns, so callers may capture their locals by
// reference. On false R.Error is set and Run stops.
bool TFill::AddRow(TRegister& reg, const TAssetRow& card, const TAssetRow& asset, const std::function<void(TAssetRow&)>& own)
{
    TDnDataSet* rows = X.Rows;
    const int npp = FNextNpp++;
    if (!rows->Insert()) {
        R.Error = QStringLiteral("Строка %1 не добавлена").arg(npp);
        return false;
    }
    // The new row's values start from the columns' defaults; only what is set below is written.
    TAssetRow row;
    row.Set(QStringLiteral("_CONNECT_"), cds::Value(Connect));
    row.Set(QStringLiteral("_NPP_"), cds::Value(npp));
    row.Set(QStringLiteral("_IDREG_"), card.V(QStringLiteral("_ID_")));
    row.Set(QStringLiteral("_IDACC_"), card.V(QStringLiteral("_IDACC_")));
    row.Set(QStringLiteral("_NNOMNAME_"), asset.V(QStringLiteral("_CODE_")));
    row.Set(QStringLiteral("_NOMNAME_"), asset.V(QStringLiteral("_DESCR_")));
    row.Set(QStringLiteral("_IDVNOM_"), asset.V(QStringLiteral("_IDVIDNOM_")));
    // A card whose group is not in the book gets no _GROUPNAME_ from here; that is not an error.
    const auto group = Assets.constFind(RefIdOf(card.V(QStringLiteral("_IDGROUP_"))));
    if (group != Assets.constEnd())
        row.Set(QStringLiteral("_GROUPNAME_"), group->V(QStringLiteral("_DESCR_")));
    // For these columns an empty value of the card is skipped so that the default of the new row
    // stays. In the other columns a null is copied as null.
    static const QSet<QString> keepWhenEmpty{QStringLiteral("_ID_"), QStringLiteral("_IDURL_"), QStringLiteral("_IDGROUP_"),
                                             QStringLiteral("_DEL_"), QStringLiteral("_SHOTDESCR_"), QStringLiteral("_SHOTCODE_")};
    // This runs after the assignments above, so a column that the card has as well ends with the
    // card's value, apart from the four skipped here.
    for (const QString& key : RowKeys) {
        // The row keeps its own id, document and register link; the account was taken above.
        if (key == QLatin1String("_ID_") || key == QLatin1String("_CONNECT_") || key == QLatin1String("_IDACC_")
            || key == QLatin1String("_IDREG_") || !card.Has(key))
            continue;
        const cds::Value v = card.V(key);
        if (v.isNull() && keepWhenEmpty.contains(key))
            continue;
        row.Set(key, v);
    }
    // Must follow the copy: the fills compute from the card's amounts already in the row and
    // replace them, and a copy made later would undo their work.
    own(row);
    row.Apply(rows);
    // Two flags, because the clean-up differs: a row that was not posted may still be in edit and
    // has to be cancelled first, while a posted one is only a pending update.
    bool posted = false, written = false;
    try {
        // The hook gets the number this row would have among the written ones, starting from 1. It
        // is called inside the try, so a std::exception from it takes the same path as a failed
        // write.
        if (FaultHook())
            FaultHook()(R.Written + 1);
        posted = rows->Post();
        written = posted && rows->ApplyUpdates();
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) {
        R.Error = QStringLiteral("Строка %1 не записана: %2 %3").arg(npp).arg(asset.T(QStringLiteral("_CODE_")), asset.T(QStringLiteral("_DESCR_")));
        // The row that failed goes; the rows written before it stay.
        if (!posted && rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
            rows->ctClientDataSet1->Cancel();
        // Drops the pending change of this row alone, because each earlier row has already been
        // through its own ApplyUpdates.
        rows->CancelUpdates();
        return false;
    }
    Q_UNUSED(reg);
    ++R.Written;
    return true;
}

// Fills the accounting sides for correction, depreciation and revaluation. It reads _IDACC_,
// _IDNOM_ and _IDKBK_ from the row, so it has to run inside own, after the card was copied. The
// depreciation side is written in budget accounting only; the off-balance and tax sides need a
// non-zero account.
void TFill::CardSides(TAssetRow& row, const TAssetRow& asset, int depreciationAccount, int offBalanceAccount)
{
    const int debit = RefIdOf(row.V(QStringLiteral("_IDACC_")));
    std::array<int, 5> bs = SideAnalytics(QStringLiteral("BS"), debit, row, asset, false);
    std::array<int, 5> ds = SideAnalytics(QStringLiteral("DS"), depreciationAccount, row, asset, false);
    // A zero default is not kept, so the next card asks again with its own depreciation account.
    if (X.BudgetMode) {
        // The budget code of the card and the depreciation's КОСГУ (its credit-side default) go into the
        // first two slots of the asset's and the depreciation's analytics.
        if (FDepreciationKosgu == 0)
            FDepreciationKosgu = DefaultKosgu(depreciationAccount, false);
        // The two places are fixed and do not go through Slot, so they replace whatever
        // SideAnalytics put there.
        for (std::array<int, 5>* anl : {&bs, &ds}) {
            (*anl)[0] = RefIdOf(row.V(QStringLiteral("_IDKBK_")));
            (*anl)[1] = FDepreciationKosgu;
        }
    }
    WriteSide(row, QStringLiteral("BS"), debit, bs);
    if (X.BudgetMode)
        WriteSide(row, QStringLiteral("DS"), depreciationAccount, ds);
    if (offBalanceAccount)
        WriteSide(row, QStringLiteral("XS"), offBalanceAccount, SideAnalytics(QStringLiteral("XS"), offBalanceAccount, row, asset, false));
    if (const int tax = OpId(QStringLiteral("_IDACCNS_")))
        WriteSide(row, QStringLiteral("NS"), tax, SideAnalytics(QStringLiteral("NS"), tax, row, asset, false));
}

// Movement and write-off differ in the КОСГУ side and in the closing of the card. Both take the
// card's whole cost and quantity into the document's amounts.
bool TFill::Movement(TRegister& reg, const TAssetRow& card, const TAssetRow& asset)
{
    const bool writeOff = X.Kind == TAssetKind::WriteOff;
    return AddRow(reg, card, asset, [&](TAssetRow& row) {
        const int debit = RefIdOf(card.V(QStringLiteral("_IDACC_")));
        // The КОСГУ defaults: the debit side for a movement, the credit side for a write-off.
        std::array<int, 5> bs = SideAnalytics(QStringLiteral("BS"), debit, row, asset, true);
        PutKosgu(bs, QStringLiteral("BS"), debit, !writeOff);
        WriteSide(row, QStringLiteral("BS"), debit, bs);
        if (X.BudgetMode) {
            const int ds = OpId(QStringLiteral("_IDACCDS_"));
            std::array<int, 5> anl = SideAnalytics(QStringLiteral("DS"), ds, row, asset, true);
            PutKosgu(anl, QStringLiteral("DS"), ds, !writeOff);
            WriteSide(row, QStringLiteral("DS"), ds, anl);
        }
        // The credit side is left alone when the operation has no credit account.
        if (FCredit) {
            std::array<int, 5> anl = SideAnalytics(QStringLiteral("KS"), FCredit, row, asset, true);
            PutKosgu(anl, QStringLiteral("KS"), FCredit, true);
            WriteSide(row, QStringLiteral("KS"), FCredit, anl);
        }
        if (const int xs = OpId(QStringLiteral("_IDACCXS_")))
            WriteSide(row, QStringLiteral("XS"), xs, SideAnalytics(QStringLiteral("XS"), xs, row, asset, true));
        row.Set(QStringLiteral("_SUM_"), row.V(QStringLiteral("_SUMBS_")));
        row.Set(QStringLiteral("_SUMNU_"), row.V(QStringLiteral("_SUMNUBS_")));
        row.Set(QStringLiteral("_COL_"), row.V(QStringLiteral("_ECOL_")));
        // The unit costs before the document are saved here and must be taken before _SUMSE_ and
        // _SUMNUSE_ are computed anew below.
        row.Set(QStringLiteral("_SUMED_"), row.V(QStringLiteral("_SUMSE_")));
        row.Set(QStringLiteral("_SUMEDNU_"), row.V(QStringLiteral("_SUMNUSE_")));
        const double ecol = row.N(QStringLiteral("_ECOL_"));
        // Cost per unit: _SUMBS_ 1200 with _ECOL_ 4 gives 300. A zero quantity gives 0 instead of
        // a division by zero.
        row.SetN(QStringLiteral("_SUMSE_"), ecol == 0 ? 0.0 : row.N(QStringLiteral("_SUMBS_")) / ecol);
        row.SetN(QStringLiteral("_SUMNUSE_"), ecol == 0 ? 0.0 : row.N(QStringLiteral("_SUMNUBS_")) / ecol);
        if (writeOff) {
            row.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("5")));
            row.Set(QStringLiteral("_DOCDATE5_"), cds::Value(DocDate));
            row.Set(QStringLiteral("_DOCCODE5_"), cds::Value(DocNum));
            AssetRowRules::ProposeWrittenOff(row);
            // Kept in a local because the column is cleared at the end. With _SUMNUKZ_ 100 and
            // _SUMNUKZKR_ 30 the row gets 130 in _SUMNUKZ_, 30 in _SUMNUKZM_ and 0 in _SUMNUKZKR_.
            const double kzkr = row.N(QStringLiteral("_SUMNUKZKR_"));
            row.SetN(QStringLiteral("_SUMNUKZ_"), row.N(QStringLiteral("_SUMNUKZ_")) + kzkr);
            row.SetN(QStringLiteral("_SUMNUKZM_"), kzkr);
            row.SetN(QStringLiteral("_SUMNUKZKR_"), 0);
        }
        // The residual values come last because the tax one subtracts _SUMNUKZ_, which a write-off
        // has just raised. For example, 1000 of cost less 400, 0 and 130 leaves 470.
        row.SetN(QStringLiteral("_SUMOS_"), row.N(QStringLiteral("_SUMBS_")) - row.N(QStringLiteral("_SUMAM_")) - row.N(QStringLiteral("_SUMSP_")));
        row.SetN(QStringLiteral("_SUMNUOS_"), row.N(QStringLiteral("_SUMNUBS_")) - row.N(QStringLiteral("_SUMNUAM_"))
                                                  - row.N(QStringLiteral("_SUMNUSP_")) - row.N(QStringLiteral("_SUMNUKZ_")));
    });
}

// The amounts are computed from the card first, and only then is the row changed, since own clears
// or overwrites the same columns. Returning true without AddRow means the card does not suit the
// operation and the run goes on.
bool TFill::Correction(TRegister& reg, TAssetRow card, const TAssetRow& asset)
{
    const QString t = Op(QStringLiteral("_TYPEOPER_")).toString().trimmed();
    const QString am = asset.T(QStringLiteral("_AMSPOSOB_")), nam = asset.T(QStringLiteral("_NAMSPOSOB_"));
    // January 1 of the document's year divides 0109_02 from 0109_03. For a document of March 2007,
    // a card commissioned on 31.12.2006 belongs to 0109_02 and one of 01.01.2007 to 0109_03. A
    // card without a commissioning date counts as an earlier one.
    const QDate jan(DocDate.year(), 1, 1);
    const QDate commissioned = card.D(QStringLiteral("_DOCDATE1_"));
    double a = 0, an = 0;
    if (t == QLatin1String("0109_02")) {
        if (commissioned.isValid() && commissioned >= jan)
            return true;
        a = card.N(QStringLiteral("_SUMAM_"));
        an = card.N(QStringLiteral("_SUMNUAM_"));
    } else if (t == QLatin1String("0109_03")) {
        if (!commissioned.isValid() || commissioned < jan)
            return true;
        a = card.N(QStringLiteral("_SUMAM_"));
        an = card.N(QStringLiteral("_SUMNUAM_"));
    } else if (t == QLatin1String("0109_01")) {
        const double bs = card.N(QStringLiteral("_SUMBS_")), nubs = card.N(QStringLiteral("_SUMNUBS_"));
        // Accounting and tax accounting are judged separately; the card is left out only when
        // neither has method "2" with something still to depreciate.
        const bool accounting = am == QLatin1String("2") && R2(bs) != R2(card.N(QStringLiteral("_SUMAM_")));
        const bool tax = nam == QLatin1String("2") && R2(nubs) != R2(card.N(QStringLiteral("_SUMNUAM_")));
        if (!accounting && !tax)
            return true;
        // What is left to depreciate: cost 1000 with 400 accumulated gives 600. An accounting with
        // another method keeps 0.
        if (am == QLatin1String("2"))
            a = bs - card.N(QStringLiteral("_SUMAM_"));
        if (nam == QLatin1String("2"))
            an = nubs - card.N(QStringLiteral("_SUMNUAM_"));
    }
    const int depreciation = RefIdOf(asset.V(QStringLiteral("_IDACCAM_")));
    // A zero account makes CardSides skip the off-balance side, which 0109_01 does not use.
    const int offBalance = t == QLatin1String("0109_01") ? 0 : RefIdOf(asset.V(QStringLiteral("_IDACCZB_")));
    return AddRow(reg, card, asset, [&](TAssetRow& row) {
        row.SetN(QStringLiteral("_SUMAMM_"), 0);
        row.SetN(QStringLiteral("_SUMNUAMM_"), 0);
        const double kzkr = row.N(QStringLiteral("_SUMNUKZKR_"));
        row.SetN(QStringLiteral("_SUMNUKZ_"), row.N(QStringLiteral("_SUMNUKZ_")) + kzkr);
        row.SetN(QStringLiteral("_SUMNUKZM_"), kzkr);
        row.SetN(QStringLiteral("_SUMNUKZKR_"), 0);
        row.Set(QStringLiteral("_COL_"), row.V(QStringLiteral("_ECOL_")));
        row.SetN(QStringLiteral("_SUM_"), a);
        row.SetN(QStringLiteral("_SUMNU_"), an);
        row.SetN(QStringLiteral("_SUMOS_"), 0);
        row.SetN(QStringLiteral("_SUMNUOS_"), 0);
        // The other operations take the card off the balance: accumulated depreciation goes to
        // zero, the cost moves to _SUMSP_ and the state becomes "7". With 0109_01 the card keeps
        // its state and its accumulated depreciation is raised to the cost, in the example above
        // from 400 to 1000.
        if (t != QLatin1String("0109_01")) {
            row.SetN(QStringLiteral("_SUMAM_"), 0);
            row.SetN(QStringLiteral("_SUMNUAM_"), 0);
            row.Set(QStringLiteral("_SUMSP_"), row.V(QStringLiteral("_SUMBS_")));
            row.Set(QStringLiteral("_DOCDATE7_"), cds::Value(DocDate));
            row.Set(QStringLiteral("_DOCCODE7_"), cds::Value(DocNum));
            row.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("7")));
        } else {
            row.Set(QStringLiteral("_SUMAM_"), row.V(QStringLiteral("_SUMBS_")));
            row.Set(QStringLiteral("_SUMNUAM_"), row.V(QStringLiteral("_SUMNUBS_")));
        }
        CardSides(row, asset, depreciation, offBalance);
    });
}

// Selection, arithmetic and the change of the row are in AssetDepreciation; this method passes it
// the restored card and the asset's methods and adds the accounts. A card that is not selected or
// has nothing to write is no failure, so the answer is true.
bool TFill::Depreciation(TRegister& reg, const TAssetRow& card, const TAssetRow& asset)
{
    const TAssetMethods methods{asset.T(QStringLiteral("_AMSPOSOB_")), asset.T(QStringLiteral("_NAMSPOSOB_")),
                                asset.N(QStringLiteral("_SPECKF_"))};
    if (!AssetDepreciation::Selects(card, methods, DocDate))
        return true;
    const TMonthDepreciation m = AssetDepreciation::Compute(card, methods);
    if (AssetDepreciation::NoRow(card, m))
        return true;
    // Accumulated depreciation above the cost: the amount stays as computed and the user is told.
    if (m.Accounting < 0)
        R.NegativeDepreciation << QStringLiteral("%1 %2: %3")
                                      .arg(asset.T(QStringLiteral("_CODE_")), asset.T(QStringLiteral("_DESCR_")))
                                      .arg(m.Accounting, 0, 'f', 2);
    // HasColumn is given the name without its leading underscore, unlike the keys used for rows.
    const bool differences = HasColumn(X.Rows, QStringLiteral("SUMPR_"));
    const int depreciation = RefIdOf(asset.V(QStringLiteral("_IDACCAM_")));
    return AddRow(reg, card, asset, [&](TAssetRow& row) {
        AssetDepreciation::ApplyToRow(row, m, differences);
        CardSides(row, asset, depreciation, 0);
    });
}

// The coefficient is reached in steps: the asset's _IDOKOF_ finds the classifier record, its
// _IDPGROUP_ finds the coefficient record, and the dates choose the column. If a step fails, k
// stays 1, group 0 and error true, and the row is still added, so the user sees the card marked.
bool TFill::Revaluation(TRegister& reg, const TAssetRow& card, const TAssetRow& asset)
{
    double k = 1;
    bool error = true;
    int group = 0;
    QDate y = card.D(QStringLiteral("_DOCDATE0_"));
    if (!y.isValid())
        y = card.D(QStringLiteral("_DOCDATE1_"));
    const bool family2002 = X.Header && FillText(X.Header->GetFieldValue(QStringLiteral("_IS2003_"))) == QLatin1String("1");
    const auto okof = Classifier.constFind(RefIdOf(asset.V(QStringLiteral("_IDOKOF_"))));
    if (okof != Classifier.constEnd()) {
        const auto coeff = Coefficients.constFind(RefIdOf(okof->V(QStringLiteral("_IDPGROUP_"))));
        const QString column = AssetRevaluation::CoefficientColumn(DocDate, family2002, y);
        if (coeff != Coefficients.constEnd() && !column.isEmpty() && coeff->Has(column)) {
            k = coeff->N(column);
            error = false;
            group = RefIdOf(coeff->V(QStringLiteral("_ID_")));
        }
    }
    // The credit account by the source of finance of the card's account; none for another source.
    static const QHash<QString, QString> credit{{QStringLiteral("БТ"), QStringLiteral("401.03.1")},
                                                {QStringLiteral("ВБ"), QStringLiteral("401.03.2")},
                                                {QStringLiteral("ВР"), QStringLiteral("401.03.3")},
                                                {QStringLiteral("НО"), QStringLiteral("401.03.4")}};
    // An account that is not in the chart has an empty source of finance, which matches no entry
    // and leaves the credit account 0.
    const TTotalsChartAccount* account = Chart.Find(RefIdOf(card.V(QStringLiteral("_IDACC_"))));
    const QString ifin = account ? account->IFin : QString();
    const int creditAccount = credit.contains(ifin) ? Chart.IdByCode(credit.value(ifin)) : 0;
    const int depreciation = RefIdOf(asset.V(QStringLiteral("_IDACCAM_")));
    const auto lifeOf = [&](const char* key) { return int(asset.N(QString::fromLatin1(key))); };
    return AddRow(reg, card, asset, [&](TAssetRow& row) {
        AssetRevaluation::StartRow(row, k, group, error, y);
        CardSides(row, asset, depreciation, 0);
        if (X.BudgetMode) {
            row.Set(QStringLiteral("_IDACCKS_"), cds::Value(creditAccount));
            // In budget accounting a missing credit account marks the row even when the
            // coefficient was found.
            if (!creditAccount)
                row.Set(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("1")));
        }
        // A coefficient of exactly 1, found or left by default, changes no amounts, so the row
        // stays as StartRow made it.
        if (k != 1)
            AssetRevaluation::Recalc(row, DocDate, lifeOf("_SROKPI_"), lifeOf("_NSROKPI_"));
    });
}

// The order matters: services and chart come before the slots and accounts that use them, the rows
// table's keys before the card's keys, and the history before the loop that restores from it. The
// result always comes back through R, with R.Error empty unless something failed to open or to be
// written.
TAssetFillResult TFill::Run()
{
    // Nothing to fill from or into: the result is empty and carries no error.
    if (!X.Journal || !X.Rows)
        return R;
    if (X.Services) {
        S = X.Services;
    } else {
        FOwnServices = std::make_unique<TRegisterServices>();
        S = FOwnServices.get();
    }
    Chart.Load();
    // What the fills read of an asset.
    static const QStringList assetKeys{QStringLiteral("_ID_"),       QStringLiteral("_CODE_"),      QStringLiteral("_DESCR_"),
                                       QStringLiteral("_IDVIDNOM_"), QStringLiteral("_AMSPOSOB_"),  QStringLiteral("_NAMSPOSOB_"),
                                       QStringLiteral("_SPECKF_"),   QStringLiteral("_IDACCAM_"),   QStringLiteral("_IDACCZB_"),
                                       QStringLiteral("_IDMPZ_"),    QStringLiteral("_IDOKOF_"),    QStringLiteral("_SROKPI_"),
                                       QStringLiteral("_NSROKPI_")};
    Assets = LoadBook(kAssetBook, assetKeys);
    RowKeys = TAssetRow::Keys(X.Rows);
    OsKind = S->ReferenceIdByKind(kAssetBook);
    MatKind = S->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
    MolKind = S->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"));
    KbkKind = S->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КБК"));
    KosguKind = S->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    // Only Revaluation looks into these two books, so the other kinds do not spend time on loading
    // them.
    if (X.Kind == TAssetKind::Revaluation) {
        Classifier = LoadBook(QStringLiteral("СПРАВОЧНИК.ОКОФ"));
        Coefficients = LoadBook(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"));
    }
    DocDate = ValueDate(X.Journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
    DocTime = FillText(X.Journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
    DocNum = FillText(X.Journal->GetFieldValue(QStringLiteral("_DOCNUM_")));
    Connect = RefIdOf(X.Journal->GetFieldValue(QStringLiteral("_ID_")));
    // The numbers go on from the rows the document keeps.
    FNextNpp = X.NextNpp ? X.NextNpp() : 1;
    const int entity = RefIdOf(X.Journal->GetFieldValue(QStringLiteral("_IDURL_")));
    const bool movement = X.Kind == TAssetKind::Movement || X.Kind == TAssetKind::WriteOff;
    FCredit = OpId(QStringLiteral("_IDACCKS_"));
    // The operation's account stays in force when the document has no source of finance or the
    // console finds no account for it.
    if (TAppConsole* console = AppConsole(); console && FCredit) {
        const QString source = FillText(X.Journal->GetFieldValue(QStringLiteral("_IFIN_")));
        if (!source.isEmpty())
            if (const int own = console->AccountForFinancingSourceId(FCredit, source))
                FCredit = own;
    }

    TRegister reg(nullptr, false, false, kAssetRegister);
    reg.Services = S;
    TDnDataSet* cards = reg.MainDataSet;
    if (!reg.Loaded || !cards) {
        R.Error = QStringLiteral("Регистр ОС не открыт");
        return R;
    }
    const QString and_ = QStringLiteral("and");
    const QString eq = QStringLiteral("=");
    cards->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity), eq, and_, true);
    // Movement and write-off concern the cards held at one place by one person, so the query
    // itself is narrowed. The other kinds read the cards of the whole legal entity and filter in
    // the loop.
    if (movement) {
        cards->AddFieldCondition(QStringLiteral("_IFIN_"), X.Journal->GetFieldValue(QStringLiteral("_IFIN_")), eq, and_);
        cards->AddFieldCondition(QStringLiteral("_IDSCLAD_"), cds::Value(RefIdOf(X.Header ? X.Header->GetFieldValue(QStringLiteral("_IDSCLAD_")) : cds::Value())), eq, and_);
        cards->AddFieldCondition(QStringLiteral("_IDMOL_"), cds::Value(RefIdOf(X.Header ? X.Header->GetFieldValue(QStringLiteral("_IDMOL_")) : cds::Value())), eq, and_);
        cards->AddFieldCondition(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), eq, and_);
    }
    // Rows are numbered in the order the cards are read, so this makes the numbering follow the
    // card ids.
    cards->SetOrderBy(QStringLiteral("_ID_"));
    if (!cards->Open()) {
        R.Error = QStringLiteral("Регистр ОС не открыт");
        return R;
    }
    // The history of every card of the legal entity is read once; each card's state is restored from it.
    TRegisterOSOb history(nullptr, false, false, -1, kAssetRegister);
    if (history.MainDataSet) {
        history.MainDataSet->ConnectId = -1;
        // Without a legal entity column the history is read with a condition that is true for any
        // record.
        if (HasColumn(history.MainDataSet, QStringLiteral("IDURL_")))
            history.MainDataSet->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity), eq, and_, true);
        else
            history.MainDataSet->AddCondition(QStringLiteral("(1=1)"), true);
        history.MainDataSet->Open();
        reg.History = history.MainDataSet;
    }
    const int filterAccount = OpId(QStringLiteral("_IDACCFBS_"));
    // The card's columns that the row also has: the rest is never copied.
    for (const QString& key : TAssetRow::Keys(cards))
        if (RowKeys.contains(key))
            CardKeys << key;
    // These are needed for the checks and lookups even if the rows table lacks them. A fill that
    // starts to read another column of the card must have it added here, unless the rows table has
    // that column.
    CardKeys << QStringLiteral("_ID_") << QStringLiteral("_IDGROUP_") << QStringLiteral("_CONDITION_") << QStringLiteral("_IDACC_")
             << QStringLiteral("_IDNOM_") << QStringLiteral("_SHOTCODE_");
    CardKeys.removeDuplicates();
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int i = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        // Called before any check, so skipped cards move the progress too; the index starts from
        // 0.
        if (X.Progress)
            X.Progress(i++, count);
        const int account = IntOf(cards, "_IDACC_");
        // An empty setting means opposite things: a movement without accounts takes no card, while
        // the other kinds without _IDACCFBS_ take cards of any account.
        if (movement ? !AccountFitsOperation(account) : (filterAccount && !Under(account, filterAccount)))
            continue;
        // The state as the register holds it now, read before the card is restored. The checks
        // down to the restore use it to drop cards early. A card written off since the document's
        // date is therefore not moved, even if it was still in operation on that date.
        const QString before = TextOf(cards, "_CONDITION_");
        const auto asset = Assets.constFind(IntOf(cards, "_IDNOM_"));
        if (asset == Assets.constEnd())
            continue;
        const QString am = asset->T(QStringLiteral("_AMSPOSOB_")), nam = asset->T(QStringLiteral("_NAMSPOSOB_"));
        // One accounting with method "1" is enough; the final decision is made by Selects on the
        // restored card.
        if (X.Kind == TAssetKind::Depreciation && am != QLatin1String("1") && nam != QLatin1String("1"))
            continue;
        if (X.Kind == TAssetKind::Correction) {
            const QString t = Op(QStringLiteral("_TYPEOPER_")).toString().trimmed();
            if (t == QLatin1String("0109_01") && am != QLatin1String("2") && nam != QLatin1String("2"))
                continue;
            // These two operations look at the accounting method only; the tax method does not
            // matter.
            if ((t == QLatin1String("0109_02") || t == QLatin1String("0109_03")) && am != QLatin1String("3"))
                continue;
        }
        if ((X.Kind == TAssetKind::Depreciation || X.Kind == TAssetKind::Correction) && before != QLatin1String("1"))
            continue;
        if ((movement && before == QLatin1String("5"))
            || (X.Kind == TAssetKind::Revaluation && (before == QLatin1String("5") || before == QLatin1String("7"))))
            continue;
        // Changes the current record of cards in memory to the state at the document's moment, so
        // values read from it before and after this call may differ. Revaluation passes the date
        // without a time.
        reg.RestoreCardState(DocDate, X.Kind == TAssetKind::Revaluation ? QString() : DocTime, reg.History != nullptr);
        const TAssetRow card = TAssetRow::Read(cards, CardKeys);
        const QString now = card.T(QStringLiteral("_CONDITION_"));
        // No state at the document's moment: the card came into the register after it.
        if (now.isEmpty())
            continue;
        bool ok = true;
        // A continue inside the switch goes on to the next card, while a break leads to the check
        // of ok below.
        switch (X.Kind) {
        case TAssetKind::Movement:
        case TAssetKind::WriteOff:
            // Checked again on the restored state. A card accepted on the document's own date
            // passes, one accepted later does not; without an acceptance date this check lets it
            // through.
            if (now == QLatin1String("5") || (card.D(QStringLiteral("_DOCDATE0_")).isValid() && card.D(QStringLiteral("_DOCDATE0_")) > DocDate))
                continue;
            ok = Movement(reg, card, *asset);
            break;
        case TAssetKind::Depreciation:
            ok = Depreciation(reg, card, *asset);
            break;
        case TAssetKind::Revaluation:
            // A zero cost gives the coefficient nothing to multiply.
            if (now == QLatin1String("5") || now == QLatin1String("7") || card.N(QStringLiteral("_SUMBS_")) == 0)
                continue;
            ok = Revaluation(reg, card, *asset);
            break;
        default:
            if (now != QLatin1String("1"))
                continue;
            ok = Correction(reg, card, *asset);
            break;
        }
        // The first row that could not be written ends the run; its message is already in R.Error.
        if (!ok)
            break;
    }
    // The restored states exist only in this data set and must not reach the register, so they are
    // dropped, also after a stop on a failed row.
    cards->CancelUpdates();
    return R;
}

}  // namespace

TAssetFillResult FillAssetRows(const TAssetFillContext& context)
{
    TFill fill(context);
    return fill.Run();
}

// Adds up the cards as the register holds them now, without restoring them to a date. Opened tells
// an asset without cards from a register that could not be read: in the second case it is not set
// and the totals mean nothing.
TAcceptedTotals AcceptedBefore(int assetId)
{
    TAcceptedTotals t;
    TRegister reg(nullptr, false, false, kAssetRegister);
    TDnDataSet* cards = reg.MainDataSet;
    if (!reg.Loaded || !cards)
        return t;
    cards->AddFieldCondition(QStringLiteral("_IDNOM_"), cds::Value(assetId), QStringLiteral("="), QStringLiteral("and"), true);
    if (!cards->Open())
        return t;
    t.Opened = true;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // A card with neither an acceptance nor a commissioning date is not accepted yet and does
        // not count; one of the two is enough.
        if (!DateOf(cards, "_DOCDATE0_").isValid() && !DateOf(cards, "_DOCDATE1_").isValid())
            continue;
        t.Any = true;
        t.Quantity += NumOf(cards, "_ECOL_");
        t.Cost += NumOf(cards, "_SUMBS_");
    }
    // R2 is applied once to the sums, not to each card.
    t.Quantity = R2(t.Quantity);
    t.Cost = R2(t.Cost);
    return t;
}

// Returns the former hook so that the caller can put it back afterwards; an empty hook switches
// the call in AddRow off.
TAssetFillFaultHook SetAssetFillFaultHook(TAssetFillFaultHook hook)
{
    return std::exchange(FaultHook(), std::move(hook));
}
