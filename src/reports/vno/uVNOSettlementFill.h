#pragma once
// "Заполнить 304.04": the data rows of a part of form 125 for the internal settlements account
// 304.04, from the posted entries of the journal row's period and legal entity. Each side of an
// entry on 304.04 (or a sub-account) not against 401.03 adds its amount to the row of its eleven
// key values (counterparty, the five parts of the budget classification, КОСГУ, account,
// correspondent account and its КОСГУ): against cash (201, 210, 304.05) as a cash amount, else as
// a non-cash one. The part takes the entries whose КБК is of its class (income 0, expense 1,
// sources 3 and above); an entry whose КБК the book does not know counts for every part. The earlier
// 304.04 rows of the part are replaced, or kept beside the new ones, in one transaction.

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <map>

struct TVNOSettlementKey
{
    // IDKAG_, IDPPP_, IDFKR_, IDKCSR_, IDKVR_, IDKIF_, IDKD_, IDKOSGU_, IDACCBS_, IDACCKS_, IDKORKOGU_
    std::array<int, 11> Ids{};
    bool operator<(const TVNOSettlementKey& o) const { return Ids < o.Ids; }
};

// SUMMDT_, SUMMCT_, SUMNMDT_, SUMNMCT_ in ten-thousandths (the totals' money).
using TVNOSettlementSums = std::array<qint64, 4>;
using TVNOSettlementRows = std::map<TVNOSettlementKey, TVNOSettlementSums>;

struct TVNOSettlementFill
{
    int JournalRowId = 0;
    QString PartKey;           // "125_1", "125_2", "125_3"
    bool ReplaceEarlier = true; // the 304.04 rows of the part are deleted first
    std::function<void(const QString&)> OnStatus;
    // Called before the rows are committed (a test makes it fail); false rolls everything back.
    std::function<bool()> BeforeCommit;

    QString Error;
    TVNOSettlementRows Rows; // what the entries gave, zero rows left out
    int Deleted = 0;

    // The key columns in the order of TVNOSettlementKey and the amount columns.
    static const std::array<const char*, 11>& KeyColumns();
    static const std::array<const char*, 4>& SumColumns();

    // Reads the entries into Rows; false with Error.
    bool Collect();
    // Collect, then the rows written in one transaction; false with Error (nothing changed then).
    bool Run();
};
