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

#include "tDemoProgram.h"
#include "tMenuWalker.h"
#include "tScreenNames.h"

#include "shell/mainwindow/uAppConsoleForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace tMenuWalk {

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
    QStringList table;
    QStringList names;
    {
        // The start-up's progress line, as the splash shows it.
        tDemoProgram::TDemoProgram program(
            QString::fromLocal8Bit(qgetenv("DN_MENU_WALK_LEAVE_OUT")).split(QLatin1Char(','), Qt::SkipEmptyParts),
            [&names](const QString& text) {
                if (tScreenNames::IsInternalName(text.section(QStringLiteral(": "), 1)))
                    names << QStringLiteral("splash: ") + text;
            });
        TAppConsoleForm* window = program.Window();
        ASSERT_TRUE(window) << program.StartErrors.join(QLatin1Char('\n')).toStdString();
        tMenuWalker::ShowForWalk(*window);
        names << tScreenNames::NamesInStatusBar(window);
        table = tMenuWalker::WalkMenu(
            *window,
            [&names](const QString& path, QWidget* opened) {
                for (const QString& n : tScreenNames::NamesShown(opened))
                    names << path + QStringLiteral(": ") + n;
            },
            [&names, window](const QString& path) {
                for (const QString& n : tScreenNames::NamesInStatusBar(window))
                    names << path + QStringLiteral(": ") + n;
            });
    }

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
