/*
 * Turns one card's history into signed movements, then decides the side and the levels on which a
 * movement is shown. Either scan carries a TScan from record to record: those before the period
 * only load its state, later ones are compared with it. The state starts at zero, so a card with
 * no earlier record enters with its full amounts. Each record is compared only with what the scan
 * holds, so the records must arrive already ordered. The last two functions keep no state and
 * judge a movement by its signs and flags.
 */
#include "reports/stockreports/uAssetCardTurnovers.h"

namespace {

// A "5" ends the card in both scans. A "7" ends the balance scan only for a fixed-asset account,
// while in the off-balance scan it can mark the arrival.
bool Disposed(const TAssetHistoryRecord& r) { return r.State == QLatin1String("5"); }
bool OffBalance(const TAssetHistoryRecord& r) { return r.State == QLatin1String("7"); }

// The scan's running state: the last value, quantity and place of the card.
struct TScan
{
    std::vector<TAssetMovement> Out;
    double Value = 0, Quantity = 0;
    int Department = 0, Person = 0;

    // Only appends; the held value, quantity and place are for the caller to update.
    void Post(int department, int person, bool same, bool internal, double quantity, double value, bool depreciationDoc)
    {
        Out.push_back({department, person, same, internal, quantity, value, depreciationDoc});
    }
    // A record whose value or quantity differs from the last one: the difference is posted at the
    // place the scan holds.
    void PostChange(const TAssetHistoryRecord& r, double value, bool internal)
    {
        // The comparison is exact, so a record that repeats both figures posts nothing. With 1000
        // held and a record of 1200 at the same quantity, the movement is quantity 0 and value
        // 200. The held place is not changed here, so a move can still be detected afterwards.
        if (value == Value && r.Quantity == Quantity)
            return;
        Post(Department, Person, false, internal, r.Quantity - Quantity, value - Value, r.DepreciationDocument);
        Value = value;
        Quantity = r.Quantity;
    }
    void Take(const TAssetHistoryRecord& r, double value)
    {
        Value = value;
        Quantity = r.Quantity;
        Department = r.Department;
        Person = r.Person;
    }
    // A record that put the card at another department or person: it leaves its old place with the
    // record's whole quantity and value and arrives at the new one.
    void MoveIfPlaceChanged(const TAssetHistoryRecord& r, double value)
    {
        if (Department == r.Department && Person == r.Person)
            return;
        // Must be worked out before Take overwrites the department. It is true when only the
        // person changed.
        const bool same = Department == r.Department;
        Post(Department, Person, same, r.InternalTransfer, -r.Quantity, -value, r.DepreciationDocument);
        // Take stands between the two postings so that the second uses the new place. A card worth
        // 500 going from department 10 to 20 posts -500 at 10 and +500 at 20.
        Take(r, value);
        Post(Department, Person, same, r.InternalTransfer, r.Quantity, value, r.DepreciationDocument);
    }
};

std::vector<TAssetMovement> BalanceTurnovers(const std::vector<TAssetHistoryRecord>& records, const TAssetTurnoverMode& mode)
{
    TScan scan;
    const TAssetHistoryRecord* ending = nullptr;
    for (const TAssetHistoryRecord& r : records) {
        if (r.Date > mode.End)
            continue;
        const double v = mode.Depreciation ? r.Depreciation : r.BookValue;
        // Records before the period post nothing; the last of them leaves the opening state.
        if (r.Date < mode.Begin) {
            scan.Take(r, v);
            continue;
        }
        if (v != scan.Value || r.Quantity != scan.Quantity) {
            if (mode.Depreciation) {
                // The change is posted where the card stood; a move follows below.
                if (scan.Department == 0)
                    scan.Department = r.Department;
                if (scan.Person == 0)
                    scan.Person = r.Person;
                scan.PostChange(r, v, false);
            } else {
                scan.Department = r.Department;
                scan.Person = r.Person;
                scan.PostChange(r, v, r.InternalTransfer);
            }
        }
        // In depreciation mode a record can both change and move: with 300 held at department 10
        // and a record of 350 at 20, it posts +50 at 10, then -350 at 10 and +350 at 20.
        scan.MoveIfPlaceChanged(r, v);
        if (Disposed(r) || (OffBalance(r) && mode.FixedAssetAccount)) {
            ending = &r;
            break;
        }
    }
    if (ending) {
        const double v = mode.Depreciation ? ending->Depreciation : ending->BookValue;
        scan.Post(scan.Department, scan.Person, false, false, -ending->Quantity, -v, ending->DepreciationDocument);
    }
    // A member of a local object would be copied on return without the explicit move.
    return std::move(scan.Out);
}

std::vector<TAssetMovement> OffBalanceTurnovers(const std::vector<TAssetHistoryRecord>& records, const TAssetTurnoverMode& mode)
{
    TScan scan;
    for (const TAssetHistoryRecord& r : records) {
        if (r.Date > mode.End)
            continue;
        // This scan reads the book value whatever mode.Depreciation says.
        const double v = r.BookValue;
        // While a card has neither the off-balance state nor a date for it, its records only
        // refresh the held state, even inside the period.
        const bool neverOff = !OffBalance(r) && r.OffBalanceDate.isNull();
        if (neverOff || r.Date < mode.Begin) {
            scan.Take(r, v);
            continue;
        }
        // The difference from the on-balance figures could be zero here: 1000 held and 1000
        // recorded would post nothing. The whole amount is therefore posted as an arrival.
        if (OffBalance(r) && !r.OffBalanceDate.isNull() && r.OffBalanceDate >= mode.Begin
            && scan.Department == r.Department && scan.Person == r.Person) {
            // The card arrives off balance with its whole quantity and value.
            scan.Value = v;
            scan.Quantity = r.Quantity;
            scan.Post(scan.Department, scan.Person, false, false, r.Quantity, v, r.DepreciationDocument);
            continue;
        }
        if (v != scan.Value || r.Quantity != scan.Quantity) {
            scan.Department = r.Department;
            scan.Person = r.Person;
            scan.PostChange(r, v, r.InternalTransfer);
        }
        scan.MoveIfPlaceChanged(r, v);
        if (Disposed(r)) {
            scan.Post(scan.Department, scan.Person, false, false, -r.Quantity, -v, r.DepreciationDocument);
            break;
        }
    }
    return std::move(scan.Out);
}

} // namespace

std::vector<TAssetMovement> AssetCardTurnovers(const std::vector<TAssetHistoryRecord>& records,
                                               const TAssetTurnoverMode& mode)
{
    return mode.OffBalance ? OffBalanceTurnovers(records, mode) : BalanceTurnovers(records, mode);
}

TAssetTurnoverAmounts AssetTurnoverSide(const TAssetMovement& movement, bool depreciation)
{
    TAssetTurnoverAmounts out{!depreciation, movement.Quantity, movement.Value};
    // Without depreciation, -200 becomes a credit of 200. With it, +50 is a credit of 50, -50 a
    // debit of 50, and -50 from a depreciation document a credit of -50.
    if (movement.Value < 0 || movement.Quantity < 0) {
        out.Debit = depreciation;
        if (depreciation && movement.DepreciationDocument)
            out.Debit = false;
        if (depreciation && !out.Debit)
            return out;   // a reversal of depreciation keeps its sign
        if (out.Quantity < 0)
            out.Quantity = -out.Quantity;
        if (out.Value < 0)
            out.Value = -out.Value;
    }
    return out;
}

bool AssetMovementWritesLevel(TAssetLevel level, const TAssetMovement& movement, bool depreciation,
                              bool departmentLevelOn, bool personLevelOn)
{
    if (!depreciation)
        return true;
    switch (level) {
    case TAssetLevel::Account:
    case TAssetLevel::Kbk:
        return !movement.InternalTransfer;
    case TAssetLevel::Department:
        return !movement.SameDepartment;
    case TAssetLevel::Asset:
        // With neither department nor person grouped, both halves of a transfer would land on this
        // one row and show as equal debit and credit turnover.
        return !(movement.InternalTransfer && !departmentLevelOn && !personLevelOn);
    case TAssetLevel::Okof:
    case TAssetLevel::Person:
        break;
    }
    return true;
}
