/*
 * Declares the record numbers and value conversions for Excel's binary records, and reads
 * little-endian fields out of a record's bytes. The Get functions take a byte offset and check it
 * against the size of the data, so a short record reads as zeros instead of running past its end.
 */
#pragma once
// Pieces shared by the Excel reader and writer.

#include "platform/xls/uXlsBook.h"

#include <QByteArray>
#include <QtEndian>

namespace uXlsCommon {

// Record types.
enum : quint16 {
    // The underlying type is the same 16 bits that GetU16 returns, so a record number read from a
    // file compares directly.
    rtFormula = 0x0006, rtEof = 0x000A, rtCalcCount = 0x000C, rtCalcMode = 0x000D, rtPrecision = 0x000E,
    rtRefMode = 0x000F, rtIteration = 0x0011, rtProtect = 0x0012, rtHeader = 0x0014, rtFooter = 0x0015,
    rtExternCount = 0x0016, rtExternSheet = 0x0017, rtName = 0x0018, rtVertBreaks = 0x001A,
    rtHorzBreaks = 0x001B, rtDateMode = 0x0022, rtLeftMargin = 0x0026, rtRightMargin = 0x0027,
    rtTopMargin = 0x0028, rtBottomMargin = 0x0029, rtPrintHeaders = 0x002A, rtPrintGrid = 0x002B, rtFilePass = 0x002F,
    rtFont = 0x0031, rtContinue = 0x003C, rtWindow1 = 0x003D, rtPane = 0x0041, rtCodePage = 0x0042,
    rtDefColWidth = 0x0055, rtColInfo = 0x007D, rtWsBool = 0x0081, rtGridSet = 0x0082, rtHCenter = 0x0083,
    rtVCenter = 0x0084, rtBoundSheet = 0x0085, rtCountry = 0x008C, rtPalette = 0x0092,
    rtStandardWidth = 0x0099, rtSetup = 0x00A1, rtMulRk = 0x00BD, rtMulBlank = 0x00BE, rtRString = 0x00D6,
    rtXf = 0x00E0, rtMergedCells = 0x00E5, rtSst = 0x00FC, rtLabelSst = 0x00FD, rtExtSst = 0x00FF,
    rtSupBook = 0x01AE, rtDval = 0x01B2, rtDv = 0x01BE, rtDimensions = 0x0200, rtBlank = 0x0201,
    rtNumber = 0x0203, rtLabel = 0x0204, rtBoolErr = 0x0205, rtString = 0x0207, rtRow = 0x0208,
    rtDefaultRowHeight = 0x0225, rtWindow2 = 0x023E, rtRk = 0x027E, rtStyle = 0x0293,
    rtFormat = 0x041E, rtShrFmla = 0x04BC, rtBof = 0x0809
};

// Built-in number formats that files refer to by index alone.
QString BuiltinNumberFormat(int index);
// The text must match exactly, including case and spaces.
int BuiltinNumberFormatIndex(const QString& format);  // -1 when not built in

QColor PaletteColor(const std::vector<QColor>& palette, int index);  // invalid for automatic

double RkToDouble(quint32 rk);

// A zero may be a stored value or a field beyond the end; where that matters, check the size
// first. With 3 bytes, offset 1 is the last one that reads.
inline quint16 GetU16(const QByteArray& d, qsizetype pos)
{
    return pos >= 0 && pos + 2 <= d.size() ? qFromLittleEndian<quint16>(d.constData() + pos) : 0;
}
inline quint32 GetU32(const QByteArray& d, qsizetype pos)
{
    return pos >= 0 && pos + 4 <= d.size() ? qFromLittleEndian<quint32>(d.constData() + pos) : 0;
}
// Needs all 8 bytes: a partly present number gives 0.0, not a value built from the remaining
// bytes.
inline double GetF64(const QByteArray& d, qsizetype pos)
{
    return pos >= 0 && pos + 8 <= d.size() ? qFromLittleEndian<double>(d.constData() + pos) : 0.0;
}

// Code page of Excel 5/95 texts: the code page number to a text codec name.
QByteArray CodePageName(int codePage);

} // namespace uXlsCommon
