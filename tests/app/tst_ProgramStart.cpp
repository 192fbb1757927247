// The whole program on a fresh program folder: the start with "RUNCURRENT EXCL+CREATEDB REST"
// creates and restructures the demo database, logs the user in through the log-in dialog and
// ends in the main window with its menus; the session (its registry row and its protocol row)
// ends with the program.
#include "tAppFolder.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uAppConsole.h"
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
#include <QDialogButtonBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace tProgramStart {

using tAppFolder::TProgramFolder;

// Plays a whole session in a single pass: the answers to message boxes and to the log-in are set
// up first, because the start would otherwise wait for a user; then come the start, the main
// window and the end, with the database queried before and after the end.
TEST(ProgramStart, FreshFolderStartsToTheMainWindowAndEndsItsSession)
{
    TProgramFolder folder(false);
    uProgramBlock::InstallProgramServices();
    InstallDataBaseOperations();
    std::vector<TMessageBoxRequest> asked;
    // Each box is recorded and answered with OK. The lambda holds a reference to the local list,
    // so the previous presenter is put back before the test returns.
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&asked](const TMessageBoxRequest& r) {
        asked.push_back(r);
        return int(IDOK);
    });

    // The log-in dialog is answered through its controls: the superuser, no password.
    QTimer login;
    int loginShown = 0;
    // The tick fires inside the dialog's own modal loop, the only place where code can still run
    // while the start waits for the log-in. Ticks that find no visible log-in dialog do nothing.
    QObject::connect(&login, &QTimer::timeout, [&loginShown] {
        auto* form = qobject_cast<TUsersSelectForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        ++loginShown;
        const int index = form->ctComboBoxUserName->findText(AdminUserName());
        // A failed assertion here leaves only the lambda, not the test; the dialog then stays open
        // and the next tick tries again.
        ASSERT_GE(index, 0);
        form->ctComboBoxUserName->setCurrentIndex(index);
        form->ctMaskEditPassword->setText(QString());
        form->ctBitBtnOK->click();
    });
    // Must run before the start below, which does not return while the dialog is open.
    login.start(100);

    TAppConsole console;
    auto* startup = new TStartup(console);
    uProgramBlock::WireConsole(console, *startup);
    // The console's own creation steps read the entry books with their budget flag ISBUDJET_:
    // a dictionary without that column stops the start here.
    startup->ContinueCreation = [&console] { return console.DataModuleCreate(); };
    // Called only when the start fails, since the streamed text of an assertion is evaluated on
    // failure; it then lists the boxes shown up to that point.
    const auto messages = [&asked] {
        QStringList lines;
        for (const TMessageBoxRequest& r : asked)
            lines << r.Caption + QStringLiteral(": ") + r.Text;
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL+CREATEDB"), QStringLiteral("REST")}))
        << messages();
    login.stop();
    // The count rises before the click, so a dialog that came back after a rejected answer would
    // give 2.
    EXPECT_EQ(loginShown, 1);
    EXPECT_TRUE(console.Config()->ExclusiveMode);
    // The log counts parameters from 1, so "REST", third in the list given to the start, is
    // expected as parameter 3.
    EXPECT_TRUE(startup->StartLog.contains(QStringLiteral("Реструктуризация при запуске: параметр 3 \"REST\" содержит \"REST\"")))
        << startup->StartLog.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(startup->Users(), nullptr);
    EXPECT_EQ(startup->Users()->UserName, AdminUserName());

    // The pointer owns the window, which therefore lives until the explicit reset near the end of
    // the test.
    std::unique_ptr<TAppConsoleForm> form(uProgramBlock::CreateMainWindow(console, *startup));
    form->show();
    // Lets the event loop run, so that work queued by showing the window is done before the
    // checks.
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
    // Kept in a local so that the same JURN0004 row is read both while the session is open and
    // after it has ended.
    const int sessionRow = console.SessionLoginRowId;
    ASSERT_GT(sessionRow, 0);
    const QString rowCondition = QStringLiteral(" from JURN0004 where ID_ = %1").arg(sessionRow);
    EXPECT_EQ(folder.Value(QStringLiteral("select EVENT_") + rowCondition).toString().trimmed(), QStringLiteral("Вход-Выход"));
    // An empty ETIME_ marks the row as open; the same query after the end must return a value.
    EXPECT_TRUE(folder.Value(QStringLiteral("select ETIME_") + rowCondition).toString().trimmed().isEmpty());

    // The orderly end: the windows through the close queue, then the session ends.
    bool finished = false;
    // The end of the program arrives through this hook: it shuts the start object down and raises
    // the flag that the loop below waits for.
    WindowServices()->FinishProgram = [&] {
        startup->Shutdown();
        finished = true;
    };
    uProgramBlock::EndProgram(startup);
    // Waits at most 100 times 50 ms, that is 5 seconds, and stops early once the flag is up. The
    // wait must process events, or the queued closing could not go on.
    for (int i = 0; i < 100 && !finished; ++i)
        QTest::qWait(50);
    ASSERT_TRUE(finished);
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    EXPECT_FALSE(folder.Value(QStringLiteral("select ETIME_") + rowCondition).toString().trimmed().isEmpty());

    // Only the icon bits are compared, so boxes with other icons may appear during the run, but an
    // error box fails the test.
    for (const TMessageBoxRequest& r : asked)
        EXPECT_NE(r.CallerFlags & MB_ICONMASK, int(MB_ICONERROR)) << r.Caption.toStdString() << ": " << r.Text.toStdString();
    form.reset();
    // The shell's pointer was seen above to equal this session's users, so it is cleared and later
    // tests do not inherit it.
    SetShellUsers(nullptr);
    SetMessageBoxPresenter(previous);
}

TEST(ProgramStart, ListsOfSeveralLinesAreOfferedInTheChoiceDialog)
{
    TAppConsole console;
    auto* startup = new TStartup(console);
    uProgramBlock::WireConsole(console, *startup);
    QString title;
    QStringList shown;
    // Stands in for the modal loop: it notes what the dialog offers, picks an entry and returns 1
    // as the accepted result. A dialog without the list gets 0.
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
    // Each line is split at the equals sign: the left part is shown, the right part is returned.
    // Row 1 is the second entry, "2. Файл MS Excel=2", so the answer is "2".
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
    // Created after the services are installed, because the buttons take their translated texts
    // when they are made.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    // Every window carries the program's own icon, not the toolkit's.
    const QIcon own(GraphicsLibraryPath() + QStringLiteral("/bitmaps/APPICON.svg"));
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    // Icons have no equality operator, so the rendered 32 by 32 pixels are compared. The null
    // check comes first, as two empty images would also be equal.
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), own.pixmap(32, 32).toImage());
}

TEST(ProgramStart, UpdatedMarkIsTakenOnceAndNotInherited)
{
    // An environment variable passes on to child processes, so taking the mark must also remove
    // it: the first call returns true, the second false.
    qputenv(uStartup::UpdatedEnvironmentName(), "1");
    EXPECT_TRUE(uStartup::TakeUpdatedMark());
    EXPECT_FALSE(qEnvironmentVariableIsSet(uStartup::UpdatedEnvironmentName()));
    EXPECT_FALSE(uStartup::TakeUpdatedMark());
    // With both flags set, the text must name both parts, the given name first. Only the beginning
    // is compared, so the rest of the message may vary.
    const QString text = uStartup::UpdateNotAppliedText(QStringLiteral("/srv/upd"), 1 | 2, QStringLiteral("pDn"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось обновить файлы программы из папки обновлений \"/srv/upd\": pDn, словарь данных")))
        << text.toStdString();
}

}  // namespace tProgramStart
