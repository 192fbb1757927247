#pragma once
// The journals of operations of the cash account and of personal accounts: a debit table and a
// credit table, one row per document and one column per correspondent account. The template is
// reshaped first (the account column widened to the accounts found, their codes and placeholders
// written in), then the rows are output; a currency journal has a second row and total per side.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TDNReport;

// The lines "code=identifier" of a correspondent-account list: the code without blanks and the id.
std::vector<std::pair<QString, QString>> CorrespondentLines(const QStringList& list);

void FillCashOperationsJournal(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterCashJournals();
