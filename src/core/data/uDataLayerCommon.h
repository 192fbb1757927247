#pragma once
// Helpers shared by the units of the data layer.

#include <QDate>
#include <QString>

#include "platform/cds/uCdsTypes.h"

#include <functional>

namespace cds { class ClientDataSet; }

class TDnDataContext;
class TDnDataSet;

namespace DataLayer {

bool IsBlank(const QString& text);
// The value a column's dictionary default stands for, as text that the field converts: "''" is
// the empty text, a text in single quotes is the text inside them (a doubled quote inside is one
// quote), anything else (a number, a date, an unquoted text) is taken as written. A blank default
// means the column has none.
QString DefaultValueText(const QString& defValue);
TDnDataContext* Context();
bool InterbaseConfiguration();

// The number of analytic levels in use, 0..5: the general option "_MAXLEVEL_" of the context.
// Every form with analytics (the analytics frame, the journals' filters and columns) reads it
// here. An option that is not set (stored, it reads 0) or is not a whole number, and a missing
// context, read as all five levels; larger numbers read as five, negative ones as none.
int AnalyticLevels(const TDnDataContext* context);

// The busy flag of data-set operations (opening, saving) and the wait cursor.
void BeginBusy();
void EndBusy();
bool Busy();
void RestoreDefaultCursor();

// The reindexing message is shown once per run.
bool ReindexMessageShown();
void SetReindexMessageShown(bool shown);

// The reference-book catalogue ("СПРАВОЧНИК.СПРАВОЧНИКИ" as the console caches it).
TDnDataSet* Catalogue();
// A column of the catalogue row whose column `keyColumn` holds `key`; null when none.
cds::Value CatalogueValue(const QString& keyColumn, const cds::Value& key, const QString& column);
bool IsReferenceKind(const QString& tableKey);

// Copies the value of every data field of `from` that `to` also has as a data field and that
// `accept` lets through (upper-cased name); with onlyChanged, only values that differ.
void CopyDataFields(const cds::ClientDataSet* from, cds::ClientDataSet* to,
                    const std::function<bool(const QString&)>& accept, bool onlyChanged);

// The file as it exists: names written in another case (the dictionary writes "<CODE_>.CDS")
// find the file of any case in the same folder. The name unchanged when none exists.
QString ExistingFileName(const QString& path);

// A value as text: a date-time at midnight is written as its date alone.
QString ValueText(const cds::Value& value);

} // namespace DataLayer
