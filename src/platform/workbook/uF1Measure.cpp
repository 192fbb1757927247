// Sizes of rows and columns: twips, column width units, automatic row heights for the
// fonts and wrapped texts of a row, automatic column widths and hit testing.
//
// Text is measured with the font metrics of the GUI when a QGuiApplication exists (the
// pinned Liberation/DejaVu fonts make the result the same on every machine); without one
// a fixed approximation is used. A font is measured at a pixel size equal to its size in
// twips, so that the metrics come out in twips directly.

#include "platform/workbook/uF1Book.h"

#include "platform/workbook/uF1BookData.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <bit>
#include <cmath>

namespace F1Measure {
constexpr int RowPadding = 25;     // twips above and below the text of a row
constexpr int CellPadding = 45;    // twips left and right of a cell's text, both sides together
// The measured texts kept per font (widths, and heights of wrapped texts): kept for the life of
// the thread, for every book.
constexpr int KeptTexts = 32768;

static bool HaveGui()
{
    // Asked for every cell measured: the answer is kept for the application it was given for.
    thread_local const QCoreApplication* asked = nullptr;
    thread_local bool gui = false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != asked || !app) {
        asked = app;
        gui = qobject_cast<const QGuiApplication*>(app) != nullptr;
    }
    return gui;
}

static QFont MakeFont(const TF1Font& f)
{
    QFont font(f.Name);
    font.setPixelSize(std::max(1, f.Size20));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.Strikeout);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Width of the digit "0" relative to the font size, for the metric-compatible families.
static double DigitEm(const QString& family)
{
    const QString f = family.toLower();
    if (f.contains(u"courier") || f.contains(u"mono"))
        return 0.6;
    if (f.contains(u"times") || f.contains(u"serif"))
        return 0.5;
    return 1139.0 / 2048.0; // Arial / Liberation Sans / Helvetica
}

static double LineHeight(const TF1Font& f)
{
    if (HaveGui())
        return QFontMetricsF(MakeFont(f)).lineSpacing();
    return f.Size20 * 1.15;
}
} // namespace F1Measure

double TF1BookData::CharUnitTwips() const
{
    const TF1Font& f = Formats.Get(0).Font;
    return f.Size20 * F1Measure::DigitEm(f.Name) / 256.0;
}

int TF1BookData::DefaultRowTwips() const
{
    // Asked for every row of automatic height: measured once per default font.
    const bool byFonts = F1Measure::HaveGui();
    if (FDefaultRowTwips < 0 || FDefaultRowGeneration != Formats.Generation() || FDefaultRowByFonts != byFonts) {
        const TF1Font& font = Formats.Get(0).Font;
        FDefaultRowTwips = int(std::ceil(byFonts ? TextWidthsOf(font).LineSpacing : F1Measure::LineHeight(font))) + F1Measure::RowPadding;
        FDefaultRowGeneration = Formats.Generation();
        FDefaultRowByFonts = byFonts;
    }
    return FDefaultRowTwips;
}

int TF1BookData::DefaultColTwips(const TF1Sheet& s) const
{
    if (s.DefaultColWidth >= 0)
        return s.DefaultColWidth;
    return int(std::lround(F1::DefaultColWidthChars * CharUnitTwips()));
}

int TF1BookData::ColTwips(const TF1Sheet& s, int col) const
{
    const TF1ColData* c = s.Col(col);
    return c && c->Width >= 0 ? c->Width : DefaultColTwips(s);
}

int TF1BookData::RowTwips(const TF1Sheet& s, int row) const
{
    const TF1RowData* r = s.Row(row);
    if (r && r->Height >= 0)
        return r->Height;
    return MeasureRow(s, row);
}

namespace F1Measure {
// Fonts measured alike: the font engine sees only these settings.
static bool SameMeasure(const TF1Font& a, const TF1Font& b)
{
    return a.Size20 == b.Size20 && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline
        && a.Strikeout == b.Strikeout && a.Name == b.Name;
}
} // namespace F1Measure

std::shared_ptr<TF1BookData::TTextWidths> TF1BookData::ThreadTextWidths(const TF1Font& font)
{
    // The measurements hold for the application whose fonts made them.
    struct TThreadFonts {
        const QCoreApplication* App = nullptr;
        std::vector<std::shared_ptr<TTextWidths>> Fonts;
    };
    static thread_local TThreadFonts fonts;
    if (fonts.App != QCoreApplication::instance() || fonts.Fonts.size() >= 64) {
        // Books keep the fonts they hold; the thread starts over.
        fonts.Fonts.clear();
        const bool newApp = fonts.App != QCoreApplication::instance();
        fonts.App = QCoreApplication::instance();
        // The kept fonts let go of their engines while the application that made them still
        // lives (the application's thread forgets its own when the application ends).
        if (newApp && fonts.App)
            qAddPostRoutine([] {
                fonts.Fonts.clear();
                fonts.App = nullptr;
            });
    }
    for (const std::shared_ptr<TTextWidths>& w : fonts.Fonts)
        if (F1Measure::SameMeasure(w->Font, font))
            return w;
    auto w = std::make_shared<TTextWidths>();
    w->Font = font;
    w->Engine = F1Measure::MakeFont(font);
    // Kerning is off: a text's advance is the sum of its glyphs' advances, so where the ten
    // digits advance alike every number of one shape (its digits changed) is as wide.
    const QFontMetricsF metrics(w->Engine);
    const qreal zero = metrics.horizontalAdvance(QStringLiteral("0"));
    w->DigitsOfOneWidth = true;
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        w->DigitsOfOneWidth = w->DigitsOfOneWidth && metrics.horizontalAdvance(QString(QChar(digit))) == zero;
    w->LineSpacing = metrics.lineSpacing();
    fonts.Fonts.push_back(w);
    return w;
}

TF1BookData::TTextWidths& TF1BookData::TextWidthsOf(const TF1Font& font) const
{
    // A book measured on another thread takes that thread's measurements (never shared between threads).
    thread_local const char threadMark = 0;
    if (FTextWidthsThread != &threadMark) {
        FTextWidths.clear();
        FTextWidthsThread = &threadMark;
    }
    for (const std::shared_ptr<TTextWidths>& w : FTextWidths)
        if (F1Measure::SameMeasure(w->Font, font))
            return *w;
    return *FTextWidths.emplace_back(ThreadTextWidths(font));
}

const QString& TF1BookData::TTextWidths::Shape(const QString& text) const
{
    // A text without such digits is its own shape (and is not copied); another is written into
    // the buffer, which keeps its room from one text to the next.
    const auto digit = [](char16_t ch) { return ch >= u'1' && ch <= u'9'; };
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    const char16_t* first = DigitsOfOneWidth ? std::find_if(from, from + n, digit) : from + n;
    if (first == from + n)
        return text;
    ShapeBuffer.resize(n);
    char16_t* to = reinterpret_cast<char16_t*>(ShapeBuffer.data());
    const qsizetype kept = first - from;
    std::copy(from, first, to);
    for (qsizetype i = kept; i < n; ++i)
        to[i] = digit(from[i]) ? u'0' : from[i];
    return ShapeBuffer;
}

double TF1BookData::WrappedTextHeight(const TF1Font& font, int width, const QString& text) const
{
    TTextWidths& widths = TextWidthsOf(font);
    const QString& shape = widths.Shape(text);
    if (const auto place = widths.WrappedHeights.constFind(width); place != widths.WrappedHeights.constEnd())
        if (const auto known = place->constFind(shape); known != place->constEnd())
            return *known;
    const double height =
        QFontMetricsF(widths.Engine).boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text).height();
    // Bounded as the widths are, over every width the texts wrap in.
    if (++widths.WrappedCount > F1Measure::KeptTexts) {
        widths.WrappedHeights.clear();
        widths.WrappedCount = 1;
    }
    widths.WrappedHeights[width].insert(shape, height);
    return height;
}

int TF1BookData::TextWidthTwips(const TF1Format& f, const QString& text) const
{
    if (!F1Measure::HaveGui())
        return int(std::ceil(text.size() * f.Font.Size20 * F1Measure::DigitEm(f.Font.Name))) + F1Measure::CellPadding;
    TTextWidths& widths = TextWidthsOf(f.Font);
    const QString& shape = widths.Shape(text);
    const auto known = widths.Widths.constFind(shape);
    if (known != widths.Widths.constEnd())
        return *known;
    const int width = int(std::ceil(QFontMetricsF(widths.Engine).horizontalAdvance(text))) + F1Measure::CellPadding;
    // Bounded: a sheet of texts that never repeat starts over rather than growing without end.
    if (widths.Widths.size() >= F1Measure::KeptTexts)
        widths.Widths.clear();
    widths.Widths.insert(shape, width);
    return width;
}

TF1BookData::TNumberWidths::TShapeFormat* TF1BookData::ShapeFormatOf(const TF1Sheet& s, const TF1Cell& cell) const
{
    if (cell.Kind != F1::ValueKind::Number || (cell.Number == 0 && !s.ShowZeroValues) || cell.HasFormula())
        return nullptr;
    TNumberWidths& memo = FNumberWidths;
    if (memo.Stamp == 0 || memo.Generation != Formats.Generation() || !(memo.Sep == Sep)) {
        memo.Generation = Formats.Generation();
        memo.Sep = Sep;
        memo.ShapeFormats.clear();
        if (++memo.Stamp == 0) {
            // The stamps went round: every place is forgotten.
            std::fill(memo.Places.begin(), memo.Places.end(), TNumberWidth());
            std::fill(FColumnFits.begin(), FColumnFits.end(), TColumnFit());
            memo.Stamp = 1;
        }
    }
    // A number whose format fixes the look of its text is as wide as every other of its shape.
    if (cell.FormatId >= memo.ShapeFormats.size())
        memo.ShapeFormats.resize(size_t(cell.FormatId) + 1);
    TNumberWidths::TShapeFormat& byShape = memo.ShapeFormats[cell.FormatId];
    if (!byShape.Known) {
        byShape.Known = true;
        const TF1Format& f = Formats.Get(cell.FormatId);
        const TF1NumberFormat& nf = NumFmt(f.NumberFormat);
        if (!nf.IsText() && (!F1Measure::HaveGui() || TextWidthsOf(f.Font).DigitsOfOneWidth))
            byShape.Format = &nf;
    }
    return byShape.Format ? &byShape : nullptr;
}

int TF1BookData::CellTextWidth(const TF1Sheet& s, int row, int col, const TF1Cell& cell) const
{
    // A zero the sheet hides and a formula's value that may wait for a recalculation are
    // displayed afresh, as is every text.
    if (cell.Kind != F1::ValueKind::Number || (cell.Number == 0 && !s.ShowZeroValues) || cell.HasFormula())
        return TextWidthTwips(Formats.Get(cell.FormatId), Display(s, row, col).Text);
    return CellTextWidthOf(s, row, col, cell, ShapeFormatOf(s, cell));
}

int TF1BookData::CellTextWidthOf(const TF1Sheet& s, int row, int col, const TF1Cell& cell,
                                 TNumberWidths::TShapeFormat* byShape) const
{
    if (cell.Kind != F1::ValueKind::Number || (cell.Number == 0 && !s.ShowZeroValues) || cell.HasFormula())
        return TextWidthTwips(Formats.Get(cell.FormatId), Display(s, row, col).Text);
    if (byShape)
        if (const uint32_t shape = byShape->Format->NumberShape(cell.Number)) {
            if (shape >= byShape->Widths.size())
                byShape->Widths.resize(size_t(shape) + 1, -1);
            int& width = byShape->Widths[shape];
            if (width < 0)
                width = TextWidthTwips(Formats.Get(cell.FormatId), Display(s, row, col).Text);
            return width;
        }
    TNumberWidths& memo = FNumberWidths;
    if (memo.Places.empty())
        memo.Places.resize(size_t(1) << TNumberWidths::kPlaceBits);
    const uint64_t bits = std::bit_cast<uint64_t>(cell.Number);
    const uint64_t hash = (bits ^ (uint64_t(cell.FormatId) * 0x9E3779B97F4A7C15ull)) * 0xff51afd7ed558ccdull;
    TNumberWidth& place = memo.Places[size_t(hash >> (64 - TNumberWidths::kPlaceBits))];
    if (place.Stamp == memo.Stamp && place.Bits == bits && place.Format == cell.FormatId)
        return place.Width;
    const int width = TextWidthTwips(Formats.Get(cell.FormatId), Display(s, row, col).Text);
    place = {bits, cell.FormatId, memo.Stamp, width};
    return width;
}

// In a format whose numbers' shapes tell their widths (digits of one width, the integer digits
// the rounded value has, a sign where the rounded value is not zero), a number nearer zero than
// another on the same side shows no more characters: it is no wider. Zero has a section of its
// own in some formats: the format's zero is measured once and is as wide in every column.
void TF1BookData::NoteFittedNumber(int col, const TF1Cell& cell, int width, TNumberWidths::TShapeFormat* byShape) const
{
    if (!byShape || cell.Kind != F1::ValueKind::Number || cell.HasFormula() || col < 1 || col > F1::MaxCol)
        return;
    if (cell.Number == 0) {
        if (!std::signbit(cell.Number))
            byShape->ZeroWidth = width;
        return;
    }
    if (col > int(byShape->Columns.size()))
        byShape->Columns.resize(size_t(col));
    TNumberWidths::TWidest& w = byShape->Columns[size_t(col - 1)];
    if (cell.Number > 0 && (w.PosWidth < 0 || cell.Number > w.Pos)) {
        w.Pos = cell.Number;
        w.PosWidth = width;
    } else if (cell.Number < 0 && (w.NegWidth < 0 || cell.Number < w.Neg)) {
        w.Neg = cell.Number;
        w.NegWidth = width;
    }
}

void TF1BookData::WidenColToUnfitted(TF1Sheet& s, int row, int col, const TF1Cell& cell) const
{
    bool looked = false;
    TNumberWidths::TShapeFormat* byShape = KnownShapeFormatOf(s, cell, looked);
    if (NumberFitsCol(s, col, cell, byShape))
        NoteColumnFit(s, col, cell, *byShape);
    else
        WidenColToMeasured(s, row, col, cell, looked, byShape);
}

void TF1BookData::WidenColToMeasured(TF1Sheet& s, int row, int col, const TF1Cell& cell, bool looked,
                                     TNumberWidths::TShapeFormat* byShape) const
{
    // The shape facts are looked up once for the steps left (measuring adds no format).
    if (!looked) {
        byShape = ShapeFormatOf(s, cell);
        // A number no farther from zero than one the column was fitted to, in a column still as wide.
        if (NumberFitsCol(s, col, cell, byShape))
            return;
    }
    const int widest = CellTextWidthOf(s, row, col, cell, byShape);
    if (widest <= 0)
        return;
    const int before = ColTwips(s, col);
    s.ColRef(col).Width = widest < before ? std::clamp(before, 0, 255 * 256 * 20) : widest;
    NoteFittedNumber(col, cell, widest, byShape);
}

int TF1BookData::RowNeedOf(uint32_t id) const
{
    const bool byFonts = F1Measure::HaveGui();
    if (FRowNeedsGeneration != Formats.Generation() || FRowNeedsByFonts != byFonts) {
        FRowNeeds.clear();
        FRowNeedsGeneration = Formats.Generation();
        FRowNeedsByFonts = byFonts;
    }
    constexpr int unknown = -3;
    if (id >= FRowNeeds.size())
        FRowNeeds.resize(size_t(id) + 1, unknown);
    int& need = FRowNeeds[id];
    if (need == unknown) {
        const TF1Format& f = Formats.Get(id);
        const TF1Format& d0 = Formats.Get(0);
        if (f.WordWrap)
            need = kWrappedRowNeed;
        else if (f.Font.Size20 <= d0.Font.Size20 && f.Font.Name == d0.Font.Name)
            need = kNoRowNeed;
        else
            need = int(std::ceil(byFonts ? TextWidthsOf(f.Font).LineSpacing : F1Measure::LineHeight(f.Font))) + F1Measure::RowPadding;
    }
    return need;
}

int TF1BookData::WrappedRowTwips(const TF1Format& f, int width, const QString& text) const
{
    const bool byFonts = F1Measure::HaveGui();
    // No text takes one line of the font; a text takes the lines it wraps into.
    double need = 0;
    if (text.isEmpty()) {
        need = byFonts ? TextWidthsOf(f.Font).LineSpacing : F1Measure::LineHeight(f.Font);
    } else {
        const int avail = std::max(1, width - F1Measure::CellPadding);
        if (byFonts) {
            need = WrappedTextHeight(f.Font, avail, text);
        } else {
            const double perLine = std::max(1.0, avail / (f.Font.Size20 * F1Measure::DigitEm(f.Font.Name)));
            int lines = 0;
            for (const QString& part : text.split(u'\n'))
                lines += std::max(1, int(std::ceil(part.size() / perLine)));
            need = lines * F1Measure::LineHeight(f.Font);
        }
    }
    return int(std::ceil(need)) + F1Measure::RowPadding;
}

int TF1BookData::MeasureRow(const TF1Sheet& s, int row) const
{
    const int base = s.DefaultRowHeight >= 0 ? s.DefaultRowHeight : DefaultRowTwips();
    const TF1RowData* r = s.Row(row);
    if (!r)
        return base;
    int h = base;
    // Neighbouring cells mostly share a format: its need is asked for once in a run of them.
    uint32_t lastId = 0;
    int lastNeed = kNoRowNeed;
    for (const TF1Cell& c : r->Cells) {
        if (c.FormatId == 0 || (c.Kind == F1::ValueKind::Empty && !c.HasFormula()))
            continue;
        if (c.FormatId != lastId) {
            lastId = c.FormatId;
            lastNeed = RowNeedOf(lastId);
        }
        const int need = lastNeed;
        if (need == kNoRowNeed)
            continue;
        const TF1Range* m = s.MergeAt(row, c.Col);
        if (m && m->Rows() > 1)
            continue; // a block of several rows does not size one row
        if (need != kWrappedRowNeed) {
            h = std::max(h, need);
            continue;
        }
        int width = 0;
        if (m)
            for (int k = m->Col1; k <= m->Col2; ++k)
                width += ColTwips(s, k);
        else
            width = ColTwips(s, c.Col);
        h = std::max(h, WrappedRowTwips(Formats.Get(c.FormatId), width, Display(s, row, c.Col).Text));
    }
    return std::min(h, 409 * 20);
}

int TF1BookData::LoneCellRowTwips(const TF1Sheet& s, uint32_t id, int width, const QString& text) const
{
    // As MeasureRow measures a row whose only cell is this one (an empty text leaves the cell
    // without a value).
    int h = s.DefaultRowHeight >= 0 ? s.DefaultRowHeight : DefaultRowTwips();
    const int need = id != 0 && !text.isEmpty() ? RowNeedOf(id) : kNoRowNeed;
    if (need == kWrappedRowNeed) {
        const TF1Format& f = Formats.Get(id);
        h = std::max(h, WrappedRowTwips(f, width, NumFmt(f.NumberFormat).FormatText(text).Text));
    } else if (need != kNoRowNeed) {
        h = std::max(h, need);
    }
    return std::min(h, 409 * 20);
}

int TF1Book61::RowHeight(int row) const { return d->RowTwips(d->Cur(), row); }
void TF1Book61::SetRowHeight(int row, int twips) { SetRowHeight(row, row, twips); }

void TF1Book61::SetRowHeight(int row1, int row2, int twips)
{
    const TF1Range r = TF1Range::Make(row1, 1, row2, 1);
    for (int row = r.Row1; row <= r.Row2; ++row)
        d->Cur().RowRef(row).Height = std::clamp(twips, 0, 409 * 20);
    d->Modified = true;
}

void TF1Book61::SetRowHeightAuto(int row1, int row2)
{
    const TF1Range r = TF1Range::Make(row1, 1, row2, 1);
    TF1Sheet& s = d->Cur();
    for (int row = r.Row1; row <= std::min(r.Row2, int(s.Rows.size())); ++row)
        s.Rows[size_t(row - 1)].Height = -1;
    s.TrimRows();
    d->Modified = true;
}

bool TF1Book61::RowHidden(int row) const
{
    const TF1RowData* r = d->Cur().Row(row);
    return r && r->Hidden;
}

void TF1Book61::SetRowHidden(int row1, int row2, bool v)
{
    const TF1Range r = TF1Range::Make(row1, 1, row2, 1);
    for (int row = r.Row1; row <= r.Row2; ++row)
        d->Cur().RowRef(row).Hidden = v;
    d->Cur().TrimRows();
    d->Modified = true;
}

int TF1Book61::ColWidth(int col) const
{
    const int tw = ColWidthTwips(col);
    if (d->ColWidthUnits == F1::ColWidthUnitsTwips)
        return tw;
    return int(std::lround(tw / d->CharUnitTwips()));
}

void TF1Book61::SetColWidth(int col1, int col2, int width)
{
    const int tw = d->ColWidthUnits == F1::ColWidthUnitsTwips ? width : int(std::lround(width * d->CharUnitTwips()));
    SetColWidthTwips(col1, col2, tw);
}

int TF1Book61::ColWidthTwips(int col) const { return d->ColTwips(d->Cur(), col); }

void TF1Book61::SetColWidthTwips(int col1, int col2, int twips)
{
    const TF1Range r = TF1Range::Make(1, col1, 1, col2);
    for (int c = r.Col1; c <= r.Col2; ++c)
        d->Cur().ColRef(c).Width = std::clamp(twips, 0, 255 * 256 * 20);
    d->Modified = true;
}

bool TF1Book61::ColHidden(int col) const
{
    const TF1ColData* c = d->Cur().Col(col);
    return c && c->Hidden;
}

void TF1Book61::SetColHidden(int col1, int col2, bool v)
{
    const TF1Range r = TF1Range::Make(1, col1, 1, col2);
    for (int c = r.Col1; c <= r.Col2; ++c)
        d->Cur().ColRef(c).Hidden = v;
    d->Cur().TrimRows();
    d->Modified = true;
}

int TF1Book61::DefaultColWidth() const
{
    const int tw = d->DefaultColTwips(d->Cur());
    return d->ColWidthUnits == F1::ColWidthUnitsTwips ? tw : int(std::lround(tw / d->CharUnitTwips()));
}

void TF1Book61::SetDefaultColWidth(int width)
{
    const double twips = d->ColWidthUnits == F1::ColWidthUnitsTwips ? width : std::round(width * d->CharUnitTwips());
    d->Cur().DefaultColWidth = int(std::clamp(twips, -1.0, double(F1::MaxColWidthTwips)));  // within what the book keeps
    d->Modified = true;
}

void TF1Book61::SetColWidthAuto(int row1, int col1, int row2, int col2)
{
    const TF1Range r = TF1Range::Make(row1, col1, row2, col2);
    TF1Sheet& s = d->Cur();
    for (int c = r.Col1; c <= r.Col2; ++c) {
        int widest = 0;
        const int last = std::min(r.Row2, int(s.Rows.size()));
        for (int row = r.Row1; row <= last; ++row) {
            const TF1Cell* cell = s.Rows[size_t(row - 1)].Find(c);
            if (!cell || cell->IsBlank())
                continue;
            const TF1Range* m = s.MergeAt(row, c);
            if (m && m->Cols() > 1)
                continue;
            widest = std::max(widest, d->CellTextWidth(s, row, c, *cell));
        }
        if (widest > 0)
            s.ColRef(c).Width = widest;
    }
    d->Modified = true;
}

void TF1Book61::WidenColToCell(int row, int col)
{
    // One cell, as TF1Range::Make gives it: -1 stands for the first row or column.
    row = row == -1 ? 1 : row;
    col = col == -1 ? 1 : col;
    TF1Sheet& s = d->Cur();
    d->Modified = true;
    if (row > int(s.Rows.size()))
        return;
    // A row without gaps holds each cell as far from its first cell as its column is: that place
    // is looked at first.
    const std::vector<TF1Cell>& cells = s.Rows[size_t(row - 1)].Cells;
    const TF1Cell* cell = nullptr;
    if (const size_t place = cells.empty() ? 0 : size_t(col - int(cells.front().Col)); place < cells.size() && cells[place].Col == col)
        cell = &cells[place];
    else
        cell = s.Rows[size_t(row - 1)].Find(col);
    if (!cell || cell->IsBlank())
        return;
    if (const TF1Range* m = s.MergeAt(row, col); m && m->Cols() > 1)
        return;
    d->WidenColTo(s, row, col, *cell);
}

int TF1Book61::MeasureRowHeight(int row) const { return d->MeasureRow(d->Cur(), row); }

namespace F1Measure {
static uint32_t LoneCellFormat(TF1FormatTable& formats, const TF1CellFormat& format)
{
    TF1Format f = formats.Get(0);
    format.ApplyTo(f);
    return formats.Intern(f);
}
} // namespace F1Measure

int TF1Book61::LoneCellHeight(const TF1CellFormat& format, int widthTwips, const QString& text)
{
    return LoneCellHeightOf(LoneCellFormatId(format), widthTwips, text);
}

uint32_t TF1Book61::LoneCellFormatId(const TF1CellFormat& format) { return F1Measure::LoneCellFormat(d->Formats, format); }

int TF1Book61::LoneCellHeightOf(uint32_t formatId, int widthTwips, const QString& text) const
{
    return d->LoneCellRowTwips(d->Cur(), formatId, std::clamp(widthTwips, 0, 255 * 256 * 20), text);
}

int TF1Book61::LoneCellWidth(const TF1CellFormat& format, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const TF1Format& f = d->Formats.Get(F1Measure::LoneCellFormat(d->Formats, format));
    return d->TextWidthTwips(f, d->NumFmt(f.NumberFormat).FormatText(text).Text);
}
int TF1Book61::RowHeightOf(int sheet, int row) const { return d->RowTwips(d->SheetAt(sheet), row); }
int TF1Book61::ColWidthTwipsOf(int sheet, int col) const { return d->ColTwips(d->SheetAt(sheet), col); }
double TF1Book61::TwipsPerCharUnit() const { return d->CharUnitTwips(); }

int TF1Book61::TwipsToRow(int twips) const
{
    const TF1Sheet& s = d->Cur();
    int y = 0;
    for (int row = 1; row <= F1::MaxRow; ++row) {
        const TF1RowData* r = s.Row(row);
        if (r && r->Hidden)
            continue;
        y += d->RowTwips(s, row);
        if (twips < y)
            return row;
    }
    return F1::MaxRow;
}

int TF1Book61::TwipsToCol(int twips) const
{
    const TF1Sheet& s = d->Cur();
    int x = 0;
    for (int col = 1; col <= F1::MaxCol; ++col) {
        const TF1ColData* c = s.Col(col);
        if (c && c->Hidden)
            continue;
        x += d->ColTwips(s, col);
        if (twips < x)
            return col;
    }
    return F1::MaxCol;
}

void TF1Book61::TwipsToRC(int x, int y, int& row, int& col) const
{
    row = TwipsToRow(y);
    col = TwipsToCol(x);
}

void TF1Book61::RangeToTwips(int row1, int col1, int row2, int col2, int& x, int& y, int& w, int& h) const
{
    const TF1Range r = TF1Range::Make(row1, col1, row2, col2);
    const TF1Sheet& s = d->Cur();
    x = y = w = h = 0;
    for (int c = 1; c <= r.Col2; ++c) {
        const TF1ColData* cd = s.Col(c);
        const int cw = cd && cd->Hidden ? 0 : d->ColTwips(s, c);
        (c < r.Col1 ? x : w) += cw;
    }
    for (int row = 1; row <= r.Row2; ++row) {
        const TF1RowData* rd = s.Row(row);
        const int rh = rd && rd->Hidden ? 0 : d->RowTwips(s, row);
        (row < r.Row1 ? y : h) += rh;
    }
}
