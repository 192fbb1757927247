#pragma once
// The stored rows as independent programs read them: isql-fb for an embedded Firebird database,
// python3-dbfread for a dBASE folder.

#include "shell/console/uAppConsole.h"

#include <QString>
#include <QStringList>

// The rows of a statement read by isql-fb from the embedded database file, the console detached
// meanwhile (the embedded engine serves one process). Each row is one text column that the
// statement begins with "R|".
QStringList IsqlRows(TAppConsole& console, const QString& select);

// The rows of a dBASE table read by python3-dbfread: the named columns joined by "|".
QStringList DbfRows(const QString& folder, const QString& table, const QStringList& columns);

// The reader knows tables up to level 4: an empty table is made again at that level, as a
// restructuring leaves its tables; the program works with both levels.
void MakeReadableByDbfread(TAppConsole& console, const QString& table);
