/*
 * Builds a main window on the test's own services and temporary folder and takes it down again
 * afterwards. The helpers register fake object kinds, open blank MDI children and drain the close
 * queue. Object kinds, form factories and window services are shared beyond one test, so
 * registrations are noted in the fixture's lists and undone in TearDown.
 */
#include "tMainWindowFixture.h"

#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uModalFormFactory.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tMainWindow {

void MainWindowTest::SetUp()
{
    TScriptedMessageBoxes::SetFailureReporter([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    Services.Folder = Dir.path();
    // The idle pass makes the program's folder the current one; it is this test's own folder,
    // which goes when the test ends: the test program's own is taken back then.
    WorkingFolder = QDir::currentPath();
    // The services go in before the window is built, so that it finds the test's own from the
    // start; the former ones are kept for TearDown.
    PreviousServices = SetShellServices(&Services);
    Window = std::make_unique<TAppConsoleForm>();
    Window->ctTimerCheckOptions->stop();
    Window->ctTimerIdle->stop();
    Window->resize(1000, 700);
    Window->show();
}

void MainWindowTest::TearDown()
{
    for (const QString& k : RegisteredKinds)
        RegisterObjectKind(k, {});
    for (const QString& f : RegisteredForms) {
        MDIFormFactory().Register(f, {});
        ModalFormFactory().Register(f, {});
    }
    // The window goes while the test's services are still installed, because its destruction saves
    // tool bar settings into their folder.
    Window.reset();
    QApplication::processEvents();
    TWindowServices* ws = WindowServices();
    ws->ExitRequested = false;
    ws->ctTimerCloseMDIWindow->stop();
    SetShellServices(PreviousServices);
    QDir::setCurrent(WorkingFolder);
}

void MainWindowTest::RegisterFakeKind(const QString& className, TKindLog& log, bool ready, bool showResult)
{
    TObjectKind kind;
    kind.Create = [&log, className](const TOpenRequest& r) -> QObject* {
        auto* o = new QObject;
        // Without a window name, the class name in capitals loses its first letter and gains the
        // number: "TDoc" with number 5 gives "DOC_5_".
        const QString name = !r.WindowName.isEmpty() ? r.WindowName
                                                     : className.toUpper().mid(1) + QStringLiteral("_")
                                                           + QString::number(r.Number) + QStringLiteral("_");
        o->setObjectName(name);
        log.Created << (r.Key.isEmpty() ? name : r.Key);
        log.Requests << r;
        QObject::connect(o, &QObject::destroyed, [&log] { ++log.Destroyed; });
        return o;
    };
    kind.IsReady = [ready](QObject*) { return ready; };
    kind.WindowName = [](QObject* o) { return o->objectName(); };
    kind.SetImageIndex = [](QObject* o, int i) { o->setProperty("ImageIndex", i); };
    kind.Show = [showResult](QObject* o, const TOpenRequest& r) {
        if (!showResult)
            return false;
        TMDIFormParams p;
        p.WindowName = o->objectName();
        p.Caption = r.Title.isEmpty() ? r.Key : r.Title;
        p.ImageIndex = o->property("ImageIndex").toInt();
        QWidget* w = CreateBaseMDIForm(p);
        // Deleting the window therefore deletes the object too, which raises the log's Destroyed
        // count.
        o->setParent(w);   // the window holds the object
        return true;
    };
    RegisterObjectKind(className, kind);
    RegisteredKinds << className;
}

QWidget* MainWindowTest::OpenChild(const QString& name, int tag, const QString& caption)
{
    TMDIFormParams p;
    p.WindowName = name;
    p.Caption = caption.isEmpty() ? name : caption;
    p.Tag = tag;
    return CreateBaseMDIForm(p);
}

int MainWindowTest::ChildCount() const
{
    return int(Window->ctMdiArea->subWindowList().size());
}

QStringList MainWindowTest::ChildNames() const
{
    QStringList names;
    for (QMdiSubWindow* sub : Window->ctMdiArea->subWindowList())
        names << sub->widget()->objectName();
    return names;
}

void MainWindowTest::RunCloseQueue()
{
    TWindowServices* ws = WindowServices();
    // The limit of 100 rounds ends the loop if a window refuses to close.
    for (int guard = 0; guard < 100 && (ws->ClosingWindows() || ws->ctTimerCloseMDIWindow->isActive()); ++guard) {
        ws->ctTimerCloseMDIWindowTimer();
        QApplication::processEvents();
        // processEvents may leave deferred deletions waiting, so they are delivered explicitly;
        // otherwise closed windows could still be counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace tMainWindow
