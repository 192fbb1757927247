#pragma once
// Data commands of particular books that write files or many rows: the export of the supported
// counterparties to a text file for the support service, the fill of the mapping of the charts.

#include <QDate>
#include <QString>

#include <functional>

class TDnDataSet;
class TReferenceCustom;

namespace RefDataCommands {

// One line of the export: "dd.mm.yyyy;<INN>;<name>;" (INN and name trimmed). A value holding
// ";", a quote or a line break is written in quotes with its quotes doubled, so that a name
// neither shifts the fields after it nor breaks the line.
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

// Fills the mapping of responsibility centres afresh from the fixed-asset register: one row per
// legal entity, warehouse and person met in the register (codes "001", "002" ...; the name is the
// warehouse's and, in brackets, the person's), deletions and rows in one transaction. The rows
// written, -1 on a failure (*error says why; the mapping stays as it was).
int FillResponsibilityMapping(TReferenceCustom* mapping, QString* error = nullptr);

// The rights of a user group checked against the rights template ("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН",
// folders first, shallow levels first): a rights row whose code matches keeps its read and write
// values and takes the template's key and name when they differ; a template row missing from the
// rights is added under the rights row of its template parent's code, owned by the group, with the
// template's own read and write values. All of it in one transaction. The rows added or changed,
// -1 on a failure (*error says why; nothing is written then).
int CopyRightsTemplate(int userGroupId, QString* error = nullptr);

// Sets a rights column ("ISREAD_" / "ISWRITE_") of every row inside the folder, at any depth, to
// the value, in one transaction. The rows changed, -1 on a failure.
int SetRightInFolder(const QString& tableKey, int ownerId, int folderId, const QString& column, const QString& value,
                     QString* error = nullptr);

// The useful life in whole years of an asset of so many months: months / 12 + 0.49, rounded half
// away from zero (12 -> 1, 13 -> 2, 24 -> 2, 25 -> 3).
int AmortisationYears(int months);
// Gives every fixed asset with a useful life and no amortisation group the first group (in id
// order) whose range holds its years: years 1 the group beginning at 1, otherwise
// BYEAR_ < years <= EYEAR_. One transaction; the assets given a group, -1 on a failure.
int AssignAmortisationGroups(QString* error = nullptr);

// Whether a property group (typed as text) is allowed for the book: 1-4 for the fixed assets, 2-4
// for materials and goods.
bool PropertyGroupAllowed(const QString& tableKey, const QString& answer);
// Writes the property group into every element of the list (as filtered) that has none yet
// ("0" or blank), in one transaction. The rows changed, -1 on a failure.
int FillPropertyGroups(TReferenceCustom* book, const QString& group, QString* error = nullptr);

// The question for the property group (replaced by tests): false when cancelled.
std::function<bool(const QString& title, const QString& prompt, QString& answer)>& PropertyGroupAsker();

// The save dialog of the export (replaced by tests): the chosen file, empty when cancelled.
std::function<QString(const QString& startFile)>& ExportFileChooser();

}  // namespace RefDataCommands
