// "Заполнить 304.04" on both storages over April 2024 of the fixture's books: the rows of each part
// of form 125 worked out by hand, the turnover of 304.04 reconciled with hledger over the same
// entries, the earlier rows replaced or kept, and a failed write that leaves the rows as they were.

#include "tVNOFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/vno/uVNOSettlementFill.h"

using namespace tVNO;

namespace {

template <class TSuite>
class VNOSettlementFill : public TSuite
{
protected:
    void SetUp() override
    {
        TSuite::SetUp();
        ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(10)}, {"_CODE_", S("0503_F125")}, {"_ISHAND_", S("1")}}, {}, {}));
        ASSERT_TRUE(this->Db->WriteJournalRow(100, 10, {{"_BDATE_", cds::Value(QDate(2024, 4, 1))},
                                                        {"_EDATE_", cds::Value(QDate(2024, 4, 30))}}));
    }
    // The rows of a part as "КОСГУ/account/correspondent/its КОСГУ: cash Dt/Ct, non-cash Dt/Ct".
    static QStringList Text(const TVNOSettlementRows& rows)
    {
        QStringList out;
        for (const auto& [key, sums] : rows) {
            QStringList ids;
            for (int i : {0, 1, 2, 3, 4, 5, 6})
                if (key.Ids[size_t(i)] != 0)
                    ids << QStringLiteral("k%1=%2").arg(i).arg(key.Ids[size_t(i)]);
            out << QStringLiteral("%1/%2/%3/%4%5: %6/%7/%8/%9")
                       .arg(key.Ids[7])
                       .arg(key.Ids[8])
                       .arg(key.Ids[9])
                       .arg(key.Ids[10])
                       .arg(ids.isEmpty() ? QString() : QLatin1Char(' ') + ids.join(QLatin1Char(' ')))
                       .arg(MoneyText(sums[0]), MoneyText(sums[1]), MoneyText(sums[2]), MoneyText(sums[3]));
        }
        return out;
    }
    QStringList Stored(const char* part)
    {
        QStringList out;
        for (const QString& r : this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                                               {"FORMID", "IDKOSGU", "IDACCBS", "IDACCKS", "IDKORKOGU", "SUMMDT", "SUMMCT",
                                                "SUMNMDT", "SUMNMCT"}))
            if (r.startsWith(QStringLiteral("FORMID=") + QString::fromLatin1(part) + QLatin1Char(' ')))
                out << r.section(QLatin1Char(' '), 1);
        return out;
    }
    TVNOSettlementFill Fill(const char* part)
    {
        TVNOSettlementFill fill;
        fill.JournalRowId = 100;
        fill.PartKey = QString::fromLatin1(part);
        return fill;
    }
};
TYPED_TEST_SUITE(VNOSettlementFill, TVNOStorages);

TYPED_TEST(VNOSettlementFill, EachPartTakesTheEntriesOfItsClass)
{
    // Worked by hand from April's entries: 304.04 against 401.03 and the entry of КБК class 2 count
    // nowhere; the unposted entry and May's are outside; the entry without a КБК counts in every part.
    struct TCase
    {
        const char* Part;
        QStringList Rows;
    };
    const TCase cases[] = {
        {"125_1", {QStringLiteral("0/11/4/0: 7/0/0/0"), QStringLiteral("221/11/11/211: 0/0/25/0")}},
        {"125_2",
         {QStringLiteral("0/11/4/0: 7/0/0/0"), QStringLiteral("211/11/3/0: 105/0/0/0"),
          QStringLiteral("211/11/9/211: 0/0/0/40"), QStringLiteral("211/11/11/221: 0/0/0/25"),
          QStringLiteral("211/11/13/0: 0/10/0/0")}},
        {"125_3", {QStringLiteral("0/11/3/0: 0/3/0/0"), QStringLiteral("0/11/4/0: 7/0/0/0")}},
    };
    qint64 net = 0;
    for (const TCase& c : cases) {
        TVNOSettlementFill fill = this->Fill(c.Part);
        ASSERT_TRUE(fill.Run()) << fill.Error.toStdString();
        EXPECT_EQ(this->Text(fill.Rows), c.Rows) << c.Part;
        EXPECT_EQ(this->Stored(c.Part).size(), c.Rows.size()) << c.Part;
        for (const auto& [key, sums] : fill.Rows)
            net += sums[0] + sums[2] - sums[1] - sums[3];
    }
    // The turnover of 304.04 from hledger over the exported entries: the parts' rows (the entry
    // without a КБК once, not three times) and what no part takes (class 2: 6.00, against 401.03: 70.00).
    const QString hledger = this->Db->HledgerBalance(QStringLiteral("304.04"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    if (hledger.isEmpty())
        GTEST_SKIP() << "hledger is missing";
    EXPECT_EQ(MoneyOf(hledger.toDouble()), net - 2 * MoneyOf(7.0) + MoneyOf(6.0) + MoneyOf(70.0));
    EXPECT_EQ(hledger.toDouble(), 135.0);
}

TYPED_TEST(VNOSettlementFill, EarlierRowsAreReplacedOrKept)
{
    // A row of another account stays whatever the answer.
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                                    {{"_ID_", cds::Value(900)}, {"_CONNECT_", cds::Value(100)}, {"_FORMID_", S("125_1")},
                                     {"_IDACCBS_", cds::Value(Acc30211)}, {"_SUMMDT_", cds::Value(1.5)}}));
    TVNOSettlementFill first = this->Fill("125_1");
    ASSERT_TRUE(first.Run());
    EXPECT_EQ(this->Stored("125_1").size(), 3);
    // Replaced: the same rows again.
    TVNOSettlementFill again = this->Fill("125_1");
    ASSERT_TRUE(again.Run());
    EXPECT_EQ(again.Deleted, 2);
    EXPECT_EQ(this->Stored("125_1").size(), 3);
    // Kept ("Нет" to the question): the amounts are there twice.
    TVNOSettlementFill kept = this->Fill("125_1");
    kept.ReplaceEarlier = false;
    ASSERT_TRUE(kept.Run());
    EXPECT_EQ(kept.Deleted, 0);
    const QStringList rows = this->Stored("125_1");
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.filter(QStringLiteral("SUMNMDT=25")).size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("IDACCBS=6 ")).size(), 1);
}

TYPED_TEST(VNOSettlementFill, AFailedWriteLeavesTheRowsAsTheyWere)
{
    TVNOSettlementFill first = this->Fill("125_2");
    ASSERT_TRUE(first.Run());
    const QStringList before = this->Stored("125_2");
    ASSERT_EQ(before.size(), 5);
    // The deletion and the new rows go or stay together.
    TVNOSettlementFill failed = this->Fill("125_2");
    failed.BeforeCommit = [] { return false; };
    this->Boxes.Queue(IDOK); // the console tells that the changes were not written
    EXPECT_FALSE(failed.Run());
    ASSERT_EQ(this->Boxes.Asked().size(), 1u);
    EXPECT_EQ(this->Boxes.Asked()[0].Text, QStringLiteral("Не удалось записать изменения!"));
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(this->Stored("125_2"), before);
    // A gone journal row is told.
    TVNOSettlementFill gone = this->Fill("125_2");
    gone.JournalRowId = 999;
    EXPECT_FALSE(gone.Run());
    EXPECT_EQ(gone.Error, QStringLiteral("Ошибка доступа к отчету!"));
}

}  // namespace
