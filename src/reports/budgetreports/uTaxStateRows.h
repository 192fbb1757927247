#pragma once
// The rows of the registers of the state of tax-accounting units that are worked out from data read
// into memory: the movement of inventories from the stock register's cards and turnovers, the
// deferred expenses from their opening balances and the write-off entries, and the receivables and
// payables per counterparty and contract with their running balance. No database and no screen:
// the form reads the data, these routines give the rows, the form writes them.

#include "reports/budgetreports/uTaxRegisterForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

// A card of the stock register: its item and the quantity and tax cost at the register start.
struct TStockCard
{
    int Id = 0;
    int Item = 0;
    double Quantity = 0;
    qint64 Cost = 0;   // kopecks
};

// A turnover of a card.
struct TStockTurnover
{
    int Card = 0;
    QDate Date;
    double In = 0, Out = 0;   // DEBCOL_, CREDCOL_
    qint64 Cost = 0;          // SNUSEB_ in kopecks
    double UnitCost = 0;      // SNUEDSEB_
    bool Credit = false;      // ISCREDIT_ "1"
    bool Internal = false;    // ISVNPER_ "1"
    int Corr = 0;             // IDACCKS_
    int Operation = 0;        // IDHOPER_
    QString DocNum;
    int Document = 0;
};

struct TStockMovementInput
{
    std::vector<TStockCard> Cards;           // any order; read by item, then card id
    std::vector<TStockTurnover> Turnovers;   // any order; read by card, then date
    QDate Begin;
    int RegisterKind = 0;                    // 0 in stock, 1 shipped, 2 in processing
    int Shipment = 0, Processing = 0, Commission = 0;   // the ids of " 45.0x", " 10.07", " 76.02"
    QString ItemBook;                        // the item book's table key for the drill-down
    std::function<QString(int item)> ItemText;           // "<code> <name>"; empty when not found
    std::function<QString(int operation)> OperationText; // the business operation's name
};

// Per item its opening-balance row (kind 0: the cards' start values plus the turnovers before the
// period) and a row per movement of the period (kind 1 receipt, 2 internal movement, 3 other
// receipt or disposal).
std::vector<TRegisterRow> StockMovementRows(const TStockMovementInput& in);

// A deferred expense: its book element and its balance at the period start.
struct TDeferredExpense
{
    int Id = 0;
    QString Name;
    QDate TermBegin, TermEnd;
    qint64 Opening = 0;   // kopecks
};

// Per deferred expense: kind 2 (its balance at the start, when not 0), kind 1 (the expense), kind 3
// per write-off entry crediting one of the accounts (",1,2,") with the expense as its first credit
// analytic, with the balance after it and the term in months (as a contract's term is counted),
// kind 4 the total written off and the balance at the end. Entries debiting the accounts add to
// the expense of their first debit analytic and write no row.
std::vector<TRegisterRow> DeferredExpenseRows(const std::vector<TDeferredExpense>& expenses, const std::vector<TTaxEntry>& entries,
                                              const QString& accounts);

// A counterparty and contract on the settlement accounts with its balance at the period start.
struct TDebtGroup
{
    int Counterparty = 0, Contract = 0;
    qint64 Opening = 0;   // kopecks, debit less credit
};

struct TDebtInput
{
    std::vector<TDebtGroup> Groups;   // from the totals; groups met only in the entries start from 0
    std::vector<TTaxEntry> Entries;   // in the journal's order
    QString Settlement;               // ",1,2,": the settlement accounts
    // The operation's text of an entry seen from the settlement side (debit true: the settlement
    // account is debited) and the text of its document.
    std::function<QString(const TTaxEntry&, bool debit)> Operation;
    std::function<QString(const TTaxEntry&)> Document;
};

// Per counterparty and contract (in their order) a kind 1 row, then a kind 2 row per entry that
// debits or credits one of its settlement accounts, with the running balance in SUM4_ (positive)
// or SUM5_. An entry between two groups counts in each from its own side.
std::vector<TRegisterRow> DebtRows(const TDebtInput& in);

// Money in kopecks as the value of an amount column.
cds::Value MoneyValue(qint64 kopecks);
