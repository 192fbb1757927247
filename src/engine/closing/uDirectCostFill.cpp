/*
 * Turns the production account's closing balances into rows of the cost document, then carries the
 * same sums to the month's receipts of the products as their cost. Fill runs the steps in a fixed
 * order: balances are read, reduced by work in progress and split over linked products. The split
 * adds up in each product's SumCorr, from which the re-costing starts. Accounts, analytic
 * positions and the amounts and products tables come from the analysis object, and a balance with
 * no amounts row or distributed product sum is only reported. Edits wait in the datasets until
 * Write stores them as one unit.
 */
#include "engine/closing/uDirectCostFill.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uWriteUnit.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uCostTables.h"
#include "engine/closing/uCustomMonthClose.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uNumericInput.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <map>
#include <tuple>

using CostTables::IdIn;
using CostTables::NumIn;
using CostTables::TextIn;
using CostTables::Round2;

namespace {

const QString kReceipts = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");

// Unit costs and per-unit differences are kept at six decimals, so that multiplying them by a
// quantity loses little before the kopeck rounding: 100 / 3 is held as 33.333333.
double Round6(double v)
{
    return RoundByFactor(1000000, v);
}

}  // namespace

TDirectCostFill::TDirectCostFill(TDirectCostAnalysis& analysis) : A(analysis) {}

// The receipt department flag goes into this class's own member, leaving the analysis's field as
// PrepareAnalysis set it. RecostProducts still combines it with DepartmentsOn, so the flag has no
// effect there while departments are off.
bool TDirectCostFill::PrepareFill(QString* error)
{
    if (!A.PrepareAnalysis(error))
        return false;
    // Here the receipt's department counts whenever its box is ticked.
    FReceiptDepartmentsOn = RefFlagOf(A.Document->HeaderValue(QStringLiteral("_ISDEBPODR_")));
    return true;
}

// FillCostRows must come before RecostProducts, because it stores the SumCorr values that the
// re-costing reads, and Write comes last because both only edit in memory. Returns false with a
// reason in error for an expected failure; exceptions pass through to the caller.
bool TDirectCostFill::Fill(QString* error)
{
    if (!PrepareFill(error))
        return false;
    // The run changes rows of receipt documents as well as its own, so the right to change
    // receipts is checked before anything is read or edited.
    if (ReferenceServices() && !ReferenceServices()->HasWriteRight(kReceipts)) {
        if (error)
            *error = QStringLiteral("Нет права изменения документов «Поступление товаров»: себестоимость продукции не рассчитана.");
        return false;
    }
    A.Messages.clear();
    bool ok = false;
    try {
        ReadBalances();
        AddWorkInProgressToBalances();
        FillCostRows();
        ok = RecostProducts(error) && Write(error);
    } catch (...) {
        // The cost rows inserted so far exist only as pending changes of the document's rows; they
        // are dropped before the exception goes on.
        A.Document->Rows->CancelUpdates();
        throw;
    }
    if (!ok) {
        A.Document->Rows->CancelUpdates();
        return false;
    }
    // Logged only after Write has succeeded, so the protocol never lists receipts whose new cost
    // was not stored.
    LogReceipts();
    if (A.Progress)
        A.Progress(QString());
    return true;
}

// ---- the balances ----

void TDirectCostFill::ReadBalances()
{
    // Rebuilt from nothing on each call, so a second Fill on the same object does not write off
    // the old balances again.
    Balances.clear();
    TBookkeepingTotals totals;
    const int account = A.CalculateProductionTotals(totals, FSibling);
    TTotalsChart& chart = totals.Chart();
    cds::ClientDataSet* c = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    f.Bind(c);
    using TKey = std::tuple<int, int, int, int, int, int, int, QString>;
    // The ordered map merges register rows with the same account, five analytics, sector and kind
    // of accounting. It also fixes the order of the balances, and so the order in which cost rows
    // are numbered.
    std::map<TKey, TMoney> sums;
    for (c->First(); !c->Eof(); c->Next()) {
        const int acc = TotalsFields::Int(f.IdAcc);
        if (!chart.IsUnder(acc, account) || TotalsFields::Text(f.Type) != totals.TotalsType)
            continue;
        std::array<int, 5> a{};
        for (int n = 0; n < 5; ++n)
            a[size_t(n)] = TotalsFields::Int(f.IdAnl[size_t(n)]);
        // Under the budget flag the second analytic is not part of the key: rows of 100 and 50
        // that differ only in it become one balance of 150. The zero left here also matches any
        // second analytic when work in progress is taken off.
        if (A.Budget)
            a[1] = 0;
        const TKey key{acc, a[0], a[1], a[2], a[3], a[4], TotalsFields::Int(f.IdUa), TotalsFields::Text(f.VidUch)};
        // Closing debit less closing credit, so a credit balance is negative and later gives
        // negative cost rows. Summing stays in TMoney, with one conversion to double per key.
        sums[key] += TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt);
    }
    for (const auto& [key, sum] : sums) {
        TBalance b;
        b.Account = std::get<0>(key);
        b.Anl = {std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key), std::get<5>(key)};
        b.Sector = std::get<6>(key);
        b.VidUch = std::get<7>(key);
        b.Saldo = MoneyToDouble(sum);
        Balances << b;
    }
}

void TDirectCostFill::AddWorkInProgressToBalances()
{
    // Work in progress is subtracted here: that part of the balance stays on the production
    // account, and only the remainder is left to write off.
    const int wip = TDirectCostAnalysis::PostedWorkInProgress(A.LegalEntity, A.DocDate);
    if (wip == 0) {
        A.Message(QStringLiteral("Проведенный документ незавершенного производства на %1 не найден: остатки списываются полностью.")
                      .arg(A.DocDate.toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    TDocument doc(nullptr, QStringLiteral("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО"), wip);
    if (!doc.Loaded || !doc.Rows)
        return;
    struct TWip
    {
        int Account = 0;
        std::array<int, 5> Anl{};
        double Sum = 0;
    };
    QList<TWip> rows;
    cds::ClientDataSet* c = doc.Rows->ctClientDataSet1;
    TAllRowsShown all(c);
    for (c->First(); !c->Eof(); c->Next()) {
        TWip w;
        w.Account = IdIn(doc.Rows, QStringLiteral("IDACCBS"));
        for (int n = 0; n < 5; ++n)
            w.Anl[size_t(n)] = IdIn(doc.Rows, QStringLiteral("IDANL%1BS").arg(n + 1));
        w.Sum = NumIn(doc.Rows, QStringLiteral("SUM"));
        rows << w;
    }
    for (TBalance& b : Balances)
        for (const TWip& w : rows) {
            // The account must be equal, and so must each analytic the balance has; a zero in the
            // balance matches anything. A balance with analytics 5, 0, 7, 0, 0 therefore fits a
            // row with 5, 12, 7, 0, 3, but not one with 6, 12, 7, 0, 3.
            bool fits = w.Account == b.Account;
            for (int n = 0; n < 5 && fits; ++n)
                fits = b.Anl[size_t(n)] == 0 || b.Anl[size_t(n)] == w.Anl[size_t(n)];
            if (fits) {
                b.Saldo -= w.Sum;
                break;
            }
        }
}

// ---- the document rows ----

void TDirectCostFill::FillCostRows()
{
    QList<TDirectAmountRow> amounts = A.AmountRows();
    // A copy in memory: SumCorr is reset below and then grows over all balances, and the table is
    // written once at the end. Without the reset a repeated fill would add to the sums of the
    // previous one.
    QList<TDirectProductRow> products = A.ProductRows();
    A.LinkProductsToAmountRow(true);
    for (TDirectProductRow& p : products)
        p.SumCorr = 0;
    // The amounts rows of a key in the order of the key index.
    QList<int> order;
    for (int i = 0; i < amounts.size(); ++i)
        order << i;
    // Only the indexes are sorted, so pointers into amounts stay valid. The stable sort keeps rows
    // with an equal key in table order, so the search below finds the earliest of them.
    std::stable_sort(order.begin(), order.end(), [&amounts](int x, int y) {
        return std::tie(amounts.at(x).Kbk, amounts.at(x).Podr, amounts.at(x).VNom)
               < std::tie(amounts.at(y).Kbk, amounts.at(y).Podr, amounts.at(y).VNom);
    });
    int number = 0;
    for (const TBalance& b : Balances) {
        CostTables::ShowProgress(A.Progress, QStringLiteral("Выполнено - "), ++number, int(Balances.size()));
        // Positions count from 1, and 0 means the account has no such analytic: position 3 reads
        // Anl[2], position 0 gives 0.
        auto at = [&b](int pos) { return pos ? b.Anl[size_t(pos - 1)] : 0; };
        const int kbk = at(A.PosCtKbk), podr = at(A.PosCtPodr), kind = at(A.PosCtVNom), sz = at(A.PosCtSz);
        // Compared at two decimals, so a residue such as 0.004 is skipped without a message.
        const double balance = Round2(b.Saldo);
        if (balance == 0)
            continue;
        // With departments off, amounts rows are looked up under department 0, so balances of
        // departments 4 and 7 share one amounts row. The cost rows still carry the balance's own
        // department.
        const int keyPodr = A.DepartmentsOn ? podr : 0;
        if (kind == 0 || !A.Kinds().Has(kind)) {
            A.Message(QStringLiteral("Остаток %1 (%2) не списан: у него нет вида номенклатуры.").arg(CostTables::AmountText(balance), A.KeyText(kbk, podr, kind)));
            continue;
        }
        // A known kind that does not fit this document is passed over silently, unlike a missing
        // or unknown kind, which is reported above.
        if (!A.KindFits(kind))
            continue;
        const TDirectAmountRow* amount = nullptr;
        for (int i : order)
            if (amounts.at(i).Kbk == kbk && amounts.at(i).Podr == keyPodr && amounts.at(i).VNom == kind) {
                amount = &amounts.at(i);
                break;
            }
        if (!amount || amount->SumKz == 0) {
            A.Message(QStringLiteral("Остаток %1 (%2) не списан: %3.")
                          .arg(CostTables::AmountText(balance), A.KeyText(kbk, podr, kind),
                               amount ? QStringLiteral("сумма к распределению равна 0") : QStringLiteral("нет строки сумм к распределению")));
            continue;
        }
        QList<int> linked;
        double s = 0;
        for (int i = 0; i < products.size(); ++i)
            if (A.Linked(*amount, products.at(i))) {
                linked << i;
                s += products.at(i).Sum;
            }
        // The sum s is the divisor of every share and quantity below, so a total that rounds to
        // zero ends the work on this balance.
        if (Round2(s) == 0) {
            A.Message(QStringLiteral("Остаток %1 (%2) не списан: продукции не распределено ни одной суммы.")
                          .arg(CostTables::AmountText(balance), A.KeyText(kbk, podr, kind)));
            continue;
        }
        // A "НУ" balance of the sibling account is written to the cost rows as "ВР"; balances of
        // other accounts keep their kind of accounting.
        QString vidUch = b.VidUch;
        if (FSibling != 0 && b.Account == FSibling && vidUch == QStringLiteral("НУ"))
            vidUch = QStringLiteral("ВР");
        // Each share at two decimals; the last product takes what the others left of the balance,
        // so that the rows add up to it exactly.
        double written = 0;
        for (int n = 0; n < linked.size(); ++n) {
            TDirectProductRow& p = products[linked.at(n)];
            // With a balance of 100 and three products of equal Sum, the first two get 33.33 each
            // and the last gets 100 - 66.66 = 33.34.
            double share = Round2(balance * p.Sum / s);
            if (n == linked.size() - 1)
                share = Round2(balance - written);
            written = Round2(written + share);
            // The quantity is the product's output scaled by the balance's part of s, so that
            // several balances together give the full output. With Col 10 and s 200, balances of
            // 50 and 150 give 2.5 and 7.5.
            const double quantity = RoundByFactor(10000, balance * p.Col / s);
            p.SumCorr = Round2(p.SumCorr + share);
            AppendCostRow(kbk, podr, kind, sz, p.Nom, quantity, share, vidUch);
        }
        if (Round2(balance - written) != 0)
            A.Message(QStringLiteral("Остаток %1 (%2): не распределено %3.")
                          .arg(CostTables::AmountText(balance), A.KeyText(kbk, podr, kind), CostTables::AmountText(balance - written)));
    }
    // RecostProducts reads the products table afresh, so SumCorr has to be back in it before that
    // step.
    A.WriteProductRows(products);
}

void TDirectCostFill::AppendCostRow(int kbk, int podr, int kind, int sz, int nom, double quantity, double sum,
                                    const QString& vidUch)
{
    // A share that rounds to zero gets no row, and its quantity is not written either.
    if (sum == 0)
        return;
    TDocument* doc = A.Document;
    TDnDataSet* rows = doc->Rows;
    const int npp = doc->NextRowNpp();
    rows->Insert();
    // Columns the document's table does not have are skipped, so one list of fields serves tables
    // of different structure. The lookup name is the key without its leading underscore: "_SUM_"
    // is searched as "SUM_".
    auto set = [rows](const QString& key, const cds::Value& v) {
        if (rows->Columns.FindByName(key.mid(1)))
            rows->SetFieldValue(key, v);
    };
    set(QStringLiteral("_CONNECT_"), cds::Value(A.DocumentId));
    set(QStringLiteral("_NPP_"), cds::Value(npp));
    set(QStringLiteral("_SUM_"), cds::Value(sum));
    set(QStringLiteral("_COL_"), cds::Value(quantity));
    set(QStringLiteral("_VIDUCH_"), cds::Value(vidUch));
    set(QStringLiteral("_VIDUCHBS_"), cds::Value(vidUch));
    set(QStringLiteral("_VIDUCHKS_"), cds::Value(vidUch));
    // Fills one side with its account and the header's five analytics as defaults. It has to run
    // before the at() calls for that side, or the header would overwrite the row's own КБК,
    // product, kind and department.
    auto side = [&](const QString& s, int account) {
        set(QStringLiteral("_IDACC%1_").arg(s), cds::Value(account));
        for (int n = 1; n <= 5; ++n)
            set(QStringLiteral("_IDANL%1%2_").arg(n).arg(s), cds::Value(RefIdOf(doc->HeaderValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(s)))));
    };
    auto at = [&](const QString& s, int pos, int value) {
        if (pos != 0)
            set(QStringLiteral("_IDANL%1%2_").arg(pos).arg(s), cds::Value(value));
    };
    side(QStringLiteral("BS"), A.AccBS);
    at(QStringLiteral("BS"), A.PosDtKbk, kbk);
    at(QStringLiteral("BS"), A.PosDtNom, nom);
    side(QStringLiteral("KS"), A.AccKS);
    at(QStringLiteral("KS"), A.PosCtKbk, kbk);
    at(QStringLiteral("KS"), A.PosCtVNom, kind);
    at(QStringLiteral("KS"), A.PosCtPodr, podr);
    at(QStringLiteral("KS"), A.PosCtSz, sz);
    if (A.AccDS != 0) {
        side(QStringLiteral("DS"), A.AccDS);
        at(QStringLiteral("DS"), A.PosDsKbk, kbk);
        at(QStringLiteral("DS"), A.PosDsVNom, kind);
    }
    // Comes after the header defaults and the row's own values, so a default КОСГУ replaces
    // whatever stands in the second analytic. It is taken only when the console puts it in slot 2
    // and gives a non-zero id.
    if (TAppConsole* console = AppConsole(); console && A.Budget) {
        auto kosgu = [&](const QString& s, int account, bool debit) {
            int slot = 0, id = 0;
            console->DefaultKOSGUForAccount(account, debit, slot, id);
            if (slot == 2 && id != 0)
                set(QStringLiteral("_IDANL2%1_").arg(s), cds::Value(id));
        };
        kosgu(QStringLiteral("BS"), A.AccBS, true);
        kosgu(QStringLiteral("KS"), A.AccKS, false);
        if (A.AccDS != 0)
            kosgu(QStringLiteral("DS"), A.AccDS, true);
    }
    rows->Post();
    ++RowsWritten;
}

// ---- the re-costing ----

bool TDirectCostFill::RecostProducts(QString* error)
{
    // Each product's SumCorr is divided by its output, and the unit cost is set on the month's
    // movements and on the receipt rows they came from. Nothing is stored here: the edits wait in
    // FMoves and FReceipts. An unreadable table ends the method with false.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The accounting of the output account selects the pair of columns: _SNUSEB_ and _SNUEDSEB_
    // when it is tax, otherwise _SUMSEB_ and _SUMEDSEB_.
    const QString suffix = A.OutputTax ? QStringLiteral("NU") : QStringLiteral("UM");
    const QString costKey = QStringLiteral("_S%1SEB_").arg(suffix), unitKey = QStringLiteral("_S%1EDSEB_").arg(suffix);
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
    cards.AddCondition(cards.IdTerm(QStringLiteral("IDURL_"), A.LegalEntity), true);
    cards.SetIndexFields(QStringLiteral("_IDURL_;IDACC_;IDKBK_;IDSCLAD_;IDNOM_"));
    if (!cards.Open())
        return fail(QStringLiteral("Не удалось прочитать регистр номенклатуры."));
    // The month's movements, the dates bound as parameters, in date order per card.
    FMoves = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"));
    // Held in a member because its edits must outlive this method until Write applies them; the
    // same goes for the receipts below.
    TDnDataSet& moves = *FMoves;
    moves.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FirstDayOfMonth(A.DocDate)), QStringLiteral(">="));
    moves.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(A.DocDate), QStringLiteral("<="));
    moves.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;ID_"));
    if (!moves.Open())
        return fail(QStringLiteral("Не удалось прочитать обороты регистра номенклатуры."));
    QHash<int, QList<qint64>> byCard;
    QSet<int> docs;
    cds::ClientDataSet* mc = moves.ctClientDataSet1;
    for (mc->First(); !mc->Eof(); mc->Next()) {
        // Record ids are collected in index order, so each card's list runs by date and the loop
        // below can jump straight to a movement.
        byCard[IdIn(&moves, QStringLiteral("CONNECT"))] << mc->CurrentRecordId();
        if (const int d = IdIn(&moves, QStringLiteral("IDDOC")))
            docs.insert(d);
    }
    FReceipts = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"));
    TDnDataSet& receipts = *FReceipts;
    receipts.AddCondition(CostTables::IdsCondition(QStringLiteral("CONNECT_"), docs), true);
    if (!receipts.Open())
        return fail(QStringLiteral("Не удалось прочитать строки документов поступления товаров."));
    // Keyed by document id and row id, the pair a movement carries in IDDOC and IDDOCITEM.
    QHash<QPair<int, int>, qint64> receiptRow;
    QHash<QPair<int, int>, int> receiptDepartment;   // -1: the receipt's account has no department
    {
        TAccount acc;
        QHash<int, int> podrPos;
        cds::ClientDataSet* rc = receipts.ctClientDataSet1;
        for (rc->First(); !rc->Eof(); rc->Next()) {
            const QPair<int, int> key{IdIn(&receipts, QStringLiteral("CONNECT")), IdIn(&receipts, QStringLiteral("ID"))};
            receiptRow.insert(key, rc->CurrentRecordId());
            const int accKs = IdIn(&receipts, QStringLiteral("IDACCKS"));
            if (!podrPos.contains(accKs)) {
                acc.SetAccountId(accKs);
                podrPos.insert(accKs, acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ")));
            }
            const int pos = podrPos.value(accKs);
            // With the department at position 2 the value comes from IDANL2KS. A stored 0 is still
            // compared with the product's department, while -1 turns that test off.
            receiptDepartment.insert(key, pos ? IdIn(&receipts, QStringLiteral("IDANL%1KS").arg(pos)) : -1);
        }
    }
    struct TCard
    {
        int Id = 0, Kbk = 0, Nom = 0, Warehouse = 0;
    };
    QList<TCard> cardList;
    for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.Next()) {
        TCard k;
        k.Id = IdIn(&cards, QStringLiteral("ID"));
        k.Kbk = IdIn(&cards, QStringLiteral("IDKBK"));
        k.Nom = IdIn(&cards, QStringLiteral("IDNOM"));
        k.Warehouse = IdIn(&cards, QStringLiteral("IDSCLAD"));
        if (IdIn(&cards, QStringLiteral("IDURL")) == A.LegalEntity)
            cardList << k;
    }
    QHash<int, QList<int>> cardsByNom;
    for (int i = 0; i < cardList.size(); ++i)
        cardsByNom[cardList.at(i).Nom] << i;

    // A value is written at its column's precision, and only where it differs from the stored one.
    auto setIfDiffers = [](TDnDataSet& set, const QString& key, double value, int) {
        const TStructureTableCollectionItem* column = set.Columns.FindByName(key.mid(1));
        if (!column)
            return false;
        // Three decimals give a factor of 1000. Stored and new values equal at that precision
        // count as unchanged, while a null is always replaced.
        double factor = 1;
        for (int i = 0; i < column->Field_Dec; ++i)
            factor *= 10;
        const cds::Value stored = set.GetFieldValue(key);
        if (!stored.isNull() && RoundByFactor(int(factor), stored.toDouble()) == RoundByFactor(int(factor), value))
            return false;
        // Leaves the record in edit mode and reports it through the result, so the caller sets
        // several columns and posts once.
        set.Edit();
        set.SetFieldValue(key, cds::Value(value));
        return true;
    };
    const QList<TDirectAmountRow> amounts = A.AmountRows();
    const QList<TDirectProductRow> products = A.ProductRows();
    int number = 0;
    for (const TDirectAmountRow& amount : amounts) {
        CostTables::ShowProgress(A.Progress, QStringLiteral("Выполнено - "), ++number, int(amounts.size()));
        // Only a tax output account with a "ПР" or "ВР" amounts row carries a difference; diffKey
        // is used only in that case.
        const bool difference = A.OutputTax && (amount.VidUch == QStringLiteral("ПР") || amount.VidUch == QStringLiteral("ВР"));
        const QString diffKey = amount.VidUch == QStringLiteral("ПР") ? QStringLiteral("_SUMPR_") : QStringLiteral("_SUMVR_");
        // The weighted quantity of the row's products: a product's part of a difference.
        double weight = 0;
        for (const TDirectProductRow& p : products)
            if (A.Linked(amount, p))
                weight += p.Col * (RoundByFactor(1000000, p.Koeff) == 0 ? 1.0 : RoundByFactor(1000000, p.Koeff));
        for (const TDirectProductRow& p : products) {
            if (!A.Linked(amount, p))
                continue;
            if (!A.KindFits(p.VNom))
                continue;
            // Each pass starts from the whole SumCorr and sets costs instead of adding to them, so
            // a product linked to several amounts rows gets the same cost again, not a multiple of
            // it.
            double rest = p.SumCorr;
            const double unit = p.Col == 0 ? 0 : Round6(p.SumCorr / p.Col);
            const double k = RoundByFactor(1000000, p.Koeff) == 0 ? 1.0 : RoundByFactor(1000000, p.Koeff);
            // SumKz is shared by quantity times coefficient. For 90 over two products of 10 units
            // with coefficients 1 and 2 the weight is 30, so a unit gets 3 and 6, and 10 * 3 + 10
            // * 6 = 90. A zero coefficient counts as 1.
            const double perUnit = !difference || weight == 0 ? 0 : amount.SumKz * k / weight;
            qint64 last = -1;
            for (int ci : cardsByNom.value(p.Nom)) {
                const TCard& card = cardList.at(ci);
                if (card.Kbk != p.Kbk)
                    continue;
                // When receipt departments are not used, the warehouse decides which department a
                // card belongs to. A product without a department takes cards of every warehouse.
                if (p.Podr != 0 && A.DepartmentsOn && !FReceiptDepartmentsOn && A.DepartmentOfWarehouse(card.Warehouse) != p.Podr)
                    continue;
                for (qint64 rec : byCard.value(card.Id)) {
                    mc->GotoBookmark(cds::Bookmark{rec});
                    const double debCol = NumIn(&moves, QStringLiteral("DEBCOL"));
                    const int doc = IdIn(&moves, QStringLiteral("IDDOC")), item = IdIn(&moves, QStringLiteral("IDDOCITEM"));
                    // Passing this test guarantees a non-zero quantity, which the remainder step
                    // relies on when it divides by it.
                    if (TextIn(&moves, QStringLiteral("ISVNPER")) == QStringLiteral("1") || debCol == 0 || doc == 0)
                        continue;
                    if (A.DepartmentsOn && FReceiptDepartmentsOn) {
                        // A movement with no matching receipt row gets -1 and is accepted whatever
                        // the product's department.
                        const int department = receiptDepartment.value({doc, item}, -1);
                        if (department >= 0 && department != p.Podr)
                            continue;
                    }
                    const double cost = Round2(unit * debCol);
                    bool changed = setIfDiffers(moves, unitKey, unit, 1000000);
                    // The call stands left of || so that it always runs; the other way round, a
                    // changed unit cost would stop the total cost from being set.
                    changed = setIfDiffers(moves, costKey, cost, 100) || changed;
                    const double v = Round6(perUnit * debCol);
                    if (difference)
                        changed = setIfDiffers(moves, diffKey, v, 1000000) || changed;
                    if (changed)
                        moves.Post();
                    // Reduced even when the stored cost was already right; otherwise a repeated
                    // run would take costs already in place for an undistributed remainder.
                    rest = Round2(rest - cost);
                    last = rec;
                    const auto r = receiptRow.constFind({doc, item});
                    if (item == 0 || r == receiptRow.constEnd())
                        continue;
                    receipts.ctClientDataSet1->GotoBookmark(cds::Bookmark{r.value()});
                    bool rowChanged = setIfDiffers(receipts, unitKey, unit, 1000000);
                    rowChanged = setIfDiffers(receipts, costKey, cost, 100) || rowChanged;
                    if (difference)
                        rowChanged = setIfDiffers(receipts, diffKey, v, 1000000) || rowChanged;
                    if (rowChanged) {
                        receipts.Post();
                        ChangedReceipts.insert(doc);
                    }
                    if (changed)
                        ChangedReceipts.insert(doc);
                }
            }
            // The remainder on the last receipt: its cost takes it whole, its unit cost follows.
            if (Round2(rest) == 0 || last < 0)
                continue;
            mc->GotoBookmark(cds::Bookmark{last});
            const double debCol = NumIn(&moves, QStringLiteral("DEBCOL"));
            // For 100 over three receipts of one unit each cost is 33.33 and the rest is 0.01, so
            // the last receipt becomes 33.34, and its unit cost is worked out again from that.
            const double cost = Round2(moves.GetFieldValue(costKey).toDouble() + rest);
            const double lastUnit = Round6(cost / debCol);
            moves.Edit();
            moves.SetFieldValue(unitKey, cds::Value(lastUnit));
            moves.SetFieldValue(costKey, cds::Value(cost));
            moves.Post();
            const int doc = IdIn(&moves, QStringLiteral("IDDOC")), item = IdIn(&moves, QStringLiteral("IDDOCITEM"));
            ChangedReceipts.insert(doc);
            const auto r = receiptRow.constFind({doc, item});
            if (item != 0 && r != receiptRow.constEnd()) {
                receipts.ctClientDataSet1->GotoBookmark(cds::Bookmark{r.value()});
                receipts.Edit();
                receipts.SetFieldValue(unitKey, cds::Value(lastUnit));
                receipts.SetFieldValue(costKey, cds::Value(cost));
                receipts.Post();
            }
        }
    }
    return true;
}

bool TDirectCostFill::Write(QString* error)
{
    // The cost rows, register movements and receipt rows are applied inside one unit, because they
    // describe the same sums and must be stored together or not at all.
    TWriteUnit unit;
    bool ok = !unit.Failed();
    // The posting lock is asked for inside the open unit, before the first update is applied.
    // Without a console this step is passed over.
    if (ok)
        if (TAppConsole* console = AppConsole())
            ok = console->AcquirePostingLockForTransaction();
    if (!ok) {
        unit.Finish(false);
        if (error)
            *error = QStringLiteral("Не удалось получить блокировку проведения: себестоимость продукции не рассчитана.");
        return false;
    }
    ok = A.Document->Rows->ApplyUpdates() && (!FMoves || FMoves->ApplyUpdates()) && (!FReceipts || FReceipts->ApplyUpdates());
    // Finish receives the result of the updates and has the last word: a failure to complete the
    // unit is reported just like a failed update.
    if (!unit.Finish(ok)) {
        if (error)
            *error = QStringLiteral("Строки документа и себестоимость поступлений не записаны: ни одно изменение не сохранено.");
        return false;
    }
    return true;
}

void TDirectCostFill::LogReceipts()
{
    TShellServices* shell = ShellServices();
    auto* protocol = shell ? shell->SessionProtocol() : nullptr;
    if (!protocol || ChangedReceipts.isEmpty())
        return;
    QStringList names;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(CostTables::IdsCondition(QStringLiteral("ID_"), ChangedReceipts), true);
    journal.SetIndexFields(QStringLiteral("_DOCDATE_;ID_"));
    // If the journal cannot be opened, the event is still logged, only without the list of
    // documents.
    if (journal.Open())
        for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next())
            names << QStringLiteral("№ %1 от %2").arg(TextIn(&journal, QStringLiteral("DOCNUM")),
                                                      journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")));
    protocol->LogEvent(ProtocolText::EventChange, ProtocolText::TypeStockNom, 16, -1,
                       QStringLiteral("Себестоимость продукции на %1: пересчитана себестоимость поступлений товаров %2")
                           .arg(A.DocDate.toString(QStringLiteral("dd.MM.yyyy")), names.join(QStringLiteral(", "))));
}
