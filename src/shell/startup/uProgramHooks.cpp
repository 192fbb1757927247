/*
 * Calls the stored callbacks synchronously; an exception from one skips the rest.
 */
#include "shell/startup/uProgramHooks.h"

void TProgramHooks::RunConsoleCreated(TAppConsole& console) const
{
    for (const auto& hook : ConsoleCreated)
        hook(console);
}

void TProgramHooks::RunMainWindowShown(TAppConsoleForm& mainWindow, TStartup& startup) const
{
    // A hook must not add to this list: growth invalidates the loop's iterators.
    for (const auto& hook : MainWindowShown)
        hook(mainWindow, startup);
}
