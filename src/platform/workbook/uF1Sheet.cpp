/*
 * Finds, creates and removes a sheet's cells, rows and columns, and keeps its merged areas
 * searchable by row. Rows and columns sit in vectors at their number minus one, and a row's cells
 * stay sorted by column. Merged areas are also listed by bands of 32 rows: a lookup builds that
 * index when it is stale, and adding or removing areas updates a current one in place. The index
 * counts as current when its recorded size equals the number of areas, so a replaced list must be
 * marked stale explicitly.
 */
#include "platform/workbook/uF1Sheet.h"

#include "platform/limits/uWorkCount.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace F1SheetImpl {
inline bool CellColLess(const TF1Cell& c, int col) { return c.Col < col; }
}

// Rows that carry only a height, a hidden flag or a row format don't count, so the result can be
// less than Rows.size().
int TF1Sheet::LastRow() const
{
    for (size_t r = Rows.size(); r-- > 0;)
        if (!Rows[r].Cells.empty())
            return int(r + 1);
    return 0;
}

int TF1Sheet::LastCol() const
{
    int last = 0;
    // Cells are sorted by column, so the last one of each row is enough.
    for (const TF1RowData& r : Rows)
        if (!r.Cells.empty())
            last = std::max(last, int(r.Cells.back().Col));
    return last;
}

int TF1Sheet::LastColForRow(int row) const
{
    const TF1RowData* r = Row(row);
    return r && !r->Cells.empty() ? int(r->Cells.back().Col) : 0;
}

// The pointer leads into Merges and holds only until the areas next change.
const TF1Range* TF1Sheet::MergeAt(int row, int col) const
{
    if (Merges.empty() || row < 1)
        return nullptr;
    // May write the mutable index although the method is const.
    EnsureMergeIndex();
    if (row < 1 || MergeBand(row) >= int(FMergeBands.size()))
        return nullptr;
    for (uint32_t i : FMergeBands[size_t(MergeBand(row))])
        if (Merges[i].Contains(row, col))
            return &Merges[i];
    return nullptr;
}

bool TF1Sheet::RowHoldsMerges(int row) const
{
    if (Merges.empty() || row < 1)
        return false;
    EnsureMergeIndex();
    if (MergeBand(row) >= int(FMergeBands.size()))
        return false;
    // A band also lists areas that miss this row: one on rows 1 to 2 shares band 0 with row 20.
    for (uint32_t i : FMergeBands[size_t(MergeBand(row))])
        if (Merges[i].Row1 <= row && row <= Merges[i].Row2)
            return true;
    return false;
}

void TF1Sheet::IndexMerges() const
{
    limits::CountWork(limits::TWork::MergeIndexBuilds);
    FMergeBands.clear();
    for (uint32_t i = 0; i < Merges.size(); ++i) {
        const TF1Range& m = Merges[i];
        if (int(FMergeBands.size()) <= MergeBand(m.Row2))
            FMergeBands.resize(size_t(MergeBand(m.Row2) + 1));
        // An area on rows 30 to 70 goes into bands 0, 1 and 2.
        for (int b = MergeBand(m.Row1); b <= MergeBand(m.Row2); ++b)
            FMergeBands[size_t(b)].push_back(i);
    }
    FMergeIndexed = Merges.size();
}

// Counting starts at 1, so 0 is never given out; the atomic counter keeps stamps distinct across
// threads.
uint64_t TF1Sheet::NewMergesStamp()
{
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

// Overlap is not checked here: the caller clears the place first, as with RemoveMergesIn.
void TF1Sheet::AddMerge(const TF1Range& r)
{
    // Must be read before push_back changes the size it compares with. A stale index is left for
    // the next lookup to rebuild.
    const bool indexed = FMergeIndexed == Merges.size();
    Merges.push_back(r);
    FMergesStamp = NewMergesStamp();
    if (!indexed)
        return;
    if (int(FMergeBands.size()) <= MergeBand(r.Row2))
        FMergeBands.resize(size_t(MergeBand(r.Row2) + 1));
    for (int b = MergeBand(r.Row1); b <= MergeBand(r.Row2); ++b)
        FMergeBands[size_t(b)].push_back(uint32_t(Merges.size() - 1));
    FMergeIndexed = Merges.size();
}

void TF1Sheet::RemoveMergesIn(const TF1Range& r)
{
    if (Merges.empty())
        return;
    // The areas to remove, found through the index (or by a look at every area when that is
    // fewer than the bands of the block); the index is kept up to date as they go, so that a run
    // of merges, each undoing the one before, costs in step with the areas it touches.
    EnsureMergeIndex();
    const int first = MergeBand(r.Row1), last = std::min(MergeBand(r.Row2), int(FMergeBands.size()) - 1);
    // A block below every area (a report's next rows): none to remove.
    if (first > last)
        return;
    std::vector<uint32_t> gone;
    if (size_t(std::max(0, last - first + 1)) <= Merges.size()) {
        // An area spanning several bands is taken only at its first band within the block, so no
        // index enters the list twice.
        for (int b = first; b <= last; ++b)
            for (uint32_t i : FMergeBands[size_t(b)])
                if (Merges[i].Intersects(r) && b == std::max(MergeBand(Merges[i].Row1), first))
                    gone.push_back(i);
    } else {
        for (uint32_t i = 0; i < Merges.size(); ++i)
            if (Merges[i].Intersects(r))
                gone.push_back(i);
    }
    // From the highest index down: the area moved into a freed place is never one still to go.
    std::sort(gone.begin(), gone.end(), std::greater<uint32_t>());
    auto renumber = [this](const TF1Range& m, uint32_t from, uint32_t to) {
        for (int b = MergeBand(m.Row1); b <= MergeBand(m.Row2); ++b) {
            std::vector<uint32_t>& list = FMergeBands[size_t(b)];
            const auto it = std::find(list.begin(), list.end(), from);
            if (to == uint32_t(-1))
                list.erase(it);
            else
                *it = to;
        }
    };
    // The last area fills each freed place, so the order of Merges is not kept. With five areas
    // and 3 and 1 to remove, area 4 moves to 3, then from there to 1.
    for (uint32_t i : gone) {
        // Needs the area's rows to find its bands, so it runs before the place is overwritten.
        renumber(Merges[i], i, uint32_t(-1));
        const uint32_t lastIndex = uint32_t(Merges.size() - 1);
        if (i != lastIndex) {
            renumber(Merges[lastIndex], lastIndex, i);
            Merges[i] = Merges[lastIndex];
        }
        Merges.pop_back();
    }
    if (!gone.empty())
        FMergesStamp = NewMergesStamp();
    FMergeIndexed = Merges.size();
}

void TF1Sheet::SetMerges(std::vector<TF1Range> merges)
{
    Merges = std::move(merges);
    FMergesStamp = NewMergesStamp();
    // A new list of the same length would otherwise pass for the indexed one.
    FMergeIndexed = size_t(-1);
}

// Expects row >= 1. Growing Rows may move every row, so references obtained earlier must not be
// used afterwards.
TF1RowData& TF1Sheet::RowRef(int row)
{
    // A report adds its rows one after another.
    if (int(Rows.size()) == row - 1)
        return Rows.emplace_back();
    if (int(Rows.size()) < row)
        Rows.resize(size_t(row));
    return Rows[size_t(row - 1)];
}

TF1ColData& TF1Sheet::ColRef(int col)
{
    if (int(Cols.size()) < col)
        Cols.resize(size_t(col));
    return Cols[size_t(col - 1)];
}

// The reference holds until the row gains or loses a cell or Rows grows.
TF1Cell& TF1Sheet::CellRef(int row, int col)
{
    TF1RowData& r = RowRef(row);
    auto it = F1SheetImpl::PlaceOf(r.Cells, col);
    if (it != r.Cells.end() && it->Col == col)
        return *it;
    TF1Cell c;
    c.Col = uint16_t(col);
    c.FormatId = r.FormatId;
    // The row's format wins: with row format 5 and column format 7 the new cell gets 5, and 7 only
    // if the row has 0.
    if (c.FormatId == 0) {
        const TF1ColData* cd = Col(col);
        if (cd)
            c.FormatId = cd->FormatId;
    }
    return *r.Cells.insert(it, c);
}

// The row stays even when its last cell goes; TrimRows drops it if it is trailing and default.
void TF1Sheet::RemoveCell(int row, int col)
{
    if (row < 1 || row > int(Rows.size()))
        return;
    TF1RowData& r = Rows[size_t(row - 1)];
    auto it = std::lower_bound(r.Cells.begin(), r.Cells.end(), col, F1SheetImpl::CellColLess);
    if (it != r.Cells.end() && it->Col == col)
        r.Cells.erase(it);
}

void TF1Sheet::TrimRows()
{
    // Only the tail can go, since a row's position is its number.
    while (!Rows.empty() && Rows.back().IsDefault())
        Rows.pop_back();
    while (!Cols.empty() && Cols.back().IsDefault())
        Cols.pop_back();
}
