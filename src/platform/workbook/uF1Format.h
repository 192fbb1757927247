#pragma once
// Cell formats of the workbook.
//
// TF1Format is one complete cell format (alignment, font, fill, borders, number format,
// protection and the validation pair). A book keeps each distinct format once in its
// TF1FormatTable; cells, rows and columns refer to it by a 32-bit id (0 = the book's
// default format). Renderers and file writers read the table by id.
//
// TF1CellFormat is the editable format object of the selection (the control's cell format
// object): GetCellFormat fills the settings that all cells of the selection share and
// marks them defined; the setters mark what they change; SetCellFormat applies only the
// defined settings to every cell of the selection.

#include "platform/workbook/uF1Types.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

struct TF1Font {
    QString Name = QStringLiteral("Arial");
    int Size20 = 200;           // twentieths of a point (10 pt)
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    uint32_t Color = F1::ColorAutomatic;
    int CharSet = 204;          // 204 = Cyrillic
    bool operator==(const TF1Font& o) const = default;
};

struct TF1Border {
    uint8_t Style = F1::BorderNone;
    uint32_t Color = F1::ColorAutomatic;
    bool operator==(const TF1Border& o) const = default;
};

struct TF1Format {
    uint8_t HAlign = F1::HAlignGeneral;
    uint8_t VAlign = F1::VAlignBottom;
    bool WordWrap = false;
    int Rotation = 0;            // text rotation in degrees (0 = horizontal)
    int Indent = 0;
    TF1Font Font;
    int PatternStyle = F1::PatternNone;
    uint32_t PatternFG = F1::ColorAutomatic;
    uint32_t PatternBG = F1::ColorAutomatic;
    std::array<TF1Border, 4> Borders{}; // F1::BorderLeft .. F1::BorderBottom
    QString NumberFormat = QStringLiteral("General"); // kept verbatim
    bool Locked = true;          // protection flag (effective with EnableProtection)
    bool HiddenFormula = false;
    QString ValidationRule;      // the validation pair: rule text ...
    QString ValidationText;      // ... and its prompt text (templates keep cell tags here)

    bool operator==(const TF1Format& o) const = default;

    // The ranges a book holds (and its file keeps). The table brings a format from another
    // file within them: unknown alignments, patterns and border styles become the defaults.
    static constexpr int MaxHAlign = 7, MaxVAlign = 3, MaxRotation = 360, MaxIndent = 250;
    static constexpr int MaxSize20 = 409 * 20, MaxCharSet = 255, MaxPattern = 18, MaxBorderStyle = 13;
    bool InRange() const;
    void Limit();
};
size_t qHash(const TF1Format& f, size_t seed = 0) noexcept;

// The book's shared formats. Id 0 is always the default format (the book's default font);
// ids stay valid for the life of the table.
class TF1FormatTable {
public:
    TF1FormatTable();

    // Id of a format equal to f, adding it when new.
    uint32_t Intern(const TF1Format& f);
    const TF1Format& Get(uint32_t id) const { return FFormats[id < FFormats.size() ? id : 0]; }
    uint32_t Count() const { return uint32_t(FFormats.size()); }

    // Changes the default format (id 0) in place: used when the default font changes.
    void SetDefault(const TF1Format& f);
    void Clear();
    // Changes whenever an id may come to stand for another format (the default changed, the
    // table cleared); adding formats keeps it.
    uint32_t Generation() const { return FGeneration; }
    // Whether a format of the table holds a validation prompt text: where none does, no cell
    // of the book has one to read.
    bool HoldsValidationTexts() const { return FValidationTexts > 0; }

private:
    uint32_t FGeneration = 0;
    int FValidationTexts = 0;
    std::vector<TF1Format> FFormats;
    QHash<TF1Format, uint32_t> FIndex;
};

// Bits of TF1CellFormat::Defined.
namespace F1Fmt {
enum : uint64_t {
    HAlign = 1ull << 0, VAlign = 1ull << 1, WordWrap = 1ull << 2, Rotation = 1ull << 3, Indent = 1ull << 4,
    FontName = 1ull << 5, FontSize = 1ull << 6, FontBold = 1ull << 7, FontItalic = 1ull << 8,
    FontUnderline = 1ull << 9, FontStrikeout = 1ull << 10, FontColor = 1ull << 11, FontCharSet = 1ull << 12,
    PatternStyle = 1ull << 13, PatternFG = 1ull << 14, PatternBG = 1ull << 15,
    BorderLeft = 1ull << 16, BorderRight = 1ull << 17, BorderTop = 1ull << 18, BorderBottom = 1ull << 19,
    BorderInsideV = 1ull << 20, BorderInsideH = 1ull << 21,
    NumberFormat = 1ull << 22, Locked = 1ull << 23, HiddenFormula = 1ull << 24,
    Validation = 1ull << 25, Merge = 1ull << 26,
    All = (1ull << 27) - 1,
};
}

// The editable format of a selection (see the top of this file).
class TF1CellFormat {
public:
    TF1Format Value;            // the settings; only those in Defined are meaningful
    uint64_t Defined = 0;       // F1Fmt bits
    bool MergeCells = false;    // with F1Fmt::Merge: merge (true) or unmerge the selection
    std::array<TF1Border, 6> Border{}; // with the F1Fmt::Border* bits; index = F1::BorderSide

    bool IsDefined(uint64_t bit) const { return (Defined & bit) != 0; }

    void SetAlignHorizontal(int v) { Value.HAlign = uint8_t(v); Defined |= F1Fmt::HAlign; }
    void SetAlignVertical(int v) { Value.VAlign = uint8_t(v); Defined |= F1Fmt::VAlign; }
    void SetWordWrap(bool v) { Value.WordWrap = v; Defined |= F1Fmt::WordWrap; }
    void SetRotation(int v) { Value.Rotation = v; Defined |= F1Fmt::Rotation; }
    void SetIndent(int v) { Value.Indent = v; Defined |= F1Fmt::Indent; }
    void SetFontName(const QString& v) { Value.Font.Name = v; Defined |= F1Fmt::FontName; }
    // Points when positive, twentieths of a point when negative (as the control takes it).
    void SetFontSize(int v) { Value.Font.Size20 = v < 0 ? -v : v * 20; Defined |= F1Fmt::FontSize; }
    void SetFontBold(bool v) { Value.Font.Bold = v; Defined |= F1Fmt::FontBold; }
    void SetFontItalic(bool v) { Value.Font.Italic = v; Defined |= F1Fmt::FontItalic; }
    void SetFontUnderline(bool v) { Value.Font.Underline = v; Defined |= F1Fmt::FontUnderline; }
    void SetFontStrikeout(bool v) { Value.Font.Strikeout = v; Defined |= F1Fmt::FontStrikeout; }
    void SetFontColor(uint32_t v) { Value.Font.Color = v; Defined |= F1Fmt::FontColor; }
    void SetFontCharSet(int v) { Value.Font.CharSet = v; Defined |= F1Fmt::FontCharSet; }
    void SetPatternStyle(int v) { Value.PatternStyle = v; Defined |= F1Fmt::PatternStyle; }
    void SetPatternFG(uint32_t v) { Value.PatternFG = v; Defined |= F1Fmt::PatternFG; }
    void SetPatternBG(uint32_t v) { Value.PatternBG = v; Defined |= F1Fmt::PatternBG; }
    // One side (F1::BorderSide); style F1::BorderNone removes the line.
    void SetBorder(int side, int style, uint32_t color = F1::ColorAutomatic);
    // Every side the control distinguishes: the four outer sides and the inner lines.
    void SetBorderAll(int style, uint32_t color = F1::ColorAutomatic);
    void SetNumberFormat(const QString& v) { Value.NumberFormat = v; Defined |= F1Fmt::NumberFormat; }
    void SetProtectionLocked(bool v) { Value.Locked = v; Defined |= F1Fmt::Locked; }
    void SetProtectionHidden(bool v) { Value.HiddenFormula = v; Defined |= F1Fmt::HiddenFormula; }
    void SetValidation(const QString& rule, const QString& text)
    {
        Value.ValidationRule = rule;
        Value.ValidationText = text;
        Defined |= F1Fmt::Validation;
    }
    void SetMergeCells(bool v) { MergeCells = v; Defined |= F1Fmt::Merge; }

    // Writes the defined settings into f, the borders and the merging aside (they depend on
    // where a cell stands in its block).
    void ApplyTo(TF1Format& f) const;
};
