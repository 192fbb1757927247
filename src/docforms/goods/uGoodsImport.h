#pragma once
// The import of a sale of goods' rows from a text file: one line per item (code; name; quantity;
// price without VAT; amount without VAT; VAT rate; VAT; amount with VAT; customs declaration;
// country), the first line a heading. The file is read as windows-1251. Items the nomenclature
// lacks are created once, at its top level; the rows take the item, its group, kind and stock
// account, the header's debit side and the business operation's additional and tax sides.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TDocument;

namespace GoodsImport {

// One line split into its fields.
struct TLine
{
    bool Ok = false;  // exactly ten fields
    QString Code, Name;
    double Col = 0, Price = 0, Sum = 0, Rate = 0, Vat = 0, SumFull = 0;
    QString Gtd, Country;
};
// Square brackets become round ones, then the line is cut at each ";"; a field that is not a
// number counts as 0 (the decimal point or comma both read).
TLine ParseLine(const QString& line);

enum class TReadResult { Ok, Missing, NotText };
// The lines of the file, read as windows-1251; a file that cannot be opened or holds a NUL byte
// is not text.
TReadResult ReadLines(const QString& path, QStringList& lines);

// What the rows take from outside the file.
struct TContext
{
    bool VatIncluded = false;  // the journal record's ISVTCNDS_
    // The business operation's values ("_IDACCDS_", "_IDANL1NS_", ...).
    std::function<cds::Value(const QString& key)> OperationValue;
    // Items may be created in the nomenclature.
    bool MayCreateItems = true;
    int DefaultItemKind = 0;  // the user option IDDEFVNOM_
};

struct TResult
{
    int Imported = 0;
    int Skipped = 0;        // lines without exactly ten fields
    int ItemsCreated = 0;
    int ItemsRefused = 0;   // lines of unknown items that could not be created
    bool Failed = false;    // the nomenclature could not be read or written
};

// Appends a row per line after the heading (progress(k, lines) after each).
TResult ImportLines(TDocument* document, const QStringList& lines, const TContext& context,
                    const std::function<void(int done, int total)>& progress = {});

}  // namespace GoodsImport
