#pragma once
// The register of documents: the documents a journal of documents lists, printed into the template
// registered for "ЖУРНАЛ.РЕЕСТР_ДОКУМЕНТОВ" and shown in the spreadsheet editor. Two layouts: the
// ordinary register (a line per document, a grand total) and the register of debts by manager
// (documents grouped by the counterparty's manager, per-sector subtotals of the debt).

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class DnF1Book;
class TDnDataSet;
class TJournalDoc;

// The period of the journal's list: the user's journal period, narrowed by the DOCDATE_ conditions
// of the list's filter; a missing end is today.
void GetFilterPeriod(TJournalDoc& journal, QDate& start, QDate& end);
// The period a filter text gives, starting from the period given (the end left as it reads).
void FilterPeriodOf(const QString& filter, QDate& start, QDate& end);

// Fills the working table of the debts register from the journal's records (from the current one).
void FillDebtRows(TDnDataSet* journal, TDnDataSet* work);

// The register filled into a book on the template of that code (none when it does not load).
std::unique_ptr<DnF1Book> BuildDocumentRegister(TJournalDoc& journal, const QString& templateCode);
// Lets the user choose the template, fills it and shows the book; nothing without a template.
void PrintDocumentRegister(TJournalDoc& journal);

// The sections and named values the two templates may use.
QStringList DocumentRegisterSections();
