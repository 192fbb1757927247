// The DOS transfer killed with SIGKILL in a child process inside the transaction of its third
// document (its journal row, header and rows written, the ids of its old rows not yet), then run
// again: a document and the ids of its old rows are committed together, the numerator with them,
// and the continued run gives the documents of a run never interrupted. On a Firebird server of
// the test's own and on a dBASE folder.

#include "tDosEntries.h"

#include "../../shell/console/tFbTestServer.h"
#include "core/util/uMessageBox.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferBooks.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

std::unique_ptr<TUpgrade> NewUpgrade()
{
    auto up = std::make_unique<TUpgrade>();
    up->OnMessage = [](const QString&) {};
    up->OnStatus = [](const QString&) {};
    return up;
}

TTransferOptions Options()
{
    TTransferOptions o;
    o.CopyEntries = o.CopySaldo = true;
    return o;
}

TEST(DosKilledChild, DISABLED_Run)
{
    const QString kind = qEnvironmentVariable("M119_KIND");
    ASSERT_FALSE(kind.isEmpty()) << "run by the kill test only";
    tDocumentsHost::TDocumentsHost host(kind, qEnvironmentVariable("M119_DB"));
    {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
        boxes.DiscardPending();
    }
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    host.FullRightsHook = nullptr;
    static int documents = 0;
    static const int killAt = qEnvironmentVariableIntValue("M119_KILL");
    TDosTransfer::BeforeIdsHook() = [] {
        if (++documents == killAt)
            std::raise(SIGKILL);
    };
    auto up = NewUpgrade();
    ASSERT_TRUE(PrepareDosRun(*up, TAccounts{}, qEnvironmentVariableIntValue("M119_LE")));
    TDosTransfer transfer(*up, Options());
    EXPECT_TRUE(transfer.Run()) << transfer.Error.toStdString();
}

class DosKilled : public ::testing::TestWithParam<const char*>
{
protected:
    tFbTestServer::TFbTestServer Server;
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;

    QString Kind() const { return QString::fromLatin1(GetParam()); }
    void SetUp() override
    {
        ASSERT_TRUE(DosEntriesFailure().isEmpty()) << DosEntriesFailure().toStdString();
        if (Kind() == QLatin1String("INTERBASE")) {
            QString error;
            ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
            Location = Server.DatabaseName(QStringLiteral("MIGR119.GDB"));
        } else {
            Location = Dir.path() + QStringLiteral("/dbf");
        }
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(Kind(), Location);
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
        boxes.DiscardPending();
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Host->FullRightsHook = nullptr;
    }
    void TearDown() override { Host.reset(); }

    bool RunChild(int killAt, int legalEntity)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("M119_KIND"), Kind());
        env.insert(QStringLiteral("M119_DB"), Location);
        env.insert(QStringLiteral("M119_KILL"), QString::number(killAt));
        env.insert(QStringLiteral("M119_LE"), QString::number(legalEntity));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DosKilledChild.DISABLED_Run"), QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(child.waitForFinished(120000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed)
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return killed;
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
    if (Kind() == QLatin1String("INTERBASE"))
        Host->CloseDatabase();
    EXPECT_TRUE(RunChild(3, le));
    if (Kind() == QLatin1String("INTERBASE"))
        Host->OpenDatabase();

    // Two whole documents, nothing of the third.
    const QStringList whole = ExpectedDosDocuments(a.A921, a.A935, p12, p7, newCode);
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
