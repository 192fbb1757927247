// The transfer of the Windows documents killed with SIGKILL in a child process inside the
// transaction of its first document (journal row, header and rows written, the id of the old
// document not yet), then run again: a document and its id are committed together, and the
// continued run gives the documents of a run never interrupted. On a Firebird server of the
// test's own and on a dBASE folder.

#include "tKilledRun.h"
#include "tWinSet.h"

#include "service/migration/uDosTransfer.h"
#include "service/migration/uWinTransfer.h"

#include <csignal>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

TAccounts AccountsOfEnvironment()
{
    TAccounts a;
    a.A922 = qEnvironmentVariableIntValue("MIGR_A922");
    a.A935 = qEnvironmentVariableIntValue("MIGR_A935");
    return a;
}

TEST(WinKilledChild, DISABLED_Run)
{
    auto host = OpenChildHost();
    ASSERT_TRUE(host);
    static int documents = 0;
    TDosTransfer::BeforeIdsHook() = [] {
        if (++documents == 1)
            std::raise(SIGKILL);
    };
    const int le = qEnvironmentVariableIntValue("MIGR_LE");
    TWinSet set(le);
    ASSERT_TRUE(set.Failure.isEmpty()) << set.Failure.toStdString();
    auto up = NewUpgrade();
    ASSERT_TRUE(PrepareWinRun(*up, set.Folder, AccountsOfEnvironment(), le, host->KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))));
    TWinTransfer transfer(*up);
    EXPECT_EQ(transfer.TransferOperations(), 2);
    transfer.TransferDocuments();
}

class WinKilled : public TKilledSuite
{
protected:
    void SetUp() override { OpenStorage(QStringLiteral("MIGRWIN.GDB")); }
};

TEST_P(WinKilled, ADocumentAndItsIdAreCommittedTogetherAndAContinuedRunEqualsAnUninterruptedOne)
{
    TAccounts a;
    auto account = [&](const char* code) {
        return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {{QStringLiteral("CODE_"), QString::fromLatin1(code)},
                                                                     {QStringLiteral("DESCR_"), QStringLiteral("Счет ") + QString::fromLatin1(code)},
                                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                     {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    a.A922 = account("92.2");
    a.A935 = account("93.5");
    const int le = Host->AddLegalEntity(QStringLiteral("В-"), QString());
    const int kind = Host->KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
    const QStringList columns{QStringLiteral("DOCNUM_"), QStringLiteral("ISPOST_"), QStringLiteral("DEL_"), QStringLiteral("DOCSUM_")};
    auto journal = [&] {
        QStringList rows;
        TDnDataSet j(nullptr, TDosTransfer::JournalKey);
        j.AddCondition(j.IdTerm(QStringLiteral("IDCODE_"), kind), true);
        j.Open();
        j.First();
        while (j.Fetch()) {
            QStringList cells;
            for (const QString& c : columns)
                cells << MigrationText(&j, QLatin1Char('_') + c);
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    };
    auto rows = [&] {
        TDnDataSet r(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"));
        return r.Open() ? r.RecordCount() : -1;
    };

    // The first document by date is written, its id not yet: the process dies.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIGR_LE"), QString::number(le));
    env.insert(QStringLiteral("MIGR_A922"), QString::number(a.A922));
    env.insert(QStringLiteral("MIGR_A935"), QString::number(a.A935));
    EXPECT_TRUE(RunChild(QStringLiteral("WinKilledChild.DISABLED_Run"), env));
    EXPECT_TRUE(journal().isEmpty()) << journal().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(), 0);

    // Continued: the operations copied before the kill are kept, both documents come over once.
    TWinSet set(le);
    ASSERT_TRUE(set.Failure.isEmpty()) << set.Failure.toStdString();
    auto up = NewUpgrade();
    ASSERT_TRUE(PrepareWinRun(*up, set.Folder, a, le, kind));
    TWinTransfer transfer(*up);
    EXPECT_EQ(transfer.TransferOperations(), 0);
    EXPECT_EQ(transfer.TransferDocuments(), 2);
    const QStringList whole{QStringLiteral("В-1|0|0|100"), QStringLiteral("В-2|0|1|50")};
    EXPECT_EQ(journal(), whole);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(transfer.TransferDocuments(), 0);
    EXPECT_EQ(journal(), whole);
    up->FreeOldTables();
}

INSTANTIATE_TEST_SUITE_P(Storages, WinKilled, ::testing::Values("INTERBASE", "DBF"));

}  // namespace
