#pragma once
// The rows of the fixed-asset depreciation statement, worked out in memory: a row per group of the
// levels grouped (account, budget code, classifier code, department, person; a level left out or
// below the row's own keeps 0) and a row per asset below them. Each card adds its book and
// replacement value and its accumulated depreciation at the start and at the end of the period;
// a row's depreciation of the period and residual value follow from its sums. For a whole calendar
// month the asset row's depreciation of the period is compared with the month's depreciation the
// card records.

#include "reports/stockreports/uAssetSheetRows.h"

#include <QDate>

#include <map>
#include <vector>

struct TAssetDepreciationCard
{
    double Opening = 0;        // accumulated depreciation before the period
    double Closing = 0;        // SUMAM_ at the end of the period
    double BookValue = 0;      // SUMBS_
    double Replacement = 0;    // SUMVS_
    double Month = 0;          // SUMAMM_: the card's depreciation of its current month
    int UsefulLife = 0;        // SROKPI_
    QDate Stocked, InService;  // DOCDATE0_, DOCDATE1_
};

struct TAssetDepreciationRow
{
    TAssetRowKey Key{};
    double BookValue = 0, Replacement = 0, Opening = 0, Closing = 0, Period = 0, Residual = 0;
    // The asset row's: the card's useful life and dates.
    int UsefulLife = 0;
    QDate Stocked, InService;
};

class TAssetDepreciationRows
{
public:
    // levels: the five group levels grouped, from the top (the sixth entry is not read); full: also
    // cards whose depreciation did not move; wholeMonth: the period is one calendar month.
    TAssetDepreciationRows(const std::array<bool, 6>& levels, bool full, bool wholeMonth);

    // Adds a card; false when it was left out. `mismatch` is set when the asset row's depreciation
    // of the period differs from the card's month (whole month only).
    bool AddCard(const TAssetCardKeys& keys, const TAssetDepreciationCard& card, bool* mismatch = nullptr);

    const std::vector<TAssetDepreciationRow>& Rows() const { return FRows; }
    const TAssetDepreciationRow* Find(const TAssetRowKey& key) const;

private:
    std::array<bool, 6> FLevels;
    bool FFull, FWholeMonth;
    std::vector<TAssetDepreciationRow> FRows;
    std::map<TAssetRowKey, std::size_t> FIndex;

    TAssetDepreciationRow& Row(const TAssetRowKey& key);
    static void Add(TAssetDepreciationRow& row, const TAssetDepreciationCard& card);
};

// The period is one whole calendar month.
bool IsWholeMonth(const QDate& begin, const QDate& end);
// Whether two amounts differ in kopecks.
bool KopecksDiffer(double a, double b);
