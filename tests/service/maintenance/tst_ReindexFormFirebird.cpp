// The dialog of "Копия данных" and "Оптимизация БД" on Firebird, offscreen: on an embedded
// database the copy and the optimisation run from "Выполнить" with the dialog's gauge and label
// busy meanwhile; on a database of the tests' own server the optimisation restores over the
// live database in exclusive mode and the copy lands in the user's local archive folder through
// the installed tool. What they leave is read back by gbak and isql-fb.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uFbBackup.h"
#include "service/maintenance/uReindexForm.h"
#include "shell/console/tFbTestServer.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/mainwindow/uShellServices.h"
#include "tScreenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tst_reindexformfirebird {

using namespace tRestructFixture;

constexpr int kRows = 300;

std::vector<TTab> Dictionary()
{
    return {{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ", {{"ID_", "N", 9, 0, nullptr}, {"DESCR_", "C", 40, 0, "''"}}, {{"ID", "ID_"}}},
            {3, "SET0003", "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 20, 0, "''"}}, {{"ID", "ID_"}}}};
}

// The tables made by the maintenance and the book filled.
void Fill(TTestConsole& console, const QString& dbName)
{
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(console, DataBaseOperations::ModeRestructure), 1);
    }
    FbExec(dbName, {QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into SPR0001 (ID_, DESCR_) values (:i, 'Строка ' || :i); i = i + 1; end end")
                        .arg(kRows)});
}

QString Rows(const QString& dbName)
{
    const auto rows = FbRows(dbName, QStringLiteral("select count(*), sum(ID_), max(DESCR_) from SPR0001"));
    return QStringLiteral("%1 %2 %3").arg(rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString());
}

int PageSize(const QString& dbName)
{
    return FbRows(dbName, QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE"))[0][0].toInt();
}

// The copy restored by the installed gbak into a new local file: its rows.
QString RestoredByGbak(const QString& copy)
{
    QTemporaryDir dir;
    const QString fresh = dir.path() + QStringLiteral("/restored.fdb");
    QProcess gbak;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    gbak.setProcessEnvironment(env);
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), copy, fresh});
    gbak.waitForFinished(120000);
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    return Rows(fresh);
}

// What the dialog showed while its run was under way, caught at a step of the run.
struct TSeen
{
    QString Label;
    int Gauge = 0;
    bool CloseEnabled = true;
};

// Runs "Выполнить" of the dialog for the command; the messages it showed. At the nth of the
// steps named, the dialog's state is kept and, where pictures are asked for, grabbed into shot.
QStringList Execute(TReindexForm& form, int tag, const QString& step = QString(), int nth = 1, TSeen* seen = nullptr,
                    const QString& shot = QString())
{
    form.setProperty("Tag", tag);
    form.FormShow();
    int steps = 0;
    TDataCopy::SetStepHook([&](const QString& s) {
        if (s != step || !seen || ++steps != nth)
            return;
        seen->Label = form.ctStaticTextTableName->text();
        seen->Gauge = form.ctGaugeProcess->value();
        seen->CloseEnabled = form.ctBitBtnClose->isEnabled();
        if (!shot.isEmpty())
            SaveCaptionedScreenshot(&form, shot);
    });
    QStringList shown;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        shown << r.Caption + QStringLiteral(": ") + r.Text;
        return int(IDOK);
    });
    form.ctBitBtnExecute->click();
    SetMessageBoxPresenter(previous);
    TDataCopy::SetStepHook({});
    return shown;
}

TEST(ReindexFormFirebird, TheCopyAndTheOptimisationOfAnEmbeddedDatabaseRunFromTheDialog)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(Dictionary());
    FbCreate(folder.DbName(), 8192);   // the optimisation's pages of 4096 bytes show
    auto console = folder.Connect(QStringLiteral("IB"));
    Fill(*console, folder.DbName());
    const QString live = Rows(folder.DbName());
    ASSERT_TRUE(live.startsWith(QStringLiteral("%1 ").arg(kRows))) << live.toStdString();
    TReindexForm form(nullptr, console.get());
    form.resize(480, 160);
    form.show();

    // "Копия данных" in shared mode: the verified backup beside the database.
    TSeen copying;
    EXPECT_EQ(Execute(form, 105, QStringLiteral("stream"), 40, &copying, QStringLiteral("reindex-form-copy.png")),
              QStringList{QStringLiteral("Архивация таблиц: Процесс завершен!")});
    EXPECT_TRUE(copying.Label.startsWith(QStringLiteral("Создание - "))) << copying.Label.toStdString();
    EXPECT_GT(copying.Gauge, 0);
    EXPECT_FALSE(copying.CloseEnabled);
    EXPECT_TRUE(form.ctBitBtnClose->isEnabled());
    const QString copy = TDataCopy::FbCopyName(folder.DbName(), QString(), QDate::currentDate(), false);
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(RestoredByGbak(copy), live);

    // "Оптимизация БД" in exclusive mode: the database restored with pages of 4096 bytes, the
    // rows as they were, the console attached again and the backup kept.
    console->Config()->ExclusiveMode = true;
    ASSERT_EQ(PageSize(folder.DbName()), 8192);
    TSeen optimising;
    EXPECT_EQ(Execute(form, 102, QStringLiteral("optimized"), 1, &optimising),
              QStringList{QStringLiteral("Оптимизация таблиц: Процесс завершен!")});
    EXPECT_TRUE(optimising.Label.startsWith(QStringLiteral("Восстановление - "))) << optimising.Label.toStdString();
    EXPECT_FALSE(optimising.CloseEnabled);
    EXPECT_TRUE(console->FIBDatabase.Connected());
    EXPECT_EQ(PageSize(folder.DbName()), 4096);
    EXPECT_EQ(Rows(folder.DbName()), live);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QDir(folder.Path() + QStringLiteral("db")).entryList({QStringLiteral("*.part*"), QStringLiteral("*.verify")}).isEmpty());
}

// The user's archive folder, as the options give it.
struct TArchiveShell : TShellServices
{
    QString ArchiveDir;
    QString UserOption(const QString& key) override
    {
        return key == QLatin1String("_ARCHDIR_") ? ArchiveDir : TShellServices::UserOption(key);
    }
};

TEST(ReindexFormServer, TheOptimisationRestoresOverTheLiveDatabaseAndTheCopyLandsInTheArchiveFolder)
{
    tFbTestServer::TFbTestServer server;
    QString error;
    if (!server.Start(&error))
        GTEST_SKIP() << error.toStdString();
    TProgramFolder folder(false);
    folder.WriteDictionary(Dictionary());
    const QString dbName = server.DatabaseName(QStringLiteral("book.gdb"));
    FbCreate(dbName, 8192);
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(folder.Dir.path(), QStringList{}));
    ASSERT_TRUE(console->Config()->OpenConfiguration(QStringLiteral("IB")));
    console->Config()->DBName = dbName;
    ASSERT_TRUE(console->Connect());
    Fill(*console, dbName);
    const QString live = Rows(dbName);
    ASSERT_TRUE(live.startsWith(QStringLiteral("%1 ").arg(kRows))) << live.toStdString();

    TArchiveShell shell;
    QTemporaryDir archive;
    shell.ArchiveDir = archive.path();
    TShellServices* previous = SetShellServices(&shell);
    TReindexForm form(nullptr, console.get());
    // Outside exclusive mode the optimisation is refused before anything runs.
    EXPECT_EQ(Execute(form, 102, QString()), QStringList{QStringLiteral("Система: Требуется работа в монопольном режиме")});

    // In exclusive mode the backup, proved by a trial restore, is restored over the live
    // database: the server's file keeps its name and gets pages of 4096 bytes.
    console->Config()->ExclusiveMode = true;
    ASSERT_EQ(PageSize(dbName), 8192);
    EXPECT_EQ(Execute(form, 102, QString()), QStringList{QStringLiteral("Оптимизация таблиц: Процесс завершен!")});
    EXPECT_TRUE(console->FIBDatabase.Connected());
    EXPECT_EQ(PageSize(dbName), 4096);
    EXPECT_EQ(Rows(dbName), live);

    // The copy into the local archive folder: ticked by the option, written by the installed
    // tool, and whole.
    console->Config()->ExclusiveMode = false;
    form.setProperty("Tag", 105);
    form.FormShow();
    EXPECT_TRUE(form.ctCheckBoxIsPathLocal->isChecked());
    EXPECT_EQ(Execute(form, 105, QString()), QStringList{QStringLiteral("Архивация таблиц: Процесс завершен!")});
    const QString copy = TDataCopy::FbCopyName(FbServiceTargetOf(dbName).Path, archive.path(), QDate::currentDate(), true);
    EXPECT_TRUE(copy.startsWith(archive.path())) << copy.toStdString();
    ASSERT_TRUE(QFile::exists(copy)) << QDir(archive.path()).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(RestoredByGbak(copy), live);
    SetShellServices(previous);
}

}  // namespace tst_reindexformfirebird
