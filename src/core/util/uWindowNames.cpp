/*
 * Finds the main window's MDI children by name, and writes and reads window places through one
 * table pointer shared by the whole process. Each lookup starts again from the application's
 * top-level widgets, so it simply finds nothing while there is no main window or QMdiArea.
 * ActivateOpenWindow builds on that lookup and hands back either an empty text or the name to use
 * for a new window. SaveFormPosition and RestoreFormPosition must agree on the bracketed text and
 * its -1 marker, and they do nothing until SetFormSettingsTable has installed an open table.
 */
#include "core/util/uWindowNames.h"

#include "core/util/uExceptions.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowFit.h"
#include "platform/cds/uClientDataSet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace uWindowNames {

// Not owned here. The QPointer turns null when the table is destroyed, so saving and restoring
// then return early instead of using a dangling pointer.
QPointer<cds::ClientDataSet> gFormSettings;

QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AppConsoleForm"))
            return w;
    return nullptr;
}

// The first match in creation order wins. A subwindow without an inner widget is matched by its
// own objectName. With partial set, an empty name matches the first child, as every text contains
// the empty one.
QMdiSubWindow* FindSubWindow(const QString& name, bool partial)
{
    QMdiArea* area = MainMdiArea();
    if (!area)
        return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QWidget* child = sub->widget();
        const QString childName = child ? child->objectName() : sub->objectName();
        if (partial ? childName.contains(name) : childName == name)
            return sub;
    }
    return nullptr;
}

// The "=" belongs to the prefix, so a key matches whole names only: "Top" finds "Top=10" and
// yields 10. A missing key gives 0, while a key with an empty value raises the error.
int PositionValue(const QStringList& items, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& item : items) {
        if (!item.startsWith(prefix))
            continue;
        bool ok = false;
        const int v = item.mid(prefix.size()).trimmed().toInt(&ok);
        if (!ok)
            throw EDnError(QStringLiteral("'") + item.mid(prefix.size()) + QStringLiteral("' is not a valid integer value"));
        return v;
    }
    return 0;
}

} // namespace uWindowNames

// Blank parts leave no gap: "REF", "" and "12" give "REF_12_". Blanks around a part that has text
// stay in the name.
QString MakeWindowName(const QString& part1, const QString& part2, const QString& part3, const QString& part4)
{
    QString name;
    for (const QString* p : {&part1, &part2, &part3, &part4})
        if (!TrimText(*p).isEmpty())
            name += *p + QLatin1Char('_');
    return name;
}

QString ActivateOpenWindow(const QString& part1, const QString& part2, const QString& part3, const QString& part4,
                           const QString& explicitName)
{
    const QString name = TrimText(explicitName).isEmpty() ? MakeWindowName(part1, part2, part3, part4) : explicitName;
    if (QMdiSubWindow* sub = uWindowNames::FindSubWindow(name, false)) {
        sub->raise();
        // Only a minimised window is changed; calling showNormal() on others would take a
        // maximised child out of its state.
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = MainMdiArea())
            area->setActiveSubWindow(sub);
        return {};
    }
    return name;
}

QMdiArea* MainMdiArea()
{
    QWidget* main = uWindowNames::MainWindow();
    return main ? main->findChild<QMdiArea*>() : nullptr;
}

bool IsMDIChildOpen(const QString& name)
{
    return uWindowNames::FindSubWindow(name, false) != nullptr;
}

bool CloseMDIChild(const QString& name)
{
    QMdiSubWindow* sub = uWindowNames::FindSubWindow(name, false);
    if (!sub)
        return false;
    sub->close();
    return true;
}

QWidget* FindMDIChildHandle(const QString& name, bool partial)
{
    QMdiSubWindow* sub = uWindowNames::FindSubWindow(name, partial);
    return sub ? (sub->widget() ? sub->widget() : sub) : nullptr;
}

int ActiveMDIChildTag()
{
    QMdiArea* area = MainMdiArea();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub)
        return -1;
    // A child without the property yields 0, which callers can tell from the -1 for no active
    // child.
    QWidget* child = sub->widget() ? sub->widget() : sub;
    return child->property("Tag").toInt();
}

void SetFormSettingsTable(cds::ClientDataSet* table)
{
    uWindowNames::gFormSettings = table;
}

cds::ClientDataSet* FormSettingsTable()
{
    return uWindowNames::gFormSettings;
}

void SaveFormPosition(const QString& formName, QWidget* window)
{
    cds::ClientDataSet* table = uWindowNames::gFormSettings;
    if (formName.isEmpty() || !table || !table->Active() || !window)
        return;
    // Locate also makes the found row current, so Edit changes that row. Appending only when it
    // fails keeps one row per form name.
    if (table->Locate(QStringLiteral("FORMNAME_"), {cds::Value(formName)})) {
        table->Edit();
    } else {
        table->Append();
        table->FieldByName(QStringLiteral("FORMNAME_"))->SetValue(cds::Value(formName));
    }
    // These values stay at -1 for a maximised window, and RestoreFormPosition reads four of them
    // as that state.
    int top = -1, left = -1, height = -1, width = -1;
    if (!window->isMaximized()) {
        // The place of the frame and the size that resize() gives back, so that a restore puts
        // the window exactly where it was.
        top = window->pos().y();
        left = window->pos().x();
        height = window->height();
        width = window->width();
    }
    table->FieldByName(QStringLiteral("FORMPOSITION_"))
        ->SetValue(cds::Value(QStringLiteral("[Top=%1][Left=%2][Height=%3][Width=%4]").arg(top).arg(left).arg(height).arg(width)));
    table->Post();
}

bool RestoreFormPosition(const QString& formName, QWidget* window, bool allowMaximise)
{
    cds::ClientDataSet* table = uWindowNames::gFormSettings;
    if (formName.isEmpty() || !table || !table->Active() || !window)
        return false;
    if (!table->Locate(QStringLiteral("FORMNAME_"), {cds::Value(formName)}))
        return false;
    const cds::Value text = table->FieldByName(QStringLiteral("FORMPOSITION_"))->AsValue();
    if (text.isNull() || text.toString().isEmpty())
        return false;
    QStringList items;
    ExtractEnclosedStrings(text.toString(), QLatin1Char('['), QLatin1Char(']'), items);
    const int top = uWindowNames::PositionValue(items, QStringLiteral("Top"));
    const int left = uWindowNames::PositionValue(items, QStringLiteral("Left"));
    const int height = uWindowNames::PositionValue(items, QStringLiteral("Height"));
    const int width = uWindowNames::PositionValue(items, QStringLiteral("Width"));
    // A normal window may lie at -1, but its height and width can't be -1, so only all four
    // together mean maximised.
    if (top == -1 && left == -1 && height == -1 && width == -1) {
        if (!allowMaximise)
            return false;
        window->showMaximized();
        return true;
    }
    // A place kept on a larger screen (or another screen set-up) is fitted into the screen the
    // window opens on: never larger than it, never outside it.
    QRect place(left, top, width, height);
    // No screen contains the centre when, for example, a second monitor has gone; the window's own
    // screen or the primary one then serves.
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        place = FitIntoArea(place, screen->availableGeometry());
    window->move(place.topLeft());
    window->resize(place.size());
    window->raise();
    return true;
}

void SimulateKeyPress(int key, int delayMs, bool pressAfterDelay)
{
    // The focused widget is looked up when the key is pressed, not when the function is called, so
    // a delayed press goes to whatever has the focus after the wait.
    auto press = [key] {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    };
    if (!pressAfterDelay)
        press();
    // A delay of 0 has expired at once and skips the loop. The delay must not be -1, which
    // QDeadlineTimer takes as never expiring.
    QDeadlineTimer deadline(delayMs);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (pressAfterDelay)
        press();
}
