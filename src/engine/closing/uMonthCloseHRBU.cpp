// The month close on the general tax regime: its step list and the accounting steps.

#include "engine/closing/uMonthCloseHRBU.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseTaxSteps.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace uMonthCloseHRBU {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The position in this list is a step's identity. The constructor pairs the first four captions
// with cmdAction1Execute to cmdAction4Execute and hands the rest to FTax by number, while
// TakeStepOptions tests positions 0 and 4. Inserting or moving a caption means changing both
// places.
const char* const kSteps[] = {
    "БУ Закрытие счета 97",
    "БУ Закрытие счета 90",
    "БУ Закрытие счета 91",
    "БУ Реформация баланса",
    "НУ Закрытие счета Н97",
    "НУ Распределение расходов по видам деятельности (не ЕНВД/ЕНВД)",
    "НУ Нормирование расходов на рекламу",
    "НУ Нормирование расходов на добровольное страхование",
    "НУ Нормирование представительских расходов",
    "НУ Закрытие счетов косвенных расходов",
    "НУ Закрытие счета Н90",
    "НУ Закрытие счета Н91",
    "НУ Списание убытков прошлых лет",
    "НУ Реформация баланса",
    "ПБУ 18/02 Постоянные налоговые активы и обязательства",
    "ПБУ 18/02 Отложенные налоговые активы и обязательства",
    "ПБУ 18/02 Расчет налога на прибыль",
};

// The leading space is part of the code, and LoadAccounts uses the same string as the key in
// FAccounts. The steps must therefore spell a code exactly as here, space included.
const char* const kAccountCodes[] = {
    " 09",      " 77",      " 68.04.2", " 84.01",   " 84.02",   " 90.01.1", " 90.01.2", " 90.09",  " 91.01",
    " 91.09",   " 97.21",   " 99.01.1", " 99.01.2", " 99.02.1", " 99.02.2", " 99.02.3", "Н01.МЦ",  "Н10.МЦ",
    "Н20.01",   "Н20.02",   "Н23.01",   "Н23.02",   "Н25.01",   "Н25.02",   "Н26.01",   "Н26.02",  "Н44.01",
    "Н44.02",   "Н90.07",   "Н90.08",   "Н90.09",   "Н91.09",   "Н97.21",   "Н99.01",   "НЕН",
};

// One calculated row of the working totals, as the steps read it.
struct TTotalsRow
{
    qint64 Id = 0;
    int Account = 0;
    QList<int> Analytics;   // analytics 1..3
    // Both sides are kept, not their difference: the passes over 90 and 91 read one side each,
    // those over 99 net the two.
    TMoney ClosingDebit = 0, ClosingCredit = 0;
};

// The amount rows of the set (its filter applied) whose account is one of `accounts`, by ID_.
std::vector<TTotalsRow> RowsOf(cds::ClientDataSet* rows, const QSet<int>& accounts)
{
    // The rows are copied out, so a caller can write entries while going through them without
    // depending on the cursor of the set.
    std::vector<TTotalsRow> result;
    TRegisterFields f;
    // A null or closed set, or one whose fields cannot be bound, gives an empty list, and the
    // calling step simply writes nothing for it.
    if (!rows || !rows->Active() || !f.Bind(rows))
        return result;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // An id of 0 in `accounts` would match rows that carry no account, so callers keep 0 out
        // of the set they pass.
        if (Text(f.Type) != QStringLiteral("С") || !accounts.contains(Int(f.IdAcc)))
            continue;
        TTotalsRow r;
        r.Id = Int(f.Id);
        r.Account = Int(f.IdAcc);
        r.Analytics = {Int(f.IdAnl[0]), Int(f.IdAnl[1]), Int(f.IdAnl[2])};
        r.ClosingDebit = Money(f.RSaldoEDt);
        r.ClosingCredit = Money(f.RSaldoECt);
        result.push_back(r);
    }
    // Sorting by Id makes the order of the entries independent of the order in which the set shows
    // its rows.
    std::stable_sort(result.begin(), result.end(), [](const TTotalsRow& a, const TTotalsRow& b) { return a.Id < b.Id; });
    return result;
}

}  // namespace uMonthCloseHRBU

using namespace uMonthCloseHRBU;

TMonthCloseHRBU::TMonthCloseHRBU(QObject* owner)
    : TCustomMonthClose(owner, QStringLiteral("ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ"), QStringLiteral("MCHRBU"), QStringLiteral("Закрытие месяца"))
{
    // A negative factor means "not calculated yet". Step 3 replaces it the first time it meets
    // items common to both activities.
    EnvdFactor = -1.0;
    // Must come before the loop below, which asks FTax for the handlers of the later steps.
    FTax = std::make_unique<TMonthCloseTaxSteps>(*this);
    const QStringList captions = StepCaptions();
    const std::function<void()> handlers[] = {[this] { cmdAction1Execute(); }, [this] { cmdAction2Execute(); },
                                              [this] { cmdAction3Execute(); }, [this] { cmdAction4Execute(); }};
    // Captions count from 0 and the tax handlers from 1: the fifth caption, at i = 4, gets
    // Handler(5).
    for (int i = 0; i < captions.size(); ++i)
        AddStep(captions.at(i), i < 4 ? handlers[i] : FTax->Handler(i + 1));
}

TMonthCloseHRBU::~TMonthCloseHRBU() = default;

QStringList TMonthCloseHRBU::StepCaptions()
{
    QStringList captions;
    for (const char* c : kSteps)
        captions << QString::fromUtf8(c);
    return captions;
}

// Rebuilds the code-to-id map from empty. An id of 0 stands for an account that was not found;
// Entry reports it and the steps test for it.
void TMonthCloseHRBU::LoadAccounts()
{
    FAccounts.clear();
    for (const char* c : kAccountCodes) {
        const QString code = QString::fromUtf8(c);
        FAccounts.insert(code, AccountIdByCode(code));
    }
    LookUpAccounts(FAccounts, {" 84", " 90", " 91", " 99", " 90.02.1", " 90.02.2", " 90.03", " 90.04", " 90.05", " 90.07.1",
                               " 90.07.2", " 90.08.1", " 90.08.2"});
    for (const QString& code : TMonthCloseTaxSteps::AccountCodes())
        FAccounts.insert(code, AccountIdByCode(code));
}

// `chosen` holds zero-based positions in kSteps. The tax half of 97 needs both its own step chosen
// and tax accounting kept; cmdAction1Execute then does both halves, guided by these two flags.
void TMonthCloseHRBU::TakeStepOptions(const QList<int>& chosen)
{
    CloseBu97 = chosen.contains(0);
    CloseNu97 = chosen.contains(4) && FTax->TaxAccountingKept();
    FTax->TakeStepOptions(chosen);
}

// Keeps the code beside the id so that Entry can name the account when the id turns out to be 0.
TMonthCloseHRBU::TSide TMonthCloseHRBU::Side(const QString& code, const QList<int>& analytics) const
{
    return TSide{AccountId(code), code, analytics};
}

// For an account id already read from a row or a reference. There is no code to report, so the
// caller must make sure the account is not 0.
TMonthCloseHRBU::TSide TMonthCloseHRBU::RowSide(int account, const QList<int>& analytics)
{
    return TSide{account, QString(), analytics};
}

// Returns true only when the entry was handed to AddEntry. A negative sum is not stopped or turned
// round here: callers that net two amounts swap the sides and pass the sum as positive.
bool TMonthCloseHRBU::Entry(const TSide& debit, const TSide& credit, double sum, const QString& text, bool apply,
                            const QString& kindDebit, const QString& kindCredit)
{
    // A sum that rounds to zero at two decimals, such as 0.004, makes no entry and reports no
    // missing account.
    if (RoundByFactor(100, sum) == 0)
        return false;
    // Both sides are checked before giving up, so one run names both missing accounts.
    bool complete = true;
    for (const TSide* side : {&debit, &credit})
        if (side->Account == 0) {
            ReportMissingAccount(side->Code);
            complete = false;
        }
    if (!complete)
        return false;
    // Each side goes as one list with the account first and its analytics after it.
    AddEntry(QList<int>{debit.Account} + debit.Analytics, QList<int>{credit.Account} + credit.Analytics, sum, text, apply,
             0, 0, 0, kindDebit, kindCredit);
    return true;
}

// Finds the item by its kind, trimmed, going through the whole reference: if several items share
// the kind, the last one read is used. Returns 0 after reporting when there is none or the
// reference does not open.
int TMonthCloseHRBU::ProfitItem(const QString& kind)
{
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
    int id = 0;
    if (items.IsReady && items.Open())
        for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
            if (DataLayer::ValueText(items.GetFieldValue(QStringLiteral("_KIND_"))).trimmed() == kind)
                id = RefIdOf(items.GetFieldValue(QStringLiteral("_ID_")));
    if (id == 0)
        Report(QStringLiteral("%1, шаг \"%2\": в справочнике прибылей и убытков нет статьи вида %3, проводки по ней не сформированы.")
                   .arg(Caption, CurrentStep(), kind));
    return id;
}

void TMonthCloseHRBU::CloseResult(double result, const QString& from, const QString& to99, int item,
                                  const QString& profitText, const QString& lossText)
{
    // An item of 0 has already been reported by ProfitItem, so nothing more is said here.
    if (RoundByFactor(100, result) == 0 || item == 0)
        return;
    // The sign chooses the sides. A result of 1500 debits `from` and credits 99 with 1500; a
    // result of -1500 debits 99 and credits `from`, again with 1500.
    if (result > 0)
        Entry(Side(from), Side(to99, {item}), result, profitText);
    else
        Entry(Side(to99, {item}), Side(from), -result, lossText);
}

// ---- step 1: deferred expenses ------------------------------------------------------------

void TMonthCloseHRBU::cmdAction1Execute()
{
    if (!CloseBu97 && !CloseNu97)
        return;
    const QString text = QStringLiteral("РПБ с %1 по %2").arg(FormatShortDate(Totals->PeriodStart), FormatShortDate(Totals->PeriodEnd));
    // The accounting half on 97.21, the tax half on Н97.21, each with its own kind of accounting.
    const QString code97 = QStringLiteral(" 97.21"), codeN97 = QStringLiteral("Н97.21");
    QStringList codes;
    if (CloseBu97)
        codes << code97;
    if (CloseNu97)
        codes << codeN97;
    // Rolls the totals up by account and first analytic, which is the deferred expense, and leaves
    // them in Totals->CurrentResult for the reading below.
    if (Totals->GroupTotals(codes, {QStringLiteral("IDACC"), QStringLiteral("IDANL1")}) == 0)
        return;
    struct TBalance
    {
        int Account = 0;
        int Element = 0;
        QString Kind;
        TMoney Debit = 0;
    };
    // The balances are taken out of the rolled-up set first, so the entries written later do not
    // depend on it.
    std::vector<TBalance> balances;
    {
        cds::ClientDataSet* rolled = Totals->CurrentResult->ctClientDataSet1;
        TRegisterFields f;
        if (!f.Bind(rolled))
            return;
        for (rolled->First(); !rolled->Eof(); rolled->Next()) {
            const int account = Int(f.IdAcc);
            // Only a debit balance is still to be written off; an expense with none left is passed
            // over.
            if ((account == AccountId(code97) || account == AccountId(codeN97)) && Money(f.RSaldoEDt) > 0)
                balances.push_back({account, Int(f.IdAnl[0]), Text(f.VidUch), Money(f.RSaldoEDt)});
        }
    }
    if (balances.empty())
        return;
    const QHash<int, TDeferredExpense> expenses = DeferredExpenses();
    for (const TBalance& b : balances) {
        const auto found = expenses.constFind(b.Element);
        // A balance whose element is not among the deferred expenses is left as it stands, without
        // a message.
        if (found == expenses.constEnd())
            continue;
        const TDeferredExpense& e = found.value();
        const TMoney share = MoneyOf(MonthShare(e.Kind, e.From, e.To, e.Sum));
        if (share == 0)
            continue;
        // The write-off never exceeds what is left: with a monthly share of 1000 and a balance of
        // 700, 700 is written and the account closes at zero instead of going into credit.
        const TMoney amount = std::min(share, b.Debit);
        const bool tax = b.Account == AccountId(codeN97);
        const int account = tax ? e.TaxAccount : e.Account;
        // Checked here because RowSide carries no code: this message can name the expense, which
        // Entry could not.
        if (account == 0) {
            Report(QStringLiteral("%1, шаг \"%2\": у расхода будущих периодов \"%3\" не указан счет списания %4, проводка не сформирована.")
                       .arg(Caption, CurrentStep(), e.Name, tax ? QStringLiteral("в налоговом учете") : QStringLiteral("в бухгалтерском учете")));
            continue;
        }
        if (tax) {
            // The kind of accounting of the debit side is found from the account followed by its
            // analytics, the same form Entry builds; the credit side keeps the kind of the balance
            // it writes off.
            const QList<int> debit = QList<int>{account} + e.TaxAnalytics;
            Entry(RowSide(account, e.TaxAnalytics), Side(codeN97, {b.Element}), MoneyToDouble(amount), text, true,
                  FTax->AccountingKind(debit), b.Kind);
        } else {
            Entry(RowSide(account, e.Analytics), Side(code97, {b.Element}), MoneyToDouble(amount), text);
        }
    }
}

// ---- step 2: sales -----------------------------------------------------------------------

void TMonthCloseHRBU::cmdAction2Execute()
{
    // The sub-accounts of 90 gather the whole year until the reformation: the month's result is
    // what the month moved on them (their balances would close the earlier months' results again).
    auto value = [this](const QString& indicator, const QStringList& codes) {
        return Totals->ValueByIndicator(indicator, codes, {}, false, 0, QString());
    };
    const QString netCredit = QStringLiteral("ОБКТ-ОБ"), netDebit = QStringLiteral("ОБДТ-ОБ");
    // Sales outside the imputed-income tax: the net credit of revenue less the net debit of the
    // rest. With revenue of 1200, 200 on 90.03 and 700 on 90.02.1, the result is a profit of 300.
    const double d1 = value(netCredit, {QStringLiteral(" 90.01.1")})
                      - value(netDebit, {QStringLiteral(" 90.02.1"), QStringLiteral(" 90.03"), QStringLiteral(" 90.04"),
                                         QStringLiteral(" 90.05"), QStringLiteral(" 90.07.1"), QStringLiteral(" 90.08.1")});
    // The same for sales under the imputed-income tax, from the sub-accounts ending in .2.
    const double d2 = value(netCredit, {QStringLiteral(" 90.01.2")})
                      - value(netDebit, {QStringLiteral(" 90.02.2"), QStringLiteral(" 90.07.2"), QStringLiteral(" 90.08.2")});
    CloseBothActivities(d1, d2, QStringLiteral(" 90.09"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
}

// ---- step 3: other income and expenses ---------------------------------------------------

void TMonthCloseHRBU::cmdAction3Execute()
{
    // Grouped by the item alone, so the movements of one item on the three sub-accounts come
    // together before its type is looked up.
    if (Totals->GroupTotals({QStringLiteral(" 91.01"), QStringLiteral(" 91.02"), QStringLiteral(" 91.03")},
                            {QStringLiteral("IDANL1")})
        == 0)
        return;
    // The type of each item: 1 under the imputed-income tax, 2 common to both activities, any
    // other (0, or none given) outside it.
    QHash<int, int> typeOf;
    {
        TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"));
        if (items.IsReady && items.Open()) {
            cds::ClientDataSet* c = items.ctClientDataSet1;
            cds::Field* id = c->FindField(QStringLiteral("ID_"));
            cds::Field* type = c->FindField(QStringLiteral("ENVDTYPE_"));
            for (c->First(); !c->Eof(); c->Next()) {
                const int t = Text(type).toInt();
                // Every other type becomes 0, since the value is used below as an index into an
                // array of three.
                typeOf.insert(Int(id), t == 1 || t == 2 ? t : 0);
            }
        }
    }
    // The month's net movement of each item, as in step 2.
    TMoney c[3] = {0, 0, 0};
    {
        cds::ClientDataSet* rolled = Totals->CurrentResult->ctClientDataSet1;
        TRegisterFields f;
        if (!f.Bind(rolled))
            return;
        for (rolled->First(); !rolled->Eof(); rolled->Next())
            c[typeOf.value(Int(f.IdAnl[0]), 0)] += Money(f.ROborotCt) - Money(f.ROborotDt);
    }
    double c0 = MoneyToDouble(c[0]), c1 = MoneyToDouble(c[1]);
    const double c2 = MoneyToDouble(c[2]);
    if (c[2] != 0) {
        // Calculated only when there is something to share out, then kept for later use. Without
        // the imputed-income activity the factor is 0 and the whole common amount goes outside it.
        if (EnvdFactor < 0)
            EnvdFactor = IsEnvd ? CalcEnvdFactor(Totals, 0) : 0;
        // Thrown before the step has written any entry.
        if (EnvdFactor > 1)
            throw EDnError(QStringLiteral("Коэффициент распределения расходов по ЕНВД должен быть от 0 до 1, а указан %1.")
                               .arg(EnvdFactor));
        // The second part is the remainder, not a product of its own, so the parts add up to the
        // whole. With 100.01 and a factor of 0.3, 30.00 goes under the tax and 70.01 outside it.
        const double e = RoundByFactor(100, c2 * EnvdFactor);
        c1 += e;
        c0 += RoundByFactor(100, c2 - e);
    }
    CloseBothActivities(c0, c1, QStringLiteral(" 91.09"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
}

void TMonthCloseHRBU::CloseBothActivities(double outside, double under, const QString& from, const QString& itemKind)
{
    // Tested before ProfitItem, so a month with nothing to close does not report a missing item.
    if (RoundByFactor(100, outside) == 0 && RoundByFactor(100, under) == 0)
        return;
    const int item = ProfitItem(itemKind);
    CloseResult(outside, from, QStringLiteral(" 99.01.1"), item, QStringLiteral("Прибыль(деят., не обл. ЕНВД)"),
                QStringLiteral("Убыток(деят., не обл. ЕНВД)"));
    CloseResult(under, from, QStringLiteral(" 99.01.2"), item, QStringLiteral("Прибыль(деят., обл. ЕНВД)"),
                QStringLiteral("Убыток(деят., обл. ЕНВД)"));
}

// ---- step 4: balance reformation ---------------------------------------------------------

void TMonthCloseHRBU::cmdAction4Execute()
{
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    // Kept until the method returns, because every pass below walks this set, and RowsOf and
    // `under` see only the rows its filter lets through.
    TAllRowsShown all(rows);
    // The accounts of the rows that lie below a top account by the chart's parents (an account
    // that still takes entries may have sub-accounts of its own), less the ones named.
    auto under = [this, rows](const QString& group, const QStringList& except) {
        QSet<int> ids;
        const int top = AccountId(group);
        TRegisterFields f;
        // A top account that was not found gives an empty set, so its whole group is passed over.
        if (top == 0 || !f.Bind(rows))
            return ids;
        for (rows->First(); !rows->Eof(); rows->Next())
            if (Totals->Chart().IsUnder(Int(f.IdAcc), top))
                ids.insert(Int(f.IdAcc));
        for (const QString& code : except)
            ids.remove(AccountId(code));
        return ids;
    };
    auto only = [this](const QString& code) { return QSet<int>{AccountId(code)}; };

    // Sales and other income and expenses close to their balance accounts; nothing is applied.
    struct TPass
    {
        QString Balance, Group;
        // The revenue accounts close by their credit balance. Every other account of the group
        // closes by its debit balance, so an account must be on the right side of this division.
        QStringList RevenueCodes;
        QString Text;
    };
    const TPass passes[] = {
        {QStringLiteral(" 90.09"), QStringLiteral(" 90"), {QStringLiteral(" 90.01.1"), QStringLiteral(" 90.01.2")},
         QStringLiteral("Реформация баланса (Сч. 90)")},
        {QStringLiteral(" 91.09"), QStringLiteral(" 91"), {QStringLiteral(" 91.01")},
         QStringLiteral("Реформация баланса (Сч. 91)")},
    };
    for (const TPass& p : passes) {
        QSet<int> revenue;
        for (const QString& code : p.RevenueCodes)
            revenue.insert(AccountId(code));
        // A revenue code that was not found gave an id of 0, which would pick up rows without an
        // account.
        revenue.remove(0);
        for (const TTotalsRow& r : RowsOf(rows, revenue))
            Entry(RowSide(r.Account, r.Analytics), Side(p.Balance), MoneyToDouble(r.ClosingCredit), p.Text, false);
        // The balance account is excluded along with the revenue accounts, so it is not closed to
        // itself.
        for (const TTotalsRow& r : RowsOf(rows, under(p.Group, p.RevenueCodes + QStringList{p.Balance})))
            Entry(Side(p.Balance), RowSide(r.Account, r.Analytics), MoneyToDouble(r.ClosingDebit), p.Text, false);
    }

    // The other sub-accounts of 99 close to 99.01.1.
    const QString to1 = QStringLiteral(" 99.01.1"), to2 = QStringLiteral(" 99.01.2");
    const std::vector<TTotalsRow> others = RowsOf(rows, under(QStringLiteral(" 99"), {to1, to2}));
    // Looked up at the first row that needs it; -1 means not asked yet.
    int undefined = -1;
    for (const TTotalsRow& r : others) {
        // The sign again chooses the sides: a credit of 50 against a debit of 200 gives -150,
        // which debits 99.01.1 and credits the row's account with 150.
        const TMoney n = r.ClosingCredit - r.ClosingDebit;
        if (n == 0)
            continue;
        if (undefined < 0)
            undefined = UndefinedElementId(QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"), 2);
        const QString text = QStringLiteral("Реформация баланса (Сч. 99)");
        if (n > 0)
            Entry(RowSide(r.Account, r.Analytics), Side(to1, {undefined}), MoneyToDouble(n), text);
        else
            Entry(Side(to1, {undefined}), RowSide(r.Account, r.Analytics), MoneyToDouble(-n), text);
    }

    // The net result of each activity goes to retained earnings.
    const QString profit = QStringLiteral(" 84.01"), loss = QStringLiteral(" 84.02");
    const std::pair<QString, QString> results[] = {{to1, QStringLiteral("не обл. ЕНВД")}, {to2, QStringLiteral("обл. ЕНВД")}};
    for (const auto& [code, activity] : results) {
        // Without this test the set passed to RowsOf would hold 0 and match rows without an
        // account.
        if (AccountId(code) == 0)
            continue;
        // Read only now, after the other sub-accounts of 99 were closed to 99.01.1, so whatever
        // those entries have already changed in the rows is counted in the net result.
        for (const TTotalsRow& r : RowsOf(rows, only(code))) {
            // A credit remainder is a profit and goes to the credit of 84.01; a debit remainder is
            // a loss and goes to the debit of 84.02. Each row is closed with its own analytics,
            // and one that nets to zero gets no entry.
            const TMoney n = r.ClosingCredit - r.ClosingDebit;
            if (n > 0)
                Entry(RowSide(r.Account, r.Analytics), Side(profit), MoneyToDouble(n),
                      QStringLiteral("Чистая прибыль(деят., %1)").arg(activity));
            else if (n < 0)
                Entry(Side(loss), RowSide(r.Account, r.Analytics), MoneyToDouble(-n),
                      QStringLiteral("Чистый убыток(деят., %1)").arg(activity));
        }
    }
}
