#pragma once
// The rows of the fixed-asset balance and turnover statements, worked out in memory before they
// are written into the report table: each row is keyed by six values (account, budget code,
// classifier code, department, person, asset), a level left out or below the row's own level
// keeping 0, so that a group's row comes before the rows inside it. A card's balance is added to
// the row of every grouping level it belongs to, each movement of its history to the debit or
// credit side of the rows of the levels it is written on.

#include "reports/stockreports/uAssetCardTurnovers.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

using TAssetRowKey = std::array<int, 6>;

// The account codes the statements' account field offers, as the chart stores them: the
// off-balance accounts, or the fixed-asset accounts (in budget mode the depreciation account "104"
// for the turnover statement only).
QStringList AssetStatementAccountCodes(bool offBalance, bool budget, bool balanceStatement);

// The level values of a card: account, budget code, classifier code (-1: none), department,
// person, asset.
struct TAssetCardKeys
{
    int Account = 0, Kbk = 0, Okof = 0, Department = 0, Person = 0, Asset = 0;
};

// The card as its balance is added: its state, quantity and values after a restore.
struct TAssetCardBalance
{
    QString State;                     // CONDITION_
    double Quantity = 0;               // ECOL_
    double BookValue = 0;              // SUMBS_
    double Depreciation = 0;           // SUMAM_
    double Residual = 0;               // SUMOS_
    QDate Stocked, InService;          // DOCDATE0_, DOCDATE1_
};

struct TAssetSheetOptions
{
    std::array<bool, 6> Levels{true, true, true, true, true, true};   // the levels grouped, from the top
    bool BalanceStatement = false;
    bool Depreciation = false;            // values are SUMAM_
    bool OffBalance = false;              // the off-balance statement
    bool FilterAccountOffBalance = false; // the account chosen as the filter is off balance
    int DepartmentFilter = 0, PersonFilter = 0;
};

struct TAssetSheetRow
{
    TAssetRowKey Key{};
    double BCol = 0, BSum = 0, ECol = 0, ESum = 0;
    double DtCol = 0, DtSum = 0, CtCol = 0, CtSum = 0;
    double Depreciation = 0, Residual = 0;   // the balance statement's
    QDate Stocked, InService;
};

class TAssetSheetRows
{
public:
    explicit TAssetSheetRows(const TAssetSheetOptions& options);

    // Adds the card's opening (or closing) balance to its rows; a card in stock with no book value
    // makes no rows.
    void AddBalance(const TAssetCardKeys& keys, const TAssetCardBalance& card, bool closing);
    // Adds a movement of the card: the department and person are the movement's own.
    void AddMovement(const TAssetCardKeys& keys, const TAssetMovement& movement);

    // The rows in the order they were made.
    const std::vector<TAssetSheetRow>& Rows() const { return FRows; }
    // The row of a key, or null.
    const TAssetSheetRow* Find(const TAssetRowKey& key) const;
    // The key of a card's row on a level (0 to 5): the values of the levels grouped down to it.
    TAssetRowKey LevelKey(const TAssetCardKeys& keys, int level) const;

private:
    TAssetSheetOptions FOptions;
    std::vector<TAssetSheetRow> FRows;
    std::map<TAssetRowKey, std::size_t> FIndex;

    TAssetSheetRow& Row(const TAssetRowKey& key);
};
