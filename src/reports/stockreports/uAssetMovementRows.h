#pragma once
// The fixed-asset movement statement worked out in memory. A card's receipts or disposals of a
// period are read from its dated history: a move to another department or person leaves the old
// place and arrives at the new one with the record's amounts, a rise of book value is a receipt and
// a fall a disposal of the differences, the first passage off balance leaves the balance and
// arrives off it, a disposal ends the card. Records of another business operation than the one
// chosen, and records before the period, only move the baseline. The rows are keyed by account,
// budget code, department, person, asset and document, a level left out or below a row's own
// keeping 0.

#include "reports/stockreports/uAssetHistoryRecord.h"

#include <QDate>

#include <array>
#include <map>
#include <vector>

struct TAssetMovementMode
{
    QDate Begin, End;
    bool Receipts = true;     // "Приход"; else "Расход"
    int Operation = 0;        // the operation chosen as the filter, 0 none
};

// One movement of a card with the history record that made it.
struct TAssetMoved
{
    int Department = 0, Person = 0;
    double Value = 0, Quantity = 0, Depreciation = 0;
    bool OffBalance = false;
    std::size_t Record = 0;   // index into the records given

    bool operator==(const TAssetMoved&) const = default;
};

// The receipts (or disposals) of a card whose history records are given in their order.
std::vector<TAssetMoved> AssetCardMovements(const std::vector<TAssetHistoryRecord>& records, const TAssetMovementMode& mode);

using TAssetMovementKey = std::array<int, 6>;   // account, budget code, department, person, asset, document

struct TAssetMovementRow
{
    TAssetMovementKey Key{};
    double Value = 0, Quantity = 0, Depreciation = 0;
    const TAssetHistoryRecord* Record = nullptr;   // the document row's first record
};

class TAssetMovementRows
{
public:
    // levels: the account, budget-code and department levels written; the person and document
    // levels always are.
    TAssetMovementRows(bool accountLevel, bool kbkLevel, bool departmentLevel);
    void Post(int account, int kbk, int asset, const TAssetMoved& moved, const TAssetHistoryRecord& record);
    const std::vector<TAssetMovementRow>& Rows() const { return FRows; }

private:
    std::array<bool, 3> FLevels;
    std::vector<TAssetMovementRow> FRows;
    std::map<TAssetMovementKey, std::size_t> FIndex;
};
