/*
 * Translates the compact codes of Excel files into usable values: number format indexes, palette
 * indexes, packed numbers, code pages and column width units. The functions keep no state beyond
 * two constant tables, the built-in formats and the default palette. Unknown input yields a
 * fallback, such as "General" or an invalid colour, rather than an error.
 */
#include "platform/xls/uXlsCommon.h"
#include "platform/xls/uXlsFile.h"

#include <cmath>

namespace uXlsCommon {

namespace {
struct TXlsBuiltinFormat {
    int Index;
    const char* Text;
};
const TXlsBuiltinFormat xlsCommonBuiltins[] = {
    {0, "General"},   {1, "0"},          {2, "0.00"},       {3, "#,##0"},       {4, "#,##0.00"},
    {9, "0%"},        {10, "0.00%"},     {11, "0.00E+00"},  {12, "# ?/?"},      {13, "# ?" "?/?" "?"},
    {14, "dd.mm.yyyy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},    {17, "mmm-yy"},     {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},   {22, "dd.mm.yyyy h:mm"}, {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},    {46, "[h]:mm:ss"}, {47, "mm:ss.0"},   {48, "##0.0E+0"},   {49, "@"},
};
} // namespace

QString BuiltinNumberFormat(int index)
{
    for (const auto& b : xlsCommonBuiltins)
        if (b.Index == index)
            return QString::fromLatin1(b.Text);
    return QStringLiteral("General");
}

int BuiltinNumberFormatIndex(const QString& format)
{
    // Excel shows formats 14 and 22 by the regional settings, so their texts here yield -1 and are
    // not tied to an index.
    for (const auto& b : xlsCommonBuiltins)
        if (format == QLatin1String(b.Text) && b.Index != 14 && b.Index != 22)
            return b.Index;
    return -1;
}

QColor PaletteColor(const std::vector<QColor>& palette, int index)
{
    // Palette entries start at index 8: with 56 colours, 8 to 63 are valid and 64 gives an invalid
    // colour.
    if (index < 8 || index - 8 >= int(palette.size()))
        return {};
    return palette[index - 8];
}

double RkToDouble(quint32 rk)
{
    double v;
    // Bit 1 marks a signed 30-bit integer, otherwise the upper 30 bits are the top of a double;
    // bit 0 asks for division by 100. For example 0x134B is 1234 after the shift, then 12.34.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    if (rk & 1)
        v /= 100;
    return v;
}

QByteArray CodePageName(int codePage)
{
    switch (codePage) {
    case 1250: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257: case 1258:
        return "windows-" + QByteArray::number(codePage);
    case 866: return "IBM866";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: case 32768: return "macintosh";
    case 10007: return "x-mac-cyrillic";
    case 367: case 20127: return "US-ASCII";
    case 1200: return "UTF-16LE";
    // Covers 1251 itself as well as every number not listed.
    default: return "windows-1251";
    }
}

} // namespace uXlsCommon

namespace uXlsFile {

// The ratio is 256 units to 105 twips, so 1155 twips give 2816 units and convert back to 1155.
// Negative widths become 0, so the -1 of a default width must be resolved first.
int TwipsToColUnits(int twips) { return twips <= 0 ? 0 : int(std::lround(twips * 256.0 / 105.0)); }
int ColUnitsToTwips(int units) { return units <= 0 ? 0 : int(std::lround(units * 105.0 / 256.0)); }

const std::vector<QColor>& DefaultPalette()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<QColor> palette = [] {
        const quint32 rgb[56] = {
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
            0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
            0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
            0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
            0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
            0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
        std::vector<QColor> p;
        for (quint32 v : rgb)
            p.push_back(QColor::fromRgb(v));
        return p;
    }();
    return palette;
}

} // namespace uXlsFile
