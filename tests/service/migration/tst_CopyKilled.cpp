// A copy by rule killed with SIGKILL in a child process, between the write of a batch's rows and
// the write of their ids, then run again: the rows and their ids are committed together, the
// continued copy takes only what is missing, and the book is that of a copy never interrupted.
// On a Firebird server of the test's own and on a dBASE folder.

#include "tKilledRun.h"

#include "core/util/uMessageBox.h"
#include "service/migration/uCopyRules.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

#include <csignal>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

const QString kKilledBook = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kBig = QStringLiteral("BIG.DBF");
constexpr int kRows = 300;

int gWritten = 0;
int gKillAt = 0;

void KillAtWritten(const char* step)
{
    if (QLatin1String(step) == QLatin1String("written") && ++gWritten == gKillAt)
        std::raise(SIGKILL);
}

// The old table of many rows under one connect name, written once.
QString BigFolder()
{
    static QTemporaryDir dir;
    static QString failure = [] {
        QStringList rows;
        for (int i = 1; i <= kRows; ++i)
            rows << QStringLiteral("('0001', '%1', 'Элемент %2')").arg(i, 7).arg(i);
        return WriteDbf(dir.path() + QLatin1Char('/') + kBig, QStringLiteral("CONNECT C(6); CODE C(7); NAME C(40)"), rows);
    }();
    return failure.isEmpty() ? dir.path() + QLatin1Char('/') : QString();
}

TUpgrade* NewUpgradeFrom(const QString& folder)
{
    auto* up = new TUpgrade;
    up->IsDos = true;
    up->OldFolder = folder;
    up->OnMessage = [](const QString&) {};
    up->OnStatus = [](const QString&) {};
    return up;
}

TEST(CopyKilledChild, DISABLED_Run)
{
    auto host = OpenChildHost();
    ASSERT_TRUE(host);
    gKillAt = qEnvironmentVariableIntValue("MIGR_KILL");
    CopyRules::SetStepHook(KillAtWritten);
    std::unique_ptr<TUpgrade> up(NewUpgradeFrom(qEnvironmentVariable("MIGR_OLD")));
    const auto result = CopyRules::CopyReferenceBook(*up, kBig, QStringLiteral("0001"), false, false, 6);
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
}

class CopyKilled : public TKilledSuite
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(BigFolder().isEmpty());
        OpenStorage(QStringLiteral("MIGR.GDB"));
    }
    // "code|name" of the book's rows, and "record>id" of the kept ids.
    static QStringList Book()
    {
        QStringList out;
        TDnDataSet set(nullptr, kKilledBook);
        if (set.IsReady && set.Open()) {
            set.First();
            while (set.Fetch())
                out << MigrationText(&set, QStringLiteral("_CODE_")) + QLatin1Char('|') + MigrationText(&set, QStringLiteral("_DESCR_"));
        }
        out.sort();
        return out;
    }
    static QSet<int> BookIds()
    {
        QSet<int> ids;
        TDnDataSet set(nullptr, kKilledBook);
        if (set.IsReady && set.Open()) {
            set.First();
            while (set.Fetch())
                ids.insert(MigrationInt(&set, QStringLiteral("_ID_")));
        }
        return ids;
    }
};

TEST_P(CopyKilled, TheRowsAndTheirIdsAreCommittedTogetherAndAContinuedCopyTakesOnlyWhatIsMissing)
{
    {
        std::unique_ptr<TUpgrade> up(NewUpgradeFrom(BigFolder()));
        ASSERT_TRUE(CopyRules::SaveRule(*up, CopyRules::RuleKey(kBig, QStringLiteral("0001"), true),
                                        TUpgrade::DictionaryTableId(kKilledBook), {QStringLiteral("CODE"), QStringLiteral("NAME")},
                                        {QStringLiteral("CODE_"), QStringLiteral("DESCR_")}));
    }
    const QStringList before = Book();
    // The second batch's rows are written, their ids not yet: the process dies.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIGR_OLD"), BigFolder());
    env.insert(QStringLiteral("MIGR_KILL"), QStringLiteral("2"));
    EXPECT_TRUE(RunChild(QStringLiteral("CopyKilledChild.DISABLED_Run"), env));

    std::unique_ptr<TUpgrade> up(NewUpgradeFrom(BigFolder()));
    const auto ids = up->CopiedIds(kBig);
    const QSet<int> living = BookIds();
    // Only the first batch: 51 rows, each with its id, nothing of the second.
    EXPECT_EQ(Book().size() - before.size(), 51);
    EXPECT_EQ(ids.size(), 51);
    for (auto it = ids.begin(); it != ids.end(); ++it)
        EXPECT_TRUE(living.contains(it->first)) << it.key();

    const auto result = CopyRules::CopyReferenceBook(*up, kBig, QStringLiteral("0001"), false, false, 6);
    ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.Skipped, 51);
    EXPECT_EQ(result.Copied, kRows - 51);
    QStringList expected = before;
    for (int i = 1; i <= kRows; ++i)
        expected << QStringLiteral("%1|Элемент %2").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    expected.sort();
    EXPECT_EQ(Book(), expected);
    up->ForgetCachedIds();
    const auto all = up->CopiedIds(kBig);
    EXPECT_EQ(all.size(), kRows);
    QSet<int> distinct;
    for (auto it = all.begin(); it != all.end(); ++it)
        distinct.insert(it->first);
    EXPECT_EQ(distinct.size(), kRows);
    EXPECT_TRUE(BookIds().contains(distinct));
}

INSTANTIATE_TEST_SUITE_P(Storages, CopyKilled, ::testing::Values("INTERBASE", "DBF"));

}  // namespace
