#pragma once
// The reference data sets that the console opens once at start and keeps open (the cached data
// sets), in their opening order, with the names under which they are handed out. One table serves
// the console (opening, DataSetByName) and the data layer (which lookups share a cached set instead
// of reading a book of their own).

#include <QString>
#include <vector>

struct TCachedDataSetDef
{
    QString Name;          // "NomDataSet", ...
    QString TableKey;      // "СПРАВОЧНИК.НОМЕНКЛАТУРА", ...
    QString IndexFields;   // "_ID_", ...; empty: none
    bool ByKey = true;     // may also be asked for by its table key
    QString Caption;       // what the start-up shows while it opens ("Номенклатура", ...)
};

// The cached data sets in opening order (the chart of accounts, a reference book of its own, is
// opened after the catalogue and is not in this list).
const std::vector<TCachedDataSetDef>& CachedDataSetDefs();
// The definition of a name or table key (exact, case-sensitive); none when not cached.
const TCachedDataSetDef* FindCachedDataSetDef(const QString& nameOrKey);
// The words the start-up shows while it opens a table of the console: "Открывается: " and the
// table's caption (the chart of accounts and the cached sets have one), never its key.
QString OpeningText(const QString& tableKey);

// The cached set that lookups of a table key share ("СПРАВОЧНИК.НОМЕНКЛАТУРА" "NomDataSet", the
// catalogue and the chart by their keys); empty when lookups of the key keep sets of their own.
QString SharedLookupDataSetName(const QString& tableKey);
// The cached copy of one of the four large books that elements are merged into after a write;
// empty for other keys.
QString CachedCopyName(const QString& tableKey);
