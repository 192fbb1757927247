// The register's rows under the posting lock: every road that writes them waits for the lock that
// another program holds, and a row of an identity the register holds already is refused, on
// Firebird and on a dBASE folder.

#include "tTotalsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfLockFiles.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/tOtherProgramsLock.h"

using namespace tTotalsFixture;

namespace {

// Counts records directly instead of using Stored, whose map would merge two rows of one identity.
// A failed open gives -1, which cannot pass for an empty register.
int StoredRowCount()
{
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    return set.Open() ? set.RecordCount() : -1;
}

}  // namespace

// An empty fixture of its own gives these typed tests a separate suite name while all setup comes
// from T.
template <typename T>
class TotalsPostingLock : public T
{
};
using TotalsLockSuites = ::testing::Types<TTotalsSuite<false>, TTotalsSuite<true>>;
TYPED_TEST_SUITE(TotalsPostingLock, TotalsLockSuites);

TYPED_TEST(TotalsPostingLock, EveryRoadWaitsForTheLockAnotherProgramHoldsAndWritesOnceItIsFree)
{
    auto& t = *this->Totals;
    const bool dbf = this->Db->Kind == QLatin1String("DBF");
    // The entry stored, not posted.
    ASSERT_TRUE(this->Db->Post({Entry("2024-03-15", "", "50", "99", "10.00", "posted=0")}, t, QStringLiteral("standalone")));
    // The record is fetched once, before the loop. Clear later deletes it from the journal, but
    // the roads go on posting from the copy this data set holds.
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    entries.First();
    ASSERT_TRUE(entries.Fetch());
    struct TRoad
    {
        const char* Name;
        std::function<bool()> Write;
    };
    // Each road writes both sides of the same entry. In the statements road a refused first side
    // stops the second, so the user is asked once, as the test expects.
    const std::vector<TRoad> roads = {
        {"standalone", [&] { return t.PostEntryRecord(&entries, true); }},
        {"statements", [&] { return t.PostEntrySideDirect(&entries, true, true) && t.PostEntrySideDirect(&entries, true, false); }},
        {"bulk", [&] {
             if (!t.BeginBulkPosting())
                 return false;
             // EndBulkPosting stands first in the return so that a started bulk run is ended even
             // when the entry failed; ok then still decides the result.
             const bool ok = t.PostEntryRecord(&entries, true);
             return t.EndBulkPosting(ok) && ok;
         }},
    };
    const int waitWas = TAppConsoleCustom::LockWaitMs();
    // With no waiting time a held lock is refused at once instead of delaying the test. The
    // setting is static, so the old value is put back after the loop.
    TAppConsoleCustom::SetLockWaitMs(0);
    for (const TRoad& road : roads) {
        if (dbf && QLatin1String(road.Name) == QLatin1String("statements"))
            continue;   // statements are the database's road
        SCOPED_TRACE(road.Name);
        // Removes the two rows the previous road wrote; otherwise the check for zero rows below
        // would fail from the second road on.
        this->Db->Clear();
        {
            // Lives only in this inner block, so the other program's lock is gone before the
            // second Write.
            TOtherProgramsLock other(*this->Db->Host);
            ASSERT_TRUE(other.Held);
            TScriptedMessageBoxes boxes({IDOK});
            EXPECT_FALSE(road.Write());
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("В текущий момент документ проводит пользователь ДРУГОЙ")))
                << boxes.Asked()[0].Text.toStdString();
            EXPECT_EQ(t.LastError, QStringLiteral("Бухгалтерские итоги не записаны: не удалось получить блокировку проведения"));
            EXPECT_EQ(StoredRowCount(), 0) << "nothing written";
        }
        EXPECT_TRUE(road.Write()) << t.LastError.toStdString();
        // One amount row for account 50 and one for 99; neither keeps quantities or currency, so
        // no further rows arise.
        EXPECT_EQ(StoredRowCount(), 2);
        // The lock this road took is given back.
        EXPECT_FALSE(this->Db->Host->HoldsDocumentLock(TAppConsoleCustom::PostingLockKind));
    }
    TAppConsoleCustom::SetLockWaitMs(waitWas);
}

// Releasing the lock straight after posting would let another program post while these rows are
// still uncommitted. The lock is therefore checked both before and after FinishTransaction.
TYPED_TEST(TotalsPostingLock, InsideATransactionTheLockIsHeldUntilTheTransactionEnds)
{
    auto& t = *this->Totals;
    ASSERT_TRUE(this->Db->Post({Entry("2024-03-15", "", "50", "99", "10.00", "posted=0")}, t, QStringLiteral("standalone")));
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    entries.First();
    ASSERT_TRUE(entries.Fetch());
    TAppConsoleCustom& console = *this->Db->Host;
    ASSERT_TRUE(console.StartTransaction());
    EXPECT_TRUE(t.PostEntryRecord(&entries, true)) << t.LastError.toStdString();
    EXPECT_TRUE(console.HoldsDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(console.FinishTransaction());
    EXPECT_FALSE(console.HoldsDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_EQ(StoredRowCount(), 2);
}

// Shows that uniqueness does not depend on writers behaving: the first insert repeats an identity
// and must fail, the second differs only in its period and must succeed.
TYPED_TEST(TotalsPostingLock, ASecondRowOfAnIdentityTheRegisterHoldsIsRefused)
{
    // A writer that skips the lock and the register's search, inserting a row of an identity
    // (MDXKEY_, PERIOD_, TYPE_, IDCUR_) that is there already, gets an error, not a second row.
    ASSERT_TRUE(this->Db->Post({Entry("2024-03-15", "", "50", "99", "10.00")}, *this->Totals, QStringLiteral("standalone")));
    ASSERT_EQ(StoredRowCount(), 2);
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    set.AddCondition(SqlText::Nothing(), true);
    ASSERT_TRUE(set.Open());
    set.Insert();
    // A new ID_ keeps the record number from being the reason for the refusal; only the identity
    // fields repeat those of the posted debit row.
    set.SetFieldValue(QStringLiteral("_ID_"), cds::Value(900001));
    set.SetFieldValue(QStringLiteral("_MDXKEY_"), cds::Value(QStringLiteral("_2_0_0_0_0_0_1_0__")));
    set.SetFieldValue(QStringLiteral("_KEYNOOBAN_"), cds::Value(QStringLiteral("_2_0_0_0_0_0_1_0__")));
    // The register keeps a year's row under 1 January, so the entry of 15 March 2024 and this row
    // share a period.
    set.SetFieldValue(QStringLiteral("_PERIOD_"), cds::Value(QDate(2024, 1, 1)));
    set.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("С")));
    set.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(1));
    set.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc50)));
    set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(1));
    set.SetFieldValue(QStringLiteral("_OBDT3_"), cds::Value(10.0));
    bool saved = false;
    {
        TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
        // The refusal may come from either step, and a failed Post skips ApplyUpdates. The number
        // of messages may differ too, so spare answers are scripted and the unused ones discarded.
        saved = set.Post() && set.ApplyUpdates(false);
        boxes.DiscardPending();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(StoredRowCount(), 2);
    // A row of another period is a row of its own.
    set.CancelUpdates();
    // The refused record was cancelled first; left pending, it would be sent again together with
    // this one.
    set.Insert();
    set.SetFieldValue(QStringLiteral("_ID_"), cds::Value(900002));
    set.SetFieldValue(QStringLiteral("_MDXKEY_"), cds::Value(QStringLiteral("_2_0_0_0_0_0_1_0__")));
    set.SetFieldValue(QStringLiteral("_PERIOD_"), cds::Value(QDate(2023, 1, 1)));
    set.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("С")));
    set.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(1));
    EXPECT_TRUE(set.Post() && set.ApplyUpdates(false)) << set.RefusedRecords.join(QLatin1Char(' ')).toStdString();
    // The two posted rows plus the one for 2023.
    EXPECT_EQ(StoredRowCount(), 3);
}
