/*
 * Keeps each distinct cell format of a book once under an integer id, and copies the defined
 * settings of an edited format into a full one. Intern brings a format within its ranges, looks it
 * up through qHash and equality, and appends it when new, so an id is an index into FFormats and
 * FIndex leads back from a format to its id. Entry 0 is the default format, put there by Clear,
 * which the constructor calls. FGeneration and FValidationTexts have to be kept in step with these
 * two containers.
 */
#include "platform/workbook/uF1Format.h"

#include <algorithm>
#include <cstdlib>

// Takes in the fields that operator== compares, so equal formats give equal hashes. A field added
// to TF1Format belongs here too; without it, formats that differ only there would collide.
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

bool TF1Format::InRange() const
{
    for (const TF1Border& b : Borders)
        if (b.Style > MaxBorderStyle)
            return false;
    // HAlign and VAlign start at 1, so 0 is out of range. A size of -1 marks a font size left out
    // and passes here; Intern fills it in.
    return HAlign >= 1 && HAlign <= MaxHAlign && VAlign >= 1 && VAlign <= MaxVAlign && std::abs(Rotation) <= MaxRotation &&
           Indent >= 0 && Indent <= MaxIndent && (Font.Size20 == -1 || (Font.Size20 >= 1 && Font.Size20 <= MaxSize20)) &&
           Font.CharSet >= 0 && Font.CharSet <= MaxCharSet && PatternStyle >= 0 && PatternStyle <= MaxPattern;
}

void TF1Format::Limit()
{
    const TF1Format def;
    if (HAlign < 1 || HAlign > MaxHAlign)
        HAlign = def.HAlign;
    if (VAlign < 1 || VAlign > MaxVAlign)
        VAlign = def.VAlign;
    if (std::abs(Rotation) > MaxRotation)
        Rotation = def.Rotation;
    // Measures are cut to the nearest bound, while unknown codes fall back to the default: an
    // indent of 300 becomes 250, but a pattern of 40 becomes that of a new TF1Format.
    Indent = std::clamp(Indent, 0, MaxIndent);
    if (Font.Size20 != -1)
        Font.Size20 = std::clamp(Font.Size20, 1, MaxSize20);
    if (Font.CharSet < 0 || Font.CharSet > MaxCharSet)
        Font.CharSet = def.Font.CharSet;
    if (PatternStyle < 0 || PatternStyle > MaxPattern)
        PatternStyle = def.PatternStyle;
    for (TF1Border& b : Borders)
        if (b.Style > MaxBorderStyle)
            b.Style = F1::BorderNone;
}

uint32_t TF1FormatTable::Intern(const TF1Format& f)
{
    if (!f.InRange() || f.Font.Name.isEmpty() || f.Font.Size20 < 1) {
        // Brought within the ranges, and a font left out (another file may) is the default's,
        // as a book file reads it.
        TF1Format g = f;
        g.Limit();
        if (g.Font.Name.isEmpty())
            g.Font.Name = FFormats[0].Font.Name;
        if (g.Font.Size20 < 1)
            g.Font.Size20 = FFormats[0].Font.Size20;
        // The recursion ends after one step only if g now passes the test above, so format 0 must
        // have a font name and size, and the defaults Limit falls back on must be in range.
        return Intern(g);
    }
    auto it = FIndex.constFind(f);
    if (it != FIndex.constEnd())
        return it.value();
    const uint32_t id = uint32_t(FFormats.size());
    FFormats.push_back(f);
    FIndex.insert(f, id);
    if (!f.ValidationText.isEmpty())
        ++FValidationTexts;
    return id;
}

void TF1FormatTable::SetDefault(const TF1Format& f)
{
    // Id 0 keeps its place; an equal format elsewhere in the table stays a separate id.
    ++FGeneration;
    // The old entry leaves the index while FFormats[0] still holds the key it was stored under;
    // after the assignment it could not be found.
    FIndex.remove(FFormats[0]);
    if (!FFormats[0].ValidationText.isEmpty())
        --FValidationTexts;
    FFormats[0] = f;
    FFormats[0].Limit();
    // The default format always names its font (another file may leave it out).
    const TF1Format def;
    if (FFormats[0].Font.Name.isEmpty())
        FFormats[0].Font.Name = def.Font.Name;
    if (FFormats[0].Font.Size20 < 1)
        FFormats[0].Font.Size20 = def.Font.Size20;
    if (!FFormats[0].ValidationText.isEmpty())
        ++FValidationTexts;
    // If an equal format already had an id, say 5, the index now answers 0 for it, while cells
    // that hold 5 still read their entry.
    FIndex.insert(FFormats[0], 0);
}

void TF1FormatTable::Clear()
{
    ++FGeneration;
    FValidationTexts = 0;
    FFormats.clear();
    FIndex.clear();
    FFormats.push_back(TF1Format());
    FIndex.insert(FFormats[0], 0);
}

void TF1CellFormat::ApplyTo(TF1Format& f) const
{
    const uint64_t m = Defined;
    const TF1Format& v = Value;
    if (m & F1Fmt::HAlign) f.HAlign = v.HAlign;
    if (m & F1Fmt::VAlign) f.VAlign = v.VAlign;
    if (m & F1Fmt::WordWrap) f.WordWrap = v.WordWrap;
    if (m & F1Fmt::Rotation) f.Rotation = v.Rotation;
    if (m & F1Fmt::Indent) f.Indent = v.Indent;
    if (m & F1Fmt::FontName) f.Font.Name = v.Font.Name;
    if (m & F1Fmt::FontSize) f.Font.Size20 = v.Font.Size20;
    if (m & F1Fmt::FontBold) f.Font.Bold = v.Font.Bold;
    if (m & F1Fmt::FontItalic) f.Font.Italic = v.Font.Italic;
    if (m & F1Fmt::FontUnderline) f.Font.Underline = v.Font.Underline;
    if (m & F1Fmt::FontStrikeout) f.Font.Strikeout = v.Font.Strikeout;
    if (m & F1Fmt::FontColor) f.Font.Color = v.Font.Color;
    if (m & F1Fmt::FontCharSet) f.Font.CharSet = v.Font.CharSet;
    if (m & F1Fmt::PatternStyle) f.PatternStyle = v.PatternStyle;
    if (m & F1Fmt::PatternFG) f.PatternFG = v.PatternFG;
    if (m & F1Fmt::PatternBG) f.PatternBG = v.PatternBG;
    if (m & F1Fmt::NumberFormat) f.NumberFormat = v.NumberFormat.isEmpty() ? QStringLiteral("General") : v.NumberFormat;
    if (m & F1Fmt::Locked) f.Locked = v.Locked;
    if (m & F1Fmt::HiddenFormula) f.HiddenFormula = v.HiddenFormula;
    if (m & F1Fmt::Validation) {
        f.ValidationRule = v.ValidationRule;
        f.ValidationText = v.ValidationText;
    }
}

void TF1CellFormat::SetBorder(int side, int style, uint32_t color)
{
    if (side < 0 || side > 5)
        return;
    Border[size_t(side)] = TF1Border{uint8_t(style), color};
    // Side 2 sets bit 16 + 2 = 18, which is BorderTop, so the border bits must stay consecutive
    // and in the order of the sides.
    Defined |= F1Fmt::BorderLeft << side;
}

void TF1CellFormat::SetBorderAll(int style, uint32_t color)
{
    for (int side = 0; side < 6; ++side)
        SetBorder(side, style, color);
}
