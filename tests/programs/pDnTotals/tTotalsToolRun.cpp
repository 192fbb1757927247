// A run of pDnTotals killed while it waits for the posting lock: the next start of the tool removes
// the program folder the killed run left in the temporary location, and keeps the folder of a
// program that still runs.

#include "tTotalsToolFixture.h"

#include "platform/dbase/uDbfLockFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace tTotalsToolFixture;

TEST(TotalsToolRun, TheFolderOfAKilledRunIsRemovedAtTheNextStartAndAFolderOfARunningOneIsKept)
{
    QTemporaryDir dir, temp;
    const QString data = dir.filePath(QStringLiteral("dbf"));
    ASSERT_TRUE(QDir().mkpath(data));
    WriteFile(dir.filePath(QStringLiteral("chart.csv")), kChart);
    WriteFile(dir.filePath(QStringLiteral("book.csv")), Book(9, 20));
    // Another program posts: the run waits for the posting lock, and is killed there.
    dbase::TDbfDocumentLock other(data + QStringLiteral("/DOCUMENTS.LCK"));
    ASSERT_EQ(other.Acquire(dbase::TDbfDocumentLock::PostingKind, QStringLiteral("ДРУГОЙ")), dbase::TDbfDocumentLock::lrAcquired);
    // A folder of a program that still runs (this one) stays.
    const QString running = QStringLiteral("pDnTotals-%1-Aa0Bb1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir(temp.path()).mkdir(running));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(DN_TOTALS_TOOL),
              {QStringLiteral("--dbf"), data, QStringLiteral("--create"), QStringLiteral("--totals-end"), QStringLiteral("2024-12-31"),
               QStringLiteral("--chart"), dir.filePath(QStringLiteral("chart.csv")), QStringLiteral("--entries"),
               dir.filePath(QStringLiteral("book.csv")), QStringLiteral("--post"), QStringLiteral("standalone")});
    ASSERT_TRUE(run.waitForStarted(30000));
    const QString own = QStringLiteral("pDnTotals-%1-*").arg(run.processId());
    // Its folder made and the chart written (the records counted in the table's header), it
    // goes on to wait for the lock.
    auto chartRows = [&] {
        QFile chart(data + QStringLiteral("/SET0002.DBF"));
        if (!chart.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray head = chart.read(8);
        return head.size() < 8 ? 0 : int(quint8(head[4]) | quint8(head[5]) << 8);
    };
    QElapsedTimer waited;
    waited.start();
    while ((QDir(temp.path()).entryList({own}, QDir::Dirs).isEmpty() || chartRows() < 7) && run.state() == QProcess::Running
           && waited.elapsed() < 120000)
        QThread::msleep(20);
    ASSERT_EQ(run.state(), QProcess::Running) << run.readAll().toStdString();
    ASSERT_EQ(QDir(temp.path()).entryList({own}, QDir::Dirs).size(), 1);
    run.kill();
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(QDir(temp.path()).entryList({own}, QDir::Dirs).size(), 1) << "the killed run leaves its folder";

    // The next start removes it and leaves the running program's folder.
    QProcess next;
    next.setProcessEnvironment(env);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QStringLiteral(DN_TOTALS_TOOL), {QStringLiteral("--dbf"), data, QStringLiteral("--raw")});
    ASSERT_TRUE(next.waitForFinished(120000));
    const QString output = QString::fromUtf8(next.readAll());
    EXPECT_EQ(next.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(QDir(temp.path()).entryList({own}, QDir::Dirs).isEmpty());
    EXPECT_TRUE(QDir(temp.path()).exists(running));
    // The killed run posted nothing: the rows' header alone.
    EXPECT_EQ(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << output.toStdString();
}

