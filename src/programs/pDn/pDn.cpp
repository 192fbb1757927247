// pDn: the main program. The program block: the application, the console and its creation
// sequence, the splash, the main window and the message loop; every unhandled exception ends in
// the application's one handler (TDnApplication::HandleException). SIGTERM and SIGINT end the
// program in order, as the closing of the main window does. The subsystems register through the
// table of subsystems.
#include "core/util/uExceptions.h"
#include "programs/subsystems/uSubsystems.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"

namespace pDn {

int Run(int argc, char** argv)
{
    // Taken before anything else runs, so that no program started from here inherits the mark.
    const bool startedByUpdater = uStartup::TakeUpdatedMark();
    TDnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    TTerminationSignals terminationSignals(&app);
    uProgramBlock::InstallProgramServices();
    const TProgramHooks hooks = RegisterSubsystems();

    uProgramBlock::TProgramRun run;
    run.StartedByUpdater = startedByUpdater;
    // The subsystems that answer the console's hooks (the journal of entries, report links, tax
    // accounting).
    run.ConsoleCreated = [&hooks](TAppConsole& console) { hooks.RunConsoleCreated(console); };
    // The first fill of the demo configuration.
    run.MainWindowShown = [&hooks](TAppConsoleForm& mainWindow, TStartup& startup) {
        hooks.RunMainWindowShown(mainWindow, startup);
    };
    return uProgramBlock::RunProgram(terminationSignals, run);
}

}  // namespace pDn

int main(int argc, char** argv)
{
    try {
        return pDn::Run(argc, argv);
    } catch (...) {
        TDnApplication::HandleException(std::current_exception());
        return 1;
    }
}
