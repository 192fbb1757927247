#pragma once
// The validation of a configuration's database files, changing nothing:
//   - Firebird: the engine validates every page and record of the file (what "gfix -v -full"
//     does), with the console's attachment closed meanwhile and opened again afterwards;
//   - dBASE: every table of the folder is read whole: its header against the file's size, every
//     record with every field (memo blocks included) and its index file.
// What is found comes back as message lines; an empty list for sound files.

#include <QString>
#include <QStringList>

#include <functional>

class TAppConsole;

// Throws std::exception when the validation cannot run at all; `onTable` is told each table
// (dBASE) or the file (Firebird) as it is read.
QStringList ValidateDatabaseFiles(TAppConsole& console, const std::function<void(const QString& name)>& onTable = {});

// One dBASE table file read whole; what is wrong with it (empty when sound).
QStringList ValidateDbfTable(const QString& path);
