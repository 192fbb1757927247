#pragma once
// Excel 97 (BIFF8) and Excel 5/95 (BIFF5) files of a workbook (HTML: uXlsBinding).

#include "platform/xls/uXlsBook.h"

#include <QByteArray>

namespace uXlsFile {

using uXlsBook::EXlsError;
using uXlsBook::TXlsWorkbook;

// Reads an Excel 5/95/97 workbook. FileType receives 4 (Excel 5/95) or 11 (Excel 97).
// A file that is not a workbook or is damaged raises EXlsError with a Russian message.
TXlsWorkbook ReadXls(const QByteArray& data, int* fileType = nullptr);
TXlsWorkbook ReadXlsFile(const QString& path, int* fileType = nullptr);

// Writes the book as Excel 97 (Biff8 true) or Excel 5/95. Raises EXlsError when the book
// does not fit the format (more than 65536 rows or 256 columns) or the file cannot be written.
QByteArray WriteXls(const TXlsWorkbook& book, bool biff8);
void WriteXlsFile(const TXlsWorkbook& book, const QString& path, bool biff8);

// Column widths: twips and Excel's units (1/256 of the digit width with padding).
int TwipsToColUnits(int twips);
int ColUnitsToTwips(int units);

// The Excel default colour palette (indexes 8..63) and the nearest index of a colour.
const std::vector<QColor>& DefaultPalette();

} // namespace uXlsFile
