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

// Day 0 of the date scale: the date that a date column without value reads as.
QDate ZeroDate();
bool IsBlank(const QString& text);
TDnDataContext* Context();
bool InterbaseConfiguration();

// The busy flag of data-set operations (opening, saving) and the wait cursor.
void BeginBusy();
void EndBusy();
bool Busy();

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

// A value as text: a date-time at midnight is written as its date alone.
QString ValueText(const cds::Value& value);

// Money and quantity rounding to a multiple of 1/factor.
double RoundToFactor(double value, double factor);

} // namespace DataLayer
