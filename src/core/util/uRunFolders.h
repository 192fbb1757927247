#pragma once
// Temporary folders of a running program, named "<program>-<pid>-XXXXXX" in the temporary
// location. A program killed before it could remove its folder leaves it behind; the next start
// of the same program removes the folders whose owner process is gone.

#include <QString>

namespace RunFolders {

// The template of a folder of this process for QTemporaryDir (the pid of this process in it).
QString Template(const QString& program);
// Removes the folders of the program left in the temporary location by processes that no longer
// run (a folder of a running process, or one not named so, is left alone); the number removed.
int RemoveOrphans(const QString& program);
// True while a process of that id runs (also one of another user).
bool ProcessAlive(qint64 pid);

}  // namespace RunFolders
