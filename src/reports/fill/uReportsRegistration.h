#pragma once
// Makes reports reachable in the running program: the object runner creates "TDNReport" by class
// name for the report commands (with each command's connect id) and opens its parameter form.

#include <QString>
#include <QStringList>

class TAppConsole;
struct TProgramHooks;

// The report engine in the running program: the report class registered and the drill-down
// between reports hooked into the console (once at the program's start).
void RegisterReportEngine(TProgramHooks& hooks);

// Registers the report class with the object runner; once at program start.
void RegisterReports();
// The console's drill-down from a report cell into another report ("ОТЧЕТ." targets of a link).
void InstallReportLinks(TAppConsole& console);
// Runs the report of the key hidden, its parameters taken from the link's pairs (NAME=value):
// IDURL_, IDUA_, IFIN_, BDATE_, EDATE_ (dates), IDACC_, IDJOURNAL_ (into IDJE_), IDANL1_..IDANL5_
// (a non-zero value also sets ISFILTER<n>_ to "1"), each when the parameter record has the column.
bool OpenReportByLink(const QString& reportKey, const QStringList& pairs);
