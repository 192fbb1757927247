/*
 * Turns a spreadsheet number format string into sections of tokens once, when TF1NumberFormat is
 * constructed, and then writes numbers, dates and texts by walking those tokens. FormatNumber
 * picks a section by sign or condition and hands it to the date or the number writer, while
 * FormatText uses the fourth section. NumberShape makes the same choice without writing text, so
 * its section and rounding rules have to stay in step with FormatNumber and FormatNumberSection.
 * The F1Num functions at the end convert between doubles, General text and date serials counted
 * from 30 December 1899.
 */
#include "platform/workbook/uF1NumberFormat.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <vector>

namespace F1NumFmt {

enum class TokKind { Literal, Digit, Point, Percent, Exp, Text, Date, Fill };

struct Token {
    TokKind Kind = TokKind::Literal;
    QString Text;     // literal text; the date code ("yyyy", "mm", "AM/PM" ...); exponent sign
    // A section containing the word General has 'G' here; FormatNumber writes the General text of
    // the value at that token.
    QChar Digit;      // '0', '#', '?'
};

// One part of the format between semicolons. Tokens are in output order; the flags and counts
// beside them are gathered during parsing, so that the writers know about grouping, scaling or a
// 12-hour clock before they reach the first token.
struct Section {
    std::vector<Token> Tokens;
    uint32_t Color = F1::ColorAutomatic;
    bool HasCondition = false;
    // Operator characters as written, such as ">=". CondHolds treats a text it does not recognise
    // as equality.
    QString CondOp;
    double CondValue = 0;
    bool General = false;
    bool IsDate = false;
    bool IsText = false;      // contains "@"
    bool Grouping = false;    // "," between integer digits
    // For "0,," this is 2, so 12000000 is shown as 12.
    int Scaling = 0;          // commas after the last digit: /1000 each
    // Each "%" multiplies the value by 100; the sign itself is kept in a literal token, at its
    // place in the text.
    int Percent = 0;
    bool HasDigits = false;
    bool HasExp = false;
    bool HasSeconds = false;
    bool AmPm = false;
    // Where the section fixes the look of a number's text (digits only from "0" and "#" before
    // the point and "0" after it, nothing but literals besides): the zeros before the point and
    // the decimals. ShapeDecimals < 0: the look is not fixed.
    int ShapeZeros = 0;
    int ShapeDecimals = -1;
    // For two decimals this is 0.005: the distance below a power of ten from which rounding
    // already shows one more digit.
    double ShapeHalf = 0;   // half of the last decimal's unit
};

// An unknown name gives ColorAutomatic. ParseSection stores the result for every bracket it does
// not recognise otherwise, so the last such bracket of a section decides its colour and none of
// them adds text.
static uint32_t ColorByName(const QString& n)
{
    const QString u = n.toLower();
    if (u == u"black") return 0x000000;
    if (u == u"red") return 0xFF0000;
    if (u == u"green") return 0x00FF00;
    if (u == u"blue") return 0x0000FF;
    if (u == u"yellow") return 0xFFFF00;
    if (u == u"magenta") return 0xFF00FF;
    if (u == u"cyan") return 0x00FFFF;
    if (u == u"white") return 0xFFFFFF;
    return F1::ColorAutomatic;
}

// Cuts the format at each ";" that stands outside quotes and brackets. Quotes, brackets and
// backslashes are copied along, because ParseSection interprets them later. The result has one
// part more than there are separating semicolons, empty parts included: "0;;" gives "0" and two
// empty ones, and an empty format gives one empty part.
static std::vector<QString> SplitSections(const QString& f)
{
    std::vector<QString> out;
    QString cur;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar ch = f[i];
        // The escaped character is copied unseen, so that \; does not end the section and \" does
        // not open a quotation.
        if (!quoted && !bracket && ch == u'\\' && i + 1 < f.size()) {
            cur += ch;
            cur += f[++i];
            continue;
        }
        // Quotes count only outside brackets and brackets only outside quotes; each is plain text
        // within the other.
        if (ch == u'"' && !bracket)
            quoted = !quoted;
        else if (!quoted && ch == u'[')
            bracket = true;
        else if (!quoted && ch == u']')
            bracket = false;
        if (ch == u';' && !quoted && !bracket) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += ch;
    }
    out.push_back(cur);
    return out;
}

// Neighbouring literals are joined into one token, which keeps the token list short for the
// writers that walk it for every value.
static void AddLiteral(Section& s, const QString& t)
{
    if (!s.Tokens.empty() && s.Tokens.back().Kind == TokKind::Literal)
        s.Tokens.back().Text += t;
    else
        s.Tokens.push_back(Token{TokKind::Literal, t, QChar()});
}

// Reads the section from left to right; each branch consumes at least one character, which ends
// the loop. Quotes, escapes and brackets are tested first, so that placeholders and date letters
// inside them are not taken for codes. Whatever no branch claims becomes a literal.
static Section ParseSection(const QString& src)
{
    Section s;
    const QString trimmed = src.trimmed();
    qsizetype i = 0;
    const qsizetype n = src.size();
    bool seenPoint = false;
    while (i < n) {
        const QChar ch = src[i];
        const char16_t u = ch.toLower().unicode();
        if (ch == u'"') {
            qsizetype j = src.indexOf(u'"', i + 1);
            // A quotation that is not closed runs to the end of the section.
            if (j < 0)
                j = n;
            AddLiteral(s, src.mid(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        if (ch == u'\\') {
            if (i + 1 < n)
                AddLiteral(s, QString(src[i + 1]));
            i += 2;
            continue;
        }
        // "_" reserves the width of the next character; here a single blank stands for it, so "_)"
        // gives " ".
        if (ch == u'_') {
            AddLiteral(s, QStringLiteral(" "));
            i += 2;
            continue;
        }
        if (ch == u'*') {
            i += 2; // fill character: no width to fill here
            continue;
        }
        if (ch == u'[') {
            const qsizetype j = src.indexOf(u']', i + 1);
            const QString inner = src.mid(i + 1, (j < 0 ? n : j) - i - 1);
            i = j < 0 ? n : j + 1;
            if (inner.isEmpty())
                continue;
            const QChar c0 = inner[0];
            // "[>=100]" gives the operator ">=" and the value 100; a value that does not parse as
            // a number counts as 0.
            if (c0 == u'<' || c0 == u'>' || c0 == u'=') {
                qsizetype k = 0;
                while (k < inner.size() && (inner[k] == u'<' || inner[k] == u'>' || inner[k] == u'='))
                    ++k;
                s.HasCondition = true;
                s.CondOp = inner.left(k);
                s.CondValue = inner.mid(k).trimmed().toDouble();
            } else if (inner.startsWith(u'$')) {
                // Only the part between "$" and "-" is shown: "[$€-407]" gives "€", and without a
                // dash everything after "$" is taken.
                const qsizetype dash = inner.indexOf(u'-');
                AddLiteral(s, inner.mid(1, dash < 0 ? -1 : dash - 1));
            } else if (inner.compare(u"h", Qt::CaseInsensitive) == 0 || inner.compare(u"hh", Qt::CaseInsensitive) == 0
                       || inner.compare(u"m", Qt::CaseInsensitive) == 0 || inner.compare(u"mm", Qt::CaseInsensitive) == 0
                       || inner.compare(u"s", Qt::CaseInsensitive) == 0 || inner.compare(u"ss", Qt::CaseInsensitive) == 0) {
                // The brackets stay in the code, so that FormatDate can tell elapsed time from
                // time of day: 1.5 in "[h]:mm" gives 36:00, where "h:mm" gives 12:00.
                s.IsDate = true;
                s.Tokens.push_back(Token{TokKind::Date, u'[' + inner.toLower() + u']', QChar()});
            } else {
                s.Color = ColorByName(inner);
            }
            continue;
        }
        if (trimmed.compare(u"General", Qt::CaseInsensitive) == 0 || src.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            if (src.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
                s.General = true;
                // Stored as a Digit token although HasDigits stays false; the section's General
                // flag sends it past the digit writer.
                s.Tokens.push_back(Token{TokKind::Digit, QStringLiteral("General"), u'G'});
                i += 7;
                continue;
            }
        }
        if (ch == u'0' || ch == u'#' || ch == u'?') {
            s.HasDigits = true;
            s.Tokens.push_back(Token{TokKind::Digit, QString(), ch});
            ++i;
            continue;
        }
        // Once a date code was read, a point is a plain literal. In "dd.mm.yyyy" the points
        // therefore stay points, whatever the decimal separator is.
        if (ch == u'.' && !s.IsDate) {
            if (!seenPoint) {
                seenPoint = true;
                s.Tokens.push_back(Token{TokKind::Point, QString(), QChar()});
            } else {
                AddLiteral(s, QStringLiteral("."));
            }
            ++i;
            continue;
        }
        if (ch == u',') {
            // Between digit placeholders (before the point): grouping; after the last
            // digit placeholder: scaling. Elsewhere a literal.
            bool digitBefore = false, digitAfter = false;
            // Looks back over literals for a placeholder, since a literal may stand between the
            // digits and the comma; another kind of token ends the search.
            for (qsizetype k = s.Tokens.size(); k-- > 0;) {
                if (s.Tokens[size_t(k)].Kind == TokKind::Digit) { digitBefore = true; break; }
                if (s.Tokens[size_t(k)].Kind != TokKind::Literal) break;
            }
            // A run of commas is taken as one. In "#,##0" a placeholder follows, so it switches
            // grouping on; in "0.0,," none follows, so both commas scale and 12345678 is shown as
            // 12.3.
            qsizetype k = i + 1;
            while (k < n && src[k] == u',')
                ++k;
            if (k < n && (src[k] == u'0' || src[k] == u'#' || src[k] == u'?'))
                digitAfter = true;
            if (digitBefore && digitAfter && !seenPoint) {
                s.Grouping = true;
                i = k;
                continue;
            }
            if (digitBefore && !digitAfter) {
                s.Scaling += int(k - i);
                i = k;
                continue;
            }
            AddLiteral(s, QStringLiteral(","));
            ++i;
            continue;
        }
        if (ch == u'%') {
            ++s.Percent;
            AddLiteral(s, QStringLiteral("%"));
            ++i;
            continue;
        }
        // Only an "e" after a digit placeholder and before a sign starts an exponent; elsewhere
        // the letter is text. The sign is kept because "E+" and "E-" treat positive exponents
        // differently.
        if ((u == u'e') && s.HasDigits && i + 1 < n && (src[i + 1] == u'+' || src[i + 1] == u'-')) {
            s.HasExp = true;
            s.Tokens.push_back(Token{TokKind::Exp, QString(src[i + 1]), QChar()});
            i += 2;
            continue;
        }
        if (ch == u'@') {
            s.IsText = true;
            s.Tokens.push_back(Token{TokKind::Text, QString(), QChar()});
            ++i;
            continue;
        }
        // Taken as a whole, or the "M" in it would be read as a month.
        if (src.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            s.AmPm = true;
            s.IsDate = true;
            s.Tokens.push_back(Token{TokKind::Date, QStringLiteral("AM/PM"), QChar()});
            i += 5;
            continue;
        }
        if (u == u'y' || u == u'm' || u == u'd' || u == u'h' || u == u's') {
            // The length of the run is the code: "m", "mm", "mmm" and so on, in lower case
            // whatever the format used.
            qsizetype j = i;
            while (j < n && src[j].toLower().unicode() == u)
                ++j;
            QString code = src.mid(i, j - i).toLower();
            if (u == u's')
                s.HasSeconds = true;
            s.IsDate = true;
            s.Tokens.push_back(Token{TokKind::Date, code, QChar()});
            i = j;
            // Fractions of seconds "ss.00".
            if (u == u's' && i < n && src[i] == u'.') {
                // The zeros stay in the token's text, and FormatDate takes the number of decimals
                // from its length: ".00" shows hundredths.
                qsizetype k = i + 1;
                while (k < n && src[k] == u'0')
                    ++k;
                if (k > i + 1) {
                    s.Tokens.push_back(Token{TokKind::Date, u'.' + src.mid(i + 1, k - i - 1), QChar()});
                    i = k;
                }
            }
            continue;
        }
        AddLiteral(s, QString(ch));
        ++i;
    }
    // "m"/"mm" right after an hour or right before seconds means minutes.
    if (s.IsDate) {
        // Looks at the nearest date token on either side, skipping literals. Minutes are renamed
        // to "n" and "nn", so that FormatDate need not look at neighbours: "hh:mm" becomes hh and
        // nn, "mm:ss" becomes nn and ss, while the "mm" of "dd.mm.yyyy" follows a day, precedes a
        // year and stays a month.
        for (size_t k = 0; k < s.Tokens.size(); ++k) {
            Token& t = s.Tokens[k];
            if (t.Kind != TokKind::Date || (t.Text != u"m" && t.Text != u"mm"))
                continue;
            bool minute = false;
            for (size_t p = k; p-- > 0;) {
                if (s.Tokens[p].Kind == TokKind::Date) {
                    minute = s.Tokens[p].Text.startsWith(u'h') || s.Tokens[p].Text.startsWith(u"[h");
                    break;
                }
            }
            for (size_t q = k + 1; !minute && q < s.Tokens.size(); ++q) {
                if (s.Tokens[q].Kind == TokKind::Date) {
                    minute = s.Tokens[q].Text.startsWith(u's');
                    break;
                }
            }
            if (minute)
                t.Text = t.Text == u"m" ? QStringLiteral("n") : QStringLiteral("nn");
        }
    }
    // An empty section, such as the second one of "0;;", gets an empty literal, so that Tokens
    // holds at least one token for every section.
    if (s.Tokens.empty() && !s.IsText)
        s.Tokens.push_back(Token{TokKind::Literal, QString(), QChar()});
    return s;
}

// The month and day tables are indexed from 0, so the one-based numbers of the calendar are
// reduced by one before use.
static const char16_t* const MonthNames[12] = {u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь",
                                                u"Июль", u"Август", u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
static const char16_t* const MonthShort[12] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                               u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
// Starts with Monday, which QDate::dayOfWeek numbers as 1.
static const char16_t* const DayNames[7] = {u"понедельник", u"вторник", u"среда", u"четверг",
                                            u"пятница", u"суббота", u"воскресенье"};
static const char16_t* const DayShort[7] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};

// Fills with zeros on the left; a number longer than the width is kept whole.
static QString Pad(qint64 v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// The whole part of the value is the day serial, the fraction the time of day: 1.5 is noon on 31
// December 1899. All codes are written from one rounded time, so that the seconds, minutes, hours
// and the date agree with each other.
static QString FormatDate(const Section& s, double value, const TF1Separators& sep)
{
    // A value outside the range is shown as eight "#". At the upper limit the time is 86399.136
    // seconds, which rounding to a second or finer cannot carry into a day beyond the range.
    if (value < 0 || value > 2958465.99999)
        return QString(QStringLiteral("#")).repeated(8);
    // Round to the shown precision of seconds.
    double whole = std::floor(value);
    double fracSec = (value - whole) * 86400.0;
    bool ms = false;
    int msDigits = 0;
    for (const Token& t : s.Tokens)
        if (t.Kind == TokKind::Date && t.Text.startsWith(u'.')) {
            ms = true;
            msDigits = int(t.Text.size() - 1);
        }
    // The unit is one second, or the last decimal shown: 0.01 for "ss.00".
    const double unit = ms ? std::pow(10.0, -msDigits) : 1.0;
    fracSec = std::round(fracSec / unit) * unit;
    // Rounding can reach midnight: 0.999999 is 86399.91 seconds, which becomes 86400 and has to
    // move to the next day at 00:00, or the hour would read 24.
    if (fracSec >= 86400.0) {
        whole += 1;
        fracSec -= 86400.0;
    }
    int y = 1899, mo = 12, d = 30;
    F1Num::SerialToDate(whole, y, mo, d);
    const QDate date(y, mo, d);
    qint64 secs = qint64(std::floor(fracSec));
    const double fraction = fracSec - double(secs);
    int hh = int(secs / 3600), mi = int((secs / 60) % 60), ss = int(secs % 60);
    QString out;
    for (const Token& t : s.Tokens) {
        switch (t.Kind) {
        case TokKind::Literal: out += t.Text; break;
        case TokKind::Point: out += sep.Decimal; break;
        // Digit placeholders have no number to show in a date section: "0" is written as it
        // stands, "#" and "?" leave nothing.
        case TokKind::Digit: out += t.Digit == u'0' ? QStringLiteral("0") : QString(); break;
        case TokKind::Date: {
            const QString& c = t.Text;
            // Exact codes are tested before the prefixes that would also match them: "mmmmm" gives
            // the first letter of the month's name only because it is tried before the "mmmm"
            // prefix. A run of "y" other than "yy" shows four digits.
            if (c == u"yy") out += Pad(y % 100, 2);
            else if (c.startsWith(u'y')) out += Pad(y, 4);
            else if (c == u"m") out += QString::number(mo);
            else if (c == u"mm") out += Pad(mo, 2);
            else if (c == u"mmm") out += QString::fromUtf16(MonthShort[mo - 1]);
            else if (c == u"mmmmm") out += QString::fromUtf16(MonthNames[mo - 1]).left(1);
            else if (c.startsWith(u"mmmm")) out += QString::fromUtf16(MonthNames[mo - 1]);
            else if (c == u"d") out += QString::number(d);
            else if (c == u"dd") out += Pad(d, 2);
            else if (c == u"ddd") out += QString::fromUtf16(DayShort[date.dayOfWeek() - 1]);
            else if (c.startsWith(u"dddd")) out += QString::fromUtf16(DayNames[date.dayOfWeek() - 1]);
            else if (c == u"h" || c == u"hh") {
                int h = hh;
                // The 12-hour clock has no hour 0: 0 and 12 both show 12, and 13 shows 1.
                if (s.AmPm) {
                    h = hh % 12;
                    if (h == 0)
                        h = 12;
                }
                out += c == u"h" ? QString::number(h) : Pad(h, 2);
            } else if (c == u"n") out += QString::number(mi);
            else if (c == u"nn") out += Pad(mi, 2);
            else if (c == u"s") out += QString::number(ss);
            else if (c.startsWith(u"ss")) out += Pad(ss, 2);
            else if (c.startsWith(u'.')) out += sep.Decimal + Pad(qint64(std::round(fraction * std::pow(10.0, msDigits))), msDigits);
            else if (c == u"AM/PM") out += hh < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            else if (c.startsWith(u"[h")) out += QString::number(qint64(whole) * 24 + hh);
            else if (c.startsWith(u"[m")) out += QString::number((qint64(whole) * 24 + hh) * 60 + mi);
            else if (c.startsWith(u"[s")) out += QString::number(((qint64(whole) * 24 + hh) * 60 + mi) * 60 + ss);
            break;
        }
        default: break;
        }
    }
    return out;
}

// Works in two passes. The first counts the placeholders and rounds the scaled value to text with
// exactly that many decimals; the second walks the tokens and deals the digits of that text out to
// them. With dropSign the section is expected to show the sign by its own literals, such as
// parentheses.
static QString FormatNumberSection(const Section& s, double value, const TF1Separators& sep, bool dropSign)
{
    double v = dropSign ? std::fabs(value) : value;
    // Scaled before rounding, so the decimals apply to the number shown: 0.125 in "0.0%" is
    // rounded as 12.5.
    for (int k = 0; k < s.Percent; ++k)
        v *= 100.0;
    for (int k = 0; k < s.Scaling; ++k)
        v /= 1000.0;
    // Count placeholders: integer ones, zeros among them, decimals, exponent digits.
    int intCount = 0, intZeros = 0, decCount = 0;
    bool afterPoint = false, afterExp = false;
    int expDigits = 0;
    // A placeholder's role depends only on whether a point or an exponent came before it; the
    // writing loop below tells them apart in the same way.
    for (const Token& t : s.Tokens) {
        if (t.Kind == TokKind::Point) afterPoint = true;
        else if (t.Kind == TokKind::Exp) afterExp = true;
        else if (t.Kind == TokKind::Digit) {
            if (afterExp) ++expDigits;
            else if (afterPoint) ++decCount;
            else {
                ++intCount;
                if (t.Digit == u'0') ++intZeros;
            }
        }
    }
    const bool negative = v < 0;
    double a = std::fabs(v);
    int exponent = 0;
    // The mantissa gets as many integer digits as there are integer placeholders: 12345 becomes
    // 1.2345 with exponent 4 for "0.00E+00", and 123.45 with exponent 2 for "##0.0E+0". Zero is
    // left out because it has no logarithm.
    if (s.HasExp && a != 0) {
        exponent = int(std::floor(std::log10(a)));
        if (intCount > 1)
            exponent -= (intCount - 1);
        a /= std::pow(10.0, exponent);
    }
    // Round to decCount decimals through text, which avoids binary noise.
    QString fixed = QString::number(a, 'f', decCount);
    if (s.HasExp && a != 0) {
        // Rounding may reach the next power of ten.
        const double back = fixed.toDouble();
        // 9.996 in "0.00E+00" is rounded to "10.00", one digit too many; it is divided again and
        // comes out as "1.00" with the exponent raised by one.
        if (back >= std::pow(10.0, std::max(intCount, 1))) {
            a /= 10.0;
            ++exponent;
            fixed = QString::number(a, 'f', decCount);
        }
    }
    // The digits are read in place: the integer ones (without a lone "0"), then the decimals.
    const qsizetype dot = fixed.indexOf(u'.');
    const QStringView intView = dot < 0 ? QStringView(fixed) : QStringView(fixed).left(dot);
    const QStringView decDigits = dot < 0 ? QStringView() : QStringView(fixed).mid(dot + 1);
    // With the lone "0" dropped, the placeholders alone decide whether a zero shows: 0.5 gives
    // ".50" in "#.00" and "0.50" in "0.00", where zeroPad puts the zero back.
    const QStringView intSource = intView == u"0" ? QStringView() : intView;
    const qsizetype zeroPad = std::max<qsizetype>(0, intZeros - intSource.size());
    const qsizetype intSize = intSource.size() + zeroPad;
    auto intDigit = [&](qsizetype i) -> QChar { return i < zeroPad ? QChar(u'0') : intSource[i - zeroPad]; };
    // Looks at the rounded digits, not at the value: -0.004 in "0.00" shows "0.00" without a
    // minus.
    bool anyNonZero = false;
    for (QChar c : intSource)
        if (c != u'0')
            anyNonZero = true;
    for (QChar c : decDigits)
        if (c != u'0')
            anyNonZero = true;
    // Trailing decimals: "#" drops its zeros, "?" turns them into blanks; "0" keeps them.
    auto decimalPlaceholder = [&](int index) -> QChar {
        bool ap = false, ae = false;
        int k = 0;
        for (const Token& t : s.Tokens) {
            if (t.Kind == TokKind::Point) ap = true;
            else if (t.Kind == TokKind::Exp) ae = true;
            else if (t.Kind == TokKind::Digit && ap && !ae && k++ == index)
                return t.Digit;
        }
        return QChar(u'0');
    };
    int lastDecimal = int(decDigits.size());
    // Goes back from the end and stops at the first digit that is not zero or at a "0"
    // placeholder. In "0.0##" the value 1.5 has the decimals "500" and keeps one of them.
    while (lastDecimal > 0 && decDigits[lastDecimal - 1] == u'0' && decimalPlaceholder(lastDecimal - 1) != u'0')
        --lastDecimal;
    // The decimals shown: the digits up to the last kept one, then a blank for each "?" after it,
    // one after another from the first decimal placeholder on.
    int blanks = 0;
    for (int k = lastDecimal; k < int(decDigits.size()); ++k)
        if (decimalPlaceholder(k) == u'?')
            ++blanks;
    QString out;
    out.reserve(fixed.size() + intSize / 3 + 16);
    // The minus goes before everything else, literals included: -5 in "$0" gives "-$5".
    if (negative && anyNonZero)
        out += u'-';
    bool ap = false, ae = false;
    int decIndex = 0;
    int intIndex = 0;   // the integer placeholder being written, left to right
    int expIndex = 0;
    for (const Token& t : s.Tokens) {
        switch (t.Kind) {
        case TokKind::Literal: out += t.Text; break;
        case TokKind::Point:
            ap = true;
            out += sep.Decimal;
            break;
        case TokKind::Exp:
            // "E+" writes a sign in both directions, "E-" only for a negative exponent.
            ae = true;
            out += u'E';
            if (exponent < 0)
                out += u'-';
            else if (t.Text == u"+")
                out += u'+';
            break;
        case TokKind::Digit:
            if (ae) {
                // The first exponent placeholder writes the whole exponent, padded to the number
                // of placeholders; the others only count.
                if (expIndex == 0)
                    out += QString::number(std::abs(exponent)).rightJustified(std::max(expDigits, 1), u'0');
                ++expIndex;
            } else if (ap) {
                if (decIndex < lastDecimal)
                    out += decDigits[decIndex];
                else if (decIndex < lastDecimal + blanks)
                    out += u' ';
                ++decIndex;
            } else {
                // Digits go right to left into the integer placeholders: the first one takes
                // every digit left over, a "?" with none shows a blank.
                const int fromRight = intCount - 1 - intIndex;
                // With grouping the first integer placeholder writes the whole integer part and
                // the later ones write nothing, since the separators depend on the digits and not
                // on the placeholders.
                if (s.Grouping) {
                    if (intIndex == 0) {
                        const QChar group = sep.Thousands;
                        for (qsizetype i = 0; i < intSize; ++i) {
                            // A separator goes in where the digits left are a multiple of three:
                            // for 1234567 before the second digit (6 left) and the fifth (3 left),
                            // giving 1,234,567. A null separator switches it off.
                            if (!group.isNull() && intSize > 3 && i > 0 && (intSize - i) % 3 == 0)
                                out += group;
                            out += intDigit(i);
                        }
                    }
                } else if (intIndex == 0) {
                    // 15551234 in "000-0000" has 8 digits for 7 places: the first place has 6
                    // after it and takes 2 digits, which gives "1555-1234".
                    const qsizetype leftOver = intSize - fromRight;
                    for (qsizetype i = 0; i < leftOver; ++i)
                        out += intDigit(i);
                    if (leftOver <= 0 && t.Digit == u'?')
                        out += u' ';
                } else if (fromRight < intSize) {
                    out += intDigit(intSize - 1 - fromRight);
                } else if (t.Digit == u'?') {
                    out += u' ';
                }
                ++intIndex;
            }
            break;
        case TokKind::Text: break;
        default: break;
        }
    }
    // A point with no decimals shown ("#.##" for 5) stays, as the spreadsheet shows it.
    return out;
}

// Compares the value as it was given to FormatNumber, with its sign and before any percent or
// thousands scaling.
static bool CondHolds(const Section& s, double v)
{
    const QString& op = s.CondOp;
    if (op == u"<") return v < s.CondValue;
    if (op == u"<=") return v <= s.CondValue;
    if (op == u">") return v > s.CondValue;
    if (op == u">=") return v >= s.CondValue;
    if (op == u"<>") return v != s.CondValue;
    return v == s.CondValue;
}

// Decides whether the number of characters follows from the integer digit count alone. "#,##0.00"
// qualifies, with one zero and two decimals; "0.0#" does not, because its last decimal disappears
// when it is zero, and neither does "?", which swaps digits for blanks.
static void NoteShape(Section& s)
{
    // Set first, so that each early return leaves the section marked as not fixed.
    s.ShapeDecimals = -1;
    if (s.General || s.IsDate || s.IsText || s.HasExp || !s.HasDigits || s.HasCondition)
        return;
    int zeros = 0, decimals = 0;
    bool afterPoint = false;
    for (const Token& t : s.Tokens) {
        if (t.Kind == TokKind::Point) {
            afterPoint = true;
        } else if (t.Kind == TokKind::Digit) {
            if (t.Digit == u'?' || (afterPoint && t.Digit != u'0'))
                return;
            if (afterPoint)
                ++decimals;
            else if (t.Digit == u'0')
                ++zeros;
        } else if (t.Kind != TokKind::Literal) {
            return;
        }
    }
    // The limit on the zeros keeps the codes of NumberShape below 4096; the column measuring uses
    // them as indexes into a table of widths.
    if (decimals > 15 || zeros > 255)
        return;
    s.ShapeZeros = zeros;
    s.ShapeDecimals = decimals;
    s.ShapeHalf = 0.5 / std::pow(10.0, decimals);
}

} // namespace F1NumFmt

// Filled by the constructor and only read afterwards by the methods here. Sections is empty
// exactly when General is set, so a method has to check for that before it takes Sections[0].
class TF1NumberFormatPrivate {
public:
    QString Source;
    std::vector<F1NumFmt::Section> Sections;
    bool General = false;
    // Set only for a format that is nothing but "@"; one with literals around it is handled
    // through its section's IsText.
    bool Text = false;
};

TF1NumberFormat::TF1NumberFormat(const QString& format) : d(std::make_unique<TF1NumberFormatPrivate>())
{
    d->Source = format;
    const QString t = format.trimmed();
    d->General = t.isEmpty() || t.compare(u"General", Qt::CaseInsensitive) == 0;
    d->Text = t == u"@";
    if (!d->General)
        for (const QString& sec : F1NumFmt::SplitSections(format)) {
            d->Sections.push_back(F1NumFmt::ParseSection(sec));
            F1NumFmt::NoteShape(d->Sections.back());
        }
}

TF1NumberFormat::~TF1NumberFormat() = default;

const QString& TF1NumberFormat::Source() const { return d->Source; }
bool TF1NumberFormat::IsGeneral() const { return d->General; }
bool TF1NumberFormat::IsText() const { return d->Text; }
// The first section speaks for the whole format; a General format has none and is no date.
bool TF1NumberFormat::IsDate() const { return !d->Sections.empty() && d->Sections[0].IsDate; }

TF1FormattedText TF1NumberFormat::FormatNumber(double value, const TF1Separators& sep) const
{
    using namespace F1NumFmt;
    if (!std::isfinite(value))
        return {QStringLiteral("#NUM!"), F1::ColorAutomatic};
    if (d->General || d->Sections.empty())
        return {F1Num::FormatGeneral(value, sep.Decimal), F1::ColorAutomatic};
    // Choose the section: with conditions as written; otherwise positive; negative; zero.
    const Section* sec = &d->Sections[0];
    // Set when the second section is taken: in "0;(0)" the value -5 shows "(5)". A negative number
    // in a format of one section keeps its minus.
    bool dropSign = false;
    const size_t n = d->Sections.size();
    // A condition in either of the first two sections replaces the choice by sign altogether. If
    // no condition holds, the third section is taken, then a second one without a condition, and
    // at last the first.
    const bool conditional = d->Sections[0].HasCondition || (n > 1 && d->Sections[1].HasCondition);
    if (conditional) {
        if (d->Sections[0].HasCondition && CondHolds(d->Sections[0], value))
            sec = &d->Sections[0];
        else if (n > 1 && d->Sections[1].HasCondition && CondHolds(d->Sections[1], value)) {
            sec = &d->Sections[1];
            dropSign = true;
        } else if (n > 2)
            sec = &d->Sections[2];
        else if (n > 1 && !d->Sections[1].HasCondition) {
            sec = &d->Sections[1];
            dropSign = true;
        }
    } else if (value < 0 && n > 1 && !d->Sections[1].IsText) {
        sec = &d->Sections[1];
        dropSign = true;
    } else if (value == 0 && n > 2 && !d->Sections[2].IsText) {
        // Only an exact zero comes here; 0.001 stays in the first section even if it is rounded to
        // "0" there.
        sec = &d->Sections[2];
    }
    if (sec->IsText && !sec->HasDigits && !sec->IsDate) {
        // A text-only section shows the number as General in place of "@".
        QString out;
        for (const Token& t : sec->Tokens)
            out += t.Kind == TokKind::Text ? F1Num::FormatGeneral(value, sep.Decimal) : t.Text;
        return {out, sec->Color};
    }
    // Literals around the word stay: 5 in General" kg" gives "5 kg".
    if (sec->General) {
        QString out;
        for (const Token& t : sec->Tokens)
            out += t.Kind == TokKind::Digit ? F1Num::FormatGeneral(dropSign ? std::fabs(value) : value, sep.Decimal) : t.Text;
        return {out, sec->Color};
    }
    // Dates get the value with its sign, so a negative one comes out as "########".
    if (sec->IsDate)
        return {FormatDate(*sec, value, sep), sec->Color};
    return {FormatNumberSection(*sec, value, sep, dropSign), sec->Color};
}

uint32_t TF1NumberFormat::NumberShape(double value) const
{
    using namespace F1NumFmt;
    if (!std::isfinite(value) || d->General || d->Sections.empty())
        return 0;
    const size_t n = d->Sections.size();
    if (d->Sections[0].HasCondition || (n > 1 && d->Sections[1].HasCondition))
        return 0;
    // The section FormatNumber takes.
    size_t index = 0;
    bool dropSign = false;
    if (value < 0 && n > 1 && !d->Sections[1].IsText) {
        index = 1;
        dropSign = true;
    } else if (value == 0 && n > 2 && !d->Sections[2].IsText) {
        index = 2;
    }
    const Section& s = d->Sections[index];
    if (s.ShapeDecimals < 0)
        return 0;
    // The value as the section shows it: the integer part then shows every digit it has (at
    // least as many as its zeros), the decimals all of theirs.
    double v = dropSign ? std::fabs(value) : value;
    for (int k = 0; k < s.Percent; ++k)
        v *= 100.0;
    for (int k = 0; k < s.Scaling; ++k)
        v /= 1000.0;
    const double a = std::fabs(v);
    // Keeps intDigits within the table of powers below; written as a negation, it also turns away
    // a value that percent scaling has driven to infinity.
    if (!(a < 1e14))
        return 0;
    // Rounded to the decimals (half away from zero), a value reaches 10^k from 10^k - half on;
    // too near such a step, the text alone tells.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double half = s.ShapeHalf;
    // FormatNumberSection rounds through decimal text, this method compares doubles. Close to a
    // step the two could disagree about a digit, so such values get no shape.
    auto near = [a](double step, double scale) { return std::fabs(a - step) <= 1e-9 * scale; };
    if (near(half, half))
        return 0;
    // Decides the minus as the writer does: a negative value that is rounded to zero shows none.
    const bool anyNonZero = a > half;
    int intDigits = 0;   // the integer part's digits shown without padding (none for a lone "0")
    // Counts the digits after rounding: with two decimals 999.996 is past 1000 - 0.005 and has 4
    // digits, as in "1000.00".
    while (a >= kPowers[intDigits] - half)
        ++intDigits;
    // The steps on either side.
    if (near(kPowers[intDigits] - half, kPowers[intDigits]) || (intDigits > 0 && near(kPowers[intDigits - 1] - half, kPowers[intDigits - 1])))
        return 0;
    // Padding zeros take room too: 7 in "000" counts as 3 digits.
    const int intSize = std::max(s.ShapeZeros, intDigits);
    const bool minus = v < 0 && anyNonZero;
    return 1u | uint32_t(index) << 1 | uint32_t(minus) << 3 | uint32_t(intSize) << 4;
}

// A fourth section replaces the text by its own tokens: literals are kept, "@" stands for the text
// and the rest is dropped. Without an "@" the text itself does not appear, so ";;;" shows nothing.
// With fewer sections the text is returned as it is, except for a lone section with "@".
TF1FormattedText TF1NumberFormat::FormatText(const QString& text) const
{
    using namespace F1NumFmt;
    if (d->Sections.size() < 4) {
        // Without a text section a single "@"-section format still decorates the text.
        if (d->Sections.size() == 1 && d->Sections[0].IsText) {
            QString out;
            for (const Token& t : d->Sections[0].Tokens)
                out += t.Kind == TokKind::Text ? text : t.Text;
            return {out, d->Sections[0].Color};
        }
        return {text, F1::ColorAutomatic};
    }
    const Section& s = d->Sections[3];
    QString out;
    for (const Token& t : s.Tokens)
        out += t.Kind == TokKind::Text ? text : (t.Kind == TokKind::Literal ? t.Text : QString());
    return {out, s.Color};
}

// Shows a number without a format, in plain digits where they fit and with an exponent for very
// large or very small values. The work is done with "." and the separator is put in last, because
// the trimming of zeros looks for the point.
QString F1Num::FormatGeneral(double value, QChar decimal)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    QString s;
    if (a >= 1e11 || a < 1e-9) {
        s = QString::number(value, 'E', 5);  // 1.23457E+11
        // Trim zeros of the mantissa.
        const qsizetype e = s.indexOf(u'E');
        QString mant = s.left(e), exp = s.mid(e + 1);
        if (mant.contains(u'.')) {
            while (mant.endsWith(u'0'))
                mant.chop(1);
            if (mant.endsWith(u'.'))
                mant.chop(1);
        }
        // Exponent with at least two digits and a sign.
        QChar sign = exp.front();
        QString digits = exp.mid(1);
        while (digits.size() > 2 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        s = mant + u'E' + sign + digits;
    } else {
        const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
        // Integer digits and decimals share ten places: 1234.5678912 has 4 before the point and
        // gets 6 after it, "1234.567891". Numbers with ten or more integer digits get no decimals.
        int decimals = std::max(0, 10 - intDigits);
        s = QString::number(value, 'f', decimals);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        if (s == u"-0")
            s = QStringLiteral("0");
    }
    if (decimal != u'.')
        s.replace(u'.', decimal);
    return s;
}

// Gives the shortest text that reads back as the same double, with "." in every locale; infinities
// and NaN become "0". Such a text is far shorter than the buffer, so the error code of to_chars is
// not looked at.
QString F1Num::ShortestText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Days since 30 December 1899, so 1 January 1900 is 2. An invalid date gives 0, which is also the
// serial of the base day: check the date first where the difference matters.
double F1Num::DateToSerial(int year, int month, int day)
{
    const QDate base(1899, 12, 30);
    const QDate d(year, month, day);
    if (!d.isValid())
        return 0;
    return double(base.daysTo(d));
}

// The reverse of DateToSerial; a fraction is rounded down to its day, before the base day too. On
// false the three outputs keep what they held. The upper limit is checked before rounding down, so
// the last day has to be passed without a time, as FormatDate does.
bool F1Num::SerialToDate(double serial, int& year, int& month, int& day)
{
    if (!std::isfinite(serial) || serial < -693593 || serial > 2958465)
        return false;
    const QDate d = QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
    if (!d.isValid())
        return false;
    year = d.year();
    month = d.month();
    day = d.day();
    return true;
}
