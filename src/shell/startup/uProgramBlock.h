#pragma once
// The program block of pDn: the services installed before the console is created, the hooks by
// which the console reaches the users, the protocol and the windows, the main window that ends a
// successful start, and the orderly end of the program on a termination signal (SIGTERM,
// SIGINT): the open dialogs are closed, every MDI window goes through the close queue, the
// session is ended and the application quits.

#include <QObject>
#include <QStringList>

#include <functional>

class QSocketNotifier;
class TAppConsole;
class TAppConsoleForm;
class TStartup;
class TTerminationSignals;

namespace uProgramBlock {

// The message dialog, the log-in dialogs, the Excel and HTML workbook files and the error
// reports of the spin editors.
void InstallProgramServices();
// The console's hooks that the start fills: the user's row and rights, the protocol of user
// actions and its session row.
void WireConsole(TAppConsole& console, TStartup& startup);
// The main window of a started program: the users, colours and font of the start are handed to
// the shell's services, the console's hooks point at the window. Shown by the caller.
TAppConsoleForm* CreateMainWindow(TAppConsole& console, TStartup& startup);
// Ends the program in order: a running start stops at its next step, open dialogs are closed,
// the windows close one by one and the application quits (the session ends on the way out).
void EndProgram(TStartup* startup);

struct TProgramRun
{
    // The updater has just run and restarted the program.
    bool StartedByUpdater = false;
    // Called once the console exists and is wired, before its creation sequence: the subsystems
    // hook into it.
    std::function<void(TAppConsole& console)> ConsoleCreated;
    // Called once the main window is shown, before the message loop (the first fill of
    // the demo configuration, measurements).
    std::function<void(TAppConsoleForm& mainWindow, TStartup& startup)> MainWindowShown;
};
// The whole program over the running application, its services and registrations in place: the
// console and its creation sequence under the splash, the main window and the message loop;
// termination signals end it in order. The program's exit code.
int RunProgram(TTerminationSignals& terminationSignals, const TProgramRun& run);

}  // namespace uProgramBlock

// Turns SIGTERM and SIGINT into a signal of the event loop. The handler only writes the signal's
// number into a pipe; the database engine installs its own handlers when it starts, so Install is
// called again once the database is connected.
class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // (Re)installs the handlers; true when they are in place.
    static bool Install();
    int Count() const { return FCount; }

signals:
    void Received(int signalNumber);

private:
    QSocketNotifier* FNotifier = nullptr;
    int FCount = 0;
    void ReadPipe();
};
