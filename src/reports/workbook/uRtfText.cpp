/*
 * Converts RTF to a QTextDocument and back, and decodes single-byte text by code page. For
 * reading, TReader::Run splits the bytes into groups, control words and characters; ControlWord
 * changes the state of the innermost group, and Text gathers characters of one format into a run
 * that Flush inserts. For writing, WriteRtf walks the document twice: first to number fonts and
 * colours, then to write paragraphs that refer to those numbers. The code page tables are cached
 * between calls and serve both directions.
 */
#include "reports/workbook/uRtfText.h"

#include "core/util/uTextUtils.h"
#include "platform/limits/uNestingDepth.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <array>
#include <vector>

namespace uRtfText {

namespace {

// Document units are screen pixels at 96 per inch: 15 twips each.
constexpr double TwipsPerPixel = 15.0;

// Charset 1 and the unlisted ones follow the document's own code page, the one set by \ansicpg;
// charset 204, for example, gives 1251 whatever the document says.
int CodePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0: return 1252;
    case 1: return documentCodePage;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return documentCodePage;
    }
}

// One 256-character table per code page, made on first use.
const QString& CodePageTable(int codePage)
{
    // The returned reference points into this hash and may move when another code page is added,
    // so use it before asking for a different table.
    static QHash<int, QString> tables;
    auto it = tables.find(codePage);
    if (it != tables.end())
        return *it;
    // Decoding all byte values in one go gives a string whose index is the byte itself.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QString table;
    if (codePage == 1251) {
        table = Win1251ToStr(all);
    } else if (codePage == 866) {
        table = OemToStr(all);
    } else {
        const QByteArray name = (codePage == 437 || codePage == 850 ? QByteArray("IBM") : QByteArray("windows-"))
                                + QByteArray::number(codePage);
        // A code page the decoder does not know is read as windows-1252.
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252");
        if (decoder.isValid())
            table = decoder.decode(all);
        // Callers index the table with any byte and no check of their own, so it must hold exactly
        // 256 characters; any other result is replaced by Latin-1.
        if (table.size() != 256)
            table = QString::fromLatin1(all);
    }
    return *tables.insert(codePage, table);
}

// Where the characters of a group go. It is part of TState, so nested groups inherit it and the
// closing brace ends it.
enum class TDest { Text, FontTable, ColorTable, Skip };

// The settings of one group: copied from the outer group at "{" and dropped at "}". Font size is
// in half-points, so 24 is 12 pt, and the indents and spacing are in twips.
struct TState {
    TDest Dest = TDest::Text;
    int Font = -1;          // font number, -1: the default font
    int HalfPoints = 24;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int Color = 0;          // colour table index, 0: automatic
    int UnicodeSkip = 1;
    // paragraph
    Qt::Alignment Align = Qt::AlignLeft;
    int LeftIndent = 0, RightIndent = 0, FirstIndent = 0, SpaceBefore = 0, SpaceAfter = 0;
    bool Bullet = false;
};

struct TFont {
    QString Name;
    // Charset 1 leads CodePageOfCharset to the document's code page until \fcharset names another.
    int Charset = 1;
};

// Reads one text into one document. It holds references to both, so they must outlive it. What
// sits outside TState, such as the font and colour tables, belongs to the whole text and is not
// restored by a closing brace.
class TReader {
public:
    TReader(const QByteArray& rtf, QTextDocument& doc) : FIn(rtf), FDoc(doc), FCursor(&doc) {}

    bool Run(QString* error);

private:
    bool Fail(QString* error, const QString& reason)
    {
        // The caller may pass no place for the reason.
        if (error)
            *error = reason;
        return false;
    }
    void ControlWord(const QByteArray& word, bool hasParam, int param);
    void Text(QChar c);
    void Bytes(char byte);
    void Flush();
    void EndParagraph(bool last);
    QTextCharFormat CharFormat();
    int CodePage() const;
    TState& S() { return FStack.back(); }

    const QByteArray& FIn;
    QTextDocument& FDoc;
    QTextCursor FCursor;
    std::vector<TState> FStack;
    QMap<int, TFont> FFonts;
    // The position is the number used by \cf; an invalid colour stands for an entry without
    // components.
    std::vector<QColor> FColors;
    int FDefaultFont = 0;
    int FDocumentCodePage = 1252;
    // font table entry being read
    int FTableFont = -1;
    QString FTableName;
    // colour table entry being read
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    // the run of text in one format waiting to be inserted
    QString FRun;
    QTextCharFormat FRunFormat;
    // Set by whatever may change the format; the format is worked out only when the next character
    // arrives, so a series of control words costs one CharFormat call.
    bool FFormatDirty = true;
    int FSkipChars = 0;              // characters left to skip after \u
    bool FPendingStar = false;       // "\*" seen: an unknown destination is skipped
    QTextList* FList = nullptr;      // the list of the previous bulleted paragraph
};

// The code page follows the current font's charset, so the same byte can give different characters
// in two groups. A font missing from the table falls back to the document's code page.
int TReader::CodePage() const
{
    const TState& s = FStack.back();
    const int font = s.Font < 0 ? FDefaultFont : s.Font;
    auto it = FFonts.find(font);
    if (it == FFonts.end())
        return FDocumentCodePage;
    return CodePageOfCharset(it->Charset, FDocumentCodePage);
}

QTextCharFormat TReader::CharFormat()
{
    const TState& s = FStack.back();
    QTextCharFormat f;
    const int font = s.Font < 0 ? FDefaultFont : s.Font;
    auto it = FFonts.find(font);
    if (it != FFonts.end() && !it->Name.isEmpty())
        f.setFontFamilies({it->Name});
    // Half-points may be odd: 25 gives 12.5 pt.
    f.setFontPointSize(s.HalfPoints > 0 ? s.HalfPoints / 2.0 : 12.0);
    f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italic);
    f.setFontUnderline(s.Underline);
    f.setFontStrikeOut(s.StrikeOut);
    // Colour 0, a number beyond the table and an entry without components leave the foreground
    // unset, so the document's own text colour applies.
    if (s.Color > 0 && s.Color < int(FColors.size()) && FColors[s.Color].isValid())
        f.setForeground(FColors[s.Color]);
    return f;
}

void TReader::Flush()
{
    if (FRun.isEmpty())
        return;
    // Uses the format the run was gathered under, not the current state, which may have changed
    // since.
    FCursor.insertText(FRun, FRunFormat);
    FRun.clear();
}

void TReader::Text(QChar c)
{
    TState& s = S();
    if (FSkipChars > 0) {
        --FSkipChars;
        return;
    }
    switch (s.Dest) {
    case TDest::Skip:
        return;
    case TDest::ColorTable:
        if (c == QLatin1Char(';')) {
            // An entry closed without \red, \green or \blue is stored as an invalid colour. The
            // usual ";" at the start of the table thus fills position 0.
            FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
            FRed = FGreen = FBlue = 0;
            FColorSet = false;
        }
        return;
    case TDest::FontTable:
        if (c == QLatin1Char(';')) {
            // A name is stored only once an \f has given it a number.
            if (FTableFont >= 0)
                FFonts[FTableFont].Name = FTableName.trimmed();
            FTableName.clear();
        } else if (c.unicode() >= 0x20) {
            FTableName += c;
        }
        return;
    case TDest::Text:
        // Control characters are no text (line breaks and tabs have words of their own).
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return;
        break;
    }
    if (FFormatDirty) {
        const QTextCharFormat f = CharFormat();
        // The waiting run must go in before its format is replaced. When the format proves equal
        // the run simply continues: "{\b a}{\b b}" is inserted as one run "ab".
        if (f != FRunFormat) {
            Flush();
            FRunFormat = f;
        }
        FFormatDirty = false;
    }
    FRun += c;
}

void TReader::Bytes(char byte)
{
    // The cast is needed because char may be signed, and a byte such as 0xC0 would then give a
    // negative index.
    Text(CodePageTable(CodePage()).at(uchar(byte)));
}

// Formats the block the cursor stands in with the settings in force at the paragraph's end, then
// opens the next block unless this is the last one.
void TReader::EndParagraph(bool last)
{
    Flush();
    const TState& s = FStack.back();
    QTextBlockFormat b;
    b.setAlignment(s.Align);
    // Twips become pixels here: an indent of 720 gives 720 / 15 = 48.
    b.setLeftMargin(s.LeftIndent / TwipsPerPixel);
    b.setRightMargin(s.RightIndent / TwipsPerPixel);
    b.setTextIndent(s.FirstIndent / TwipsPerPixel);
    b.setTopMargin(s.SpaceBefore / TwipsPerPixel);
    b.setBottomMargin(s.SpaceAfter / TwipsPerPixel);
    if (s.Bullet) {
        // A bullet carries its own indent: the paragraph's indents of the bullet are not repeated.
        b.setLeftMargin(0);
        b.setTextIndent(0);
    }
    // Must come before the list calls: it replaces the whole block format, and list membership is
    // part of that.
    FCursor.setBlockFormat(b);
    if (s.Bullet) {
        // Bulleted paragraphs in a row share one list; a plain paragraph between them makes the
        // next bullet start a new list.
        if (FList)
            FList->add(FCursor.block());
        else
            FList = FCursor.createList(QTextListFormat::ListDisc);
    } else {
        FList = nullptr;
    }
    if (!last) {
        // The empty format keeps the new block from taking over the margins and list of the one
        // before.
        FCursor.insertBlock(QTextBlockFormat());
        FFormatDirty = true;
    }
}

// Applies one control word to the innermost group. The checks run by destination: a skipped group
// ignores the word, the font and colour tables take only their own words, and what is left
// concerns the text. A word that matches nothing changes no setting, unless "\*" came before it.
void TReader::ControlWord(const QByteArray& w, bool hasParam, int param)
{
    TState& s = S();
    // "\*" concerns just the word after it, so the mark is taken and cleared at once.
    const bool star = FPendingStar;
    FPendingStar = false;
    // After \u: a control word stands for one of the characters to skip.
    if (FSkipChars > 0 && w != "u") {
        --FSkipChars;
        return;
    }
    // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || param != 0;

    if (s.Dest == TDest::Skip)
        return;
    // Unicode escapes, in the text and in font names alike.
    if (w == "u" && hasParam) {
        // RTF writes the code as a signed 16-bit number, so -3913 means 65536 - 3913 = 61623,
        // which is U+F0B7.
        const int code = param < 0 ? param + 65536 : param;
        Text(QChar(char16_t(code & 0xFFFF)));
        // Set only after Text has taken the character; set earlier, it would swallow that
        // character.
        FSkipChars = s.UnicodeSkip;
        return;
    }
    if (w == "uc") { s.UnicodeSkip = qMax(0, param); return; }
    if (s.Dest == TDest::FontTable) {
        if (w == "f") {
            FTableFont = param;
            FTableName.clear();
            // Creates the entry at once, so a font without a name still has a charset for
            // CodePage.
            FFonts[param];
        } else if (w == "fcharset" && FTableFont >= 0) {
            FFonts[FTableFont].Charset = param;
        } else if (star || w == "panose" || w == "falt" || w == "fname") {
            // The rest of such a group is skipped, so its characters do not mix into the font's
            // name.
            s.Dest = TDest::Skip;
        }
        return;
    }
    if (s.Dest == TDest::ColorTable) {
        // The components wait in FRed, FGreen and FBlue until Text meets the ";" that ends the
        // entry.
        if (w == "red") FRed = param, FColorSet = true;
        else if (w == "green") FGreen = param, FColorSet = true;
        else if (w == "blue") FBlue = param, FColorSet = true;
        return;
    }

    // destinations
    static const QList<QByteArray> skipped = {
        "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "nonshppict", "listtable", "listoverridetable", "pntext", "listtext",
        "fldinst", "xe", "tc", "rxe", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "pn", "bkmkstart", "bkmkend",
        "template", "revtbl", "rsidtbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "generator", "mmathPr", "pgdsctbl", "userprops", "docvar"};
    if (w == "fonttbl") { Flush(); s.Dest = TDest::FontTable; return; }
    if (w == "colortbl") { Flush(); s.Dest = TDest::ColorTable; FColors.clear(); return; }
    if (w == "field" || w == "fldrslt")
        return;   // the field's shown result is read as text, its instruction is skipped
    // Stands before the check of the skipped words, which include \pn too: that check would drop
    // the group without marking the outer paragraph as bulleted.
    if (w == "pn") {
        // the bullet's own group: the paragraph around it is bulleted
        if (FStack.size() >= 2)
            FStack[FStack.size() - 2].Bullet = true;
        s.Bullet = true;
        s.Dest = TDest::Skip;
        return;
    }
    if (skipped.contains(w)) { Flush(); s.Dest = TDest::Skip; return; }

    // characters
    if (w == "par" || w == "sect" || w == "page" || w == "row") { EndParagraph(false); return; }
    if (w == "line") { Text(QChar::LineSeparator); return; }
    if (w == "tab" || w == "cell") { Text(QLatin1Char('\t')); return; }
    // These go through Text like ordinary characters, so the format and the destination apply to
    // them as well.
    static const QHash<QByteArray, char16_t> symbols = {
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
    if (auto it = symbols.find(w); it != symbols.end()) { Text(QChar(*it)); return; }

    // document
    if (w == "ansicpg") { FDocumentCodePage = param; return; }
    // Groups that name no font depend on this number, so the current format has to be worked out
    // again.
    if (w == "deff") { FDefaultFont = param; FFormatDirty = true; return; }

    // character formatting
    FFormatDirty = true;
    // Resets character settings only; the paragraph's alignment, indents and bullet stay.
    if (w == "plain") {
        s.Font = -1; s.HalfPoints = 24; s.Bold = s.Italic = s.Underline = s.StrikeOut = false; s.Color = 0;
    } else if (w == "b") { s.Bold = on;
    } else if (w == "i") { s.Italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
        s.Underline = on;
    } else if (w == "ulnone") { s.Underline = false;
    } else if (w == "strike") { s.StrikeOut = on;
    } else if (w == "f") { s.Font = param;
    } else if (w == "fs") { s.HalfPoints = hasParam && param > 0 && param <= 3276 ? param : 24;
    } else if (w == "cf") { s.Color = param;
    // paragraph formatting
    } else if (w == "pard") {
        // Resets paragraph settings only, so bold or a font set earlier in the group goes on into
        // the next paragraph.
        s.Align = Qt::AlignLeft; s.LeftIndent = s.RightIndent = s.FirstIndent = s.SpaceBefore = s.SpaceAfter = 0;
        s.Bullet = false;
    } else if (w == "ql") { s.Align = Qt::AlignLeft;
    } else if (w == "qc") { s.Align = Qt::AlignHCenter;
    } else if (w == "qr") { s.Align = Qt::AlignRight;
    } else if (w == "qj") { s.Align = Qt::AlignJustify;
    } else if (w == "li") { s.LeftIndent = param;
    } else if (w == "ri") { s.RightIndent = param;
    } else if (w == "fi") { s.FirstIndent = param;
    } else if (w == "sb") { s.SpaceBefore = param;
    } else if (w == "sa") { s.SpaceAfter = param;
    } else if (w == "ls" || w == "ilvl") { s.Bullet = true;
    } else if (star) {
        // A word unknown to the code above that follows "\*" opens a destination that may be
        // ignored, so its whole group is skipped. Known words are handled earlier, with or without
        // the star.
        Flush();
        s.Dest = TDest::Skip;
    }
}

// Reads the bytes in one forward pass and stops at the brace that closes the outermost group; what
// follows it is not read. On failure the document may hold part of the text, which ReadRtf then
// clears.
bool TReader::Run(QString* error)
{
    FDoc.clear();
    FCursor = QTextCursor(&FDoc);
    const char* p = FIn.constData();
    const qsizetype n = FIn.size();
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\r' || p[i] == '\n' || p[i] == '\t'))
        ++i;
    // Also ensures that the first character the loop sees is "{", so the stack is filled before
    // any control word needs it.
    if (n - i < 5 || qstrncmp(p + i, "{\\rtf", 5) != 0)
        return Fail(error, QStringLiteral("нет заголовка RTF"));
    FStack.reserve(64);
    bool closed = false;
    while (i < n && !closed) {
        const char c = p[i];
        if (c == '{') {
            // Each group keeps a state of its own: a text nested deeper than the program's
            // limit is taken for damaged (no editor writes such a text).
            if (int(FStack.size()) >= limits::TNestingDepth::MaxLevels)
                return Fail(error, limits::TNestingDepth::TooDeepText(QStringLiteral("Оформление текста")));
            FStack.push_back(FStack.empty() ? TState() : FStack.back());
            ++i;
        } else if (c == '}') {
            if (FStack.empty())
                return Fail(error, QStringLiteral("лишняя закрывающая скобка"));
            // Done before the state is popped, because EndParagraph reads the paragraph settings
            // from the top of the stack.
            if (FStack.size() == 1) {
                // The end of the text: its last paragraph, unless the text ended with a paragraph
                // mark that left an empty one.
                Flush();
                // A block's length counts its separator, so 1 means an empty paragraph. "abc\par}"
                // therefore ends as one paragraph, not two.
                if (FCursor.block().length() <= 1 && FDoc.blockCount() > 1)
                    FCursor.deletePreviousChar();
                else
                    EndParagraph(true);
            }
            // A copy, because the check below needs the group's destination after the pop.
            const TState inner = FStack.back();
            FStack.pop_back();
            if (inner.Dest == TDest::FontTable && FTableFont >= 0 && !FTableName.trimmed().isEmpty()) {
                // an entry closed without its ";"
                FFonts[FTableFont].Name = FTableName.trimmed();
                FTableName.clear();
            }
            FFormatDirty = true;
            FSkipChars = 0;
            ++i;
            if (FStack.empty())
                closed = true;
        } else if (c == '\\') {
            if (FStack.empty())
                return Fail(error, QStringLiteral("текст вне группы"));
            ++i;
            if (i >= n)
                break;
            const char d = p[i];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype start = i;
                while (i < n && i - start < 32 && ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')))
                    ++i;
                const QByteArray word(p + start, i - start);
                bool hasParam = false;
                bool negative = false;
                long long param = 0;
                // A minus belongs to the number only when a digit follows; otherwise it stays in
                // the input and is read as text.
                if (i < n && p[i] == '-' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9') {
                    negative = true;
                    ++i;
                }
                const qsizetype digits = i;
                // Ten digits give at most 9999999999, which a long long holds; the value is then
                // bounded to 2147483647 before it becomes an int.
                while (i < n && p[i] >= '0' && p[i] <= '9' && i - digits < 10) {
                    param = param * 10 + (p[i] - '0');
                    hasParam = true;
                    ++i;
                }
                while (i < n && p[i] >= '0' && p[i] <= '9')
                    ++i;   // digits beyond a 32-bit value
                // One space after a control word only ends it and is no text; a second space would
                // be.
                if (i < n && p[i] == ' ')
                    ++i;
                param = qBound<long long>(-2147483647LL, negative ? -param : param, 2147483647LL);
                // The data may contain braces and backslashes, so it must not be parsed. The count
                // is kept between 0 and the bytes left, so the position never passes the end.
                if (word == "bin") {
                    // binary data of a picture or object: skipped as it stands
                    i += qMax<long long>(0, qMin<long long>(param, n - i));
                    continue;
                }
                ControlWord(word, hasParam, int(param));
            } else if (d == '\'') {
                // With fewer than two characters left the loop ends unclosed, and the text is
                // reported as cut off.
                if (i + 2 >= n)
                    break;
                bool ok = false;
                // Two hexadecimal digits make one byte: \'c0 gives 192, a Cyrillic capital A under
                // code page 1251. Anything but hexadecimal digits is passed over.
                const int byte = QByteArray(p + i + 1, 2).toInt(&ok, 16);
                i += 3;
                if (ok)
                    Bytes(char(byte));
            } else {
                ++i;
                switch (d) {
                case '\\': case '{': case '}': Text(QLatin1Char(d)); break;
                case '~': Text(QChar(QChar::Nbsp)); break;
                case '_': Text(QChar(0x2011)); break;
                case '-': break;
                case '*': FPendingStar = true; break;
                // A backslash right before a line break ends the paragraph, just like \par.
                case '\r': case '\n': EndParagraph(false); break;
                default: break;
                }
            }
        } else if (c == '\r' || c == '\n') {
            // Bare line breaks only wrap the RTF source and add nothing to the text.
            ++i;
        } else {
            if (FStack.empty())
                return Fail(error, QStringLiteral("текст вне группы"));
            // Raw bytes from 0x80 up depend on the font's code page, as \' bytes do; lower ones
            // are plain ASCII.
            if (uchar(c) >= 0x80)
                Bytes(c);
            else if (uchar(c) >= 0x20 || c == '\t')
                Text(QLatin1Char(c));
            ++i;
        }
    }
    if (!closed)
        return Fail(error, QStringLiteral("файл обрывается до конца текста"));
    // The text's default font becomes the document's.
    if (auto it = FFonts.find(FDefaultFont); it != FFonts.end() && !it->Name.isEmpty()) {
        // Text without a font family of its own takes it from here, and WriteRtf puts this family
        // first in its font table.
        QFont font = FDoc.defaultFont();
        font.setFamilies({it->Name});
        FDoc.setDefaultFont(font);
    }
    return true;
}

// ---- writing ----

void AppendEscaped(QByteArray& out, const QString& text)
{
    const QString& table = CodePageTable(1251);
    // Maps a UTF-16 unit to its windows-1251 byte, -1 when it has none. Built once and kept for
    // the whole run; it starts at 0x80 because ASCII is written directly.
    static const std::array<int, 0x10000>* reverse = [&] {
        auto* r = new std::array<int, 0x10000>();
        r->fill(-1);
        for (int b = 0x80; b < 256; ++b)
            (*r)[table.at(b).unicode()] = b;
        return r;
    }();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The closing space is needed: without it, letters of the text that follow would be
            // read as part of the control word.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == QChar::Nbsp) {
            out += "\\~";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // \uc1: the escape, then the windows-1251 byte (or "?") for readers without Unicode
            out += "\\u";
            out += QByteArray::number(int(int16_t(u)));
            const int b = (*reverse)[u];
            if (b >= 0) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += '?';
            }
        }
    }
}

// Both passes of WriteRtf get the family here, so a name looked up in the second pass is found in
// the list made by the first.
QString FamilyOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc.defaultFont().family();
}

} // namespace

QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    const QString& table = CodePageTable(codePage);
    // One byte gives one character, so the size is known beforehand and the loop fills every
    // place.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char b : bytes)
        *d++ = table.at(uchar(b));
    return out;
}

bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error)
{
    // Keeps the many small insertions out of the undo history; the document's setting is put back
    // on success and on failure.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    TReader reader(rtf, document);
    const bool ok = reader.Run(error);
    // A failed read leaves an empty document, not half a text.
    if (!ok)
        document.clear();
    document.setUndoRedoEnabled(undo);
    return ok;
}

// Writes the whole document as windows-1251 RTF with Unicode escapes. The document's default
// family is always font 0, which \deff0 names.
QByteArray WriteRtf(const QTextDocument& document)
{
    // Fonts and colours in the order of first use.
    QStringList fonts = {document.defaultFont().family()};
    QList<QColor> colors;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FamilyOf(f, document);
            if (!fonts.contains(family))
                fonts << family;
            // Only a colour set explicitly is collected; other text gets no \cf and stays
            // automatic.
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colors.contains(c))
                    colors << c;
            }
        }

    QByteArray out;
    // Only an estimate that spares reallocations; the array grows if escapes need more.
    out.reserve(document.characterCount() * 2 + 512);
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    // The lone ";" is entry 0, the automatic colour, so the first collected colour has number 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ";";
    out += "}\r\n\\viewkind4\r\n";

    // A default font sized in pixels has no positive point size; 12 is used then.
    const double defaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        out += "\\pard";
        // The bullet goes out both as ready text in \pntext and as the \pn description. TReader
        // skips the first and takes the second as the sign of a bulleted paragraph.
        if (b.textList())
            out += "{\\pntext\\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\u8226?}}\\fi-360\\li720";
        // The mask drops vertical alignment bits; whatever is not centred, right or justified is
        // written as \ql.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        out += a & Qt::AlignHCenter ? "\\qc" : a & Qt::AlignRight ? "\\qr" : a & Qt::AlignJustify ? "\\qj" : "\\ql";
        auto twips = [](double px) { return QByteArray::number(qRound(px * TwipsPerPixel)); };
        // List paragraphs already carry the fixed \fi-360\li720 written with their bullet, so
        // their own left margin and indent are left out.
        if (!b.textList()) {
            if (bf.leftMargin() != 0) out += "\\li" + twips(bf.leftMargin());
            if (bf.textIndent() != 0) out += "\\fi" + twips(bf.textIndent());
        }
        if (bf.rightMargin() != 0) out += "\\ri" + twips(bf.rightMargin());
        if (bf.topMargin() != 0) out += "\\sb" + twips(bf.topMargin());
        if (bf.bottomMargin() != 0) out += "\\sa" + twips(bf.bottomMargin());
        // Ends the last control word, so the paragraph's text cannot run into it.
        out += ' ';
        // One group per run of text written alike (fragments that differ only in what RTF does
        // not carry are one run).
        QByteArray lastHeader;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            QByteArray header = "{\\f" + QByteArray::number(fonts.indexOf(FamilyOf(f, document)));
            // A fragment without a point size takes the document's default, so every run states
            // its size; \fs counts half-points, so 10.5 pt gives 21.
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize;
            header += "\\fs" + QByteArray::number(qRound(size * 2));
            if (f.fontWeight() >= QFont::DemiBold) header += "\\b";
            if (f.fontItalic()) header += "\\i";
            if (f.fontUnderline()) header += "\\ul";
            if (f.fontStrikeOut()) header += "\\strike";
            // The position is raised by one because entry 0 of the colour table is the automatic
            // colour.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                header += "\\cf" + QByteArray::number(colors.indexOf(f.foreground().color()) + 1);
            header += ' ';
            // An equal header means the last byte written is the brace of the run before. Taking
            // it off lets the text go on in that group: "ab" and then "cd" come out as "{\f0\fs24
            // abcd}".
            if (header == lastHeader) {
                out.chop(1);
            } else {
                out += header;
                lastHeader = header;
            }
            AppendEscaped(out, frag.text());
            out += '}';
        }
        // The last paragraph has no mark, unless it is empty: a text ending with a paragraph mark
        // reads without the empty paragraph after it.
        if (b.next().isValid() || (b.length() <= 1 && document.blockCount() > 1))
            out += "\\par\r\n";
    }
    // Closes the outermost group opened with \rtf1, the brace at which TReader stops.
    out += "}\r\n";
    return out;
}

} // namespace uRtfText
