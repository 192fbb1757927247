// Posting from other processes on one database (a dBASE folder, a Firebird database of a server
// of the test's own): a posting process killed at any step leaves the tables as they were and the
// posting lock free; two processes never post at the same time.

#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uDocumentPosting.h"
#include "shell/console/uAppConsoleCustom.h"

#include "tPostingFixture.h"
#include "shell/console/tFbTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace tPostingFixture;

namespace {

// The child's orders come through the environment.
QString Order(const char* name)
{
    return qEnvironmentVariable(name);
}

// Runs this test program as a posting child on the database `kind`/`folder`: its exit status and
// code.
std::pair<QProcess::ExitStatus, int> RunChild(const QString& kind, const QString& folder, int documentId,
                                              const QString& killAt,
                                              const QString& holdFile = QString(), bool wait = true,
                                              QProcess* process = nullptr)
{
    QProcess local;
    QProcess& child = process ? *process : local;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_POSTING_CHILD_KIND"), kind);
    env.insert(QStringLiteral("DN_POSTING_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("DN_POSTING_CHILD_DOCUMENT"), QString::number(documentId));
    env.insert(QStringLiteral("DN_POSTING_CHILD_KILL_AT"), killAt);
    env.insert(QStringLiteral("DN_POSTING_CHILD_HOLD"), holdFile);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PostingChild.Run")});
    if (!wait)
        return {QProcess::NormalExit, 0};
    child.waitForFinished(60000);
    return {child.exitStatus(), child.exitCode()};
}

// One database per test: a dBASE folder, or a database on a Firebird server started for it.
class PostingProcesses : public ::testing::TestWithParam<const char*>
{
protected:
    tFbTestServer::TFbTestServer Server;
    std::unique_ptr<TPostingDb> Db;
    QString Location;

    QString Kind() const { return QString::fromLatin1(GetParam()); }
    void SetUp() override
    {
        if (Kind() == QLatin1String("INTERBASE")) {
            QString error;
            ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
            Location = Server.DatabaseName(QStringLiteral("POST.GDB"));
            Db = std::make_unique<TPostingDb>(Kind(), Location, true);
        } else {
            Db = std::make_unique<TPostingDb>(Kind());
            Location = Db->Host->Config()->DBPath;
        }
        ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
    }
    void TearDown() override { Db.reset(); }
};

}  // namespace

// The child: posts the document it is told to, dies at the step it is told to, or holds the lock
// at the step "built" until the hold file disappears.
TEST(PostingChild, Run)
{
    const QString folder = Order("DN_POSTING_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the process tests only";
    TPostingDb db(Order("DN_POSTING_CHILD_KIND"), folder);
    ASSERT_TRUE(db.Failure.isEmpty()) << db.Failure.toStdString();
    db.Host->CurrentUserName = QStringLiteral("ВТОРОЙ");
    const QString killAt = Order("DN_POSTING_CHILD_KILL_AT");
    const QString hold = Order("DN_POSTING_CHILD_HOLD");
    SetPostingFaultHook([killAt, hold](const QString& step) {
        if (step == killAt)
            std::raise(SIGKILL);
        if (!hold.isEmpty() && step == QLatin1String("built")) {
            QFile f(hold + QStringLiteral(".held"));
            f.open(QIODevice::WriteOnly);
            f.close();
            QElapsedTimer t;
            t.start();
            while (QFile::exists(hold) && t.elapsed() < 20000)
                QThread::msleep(20);
        }
    });
    TScriptedMessageBoxes boxes;
    TDocument doc(nullptr, QString::fromUtf8(kKind), Order("DN_POSTING_CHILD_DOCUMENT").toInt());
    ASSERT_TRUE(doc.Loaded);
    ASSERT_TRUE(doc.Post(true));
}

TEST_P(PostingProcesses, AKilledPosterLeavesNothingAndFreesTheLock)
{
    const int op = Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int id = Db->AddDocument(op, {{10, Acc10, Acc6001}, {5, Acc41, Acc50}});
    auto dump = [this] {
        return Db->Dump(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")) + Db->Dump(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")) +
               Db->Dump(QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    };
    for (const QString& step : {QStringLiteral("checks"), QStringLiteral("built"), QStringLiteral("totals"),
                                QStringLiteral("registers"), QStringLiteral("marked")}) {
        SCOPED_TRACE(step.toStdString());
        const QStringList before = dump();
        const auto [status, code] = RunChild(Kind(), Location, id, step);
        EXPECT_EQ(status, QProcess::CrashExit);
        EXPECT_EQ(dump(), before);
    }
    // The lock of the killed posters is free: this process posts the document.
    TScriptedMessageBoxes boxes;
    TDocument doc(nullptr, QString::fromUtf8(kKind), id);
    ASSERT_TRUE(doc.Post(true));
    EXPECT_EQ(Db->Entries(id).toStdString(), "1>4:10.00:P 7>2:5.00:P");
}

TEST_P(PostingProcesses, TwoPostersNeverInterleave)
{
    const int op = Db->AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
    const int first = Db->AddDocument(op, {{10, Acc10, Acc6001}});
    const int second = Db->AddDocument(op, {{7, Acc41, Acc50}});
    const QString hold = Db->Dir.path() + QStringLiteral("/hold");
    {
        QFile f(hold);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QProcess child;
    RunChild(Kind(), Location, first, QString(), hold, false, &child);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(hold + QStringLiteral(".held")) && t.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(hold + QStringLiteral(".held")));
    // The refused document's journal record (its posting mark included), exactly as it is now.
    auto secondRecord = [this, second] {
        return Db->Dump(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).filter(QRegularExpression(QStringLiteral("(^|\\|)ID_=%1\\.0000(\\||$)").arg(second)));
    };
    const QStringList before = secondRecord();
    ASSERT_EQ(before.size(), 1);
    {
        const int wait = TAppConsoleCustom::LockWaitMs();
        TAppConsoleCustom::SetLockWaitMs(100);
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        TDocument doc(nullptr, QString::fromUtf8(kKind), second);
        EXPECT_FALSE(doc.Post(true));
        TAppConsoleCustom::SetLockWaitMs(wait);
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked()[0].Caption.toStdString(), "Контроль данных");
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("В текущий момент документ проводит пользователь ВТОРОЙ")))
            << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(boxes.Asked()[1].Text.toStdString(), "Ошибка проведения документа!");
        EXPECT_EQ(Db->Entries(second).toStdString(), "");
        EXPECT_EQ(secondRecord(), before);
    }
    QFile::remove(hold);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(Db->Entries(first).toStdString(), "1>4:10.00:P");
    TScriptedMessageBoxes boxes;
    TDocument doc(nullptr, QString::fromUtf8(kKind), second);
    ASSERT_TRUE(doc.Post(true));
    EXPECT_EQ(Db->Entries(second).toStdString(), "7>2:7.00:P");
    EXPECT_NE(secondRecord(), before);
}

INSTANTIATE_TEST_SUITE_P(Storages, PostingProcesses, ::testing::Values("DBF", "INTERBASE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "DBF" ? std::string("Dbf") : std::string("Firebird");
                         });
