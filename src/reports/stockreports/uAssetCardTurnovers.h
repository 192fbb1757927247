#pragma once
// The turnovers of one fixed-asset card read from its dated history: the records dated inside the
// period, taken in the order of date, time and id, give the card's movements as differences
// between consecutive records, a move between departments or persons as a credit at the old place
// and a debit at the new one, a disposal (or the passage off balance of a card on a fixed-asset
// account) ending the card with its whole quantity and value. Records dated after the end of the
// period change nothing, whatever the history set loaded holds. Then the side of the statement a
// movement goes to and the grouping levels it is written on.

#include <QDate>
#include <QString>

#include <vector>

#include "uAssetHistoryRecord.h"


// How a run values the cards.
struct TAssetTurnoverMode
{
    QDate Begin, End;
    bool Depreciation = false;        // values are SUMAM_, accrued depreciation is a credit
    bool OffBalance = false;          // the off-balance statement: the scan of the off-balance account
    bool FixedAssetAccount = false;   // the card's account is one of the fixed-asset accounts
};

// One movement of a card, as posted to the statement's rows.
struct TAssetMovement
{
    int Department = 0, Person = 0;
    bool SameDepartment = false, InternalTransfer = false;
    double Quantity = 0, Value = 0;
    bool DepreciationDocument = false;    // of the record that made the movement

    bool operator==(const TAssetMovement&) const = default;
};

// The movements of a card whose history records are given in their order.
std::vector<TAssetMovement> AssetCardTurnovers(const std::vector<TAssetHistoryRecord>& records,
                                               const TAssetTurnoverMode& mode);

// The amounts of a movement as they go into the statement's debit or credit columns: increases
// of value are debit and decreases credit, both positive; in the depreciation mode accrued
// depreciation is credit, a decrease is debit as a positive amount, and a decrease made by a
// depreciation document stays on the credit side with its minus sign (a reversal).
struct TAssetTurnoverAmounts
{
    bool Debit = true;
    double Quantity = 0, Value = 0;
};
TAssetTurnoverAmounts AssetTurnoverSide(const TAssetMovement& movement, bool depreciation);

// The grouping levels of the statement, from the top.
enum class TAssetLevel { Account, Kbk, Okof, Department, Person, Asset };

// Whether a movement is written on the row of a level (a level skipped still keys the rows below):
// in the depreciation mode internal transfers leave the account and budget-code totals alone, a
// move inside one department its total, and the asset's own row when neither the department nor
// the person is grouped.
bool AssetMovementWritesLevel(TAssetLevel level, const TAssetMovement& movement, bool depreciation,
                              bool departmentLevelOn, bool personLevelOn);
