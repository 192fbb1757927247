// The DOS transfer killed with SIGKILL in a child process inside the transaction of its third
// document (its journal row, header and rows written, the ids of its old rows not yet), then run
// again: a document and the ids of its old rows are committed together, the numerator with them,
// and the continued run gives the documents of a run never interrupted. On a Firebird server of
// the test's own and on a dBASE folder.

#include "tDosEntries.h"
#include "tKilledRun.h"

#include "core/util/uMessageBox.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"

#include <csignal>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

TTransferOptions Options()
{
    TTransferOptions o;
    o.CopyEntries = o.CopySaldo = true;
    return o;
}

TEST(DosKilledChild, DISABLED_Run)
{
    auto host = OpenChildHost();
    ASSERT_TRUE(host);
    static int documents = 0;
    static const int killAt = qEnvironmentVariableIntValue("MIGR_KILL");
    TDosTransfer::BeforeIdsHook() = [] {
        if (++documents == killAt)
            std::raise(SIGKILL);
    };
    auto up = NewUpgrade();
    ASSERT_TRUE(PrepareDosRun(*up, TAccounts{}, qEnvironmentVariableIntValue("MIGR_LE")));
    TDosTransfer transfer(*up, Options());
    EXPECT_TRUE(transfer.Run()) << transfer.Error.toStdString();
}

class DosKilled : public TKilledSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DosEntriesFailure().isEmpty()) << DosEntriesFailure().toStdString();
        OpenStorage(QStringLiteral("MIGRDOS.GDB"));
    }
    // The documents of the kind in the journal.
    static int JournalCount(int kind)
    {
        TDnDataSet j(nullptr, TDosTransfer::JournalKey);
        j.AddCondition(j.IdTerm(QStringLiteral("IDCODE_"), kind), true);
        return j.Open() ? j.RecordCount() : -1;
    }
};

TEST_P(DosKilled, ADocumentAndItsIdsAreCommittedTogetherAndAContinuedRunEqualsAnUninterruptedOne)
{
    TAccounts a;
    auto account = [&](const char* code, bool element, int parent) {
        return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"),
                            {{QStringLiteral("CODE_"), QString::fromLatin1(code)},
                             {QStringLiteral("DESCR_"), QStringLiteral("Счет ") + QString::fromLatin1(code)},
                             {QStringLiteral("ELEMENT_"), element ? QStringLiteral("1") : QStringLiteral("0")},
                             {QStringLiteral("PARENT_"), parent},
                             {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    a.G92 = account("92", false, 0);
    a.A921 = account("92.1", true, a.G92);
    a.G93 = account("93", false, 0);
    a.A935 = account("93.5", true, a.G93);
    const int opening = OpeningAccount();
    const int le = Host->AddLegalEntity(QStringLiteral("П-"), QString());
    Host->AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция переноса"), QStringLiteral("ДОК.СУМ."));
    const int kind = Host->KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
    QString newCode;
    int p12 = 0, p7 = 0;
    {
        auto up = NewUpgrade();
        ASSERT_TRUE(PrepareDosRun(*up, a, le));
        ASSERT_TRUE(SaveDosRule(*up));
        ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(*up));
        p12 = up->CopiedId(QStringLiteral("DBBS0020.DBF"), 1);
        p7 = up->CopiedId(QStringLiteral("DBBS0020.DBF"), 2);
        up->ChartMap->LocateRecord(QStringLiteral("_OLDACC_"), cds::Value(QStringLiteral("92")), true);
        newCode = MigrationText(up->ChartMap, QStringLiteral("_IDCODE_IDACC_"));
    }
    ASSERT_NE(p12, 0);

    // The third document (the second turnover one) is written, its ids not yet: the process dies.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIGR_KILL"), QStringLiteral("3"));
    env.insert(QStringLiteral("MIGR_LE"), QString::number(le));
    EXPECT_TRUE(RunChild(QStringLiteral("DosKilledChild.DISABLED_Run"), env));

    // Two whole documents, nothing of the third.
    const QStringList whole = ExpectedDosDocuments(a.A921, a.A935, p12, p7, newCode, opening);
    EXPECT_EQ(TransferredDocuments(le), whole.mid(0, 5));
    EXPECT_EQ(JournalCount(kind), 2);

    auto up = NewUpgrade();
    ASSERT_TRUE(PrepareDosRun(*up, a, le));
    TDosTransfer transfer(*up, Options());
    ASSERT_TRUE(transfer.Run()) << transfer.Error.toStdString();
    EXPECT_EQ(transfer.Documents, 3);
    EXPECT_EQ(TransferredDocuments(le), whole);
    EXPECT_EQ(JournalCount(kind), 5);
}

INSTANTIATE_TEST_SUITE_P(Storages, DosKilled, ::testing::Values("INTERBASE", "DBF"));

}  // namespace
