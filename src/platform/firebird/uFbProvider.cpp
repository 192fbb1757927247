/*
 * Feeds a data set from Firebird and writes its changes back one record at a time. A read goes
 * through OpenStatement or OpenStatementColumns, then Fetch until it returns false, then
 * CloseStatement; they share the leased statement FRead, the row buffer FRow and the column map
 * FColumnAt. An update goes through BeginApply, ApplyRecord for a changed record, then EndApply;
 * BeginApply must come first because it loads the table's columns that decide what may be written.
 * Statements come from a shared cache as leases, and Firebird failures caught here are passed on
 * as cds::Error, or as cds::UpdateError from ApplyRecord.
 */
#include "platform/firebird/uFbProvider.h"

// `tr` is held by reference and must outlive the provider. `readTr` may be null: reads then run in
// `tr` as well. Without a cache from the caller the provider makes one of its own.
TFbProvider::TFbProvider(TFbTransaction& tr, TFbTransaction* readTr, std::shared_ptr<TFbStatementCache> cache)
    : FTr(tr), FReadTr(readTr), FCache(cache ? std::move(cache) : TFbStatementCache::Create())
{
}

TFbProvider::~TFbProvider() = default;

void TFbProvider::SetUpdateTable(const QString& table)
{
    // The name goes into the SQL text unquoted, so only a plain identifier is let in. An empty
    // name is accepted and makes the set read-only: BeginApply then refuses.
    if (!table.isEmpty() && !FbIsPlainIdentifier(table))
        throw cds::Error(QStringLiteral("Недопустимое имя таблицы: %1").arg(table));
    FUpdateTable = table.toUpper();
    // Both belong to the previous table: the column list, and the flags and INSERT text worked out
    // from it. Empty, they make the next BeginApply read the new table.
    FTableColumns.clear();
    FApply = TApplyColumns();
}

void TFbProvider::EnsureStarted()
{
    if (!FTr.Active())
        FTr.Start();
}

cds::FieldDef TFbProvider::FieldDefOf(const TFbColumn& c)
{
    cds::FieldDef d;
    d.name = c.Name;
    d.required = !c.Nullable;
    switch (c.Type) {
    case TFbColumnType::Integer:
    case TFbColumnType::BigInt: d.type = cds::FieldType::Integer; break;
    case TFbColumnType::Float:
        d.type = cds::FieldType::Float;
        // A negative scale is the number of decimals: scale -2 gives precision 2. Without a scale
        // it is 15, the decimal digits a double holds reliably.
        d.precision = c.Scale < 0 ? -c.Scale : 15;
        break;
    case TFbColumnType::Text:
        d.type = cds::FieldType::String;
        d.size = c.Length;
        break;
    case TFbColumnType::Date: d.type = cds::FieldType::Date; break;
    case TFbColumnType::Time:
    case TFbColumnType::Timestamp: d.type = cds::FieldType::DateTime; break;
    case TFbColumnType::Boolean: d.type = cds::FieldType::Boolean; break;
    // Blobs of both kinds and unknown types become Memo, which also keeps them out of the WHERE
    // that ApplyRecord builds when there is no key.
    default: d.type = cds::FieldType::Memo; break;
    }
    return d;
}

cds::Value TFbProvider::ToCdsValue(const QVariant& v)
{
    if (v.isNull())
        return cds::Value();
    switch (v.typeId()) {
    case QMetaType::Int: return cds::Value(v.toInt());
    case QMetaType::LongLong: return cds::Value(v.toLongLong());
    case QMetaType::Double: return cds::Value(v.toDouble());
    case QMetaType::QString: return cds::Value(v.toString());
    case QMetaType::QDateTime: return cds::Value(v.toDateTime());
    case QMetaType::QDate: return cds::Value(v.toDate());
    // FieldDefOf declares times as DateTime, so a time needs a date: 30 December 1899, day zero of
    // a Delphi TDateTime.
    case QMetaType::QTime: return cds::Value(QDateTime(QDate(1899, 12, 30), v.toTime()));
    case QMetaType::Bool: return cds::Value(v.toBool());
    // Latin-1 maps each byte to the character of the same code, so binary content passes without
    // loss.
    case QMetaType::QByteArray: return cds::Value(QString::fromLatin1(v.toByteArray()));
    default: return cds::Value::fromVariant(v);
    }
}

QVariant TFbProvider::ToParam(const cds::Value& v)
{
    switch (v.kind()) {
    case cds::Value::Kind::Null: return QVariant();
    case cds::Value::Kind::Bool: return QVariant(v.rawBool() ? 1 : 0);
    case cds::Value::Kind::Int: return QVariant(static_cast<qlonglong>(v.rawInt()));
    case cds::Value::Kind::Float: return QVariant(v.rawFloat());
    case cds::Value::Kind::Date: return QVariant(v.toDate());
    case cds::Value::Kind::DateTime: {
        // the wall clock in a zone without offsets: nothing consults the local time zone
        constexpr qint64 kMsPerDay = 86400000;
        // The raw value counts milliseconds from Julian day 0. C++ division rounds towards zero,
        // so a negative value needs the correction below: -1 gives day 0 and ms -1, which become
        // day -1 and ms 86399999.
        qint64 day = v.rawDateTime() / kMsPerDay, ms = v.rawDateTime() % kMsPerDay;
        if (ms < 0) {
            ms += kMsPerDay;
            --day;
        }
        return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC));
    }
    case cds::Value::Kind::Text: return QVariant(v.rawText());
    }
    return QVariant();
}

// While the writing transaction runs, reads go there and so see its uncommitted changes. Otherwise
// they use the separate read transaction, started on demand, or the writing one, started here,
// when there is no other.
TFbTransaction& TFbProvider::ReadTransaction()
{
    // A read that has its own transaction runs in the writing one only while that one runs.
    FReadInWriteTr = FReadTr && FTr.Active();
    if (!FTr.Active() && FReadTr) {
        if (!FReadTr->Active())
            FReadTr->Start();
        return *FReadTr;
    }
    EnsureStarted();
    return FTr;
}

// Needs FRead prepared but not executed, which is why Narrow can call it on a statement it never
// runs.
cds::FieldDefs TFbProvider::DefsOfOpen() const
{
    cds::FieldDefs defs;
    defs.reserve(static_cast<size_t>(FRead->ColumnCount()));
    for (int i = 0; i < FRead->ColumnCount(); ++i) {
        cds::FieldDef d = FieldDefOf(FRead->Column(i));
        d.inKey = FKeyFields.contains(d.name, Qt::CaseInsensitive);
        defs.push_back(d);
    }
    return defs;
}

cds::FieldDefs TFbProvider::OpenStatement(const QString& statement)
{
    // Besides giving up the old statement this empties FColumnAt, so that Fetch takes the new
    // columns one to one.
    CloseStatement();
    try {
        TFbTransaction& tr = ReadTransaction();
        FRead = FCache->Acquire(tr, statement);
        // Parameters count only for the exact text they were bound to; any other statement runs
        // without them.
        if (!FBoundParams.isEmpty() && statement == FBoundStatement)
            FRead->SetParams(FBoundParams);
        FRead->Execute();
    } catch (const EFirebirdError& e) {
        // With no statement held, a later Fetch returns false instead of touching one that failed.
        FRead.Reset();
        throw cds::Error(e.Text());
    }
    cds::FieldDefs defs = DefsOfOpen();
    FRow.assign(defs.size(), cds::Value());
    return defs;
}

namespace {
// The statements a narrower reading can be made of: every column of one source.
const QLatin1String kSelectAllFrom("SELECT * FROM ");
}  // namespace

// Reads only the wanted columns, while `defs` and FRow keep the full width and the unwanted values
// stay null. With columns A, B, C and wanted A and C, "SELECT A, C FROM ..." is run and FColumnAt
// is {0, 2}, so the second value read lands in slot 2. False means that no narrower cursor was
// opened and `defs` is untouched.
bool TFbProvider::OpenStatementColumns(const QString& statement, const std::vector<bool>& wanted, cds::FieldDefs& defs)
{
    // The match is exact, including case and spaces; any other statement is refused before the
    // open one is closed.
    if (!statement.startsWith(kSelectAllFrom))
        return false;
    CloseStatement();
    try {
        TFbTransaction& tr = ReadTransaction();
        // The same statement by the same columns as the last time: what was worked out holds
        // while the cache still held the narrower statement as prepared then (it prepares every
        // statement anew after a change of the database's structure).
        bool known = FNarrowed.Whole == statement && FNarrowed.Wanted == wanted;
        if (known) {
            const int preparations = FCache->Preparations();
            FRead = FCache->Acquire(tr, FNarrowed.Text);
            // An unchanged count shows that Acquire prepared nothing, so the remembered columns
            // still fit; otherwise the lease is dropped and Narrow starts afresh.
            known = FCache->Preparations() == preparations;
            if (!known)
                FRead.Reset();
        }
        if (!known) {
            FNarrowed = TNarrowed();
            if (!Narrow(tr, statement, wanted))
                return false;
        }
        if (!FBoundParams.isEmpty() && statement == FBoundStatement)
            FRead->SetParams(FBoundParams);
        FRead->Execute();
        FColumnAt = FNarrowed.At;
        FRow.assign(FNarrowed.Defs.size(), cds::Value());
        defs = FNarrowed.Defs;
        return true;
    } catch (const EFirebirdError& e) {
        FRead.Reset();
        FColumnAt.clear();
        throw cds::Error(e.Text());
    }
}

// On success FRead holds the narrower statement, prepared but not run, and FNarrowed describes it;
// on false FRead is empty.
bool TFbProvider::Narrow(TFbTransaction& tr, const QString& statement, const std::vector<bool>& wanted)
{
    // The whole statement is prepared (and kept) for its columns only: it is not run.
    FRead = FCache->Acquire(tr, statement);
    cds::FieldDefs all = DefsOfOpen();
    FRead.Reset();
    if (all.size() != wanted.size())
        return false;
    QString columns;
    std::vector<int> at;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!wanted[i])
            continue;
        // Names are written unquoted, so one that would need quotes sends the caller back to the
        // whole statement.
        if (!FbIsPlainIdentifier(all[i].name))
            return false;
        if (!columns.isEmpty())
            columns += QLatin1String(", ");
        columns += all[i].name;
        at.push_back(static_cast<int>(i));
    }
    if (at.empty())
        return false;
    // Everything after the prefix is copied as it stands, so its conditions and parameter marks
    // stay the same and the bound values fit both forms.
    const QString narrowed = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + statement.mid(kSelectAllFrom.size());
    try {
        FRead = FCache->Acquire(tr, narrowed);
    } catch (const EFirebirdError&) {
        // A column name the statement cannot take as written: the statement is read whole.
        return false;
    }
    // The map in `at` holds only if each name written gives exactly one column.
    if (FRead->ColumnCount() != static_cast<int>(at.size())) {
        FRead.Reset();
        return false;
    }
    FNarrowed = {statement, wanted, narrowed, std::move(all), std::move(at)};
    return true;
}

// Only stores the values; the next open of the same text hands them to the statement.
bool TFbProvider::BindParams(const QString& statement, const std::vector<cds::Value>& params)
{
    FBoundStatement = statement;
    FBoundParams.clear();
    for (const cds::Value& v : params)
        FBoundParams << ToParam(v);
    return true;
}

// Adds up to `maxRows` rows, or all when negative, and returns whether the cursor is still open.
// Of 25 rows read by 10, the calls give 10 and true, 10 and true, 5 and false. With exactly 20
// rows a third call is needed, which adds none and returns false.
bool TFbProvider::Fetch(int maxRows, cds::RowSink& sink)
{
    if (!FRead || !FRead->CursorOpen())
        return false;
    // There a cursor ends with the commit: its rows are read at once. The read-only
    // read-committed transaction stays open and blocks no writer: its cursor is read a packet at
    // a time.
    if (FReadInWriteTr)
        maxRows = -1;
    try {
        int n = 0;
        while (maxRows < 0 || n < maxRows) {
            if (!FRead->Fetch())
                return false;
            if (FColumnAt.empty())
                for (int i = 0; i < FRead->ColumnCount(); ++i)
                    FRead->ReadValue(i, FRow[static_cast<size_t>(i)]);
            else
                for (int i = 0; i < FRead->ColumnCount(); ++i)
                    FRead->ReadValue(i, FRow[static_cast<size_t>(FColumnAt[static_cast<size_t>(i)])]);
            // The same buffer is passed for every row and overwritten by the next one.
            sink.AddRow(FRow);
            ++n;
        }
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
    return FRead->CursorOpen();
}

void TFbProvider::CloseStatement()
{
    FColumnAt.clear();
    if (FRead) {
        // A failure to close is swallowed, so it cannot stop the next open or hide an earlier
        // error.
        try {
            FRead->CloseCursor();
        } catch (...) {
        }
        FRead.Reset();
    }
}

void TFbProvider::BeginApply(const cds::Delta& delta)
{
    Q_UNUSED(delta);
    if (FUpdateTable.isEmpty())
        throw cds::Error(QStringLiteral("Набор данных открыт только для чтения"));
    try {
        EnsureStarted();
        // The list is read once per table; SetUpdateTable empties it.
        if (FTableColumns.isEmpty()) {
            FTableColumns = FCache->TableColumns(FTr, FUpdateTable);
            FApply = TApplyColumns();
            if (FTableColumns.isEmpty())
                throw cds::Error(QStringLiteral("Таблица %1 не найдена в базе данных").arg(FUpdateTable));
        }
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

// Columns count as the same when names, order and case all match. Replacing FApply also drops the
// INSERT text kept in it, which was written for the old columns.
const TFbProvider::TApplyColumns& TFbProvider::ApplyColumnsOf(const cds::FieldDefs& fields)
{
    // A data set sends its changes with the same columns every time: what is known of them is
    // worked out once and kept while the columns stay the same.
    bool same = FApply.Names.size() == fields.size();
    for (size_t i = 0; same && i < fields.size(); ++i)
        same = FApply.Names[i] == fields[i].name;
    if (same)
        return FApply;
    FApply = TApplyColumns();
    for (const cds::FieldDef& f : fields) {
        const QString upper = f.name.toUpper();
        FApply.Names.push_back(f.name);
        FApply.Upper.push_back(upper);
        // Fields the table does not have, such as calculated or joined ones, are left out of every
        // statement.
        FApply.Written.push_back(FTableColumns.contains(upper) && FbIsPlainIdentifier(f.name));
        FApply.Key.push_back(FKeyFields.contains(f.name, Qt::CaseInsensitive));
    }
    return FApply;
}

// Turns one record into one parameterised statement and runs it in the writing transaction. Values
// travel as parameters; only checked names enter the text.
void TFbProvider::ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record)
{
    const auto& fields = delta.fields;
    const TApplyColumns& columns = ApplyColumnsOf(fields);
    // The WHERE of an update or delete: the key columns (all written columns when none).
    QString where;
    QVariantList whereParams;
    if (record.kind != cds::UpdateKind::Inserted) {
        std::vector<size_t> keys;
        for (size_t i = 0; i < fields.size(); ++i)
            if (columns.Written[i] && columns.Key[i])
                keys.push_back(i);
        // Without a usable key the record is found by all its written columns except memos, since
        // blobs do not suit a comparison with "=".
        if (keys.empty())
            for (size_t i = 0; i < fields.size(); ++i)
                if (columns.Written[i] && fields[i].type != cds::FieldType::Memo)
                    keys.push_back(i);
        for (size_t i : keys) {
            if (!where.isEmpty())
                where += QStringLiteral(" AND ");
            const cds::Value& v = record.keyValue(static_cast<int>(i));
            // In SQL "= NULL" is never true, so a null needs IS NULL and adds no parameter: A = 5
            // and B null give "A = ? AND B IS NULL" with one value.
            if (v.isNull()) {
                where += columns.Upper[i] + QStringLiteral(" IS NULL");
            } else {
                where += columns.Upper[i] + QStringLiteral(" = ?");
                whereParams << ToParam(v);
            }
        }
    }
    // A `changed` list shorter than the fields counts the rest as unchanged.
    auto changed = [&](size_t i) { return columns.Written[i] && i < record.changed.size() && record.changed[i]; };
    QString sql;
    QVariantList params;
    switch (record.kind) {
    case cds::UpdateKind::Inserted: {
        // New records of a set mostly fill the same columns: their statement is written once.
        std::vector<char> inserted(fields.size(), 0);
        params.reserve(qsizetype(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i)
            if (changed(i)) {
                inserted[i] = 1;
                params << ToParam(record.newValues[i]);
            }
        if (params.isEmpty())
            return;
        // The text depends only on which columns are filled. Values and names are both gathered in
        // field order, so a reused text still matches its parameters.
        if (inserted != FApply.Inserted || FApply.InsertSql.isEmpty()) {
            QString cols, marks;
            for (size_t i = 0; i < fields.size(); ++i)
                if (inserted[i]) {
                    if (!cols.isEmpty()) {
                        cols += QLatin1Char(',');
                        marks += QLatin1Char(',');
                    }
                    cols += columns.Upper[i];
                    marks += QLatin1Char('?');
                }
            FApply.Inserted = std::move(inserted);
            FApply.InsertSql = QStringLiteral("INSERT INTO ") + FUpdateTable + QStringLiteral(" (") + cols
                               + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        }
        sql = FApply.InsertSql;
        break;
    }
    case cds::UpdateKind::Modified: {
        QString sets;
        for (size_t i = 0; i < fields.size(); ++i)
            if (changed(i)) {
                if (!sets.isEmpty())
                    sets += QLatin1Char(',');
                sets += columns.Upper[i] + QStringLiteral(" = ?");
                params << ToParam(record.newValues[i]);
            }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE ") + FUpdateTable + QStringLiteral(" SET ") + sets + QStringLiteral(" WHERE ") + where;
        // Marks are filled from left to right, so the SET values must precede those of the WHERE:
        // "SET NAME = ? WHERE ID = ?" takes the name, then the ID.
        params += whereParams;
        break;
    }
    case cds::UpdateKind::Deleted:
        sql = QStringLiteral("DELETE FROM ") + FUpdateTable + QStringLiteral(" WHERE ") + where;
        params = whereParams;
        break;
    }
    try {
        TFbStatementCache::TLease st = FCache->Acquire(FTr, sql);
        st->SetParams(params);
        st->Execute();
        // An UPDATE or DELETE that matches nothing is no error to Firebird, so the count is the
        // only sign that the record is gone or its searched values differ. The code -1 marks this
        // as the provider's own error.
        if (record.kind != cds::UpdateKind::Inserted && st->RowsAffected() == 0)
            throw cds::UpdateError(-1, QStringLiteral("Запись не найдена или изменена другим пользователем"));
    } catch (const EFirebirdError& e) {
        throw cds::UpdateError(static_cast<int>(e.GdsCode()), e.Text());
    }
}

// Commits only when asked to, when something was applied and when the transaction runs. The
// retaining commit leaves FTr active, so later reads and changes go on in it; without the flag the
// commit is left to the transaction's owner.
void TFbProvider::EndApply(const cds::ApplyResult& result)
{
    if (FCommitOnEndApply && result.applied > 0 && FTr.Active()) {
        try {
            FTr.CommitRetaining();
        } catch (const EFirebirdError& e) {
            throw cds::Error(e.Text());
        }
    }
}
