/*
 * Runs a small SQL dialect over a folder of dBase tables. A statement is cut into clauses, its
 * table comes from a cache of opened tables, and the WHERE condition is bound to the table's
 * fields and tested record by record through a row accessor. A select yields a query holding
 * record numbers, or copied rows when the table has an active transaction, and decodes fields as
 * rows are fetched. Changes are staged in one transaction per table, committed with the statement
 * or, after StartTransaction, by Commit, where a marker file ties several changed tables together.
 */
#include "platform/dbase/uDbfDatabase.h"
#include "platform/cds/uCdsProvider.h"

#include "platform/dbase/uDbfCodePage.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfKeySearch.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <dirent.h>

namespace dbase {

namespace dbfdb {

// Being noreturn, it lets callers use what they have just checked without an else branch, and lets
// ExecSQL end without a return value.
[[noreturn]] void SyntaxError(const QString& what, const QString& statement)
{
    throw EDbfError(dbeSyntax, QStringLiteral("Неверный запрос (%1): %2").arg(what, statement));
}

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Position of a keyword (a word, any case) at the top level of the text from `from`, or -1.
qsizetype FindKeyword(const QString& s, const QString& kw, qsizetype from)
{
    // Text inside quotes or parentheses is passed over, so a FROM within a literal or a function's
    // brackets is not taken for a clause. A quote doubled inside a literal closes and reopens it
    // at once, which leaves the scan in the right state.
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { quote = c; continue; }
        if (c == QLatin1Char('(')) { ++depth; continue; }
        if (c == QLatin1Char(')')) { --depth; continue; }
        if (depth != 0)
            continue;
        // Both neighbours must be non-word characters: in "DATE_FROM" the FROM is refused because
        // an underscore stands before it.
        if (i + kw.size() <= s.size() && QStringView(s).mid(i, kw.size()).compare(kw, Qt::CaseInsensitive) == 0
            && (i == 0 || !IsWordChar(s[i - 1])) && (i + kw.size() == s.size() || !IsWordChar(s[i + kw.size()])))
            return i;
    }
    return -1;
}

// Splits a list at top-level commas.
QStringList SplitTop(const QString& s)
{
    // Commas inside brackets or quotes do not split: "A DECIMAL(10,2), B DATE" gives two items, "A
    // DECIMAL(10,2)" and "B DATE".
    QStringList out;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) quote = c;
        else if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    out << s.mid(start).trimmed();
    // Empty items are dropped, so an empty list gives no items at all, and a doubled or trailing
    // comma is tolerated. Select relies on this for a statement without ORDER BY.
    out.removeAll(QString());
    return out;
}

// The file of the folder whose name is the given one in any letter case, as the folder's sorted
// listing of its files would give it first (hidden ones left out); empty when there is none. The
// names are read straight from the folder: a restructuring asks for every table before it makes
// it, and a listing of file information, sorted, for each of them took most of its time.
QString FileNamedAnyCase(const QString& folder, const QString& fileName)
{
    QString found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // Names go through QFile's own decoding here and its encoding in opendir, so that
        // non-Latin file names compare correctly with the name asked for.
        const QString name = QFile::decodeName(entry->d_name);
        if (name.compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        // The entry type settles the usual case without touching the file. Other types, such as a
        // symbolic link or a file system that reports no type, need the slower look, which follows
        // links.
        if (entry->d_type != DT_REG && !QFileInfo(folder + QLatin1Char('/') + name).isFile())
            continue;
        // Every name that gets here equals fileName but for case, so the plain comparison decides.
        // Upper-case letters have the lower codes: of "ABC.DBF" and "abc.dbf" the first wins, in
        // whatever order the folder lists them.
        if (found.isEmpty() || name.compare(found, Qt::CaseInsensitive) < 0
            || (name.compare(found, Qt::CaseInsensitive) == 0 && name < found))
            found = name;
    }
    ::closedir(dir);
    return found;
}

QString CleanTableName(QString t)
{
    t = t.trimmed();
    if (t.size() >= 2 && (t.startsWith(QLatin1Char('\'')) || t.startsWith(QLatin1Char('"'))) && t.endsWith(t[0]))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
        t.chop(4);
    return t;
}

// One ORDER BY item. Field indexes the table's fields and not the select list, so rows can be
// ordered by a column that is not selected.
struct TSortKey
{
    int Field;
    bool Desc;
};

} // namespace dbfdb

using namespace dbfdb;

// Cuts a statement into clauses without looking at any table. "SELECT ID_, NAME FROM 'abc.dbf'
// WHERE ID_ = 5 ORDER BY NAME DESC;" gives Fields "ID_, NAME", Table "abc", Where "ID_ = 5" and
// OrderBy "NAME DESC". Fields holds the select list, the SET list, the INSERT columns or the
// column definitions, depending on Kind; a clause that is absent stays empty.
TDbfStatementParts DbfSplitStatement(const QString& statementIn)
{
    QString s = statementIn.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    TDbfStatementParts p;
    // made once: compiling it per statement cost a good part of a short select
    static const QRegularExpression wordEnd(QStringLiteral("[\\s(]"));
    const qsizetype firstEnd = s.indexOf(wordEnd);
    p.Kind = (firstEnd < 0 ? s : s.left(firstEnd)).toUpper();
    if (p.Kind == QLatin1String("SELECT")) {
        // The searches start after the leading word, whose length is 6 for each of the statements
        // handled here. The offsets added further on (4 for FROM, 5 for WHERE, 2 for BY) are
        // keyword lengths as well.
        const qsizetype from = FindKeyword(s, QStringLiteral("FROM"), 6);
        if (from < 0)
            SyntaxError(QStringLiteral("нет FROM"), s);
        p.Fields = s.mid(6, from - 6).trimmed();
        const qsizetype where = FindKeyword(s, QStringLiteral("WHERE"), from);
        const qsizetype order = FindKeyword(s, QStringLiteral("ORDER"), from);
        const qsizetype tableEnd = where >= 0 ? where : (order >= 0 ? order : s.size());
        p.Table = CleanTableName(s.mid(from + 4, tableEnd - from - 4));
        if (where >= 0) {
            p.Where = s.mid(where + 5, (order > where ? order : s.size()) - where - 5).trimmed();
            // A WHERE with nothing after it is refused, because an empty condition matches every
            // record further on.
            if (p.Where.isEmpty())
                SyntaxError(QStringLiteral("пустое условие WHERE"), s);
        }
        if (order >= 0) {
            const qsizetype by = FindKeyword(s, QStringLiteral("BY"), order);
            if (by < 0)
                SyntaxError(QStringLiteral("ORDER без BY"), s);
            p.OrderBy = s.mid(by + 2).trimmed();
        }
        if (p.Fields.isEmpty() || p.Table.isEmpty())
            SyntaxError(QStringLiteral("нет списка полей или таблицы"), s);
    } else if (p.Kind == QLatin1String("DELETE")) {
        const qsizetype from = FindKeyword(s, QStringLiteral("FROM"), 6);
        if (from < 0)
            SyntaxError(QStringLiteral("нет FROM"), s);
        const qsizetype where = FindKeyword(s, QStringLiteral("WHERE"), from);
        p.Table = CleanTableName(s.mid(from + 4, (where >= 0 ? where : s.size()) - from - 4));
        // Deleting every record of a table is never what a statement of the program means: a
        // deletion names its records.
        if (where < 0)
            SyntaxError(QStringLiteral("удаление без условия WHERE"), s);
        p.Where = s.mid(where + 5).trimmed();
        if (p.Where.isEmpty())
            SyntaxError(QStringLiteral("пустое условие WHERE"), s);
    } else if (p.Kind == QLatin1String("UPDATE")) {
        const qsizetype set = FindKeyword(s, QStringLiteral("SET"), 6);
        if (set < 0)
            SyntaxError(QStringLiteral("нет SET"), s);
        const qsizetype where = FindKeyword(s, QStringLiteral("WHERE"), set);
        p.Table = CleanTableName(s.mid(6, set - 6));
        p.Fields = s.mid(set + 3, (where >= 0 ? where : s.size()) - set - 3).trimmed();
        // Unlike DELETE, an UPDATE may leave WHERE out; it then changes every record that is not
        // deleted.
        if (where >= 0) {
            p.Where = s.mid(where + 5).trimmed();
            if (p.Where.isEmpty())
                SyntaxError(QStringLiteral("пустое условие WHERE"), s);
        }
        if (p.Table.isEmpty() || p.Fields.isEmpty())
            SyntaxError(QStringLiteral("нет таблицы или списка SET"), s);
    } else if (p.Kind == QLatin1String("INSERT")) {
        const qsizetype into = FindKeyword(s, QStringLiteral("INTO"), 6);
        const qsizetype sel = FindKeyword(s, QStringLiteral("SELECT"), 6);
        if (into < 0 || sel < 0)
            SyntaxError(QStringLiteral("поддерживается только INSERT INTO ... SELECT"), s);
        // The target is what stands between INTO and SELECT. For "T(A, B)" the bracket is at 1 and
        // the size is 7, so the field list is the 4 characters from position 2, "A, B", and the
        // name is "T". Without brackets Fields stays empty, which ExecInsertSelect takes as all
        // fields of the table.
        QString target = s.mid(into + 4, sel - into - 4).trimmed();
        const qsizetype paren = target.indexOf(QLatin1Char('('));
        if (paren >= 0) {
            if (!target.endsWith(QLatin1Char(')')))
                SyntaxError(QStringLiteral("список полей"), s);
            p.Fields = target.mid(paren + 1, target.size() - paren - 2).trimmed();
            target = target.left(paren);
        }
        p.Table = CleanTableName(target);
        // The inner select is kept as text and is split again when ExecInsertSelect passes it to
        // Select.
        p.Source = s.mid(sel);
    } else if (p.Kind == QLatin1String("CREATE")) {
        const qsizetype table = FindKeyword(s, QStringLiteral("TABLE"), 6);
        const qsizetype paren = s.indexOf(QLatin1Char('('), table < 0 ? 0 : table);
        // The statement must end with the bracket that closes the column list. The body is then
        // all between the first bracket after TABLE and that last character, inner brackets such
        // as CHAR(30) included.
        if (table < 0 || paren < 0 || !s.endsWith(QLatin1Char(')')))
            SyntaxError(QStringLiteral("CREATE TABLE"), s);
        p.Table = CleanTableName(s.mid(table + 5, paren - table - 5));
        QString body = s.mid(paren + 1);
        body.chop(1);
        p.Fields = body.trimmed();
    } else {
        SyntaxError(QStringLiteral("неизвестный оператор"), s);
    }
    return p;
}

// ---------------------------------------------------------------- values for the data set

cds::FieldDef DbfCdsFieldDef(const TDbfFieldDef& f)
{
    switch (f.Type) {
    case 'C': return cds::FieldDef(f.Name, cds::FieldType::String, f.Length);
    case 'N': case 'F':
        if (f.Decimals == 0 && f.Length <= 18)
            return cds::FieldDef(f.Name, cds::FieldType::Integer);
        return cds::FieldDef(f.Name, cds::FieldType::Float, 0, f.Decimals);
    case 'I': case '+': return cds::FieldDef(f.Name, cds::FieldType::Integer);
    case 'O': return cds::FieldDef(f.Name, cds::FieldType::Float);
    case 'D': return cds::FieldDef(f.Name, cds::FieldType::Date);
    case '@': return cds::FieldDef(f.Name, cds::FieldType::DateTime);
    case 'L': return cds::FieldDef(f.Name, cds::FieldType::Boolean);
    default: return cds::FieldDef(f.Name, cds::FieldType::Memo);
    }
}

// Makes a new value for each call; loops over many records use DbfReadValue, which refills an
// existing one.
cds::Value DbfCdsValue(const TDbfRecord& rec, int field)
{
    cds::Value v;
    DbfReadValue(rec, field, v);
    return v;
}

namespace dbfdb {

// One field of a record decoded into `out`, which takes PutNull, PutInt, PutFloat,
// PutJulianDay, PutCodedText and PutValue (a data-set value, or a data set's columns).
template <typename Out> void DecodeField(const TDbfRecord& rec, int field, Out& out)
{
    const TDbfFieldDef& f = rec.Table()->Fields()[size_t(field)];
    switch (f.Type) {
    case 'C': {
        const char* p = rec.Raw() + f.Offset;
        int n = f.Length;
        // The padding is cut here because DbfDecodeWithTable has no trimming of its own. Leading
        // blanks stay, and a field of blanks only comes out as an empty text and not as null.
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
            --n;
        // The table is looked up once for the whole run and not for each field.
        static const char16_t* const cp866 = DbfCodeTable();
        out.PutCodedText(p, n, cp866);
        return;
    }
    case 'N': case 'F': case 'I': case '+': case 'O': {
        // The same rule as in DbfCdsFieldDef; it decides between PutInt and PutFloat whatever the
        // stored text looks like.
        const bool integer = f.Type != 'O' && f.Decimals == 0 && f.Length <= 18;
        if (f.Type == 'N' || f.Type == 'F') {
            // the usual field here; Number reads the same value from it
            if (TDbfPlainNumber plain; plain.Scan(rec.Raw() + f.Offset, f.Length)) {
                // A plain text without decimals goes out as a whole number directly and does not
                // pass through a double, which is exact only up to 2^53, about 16 digits. A
                // fraction found in a whole-number field is rounded: 12.6 becomes 13.
                if (!integer)
                    out.PutFloat(plain.Value());
                else if (plain.Decimals <= 0)
                    out.PutInt(plain.Whole());
                else
                    out.PutInt(std::llround(plain.Value()));
                return;
            }
        }
        // Reached by the binary number types, and by N and F texts that the plain scan did not
        // accept. Number also tells whether the field is null, which the value alone could not
        // show.
        bool null = false;
        const double v = rec.Number(field, &null);
        if (null)
            out.PutNull();
        else if (integer)
            out.PutInt(std::llround(v));
        else
            out.PutFloat(v);
        return;
    }
    case 'D': {
        qint64 jd = 0;
        if (rec.JulianDay(field, jd))
            out.PutJulianDay(jd);
        else
            out.PutNull();
        return;
    }
    default:
        break;
    }
    if (rec.IsNull(field)) {
        out.PutNull();
        return;
    }
    // Logical, date-time and memo fields arrive here and take the slower way through QVariant. The
    // type of the variant, not that of the field, picks the conversion.
    const QVariant v = rec.Value(field);
    switch (v.typeId()) {
    case QMetaType::QString: out.PutValue(cds::Value(v.toString())); return;
    case QMetaType::QDateTime: out.PutValue(cds::Value(v.toDateTime())); return;
    case QMetaType::Bool: out.PutValue(cds::Value(v.toBool())); return;
    // Latin-1 maps each byte to the character of the same code, so binary contents keep their
    // length and every byte value.
    case QMetaType::QByteArray: out.PutValue(cds::Value(QString::fromLatin1(v.toByteArray()))); return;
    default: out.PutValue(cds::Value::fromVariant(v)); return;
    }
}

// DecodeField into a value, refilled in place.
struct TValueOut
{
    cds::Value& V;
    void PutNull() { V.assignNull(); }
    void PutInt(qint64 i) { V.assignInt(i); }
    void PutFloat(double d) { V.assignFloat(d); }
    void PutJulianDay(qint64 jd) { V.assignJulianDay(jd); }
    void PutCodedText(const char* p, qsizetype n, const char16_t* table)
    {
        // The buffer can be refilled only in a value that already holds a text, so a value of
        // another type, or a null, is first replaced by an empty text.
        if (!V.isText())
            V = cds::Value(QString());
        DbfDecodeWithTable(p, int(n), V.rawTextForRefill(), table);
    }
    void PutValue(const cds::Value& v) { V = v; }
};

} // namespace dbfdb

void DbfReadValue(const TDbfRecord& rec, int field, cds::Value& out)
{
    dbfdb::TValueOut o{out};
    dbfdb::DecodeField(rec, field, o);
}

// Presents the current record to a condition as a row whose column numbers are the table's field
// numbers. The types are worked out once here, as the value methods consult them for each record.
// SetRecord must have been called before any value is read.
TDbfRowAccessor::TDbfRowAccessor(const TDbfTable& table) : FTable(table)
{
    for (const auto& f : table.Fields())
        FTypes.push_back(DbfCdsFieldDef(f).type);
}

int TDbfRowAccessor::ColumnIndex(QStringView name) const { return FTable.FieldIndex(name.toString()); }
cds::FieldType TDbfRowAccessor::ColumnType(int column) const { return FTypes[size_t(column)]; }
cds::Value TDbfRowAccessor::ColumnValue(int column) const { return DbfCdsValue(*FRec, column); }
bool TDbfRowAccessor::IsNull(int column) const { return FRec->IsNull(column); }

qint64 TDbfRowAccessor::IntValue(int column) const
{
    switch (FTypes[size_t(column)]) {
    case cds::FieldType::Integer: {
        const double v = FRec->Number(column);
        // Written as a negated range so that NaN fails it too. The limit lies just under 2^63,
        // about 9.223e18, beyond which the conversion to a 64-bit integer would be undefined.
        if (!(v > -9.2e18 && v < 9.2e18))
            FRec->ThrowOutOfRange(column);
        return qint64(std::llround(v));
    }
    // Dates compare as Julian day numbers; a date that is not valid counts as 0.
    case cds::FieldType::Date: { const QDate d = FRec->Date(column); return d.isValid() ? d.toJulianDay() : 0; }
    case cds::FieldType::Boolean: { const QVariant v = FRec->Value(column); return v.toBool() ? 1 : 0; }
    default: return cds::RowAccessor::IntValue(column);
    }
}

double TDbfRowAccessor::FloatValue(int column) const
{
    if (FTypes[size_t(column)] == cds::FieldType::Float || FTypes[size_t(column)] == cds::FieldType::Integer)
        return FRec->Number(column);
    return cds::RowAccessor::FloatValue(column);
}

QStringView TDbfRowAccessor::TextValue(int column) const
{
    if (FTypes[size_t(column)] == cds::FieldType::String) {
        // The view returned points into FText, which the next call for a text column overwrites. A
        // caller that needs two texts at once must copy the first.
        FText = FRec->Text(column);
        return FText;
    }
    return cds::RowAccessor::TextValue(column);
}

// ---------------------------------------------------------------- query results

void TDbfQuery::VisitRecords(size_t end, const std::function<void(const TDbfRecord&)>& visit)
{
    if (FMaterialized) {
        const int length = FTable->RecordLength();
        // Images lie one after another in result order, so row i starts at i times the record
        // length; with records of 100 bytes, row 3 starts at 300. The product is taken in
        // qsizetype because a large result would overflow an int.
        for (size_t i = FPos; i < end; ++i)
            visit(TDbfRecord(FTable.get(), FImages.constData() + qsizetype(i) * length, FRecNos[i]));
        return;
    }
    // Without a transaction only record numbers were kept, so the records are read now. The WHERE
    // condition is not tested again: a record changed in the meantime comes with its present
    // contents, and a batch may hold fewer rows than were asked for.
    std::vector<uint32_t> slice(FRecNos.begin() + qsizetype(FPos), FRecNos.begin() + qsizetype(end));
    FTable->ReadRecords(slice, [&](const TDbfRecord& r) {
        if (!r.Deleted())  // deleted by another program since the statement was opened
            visit(r);
        return true;
    });
}

// Hands out up to maxRows further rows, or all the rest when maxRows is negative, and returns true
// while more remain. The vector passed to row is refilled for the next record, so a receiver that
// keeps values must copy them or move them out.
bool TDbfQuery::Fetch(int maxRows, const std::function<void(std::vector<cds::Value>&)>& row)
{
    if (FAggregate) {
        // An aggregate is a single row, given once even when no record matched.
        if (!FAggregateDone && maxRows != 0) {
            std::vector<cds::Value> v{FAggregateValue};
            row(v);
            FAggregateDone = true;
        }
        return false;
    }
    const size_t end = maxRows < 0 ? FRecNos.size() : std::min(FRecNos.size(), FPos + size_t(maxRows));
    if (FPos >= end)
        return false;
    // Rows kept as values, which Select does for memo columns inside a transaction, need no
    // decoding. This test comes before VisitRecords because such a result is marked as
    // materialized too but has no images.
    if (!FRows.empty()) {
        for (; FPos < end; ++FPos)
            row(FRows[FPos]);
        return FPos < FRecNos.size();
    }
    std::vector<cds::Value> values(FColumns.size());
    VisitRecords(end, [&](const TDbfRecord& r) {
        for (size_t i = 0; i < FColumns.size(); ++i)
            DbfReadValue(r, FColumns[i], values[i]);
        row(values);
    });
    FPos = end;
    return FPos < FRecNos.size();
}

// The same batches as Fetch, but each field goes straight into the data set's columns without a
// value in between. Rows that already exist as values, and the aggregate, are passed on through
// Fetch.
bool TDbfQuery::FetchCells(int maxRows, cds::ColumnSink& sink)
{
    if (FAggregate || !FRows.empty())
        return Fetch(maxRows, [&](std::vector<cds::Value>& row) {
            for (const cds::Value& v : row)
                sink.PutValue(v);
            sink.EndRow();
        });
    const size_t end = maxRows < 0 ? FRecNos.size() : std::min(FRecNos.size(), FPos + size_t(maxRows));
    if (FPos >= end)
        return false;
    // This count is an upper bound, as records deleted since the select are skipped.
    sink.ExpectRows(end - FPos);
    VisitRecords(end, [&](const TDbfRecord& r) {
        for (const int field : FColumns)
            dbfdb::DecodeField(r, field, sink);
        sink.EndRow();
    });
    FPos = end;
    return FPos < FRecNos.size();
}

// ---------------------------------------------------------------- the database

TDbfDatabase::TDbfDatabase(const QString& folder) : FFolder(QDir::cleanPath(folder))
{
    // Markers of transactions whose program died before any table was touched; the others go
    // as their tables are rolled back.
    DbfRemoveFinishedMarkers(FFolder);
}

// A transaction still running when the database goes away is rolled back, not committed.
TDbfDatabase::~TDbfDatabase() { CloseTables(); }

// Affects only tables created from now on. Any other number leaves the level as it was.
void TDbfDatabase::SetLevel(int level)
{
    if (level == 7)
        FLevel = TDbfLevel::dBase7;
    else if (level == 4)
        FLevel = TDbfLevel::dBase4;
}

void TDbfDatabase::SetIgnoreMissingIndexes(bool ignore)
{
    FIgnoreMissingIndexes = ignore;
    // Reopened with the new rule on next use; tables inside the running transaction stay.
    for (auto it = FTables.begin(); it != FTables.end();) {
        if (FTransactions.count(it->second.get()))
            ++it;
        else
            it = FTables.erase(it);
    }
}

// Finds the file for a table name. The exact spelling is tried first, which spares reading the
// folder and decides when several files differ only in case. When there is no such file the result
// is the upper-case path a new table would get, so a path returned does not mean that the table
// exists.
QString TDbfDatabase::TablePath(const QString& nameIn) const
{
    const QString name = CleanTableName(nameIn);
    const QString exact = FFolder + QLatin1Char('/') + name + QStringLiteral(".DBF");
    if (QFileInfo::exists(exact))
        return exact;
    if (const QString found = dbfdb::FileNamedAnyCase(FFolder, name + QStringLiteral(".DBF")); !found.isEmpty())
        return FFolder + QLatin1Char('/') + found;
    return FFolder + QLatin1Char('/') + name.toUpper() + QStringLiteral(".DBF");
}

bool TDbfDatabase::TableExists(const QString& name) const { return QFileInfo::exists(TablePath(name)); }

TDbfTable& TDbfDatabase::Table(const QString& name) { return *SharedTable(name); }

std::shared_ptr<TDbfTable> TDbfDatabase::SharedTable(const QString& nameIn)
{
    const QString key = CleanTableName(nameIn).toUpper();
    auto it = FTables.find(key);
    // A table inside a transaction is returned even when it is not open: transactions are keyed by
    // the table's address, and a new object in its place would lose sight of the staged changes. A
    // closed table without a transaction is replaced by a newly opened one.
    if (it != FTables.end() && (it->second->IsOpen() || FTransactions.count(it->second.get())))
        return it->second;
    auto t = std::make_shared<TDbfTable>(TablePath(key));
    TDbfOpenOptions o;
    o.ReadWrite = true;
    o.IgnoreMissingIndex = FIgnoreMissingIndexes;
    t->Open(o);
    // Stored only after Open has succeeded, so a table that failed to open is tried afresh on the
    // next use. Queries hold their own share of the table and can outlive its place in this map.
    FTables[key] = t;
    return t;
}

void TDbfDatabase::CloseTables()
{
    if (FInTransaction)
        Rollback();
    // Transactions are made from a reference to their table, so they go before the tables do.
    FTransactions.clear();
    FTables.clear();
}

// Only sets the flag; a table joins the transaction when a statement first changes it.
// Transactions do not nest, and false tells the caller that one was already running.
bool TDbfDatabase::StartTransaction()
{
    if (FInTransaction)
        return false;
    FInTransaction = true;
    return true;
}

// Writes out what all the tables have staged. With at most one changed table its own commit is
// enough; with more, the steps are: create and lock the marker, prepare every table, apply every
// table, remove the marker, finish.
void TDbfDatabase::Commit()
{
    FInTransaction = false;
    // The transactions leave the member at once, so the folder has none active whether the commit
    // succeeds or throws. A moved-from map is in an unspecified state, hence the clear.
    auto pending = std::move(FTransactions);
    FTransactions.clear();
    std::vector<TDbfTransaction*> changed;
    for (auto& [table, tr] : pending)
        if (tr->HasChanges())
            changed.push_back(tr.get());
    if (changed.size() <= 1) {
        for (auto& [table, tr] : pending)
            tr->Commit();
        return;
    }
    // Several tables: every journal names a marker file of this transaction. Until the marker
    // is removed an opener rolls each table back; once it is gone the changes stay. The marker
    // stays locked until the commit ends: a program that finds it unlocked knows that its
    // transaction is over.
    TDbfFile m;
    QString markerName;
    QString marker;
    // Up to three attempts, each with a new name made of the process id, the time in milliseconds
    // and a counter, so that two programs, or two commits within one millisecond, do not choose
    // the same marker.
    for (int attempt = 0;; ++attempt) {
        static int counter = 0;
        markerName = QStringLiteral("DN%1_%2_%3.TXN")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QDateTime::currentMSecsSinceEpoch())
                         .arg(++counter);
        marker = FFolder + QLatin1Char('/') + markerName;
        int err = 0;
        if (!m.Open(marker, TDbfFile::omCreateNew))
            err = m.LastError();
        else if ((err = m.TryLock(DbfMarkerLockOffset, 1, true)) == 0 && m.ComparePath(marker) != 0)
            err = ENOENT;   // cleared away between its creation and the lock by another program
        // The marker and its folder entry must be on disk before any journal names it. If a power
        // failure could lose the marker but keep the journals, an opener would take the unfinished
        // commit for a completed one.
        if (err == 0 && (!m.Sync() || !DbfSyncDirectory(FFolder)))
            err = m.LastError();
        if (err == 0)
            break;
        // Removes the file only when the path still leads to the one opened here, so another
        // program's marker of the same name is left alone.
        if (m.IsOpen() && m.ComparePath(marker) == 0)
            QFile::remove(marker);
        m.Close();
        if (attempt == 2)
            throw EDbfError(dbeIo, QStringLiteral("Не удалось начать запись изменений: ") + DbfSystemErrorText(err), marker);
    }
    // All tables are prepared before the first is applied, so a failure in any Prepare comes while
    // no Apply has run.
    try {
        for (TDbfTransaction* tr : changed)
            tr->Prepare(markerName);
        for (TDbfTransaction* tr : changed)
            tr->Apply();
        DbfCrashAt(5);
    } catch (...) {
        // The marker goes last here too: its removal means that the changes stay, so every table
        // must have been aborted before that.
        for (TDbfTransaction* tr : changed)
            tr->Abort();
        QFile::remove(marker);
        throw;
    }
    QFile::remove(marker);  // the commit point
    DbfSyncDirectory(FFolder);
    DbfCrashAt(6);
    // Finish is called for the tables without changes as well, although they were never prepared.
    for (auto& [table, tr] : pending)
        tr->Finish();
}

void TDbfDatabase::Rollback()
{
    FInTransaction = false;
    for (auto& [table, tr] : FTransactions)
        tr->Rollback();
    FTransactions.clear();
}

// Null means that statements see the table as stored, with no staged changes.
TDbfTransaction* TDbfDatabase::ActiveTransaction(TDbfTable& table)
{
    auto it = FTransactions.find(&table);
    return it == FTransactions.end() ? nullptr : it->second.get();
}

// Gives the table's transaction, making it on first use, so that all statements of the folder's
// transaction stage into the same one. The reference stays valid after the move, since only the
// owning pointer changes hands.
TDbfTransaction& TDbfDatabase::BeginTableTransaction(TDbfTable& table)
{
    if (auto* t = ActiveTransaction(table))
        return *t;
    auto t = std::make_unique<TDbfTransaction>(table);
    TDbfTransaction& ref = *t;
    FTransactions[&table] = std::move(t);
    return ref;
}

// Runs the whole search at once and fixes which records belong to the result and in what order;
// the field contents are read at fetch time unless a transaction is active on the table. The query
// shares ownership of its table.
std::unique_ptr<TDbfQuery> TDbfDatabase::Select(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    if (p.Kind != QLatin1String("SELECT"))
        SyntaxError(QStringLiteral("ожидался SELECT"), statement);
    auto q = std::make_unique<TDbfQuery>();
    q->FTable = SharedTable(p.Table);
    TDbfTable& t = *q->FTable;

    // The select list.
    const QStringList items = SplitTop(p.Fields);
    int aggregateField = -1;
    for (const QString& item : items) {
        // A star may stand among other items: "*, NAME" gives all the fields and then NAME once
        // more.
        if (item == QLatin1String("*")) {
            for (size_t i = 0; i < t.Fields().size(); ++i) {
                q->FColumns.push_back(int(i));
                q->FFields.push_back(DbfCdsFieldDef(t.Fields()[i]));
            }
            continue;
        }
        // Matches MAX over one field, in any case and with blanks allowed: "max( ID_ )" captures
        // "ID_". It can only be the sole item, as the query then returns one value instead of
        // rows.
        static const QRegularExpression maxRe(QStringLiteral("^MAX\\s*\\(\\s*([^)\\s]+)\\s*\\)$"), QRegularExpression::CaseInsensitiveOption);
        const auto m = maxRe.match(item);
        if (m.hasMatch()) {
            if (items.size() != 1)
                SyntaxError(QStringLiteral("MAX вместе с полями"), statement);
            aggregateField = t.FieldIndex(m.captured(1));
            if (aggregateField < 0)
                throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(m.captured(1)), t.Path());
            cds::FieldDef d = DbfCdsFieldDef(t.Fields()[size_t(aggregateField)]);
            d.name = QStringLiteral("MAX OF ") + d.name;
            q->FFields.push_back(d);
            continue;
        }
        const int f = t.FieldIndex(item);
        if (f < 0)
            throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(item), t.Path());
        q->FColumns.push_back(f);
        q->FFields.push_back(DbfCdsFieldDef(t.Fields()[size_t(f)]));
    }
    // The column named ID_ is marked as the key. A maximum over it is not, since its name has
    // become "MAX OF ID_".
    for (auto& d : q->FFields)
        d.inKey = d.name.compare(QLatin1String("ID_"), Qt::CaseInsensitive) == 0;

    // The order.
    std::vector<TSortKey> order;
    for (const QString& item : SplitTop(p.OrderBy)) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList w = item.split(blanks, Qt::SkipEmptyParts);
        bool desc = false;
        // The direction is recognised only as the second of two words, so a field that is itself
        // named DESC can still be sorted by.
        if (w.size() == 2 && (w[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 || w[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            desc = w[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            w.removeLast();
        }
        if (w.size() != 1)
            SyntaxError(QStringLiteral("ORDER BY"), statement);
        const int f = t.FieldIndex(w[0]);
        if (f < 0)
            throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(w[0]), t.Path());
        order.push_back({f, desc});
    }

    cds::Condition cond;
    try {
        cond = cds::Condition::Parse(p.Where);
    } catch (const cds::Error& e) {
        throw EDbfError(dbeSyntax, e.message(), t.Path());
    }
    TDbfRowAccessor acc(t);
    if (!cond.IsEmpty()) {
        try {
            cond.Bind(acc);
        } catch (const cds::Error& e) {
            throw EDbfError(dbeField, e.message(), t.Path());
        }
    }
    std::vector<std::vector<cds::Value>> sortKeys;
    bool haveMax = false;
    cds::Value maxValue;
    // Inside the folder's transaction the statement sees the changes it holds: those records
    // are taken from the transaction, and the rows are kept with the result.
    TDbfTransaction* tr = ActiveTransaction(t);
    // The pointer is set whenever the table has a transaction, even one with nothing staged yet,
    // and from here on decides whether rows are copied into the result.
    const std::map<uint32_t, QByteArray>* staged = tr ? &tr->Staged() : nullptr;
    // A record image does not contain the text of its memo fields, so a result with such columns
    // is kept as decoded values and any other as raw images, which are decoded on fetching.
    const bool keepValues = std::any_of(q->FFields.begin(), q->FFields.end(),
                                        [](const cds::FieldDef& d) { return d.type == cds::FieldType::Memo; });
    const qsizetype length = t.RecordLength();
    QByteArray images;
    std::vector<std::vector<cds::Value>> rows;
    // Takes one candidate: skips the deleted, tests the whole condition, then either updates the
    // maximum or collects the record number with its sort keys and copied row. These lists grow
    // together, so one position means the same record in all of them; the sorting below depends on
    // it.
    auto consider = [&](const TDbfRecord& r) {
        if (r.Deleted())
            return;
        acc.SetRecord(&r);
        if (!cond.IsEmpty() && !cond.Evaluate(acc))
            return;
        if (aggregateField >= 0) {
            const cds::Value v = DbfCdsValue(r, aggregateField);
            // Nulls never take part in the maximum. With no value found, the result is the
            // default-constructed value.
            if (!v.isNull() && (!haveMax || cds::CompareValues(v, maxValue) > 0)) {
                maxValue = v;
                haveMax = true;
            }
            return;
        }
        q->FRecNos.push_back(r.RecNo());
        if (!order.empty()) {
            std::vector<cds::Value> k;
            k.reserve(order.size());
            for (const auto& o : order)
                k.push_back(DbfCdsValue(r, o.Field));
            sortKeys.push_back(std::move(k));
        }
        if (staged && keepValues) {
            std::vector<cds::Value> v;
            v.reserve(q->FColumns.size());
            for (const int c : q->FColumns)
                v.push_back(DbfCdsValue(r, c));
            rows.push_back(std::move(v));
        } else if (staged) {
            images.append(r.Raw(), length);
        }
    };
    // The equalities of the condition are offered to the search for candidates. The result does
    // not rest on how far they narrow it, because consider tests the full condition on each record
    // it receives.
    DbfVisitCandidates(t, tr, cond.Equalities(), consider);
    if (aggregateField >= 0) {
        q->FAggregate = true;
        q->FAggregateValue = maxValue;
    }
    // With staged changes the sort is needed even without ORDER BY, because changed records are
    // visited after the stored ones; the comparison then puts the rows back in record order.
    if (!order.empty() || staged) {
        // Positions are sorted and not the records, so that numbers, values and images can all be
        // rearranged by the same list. Numbers 7, 3, 5 without sort keys give idx 1, 2, 0 and the
        // order 3, 5, 7.
        std::vector<size_t> idx(q->FRecNos.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < order.size(); ++k) {
                const int c = cds::CompareValues(sortKeys[a][k], sortKeys[b][k]);
                if (c != 0)
                    return order[k].Desc ? c > 0 : c < 0;
            }
            // Rows with equal keys follow their record numbers, also under DESC, so the order is
            // the same on every run.
            return q->FRecNos[a] < q->FRecNos[b];
        });
        std::vector<uint32_t> sorted(idx.size());
        for (size_t i = 0; i < idx.size(); ++i)
            sorted[i] = q->FRecNos[idx[i]];
        q->FRecNos = std::move(sorted);
        if (staged && keepValues) {
            q->FRows.reserve(idx.size());
            for (const size_t i : idx)
                q->FRows.push_back(std::move(rows[i]));
        } else if (staged) {
            q->FImages.resize(images.size());
            for (size_t i = 0; i < idx.size(); ++i)
                std::memcpy(q->FImages.data() + qsizetype(i) * length, images.constData() + qsizetype(idx[i]) * length,
                            size_t(length));
        }
        q->FMaterialized = staged != nullptr;
    }
    return q;
}

// Returns the number of records deleted, updated or inserted, and 0 for CREATE. Each handler
// splits the statement again for itself; the split here only chooses the handler.
int TDbfDatabase::ExecSQL(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    if (p.Kind == QLatin1String("DELETE"))
        return ExecDelete(statement);
    if (p.Kind == QLatin1String("UPDATE"))
        return ExecUpdate(statement);
    if (p.Kind == QLatin1String("INSERT"))
        return ExecInsertSelect(statement);
    if (p.Kind == QLatin1String("CREATE"))
        return ExecCreate(statement);
    SyntaxError(QStringLiteral("оператор не изменяет данные"), statement);
}

namespace dbfdb {

// The WHERE condition of a statement bound to the table's fields.
cds::Condition BoundCondition(const QString& where, TDbfRowAccessor& acc, const TDbfTable& t)
{
    // Errors of parsing and of binding both become dbeSyntax here, whereas Select reports a failed
    // binding as dbeField.
    try {
        cds::Condition cond = cds::Condition::Parse(where);
        if (!cond.IsEmpty())
            cond.Bind(acc);
        return cond;
    } catch (const cds::Error& e) {
        throw EDbfError(dbeSyntax, e.message(), t.Path());
    }
}

} // namespace dbfdb

// Chooses who commits. Outside any transaction the statement gets one of its own in own, and the
// caller must commit it; if the caller throws first, it is dropped without a commit. Otherwise the
// changes join the table's transaction and own stays null, which the callers test at their end.
TDbfTransaction& TDbfDatabase::StatementTransaction(TDbfTable& table, std::unique_ptr<TDbfTransaction>& own)
{
    if (ActiveTransaction(table) == nullptr && !FInTransaction) {
        own = std::make_unique<TDbfTransaction>(table);
        return *own;
    }
    return BeginTableTransaction(table);
}

int TDbfDatabase::ExecDelete(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    TDbfTable& t = Table(p.Table);
    TDbfRowAccessor acc(t);
    const cds::Condition cond = BoundCondition(p.Where, acc, t);
    std::unique_ptr<TDbfTransaction> ownTr;
    TDbfTransaction& tr = StatementTransaction(t, ownTr);
    // The stored records, then those this transaction changed by their new images.
    std::vector<uint32_t> hits;
    DbfVisitCandidates(t, &tr, cond.Equalities(), [&](const TDbfRecord& rec) {
        if (rec.Deleted())
            return;
        acc.SetRecord(&rec);
        if (cond.IsEmpty() || cond.Evaluate(acc))
            hits.push_back(rec.RecNo());
    });
    for (const uint32_t r : hits)
        tr.SetDeleted(r, true);
    if (ownTr)
        tr.Commit();
    return int(hits.size());
}

namespace dbfdb {

// One "col = value" of UPDATE's SET list: the value a literal (converted to the column's
// type when the statement is read) or another field of the record.
struct TAssignment
{
    int Field = -1;
    int SourceField = -1;
    QVariant Literal;
};

// A literal of the SET list for a field: a number, a quoted text (quotes inside doubled) or
// NULL; a text for a date field may be "dd.MM.yyyy", "d.M.yyyy" or "yyyy-MM-dd".
// False when the text is not a literal.
bool ParseLiteral(const QString& text, const TDbfFieldDef& field, QVariant& out, QString& error)
{
    // There are three outcomes: false means no literal, and the caller then tries the text as a
    // field name; true with an error means a literal that does not suit the field; true without
    // one means that out holds the value. The word NULL is tested first, so a field of that name
    // cannot be a source.
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        out = QVariant();
        return true;
    }
    QString value;
    bool quoted = false;
    if (text.size() >= 2 && (text[0] == QLatin1Char('\'') || text[0] == QLatin1Char('"')) && text.endsWith(text[0])) {
        const QChar q = text[0];
        const QString inner = text.mid(1, text.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // A quote inside must be followed by its twin, and the pair gives one: 'a''b' becomes
            // a'b. A lone quote means that the text is no single literal.
            if (inner[i] == q) {
                if (i + 1 >= inner.size() || inner[i + 1] != q)
                    return false;
                ++i;
            }
            value += inner[i];
        }
        quoted = true;
    } else {
        // Accepts "-5", "3." and ".5", but no exponent: "1e5" is not a number here and is looked
        // up as a field name.
        static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d*)?$|^[-+]?\\.\\d+$"));
        if (!number.match(text).hasMatch())
            return false;
        value = text;
    }
    switch (field.Type) {
    case 'D': {
        QDate d;
        // The forms are tried in turn and the first valid date wins; "1.2.2024" fails the
        // two-digit form and is read by the second as 1 February.
        for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
            d = QDate::fromString(value.trimmed(), QLatin1String(format));
            if (d.isValid())
                break;
        }
        if (!d.isValid()) {
            error = QStringLiteral("\"%1\" не дата").arg(value);
            return true;
        }
        out = d;
        return true;
    }
    case 'N': case 'F': case 'I': case '+': case 'O': {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("\"%1\" не число").arg(value);
            return true;
        }
        out = v;
        return true;
    }
    default:
        // A quoted text keeps its blanks; an unquoted number given to a text field is stored as it
        // was written.
        out = quoted ? QVariant(value) : QVariant(value.trimmed());
        return true;
    }
}

} // namespace dbfdb

// Reads and checks the whole SET list before any transaction is opened, so a wrong field or value
// is reported with nothing staged.
int TDbfDatabase::ExecUpdate(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    TDbfTable& t = Table(p.Table);
    std::vector<TAssignment> assignments;
    for (const QString& item : SplitTop(p.Fields)) {
        // The first equals sign divides the item, so NAME = 'a=b' assigns the text "a=b". A sign
        // at position 0 would leave no column name and is refused.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            SyntaxError(QStringLiteral("присваивание \"%1\"").arg(item), statement);
        const QString column = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        TAssignment a;
        a.Field = t.FieldIndex(column);
        if (a.Field < 0)
            throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(column), t.Path());
        for (const TAssignment& other : assignments)
            if (other.Field == a.Field)
                SyntaxError(QStringLiteral("поле %1 присваивается дважды").arg(column), statement);
        QString error;
        if (!ParseLiteral(value, t.Fields()[size_t(a.Field)], a.Literal, error)) {
            a.SourceField = t.FieldIndex(value);
            if (a.SourceField < 0)
                throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(value), t.Path());
        } else if (!error.isEmpty()) {
            throw EDbfError(dbeValue, QStringLiteral("Значение поля %1: %2").arg(column, error), t.Path());
        }
        assignments.push_back(a);
    }
    TDbfRowAccessor acc(t);
    const cds::Condition cond = BoundCondition(p.Where, acc, t);
    // One statement, one save: every record it changes is written, or none.
    std::unique_ptr<TDbfTransaction> ownTr;
    TDbfTransaction& tr = StatementTransaction(t, ownTr);
    // The new values are worked out from the records as they were before the statement.
    std::vector<std::pair<uint32_t, std::vector<std::pair<int, QVariant>>>> changes;
    DbfVisitCandidates(t, &tr, cond.Equalities(), [&](const TDbfRecord& rec) {
        if (rec.Deleted())
            return;
        acc.SetRecord(&rec);
        if (!cond.IsEmpty() && !cond.Evaluate(acc))
            return;
        std::vector<std::pair<int, QVariant>> values;
        values.reserve(assignments.size());
        for (const TAssignment& a : assignments)
            values.emplace_back(a.Field, a.SourceField >= 0 ? rec.Value(a.SourceField) : a.Literal);
        changes.emplace_back(rec.RecNo(), std::move(values));
    });
    for (const auto& [recNo, values] : changes)
        tr.Update(recNo, values);
    if (ownTr)
        tr.Commit();
    return int(changes.size());
}

// Columns are paired by position and not by name, so only the counts must agree. The select has
// fixed its record list before the first row is appended, so a table copied into itself does not
// pick up its own new rows.
int TDbfDatabase::ExecInsertSelect(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    std::unique_ptr<TDbfQuery> q = Select(p.Source);
    TDbfTable& target = Table(p.Table);
    std::vector<int> targetFields;
    if (p.Fields.isEmpty()) {
        for (size_t i = 0; i < target.Fields().size(); ++i)
            targetFields.push_back(int(i));
    } else {
        for (const QString& c : SplitTop(p.Fields)) {
            const int f = target.FieldIndex(c);
            if (f < 0)
                throw EDbfError(dbeField, QStringLiteral("Field '%1' not found").arg(c), target.Path());
            targetFields.push_back(f);
        }
    }
    if (targetFields.size() != q->Fields().size())
        SyntaxError(QStringLiteral("число полей INSERT и SELECT не совпадает"), statement);
    std::unique_ptr<TDbfTransaction> ownTr;
    TDbfTransaction& tr = StatementTransaction(target, ownTr);
    int rows = 0;
    std::vector<std::pair<int, QVariant>> values(targetFields.size());
    q->Fetch(-1, [&](std::vector<cds::Value>& row) {
        for (size_t i = 0; i < targetFields.size(); ++i)
            values[i] = {targetFields[i], row[i].toVariant()};
        // Only the named fields are passed; what the remaining ones receive is left to Append.
        tr.Append(values);
        ++rows;
    });
    if (ownTr)
        tr.Commit();
    return rows;
}

int TDbfDatabase::ExecCreate(const QString& statement)
{
    const TDbfStatementParts p = DbfSplitStatement(statement);
    std::vector<TDbfFieldDef> fields;
    // Captures the name, the type and an optional length and decimals: "PRICE DECIMAL(10, 2)"
    // gives PRICE, DECIMAL, 10 and 2. A number left out is captured as nothing and converts to 0,
    // which for DECIMAL selects the default width of 15.
    static const QRegularExpression colRe(
        QStringLiteral("^([^\\s]+)\\s+([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
    for (const QString& col : SplitTop(p.Fields)) {
        const auto m = colRe.match(col.trimmed());
        if (!m.hasMatch())
            SyntaxError(QStringLiteral("описание поля \"%1\"").arg(col), statement);
        const QString name = m.captured(1).toUpper();
        const QString type = m.captured(2).toUpper();
        const int len = m.captured(3).toInt();
        const int dec = m.captured(4).toInt();
        if (type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR"))
            fields.push_back(TDbfFieldDef::Char(name, len));
        else if (type == QLatin1String("BOOLEAN"))
            fields.push_back(TDbfFieldDef::Logical(name));
        else if (type == QLatin1String("DATE"))
            fields.push_back(TDbfFieldDef::Date(name));
        else if (type == QLatin1String("BLOB"))
            fields.push_back(TDbfFieldDef::Memo(name));
        else if (type == QLatin1String("DECIMAL") || type == QLatin1String("NUMERIC"))
            fields.push_back(TDbfFieldDef::Numeric(name, len ? len : 15, dec));
        else if (type == QLatin1String("INTEGER"))
            fields.push_back(TDbfFieldDef::Numeric(name, 11, 0));
        else if (type == QLatin1String("FLOAT"))
            fields.push_back(TDbfFieldDef::Numeric(name, 20, 4));
        else
            SyntaxError(QStringLiteral("тип поля %1").arg(type), statement);
    }
    CreateTable(p.Table, fields);
    return 0;
}

// Refuses while the table is part of a transaction, and otherwise drops the cached object so that
// the next use opens the new file and not the old one.
void TDbfDatabase::CreateTable(const QString& name, const std::vector<TDbfFieldDef>& fields)
{
    const QString key = CleanTableName(name).toUpper();
    auto it = FTables.find(key);
    if (it != FTables.end()) {
        if (FTransactions.count(it->second.get()))
            throw EDbfError(dbeFileLocked, QStringLiteral("Таблица изменяется в незавершённой транзакции"), it->second->Path());
        FTables.erase(it);
    }
    // A level-4 field name holds 10 characters. A table with a longer name is made at level 7,
    // which holds 31, so that no name is ever cut short; longer names are refused by the table.
    TDbfLevel level = FLevel;
    // One name of 11 characters is enough to raise the whole table to level 7; the level set for
    // the database stays unchanged.
    for (const TDbfFieldDef& f : fields)
        if (f.Name.trimmed().size() > 10)
            level = TDbfLevel::dBase7;
    TDbfTable::Create(TablePath(name), fields, level);
}

// Packing removes deleted records and so shifts the numbers of those behind them. Staged changes
// are kept by record number and would then point at other records, hence the refusal.
void TDbfDatabase::PackTable(const QString& name)
{
    TDbfTable& t = Table(name);
    if (ActiveTransaction(t))
        throw EDbfError(dbeFileLocked, QStringLiteral("Таблица изменяется в незавершённой транзакции"), t.Path());
    t.Pack();
}

namespace dbfdb {

const char* const CompanionExts[] = {"DBT", "MDX", "JNL", "PKJ"};

// Drops the cached object before the table's files are replaced or removed, and throws while the
// table has a transaction. Callers run it before touching any file, so a refusal leaves the files
// as they were. A table that is not cached needs nothing.
void ForgetTable(std::map<QString, std::shared_ptr<TDbfTable>>& tables,
                 const std::map<TDbfTable*, std::unique_ptr<TDbfTransaction>>& transactions, const QString& name)
{
    auto it = tables.find(CleanTableName(name).toUpper());
    if (it == tables.end())
        return;
    if (transactions.count(it->second.get()))
        throw EDbfError(dbeFileLocked, QStringLiteral("Таблица изменяется в незавершённой транзакции"), it->second->Path());
    tables.erase(it);
}

void RemoveTableFiles(const QString& path)
{
    // This object is never opened; it only works out the companions' paths. The table file is
    // removed last, so an interruption does not leave companions behind without their table.
    const TDbfTable t(path);
    for (const char* ext : CompanionExts)
        QFile::remove(t.CompanionPath(ext));
    QFile::remove(path);
}

} // namespace dbfdb

// A source that does not exist is passed over without an error.
void TDbfDatabase::RenameTable(const QString& from, const QString& to)
{
    const QString src = TablePath(from);
    if (!QFileInfo::exists(src))
        return;
    ForgetTable(FTables, FTransactions, from);
    ForgetTable(FTables, FTransactions, to);
    // The new name keeps the extension as the old file spells it: "abc.dbf" renamed to XYZ becomes
    // "XYZ.dbf".
    const QString dst = FFolder + QLatin1Char('/') + CleanTableName(to) + QFileInfo(src).suffix().prepend(QLatin1Char('.'));
    RemoveTableFiles(TablePath(to));
    const TDbfTable s(src), d(dst);
    auto move = [&](const QString& a, const QString& b) {
        // A companion that does not exist is simply skipped, as not every table has a memo or an
        // index file.
        if (QFileInfo::exists(a) && std::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) != 0)
            throw EDbfError(dbeIo, QStringLiteral("Не удалось переименовать файл в %1: ").arg(b) + DbfSystemErrorText(errno), a);
    };
    // The companions first, the table last: a table is never seen without its memo file.
    move(s.CompanionPath("DBT"), d.CompanionPath("DBT"));
    move(s.CompanionPath("MDX"), d.CompanionPath("MDX"));
    move(src, dst);
}

// Dropping a table that does not exist is no error, since neither step needs the files to be
// there.
void TDbfDatabase::DropTable(const QString& name)
{
    ForgetTable(FTables, FTransactions, name);
    RemoveTableFiles(TablePath(name));
}

void TDbfDatabase::ReindexTable(const QString& name)
{
    Table(name).Reindex();
}

} // namespace dbase
