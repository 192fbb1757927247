#pragma once
// Plain text routines shared by every subsystem, the conversions to and from the single-byte code
// pages of the stored files (windows-1251 and cp866), and the program's two reversible scramblings.
// Positions are 1-based; trimming removes blanks and control characters (codes up to 32).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

using TDnStringArray = QStringList;

// Trimming as the program does it: characters with codes up to 32 at both ends / at the right end.
QString TrimText(const QString& text);
QString TrimRightText(const QString& text);

// Replaces the old text until none is left (replacements that form a new occurrence are replaced
// in turn); unchanged when the old text is empty or occurs in the new one.
QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText);
QString RepeatString(const QString& text, int count);
// Reads "[Top=10][Left=20]" into the items "Top=10" and "Left=20" (open and close characters).
void ExtractEnclosedStrings(const QString& text, QChar open, QChar close, QStringList& list);
QString JoinStringList(const QString& prefix, const QString& suffix, const QStringList& list);

// The first width characters, trimmed, filled in front / behind / alternately (front first) until
// at least width long. An empty fill adds nothing.
QString PadLeft(const QString& text, int width, const QString& fill);
QString PadRight(const QString& text, int width, const QString& fill, bool trimBoth);
QString PadCenter(const QString& text, int width, const QString& fill);

// Lines of at most width characters cut after a blank, ";", ":", ",", "." or "-" where possible,
// joined by line feeds. A width below 1 gives the trimmed text on one line.
QString WrapText(const QString& text, int width);

int LastPos(const QString& substring, const QString& text);
bool IsStringInList(const QString& text, const QStringList* list);

// Field index (1-based) of a delimited text: the text up to the next delimiter; the last field
// without a delimiter after it counts only for an index of 2 or more ("a;b" gives "a", "b";
// "a" gives "" for index 1).
QString GetDelimitedField(const QString& text, int index, QChar delimiter);
// Fields 1, 2, ... up to the first empty one; always true.
bool SplitToStringArray(const QString& text, TDnStringArray& array, QChar delimiter);
// The fields as the lines of a list (a delimiter at the end adds no empty item); nothing when the
// trimmed text is empty.
std::optional<QStringList> SplitToStringList(const QString& text, QChar delimiter);
// Field index (1-based) of the text enclosed in separators; collapse: runs of blanks count as one.
QString ExtractSeparatedWord(const QString& text, int index, QChar separator, bool collapseBlanks);

// Compares the values (after "=") of two items (0-based) of a name=value list in Russian
// alphabetical order, case-sensitive: -1, 0 or 1.
int CompareByValue(const QStringList& list, int index1, int index2);

// Link lists of report cells: entries "NAME=value" joined by "|". A value may hold any text:
// "%", "|", "=", "(" and ")" are written as "%25", "%7C", "%3D", "%28" and "%29", so the list
// keeps its shape; a value without them is written as it is.
QString EscapeLinkValue(const QString& value);
QString UnescapeLinkValue(const QString& value);
// The entries of a link list as name and value (the value unescaped); an entry without "="
// has an empty value.
QList<std::pair<QString, QString>> SplitLinkList(const QString& list);

// Spreadsheet column letters: 1 A, 26 Z, 27 AA, 703 AAA; empty below 1.
QString SpreadsheetColumnName(int column);

// Compares four-part versions ("1.0.12.5") part by part, each part cut to three characters and
// padded with "0" in front. Any text gives an answer: missing parts count as 0.
bool IsVersionNewer(const QString& version, const QString& other);

// The single-byte code pages at the boundaries. A character the code page lacks is written as "?"
// and *ok (when given) becomes false; every byte decodes to a character, and windows-1251 texts
// survive decoding and encoding unchanged whatever their bytes.
QByteArray StrToWin1251(const QString& text, bool* ok = nullptr);
QString Win1251ToStr(const QByteArray& bytes);
// The OEM code page (cp866) of the DOS-era files and the conversions of the program.
QByteArray StrToOem(const QString& text, bool* ok = nullptr);
QString OemToStr(const QByteArray& bytes);

inline int BoolToInt(bool value) { return value ? 1 : 0; }
inline bool IntToBool(int value) { return value != 0; }

// Frees the object and clears the reference; always true.
template <class T>
bool FreeAndNilObject(T*& object)
{
    delete object;
    object = nullptr;
    return true;
}
template <class T>
bool FreeAndNilObject(std::unique_ptr<T>& object)
{
    object.reset();
    return true;
}

// Reversible scrambling of short stored texts: every windows-1251 code moves forward (or back)
// by amount, plus the 1-based position when asked, modulo 256.
QString ShiftTextCodes(const QString& text, bool forward, int amount, bool withPosition);

// The stored form of user passwords: "$" and the code plus a fixed offset for every character.
// Decoding a field that is not a number raises EDnError.
QString EncodeTextCodes(const QString& text, bool encode);

// A command's hint "short | long": the short part is its tool tip, the long part its status-bar
// text; a hint without "|" is both.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);
