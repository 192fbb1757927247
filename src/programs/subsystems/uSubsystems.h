#pragma once
// The subsystems of the program: the one table of the libraries that have windows or hooks, in
// the order they register. pDn and every program or test that starts the main window registers
// them through this table; a new subsystem is added by one line of it (and its folder).

#include "shell/startup/uProgramHooks.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TSubsystem
{
    QString Library;                                // the library's target name
    std::function<void(TProgramHooks&)> Register; // its registration function
};

// Every subsystem, in the order of registration.
const std::vector<TSubsystem>& Subsystems();

// Registers every subsystem of the table (but those whose library is in leftOut) once at the
// program's start; the hooks they add are run by the program block's caller.
TProgramHooks RegisterSubsystems(const QStringList& leftOut = {});
