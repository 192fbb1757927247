// Writing Excel 97 (BIFF8) and Excel 5/95 (BIFF5) workbooks.
#include "platform/xls/uCompoundFile.h"
#include "platform/xls/uXlsCommon.h"
#include "platform/xls/uXlsFile.h"
#include "platform/xls/uXlsFormula.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>
#include <cmath>

namespace uXlsFile {

using namespace uXlsBook;
using namespace uXlsCommon;

namespace {

// A growing record stream.
class TXlsRecordBuffer {
public:
    // The flag sets the record size limit for this buffer; it has to match the format of the
    // workbook that the records end up in.
    explicit TXlsRecordBuffer(bool biff8) : Biff8(biff8) {}
    QByteArray Data;
    bool Biff8;

    // The limit covers the body alone; the 4 header bytes written by Head come on top of it.
    qsizetype MaxBody() const { return Biff8 ? 8224 : 2080; }

    // One record; a body longer than the format allows goes on in CONTINUE records.
    void Rec(quint16 type, const QByteArray& body)
    {
        // The loop tests at its end so that an empty body still gives one record with length 0,
        // which rtEof relies on. A BIFF8 body of 20000 bytes becomes records of 8224, 8224 and
        // 3552 bytes, the last two typed rtContinue. The cut falls at any byte, so data that must
        // not be split at a random place has to do its own cutting, as SstRecords does.
        qsizetype pos = 0;
        quint16 t = type;
        do {
            const qsizetype n = std::min(MaxBody(), body.size() - pos);
            Head(t, quint16(n));
            Data.append(body.constData() + pos, n);
            pos += n;
            t = rtContinue;
        } while (pos < body.size());
    }
    // Writes the 4 header bytes only. A caller that uses it directly must append exactly len bytes
    // next, or a reader loses its place in the stream.
    void Head(quint16 type, quint16 len)
    {
        U16(Data, type);
        U16(Data, len);
    }
    static void U8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
    // Low byte first, as BIFF requires. Only the low 16 bits of the int are kept, so a value above
    // 65535 wraps silently and callers have to stay in range.
    static void U16(QByteArray& b, int v)
    {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    static void U32(QByteArray& b, quint32 v)
    {
        char buf[4];
        qToLittleEndian<quint32>(v, buf);
        b.append(buf, 4);
    }
    static void F64(QByteArray& b, double v)
    {
        char buf[8];
        qToLittleEndian<double>(v, buf);
        b.append(buf, 8);
    }
};

using B = TXlsRecordBuffer;

// Builds one workbook in a fixed order: Prepare checks the limits and fills the lookup tables,
// Globals writes the workbook part and leaves a gap for each sheet's offset, and Run fills these
// gaps while appending the sheets. The tables grow by push_back and are not reset, so one object
// serves one Run.
class TXlsWriter {
public:
    // The book is kept by reference and must outlive the writer. The encoder is for the 8-bit
    // texts of BIFF5 and agrees with the code page 1251 that Globals declares there.
    TXlsWriter(const TXlsWorkbook& book, bool biff8)
        : Book(book), Biff8(biff8), Out(biff8), Enc(QStringEncoder("windows-1251"))
    {
    }

    QByteArray Run();

private:
    const TXlsWorkbook& Book;
    bool Biff8;
    TXlsRecordBuffer Out;
    QStringEncoder Enc;
    // Slot i is known in the file as colour index i + 8.
    std::vector<QColor> Palette;
    // Filled by Globals while it writes the fonts, so it is empty until then.
    std::vector<int> FontOfFormat;        // format -> font index in the file
    std::vector<int> NumFmtOfFormat;      // format -> number format index
    std::vector<std::pair<int, QString>> NumFmts;
    // The position in this list is the number that cells store, so the order must not change once
    // SstIndex is filled.
    std::vector<QString> Sst;
    QHash<QString, int> SstIndex;
    // Counts text cells with repeats, while Sst.size() counts distinct texts; the SST record holds
    // both.
    quint32 SstTotal = 0;
    bool WriteExtern = false;

    // Cell formats start at XF 15, after the 15 style records. The index is clamped: with 10
    // formats, 3 gives 18, -1 gives 15 and 40 gives 24, so a cell never points past the XF table.
    int Xf(int format) const { return 15 + std::max(0, std::min(format, int(Book.Formats.size()) - 1)); }

    // Texts: BIFF8 with a length of 8 or 16 bits and the flags byte; BIFF5 8-bit code page.
    void Str(QByteArray& b, const QString& s, bool len16)
    {
        // BIFF8 counts characters and BIFF5 counts encoded bytes. len16 picks the size of the
        // length field, which is set by the record type, so it has to match what that record
        // expects.
        if (Biff8) {
            len16 ? B::U16(b, int(s.size())) : B::U8(b, int(s.size()));
            // One character above 0xFF makes the whole string 16-bit, because the flags byte
            // applies to all of its characters. Otherwise the low byte of each is enough.
            bool wide = false;
            for (QChar c : s)
                if (c.unicode() > 0xFF) { wide = true; break; }
            B::U8(b, wide ? 1 : 0);
            for (QChar c : s) {
                if (wide) B::U16(b, c.unicode());
                else B::U8(b, c.unicode());
            }
        } else {
            const QByteArray e = Enc.encode(s);
            // With an 8-bit length the count and the bytes are both cut at 255, so the two agree
            // for a longer text.
            len16 ? B::U16(b, int(e.size())) : B::U8(b, int(std::min<qsizetype>(e.size(), 255)));
            b.append(len16 ? e : e.left(255));
        }
    }

    // Turns a colour into a file index. An invalid colour means "automatic", and its index depends
    // on the place of use, so the caller supplies it. The call may change Palette, so every colour
    // has to be asked for before Globals writes rtPalette.
    int ColorIndex(const QColor& c, int automatic)
    {
        if (!c.isValid())
            return automatic;
        // An exact match is reused first, so a repeated colour takes up no further slot.
        for (std::size_t i = 0; i < Palette.size(); ++i)
            if (Palette[i].rgb() == c.rgb())
                return int(i) + 8;
        // Put the colour into the palette, replacing entries from the end; once the palette is
        // full of the book's own colours the nearest one stands in.
        static const int firstFree = 2;
        const int used = int(UsedOwn);
        if (used < 56 - firstFree) {
            // Own colours fill the table from the back: the first goes to slot 55 (index 63), the
            // second to slot 54 (index 62). Slots 0 and 1 are kept, which leaves room for 54 of
            // them.
            const int slot = 55 - used;
            Palette[slot] = c;
            ++UsedOwn;
            return slot + 8;
        }
        // Nearest means the smallest sum of squared red, green and blue differences: (200,10,0)
        // against (255,0,0) gives 3025 + 100 + 0 = 3125. The strict comparison lets the lowest
        // slot win a tie.
        int best = 8;
        long bestD = LONG_MAX;
        for (std::size_t i = 0; i < Palette.size(); ++i) {
            const long dr = Palette[i].red() - c.red(), dg = Palette[i].green() - c.green(),
                       db = Palette[i].blue() - c.blue();
            const long d = dr * dr + dg * dg + db * db;
            if (d < bestD) { bestD = d; best = int(i) + 8; }
        }
        return best;
    }
    // The number of palette slots already taken by the book's own colours, counted from the end of
    // the table.
    std::size_t UsedOwn = 0;

    void Prepare();
    QByteArray FontRec(const TXlsFont& f);
    QByteArray XfRec(int fontIndex, int numFmt, const TXlsFormat& f, bool style);
    void Globals(std::vector<qsizetype>& boundSheetPos);
    void SstRecords();
    void NameRecords();
    QByteArray SheetStream(const TXlsSheet& s, int index);
    void CellRecords(TXlsRecordBuffer& o, const TXlsSheet& s, int sheetIndex);
    void FormulaCell(TXlsRecordBuffer& o, int r, int c, const TXlsCell& cell, int sheetIndex);
    uXlsFormula::TFormulaContext Context(int sheetIndex) const;
};

// Gives the formula compiler its view of the book. The result holds pointers to the book and to
// this writer's encoder, so it must not outlive the writer.
uXlsFormula::TFormulaContext TXlsWriter::Context(int) const
{
    uXlsFormula::TFormulaContext ctx;
    ctx.Biff8 = Biff8;
    const int n = int(Book.Sheets.size());
    // A sheet's external index is its own position, because NameRecords writes the EXTERNSHEET
    // entries in sheet order. Change one and the other must follow. A sheet outside the book gives
    // -1.
    ctx.ExternIndex = [n](int sheet) { return sheet >= 0 && sheet < n ? sheet : -1; };
    const TXlsWorkbook* book = &Book;
    ctx.SheetByName = [book](const QString& name) { return book->SheetIndex(name); };
    // Encoding changes the encoder's state and the context takes a non-const pointer, while this
    // method is const; hence the cast.
    ctx.Encoder = const_cast<QStringEncoder*>(&Enc);
    return ctx;
}

// Runs before any record is written: Globals needs the number formats and the starting palette,
// and the cells need the string numbers. A book without sheets or a sheet beyond the grid limits
// ends here with an exception.
void TXlsWriter::Prepare()
{
    if (Book.Sheets.empty())
        throw EXlsError(QStringLiteral("В книге нет ни одного листа."));
    Palette = DefaultPalette();
    for (const TXlsSheet& s : Book.Sheets) {
        if (s.LastRow() > 65536 || s.LastCol() > 256)
            throw EXlsError(QStringLiteral("Лист \"%1\" не помещается в формат Excel: больше 65536 строк или 256 столбцов.")
                                .arg(s.Name));
    }
    // Number formats: built-in ones by index, the rest from 164 on.
    for (const TXlsFormat& f : Book.Formats) {
        // A negative result means the text is not a built-in format. It is then looked up among
        // those already collected, so formats sharing a text share a number; the first new text
        // gets 164, the third 166.
        int idx = BuiltinNumberFormatIndex(f.NumberFormat);
        if (idx < 0) {
            for (const auto& [i, text] : NumFmts)
                if (text == f.NumberFormat) { idx = i; break; }
            if (idx < 0) {
                idx = 164 + int(NumFmts.size());
                NumFmts.push_back({idx, f.NumberFormat});
            }
        }
        // One entry per format, in the same order as Book.Formats, since Globals reads both by the
        // same position.
        NumFmtOfFormat.push_back(idx);
    }
    // Shared strings.
    if (Biff8) {
        // Takes only text cells without a formula. CellRecords looks up exactly these, so the two
        // conditions must stay the same. Three cells with "a", "b", "a" give a total of 3 and a
        // table of 2.
        for (const TXlsSheet& s : Book.Sheets)
            for (const auto& [r, cols] : s.Cells)
                for (const auto& [c, cell] : cols)
                    if (cell.Kind == TXlsCell::ckText && cell.Formula.isEmpty()) {
                        ++SstTotal;
                        if (!SstIndex.contains(cell.Text)) {
                            SstIndex.insert(cell.Text, int(Sst.size()));
                            Sst.push_back(cell.Text);
                        }
                    }
    }
    WriteExtern = true;
}

// May add the font's colour to the palette as a side effect. The name comes last with an 8-bit
// length.
QByteArray TXlsWriter::FontRec(const TXlsFont& f)
{
    QByteArray b;
    // The height is stored in twentieths of a point: 10 points become 200, and 10.5 become 210.
    B::U16(b, int(std::lround(f.Size * 20)));
    B::U16(b, (f.Italic ? 0x02 : 0) | (f.Strikeout ? 0x08 : 0));
    B::U16(b, ColorIndex(f.Color, 0x7FFF));
    // Boldness is a weight, not a flag: 400 is normal and 700 is bold.
    B::U16(b, f.Bold ? 700 : 400);
    B::U16(b, 0);
    B::U8(b, f.Underline ? 1 : 0);
    B::U8(b, 0);
    B::U8(b, f.CharSet);
    B::U8(b, 0);
    Str(b, f.Name, false);
    return b;
}

// Packs one cell or style format. Both versions carry the same border, colour and pattern values
// but at different bit positions, so each has its own branch. Rotation and Indent are written only
// for BIFF8.
QByteArray TXlsWriter::XfRec(int fontIndex, int numFmt, const TXlsFormat& f, bool style)
{
    QByteArray b;
    B::U16(b, fontIndex);
    B::U16(b, numFmt);
    // The low bits hold the protection flags. A style record adds the style bit and the "no
    // parent" value in the upper 12 bits; a cell format leaves them 0 and so has style XF 0 as its
    // parent.
    B::U16(b, (f.Locked ? 1 : 0) | (f.Hidden ? 2 : 0) | (style ? 0xFFF4 : 0));
    const int align = (f.HAlign & 7) | (f.WordWrap ? 0x08 : 0) | ((f.VAlign & 7) << 4);
    const int lc = ColorIndex(f.Left.Color, 64), rc = ColorIndex(f.Right.Color, 64),
              tc = ColorIndex(f.Top.Color, 64), bc = ColorIndex(f.Bottom.Color, 64);
    // The pattern colours are looked up only when there is a pattern, so an unfilled format cannot
    // use up palette slots. 64 and 65 are the system foreground and background.
    const int fore = f.Pattern ? ColorIndex(f.PatternColor, 64) : 64;
    const int back = f.Pattern ? ColorIndex(f.PatternBackColor, 65) : 65;
    if (Biff8) {
        B::U8(b, align);
        B::U8(b, f.Rotation);
        B::U8(b, f.Indent & 0x0F);
        B::U8(b, style ? 0 : 0xFC);
        // The fields are masked before shifting, so that a value out of range cannot spill into
        // its neighbour. Left style 1 and right style 2 give 0x21 in the low byte.
        B::U32(b, quint32(f.Left.Style & 0xF) | quint32(f.Right.Style & 0xF) << 4 |
                      quint32(f.Top.Style & 0xF) << 8 | quint32(f.Bottom.Style & 0xF) << 12 |
                      quint32(lc & 0x7F) << 16 | quint32(rc & 0x7F) << 23);
        B::U32(b, quint32(tc & 0x7F) | quint32(bc & 0x7F) << 7 | quint32(f.Pattern & 0x3F) << 26);
        B::U16(b, (fore & 0x7F) | (back & 0x7F) << 7);
    } else {
        B::U8(b, align);
        B::U8(b, style ? 0 : 0xFC);
        // BIFF5 has 3 bits for a border style where BIFF8 has 4, so only styles 0 to 7 fit. The
        // bottom border shares this word with the fill, and the other three follow in the next.
        B::U32(b, quint32(fore & 0x7F) | quint32(back & 0x7F) << 7 | quint32(f.Pattern & 0x3F) << 16 |
                      quint32(f.Bottom.Style & 7) << 22 | quint32(bc & 0x7F) << 25);
        B::U32(b, quint32(f.Top.Style & 7) | quint32(f.Left.Style & 7) << 3 | quint32(f.Right.Style & 7) << 6 |
                      quint32(tc & 0x7F) << 9 | quint32(lc & 0x7F) << 16 | quint32(rc & 0x7F) << 23);
    }
    return b;
}

// The order inside matters: fonts and XF records go before the palette because they add colours to
// it, and fonts go before the XF records because those refer to font numbers. The stream positions
// of the sheet offsets are handed back for Run to fill.
void TXlsWriter::Globals(std::vector<qsizetype>& boundSheetPos)
{
    QByteArray b;
    // BOF of the workbook globals.
    B::U16(b, Biff8 ? 0x0600 : 0x0500);
    B::U16(b, 0x0005);
    B::U16(b, 0x0DBB);
    B::U16(b, 0x07CC);
    if (Biff8) {
        B::U32(b, 0x000100C1);
        B::U32(b, 0x00000406);
    }
    Out.Rec(rtBof, b);
    b.clear(); B::U16(b, Biff8 ? 1200 : 1251); Out.Rec(rtCodePage, b);
    b.clear();
    B::U16(b, 0x0168); B::U16(b, 0x001E); B::U16(b, 0x3A00); B::U16(b, 0x2000);
    B::U16(b, 0x0038); B::U16(b, Book.ActiveSheet); B::U16(b, 0); B::U16(b, 1); B::U16(b, 600);
    Out.Rec(rtWindow1, b);
    b.clear(); B::U16(b, 0); Out.Rec(rtDateMode, b);
    b.clear(); B::U16(b, 1); Out.Rec(rtPrecision, b);

    // Fonts: the default font four times (index 4 is never used), then one per format.
    const TXlsFont& def = Book.Formats.front().Font;
    // The book needs at least one format, since its first one supplies the default font here and
    // the style records below.
    const QByteArray defRec = FontRec(def);
    for (int i = 0; i < 4; ++i)
        Out.Rec(rtFont, defRec);
    std::vector<TXlsFont> written{def};
    for (const TXlsFormat& f : Book.Formats) {
        int idx = -1;
        for (std::size_t i = 0; i < written.size(); ++i)
            if (written[i] == f.Font) { idx = int(i); break; }
        if (idx < 0) {
            written.push_back(f.Font);
            idx = int(written.size()) - 1;
            Out.Rec(rtFont, FontRec(f.Font));
        }
        // The second distinct font is the fifth record, yet its number is 5 and not 4, because
        // number 4 is skipped. So position 1 in written becomes 5, position 2 becomes 6, and
        // position 0 stays 0.
        FontOfFormat.push_back(idx == 0 ? 0 : idx + 4);
    }
    // Only the collected formats are written, each with its number, which is the one the XF
    // records refer to.
    for (const auto& [i, text] : NumFmts) {
        b.clear();
        B::U16(b, i);
        Str(b, text, Biff8);
        Out.Rec(rtFormat, b);
    }
    // Style formats 0..14, then the cell formats from 15 on.
    const TXlsFormat plain = Book.Formats.front();
    for (int i = 0; i < 15; ++i)
        Out.Rec(rtXf, XfRec(0, 0, plain, true));
    // Record i here becomes XF 15 + i, the number that Xf() returns, so no format may be left out
    // or moved.
    for (std::size_t i = 0; i < Book.Formats.size(); ++i)
        Out.Rec(rtXf, XfRec(FontOfFormat[i], NumFmtOfFormat[i], Book.Formats[i], false));
    b.clear(); B::U16(b, 0x8000); B::U8(b, 0); B::U8(b, 0xFF); Out.Rec(rtStyle, b);
    // The palette (colours met while writing fonts and formats are already in it).
    b.clear();
    B::U16(b, 56);
    for (const QColor& c : Palette) {
        B::U8(b, c.red()); B::U8(b, c.green()); B::U8(b, c.blue()); B::U8(b, 0);
    }
    Out.Rec(rtPalette, b);
    for (const TXlsSheet& s : Book.Sheets) {
        b.clear();
        // A placeholder for the offset of the sheet's BOF, which is not known until all the
        // globals are written.
        B::U32(b, 0);
        B::U16(b, s.Hidden ? 1 : 0);
        Str(b, s.Name, false);
        // Taken before the record is added: the current end plus the 4 header bytes is where the
        // placeholder will lie. With 1000 bytes in the stream it is at 1004.
        boundSheetPos.push_back(Out.Data.size() + 4);
        Out.Rec(rtBoundSheet, b);
    }
    b.clear(); B::U16(b, 7); B::U16(b, 7); Out.Rec(rtCountry, b);
    NameRecords();
    if (Biff8)
        SstRecords();
    Out.Rec(rtEof, {});
}

// Collects the names first and writes them afterwards, because the sheet reference records have to
// come before the NAME records, and are needed only if there is a name.
void TXlsWriter::NameRecords()
{
    struct TNameOut {
        QString Name;
        int Builtin = -1;
        int Scope = -1;
        QByteArray Tokens;
    };
    std::vector<TNameOut> names;
    const auto ctx = Context(0);
    // Compiles an absolute reference from its text, such as Sheet1!$A$1:$C$5, so that the token
    // layout of each version stays in the formula compiler.
    auto area3d = [&](int sheet, const TXlsRange& r) {
        QByteArray t;
        const QString text = QuoteSheetName(Book.Sheets[sheet].Name) + QStringLiteral("!") +
                             CellRef(r.Row1, r.Col1, true) + QStringLiteral(":") + CellRef(r.Row2, r.Col2, true);
        uXlsFormula::CompileFormula(text, ctx, t);
        return t;
    };
    for (std::size_t i = 0; i < Book.Sheets.size(); ++i) {
        const TXlsSheet& s = Book.Sheets[i];
        if (!s.PrintArea.empty()) {
            QByteArray t;
            for (std::size_t k = 0; k < s.PrintArea.size(); ++k) {
                t += area3d(int(i), s.PrintArea[k]);
                // Tokens are in postfix order, so the union operator follows its second operand:
                // three areas give A B union C union. A single area gets no operator.
                if (k > 0)
                    t.append(char(0x10));
            }
            names.push_back({QString(), 0x06, int(i), t});
        }
        if (s.PrintTitleRows.Row1 > 0 || s.PrintTitleCols.Col1 > 0) {
            QByteArray t;
            int parts = 0;
            if (s.PrintTitleCols.Col1 > 0) {
                // Title columns run over all 65536 rows, and title rows below over all 256
                // columns, as the reference must name full columns and rows.
                t += area3d(int(i), {1, s.PrintTitleCols.Col1, 65536, s.PrintTitleCols.Col2});
                ++parts;
            }
            if (s.PrintTitleRows.Row1 > 0) {
                t += area3d(int(i), {s.PrintTitleRows.Row1, 1, s.PrintTitleRows.Row2, 256});
                ++parts;
            }
            // The operator joins two operands, so it is added only when both columns and rows are
            // given.
            if (parts == 2)
                t.append(char(0x10));
            names.push_back({QString(), 0x07, int(i), t});
        }
    }
    for (const TXlsName& n : Book.Names) {
        QByteArray t;
        // A name tied to an existing sheet is built from its range; any other name is compiled
        // from its formula text.
        if (n.Sheet >= 0 && n.Sheet < int(Book.Sheets.size()))
            t = area3d(n.Sheet, n.Range);
        else if (!uXlsFormula::CompileFormula(n.Formula, ctx, t))
            continue;  // a name whose formula the file format cannot carry
        names.push_back({n.Name, -1, n.Scope, t});
    }
    if (names.empty())
        return;
    QByteArray b;
    if (Biff8) {
        B::U16(b, int(Book.Sheets.size()));
        // This value in place of a file name marks the entry as the workbook itself.
        B::U16(b, 0x0401);
        Out.Rec(rtSupBook, b);
        b.clear();
        B::U16(b, int(Book.Sheets.size()));
        // Each entry names SUPBOOK 0 and a first and last sheet. Both are i, so entry i stands for
        // sheet i alone, which is what ExternIndex in Context promises.
        for (std::size_t i = 0; i < Book.Sheets.size(); ++i) {
            B::U16(b, 0);
            B::U16(b, int(i));
            B::U16(b, int(i));
        }
        Out.Rec(rtExternSheet, b);
    } else {
        B::U16(b, int(Book.Sheets.size()));
        Out.Rec(rtExternCount, b);
        for (const TXlsSheet& s : Book.Sheets) {
            b.clear();
            const QByteArray e = QByteArray(Enc.encode(s.Name)).left(254);
            B::U8(b, int(e.size()) + 1);
            B::U8(b, 0x03);
            b.append(e);
            Out.Rec(rtExternSheet, b);
        }
    }
    for (const TNameOut& n : names) {
        b.clear();
        const bool builtin = n.Builtin >= 0;
        B::U16(b, builtin ? 0x0020 : 0);
        B::U8(b, 0);
        QByteArray nameBytes;
        if (builtin) {
            // A built-in name is stored as a one-character code, hence the length 1 and no text.
            B::U8(b, 1);
        } else if (Biff8) {
            B::U8(b, int(n.Name.size()));
        } else {
            nameBytes = QByteArray(Enc.encode(n.Name)).left(255);
            B::U8(b, int(nameBytes.size()));
        }
        B::U16(b, int(n.Tokens.size()));
        B::U16(b, 0);
        // Sheets are counted from 1 here, as 0 means the whole book: scope 2 is written as 3, and
        // -1 as 0.
        B::U16(b, n.Scope >= 0 ? n.Scope + 1 : 0);
        B::U32(b, 0);
        if (builtin) {
            // BIFF8 puts a flags byte before the characters of a name, even for the one-byte code;
            // BIFF5 has none.
            if (Biff8) B::U8(b, 0);
            B::U8(b, n.Builtin);
        } else if (Biff8) {
            bool wide = false;
            for (QChar c : n.Name)
                if (c.unicode() > 0xFF) wide = true;
            B::U8(b, wide ? 1 : 0);
            for (QChar c : n.Name)
                wide ? B::U16(b, c.unicode()) : B::U8(b, c.unicode());
        } else {
            b.append(nameBytes);
        }
        b.append(n.Tokens);
        Out.Rec(rtName, b);
    }
}

// The shared string table: records are cut at 8224 bytes; a string that goes on in a CONTINUE
// record repeats its flags byte there, and a string's header is never split.
void TXlsWriter::SstRecords()
{
    QByteArray rec;
    B::U32(rec, SstTotal);
    B::U32(rec, quint32(Sst.size()));
    quint16 type = rtSst;
    // Writes out the collected body and starts a new one. Only the first record is typed rtSst;
    // the type then stays rtContinue.
    auto flush = [&] {
        Out.Head(type, quint16(rec.size()));
        Out.Data.append(rec);
        rec.clear();
        type = rtContinue;
    };
    // The index for EXTSST: every bucket's first string, its place in the stream and in its
    // record; buckets of at least 8 strings, no more than 1024 of them (one record).
    const int bucket = std::max<int>(8, int((Sst.size() + 1023) / 1024));
    QByteArray ext;
    B::U16(ext, bucket);
    int index = 0;
    for (const QString& s : Sst) {
        bool wide = false;
        for (QChar c : s)
            if (c.unicode() > 0xFF) { wide = true; break; }
        // Asks for room for the 3 header bytes and one character. At 8220 bytes a wide string
        // needs 5 more, which makes 8225, so a new record is started first.
        if (rec.size() + 3 + (wide ? 2 : 1) > 8224)
            flush();
        if (index++ % bucket == 0) {
            // The body collected so far is not in the stream yet, so the position is the stream's
            // end plus the coming 4-byte header plus the body. The second value counts from the
            // start of that record's header. Both must be taken after the flush above.
            B::U32(ext, quint32(Out.Data.size() + 4 + rec.size()));
            B::U16(ext, int(4 + rec.size()));
            B::U16(ext, 0);
        }
        B::U16(rec, int(s.size()));
        B::U8(rec, wide ? 1 : 0);
        const int charSize = wide ? 2 : 1;
        qsizetype i = 0;
        while (i < s.size()) {
            // Counts whole characters, so one byte left over in front of a wide character gives 0
            // and the character is not halved. A wide string of 5000 characters that starts at
            // byte 8 gets 8213 / 2 = 4106 characters in this record and the other 894 in the next.
            const qsizetype room = (8224 - rec.size()) / charSize;
            if (room <= 0) {
                flush();
                B::U8(rec, wide ? 1 : 0);
                continue;
            }
            const qsizetype n = std::min(room, s.size() - i);
            for (qsizetype k = 0; k < n; ++k) {
                const ushort u = s.at(i + k).unicode();
                wide ? B::U16(rec, u) : B::U8(rec, u);
            }
            i += n;
        }
    }
    // Writes the last, partly filled record; for an empty table this is the single SST record
    // holding just the two counts.
    flush();
    Out.Rec(rtExtSst, ext);
}

// Writes a formula together with its last computed result, or the result alone when the formula
// cannot be compiled.
void TXlsWriter::FormulaCell(TXlsRecordBuffer& o, int r, int c, const TXlsCell& cell, int sheetIndex)
{
    QByteArray tokens;
    if (!uXlsFormula::CompileFormula(cell.Formula, Context(sheetIndex), tokens))
        tokens.clear();
    QByteArray b;
    if (tokens.isEmpty()) {
        // The file format cannot carry this formula: the cell keeps its computed value.
        TXlsCell value = cell;
        value.Formula.clear();
        // The text goes into a LABEL record in BIFF8 too: Prepare leaves formula cells out of the
        // shared strings, so the text may have no number there.
        if (value.Kind == TXlsCell::ckText) {
            B::U16(b, r - 1); B::U16(b, c - 1); B::U16(b, Xf(cell.Format));
            Str(b, value.Text, true);
            o.Rec(rtLabel, b);
            return;
        }
        B::U16(b, r - 1); B::U16(b, c - 1); B::U16(b, Xf(cell.Format));
        if (value.Kind == TXlsCell::ckBool) {
            B::U8(b, value.Number != 0 ? 1 : 0); B::U8(b, 0);
            o.Rec(rtBoolErr, b);
        } else if (value.Kind == TXlsCell::ckNumber) {
            B::F64(b, value.Number);
            o.Rec(rtNumber, b);
        } else {
            o.Rec(rtBlank, b);
        }
        return;
    }
    B::U16(b, r - 1); B::U16(b, c - 1); B::U16(b, Xf(cell.Format));
    // The result field is 8 bytes in every case. A number fills it as a double; for the others
    // 0xFFFF in the last two bytes says that it is not a number, and the first byte gives the
    // kind.
    switch (cell.Kind) {
    case TXlsCell::ckNumber: B::F64(b, cell.Number); break;
    case TXlsCell::ckText:
        B::U16(b, 0); B::U16(b, 0); B::U16(b, 0); B::U16(b, 0xFFFF);
        break;
    case TXlsCell::ckBool:
        B::U16(b, 1); B::U8(b, cell.Number != 0 ? 1 : 0); B::U8(b, 0); B::U16(b, 0); B::U16(b, 0xFFFF);
        break;
    case TXlsCell::ckError:
        B::U16(b, 2); B::U8(b, 7); B::U8(b, 0); B::U16(b, 0); B::U16(b, 0xFFFF);
        break;
    default:
        B::U16(b, 3); B::U16(b, 0); B::U16(b, 0); B::U16(b, 0xFFFF);
        break;
    }
    B::U16(b, 0x0002);  // calculate on load
    B::U32(b, 0);
    B::U16(b, int(tokens.size()));
    b.append(tokens);
    o.Rec(rtFormula, b);
    // The FORMULA record has no room for a text result, so it follows at once in a STRING record;
    // nothing may come between the two.
    if (cell.Kind == TXlsCell::ckText) {
        QByteArray s;
        Str(s, cell.Text, true);
        o.Rec(rtString, s);
    }
}

// Writes the rows with their cells. A row is listed if it has cells or if its height, hidden state
// or format is set.
void TXlsWriter::CellRecords(TXlsRecordBuffer& o, const TXlsSheet& s, int sheetIndex)
{
    // Rows in blocks of 32: the ROW records of a block, then its cells.
    std::vector<int> rows;
    for (const auto& [r, cols] : s.Cells)
        rows.push_back(r);
    // Rows that have cells are already listed, so they are skipped here; otherwise they would get
    // two ROW records.
    for (const auto& [r, info] : s.Rows)
        if (!s.Cells.count(r) && (info.Height >= 0 || info.Hidden || info.Format >= 0))
            rows.push_back(r);
    // The second group was appended after the first, and the grouping below works only on
    // ascending rows.
    std::sort(rows.begin(), rows.end());
    std::size_t i = 0;
    while (i < rows.size()) {
        // Rows 1 to 32 are block 0 and rows 33 to 64 are block 1. Blocks without any listed row
        // are passed over, so a sparse sheet stays small.
        const int block = (rows[i] - 1) / 32;
        std::size_t j = i;
        while (j < rows.size() && (rows[j] - 1) / 32 == block)
            ++j;
        for (std::size_t k = i; k < j; ++k) {
            const int r = rows[k];
            QByteArray b;
            int first = 0, last = 0;
            auto cr = s.Cells.find(r);
            if (cr != s.Cells.end() && !cr->second.empty()) {
                // The first column counts from 0 and the last is one past the end, which equals
                // its number counted from 1. Cells in C to F (3 to 6) give 2 and 6; a row without
                // cells gives 0 and 0.
                first = cr->second.begin()->first - 1;
                last = cr->second.rbegin()->first;
            }
            auto ri = s.Rows.find(r);
            const bool sized = ri != s.Rows.end() && ri->second.Height >= 0;
            // A height that was fitted automatically is still written, but without the 0x40 flag
            // that marks it as set by hand.
            const bool custom = sized && !ri->second.Auto;
            const bool hidden = ri != s.Rows.end() && ri->second.Hidden;
            B::U16(b, r - 1); B::U16(b, first); B::U16(b, last);
            B::U16(b, sized ? ri->second.Height : s.DefaultRowHeight);
            B::U16(b, 0); B::U16(b, 0);
            const bool formatted = ri != s.Rows.end() && ri->second.Format >= 0;
            B::U16(b, 0x0100 | (hidden ? 0x20 : 0) | (custom ? 0x40 : 0) | (formatted ? 0x80 : 0));
            // Without a row format the default cell format, XF 15, is named, and flag 0x80 stays
            // off.
            B::U16(b, formatted ? Xf(ri->second.Format) : 15);
            o.Rec(rtRow, b);
        }
        for (std::size_t k = i; k < j; ++k) {
            const int r = rows[k];
            auto cr = s.Cells.find(r);
            if (cr == s.Cells.end())
                continue;
            for (const auto& [c, cell] : cr->second) {
                // Formulas go first whatever the kind, because here Kind describes only the
                // computed result.
                if (!cell.Formula.isEmpty()) {
                    FormulaCell(o, r, c, cell, sheetIndex);
                    continue;
                }
                QByteArray b;
                B::U16(b, r - 1); B::U16(b, c - 1); B::U16(b, Xf(cell.Format));
                switch (cell.Kind) {
                case TXlsCell::ckNumber: {
                    const double v = cell.Number;
                    // The short RK form holds a signed 30-bit integer, so whole numbers below 2^29
                    // in size qualify. The value is shifted by 2 and bit 1 marks an integer: 5
                    // becomes 22, and -1 becomes 0xFFFFFFFE. Fractions and larger numbers take the
                    // full 8 bytes.
                    if (v == std::floor(v) && std::fabs(v) < 536870912.0) {
                        B::U32(b, (quint32(qint32(v)) << 2) | 2);
                        o.Rec(rtRk, b);
                    } else {
                        B::F64(b, v);
                        o.Rec(rtNumber, b);
                    }
                    break;
                }
                case TXlsCell::ckText:
                    if (Biff8) {
                        // Prepare has entered each such text, so the lookup finds it.
                        B::U32(b, quint32(SstIndex.value(cell.Text)));
                        o.Rec(rtLabelSst, b);
                    } else {
                        Str(b, cell.Text, true);
                        o.Rec(rtLabel, b);
                    }
                    break;
                case TXlsCell::ckBool:
                    B::U8(b, cell.Number != 0 ? 1 : 0); B::U8(b, 0);
                    o.Rec(rtBoolErr, b);
                    break;
                case TXlsCell::ckError: {
                    static const QHash<QString, int> codes{{QStringLiteral("#NULL!"), 0}, {QStringLiteral("#DIV/0!"), 7},
                                                           {QStringLiteral("#VALUE!"), 15}, {QStringLiteral("#REF!"), 23},
                                                           {QStringLiteral("#NAME?"), 29}, {QStringLiteral("#NUM!"), 36},
                                                           {QStringLiteral("#N/A"), 42}};
                    // The last byte tells an error (1) from a boolean (0) in the same record type.
                    // A text not in the table is written as 42, the code of #N/A.
                    B::U8(b, codes.value(cell.Text, 42)); B::U8(b, 1);
                    o.Rec(rtBoolErr, b);
                    break;
                }
                default:
                    o.Rec(rtBlank, b);
                }
            }
        }
        i = j;
    }
}

// Builds the sheet in a buffer of its own, from BOF to EOF. Nothing in it depends on its place in
// the workbook stream, so Run can simply append it.
QByteArray TXlsWriter::SheetStream(const TXlsSheet& s, int index)
{
    TXlsRecordBuffer o(Biff8);
    QByteArray b;
    B::U16(b, Biff8 ? 0x0600 : 0x0500); B::U16(b, 0x0010); B::U16(b, 0x0DBB); B::U16(b, 0x07CC);
    if (Biff8) { B::U32(b, 0x000100C1); B::U32(b, 0x00000406); }
    o.Rec(rtBof, b);
    auto u16rec = [&](quint16 type, int v) { QByteArray x; B::U16(x, v); o.Rec(type, x); };
    auto f64rec = [&](quint16 type, double v) { QByteArray x; B::F64(x, v); o.Rec(type, x); };
    const TXlsPageSetup& p = s.PageSetup;
    u16rec(rtCalcMode, 1);
    u16rec(rtCalcCount, 100);
    u16rec(rtRefMode, 1);
    // The file has one flag for both kinds of headings, so either of them turns it on; the window
    // flags below treat them the same way.
    u16rec(rtPrintHeaders, p.RowHeadings || p.ColHeadings ? 1 : 0);
    u16rec(rtPrintGrid, p.GridLines ? 1 : 0);
    u16rec(rtGridSet, 1);
    b.clear(); B::U16(b, 0); B::U16(b, s.DefaultRowHeight); o.Rec(rtDefaultRowHeight, b);
    u16rec(rtWsBool, 0x04C1 | (p.FitToPages ? 0x0100 : 0));
    if (!s.RowBreaks.empty()) {
        b.clear();
        B::U16(b, int(s.RowBreaks.size()));
        for (int r : s.RowBreaks) {
            B::U16(b, r - 1);
            // A BIFF8 break also carries the span it covers, here all columns 0 to 255; BIFF5
            // stores only the position. Column breaks below do the same with rows 0 to 65535.
            if (Biff8) { B::U16(b, 0); B::U16(b, 255); }
        }
        o.Rec(rtHorzBreaks, b);
    }
    if (!s.ColBreaks.empty()) {
        b.clear();
        B::U16(b, int(s.ColBreaks.size()));
        for (int c : s.ColBreaks) {
            B::U16(b, c - 1);
            if (Biff8) { B::U16(b, 0); B::U16(b, 65535); }
        }
        o.Rec(rtVertBreaks, b);
    }
    // An empty header is written as a record with no body at all, not as a string of length 0.
    b.clear(); if (!p.Header.isEmpty()) Str(b, p.Header, Biff8); o.Rec(rtHeader, b);
    b.clear(); if (!p.Footer.isEmpty()) Str(b, p.Footer, Biff8); o.Rec(rtFooter, b);
    u16rec(rtHCenter, p.CenterHoriz ? 1 : 0);
    u16rec(rtVCenter, p.CenterVert ? 1 : 0);
    f64rec(rtLeftMargin, p.LeftMargin);
    f64rec(rtRightMargin, p.RightMargin);
    f64rec(rtTopMargin, p.TopMargin);
    f64rec(rtBottomMargin, p.BottomMargin);
    b.clear();
    B::U16(b, p.PaperSize); B::U16(b, p.Scale); B::U16(b, p.StartPage);
    B::U16(b, p.FitWide); B::U16(b, p.FitTall);
    // Two flags are inverted: 0x02 means portrait, so it is set when Landscape is off, and 0x80
    // means that StartPage applies, so it is set when the numbering is not automatic.
    B::U16(b, (p.AcrossThenDown ? 0x01 : 0) | (p.Landscape ? 0 : 0x02) | (p.BlackAndWhite ? 0x08 : 0) |
                  (p.AutoPageNumber ? 0 : 0x80));
    B::U16(b, 600); B::U16(b, 600);
    B::F64(b, p.HeaderMargin); B::F64(b, p.FooterMargin);
    B::U16(b, 1);
    o.Rec(rtSetup, b);
    // Turns twips into whole characters: 15 twips to a pixel, 5 pixels of padding, 7 pixels per
    // character. 960 twips are 64 pixels, and (64 - 5) / 7 = 8.4 gives 8. At least 1 is written.
    u16rec(rtDefColWidth, std::max(1, int(std::lround((s.DefaultColWidth / 15.0 - 5) / 7))));
    if (Biff8)
        u16rec(rtStandardWidth, TwipsToColUnits(s.DefaultColWidth));
    for (const auto& [c, col] : s.Cols) {
        // Columns with no width, hidden state or format of their own are left to the default
        // width.
        if (col.Width < 0 && !col.Hidden && col.Format < 0)
            continue;
        if (c > 256)
            break;
        b.clear();
        B::U16(b, c - 1); B::U16(b, c - 1);
        // A column listed only for its format or hidden state still needs a width here, so it gets
        // the default one; flag 2 below is set only for a width of its own.
        B::U16(b, TwipsToColUnits(col.Width >= 0 ? col.Width : s.DefaultColWidth));
        B::U16(b, col.Format >= 0 ? Xf(col.Format) : 15);
        B::U16(b, (col.Hidden ? 1 : 0) | (col.Width >= 0 ? 2 : 0));
        B::U16(b, 0);
        o.Rec(rtColInfo, b);
    }
    b.clear();
    // The bounds in the record are one past the last row and column counted from 0, which equals
    // the numbers counted from 1, so nothing is subtracted. BIFF8 uses 32 bits for rows because
    // 65536 does not fit in 16.
    const int lastRow = s.LastRow(), lastCol = s.LastCol();
    if (Biff8) { B::U32(b, 0); B::U32(b, quint32(lastRow)); }
    else { B::U16(b, 0); B::U16(b, lastRow); }
    B::U16(b, 0); B::U16(b, lastCol); B::U16(b, 0);
    o.Rec(rtDimensions, b);
    CellRecords(o, s, index);
    // Window: grid, headings, zero values, frozen panes.
    const bool frozen = s.FrozenRows > 0 || s.FrozenCols > 0;
    b.clear();
    // Only the active sheet gets 0x0600, which marks it as selected and shown. It has to agree
    // with the ActiveSheet written to rtWindow1.
    B::U16(b, (s.ShowGridLines ? 0x02 : 0) | (s.ShowRowHeading || s.ShowColHeading ? 0x04 : 0) |
                  (frozen ? 0x0108 : 0) | (s.ShowZeroValues ? 0x10 : 0) | 0x20 | 0x80 |
                  (index == Book.ActiveSheet ? 0x0600 : 0));
    B::U16(b, 0); B::U16(b, 0);
    B::U32(b, 64);
    if (Biff8) { B::U16(b, 0); B::U16(b, 0); B::U32(b, 0); }
    o.Rec(rtWindow2, b);
    if (frozen) {
        b.clear();
        // For frozen panes the split is given in columns and rows. The same counts then serve as
        // the first visible row and column: with one frozen row, 1 counted from 0 is the second
        // row.
        B::U16(b, s.FrozenCols); B::U16(b, s.FrozenRows);
        B::U16(b, s.FrozenRows); B::U16(b, s.FrozenCols);
        // Names the pane that holds the cursor: bottom right (0) with both splits, bottom left (2)
        // with rows only, top right (1) with columns only.
        B::U16(b, s.FrozenRows && s.FrozenCols ? 0 : (s.FrozenRows ? 2 : 1));
        o.Rec(rtPane, b);
    }
    if (!s.Merges.empty()) {
        // 1026 ranges take 2 + 1026 * 8 = 8210 bytes, which stays below 8224, so each record has
        // its own count and is not continued.
        for (std::size_t i = 0; i < s.Merges.size(); i += 1026) {
            const std::size_t n = std::min<std::size_t>(1026, s.Merges.size() - i);
            b.clear();
            B::U16(b, int(n));
            for (std::size_t k = i; k < i + n; ++k) {
                const TXlsRange& m = s.Merges[k];
                B::U16(b, m.Row1 - 1); B::U16(b, m.Row2 - 1); B::U16(b, m.Col1 - 1); B::U16(b, m.Col2 - 1);
            }
            o.Rec(rtMergedCells, b);
        }
    }
    if (Biff8 && !s.Validations.empty()) {
        b.clear();
        B::U16(b, 0); B::U32(b, 0); B::U32(b, 0); B::U32(b, 0xFFFFFFFF); B::U32(b, quint32(s.Validations.size()));
        o.Rec(rtDval, b);
        auto dvStr = [&](QByteArray& x, const QString& t) {
            // An empty text is stored as one zero character, the form this record uses for "no
            // text".
            if (t.isEmpty()) { B::U16(x, 1); B::U8(x, 0); B::U8(x, 0); }
            else Str(x, t, true);
        };
        for (const auto& [rc, v] : s.Validations) {
            b.clear();
            // Any value allowed; the pair is carried by the input message: the rule as the
            // error text, the validation text as the prompt.
            B::U32(b, 0x00040100);
            // The order is fixed: prompt title, error title, prompt text, error text. Both titles
            // stay empty.
            dvStr(b, QString());
            dvStr(b, QString());
            dvStr(b, v.Text);
            dvStr(b, v.Rule);
            // Two empty formulas, each a zero size followed by two unused bytes.
            B::U16(b, 0); B::U16(b, 0);
            B::U16(b, 0); B::U16(b, 0);
            // One range follows, and it covers just the cell that is the key of this entry.
            B::U16(b, 1);
            B::U16(b, rc.first - 1); B::U16(b, rc.first - 1); B::U16(b, rc.second - 1); B::U16(b, rc.second - 1);
            o.Rec(rtDv, b);
        }
    }
    o.Rec(rtEof, {});
    return o.Data;
}

// Prepare must come first and Globals second, since the sheets use the tables and XF numbers that
// these two set up.
QByteArray TXlsWriter::Run()
{
    Prepare();
    std::vector<qsizetype> boundPos;
    Globals(boundPos);
    for (std::size_t i = 0; i < Book.Sheets.size(); ++i) {
        // The stream's present size is where the next sheet's BOF will lie, so the offset is
        // stored before the sheet is appended. The write replaces the 4 placeholder bytes and
        // moves nothing.
        qToLittleEndian<quint32>(quint32(Out.Data.size()), Out.Data.data() + boundPos[i]);
        Out.Data.append(SheetStream(Book.Sheets[i], int(i)));
    }
    // The stream name depends on the version: Excel looks for "Workbook" in BIFF8 files and for
    // "Book" in BIFF5 ones.
    return uCompoundFile::WriteCompoundFile({{Biff8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), Out.Data}});
}

} // namespace

// Makes a new writer for each call, because its tables cannot be used twice. EXlsError from
// Prepare passes through to the caller.
QByteArray WriteXls(const TXlsWorkbook& book, bool biff8)
{
    TXlsWriter w(book, biff8);
    return w.Run();
}

void WriteXlsFile(const TXlsWorkbook& book, const QString& path, bool biff8)
{
    // The whole file is built in memory first, so a book that cannot be written fails before the
    // target is touched.
    const QByteArray data = WriteXls(book, biff8);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
    // writing or committing fails, an existing file keeps its old content and the caller gets the
    // exception.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EXlsError(QStringLiteral("Не удалось записать файл \"%1\".").arg(path));
}

} // namespace uXlsFile
