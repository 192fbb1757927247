// The main menu walked command by command on a fresh demo configuration started in this process
// with every subsystem registered as pDn registers them: each command is triggered and what it
// opens is written down (the windows of the MDI area and the top-level windows by their classes,
// the dialogs it runs, the messages it shows). The table must stay as stored in menu-walk.tsv
// beside this file: a subsystem left out of the registration table makes its commands open
// nothing or something else, and the test names each such command.
//
// DN_MENU_WALK_WRITE=<file> writes the table walked to that file (to store a deliberate change);
// DN_MENU_WALK_LEAVE_OUT=<library,...> leaves those libraries out of the registration (the test of
// a subsystem left out runs this program so).

#include "tAppFolder.h"
#include "tScreenNames.h"

#include "core/util/uMessageBox.h"
#include "programs/subsystems/uSubsystems.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tMenuWalk {

using tAppFolder::TProgramFolder;

// Commands the walk does not trigger: they end the program or the session, start other programs,
// or reach outside the machine. Written in the table as "-".
const QSet<QString>& NotTriggered()
{
    static const QSet<QString> names{
        QStringLiteral("cmdFileExit"),          QStringLiteral("cmdFileRun"),
        QStringLiteral("cmdCheckUpdate"),       QStringLiteral("cmdRunUpgrade"),
        QStringLiteral("cmdURLGoToSite"),       QStringLiteral("cmdURLGoToForum"),
        QStringLiteral("cmdURLGoToAskQuestion"), QStringLiteral("cmdWriteLetter"),
        QStringLiteral("cmdHelpContents"),      QStringLiteral("cmdHelpTopicSearch"),
        QStringLiteral("cmdHelpOnHelp"),        QStringLiteral("cmdHelpContextAction"),
        QStringLiteral("cmdLock"),
    };
    return names;
}

// A text of the table: paths of the run folded to "<path>", digits to "#" (dates and numbers of
// the day), one line.
QString Plain(QString text)
{
    static const QRegularExpression paths(QStringLiteral("/[^\\s\"«»]+"));
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(paths, QStringLiteral("<path>"));
    text.replace(digits, QStringLiteral("#"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed().left(120);
}

QString WindowText(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

// What one command did, collected while it runs.
struct TOpened
{
    QStringList Items;
    void Add(const QString& kind, const QString& what) { Items << kind + QLatin1Char(':') + what; }
    QString Text() const { return Items.isEmpty() ? QStringLiteral("nothing") : Items.join(QStringLiteral("; ")); }
};

// The entries of a menu, depth first: "Title/Sub title/cmdName" and the action.
void CollectEntries(QMenu* menu, const QString& path, std::vector<std::pair<QString, QAction*>>& entries)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu()) {
            CollectEntries(sub, path + QLatin1Char('/') + a->text().remove(QLatin1Char('&')), entries);
            continue;
        }
        QString name = a->objectName();
        if (name.isEmpty())
            name = a->text().remove(QLatin1Char('&'));
        entries.emplace_back(path + QLatin1Char('/') + name, a);
    }
}

// Closes and deletes what a command left open, answering every question so that nothing is kept.
void CloseAll(QMdiArea* area, const QSet<QWidget*>& topBefore, QWidget* mainWindow)
{
    for (int round = 0; round < 3; ++round) {
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                sub->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != mainWindow && !topBefore.contains(w) && w->isVisible()) {
                w->close();
                if (!w->testAttribute(Qt::WA_DeleteOnClose))
                    w->deleteLater();
            }
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The table of the main menu: one line per command, "path<TAB>what it opened". The internal names
// shown by each window a command opened, and by the status bar after it, go to `names` as
// "path: what".
QStringList WalkMenu(TAppConsoleForm& window, QStringList& names)
{
    QStringList table;
    std::vector<std::pair<QString, QAction*>> entries;
    for (QAction* top : window.ctActionMainMenuBar->actions())
        if (QMenu* menu = top->menu())
            CollectEntries(menu, menu->title().remove(QLatin1Char('&')), entries);

    TOpened* current = nullptr;
    const TMessageBoxPresenter previousBoxes = SetMessageBoxPresenter([&current](const TMessageBoxRequest& r) {
        if (current)
            current->Add(QStringLiteral("message"), Plain(r.Text));
        const int buttons = r.CallerFlags & MB_BUTTONMASK;
        return int(buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL);
    });
    const TModalRunner previousRunner = SetModalRunner([&current](QDialog& dialog) {
        if (current)
            current->Add(QStringLiteral("dialog"), WindowText(&dialog));
        return int(QDialog::Rejected);
    });
    // Dialogs run by exec() of their own are seen and rejected by this timer.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&current] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (current)
            current->Add(QStringLiteral("modal"), WindowText(modal));
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    });
    closer.start(50);

    QMdiArea* area = window.ctMdiArea;
    for (const auto& [path, action] : entries) {
        QString line = path + QLatin1Char('\t');
        // the menu's entries are proxies "mi<command>" of the window's commands
        QString name = action->objectName();
        if (name.startsWith(QLatin1String("mi")))
            name.remove(0, 2);
        if (NotTriggered().contains(name)) {
            table << line + QLatin1Char('-');
            continue;
        }
        if (!action->isVisible()) {
            table << line + QStringLiteral("hidden");
            continue;
        }
        if (!action->isEnabled()) {
            table << line + QStringLiteral("disabled");
            continue;
        }
        QSet<QWidget*> topBefore;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                topBefore.insert(w);
        const QList<QMdiSubWindow*> subsBefore = area ? area->subWindowList() : QList<QMdiSubWindow*>();
        TOpened opened;
        current = &opened;
        action->trigger();
        // windows queued by the command open within the next turns of the event loop
        for (int i = 0; i < 3; ++i)
            QTest::qWait(20);
        QStringList shown;
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                if (!subsBefore.contains(sub)) {
                    opened.Add(QStringLiteral("window"), sub->widget() ? WindowText(sub->widget()) : WindowText(sub));
                    shown << tScreenNames::NamesShown(sub->widget() ? sub->widget() : sub);
                }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible() && !topBefore.contains(w)) {
                opened.Add(QStringLiteral("top"), WindowText(w));
                shown << tScreenNames::NamesShown(w);
            }
        shown << tScreenNames::NamesInStatusBar(&window);
        for (const QString& n : shown)
            names << path + QStringLiteral(": ") + n;
        CloseAll(area, topBefore, &window);
        current = nullptr;
        table << line + opened.Text();
    }
    closer.stop();
    SetModalRunner(previousRunner);
    SetMessageBoxPresenter(previousBoxes);
    return table;
}

QStringList StoredTable()
{
    QFile f(QStringLiteral(DN_SOURCE_DIR "/tests/programs/subsystems/menu-walk.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1Char('#')); });
    return lines;
}

TEST(MenuWalk, EveryCommandOpensWhatItOpenedBefore)
{
    TProgramFolder folder(false);
    const QString workingFolder = QDir::currentPath();
    QStringList startErrors;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&startErrors](const TMessageBoxRequest& r) {
        if ((r.CallerFlags & MB_ICONMASK) == int(MB_ICONERROR))
            startErrors << r.Text;
        return int(IDOK);
    });
    uProgramBlock::InstallProgramServices();
    const TProgramHooks hooks = RegisterSubsystems(
        QString::fromLocal8Bit(qgetenv("DN_MENU_WALK_LEAVE_OUT")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    tAppFolder::TAdminLogIn login;
    QStringList table;
    QStringList names;
    {
        TAppConsole console;
        hooks.RunConsoleCreated(console);
        auto* startup = new TStartup(console);
        uProgramBlock::WireConsole(console, *startup);
        // The start-up's progress line, as the splash shows it.
        startup->ContinueCreation = [&console, &names] {
            console.StatusPanelHook = [&names](int panel, const QString& text) {
                if (panel == 1 && tScreenNames::IsInternalName(text.section(QStringLiteral(": "), 1)))
                    names << QStringLiteral("splash: ") + text;
            };
            const bool created = console.DataModuleCreate();
            console.StatusPanelHook = nullptr;
            return created;
        };
        const bool started = startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")});
        login.Stop();
        SetMessageBoxPresenter(previous);
        ASSERT_TRUE(started) << startErrors.join(QLatin1Char('\n')).toStdString();
        std::unique_ptr<TAppConsoleForm> window(uProgramBlock::CreateMainWindow(console, *startup));
        window->resize(1280, 800);
        window->show();
        QTest::qWait(50);
        names << tScreenNames::NamesInStatusBar(window.get());
        table = WalkMenu(*window, names);
        const TMessageBoxPresenter quiet = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return int(IDNO); });
        startup->Shutdown();
        window.reset();
        SetShellUsers(nullptr);
        SetMessageBoxPresenter(quiet);
    }
    QCoreApplication::processEvents();
    QDir::setCurrent(workingFolder);

    if (const QByteArray out = qgetenv("DN_MENU_WALK_WRITE"); !out.isEmpty()) {
        QFile f(QString::fromLocal8Bit(out));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        f.write("# The main menu of a fresh demo configuration: each command and what it opened.\n");
        f.write(table.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    const QStringList stored = StoredTable();
    ASSERT_FALSE(stored.isEmpty()) << "menu-walk.tsv is missing or empty";
    std::map<QString, QString> walked;
    for (const QString& l : table)
        walked[l.section(QLatin1Char('\t'), 0, 0)] = l.section(QLatin1Char('\t'), 1);
    EXPECT_GT(table.size(), 200);
    for (const QString& l : stored) {
        const QString command = l.section(QLatin1Char('\t'), 0, 0);
        const QString expected = l.section(QLatin1Char('\t'), 1);
        const auto it = walked.find(command);
        if (it == walked.end()) {
            ADD_FAILURE() << "the menu no longer has the command " << command.toStdString();
            continue;
        }
        EXPECT_EQ(it->second.toStdString(), expected.toStdString())
            << "the command " << command.toStdString() << " no longer opens what it opened";
        walked.erase(it);
    }
    for (const auto& [command, what] : walked)
        ADD_FAILURE() << "a command not in the stored table: " << command.toStdString() << " opens "
                      << what.toStdString();
    // No window the menu opens shows the program's internal names: column names for titles of
    // columns, table keys for window titles, object names or "Hint" in the status bar.
    names.removeDuplicates();
    EXPECT_TRUE(names.isEmpty()) << "internal names on screen:\n" << names.join(QLatin1Char('\n')).toStdString();
}

// The register windows left out of the table: the walk fails, naming the register commands whose
// windows no longer open (and no command that still opens what it did).
TEST(MenuWalkLeftOut, SubsystemLeftOutOfTheTableIsNamedByItsCommands)
{
    QProcess walk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_MENU_WALK_LEAVE_OUT"), QStringLiteral("windows_registers"));
    env.remove(QStringLiteral("DN_MENU_WALK_WRITE"));
    walk.setProcessEnvironment(env);
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MenuWalk.*")});
    ASSERT_TRUE(walk.waitForFinished(600000));
    const QString output = QString::fromUtf8(walk.readAll());
    EXPECT_NE(walk.exitCode(), 0) << output.toStdString();
    for (const char* command : {"cmdRegisterRestsOS", "cmdRegisterRestsMaterials", "cmdRegisterRestsNomenclature"})
        EXPECT_TRUE(output.contains(QStringLiteral("the command Регистры/mi%1 no longer opens").arg(QLatin1String(command))))
            << command << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("the command Справочники/micmdAccount no longer opens"))) << output.toStdString();
}

}  // namespace tMenuWalk
