#pragma once
// Single-byte code pages at the file boundary: cp866 for table texts, windows-1251 for the
// names kept in the lock and session files. Table driven, so that scanning large tables
// does not go through a generic converter for every field.
#include <QByteArray>
#include <QString>

namespace dbase {

enum class TDbfCodePage { cp866, cp1251 };

// Decodes len bytes; trailing blanks (and NULs) are dropped when trimRight is set.
QString DbfDecode(const char* data, int len, TDbfCodePage cp = TDbfCodePage::cp866, bool trimRight = true);
// The same into `out`, whose buffer is reused when no one else shares it (readers decoding
// texts record after record).
void DbfDecodeInto(const char* data, int len, QString& out, TDbfCodePage cp = TDbfCodePage::cp866, bool trimRight = true);
// The characters of the code page's 256 bytes.
const char16_t* DbfCodeTable(TDbfCodePage cp = TDbfCodePage::cp866);
// Decodes len bytes through such a table into `out` (reused as DbfDecodeInto does).
void DbfDecodeWithTable(const char* data, int len, QString& out, const char16_t* table);
// Encodes; a character that the code page lacks becomes "?".
QByteArray DbfEncode(const QString& text, TDbfCodePage cp = TDbfCodePage::cp866);
// True when every character of the text has a byte in the code page.
bool DbfCanEncode(const QString& text, TDbfCodePage cp = TDbfCodePage::cp866);

} // namespace dbase
