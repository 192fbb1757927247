#pragma once
// What the subsystems hook into a run of the program: called once the console exists and is
// wired (before its creation sequence), and once the main window is shown (before the message
// loop). Filled by the subsystems' registration functions, run by the program block's caller.

#include <functional>
#include <vector>

class TAppConsole;
class TAppConsoleForm;
class TStartup;

struct TProgramHooks
{
    std::vector<std::function<void(TAppConsole& console)>> ConsoleCreated;
    std::vector<std::function<void(TAppConsoleForm& mainWindow, TStartup& startup)>> MainWindowShown;

    // Each hook in the order it was added.
    void RunConsoleCreated(TAppConsole& console) const;
    void RunMainWindowShown(TAppConsoleForm& mainWindow, TStartup& startup) const;
};
