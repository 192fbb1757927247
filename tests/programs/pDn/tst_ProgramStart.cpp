// The whole program on a fresh program folder: the start with "RUNCURRENT EXCL+CREATEDB REST"
// creates and restructures the demo database, logs the user in through the log-in dialog and
// ends in the main window with its menus; the session (its registry row and its protocol row)
// ends with the program.
#include "tAppFolder.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSelection.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/util/uImages.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "service/maintenance/uInitDataBase.h"
#include "service/maintenance/uTableEngine.h"
#include "shell/console/uIniFile.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uIniFile.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QIcon>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tProgramStart {

using tAppFolder::TProgramFolder;

// Answers every message box with OK and keeps what was asked, for the whole test.
struct TCollectedMessages
{
    std::vector<TMessageBoxRequest> Asked;
    TMessageBoxPresenter Previous;
    TCollectedMessages()
    {
        Previous = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
            Asked.push_back(r);
            return int(IDOK);
        });
    }
    ~TCollectedMessages() { SetMessageBoxPresenter(Previous); }
    std::string Text() const
    {
        QStringList lines;
        for (const TMessageBoxRequest& r : Asked)
            lines << r.Caption + QStringLiteral(": ") + r.Text;
        return lines.join(QLatin1Char('\n')).toStdString();
    }
};

// The rows of a seed file (the table's file in the folder "seed", or the dictionary's file beside the
// program for the dictionary's books), counted by their CONNECT_;
// with a mode flag given, only the rows whose ISBUDJET_ holds it.
std::map<qint64, int> SeedRowsByConnect(const TProgramFolder& folder, const QString& table,
                                        const QString& modeFlag = QString())
{
    std::map<qint64, int> counts;
    QString file = folder.FilePath(QStringLiteral("seed/") + table + QStringLiteral(".cds"));
    // The data dictionary's books show the dictionary's own files beside the program.
    if (!QFileInfo::exists(file) && table.startsWith(QLatin1String("SYS"), Qt::CaseInsensitive))
        file = folder.FilePath(QStringLiteral("Sys") + table.mid(3) + QStringLiteral(".cds"));
    if (!QFileInfo::exists(file))
        return counts;
    cds::ClientDataSet rows;
    rows.LoadFromFile(file);
    for (rows.First(); !rows.Eof(); rows.Next())
        if (modeFlag.isEmpty() || rows.FieldByName(QStringLiteral("ISBUDJET_"))->AsString().trimmed() == modeFlag)
            ++counts[rows.FieldByName(QStringLiteral("CONNECT_"))->AsInteger()];
    return counts;
}

// Every book of the catalogue is opened as the user opens it; a book whose table has seed rows
// shows exactly the rows seeded for it: the rows of its own table outside any other book
// (CONNECT_ 0), or the rows of a shared table that belong to it (CONNECT_ = the book's id).
void ExpectSeededBooksShowTheirRows(const TProgramFolder& folder)
{
    struct TBook { QString Key; QString Shared; qint64 Id; };
    std::vector<TBook> books;
    cds::ClientDataSet* catalogue = DataLayer::Catalogue()->ctClientDataSet1;
    for (catalogue->First(); !catalogue->Eof(); catalogue->Next())
        if (catalogue->FieldByName(QStringLiteral("ELEMENT_"))->AsString() == QLatin1String("1"))
            books.push_back({catalogue->FieldByName(QStringLiteral("KIND_"))->AsString().trimmed(),
                             catalogue->FieldByName(QStringLiteral("SKIND_"))->AsString().trimmed(),
                             catalogue->FieldByName(QStringLiteral("ID_"))->AsInteger()});
    ASSERT_GT(books.size(), 100u);
    int seeded = 0;
    for (const TBook& b : books) {
        TReference book(nullptr, b.Key);
        ASSERT_TRUE(book.IsReady()) << b.Key.toStdString();
        ASSERT_TRUE(book.Open()) << b.Key.toStdString();
        const std::map<qint64, int> rows =
            SeedRowsByConnect(folder, book.MainDataSet->PhysicalTableName(), Selection::ModeFlag(b.Key, false));
        const auto found = rows.find(b.Shared.isEmpty() ? 0 : b.Id);
        const int expected = found == rows.end() ? 0 : found->second;
        if (expected > 0)
            ++seeded;
        EXPECT_EQ(book.MainDataSet->RecordCount(), expected) << b.Key.toStdString();
    }
    EXPECT_GE(seeded, 10);   // the catalogue, the chart, document kinds, currencies, enumerations
    EXPECT_NE(AccountIdByCode(QStringLiteral(" 01.01")), 0);
}

// One start of the program folder in this process, the log-in answered through the dialog's
// controls; the messages shown are collected. True when the start reached the main window.
bool StartOnce(TProgramFolder& folder, const QStringList& params, std::vector<TMessageBoxRequest>& asked, QStringList* log = nullptr)
{
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&asked](const TMessageBoxRequest& r) {
        asked.push_back(r);
        return int(IDOK);
    });
    tAppFolder::TAdminLogIn login;
    bool started = false;
    {
        TAppConsole console;
        auto* startup = new TStartup(console);
        uProgramBlock::WireConsole(console, *startup);
        startup->ContinueCreation = [&console] { return console.DataModuleCreate(); };
        started = startup->Run(folder.Path(), params);
        if (log)
            *log = startup->StartLog;
        startup->Shutdown();
        SetShellUsers(nullptr);
    }
    login.Stop();
    QCoreApplication::processEvents();
    SetMessageBoxPresenter(previous);
    return started;
}

// The first start cut short in the middle of the demo database's creation: the next start makes
// the demo database again by itself and reaches the main window, and no copy of the database is
// left beside it. An ordinary configuration cut short the same way is told what to do.
TEST(ProgramStart, AnInterruptedFirstStartRecoversByItself)
{
    TProgramFolder folder(false);
    uProgramBlock::InstallProgramServices();
    InstallDataBaseOperations();
    int created = 0;
    TInitDataBaseForm::SetEngineHook([&created](TTableEngine& engine) {
        engine.OnStep = [&created](const QString&, const QString& point) {
            if (point == QLatin1String("created") && ++created == 150)
                throw EAbort();
        };
    });
    std::vector<TMessageBoxRequest> asked;
    EXPECT_FALSE(StartOnce(folder, {QStringLiteral("RUNCURRENT")}, asked));
    TInitDataBaseForm::SetEngineHook({});
    ASSERT_GE(created, 150);
    ASSERT_TRUE(QFile::exists(folder.DbName()));
    EXPECT_GT(folder.Value(QStringLiteral("select count(*) from DNRESTRUCT")).toInt(), 0);
    // The new database is built without waiting for the disk.
    EXPECT_FALSE(folder.ForcedWrites());

    asked.clear();
    QStringList log;
    const auto shown = [&asked] {
        std::string text;
        for (const TMessageBoxRequest& r : asked)
            text += (r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n')).toStdString();
        return text;
    };
    EXPECT_TRUE(StartOnce(folder, {QStringLiteral("RUNCURRENT")}, asked, &log)) << log.join(QLatin1Char('\n')).toStdString() << shown();
    EXPECT_TRUE(log.contains(QStringLiteral("Создание демонстрационной базы было прервано: база создаётся заново")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from DNRESTRUCT")).toInt(), 0);
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from SET0002")).toInt(), 308);
    for (const TMessageBoxRequest& r : asked)
        EXPECT_NE(r.CallerFlags & MB_ICONMASK, int(MB_ICONERROR)) << r.Caption.toStdString() << ": " << r.Text.toStdString();
    EXPECT_EQ(QDir(folder.FilePath(QStringLiteral("demo/Data"))).entryList(QDir::Files), QStringList{QStringLiteral("CDebeton.gdb")});
    // Built, it writes synchronously again, and the later attachments work with it.
    const QString switched = QStringLiteral("Демонстрационная база данных построена: включена синхронная запись на диск");
    EXPECT_TRUE(log.contains(switched)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(folder.ForcedWrites());
    // A program ended between the build and the switch: the next start switches; a start that
    // finds it on leaves it alone.
    for (const bool off : {true, false}) {
        if (off)
            EXPECT_FALSE(folder.ForcedWrites(0));
        asked.clear();
        EXPECT_TRUE(StartOnce(folder, {QStringLiteral("RUNCURRENT")}, asked, &log)) << shown();
        EXPECT_EQ(log.contains(switched), off) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(folder.ForcedWrites());
        EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from SET0002")).toInt(), 308);
        EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    }

    // An ordinary configuration whose restructuring was cut short: the start stops and says what
    // to do.
    folder.Exec(QStringLiteral("insert into DNRESTRUCT (SECTION_, KEY_, VALUE_) values ('SET0002', 'RESULT', '1')"));
    TIniFile(folder.FilePath(QStringLiteral("config.ini"))).WriteString(QStringLiteral("DEMO"), QStringLiteral("CFGDemo"), QStringLiteral("0"));
    asked.clear();
    EXPECT_FALSE(StartOnce(folder, {QStringLiteral("RUNCURRENT")}, asked));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, uStartup::UnfinishedRestructureText());
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from SET0002")).toInt(), 308);
}

TEST(ProgramStart, FreshFolderStartsToTheMainWindowAndEndsItsSession)
{
    TProgramFolder folder(false);
    uProgramBlock::InstallProgramServices();
    InstallDataBaseOperations();
    TCollectedMessages messages;

    // The log-in dialog is answered through its controls: the superuser, no password.
    QTimer login;
    int loginShown = 0;
    QObject::connect(&login, &QTimer::timeout, [&loginShown] {
        auto* form = qobject_cast<TUsersSelectForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        ++loginShown;
        const int index = form->ctComboBoxUserName->findText(AdminUserName());
        ASSERT_GE(index, 0);
        form->ctComboBoxUserName->setCurrentIndex(index);
        form->ctMaskEditPassword->setText(QString());
        form->ctBitBtnOK->click();
    });
    login.start(100);

    TAppConsole console;
    auto* startup = new TStartup(console);
    uProgramBlock::WireConsole(console, *startup);
    // The console's own creation steps read the entry books with their budget flag ISBUDJET_:
    // a dictionary without that column stops the start here.
    startup->ContinueCreation = [&console] { return console.DataModuleCreate(); };
    ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL+CREATEDB"), QStringLiteral("REST")}))
        << messages.Text();
    login.stop();
    EXPECT_EQ(loginShown, 1);
    EXPECT_TRUE(console.Config()->ExclusiveMode);
    EXPECT_TRUE(startup->StartLog.contains(QStringLiteral("Реструктуризация при запуске: параметр 3 \"REST\" содержит \"REST\"")))
        << startup->StartLog.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(startup->Users(), nullptr);
    EXPECT_EQ(startup->Users()->UserName, AdminUserName());
    ExpectSeededBooksShowTheirRows(folder);

    std::unique_ptr<TAppConsoleForm> form(uProgramBlock::CreateMainWindow(console, *startup));
    form->show();
    QTest::qWait(200);
    EXPECT_EQ(AppConsoleForm(), form.get());
    EXPECT_EQ(ShellUsers(), startup->Users());
    EXPECT_EQ(ShellServices()->UserFont, startup->ConsoleFont);
    for (const char* menu : {"Файлы", "Окна"})
        EXPECT_NE(form->MainMenu(QString::fromUtf8(menu)), nullptr) << menu;
    EXPECT_GT(form->ctActionMainMenuBar->actions().size(), 3);
    EXPECT_NE(form->Action(QStringLiteral("cmdMonitor")), nullptr);
    EXPECT_EQ(form->StatusPanelText(3), QStringLiteral("Монопольно"));

    // The session: a start that creates the database registers no row in the session table; the
    // protocol's log-in row is written and still open.
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0) << "session row of a creating start";
    const int sessionRow = console.SessionLoginRowId;
    ASSERT_GT(sessionRow, 0);
    const QString rowCondition = QStringLiteral(" from JURN0004 where ID_ = %1").arg(sessionRow);
    EXPECT_EQ(folder.Value(QStringLiteral("select EVENT_") + rowCondition).toString().trimmed(), QStringLiteral("Вход-Выход"));
    EXPECT_TRUE(folder.Value(QStringLiteral("select ETIME_") + rowCondition).toString().trimmed().isEmpty());

    // The orderly end: the windows through the close queue, then the session ends.
    bool finished = false;
    WindowServices()->FinishProgram = [&] {
        startup->Shutdown();
        finished = true;
    };
    uProgramBlock::EndProgram(startup);
    for (int i = 0; i < 100 && !finished; ++i)
        QTest::qWait(50);
    ASSERT_TRUE(finished);
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    EXPECT_FALSE(folder.Value(QStringLiteral("select ETIME_") + rowCondition).toString().trimmed().isEmpty());

    for (const TMessageBoxRequest& r : messages.Asked)
        EXPECT_NE(r.CallerFlags & MB_ICONMASK, int(MB_ICONERROR)) << r.Caption.toStdString() << ": " << r.Text.toStdString();
    form.reset();
    SetShellUsers(nullptr);
}

TEST(ProgramStart, NewDbfFolderIsBuiltFromTheDictionaryAndLogsIn)
{
    TProgramFolder folder(false);
    for (const char* sub : {"dbf", "frm", "out", "set"})
        QDir().mkpath(folder.FilePath(QString::fromLatin1(sub)));
    {
        TIniFile ini(folder.FilePath(QStringLiteral("config.ini")));
        const QString section = QStringLiteral("Новая");
        ini.WriteString(section, QStringLiteral("CFGName"), section);
        ini.WriteString(section, QStringLiteral("CFGDBCommon"), folder.FilePath(QStringLiteral("dbf")));
        ini.WriteString(section, QStringLiteral("CFGForms"), folder.FilePath(QStringLiteral("frm")));
        ini.WriteString(section, QStringLiteral("CFGIniCommon"), folder.FilePath(QStringLiteral("set")));
        ini.WriteString(section, QStringLiteral("CFGFormsOut"), folder.FilePath(QStringLiteral("out")));
        ini.WriteString(section, QStringLiteral("CFGDBcType"), QStringLiteral("DBF"));
        folder.SetSetup(QStringLiteral("SectionName"), section);
    }
    uProgramBlock::InstallProgramServices();
    InstallDataBaseOperations();
    TCollectedMessages messages;
    TUsers::SetLoginDialog([](TUsers& users, bool* restructure) {
        *restructure = false;
        std::vector<TUserListRow> rows;
        if (!users.ReadUserList(&rows))
            return false;
        for (const TUserListRow& r : rows)
            if (r.Descr == AdminUserName()) {
                users.AcceptLogin(r, QString(), true);
                return true;
            }
        return false;
    });
    TAppConsole console;
    auto* startup = new TStartup(console);
    uProgramBlock::WireConsole(console, *startup);
    startup->ContinueCreation = [&console] { return console.DataModuleCreate(); };
    // Not in exclusive mode: nobody else can be working in a folder that holds no table yet.
    const bool started = startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")});
    TUsers::SetLoginDialog({});
    ASSERT_TRUE(started) << messages.Text();
    // The one message is the reminder that a configuration other than the embedded demo still
    // has the standard passwords.
    ASSERT_EQ(messages.Asked.size(), 1u) << messages.Text();
    EXPECT_TRUE(messages.Asked[0].Text.contains(QStringLiteral("стандартные пароли"))) << messages.Text();
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath(QStringLiteral("dbf/SET0003.MDX"))));
    EXPECT_NE(AccountIdByCode(QStringLiteral(" 01.01")), 0);
    startup->Shutdown();
}

TEST(ProgramStart, ListsOfSeveralLinesAreOfferedInTheChoiceDialog)
{
    TAppConsole console;
    auto* startup = new TStartup(console);
    uProgramBlock::WireConsole(console, *startup);
    QString title;
    QStringList shown;
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ctListBox"));
        if (!list)
            return 0;
        title = dialog.windowTitle();
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        list->setCurrentRow(1);
        return 1;
    });
    const QString chosen = console.ChooseValueFromList({QStringLiteral("1. Файл отчета=1"), QStringLiteral("2. Файл MS Excel=2")},
                                                       QStringLiteral("Новый"));
    SetModalRunner(previous);
    EXPECT_EQ(chosen, QStringLiteral("2"));
    EXPECT_EQ(title, QStringLiteral("Новый"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1. Файл отчета"), QStringLiteral("2. Файл MS Excel")}));
}

TEST(ProgramStart, ProgramServicesSpeakRussianAndCarryTheProgramsIcon)
{
    uProgramBlock::InstallProgramServices();
    // The toolkit's own buttons and dialogs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    // Every window carries the program's own icon, not the toolkit's.
    const QIcon own(GraphicsLibraryPath() + QStringLiteral("/bitmaps/APPICON.svg"));
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), own.pixmap(32, 32).toImage());
}

TEST(ProgramStart, UpdatedMarkIsTakenOnceAndNotInherited)
{
    qputenv(uStartup::UpdatedEnvironmentName(), "1");
    EXPECT_TRUE(uStartup::TakeUpdatedMark());
    EXPECT_FALSE(qEnvironmentVariableIsSet(uStartup::UpdatedEnvironmentName()));
    EXPECT_FALSE(uStartup::TakeUpdatedMark());
    const QString text = uStartup::UpdateNotAppliedText(QStringLiteral("/srv/upd"), 1 | 2, QStringLiteral("pDn"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось обновить файлы программы из папки обновлений \"/srv/upd\": pDn, словарь данных")))
        << text.toStdString();
}

}  // namespace tProgramStart
