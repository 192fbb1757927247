#pragma once
// The print-outs of the register of settlements with counterparties: the register itself (rows
// grouped by counterparty, contract and tax with the net balance of each group), the inventory of
// settlements on a debtors' and a creditors' sheet (forms ИНВ-17, 0504089, 511838) and the
// reconciliation act with one counterparty. They are started by the register windows, which hand
// over their rows as the report's main data set and their filter record as the parameter record.

#include <QString>

#include <memory>

class QDate;
class TDNReport;
class TDnDataSet;

void FillCounterpartyRegister(TDNReport& report);
void FillSettlementsInventory(TDNReport& report);
void FillReconciliationAct(TDNReport& report);

// The debt line under the act: "На dd.mm.yyyy г. задолженность" and " отсутствует" or
// " в пользу <party> <amount> руб." (the amount with thousands separated, two decimals).
QString ReconciliationDebtText(const QDate& end, double debit, double credit, const QString& ownName,
                               const QString& counterpartyName);

// A data set over a register table whose rows live in memory only: opened empty, its change log
// off, so that the rows put into it are never written to the stored table. None when the table
// cannot be opened.
std::unique_ptr<TDnDataSet> OpenRowsInMemory(const QString& tableKey);

// Registers the routines with the report engine, with their sections and values.
void RegisterCounterpartyRegisters();
