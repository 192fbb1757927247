// Structure of the book's sheets: inserting, deleting and clearing blocks, block copies
// between books, the internal clipboard and whole-sheet copies.

#include "platform/workbook/uF1Book.h"

#include "platform/workbook/uF1BookData.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace F1Struct {

// New place of a cell under a structural change; false when the cell is deleted.
static bool MovePos(const TF1StructChange& ch, int& row, int& col)
{
    int& v = ch.Rows ? row : col;
    const int other = ch.Rows ? col : row;
    if (ch.Band2 > 0 && (other < ch.Band1 || other > ch.Band2))
        return true;
    const int limit = ch.Rows ? F1::MaxRow : F1::MaxCol;
    if (ch.Insert) {
        if (v >= ch.At)
            v += ch.Count;
        return v <= limit;
    }
    const int last = ch.At + ch.Count - 1;
    if (v < ch.At)
        return true;
    if (v <= last)
        return false;
    v -= ch.Count;
    return true;
}

static void AdjustBreaks(std::vector<int>& v, const TF1StructChange& ch)
{
    std::vector<int> out;
    for (int b : v) {
        int r = b, c = b;
        int& x = ch.Rows ? r : c;
        (void)x;
        TF1StructChange whole = ch;
        whole.Band2 = 0;
        if (MovePos(whole, r, c))
            out.push_back(ch.Rows ? r : c);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    v = out;
}

// Areas of a reference text after a change of sheet `sheet`; false when every area is gone.
static bool AdjustAreas(QString& text, const QString& sheet, const QString& defaultSheet, const TF1StructChange& ch)
{
    std::vector<TF1Area> areas;
    if (!F1Ref::ParseAreas(text, areas))
        return true; // not a reference: kept as it is
    std::vector<TF1Area> kept;
    bool changed = false;
    for (TF1Area a : areas) {
        const QString s = a.SheetName.isEmpty() ? defaultSheet : a.SheetName;
        if (s.compare(sheet, Qt::CaseInsensitive) == 0) {
            const TF1Range before = a.Range;
            if (!F1Formula::AdjustRange(a.Range, ch)) {
                changed = true;
                continue;
            }
            changed = changed || !(before == a.Range);
        }
        kept.push_back(a);
    }
    if (kept.empty())
        return false;
    if (changed)
        text = F1Ref::AreasText(kept, true);
    return true;
}

} // namespace F1Struct

void TF1BookData::ApplyStructChange(int sheet0, const TF1StructChange& ch)
{
    TF1Sheet& sh = *Sheets[size_t(sheet0)];
    // 1. Formulas of every sheet, adjusted before the cells move.
    for (size_t si = 0; si < Sheets.size(); ++si) {
        TF1Sheet& s = *Sheets[si];
        for (size_t ri = 0; ri < s.Rows.size(); ++ri)
            for (TF1Cell& c : s.Rows[ri].Cells) {
                if (!c.HasFormula())
                    continue;
                int nr = int(ri + 1), nc = c.Col;
                if (int(si) == sheet0 && !F1Struct::MovePos(ch, nr, nc))
                    continue; // the cell goes away
                if (auto np = F1Formula::Adjust(*Programs[c.FormulaId], s.Name, int(ri + 1), c.Col, nr, nc, ch))
                    c.FormulaId = InternProgram(np);
            }
    }
    // 2. Defined names and print ranges.
    for (size_t i = 0; i < Names.size();) {
        if (!F1Struct::AdjustAreas(Names[i].Definition, sh.Name, Cur().Name, ch))
            Names.erase(Names.begin() + long(i)); // its whole range was deleted
        else
            ++i;
    }
    if (!sh.PageSetup.PrintArea.isEmpty() && !F1Struct::AdjustAreas(sh.PageSetup.PrintArea, sh.Name, sh.Name, ch))
        sh.PageSetup.PrintArea.clear();
    if (!sh.PageSetup.PrintTitles.isEmpty() && !F1Struct::AdjustAreas(sh.PageSetup.PrintTitles, sh.Name, sh.Name, ch))
        sh.PageSetup.PrintTitles.clear();
    // 3. Merges, breaks, objects.
    std::vector<TF1Range> merges;
    for (TF1Range m : sh.Merges)
        if (F1Formula::AdjustRange(m, ch) && (m.Rows() > 1 || m.Cols() > 1))
            merges.push_back(m);
    sh.SetMerges(std::move(merges));
    if (ch.Band2 == 0) {
        F1Struct::AdjustBreaks(ch.Rows ? sh.RowBreaks : sh.ColBreaks, ch);
        for (TF1DrawingObject& o : sh.Objects) {
            double& a = ch.Rows ? o.Row1 : o.Col1;
            double& b = ch.Rows ? o.Row2 : o.Col2;
            const double at = ch.At - 1; // zero-based
            if (ch.Insert) {
                if (a >= at) {
                    a += ch.Count;
                    b += ch.Count;
                }
            } else if (a >= at + ch.Count) {
                a -= ch.Count;
                b -= ch.Count;
            } else if (a >= at) {
                const double h = b - a;
                a = at;
                b = at + h;
            }
        }
    }
    // 4. The cells themselves.
    if (ch.Rows && ch.Band2 == 0) {
        const size_t at = size_t(ch.At - 1);
        if (ch.Insert) {
            if (at < sh.Rows.size())
                sh.Rows.insert(sh.Rows.begin() + long(at), size_t(ch.Count), TF1RowData());
            if (sh.Rows.size() > size_t(F1::MaxRow))
                sh.Rows.resize(size_t(F1::MaxRow));
        } else if (at < sh.Rows.size()) {
            sh.Rows.erase(sh.Rows.begin() + long(at), sh.Rows.begin() + long(std::min(sh.Rows.size(), at + size_t(ch.Count))));
        }
    } else if (!ch.Rows) {
        const int r1 = ch.Band2 == 0 ? 1 : ch.Band1;
        const int r2 = ch.Band2 == 0 ? int(sh.Rows.size()) : std::min(ch.Band2, int(sh.Rows.size()));
        for (int r = r1; r <= r2; ++r) {
            auto& cells = sh.Rows[size_t(r - 1)].Cells;
            std::vector<TF1Cell> out;
            out.reserve(cells.size());
            for (TF1Cell c : cells) {
                int rr = r, cc = c.Col;
                if (F1Struct::MovePos(ch, rr, cc)) {
                    c.Col = uint16_t(cc);
                    out.push_back(c);
                }
            }
            cells.swap(out);
        }
        if (ch.Band2 == 0) {
            const size_t at = size_t(ch.At - 1);
            if (ch.Insert) {
                if (at < sh.Cols.size())
                    sh.Cols.insert(sh.Cols.begin() + long(at), size_t(ch.Count), TF1ColData());
                if (sh.Cols.size() > size_t(F1::MaxCol))
                    sh.Cols.resize(size_t(F1::MaxCol));
            } else if (at < sh.Cols.size()) {
                sh.Cols.erase(sh.Cols.begin() + long(at), sh.Cols.begin() + long(std::min(sh.Cols.size(), at + size_t(ch.Count))));
            }
        }
    } else {
        // Cells of columns Band1..Band2 move vertically.
        std::vector<std::pair<int, TF1Cell>> moving;
        for (size_t ri = size_t(std::max(ch.At - 1, 0)); ri < sh.Rows.size(); ++ri) {
            auto& cells = sh.Rows[ri].Cells;
            for (auto it = cells.begin(); it != cells.end();) {
                if (it->Col >= ch.Band1 && it->Col <= ch.Band2) {
                    moving.emplace_back(int(ri + 1), *it);
                    it = cells.erase(it);
                } else
                    ++it;
            }
        }
        for (auto& [row, cell] : moving) {
            int rr = row, cc = cell.Col;
            if (!F1Struct::MovePos(ch, rr, cc))
                continue;
            TF1Cell& dst = sh.CellRef(rr, cc);
            dst = cell;
        }
    }
    sh.TrimRows();
    Touch();
}

namespace F1Struct {
// The change that inserting or deleting the block (row1..col2) with the given kind makes.
static TF1StructChange MakeChange(const TF1Range& r, int kind, bool insert, const QString& sheetName)
{
    if (!r.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    TF1StructChange ch;
    ch.SheetName = sheetName;
    ch.Insert = insert;
    const bool rows = kind == F1::ShiftRows || kind == F1::ShiftVertical || (r.IsWholeRows() && kind != F1::ShiftCols);
    const bool band = !(kind == F1::ShiftRows || kind == F1::ShiftCols || r.IsWholeRows() || r.IsWholeCols());
    ch.Rows = (kind == F1::ShiftCols || (r.IsWholeCols() && !r.IsWholeRows())) ? false : rows;
    if (kind == F1::ShiftHorizontal && band)
        ch.Rows = false;
    ch.At = ch.Rows ? r.Row1 : r.Col1;
    ch.Count = ch.Rows ? r.Rows() : r.Cols();
    if (band) {
        ch.Band1 = ch.Rows ? r.Col1 : r.Row1;
        ch.Band2 = ch.Rows ? r.Col2 : r.Row2;
    }
    return ch;
}
} // namespace F1Struct

void TF1Book61::InsertRange(int row1, int col1, int row2, int col2, int kind)
{
    d->ApplyStructChange(d->Current, F1Struct::MakeChange(TF1Range::Make(row1, col1, row2, col2), kind, true, d->Cur().Name));
}

void TF1Book61::DeleteRange(int row1, int col1, int row2, int col2, int kind)
{
    d->ApplyStructChange(d->Current, F1Struct::MakeChange(TF1Range::Make(row1, col1, row2, col2), kind, false, d->Cur().Name));
}

void TF1Book61::ClearRange(int row1, int col1, int row2, int col2, int kind)
{
    TF1Range r = TF1Range::Make(row1, col1, row2, col2);
    if (!r.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    TF1Sheet& s = d->Cur();
    const bool values = kind != F1::ClearFormats;
    const bool formats = kind == F1::ClearAll || kind == F1::ClearFormats;
    const int last = std::min(r.Row2, int(s.Rows.size()));
    for (int row = r.Row1; row <= last; ++row) {
        TF1RowData& rd = s.Rows[size_t(row - 1)];
        std::vector<TF1Cell> out;
        out.reserve(rd.Cells.size());
        for (TF1Cell c : rd.Cells) {
            if (c.Col < r.Col1 || c.Col > r.Col2) {
                out.push_back(c);
                continue;
            }
            if (values) {
                c.Kind = F1::ValueKind::Empty;
                c.FormulaId = 0;
                c.TextId = 0;
                c.Number = 0;
                c.Error = F1::CellError::None;
            }
            if (formats)
                c.FormatId = 0;
            if (!c.IsBlank() || c.FormatId != 0)
                out.push_back(c);
        }
        rd.Cells.swap(out);
        if (formats && r.IsWholeRows())
            rd.FormatId = 0;
    }
    if (formats) {
        if (r.IsWholeCols())
            for (int c = r.Col1; c <= std::min(r.Col2, int(s.Cols.size())); ++c)
                s.Cols[size_t(c - 1)].FormatId = 0;
        s.RemoveMergesIn(r);
    }
    s.TrimRows();
    d->Touch();
}

namespace {

// Ids of the source's formulas as the destination knows them, each looked up once per copy: by
// index up to the highest id the copied block uses, hashed beyond a usual table's size.
struct TCopyIdMap {
    static constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> Dense;
    std::unordered_map<uint32_t, uint32_t> Sparse;
    bool UseDense = false;
    explicit TCopyIdMap(size_t size)
        : UseDense(size <= 65536)
    {
        if (UseDense)
            Dense.assign(size, kNone);
    }
    template <class F> uint32_t Get(uint32_t id, F&& make)
    {
        if (UseDense && id < Dense.size()) {
            uint32_t& slot = Dense[id];
            if (slot == kNone)
                slot = make(id);
            return slot;
        }
        auto it = Sparse.find(id);
        if (it != Sparse.end())
            return it->second;
        const uint32_t n = make(id);
        Sparse.emplace(id, n);
        return n;
    }
};

// Blocks of up to this many rows, at most this far down their sheet, have their rows kept as
// mapped (a section of a template; not a whole sheet copied).
constexpr int kKeptBlockRows = 64;
constexpr int kKeptRowsTop = 4096;
// Kept rows are told from the source's by their bytes.
static_assert(std::is_trivially_copyable_v<TF1Cell>);

} // namespace

// Asked on every copy from another book: put in place where it is asked.
inline TF1BookData::TCopyMaps& TF1BookData::CopyMapsFrom(const TF1BookData& src)
{
    TCopyMaps& m = FCopyMaps;
    if (m.Source != &src || m.SourceEpoch != src.Epoch || m.OwnEpoch != Epoch || m.SourceFormats != src.Formats.Generation()
        || m.OwnFormats != Formats.Generation()) {
        m.Source = &src;
        m.SourceEpoch = src.Epoch;
        m.OwnEpoch = Epoch;
        m.SourceFormats = src.Formats.Generation();
        m.OwnFormats = Formats.Generation();
        m.Formats.clear();
        m.Strings.clear();
        m.Rows.clear();
    }
    return m;
}

const std::vector<TF1Range>& TF1BookData::MergesInside(const TF1Sheet& ss, const TF1Range& sr)
{
    TCopyMergesKept& inside = FCopyMergesKept;
    if (inside.Sheet != &ss || inside.Stamp != ss.MergesStamp() || !(inside.Range == sr)) {
        inside.Inside.clear();
        ss.ForMergesIn(sr, [&](const TF1Range& m) {
            if (m.Row1 >= sr.Row1 && m.Row2 <= sr.Row2 && m.Col1 >= sr.Col1 && m.Col2 <= sr.Col2)
                inside.Inside.push_back(m);
        });
        inside.Sheet = &ss;
        inside.Stamp = ss.MergesStamp();
        inside.Range = sr;
    }
    return inside.Inside;
}

uint32_t TF1BookData::KeptFormatId(TCopyMaps& kept, const TF1BookData& src, uint32_t id)
{
    if (id == 0)
        return 0;
    if (id >= kept.Formats.size())
        kept.Formats.resize(size_t(id) + 1, UINT32_MAX);
    uint32_t& mine = kept.Formats[id];
    if (mine == UINT32_MAX)
        mine = Formats.Intern(src.Formats.Get(id));
    return mine;
}

// Put in place in CopyBlock, its only caller: a report's next row pays for one call.
[[gnu::always_inline]] inline bool TF1BookData::CopyKeptRows(TF1BookData& src, const TF1Sheet& ss, TF1Sheet& ds, const TF1Range& sr, int dRow)
{
    // Only a section's block every row of which holds the cells it held when it was last copied
    // (or none): their mapped cells are taken as they are, and nothing else is looked at.
    const int lastSrc = std::min(sr.Row2, int(ss.Rows.size()));
    if (lastSrc - sr.Row1 >= kKeptBlockRows || lastSrc > kKeptRowsTop || sr.Row2 + dRow > F1::MaxRow)
        return false;
    TCopyMaps& kept = CopyMapsFrom(src);
    for (int r = sr.Row1; r <= lastSrc; ++r) {
        const std::vector<TF1Cell>& cells = ss.Rows[size_t(r - 1)].Cells;
        if (cells.empty())
            continue;
        if (size_t(r) > kept.Rows.size())
            return false;
        const TCopyMaps::TKeptRow& row = kept.Rows[size_t(r - 1)];
        if (row.Sheet != &ss || row.Source.size() != cells.size()
            || std::memcmp(row.Source.data(), cells.data(), cells.size() * sizeof(TF1Cell)) != 0)
            return false;
    }
    // As the gathered copy does it: the rows below the sheet's cleared of merged areas, given
    // their cells and their settings (a row's format mapped in the rows' order), then the
    // block's merged areas. Every row of the block is below the sheet's: all are made at once.
    const TF1Range dst(sr.Row1 + dRow, 1, sr.Row2 + dRow, F1::MaxCol);
    ds.RemoveMergesIn(dst);
    if (size_t(dst.Row2) > ds.Rows.size()) {
        if (size_t(dst.Row2) > ds.Rows.capacity())
            ds.Rows.reserve(std::min(size_t(F1::MaxRow), std::max(size_t(dst.Row2), ds.Rows.capacity() * 2)));
        while (ds.Rows.size() < size_t(dst.Row2))
            ds.Rows.emplace_back();
    }
    // The rows made here are default: those past the template's last row stay so.
    TF1RowData* out = ds.Rows.data() + (dst.Row1 - 1);
    for (int r = sr.Row1; r <= lastSrc; ++r, ++out) {
        const TF1RowData& from = ss.Rows[size_t(r - 1)];
        if (!from.Cells.empty()) {
            const std::vector<TF1Cell>& mapped = kept.Rows[size_t(r - 1)].Mapped;
            out->Cells.assign(mapped.begin(), mapped.end());
        }
        out->Height = from.Height;
        out->Hidden = from.Hidden;
        const uint32_t id = from.FormatId;
        const bool known = id < kept.Formats.size() && kept.Formats[id] != UINT32_MAX;
        out->FormatId = id == 0 ? 0 : known ? kept.Formats[id] : KeptFormatId(kept, src, id);
    }
    // The areas found inside the block the copy before, while the template's areas stand as they were.
    const TCopyMergesKept& last = FCopyMergesKept;
    const bool sameAreas = last.Sheet == &ss && last.Stamp == ss.MergesStamp() && last.Range == sr;
    for (const TF1Range& m : sameAreas ? last.Inside : MergesInside(ss, sr))
        if (m.Row2 + dRow <= F1::MaxRow)
            ds.AddMerge(TF1Range(m.Row1 + dRow, m.Col1, m.Row2 + dRow, m.Col2));
    ds.TrimRows();
    Touch();
    return true;
}

void TF1BookData::CopyBlock(TF1BookData& src, int srcSheet0, const TF1Range& sr, int dstSheet0, int drow, int dcol,
                            bool values, bool formats, bool sizes)
{
    const TF1Sheet& ss = *src.Sheets[size_t(srcSheet0)];
    TF1Sheet& ds = *Sheets[size_t(dstSheet0)];
    // A report's next section below the sheet, its rows as they were mapped the copy before.
    if (&src != this && values && formats && sizes && sr.IsWholeRows() && !sr.IsWholeCols() && dcol == sr.Col1
        && drow > int(ds.Rows.size()) && CopyKeptRows(src, ss, ds, sr, drow - sr.Row1))
        return;
    CopyGathered(src, ss, ds, sr, drow, dcol, values, formats, sizes);
}

// Kept out of CopyBlock: the kept rows' road does not pay for this one's room.
[[gnu::noinline]] void TF1BookData::CopyGathered(TF1BookData& src, const TF1Sheet& ss, TF1Sheet& ds, const TF1Range& sr, int drow, int dcol,
                               bool values, bool formats, bool sizes)
{
    const bool same = &src == this;
    // The formulas' map is sized where the first formula is mapped (below); strings and formats
    // are mapped through the ids kept from the copies before.
    TCopyIdMap progMap(0);
    TCopyMaps* kept = same ? nullptr : &CopyMapsFrom(src);
    auto keptId = [](std::vector<uint32_t>& ids, uint32_t id, auto&& make) -> uint32_t {
        if (id >= ids.size())
            ids.resize(size_t(id) + 1, UINT32_MAX);
        if (ids[id] == UINT32_MAX)
            ids[id] = make(id);
        return ids[id];
    };
    auto mapFmt = [&](uint32_t id) -> uint32_t { return same ? id : KeptFormatId(*kept, src, id); };
    auto mapStr = [&](uint32_t id) -> uint32_t {
        if (same || id == 0)
            return id;
        return keptId(kept->Strings, id, [&](uint32_t i) { return InternString(src.Strings[i]); });
    };
    const int dRow = drow - sr.Row1, dCol = dcol - sr.Col1;
    const TF1Range dst(drow, dcol, std::min(F1::MaxRow, drow + sr.Rows() - 1), std::min(F1::MaxCol, dcol + sr.Cols() - 1));
    // Whole rows of another book put below every row this sheet holds (a report putting out its
    // next section): nothing there to clear or to keep, so the rows' cells are written straight
    // into them below. Anything else is gathered first: the source may overlap the destination.
    const bool direct = !same && values && formats && sizes && sr.IsWholeRows() && dCol == 0 && dst.Row1 > int(ds.Rows.size());
    using Item = TCopyItem;
    std::vector<Item>& items = FCopyItems;
    items.clear();
    const int lastSrc = std::min(sr.Row2, int(ss.Rows.size()));
    if (!direct) {
        size_t count = 0;
        for (int r = sr.Row1; r <= lastSrc; ++r)
            count += ss.Rows[size_t(r - 1)].Cells.size();
        items.reserve(count);
    }
    for (int r = sr.Row1; r <= lastSrc && !direct; ++r) {
        const auto& cells = ss.Rows[size_t(r - 1)].Cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), sr.Col1, [](const TF1Cell& c, int v) { return c.Col < v; });
        for (; it != cells.end() && it->Col <= sr.Col2; ++it)
            items.push_back({r, *it});
    }
    std::vector<TCopyRow>& rowInfo = FCopyRows;
    rowInfo.clear();
    if (sizes && sr.IsWholeRows())
        for (int r = sr.Row1; r <= sr.Row2 && r + dRow <= F1::MaxRow; ++r) {
            const TF1RowData* rd = ss.Row(r);
            rowInfo.push_back(rd ? TCopyRow{rd->Height, rd->Hidden, rd->FormatId} : TCopyRow{-1, false, 0});
        }
    std::vector<TF1ColData> colInfo;
    if (sizes && sr.IsWholeCols())
        for (int c = sr.Col1; c <= sr.Col2 && c + dCol <= F1::MaxCol; ++c) {
            const TF1ColData* cd = ss.Col(c);
            colInfo.push_back(cd ? *cd : TF1ColData());
        }
    // The formulas' map is sized by the block's highest formula id when the first formula is
    // mapped: a block without formulas is not looked through for them.
    bool progSized = false;
    auto mapProg = [&](uint32_t id) -> uint32_t {
        if (same || id == 0)
            return id;
        if (!progSized) {
            progSized = true;
            uint32_t progTop = 0;
            for (const Item& it : items)
                progTop = std::max(progTop, it.Cell.FormulaId);
            for (int r = sr.Row1; r <= lastSrc && direct; ++r)
                for (const TF1Cell& c : ss.Rows[size_t(r - 1)].Cells)
                    progTop = std::max(progTop, c.FormulaId);
            progMap = TCopyIdMap(size_t(progTop) + 1);
        }
        return progMap.Get(id, [&](uint32_t i) {
            const auto& prog = src.Programs[i];
            auto fit = ForeignPrograms.find(prog.get());
            const uint32_t n = fit != ForeignPrograms.end() ? fit->second.second : InternProgram(prog);
            if (fit == ForeignPrograms.end())
                ForeignPrograms.emplace(prog.get(), std::make_pair(prog, n));
            return n;
        });
    };
    std::vector<TF1Range>& merges = FCopyMerges;
    merges.clear();
    if (formats)
        for (const TF1Range& m : MergesInside(ss, sr))
            merges.emplace_back(m.Row1 + dRow, m.Col1 + dCol, m.Row2 + dRow, m.Col2 + dCol);

    // Clear the destination.
    const int lastDst = std::min(dst.Row2, int(ds.Rows.size()));
    for (int r = dst.Row1; r <= lastDst; ++r) {
        auto& cells = ds.Rows[size_t(r - 1)].Cells;
        auto b = std::lower_bound(cells.begin(), cells.end(), dst.Col1, [](const TF1Cell& c, int v) { return c.Col < v; });
        auto e = std::lower_bound(b, cells.end(), dst.Col2 + 1, [](const TF1Cell& c, int v) { return c.Col < v; });
        if (formats || !values) {
            cells.erase(b, e);
        } else {
            // Values only: keep the destination's formats.
            for (auto it = b; it != e; ++it) {
                it->Kind = F1::ValueKind::Empty;
                it->FormulaId = 0;
                it->TextId = 0;
                it->Number = 0;
                it->Error = F1::CellError::None;
            }
        }
    }
    if (formats)
        ds.RemoveMergesIn(dst);
    if (size_t(dst.Row2) > ds.Rows.capacity() && (!items.empty() || direct))
        ds.Rows.reserve(std::min(size_t(F1::MaxRow), std::max(size_t(dst.Row2), ds.Rows.capacity() * 2)));
    // Place: rows that receive cells get their room at once (no growth by doubling).
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        while (j < items.size() && items[j].Row == items[i].Row)
            ++j;
        const int r = items[i].Row + dRow;
        if (r <= F1::MaxRow) {
            TF1RowData& rd = ds.RowRef(r);
            rd.Cells.reserve(rd.Cells.size() + (j - i));
        }
        i = j;
    }
    for (const Item& it : items) {
        const int r = it.Row + dRow, c = it.Cell.Col + dCol;
        if (r > F1::MaxRow || c > F1::MaxCol)
            continue;
        TF1Cell cell = it.Cell;
        cell.Col = uint16_t(c);
        cell.Error = F1::CellError(uint8_t(cell.Error) & F1Calc::ErrMask);
        cell.FormatId = mapFmt(cell.FormatId);
        cell.TextId = mapStr(cell.TextId);
        cell.FormulaId = mapProg(cell.FormulaId);
        TF1RowData& rd = ds.RowRef(r);
        if (rd.Cells.empty() || rd.Cells.back().Col < c) {
            if (!values) {
                cell.Kind = F1::ValueKind::Empty;
                cell.FormulaId = 0;
                cell.TextId = 0;
                cell.Number = 0;
                cell.Error = F1::CellError::None;
            }
            if (!formats)
                cell.FormatId = rd.FormatId;
            rd.Cells.push_back(cell);
            continue;
        }
        TF1Cell& dc = ds.CellRef(r, c);
        if (values) {
            dc.Kind = cell.Kind;
            dc.Number = cell.Number;
            dc.TextId = cell.TextId;
            dc.FormulaId = values ? cell.FormulaId : 0;
            dc.Error = cell.Error;
        }
        if (formats)
            dc.FormatId = cell.FormatId;
    }
    // The rows below the sheet's: each source row's cells in its order (ids are mapped in the
    // order the gathered copy maps them), each row given its room once.
    // A row of a section's block (a few rows near the top of a template) is kept as mapped: the
    // next copy of the same cells takes them as they are.
    const bool keepRows = direct && lastSrc - sr.Row1 < kKeptBlockRows && lastSrc <= kKeptRowsTop;
    for (int r = sr.Row1; r <= lastSrc && r + dRow <= F1::MaxRow && direct; ++r) {
        const std::vector<TF1Cell>& cells = ss.Rows[size_t(r - 1)].Cells;
        if (cells.empty())
            continue;
        std::vector<TF1Cell>& out = ds.RowRef(r + dRow).Cells;
        TCopyMaps::TKeptRow* keptRow = nullptr;
        if (keepRows) {
            if (kept->Rows.size() < size_t(r))
                kept->Rows.resize(size_t(r));
            keptRow = &kept->Rows[size_t(r - 1)];
            if (keptRow->Sheet == &ss && keptRow->Source.size() == cells.size()
                && std::memcmp(keptRow->Source.data(), cells.data(), cells.size() * sizeof(TF1Cell)) == 0) {
                out.assign(keptRow->Mapped.begin(), keptRow->Mapped.end());
                continue;
            }
        }
        out.reserve(cells.size());
        bool formulas = false;
        for (const TF1Cell& c : cells) {
            TF1Cell& cell = out.emplace_back(c);
            cell.Error = F1::CellError(uint8_t(cell.Error) & F1Calc::ErrMask);
            cell.FormatId = mapFmt(cell.FormatId);
            cell.TextId = mapStr(cell.TextId);
            cell.FormulaId = mapProg(cell.FormulaId);
            formulas = formulas || c.FormulaId != 0;
        }
        if (keptRow) {
            keptRow->Sheet = formulas ? nullptr : &ss;
            keptRow->Source.assign(cells.begin(), cells.end());
            keptRow->Mapped.assign(out.begin(), out.end());
        }
    }
    for (size_t i = 0; i < rowInfo.size(); ++i) {
        TF1RowData& rd = ds.RowRef(sr.Row1 + int(i) + dRow);
        rd.Height = rowInfo[i].Height;
        rd.Hidden = rowInfo[i].Hidden;
        rd.FormatId = mapFmt(rowInfo[i].Format);
    }
    for (size_t i = 0; i < colInfo.size(); ++i) {
        TF1ColData& cd = ds.ColRef(sr.Col1 + int(i) + dCol);
        cd = colInfo[i];
        cd.FormatId = mapFmt(cd.FormatId);
    }
    for (const TF1Range& m : merges)
        if (m.Row2 <= F1::MaxRow && m.Col2 <= F1::MaxCol)
            ds.AddMerge(m);
    // The room of a section's cells is kept; that of a whole sheet's is given back.
    if (items.capacity() > 65536)
        std::vector<Item>().swap(items);
    if (rowInfo.capacity() > 65536)
        std::vector<TCopyRow>().swap(rowInfo);
    ds.TrimRows();
    Touch();
}

void TF1Book61::CopyRange(int drow1, int dcol1, int drow2, int dcol2, TF1Handle src, int srow1, int scol1, int srow2, int scol2)
{
    TF1Book61* sb = FromHandle(src);
    if (!sb)
        throw EF1Error(QStringLiteral("Книга-источник уже закрыта"));
    // A report's next section: whole rows, as many as the block has, given in order: one block,
    // put where the reading below puts it.
    if (scol1 == 1 && scol2 == F1::MaxCol && srow1 >= 1 && srow1 <= srow2 && srow2 <= F1::MaxRow
        && drow1 >= 1 && drow2 - drow1 == srow2 - srow1 && drow2 <= F1::MaxRow && dcol1 >= 1 && dcol1 <= dcol2 && dcol2 <= F1::MaxCol) {
        d->CopyBlock(*sb->d, sb->d->Current, TF1Range(srow1, 1, srow2, F1::MaxCol), d->Current, drow1, 1, true, true, true);
        return;
    }
    const TF1Range sr = TF1Range::Make(srow1, scol1, srow2, scol2);
    TF1Range dr = TF1Range::Make(drow1, dcol1, drow2, dcol2);
    if (!sr.IsValid() || !dr.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    // Whole rows or columns of the source go to whole rows or columns.
    if (sr.IsWholeRows())
        dr.Col1 = 1;
    if (sr.IsWholeCols())
        dr.Row1 = 1;
    const int h = sr.Rows(), w = sr.Cols();
    const int dh = dr.Rows(), dw = dr.Cols();
    const int tilesR = (dh > h && dh % h == 0) ? dh / h : 1;
    const int tilesC = (dw > w && dw % w == 0) ? dw / w : 1;
    for (int tr = 0; tr < tilesR; ++tr)
        for (int tc = 0; tc < tilesC; ++tc)
            d->CopyBlock(*sb->d, sb->d->Current, sr, d->Current, dr.Row1 + tr * h, dr.Col1 + tc * w, true, true, true);
}

void TF1Book61::MoveRange(int row1, int col1, int row2, int col2, int drow, int dcol)
{
    const TF1Range sr = TF1Range::Make(row1, col1, row2, col2);
    if (!sr.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    TF1Book61 tmp;
    tmp.d->CopyBlock(*d, d->Current, sr, 0, 1, 1, true, true, false);
    ClearRange(row1, col1, row2, col2, F1::ClearAll);
    d->CopyBlock(*tmp.d, 0, TF1Range(1, 1, sr.Rows(), sr.Cols()), d->Current, drow, dcol, true, true, false);
}

// --- clipboard --------------------------------------------------------------------------------------
namespace F1Clip {
struct State {
    std::unique_ptr<TF1Book61> Book;
    TF1Range Source;          // the copied block's shape (whole rows / columns kept)
    bool HasCells = false;
    bool Cut = false;
    TF1Handle CutBook = 0;
    int CutSheet = 0;
    TF1Range CutRange;
    std::vector<TF1DrawingObject> Objects;
    QString Text;
};
static State& Get()
{
    static State s;
    return s;
}
static TF1Book61& Book()
{
    State& s = Get();
    if (!s.Book) {
        s.Book = std::make_unique<TF1Book61>();
        s.Book->SetAutoRecalc(false);
    }
    return *s.Book;
}
} // namespace F1Clip

void TF1Book61::EditCopy()
{
    F1Clip::State& st = F1Clip::Get();
    TF1Book61& cb = F1Clip::Book();
    cb.InitializeControl();
    cb.SetAutoRecalc(false);
    const TF1Range sr = d->Cur().Selection[0];
    TF1Range target = sr;
    // Keep the block's shape: whole rows stay whole rows, whole columns whole columns.
    const int r0 = sr.IsWholeCols() ? 1 : sr.Row1;
    const int c0 = sr.IsWholeRows() ? 1 : sr.Col1;
    cb.d->CopyBlock(*d, d->Current, sr, 0, sr.Row1 - r0 + 1, sr.Col1 - c0 + 1, true, true, true);
    target = TF1Range(sr.Row1 - r0 + 1, sr.Col1 - c0 + 1, sr.Row2 - r0 + 1, sr.Col2 - c0 + 1);
    // The copied formulas keep the results they have here: their references may point
    // outside the copied block, so the clipboard could not compute them itself.
    d->EnsureCalc();
    TF1BookData& cbd = TF1BookData::Of(cb);
    TF1Sheet& cs = *cbd.Sheets[0];
    for (size_t ri = 0; ri < cs.Rows.size(); ++ri)
        for (TF1Cell& c : cs.Rows[ri].Cells) {
            if (!c.HasFormula())
                continue;
            const TF1Cell* from = d->Cur().Cell(int(ri) + r0, c.Col + c0 - 1);
            const TF1CellValue v = from ? d->ValueFor(*from) : TF1CellValue();
            c.Kind = v.Kind;
            c.Number = v.Number;
            c.Error = v.Error;
            c.TextId = v.Kind == F1::ValueKind::Text ? cbd.InternString(v.Text) : 0;
        }
    st.Source = target;
    st.HasCells = true;
    st.Cut = false;
    // Plain text: display texts, tab between columns, line feed between rows (used part only).
    QStringList lines;
    const int lastRow = std::min(sr.Row2, std::max(sr.Row1, d->Cur().LastRow()));
    const int lastCol = std::min(sr.Col2, std::max(sr.Col1, d->Cur().LastCol()));
    for (int r = sr.Row1; r <= lastRow; ++r) {
        QStringList cols;
        for (int c = sr.Col1; c <= lastCol; ++c)
            cols << d->Display(d->Cur(), r, c).Text;
        lines << cols.join(u'\t');
    }
    st.Text = lines.join(u'\n');
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QClipboard* clip = app->clipboard())
            clip->setText(st.Text);
}

void TF1Book61::EditCut()
{
    EditCopy();
    F1Clip::State& st = F1Clip::Get();
    st.Cut = true;
    st.CutBook = SS();
    st.CutSheet = Sheet();
    st.CutRange = d->Cur().Selection[0];
}

namespace F1Clip {
static void Paste(TF1BookData& d, bool values)
{
    State& st = Get();
    if (!st.HasCells)
        return;
    TF1Book61& cb = Book();
    const TF1Sheet& s = d.Cur();
    const TF1Range shape = st.Source;
    const int drow = shape.IsWholeCols() ? 1 : s.ActiveRow;
    const int dcol = shape.IsWholeRows() ? 1 : s.ActiveCol;
    if (st.Cut) {
        // The cut cells leave their place first, so that an overlapping paste keeps them.
        TF1Book61* from = TF1Book61::FromHandle(st.CutBook);
        if (from && st.CutSheet <= from->NumSheets()) {
            const int keep = from->Sheet();
            from->SetSheet(st.CutSheet);
            from->ClearRange(st.CutRange.Row1, st.CutRange.Col1, st.CutRange.Row2, st.CutRange.Col2, F1::ClearAll);
            from->SetSheet(keep);
        }
        st.Cut = false;
    }
    TF1BookData& cbd = TF1BookData::Of(cb);
    d.CopyBlock(cbd, 0, shape, d.Current, drow, dcol, true, !values, !values);
    if (values) {
        // Formulas become the values they had where they were copied, not what they would
        // compute at the destination.
        TF1Sheet& ds = d.Cur();
        const TF1Sheet& cs = *cbd.Sheets[0];
        const int lastRow = std::min(drow + shape.Rows() - 1, int(ds.Rows.size()));
        for (int r = drow; r <= lastRow; ++r)
            for (TF1Cell& c : ds.Rows[size_t(r - 1)].Cells) {
                if (c.Col < dcol || c.Col >= dcol + shape.Cols() || !c.HasFormula())
                    continue;
                c.FormulaId = 0;
                const TF1Cell* sc = cs.Cell(r - drow + int(shape.Row1), c.Col - dcol + int(shape.Col1));
                const TF1CellValue v = sc ? cbd.ValueFor(*sc) : TF1CellValue();
                c.Kind = v.Kind;
                c.Number = v.Number;
                c.Error = v.Error;
                c.TextId = v.Kind == F1::ValueKind::Text ? d.InternString(v.Text) : 0;
            }
        d.Touch();
    }
}
} // namespace F1Clip

void TF1Book61::EditPaste() { F1Clip::Paste(*d, false); }
void TF1Book61::EditPasteValues()
{
    F1Clip::Paste(*d, true);
}
bool TF1Book61::CanEditPaste() const { return F1Clip::Get().HasCells; }

void TF1Book61::ClearClipboard()
{
    F1Clip::State& st = F1Clip::Get();
    st.HasCells = false;
    st.Cut = false;
    st.Objects.clear();
    st.Text.clear();
    if (st.Book)
        st.Book->InitializeControl();
}

QString TF1Book61::ClipboardText() { return F1Clip::Get().Text; }

void TF1Book61::ObjCopySelected()
{
    F1Clip::State& st = F1Clip::Get();
    st.Objects.clear();
    for (int id : d->SelectedObjects)
        if (const TF1DrawingObject* o = ObjData(id))
            st.Objects.push_back(*o);
}

bool TF1Book61::ObjCanPaste() const { return !F1Clip::Get().Objects.empty(); }

void TF1Book61::ObjPaste()
{
    d->SelectedObjects.clear();
    for (const TF1DrawingObject& o : F1Clip::Get().Objects)
        d->SelectedObjects.push_back(AddObject(o));
}

void TF1Book61::CopySheetFrom(TF1Handle src, int srcSheet, int dstSheet)
{
    TF1Book61* sb = FromHandle(src);
    if (!sb)
        throw EF1Error(QStringLiteral("Книга-источник уже закрыта"));
    const TF1Sheet& ss = sb->d->SheetAt(srcSheet);
    TF1Sheet& ds = d->SheetAt(dstSheet);
    const QString name = ds.Name;
    ds = TF1Sheet();
    ds.Name = name;
    d->CopyBlock(*sb->d, srcSheet - 1, TF1Range(1, 1, F1::MaxRow, F1::MaxCol), dstSheet - 1, 1, 1, true, true, true);
    ds.DefaultColWidth = ss.DefaultColWidth;
    ds.DefaultRowHeight = ss.DefaultRowHeight;
    ds.RowBreaks = ss.RowBreaks;
    ds.ColBreaks = ss.ColBreaks;
    ds.PageSetup = ss.PageSetup;
    ds.ShowGridLines = ss.ShowGridLines;
    ds.ShowRowHeading = ss.ShowRowHeading;
    ds.ShowColHeading = ss.ShowColHeading;
    ds.ShowZeroValues = ss.ShowZeroValues;
    ds.ViewScale = ss.ViewScale;
    ds.HdrWidth = ss.HdrWidth;
    ds.HdrHeight = ss.HdrHeight;
    ds.FixedRow = ss.FixedRow;
    ds.FixedRows = ss.FixedRows;
    ds.FixedCol = ss.FixedCol;
    ds.FixedCols = ss.FixedCols;
    for (const TF1DrawingObject& o : ss.Objects) {
        TF1DrawingObject c = o;
        c.Id = d->NextObjId++;
        ds.Objects.push_back(c);
    }
    d->Touch();
}
