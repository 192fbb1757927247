// Two processes numbering documents of one kind under the kind's numbering lock, as the document
// form writes them: on a dBASE folder and on a Firebird database served on 127.0.0.1. The second
// process is this test program run again with the disabled helper test below.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocNumbering.h"
#include "shell/console/tFbTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>

namespace tNumberingProcesses {

using namespace tDocumentFixture;

const QString kKind = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
const QDate kDate(2025, 2, 3);

// Writes count documents with proposed numbers, trying again while the lock is refused or the
// number was taken meanwhile. False when a document could not be written at all.
bool WriteMany(int legalEntity, int count)
{
    for (int i = 0; i < count; ++i) {
        // The empty number asks for a proposed one; the document is kept through all its tries.
        auto doc = NewDocument(kKind, kDate, QString(), legalEntity);
        if (!doc->Loaded)
            return false;
        bool written = false;
        // The pauses of 5 ms add up to about a second over 200 tries. If each try also waited out
        // the 200 ms lock limit, one document could take some 41 seconds before it is given up.
        for (int attempt = 0; attempt < 200 && !written; ++attempt) {
            // Queued afresh for each try, since a refused write shows messages and a successful
            // one may show none; answers left over are dropped after the write.
            TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
            written = WriteNumberedDocument(doc.get());
            boxes.DiscardPending();
            if (!written)
                QThread::msleep(5);
        }
        if (!written)
            return false;
    }
    return true;
}

// The DISABLED_ prefix keeps this out of ordinary runs; StartHelper selects it by name. Its
// settings come in the DN_DOCS_ environment variables, and it reports back by a word on standard
// output.
TEST(DocNumberingHelper, DISABLED_SecondProcess)
{
    const QString kind = qEnvironmentVariable("DN_DOCS_KIND");
    ASSERT_FALSE(kind.isEmpty()) << "run by the numbering process tests only";
    tDocumentsHost::TDocumentsHost host(kind, qEnvironmentVariable("DN_DOCS_DB"));
    {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
        boxes.DiscardPending();
    }
    host.CurrentUserName = QStringLiteral("ВТОРОЙ");
    TAppConsoleCustom::SetLockWaitMs(200);
    if (qEnvironmentVariable("DN_DOCS_MODE") == QLatin1String("hold")) {
        ASSERT_TRUE(host.AcquireDocumentLock(host.KindId(kKind)));
        std::printf("HOLDING\n");
        // Output to a pipe is buffered, so without the flush the parent would not see the word
        // while this process sleeps.
        std::fflush(stdout);
        // Holds the lock until the parent kills the process; the limit of a minute ends it if the
        // parent never does.
        QThread::sleep(60);
        return;
    }
    const bool ok = WriteMany(qEnvironmentVariableIntValue("DN_DOCS_URL"), qEnvironmentVariableIntValue("DN_DOCS_COUNT"));
    // No assertion fails here when writing fails: the parent learns of it from the missing DONE.
    std::printf(ok ? "DONE\n" : "FAILED\n");
    std::fflush(stdout);
}

class NumberingProcesses : public ::testing::TestWithParam<const char*>
{
protected:
    tFbTestServer::TFbTestServer Server;
    QTemporaryDir Dir;
    // The storage both processes open: a database name on the test server, or a folder inside Dir.
    // The helper receives it in DN_DOCS_DB.
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;

    void SetUp() override
    {
        const QString kind = QString::fromLatin1(GetParam());
        if (kind == QLatin1String("INTERBASE")) {
            QString error;
            ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
            Location = Server.DatabaseName(QStringLiteral("DOCS.GDB"));
        } else {
            Location = Dir.path() + QStringLiteral("/dbf");
        }
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, Location);
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
        boxes.DiscardPending();
        Host->CurrentUserName = QStringLiteral("ПЕРВЫЙ");
        TAppConsoleCustom::SetLockWaitMs(200);
    }
    void TearDown() override
    {
        // Closes the storage while the server and the temporary folder still exist.
        Host.reset();
    }

    void StartHelper(QProcess& p, const QString& mode, int legalEntity, int count)
    {
        // Starts from this process's own environment, so the helper finds its libraries and
        // settings as the parent does.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_DOCS_KIND"), QString::fromLatin1(GetParam()));
        env.insert(QStringLiteral("DN_DOCS_DB"), Location);
        env.insert(QStringLiteral("DN_DOCS_MODE"), mode);
        env.insert(QStringLiteral("DN_DOCS_URL"), QString::number(legalEntity));
        env.insert(QStringLiteral("DN_DOCS_COUNT"), QString::number(count));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // The helper's errors appear in the test's own output, while its standard output stays
        // readable for the parent.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DocNumberingHelper.DISABLED_SecondProcess"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
        // A failure here leaves only this method; the calling test goes on and notices it by the
        // helper's missing output.
        ASSERT_TRUE(p.waitForStarted(30000));
    }
};

TEST_P(NumberingProcesses, TheSecondWriterGetsTheLocksMessage)
{
    const int url = Host->AddLegalEntity(QStringLiteral("Л-"), QString());
    QProcess helper;
    StartHelper(helper, QStringLiteral("hold"), url, 0);
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Waits in short steps, so a helper that ends early is noticed without sitting out the full
    // minute. The output is collected because the word may arrive in pieces.
    while (!out.contains("HOLDING") && t.elapsed() < 60000 && helper.state() == QProcess::Running) {
        helper.waitForReadyRead(200);
        out += helper.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("HOLDING")) << out.toStdString();
    auto doc = NewDocument(kKind, kDate, QStringLiteral("Л-1"), url);
    TScriptedMessageBoxes boxes({IDOK});
    // The helper still holds the lock of this kind, so the write waits its 200 ms and is refused
    // with a single message.
    EXPECT_FALSE(WriteNumberedDocument(doc.get()));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Система может одновременно контролировать уникальность документа,\r\n"
                                                    "записываемого только одним пользователем!\r\n"
                                                    "Повторите попытку через несколько секунд!"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    helper.kill();
    helper.waitForFinished(10000);
    // Read anew from the storage, because the document in memory keeps its values whether or not
    // they were written.
    TDocument reread(nullptr, kKind, doc->ConnectId);
    EXPECT_EQ(reread.JournalRecord->RecordCount(), 0) << "nothing was written";
}

TEST_P(NumberingProcesses, TwoWritersNeverShareANumberAndTheNumeratorNeverGoesBack)
{
    const int url = Host->AddLegalEntity(QStringLiteral("№"), QString());
    const int count = 12;
    QProcess helper;
    StartHelper(helper, QStringLiteral("write"), url, count);
    // Runs while the helper writes its own 12 documents, so both compete for the same lock and the
    // same numerator.
    EXPECT_TRUE(WriteMany(url, count));
    // The journal is read only after the helper has ended; otherwise some of its documents could
    // still be missing.
    ASSERT_TRUE(helper.waitForFinished(240000));
    const QByteArray out = helper.readAllStandardOutput();
    EXPECT_TRUE(out.contains("DONE")) << out.toStdString();

    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(QStringLiteral("(IDURL_ = %1)").arg(url), true);
    ASSERT_TRUE(journal.Open());
    QSet<QString> numbers;
    long long highest = 0;
    cds::ClientDataSet* c = journal.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        const QString number = DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed();
        EXPECT_FALSE(numbers.contains(number)) << number.toStdString();
        numbers.insert(number);
        // ReadBack takes the number out of the text behind the prefix, so the highest is found by
        // value and not by text order.
        highest = std::max(highest, uDocNumbering::ReadBack(number, QStringLiteral("№"), QString()));
    }
    EXPECT_EQ(numbers.size(), 2 * count);
    // Together with the count above this rules out gaps: 24 different numbers, none above 24.
    EXPECT_EQ(highest, 2 * count);
    TDnDataSet numerator(nullptr, QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"));
    numerator.AddCondition(QStringLiteral("(IDTYPEDOC_ = %1) and (IDURL_ = %2)").arg(Host->KindId(kKind)).arg(url), true);
    ASSERT_TRUE(numerator.Open());
    // One row for the kind and legal entity: the two processes must share a numerator, not each
    // add their own.
    ASSERT_EQ(numerator.RecordCount(), 1);
    // The numerator holds the last number given out, 24 here, and not the next one to give.
    EXPECT_EQ(numerator.GetFieldValue(QStringLiteral("_CURNUM_")).toInt(), highest);
}

// Every test runs once for each storage; in test names /0 is the dBASE folder and /1 the Firebird
// server.
INSTANTIATE_TEST_SUITE_P(Storage, NumberingProcesses, ::testing::Values("DBF", "INTERBASE"));

}  // namespace tNumberingProcesses
