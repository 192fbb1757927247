#pragma once
// The embedded engine's search for the Unicode library (ICU).
//
// At its first attachment in a process the engine looks for ICU by asking the dynamic linker
// for one library name after another ("libicuuc.so.5", "libicuuc.so.5_2", "libicuuc.so.52",
// then every version from 4.19 upwards) until one loads. Each name that is not installed costs
// the linker a full search: its cache file mapped, read and unmapped again, and every system
// folder tried. Some 470 misses before the installed version made the first attachment take
// 1–3 s on a virtual machine, and the log-in dialog waited for it.
//
// The program answers those misses itself: the process's `dlopen` looks at a name of the ICU
// libraries ("libicu…", without a folder) and, when no folder the linker would search holds a
// file of that name, hands the linker a path in a folder that does not hold it either, which
// the linker fails at once with its own message. Every other call reaches the linker unchanged
// (the caller is kept, so its own library search path still applies). Where the linker's cache
// cannot be read, nothing is answered and the linker searches as before.

#include <QString>
#include <QStringList>

namespace uFbIcuLookup {
// Reads, once per process, which ICU library names the linker can find; called before the
// first attachment (it also makes sure the program's `dlopen` is linked in).
void Prepare();
// True when the linker could find a library of this name (a name without a folder).
bool Installed(const QString& name);
// How many names the program has answered as missing so far.
int MissesAnswered();
// True when this process's `dlopen` is the program's (the engine's calls reach it).
bool Active();
}
