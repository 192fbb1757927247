/*
 * Plays the database server in memory for data-layer tests. A provider parses a read statement,
 * copies the matching rows out of the storage's shared table map, sorts and narrows them, and
 * hands them over in portions; changes go back into the same map record by record, after the
 * refusals a test has set up. Deletions and transactions work on that map too, so a rollback also
 * undoes what providers wrote. The context builds the tables from its dictionary, so the
 * dictionary entries must be added before a table is created.
 */
#include "DataFixture.h"

#include "platform/cds/uCdsCondition.h"

#include <QDir>
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <algorithm>

namespace DataFixture {

// ---------------------------------------------------------------------------------------------
// Rows as the condition evaluator sees them

class TFixtureRow : public cds::RowAccessor
{
public:
    // Neither the fields nor the row are copied, so both must outlive this object. A row has to be
    // set before a condition is evaluated, since reading a value dereferences the pointer.
    TFixtureRow(const cds::FieldDefs& fields, const std::vector<cds::Value>* row = nullptr)
        : FFields(fields), FRow(row) {}
    void SetRow(const std::vector<cds::Value>* row) { FRow = row; }
    int ColumnIndex(QStringView name) const override { return cds::FindFieldDef(FFields, name); }
    cds::FieldType ColumnType(int column) const override { return FFields[column].type; }
    cds::Value ColumnValue(int column) const override { return (*FRow)[column]; }

private:
    const cds::FieldDefs& FFields;
    const std::vector<cds::Value>* FRow;
};

std::vector<std::vector<cds::Value>> TTestStorage::Select(const QString& table, const QString& condition)
{
    // An unknown table throws std::out_of_range here; the provider checks the name first to report
    // its own error.
    const TTable& t = Tables.at(table.toUpper());
    cds::Condition c = cds::Condition::Parse(condition);
    TFixtureRow row(t.Fields);
    std::vector<std::vector<cds::Value>> result;
    for (const auto& r : t.Rows) {
        row.SetRow(&r);
        if (c.Evaluate(row))
            result.push_back(r);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The provider: "SELECT <list> FROM <table> [WHERE <condition>] [ORDER BY <columns>]"

class TTestProvider : public cds::Provider
{
public:
    // Names are upper-cased to match the keys of the table map. This name is used for writing
    // only; reading takes the table from the statement.
    TTestProvider(TTestStorage& db, const QString& table) : FDb(db), FTable(table.toUpper()) {}

    cds::FieldDefs OpenStatement(const QString& statement) override
    {
        // Recorded before parsing, so a statement that is then rejected is still in the list.
        FDb.Statements << statement;
        // For "SELECT ID_, NAME_ FROM T WHERE ID_ > 5 ORDER BY ID_" the groups are "ID_, NAME_",
        // "T", "ID_ > 5" and "ID_". The lazy third group stops at the order clause instead of
        // swallowing it.
        static const QRegularExpression re(
            QStringLiteral("^SELECT (.+?) FROM (\\w+)(?: WHERE (.*?))?(?: ORDER BY (.+))?$"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(statement);
        if (!m.hasMatch())
            throw cds::Error(QStringLiteral("statement not understood: ") + statement);
        const QString table = m.captured(2).toUpper();
        if (!FDb.Tables.count(table))
            throw cds::Error(QStringLiteral("Table unknown ") + table);
        const TTable& t = FDb.Tables.at(table);
        FRows = FDb.Select(table, m.captured(3));
        if (!m.captured(4).isEmpty()) {
            // The first listed column decides the order; the stable sort leaves rows with equal
            // values in their stored order.
            const int column = t.Column(m.captured(4).split(QLatin1Char(',')).first().trimmed());
            std::stable_sort(FRows.begin(), FRows.end(), [column](const auto& a, const auto& b) {
                return cds::CompareValues(a[column], b[column]) < 0;
            });
        }
        FPos = 0;
        const QString list = m.captured(1).trimmed();
        if (list == QLatin1String("*"))
            return t.Fields;
        cds::FieldDefs defs;
        std::vector<int> columns;
        for (const QString& name : list.split(QLatin1Char(','))) {
            const int c = t.Column(name.trimmed());
            if (c < 0)
                throw cds::Error(QStringLiteral("Column unknown ") + name);
            defs.push_back(t.Fields[c]);
            columns.push_back(c);
        }
        // Columns are picked after sorting, because the sort index counts the table's full
        // columns; the sort column therefore need not be in the list.
        for (auto& r : FRows) {
            std::vector<cds::Value> picked;
            for (int c : columns)
                picked.push_back(r[c]);
            r = picked;
        }
        return defs;
    }

    bool Fetch(int maxRows, cds::RowSink& sink) override
    {
        // A negative limit means all remaining rows. With 5 rows and a limit of 2, three calls
        // deliver 2, 2 and 1 rows and return true, true and false.
        const size_t end = maxRows < 0 ? FRows.size() : std::min(FRows.size(), FPos + size_t(maxRows));
        for (; FPos < end; ++FPos)
            sink.AddRow(FRows[FPos]);
        return FPos < FRows.size();
    }

    // Counted once per delta before its records are applied, so refused sendings count as well.
    void BeginApply(const cds::Delta&) override { ++FDb.Sendings; }

    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override
    {
        TTable& t = FDb.Tables.at(FTable);
        const int idColumn = delta.FieldIndex(QStringLiteral("ID_"));
        const qint64 id = record.keyValue(idColumn).toInt();
        // With LoadErrors 1 and LoadErrorAfter 2, two records pass, the third throws, and later
        // records go through because both counters are used up.
        if (FDb.LoadErrors > 0) {
            if (FDb.LoadErrorAfter > 0) {
                --FDb.LoadErrorAfter;
            } else {
                --FDb.LoadErrors;
                throw cds::UpdateError(9485, QStringLiteral("Too many record locks on table."));
            }
        }
        // The entry is not used up, so the record is refused again on every new attempt.
        if (FDb.Refuse.contains(id))
            throw cds::UpdateError(FDb.Refuse[id].first, FDb.Refuse[id].second);
        const int tableId = t.Column(QStringLiteral("ID_"));
        auto stored = std::find_if(t.Rows.begin(), t.Rows.end(),
                                   [&](const auto& r) { return r[tableId].toInt() == id; });
        // An insertion takes all the delta's fields, a modification only the changed ones, so
        // other stored values survive. Fields the table lacks are skipped.
        auto fill = [&](std::vector<cds::Value>& row) {
            for (size_t i = 0; i < delta.fields.size(); ++i) {
                const int c = t.Column(delta.fields[i].name);
                if (c >= 0 && (record.kind == cds::UpdateKind::Inserted || record.changed[i]))
                    row[c] = record.newValues[i];
            }
        };
        switch (record.kind) {
        case cds::UpdateKind::Inserted: {
            if (stored != t.Rows.end())
                throw cds::UpdateError(9729, QStringLiteral("Key violation."));
            // Sized by the table, not by the delta, so columns absent from the delta keep a
            // default value.
            std::vector<cds::Value> row(t.Fields.size());
            fill(row);
            t.Rows.push_back(row);
            break;
        }
        case cds::UpdateKind::Modified:
            if (stored == t.Rows.end())
                throw cds::UpdateError(1, QStringLiteral("Record not found"));
            fill(*stored);
            break;
        // Deleting a row that is already gone succeeds silently, whereas modifying one is an
        // error.
        case cds::UpdateKind::Deleted:
            if (stored != t.Rows.end())
                t.Rows.erase(stored);
            break;
        }
    }

private:
    TTestStorage& FDb;
    QString FTable;
    std::vector<std::vector<cds::Value>> FRows;
    size_t FPos = 0;
};

std::unique_ptr<cds::Provider> TTestStorage::CreateProvider(const QString& tableName)
{
    // The provider keeps a reference to this storage, which must outlive it.
    return std::make_unique<TTestProvider>(*this, tableName);
}

int TTestStorage::ExecSQL(const QString& statement)
{
    Statements << statement;
    static const QRegularExpression del(QStringLiteral("^DELETE FROM (\\w+) WHERE (.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const auto m = del.match(statement);
    if (!m.hasMatch())
        throw cds::Error(QStringLiteral("statement not understood: ") + statement);
    const QString table = m.captured(1).toUpper();
    TTable& t = Tables.at(table);
    // A blank condition is refused before it reaches the parser, so it cannot decide which rows
    // are deleted.
    if (m.captured(2).trimmed().isEmpty())
        throw cds::Error(QStringLiteral("empty condition"));
    cds::Condition c = cds::Condition::Parse(m.captured(2));
    TFixtureRow row(t.Fields);
    const auto before = t.Rows.size();
    // The accessor is pointed at each row just before the condition is tested. If 2 of 5 rows
    // match, 3 remain and the result is 2.
    t.Rows.erase(std::remove_if(t.Rows.begin(), t.Rows.end(), [&](const auto& r) {
                     row.SetRow(&r);
                     return c.Evaluate(row);
                 }),
                 t.Rows.end());
    return int(before - t.Rows.size());
}

void TTestStorage::StartTransaction()
{
    // A full copy of all tables, so later changes can be undone whatever route they took.
    FSnapshot = Tables;
    FInTransaction = true;
}

void TTestStorage::Commit()
{
    FSnapshot.clear();
    FInTransaction = false;
    ++Commits;
}

void TTestStorage::Rollback()
{
    // Without an open transaction the snapshot may be empty, and restoring it would wipe the
    // tables; the call is then merely counted.
    if (FInTransaction)
        Tables = FSnapshot;
    FInTransaction = false;
    ++Rollbacks;
}

// ---------------------------------------------------------------------------------------------
// The context

TTestContext::TTestContext()
{
    // The folder getters only build paths, so the directories have to exist from the start.
    for (const char* sub : {"prog", "data", "user"})
        QDir(Folder.path()).mkpath(QString::fromLatin1(sub));
}

TTestContext::~TTestContext() = default;

int TTestContext::NextTableId(int tableNumber, bool* ok)
{
    *ok = !FailIds;
    // The first identifier of a table is 1, as a missing counter starts at 0. A failed call
    // returns 0 and leaves the counter alone.
    return FailIds ? 0 : ++Generators[tableNumber];
}

void TTestContext::AddTable(const QString& key, const QString& code, int id, int tableType)
{
    Dict.AddTable({key, code, id, tableType});
}

void TTestContext::AddColumns(int owner, std::vector<TDictColumnRow> columns)
{
    int n = 0;
    for (auto& c : columns) {
        // Identifiers run on across tables, starting at 1001, while the codes restart with each
        // call: "0001", "0002" and so on.
        c.ID_ = ++FColumnId;
        c.OWNER_ = owner;
        c.CODE_ = QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0'));
        Dict.AddColumn(c);
    }
}

void TTestContext::CreateDbTable(const QString& code, int owner, const std::vector<std::vector<cds::Value>>& rows)
{
    TTable t;
    for (const auto& d : Dict.BuildDescriptions(owner, Kind == QLatin1String("INTERBASE"))) {
        cds::FieldDef f;
        f.name = d.Field_Name;
        // Only the first letter of the type counts, and an empty type is treated as "C".
        const QChar letter = d.Field_Type.isEmpty() ? QLatin1Char('C') : d.Field_Type.at(0);
        if (letter == QLatin1Char('N'))
            f.type = d.Field_Dec > 0 ? cds::FieldType::Float : cds::FieldType::Integer;
        else if (letter == QLatin1Char('D'))
            f.type = cds::FieldType::Date;
        else if (letter == QLatin1Char('B'))
            f.type = cds::FieldType::Boolean;
        else if (letter == QLatin1Char('M'))
            f.type = cds::FieldType::Memo;
        else {
            f.type = cds::FieldType::String;
            // "L" becomes a one-character string and length 987 becomes 4096; any other length is
            // kept, so 30 stays 30.
            f.size = letter == QLatin1Char('L') ? 1 : (d.Field_Len == 987 ? 4096 : d.Field_Len);
        }
        t.Fields.push_back(f);
    }
    for (const auto& r : rows) {
        std::vector<cds::Value> row(t.Fields.size());
        // A short row leaves its last columns at their default, and surplus values are ignored.
        for (size_t i = 0; i < r.size() && i < row.size(); ++i)
            row[i] = r[i];
        t.Rows.push_back(row);
    }
    // Replaces a table already stored under the same name.
    Db.Tables[code.toUpper()] = t;
}

std::unique_ptr<TScriptedMessageBoxes> NewMessageBoxes()
{
    // An unexpected box marks the running test as failed but does not stop it.
    TScriptedMessageBoxes::SetFailureReporter([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    return std::make_unique<TScriptedMessageBoxes>();
}

TDictColumnRow Col(const QString& name, const QString& type, int len, int dec, const QString& kind,
                   const QString& typeTxt)
{
    return DataDictionary::MakeColumnRow(name, type, len, dec, kind, typeTxt);
}

} // namespace DataFixture
