/*
 * Hashes cell formats and keeps a table where equal formats share one small integer id. The vector
 * answers id to format and the hash index answers format to id, so both change together. Clear
 * seeds the default format as id 0, which SetDefault relies on. The border setters work on a cell
 * format that records which sides were set.
 */
#include "platform/workbook/uF1Format.h"

size_t qHash(const TF1Format& f, size_t seed) noexcept
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, f.HAlign);
    seed = hash(seed, f.VAlign);
    seed = hash(seed, f.WordWrap);
    seed = hash(seed, f.Rotation);
    seed = hash(seed, f.Indent);
    seed = hash(seed, f.Font.Name);
    seed = hash(seed, f.Font.Size20);
    // One int holds the flags: bold 8, italic 4, underline 2, strikeout 1, so bold with underline
    // gives 10.
    seed = hash(seed, (int(f.Font.Bold) << 3) | (int(f.Font.Italic) << 2) | (int(f.Font.Underline) << 1) | int(f.Font.Strikeout));
    seed = hash(seed, f.Font.Color);
    seed = hash(seed, f.Font.CharSet);
    seed = hash(seed, f.PatternStyle);
    seed = hash(seed, f.PatternFG);
    seed = hash(seed, f.PatternBG);
    for (const TF1Border& b : f.Borders) {
        seed = hash(seed, b.Style);
        seed = hash(seed, b.Color);
    }
    seed = hash(seed, f.NumberFormat);
    seed = hash(seed, (int(f.Locked) << 1) | int(f.HiddenFormula));
    seed = hash(seed, f.ValidationRule);
    seed = hash(seed, f.ValidationText);
    return seed;
}

TF1FormatTable::TF1FormatTable()
{
    Clear();
}

uint32_t TF1FormatTable::Intern(const TF1Format& f)
{
    auto it = FIndex.constFind(f);
    if (it != FIndex.constEnd())
        return it.value();
    // The id is the size before the push, so the first new format after Clear gets 1.
    const uint32_t id = uint32_t(FFormats.size());
    FFormats.push_back(f);
    FIndex.insert(f, id);
    return id;
}

void TF1FormatTable::SetDefault(const TF1Format& f)
{
    // Id 0 keeps its place; an equal format elsewhere in the table stays a separate id.
    FIndex.remove(FFormats[0]);
    FFormats[0] = f;
    // If f was interned before, say as 3, the index now answers 0 for it while id 3 still reads
    // back the same format.
    FIndex.insert(f, 0);
}

void TF1FormatTable::Clear()
{
    FFormats.clear();
    FIndex.clear();
    FFormats.push_back(TF1Format());
    FIndex.insert(FFormats[0], 0);
}

void TF1CellFormat::SetBorder(int side, int style, uint32_t color)
{
    if (side < 0 || side > 5)
        return;
    Border[size_t(side)] = TF1Border{uint8_t(style), color};
    // The flags of the six sides must be consecutive bits in side order.
    Defined |= F1Fmt::BorderLeft << side;
}

void TF1CellFormat::SetBorderAll(int style, uint32_t color)
{
    for (int side = 0; side < 6; ++side)
        SetBorder(side, style, color);
}
