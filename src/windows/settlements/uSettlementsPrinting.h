#pragma once
// Printing the register of settlements and the reconciliation act through the report engine: the
// window's rows go to the report as a data set held in memory over the register's table (the
// stored table is never written), its filter record as the report's parameters, and the book is
// shown in the table editor.

#include <QString>

#include <memory>

class TDNReport;
class TDnDataSet;
class TRegisterKAG;
class TRegisterKAGSverka;

// The report key of the register's print form: "1" ИНВ-17, "2" the free list, otherwise Ф.0504089.
QString RegisterPrintKey(const QString& prntType);

// Builds the print-out of the register's rows in the order its form wants (by account for the
// inventories; by counterparty, contract, account and КБК for the free list). With show the book
// is shown and nothing is returned; without, the report keeps its book (none when the build did
// not run). The filter record stays the caller's.
std::unique_ptr<TDNReport> PrintRegister(const TRegisterKAG& reg, TDnDataSet& filterRecord, bool show);

// The same for the act, with the names of the legal entity and of the counterparty as the window
// shows them.
std::unique_ptr<TDNReport> PrintReconciliationAct(const TRegisterKAGSverka& act, TDnDataSet& filterRecord,
                                                  const QString& ownName, const QString& counterpartyName, bool show);
