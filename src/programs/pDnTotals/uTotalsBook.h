#pragma once
// The book of the totals tool: a chart of accounts and entries read from UTF-8 CSV files with a
// header row, checked whole before anything is written, loaded into the configuration, posted
// into the bookkeeping totals by a named road, and the totals printed as CSV.
//
// Chart columns: code, name, parent (a code or empty), group ("1" for a group), activity
// (1 active, 2 passive, 3 both), quantity, currency, offbalance ("1"/"0"), kind1 .. kind5
// (analytics kinds, 0 none), turnover_only (the levels kept for turnovers only, e.g. "2" or "").
// Entry columns: date (yyyy-mm-dd), time (hh:mm:ss or empty), debit, dt_a1 .. dt_a5, dt_kind,
// credit, ct_a1 .. ct_a5, ct_kind, amount, amount_cur, quantity, currency, legal_entity, sector,
// posted ("1"/"0"). An empty account code is no account (an off-balance entry has one side).
// Amounts keep two decimals and quantities four, as the journal of entries stores them.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <array>
#include <vector>

struct TBookAccount
{
    QString Code, Name, Parent;
    bool Group = false;
    int Activity = 3;
    bool Quantity = false, Currency = false, OffBalance = false;
    std::array<int, 5> Kinds{};
    QString TurnoverOnly;
};

struct TBookEntry
{
    QDate Date;
    QString Time;
    QString Debit, Credit;
    std::array<int, 5> DtAnl{}, CtAnl{};
    QString DtKind, CtKind;
    TMoney Amount = 0, AmountCur = 0, Quantity = 0;
    int Currency = 0, LegalEntity = 0, Sector = 0;
    bool Posted = true;
};

// A refusal of bad input: the message names the file, the line and the field.
struct TBookError
{
    QString Message;
};

class TTotalsBook
{
public:
    std::vector<TBookAccount> Accounts;
    std::vector<TBookEntry> Entries;

    // Reads and checks the files; false with the message in Error (nothing kept).
    bool ReadChart(const QString& fileName);
    bool ReadEntries(const QString& fileName);
    QString Error;

    // Writes the chart (ids in file order from 1) into the open configuration; entries follow.
    bool StoreChart();
    // Writes the entries and posts the posted ones by the road ("statements", "standalone" or
    // "bulk") in one transaction.
    bool StoreAndPost(TBookkeepingTotals& totals, const QString& road);

    // The totals of a period as CSV: kind "rows" (per register row), "account" or "analytics".
    static void PrintTotals(TBookkeepingTotals& totals, const QString& kind, QTextStream& out);
    // The stored register rows as CSV.
    static void PrintRawRows(QTextStream& out);
};

// Splits a CSV line (commas, double quotes around fields with commas or quotes).
QStringList SplitCsvLine(const QString& line);
