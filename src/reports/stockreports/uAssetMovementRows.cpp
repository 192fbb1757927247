/*
 * Turns one card's history into receipts or disposals by comparing each record with a running
 * baseline, and sums such movements into keyed rows. AssetCardMovements needs the records in date
 * order, because it stops at the first one after the period. Post keeps the address of the history
 * record it is given, so the records must outlive the rows and must not move in memory.
 */
#include "reports/stockreports/uAssetMovementRows.h"

namespace {

// The state the next record is compared with. It starts at zero, so a card whose first record
// falls inside the period arrives at its department without leaving another.
struct TBaseline
{
    double Value = 0, Quantity = 0, Depreciation = 0;
    int Department = 0, Person = 0;
    bool OffBalance = false;

    void Take(const TAssetHistoryRecord& r)
    {
        Value = r.BookValue;
        Quantity = r.Quantity;
        Depreciation = r.Depreciation;
        Department = r.Department;
        Person = r.Person;
        OffBalance = r.State == QLatin1String("7");
    }
    // Place and balance flag stay as they were, so a departure can still be posted from the old
    // place.
    void TakeAmounts(const TAssetHistoryRecord& r)
    {
        Value = r.BookValue;
        Quantity = r.Quantity;
        Depreciation = r.Depreciation;
    }
};

}  // namespace

std::vector<TAssetMoved> AssetCardMovements(const std::vector<TAssetHistoryRecord>& records, const TAssetMovementMode& mode)
{
    std::vector<TAssetMoved> out;
    TBaseline b;
    // Both directions are worked out in either mode so that the baseline develops the same way;
    // only the direction asked for is kept.
    auto post = [&](bool receipt, int department, int person, double value, double quantity, double depreciation, bool offBalance,
                    std::size_t i) {
        if (receipt == mode.Receipts)
            out.push_back({department, person, value, quantity, depreciation, offBalance, i});
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TAssetHistoryRecord& r = records[i];
        if (r.Date.isValid() && r.Date > mode.End)
            break;
        // A record without a valid date counts as one before the period: it sets the baseline and
        // posts nothing.
        if (!r.Date.isValid() || r.Date < mode.Begin || (mode.Operation != 0 && r.Operation != mode.Operation)) {
            b.Take(r);
            continue;
        }
        // Taking the record's amounts first means the value check below finds no difference and
        // does not post the same change twice. A card going from department 3 at 1000 to
        // department 4 at 1200 leaves 3 with 1200 and arrives at 4 with 1200.
        if (r.Department != b.Department || r.Person != b.Person) {
            // A move: the record's amounts leave the old place (if it had one) and arrive at the new.
            b.TakeAmounts(r);
            if (b.Department != 0)
                post(false, b.Department, b.Person, b.Value, b.Quantity, b.Depreciation, b.OffBalance, i);
            b.Department = r.Department;
            b.Person = r.Person;
            post(true, b.Department, b.Person, b.Value, b.Quantity, b.Depreciation, b.OffBalance, i);
        }
        if (r.BookValue != b.Value || r.Quantity != b.Quantity) {
            b.Department = r.Department;
            b.Person = r.Person;
            // A fall from 1000 to 600, with quantity 10 to 6 and depreciation 500 to 300, posts a
            // disposal of 400, 4 and 200. A change of quantity alone posts nothing but still moves
            // the baseline.
            const double value = r.BookValue - b.Value, quantity = r.Quantity - b.Quantity, depreciation = r.Depreciation - b.Depreciation;
            if (value < 0)
                post(false, b.Department, b.Person, -value, -quantity, -depreciation, b.OffBalance, i);
            else if (value > 0)
                post(true, b.Department, b.Person, value, quantity, depreciation, b.OffBalance, i);
            b.TakeAmounts(r);
        }
        // The flag in the baseline keeps later records in state "7" from posting the passage
        // again.
        if (!b.OffBalance && r.State == QLatin1String("7")) {
            b.TakeAmounts(r);
            post(false, b.Department, b.Person, b.Value, b.Quantity, b.Depreciation, false, i);
            b.Department = r.Department;
            b.Person = r.Person;
            b.OffBalance = true;
            post(true, b.Department, b.Person, b.Value, b.Quantity, b.Depreciation, true, i);
        }
        if (r.State == QLatin1String("5")) {
            post(false, r.Department, r.Person, r.BookValue, r.Quantity, r.Depreciation, b.OffBalance, i);
            break;
        }
        // The baseline is the card as of the last record handled: a record that only accrued
        // depreciation moves nothing but its depreciation, which a later receipt or disposal must
        // not count again (a partial write-off would otherwise give out a negative depreciation).
        b.Depreciation = r.Depreciation;
    }
    return out;
}

TAssetMovementRows::TAssetMovementRows(bool accountLevel, bool kbkLevel, bool departmentLevel)
    : FLevels{accountLevel, kbkLevel, departmentLevel}
{
}

void TAssetMovementRows::Post(int account, int kbk, int asset, const TAssetMoved& moved, const TAssetHistoryRecord& record)
{
    const int values[6] = {account, kbk, moved.Department, moved.Person, asset, record.Document};
    TAssetMovementKey key{};
    for (int level = 0; level < 5; ++level) {
        if (level < 3 && !FLevels[level])
            continue;
        key[level] = values[level];
        // Asset and document enter the key together, so an asset moved by documents 8 and 9 gets
        // two rows and none of its own.
        if (level == 4)
            key[5] = values[5];
        const auto [it, made] = FIndex.emplace(key, FRows.size());
        if (made) {
            FRows.emplace_back();
            FRows.back().Key = key;
            if (level == 4)
                FRows.back().Record = &record;
        }
        TAssetMovementRow& row = FRows[it->second];
        row.Value += moved.Value;
        row.Quantity += moved.Quantity;
        row.Depreciation += moved.Depreciation;
    }
}
