/*
 * Offers the program's string routines: trimming, padding, wrapping, splitting, comparing, code
 * page conversion, character code shifting and escaped link lists. Positions and field numbers
 * passed to or returned by the field and search routines count from 1, with 0 for not found.
 * SplitToStringArray and IsVersionNewer build on GetDelimitedField and inherit its treatment of
 * text without a delimiter. The code shifting routines work on windows-1251 bytes, not on UTF-16
 * units, and use the same tables as the conversions.
 */
#include "core/util/uTextUtils.h"

#include "core/util/uExceptions.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <array>

namespace uTextUtils {

// The offset of the stored password codes; stored passwords are readable only with this value.
constexpr int PasswordCodeOffset = 71;

// Counts all control characters as blanks but not the no-break space, so the result differs from
// QString::trimmed.
bool IsTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

// A single-byte code page as two tables: byte -> character and character -> byte. Bytes that the
// code page leaves undefined map to the control character of the same number, so that every byte
// survives a round trip.
class TSingleByteCodec
{
public:
    explicit TSingleByteCodec(const char* name)
    {
        QStringDecoder decoder(name);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QString s = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            // Takes the byte's own number when the decoder is missing or yields no single usable
            // character. In windows-1251 the undefined byte 0x98 becomes U+0098 this way.
            QChar c = s.size() == 1 && s[0] != QChar(0xFFFD) ? s[0] : QChar(char16_t(b));
            FToChar[b] = c;
            // If two bytes decode to the same character, the lower byte is the one Encode will
            // produce.
            if (!FToByte.contains(c.unicode()))
                FToByte.insert(c.unicode(), char(b));
        }
    }

    QString Decode(const QByteArray& bytes) const
    {
        QString text(bytes.size(), Qt::Uninitialized);
        // The cast to uchar is needed because char may be signed: bytes from 0x80 up would
        // otherwise give negative indexes.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = FToChar[uchar(bytes[i])];
        return text;
    }

    QByteArray Encode(const QString& text, bool* ok) const
    {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        bool all = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The text is walked by UTF-16 unit, so a character outside the basic plane becomes
            // two question marks.
            const auto it = FToByte.constFind(text[i].unicode());
            if (it == FToByte.cend()) {
                bytes[i] = '?';
                all = false;
            } else
                bytes[i] = *it;
        }
        if (ok)
            *ok = all;
        return bytes;
    }

private:
    std::array<QChar, 256> FToChar;
    QHash<char16_t, char> FToByte;
};

const TSingleByteCodec& Win1251()
{
    // Built at the first call and only read afterwards, so all callers share the one table.
    static const TSingleByteCodec codec("windows-1251");
    return codec;
}

const TSingleByteCodec& Cp866()
{
    static const TSingleByteCodec codec("IBM866");
    return codec;
}

} // namespace uTextUtils

QString TrimText(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && uTextUtils::IsTrimmed(text[from]))
        ++from;
    while (to > from && uTextUtils::IsTrimmed(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString TrimRightText(const QString& text)
{
    qsizetype to = text.size();
    while (to > 0 && uTextUtils::IsTrimmed(text[to - 1]))
        --to;
    return text.left(to);
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText)
{
    // A newText that contains oldText would create new matches without end, so such a request
    // leaves the text as it is: replacing "a" by "aa" changes nothing.
    if (oldText.isEmpty() || newText.contains(oldText))
        return text;
    // Matches formed by a replacement are replaced too: with two blanks turned into one, four
    // blanks shrink to three, two and finally one.
    QString result = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(oldText, from);
        if (at < 0)
            return result;
        result.replace(at, oldText.size(), newText);
        // Everything before the replacement held no occurrence; a new one must overlap it.
        from = std::max<qsizetype>(0, at - oldText.size() + 1);
    }
}

QString RepeatString(const QString& text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

void ExtractEnclosedStrings(const QString& text, QChar open, QChar close, QStringList& list)
{
    list.clear();
    if (TrimText(text).isEmpty())
        return;
    bool inRun = false;
    QString run;
    for (QChar c : text) {
        if (!inRun) {
            if (c == open) {
                inRun = true;
                run.clear();
            }
        } else if (c == close) {
            list.append(run);
            inRun = false;
        } else if (c != open) {
            // An opening character inside a run is dropped, not nested: "(a(b)c)" gives the single
            // entry "ab". A run that is never closed is not added.
            run += c;
        }
    }
}

QString JoinStringList(const QString& prefix, const QString& suffix, const QStringList& list)
{
    QString result;
    for (const QString& item : list)
        result += prefix + item + suffix;
    return result;
}

QString PadLeft(const QString& text, int width, const QString& fill)
{
    // The text is cut to the width first and trimmed after that, so blanks removed here are made
    // up by the fill: "7" with width 3 and fill "0" gives "007". A fill of several characters is
    // added whole and can take the result past the width.
    QString result = TrimText(text.left(std::max(0, width)));
    if (fill.isEmpty())
        return result;
    while (result.size() < width)
        result.prepend(fill);
    return result;
}

QString PadRight(const QString& text, int width, const QString& fill, bool trimBoth)
{
    const QString head = text.left(std::max(0, width));
    // Leading blanks survive unless trimBoth is set, which keeps an indent in place.
    QString result = trimBoth ? TrimText(head) : TrimRightText(head);
    if (fill.isEmpty())
        return result;
    while (result.size() < width)
        result.append(fill);
    return result;
}

QString PadCenter(const QString& text, int width, const QString& fill)
{
    QString result = TrimText(text.left(std::max(0, width)));
    if (fill.isEmpty())
        return result;
    // Filling starts at the front, so an odd remainder goes to the left: "ab" at width 5 with "-"
    // gives "--ab-".
    bool front = true;
    while (result.size() < width) {
        if (front)
            result.prepend(fill);
        else
            result.append(fill);
        front = !front;
    }
    return result;
}

QString WrapText(const QString& text, int width)
{
    QString rest = TrimText(text);
    if (rest.isEmpty() || width < 1)
        return rest;
    static const QString separators = QStringLiteral(" ;:,.-");
    QString result;
    bool first = true;
    while (rest.size() > width) {
        int cut = width;
        // Searches backwards for the last separator that still fits; it stays at the end of its
        // line unless it is a blank. "one two three" at width 8 breaks into "one two" and "three".
        // Without a separator the cut falls at the full width, so each pass takes at least one
        // character and the loop ends.
        for (int i = width; i >= 1; --i)
            if (separators.contains(rest[i - 1])) {
                cut = i;
                break;
            }
        if (!first)
            result += u'\n';
        result += TrimText(rest.left(cut));
        rest = TrimText(rest.mid(cut));
        first = false;
    }
    if (!first)
        result += u'\n';
    return result + rest;
}

int LastPos(const QString& substring, const QString& text)
{
    // lastIndexOf would report an empty substring as found at the end of the text; here it counts
    // as not found.
    if (substring.isEmpty())
        return 0;
    return int(text.lastIndexOf(substring)) + 1;
}

bool IsStringInList(const QString& text, const QStringList* list)
{
    return list && list->contains(text, Qt::CaseSensitive);
}

QString GetDelimitedField(const QString& text, int index, QChar delimiter)
{
    if (text.isEmpty() || index < 1)
        return {};
    qsizetype from = 0;
    for (int k = 1; k < index; ++k) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0)
            return {};
        from = at + 1;
    }
    const qsizetype next = text.indexOf(delimiter, from);
    // The rest after the last delimiter counts as a field, but a text without a delimiter has no
    // field 1: "a;b" has the fields "a" and "b", while "a" alone gives an empty string. A caller
    // that wants a single field to count must append a delimiter.
    if (next < 0)
        return index >= 2 ? text.mid(from) : QString();
    return text.mid(from, next - from);
}

bool SplitToStringArray(const QString& text, TDnStringArray& array, QChar delimiter)
{
    array.clear();
    for (int index = 1;; ++index) {
        const QString field = GetDelimitedField(text, index, delimiter);
        // An empty field looks the same as the end of the text, so the array stops at the first
        // one: "a;;b" gives only "a".
        if (field.isEmpty())
            return true;
        array.append(field);
    }
}

std::optional<QStringList> SplitToStringList(const QString& text, QChar delimiter)
{
    if (TrimText(text).isEmpty())
        return std::nullopt;
    QString lines = text;
    // Delimiters become line breaks, so breaks already in the text separate entries as well.
    // Unlike in SplitToStringArray, empty entries in the middle are kept: "a;;b" gives three.
    lines.replace(delimiter, u'\n');
    // The lines of a text: CR LF, CR or LF end a line; a break at the very end adds no line.
    QStringList list;
    QString line;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QChar c = lines[i];
        if (c == u'\r' || c == u'\n') {
            list.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < lines.size() && lines[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        list.append(line);
    return list;
}

QString ExtractSeparatedWord(const QString& text, int index, QChar separator, bool collapseBlanks)
{
    // Runs of blanks shrink to one before the split; otherwise each extra blank would count as an
    // empty word when the separator is a blank.
    const QString source = collapseBlanks ? ReplaceAll(text, QStringLiteral("  "), QStringLiteral(" ")) : text;
    if (index < 1)
        return {};
    const QStringList fields = source.split(separator, Qt::KeepEmptyParts);
    return index <= fields.size() ? fields[index - 1] : QString();
}

int CompareByValue(const QStringList& list, int index1, int index2)
{
    const auto value = [&list](int index) {
        // An index out of range and an item without "=" both compare as an empty value.
        if (index < 0 || index >= list.size())
            return QString();
        const QString& item = list[index];
        const qsizetype at = item.indexOf(u'=');
        return at < 0 ? QString() : item.mid(at + 1);
    };
    // The order is fixed to Russian rules and does not follow the user's locale; the collator is
    // set up once, as this may be called many times in a sort.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int r = collator.compare(value(index1), value(index2));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString SpreadsheetColumnName(int column)
{
    QString name;
    while (column > 0) {
        // The letters have no zero, hence the column less one at each step: 28 gives 27 % 26 = 1,
        // "B", then 27 / 26 = 1 gives "A", so "AB". Zero and negative columns give an empty name.
        const int digit = (column - 1) % 26;
        name.prepend(QChar(char16_t(u'A' + digit)));
        column = (column - 1) / 26;
    }
    return name;
}

bool IsVersionNewer(const QString& version, const QString& other)
{
    const auto normalised = [](const QString& text) {
        // The added dot makes a version such as "2" yield its first field, which GetDelimitedField
        // finds only before a delimiter.
        const QString source = text + u'.';
        QStringList parts;
        for (int i = 1; i <= 4; ++i)
            parts.append(TrimText(GetDelimitedField(source, i, u'.').left(3)).rightJustified(3, u'0'));
        return parts.join(u'.');
    };
    return normalised(version) > normalised(other);
}

QByteArray StrToWin1251(const QString& text, bool* ok)
{
    return uTextUtils::Win1251().Encode(text, ok);
}

QString Win1251ToStr(const QByteArray& bytes)
{
    return uTextUtils::Win1251().Decode(bytes);
}

QByteArray StrToOem(const QString& text, bool* ok)
{
    return uTextUtils::Cp866().Encode(text, ok);
}

QString OemToStr(const QByteArray& bytes)
{
    return uTextUtils::Cp866().Decode(bytes);
}

QString ShiftTextCodes(const QString& text, bool forward, int amount, bool withPosition)
{
    QByteArray bytes = StrToWin1251(text);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // With withPosition the shift grows by one for each byte, counted from 1, so equal
        // characters get different codes.
        int shift = amount + (withPosition ? int(i) + 1 : 0);
        shift %= 256;
        const int code = uchar(bytes[i]) + (forward ? shift : -shift);
        // The remainder of a negative number is negative in C++, so 256 is added before the second
        // one: -5 becomes 251. The same call with forward reversed restores the text, provided
        // that windows-1251 has all its characters.
        bytes[i] = char(((code % 256) + 256) % 256);
    }
    return Win1251ToStr(bytes);
}

QString EncodeTextCodes(const QString& text, bool encode)
{
    using uTextUtils::PasswordCodeOffset;
    if (encode) {
        const QByteArray bytes = StrToWin1251(text);
        QString result;
        // "A" is byte 65, so it is written as "$136".
        for (char b : bytes)
            result += u'$' + QString::number(uchar(b) + PasswordCodeOffset);
        return result;
    }
    if (!text.contains(u'$'))
        return {};
    QString source = text;
    // Moves the delimiter from the front to the end, since a leading one would produce an empty
    // first field: "$136$137" becomes "136$137$". At most 100 characters after the leading one are
    // read.
    if (source.startsWith(u'$'))
        source = source.mid(1, 100) + u'$';
    const std::optional<QStringList> fields = SplitToStringList(source, u'$');
    QByteArray bytes;
    for (const QString& field : fields.value_or(QStringList())) {
        bool ok = false;
        const int number = field.toInt(&ok);
        const int code = number - PasswordCodeOffset;
        // Valid numbers run from 71 to 326, which are the bytes 0 to 255 plus the offset. An empty
        // or non-numeric field throws as well.
        if (!ok || code < 0 || code > 255)
            throw EDnError(QStringLiteral("\"%1\" не является допустимым кодом символа").arg(field));
        bytes.append(char(code));
    }
    return Win1251ToStr(bytes);
}

// ---------------------------------------------------------------------------------------------
// Link lists

QString EscapeLinkValue(const QString& value)
{
    // The percent sign belongs to the set because it starts an escape; left bare, a value holding
    // "%7C" would come back as "|".
    static const QString special = QStringLiteral("%|=()");
    bool any = false;
    for (QChar c : value)
        any = any || special.contains(c);
    if (!any)
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (special.contains(c))
            out += QLatin1Char('%') + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString UnescapeLinkValue(const QString& value)
{
    if (!value.contains(QLatin1Char('%')))
        return value;
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('%') && i + 2 < value.size()) {
            bool ok = false;
            const int code = value.mid(i + 1, 2).toInt(&ok, 16);
            // Only codes that EscapeLinkValue produces are decoded, so "%41" stays as it is.
            // Decoded characters are not scanned again: "%257C" gives "%7C", not "|".
            if (ok && QStringLiteral("%|=()").contains(QChar(code))) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

QList<std::pair<QString, QString>> SplitLinkList(const QString& list)
{
    QList<std::pair<QString, QString>> entries;
    if (list.isEmpty())
        return entries;
    // Splitting comes before unescaping, so an escaped "|" inside a value does not end the entry.
    // Only values are unescaped; names are taken as they stand. An entry without "=" becomes a
    // name with an empty value.
    for (const QString& entry : list.split(QLatin1Char('|'))) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        entries.append({eq < 0 ? entry : entry.left(eq), eq < 0 ? QString() : UnescapeLinkValue(entry.mid(eq + 1))});
    }
    return entries;
}

QString GetShortHint(const QString& hint)
{
    // A hint has the form "short|long"; without a bar, both this routine and GetLongHint return
    // the whole text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.left(bar)).trimmed();
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}
