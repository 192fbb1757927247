// Keys of the register and posting entries into it, on Firebird and on a dBASE folder.

#include "tTotalsFixture.h"

#include "core/data/uDataContext.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uFbStorage.h"

#include <QScopeGuard>

using namespace tTotalsFixture;

namespace {

TMoney M(double v)
{
    return MoneyOf(v);
}

const TStoredRow* Row(const std::map<QString, TStoredRow>& rows, const QString& mdx, int year, const QString& type,
                      int currency)
{
    const auto it = rows.find(QStringLiteral("%1|%2|%3|%4").arg(mdx).arg(year).arg(type).arg(currency));
    return it == rows.end() ? nullptr : &it->second;
}

}  // namespace

// ---- keys ------------------------------------------------------------------------------------

TEST(TotalsKeys, KeysAreWrittenAndReadAsTheRegisterKeepsThem)
{
    EXPECT_EQ(MakeTotalsKey(7, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("НУ"), true), QStringLiteral("_7_0_0_0_0_0_0_0_НУ_"));
    EXPECT_EQ(MakeTotalsKey(101, 5, 0, 0, 0, 0, 1, 0, QString(), true), QStringLiteral("_101_5_0_0_0_0_1_0__"));
    int account = -1;
    std::array<int, 5> a{9, 9, 9, 9, 9};
    ParseTotalsKey(QStringLiteral("_101_5_0_7_0_3_1_0__"), account, a);
    EXPECT_EQ(account, 101);
    EXPECT_EQ(a, (std::array<int, 5>{5, 0, 7, 0, 3}));
    // A key cut short stops early; an empty key changes nothing.
    ParseTotalsKey(QStringLiteral("_12_4"), account, a);
    EXPECT_EQ(account, 12);
    EXPECT_EQ(a, (std::array<int, 5>{0, 0, 0, 0, 0}));
    account = 5;
    ParseTotalsKey(QString(), account, a);
    EXPECT_EQ(account, 5);
    // A malformed part is refused with a message naming the key and the part.
    try {
        ParseTotalsKey(QStringLiteral("_12_x4_0_"), account, a);
        ADD_FAILURE() << "no error";
    } catch (const EDnError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("_12_x4_0_"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("x4")));
    }
}

TEST(TotalsMoney, AmountsAreExactAtFourDecimals)
{
    struct TCase { double Value; TMoney Fixed; const char* Text; } cases[] = {
        {0.1, 1000, "0.1"}, {1.2345, 12345, "1.2345"}, {-0.0001, -1, "-0.0001"}, {123456789.99, 1234567899900, "123456789.99"},
        {0, 0, "0"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MoneyOf(c.Value), c.Fixed) << c.Text;
        EXPECT_EQ(MoneyText(c.Fixed), QString::fromLatin1(c.Text));
    }
    EXPECT_EQ(MoneyText(1000, 2), QStringLiteral("0.10"));
    // A hundred thousand additions of 0.01 in fixed point are exactly 1000.
    TMoney sum = 0;
    for (int i = 0; i < 100000; ++i)
        sum += MoneyOf(0.01);
    EXPECT_EQ(sum, M(1000));
}

// ---- posting on both storages ------------------------------------------------------------------

template <typename T>
class TotalsPosting : public T
{
};
using TotalsSuites = ::testing::Types<TTotalsSuite<false>, TTotalsSuite<true>>;
TYPED_TEST_SUITE(TotalsPosting, TotalsSuites);

TYPED_TEST(TotalsPosting, AnEntryAddsItsMonthTurnoverAndUnpostingTakesItBackKeepingTheRow)
{
    auto& t = *this->Totals;
    ASSERT_TRUE(this->Db->Post({Entry("2024-03-15", "10:00:00", "50", "99", "1000.00")}, t, QStringLiteral("standalone")));
    auto rows = this->Db->Stored();
    const TStoredRow* dt = Row(rows, QStringLiteral("_2_0_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1);
    const TStoredRow* ct = Row(rows, QStringLiteral("_7_0_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1);
    ASSERT_TRUE(dt && ct);
    EXPECT_EQ(dt->Money.at("OBDT3_"), M(1000));
    EXPECT_EQ(dt->Money.at("SALDOB_"), 0);
    EXPECT_EQ(dt->IsOborot, QStringLiteral("1"));
    EXPECT_EQ(ct->Money.at("OBCT3_"), M(1000));
    EXPECT_EQ(rows.size(), 2u);

    // Unposting the same entry (its record in the journal) takes the amounts back; the rows stay.
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    entries.First();
    ASSERT_TRUE(entries.Fetch());
    ASSERT_TRUE(t.PostEntryRecord(&entries, false));
    rows = this->Db->Stored();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [key, r] : rows)
        for (const auto& [column, value] : r.Money)
            EXPECT_EQ(value, 0) << key.toStdString() << " " << column.toStdString();
}

TYPED_TEST(TotalsPosting, RowTypesFollowTheAccountsQuantityAndCurrency)
{
    auto& t = *this->Totals;
    ASSERT_TRUE(this->Db->Post({Entry("2024-02-01", "", "52", "51", "500.00", "cur=3 sumcur=50"),
                                Entry("2024-02-02", "", "10", "60.01", "12.00", "da1=5 ca1=7 ca2=1 qty=1.2345"),
                                Entry("2024-02-03", "", "50", "", "8.00"),
                                Entry("2024-02-04", "", "50", "99", "9.00", "posted=0")},
                               t, QStringLiteral("standalone")));
    const auto rows = this->Db->Stored();
    // The amount row under the entry's currency, the currency row with the currency amount.
    ASSERT_TRUE(Row(rows, QStringLiteral("_3_0_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 3));
    const TStoredRow* cur = Row(rows, QStringLiteral("_3_0_0_0_0_0_1_0__"), 2024, QStringLiteral("В"), 3);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->Money.at("OBDT2_"), M(50));
    // The credit account keeps no currency: no currency row for it.
    EXPECT_FALSE(Row(rows, QStringLiteral("_9_0_0_0_0_0_1_0__"), 2024, QStringLiteral("В"), 3));
    // Quantities keep four decimals; an entry without a currency goes under the default one.
    const TStoredRow* qty = Row(rows, QStringLiteral("_1_5_0_0_0_0_1_0__"), 2024, QStringLiteral("К"), 0);
    ASSERT_TRUE(qty);
    EXPECT_EQ(qty->Money.at("OBDT2_"), MoneyOf(1.2345));
    ASSERT_TRUE(Row(rows, QStringLiteral("_1_5_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1));
    // The turnover-only analytics of 60.01 is left out of its balance-group key.
    const TStoredRow* supplier = Row(rows, QStringLiteral("_5_7_1_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1);
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->KeyNoOban, QStringLiteral("_5_7_0_0_0_0_1_0__"));
    // A side without an account changes nothing; an unposted entry is not posted.
    const TStoredRow* cash = Row(rows, QStringLiteral("_2_0_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1);
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->Money.at("OBDT2_"), M(8));
    EXPECT_FALSE(Row(rows, QStringLiteral("_7_0_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1));
}

TYPED_TEST(TotalsPosting, AnEarlierYearCarriesBalancesAndAGroupClosingAtZeroOpensAtZero)
{
    auto& t = *this->Totals;
    // Totals year 2024: 2022 entries reach the opening balances of 2023 and 2024.
    ASSERT_TRUE(this->Db->Post({Entry("2022-05-10", "", "50", "99", "300.00"),
                                Entry("2023-03-01", "", "50", "99", "20.00"),
                                // 60.01 with analytics 2 kept for turnovers only: +100 and -100 in one group.
                                Entry("2022-06-01", "", "60.01", "99", "100.00", "da1=7 da2=1"),
                                Entry("2022-06-02", "", "99", "60.01", "100.00", "ca1=7 ca2=2")},
                               t, QStringLiteral("standalone")));
    const auto rows = this->Db->Stored();
    const QString cash = QStringLiteral("_2_0_0_0_0_0_1_0__");
    ASSERT_TRUE(Row(rows, cash, 2023, QStringLiteral("С"), 1));
    ASSERT_TRUE(Row(rows, cash, 2024, QStringLiteral("С"), 1));
    EXPECT_EQ(Row(rows, cash, 2023, QStringLiteral("С"), 1)->Money.at("SALDOB_"), M(300));
    EXPECT_EQ(Row(rows, cash, 2024, QStringLiteral("С"), 1)->Money.at("SALDOB_"), M(320));
    EXPECT_EQ(Row(rows, cash, 2024, QStringLiteral("С"), 1)->IsOborot, QStringLiteral("0"));
    // The group closed 2022 at zero: neither row opens 2023 with its own balance.
    for (const char* key : {"_5_7_1_0_0_0_1_0__", "_5_7_2_0_0_0_1_0__"}) {
        const TStoredRow* r = Row(rows, QString::fromLatin1(key), 2023, QStringLiteral("С"), 1);
        EXPECT_TRUE(!r || r->Money.at("SALDOB_") == 0) << key;
    }
}

TYPED_TEST(TotalsPosting, AnEntryOfTheTotalsYearChangesNoOtherYear)
{
    ASSERT_TRUE(this->Db->Post({Entry("2024-05-10", "", "50", "99", "300.00")}, *this->Totals, QStringLiteral("standalone")));
    for (const auto& [key, r] : this->Db->Stored())
        EXPECT_EQ(r.Year, 2024) << key.toStdString();
}

TYPED_TEST(TotalsPosting, AFailingSideLeavesNothingAndACallersTransactionIsNotCommitted)
{
    auto& t = *this->Totals;
    // Store one entry, then make its credit account unknown: the debit side must not stay.
    ASSERT_TRUE(this->Db->Post({Entry("2024-04-01", "", "50", "99", "10.00", "posted=0")}, t, QStringLiteral("standalone")));
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    entries.First();
    ASSERT_TRUE(entries.Fetch());
    entries.ctClientDataSet1->Edit();
    entries.ctClientDataSet1->FieldByName(QStringLiteral("IDACCCT_"))->SetValue(cds::Value(4711));
    entries.ctClientDataSet1->Post();
    {
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        EXPECT_FALSE(t.PostEntryRecord(&entries, true));
        ASSERT_FALSE(boxes.Asked().empty());
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Счет с ID = 4711 не найден"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Бухгалтерские итоги. Проведение документа"));
        boxes.DiscardPending();
    }
    EXPECT_TRUE(this->Db->Stored().empty());

    // Inside a transaction of the caller a good posting waits for the caller's end.
    entries.ctClientDataSet1->Edit();
    entries.ctClientDataSet1->FieldByName(QStringLiteral("IDACCCT_"))->SetValue(cds::Value(int(Acc99)));
    entries.ctClientDataSet1->Post();
    TDnDataContext* ctx = DnDataContext();
    ASSERT_TRUE(ctx->StartTransaction());
    EXPECT_TRUE(t.PostEntryRecord(&entries, true));
    ctx->MarkTransactionFailed();
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(ctx->FinishTransaction());
    }
    EXPECT_TRUE(this->Db->Stored().empty());
}

TYPED_TEST(TotalsPosting, BulkRebuildGivesTheRowsOfStandalonePostingForTheCurrentYear)
{
    const QStringList book = {Entry("2024-01-10", "", "50", "99", "10.00"), Entry("2024-03-11", "", "10", "60.01", "5.50", "da1=5 ca1=7 qty=0.0005"),
                              Entry("2024-03-12", "", "52", "50", "7.25", "cur=3 sumcur=1.5"),
                              Entry("2024-12-31", "", "60.02", "50", "-3.00", "da1=2 dkind=НУ")};
    ASSERT_TRUE(this->Db->Post(book, *this->Totals, QStringLiteral("standalone")));
    const auto standalone = this->Db->Stored();
    this->Db->Clear();
    ASSERT_TRUE(this->Db->Post(book, *this->Totals, QStringLiteral("bulk")));
    const auto bulk = this->Db->Stored();
    ASSERT_EQ(bulk.size(), standalone.size());
    for (const auto& [key, r] : standalone) {
        ASSERT_TRUE(bulk.count(key)) << key.toStdString();
        EXPECT_EQ(bulk.at(key).Money, r.Money) << key.toStdString();
        EXPECT_EQ(bulk.at(key).KeyNoOban, r.KeyNoOban);
    }
}

// ---- statements (Firebird) -----------------------------------------------------------------

using TotalsStatements = TTotalsSuite<false>;

TEST_F(TotalsStatements, StatementsGiveTheRowsOfStandalonePostingWithBoundValues)
{
    // Texts that a printed statement would take for syntax travel as values.
    const QStringList book = {Entry("2022-11-30", "", "50", "99", "123.45"), Entry("2023-02-01", "", "60.01", "99", "1.01", "da1=7 da2=3"),
                              Entry("2024-03-12", "", "52", "50", "7.25", "cur=3 sumcur=1.5"),
                              Entry("2024-06-30", "", "10", "99", "0.01", "da1=5 qty=3.3333 dkind=НУ")};
    ASSERT_TRUE(Db->Post(book, *Totals, QStringLiteral("standalone")));
    const auto standalone = Db->Stored();
    Db->Clear();
    ASSERT_TRUE(Db->Post(book, *Totals, QStringLiteral("statements")));
    const auto statements = Db->Stored();
    ASSERT_EQ(statements.size(), standalone.size());
    for (const auto& [key, r] : standalone) {
        ASSERT_TRUE(statements.count(key)) << key.toStdString();
        EXPECT_EQ(statements.at(key).Money, r.Money) << key.toStdString();
        EXPECT_EQ(statements.at(key).IsOborot, r.IsOborot) << key.toStdString();
        EXPECT_EQ(statements.at(key).Connect, 0);
    }
    // Amounts travel exact: quantities keep four decimals, not two.
    EXPECT_EQ(statements.at(QStringLiteral("_1_5_0_0_0_0_1_0_НУ_|2024|К|0")).Money.at("OBDT6_"), MoneyOf(3.3333));
    EXPECT_EQ(statements.at(QStringLiteral("_2_0_0_0_0_0_1_0__|2024|С|1")).Money.at("SALDOB_"), MoneyOf(123.45));
}

// The chart a posting reads follows the chart book: an account marked as keeping quantities in
// the book gets quantity rows from the next posting on, and loses them when the mark goes.
TEST_F(TotalsStatements, PostingReadsTheChartBookAsItIsNow)
{
    TDnDataSet* chart = ReferenceServices()->ChartOfAccounts()->MainDataSet;
    // The book's marks are changed in memory only and taken back at the end.
    const auto restore = qScopeGuard([chart] { chart->CancelUpdates(); });
    auto markQuantity = [chart](const QString& flag) {
        ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(Acc50), false, cds::LocateDefault));
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_QUANTITY_"), cds::Value(flag));
        ASSERT_TRUE(chart->Post());
    };
    const QString quantityRow = QStringLiteral("_2_0_0_0_0_0_1_0__|2024|К|0");
    const QStringList book = {Entry("2024-03-12", "", "50", "99", "10.00", "qty=2")};
    struct Step
    {
        const char* Flag;
        bool QuantityRow;
    };
    for (const Step& step : {Step{"0", false}, Step{"1", true}, Step{"0", false}}) {
        SCOPED_TRACE(step.Flag);
        markQuantity(QString::fromLatin1(step.Flag));
        Db->Clear();
        TBookkeepingTotals totals;
        totals.Quiet = true;
        ASSERT_TRUE(Db->Post(book, totals, QStringLiteral("statements")));
        EXPECT_EQ(Db->Stored().count(quantityRow) == 1, step.QuantityRow);
    }
}

// Entry by entry, the register's rows of each side are read by one prepared statement whatever
// the side's key: the key travels as a value. Warmed up by an entry that adds rows and one that
// adds to them, later entries of other keys prepare nothing more.
TEST_F(TotalsStatements, EntryByEntryPostingReadsEverySidesRowsThroughOnePreparedStatement)
{
    auto* storage = dynamic_cast<TFbDnStorage*>(DnDataContext()->Storage());
    ASSERT_TRUE(storage);
    const auto entry = [](int analytics) {
        return Entry("2024-03-15", "", "10", "60.01", "1.00", QStringLiteral("da1=%1 ca1=%1").arg(analytics));
    };
    ASSERT_TRUE(Db->Post({entry(5), entry(5)}, *Totals, QStringLiteral("standalone")));
    const int prepared = storage->Statements().Preparations();
    ASSERT_TRUE(Db->Post({entry(6), entry(6), entry(7)}, *Totals, QStringLiteral("standalone")));
    EXPECT_EQ(storage->Statements().Preparations(), prepared);
    const auto rows = Db->Stored();
    for (const char* key : {"_1_5_0_0_0_0_1_0__", "_1_6_0_0_0_0_1_0__", "_1_7_0_0_0_0_1_0__"})
        ASSERT_TRUE(Row(rows, QString::fromLatin1(key), 2024, QStringLiteral("С"), 1)) << key;
    EXPECT_EQ(Row(rows, QStringLiteral("_1_6_0_0_0_0_1_0__"), 2024, QStringLiteral("С"), 1)->Money.at("OBDT3_"), M(2));
}
