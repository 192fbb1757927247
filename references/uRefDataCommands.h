#pragma once
// Data commands of particular books that write files or many rows: the export of the supported
// counterparties to a text file for the support service, the fill of the mapping of the charts.

#include <QDate>
#include <QString>

#include <functional>

class TDnDataSet;
class TReferenceCustom;

namespace RefDataCommands {

// One line of the export: "dd.mm.yyyy;<INN>;<name>;" (INN and name trimmed).
QString CounterpartyExportLine(const QDate& supportedUntil, const QString& inn, const QString& name);

// The default file name: "КАГ_" and today's date with "_" for the points ("КАГ_15_12_2026").
QString CounterpartyExportFileName(const QDate& today);

// Writes every element of the counterparty set that has a support date, in the set's order, to
// the file in windows-1251 with CR LF line ends. The file appears whole or not at all: it is
// written aside and put in place at the end. The number of lines (-1 on a failure, *error says why).
int WriteCounterpartyExport(TDnDataSet* counterparties, const QString& fileName, QString* error = nullptr);

// Writes the book's changes (with protocol) inside the console transaction, the one running or one
// started and finished here: all of them or, on a failure, none.
bool WriteInOneTransaction(TReferenceCustom* book);

// Fills the mapping of the charts of accounts (the book's table) afresh from the budget chart: its
// rows are deleted and one row per account inserted (code, "<code> ->", the account's id and
// code), all in one transaction, so that a failure keeps the mapping as it was. The number of rows
// written, -1 on a failure (*error says why).
int FillChartMapping(TReferenceCustom* mapping, QString* error = nullptr);

// The save dialog of the export (replaced by tests): the chosen file, empty when cancelled.
std::function<QString(const QString& startFile)>& ExportFileChooser();

}  // namespace RefDataCommands
