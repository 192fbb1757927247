// The totals tool's posting as processes: two books posted at once into the totals of one Firebird
// database served on 127.0.0.1 (the posting processes are this test program run again with the
// disabled helper test below), and a writer that skips the posting lock.

#include "tTotalsToolFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/firebird/uFbClient.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "programs/pDnTotals/uTotalsHost.h"
#include "shell/console/tFbTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace tTotalsToolProcesses {

using namespace tTotalsToolFixture;

// Runs postings in separate processes against one database and compares the register rows they
// leave. The fixture starts a server and writes a chart and two books, CreateDatabase makes a
// database and keeps this process attached to it, and Start runs this same executable again with
// its instructions in environment variables. The helper answers with a line on standard output
// that begins with DONE, FAILED, INSERTED or REFUSED, and Finish hands that output back to the
// test. RegisterRows reads through this process's own attachment, so the rows of one database must
// be read before CreateDatabase is called for the next.
const char* const kDictionary = DN_SOURCE_DIR "/data/dictionary";

// The stored rows of REG0001, one line each ("identity: amounts"), in order; a repeated identity
// gives two lines.
QStringList RegisterRows()
{
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    QStringList rows;
    if (!set.Open())
        return {QStringLiteral("not opened")};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // The identity ends at the colon, for example "_2_0_0_0_0_0_1_0__|2024|С|1:". ID_ is left
        // out, so two databases whose rows were numbered in a different order still compare equal.
        QString line = QStringLiteral("%1|%2|%3|%4:")
                           .arg(c->FieldByName(QStringLiteral("MDXKEY_"))->AsValue().toString().trimmed())
                           .arg(c->FieldByName(QStringLiteral("PERIOD_"))->AsValue().toDate().year())
                           .arg(c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed())
                           .arg(RefIdOf(c->FieldByName(QStringLiteral("IDCUR_"))->AsValue()));
        QStringList columns = {QStringLiteral("SALDOB_")};
        for (int m = 1; m <= 12; ++m)
            columns << QStringLiteral("OBDT%1_").arg(m) << QStringLiteral("OBCT%1_").arg(m);
        for (const QString& column : columns)
            line += QLatin1Char(' ') + MoneyText(MoneyOf(c->FieldByName(column)->AsValue()));
        rows << line;
    }
    // The data set's own order may depend on which process inserted first; sorting makes the lists
    // of two databases comparable.
    rows.sort();
    return rows;
}

// Counts the rows beyond the first of each identity: three rows of one identity give 2. A row
// without a colon counts as an identity as a whole.
int RepeatedIdentities(const QStringList& rows)
{
    QSet<QString> seen;
    int repeated = 0;
    for (const QString& row : rows) {
        const QString identity = row.section(QLatin1Char(':'), 0, 0);
        if (seen.contains(identity))
            ++repeated;
        seen.insert(identity);
    }
    return repeated;
}

// One posting process: DN_TOTALS_MODE "post" posts the book DN_TOTALS_BOOK by the road
// DN_TOTALS_ROAD as the tool does; "skip" inserts a row of the identity DN_TOTALS_KEY straight
// into REG0001, without the posting lock, and says whether the database took it.
TEST(TotalsToolHelper, DISABLED_Process)
{
    const QString db = qEnvironmentVariable("DN_TOTALS_DB");
    ASSERT_FALSE(db.isEmpty()) << "run by the totals process tests only";
    // Nobody can answer a box in this process, so each is answered OK and its text goes to stderr,
    // which Start forwards; stdout stays free for the result line.
    SetMessageBoxPresenter([](const TMessageBoxRequest& r) {
        QTextStream(stderr) << r.Caption << ": " << r.Text << '\n';
        return IDOK;
    });
    TTotalsHost host(QStringLiteral("INTERBASE"), db, QString::fromUtf8(kDictionary));
    ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
    // Ten minutes, 600000 ms, the same limit as in Finish: of two processes posting at once, one
    // may have to wait while the other posts its whole book.
    TAppConsoleCustom::SetLockWaitMs(10 * 60 * 1000);
    if (qEnvironmentVariable("DN_TOTALS_MODE") == QLatin1String("skip")) {
        // The parts are those of a RegisterRows identity without its colon: key, year, type and
        // currency. The year 2024 becomes midnight of 1 January 2024 in PERIOD_.
        const QStringList key = qEnvironmentVariable("DN_TOTALS_KEY").split(QLatin1Char('|'));
        QString result = QStringLiteral("INSERTED");
        TFbTransaction tr(host.FIBDatabase);
        try {
            tr.Start();
            FbExecute(tr, QStringLiteral("INSERT INTO REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_, OBDT1_) VALUES (?, ?, ?, ?, ?, 1)"),
                      {900000 + int(QCoreApplication::applicationPid() % 1000), key.at(0),
                       QDateTime(QDate(key.at(1).toInt(), 1, 1), QTime(0, 0)), key.at(2), key.at(3).toInt()});
            // Commit stands inside the try so that an error raised only at this point is also
            // reported as REFUSED; INSERTED means the row was committed.
            tr.Commit();
        } catch (const EFirebirdError& e) {
            tr.RollbackQuietly();
            result = QStringLiteral("REFUSED ") + e.Text();
        }
        std::printf("%s\n", result.toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    TTotalsBook book;
    ASSERT_TRUE(book.ReadChart(qEnvironmentVariable("DN_TOTALS_CHART"))) << book.Error.toStdString();
    ASSERT_TRUE(book.ReadEntries(qEnvironmentVariable("DN_TOTALS_BOOK"))) << book.Error.toStdString();
    TBookkeepingTotals totals;
    totals.Quiet = true;
    const bool ok = book.StoreAndPost(totals, qEnvironmentVariable("DN_TOTALS_ROAD"));
    // A failed posting does not fail this test, it only prints FAILED, so the parent has to look
    // for DONE. The temporary byte array lives until printf returns, which keeps constData valid.
    std::printf("%s\n", ok ? "DONE" : ("FAILED " + book.Error.toUtf8()).constData());
    std::fflush(stdout);
}

class TotalsToolProcesses : public ::testing::TestWithParam<const char*>
{
protected:
    tFbTestServer::TFbTestServer Server;
    QTemporaryDir Dir;
    std::unique_ptr<TTotalsHost> Host;

    // The seeds are fixed, so each road is tried on the same two books. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
        WriteFile(Dir.filePath(QStringLiteral("chart.csv")), kChart);
        WriteFile(Dir.filePath(QStringLiteral("book1.csv")), Book(7, 300));
        WriteFile(Dir.filePath(QStringLiteral("book2.csv")), Book(8, 300));
    }
    // Detaches from the database before the members are destroyed, while the server is still
    // running.
    void TearDown() override { Host.reset(); }

    // A new database on the server with the register's tables and the chart, this process
    // attached to it.
    QString CreateDatabase(const QString& fileName)
    {
        Host.reset();
        const QString name = Server.DatabaseName(fileName);
        Host = std::make_unique<TTotalsHost>(QStringLiteral("INTERBASE"), name, QString::fromUtf8(kDictionary));
        TScriptedMessageBoxes boxes;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; after a failure the test goes on with the name returned. In the chain
        // below, the chart has to be stored before Reload can pick it up.
        EXPECT_TRUE(Host->Open(true) && Host->WriteOptions(1, QDate(2024, 12, 31))) << Host->Error.toStdString();
        TTotalsBook book;
        EXPECT_TRUE(book.ReadChart(Dir.filePath(QStringLiteral("chart.csv"))) && book.StoreChart() && Host->Reload())
            << book.Error.toStdString();
        boxes.DiscardPending();
        return name;
    }

    // The given values are inserted over the inherited environment, so they win over a variable of
    // the same name. The assertion at the end leaves only this function, not the calling test.
    void Start(QProcess& p, const QString& db, const QMap<QString, QString>& values)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_TOTALS_DB"), db);
        env.insert(QStringLiteral("DN_TOTALS_CHART"), Dir.filePath(QStringLiteral("chart.csv")));
        for (auto it = values.begin(); it != values.end(); ++it)
            env.insert(it.key(), it.value());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TotalsToolHelper.DISABLED_Process"), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForStarted(30000));
    }

    // Checks only that the process ended in time, not its exit code; the caller judges the output.
    QByteArray Finish(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(600000));
        return p.readAllStandardOutput();
    }

    // The only reader of the test parameter, which is therefore the road.
    QMap<QString, QString> Posting(const QString& book) const
    {
        return {{QStringLiteral("DN_TOTALS_MODE"), QStringLiteral("post")},
                {QStringLiteral("DN_TOTALS_ROAD"), QString::fromLatin1(GetParam())},
                {QStringLiteral("DN_TOTALS_BOOK"), Dir.filePath(book)}};
    }
};

TEST_P(TotalsToolProcesses, TwoBooksPostedAtOnceGiveTheTotalsOfTheTwoPostedOneAfterTheOther)
{
    // One after the other.
    const QString sequential = CreateDatabase(QStringLiteral("SEQ.GDB"));
    for (const char* book : {"book1.csv", "book2.csv"}) {
        QProcess p;
        Start(p, sequential, Posting(QString::fromLatin1(book)));
        EXPECT_TRUE(Finish(p).contains("DONE")) << book;
    }
    const QStringList expected = RegisterRows();
    // Guards the comparison below: two empty lists, or two "not opened" answers, would otherwise
    // be equal.
    ASSERT_GT(expected.size(), 20);
    EXPECT_EQ(RepeatedIdentities(expected), 0);

    // At once.
    const QString together = CreateDatabase(QStringLiteral("TOGETHER.GDB"));
    QProcess first, second;
    // Both are started before either is waited for, so that their postings can overlap.
    Start(first, together, Posting(QStringLiteral("book1.csv")));
    Start(second, together, Posting(QStringLiteral("book2.csv")));
    const QByteArray out1 = Finish(first), out2 = Finish(second);
    EXPECT_TRUE(out1.contains("DONE")) << out1.toStdString();
    EXPECT_TRUE(out2.contains("DONE")) << out2.toStdString();
    const QStringList rows = RegisterRows();
    // Equality alone would cover all three checks, but they tell failures apart: a second row for
    // one identity shows up here and in the size, while a lost addition leaves the count right and
    // only the amounts different.
    EXPECT_EQ(RepeatedIdentities(rows), 0);
    EXPECT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Road, TotalsToolProcesses, ::testing::Values("statements", "standalone", "bulk"));

using TotalsToolLockSkipped = TotalsToolProcesses;

// The alias gives the same fixture a second suite name with its own parameters. This test never
// calls Posting, so the parameter's value has no effect.
TEST_P(TotalsToolLockSkipped, AWriterThatSkipsTheLockGetsAnErrorInsteadOfASecondRow)
{
    const QString db = CreateDatabase(QStringLiteral("SKIP.GDB"));
    // Must match the row that the entry below produces for account 50, or the helper's insert
    // would not collide with it. Accounts 2 and 7 are the positions of 50 and 99 in kChart.
    const QString identity = QStringLiteral("_2_0_0_0_0_0_1_0__|2024|С|1");
    const QMap<QString, QString> skip = {{QStringLiteral("DN_TOTALS_MODE"), QStringLiteral("skip")},
                                         {QStringLiteral("DN_TOTALS_KEY"), identity}};
    // This process posts an entry of account 50 inside its transaction, not committed yet.
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddCondition(SqlText::Nothing(), true);
    ASSERT_TRUE(entries.Open());
    entries.Insert();
    entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 15)));
    entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(2));
    entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(7));
    entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0));
    entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(1));
    entries.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(0));
    entries.Post();
    TBookkeepingTotals totals;
    totals.Quiet = true;
    // Starts after the entry record is posted to its data set and before the totals are, so the
    // register rows stay uncommitted until FinishTransaction.
    ASSERT_TRUE(Host->StartTransaction());
    ASSERT_TRUE(totals.PostEntryRecord(&entries, true)) << totals.LastError.toStdString();
    {
        QProcess p;
        Start(p, db, skip);
        // The transaction stays open while this waits, so the helper has to get its error without
        // the commit; one that waited for it would run into the time limit.
        const QByteArray out = Finish(p);
        EXPECT_TRUE(out.contains("\nREFUSED") && !out.contains("INSERTED")) << "while the row is not committed: " << out.toStdString();
    }
    ASSERT_TRUE(Host->FinishTransaction());
    {
        QProcess p;
        Start(p, db, skip);
        const QByteArray out = Finish(p);
        EXPECT_TRUE(out.contains("\nREFUSED") && !out.contains("INSERTED")) << "once it is: " << out.toStdString();
    }
    const QStringList rows = RegisterRows();
    // One entry touches two accounts and leaves two rows; a third would be a helper's insert.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(RepeatedIdentities(rows), 0);
}

INSTANTIATE_TEST_SUITE_P(Storage, TotalsToolLockSkipped, ::testing::Values("INTERBASE"));

}  // namespace tTotalsToolProcesses
