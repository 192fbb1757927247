#pragma once
// Consolidated reports over the documents imported from subordinate institutions: the estimate (one
// institution, the consolidation, all data by institution, the analysis), the debts (by kind, the
// institutions in columns, the debit and credit sheets) and the projected limits with a column per
// correction date; and what the utility reports share with them.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class DnF1Book;
class TDNReport;

void FillImportedEstimate(TDNReport& report);
void FillImportedDebts(TDNReport& report);
void FillImportedLimitDraft(TDNReport& report);

// "ПодвУч": "Подведомственное учреждение: " and the print name of the institution chosen in the
// parameters (_IDKAG_); its name when the print name is empty and withName is set. Empty when the
// institution is not in the counterparty book.
void SetSubordinateCaption(TDNReport& report, bool withName);
// Copies a column section into the row sections once per item, from the last item to the first
// (the copies then stand in item order, each filled with the values setValues(i) sets), and
// deletes the column section itself (whole columns).
void CopyColumnSectionPerItem(DnF1Book& book, const QString& columnSection, const QStringList& rowSections, int count,
                              const std::function<void(int)>& setValues);
// A number typed into a cell in the user's notation.
void EnterAmount(DnF1Book& book, int row, int col, double value);
// A date as the text of its day number, the form the parameter forms hand dates over in.
QString DayNumberText(const QDate& date);
QDate DateOfDayNumber(const QString& text);
// The year of the parameters' _EDATE_ (0 without parameters).
int ImportedReportYear(TDNReport& report);
// The report kind: the parameter _REPKIND_ + 1.
int ImportedReportKind(TDNReport& report);

// The names of a registration list.
QStringList ImportedNames(std::initializer_list<const char*> names);

// Registers the three routines with the report engine, with their sections and values.
void RegisterImportedReports();
