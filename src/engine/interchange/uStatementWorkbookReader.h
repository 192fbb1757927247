#pragma once
// The personal-account statement in workbook form (".XLS" or ".VTS") read into the rows of a
// statement interchange document. The statement has no fixed layout: the account is found by its
// label, the table by the captions of its first two columns; the table is then walked row by row,
// a merged area counting as one cell. A statement of receipts (one combined classification code
// per row) is recognised by its captions.

#include <QString>

namespace Interchange {

class TLoadDocument;
class TWorkbookCells;

// The personal account written right of the cell labelled "лицевой": for ".XLS" its digits, for
// ".VTS" its first run of digits; empty when none.
QString FindPersonalAccount(const TWorkbookCells& cells, bool vts);

// The first data cell of the table under its caption pair; receipts is set for the receipts
// variant, whose column-number row is then cleaned of the columns that are not numbered (in the
// book only). False when the sheet has no caption pair.
bool FindStatementHeader(TWorkbookCells& cells, int& dataRow, int& dataCol, bool& receipts);

// The five pieces of a combined receipts code (3, 4, 7, 3 and 3 characters, a blank standing at
// the 18th place dropped before the last piece); a piece that is not a number is empty.
void SplitReceiptsCode(const QString& code, QString pieces[5]);

// Reads the loader's book into its target document; false with the loader's LastError set, the
// rows then untouched.
bool ReadStatementWorkbook(TLoadDocument& loader);

}  // namespace Interchange
