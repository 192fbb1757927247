// Two programs with both settlement windows open and filled on one database of a Firebird server
// of the test's own: the rows they compute live in their memory, the stored register tables keep
// exactly the rows they had, as an independent reader (isql-fb) sees them while the windows are
// open and after they are closed. The second program is this test program run again.

#include "engine/settlements/tSettlementsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"
#include "shell/console/tFbTestServer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QThread>
#include <cstdio>
#include <memory>

using namespace tSettlements;

namespace {

// Both windows of one program, filled: the register's analysis of 62 at the year end and the act
// of counterparty 3 over the year.
struct TOpenWindows
{
    std::unique_ptr<TRegisterKAGForm> Register;
    std::unique_ptr<TRegisterKAGSverkaForm> Act;

    bool Open(QString* error)
    {
        // The headless configuration lacks a few books the frames name: each says so once.
        TScriptedMessageBoxes boxes;
        for (int i = 0; i < 16; ++i)
            boxes.Queue(IDOK);
        auto* reg = new TRegisterKAG();
        reg->FltrType = QStringLiteral("0");
        reg->EDate = QDate(2024, 12, 31);
        reg->Filter.FltrType = reg->FltrType;
        reg->Filter.EDate = reg->EDate;
        reg->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
        if (!reg->SaveFilter()) {
            *error = QStringLiteral("the register's filter is not written");
            return false;
        }
        Register.reset(new TRegisterKAGForm(reg, reg->Title, 0, QStringLiteral("REGISTER_KAG"), QString(), QString(), 0));
        auto* act = new TRegisterKAGSverka();
        act->FltrType = QStringLiteral("1");
        act->IdKag = 3;
        act->BDate = QDate(2024, 1, 1);
        act->EDate = QDate(2024, 12, 31);
        act->Filter.FltrType = act->FltrType;
        act->Filter.IdKag = act->IdKag;
        act->Filter.BDate = act->BDate;
        act->Filter.EDate = act->EDate;
        act->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
        if (!act->SaveFilter()) {
            *error = QStringLiteral("the act's filter is not written");
            return false;
        }
        Act.reset(new TRegisterKAGSverkaForm(act, act->Title, 0, QStringLiteral("REGISTER_KAGSVERKA"), QString(), QString(), 0));
        Register->cmdSetFormFilter->trigger();
        Act->cmdSetFormFilter->trigger();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
        for (const TScriptedMessageBoxes::TAsked& a : boxes.Asked())
            if (a.Caption != QStringLiteral("Нет такого справочника!")) {
                *error = QStringLiteral("unexpected message: ") + a.Caption + QStringLiteral(": ") + a.Text;
                return false;
            }
        boxes.DiscardPending();
        return true;
    }
};

// The rows of a stored table as isql-fb reads them on the server.
int CountWithIsql(const QString& database, const QString& table, QString* output)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("DNUSER01"),
                                           QStringLiteral("-password"), QStringLiteral("h58vt2ry"), database});
    if (!isql.waitForStarted(10000)) {
        *output = QStringLiteral("isql-fb is missing");
        return -1;
    }
    isql.write(QStringLiteral("SELECT 'ROWS=' || COUNT(*) FROM %1;\nQUIT;\n").arg(table).toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    *output = QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("ROWS=(\\d+)")).match(*output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// The second program: opens and fills both windows on the database it is told, prints
// "OPEN <register rows> <act rows>" and keeps them open until the hold file disappears.
TEST(SettlementsWindowsChild, Run)
{
    const QString database = qEnvironmentVariable("DN_SETTLE_CHILD_DB");
    if (database.isEmpty())
        GTEST_SKIP() << "run by the two-program test only";
    TSettlementsDb db(QStringLiteral("INTERBASE"), database, false);
    ASSERT_TRUE(db.Failure.isEmpty()) << db.Failure.toStdString();
    db.Host->CurrentUserName = QStringLiteral("ВТОРОЙ");
    TOpenWindows windows;
    QString error;
    ASSERT_TRUE(windows.Open(&error)) << error.toStdString();
    std::printf("OPEN %d %d\n", windows.Register->ctDBGrid->rowCount(), windows.Act->ctDBGrid->rowCount());
    std::fflush(stdout);
    const QString hold = qEnvironmentVariable("DN_SETTLE_CHILD_HOLD");
    QElapsedTimer t;
    t.start();
    while (QFile::exists(hold) && t.elapsed() < 60000)
        QThread::msleep(20);
}

TEST(SettlementsWindowProcesses, TwoProgramsWithTheWindowsOpenLeaveTheStoredTablesAlone)
{
    tFbTestServer::TFbTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString database = server.DatabaseName(QStringLiteral("SETTLE.GDB"));
    auto db = std::make_unique<TSettlementsDb>(QStringLiteral("INTERBASE"), database, true);
    ASSERT_TRUE(db->Failure.isEmpty()) << db->Failure.toStdString();
    // Settlements with counterparty 3 in the year, and rows another program once stored.
    ASSERT_TRUE(db->Post({Entry(QDate(2024, 3, 1), Acc62, KD(3, 13), Acc90, {}, 500, 1),
                          Entry(QDate(2024, 4, 1), Acc51, {}, Acc62, KD(3, 13), 200, 2, KindBank),
                          Entry(QDate(2024, 5, 1), Acc62, KD(4, 14), Acc90, {}, 70, 3)}));
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(db->InsertRow(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"),
                                  {{"_ID_", cds::Value(id)}, {"_IDKAG_", cds::Value(id)}, {"_SUMDT_", cds::Value(10.0 * id)}}));
        ASSERT_TRUE(db->InsertRow(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
                                  {{"_ID_", cds::Value(id)}, {"_IDDOC_", cds::Value(id)}, {"_SUMCT_", cds::Value(5.0 * id)}}));
    }
    const QString registerTable = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")).TableName;
    const QString actTable = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА")).TableName;
    auto expectStored = [&](const char* when) {
        SCOPED_TRACE(when);
        QString out;
        EXPECT_EQ(CountWithIsql(database, registerTable, &out), 3) << out.toStdString();
        EXPECT_EQ(CountWithIsql(database, actTable, &out), 3) << out.toStdString();
    };
    expectStored("before");

    // This program's windows.
    auto windows = std::make_unique<TOpenWindows>();
    ASSERT_TRUE(windows->Open(&error)) << error.toStdString();
    EXPECT_EQ(windows->Register->ctDBGrid->rowCount(), 2);   // counterparties 3 and 4
    EXPECT_GT(windows->Act->ctDBGrid->rowCount(), 2);        // balances and the two documents

    // The other program's, while these stay open.
    const QString hold = QDir::temp().filePath(QStringLiteral("settle-hold-%1").arg(QCoreApplication::applicationPid()));
    QFile(hold).open(QIODevice::WriteOnly);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_SETTLE_CHILD_DB"), database);
    env.insert(QStringLiteral("DN_SETTLE_CHILD_HOLD"), hold);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SettlementsWindowsChild.Run")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (!seen.contains("OPEN ") && child.state() != QProcess::NotRunning && t.elapsed() < 90000) {
        child.waitForReadyRead(200);
        seen += child.readAllStandardOutput();
    }
    seen += child.readAllStandardOutput();
    const QRegularExpressionMatch open = QRegularExpression(QStringLiteral("OPEN (\\d+) (\\d+)")).match(QString::fromUtf8(seen));
    ASSERT_TRUE(open.hasMatch()) << seen.toStdString() << child.readAllStandardError().toStdString();
    // The other program computed the same rows for its own filter.
    EXPECT_EQ(open.captured(1).toInt(), windows->Register->ctDBGrid->rowCount());
    EXPECT_EQ(open.captured(2).toInt(), windows->Act->ctDBGrid->rowCount());
    expectStored("both programs open");

    QFile::remove(hold);
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    windows.reset();
    expectStored("both closed");
}
