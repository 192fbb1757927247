// TDnDataSet: lookup data sets of reference columns, referenced values, display values with
// bracketed paths, default grid columns and the journal information text.
#include "core/data/uDnDataSet.h"

#include <memory>

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/references/uCachedDataSets.h"
#include "core/util/uDates.h"

using namespace DataLayer;

namespace DnDataSetLookup {

// The console's cached data sets that serve as lookup data sets of their tables (the one table
// of cached sets that the console opens).
QString SharedDataSetName(const QString& tableKey)
{
    return SharedLookupDataSetName(tableKey);
}

bool IsZeroDateValue(const cds::Value& v)
{
    // The kind is tested first so that texts and numbers are not converted to a date and mistaken
    // for a zero one.
    return (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime)
           && IsZeroDate(v.toDate());
}

} // namespace DnDataSetLookup

using namespace DnDataSetLookup;

// Picks a single column where LookupFieldNames may give two: a book with PRESENT_ "2" yields
// DESCR_ here. Anything that is not a reference kind also yields DESCR_.
QString LookupResultColumn(const QString& tableKey)
{
    if (!IsReferenceKind(tableKey))
        return QStringLiteral("DESCR_");
    const cds::Value present = CatalogueValue(QStringLiteral("KIND_"), tableKey, QStringLiteral("PRESENT_"));
    return present.toString().trimmed() == QLatin1String("0") ? QStringLiteral("CODE_") : QStringLiteral("DESCR_");
}

// Searches without creating. While LookupDataSets does not exist the answer is null, even for a
// table that has a shared set.
TDnDataSet* TDnDataSet::FindLookupDataSet(const QString& key, const QString& tableKey, bool keyIsColumnName)
{
    if (!LookupDataSets)
        return nullptr;
    const QString column = keyIsColumnName ? key : FieldNameByKey(key);
    // A shared cached set is preferred unless PrivateLookups is on; with no context or no such set
    // the search goes on among the set's own lookups.
    if (!PrivateLookups) {
        const QString shared = SharedDataSetName(tableKey);
        if (!shared.isEmpty())
            if (TDnDataContext* ctx = Context())
                if (TDnDataSet* set = ctx->CachedDataSet(shared))
                    return set;
    }
    return LookupDataSets->Find(column);
}

// Creates a lookup as a child of this set and lists it under a column name. An id of -1 reads the
// whole table, another id just that row, and doNotOpen leaves the reading to the caller.
TDnDataSet* TDnDataSet::AddLookupDataSet(const QString& key, const QString& tableKey, int id, bool doNotOpen,
                                         bool keyIsColumnName)
{
    if (!LookupDataSets)
        LookupDataSets = std::make_unique<TDnDataSetCollection>();
    QString refKey = tableKey;
    int connect = 0;
    // A kind with a filled SKIND_ is read from the table of that other kind, and its own catalogue
    // ID_ becomes the connect number that tells the books apart.
    const cds::Value skind = CatalogueValue(QStringLiteral("KIND_"), tableKey, QStringLiteral("SKIND_"));
    if (!IsBlank(skind.toString())) {
        connect = int(CatalogueValue(QStringLiteral("KIND_"), tableKey, QStringLiteral("ID_")).toInt());
        refKey = skind.toString().trimmed();
    }
    QString name;
    if (keyIsColumnName) {
        // Replaces the connect number found above. A column that already has a lookup gets the
        // same one back, so repeated calls add no duplicates, and id and doNotOpen then have no
        // effect.
        connect = -1;
        if (TDnDataSet* existing = LookupDataSets->Find(key))
            return existing;
        name = key;
    } else {
        name = FieldNameByKey(key);
    }
    TDnDataSet* lookup = CreateForTable(this, refKey, connect, false, false);
    LookupDataSets->append({name, lookup});
    // The file settings have to be in place before the opening below, so that the lookup reads
    // from the same folder as this set.
    if (FileMode) {
        lookup->StorageKind = QStringLiteral("CDS");
        lookup->Connection = QStringLiteral("SYS");
        lookup->FileMode = true;
        lookup->SetCdsFolder(FileFolder);
    }
    if (doNotOpen)
        return lookup;
    if (id == -1) {
        lookup->FLookupOpenedForId = -1;
        lookup->Open();
    } else {
        // Remembered so that LookupReferenceValue can tell later whether the set holds the row it
        // needs; -1 marks a set read whole.
        lookup->FLookupOpenedForId = id;
        lookup->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    }
    return lookup;
}

// Reads resultKey from the referenced row, opening or rereading the lookup as needed. tableKey
// works both ways: it brings the kind to search and, once the row is found, returns the TYPETXT of
// the result column, which lets GetDisplayValue follow references step by step.
cds::Value TDnDataSet::LookupReferenceValue(const QString& key, const QString& resultKey, int id, bool wholeTable,
                                            QString* tableKey, bool nullAsDefault, int ownerFilter)
{
    const cds::Value defaultResult = nullAsDefault ? cds::Value() : cds::Value(QString());
    QString refKey = tableKey ? *tableKey : QString();
    if (refKey.isEmpty()) {
        const QString column = FieldNameByKey(key);
        refKey = GetFieldProperty(QStringLiteral("TYPETXT"), column);
    }
    // -1 means the identifier held by the current record under this key.
    if (id == -1)
        id = int(GetFieldValue(key).toInt());

    TDnDataSet* lookup = FindLookupDataSet(key, refKey);
    // CreateFields may have put off the reading with OpenWhenRead; without this call such a set
    // would look empty in the record count checks below.
    if (lookup)
        lookup->OpenIfPending();
    if (!lookup) {
        lookup = AddLookupDataSet(key, refKey, wholeTable ? -1 : id, false);
        if (!lookup || lookup->RecordCount() == 0)
            return defaultResult;
    } else if (lookup->RecordCount() == 0) {
        // An empty set may be left from an identifier that was not found, so its old condition is
        // dropped before it is opened again.
        lookup->Condition.clear();
        lookup->FLookupOpenedForId = wholeTable ? -1 : id;
        const bool opened = wholeTable ? lookup->Open()
                                       : lookup->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id),
                                                                   QStringLiteral("="), QStringLiteral("and"), true);
        if (!opened)
            return defaultResult;
    } else if (!wholeTable && lookup->parent() == this && lookup->FLookupOpenedForId != -1
               && lookup->FLookupOpenedForId != id) {
        // A lookup opened for one identifier reads the one asked for now.
        lookup->Condition.clear();
        // Shared sets and sets read whole do not come here. With a lookup opened for 12 and 15
        // wanted, the old condition must go first: joined by "and", the two would match no row.
        lookup->FLookupOpenedForId = id;
        if (!lookup->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="),
                                       QStringLiteral("and"), true))
            return defaultResult;
    }
    if (ownerFilter != -1)
        lookup->SetFilter(QStringLiteral("OWNER_=") + QString::number(ownerFilter), QStringLiteral("and"));

    if (lookup->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateCaseInsensitive)) {
        const cds::Value result = lookup->GetFieldValue(resultKey);
        if (tableKey)
            *tableKey = lookup->GetFieldProperty(QStringLiteral("TYPETXT"), lookup->FieldNameByKey(resultKey));
        return result;
    }
    // An empty kind tells the caller that there is no further reference to follow.
    if (tableKey)
        tableKey->clear();
    return defaultResult;
}

// Gives the text shown for a key, which may carry a path in brackets: "A[B][C]" starts at column
// A, reads B of the referenced row, then C of the row that B refers to.
cds::Value TDnDataSet::GetDisplayValue(const QString& key, bool wholeTable, bool firstStepOnly)
{
    QString base = key;
    QStringList path;
    const int open = int(key.indexOf(QLatin1Char('[')));
    if (open >= 0) {
        base = key.left(open);
        const QString rest = key.mid(open, 500);
        int pos = 0;
        // A bracket without its closing pair ends the parsing, and the steps gathered before it
        // are still used.
        while ((pos = int(rest.indexOf(QLatin1Char('['), pos))) >= 0) {
            const int close = int(rest.indexOf(QLatin1Char(']'), pos + 1));
            if (close < 0)
                break;
            path << rest.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        }
    }
    const QString column = FieldNameByKey(base);
    if (column.isEmpty())
        return cds::Value(QString());
    const QString typeTxt = GetFieldProperty(QStringLiteral("TYPETXT"), column);
    if (IsBlank(typeTxt))
        return GetFieldValue(QLatin1Char('_') + column);
    if (path.isEmpty() && GridLookups) {
        // Builds the same name as LookupFieldNames, "IDDESCR_" or "IDCODE_" plus the column, so a
        // lookup field already in the row saves a separate lookup.
        const QString lookupField = QStringLiteral("ID") + LookupResultColumn(typeTxt) + column;
        if (ctClientDataSet1->FindField(lookupField))
            return GetFieldValue(QLatin1Char('_') + lookupField);
    }
    int id = int(GetFieldValue(QLatin1Char('_') + column).toInt());
    if (id == 0)
        return cds::Value(QString());
    if (path.isEmpty()) {
        // A copy, because the call overwrites the kind it is given and typeTxt is still needed for
        // the key and the result column.
        QString refKey = typeTxt;
        const cds::Value v = LookupReferenceValue(wholeTable ? QLatin1Char('_') + typeTxt : QLatin1Char('_') + column,
                                                  QLatin1Char('_') + LookupResultColumn(typeTxt), id, wholeTable,
                                                  &refKey, true);
        return v.isNull() ? cds::Value(QString()) : v;
    }
    QString prefix;
    QString previous = QLatin1Char('_') + column;
    QString refKey = typeTxt;
    cds::Value result;
    bool stopped = false;
    for (const QString& step : path) {
        // The prefix grows with the path, so each step has its own lookup key: for column C and
        // steps A and B it is "_C", then "_CA", and "_CAB" for the final text.
        prefix += previous;
        previous = step;
        const QString currentKey = refKey;
        result = LookupReferenceValue(wholeTable ? QLatin1Char('_') + currentKey : prefix, step, id, wholeTable,
                                      &refKey, true);
        // An empty refKey means that the step gave a plain value, not a reference, so it is the
        // answer as it stands. Otherwise the value becomes the identifier for the next step.
        if (refKey.isEmpty() || result.isNull() || firstStepOnly) {
            stopped = true;
            break;
        }
        id = int(result.toInt());
    }
    // The whole path was walked and its last step is itself a reference, so the code or name of
    // that row is shown instead of its identifier.
    if (!stopped) {
        QString presentKey = refKey;
        const cds::Value v = LookupReferenceValue(wholeTable ? QLatin1Char('_') + refKey : prefix + path.last(),
                                                  QLatin1Char('_') + LookupResultColumn(refKey), id, wholeTable,
                                                  &presentKey, true);
        return v.isNull() ? cds::Value(QString()) : v;
    }
    // With firstStepOnly the caller expects an identifier, hence 0 for a missing one; otherwise an
    // empty text.
    if (result.isNull())
        return firstStepOnly ? cds::Value(0) : cds::Value(QString());
    return result;
}

// Lists the default columns as "[NAME=0]" one after another. A reference column X shown by code
// and name gives "[IDCODE_X=0][IDDESCR_X=0]".
QString TDnDataSet::DefaultColumnsText()
{
    QString text;
    for (const auto& col : Columns) {
        if (col.IsDefCol != QLatin1String("1"))
            continue;
        const QStringList names = IsBlank(col.TypeTXT) ? QStringList{col.Field_Name} : LookupFieldNames(col);
        for (const QString& name : names)
            text += QLatin1Char('[') + name + QStringLiteral("=0]");
    }
    return text;
}

QString TDnDataSet::JournalInfoText()
{
    QStringList texts;
    TDnDataContext* ctx = Context();
    for (const auto& col : Columns) {
        if (col.IsJInfo != QLatin1String("1"))
            continue;
        const QString& name = col.Field_Name;
        QString text;
        bool found = false;
        if (name.startsWith(QStringLiteral("IDANL")) && name.size() >= 9 && ctx) {
            // In a name such as IDANL2AB_ the character at 5 is the level, 2, and the three from 6
            // are "AB_", which lead to the account column IDACCAB_. The length check above
            // guarantees that they exist.
            const QChar level = name.at(5);
            const QString side = name.mid(6, 3);
            const int analytic = int(GetFieldValue(QLatin1Char('_') + name).toInt());
            if (analytic != 0 && ctClientDataSet1->FindField(QStringLiteral("IDACC") + side)) {
                // The book behind an analytic depends on the account of the same side and the
                // level, so it cannot be taken from the column description.
                const QString kind = AnalyticsBookKey(int(GetFieldValue(QStringLiteral("_IDACC") + side).toInt()),
                                                      level.digitValue());
                if (!kind.isEmpty()) {
                    // Made without a parent and held by the unique_ptr, so it is freed before the
                    // next column.
                    std::unique_ptr<TDnDataSet> temp(CreateForTable(nullptr, kind, -1));
                    if (temp->IsReady && temp->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(analytic),
                                                                 QStringLiteral("="), QStringLiteral("and"), true)
                        && temp->RecordCount() > 0) {
                        text = temp->GetFieldValue(QStringLiteral("_DESCR_")).toString();
                        found = true;
                    }
                }
            }
        }
        // Also the way out when the analytic is zero, has no book or its row is not found.
        if (!found) {
            const cds::Value v = GetDisplayValue(QLatin1Char('_') + name);
            if (IsZeroDateValue(v))
                continue;
            text = ValueText(v);
        }
        if (text == QLatin1String("0:00:00"))
            continue;
        texts << text;
    }
    return texts.join(QStringLiteral("; "));
}

// Deletes the lookups created as children of this set; sets with another owner are just dropped
// from the list. An entry may already be null, so it is checked before use.
void TDnDataSet::FreeLookupDataSets()
{
    if (!LookupDataSets)
        return;
    for (auto& item : *LookupDataSets)
        if (item.DataSet && item.DataSet->parent() == this)
            delete item.DataSet.data();
    LookupDataSets->clear();
}

// Returns one row as text, keyed by upper-case field names. The map is empty for id 0, a set that
// is not ready or a missing row, so callers must check for a name before relying on it.
std::map<QString, QString> ReadRowById(const QString& tableKey, int id)
{
    std::map<QString, QString> row;
    if (id == 0)
        return row;
    std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, tableKey, -1));
    if (!set->IsReady
        || !set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true)
        || set->RecordCount() == 0)
        return row;
    set->First();
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    for (int i = 0; i < cds->FieldCount(); ++i) {
        const QString name = cds->Fields(i)->FieldName().toUpper();
        row[name] = set->GetFieldValue(QLatin1Char('_') + name).toString();
    }
    return row;
}
