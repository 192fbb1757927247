#pragma once
// The spreadsheet editor's passes over a whole book: compaction through a fresh book, the unit
// of measure of amounts chosen in a combo box on the sheet, every cell in the book's default
// font, and the fixed format of the selection ("Вращение").

#include <QChar>
#include <QString>

class TF1Book61;

namespace uBookPasses {

// The combo boxes on a sheet that choose the unit of amounts.
inline const QString UnitComboName = QStringLiteral("ctComboBoxEdIzm");
inline const QString AccountingUnitComboName = QStringLiteral("ctComboBoxEdIzmBuh");

// The amount format of a combo's item; separator is the user's decimal separator, which in the
// accounting combo scales the shown amounts (items 2 and 3: thousands, millions).
QString UnitFormat(bool accounting, int item, QChar separator);

// The selected item of the first "ctComboBoxEdIzm" combo of the book's current sheet (0 when
// there is none).
int UnitComboItem(const TF1Book61& book);

// Runs over every combo box of the current sheet after a drawing object's value changed: a
// combo whose item differs from unitComboValue makes it the new value and changes the formats
// ("ctComboBoxEdIzm" after the question, "ctComboBoxEdIzmBuh" at once).
void ApplyUnitCombos(TF1Book61& book, int& unitComboValue, QChar separator);
// The format of the combo's item on every merged cell of more than one column (that begins
// in its column) whose format holds "##", on every sheet.
void ChangeAmountUnit(TF1Book61& book, int item);
// The same for the merged cells whose validation text holds "[" or "]".
void ChangeAccountingAmountUnit(TF1Book61& book, int item, QChar separator);

// Asks "Изменить шрифт формы на шрифт по умолчанию?" (titled with caption); on Yes every cell of
// the current sheet gets the book's default font name with its own size (whole points), bold and
// italic. True when applied.
bool SetDefaultFont(TF1Book61& book, const QString& caption);

// The fixed format of the selection: 12 pt, the number format "# ##0;-# ##0;"-";@", no wrap.
void ApplyFixedFormat(TF1Book61& book);
inline const QString FixedNumberFormat = QStringLiteral("# ##0;-# ##0;\"-\";@");

// Rebuilds the book in a fresh book (sheets with their names, page set-ups, heading and grid
// flags, column widths, cells, drawing objects, page breaks, formulas, defined names) and takes
// the fresh book's workbook over. On failure the book stays as it was and *error tells why.
bool CompactBook(TF1Book61& book, QString* error = nullptr);

} // namespace uBookPasses
