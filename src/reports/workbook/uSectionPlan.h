#pragma once
// A template section compiled for output. The cells of a section hold the same template text
// every time the section is output, so what each cell asks for is read once: a fixed text, one
// field "<key>" or one named value "&name&" (the key parsed, the indent mark taken off), a text
// of several placeholders (substituted by the passes of the template language), or a formula
// (read from the output row, where its references are shifted). The plan is kept with the book
// until the template changes.

#include "platform/workbook/uF1Types.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TDnDataSet;
namespace cds {
class ClientDataSet;
class Field;
}

// The kind of a text that is one placeholder and nothing else.
enum class TPlainPlaceholder : uint8_t { None, Field, Named };

// "<key>" or "&name&" and nothing else, with a key the substitution passes take (not blank, not
// "#") and no other placeholder character in it.
TPlainPlaceholder SinglePlaceholder(const QString& text);

// A text of several placeholders split once into its parts: fixed texts, formatted values
// "{...}", fields "<key>" and named values "&name&". The passes of the template language take the
// formatted values first, then the fields, then the named values, each placeholder by its first
// place in the text and every copy of it at once; built from the parts, the text is the one the
// passes make, with every value read in the same order. Only texts the passes read the same way
// whatever the values are split: every marker character belongs to a placeholder, no placeholder
// holds another's marker, and no fixed text between two named values reads as a named value.
struct TMixedText {
    struct TToken {
        QString Token;            // between the marks, as the passes take it
        QString Key;              // fields and named values: without the indent mark
        bool Indented = false;    // "<#key>" / "&#name&"
        mutable int PlainPlace = -1;   // fields: the book's place of the plain field (-1 not known yet)
    };
    struct TPart {
        enum class Kind : uint8_t { Literal, Formatted, Field, Named };
        Kind What = Kind::Literal;
        int Token = 0;            // the index in the list of its kind
        QString Literal;
        bool Again = false;       // a placeholder that stands earlier in the text as well
    };
    std::vector<TPart> Parts;
    // Each kind's placeholders once, by their first place in the text: the order the passes read them.
    std::vector<TToken> Formatted, Fields, Named;
    // No formatted value, and every field stands first before every named value does: the parts
    // read their values in the passes' order, so the text is built in one go from the first part
    // to the last, a value read where it first stands and copied where it stands again.
    bool InReadOrder = false;

    // The parts of a template text; null when the text has no placeholder or is not read the
    // same way whatever the values (such a text goes through the passes).
    static std::shared_ptr<const TMixedText> Of(const QString& text);
};

struct TSectionCell {
    enum class Kind : uint8_t {
        Literal,   // no placeholder character: the text stays as copied
        Field,     // one "<key>"
        Named,     // one "&name&"
        Mixed,     // anything else the passes substitute
        Formula,   // a formula of the template
    };
    int Col = 0;
    Kind What = Kind::Literal;
    bool Indented = false;   // "<#key>" / "&#name&": the value is indented by the tree level
    QString Text;            // the template's text of the cell
    QString Key;             // Field, Named: the key without the indent mark
    // Field: the book's place of the plain field the key reads (-1 not known yet).
    mutable int PlainPlace = -1;
    // Field: the plain field the place gave when the plan's fields were last bound (null: none,
    // the key is read by the general road), valid while TSectionPlan::FieldsBound holds.
    mutable const cds::Field* BoundField = nullptr;
    // Mixed: the text split into its parts (null: substituted by the passes).
    std::shared_ptr<const TMixedText> Parts;

    // The plan of a cell from its template text (formula: the cell holds a formula).
    static TSectionCell Of(int col, const QString& text, bool formula);
};

struct TSectionPlan {
    int Sheet = 0;                                   // the template's sheet of the section
    TF1Range Range;                                  // the section's range on it
    int LastCol = 0;                                 // the last column of the template's sheet
    std::vector<std::vector<TSectionCell>> Rows;     // per row of the section: its non-empty cells

    // The data sets the bound fields of the cells were found in (DnF1Book::BindPlannedFields):
    // the set in its slot of the book, its client data set and that one's fields then. While
    // each slot holds the same set on the same open client data set with the same fields, and
    // the book's plain fields are as they were, every cell's bound field is the one its place
    // gives, so a row takes it without looking it up.
    struct TBoundSet {
        int Slot = 0;
        TDnDataSet* Set = nullptr;
        const cds::ClientDataSet* Data = nullptr;
        uint64_t Stamp = 0;
    };
    mutable std::vector<TBoundSet> BoundSets;
    mutable uint64_t BoundGeneration = 0;   // the book's plain fields' generation then (0: not bound)

    bool Fits(int sheet, const TF1Range& range, int lastCol) const
    {
        return Sheet == sheet && Range == range && LastCol == lastCol;
    }
};
