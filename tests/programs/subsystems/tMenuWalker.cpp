#include "tMenuWalker.h"

#include "core/util/uMessageBox.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uAppConsoleForm.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <utility>
#include <vector>

namespace tMenuWalker {

namespace {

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

}  // namespace

void CloseAll(TAppConsoleForm& window, const QSet<QWidget*>& topBefore)
{
    QMdiArea* area = window.ctMdiArea;
    for (int round = 0; round < 3; ++round) {
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                sub->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && !topBefore.contains(w) && w->isVisible()) {
                w->close();
                if (!w->testAttribute(Qt::WA_DeleteOnClose))
                    w->deleteLater();
            }
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList WalkMenu(TAppConsoleForm& window, const TWindowInspector& inspectWindow, const TCommandInspector& inspectCommand)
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
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                if (!subsBefore.contains(sub)) {
                    opened.Add(QStringLiteral("window"), sub->widget() ? WindowText(sub->widget()) : WindowText(sub));
                    if (inspectWindow)
                        inspectWindow(path, sub->widget() ? sub->widget() : sub);
                }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible() && !topBefore.contains(w)) {
                opened.Add(QStringLiteral("top"), WindowText(w));
                if (inspectWindow)
                    inspectWindow(path, w);
            }
        if (inspectCommand)
            inspectCommand(path);
        CloseAll(window, topBefore);
        current = nullptr;
        table << line + opened.Text();
    }
    closer.stop();
    SetModalRunner(previousRunner);
    SetMessageBoxPresenter(previousBoxes);
    return table;
}

}  // namespace tMenuWalker
