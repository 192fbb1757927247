// The book's own file format ".vts": UTF-8 XML, one element per line, so that templates
// kept in the repository read and diff well. Layout:
//
//   <workbook format="vts" version="1" tableName=".." title=".." current="1" ...>
//    <defaultFormat .../>                  the book's default format (font)
//    <format id="1" .../>                  shared cell formats, numbered by first use
//    <name name="Шапка" definition="Лист1!$5:$10"/>
//    <sheet name="Лист1" ...>              view flags, selection, default sizes
//     <pageSetup .../>
//     <col c="2" width="1500" hidden="1" s="3"/>        columns with settings of their own
//     <row r="5" height="300" hidden="1" s="2"/>        rows with settings of their own
//     <c r="1" c="1" s="1" v="12.5"/>                   a number (shortest exact text)
//     <c r="1" c="2" t="s" v="text"/>                   a text; t="b" boolean, t="e" error
//     <c r="1" c="3" f="SUM(A1:B1)"/>                   a formula (its value is recalculated)
//     <merge ref="$A$1:$C$1"/>
//     <rowBreak at="20"/> <colBreak at="5"/>
//     <object id="1" type="10" name=".." x1=".." y1=".." x2=".." y2=".." selected="0">
//      <item text=".."/> ... <picture data="base64"/>
//     </object>
//    </sheet>
//   </workbook>
//
// Attributes with default values are left out. Save, load and save again gives the same
// bytes. A file that does not parse or holds impossible values is refused as a whole.
// XML 1.0 cannot hold every text a book may have (cells read from other files, typed or
// pasted): control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and halves of surrogate pairs are saved as U+FFFD, the replacement character. An object
// without an id gets the next free one when the file is read.

#include "platform/workbook/uF1Book.h"

#include "platform/workbook/uF1BookData.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unordered_map>

namespace F1Vts {

// The slot is a function-local static, created at the first call, so SetForeignWriter may run
// during static initialisation elsewhere. It is returned by reference so that the setter can
// assign into it, and every book of the process shares it.
static TF1ForeignWriter& Writer()
{
    static TF1ForeignWriter w;
    return w;
}
// One slot for the process, like Writer(): registering a second reader replaces the first.
static TF1ForeignReader& Reader()
{
    static TF1ForeignReader r;
    return r;
}

static QString Num(double v) { return F1Num::ShortestText(v); }

// Judges a single UTF-16 unit: 0x0B fails, 0xFFFD passes, 0xFFFE fails. Surrogate halves pass
// here, so XmlText has to deal with them before it asks.
static bool XmlChar(char16_t c)
{
    return c >= 0x20 ? c < 0xFFFE : (c == u'\t' || c == u'\n' || c == u'\r');
}

// The text as XML can hold it (see the head of this file).
static QString XmlText(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    // Checks the character at i. For a proper surrogate pair it also moves i to the second half,
    // so that the caller's ++i steps over both units; when it returns false, i is unchanged. A
    // high half at the very end of the text has no partner and fails.
    auto fine = [&](qsizetype& i) {
        const char16_t c = p[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                ++i;
                return true;
            }
            return false;
        }
        // A low half that reaches this point has no high half before it, because a proper pair was
        // stepped over as a whole.
        return !QChar::isLowSurrogate(c) && XmlChar(c);
    };
    // The first pass only looks. Text with nothing to replace, the usual case, is returned as it
    // came, without copying its characters.
    qsizetype i = 0;
    while (i < n && fine(i))
        ++i;
    if (i == n)
        return s;
    // The second pass goes on from the first bad unit, as everything before it has been checked.
    // Each bad unit is replaced by one unit, so the length stays: "a", 0x01, "b" stops the first
    // pass at i = 1 and gives "a", U+FFFD, "b". Writing to out detaches it from s, so p keeps
    // pointing at the unchanged source.
    QString out = s;
    for (; i < n; ++i) {
        const qsizetype at = i;
        if (!fine(i))
            out[at] = QChar::ReplacementCharacter;
    }
    return out;
}
// Eight upper-case hex digits with leading zeros: 0xFF0000 gives "00FF0000". Reader_::Clr reads
// them back in base 16.
static QString Color(uint32_t c) { return QStringLiteral("%1").arg(c, 8, 16, QChar(u'0')).toUpper(); }

// Adds attributes to the element that is open in W, so its methods must be called after
// writeStartElement and before the first child. A value equal to its default is left out, which
// means that the default passed here has to agree with the one Reader_ uses for the same
// attribute; if they part, a left-out value changes on loading.
class Writer_ {
public:
    explicit Writer_(QXmlStreamWriter& w) : W(w) {}
    QXmlStreamWriter& W;

    // The raw text is compared with the default and then cleaned for XML. Qt treats a null and an
    // empty QString as equal, so both are left out when the default is empty.
    void Attr(const char* name, const QString& v, const QString& def = QString())
    {
        if (v != def)
            W.writeAttribute(QLatin1String(name), XmlText(v));
    }
    void Attr(const char* name, int v, int def)
    {
        if (v != def)
            W.writeAttribute(QLatin1String(name), QString::number(v));
    }
    // An overload of its own, so that flags are written as 1 or 0, the two texts Reader_::Bool
    // accepts.
    void Attr(const char* name, bool v, bool def)
    {
        if (v != def)
            W.writeAttribute(QLatin1String(name), v ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The comparison is exact: a margin that differs from its default in the last bit is still
    // written.
    void AttrD(const char* name, double v, double def)
    {
        if (v != def)
            W.writeAttribute(QLatin1String(name), Num(v));
    }
    // Every colour has the same default, so none is passed. A missing attribute comes back from
    // Clr as ColorAutomatic.
    void AttrC(const char* name, uint32_t v)
    {
        if (v != F1::ColorAutomatic)
            W.writeAttribute(QLatin1String(name), Color(v));
    }

    // Writes attributes but no element, so that the caller can use it for both defaultFormat and
    // format. Font name and size are compared with "unset" (empty, -1) and not with the book's
    // default font, so they are written whenever the format has them.
    void Format(const TF1Format& f)
    {
        const TF1Format def;
        Attr("hAlign", int(f.HAlign), int(def.HAlign));
        Attr("vAlign", int(f.VAlign), int(def.VAlign));
        Attr("wrap", f.WordWrap, false);
        Attr("rotation", f.Rotation, 0);
        Attr("indent", f.Indent, 0);
        Attr("font", f.Font.Name, QString());
        Attr("size", f.Font.Size20, -1);
        Attr("bold", f.Font.Bold, false);
        Attr("italic", f.Font.Italic, false);
        Attr("underline", f.Font.Underline, false);
        Attr("strikeout", f.Font.Strikeout, false);
        AttrC("color", f.Font.Color);
        Attr("charSet", f.Font.CharSet, 204);
        Attr("pattern", f.PatternStyle, 0);
        AttrC("patternFG", f.PatternFG);
        AttrC("patternBG", f.PatternBG);
        // The order must be that of F1::BorderSide, as the index goes straight into Borders: 2 is
        // the top side. Reader_::Format repeats both lists and has to change together with these.
        static const char* const sides[4] = {"borderLeft", "borderRight", "borderTop", "borderBottom"};
        static const char* const sideColors[4] = {"borderLeftColor", "borderRightColor", "borderTopColor", "borderBottomColor"};
        for (int i = 0; i < 4; ++i) {
            Attr(sides[i], int(f.Borders[size_t(i)].Style), 0);
            AttrC(sideColors[i], f.Borders[size_t(i)].Color);
        }
        Attr("numberFormat", f.NumberFormat, QStringLiteral("General"));
        Attr("locked", f.Locked, true);
        Attr("hiddenFormula", f.HiddenFormula, false);
        Attr("validationRule", f.ValidationRule);
        Attr("validationText", f.ValidationText);
    }
};

} // namespace F1Vts

// Works in two passes over the sheets: the first numbers the formats in use, the second writes the
// XML with those numbers. The formats must stand before the sheets in the file, so their numbers
// have to be known before the first cell is written.
QByteArray TF1Book61::SaveToVts() const
{
    d->EnsureCalc();
    using namespace F1Vts;
    // Formats numbered by first use: rows, columns and cells of every sheet in order.
    std::unordered_map<uint32_t, int> fmtNo;
    // fmtOrder lists the ids in the order of their file numbers, and fmtNo gives the number for an
    // id. Numbers start at 1, because format 0 is the default and is expressed by leaving out the
    // "s" attribute.
    std::vector<uint32_t> fmtOrder;
    // Ids met as 7, 3, 0, 7 give fmtOrder {7, 3} and the numbers 7 -> 1 and 3 -> 2. The id is
    // pushed first, so the new size is already its number.
    auto use = [&](uint32_t id) {
        if (id == 0 || fmtNo.count(id))
            return;
        fmtOrder.push_back(id);
        fmtNo.emplace(id, int(fmtOrder.size()));
    };
    // This pass has to visit every place whose format is written below. An id missed here would be
    // inserted by fmtNo[...] with the value 0, and the cell would silently come back with the
    // default format.
    for (const auto& sp : d->Sheets) {
        for (const TF1ColData& c : sp->Cols)
            use(c.FormatId);
        for (const TF1RowData& r : sp->Rows) {
            use(r.FormatId);
            for (const TF1Cell& c : r.Cells)
                use(c.FormatId);
        }
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    // x and w write to the same stream. Attributes that must be present go through w directly,
    // those that may be left out go through x.
    Writer_ x(w);
    w.writeStartElement(QStringLiteral("workbook"));
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("vts"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    x.Attr("tableName", d->TableName);
    x.Attr("title", d->Title);
    // Counted from 0 in memory and from 1 in the file: Current = 2 is saved as "3", and the first
    // sheet leaves the attribute out.
    x.Attr("current", d->Current + 1, 1);
    x.Attr("showTabs", d->ShowTabs, 1);
    x.Attr("editBar", d->ShowEditBar, false);
    x.Attr("hScroll", d->ShowHScrollBar, 1);
    x.Attr("vScroll", d->ShowVScrollBar, 1);
    x.Attr("inCellEditing", d->AllowInCellEditing, true);
    x.Attr("colWidthUnits", d->ColWidthUnits, 0);
    x.Attr("protection", d->EnableProtection, false);

    // Stands before the numbered formats, because Run fills their missing font name and size from
    // it.
    w.writeStartElement(QStringLiteral("defaultFormat"));
    x.Format(d->Formats.Get(0));
    w.writeEndElement();
    // The ids come out as 1, 2, 3 without gaps, which Run insists on.
    for (size_t i = 0; i < fmtOrder.size(); ++i) {
        w.writeStartElement(QStringLiteral("format"));
        w.writeAttribute(QStringLiteral("id"), QString::number(i + 1));
        x.Format(d->Formats.Get(fmtOrder[i]));
        w.writeEndElement();
    }
    for (const TF1DefinedName& n : d->Names) {
        w.writeStartElement(QStringLiteral("name"));
        // A direct writeAttribute does not pass through Attr, so the text has to be cleaned here.
        w.writeAttribute(QStringLiteral("name"), XmlText(n.Name));
        w.writeAttribute(QStringLiteral("definition"), XmlText(n.Definition));
        w.writeEndElement();
    }
    const TF1PageSetup psDef;
    for (const auto& sp : d->Sheets) {
        const TF1Sheet& s = *sp;
        w.writeStartElement(QStringLiteral("sheet"));
        w.writeAttribute(QStringLiteral("name"), XmlText(s.Name));
        x.Attr("grid", s.ShowGridLines, true);
        x.Attr("rowHeading", s.ShowRowHeading, true);
        x.Attr("colHeading", s.ShowColHeading, true);
        x.Attr("zeroValues", s.ShowZeroValues, true);
        x.Attr("selected", s.Selected, false);
        x.Attr("topRow", s.TopRow, 1);
        x.Attr("leftCol", s.LeftCol, 1);
        x.Attr("fixedRow", s.FixedRow, 1);
        x.Attr("fixedRows", s.FixedRows, 0);
        x.Attr("fixedCol", s.FixedCol, 1);
        x.Attr("fixedCols", s.FixedCols, 0);
        x.Attr("viewScale", s.ViewScale, 100);
        x.Attr("hdrWidth", s.HdrWidth, -1);
        x.Attr("hdrHeight", s.HdrHeight, -1);
        x.Attr("defaultColWidth", s.DefaultColWidth, -1);
        x.Attr("defaultRowHeight", s.DefaultRowHeight, -1);
        {
            // The ranges are given an empty sheet name, since the selection belongs to the sheet
            // it is written in. The default "$A$1" is the text ReadSheet parses when the attribute
            // is missing.
            std::vector<TF1Area> areas;
            for (const TF1Range& r : s.Selection)
                areas.push_back(TF1Area{QString(), r});
            x.Attr("selection", F1Ref::AreasText(areas), QStringLiteral("$A$1"));
        }
        x.Attr("activeRow", s.ActiveRow, 1);
        x.Attr("activeCol", s.ActiveCol, 1);

        const TF1PageSetup& p = s.PageSetup;
        // A setup equal to the default gets no element at all; otherwise the element holds just
        // the fields that differ. A new field of TF1PageSetup has to be added here and in
        // ReadSheet, or it is lost on saving.
        if (!(p == psDef)) {
            w.writeStartElement(QStringLiteral("pageSetup"));
            x.Attr("landscape", p.Landscape, psDef.Landscape);
            x.Attr("paper", p.PaperSize, psDef.PaperSize);
            x.Attr("scale", p.PrintScale, psDef.PrintScale);
            x.Attr("fitToPage", p.FitToPage, psDef.FitToPage);
            x.Attr("fitWide", p.FitPagesWide, psDef.FitPagesWide);
            x.Attr("fitTall", p.FitPagesTall, psDef.FitPagesTall);
            x.Attr("autoPageNumber", p.AutoPageNumber, psDef.AutoPageNumber);
            x.Attr("startPage", p.StartPageNumber, psDef.StartPageNumber);
            x.AttrD("left", p.LeftMargin, psDef.LeftMargin);
            x.AttrD("right", p.RightMargin, psDef.RightMargin);
            x.AttrD("top", p.TopMargin, psDef.TopMargin);
            x.AttrD("bottom", p.BottomMargin, psDef.BottomMargin);
            x.AttrD("headerMargin", p.HeaderMargin, psDef.HeaderMargin);
            x.AttrD("footerMargin", p.FooterMargin, psDef.FooterMargin);
            x.Attr("centerH", p.CenterHoriz, psDef.CenterHoriz);
            x.Attr("centerV", p.CenterVert, psDef.CenterVert);
            x.Attr("header", p.Header);
            x.Attr("footer", p.Footer);
            x.Attr("printArea", p.PrintArea);
            x.Attr("printTitles", p.PrintTitles);
            x.Attr("gridLines", p.PrintGridLines, psDef.PrintGridLines);
            x.Attr("blackAndWhite", p.PrintBlackAndWhite, psDef.PrintBlackAndWhite);
            x.Attr("rowHeadings", p.PrintRowHeadings, psDef.PrintRowHeadings);
            x.Attr("colHeadings", p.PrintColHeadings, psDef.PrintColHeadings);
            x.Attr("leftToRight", p.PrintLeftToRight, psDef.PrintLeftToRight);
            w.writeEndElement();
        }
        // Cols is indexed from 0 and the file counts from 1, so index 1 is written as c="2". Going
        // upwards gives the strictly rising order that ReadSheet requires.
        for (size_t c = 0; c < s.Cols.size(); ++c) {
            const TF1ColData& cd = s.Cols[c];
            if (cd.IsDefault())
                continue;
            w.writeStartElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("c"), QString::number(c + 1));
            x.Attr("width", cd.Width, -1);
            x.Attr("hidden", cd.Hidden, false);
            if (cd.FormatId)
                w.writeAttribute(QStringLiteral("s"), QString::number(fmtNo[cd.FormatId]));
            w.writeEndElement();
        }
        for (size_t r = 0; r < s.Rows.size(); ++r) {
            const TF1RowData& rd = s.Rows[r];
            // Height -1 means unset, so a height of 0 is a setting and is written. The row element
            // must come before the cells of its row: each cell moves the reader's lastRow to its
            // own row, and a row element with r = 5 after a cell of row 5 would be refused.
            if (rd.Height >= 0 || rd.Hidden || rd.FormatId) {
                w.writeStartElement(QStringLiteral("row"));
                w.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
                x.Attr("height", rd.Height, -1);
                x.Attr("hidden", rd.Hidden, false);
                if (rd.FormatId)
                    w.writeAttribute(QStringLiteral("s"), QString::number(fmtNo[rd.FormatId]));
                w.writeEndElement();
            }
            // Cells are written whether or not their row had an element of its own. A blank cell
            // with a format is kept too: it gets its address and "s" but no value.
            for (const TF1Cell& c : rd.Cells) {
                w.writeStartElement(QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
                w.writeAttribute(QStringLiteral("c"), QString::number(c.Col));
                if (c.FormatId)
                    w.writeAttribute(QStringLiteral("s"), QString::number(fmtNo[c.FormatId]));
                if (c.HasFormula()) {
                    // A text kept as written goes with an "=" before it, which reading drops again:
                    // so its own leading "=" and blanks are kept.
                    const TF1FormulaProgram& prog = *d->Programs[c.FormulaId];
                    QString f = F1Formula::Decompile(prog, int(r + 1), c.Col);
                    if (!prog.IsValid())
                        f.prepend(u'=');
                    w.writeAttribute(QStringLiteral("f"), XmlText(f));
                } else {
                    // A number carries no "t", and the reader takes a "v" without "t" as a number.
                    // Every other kind with a value names itself.
                    switch (c.Kind) {
                    case F1::ValueKind::Number: w.writeAttribute(QStringLiteral("v"), Num(c.Number)); break;
                    case F1::ValueKind::Text:
                        w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
                        // The text itself is written, not TextId, as that is an index into this
                        // book's string table. Reading interns the text again and may give it
                        // another index.
                        w.writeAttribute(QStringLiteral("v"), XmlText(d->Strings[c.TextId]));
                        break;
                    case F1::ValueKind::Bool:
                        w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                        w.writeAttribute(QStringLiteral("v"), c.Number != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                        break;
                    case F1::ValueKind::Error:
                        w.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
                        // The mask leaves just the error code. For a value outside its list
                        // ErrorText gives an empty text, and the reader would refuse the whole
                        // file because of it.
                        w.writeAttribute(QStringLiteral("v"), F1::ErrorText(F1::CellError(uint8_t(c.Error) & F1Calc::ErrMask)));
                        break;
                    default: break;
                    }
                }
                w.writeEndElement();
            }
        }
        for (const TF1Range& m : s.Merges) {
            w.writeStartElement(QStringLiteral("merge"));
            // Written without a sheet name; the reader refuses a merge that names a sheet.
            w.writeAttribute(QStringLiteral("ref"), F1Ref::RangeText(m));
            w.writeEndElement();
        }
        for (int b : s.RowBreaks) {
            w.writeStartElement(QStringLiteral("rowBreak"));
            w.writeAttribute(QStringLiteral("at"), QString::number(b));
            w.writeEndElement();
        }
        for (int b : s.ColBreaks) {
            w.writeStartElement(QStringLiteral("colBreak"));
            w.writeAttribute(QStringLiteral("at"), QString::number(b));
            w.writeEndElement();
        }
        for (const TF1DrawingObject& o : s.Objects) {
            w.writeStartElement(QStringLiteral("object"));
            w.writeAttribute(QStringLiteral("id"), QString::number(o.Id));
            w.writeAttribute(QStringLiteral("type"), QString::number(o.Type));
            x.Attr("name", o.Name);
            // Columns go to x and rows to y. They are doubles, so fractions of a cell are kept.
            w.writeAttribute(QStringLiteral("x1"), Num(o.Col1));
            w.writeAttribute(QStringLiteral("y1"), Num(o.Row1));
            w.writeAttribute(QStringLiteral("x2"), Num(o.Col2));
            w.writeAttribute(QStringLiteral("y2"), Num(o.Row2));
            // A number, not a flag, so it goes through the int overload and is read back with Int.
            x.Attr("selected", o.Selected, 0);
            x.Attr("text", o.Text);
            // The attributes of the object end here: once a child element has been started,
            // nothing can be added to the object's own tag.
            for (const QString& item : o.Items) {
                w.writeStartElement(QStringLiteral("item"));
                w.writeAttribute(QStringLiteral("text"), XmlText(item));
                w.writeEndElement();
            }
            if (!o.Picture.isEmpty()) {
                w.writeStartElement(QStringLiteral("picture"));
                // Base64 is plain ASCII, so the conversion through Latin-1 loses nothing.
                w.writeAttribute(QStringLiteral("data"), QString::fromLatin1(o.Picture.toBase64()));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement(); // sheet
    }
    w.writeEndElement(); // workbook
    w.writeEndDocument();
    // QXmlStreamWriter records an error instead of throwing, so one check after the end of the
    // document covers all the writes above.
    if (w.hasError())
        throw EF1Error(QStringLiteral("Книгу не удалось записать в формате XML"));
    return out;
}

namespace F1Vts {

// Walks the XML once, forwards, and fills D as it goes. Next() enters an element and keeps its
// attributes in A; the getters below read A, so everything wanted from an element must be fetched
// before the next call of Next(). A bad value ends the reading with an exception from Fail, which
// leaves D half filled and fit only to be dropped.
class Reader_ {
public:
    Reader_(QXmlStreamReader& r, TF1BookData& d) : R(r), D(d) {}

    // The number is the line the stream has reached. LoadFromVts catches the exception and puts
    // its general message around this one.
    [[noreturn]] void Fail(const QString& what)
    {
        throw EF1Error(QStringLiteral("строка %1: %2").arg(R.lineNumber()).arg(what));
    }
    // Returns false both at the end of the parent element and after an XML error, so a loop over
    // Next() ends in the same way for either. Run tells them apart afterwards with hasError().
    bool Next()
    {
        if (!R.readNextStartElement())
            return false;
        A = R.attributes();
        return true;
    }
    // The default stands for a missing attribute; one that is present but empty gives an empty
    // text.
    QString Str(const char* name, const QString& def = QString())
    {
        const QXmlStreamAttributes& a = A;
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
    }
    // The range is checked for values from the file but not for def. Callers use this to tell
    // "absent" from "wrong": Int("size", -1, 1, ...) gives -1 when the attribute is missing, while
    // size="0" or size="-1" in the file fails.
    int Int(const char* name, int def, int lo, int hi)
    {
        const QXmlStreamAttributes& a = A;
        if (!a.hasAttribute(QLatin1String(name)))
            return def;
        bool ok = false;
        const int v = a.value(QLatin1String(name)).toInt(&ok);
        if (!ok || v < lo || v > hi)
            Fail(QStringLiteral("неверное значение атрибута %1").arg(QLatin1String(name)));
        return v;
    }
    int Required(const char* name, int lo, int hi)
    {
        if (!A.hasAttribute(QLatin1String(name)))
            Fail(QStringLiteral("нет атрибута %1").arg(QLatin1String(name)));
        // The attribute is known to be present, so lo in the place of the default is never
        // returned as such.
        return Int(name, lo, lo, hi);
    }
    // Strict on purpose of the format: "true" or an empty text fails, since Writer_ puts out
    // nothing but 1 and 0.
    bool Bool(const char* name, bool def)
    {
        const QString v = Str(name, def ? QStringLiteral("1") : QStringLiteral("0"));
        if (v != u"0" && v != u"1")
            Fail(QStringLiteral("неверное значение атрибута %1").arg(QLatin1String(name)));
        return v == u"1";
    }
    double Dbl(const char* name, double def)
    {
        const QXmlStreamAttributes& a = A;
        if (!a.hasAttribute(QLatin1String(name)))
            return def;
        bool ok = false;
        const double v = a.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            Fail(QStringLiteral("неверное число в атрибуте %1").arg(QLatin1String(name)));
        return v;
    }
    // Missing and empty both mean automatic. A number that does not fit into 32 bits makes the
    // conversion fail and is refused.
    uint32_t Clr(const char* name)
    {
        const QString v = Str(name);
        if (v.isEmpty())
            return F1::ColorAutomatic;
        bool ok = false;
        const uint32_t c = v.toUInt(&ok, 16);
        if (!ok)
            Fail(QStringLiteral("неверный цвет в атрибуте %1").arg(QLatin1String(name)));
        return c;
    }
    // The mirror of Writer_::Format: names and defaults must agree with it one for one. An empty
    // font name and size -1 mean "not given" and are left for Run to settle, because the default
    // format needs them and the others may inherit them.
    TF1Format Format()
    {
        TF1Format f;
        f.HAlign = uint8_t(Int("hAlign", f.HAlign, 1, TF1Format::MaxHAlign));
        f.VAlign = uint8_t(Int("vAlign", f.VAlign, 1, TF1Format::MaxVAlign));
        f.WordWrap = Bool("wrap", false);
        f.Rotation = Int("rotation", 0, -TF1Format::MaxRotation, TF1Format::MaxRotation);
        f.Indent = Int("indent", 0, 0, TF1Format::MaxIndent);
        f.Font.Name = Str("font");
        f.Font.Size20 = Int("size", -1, 1, TF1Format::MaxSize20);
        f.Font.Bold = Bool("bold", false);
        f.Font.Italic = Bool("italic", false);
        f.Font.Underline = Bool("underline", false);
        f.Font.Strikeout = Bool("strikeout", false);
        f.Font.Color = Clr("color");
        f.Font.CharSet = Int("charSet", 204, 0, TF1Format::MaxCharSet);
        f.PatternStyle = Int("pattern", 0, 0, TF1Format::MaxPattern);
        f.PatternFG = Clr("patternFG");
        f.PatternBG = Clr("patternBG");
        static const char* const sides[4] = {"borderLeft", "borderRight", "borderTop", "borderBottom"};
        static const char* const sideColors[4] = {"borderLeftColor", "borderRightColor", "borderTopColor", "borderBottomColor"};
        for (int i = 0; i < 4; ++i) {
            // The range check comes before the cast, so the value cannot be cut down to a
            // different style.
            f.Borders[size_t(i)].Style = uint8_t(Int(sides[i], 0, 0, TF1Format::MaxBorderStyle));
            f.Borders[size_t(i)].Color = Clr(sideColors[i]);
        }
        f.NumberFormat = Str("numberFormat", QStringLiteral("General"));
        f.Locked = Bool("locked", true);
        f.HiddenFormula = Bool("hiddenFormula", false);
        f.ValidationRule = Str("validationRule");
        f.ValidationText = Str("validationText");
        return f;
    }

    // Reads the root and its children in file order, then makes the checks that need the whole
    // book: XML errors, the presence of a default format and a sheet, the current sheet and the
    // missing object ids.
    void Run()
    {
        if (!Next() || R.name() != u"workbook")
            Fail(QStringLiteral("нет элемента workbook"));
        if (Str("format") != u"vts" || Str("version") != u"1")
            Fail(QStringLiteral("неизвестная версия формата"));
        D.Sheets.clear();
        D.TableName = Str("tableName");
        D.Title = Str("title");
        // Held back until the end, as the number of sheets is not known yet.
        const int current = Int("current", 1, 1, F1::MaxSheets);
        D.ShowTabs = Int("showTabs", 1, 0, 3);
        D.ShowEditBar = Bool("editBar", false);
        D.ShowHScrollBar = Int("hScroll", 1, 0, 2);
        D.ShowVScrollBar = Int("vScroll", 1, 0, 2);
        D.AllowInCellEditing = Bool("inCellEditing", true);
        D.ColWidthUnits = Int("colWidthUnits", 0, 0, 1);
        D.EnableProtection = Bool("protection", false);
        // Translates the file's format numbers to ids in D.Formats. Slot 0 is filled beforehand
        // with the default format, so a missing "s" gives id 0.
        std::vector<uint32_t> fmtIds{0};
        // Captures fmtIds by reference and so sees it grow. After two format elements its size is
        // 3 and "s" may be 0 to 2; a reference to a format that has not been read yet fails.
        auto fmtRef = [&]() -> uint32_t {
            const int s = Int("s", 0, 0, int(fmtIds.size()) - 1);
            return fmtIds[size_t(s)];
        };
        bool seenDefault = false;
        while (Next()) {
            const QStringView n = R.name();
            if (n == u"defaultFormat") {
                TF1Format f = Format();
                // The default format has nothing to inherit from, so it must bring its own font
                // name and size.
                if (f.Font.Name.isEmpty() || f.Font.Size20 < 0)
                    Fail(QStringLiteral("в формате по умолчанию нет шрифта"));
                D.Formats.SetDefault(f);
                seenDefault = true;
                // Moves on to the end tag of this element. Without it the next Next() would meet
                // that end tag, return false and end the loop too early.
                R.skipCurrentElement();
            } else if (n == u"format") {
                // A missing id gives 0, which never matches because fmtIds has at least one entry.
                // The first format must have id 1, the second 2, so the number is also the
                // position in fmtIds.
                if (Int("id", 0, 1, 1 << 30) != int(fmtIds.size()))
                    Fail(QStringLiteral("нарушен порядок форматов"));
                TF1Format f = Format();
                // The reference to the default format is used up before Intern is called, as that
                // may add to the table.
                const TF1Format& def = D.Formats.Get(0);
                if (f.Font.Name.isEmpty())
                    f.Font.Name = def.Font.Name;
                if (f.Font.Size20 < 0)
                    f.Font.Size20 = def.Font.Size20;
                // The position in fmtIds is the file's number, whatever id Intern returns.
                fmtIds.push_back(D.Formats.Intern(f));
                R.skipCurrentElement();
            } else if (n == u"name") {
                const QString name = Str("name");
                if (name.isEmpty())
                    Fail(QStringLiteral("имя без названия"));
                D.Names.push_back(TF1DefinedName{name, Str("definition")});
                R.skipCurrentElement();
            } else if (n == u"sheet") {
                // No skip afterwards: ReadSheet reads up to the end tag of the sheet itself.
                ReadSheet(fmtRef);
            } else {
                Fail(QStringLiteral("неизвестный элемент %1").arg(n.toString()));
            }
        }
        // Comes before the checks of the content, so that a file cut off in the middle is reported
        // as an XML error and not as a book without sheets.
        if (R.hasError())
            Fail(R.errorString());
        if (!seenDefault || D.Sheets.empty())
            Fail(QStringLiteral("в книге нет листов"));
        // With three sheets, current="4" fails and current="3" is stored as 2.
        if (current > int(D.Sheets.size()))
            Fail(QStringLiteral("неверный номер текущего листа"));
        D.Current = current - 1;
        // Free ids can be given out only now, when NextObjId lies above every id of all sheets. If
        // the file has one object without an id and one with id 5, the first gets 6 or higher.
        for (auto& sp : D.Sheets)
            for (TF1DrawingObject& o : sp->Objects)
                if (o.Id == 0)
                    o.Id = D.NextObjId++;
    }

    // Takes the attributes of the sheet first, because the first Next() of the loop replaces them
    // with those of a child. A template, as fmtRef is a lambda of Run.
    template <class FmtRef>
    void ReadSheet(FmtRef& fmtRef)
    {
        auto sp = std::make_unique<TF1Sheet>();
        TF1Sheet& s = *sp;
        s.Name = Str("name");
        // The search runs before the new sheet joins D.Sheets, so it cannot find itself.
        if (s.Name.isEmpty() || D.SheetIndex0(s.Name) >= 0)
            Fail(QStringLiteral("пустое или повторное имя листа"));
        s.ShowGridLines = Bool("grid", true);
        s.ShowRowHeading = Bool("rowHeading", true);
        s.ShowColHeading = Bool("colHeading", true);
        s.ShowZeroValues = Bool("zeroValues", true);
        s.Selected = Bool("selected", false);
        s.TopRow = Int("topRow", 1, 1, F1::MaxRow);
        s.LeftCol = Int("leftCol", 1, 1, F1::MaxCol);
        s.FixedRow = Int("fixedRow", 1, 1, F1::MaxRow);
        s.FixedRows = Int("fixedRows", 0, 0, F1::MaxRow);
        s.FixedCol = Int("fixedCol", 1, 1, F1::MaxCol);
        s.FixedCols = Int("fixedCols", 0, 0, F1::MaxCol);
        s.ViewScale = Int("viewScale", 100, 10, 400);
        // -1 means unset and lies within the range, so unlike the font size it may also be written
        // out in the file.
        s.HdrWidth = Int("hdrWidth", -1, -1, 1 << 20);
        s.HdrHeight = Int("hdrHeight", -1, -1, 1 << 20);
        s.DefaultColWidth = Int("defaultColWidth", -1, -1, F1::MaxColWidthTwips);
        // 409 * 20 = 8180 twips, that is 409 points; a single row has the same limit below.
        s.DefaultRowHeight = Int("defaultRowHeight", -1, -1, 409 * 20);
        {
            std::vector<TF1Area> areas;
            if (!F1Ref::ParseAreas(Str("selection", QStringLiteral("$A$1")), areas))
                Fail(QStringLiteral("неверное выделение"));
            // The list is emptied first, so the ranges from the file replace whatever a new sheet
            // starts with.
            s.Selection.clear();
            for (const TF1Area& a : areas)
                s.Selection.push_back(a.Range);
        }
        s.ActiveRow = Int("activeRow", 1, 1, F1::MaxRow);
        s.ActiveCol = Int("activeCol", 1, 1, F1::MaxCol);
        const int sheet0 = int(D.Sheets.size());
        // The sheet lives on the heap, so s stays valid after the pointer has moved into the
        // vector, also when the vector grows.
        D.Sheets.push_back(std::move(sp));
        // The last row and column seen. lastRow is shared by row and c elements, which keeps them
        // in one common order.
        int lastRow = 0, lastCol = 0;
        while (Next()) {
            const QStringView n = R.name();
            if (n == u"pageSetup") {
                TF1PageSetup& p = s.PageSetup;
                // Missing attributes take their values from a fresh setup, the same source
                // SaveToVts compares with.
                const TF1PageSetup def;
                p.Landscape = Bool("landscape", def.Landscape);
                p.PaperSize = Int("paper", def.PaperSize, 0, TF1PageSetup::MaxPaperSize);
                p.PrintScale = Int("scale", def.PrintScale, 0, TF1PageSetup::MaxPrintScale);
                p.FitToPage = Bool("fitToPage", def.FitToPage);
                p.FitPagesWide = Int("fitWide", def.FitPagesWide, 0, TF1PageSetup::MaxFitPages);
                p.FitPagesTall = Int("fitTall", def.FitPagesTall, 0, TF1PageSetup::MaxFitPages);
                p.AutoPageNumber = Bool("autoPageNumber", def.AutoPageNumber);
                p.StartPageNumber = Int("startPage", def.StartPageNumber, -TF1PageSetup::MaxStartPage, TF1PageSetup::MaxStartPage);
                p.LeftMargin = Dbl("left", def.LeftMargin);
                p.RightMargin = Dbl("right", def.RightMargin);
                p.TopMargin = Dbl("top", def.TopMargin);
                p.BottomMargin = Dbl("bottom", def.BottomMargin);
                p.HeaderMargin = Dbl("headerMargin", def.HeaderMargin);
                p.FooterMargin = Dbl("footerMargin", def.FooterMargin);
                p.CenterHoriz = Bool("centerH", def.CenterHoriz);
                p.CenterVert = Bool("centerV", def.CenterVert);
                p.Header = Str("header");
                p.Footer = Str("footer");
                p.PrintArea = Str("printArea");
                p.PrintTitles = Str("printTitles");
                p.PrintGridLines = Bool("gridLines", def.PrintGridLines);
                p.PrintBlackAndWhite = Bool("blackAndWhite", def.PrintBlackAndWhite);
                p.PrintRowHeadings = Bool("rowHeadings", def.PrintRowHeadings);
                p.PrintColHeadings = Bool("colHeadings", def.PrintColHeadings);
                p.PrintLeftToRight = Bool("leftToRight", def.PrintLeftToRight);
                R.skipCurrentElement();
            } else if (n == u"col") {
                const int c = Int("c", 0, 1, F1::MaxCol);
                // 0 stands for a missing number, as the file itself may not hold less than 1.
                // Equal numbers are refused along with falling ones, so no column is set twice.
                if (c == 0 || c <= lastCol)
                    Fail(QStringLiteral("нарушен порядок колонок"));
                lastCol = c;
                TF1ColData& cd = s.ColRef(c);
                cd.Width = Int("width", -1, -1, F1::MaxColWidthTwips);
                cd.Hidden = Bool("hidden", false);
                cd.FormatId = fmtRef();
                R.skipCurrentElement();
            } else if (n == u"row") {
                const int r = Int("r", 0, 1, F1::MaxRow);
                if (r == 0 || r <= lastRow)
                    Fail(QStringLiteral("нарушен порядок строк"));
                lastRow = r;
                TF1RowData& rd = s.RowRef(r);
                rd.Height = Int("height", -1, -1, 409 * 20);
                rd.Hidden = Bool("hidden", false);
                rd.FormatId = fmtRef();
                R.skipCurrentElement();
            } else if (n == u"c") {
                const int r = Int("r", 0, 1, F1::MaxRow);
                const int c = Int("c", 0, 1, F1::MaxCol);
                // Equal to lastRow is allowed here, unlike for a row element: a row has many
                // cells, and its own element comes before them.
                if (r == 0 || c == 0 || r < lastRow)
                    Fail(QStringLiteral("неверный адрес ячейки"));
                lastRow = r;
                TF1RowData& rd = s.RowRef(r);
                // Columns must rise within a row, so that push_back leaves Cells sorted by Col.
                // After column 3, another cell for column 3 or 2 fails.
                if (!rd.Cells.empty() && rd.Cells.back().Col >= c)
                    Fail(QStringLiteral("нарушен порядок ячеек"));
                TF1Cell cell;
                cell.Col = uint16_t(c);
                cell.FormatId = fmtRef();
                const QString f = Str("f");
                const QString t = Str("t");
                // A formula wins: "t" and "v" are not looked at when "f" has text.
                if (!f.isEmpty()) {
                    cell.FormulaId = D.InternProgram(F1Formula::Compile(f, r, c));
                    // No result comes with the formula. The kind is set provisionally, and
                    // LoadFromVts marks the book Dirty.
                    cell.Kind = F1::ValueKind::Number;
                } else if (t.isEmpty()) {
                    // Neither "t" nor "v" is a blank cell kept for its format; its kind stays as
                    // TF1Cell sets it.
                    if (A.hasAttribute(QStringLiteral("v"))) {
                        cell.Kind = F1::ValueKind::Number;
                        cell.Number = Dbl("v", 0);
                    }
                } else if (t == u"s") {
                    cell.Kind = F1::ValueKind::Text;
                    cell.TextId = D.InternString(Str("v"));
                } else if (t == u"b") {
                    cell.Kind = F1::ValueKind::Bool;
                    // Booleans live in Number as 1 or 0, where SaveToVts looks for them.
                    cell.Number = Bool("v", false) ? 1 : 0;
                } else if (t == u"e") {
                    cell.Kind = F1::ValueKind::Error;
                    cell.Error = F1::ErrorFromText(Str("v"));
                    if (cell.Error == F1::CellError::None)
                        Fail(QStringLiteral("неизвестное значение ошибки"));
                } else {
                    Fail(QStringLiteral("неизвестный тип ячейки"));
                }
                rd.Cells.push_back(cell);
                R.skipCurrentElement();
            } else if (n == u"merge") {
                TF1Area a;
                // A merge belongs to the sheet it stands in, so a reference with a sheet name is
                // refused.
                if (!F1Ref::ParseArea(Str("ref"), a) || !a.SheetName.isEmpty())
                    Fail(QStringLiteral("неверная объединённая область"));
                s.AddMerge(a.Range);
                R.skipCurrentElement();
            } else if (n == u"rowBreak") {
                // There is no sensible default for a break, hence Required. The smallest value is
                // 2, so a break at the first row or column is refused.
                s.RowBreaks.push_back(Required("at", 2, F1::MaxRow));
                R.skipCurrentElement();
            } else if (n == u"colBreak") {
                s.ColBreaks.push_back(Required("at", 2, F1::MaxCol));
                R.skipCurrentElement();
            } else if (n == u"object") {
                TF1DrawingObject o;
                o.Id = Int("id", 0, 1, 1 << 30);  // 0: numbered after the whole book is read
                o.Type = Int("type", F1::ObjPicture, 1, 100);
                o.Name = Str("name");
                // Without coordinates the object takes the box from (0, 0) to (1, 1).
                o.Col1 = Dbl("x1", 0);
                o.Row1 = Dbl("y1", 0);
                o.Col2 = Dbl("x2", 1);
                o.Row2 = Dbl("y2", 1);
                o.Selected = Int("selected", 0, -1, 1 << 20);
                o.Text = Str("text");
                // Each Next() here overwrites A with the attributes of a child, so those of the
                // object had to be read above. The loop runs up to the end tag of the object,
                // which is why no skip follows it.
                while (Next()) {
                    if (R.name() == u"item")
                        o.Items << Str("text");
                    else if (R.name() == u"picture")
                        o.Picture = QByteArray::fromBase64(Str("data").toLatin1());
                    else
                        Fail(QStringLiteral("неизвестный элемент объекта"));
                    R.skipCurrentElement();
                }
                // Keeps the counter above every id read so far: id 7 makes it at least 8. An
                // object with id 0 raises it to 1 at the least.
                D.NextObjId = std::max(D.NextObjId, o.Id + 1);
                s.Objects.push_back(o);
            } else {
                Fail(QStringLiteral("неизвестный элемент %1").arg(n.toString()));
            }
        }
        (void)sheet0;
        // The cells were appended one by one, which leaves spare capacity in the vectors; it is
        // given back once the sheet is complete.
        for (TF1RowData& rd : s.Rows)
            rd.Cells.shrink_to_fit();
    }

private:
    QXmlStreamReader& R;
    // Not owned: LoadFromVts holds it and throws it away if reading fails.
    TF1BookData& D;
    // A copy of the attributes of the element entered last, which stays usable while the stream
    // moves on.
    QXmlStreamAttributes A;
};

} // namespace F1Vts

// Reads into fresh data and puts it in place of the old only after Run has succeeded. When the
// file is refused, the exception leaves the open book as it was.
void TF1Book61::LoadFromVts(const QByteArray& data)
{
    auto fresh = std::make_unique<TF1BookData>(this);
    fresh->Sheets.clear();
    QXmlStreamReader r(data);
    F1Vts::Reader_ reader(r, *fresh);
    try {
        reader.Run();
    } catch (const EF1Error& e) {
        throw EF1Error(QStringLiteral("Файл книги повреждён или имеет неизвестный формат (%1)").arg(e.Message()));
    }
    // These belong to the running book and are not in the file, so they are taken over from the
    // old data. This has to happen before the swap, which frees it. Keeping the handle lets it go
    // on naming this book after a load.
    fresh->Handle = d->Handle;
    fresh->Sep = d->Sep;
    fresh->AutoRecalc = d->AutoRecalc;
    // Formulas were read without results, so they still have to be calculated.
    fresh->Dirty = true;
    fresh->Modified = false;
    // References into the old data end here. The signal comes last, so that whoever receives it
    // sees the new book.
    d = std::move(fresh);
    emit Changed();
}

// The type is found from the content, not from the file name, and is handed back through fileType,
// which is not read here for a ".vts" file.
void TF1Book61::ReadEx(const QString& path, int& fileType)
{
    QFile f(path);
    if (!QFileInfo::exists(path))
        throw EF1Error(QStringLiteral("Файл не найден: %1").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw EF1Error(QStringLiteral("Не удалось открыть файл: %1").arg(path));
    const QByteArray data = f.readAll();
    // Closed before the foreign reader is called, as that gets the path and not the data.
    f.close();
    const QByteArray head = data.left(512).trimmed();
    // Any file that begins as XML is taken for the book's own format. One with another root
    // element is refused by Run and is not offered to the foreign reader.
    if (head.startsWith("<?xml") || head.startsWith("<workbook")) {
        try {
            LoadFromVts(data);
        } catch (const EF1Error& e) {
            throw EF1Error(e.Message() + QStringLiteral(": ") + path);
        }
        fileType = F1::FileVTS;
        return;
    }
    // Tests that a reader is registered before calling it. If it returns false, the file counts as
    // unknown and the error below is thrown.
    if (F1Vts::Reader() && F1Vts::Reader()(*this, path, fileType))
        return;
    throw EF1Error(QStringLiteral("Неизвестный формат файла: %1").arg(path));
}

void TF1Book61::Read(const QString& path)
{
    int type = 0;
    ReadEx(path, type);
}

void TF1Book61::WriteEx(const QString& path, int fileType) const
{
    if (fileType != F1::FileVTS) {
        if (!F1Vts::Writer())
            throw EF1Error(QStringLiteral("Запись файлов этого типа недоступна: %1").arg(path));
        F1Vts::Writer()(*this, path, fileType);
        return;
    }
    // The whole text is made before the file is opened, so an exception from SaveToVts does not
    // touch the disk.
    const QByteArray data = SaveToVts();
    // A save that is not complete leaves the previous file as it was.
    QSaveFile f(path);
    // QSaveFile writes to a temporary file, and commit() puts it in the place of the target. The
    // chain stops at the first failure, a short write included; without a commit the temporary
    // file is discarded.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EF1Error(QStringLiteral("Не удалось записать файл: %1 (%2)").arg(path, f.errorString()));
    // Reached only after a successful commit, so a failed save leaves the book marked as changed.
    d->Modified = false;
}

// Holds for all books. While the slot is empty, WriteEx refuses every type but ".vts".
void TF1Book61::SetForeignWriter(TF1ForeignWriter writer) { F1Vts::Writer() = std::move(writer); }
void TF1Book61::SetForeignReader(TF1ForeignReader reader) { F1Vts::Reader() = std::move(reader); }
