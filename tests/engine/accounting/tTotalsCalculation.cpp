// The calculation of a period, the roll-ups and the report queries over one hand-made book.

#include "tTotalsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/references/uRefValues.h"
#include "shell/console/uFbStorage.h"

#include <QScopeGuard>

#include <algorithm>
#include <map>

using namespace tTotalsFixture;

namespace {

TMoney Mc(double v)
{
    return MoneyOf(v);
}

// Every account and analytics combination the calculation's branches need.
const QStringList& Book()
{
    static const QStringList book = {
        Entry("2023-12-10", "12:00:00", "50", "99", "3.00"),
        Entry("2023-12-20", "12:00:00", "50", "99", "7.00"),
        Entry("2024-01-05", "12:00:00", "99", "51", "1.00"),
        Entry("2024-01-06", "12:00:00", "60.01", "99", "2.00", "da1=7"),
        Entry("2024-01-20", "12:00:00", "50", "99", "100.00"),
        Entry("2024-02-05", "12:00:00", "50", "99", "200.00"),
        Entry("2024-02-07", "12:00:00", "50", "99", "4.00", "dkind=НУ"),
        Entry("2024-02-08", "12:00:00", "52", "51", "500.00", "cur=3 sumcur=50"),
        Entry("2024-03-05", "10:00:00", "50", "99", "10.00"),
        Entry("2024-03-10", "09:00:00", "50", "99", "20.00"),
        Entry("2024-03-10", "11:00:00", "50", "99", "40.00"),
        Entry("2024-03-15", "12:00:00", "99", "50", "5.00"),
        Entry("2024-03-25", "12:00:00", "50", "99", "80.00"),
        Entry("2024-04-02", "12:00:00", "50", "99", "1000.00"),
        Entry("2024-05-01", "12:00:00", "60.02", "99", "100.00", "da1=1"),
        Entry("2024-05-02", "12:00:00", "99", "60.02", "40.00", "ca1=2"),
        Entry("2024-05-03", "12:00:00", "50", "99", "9.00", "posted=0"),
    };
    return book;
}

// opening dt, opening ct, turnover dt, turnover ct, closing dt, closing ct of an account's rows.
std::array<TMoney, 6> Sums(TBookkeepingTotals& t, int account, const QString& type = QStringLiteral("С"))
{
    std::array<TMoney, 6> s{};
    cds::ClientDataSet* c = t.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!c->Active() || !f.Bind(c))
        return s;
    for (c->First(); !c->Eof(); c->Next()) {
        if (RefIdOf(f.IdAcc->AsValue()) != account || f.Type->AsValue().toString().trimmed() != type)
            continue;
        const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
        for (int i = 0; i < 6; ++i)
            s[i] += MoneyOf(cols[i]->AsValue());
    }
    return s;
}

class TotalsCalculation : public TTotalsSuite<false>
{
protected:
    static bool Posted;
    void SetUp() override
    {
        ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
        if (!Posted) {
            Db->Clear();
            TBookkeepingTotals poster;
            ASSERT_TRUE(Db->Post(Book(), poster, QStringLiteral("statements")));
            Posted = true;
        }
        Db->Host->StatusTexts.clear();
        Totals = std::make_unique<TBookkeepingTotals>();
        ASSERT_TRUE(Totals->Loaded);
        Totals->Quiet = true;
        Totals->LegalEntityId = 0;
    }
    void Period(const QDate& from, const QDate& to)
    {
        Totals->PeriodStart = from;
        Totals->PeriodEnd = to;
    }
};
bool TotalsCalculation::Posted = false;

}  // namespace

TEST_F(TotalsCalculation, PeriodsAreWholeMonthsPartialMonthsAndTimesAsTheRowsAndEntriesSay)
{
    struct TCase
    {
        const char* Name;
        QDate From, To;
        const char *StartTime, *EndTime;
        double Opening, Dt, Ct, Closing;
    } cases[] = {
        {"whole months", {2024, 2, 1}, {2024, 3, 31}, "", "", 110, 354, 5, 459},
        {"inside one month", {2024, 3, 10}, {2024, 3, 20}, "", "", 324, 60, 5, 379},
        {"start time: an entry at or before it is before the period", {2024, 3, 10}, {2024, 3, 20}, "10:00:00", "", 344, 40, 5, 379},
        {"no start: from the first of January, the start time ignored", {}, {2024, 3, 15}, "23:00:00", "", 10, 374, 5, 379},
        {"end time: later entries of the last day are after it", {2024, 3, 1}, {2024, 3, 10}, "", "10:00:00", 314, 30, 0, 344},
        {"over the year boundary", {2023, 12, 15}, {2024, 1, 15}, "", "", 3, 7, 0, 10},
        {"one whole month", {2024, 3, 1}, {2024, 3, 31}, "", "", 314, 150, 5, 459},
        {"whole year", {2024, 1, 1}, {2024, 12, 31}, "", "", 10, 1454, 5, 1459},
    };
    for (const TCase& c : cases) {
        Totals->ClearParams();
        Totals->LegalEntityId = 0;
        Period(c.From, c.To);
        Totals->StartTime = QString::fromLatin1(c.StartTime);
        Totals->EndTime = QString::fromLatin1(c.EndTime);
        Totals->SetAccountById(Acc50);
        Totals->CalculateTotals(false, false);
        const auto s = Sums(*Totals, Acc50);
        // Account 50 is active: every balance on the debit side.
        EXPECT_EQ(s[0], Mc(c.Opening)) << c.Name;
        EXPECT_EQ(s[1], 0) << c.Name;
        EXPECT_EQ(s[2], Mc(c.Dt)) << c.Name;
        EXPECT_EQ(s[3], Mc(c.Ct)) << c.Name;
        EXPECT_EQ(s[4], Mc(c.Closing)) << c.Name;
        EXPECT_EQ(s[5], 0) << c.Name;
    }
}

// The days and years of a calculation travel as typed values: once the statements of a calculation
// inside a month are prepared, one of other days of another year prepares none of its own, and
// sums what its own period holds.
TEST_F(TotalsCalculation, OtherDaysAndYearsAreSelectedThroughTheStatementsPreparedAlready)
{
    auto* storage = dynamic_cast<TFbDnStorage*>(DnDataContext()->Storage());
    ASSERT_TRUE(storage);
    auto calculate = [this](const QDate& from, const QDate& to) {
        Totals->ClearParams();
        Totals->LegalEntityId = 0;
        Period(from, to);
        Totals->SetAccountById(Acc50);
        Totals->CalculateTotals(false, false);
        return Sums(*Totals, Acc50);
    };
    calculate(QDate(2024, 3, 5), QDate(2024, 3, 12));
    const int prepared = storage->Statements().Preparations();
    const auto s = calculate(QDate(2023, 12, 3), QDate(2023, 12, 15));
    EXPECT_EQ(storage->Statements().Preparations(), prepared);
    EXPECT_EQ(s, (std::array<TMoney, 6>{0, 0, Mc(3), 0, Mc(3), 0}));
}

TEST_F(TotalsCalculation, BalancesTakeTheSidesOfTheAccountsActivity)
{
    Period({2024, 1, 1}, {2024, 2, 29});
    Totals->CalculateTotals(false, false);
    // Active 51 with credit balances (currencies 1 and 3): negative debit balances.
    EXPECT_EQ(Sums(*Totals, Acc51)[4], Mc(-501));
    EXPECT_EQ(Sums(*Totals, Acc51)[5], 0);
    // Passive 60.01 with a debit balance: a negative credit balance.
    EXPECT_EQ(Sums(*Totals, Acc6001)[4], 0);
    EXPECT_EQ(Sums(*Totals, Acc6001)[5], Mc(-2));
    // Both-sided 99 keeps the side of the sign.
    const auto s99 = Sums(*Totals, Acc99);
    EXPECT_EQ(s99[4], 0);
    EXPECT_EQ(s99[5], Mc(10 + 100 + 200 + 4 + 2 - 1));
}

TEST_F(TotalsCalculation, SelectionsByKindTypeGroupAndAnalyticsLists)
{
    // "--": the tax kinds only.
    Period({2024, 2, 1}, {2024, 3, 31});
    Totals->AccountingKind = QStringLiteral("--");
    Totals->SetAccountById(Acc50);
    Totals->CalculateTotals(false, false);
    EXPECT_EQ(Totals->MainDataSet->RecordCount(), 1);
    EXPECT_EQ(Sums(*Totals, Acc50)[2], Mc(4));

    // Type "В" with a currency: the amount and currency rows of that currency, both sums filled.
    Totals->ClearParams();
    Totals->LegalEntityId = 0;
    Period({2024, 1, 1}, {2024, 12, 31});
    Totals->TotalsType = QStringLiteral("В");
    Totals->CurrencyId = 3;
    Totals->SetAccountById(Acc52);
    Totals->CalculateTotals(true, false);
    EXPECT_EQ(Totals->MainDataSet->RecordCount(), 2);
    EXPECT_EQ(Totals->SumTurnDt, 500.0);
    EXPECT_EQ(Totals->CurTurnDt, 50.0);
    EXPECT_EQ(Totals->CurSaldoEDt, 50.0);

    // A group selects its element accounts; an id list keeps the rows of its values only.
    Totals->ClearParams();
    Totals->LegalEntityId = 0;
    Period({2024, 1, 1}, {2024, 12, 31});
    Totals->SetAccountById(Acc60);
    Totals->CalculateTotals(false, false);
    EXPECT_EQ(Totals->MainDataSet->RecordCount(), 3);
    Totals->AnalyticsIdLists[0] = QStringLiteral("[7][1]");
    Totals->CalculateTotals(false, false);
    EXPECT_EQ(Totals->MainDataSet->RecordCount(), 2);

    // A group without element accounts gives no rows, not those of the last calculation.
    Totals->AnalyticsIdLists[0].clear();
    Totals->SetAccountById(Acc70);
    ASSERT_EQ(Totals->Account->AccountId, int(Acc70));
    Totals->CalculateTotals(false, false);
    EXPECT_EQ(Totals->MainDataSet->RecordCount(), 0);
    // An account the chart does not hold sets account 0.
    EXPECT_EQ(Totals->SetAccountById(4711), 0);
}

TEST_F(TotalsCalculation, ACalculationWritesNothingAndSumsByType)
{
    const auto before = Db->Stored();
    Period({2024, 2, 10}, {2024, 3, 20});
    Totals->CalculateTotals(true, true);
    EXPECT_EQ(Totals->MainDataSet->ChangeCount(), 0);
    EXPECT_EQ(Db->Stored().size(), before.size());
    for (const auto& [key, row] : Db->Stored())
        EXPECT_EQ(row.Money, before.at(key).Money) << key.toStdString();
    // The sums are those of the rows of type "С".
    std::array<TMoney, 6> all{};
    for (int account : {Acc10, Acc50, Acc51, Acc52, Acc6001, Acc6002, Acc99}) {
        const auto s = Sums(*Totals, account);
        for (int i = 0; i < 6; ++i)
            all[i] += s[i];
    }
    EXPECT_EQ(MoneyOf(Totals->SumTurnDt), all[2]);
    EXPECT_EQ(MoneyOf(Totals->SumSaldoEDt), all[4]);
    // The entries behind the period's turnovers were collected, once each.
    ASSERT_TRUE(Totals->CollectedEntries);
    EXPECT_EQ(Totals->CollectedEntries->RecordCount(), 4);   // 5.03, 10.03 twice, 15.03
}

TEST_F(TotalsCalculation, KeptEntriesStartEmptyWhateverTheJournalsKeys)
{
    // The kept entries are opened empty before the calculation adds its own: an entry outside the
    // period keeps out of them whatever its key, the least one a journal can hold included.
    auto kept = [this](int account, const QDate& from, const QDate& to, bool sums) {
        Totals->ClearParams();
        Totals->LegalEntityId = 0;
        Period(from, to);
        if (account != 0)
            Totals->SetAccountById(account);
        Totals->KeptEntryColumns = sums ? QStringLiteral("IDACCDT_,IDACCCT_,SUM_,SUMCUR_") : QString();
        Totals->KeptEntrySums = sums;
        Totals->CalculateTotals(false, true);
        std::map<int, std::string> entries;   // by entry id, the accounts and the amount
        cds::ClientDataSet* c = Totals->CollectedEntries->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            entries[RefIdOf(c->FieldByName(QStringLiteral("ID_"))->AsValue())] =
                (c->FieldByName(QStringLiteral("IDACCDT_"))->AsValue().toString() + QLatin1Char('/')
                + c->FieldByName(QStringLiteral("IDACCCT_"))->AsValue().toString() + QLatin1Char(' ')
                + c->FieldByName(QStringLiteral("SUM_"))->AsValue().toString()).toStdString();
        return entries;
    };
    const struct
    {
        const char* Name;
        int Account;
        QDate From, To;
        bool Sums;
    } cases[] = {
        {"the whole book inside months", 0, {2024, 2, 10}, {2024, 3, 20}, false},
        {"an account over whole months, the entries summed", Acc50, {2024, 2, 1}, {2024, 3, 31}, true},
        {"an account inside months, the entries summed", Acc50, {2024, 2, 1}, {2024, 3, 20}, true},
    };
    std::map<std::string, std::map<int, std::string>> before;
    for (const auto& c : cases)
        before[c.Name] = kept(c.Account, c.From, c.To, c.Sums);
    // The journal's first entry (of the year before, outside every period here) renumbered 0.
    TDnStorage* storage = DnDataContext()->Storage();
    const std::vector<QVariantList> first =
        storage->SelectParams(QStringLiteral("SELECT MIN(ID_) FROM JURN0002 WHERE DOCDATE_ < ?"), {QDate(2024, 1, 1)});
    ASSERT_EQ(first.size(), 1u);
    const int id = first[0].value(0).toInt();
    ASSERT_GT(id, 0);
    const QString renumber = QStringLiteral("UPDATE JURN0002 SET ID_ = ? WHERE ID_ = ?");
    ASSERT_EQ(storage->ExecSQLParams(renumber, {0, id}), 1);
    const auto restore = qScopeGuard([&] {
        storage->ExecSQLParams(renumber, {id, 0});
        if (storage->InTransaction())
            storage->Commit();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::map<int, std::string> after = kept(c.Account, c.From, c.To, c.Sums);
        EXPECT_FALSE(after.empty());
        EXPECT_EQ(after.count(0), 0u);
        EXPECT_EQ(after, before[c.Name]);
    }
}

TEST_F(TotalsCalculation, AnAccountsCalculationGivesItsRowsAndEntriesAsTheWholeBookDoes)
{
    // Periods that begin and end inside a month, so that the entries of those days are read: the
    // sums of the account's rows and the entries collected for it are those of the whole book's
    // calculation, with an entry on the account's debit or credit side, and kept as stored.
    struct TCalc
    {
        std::map<int, std::array<TMoney, 6>> Sums;
        std::map<int, QStringList> Entries;   // by entry id, every column's value
    };
    auto calculate = [this](int account, const QDate& from, const QDate& to, const QList<int>& rowsOf) {
        Totals->ClearParams();
        Totals->LegalEntityId = 0;
        Period(from, to);
        if (account != 0)
            Totals->SetAccountById(account);
        Totals->CalculateTotals(false, true);
        TCalc c;
        for (int a : rowsOf)
            c.Sums[a] = Sums(*Totals, a);
        cds::ClientDataSet* kept = Totals->CollectedEntries->ctClientDataSet1;
        const TTotalsChart& chart = Totals->Chart();
        for (kept->First(); !kept->Eof(); kept->Next()) {
            const int dt = RefIdOf(kept->FieldByName(QStringLiteral("IDACCDT_"))->AsValue());
            const int ct = RefIdOf(kept->FieldByName(QStringLiteral("IDACCCT_"))->AsValue());
            if (!std::any_of(rowsOf.begin(), rowsOf.end(), [&](int a) { return a == dt || a == ct || chart.IsUnder(dt, a) || chart.IsUnder(ct, a); }))
                continue;
            QStringList values;
            for (int i = 0; i < kept->FieldCount(); ++i)
                values << kept->Fields(i)->FieldName() + QLatin1Char('=') + kept->Fields(i)->AsValue().toString();
            c.Entries[RefIdOf(kept->FieldByName(QStringLiteral("ID_"))->AsValue())] = values;
        }
        return c;
    };
    const struct
    {
        int Account;
        QList<int> Rows;
        QDate From, To;
        size_t Entries;
    } cases[] = {
        {Acc50, {Acc50}, {2024, 3, 10}, {2024, 4, 15}, 5},              // on both sides, in two months
        {Acc60, {Acc6001, Acc6002}, {2024, 1, 3}, {2024, 5, 2}, 3},     // a group: its sub-accounts
        {Acc51, {Acc51}, {2024, 1, 5}, {2024, 2, 8}, 2},                 // on the credit side alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Account);
        const TCalc whole = calculate(0, c.From, c.To, c.Rows);
        const TCalc own = calculate(c.Account, c.From, c.To, c.Rows);
        EXPECT_EQ(own.Sums, whole.Sums);
        EXPECT_EQ(own.Entries, whole.Entries);
        EXPECT_EQ(own.Entries.size(), c.Entries);
    }
    // Kept as stored: every column of a collected entry is the journal's.
    TDnDataSet stored(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
    ASSERT_TRUE(stored.Open());
    const TCalc own = calculate(Acc50, {2024, 3, 10}, {2024, 4, 15}, {Acc50});
    cds::ClientDataSet* rows = stored.ctClientDataSet1;
    int compared = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const auto found = own.Entries.find(RefIdOf(rows->FieldByName(QStringLiteral("ID_"))->AsValue()));
        if (found == own.Entries.end())
            continue;
        QStringList values;
        for (int i = 0; i < rows->FieldCount(); ++i)
            values << rows->Fields(i)->FieldName() + QLatin1Char('=') + rows->Fields(i)->AsValue().toString();
        EXPECT_EQ(found->second, values);
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

TEST_F(TotalsCalculation, StatusTextsUnlessQuietAndCancelledStopsWithoutSums)
{
    Totals->Quiet = false;
    Period({2024, 3, 10}, {2024, 3, 20});
    Totals->CalculateTotals(true, false);
    const QStringList& texts = Db->Host->StatusTexts;
    EXPECT_TRUE(texts.contains(QStringLiteral("Обрабатывается запрос к БД.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Расчет итогов - 100%")));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QString());
    Db->Host->StatusTexts.clear();
    Totals->RollUp(true, false, false, false, false, false, false);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Свертка итогов - "))) << texts.first().toStdString();
    EXPECT_EQ(texts.last(), QString());

    Db->Host->StatusTexts.clear();
    Totals->Quiet = true;
    Totals->CalculateTotals(false, false);
    EXPECT_TRUE(Db->Host->StatusTexts.isEmpty());

    Totals->ClearParams();
    Totals->LegalEntityId = 0;
    Period({2024, 3, 10}, {2024, 3, 20});
    Totals->Cancelled = true;
    Totals->CalculateTotals(true, false);
    EXPECT_EQ(Totals->SumTurnDt, 0.0);
    EXPECT_EQ(Sums(*Totals, Acc50)[2], 0);
    // Cancelled and Quiet survive ClearParams.
    Totals->ClearParams();
    EXPECT_TRUE(Totals->Cancelled);
    EXPECT_TRUE(Totals->Quiet);
}

TEST_F(TotalsCalculation, RollUpsFoldTheCalculatedRows)
{
    Period({2024, 1, 1}, {2024, 12, 31});
    Totals->CalculateTotals(false, false);
    const int rows = Totals->MainDataSet->RecordCount();

    struct TCase { const char* Name; std::array<bool, 7> Flags; int Rows50; } cases[] = {
        // Account 50 has a row of ordinary accounting and one of "НУ".
        {"by account", {true, false, false, false, false, false, false}, 2},
        {"collapsed: kinds and sectors merged", {true, false, false, false, false, false, true}, 1},
        {"no dimension", {false, false, false, false, false, false, false}, 0},
    };
    for (const TCase& c : cases) {
        Totals->RollUp(c.Flags[0], c.Flags[1], c.Flags[2], c.Flags[3], c.Flags[4], c.Flags[5], c.Flags[6]);
        ASSERT_TRUE(Totals->RollUpResult) << c.Name;
        EXPECT_NE(Totals->RollUpResult, Totals->MainDataSet) << c.Name;
        cds::ClientDataSet* r = Totals->RollUpResult->ctClientDataSet1;
        int found = 0;
        TMoney closing = 0;
        for (r->First(); !r->Eof(); r->Next())
            if (RefIdOf(r->FieldByName(QStringLiteral("IDACC_"))->AsValue()) == Acc50) {
                ++found;
                closing += MoneyOf(r->FieldByName(QStringLiteral("RSALDOEDT_"))->AsValue());
            }
        EXPECT_EQ(found, c.Rows50) << c.Name;
        if (c.Rows50)
            EXPECT_EQ(closing, Mc(1459)) << c.Name;
    }
    // 60.01 and 60.02 fold their analytics into one row each when kept by account only.
    Totals->RollUp(true, false, false, false, false, false, false);
    EXPECT_LT(Totals->RollUpResult->RecordCount(), rows);
    // Every dimension kept: the calculated rows themselves; then a result of its own again.
    Totals->RollUp(true, true, true, true, true, true, false);
    EXPECT_TRUE(Totals->RollUpShared);
    EXPECT_EQ(Totals->RollUpResult, Totals->MainDataSet);
    Totals->RollUp(true, true, false, false, false, false, false);
    EXPECT_FALSE(Totals->RollUpShared);
    EXPECT_NE(Totals->RollUpResult, Totals->MainDataSet);
    // Balance groups: one row per group key, opening balances summed.
    Totals->RollUpTotalsNoAnalytics();
    EXPECT_GT(Totals->RollUpResult->RecordCount(), 0);
    // Without display settings every row folds to its account: 60.02's two analytics rows become one.
    Totals->RollUpShownAnalytics(nullptr, false);
    cds::ClientDataSet* shown = Totals->RollUpResult->ctClientDataSet1;
    int rows6002 = 0;
    for (shown->First(); !shown->Eof(); shown->Next())
        if (RefIdOf(shown->FieldByName(QStringLiteral("IDACC_"))->AsValue()) == Acc6002) {
            ++rows6002;
            EXPECT_EQ(shown->FieldByName(QStringLiteral("MDXKEY_"))->AsValue().toString().trimmed(),
                      QStringLiteral("_6_0_0_0_0_0_1_0__"));
            EXPECT_EQ(MoneyOf(shown->FieldByName(QStringLiteral("ROBOROTDT_"))->AsValue()), Mc(100));
        }
    EXPECT_EQ(rows6002, 1);
}

TEST_F(TotalsCalculation, ExpandedBalanceAddsGroupBalancesBySign)
{
    Period({2024, 1, 1}, {2024, 12, 31});
    Totals->CalculateTotals(false, false);
    double od, oc, cd, cc;
    Totals->ExpandedBalance(Acc60, 0, QString(), true, true, false, false, false, false, od, oc, cd, cc);
    // 60.01/7: -2 after the passive move... the groups net their signed balances: 60.02/1 +100, 60.02/2 -40.
    EXPECT_EQ(cc, 40.0);
    EXPECT_EQ(cd, 100.0 + 2.0);
    Totals->ExpandedBalance(Acc6002, 0, QString(), true, false, false, false, false, false, od, oc, cd, cc);
    EXPECT_EQ(cd, 60.0);
    EXPECT_EQ(cc, 0.0);
    Totals->ExpandedBalance(Acc6002, 77, QString(), true, true, false, false, false, false, od, oc, cd, cc);
    EXPECT_EQ(od + oc + cd + cc, 0.0);
}

TEST_F(TotalsCalculation, ReportQueriesByAccountCodes)
{
    QString ids;
    Totals->AccountCodesToIds({QStringLiteral("60")}, ids);
    EXPECT_EQ(ids, QStringLiteral("5,6"));
    Totals->AccountCodesToIds({QStringLiteral("60"), QStringLiteral("нет такого"), QStringLiteral("50")}, ids);
    EXPECT_EQ(ids, QStringLiteral("5,6,2"));
    Totals->AccountCodesToIds({QStringLiteral(" 60"), QStringLiteral("51 ")}, ids);
    EXPECT_EQ(ids, QStringLiteral("5,6,9"));

    Period({2024, 1, 1}, {2024, 12, 31});
    Totals->CalculateTotals(false, false);
    struct TCase { const char* Code; QStringList Accounts; QList<int> Analytics; double Value; } cases[] = {
        {"СКД", {"60"}, {}, 100},               // 60.02/1 debit; 60.02/2 credit; 60.01 passive
        {"СКК", {"60"}, {}, 40 - 2},
        {"ОБДТ", {"50"}, {}, 1454},
        {"ОБКТ-ОБ", {"50"}, {}, 5 - 1454},
        {"обдт", {"50"}, {}, 0},                 // only Latin letters change case: Cyrillic must be capitals
        {"СХД", {"50"}, {}, 0},
        {"СКД@К", {"10"}, {}, 0},
        {"ОБДТ", {"60.02"}, {1}, 100},
        {"ОБДТ", {"60.02"}, {0, 7}, 0},
        {"ОБДТ", {"нет такого"}, {}, 0},
        // Codes written with the chart's padding or without it name the same account.
        {"ОБДТ", {" 50"}, {}, 1454},
        {"ОБДТ", {"  60.02 "}, {1}, 100},
        {"СКД", {" 60"}, {}, 100},
    };
    for (const TCase& c : cases) {
        QStringList codes;
        for (const QString& a : c.Accounts)
            codes << a;
        EXPECT_EQ(Totals->ValueByIndicator(QString::fromUtf8(c.Code), codes, c.Analytics, false, 0, QString()), c.Value)
            << c.Code << " " << codes.join(',').toStdString();
    }
    EXPECT_EQ(Totals->ValueByIndicator(QStringLiteral("ОБДТ"), {QStringLiteral("50")}, {}, false, 0, QStringLiteral("--")),
              1450.0);
    EXPECT_EQ(Totals->ValueByIndicator(QStringLiteral("ОБДТ"), {QStringLiteral("50")}, {}, false, 0, QStringLiteral("НУ")), 4.0);

    // Group totals: one row per account and first analytics of the group's accounts.
    EXPECT_EQ(Totals->GroupTotals({QStringLiteral("60")}, {QStringLiteral("IDACC"), QStringLiteral("idanl1")}), 3);
    EXPECT_EQ(Totals->CurrentResult, Totals->RollUpResult);
    EXPECT_EQ(Totals->GroupTotals({QStringLiteral("нет такого")}, {QStringLiteral("IDACC")}), 0);
    EXPECT_EQ(Totals->GroupTotals({}, {QStringLiteral("IDACC")}), 0);
}

TEST_F(TotalsCalculation, TurnoversByRuleFromTheEntriesOfThePeriod)
{
    Period({2024, 1, 1}, {2024, 3, 31});
    EXPECT_EQ(Totals->TurnoverByRule({QStringLiteral("50")}, {QStringLiteral("99")}, {}, {}, QStringLiteral("ДО"), true, QString()),
              100.0 + 200 + 4 + 10 + 20 + 40 + 80);
    EXPECT_EQ(Totals->TurnoverByRule({QStringLiteral("50")}, {QStringLiteral("99")}, {}, {}, QStringLiteral("КО"), true, QString()),
              5.0);
    EXPECT_EQ(Totals->AccountIds, QStringLiteral("2"));
    EXPECT_EQ(Totals->CorrAccountIds, QStringLiteral("7"));
    // Rows: one per own and correspondent side and pass; one per entry without aggregating.
    EXPECT_EQ(Totals->TurnoverByRule({QStringLiteral("50")}, {QStringLiteral("99")}, {}, {}, QString(), true, QString()), 2.0);
    EXPECT_EQ(Totals->TurnoverByRule({QStringLiteral("50")}, {QStringLiteral("99")}, {}, {}, QString(), false, QString()), 8.0);
    // Times limit the first and last day only.
    Period({2024, 3, 10}, {2024, 3, 31});
    Totals->StartTime = QStringLiteral("10:00:00");
    EXPECT_EQ(Totals->TurnoverByRule({QStringLiteral("50")}, {QStringLiteral("99")}, {}, {}, QStringLiteral("ДО"), true, QString()),
              40.0 + 80);
    EXPECT_EQ(Totals->TurnoverByRule({}, {QStringLiteral("99")}, {}, {}, QStringLiteral("ДО"), true, QString()), 0.0);
}

TEST_F(TotalsCalculation, KeptEntryColumnsKeepTheSameEntriesWithThoseColumnsAlone)
{
    // A calculation whose kept entries are named by a few columns reads the entries with those and
    // its own: its rows, and the entries it keeps with their values, are those of the calculation
    // that keeps every column.
    const QStringList named = {QStringLiteral("IDACCDT_"), QStringLiteral("IDANL1CT_"), QStringLiteral("SUM_"),
                               QStringLiteral("SUMCUR_"), QStringLiteral("IDCUR_")};
    struct TCalc
    {
        std::map<QString, std::array<TMoney, 6>> Sums;   // by row: account, analytics, type, currency, kind
        std::map<int, QStringList> Entries;              // by entry id, the named columns' values
        QStringList Columns;                             // of the kept entries
    };
    auto calculate = [&](int account, const QDate& from, const QDate& to, const char* startTime, const QString& type,
                         const QString& columns) {
        Totals->ClearParams();
        Totals->LegalEntityId = 0;
        Period(from, to);
        Totals->StartTime = QString::fromLatin1(startTime);
        Totals->TotalsType = type;
        Totals->CurrencyId = 0;
        if (account != 0)
            Totals->SetAccountById(account);
        Totals->KeptEntryColumns = columns;
        Totals->CalculateTotals(false, true);
        TCalc c;
        cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
        TRegisterFields f;
        if (rows->Active() && f.Bind(rows))
            for (rows->First(); !rows->Eof(); rows->Next()) {
                QString key = f.MdxKey->AsValue().toString() + f.Type->AsValue().toString() + f.IdCur->AsValue().toString()
                              + f.VidUch->AsValue().toString();
                const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
                for (int i = 0; i < 6; ++i)
                    c.Sums[key][i] += MoneyOf(cols[i]->AsValue());
            }
        cds::ClientDataSet* kept = Totals->CollectedEntries->ctClientDataSet1;
        for (int i = 0; i < kept->FieldCount(); ++i)
            if (kept->Fields(i)->Kind() == cds::FieldKind::Data)
                c.Columns << kept->Fields(i)->FieldName();
        for (kept->First(); !kept->Eof(); kept->Next()) {
            QStringList values;
            for (const QString& n : named)
                values << n + QLatin1Char('=') + kept->FieldByName(n)->AsValue().toString();
            c.Entries[RefIdOf(kept->FieldByName(QStringLiteral("ID_"))->AsValue())] = values;
        }
        return c;
    };
    const struct
    {
        const char* Name;
        int Account;
        QDate From, To;
        const char* StartTime;
        const char* Type;
    } cases[] = {
        {"the whole book inside months, a kind of accounting", 0, {2024, 2, 6}, {2024, 3, 20}, "", "С"},
        {"the kind of accounting of an entry on the last month's days", Acc50, {2024, 1, 20}, {2024, 2, 7}, "", "С"},
        {"a start time on the first day", Acc50, {2024, 3, 10}, {2024, 4, 15}, "10:00:00", "С"},
        {"a group: its sub-accounts", Acc60, {2024, 1, 3}, {2024, 5, 2}, "", "С"},
        {"every type: currency and quantity rows", 0, {2024, 1, 5}, {2024, 2, 8}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString type = QString::fromUtf8(c.Type);
        const TCalc all = calculate(c.Account, c.From, c.To, c.StartTime, type, QString());
        const TCalc few = calculate(c.Account, c.From, c.To, c.StartTime, type, named.join(QLatin1Char(',')));
        EXPECT_FALSE(all.Entries.empty());
        EXPECT_EQ(few.Sums, all.Sums);
        EXPECT_EQ(few.Entries, all.Entries);
        QStringList expected = QStringList{QStringLiteral("ID_")} + named;
        QStringList columns = few.Columns;
        std::sort(expected.begin(), expected.end());
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, expected);
        EXPECT_GT(all.Columns.size(), columns.size());
    }
}

TEST_F(TotalsCalculation, FoldsThatAddAmountsSumEveryRowOfTheirGroup)
{
    // The year inside months, so that rows carry opening balances, turnovers and closing balances;
    // each folded row holds the sums of every calculated row of its group, and a group is one row.
    Period({2024, 1, 10}, {2024, 5, 2});
    Totals->CalculateTotals(false, false);
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    ASSERT_TRUE(f.Bind(rows));
    const std::vector<cds::Field* TRegisterFields::*> amounts = {
        &TRegisterFields::SaldoB,    &TRegisterFields::RSaldoBDt, &TRegisterFields::RSaldoBCt, &TRegisterFields::RSaldoEDt,
        &TRegisterFields::RSaldoECt, &TRegisterFields::ROborotDt, &TRegisterFields::ROborotCt};
    auto groupOf = [](const TRegisterFields& r, const QString& key) {
        return r.IdCur->AsValue().toString() + QLatin1Char('|') + r.Type->AsValue().toString().trimmed() + QLatin1Char('|')
               + key.trimmed();
    };
    // By account, legal entity, sector and kind (no display settings), and by the key without the
    // analytics kept for turnovers only (opening balances alone).
    std::map<QString, std::vector<TMoney>> byAccount, byKey;
    int groupedRows = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString account = MakeTotalsKey(RefIdOf(f.IdAcc->AsValue()), 0, 0, 0, 0, 0, RefIdOf(f.IdUrl->AsValue()),
                                              RefIdOf(f.IdUa->AsValue()), f.VidUch->AsValue().toString().trimmed(), true);
        std::vector<TMoney>& sums = byAccount[groupOf(f, account)];
        sums.resize(amounts.size());
        for (size_t i = 0; i < amounts.size(); ++i)
            sums[i] += MoneyOf((f.*amounts[i])->AsValue());
        std::array<int, 5> a{};
        for (int i = 0; i < 5; ++i)
            a[size_t(i)] = RefIdOf(f.IdAnl[size_t(i)]->AsValue());
        const QString key = MakeTotalsKey(RefIdOf(f.IdAcc->AsValue()), a[0], a[1], a[2], a[3], a[4], RefIdOf(f.IdUrl->AsValue()),
                                          RefIdOf(f.IdUa->AsValue()), f.VidUch->AsValue().toString().trimmed(), false,
                                          &Totals->Chart());
        byKey[groupOf(f, key)].push_back(MoneyOf(f.SaldoB->AsValue()));
        ++groupedRows;
    }
    ASSERT_LT(byAccount.size(), size_t(groupedRows));   // some group has several rows

    Totals->RollUpShownAnalytics(nullptr, false);
    cds::ClientDataSet* folded = Totals->RollUpResult->ctClientDataSet1;
    TRegisterFields d;
    ASSERT_TRUE(d.Bind(folded));
    std::map<QString, std::vector<TMoney>> got;
    for (folded->First(); !folded->Eof(); folded->Next()) {
        std::vector<TMoney>& sums = got[groupOf(d, d.MdxKey->AsValue().toString())];
        EXPECT_TRUE(sums.empty()) << "a group of two rows";
        for (cds::Field* TRegisterFields::*m : amounts)
            sums.push_back(MoneyOf((d.*m)->AsValue()));
    }
    EXPECT_EQ(got, byAccount);

    Totals->RollUpTotalsNoAnalytics();
    folded = Totals->RollUpResult->ctClientDataSet1;
    ASSERT_TRUE(d.Bind(folded));
    std::map<QString, TMoney> expected, opening;
    for (const auto& [key, list] : byKey)
        for (TMoney v : list)
            expected[key] += v;
    for (folded->First(); !folded->Eof(); folded->Next()) {
        const QString key = groupOf(d, d.KeyNoOban->AsValue().toString());
        EXPECT_EQ(opening.count(key), 0u) << "a group of two rows";
        opening[key] = MoneyOf(d.SaldoB->AsValue());
    }
    EXPECT_EQ(opening, expected);
}
