// The month close under the simplified tax system: its step list, the account lookup and the
// steps of procurement costs, deferred expenses, account 44, recognition of materials and goods and
// of fixed assets, financial results, distribution, reformation and memo balances.

#include "engine/closing/uMonthCloseUSN.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/console/uAppConsole.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace uMonthCloseUSN {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// (action, caption): the list order is the order shown and run.
struct TStep
{
    // The number in the name of the cmdAction…Execute handler and in the object name of the
    // QAction. It is not the place in the list: action 8 stands third, so moving a row changes the
    // run order without renaming anything.
    int Action;
    const char* Caption;
};
// The order carries meaning. Actions 1, 2 and 8 write applied entries to the cost accounts and to
// У07.03, so they stand before the recognition of action 3 and the results of actions 4 and 5.
// Action 9 stands after action 5, which may work out EnvdFactor, and action 7 reads what actions 4
// and 5 left on 99.
const TStep kSteps[] = {
    {1, "Списание ТЗР на приобретение материалов"},
    {2, "Списание расходов будущих периодов"},
    {8, "Закрытие счета 44"},
    {3, "Признание затрат по материалам и товарам"},
    {4, "Формирование финансовых результатов (сч. 90) "},
    {5, "Формирование финансовых результатов (сч. 91) "},
    {6, "Признание расходов на приобретение ОС и НМА"},
    {9, "Распределение расходов"},
    {7, "Реформация баланса"},
    {10, "Признание затрат по материалам и товарам (старый алгоритм)"},
    {11, "Закрытие сальдо по счетам У07.01 и У07.03 (на конец периода)"},
    {12, "Формирование сальдо по счетам У07.01 и У07.03 (на начало периода)"},
    {13, "Формирование сальдо по счету У07.02"},
};

// The sub-accounts of 90 whose result belongs to the activity under the imputed-income tax.
const char* const kEnvdSales[] = {" 90.01.2", " 90.02.2", " 90.07.2", " 90.08.2"};

// Sums are kept as doubles here, so they are compared with zero only after this rounding;
// otherwise a residue such as 0.0000001 from a subtraction would count as a balance and lead to an
// entry.
double Round2(double value)
{
    return RoundByFactor(100, value);
}

// An amount with its thousands apart by blanks and two decimals ("1 234.56").
QString GroupedAmount(double value)
{
    // The sign is taken off first so that it is not counted as a digit when the blanks are placed.
    QString digits = QString::number(std::abs(value), 'f', 2);
    // Walks left from the decimal point in threes. For "1234567.50" the point is at 7, blanks go
    // in at 4 and then at 1, giving "1 234 567.50"; the next position is -2 and the loop ends. The
    // condition at > 0 keeps a blank from leading a number such as "123.45".
    for (int at = digits.indexOf(QLatin1Char('.')) - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// The text of a recognised expense by the entry it comes from: a deferred expense's own, the
// procurement costs', or `other`.
QString RecognitionText(const QString& descr, const QString& other)
{
    // The prefix is the one cmdAction2Execute gives its entries on У07.03. Such a text already
    // names the period of the expense, so it is passed on whole. Changing the wording there
    // without changing it here would turn these expenses into ordinary materials in the
    // recognition text.
    if (descr.startsWith(QStringLiteral("РПБ")))
        return descr;
    // Compared with the exact text that cmdAction1Execute and CorrectProcurementBalances write;
    // the two must stay the same.
    return descr == QStringLiteral("Закрытие счетов ТЗР") ? QStringLiteral("Признан расход по ТЗР") : other;
}

// What is not yet matched for one counterparty, contract and department while the month's
// payments and expenses are walked.
struct TUnmatched
{
    // Credits of У07.01 raise it, which is why the opening debit balance enters it with the sign
    // turned.
    double Paid = 0;       // payments
    // Debits of У07.03 without a kind of accounting. The whole month's turnover is put in at the
    // start, so a payment can be matched with a receipt of a later day of the same month.
    double Received = 0;   // receipts
    // Falls in proportion with Received, so that the VAT per rouble of receipt stays the same
    // through the walk.
    double Vat = 0;        // input VAT of the receipts
    // Written off on the credit of У07.03 in this kind and still waiting for a receipt or a
    // payment.
    double Accepted = 0;   // expenses of kind "ПН"
    // Matched after Accepted when a payment comes in, and recognised only in the part outside the
    // imputed-income activity.
    double Common = 0;     // expenses of kind "РП"
};

}  // namespace uMonthCloseUSN

using namespace uMonthCloseUSN;

TMonthCloseUSN::TMonthCloseUSN(QObject* owner)
    : TCustomMonthClose(owner, QStringLiteral("ЗАКРЫТИЕ_МЕСЯЦА_УСН"), QStringLiteral("MCUSN"), QStringLiteral("Закрытие месяца УСН"))
{
    // Not known until the header gives it or step 6 computes it from the month's revenue.
    EnvdFactor = -1.0;
    // Keyed by the action number and not by the list position, so kSteps can be reordered without
    // touching this map.
    const std::map<int, std::function<void()>> handlers = {
        {1, [this] { cmdAction1Execute(); }},   {2, [this] { cmdAction2Execute(); }}, {3, [this] { cmdAction3Execute(); }},
        {4, [this] { cmdAction4Execute(); }},   {5, [this] { cmdAction5Execute(); }}, {6, [this] { cmdAction6Execute(); }},
        {7, [this] { cmdAction7Execute(); }},   {8, [this] { cmdAction8Execute(); }},
        {9, [this] { cmdAction9Execute(); }},   {10, [this] { cmdAction10Execute(); }},
        {11, [this] { cmdAction11Execute(); }}, {12, [this] { cmdAction12Execute(); }},
        {13, [this] { cmdAction13Execute(); }},
    };
    for (const TStep& s : kSteps) {
        const auto found = handlers.find(s.Action);
        // A row of kSteps whose number has no handler still gets its line in the list, with an
        // empty function.
        QAction* action = AddStep(QString::fromUtf8(s.Caption), found != handlers.end() ? found->second : std::function<void()>());
        action->setObjectName(QStringLiteral("cmdAction%1").arg(s.Action));
    }
}

QStringList TMonthCloseUSN::StepCaptions()
{
    // Taken from the same array as the constructor's steps, so an index in this list is the index
    // of the step.
    QStringList captions;
    for (const TStep& s : kSteps)
        captions << QString::fromUtf8(s.Caption);
    return captions;
}

void TMonthCloseUSN::LoadAccounts()
{
    FAccounts.clear();
    // The codes are spelt as they are looked up elsewhere in this class: balance accounts with a
    // leading blank, the memo accounts (У… and НДС) without one. Side and AccountId are called
    // with exactly these strings, so a dropped blank gives another code.
    LookUpAccounts(FAccounts, {" 10.12",   " 20",      " 25",      " 26",      " 44.03",   " 45.01",   " 41",      " 60.01",   " 84.01",   " 84.02",  " 90",
                               " 90.01.1", " 90.01.2", " 90.02.1", " 90.02.2", " 90.03",   " 90.04",   " 90.05",  " 90.07.1",
                               " 90.07.2", " 90.08.1", " 90.08.2", " 90.09",   " 91",   " 90.02",      " 91.01",   " 91.02",  " 91.09",
                               " 97.31",   " 99",      " 99.01.1", " 99.01.2", "У07.01",   "У07.02",   "У07.03",  "У02.01",
                               "У02.02",   "У02.03",   "У02.04",   "У01",      "У03",      "У05",      "НДС"});
}

QString TMonthCloseUSN::Option(const char* key) const
{
    // Without a console the answer is an empty string. The steps compare the option with "1", so
    // they then act as if it were off: recognition is not run and no VAT is reversed.
    TAppConsole* console = AppConsole();
    return console ? DataLayer::ValueText(console->LegalEntityOptionByKey(LegalEntityId, QString::fromLatin1(key))).trimmed()
                   : QString();
}

TMonthCloseUSN::TSide TMonthCloseUSN::Side(const QString& code, const QList<int>& analytics) const
{
    // The code is kept even when the account id is 0. Entry relies on this to tell an account that
    // is missing from the chart (code given, id 0) from a side left out on purpose (TSide{} with
    // an empty code).
    return TSide{AccountId(code), code, analytics};
}

TMonthCloseUSN::TSide TMonthCloseUSN::RowSide(int account, const QList<int>& analytics)
{
    // A side taken from a row or a book element: always given, its code only for the message.
    const QString code = AccountCodeById(account);
    // The id serves as the code when the chart gives none. With an empty code Entry would take the
    // side as left out and write a one-sided entry.
    return TSide{account, code.trimmed().isEmpty() ? QString::number(account) : code, analytics};
}

bool TMonthCloseUSN::Entry(const TSide& debit, const TSide& credit, double sum, const QString& text, const TEntryArgs& args)
{
    // Only a sum that rounds to zero is refused; a negative one goes through, and the reversals of
    // several steps depend on that. The false returned here also tells the caller to skip the
    // entries that go with this one.
    if (Round2(sum) == 0)
        return false;
    bool complete = true;
    // Both sides are looked at before giving up, so that two missing accounts are reported in one
    // run. Nothing is written when either is missing, as half an entry would upset the balances.
    for (const TSide* side : {&debit, &credit})
        if (!side->Code.isEmpty() && side->Account == 0) {
            ReportMissingAccount(side->Code);
            complete = false;
        }
    if (!complete)
        return false;
    // A left-out side becomes an empty list, which is how one-sided entries on the memo accounts
    // are made. A given side is the account id followed by its analytics.
    auto list = [](const TSide& s) { return s.Code.isEmpty() ? QList<int>{} : QList<int>{s.Account} + s.Analytics; };
    // A kind of accounting stays only on an account whose entries keep it, as posting does.
    auto kind = [](const TSide& s, const QString& k) { return !s.Code.isEmpty() && IsTaxAccountingAccount(s.Account) ? k : QString(); };
    // The sum is handed on unrounded; rounding above serves the zero test alone. Callers that
    // share an amount out round the parts themselves.
    AddEntry(list(debit), list(credit), sum, text, args.Apply, args.IdDocPrnt, args.IdUA, args.IdGrid, kind(debit, args.KindDt),
             kind(credit, args.KindCt));
    return true;
}

QList<int> TMonthCloseUSN::AccountsUnder(const QString& code) const
{
    // Collects from the rows of the totals and not from the chart, so an account without a row in
    // the totals is left out. An unknown code gives an empty list, for which Balances returns
    // nothing.
    QList<int> result;
    const int top = AccountId(code);
    if (top == 0)
        return result;
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    TAllRowsShown all(rows);
    TRegisterFields f;
    if (!f.Bind(rows))
        return result;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int account = Int(f.IdAcc);
        // One account has many rows, one for each set of analytics, so repeats are dropped before
        // the chart is asked.
        if (!result.contains(account) && Totals->Chart().IsUnder(account, top))
            result << account;
    }
    return result;
}

std::vector<TMonthCloseUSN::TBalanceRow> TMonthCloseUSN::Balances(const QList<int>& accounts, int kept) const
{
    // Adds up the totals rows that agree in account, department, kind of accounting and the first
    // `kept` analytics. With kept = 1 the rows (5, 7, 0) and (5, 9, 0) of an account become one
    // row (5); with kept = 0 the analytics play no part. Debit and credit are added apart, so one
    // result row can hold a closing debit of 100 and a closing credit of 30 together, and callers
    // either net them or close each side.
    std::vector<TBalanceRow> result;
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    TAllRowsShown all(rows);
    TRegisterFields f;
    if (accounts.isEmpty() || !f.Bind(rows))
        return result;
    QHash<QString, size_t> index;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Rows of other types and of other legal entities are passed over; adding them would mix
        // foreign sums into the balance.
        if (Text(f.Type) != QStringLiteral("С") || !accounts.contains(Int(f.IdAcc)) || Int(f.IdUrl) != LegalEntityId)
            continue;
        TBalanceRow r;
        r.Account = Int(f.IdAcc);
        for (int i = 0; i < kept; ++i)
            r.Analytics << Int(f.IdAnl[size_t(i)]);
        r.IdUA = Int(f.IdUa);
        r.Kind = Text(f.VidUch).trimmed();
        // The separator keeps neighbouring numbers apart: account 1 with department 23 and account
        // 12 with department 3 would otherwise give the same key.
        QString key = QStringLiteral("%1|%2|%3").arg(r.Account).arg(r.IdUA).arg(r.Kind);
        for (int a : r.Analytics)
            key += QLatin1Char('|') + QString::number(a);
        // The index stores positions in `result`, not pointers, because push_back may move the
        // rows to new memory. The reference below is taken after the push for the same reason.
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, result.size());
            result.push_back(r);
        }
        TBalanceRow& sum = result[found.value()];
        sum.OpeningDt += MoneyToDouble(Money(f.RSaldoBDt));
        sum.OpeningCt += MoneyToDouble(Money(f.RSaldoBCt));
        sum.TurnoverDt += MoneyToDouble(Money(f.ROborotDt));
        sum.TurnoverCt += MoneyToDouble(Money(f.ROborotCt));
        sum.ClosingDt += MoneyToDouble(Money(f.RSaldoEDt));
        sum.ClosingCt += MoneyToDouble(Money(f.RSaldoECt));
    }
    // Puts the groups in a fixed order whatever the order of the totals rows, so that repeated
    // runs write their entries in the same sequence.
    std::stable_sort(result.begin(), result.end(), [](const TBalanceRow& a, const TBalanceRow& b) {
        return std::tie(a.Account, a.Analytics, a.IdUA, a.Kind) < std::tie(b.Account, b.Analytics, b.IdUA, b.Kind);
    });
    return result;
}

// Compares trimmed and in upper case, which is why the book is walked and not filtered. A book
// that does not open and a text that is not found both give 0; OpenProcurementSources keeps such a
// 0 as "no group to test for".
int TMonthCloseUSN::FirstElementWhere(const QString& book, const QString& key, const QString& text)
{
    TDnDataSet items(nullptr, book);
    const QString wanted = text.trimmed().toUpper();
    if (items.IsReady && items.Open())
        for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
            if (DataLayer::ValueText(items.GetFieldValue(key)).trimmed().toUpper() == wanted)
                return RefIdOf(items.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

std::vector<TMonthCloseUSN::TBalanceRow> TMonthCloseUSN::GroupsOf(const QString& code,
                                                                  const std::function<bool(const TBalanceRow&)>& kept)
{
    std::vector<TBalanceRow> groups;
    // Unlike Balances, this tells the user when the account is missing. It reads the account
    // itself with all three analytics and does not go down to its sub-accounts; AccountsUnder is
    // for that.
    if (AccountId(code) == 0) {
        ReportMissingAccount(code);
        return groups;
    }
    groups = Balances({AccountId(code)}, 3);
    if (kept)
        groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const TBalanceRow& g) { return !kept(g); }), groups.end());
    return groups;
}

int TMonthCloseUSN::ProfitItem(const QString& kind) const
{
    return FirstElementWhere(QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"), QStringLiteral("_KIND_"), kind);
}

// Gives copies of the month's entries, so a step can go on adding entries while it walks the list
// without the set moving under it.
std::vector<TMonthCloseUSN::TMonthEntry> TMonthCloseUSN::MonthEntries(const std::function<bool(const TMonthEntry&)>& wanted) const
{
    std::vector<TMonthEntry> result;
    TDnDataSet* set = Totals->PeriodEntries();
    if (!set)
        return result;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    TAllRowsShown all(c);
    auto field = [c](const QString& name) { return c->FindField(name); };
    cds::Field *dt = field(QStringLiteral("IDACCDT_")), *ct = field(QStringLiteral("IDACCCT_")), *sum = field(QStringLiteral("SUM_")),
               *date = field(QStringLiteral("DOCDATE_")), *doc = field(QStringLiteral("CONNECT_")), *ua = field(QStringLiteral("IDUA_")),
               *grid = field(QStringLiteral("IDGRID_")), *url = field(QStringLiteral("IDURL_")),
               *kindDt = field(QStringLiteral("VIDUCHDT_")), *kindCt = field(QStringLiteral("VIDUCHCT_")),
               *descr = field(QStringLiteral("DESCR_")), *number = field(QStringLiteral("DOCNUM_"));
    for (c->First(); !c->Eof(); c->Next()) {
        // An entry of another legal entity or with a zero sum is dropped before the caller's test.
        // If the set has no IDURL_ column, the entity is not tested.
        if ((url && Int(url) != LegalEntityId) || Money(sum) == 0)
            continue;
        TMonthEntry e;
        e.Date = date ? date->AsValue().toDate() : QDate();
        e.AccountDt = Int(dt);
        e.AccountCt = Int(ct);
        for (int i = 1; i <= 3; ++i) {
            e.AnalyticsDt << Int(field(QStringLiteral("IDANL%1DT_").arg(i)));
            e.AnalyticsCt << Int(field(QStringLiteral("IDANL%1CT_").arg(i)));
        }
        e.Sum = MoneyToDouble(Money(sum));
        e.Document = Int(doc);
        e.IdUA = Int(ua);
        e.IdGrid = Int(grid);
        e.KindDt = Text(kindDt).trimmed();
        e.KindCt = Text(kindCt).trimmed();
        e.Descr = Text(descr).trimmed();
        e.Number = Text(number).trimmed();
        // The test gets a fully filled entry, so it may look at accounts, kinds or analytics
        // alike.
        if (wanted(e))
            result.push_back(e);
    }
    // The matching in actions 3 and 10 depends on this order, since each entry uses up what
    // earlier ones left. Entries of one day keep the order of the set.
    std::stable_sort(result.begin(), result.end(), [](const TMonthEntry& a, const TMonthEntry& b) { return a.Date < b.Date; });
    return result;
}

// ---- step 2: deferred expenses of 97.31 ------------------------------------------------------

void TMonthCloseUSN::cmdAction2Execute()
{
    const QString code97 = QStringLiteral(" 97.31");
    // Only groups with a debit left are taken, as there is nothing to write off from the others.
    const std::vector<TBalanceRow> groups = GroupsOf(code97, [](const TBalanceRow& g) { return Round2(g.ClosingDt) > 0; });
    if (groups.empty())
        return;
    const QHash<int, TDeferredExpense> book = DeferredExpenses();
    const bool recognise = Option("_USNTYPE_") == QLatin1String("1");
    const QString text = QStringLiteral("РПБ с %1 по %2").arg(FormatShortDate(Totals->PeriodStart), FormatShortDate(Totals->PeriodEnd));
    for (const TBalanceRow& g : groups) {
        const auto found = book.constFind(g.Analytics.value(0));
        // The first analytic of 97.31 is the deferred expense. One that is not in the book is
        // passed over in silence, while one without a write-off account is reported.
        if (found == book.constEnd())
            continue;
        const TDeferredExpense& e = found.value();
        if (e.Account == 0) {
            Report(QStringLiteral("%1, шаг \"%2\": у расхода будущих периодов \"%3\" не указан счет списания, проводка не сформирована.")
                       .arg(Caption, CurrentStep(), e.Name));
            continue;
        }
        // The month's share is capped by what is left on the account: with a share of 1000.00 and
        // a balance of 999.99 the entry is for 999.99, so the last month clears the account and
        // does not turn it into a credit.
        const double amount = std::min(Round2(MonthShare(e.Kind, e.From, e.To, e.Sum)), Round2(g.ClosingDt));
        // The write-off is applied, so that the month's results the later steps close include it;
        // the balance of 97.31 goes down in the kind it was gathered in.
        if (!Entry(RowSide(e.Account, e.Analytics), Side(code97, g.Analytics), amount, text,
                   TEntryArgs{true, 0, g.IdUA, 0, g.Kind, g.Kind}))
            continue;
        // A one-sided credit of У07.03 puts the expense among those action 3 matches with receipts
        // and payments; the second and third analytics of 97.31 become its counterparty and
        // contract. An empty kind is replaced by "ПН", because action 3 refuses a credit of У07.03
        // without a kind. Expenses of kind "НП" are not put there.
        if (recognise && g.Kind != QStringLiteral("НП"))
            Entry(TSide{}, Side(QStringLiteral("У07.03"), {g.Analytics.value(1), g.Analytics.value(2)}), amount, text,
                  TEntryArgs{true, 0, g.IdUA, 0, QString(), g.Kind.isEmpty() ? QStringLiteral("ПН") : g.Kind});
    }
}

// ---- step 5: results of sales ----------------------------------------------------------------

void TMonthCloseUSN::cmdAction4Execute()
{
    QList<int> accounts = AccountsUnder(QStringLiteral(" 90"));
    // 90.09 is the account that takes the results, so it must not be closed to 99 itself.
    accounts.removeAll(AccountId(QStringLiteral(" 90.09")));
    std::vector<TBalanceRow> rows = Balances(accounts, 0);
    if (rows.empty())
        return;
    // Balances sorts by account first. Here the department and kind come first, so that the
    // entries of one department and kind stand together.
    std::stable_sort(rows.begin(), rows.end(), [](const TBalanceRow& a, const TBalanceRow& b) {
        return std::tie(a.IdUA, a.Kind, a.Account) < std::tie(b.IdUA, b.Kind, b.Account);
    });
    // An account that is not in the chart is left out of the list; an id of 0 in it would serve no
    // purpose.
    QList<int> envd;
    for (const char* c : kEnvdSales)
        if (const int id = AccountId(QString::fromUtf8(c)))
            envd << id;
    const int item = ProfitItem(QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
    const TSide result = Side(QStringLiteral(" 90.09"));
    for (const TBalanceRow& r : rows) {
        // Each sub-account is closed by its own net turnover. Revenue of 1200 on 90.01.1 gives
        // debit 90.09 and credit 99.01.1 for 1200; cost of 800 on 90.02.1 gives the reverse entry
        // for 800. What remains on 99.01.1 is a credit of 400, the profit, with the same 400 on
        // the debit of 90.09.
        const double net = Round2(r.TurnoverCt - r.TurnoverDt);
        const bool under = envd.contains(r.Account);
        const TSide to99 = Side(under ? QStringLiteral(" 99.01.2") : QStringLiteral(" 99.01.1"), {item});
        // Applied, so that the reformation in December finds these results on 99. The department
        // and the kind of the row go to both sides.
        const TEntryArgs args{true, 0, r.IdUA, 0, r.Kind, r.Kind};
        if (net > 0)
            Entry(result, to99, net, under ? QStringLiteral("Прибыль(деят., обл. ЕНВД)") : QStringLiteral("Прибыль (деят., не обл. ЕНВД)"),
                  args);
        else if (net < 0)
            Entry(to99, result, -net, under ? QStringLiteral("Убыток(деят., обл. ЕНВД)") : QStringLiteral("Убыток(деят., не обл. ЕНВД)"),
                  args);
    }
}

// ---- step 6: results of other income and expenses --------------------------------------------

void TMonthCloseUSN::cmdAction5Execute()
{
    QList<int> accounts;
    for (const char* c : {" 91.01", " 91.02"})
        if (const int id = AccountId(QString::fromUtf8(c)))
            accounts << id;
    // One analytic is kept because it is the item of income or expense, and the item decides which
    // activity the sum belongs to.
    std::vector<TBalanceRow> rows = Balances(accounts, 1);
    if (rows.empty())
        return;
    // The loop below takes runs of neighbouring rows with one department and kind, so this order
    // is required; without it one pair would be closed in several pieces.
    std::stable_sort(rows.begin(), rows.end(), [](const TBalanceRow& a, const TBalanceRow& b) {
        return std::tie(a.IdUA, a.Kind, a.Account) < std::tie(b.IdUA, b.Kind, b.Account);
    });
    // The activity type of each item: 0 outside the imputed-income tax, 1 under it, 2 common.
    QHash<int, int> typeOf;
    {
        TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"));
        if (!items.IsReady || !items.Open())
            return;
        cds::ClientDataSet* c = items.ctClientDataSet1;
        cds::Field* id = c->FindField(QStringLiteral("ID_"));
        cds::Field* type = c->FindField(QStringLiteral("ENVDTYPE_"));
        for (c->First(); !c->Eof(); c->Next()) {
            bool ok = false;
            // An item whose type is blank, not a number or outside 0 to 2 does not enter the
            // table, and its rows are passed over when the turnovers are added up.
            const int t = Text(type).toInt(&ok);
            if (ok && t >= 0 && t <= 2)
                typeOf.insert(Int(id), t);
        }
    }
    if (typeOf.isEmpty())
        return;
    const int item = ProfitItem(QStringLiteral("САЛЬДО_ПД_И_ПР"));
    const TSide result = Side(QStringLiteral(" 91.09"));
    // One amount leads to one entry whose direction shows the sign: a profit goes from 91.09 to
    // 99, a loss the other way with the sign turned, so the entry's sum is positive in both cases.
    auto close = [&](double sum, const QString& to99, const QString& profit, const QString& loss, const TEntryArgs& args) {
        if (sum > 0)
            Entry(result, Side(to99, {item}), sum, profit, args);
        else if (sum < 0)
            Entry(Side(to99, {item}), result, -sum, loss, args);
    };
    // The index is moved by the inner loop alone. The first row of a run matches its own
    // department and kind, so each pass goes forward by at least one row.
    for (size_t i = 0; i < rows.size();) {
        const int ua = rows[i].IdUA;
        const QString kind = rows[i].Kind;
        double n = 0, u = 0, common = 0;
        for (; i < rows.size() && rows[i].IdUA == ua && rows[i].Kind == kind; ++i) {
            const auto type = typeOf.constFind(rows[i].Analytics.value(0));
            if (type == typeOf.constEnd())
                continue;
            // Credit less debit, so income adds and expense takes away. Rounding waits until the
            // whole run is added up.
            const double net = rows[i].TurnoverCt - rows[i].TurnoverDt;
            (type.value() == 0 ? n : type.value() == 1 ? u : common) += net;
        }
        // The factor is needed, and thus worked out, only when there is something common to share.
        // It stays in the member afterwards, where action 9 finds it; -1 means not known, while 0
        // is a known factor that leaves everything outside the imputed-income activity.
        if (Round2(common) != 0) {
            // The factor typed in the header stands; without one it is the month's revenue share.
            if (EnvdFactor < 0)
                EnvdFactor = IsEnvd ? CalcEnvdFactor(Totals, 0) : 0;
            if (EnvdFactor > 1)
                throw EDnError(QStringLiteral("Коэффициент распределения расходов по ЕНВД должен быть от 0 до 1, а указан %1.")
                                   .arg(EnvdFactor));
            // The second part is what the first leaves, so the two add up to the common sum. For
            // -100.01 and a factor of 0.333 the share is -33.30 and the rest -66.71.
            const double share = Round2(common * EnvdFactor);
            u += share;
            n += Round2(common - share);
        }
        const TEntryArgs args{true, 0, ua, 0, kind, kind};
        close(Round2(n), QStringLiteral(" 99.01.1"), QStringLiteral("Прибыль(деят., не обл. ЕНВД)"),
              QStringLiteral("Убыток(деят., не обл. ЕНВД)"), args);
        close(Round2(u), QStringLiteral(" 99.01.2"), QStringLiteral("Прибыль(деят., обл. ЕНВД)"),
              QStringLiteral("Убыток(деят., обл. ЕНВД)"), args);
    }
}

// ---- step 9: balance reformation -------------------------------------------------------------

void TMonthCloseUSN::cmdAction7Execute()
{
    // The annual closing belongs to December alone; in other months the step ends without a
    // message.
    if (Totals->PeriodEnd.month() != 12)
        return;
    const std::pair<QString, QString> passes[] = {{QStringLiteral(" 90"), QStringLiteral(" 90.09")},
                                                  {QStringLiteral(" 91"), QStringLiteral(" 91.09")}};
    for (const auto& [group, closing] : passes) {
        const QString text = QStringLiteral("Реформация баланса (сч. %1)").arg(group.trimmed());
        QList<int> accounts = AccountsUnder(group);
        // The closing account is the other side of each entry, so it is taken out of the accounts
        // to be closed.
        accounts.removeAll(AccountId(closing));
        for (const TBalanceRow& r : Balances(accounts, 1)) {
            const TEntryArgs args{false, 0, r.IdUA, 0, r.Kind, r.Kind};
            // The debit and the credit balance of a row are closed by separate entries, since a
            // merged row can hold both. The side that is zero is dropped by Entry.
            Entry(Side(closing), RowSide(r.Account, r.Analytics), r.ClosingDt, text, args);
            Entry(RowSide(r.Account, r.Analytics), Side(closing), r.ClosingCt, text, args);
        }
    }
    // The entries of this step are not applied, so the order of the passes has no effect on the
    // balances read. A debit on 99 is a loss and goes to 84.02, a credit is a profit and goes to
    // 84.01. No kind of accounting is passed here.
    for (const TBalanceRow& r : Balances(AccountsUnder(QStringLiteral(" 99")), 1)) {
        const TEntryArgs args{false, 0, r.IdUA, 0, QString(), QString()};
        Entry(Side(QStringLiteral(" 84.02")), RowSide(r.Account, r.Analytics), r.ClosingDt, QStringLiteral("Чистый убыток"), args);
        Entry(RowSide(r.Account, r.Analytics), Side(QStringLiteral(" 84.01")), r.ClosingCt, QStringLiteral("Чистая прибыль"), args);
    }
}

// ---- step 8: distribution of expenses --------------------------------------------------------

void TMonthCloseUSN::cmdAction9Execute()
{
    const int account = AccountId(QStringLiteral("У02.03"));
    if (account == 0)
        return;
    // What is to be shared is the month's debit of У02.03, taken entry by entry, so that each part
    // keeps the document and row it came from.
    const std::vector<TMonthEntry> expenses = MonthEntries([account](const TMonthEntry& e) { return e.AccountDt == account; });
    if (expenses.empty())
        return;
    // Covers both the unknown factor of -1 and a factor of 0. Action 5 sets the factor only when
    // it met common items, so it can still be unknown here, and then nothing is distributed and
    // the monitor is shown.
    if (EnvdFactor <= 0) {
        Report(QStringLiteral("Невозможно распределить расходы т.к. не задан коэффициент распределения между ЕНВД и УСН"));
        if (TAppConsole* console = AppConsole())
            console->ShowMonitor();
        return;
    }
    if (EnvdFactor > 1)
        throw EDnError(
            QStringLiteral("Коэффициент распределения расходов по ЕНВД должен быть от 0 до 1, а указан %1.").arg(EnvdFactor));
    for (const TMonthEntry& e : expenses) {
        // The part that stays under the simplified system is rounded and the rest is taken by
        // subtraction. For 100.01 and a factor of 0.333 that is 66.71 to У02.02, while 33.30
        // leaves У02.03 by a one-sided credit; У02.03 goes down by the full 100.01.
        const double kept = Round2(e.Sum * (1 - EnvdFactor));
        const TEntryArgs args{false, e.Document, e.IdUA, e.IdGrid, QString(), QString()};
        Entry(Side(QStringLiteral("У02.02")), Side(QStringLiteral("У02.03")), kept, QStringLiteral("Расходы по результатам распределения"),
              args);
        Entry(TSide{}, Side(QStringLiteral("У02.03")), Round2(e.Sum - kept), QStringLiteral("Расходы ЕНВД"), args);
    }
}

// ---- step 11: memo balances at the end of the period -----------------------------------------

void TMonthCloseUSN::CloseBalanceRows(const QString& code, const QString& text)
{
    for (const TBalanceRow& r : GroupsOf(code)) {
        // Closed by the net of both sides with one entry on the opposite side. A closing debit of
        // 500 with a credit of 700 gives -200, so the account is debited with 200. The kind goes
        // only to the side that is given.
        const double balance = Round2(r.ClosingDt - r.ClosingCt);
        if (balance > 0)
            Entry(TSide{}, RowSide(r.Account, r.Analytics), balance, text, TEntryArgs{false, 0, r.IdUA, 0, QString(), r.Kind});
        else if (balance < 0)
            Entry(RowSide(r.Account, r.Analytics), TSide{}, -balance, text, TEntryArgs{false, 0, r.IdUA, 0, r.Kind, QString()});
    }
}

void TMonthCloseUSN::cmdAction11Execute()
{
    CloseBalanceRows(QStringLiteral("У07.01"), QStringLiteral("Закрытие счета У07.01"));
    CloseBalanceRows(QStringLiteral("У07.03"), QStringLiteral("Закрытие счета У07.03"));
}

// ---- step 3: closing of 44.03 ----------------------------------------------------------------

void TMonthCloseUSN::cmdAction8Execute()
{
    // Shares the trade expenses of the month out over the cost of goods sold and leaves on 44.03
    // the part that falls to goods not yet sold.
    const QString code44 = QStringLiteral(" 44.03");
    const std::vector<TBalanceRow> rows = GroupsOf(code44);
    if (rows.empty())
        return;
    // The goods sold in the month: the credit of 41 and 45.01 against 90.02, by the 90.02 account
    // and its analytics.
    const int goods = AccountId(QStringLiteral(" 41")), shipped = AccountId(QStringLiteral(" 45.01")),
              cost = AccountId(QStringLiteral(" 90.02"));
    TTotalsChart& chart = Totals->Chart();
    auto isGoods = [&](int account) {
        return account != 0 && ((goods != 0 && chart.IsUnder(account, goods)) || (shipped != 0 && chart.IsUnder(account, shipped)));
    };
    // An ordered map, so the group that comes last and takes the rounding remainder is the same in
    // each run.
    std::map<std::pair<int, QList<int>>, double> sold;
    for (const TMonthEntry& e : MonthEntries([&](const TMonthEntry& e) {
             return cost != 0 && e.AccountDt != 0 && chart.IsUnder(e.AccountDt, cost) && isGoods(e.AccountCt);
         }))
        sold[{e.AccountDt, e.AnalyticsDt}] += e.Sum;
    double total = 0;
    for (const auto& [key, sum] : sold)
        total += sum;
    // Without goods sold there is nothing to share by, and the sum is a divisor below. The
    // expenses then stay on 44.03.
    if (Round2(total) <= 0)
        return;
    // What stays for the goods left in stock and shipped.
    const double left = Totals->ValueByIndicator(QStringLiteral("СКД"), {QStringLiteral(" 41"), QStringLiteral(" 45.01")}, {}, false,
                                                 0, QString());
    const QString text = QStringLiteral("Закрытие счетов товарных расходов");
    for (const TBalanceRow& r : rows) {
        // With a balance of 300, goods sold for 800 and 400 left in stock, 300 * 400 / 1200 = 100
        // stays and 200 is written off. If the goods sold fall into groups of 500 and 300, they
        // take 125 and 75.
        const double balance = Round2(r.ClosingDt - r.ClosingCt);
        if (balance == 0)
            continue;
        // The goods sold take the balance less the part of the goods left, shared among the
        // groups of goods sold by their sums; the last takes the rounding remainder.
        const double off = left > 0 ? Round2(balance - balance * left / (total + left)) : balance;
        double written = 0;
        size_t index = 0;
        for (const auto& [key, sum] : sold) {
            const double part = ++index == sold.size() ? Round2(off - written) : Round2(off * sum / total);
            // Counted before the entry is tried, so the last group still takes only its own part
            // when an earlier entry was refused.
            written += part;
            const TEntryArgs args{true, 0, r.IdUA, 0, r.Kind, r.Kind};
            if (!Entry(RowSide(key.first, key.second), RowSide(r.Account, r.Analytics), part, text, args))
                continue;
            // In kind "ПН" the same part is also credited to У07.03, which makes it an expense for
            // action 3 to match. The second and third analytics of 44.03 serve as counterparty and
            // contract. This is skipped when the main entry was not written.
            if (r.Kind == QStringLiteral("ПН"))
                Entry(TSide{}, Side(QStringLiteral("У07.03"), {r.Analytics.value(1), r.Analytics.value(2)}), part, text, args);
        }
    }
}

// ---- step 4: recognition of materials and goods costs ----------------------------------------

// The opening debit balances and the debit turnovers of the working totals rows of the memo
// accounts, by account, counterparty and contract, read in one pass: what
// `TBookkeepingTotals::ValueByIndicator` gives for one counterparty and contract ("СНД", "ОБДТ"),
// without filtering all the rows for each. The steps that match payments and receipts ask for
// every counterparty of the month, and they apply nothing meanwhile.
class TMonthCloseUSN::TMemoTotals
{
public:
    // Reads the rows once and keeps what they held at that time. Actions 3 and 10, which use it,
    // write only entries that are not applied; a step with applied entries would have to build it
    // anew after them.
    TMemoTotals(TMonthCloseUSN& close, std::initializer_list<const char*> codes) : FClose(close)
    {
        for (const char* c : codes)
            if (const int id = close.AccountId(QString::fromUtf8(c)))
                FAccounts.insert(QString::fromUtf8(c), id);
        cds::ClientDataSet* rows = close.Totals->MainDataSet->ctClientDataSet1;
        TAllRowsShown all(rows);
        TRegisterFields f;
        // With the rows closed or a column lacking the table stays empty, and Value gives 0 for
        // the accounts it knows.
        if (!rows->Active() || !f.Bind(rows))
            return;
        const QList<int> ids = FAccounts.values();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int account = Int(f.IdAcc);
            if (!ids.contains(account) || Text(f.Type) != QStringLiteral("С"))
                continue;
            // Rows that differ in the third analytic, department or kind come under one key. The
            // last two are kept in the row for Value to choose by; the third analytic is added up.
            FRows[{account, Int(f.IdAnl[0]), Int(f.IdAnl[1])}].push_back(
                TRow{Int(f.IdUa), Text(f.VidUch).trimmed(), Money(f.RSaldoBDt), Money(f.ROborotDt)});
        }
    }
    // "СНД" or "ОБДТ" of the account for the counterparty and contract, the department (0: any) and
    // the kind of accounting (empty: any; "--": none).
    double Value(const char* indicator, const QString& code, const QList<int>& analytics, int idUA, const QString& kind) const
    {
        // Any indicator other than "ОБДТ" is read as the opening debit, so only the two named
        // above may be passed.
        const bool turnover = qstrcmp(indicator, "ОБДТ") == 0;
        const auto account = FAccounts.constFind(code);
        // The table answers only for a loaded account with a counterparty and a contract both
        // given. Other questions go to ValueByIndicator, which has its own reading of a zero
        // analytic.
        if (account == FAccounts.constEnd() || analytics.value(0) == 0 || analytics.value(1) == 0)
            return FClose.Totals->ValueByIndicator(QString::fromUtf8(indicator), {code}, analytics, false, idUA, kind);
        const auto found = FRows.find({account.value(), analytics.value(0), analytics.value(1)});
        if (found == FRows.end())
            return 0;
        // Added up as TMoney and turned into a double once at the end, so that many small rows do
        // not gather rounding errors.
        TMoney sum = 0;
        for (const TRow& r : found->second)
            if ((idUA == 0 || r.IdUA == idUA)
                && (kind.isEmpty() || (kind == QLatin1String("--") ? r.Kind.isEmpty() : r.Kind == kind)))
                sum += turnover ? r.TurnoverDt : r.OpeningDt;
        return Round2(MoneyToDouble(sum));
    }

private:
    struct TRow
    {
        int IdUA = 0;
        QString Kind;
        TMoney OpeningDt = 0, TurnoverDt = 0;
    };
    TMonthCloseUSN& FClose;
    QHash<QString, int> FAccounts;
    std::map<std::tuple<int, int, int>, std::vector<TRow>> FRows;
};

// The ids are set before they are checked, so the caller may use them only after true is returned.
// False without a message means that the option is not "1"; a missing account is reported.
bool TMonthCloseUSN::RecognitionAccounts(int& paid, int& received)
{
    if (Option("_USNTYPE_") != QLatin1String("1"))
        return false;
    paid = AccountId(QStringLiteral("У07.01"));
    received = AccountId(QStringLiteral("У07.03"));
    for (const auto& [id, code] : {std::pair{paid, QStringLiteral("У07.01")}, std::pair{received, QStringLiteral("У07.03")}})
        if (id == 0) {
            ReportMissingAccount(code);
            return false;
        }
    return true;
}

void TMonthCloseUSN::cmdAction3Execute()
{
    // Walks the month's credits of У07.01 (payments) and У07.03 (write-offs) by date and
    // recognises an expense as soon as the goods are received, paid for and written off. The
    // running sums of each counterparty, contract and department are kept in `table`, so what one
    // entry uses is gone for the next.
    int paid = 0, received = 0;
    if (!RecognitionAccounts(paid, received))
        return;
    const QString accepted = QStringLiteral("ПН"), common = QStringLiteral("РП");
    // The factor of the expenses common with the imputed-income activity; none known: all of
    // them outside it.
    const double factor = EnvdFactor > 0 ? EnvdFactor : 0;
    QHash<QString, TUnmatched> table;
    // Taken before the walk. The entries made below are not applied, so the opening balances and
    // turnovers stay right for a counterparty met late in the month.
    const TMemoTotals memo(*this, {"У07.01", "У07.03", "НДС"});
    double total = 0;
    for (const TMonthEntry& e : MonthEntries([&](const TMonthEntry& e) { return e.AccountCt == paid || e.AccountCt == received; })) {
        const int counterparty = e.AnalyticsCt.value(0), contract = e.AnalyticsCt.value(1);
        // The kind says which running sum a write-off belongs to. Without it the entry cannot be
        // placed, so it is shown to the user and passed over; a payment needs no kind.
        if (e.KindCt.isEmpty() && e.AccountCt == received) {
            Report(QStringLiteral("Невозможно определить сумму расходов (%1 руб) по документу №%2 от %3 т.к. не выбран вид учета. ")
                       .arg(QString::number(e.Sum, 'f', 2), e.Number, FormatShortDate(e.Date)));
            if (TAppConsole* console = AppConsole())
                console->ShowMonitor();
            continue;
        }
        if (e.Sum <= 0)
            continue;
        const QString text = RecognitionText(e.Descr, QStringLiteral("Признан расход по МПЗ (Номенклатуре)"));
        const QString key = QStringLiteral("%1|%2|%3").arg(counterparty).arg(contract).arg(e.IdUA);
        auto row = table.find(key);
        // Worked out at the first entry of the key and then kept in step by hand. Reading the
        // balances again for a later entry would bring back sums that are already matched.
        if (row == table.end()) {
            // The balances at the month's start, the receipts with the month's ones.
            const QList<int> analytics = {counterparty, contract};
            auto value = [&](const char* indicator, const QString& code, const QString& kind) {
                return memo.Value(indicator, code, analytics, e.IdUA, kind);
            };
            TUnmatched u;
            u.Paid = -value("СНД", QStringLiteral("У07.01"), QString());
            // "--" picks the rows without a kind, which are the receipts. The rows of У07.03 with
            // a kind are expenses and go into Accepted and Common below.
            u.Received = value("СНД", QStringLiteral("У07.03"), QStringLiteral("--"))
                         + value("ОБДТ", QStringLiteral("У07.03"), QStringLiteral("--"));
            u.Accepted = -value("СНД", QStringLiteral("У07.03"), accepted);
            u.Common = -value("СНД", QStringLiteral("У07.03"), common);
            u.Vat = value("СНД", QStringLiteral("НДС"), QString()) + value("ОБДТ", QStringLiteral("НДС"), QString());
            row = table.insert(key, u);
        }
        TUnmatched& u = row.value();
        // From here to the end of the loop body this list hides the TMemoTotals of the same name;
        // `value`, defined above it, still reads the totals.
        const QList<int> memo = {counterparty, contract, 0};
        // Matches what is received, paid and written off (`column` the unmatched expenses of a
        // kind, none: this entry's amount): the memo accounts closed by it, the accepted part
        // recognised, and the VAT share taken off.
        auto accept = [&](double* column, const QString& kind) {
            // What can be recognised is the least of the three sums. With 1000 received, 600
            // written off and 400 paid it is 400. A negative sum, such as more returned than
            // received, is lifted to 0.
            const double x = std::max(0.0, std::min({u.Received, column ? *column : e.Sum, u.Paid}));
            // For common expenses only the share outside the imputed-income activity is
            // recognised, while the memo accounts are closed for all of x. With x = 400 and a
            // factor of 0.25, 300 is recognised and 400 closed.
            const double h = column == &u.Common && factor != 0 ? Round2((1 - factor) * x) : x;
            if (Round2(x) == 0 || Round2(h) == 0)
                return;
            const TEntryArgs memoArgs{false, 0, e.IdUA, 0, kind, QString()};
            // Both sides are У07.03. The debit carries the kind and closes the expense, the credit
            // has none and closes the receipt.
            Entry(Side(QStringLiteral("У07.03"), memo), Side(QStringLiteral("У07.03"), memo), x, QStringLiteral("Закрыто сальдо по списанию"),
                  memoArgs);
            Entry(Side(QStringLiteral("У07.01"), memo), TSide{}, x, QStringLiteral("Закрыто сальдо по оплате"),
                  TEntryArgs{false, 0, e.IdUA, 0, QString(), QString()});
            const bool recognised = kind == accepted || kind == common;
            const TEntryArgs source{false, e.Document, e.IdUA, e.IdGrid, QString(), QString()};
            // Kinds other than "ПН" and "РП" close their memo balances without reaching У02.02.
            // The total grows only when the entry was really written.
            if (recognised && Entry(Side(QStringLiteral("У02.02")), TSide{}, h, text, source))
                total += Round2(h);
            // The VAT goes in the proportion in which the receipt is used up: with VAT of 200 on
            // 1000 received, x = 400 takes 80 and leaves 120 on 600. The divisor is above zero,
            // since x is positive here and not larger than Received. It must be worked out before
            // Received is reduced.
            const double vat = Round2(u.Vat * x / u.Received);
            // The VAT of an expense not recognised leaves the account all the same.
            Entry(TSide{}, Side(QStringLiteral("НДС"), {counterparty, contract}), vat,
                  recognised ? text + QStringLiteral(" НДС") : QStringLiteral("Закрыто сальдо по НДС неприн. расх."), source);
            u.Vat -= vat;
            u.Received -= x;
            if (column) {
                *column -= x;
                u.Paid -= x;
            }
        };
        if (e.AccountCt == paid) {
            // A payment first covers the accepted expenses and then, with what is left, the common
            // ones. With 500 paid, 300 accepted, 400 common and enough received, 300 and 200 are
            // matched and 200 of the common ones wait.
            u.Paid += e.Sum;
            accept(&u.Accepted, accepted);
            accept(&u.Common, common);
        } else if (e.KindCt == accepted) {
            // A write-off can release only its own kind, as the other one has gained nothing by
            // it.
            u.Accepted += e.Sum;
            accept(&u.Accepted, accepted);
        } else if (e.KindCt == common) {
            u.Common += e.Sum;
            accept(&u.Common, common);
        } else {
            accept(nullptr, e.KindCt);
        }
    }
    // The sum is shown in the description of the document in the journal. It is gathered before
    // the VAT is taken off, and without a journal record it is not stored.
    if (TDnDataSet* journal = Document->JournalRecord) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(QStringLiteral("Принимаемых расходов - ") + GroupedAmount(total)));
        journal->Post();
    }
}

// ---- step 10: recognition by the older rule --------------------------------------------------

void TMonthCloseUSN::cmdAction10Execute()
{
    int paid = 0, received = 0;
    if (!RecognitionAccounts(paid, received))
        return;
    // Kept by counterparty and contract over all departments, unlike the table of action 3.
    QHash<QString, TRunning> balances;
    const TMemoTotals memo(*this, {"У07.01", "У07.03", "НДС"});
    // The flag called `receipt` further down is true for a credit of У07.03 and false for a credit
    // of У07.01. The empty second text lets RecognizeByBalances put in its own default.
    for (const TMonthEntry& e : MonthEntries([&](const TMonthEntry& e) { return e.AccountCt == paid || e.AccountCt == received; }))
        RecognizeByBalances(memo, balances, e, e.AccountCt == received, RecognitionText(e.Descr, QString()));
}

void TMonthCloseUSN::RecognizeByBalances(const TMemoTotals& memo, QHash<QString, TRunning>& balances, const TMonthEntry& e,
                                         bool receipt, const QString& text)
{
    const double s = e.Sum;
    if (Round2(s) == 0)
        return;
    const QList<int> analytics = {e.AnalyticsCt.value(0), e.AnalyticsCt.value(1)};
    // Department 0 and an empty kind ask for the sum over all departments and kinds, in line with
    // the key below, which has no department.
    auto value = [&](const char* indicator, const QString& code) {
        return memo.Value(indicator, code, analytics, 0, QString());
    };
    // Read from the totals as they were before the walk, not from the running sums. It is used
    // once an opening negative balance has been used up.
    auto paidSoFar = [&] { return value("СНД", QStringLiteral("У07.01")) + value("ОБДТ", QStringLiteral("У07.01")); };
    const QString key = QStringLiteral("[0][%1][%2][0]").arg(analytics[0]).arg(analytics[1]);
    auto found = balances.find(key);
    if (found == balances.end()) {
        TRunning r;
        r.Paid = value("СНД", QStringLiteral("У07.01"));
        // The month's debit is added only to a balance that is not negative. A negative one is
        // first worked off by the credits of У07.03 in the last branch, and the turnover is
        // brought in by `paidSoFar` after that.
        if (r.Paid >= 0)
            r.Paid += value("ОБДТ", QStringLiteral("У07.01"));
        r.Received = value("СНД", QStringLiteral("У07.03")) + value("ОБДТ", QStringLiteral("У07.03"));
        r.Vat = value("СНД", QStringLiteral("НДС")) + value("ОБДТ", QStringLiteral("НДС"));
        found = balances.insert(key, r);
    }
    // A reference into the table, so the changes at the end are what the next entry of this
    // counterparty and contract sees.
    TRunning& r = found.value();
    const QString recognised = text.isEmpty() ? QStringLiteral("Признан расход по МПЗ") : text;
    const QString vatText = QStringLiteral("Учтен входной НДС");
    const TSide expense = Side(QStringLiteral("У02.02")), vat = Side(QStringLiteral("НДС"), analytics + QList<int>{0});
    const TEntryArgs source{false, e.Document, 0, e.IdGrid, QString(), QString()};
    // A reversal names the document but no row of it, while an ordinary recognition carries both.
    const TEntryArgs reversal{false, e.Document, 0, 0, QString(), QString()};
    double x = 0, v = 0;
    if (r.Paid >= 0) {
        r.Received = std::max(r.Received, 0.0);
        r.Vat = std::max(r.Vat, 0.0);
        // The VAT is spread over the larger of the two sums. It is checked to be above zero before
        // each division.
        const double most = std::max(r.Paid, r.Received);
        if (s > 0) {
            // Only the gap between the two balances can be recognised. With Paid 1000, Received
            // 600, VAT 100 and a credit of У07.01 for 500, x is 400 and the VAT 400 * 100 / 1000 =
            // 40; after it Paid is 500 and VAT 60. A credit of У07.03 for 300 then finds a gap of
            // 100 and takes 10 of VAT.
            if (Round2(r.Paid - r.Received) != 0)
                x = std::min(s, receipt ? std::max(r.Received - r.Paid, 0.0) : std::max(r.Paid - r.Received, 0.0));
            if (Round2(x) != 0) {
                Entry(expense, TSide{}, x, recognised, source);
                if (most > 0) {
                    // Capped by the VAT still there, so that rounding cannot take the running sum
                    // below zero.
                    v = std::min(Round2(x * r.Vat / most), r.Vat);
                    Entry(TSide{}, vat, v, vatText, source);
                }
            }
        } else {
            // A negative entry first eats the gap on the other side, and only what goes beyond it
            // is reversed. With Paid 500, Received 300 and a credit of У07.03 for -250 the gap is
            // 200, so 50 of the expense is reversed; with VAT of 50 that puts 5 back.
            x = std::min(0.0, (receipt ? std::max(r.Paid - r.Received, 0.0) : std::max(r.Received - r.Paid, 0.0)) + s);
            if (Round2(x) != 0) {
                Entry(expense, TSide{}, x, QStringLiteral("Сторнирован расход"), reversal);
                if (most > 0) {
                    v = Round2(x * r.Vat / most);
                    Entry(TSide{}, vat, v, vatText, reversal);
                }
            }
        }
        if (receipt)
            r.Received -= s;
        else
            r.Paid = std::max(r.Paid - s, 0.0);
    } else {
        // While the balance is negative only credits of У07.03 recognise anything, up to its size.
        // With Paid -300, Received 1000, VAT 200 and a credit of 400, x is 300 and the VAT 60.
        x = receipt ? std::min(-r.Paid, s) : 0;
        if (Round2(x) != 0) {
            Entry(expense, TSide{}, x, recognised, source);
            if (r.Received > 0) {
                v = Round2(x / r.Received * r.Vat);
                Entry(TSide{}, vat, v, vatText, source);
            }
        }
        if (receipt) {
            r.Received -= s;
            r.Paid += s;
            // The credit has used up the negative balance, so from here on the ordinary rule
            // applies and the sum is taken afresh with the month's debit in it. In the example
            // above this happens, as -300 + 400 is 100.
            if (r.Paid >= 0)
                r.Paid = paidSoFar();
        } else {
            r.Paid -= s;
        }
    }
    // Common to all branches: v is 0 when no VAT was written and negative after a reversal, which
    // gives the VAT back.
    r.Vat -= v;
}

// ---- step 12: memo balances at the start of the period ---------------------------------------

void TMonthCloseUSN::cmdAction12Execute()
{
    TAppConsole* console = AppConsole();
    // An empty list counts as 100 %, which also avoids a division by zero. Without a console
    // nothing is shown and the step runs on.
    auto progress = [console](const QString& caption, int done, int total) {
        if (console)
            console->ShowStatusText(caption + QString::number(total > 0 ? done * 100 / total : 100) + QLatin1Char('%'));
    };
    const TSide none;
    const QString received = QStringLiteral("У07.03"), paid = QStringLiteral("У07.01");
    // What the suppliers are owed or were paid ahead at the month's start.
    const int suppliers = AccountId(QStringLiteral(" 60.01"));
    if (suppliers == 0) {
        Report(QStringLiteral("%1, шаг \"%2\": в плане счетов нет счета 60.01, сальдо по расчетам с поставщиками не сформировано.")
                   .arg(Caption, CurrentStep()));
    } else {
        // Two analytics are kept, the counterparty and the contract, because the memo accounts are
        // matched by this pair.
        const std::vector<TBalanceRow> rows = Balances({suppliers}, 2);
        int done = 0;
        for (const TBalanceRow& r : rows) {
            progress(QStringLiteral("Услуги - "), done++, int(rows.size()));
            // The opening credit less the debit: above zero the supplier is owed, below zero it
            // was paid ahead. An opening credit of 1200 with a debit of 200 gives 1000 owed.
            const double owed = Round2(r.OpeningCt - r.OpeningDt);
            const TEntryArgs args{false, 0, r.IdUA, 0, QString(), QString()};
            if (owed > 0) {
                // What is owed is taken as received and already written off. The debit without a
                // kind is the receipt and the credit in kind "ПН" the expense, the two ways in
                // which action 3 reads У07.03; only the payment is then missing.
                Entry(Side(received, r.Analytics), none, owed, QStringLiteral("Непринятый приход (сч. 60)"), args);
                Entry(none, Side(received, r.Analytics), owed, QStringLiteral("Непринятый расход (сч. 60)"),
                      TEntryArgs{false, 0, r.IdUA, 0, QString(), QStringLiteral("ПН")});
            } else if (owed < 0) {
                // Money paid ahead is a payment that waits for a receipt and a write-off.
                Entry(none, Side(paid, r.Analytics), -owed, QStringLiteral("Непринятая оплата (сч. 60)"), args);
            }
        }
    }
    // The materials in stock at the month's start (the balance after its day before), at cost, by
    // supplier and contract.
    const QString key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    TRegister reg(nullptr, false, false, key);
    if (!reg.Valid)
        throw EDnError(QStringLiteral("Регистр материалов не открывается."));
    reg.AddCondition(QStringLiteral("IDURL_=%1").arg(LegalEntityId), true);
    TRegisterOb moves(nullptr, false, false, -1, key);
    if (!moves.MainDataSet->Open() || !reg.MainDataSet->Open())
        throw EDnError(QStringLiteral("Регистр материалов не открывается."));
    // The movements are linked to their card by _CONNECT_, so the index has to be set before the
    // balances of the cards are worked out.
    moves.MainDataSet->SetIndexFields(QStringLiteral("_CONNECT_"));
    reg.Movements = moves.MainDataSet;
    TDnDataSet* cards = reg.MainDataSet;
    cards->SetIndexFields(QStringLiteral("_ID_"));
    // The balances worked out into the cards are never saved.
    cards->ctClientDataSet1->SetLogChanges(false);
    std::map<std::pair<int, int>, double> stock;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int done = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        progress(QStringLiteral("Материалы - "), done++, count);
        // Has to come before the fields are read below: _ESUMSEB_ holds the cost at the asked date
        // only after this call.
        reg.CalcCardBalances(true, false, QDate(), Totals->PeriodStart.addDays(-1));
        stock[{RefIdOf(cards->GetFieldValue(QStringLiteral("_IDKAGIN_"))), RefIdOf(cards->GetFieldValue(QStringLiteral("_IDDOGIN_")))}] +=
            cards->GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble();
    }
    double total = 0;
    // Materials in stock are entered as both received and paid, without a department, so that only
    // their write-off is still missing when action 3 meets them. Suppliers whose cards cancel out
    // are passed over.
    for (const auto& [supplier, sum] : stock) {
        const QList<int> analytics = {supplier.first, supplier.second};
        if (Round2(sum) == 0)
            continue;
        const TEntryArgs args{false, 0, 0, 0, QString(), QString()};
        Entry(Side(received, analytics), none, sum, QStringLiteral("Непринятый приход (материалы)"), args);
        Entry(none, Side(paid, analytics), sum, QStringLiteral("Непринятая оплата (материалы)"), args);
        total += Round2(sum);
    }
    Report(QStringLiteral("Итого материалов на сумму - ") + QString::number(total, 'f', 2));
    // Clears the progress text, which would otherwise stay on show after the step.
    if (console)
        console->ShowStatusText(QString());
}

// ---- step 13: the memo balance of the payments for fixed assets ------------------------------

namespace uMonthCloseUSN {

// The fixed-asset cards of a legal entity (and a further condition) with their state history,
// open; the states restored into the cards are never saved.
struct TAssetRegister
{
    TRegister Reg{nullptr, false, false, QStringLiteral("РЕГИСТР.ОС")};
    TRegisterOSOb History{nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС")};
    explicit TAssetRegister(int legalEntity, const QString& more = QString())
    {
        if (!Reg.Valid)
            throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
        // `more` is appended to the condition as it stands, so it must begin with " and ". Both
        // sets are opened, and the history attached, before any card state is restored.
        Reg.AddCondition(Reg.MainDataSet->IdTerm(QStringLiteral("IDURL_"), legalEntity) + more, true);
        if (!History.MainDataSet->Open() || !Reg.MainDataSet->Open())
            throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
        Reg.History = History.MainDataSet;
        Reg.MainDataSet->ctClientDataSet1->SetLogChanges(false);
    }
};

}  // namespace uMonthCloseUSN

QDate TMonthCloseUSN::TransitionDate(const QString& consequence)
{
    TAppConsole* console = AppConsole();
    // Read straight from the console and not through Option, because the value is needed as a date
    // and not as text.
    const cds::Value value = console ? console->LegalEntityOptionByKey(LegalEntityId, QStringLiteral("_USNDATEP_")) : cds::Value();
    const QDate date = value.isNull() ? QDate() : value.toDate();
    if (date.isValid() && !IsZeroDate(date))
        return date;
    // `consequence` only completes the message. A missing date is reported here once, so callers
    // just leave on an invalid result.
    Report(QStringLiteral("%1, шаг \"%2\": у юридического лица не указана дата перехода на УСН, %3.").arg(Caption, CurrentStep(), consequence));
    return QDate();
}

void TMonthCloseUSN::cmdAction13Execute()
{
    const QDate transition = TransitionDate(QStringLiteral("сальдо по счету У07.02 не сформировано"));
    if (!transition.isValid())
        return;
    const QString code = QStringLiteral("У07.02");
    if (AccountId(code) == 0) {
        ReportMissingAccount(code);
        return;
    }
    // Assets of a useful life of three years and more.
    TAssetRegister assets(LegalEntityId, QStringLiteral(" and (SROKPI_>=36)"));
    TRegister& reg = assets.Reg;
    TDnDataSet* cards = reg.MainDataSet;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        const QString name = DataLayer::ValueText(cards->GetFieldValue(QStringLiteral("_SHOTDESCR_"))).trimmed();
        // The state at the start of the period has to be restored before the date of service, the
        // supplier and the cost are read, or these would be the card's present values.
        reg.RestoreCardState(Totals->PeriodStart, QString(), true);
        const cds::Value startValue = cards->GetFieldValue(QStringLiteral("_DOCDATE1_"));
        // The age below is a difference of calendar years: an asset put into service in January
        // 2021 still passes in December 2023 (2) and drops out in January 2024 (3).
        const QDate start = startValue.isNull() ? QDate() : startValue.toDate();
        // Put into service under the simplified system, not more than two years before.
        if (!start.isValid() || IsZeroDate(start) || start < transition || Totals->PeriodStart.year() - start.year() > 2)
            continue;
        const int supplier = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDKAGIN_")));
        const int contract = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDDOGIN_")));
        const int item = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDNOM_")));
        if (supplier == 0 || contract == 0) {
            Report(QStringLiteral("%1, шаг \"%2\": в карточке основного средства \"%3\" не указан поставщик или договор, "
                                  "оплата по ней не сформирована.")
                       .arg(Caption, CurrentStep(), name));
            continue;
        }
        // The order supplier, contract, item is the one in which action 6 reads the analytics of
        // У07.02 into its key; it must be the same in both places.
        Entry(Side(code, {supplier, contract, item}), TSide{}, cards->GetFieldValue(QStringLiteral("_SUMBS_")).toDouble(),
              QStringLiteral("Оплата ОС"), TEntryArgs{});
    }
}

// ---- step 1: procurement costs of 10.12 ------------------------------------------------------

namespace uMonthCloseUSN {

// A date column's value; an invalid date for none.
QDate DateValue(TDnDataSet& set, const QString& key)
{
    // Null and zero dates become an invalid QDate, so that callers have one test, isValid, for a
    // date that is not filled in.
    const cds::Value v = set.GetFieldValue(key);
    const QDate d = v.isNull() ? QDate() : v.toDate();
    return d.isValid() && !IsZeroDate(d) ? d : QDate();
}

double NumberValue(TDnDataSet& set, const QString& key)
{
    return set.GetFieldValue(key).toDouble();
}

int IdValue(TDnDataSet& set, const QString& key)
{
    return RefIdOf(set.GetFieldValue(key));
}

double Round4(double value)
{
    // Quantities are compared to four decimals, finer than money, so that small measures are not
    // taken for zero.
    return RoundByFactor(10000, value);
}

// The name of an element of the book of an account's analytic; its id when it is not found.
QString AnalyticName(int account, int position, int id)
{
    // Opens the book anew on each call, which is acceptable because the name is wanted only for
    // the messages about groups that are not written off.
    const QString book = TDnDataSet::AnalyticsBookKey(account, position);
    if (!book.isEmpty()) {
        TDnDataSet set(nullptr, book);
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
        if (set.IsReady && set.Open() && set.RecordCount() > 0)
            return DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
    }
    return QString::number(id);
}

// Calls `row` for each record of an open set.
template <typename F>
void EachRow(TDnDataSet& set, F row)
{
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // The callback works on the current record and must not move the cursor, or records would be
    // skipped. A `return` in it ends only that record, not the walk.
    for (c->First(); !c->Eof(); c->Next())
        row();
}

// A material card as step 1 reads it.
struct TMaterialCard
{
    int Id = 0, Item = 0, Supplier = 0, Contract = 0;
    QString Kind;
    double Quantity = 0;   // at the register's start-balance date
};

// A movement of a material card up to the month's end.
struct TMaterialMove
{
    QDate Date;
    double In = 0, Out = 0;
    bool Issue = false;
    // Together they lead FindDocumentRow from the movement to the document row that names the
    // account the material went to.
    int Document = 0, Operation = 0, Row = 0;
};

}  // namespace uMonthCloseUSN

struct TMonthCloseUSN::TProcurementSources
{
    std::unique_ptr<TDnDataSet> Contracts, Operations, Kinds;
    std::vector<TMaterialCard> Cards;
    QHash<int, std::vector<TMaterialMove>> Moves;   // by card
    QList<int> Production;                           // 20, 25, 26
    // 0 when the book has no such group; NotAcceptedCostObject then answers false without looking
    // further.
    int NotAccepted = 0;                             // the group of expenses not accepted
    QHash<QString, bool> NotAcceptedObjects;         // by book and id: a cost object of that group
    // A set that could not be opened is kept as well, so its kind is not tried again for each
    // movement.
    std::map<QString, std::unique_ptr<TDnDataSet>> Rows;   // the document rows by kind
};

void TMonthCloseUSN::OpenProcurementSources(TProcurementSources& src)
{
    auto open = [](const QString& key) {
        auto set = std::make_unique<TDnDataSet>(nullptr, key);
        // Each of these tables is needed for every group, so the step stops with an error and does
        // not write off part of them.
        if (!set->IsReady || !set->Open())
            throw EDnError(QStringLiteral("Таблица \"%1\" не открывается.").arg(key));
        set->ctClientDataSet1->SetLogChanges(false);
        return set;
    };
    src.Contracts = open(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    src.Operations = open(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    src.Kinds = open(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    const QString key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    TRegister reg(nullptr, false, false, key);
    if (!reg.Valid)
        throw EDnError(QStringLiteral("Регистр материалов не открывается."));
    TDnDataSet* cards = reg.MainDataSet;
    cards->AddCondition(cards->IdTerm(QStringLiteral("IDURL_"), LegalEntityId), true);
    if (!cards->Open())
        throw EDnError(QStringLiteral("Регистр материалов не открывается."));
    // Cards and movements are copied into memory and their register sets closed when this method
    // ends. The step then goes through them once for each group without touching the database.
    EachRow(*cards, [&] {
        src.Cards.push_back(TMaterialCard{IdValue(*cards, QStringLiteral("_ID_")), IdValue(*cards, QStringLiteral("_IDNOM_")),
                                          IdValue(*cards, QStringLiteral("_IDKAGIN_")), IdValue(*cards, QStringLiteral("_IDDOGIN_")),
                                          DataLayer::ValueText(cards->GetFieldValue(QStringLiteral("_VIDUCH_"))).trimmed(),
                                          NumberValue(*cards, QStringLiteral("_BCOL_"))});
    });
    // The movements up to the month's end, transfers inside the organisation left out.
    TRegisterOb moves(nullptr, false, false, -1, key);
    TDnDataSet* m = moves.MainDataSet;
    m->AddCondition(QString(), true);
    m->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(Totals->PeriodEnd), QStringLiteral("<="));
    if (!m->Open())
        throw EDnError(QStringLiteral("Движения регистра материалов не открываются."));
    EachRow(*m, [&] {
        if (RefFlagOf(m->GetFieldValue(QStringLiteral("_ISVNPER_"))))
            return;
        src.Moves[IdValue(*m, QStringLiteral("_CONNECT_"))].push_back(
            TMaterialMove{DateValue(*m, QStringLiteral("_DOCDATE_")), NumberValue(*m, QStringLiteral("_DEBCOL_")),
                          NumberValue(*m, QStringLiteral("_CREDCOL_")), RefFlagOf(m->GetFieldValue(QStringLiteral("_ISCREDIT_"))),
                          IdValue(*m, QStringLiteral("_IDDOC_")), IdValue(*m, QStringLiteral("_IDHOPER_")),
                          IdValue(*m, QStringLiteral("_IDDOCITEM_"))});
    });
    // Dates in order make the sequence of the issues of a card, and with it the one that takes the
    // rounding remainder, the same in each run.
    for (std::vector<TMaterialMove>& list : src.Moves)
        std::stable_sort(list.begin(), list.end(), [](const TMaterialMove& a, const TMaterialMove& b) { return a.Date < b.Date; });
    for (const char* code : {" 20", " 25", " 26"})
        if (const int id = AccountId(QString::fromLatin1(code)))
            src.Production << id;
    const int group = FirstElementWhere(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), QStringLiteral("_KIND_"),
                                        QStringLiteral("НЕ_ПРИНИМАЕМЫЕ"));
    src.NotAccepted = group;
}

bool TMonthCloseUSN::NotAcceptedCostObject(TProcurementSources& src, const TSide& side)
{
    if (src.NotAccepted == 0)
        return false;
    // Positions are counted from 1 for the book of an account's analytic and from 0 in the list,
    // hence the - 1 below. One cost object of the group is enough for true.
    for (int position = 1; position <= side.Analytics.size(); ++position) {
        const int id = side.Analytics.at(position - 1);
        const QString book = TDnDataSet::AnalyticsBookKey(side.Account, position);
        if (id == 0 || !book.startsWith(QStringLiteral("СПРАВОЧНИК.СЗ_")))
            continue;
        // An object is looked up in its book once and remembered, negative answers included,
        // because many issues go to the same few objects. The book is part of the key, since ids
        // repeat between books.
        const QString key = book + QLatin1Char('#') + QString::number(id);
        auto found = src.NotAcceptedObjects.constFind(key);
        if (found == src.NotAcceptedObjects.constEnd()) {
            TDnDataSet set(nullptr, book);
            set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
            // The column is tested before the set is opened, so a book without an expense kind
            // counts as accepted and raises no error.
            const bool notAccepted = set.IsReady && set.Columns.FindByName(QStringLiteral("IDVIDRASH_")) && set.Open()
                                     && set.RecordCount() > 0 && IdValue(set, QStringLiteral("_IDVIDRASH_")) == src.NotAccepted;
            found = src.NotAcceptedObjects.insert(key, notAccepted);
        }
        if (found.value())
            return true;
    }
    return false;
}

bool TMonthCloseUSN::FindDocumentRow(TProcurementSources& src, int document, int operation, int row, TSide& where)
{
    // Follows the chain from the operation to its owner, the document type, from there to the
    // kind, and from the kind to the table of rows. If a link is missing the answer is false and
    // `where` stays as it was. LocateRecord moves the set, and the next line reads the record
    // found.
    if (operation == 0 || !src.Operations->LocateRecord(QStringLiteral("_ID_"), cds::Value(operation), true, cds::LocateDefault))
        return false;
    const int type = IdValue(*src.Operations, QStringLiteral("_OWNER_"));
    if (type == 0 || !src.Kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(type), true, cds::LocateDefault))
        return false;
    const QString kind = DataLayer::ValueText(src.Kinds->GetFieldValue(QStringLiteral("_KIND_"))).trimmed();
    if (kind.isEmpty())
        return false;
    // A reference into the map, so the set made below is stored there and used again for other
    // documents of this kind.
    std::unique_ptr<TDnDataSet>& rows = src.Rows[kind];
    if (!rows) {
        rows = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind, -1);
        if (rows->IsReady && rows->Open())
            rows->ctClientDataSet1->SetLogChanges(false);
    }
    // The row is found by its id alone, so its _CONNECT_ is compared with the document to make
    // sure that it belongs to it. Tables without the column IDACCKS_ cannot name an account and
    // are refused.
    if (!rows->IsReady || !rows->ctClientDataSet1->Active() || !rows->Columns.FindByName(QStringLiteral("IDACCKS_"))
        || !rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(row), true, cds::LocateDefault)
        || IdValue(*rows, QStringLiteral("_CONNECT_")) != document)
        return false;
    const int account = IdValue(*rows, QStringLiteral("_IDACCKS_"));
    if (account == 0)
        return false;
    QList<int> analytics;
    for (int i = 1; i <= 3; ++i)
        analytics << IdValue(*rows, QStringLiteral("_IDANL%1KS_").arg(i));
    where = RowSide(account, analytics);
    return true;
}

void TMonthCloseUSN::cmdAction1Execute()
{
    const QString code = QStringLiteral(" 10.12");
    const std::vector<TBalanceRow> groups =
        GroupsOf(code, [](const TBalanceRow& g) { return Round2(g.ClosingDt - g.ClosingCt) != 0; });
    if (groups.empty())
        return;
    // The correction of VAT already counted as an expense needs both options; either one alone
    // leaves У02.02 untouched.
    const bool storno = Option("_ISUSNVNDS_") == QLatin1String("1") && Option("_USNTYPE_") == QLatin1String("1");
    TProcurementSources src;
    OpenProcurementSources(src);
    const QString text = QStringLiteral("Закрытие счетов ТЗР");
    TTotalsChart& chart = Totals->Chart();
    for (const TBalanceRow& g : groups) {
        const double balance = Round2(g.ClosingDt - g.ClosingCt);
        const int item = g.Analytics.value(0), counterparty = g.Analytics.value(1), contract = g.Analytics.value(2);
        // What the monitor says of a group left on the account.
        auto skip = [&](const QString& why) {
            Report(QStringLiteral("%1, шаг \"%2\": %3; остаток %4 на счете 10.12 не списан.")
                       .arg(Caption, CurrentStep(), why, GroupedAmount(balance)));
        };
        // The search also puts Contracts on the record from which the supplier, its contract and
        // the name are read below, so nothing may move that set in between.
        if (contract == 0 || !src.Contracts->LocateRecord(QStringLiteral("_ID_"), cds::Value(contract), true, cds::LocateDefault)) {
            skip(QStringLiteral("по материалу \"%1\" третья аналитика не договор").arg(AnalyticName(AccountId(code), 1, item)));
            continue;
        }
        // The contract of the procurement costs names the supplier and the contract under which
        // the materials themselves came. The cards are sought by this pair, while the entries keep
        // the counterparty and contract of the costs.
        const int supplier = IdValue(*src.Contracts, QStringLiteral("_IDKAGPOST_"));
        const int supplierContract = IdValue(*src.Contracts, QStringLiteral("_IDDOGPOST_"));
        const QString contractName = DataLayer::ValueText(src.Contracts->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
        if (supplier == 0 || supplierContract == 0) {
            skip(QStringLiteral("в договоре \"%1\" не указан поставщик или договор поставщика").arg(contractName));
            continue;
        }
        const QString kind = g.Kind;
        // The matching cards and their quantity: at the month's start, with the month's receipts.
        std::vector<const TMaterialCard*> cards;
        double quantity = 0;
        for (const TMaterialCard& c : src.Cards) {
            if (c.Kind != kind || c.Item != item || c.Supplier != supplier || c.Contract != supplierContract)
                continue;
            cards.push_back(&c);
            quantity += c.Quantity;
            // Before the month receipts and issues both count, within it receipts alone, which
            // gives all that was available for issue. With 10 at the start date, 5 in and 3 out
            // before the month and 8 in and 6 out within it, the quantity is 20.
            for (const TMaterialMove& m : src.Moves.value(c.Id))
                quantity += m.Date < Totals->PeriodStart ? m.In - m.Out : m.In;
        }
        // The quantity is a divisor below, so a group without one is reported and left on the
        // account.
        if (Round4(quantity) <= 0) {
            skip(QStringLiteral("у материала \"%1\" по договору \"%2\" нет количества в карточках регистра")
                     .arg(AnalyticName(AccountId(code), 1, item), contractName));
            continue;
        }
        // The month's issues with the rows that say where the materials went.
        std::vector<std::pair<TSide, double>> issues;
        double issued = 0;
        for (const TMaterialCard* c : cards)
            for (const TMaterialMove& m : src.Moves.value(c->Id)) {
                TSide where;
                // The search for the row stands last because it is the costly test. An issue whose
                // destination is not found is not counted, and its share of the costs stays on
                // 10.12.
                if (m.Date < Totals->PeriodStart || !m.Issue || m.Out == 0 || !FindDocumentRow(src, m.Document, m.Operation, m.Row, where))
                    continue;
                issues.emplace_back(where, m.Out);
                issued += m.Out;
            }
        // All that was there is issued: the last row takes the rounding remainder.
        const bool whole = Round4(issued - quantity) == 0;
        double total = 0, outside = 0;
        for (size_t i = 0; i < issues.size(); ++i) {
            const auto& [where, out] = issues[i];
            // The costs follow the materials: with a balance of 1000, a quantity of 20 and 6
            // issued, 300 is written off and 700 stays with the stock. When all is issued, the
            // last row takes what the others left, so no kopeck remains on the account.
            const double share = whole && i + 1 == issues.size() ? Round2(balance - total) : Round2(balance * out / quantity);
            if (!Entry(where, Side(code, {item, counterparty, contract}), share, text, TEntryArgs{true, 0, g.IdUA, 0, kind, kind}))
                continue;
            total += share;
            const bool production = std::any_of(src.Production.begin(), src.Production.end(),
                                                [&](int top) { return chart.IsUnder(where.Account, top); });
            // Gathers the part that went to accounts other than 20, 25 and 26, or to a cost object
            // of the group not accepted. It is a part of `total`, not an addition to it.
            if (kind != QStringLiteral("НП") && (!production || NotAcceptedCostObject(src, where)))
                outside += share;
        }
        if (kind == QStringLiteral("ПН"))
            CorrectProcurementBalances(counterparty, contract, total, outside, kind, storno, g.IdUA);
    }
}

void TMonthCloseUSN::CorrectProcurementBalances(int counterparty, int contract, double total, double outside, const QString& kind,
                                                bool storno, int idUA)
{
    // Splits what was written off: the part for production becomes an expense on У07.03, the part
    // outside takes back the payment, the receipt and the VAT it stood for. With a total of 300
    // and 100 outside, 200 is credited to У07.03 and the debits below are for -100.
    const QList<int> analytics = {counterparty, contract};
    const TEntryArgs args{true, 0, idUA, 0, kind, kind};
    const QString received = QStringLiteral("У07.03"), paid = QStringLiteral("У07.01"), vat = QStringLiteral("НДС");
    Entry(TSide{}, Side(received, analytics), Round2(total - outside), QStringLiteral("Закрытие счетов ТЗР"), args);
    if (Round2(outside) == 0)
        return;
    // Negative debits and not credits. A credit of У07.01 or У07.03 would be read by action 3 as a
    // new payment or write-off.
    Entry(Side(paid, analytics), TSide{}, -outside, QStringLiteral("Корректировка задолженности ТЗР"), args);
    Entry(Side(received, analytics), TSide{}, -outside, QStringLiteral("Корректировка остатков ТЗР"), args);
    // The input VAT of the part outside production, in the proportion of the VAT to what is
    // received and not yet matched for the counterparty and contract (payments, receipts and VAT
    // carry no kind of accounting).
    auto closing = [&](const QString& code) { return Totals->ValueByIndicator(QStringLiteral("СКД"), {code}, analytics, false, idUA, QString()); };
    const double most = std::max(std::max(closing(paid), 0.0), closing(received));
    // With 100 outside, VAT of 50 and 500 as the larger of the two balances the share is 10. If
    // neither balance is above zero there is no proportion to go by, and the VAT is left alone.
    const double share = most <= 0 ? 0 : Round2(outside * closing(vat) / most);
    if (share == 0)
        return;
    Entry(Side(vat, analytics), TSide{}, -share, QStringLiteral("Корректировка входного НДС ТЗР"), args);
    if (storno)
        Entry(Side(QStringLiteral("У02.02")), TSide{}, -share, QStringLiteral("Сторнирован входящий НДС"), args);
}

// ---- step 7: fixed and intangible assets -----------------------------------------------------

namespace uMonthCloseUSN {

// A payment for an asset on У07.02.
struct TAssetPayment
{
    QDate Date;
    double Sum = 0;
    int Document = 0, IdUA = 0;
};

// Supplier, supplier contract, asset.
using TAssetKey = std::tuple<int, int, int>;

}  // namespace uMonthCloseUSN

struct TMonthCloseUSN::TAssetCard
{
    TAssetKey Key;
    QDate Service;          // put into service
    double TaxCost = 0;     // cost in tax accounting (_SUMNUBS_)
    double Residual = 0;    // residual value at the transition (_SUMNUOS_)
    int Life = 0;           // useful life in months of the item
};

// The state of one run of the step.
struct TMonthCloseUSN::TAssetRun
{
    // By supplier, contract and asset, each list sorted by date before use; ProcessAssetPayments
    // depends on that order.
    std::map<TAssetKey, std::vector<TAssetPayment>> Payments;
    // Recognised this year by account, asset and paying document.
    std::map<std::tuple<int, int, int>, double> Recognised;
    int TransitionYear = 0;
    // Row goes on counting over all assets, so each entry of the run gets its own number.
    // Department is the one the next share is written for.
    int Row = 0, Department = 0;
    // Running sums of one asset: what was paid and how much of the residual value this has brought
    // in. They pass from the payments before the transition to those after it and are set to zero
    // for the next asset.
    double Paid = 0, Attributed = 0;
};

int TMonthCloseUSN::QuarterCount(bool toYearEnd, const QDate& x, const QDate& closingEnd)
{
    // Counts quarters from the one `x` falls in, either to the end of the year or to the quarter
    // being closed, both included. For 15 May and a close on 30 September these are 5 - 2 = 3 and
    // 3 - 2 + 1 = 2.
    const int closing = (closingEnd.month() - 1) / 3 + 1, own = (x.month() - 1) / 3 + 1;
    // A date in an earlier year counts from the first quarter, so the whole year is open: 4 to the
    // year's end, or the number of the closing quarter.
    if (x.year() < closingEnd.year())
        return toYearEnd ? 4 : closing;
    // Later than the close, so nothing is due yet. Callers divide by this number and must leave on
    // 0 first.
    if (x > closingEnd)
        return 0;
    // Before 2006 a payment in the last month of a quarter counted from the next one.
    if (x.month() % 3 == 0 && x < QDate(2006, 1, 1))
        return toYearEnd ? 4 - own : closing - own;
    return toYearEnd ? 5 - own : closing - own + 1;
}

// Gives the percentage of the residual value for the whole year; RecognizeAssetShare spreads it
// over the quarters. A useful life that is not filled in gives 0, and thus no expense.
int TMonthCloseUSN::YearPercent(int life, int year, int transitionYear)
{
    if (life <= 0)
        return 0;
    if (life <= 36)
        return year == transitionYear ? 100 : 10;
    if (life > 180)
        return 10;
    // For lives from 37 to 180 months. An asset of 60 months with a transition in 2022 gets 50 %
    // in 2022, 30 % in 2023 and 20 % in 2024.
    const int since = year - transitionYear;
    return since == 0 ? 50 : since == 1 ? 30 : since == 2 ? 20 : 10;
}

void TMonthCloseUSN::ProcessAssetPayments(TAssetRun& run, const TAssetCard& card, const QDate& lower, const QDate& upper,
                                          const QString& account, int mode)
{
    // Mode 1 spreads each payment evenly over the quarters left in the year. Mode 2 takes the
    // payments before the transition as one sum, and mode 3 the later ones one by one, both by the
    // residual value. Mode 3 goes on from the running sums of mode 2, so it has to be called after
    // it.
    run.Department = 0;
    const auto found = run.Payments.find(card.Key);
    if (found == run.Payments.end())
        return;
    const int item = std::get<2>(card.Key);
    run.Department = found->second.front().IdUA;
    const TAssetPayment* last = nullptr;
    for (const TAssetPayment& p : found->second) {
        // Both limits are included, and an invalid lower one means from the first payment.
        if (Round2(p.Sum) == 0 || (lower.isValid() && p.Date < lower) || p.Date > upper)
            continue;
        // An expense needs the asset both paid for and in service, so the later of the two dates
        // starts the count.
        const QDate from = std::max(card.Service, p.Date);
        if (mode == 1) {
            // A payment of 120000 made in February for an asset put into service in April has
            // three quarters, 40000 each, and every quarterly close of that year writes one of
            // them.
            const int n = QuarterCount(true, from, Totals->PeriodEnd);
            // The payments are in order of date, so the later ones would have no quarters either
            // and the loop can end.
            if (n == 0)
                break;
            ++run.Row;
            Entry(Side(account, {item}), TSide{}, p.Sum / n, QStringLiteral("Списана часть стоимости ОС"),
                  TEntryArgs{false, 0, p.IdUA, run.Row, QStringLiteral("ПН"), QStringLiteral("ПН")});
        } else if (mode == 2) {
            run.Paid += p.Sum;
            last = &p;
        } else {
            run.Department = p.IdUA;
            run.Paid += p.Sum;
            // The share is the growth of a running total, so rounding does not add up. At a cost
            // of 1000000 and a residual value of 600000, 400000 paid earlier stands for 240000; a
            // further 300000 raises the total to 420000 and gives 180000. The cost is checked
            // against zero in cmdAction6Execute before modes 2 and 3.
            double share = run.Paid / card.TaxCost * card.Residual - run.Attributed;
            run.Attributed += share;
            // Paid beyond the residual value: the rest of it, and no more.
            const bool beyond = Round2(run.Attributed - card.Residual) > 0;
            if (beyond)
                share -= run.Attributed - card.Residual;
            RecognizeAssetShare(run, card, p.Document, account, from, share);
            if (beyond)
                break;
        }
    }
    if (mode == 2 && last) {
        // All that was paid before the transition is recognised as one share under the document
        // and date of the last such payment, which gives it a single key in Recognised.
        run.Attributed = run.Paid / card.TaxCost * card.Residual;
        RecognizeAssetShare(run, card, last->Document, account, std::max(card.Service, last->Date), run.Attributed);
    }
}

void TMonthCloseUSN::RecognizeAssetShare(TAssetRun& run, const TAssetCard& card, int document, const QString& account,
                                         const QDate& date, double amount)
{
    // Works from the start of the year and takes off what is already recognised, so a quarter that
    // was missed is made up by the next close.
    const int n = QuarterCount(true, date, Totals->PeriodEnd);
    if (n == 0)
        return;
    const int percent = YearPercent(card.Life, Totals->PeriodEnd.year(), run.TransitionYear);
    const int elapsed = QuarterCount(false, date, Totals->PeriodEnd);
    const int item = std::get<2>(card.Key);
    // Looked up by account, asset and paying document. The entry below names the same document as
    // its parent, and later closes find it by that; without it they would recognise the sum again.
    const auto done = run.Recognised.find({AccountId(account), item, document});
    const double share =
        std::max(elapsed * amount * (double(percent) / n) / 100 - (done == run.Recognised.end() ? 0.0 : done->second), 0.0);
    if (Round2(share) == 0)
        return;
    ++run.Row;
    Entry(Side(account, {item}), TSide{}, share, QStringLiteral("Признан расход на приобретение ОС"),
          TEntryArgs{false, document, run.Department, run.Row, QStringLiteral("ПН"), QStringLiteral("ПН")});
}

void TMonthCloseUSN::cmdAction6Execute()
{
    const QDate end = Totals->PeriodEnd;
    // Expenses on assets are recognised on the last month of a quarter only; in the other months
    // the step ends without a message.
    if (Option("_USNTYPE_") != QLatin1String("1") || end.month() % 3 != 0)
        return;
    const QDate transition = TransitionDate(QStringLiteral("расходы на приобретение ОС и НМА не признаны"));
    if (!transition.isValid())
        return;
    const QString payments = QStringLiteral("У07.02"), fixed = QStringLiteral("У02.01"), intangible = QStringLiteral("У02.04");
    // The accounts are checked together before any work, so that a missing one stops the step and
    // not just some of its entries.
    for (const QString& code : {payments, fixed, intangible, QStringLiteral("У02.02")})
        if (AccountId(code) == 0) {
            ReportMissingAccount(code);
            return;
        }
    TAssetRun run;
    run.TransitionYear = transition.year();
    // The entries of the legal entity's posted documents on an account's debit, from a date (none:
    // from the first) to the month's end; dates and ids go to the database as typed values.
    auto entries = [&](const QString& code, const QDate& from, const std::function<void(TDnDataSet&)>& row) {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
        if (!set.IsReady)
            throw EDnError(QStringLiteral("Журнал проводок не открывается."));
        set.FieldList = QStringLiteral("ID_,DOCDATE_,SUM_,CONNECT_,IDUA_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDDOCPRNT_");
        set.AddCondition(QString(), true);
        set.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(LegalEntityId));
        if (from.isValid())
            set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(from), QStringLiteral(">="));
        set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
        set.AddFieldCondition(QStringLiteral("_IDACCDT_"), cds::Value(AccountId(code)));
        set.AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        if (!set.Open())
            throw EDnError(QStringLiteral("Журнал проводок не открывается."));
        EachRow(set, [&] { row(set); });
    };
    entries(payments, QDate(), [&](TDnDataSet& e) {
        // Brackets on the map make an empty list for a new key, so the first payment needs no
        // special case.
        run.Payments[{IdValue(e, QStringLiteral("_IDANL1DT_")), IdValue(e, QStringLiteral("_IDANL2DT_")),
                      IdValue(e, QStringLiteral("_IDANL3DT_"))}]
            .push_back(TAssetPayment{DateValue(e, QStringLiteral("_DOCDATE_")), NumberValue(e, QStringLiteral("_SUM_")),
                                     IdValue(e, QStringLiteral("_CONNECT_")), IdValue(e, QStringLiteral("_IDUA_"))});
    });
    if (run.Payments.empty())
        return;
    // Payments must be in order of date: mode 1 stops at the first one that is too late, and modes
    // 2 and 3 build running sums.
    for (auto& [key, list] : run.Payments)
        std::stable_sort(list.begin(), list.end(), [](const TAssetPayment& a, const TAssetPayment& b) { return a.Date < b.Date; });
    // What this year's closes recognised, by the paying document each entry names; the entries of
    // this document itself (filled again after posting) are not counted.
    const QDate yearStart(end.year(), 1, 1);
    // 0 without a document, and then no entry is left out. Counting the document's own earlier
    // entries would make a second filling come out at zero.
    const int self = Document ? Document->ConnectId : 0;
    for (const QString& code : {fixed, intangible})
        entries(code, yearStart, [&](TDnDataSet& e) {
            if (self != 0 && IdValue(e, QStringLiteral("_CONNECT_")) == self)
                return;
            run.Recognised[{AccountId(code), IdValue(e, QStringLiteral("_IDANL1DT_")), IdValue(e, QStringLiteral("_IDDOCPRNT_"))}] +=
                NumberValue(e, QStringLiteral("_SUM_"));
        });
    // The items of the assets: their write-off method in tax accounting and useful life.
    QHash<int, std::pair<QString, int>> items;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        set.FieldList = QStringLiteral("ID_,NAMSPOSOB_,SROKPI_");
        if (!set.IsReady || !set.Open())
            throw EDnError(QStringLiteral("Справочник основных средств не открывается."));
        EachRow(set, [&] {
            items.insert(IdValue(set, QStringLiteral("_ID_")),
                         {DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_NAMSPOSOB_"))).trimmed(),
                          set.GetFieldValue(QStringLiteral("_SROKPI_")).toInt()});
        });
    }
    TAssetRegister assets(LegalEntityId);
    TRegister& reg = assets.Reg;
    TDnDataSet* cards = reg.MainDataSet;
    // The month is 3, 6, 9 or 12 here, as checked at the top, so month - 2 is the first of the
    // quarter: June gives 1 April.
    const QDate quarterStart(end.year(), end.month() - 2, 1);
    auto tell = [&](const QString& name, const QString& why) {
        Report(QStringLiteral("%1, шаг \"%2\": основное средство \"%3\": %4, расходы по нему не признаны.").arg(Caption, CurrentStep(), name, why));
    };
    EachRow(*cards, [&] {
        if (RefFlagOf(cards->GetFieldValue(QStringLiteral("_ISPARTIAL_"))) || IdValue(*cards, QStringLiteral("_IDURL_")) != LegalEntityId)
            return;
        const QString name = DataLayer::ValueText(cards->GetFieldValue(QStringLiteral("_SHOTDESCR_"))).trimmed();
        const auto item = items.constFind(IdValue(*cards, QStringLiteral("_IDNOM_")));
        if (item == items.constEnd()) {
            tell(name, QStringLiteral("нет в справочнике основных средств"));
            return;
        }
        const QString method = item->first;
        // No write-off method in tax accounting means that the asset takes no part; this is passed
        // over without a message.
        if (method.isEmpty() || method == QLatin1String("0"))
            return;
        // Puts the card in its state at the month's end. The supplier, date of service, values and
        // account read below depend on it.
        reg.RestoreCardState(end, QString(), true);
        TAssetCard card;
        card.Key = {IdValue(*cards, QStringLiteral("_IDKAGIN_")), IdValue(*cards, QStringLiteral("_IDDOGIN_")), item.key()};
        card.Service = DateValue(*cards, QStringLiteral("_DOCDATE1_"));
        card.TaxCost = NumberValue(*cards, QStringLiteral("_SUMNUBS_"));
        card.Residual = NumberValue(*cards, QStringLiteral("_SUMNUOS_"));
        card.Life = item->second;
        // Not in service by the end of the period: no expense yet, and no reason to trouble the
        // user.
        if (!card.Service.isValid() || card.Service > end)
            return;
        if (std::get<0>(card.Key) == 0 || std::get<1>(card.Key) == 0) {
            tell(name, QStringLiteral("не указан поставщик или договор"));
            return;
        }
        if (method == QLatin1String("3")) {
            // Written off like materials: what is paid in the quarter (and before it, when the
            // item was put into service in it).
            const auto found = run.Payments.find(card.Key);
            if (found == run.Payments.end())
                return;
            // At the close of June an asset in service since 10 March counts the payments from 1
            // April, as the earlier ones belonged to earlier closes. One put into service on 5 May
            // counts all payments up to 30 June, those of January included.
            const QDate from = card.Service < quarterStart ? quarterStart : QDate();
            double paid = 0;
            for (const TAssetPayment& p : found->second)
                if ((!from.isValid() || p.Date >= from) && p.Date <= end)
                    paid += p.Sum;
            if (Round2(paid) == 0)
                return;
            ++run.Row;
            // Goes straight and whole to У02.02, without the spreading over quarters that the
            // other methods have.
            Entry(Side(QStringLiteral("У02.02")), TSide{}, paid, QStringLiteral("Признан расход по МПЗ"),
                  TEntryArgs{false, 0, found->second.front().IdUA, run.Row, QStringLiteral("ПН"), QStringLiteral("ПН")});
            return;
        }
        // Trimmed because balance accounts carry a leading blank in their code; the test for "01"
        // below would otherwise fail and the asset would go to У02.04.
        const QString code = AccountCodeById(IdValue(*cards, QStringLiteral("_IDACC_"))).trimmed();
        if (code.isEmpty()) {
            tell(name, QStringLiteral("не указан счет учета"));
            return;
        }
        const QString account = code.startsWith(QStringLiteral("01")) ? fixed : intangible;
        const QDate acquired = DateValue(*cards, QStringLiteral("_DOCDATE0_"));
        if (acquired.isValid() && acquired < transition) {
            // Both values are needed for the proportion, and the cost is its divisor, so an asset
            // without them is reported and not worked out.
            if (Round2(card.TaxCost) == 0 || Round2(card.Residual) == 0) {
                tell(name, QStringLiteral("приобретено до перехода на УСН, а стоимость или остаточная стоимость в налоговом учете не указана"));
                return;
            }
            // Cleared for each asset, then carried from the first call to the second. The first
            // ends on the day before the transition and the second begins on the day itself, so no
            // payment is counted twice.
            run.Paid = run.Attributed = 0;
            ProcessAssetPayments(run, card, QDate(), transition.addDays(-1), account, 2);
            ProcessAssetPayments(run, card, transition, end, account, 3);
        } else {
            // For an asset in service before this year only this year's payments count, since
            // earlier ones were spread over their own year. For one put into service this year all
            // payments count, whenever they were made.
            ProcessAssetPayments(run, card, card.Service < yearStart ? yearStart : QDate(), end, account, 1);
        }
    });
}
