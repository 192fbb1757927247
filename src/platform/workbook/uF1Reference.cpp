/*
 * Turns cell areas into reference text and back. On the way out, AreasText joins the results of
 * AreaText, which puts a sheet prefix before the absolute "$" form of the range. On the way in,
 * ParseAreas splits a list and hands each piece to ParseArea, which strips the sheet name and
 * reads one or two range ends. The quoting rules of the writers and the splitting rules of the
 * parsers depend on each other, so change them together.
 */
#include "platform/workbook/uF1Reference.h"

QString F1Ref::ColumnName(int col)
{
    // Out-of-range columns give an empty string, not an error.
    if (col < 1 || col > F1::MaxCol)
        return QString();
    QString s;
    while (col > 0) {
        // Letters are digits 1 to 26 with no zero, hence the "- 1" before both the remainder and
        // the division. Column 28: 27 % 26 = 1 gives "B", 27 / 26 = 1 then gives "A", so "AB";
        // column 26 stops after "Z".
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

int F1Ref::ColumnNumber(QStringView letters)
{
    // Three letters at most keep n at 18278 or below, so the sum cannot overflow. 0 means "not a
    // column" to callers.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n <= F1::MaxCol ? n : 0;
}

bool F1Ref::NeedsQuotes(const QString& sheetName)
{
    if (sheetName.isEmpty())
        return true;
    if (sheetName.front().isDigit())
        return true;
    for (QChar ch : sheetName)
        if (!ch.isLetterOrNumber() && ch != u'_')
            return true;
    // A name that reads as a cell reference ("A1", "IV10") must be quoted too.
    int i = 0;
    while (i < sheetName.size() && sheetName[i].isLetter() && sheetName[i].unicode() < 128)
        ++i;
    // One to three ASCII letters followed by digits up to the end look like a cell: "IV10" is
    // quoted, "Sheet1" with its five letters is not.
    if (i > 0 && i <= 3 && i < sheetName.size()) {
        int j = i;
        while (j < sheetName.size() && sheetName[j].isDigit())
            ++j;
        if (j == sheetName.size())
            return true;
    }
    return false;
}

QString F1Ref::SheetPrefix(const QString& sheetName)
{
    if (!NeedsQuotes(sheetName))
        return sheetName + u'!';
    QString q = sheetName;
    // A quote inside a quoted name is doubled; ParseArea turns the pair back into one.
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + QStringLiteral("'!");
}

QString F1Ref::RangeText(const TF1Range& r)
{
    if (r.IsWholeRows() && !r.IsWholeCols())
        return QStringLiteral("$%1:$%2").arg(r.Row1).arg(r.Row2);
    if (r.IsWholeCols() && !r.IsWholeRows())
        return QStringLiteral("$%1:$%2").arg(ColumnName(r.Col1), ColumnName(r.Col2));
    // A range that spans both whole rows and whole columns passes neither test above and is
    // written by its corner cells.
    const QString a = QStringLiteral("$%1$%2").arg(ColumnName(r.Col1)).arg(r.Row1);
    if (r.Row1 == r.Row2 && r.Col1 == r.Col2)
        return a;
    return a + QStringLiteral(":$%1$%2").arg(ColumnName(r.Col2)).arg(r.Row2);
}

// Looser than SheetPrefix: a name with an inner space stays bare, as in "My Sheet!$A$1". Quotes
// remain where parsing would go astray: separators, "!", "'", and outer spaces, which ParseArea
// trims.
QString F1Ref::NameSheetPrefix(const QString& sheetName)
{
    static const QString special = QStringLiteral(",;!'");
    bool quote = sheetName.isEmpty() || sheetName.front().isSpace() || sheetName.back().isSpace();
    for (QChar ch : sheetName)
        quote = quote || special.contains(ch);
    return quote ? SheetPrefix(sheetName) : sheetName + u'!';
}

QString F1Ref::AreaText(const TF1Area& a, bool forName)
{
    if (a.SheetName.isEmpty())
        return RangeText(a.Range);
    return (forName ? NameSheetPrefix(a.SheetName) : SheetPrefix(a.SheetName)) + RangeText(a.Range);
}

QString F1Ref::AreasText(const std::vector<TF1Area>& areas, bool forName)
{
    QStringList parts;
    for (const TF1Area& a : areas)
        parts << AreaText(a, forName);
    return parts.join(u',');
}

namespace F1Ref {
// One end of a range: column letters and/or row digits, "$" allowed before each.
struct TF1RefEnd {
    int Row = 0;
    int Col = 0;
};

// Leaves Row or Col at 0 when that part is absent, which is how ParseArea tells "A1", "A" and "5"
// apart.
static bool F1RefParseEnd(QStringView s, TF1RefEnd& e)
{
    int i = 0;
    if (i < s.size() && s[i] == u'$')
        ++i;
    const int ls = i;
    while (i < s.size() && s[i].unicode() < 128 && s[i].isLetter())
        ++i;
    const QStringView letters = s.mid(ls, i - ls);
    if (i < s.size() && s[i] == u'$') {
        // With no letters the first "$" already belonged to the row, so a second one ("$$5") is an
        // error.
        if (letters.isEmpty())
            return false;
        ++i;
    }
    const int ds = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    if (i != s.size())
        return false;
    const QStringView digits = s.mid(ds, i - ds);
    if (letters.isEmpty() && digits.isEmpty())
        return false;
    e = TF1RefEnd();
    if (!letters.isEmpty()) {
        e.Col = ColumnNumber(letters);
        if (e.Col == 0)
            return false;
    }
    if (!digits.isEmpty()) {
        // Checked before toInt, so the number always fits an int.
        if (digits.size() > 6)
            return false;
        e.Row = digits.toInt();
        if (e.Row < 1 || e.Row > F1::MaxRow)
            return false;
    }
    return true;
}
} // namespace F1Ref

// The area is reset first and may be partly filled on failure; use it only when the result is
// true.
bool F1Ref::ParseArea(QStringView text, TF1Area& area)
{
    area = TF1Area();
    QStringView s = text.trimmed();
    // Sheet prefix.
    if (!s.isEmpty() && s.front() == u'\'') {
        QString name;
        int i = 1;
        for (;;) {
            if (i >= s.size())
                return false;
            if (s[i] == u'\'') {
                if (i + 1 < s.size() && s[i + 1] == u'\'') {
                    name += u'\'';
                    i += 2;
                    continue;
                }
                break;
            }
            name += s[i++];
        }
        // i stands on the closing quote here, and "!" must follow directly.
        if (i + 1 >= s.size() || s[i + 1] != u'!')
            return false;
        area.SheetName = name;
        s = s.mid(i + 2);
    } else {
        const qsizetype bang = s.lastIndexOf(u'!');
        if (bang >= 0) {
            area.SheetName = s.left(bang).toString();
            if (area.SheetName.isEmpty())
                return false;
            s = s.mid(bang + 1);
        }
    }
    const qsizetype colon = s.indexOf(u':');
    TF1RefEnd a, b;
    if (colon < 0) {
        // A lone end must be a full cell; "A" or "5" counts only as part of "A:A" or "5:5".
        if (!F1RefParseEnd(s, a) || a.Row == 0 || a.Col == 0)
            return false;
        area.Range = TF1Range(a.Row, a.Col, a.Row, a.Col);
        return true;
    }
    if (!F1RefParseEnd(s.left(colon), a) || !F1RefParseEnd(s.mid(colon + 1), b))
        return false;
    // Both ends must be of the same kind, so "A1:B" is refused. -1 marks the axis that the text
    // leaves out.
    if (a.Row && a.Col && b.Row && b.Col)
        area.Range = TF1Range::Make(a.Row, a.Col, b.Row, b.Col);
    else if (!a.Col && !b.Col && a.Row && b.Row)
        area.Range = TF1Range::Make(a.Row, -1, b.Row, -1);
    else if (!a.Row && !b.Row && a.Col && b.Col)
        area.Range = TF1Range::Make(-1, a.Col, -1, b.Col);
    else
        return false;
    return true;
}

bool F1Ref::ParseAreas(const QString& text, std::vector<TF1Area>& areas)
{
    areas.clear();
    // Split at "," or ";" outside quotes.
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (QChar ch : text) {
        // A doubled quote flips the flag twice and leaves it as it was, so "'a''b,c'!A1" stays one
        // piece.
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && (ch == u',' || ch == u';')) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    parts << cur;
    for (const QString& p : parts) {
        TF1Area a;
        // One bad piece fails the whole list and empties it. Empty text or a trailing comma yields
        // an empty piece, which fails too.
        if (!ParseArea(p, a)) {
            areas.clear();
            return false;
        }
        areas.push_back(a);
    }
    return !areas.empty();
}
