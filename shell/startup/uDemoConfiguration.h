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
// is installed, then builds every table of the dictionary. False after a message.
bool CreateDatabase(TAppConsoleCustom& console);
// Adds the tables the start needs to a new, empty database (made by the command line's
// "CREATEDB" or "REPLACEDB"). False after a message.
bool CreateStartTables(TAppConsoleCustom& console);

// The statements of the session table and the rights book of a database made before the
// dictionary is built.
QStringList StartTablesStatements();

}  // namespace uDemoConfiguration
