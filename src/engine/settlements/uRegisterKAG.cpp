/*
 * Computes the settlement register in memory. Fill checks the period, loads the books afresh, has
 * the bookkeeping totals calculated and rolled up, folds the closing balances into rows by key,
 * and replaces Rows as its last step. TakeParameters prepares the filter Fill reads, so it runs
 * first when a caller supplies the parameters. CountTotals and RowsToPay work on the finished Rows
 * and depend on SumPay, which Fill leaves at zero. PostSettlementMessage links register and
 * document windows through the Qt event queue.
 */
#include "engine/settlements/uRegisterKAG.h"

#include "core/data/uDataContext.h"
#include "core/references/uRefValues.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {

const QString kRegisterCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kRegisterContracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");

using TKagKey = std::tuple<int, int, int, int, int, int, int>;

struct TKagKeyHash
{
    size_t operator()(const TKagKey& k) const
    {
        size_t h = 0;
        // Multiplying before mixing in the next part makes the order count, so swapping two ids,
        // say account and contract, normally gives another hash.
        auto mix = [&h](int v) { h = h * 1000003u ^ std::hash<int>()(v); };
        std::apply([&mix](auto... v) { (mix(v), ...); }, k);
        return h;
    }
};

// A group of the book becomes the bracketed list of its elements and the single id 0; an element
// stays the single id with a list of its own.
void SelectGroup(TSettlementBooks& books, const QString& key, int& id, QString& list)
{
    list.clear();
    // With nothing chosen the list stays empty, which is kept distinct from the [-1] of a group
    // without elements.
    if (id == 0)
        return;
    if (books.IsGroup(key, id)) {
        const QList<int> elements = books.ElementsUnder(key, id);
        // A group without elements selects nothing.
        list = elements.isEmpty() ? QStringLiteral("[-1]") : BracketList(elements);
        id = 0;
    } else {
        list = BracketList({id});
    }
}

}  // namespace

bool PostSettlementMessage(const QPointer<QObject>& target, int code, QObject* sender)
{
    if (!target)
        return false;
    // The queue takes ownership of the event, which is why it is allocated with new. True means
    // queued, not yet handled: delivery happens when the event loop of the target's thread runs.
    QCoreApplication::postEvent(target.data(), new TSettlementMessage(code, sender));
    return true;
}

TRegisterKAG::TRegisterKAG(QObject* owner, const QString& tableKey)
    : TSettlementAggregate(owner, tableKey, QStringLiteral("REGISTER_KAG"), QString::fromUtf8(kFilterTable))
{
    Title = QStringLiteral("Регистр расчетов с контрагентами");
}

void TRegisterKAG::TakeParameters()
{
    TakeCallerParameters();
    // ETime is this register's own parameter, copied separately; it must be in the filter before
    // SaveFilter or the stored record would miss it.
    Filter.ETime = ETime;
    SaveFilter();
}

bool TRegisterKAG::Fill()
{
    LastMessage.clear();
    if (!Filter.EDate.isValid()) {
        LastMessage = QStringLiteral("Не заполнена дата окончания периода!");
        return false;
    }
    // The start date is optional here, and a period of a single day passes.
    if (Filter.BDate.isValid() && Filter.BDate > Filter.EDate) {
        LastMessage = QStringLiteral("Дата начала периода больше даты окончания!");
        return false;
    }
    TDnDataContext* ctx = DnDataContext();
    auto status = [this, ctx](const QString& text) {
        if (ctx)
            ctx->SetStatusText(text);
        if (OnProgress)
            OnProgress(text);
    };
    try {
        Books = TSettlementBooks();
        Books.Load();
        const bool budget = Books.BudgetMode;
        TBookkeepingTotals totals(nullptr, false, false);
        if (!totals.Loaded) {
            LastMessage = QStringLiteral("Не удалось открыть бухгалтерские итоги.");
            return false;
        }
        totals.Quiet = true;
        const QList<int> accounts = Filter.AccountList(Books, totals.Chart());
        std::vector<TKagRow> rows;
        // An empty account list is a valid result, not a refusal: the old rows are cleared and the
        // fill succeeds.
        if (accounts.isEmpty()) {
            Rows.clear();
            return true;
        }
        QHash<int, bool> inList;
        QStringList ids;
        for (int id : accounts) {
            inList.insert(id, true);
            ids << QString::number(id);
        }
        // Working copies, because SelectGroup zeroes the id of a group while the loop below still
        // needs Filter.IdKag to know that a counterparty was chosen.
        int kagId = Filter.IdKag, dogId = Filter.IdDog;
        QString kagList, dogList;
        SelectGroup(Books, kRegisterCounterparties, kagId, kagList);
        SelectGroup(Books, kRegisterContracts, dogId, dogList);

        SelectTotals(totals, ids, kagList, dogList);
        totals.EndTime = ChooseMode ? Filter.ETime : QString();
        totals.CalculateTotals(false, false);
        totals.RollUp(true, true, !budget, true, true, true, false);

        // Maps a key to an index in rows rather than to a pointer, since push_back may move the
        // rows.
        std::unordered_map<TKagKey, size_t, TKagKeyHash> found;
        using TSourceKey = std::pair<int, std::array<int, 5>>;
        std::vector<TSourceKey> sources;   // per register row: the totals row its values came from
        if (totals.RollUpResult && totals.RollUpResult->ctClientDataSet1->Active()) {
            cds::ClientDataSet* r = totals.RollUpResult->ctClientDataSet1;
            TRegisterFields f;
            if (!f.Bind(r)) {
                LastMessage = QStringLiteral("Бухгалтерские итоги не содержат нужных колонок.");
                return false;
            }
            const int count = r->RecordCount();
            int number = 0, shown = -1;
            // Position of the counterparty or tax among the five analytics, with the contract
            // right after it. In budget mode the first analytic is the КБК, so the pair sits third
            // and fourth.
            const int slot = budget ? 2 : 0;
            for (r->First(); !r->Eof(); r->Next()) {
                ++number;
                // The 64-bit product avoids overflow: 30,000,000 rows times 100 exceeds a 32-bit
                // int. Reporting only changed percentages turns 10,000 rows into 101 texts.
                const int percent = count > 0 ? int(qint64(number) * 100 / count) : 100;
                if (percent != shown) {
                    shown = percent;
                    status(QStringLiteral("Заполнение таблицы - %1%").arg(percent));
                }
                if (FaultHook)
                    FaultHook();
                const TMoney dt = MoneyOf(f.RSaldoEDt->AsValue()), ct = MoneyOf(f.RSaldoECt->AsValue());
                // Only rows with both sides zero are dropped; equal non-zero debit and credit
                // stay, with a net of zero.
                if (dt == 0 && ct == 0)
                    continue;
                int acc = FieldId(f.IdAcc);
                // Kept before acc may be zeroed below, because the choice of the source row needs
                // the real account.
                const int sourceAcc = acc;
                if (!inList.contains(acc))
                    continue;
                const TTotalsChartAccount* chartAcc = totals.Chart().Find(acc);
                if (budget && chartAcc && chartAcc->Code == QLatin1String("304.05.1"))
                    continue;
                std::array<int, 5> anl{};
                for (int k = 0; k < 5; ++k)
                    anl[k] = FieldId(f.IdAnl[k]);
                int url = FieldId(f.IdUrl), ua = FieldId(f.IdUa), cur = FieldId(f.IdCur);
                int kag = 0, dog = 0, tax = 0, kbk = budget ? anl[0] : 0;
                QString text;
                const int kind = chartAcc ? chartAcc->Kinds[slot] : 0;
                // The test for zero matters: an account without this analytic would otherwise
                // match a counterparty kind that is itself 0.
                if (kind != 0 && kind == Books.CounterpartyKind) {
                    kag = anl[slot];
                    dog = anl[slot + 1];
                    if (const TSettlementBookItem* item = Books.Item(kRegisterCounterparties, kag))
                        text = item->Code;
                } else if (kind != 0 && kind == Books.TaxKind) {
                    tax = anl[slot];
                    text = QStringLiteral("налог");
                }
                // Under a counterparty filter, rows without one go, tax rows included. The
                // filter's id is tested, as kagId is 0 for a group.
                if (Filter.IdKag != 0 && kag == 0)
                    continue;
                // In type "0" an unticked dimension is zeroed so its rows fall under one key. With
                // ChkDog off, contracts 7 and 9 of one counterparty with debits 100 and 50 become
                // one row, IdDog 0 and SumDt 150. Other types keep the full detail.
                if (Filter.FltrType == QLatin1String("0")) {
                    if (!Filter.ChkAcc)
                        acc = 0;
                    if (!Filter.ChkDog)
                        dog = 0;
                    if (!Filter.ChkKbk)
                        kbk = 0;
                    if (!Filter.ChkUa)
                        ua = 0;
                }
                const TKagKey key{url, ua, cur, acc, kbk, kag, dog};
                // The totals hand the rows of one period over in no fixed order, so a group takes
                // its tax, text and analytics from its row of the lowest account and analytics:
                // the same books always give the same register.
                const TSourceKey source{sourceAcc, anl};
                auto it = found.find(key);
                TKagRow* row;
                if (it != found.end()) {
                    row = &rows[it->second];
                    TSourceKey& kept = sources[it->second];
                    // Pairs compare by account first, then by analytics from the first to the
                    // fifth, so account 4 wins over account 9 whatever their analytics.
                    if (source < kept) {
                        kept = source;
                        row->IdNalog = tax;
                        row->KagDescr = text;
                        // A row merged over accounts (acc 0) keeps zero analytics, since their
                        // meaning depends on the account.
                        if (acc != 0)
                            row->Anl = anl;
                    }
                } else {
                    TKagRow n;
                    n.IdUrl = url;
                    n.IdUa = ua;
                    n.IdCur = cur;
                    n.IdAcc = acc;
                    n.IdKbk = kbk;
                    n.IdKag = kag;
                    n.IdDog = dog;
                    n.IdNalog = tax;
                    n.KagDescr = text;
                    if (acc != 0) {
                        if (const TTotalsChartAccount* a = totals.Chart().Find(acc))
                            n.AccDescr = a->Code;
                        n.Anl = anl;
                    }
                    // The index is stored before push_back, while rows.size() is still the
                    // position the new row will get; sources grows in step.
                    found.emplace(key, rows.size());
                    rows.push_back(n);
                    sources.push_back(source);
                    row = &rows.back();
                }
                row->SumDt += dt;
                row->SumCt += ct;
                // Recomputed from the running sums, not added up: a debit of 100 gives 100, and a
                // following credit of 130 turns it into 30.
                const TMoney net = row->SumDt - row->SumCt;
                // Confirmed debt: the net balance as a positive amount in kopecks.
                row->SumPod = net >= 0 ? net : RoundToKopecks(-net);
            }
        }
        // The first seven ids are the whole grouping key and differ between rows, so the order is
        // fully determined.
        std::sort(rows.begin(), rows.end(), [](const TKagRow& a, const TKagRow& b) {
            return std::tie(a.IdUrl, a.IdUa, a.IdCur, a.IdAcc, a.IdKbk, a.IdKag, a.IdDog, a.IdNalog)
                   < std::tie(b.IdUrl, b.IdUa, b.IdCur, b.IdAcc, b.IdKbk, b.IdKag, b.IdDog, b.IdNalog);
        });
        Rows = std::move(rows);
        status(QString());
        return true;
    } catch (...) {
        LastMessage = ExceptionText(std::current_exception());
        status(QString());
        return false;
    }
}

TKagTotals TRegisterKAG::CountTotals(TMoney documentAmount) const
{
    TKagTotals t;
    for (const TKagRow& r : Rows) {
        t.Debit += r.SumDt;
        t.Credit += r.SumCt;
        t.ToPay += r.SumPay;
    }
    t.Balance = t.Debit - t.Credit;
    t.Document = documentAmount;
    // Goes negative when more is to be paid than the document holds: 500 against payments of 300
    // and 250 gives -50.
    t.Remainder = documentAmount - t.ToPay;
    return t;
}

std::vector<TKagRow> TRegisterKAG::RowsToPay() const
{
    std::vector<TKagRow> result;
    for (const TKagRow& r : Rows)
        if (r.SumPay != 0)
            result.push_back(r);
    return result;
}

bool TRegisterKAG::ColumnEditable(const QString& fltrType, const QString& column)
{
    if (fltrType == QLatin1String("0"))
        return column == QLatin1String("SUMPOD_") || column == QLatin1String("SUMNPOD_")
               || column == QLatin1String("SUMPROSR_");
    return column == QLatin1String("SUMPAY_");
}
