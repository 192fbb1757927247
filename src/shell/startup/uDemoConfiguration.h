#pragma once
// The first start of a fresh installation: without "config.ini" beside the program, a demo
// configuration "DEMO" is written whose embedded Firebird database and folders lie in "demo/"
// under the program folder; the database is created at the first start that opens it.

#include <QString>
#include <QStringList>

class TAppConfig;
class TAppConsoleCustom;

namespace uDemoConfiguration {

inline QString SectionName() { return QStringLiteral("DEMO"); }

// Writes config.ini with the demo configuration and makes its folders when the program folder
// has no config.ini; true when it did.
bool CreateIfMissing(const QString& programDir);
// True when the opened configuration is the demo one (its embedded Firebird database).
bool IsDemo(const TAppConfig& config);
// Drops the demo database whose creation was cut short and creates it again with the tables the
// start needs (the console's attachment ends; the caller connects again). False after a message.
bool RecreateDatabase(TAppConsoleCustom& console);
// True when the opened configuration is the demo one and its database file does not exist yet.
bool DatabaseMissing(const TAppConfig& config);
// Creates the demo database with the tables the start needs; the database maintenance, when it
// is installed, then builds every table of the dictionary. The new database writes its pages
// without waiting for the disk while it holds nothing of the user's (switched by its only
// attachment, before any other exists); SwitchOnForcedWrites ends that once it is built.
// False after a message.
bool CreateDatabase(TAppConsoleCustom& console);
// Adds the tables the start needs to a new, empty database (made by the command line's
// "CREATEDB" or "REPLACEDB"); forcedWrites as TFbConnectParams::ForcedWrites. False after a message.
bool CreateStartTables(TAppConsoleCustom& console, int forcedWrites = -1);
// The demo database whose forced writes are off (its first build finished, or cut short after
// it) gets them on again: the console's attachment ends, one attachment of its own switches them,
// and the console attaches again. The caller ends every other attachment of the process first.
// True when they were switched; false when they were on already.
bool SwitchOnForcedWrites(TAppConsoleCustom& console);

// The statements of the session table and the rights book of a database made before the
// dictionary is built.
QStringList StartTablesStatements();

}  // namespace uDemoConfiguration
