/*
 * Starts the program inside the test process and takes it down again. The constructor registers
 * the subsystems, builds the console, runs the start-up and creates the main window only if that
 * succeeds. Both constructor and destructor swap in a message box presenter that answers without a
 * user, then put the previous one back.
 */
#include "tDemoProgram.h"

#include "core/util/uMessageBox.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#include <QCoreApplication>
#include <QDir>

namespace tDemoProgram {

TDemoProgram::TDemoProgram(const QStringList& leaveOut, const std::function<void(const QString&)>& startProgress)
    : FWorkingFolder(QDir::currentPath())
{
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        // Only boxes whose icon bits equal MB_ICONERROR are kept; a warning is answered OK and
        // leaves no trace in StartErrors.
        if ((r.CallerFlags & MB_ICONMASK) == int(MB_ICONERROR))
            StartErrors << r.Text;
        return int(IDOK);
    });
    uProgramBlock::InstallProgramServices();
    FHooks = RegisterSubsystems(leaveOut);
    FLogin = std::make_unique<tAppFolder::TAdminLogIn>();
    FConsole = std::make_unique<TAppConsole>();
    TAppConsole& console = *FConsole;
    FHooks.RunConsoleCreated(console);
    FStartup = new TStartup(console);
    uProgramBlock::WireConsole(console, *FStartup);
    FStartup->ContinueCreation = [&console, startProgress] {
        if (startProgress)
            console.StatusPanelHook = [startProgress](int panel, const QString& text) {
                if (panel == 1)
                    startProgress(text);
            };
        const bool created = console.DataModuleCreate();
        // Dropped once creation returns, so later status texts no longer reach startProgress.
        console.StatusPanelHook = nullptr;
        return created;
    };
    const bool started = FStartup->Run(FFolder.Path(), {QStringLiteral("RUNCURRENT")});
    FLogin->Stop();
    SetMessageBoxPresenter(previous);
    // A failed start leaves FWindow null and StartErrors non-empty, even when no error box
    // appeared.
    if (started)
        FWindow.reset(uProgramBlock::CreateMainWindow(console, *FStartup));
    else if (StartErrors.isEmpty())
        StartErrors << QStringLiteral("the start ended");
}

TDemoProgram::~TDemoProgram()
{
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return int(IDNO); });
    if (FWindow)
        FStartup->Shutdown();
    FWindow.reset();
    SetShellUsers(nullptr);
    SetMessageBoxPresenter(previous);
    FConsole.reset();
    QCoreApplication::processEvents();
    // Members are destroyed after this body, so the current directory is restored before FFolder
    // goes.
    QDir::setCurrent(FWorkingFolder);
}

}  // namespace tDemoProgram
