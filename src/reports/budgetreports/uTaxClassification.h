#pragma once
// The classification tables of the tax registers: fixed lists of rows that a register searches
// in order, the first fitting row winning. A row stands for a set of accounts (their ids written
// with a comma before and after each) and, where it says so, for one kind of other income or
// expense or one expense-kind group. The tables are built once per form from the chart and the
// books of tax accounting; a kind or group that the book lacks makes its row fit nothing.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TVRDDS
{
    QString Descr;
    QString AccountIds;   // ",1,2,": the accounts of the row; empty: none (cash) or any (wages)
    QString Extra;        // the object text of a cash disposal, or "GVR" in the wage table
    int GroupId = 0;      // the kind or group the row asks for; 0 none; -1 one the book lacks
    int AnalyticPos = 0;  // the analytic position whose element names the row's detail; 0 none
    QString OwnAccountIds;  // the debt tables: the settlement account's side (",1,2,"; empty: any)
};
using TVRDDSTable = std::vector<TVRDDS>;

// How the tables find their ids: the element ids of account codes (a group for all its elements)
// and the id of a kind or group by its KIND_ (0 when the book has none).
using TAccountIdsByCodes = std::function<QList<int>(const QStringList&)>;
using TIdByKind = std::function<int(const QString&)>;

// A list of account codes written as C strings.
QStringList CodeList(std::initializer_list<const char*> codes);

// ",1,2,3," for a list of ids; empty for none.
QString AccountKeyList(const QList<int>& ids);
// Whether an id list written with commas at both ends holds the id.
bool AccountKeyListHas(const QString& list, int id);

// The cash-flow tables of the cash-receipt and cash-disposal registers (13 and 16 rows).
TVRDDSTable CashReceiptTable(const QList<int>& cashAccounts, const TAccountIdsByCodes& accounts, const TIdByKind& kinds);
TVRDDSTable CashDisposalTable(const QList<int>& cashAccounts, const TAccountIdsByCodes& accounts, const TIdByKind& kinds);
// The wage-expense table of the wage register (29 rows).
TVRDDSTable WageExpenseTable(const TAccountIdsByCodes& accounts, const TIdByKind& groups);

// The row of a cash-flow table for a correspondent account: the first row that holds the account
// and asks for no kind, or for the kind the account's analytic gave (kind 0: the account has no
// such analytic); none fits: the last row, or the one before it when the account keeps a
// counterparty analytic.
int FindCashFlowRow(const TVRDDSTable& table, int accountId, int kind, bool counterparty);
// The first of the rows from..to-1 that holds the account (or names none) and asks for no kind or
// group, or for the one given (0: none found); -1 when none fits.
int FirstFittingRow(const TVRDDSTable& table, size_t from, size_t to, int accountId, int group);
// The row of the wage table for a debit account and the expense-kind group found (0 none).
int FindWageRow(const TVRDDSTable& table, int accountId, int group);

// The written-off stock table (33 rows): row 0 names the entries without a debit account, rows 1
// to 31 are searched in order, row 32 is the fallback.
TVRDDSTable WrittenOffStockTable(const TAccountIdsByCodes& accounts, const TIdByKind& groups);
// The row of the written-off table for a debit account and the expense-kind group found (0 none).
int FindWrittenOffRow(const TVRDDSTable& table, int debit, int group);

// The operation tables of the debt register: entries debiting a settlement account (15 rows) and
// entries crediting one (14 rows). A row fits when its own accounts are empty or hold the
// settlement account and its accounts are empty or hold the correspondent account.
TVRDDSTable DebitOperationTable(const TAccountIdsByCodes& accounts);
TVRDDSTable CreditOperationTable(const TAccountIdsByCodes& accounts);
// The first fitting row; -1 when none fits.
int FindDebtOperationRow(const TVRDDSTable& table, int own, int correspondent);

// The income classification table (13 rows) of the income register.
TVRDDSTable IncomeTable(const TAccountIdsByCodes& accounts, const TIdByKind& kinds);
// The first row that holds the credit account (or names none) and asks for no kind or for the
// item's kind; -1 when none fits.
int FindIncomeRow(const TVRDDSTable& table, int credit, int kind);
