/*
 * Adds a hook that installs tax accounting into a console once it is created.
 */
#include "engine/registers/uRegistersRegistration.h"

#include "engine/registers/uNUchet.h"
#include "shell/startup/uProgramHooks.h"

void RegisterTaxAccounting(TProgramHooks& hooks)
{
    hooks.ConsoleCreated.push_back([](TAppConsole& console) { InstallTaxAccounting(console); });
}
