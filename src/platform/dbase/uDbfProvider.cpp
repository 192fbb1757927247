/*
 * Feeds the rows of a dBASE query to a client dataset and writes the dataset's changes back to the
 * table. OpenStatement must come before any change, because it remembers the table name that
 * Transaction later opens. A sending runs BeginApply, ApplyRecord for each change, then EndApply.
 * Changed records are found by their old key values, through an index where one fits and otherwise
 * through a map built by scanning the table. Writes go into the database's transaction if one is
 * running, else into one owned here.
 */
#include "platform/dbase/uDbfProvider.h"

#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfKeySearch.h"

namespace dbase {

namespace dbfprov {

[[noreturn]] void Rethrow(const EDbfError& e) { throw cds::Error(QString::fromUtf8(e.what())); }
// Unlike Rethrow, this keeps the error code beside the message.
[[noreturn]] void RethrowUpdate(const EDbfError& e) { throw cds::UpdateError(e.Code(), e.Message()); }

// Ends each part of a key text, so that the parts 1 and 23 do not give the same text as 12 and 3.
const QChar KeySep(0x1F);

} // namespace dbfprov

TDbfProvider::TDbfProvider(TDbfDatabase& database) : FDatabase(database) {}

TDbfProvider::~TDbfProvider()
{
    // An own transaction still here was not taken over by EndApply, so its changes are discarded.
    if (FOwnTransaction)
        FOwnTransaction->Rollback();
}

cds::FieldDefs TDbfProvider::OpenStatement(const QString& statement)
{
    // Dropped first, so after a failed statement Fetch returns false instead of serving rows of
    // the previous query.
    FQuery.reset();
    try {
        FQuery = FDatabase.Select(statement);
        FTableName = DbfSplitStatement(statement).Table;
    } catch (const EDbfError& e) {
        dbfprov::Rethrow(e);
    }
    return FQuery->Fields();
}

bool TDbfProvider::Fetch(int maxRows, cds::RowSink& sink)
{
    if (!FQuery)
        return false;
    try {
        if (cds::ColumnSink* cells = sink.Columns())
            return FQuery->FetchCells(maxRows, *cells);
        return FQuery->Fetch(maxRows, [&](std::vector<cds::Value>& row) { sink.AddRow(row); });
    } catch (const EDbfError& e) {
        dbfprov::Rethrow(e);
    }
}

void TDbfProvider::CloseStatement() { FQuery.reset(); }

void TDbfProvider::BeginApply(const cds::Delta& delta)
{
    // Only clears state: the first ApplyRecord fills the column mapping again from its delta, and
    // Transaction looks the table up again.
    FTable = nullptr;
    FKeyMapBuilt = false;
    FKeyMap.clear();
    FFieldOf.clear();
    FKeyColumns.clear();
    FKeyFields.clear();
    (void)delta;
}

TDbfTransaction& TDbfProvider::Transaction()
{
    // Other methods use FTable without a check, so Transaction has to run before them.
    if (!FTable)
        FTable = &FDatabase.Table(FTableName);
    // FOwnTransaction stays empty on this path, and EndApply therefore leaves the commit to
    // whoever runs the database's transaction.
    if (FDatabase.InTransaction())
        return FDatabase.BeginTableTransaction(*FTable);
    if (!FOwnTransaction)
        FOwnTransaction = std::make_unique<TDbfTransaction>(*FTable);
    return *FOwnTransaction;
}

QString TDbfProvider::KeyText(const cds::Delta& delta, const cds::DeltaRecord& rec, bool oldValues) const
{
    (void)delta;
    QString k;
    for (const int c : FKeyColumns) {
        const cds::Value& v = oldValues ? rec.keyValue(c) : rec.newValues[size_t(c)];
        // Must format values as RecordKeyText does, since the two texts are compared. Trimming
        // removes the padding of character fields.
        k += v.toString().trimmed();
        k += dbfprov::KeySep;
    }
    return k;
}

QString TDbfProvider::RecordKeyText(const TDbfRecord& rec) const
{
    QString k;
    for (const int f : FKeyFields) {
        k += DbfCdsValue(rec, f).toString().trimmed();
        k += dbfprov::KeySep;
    }
    return k;
}

void TDbfProvider::BuildKeyMap()
{
    TDbfTransaction& tr = Transaction();
    FKeyMap.clear();
    FTable->Scan([&](const TDbfRecord& r) {
        DbfCountExamined();
        if (!r.Deleted())
            FKeyMap[RecordKeyText(r)].push_back(r.RecNo());
        return true;
    });
    // Records this transaction changed already count as they are now.
    for (const auto& [r, img] : tr.Staged()) {
        // The scan may have filed the record under its former key, so its number is removed
        // everywhere before it is filed again. If record 5 was changed from key 10 to 12, it
        // leaves 10 and appears under 12; a record staged as deleted is not filed again.
        for (auto it = FKeyMap.begin(); it != FKeyMap.end(); ++it)
            std::erase(it.value(), r);
        const TDbfRecord rec(FTable, img.constData(), r);
        if (!rec.Deleted())
            FKeyMap[RecordKeyText(rec)].push_back(r);
    }
    FKeyMapBuilt = true;
}

// Returns the record number or 0. The flag usable tells two kinds of 0 apart: false means that no
// index fits and the map must be used, true means that the index was consulted and the record does
// not exist.
uint32_t TDbfProvider::LocateByIndex(const cds::DeltaRecord& rec, const QString& keyText, bool& usable)
{
    usable = false;
    if (FKeyFields.size() != 1)
        return 0;
    TDbfIndexSet* set = FTable->Indexes();
    const int tag = set ? set->TagOfField(FTable->Fields()[size_t(FKeyFields[0])].Name) : -1;
    if (tag < 0)
        return 0;
    usable = true;
    // The tag's key is computed from a whole record, so the value sought is put into an otherwise
    // blank one.
    QByteArray probe = FTable->BlankRecord();
    try {
        FTable->EncodeField(probe.data(), FKeyFields[0], rec.keyValue(FKeyColumns[0]).toVariant());
    } catch (const EDbfError&) {
        return 0;  // a key that no field can hold names no record
    }
    // The index knows the committed records, the save its own records by their keys.
    TDbfTransaction& tr = Transaction();
    std::vector<uint32_t> candidates = set->Find(*FTable, tag, probe);
    const QByteArray key = set->Tags()[size_t(tag)].Expr->Key(TDbfRecord(FTable, probe.constData(), 0));
    // The same key is given as lower and upper bound, which limits the staged records to exact
    // matches.
    for (const uint32_t r : tr.StagedInRange({tag, key, key}))
        candidates.push_back(r);
    DbfCountExamined(candidates.size());
    for (const uint32_t r : candidates) {
        // Checked against the current image, because this save may already have deleted a record
        // the index still lists or given it another key.
        const QByteArray img = tr.Current(r);
        const TDbfRecord cur(FTable, img.constData(), r);
        if (!cur.Deleted() && RecordKeyText(cur) == keyText)
            return r;
    }
    return 0;
}

uint32_t TDbfProvider::Locate(const cds::Delta& delta, const cds::DeltaRecord& rec)
{
    const QString keyText = KeyText(delta, rec, true);
    bool indexed = false;
    // Once the map exists it is used for the rest of the sending, as ApplyRecord keeps it up to
    // date.
    if (!FKeyMapBuilt) {
        if (const uint32_t r = LocateByIndex(rec, keyText, indexed))
            return r;
    }
    // The index answer is final here, so a missing record does not cost a scan of the table.
    if (indexed)
        throw cds::UpdateError(dbeRecordChanged,
                               QStringLiteral("Запись не найдена: она изменена или удалена другим пользователем"));
    if (!FKeyMapBuilt)
        BuildKeyMap();
    const auto it = FKeyMap.constFind(keyText);
    if (it == FKeyMap.constEnd() || it->empty())
        throw cds::UpdateError(dbeRecordChanged,
                               QStringLiteral("Запись не найдена: она изменена или удалена другим пользователем"));
    // With duplicate keys the first record filed is taken.
    return it->front();
}

void TDbfProvider::ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record)
{
    try {
        // Comes first because it sets FTable, which the column mapping below needs.
        TDbfTransaction& tr = Transaction();
        if (FFieldOf.empty()) {
            for (const auto& f : delta.fields)
                FFieldOf.push_back(FTable->FieldIndex(f.name));
            for (size_t i = 0; i < delta.fields.size(); ++i)
                if (delta.fields[i].inKey && FFieldOf[i] >= 0)
                    FKeyColumns.push_back(int(i));
            // Without marked key columns ID_ identifies the record, and without that all table
            // columns except memos do together. Delta columns the table lacks have a negative
            // entry in FFieldOf and are passed over.
            if (FKeyColumns.empty()) {
                const int id = delta.FieldIndex(u"ID_");
                if (id >= 0 && FFieldOf[size_t(id)] >= 0)
                    FKeyColumns.push_back(id);
            }
            if (FKeyColumns.empty())
                for (size_t i = 0; i < delta.fields.size(); ++i)
                    if (FFieldOf[i] >= 0 && delta.fields[i].type != cds::FieldType::Memo)
                        FKeyColumns.push_back(int(i));
            for (const int c : FKeyColumns)
                FKeyFields.push_back(FFieldOf[size_t(c)]);
        }
        std::vector<std::pair<int, QVariant>> values;
        switch (record.kind) {
        case cds::UpdateKind::Inserted: {
            for (size_t i = 0; i < record.newValues.size() && i < FFieldOf.size(); ++i)
                if (FFieldOf[i] >= 0 && !record.newValues[i].isNull())
                    values.emplace_back(FFieldOf[i], record.newValues[i].toVariant());
            const uint32_t r = tr.Append(values);
            // Before the map is built nothing needs filing: BuildKeyMap picks the new record up
            // from the staged ones.
            if (FKeyMapBuilt)
                FKeyMap[KeyText(delta, record, false)].push_back(r);
            break;
        }
        case cds::UpdateKind::Modified: {
            const uint32_t r = Locate(delta, record);
            for (size_t i = 0; i < record.newValues.size() && i < FFieldOf.size(); ++i)
                if (FFieldOf[i] >= 0 && (i >= record.changed.size() || record.changed[i]))
                    values.emplace_back(FFieldOf[i], record.newValues[i].toVariant());
            tr.Update(r, values);
            const QString oldKey = KeyText(delta, record, true);
            const QString newKey = KeyText(delta, record, false);
            // A later change in the same sending names the record by its new key, so it moves
            // there. Entries made before the map is built do no harm, because BuildKeyMap clears
            // them.
            if (oldKey != newKey) {
                std::erase(FKeyMap[oldKey], r);
                FKeyMap[newKey].push_back(r);
            }
            break;
        }
        case cds::UpdateKind::Deleted: {
            const uint32_t r = Locate(delta, record);
            tr.SetDeleted(r, true);
            // If records 5 and 9 share a key, deleting 5 lets the next change with that key reach
            // 9.
            std::erase(FKeyMap[KeyText(delta, record, true)], r);
            break;
        }
        }
    } catch (const EDbfError& e) {
        dbfprov::RethrowUpdate(e);
    }
}

void TDbfProvider::EndApply(const cds::ApplyResult& result)
{
    (void)result;
    FKeyMap.clear();
    FKeyMapBuilt = false;
    if (!FOwnTransaction)
        return;
    // Outside the folder's transaction a sending commits what it wrote.
    std::unique_ptr<TDbfTransaction> tr = std::move(FOwnTransaction);
    // The transaction has already left the member, so after a failed commit the next sending
    // starts with a new one.
    try {
        tr->Commit();
    } catch (const EDbfError& e) {
        dbfprov::Rethrow(e);
    }
}

} // namespace dbase
