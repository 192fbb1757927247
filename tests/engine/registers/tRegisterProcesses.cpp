// A process posting or unposting a document in a register on a dBASE folder, killed at any row,
// leaves cards and movements as they were.

#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsoleCustom.h"

#include "tRegisterFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace {

// Posts and unposts a transfer in a second process that dies partway, and compares the register
// dump before and after each death. The parent writes the documents, then starts its own
// executable with a filter that runs just RegisterChild.Run, passing folder, document, row and
// direction in environment variables. The child opens the same folder and dies from a fault hook.
// Kills during posting come first, because kills during unposting need the transfer to be posted.
const QString kMaterialsKey = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kIssueKind = QStringLiteral("ВЫБЫТИЕ_МПЗ");

// Callers expect CrashExit, which means death by a signal. A child that finishes by itself gives
// NormalExit even when its own expectations failed, so a hook that never fired shows up as a
// mismatch.
QProcess::ExitStatus RunChild(const QString& folder, int documentId, int killAt, bool unpost)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_REGISTER_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("DN_REGISTER_CHILD_DOCUMENT"), QString::number(documentId));
    env.insert(QStringLiteral("DN_REGISTER_CHILD_KILL_AT"), QString::number(killAt));
    env.insert(QStringLiteral("DN_REGISTER_CHILD_UNPOST"), unpost ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegisterChild.Run")});
    child.waitForFinished(60000);
    return child.exitStatus();
}

TPostFlags TransferFlags()
{
    TPostFlags flags;
    flags.Credit = flags.Transfer = true;
    return flags;
}

class RegisterProcesses : public TRegisterSuite<true>
{
};

}  // namespace

// The child: posts (or unposts) the transfer it is told to and dies at the row it is told to.
TEST(RegisterChild, Run)
{
    // An ordinary run of the whole test program also reaches this test; without the folder
    // variable it skips.
    const QString folder = qEnvironmentVariable("DN_REGISTER_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the process tests only";
    TRegisterDb db(QStringLiteral("DBF"), folder);
    ASSERT_TRUE(db.Failure.isEmpty()) << db.Failure.toStdString();
    // Options live in process memory, not in the folder, so the child repeats the parent's
    // valuation method.
    db.Services.DefaultMethod = QStringLiteral("1");
    const int killAt = qEnvironmentVariableIntValue("DN_REGISTER_CHILD_KILL_AT");
    // SIGKILL cannot be caught, so no destructor or rollback runs in the child.
    TRegister::SetFaultHook([killAt](int row) {
        if (row == killAt)
            std::raise(SIGKILL);
    });
    const int id = qEnvironmentVariableIntValue("DN_REGISTER_CHILD_DOCUMENT");
    if (qEnvironmentVariable("DN_REGISTER_CHILD_UNPOST") == QLatin1String("1"))
        EXPECT_TRUE(db.Unpost(kMaterialsKey, id));
    else
        EXPECT_TRUE(db.Post(kMaterialsKey, kIssueKind, id, TransferFlags()));
}

TEST_F(RegisterProcesses, APosterKilledAtAnyRowLeavesTheRegisterAsItWas)
{
    Db->Services.DefaultMethod = QStringLiteral("1");
    // Three equal rows give the transfer three rows to be killed at.
    const TValues row{{QStringLiteral("IDNOM"), cds::Value(7)},        {QStringLiteral("IDACCBS"), cds::Value(10)},
                      {QStringLiteral("COL"), cds::Value(2.0)},        {QStringLiteral("SUMSEB"), cds::Value(20.0)},
                      {QStringLiteral("SUMEDSEB"), cds::Value(10.0)},  {QStringLiteral("IDSCLAD"), cds::Value(1)},
                      {QStringLiteral("IDMOL"), cds::Value(1)},        {QStringLiteral("POSTDATE"), cds::Value(QDate(2024, 3, 1))}};
    const int receipt = Db->AddDocument(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QDate(2024, 3, 1), {}, kPlace, {row, row, row});
    ASSERT_TRUE(Db->Post(kMaterialsKey, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), receipt, {}));
    const TValues header{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)},
                         {QStringLiteral("IDNASCLAD"), cds::Value(2)}, {QStringLiteral("IDNAMOL"), cds::Value(2)}};
    const int transfer = Db->AddDocument(kIssueKind, QDate(2024, 3, 5), {}, header, {row, row, row});
    const QString folder = Db->Host->Config()->DBPath;
    const std::string before = Db->DumpText();
    // The same transfer is posted on every pass, so each pass also relies on the one before having
    // left nothing behind.
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE("post killed at row " + std::to_string(at));
        EXPECT_EQ(RunChild(folder, transfer, at, false), QProcess::CrashExit);
        EXPECT_EQ(Db->DumpText(), before);
    }
    ASSERT_TRUE(Db->Post(kMaterialsKey, kIssueKind, transfer, TransferFlags()));
    const std::string posted = Db->DumpText();
    // Each transferred row makes an outgoing and an incoming movement, so three rows give six;
    // these are the first, a middle and the last.
    for (int at : {1, 4, 6}) {
        SCOPED_TRACE("unpost killed at movement " + std::to_string(at));
        EXPECT_EQ(RunChild(folder, transfer, at, true), QProcess::CrashExit);
        EXPECT_EQ(Db->DumpText(), posted);
    }
    ASSERT_TRUE(Db->Unpost(kMaterialsKey, transfer));
}
