#pragma once
// Reference texts of the workbook: "A1", "$A$1:$C$4", whole rows "$5:$10", whole columns
// "$B:$D", several areas joined by "," and an optional sheet prefix "Лист1!" or
// "'Лист 1'!" (quoted when the name is not a plain identifier). Used by Selection,
// defined names, print areas and print titles.

#include "platform/workbook/uF1Types.h"

#include <vector>

// One area of a reference text with its sheet name (empty = no sheet prefix).
struct TF1Area {
    QString SheetName;
    TF1Range Range;
    bool operator==(const TF1Area& o) const = default;
};

namespace F1Ref {

// Column letters: 1 -> "A", 26 -> "Z", 27 -> "AA", 256 -> "IV". Empty for out-of-range.
QString ColumnName(int col);
// "A".."IV" (case ignored) -> 1..256; 0 when not a column name.
int ColumnNumber(QStringView letters);

// Whether a sheet name must be quoted in a reference ("'Лист 1'!"); letters of any
// alphabet, digits and "_" need no quotes unless the name starts with a digit.
bool NeedsQuotes(const QString& sheetName);
// The sheet prefix for a reference: the name, quoted when needed (with "'" doubled), and "!".
QString SheetPrefix(const QString& sheetName);

// Absolute text of one range: "$A$1", "$A$1:$C$4", "$5:$10" for whole rows, "$B:$D" for
// whole columns.
QString RangeText(const TF1Range& r);
// The sheet prefix of a defined name's definition: the plain name and "!" (so that the
// definition contains "Лист 1!"), quoted only when the name holds "," ";" "!" or "'" or
// begins or ends with a blank, which a plain prefix could not carry.
QString NameSheetPrefix(const QString& sheetName);
// Text of an area: the sheet prefix (when SheetName is set) and RangeText; forName uses
// NameSheetPrefix, otherwise the formula prefix SheetPrefix.
QString AreaText(const TF1Area& a, bool forName = false);
// Areas joined by ",".
QString AreasText(const std::vector<TF1Area>& areas, bool forName = false);

// Parses a reference text of one or more areas joined by "," (a ";" is accepted as well).
// "$" signs are optional; "5:10" and "B:D" are whole rows and columns. Returns false (and
// leaves areas empty) on any malformed area.
bool ParseAreas(const QString& text, std::vector<TF1Area>& areas);
// One area; false when malformed.
bool ParseArea(QStringView text, TF1Area& area);

} // namespace F1Ref
