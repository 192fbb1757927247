#pragma once
// The whole program started in this process on a fresh demo configuration, with every subsystem
// registered as pDn registers them (but those left out), logged in as the superuser, its main
// window shown: what the whole-program walks of the menu run on. The end shuts it down answering
// every question with "no".

#include "tAppFolder.h"

#include "programs/subsystems/uSubsystems.h"
#include "shell/console/uAppConsole.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAppConsoleForm;
class TStartup;

namespace tDemoProgram {

class TDemoProgram
{
public:
    // leaveOut: libraries left out of the registration table. startProgress: hears the start-up's
    // progress line (panel 1 of the splash) while the data module is created.
    explicit TDemoProgram(const QStringList& leaveOut = {},
                          const std::function<void(const QString&)>& startProgress = nullptr);
    ~TDemoProgram();
    // The main window, or none when the start failed (StartErrors says why).
    TAppConsoleForm* Window() const { return FWindow.get(); }
    TAppConsole* Console() const { return FConsole.get(); }
    QStringList StartErrors;

private:
    tAppFolder::TProgramFolder FFolder{false};
    QString FWorkingFolder;
    TProgramHooks FHooks;
    std::unique_ptr<tAppFolder::TAdminLogIn> FLogin;
    std::unique_ptr<TAppConsole> FConsole;
    TStartup* FStartup = nullptr;
    std::unique_ptr<TAppConsoleForm> FWindow;
};

}  // namespace tDemoProgram
