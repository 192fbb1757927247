#pragma once
// Inner state of TF1Book61 (shared by the book's units; not for callers).

#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Formula.h"
#include "platform/workbook/uF1StringPool.h"

#include <QByteArray>
#include <QFont>
#include <QHash>

#include <cmath>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// Calculation state kept in the high bits of TF1Cell::Error while recalculating.
namespace F1Calc {
constexpr uint8_t Pending = 0x80;
constexpr uint8_t Busy = 0x40;
constexpr uint8_t ErrMask = 0x3F;
inline uint8_t State(const TF1Cell& c) { return uint8_t(c.Error) & (Pending | Busy); }
inline void SetState(TF1Cell& c, uint8_t s) { c.Error = F1::CellError((uint8_t(c.Error) & ErrMask) | s); }
} // namespace F1Calc

class TF1BookData {
public:
    explicit TF1BookData(TF1Book61* q);
    ~TF1BookData();

    TF1Book61* Q;
    TF1Handle Handle = 0;

    static TF1BookData& Of(TF1Book61& b) { return *b.d; }

    std::vector<std::unique_ptr<TF1Sheet>> Sheets;
    int Current = 0; // 0-based

    TF1FormatTable Formats;
    TF1StringPool Strings;
    // By column: the id of the text a report wrote there last, whichever sheet (a guess only).
    std::vector<uint32_t> ColumnTexts;
    std::vector<std::shared_ptr<const TF1FormulaProgram>> Programs{nullptr};
    QHash<QByteArray, uint32_t> ProgramIndex;
    std::vector<TF1DefinedName> Names;
    // Programs of other books already interned here (block copies between books); the
    // shared pointer keeps the foreign program, and so its address, alive.
    std::unordered_map<const TF1FormulaProgram*, std::pair<std::shared_ptr<const TF1FormulaProgram>, uint32_t>> ForeignPrograms;

    QString TableName, Title;
    int ShowTabs = 1;
    bool ShowEditBar = false;
    int ShowHScrollBar = 1, ShowVScrollBar = 1;
    bool AllowInCellEditing = true;
    int ColWidthUnits = F1::ColWidthUnitsChars;
    bool EnableProtection = false;
    bool Modified = false;
    TF1Separators Sep;
    bool AutoRecalc = true;
    bool Dirty = false;
    bool Calculating = false;
    int NextObjId = 1;
    std::vector<int> SelectedObjects;

    mutable QHash<QString, std::shared_ptr<TF1NumberFormat>> NumFmtCache;

    // --- helpers ---
    TF1Sheet& Cur() { return *Sheets[size_t(Current)]; }
    const TF1Sheet& Cur() const { return *Sheets[size_t(Current)]; }
    TF1Sheet& SheetAt(int sheet1) const // 1-based, EF1Error when out of range
    {
        if (sheet1 < 1 || sheet1 > int(Sheets.size()))
            NoSheet(sheet1);
        return *Sheets[size_t(sheet1 - 1)];
    }
    [[noreturn]] static void NoSheet(int sheet1);
    int SheetIndex0(const QString& name) const;

    uint32_t InternString(const QString& s) { return Strings.Intern(s); }
    uint32_t InternString(QString&& s) { return Strings.Intern(std::move(s)); }
    uint32_t InternString(QStringView s) { return Strings.Intern(s); }
    uint32_t InternProgram(const std::shared_ptr<const TF1FormulaProgram>& p);
    const TF1NumberFormat& NumFmt(const QString& f) const;

    // A change: modified, dirty, and the Changed signal where something listens (inline, always:
    // every cell a report fills makes one).
    [[gnu::always_inline]] void Touch()
    {
        Modified = true;
        Dirty = true;
        if (Q->FChangedListeners.load(std::memory_order_relaxed) > 0)
            emit Q->Changed();
    }
    void EnsureCalc() const;      // recalculates when automatic and dirty
    void RecalcAll();
    TF1EvalValue EvalCell(int sheet0, int row, TF1Cell& cell, int depth);
    TF1EvalValue ValueOf(int sheet0, int row, int col, int depth);

    // Cell writing.
    void SetNumber(TF1Sheet& s, int row, int col, double v);
    void SetText(TF1Sheet& s, int row, int col, const QString& t);
    // The value alone put into a cell found already (no Touch); a number that is not finite is
    // the #NUM! error.
    void WriteNumber(TF1Cell& c, double v)
    {
        c.FormulaId = 0;
        c.TextId = 0;
        c.Error = F1::CellError::None;
        if (std::isfinite(v)) {
            c.Kind = F1::ValueKind::Number;
            c.Number = v;
        } else {
            c.Kind = F1::ValueKind::Error;
            c.Number = 0;
            c.Error = F1::CellError::Num;
        }
    }
    void WriteText(TF1Cell& c, const QString& t) { WriteTextId(c, InternString(t)); }
    // (a text read where another keeps it, copied only when the book has no such text yet)
    void WriteText(TF1Cell& c, QStringView t) { WriteTextId(c, InternString(t)); }
    void WriteTextId(TF1Cell& c, uint32_t textId)
    {
        c.FormulaId = 0;
        c.Number = 0;
        c.Error = F1::CellError::None;
        c.Kind = F1::ValueKind::Text;
        c.TextId = textId;
    }
    // A report's text written down column col (a cell of a row after the row above it): the
    // pool looks first at the text that followed the column's last text before.
    template <class Text> void WriteColumnText(TF1Cell& c, int col, const Text& t)
    {
        if (size_t(col) >= ColumnTexts.size())
            ColumnTexts.resize(size_t(col) + 1, 0);
        WriteTextId(c, Strings.InternAfter(t, ColumnTexts[size_t(col)]));
    }
    void SetFormula(TF1Sheet& s, int row, int col, const QString& f);
    void SetEntry(TF1Sheet& s, int row, int col, const QString& e);
    void ClearContent(TF1Sheet& s, int row, int col);
    QString EntryText(const TF1Sheet& s, int row, int col) const;
    TF1FormattedText Display(const TF1Sheet& s, int row, int col) const;
    TF1CellValue ValueFor(const TF1Cell& c) const;
    uint32_t EffectiveFormatId(const TF1Sheet& s, int row, int col) const;
    void SetCellFormatId(TF1Sheet& s, int row, int col, uint32_t id);
    // Changes the format of one cell through f (a TF1Format edit).
    // The id of format `from` with the date format a typed date (with its time) takes. The last
    // answer of each kind is kept while the table's ids keep their meaning: a report enters a
    // date into many cells of one format.
    uint32_t DateFormatOf(uint32_t from, bool time);
    struct TDateFormat {
        bool Known = false;
        uint32_t From = 0, To = 0, Generation = 0;
    };
    TDateFormat DateFormats[2];
    template <class F> void EditFormat(TF1Sheet& s, int row, int col, F&& f)
    {
        TF1Format fmt = Formats.Get(EffectiveFormatId(s, row, col));
        f(fmt);
        SetCellFormatId(s, row, col, Formats.Intern(fmt));
    }
    // The block bounded to the used part of the sheet where it spans whole rows or columns.
    static TF1Range UsedPart(const TF1Sheet& s, const TF1Range& r);
    void ApplyToSelection(const std::function<void(TF1Sheet&, int, int)>& f);
    // Changes the format of every selected cell; whole rows and whole columns also get it as
    // their row or column format, so that their empty cells show it. f receives the format,
    // the cell (0 for a row or column format) and the area. sameEverywhere: f changes a format
    // alike wherever its cell is, so neighbouring cells of one format take one result.
    void FormatSelection(const std::function<void(TF1Format&, int row, int col, const TF1Range& area)>& f,
                         bool sameEverywhere = false);
    void ExtendToMerges(const TF1Sheet& s, TF1Range& r) const;

    // Structure (uF1BookStructure.cpp).
    void ApplyStructChange(int sheet0, const TF1StructChange& ch);
    void CopyBlock(TF1BookData& src, int srcSheet0, const TF1Range& sr, int dstSheet0, int drow, int dcol,
                   bool values, bool formats, bool sizes);

    // Sizes (uF1Measure.cpp).
    int ColTwips(const TF1Sheet& s, int col) const;
    int RowTwips(const TF1Sheet& s, int row) const;
    int DefaultRowTwips() const;
    int DefaultColTwips(const TF1Sheet& s) const;
    double CharUnitTwips() const;
    int MeasureRow(const TF1Sheet& s, int row) const;
    // The height MeasureRow gives a row of s that holds one cell, of format id, showing text, in
    // a column width twips wide.
    int LoneCellRowTwips(const TF1Sheet& s, uint32_t id, int width, const QString& text) const;
    int TextWidthTwips(const TF1Format& f, const QString& text) const;
    // The width of a cell's displayed text in its own format and font.
    int CellTextWidth(const TF1Sheet& s, int row, int col, const TF1Cell& cell) const;

    void Reset();

    // Set anew by every reset, unique in the process: tells this book's tables from those of
    // another book that later lives at the same address.
    uint64_t Epoch = 0;

private:
    // A block copy's gathered cells: kept from one copy to the next, so that a report putting
    // out the same section row after row reuses the room.
    struct TCopyItem {
        int Row;
        TF1Cell Cell;
    };
    std::vector<TCopyItem> FCopyItems;
    // The same for the copied rows' settings and the merged areas inside the block.
    struct TCopyRow {
        int Height;
        bool Hidden;
        uint32_t Format;
    };
    std::vector<TCopyRow> FCopyRows;
    std::vector<TF1Range> FCopyMerges;
    // The merged areas inside the block last copied from a sheet (as they lie there), kept while
    // that sheet's areas stay as they were: a report copies the same template rows over and over.
    struct TCopyMergesKept {
        const TF1Sheet* Sheet = nullptr;
        uint64_t Stamp = 0;
        TF1Range Range;
        std::vector<TF1Range> Inside;
    };
    TCopyMergesKept FCopyMergesKept;
    // The ids of the last source book's strings and formats as this book knows them (none
    // known: UINT32_MAX), kept while neither book is reset and neither format table changes the
    // meaning of an id; strings and formats are only ever added.
    struct TCopyMaps {
        const TF1BookData* Source = nullptr;
        uint64_t SourceEpoch = 0, OwnEpoch = 0;
        uint32_t SourceFormats = 0, OwnFormats = 0;
        std::vector<uint32_t> Formats, Strings;
        // A source row's cells as they stood when last copied below the sheet, and as they were
        // put there (ids mapped), by the row's number: a report puts out the same template rows
        // over and over. The mapped cells are those the row gives again while its cells are
        // those kept (compared whole) and the maps above hold; rows with formulas are not kept
        // (a formula's program is looked up anew each copy).
        struct TKeptRow {
            const TF1Sheet* Sheet = nullptr;
            std::vector<TF1Cell> Source, Mapped;
        };
        std::vector<TKeptRow> Rows;
    };
    TCopyMaps FCopyMaps;
    TCopyMaps& CopyMapsFrom(const TF1BookData& src);
    // A format id of book src as this book's, through the maps kept of it (0 stays 0).
    uint32_t KeptFormatId(TCopyMaps& kept, const TF1BookData& src, uint32_t id);
    // The merged areas inside block sr of sheet ss (FCopyMergesKept, found again where it is stale).
    const std::vector<TF1Range>& MergesInside(const TF1Sheet& ss, const TF1Range& sr);
    // CopyBlock's whole rows of another book put below every row of sheet ds, where they are rows
    // of a section's block (sr, dRow rows down) each kept as mapped since it was last copied:
    // done here without gathering anything (false: not such a block, nothing done).
    bool CopyKeptRows(TF1BookData& src, const TF1Sheet& ss, TF1Sheet& ds, const TF1Range& sr, int dRow);
    // CopyBlock's every other copy: the block's cells gathered, then put.
    void CopyGathered(TF1BookData& src, const TF1Sheet& ss, TF1Sheet& ds, const TF1Range& sr, int drow, int dcol,
                      bool values, bool formats, bool sizes);

    // Widths already measured with the font engine, per font: a report measures the same texts
    // (and, in a font whose ten digits are equally wide, the same shapes of numbers) row after row.
    // Heights of wrapped texts likewise, by the width they wrap in and the text's shape (digits
    // of one width wrap alike), and the font's line spacing.
    struct TTextWidths {
        TF1Font Font;
        // The font the engine measures with, kept: while it holds its engine the font cache does
        // not drop it (a font's engine is loaded afresh, at the cost of a few hundred texts'
        // measures, once the cache has dropped it).
        QFont Engine;
        bool DigitsOfOneWidth = false;
        double LineSpacing = 0;
        QHash<QString, int> Widths;
        QHash<int, QHash<QString, double>> WrappedHeights;
        int WrappedCount = 0;   // heights kept, over every width
        // The text with its digits 1-9 written as 0 where all ten digits advance alike: the text
        // itself, or the shape written into ShapeBuffer (good until the next call; a shape kept
        // as a key shares the buffer, which is then written anew).
        const QString& Shape(const QString& text) const;
        mutable QString ShapeBuffer;
    };
    // The fonts of this book. A font's measurements are kept once per thread, for every book the
    // thread measures with it: a report or a print makes a new book each time.
    mutable std::vector<std::shared_ptr<TTextWidths>> FTextWidths;
    mutable const void* FTextWidthsThread = nullptr;
    TTextWidths& TextWidthsOf(const TF1Font& font) const;
    static std::shared_ptr<TTextWidths> ThreadTextWidths(const TF1Font& font);
    // What a cell of a format asks of a row of automatic height (RowNeedOf): nothing beyond the
    // sheet's default, its font's line (the twips, padding included), or its wrapped text's
    // lines. Kept per format id for a generation of the format table.
    static constexpr int kNoRowNeed = -1, kWrappedRowNeed = -2;
    int RowNeedOf(uint32_t id) const;
    // The twips a wrapped text (as shown) asks of its row, in a column width twips wide.
    int WrappedRowTwips(const TF1Format& f, int width, const QString& text) const;
    mutable std::vector<int> FRowNeeds;
    mutable uint32_t FRowNeedsGeneration = 0;
    mutable bool FRowNeedsByFonts = false;
    // The height of a text wrapped within a width, in a font the font engine measures.
    double WrappedTextHeight(const TF1Font& font, int width, const QString& text) const;
    // Widths of constant numbers as displayed (a hidden zero aside), by format id and value: a report's column
    // shows the same values row after row, and fitting it then formats none of them again. A
    // cache of a fixed number of places, each given by the value and the format; a number measured
    // later that falls on a taken place takes it over. A place holds for the stamp it was filled
    // under: one generation of the format table and one pair of separators.
    struct TNumberWidth {
        uint64_t Bits = 0;
        uint32_t Format = 0;
        uint32_t Stamp = 0;  // 0: never filled
        int Width = 0;
    };
    struct TNumberWidths {
        static constexpr int kPlaceBits = 16;
        uint32_t Stamp = 0;
        uint32_t Generation = 0;
        TF1Separators Sep;
        std::vector<TNumberWidth> Places;   // taken up by the first number no shape tells
        // Per format id: its number format where a number's shape tells its width (the shape's
        // digits are all as wide in the format's font), else null; Known says it was looked at.
        // Its widths by shape (TF1NumberFormat::NumberShape; -1 not measured yet): a column of
        // amounts in one format has a handful of shapes, however many values it shows.
        // Per column (index col - 1), the numbers of the format farthest from zero on either
        // side that a column was fitted to, with their widths (-1: none yet): in such a format a
        // number between zero and one of them shows no more digits, so it is no wider.
        struct TWidest {
            double Pos = 0, Neg = 0;
            int PosWidth = -1, NegWidth = -1;
        };
        // ZeroWidth: the width of the format's zero (-1 not measured yet), shown alike in every
        // column.
        struct TShapeFormat {
            bool Known = false;
            const TF1NumberFormat* Format = nullptr;
            std::vector<int> Widths;
            std::vector<TWidest> Columns;
            int ZeroWidth = -1;
        };
        std::vector<TShapeFormat> ShapeFormats;
    };
    mutable TNumberWidths FNumberWidths;
    // The shape facts of a constant number cell's format for the current stamp (null for other cells
    // and for formats whose numbers' shapes do not tell their widths).
    TNumberWidths::TShapeFormat* ShapeFormatOf(const TF1Sheet& s, const TF1Cell& cell) const;

public:
    // Whether fitting column col to a constant number cell leaves the column as it is: its
    // width is set, and at least that of a number of the same format and side, as far from zero
    // or farther, that a column was fitted to, or of the format's zero for a zero.
    // NoteFittedNumber records a number fitted. byShape is ShapeFormatOf(s, cell).
    // Inline: a filled column asks it of every number written into it.
    bool NumberFitsCol(const TF1Sheet& s, int col, const TF1Cell& cell, const TNumberWidths::TShapeFormat* byShape) const
    {
        if (!byShape || cell.Kind != F1::ValueKind::Number || cell.HasFormula())
            return false;
        const TF1ColData* c = s.Col(col);
        if (!c || c->Width < 0 || c->Width > 255 * 256 * 20)
            return false;
        if (cell.Number == 0)
            return !std::signbit(cell.Number) && byShape->ZeroWidth >= 0 && c->Width >= byShape->ZeroWidth;
        if (col < 1 || col > int(byShape->Columns.size()))
            return false;
        const TNumberWidths::TWidest& w = byShape->Columns[size_t(col - 1)];
        if (cell.Number > 0)
            return w.PosWidth >= 0 && cell.Number <= w.Pos && c->Width >= w.PosWidth;
        return w.NegWidth >= 0 && cell.Number >= w.Neg && c->Width >= w.NegWidth;
    }
    void NoteFittedNumber(int col, const TF1Cell& cell, int width, TNumberWidths::TShapeFormat* byShape) const;
    // CellTextWidth with the cell's ShapeFormatOf at hand.
    int CellTextWidthOf(const TF1Sheet& s, int row, int col, const TF1Cell& cell, TNumberWidths::TShapeFormat* byShape) const;
    // Widens column col to a constant cell of it (not blank, merged across no columns) and never
    // narrows it: TF1Book61::WidenColToCell past its checks. A number the column's kept fit
    // decides (a filled column's usual case) is decided here, inline in the caller, in a few steps.
    void WidenColTo(TF1Sheet& s, int row, int col, const TF1Cell& cell) const
    {
        if (!KeptFitHolds(s, col, cell))
            WidenColToUnfitted(s, row, col, cell);
    }

private:
    // By column (index col - 1): the numbers of one format found to fit the column last, under the
    // format table's generation and the separators then, at the column's width then. A number
    // other than zero of that format, on the side of zero and no farther from it than the widest
    // the column was found wide enough for (Pos, Neg; 0 where none), fits while the table, the
    // separators and the column's width stay: under them a number's text is as wide as it was
    // measured, and the widest numbers only grow farther from zero. So does the format's zero
    // (not a negative zero) where Zero says the column was wide enough for it, on a sheet that
    // shows zeros. A column with no fit kept has Pos and Neg 0 and Zero false, which no number
    // passes.
    struct TColumnFit {
        uint64_t Key = 0;     // FitKey() when noted
        uint32_t FormatId = 0;
        int Width = -1;
        double Pos = 0, Neg = 0;
        bool Zero = false;
    };
    mutable std::array<TColumnFit, size_t(F1::MaxCol)> FColumnFits{};
    // The format table's generation and the separators in one word: a kept fit holds while it is
    // the same.
    uint64_t FitKey() const
    {
        return uint64_t(Formats.Generation()) << 32 | uint64_t(Sep.Decimal.unicode()) << 16 | Sep.Thousands.unicode();
    }
    bool KeptFitHolds(const TF1Sheet& s, int col, const TF1Cell& cell) const
    {
        return cell.Kind == F1::ValueKind::Number && cell.FormulaId == 0 && ConstantNumberFits(s, col, cell.FormatId, cell.Number);
    }

public:
    // Whether a constant number v of format id fits column col of sheet s by the fit kept for it. A
    // value that is not finite fits no column.
    bool ConstantNumberFits(const TF1Sheet& s, int col, uint32_t id, double v) const
    {
        const size_t at = size_t(col) - 1;   // (a column below 1 is past every end)
        if (at >= FColumnFits.size())
            return false;
        const TColumnFit& fit = FColumnFits[at];
        if (fit.FormatId != id || fit.Key != FitKey())
            return false;
        // (the columns' settings checked against the vector's length in bytes: no division)
        const TF1ColData* cols = s.Cols.data();
        if (at * sizeof(TF1ColData) >= size_t(reinterpret_cast<const char*>(cols + s.Cols.size()) - reinterpret_cast<const char*>(cols))
            || cols[at].Width != fit.Width)
            return false;
        if (v > 0)
            return v <= fit.Pos;
        if (v < 0)
            return v >= fit.Neg;
        return v == 0 && fit.Zero && !std::signbit(v) && s.ShowZeroValues;
    }
    // WidenColTo where the column's kept fit does not decide: the shape facts known under the
    // current stamp tried, else the cell measured.
    void WidenColToUnfitted(TF1Sheet& s, int row, int col, const TF1Cell& cell) const;

private:
    // A number found to fit column col by NumberFitsCol (byShape its shape facts) kept for the
    // column's next numbers.
    void NoteColumnFit(const TF1Sheet& s, int col, const TF1Cell& cell, const TNumberWidths::TShapeFormat& byShape) const
    {
        const size_t at = size_t(col) - 1;
        if (at >= FColumnFits.size() || at >= s.Cols.size() || at >= byShape.Columns.size())
            return;
        const int width = s.Cols[at].Width;
        const TNumberWidths::TWidest& w = byShape.Columns[at];
        TColumnFit& fit = FColumnFits[at];
        fit.Key = FitKey();
        fit.FormatId = cell.FormatId;
        fit.Width = width;
        fit.Pos = w.PosWidth >= 0 && width >= w.PosWidth ? w.Pos : 0;
        fit.Neg = w.NegWidth >= 0 && width >= w.NegWidth ? w.Neg : 0;
        fit.Zero = byShape.ZeroWidth >= 0 && width >= byShape.ZeroWidth;
    }
    // The shape facts of a constant number cell's format as ShapeFormatOf gives them, where they
    // were looked up under the current stamp already (looked set); null otherwise.
    TNumberWidths::TShapeFormat* KnownShapeFormatOf(const TF1Sheet& s, const TF1Cell& cell, bool& looked) const
    {
        if (cell.Kind != F1::ValueKind::Number || cell.HasFormula() || (cell.Number == 0 && !s.ShowZeroValues)) {
            looked = true;
            return nullptr;
        }
        TNumberWidths& memo = FNumberWidths;
        if (memo.Stamp == 0 || memo.Generation != Formats.Generation() || !(memo.Sep == Sep)
            || cell.FormatId >= memo.ShapeFormats.size() || !memo.ShapeFormats[cell.FormatId].Known)
            return nullptr;
        looked = true;
        TNumberWidths::TShapeFormat& known = memo.ShapeFormats[cell.FormatId];
        return known.Format ? &known : nullptr;
    }
    // WidenColTo past the known fit: the shape facts looked up where they were not, the cell
    // measured and the column widened.
    void WidenColToMeasured(TF1Sheet& s, int row, int col, const TF1Cell& cell, bool looked,
                            TNumberWidths::TShapeFormat* byShape) const;

public:

private:
    // The height of a row of the default font, for the format table's generation it was taken in
    // (and whether the font engine measured it).
    mutable int FDefaultRowTwips = -1;
    mutable uint32_t FDefaultRowGeneration = 0;
    mutable bool FDefaultRowByFonts = false;
};

// The evaluation context over a book.
class TF1BookEval : public TF1EvalContext {
public:
    TF1BookEval(TF1BookData& d, int depth) : D(d), Depth(depth) {}
    TF1EvalValue CellValue(int sheet, int row, int col) override;
    void ForEachValue(int sheet, const TF1Range& r, const std::function<void(const TF1EvalValue&)>& f) override;
    int SheetIndex(const QString& name) const override;
    bool ResolveName(const QString& name, int& sheet, TF1Range& r) const override;

private:
    TF1BookData& D;
    int Depth;
};
