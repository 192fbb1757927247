/*
 * Holds a table's rows in memory so that a template file and a database table can be handled
 * alike. Both readers open a client data set and pass it to ReadFrom, which copies the data fields
 * and maps ID_ to row positions. Filtering and picking then work on the copy, and ComparableText
 * brings single cells to a common text form. The two indexes store positions in Rows, so they must
 * be renewed whenever rows are removed or moved.
 */
#include "service/refcheck/uRefBookRows.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>
#include <memory>

// An unknown column or a row out of range gives a null value instead of an error, so callers can
// ask for columns that a given book lacks.
cds::Value TRefBookRows::Value(int row, const QString& name) const
{
    const int c = Column(name);
    if (c < 0 || row < 0 || row >= int(Rows.size()))
        return {};
    return Rows[size_t(row)][size_t(c)];
}

QString TRefBookRows::Text(int row, const QString& name) const
{
    const cds::Value v = Value(row, name);
    if (v.isNull())
        return {};
    QString t = v.toString();
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

void TRefBookRows::ReadFrom(cds::ClientDataSet& set)
{
    Columns.clear();
    Rows.clear();
    ById.clear();
    FByCode.clear();
    FIndexed = false;
    std::vector<int> indexes;
    for (int i = 0; i < set.FieldCount(); ++i) {
        cds::Field* f = set.Fields(i);
        // Fields of other kinds are skipped, so a column's position can differ from its field's
        // number. If field 1 of three is not a data field, Columns gets two entries and indexes
        // holds 0 and 2.
        if (f->Kind() != cds::FieldKind::Data)
            continue;
        Columns << f->FieldName().toUpper();
        indexes.push_back(i);
    }
    const int idCol = Column(QStringLiteral("ID_"));
    set.First();
    while (!set.Eof()) {
        std::vector<cds::Value> row;
        row.reserve(indexes.size());
        for (int i : indexes)
            row.push_back(set.Fields(i)->AsValue());
        // Runs before the row is appended, so Rows.size() is the position the row is about to
        // take. With a repeated ID_ the last row wins.
        if (idCol >= 0)
            ById.insert(row[size_t(idCol)].toInt(), int(Rows.size()));
        Rows.push_back(std::move(row));
        set.Next();
    }
}

// Needed after Rows is replaced or filled by hand, since old positions would point at other rows.
// The ID_ map is rebuilt at once; the code index is only dropped, and FindCode makes it again on
// demand.
void TRefBookRows::Reindex()
{
    ById.clear();
    FByCode.clear();
    FIndexed = false;
    const int idCol = Column(QStringLiteral("ID_"));
    for (int i = 0; idCol >= 0 && i < int(Rows.size()); ++i)
        ById.insert(Rows[size_t(i)][size_t(idCol)].toInt(), i);
}

void TRefBookRows::KeepConnect(qint64 connectId)
{
    const int c = Column(QStringLiteral("CONNECT_"));
    if (connectId == -1 || c < 0)
        return;
    std::vector<std::vector<cds::Value>> kept;
    for (auto& row : Rows)
        if (row[size_t(c)].toInt() == connectId)
            kept.push_back(std::move(row));
    Rows = std::move(kept);
    Reindex();
}

TRefBookRows TRefBookRows::Subset(const QString& column, qint64 value) const
{
    TRefBookRows out;
    out.Columns = Columns;
    const int c = Column(column);
    // An unknown column gives a book with the same columns and no rows, not a full copy.
    if (c < 0)
        return out;
    for (const auto& row : Rows)
        if (row[size_t(c)].toInt() == value)
            out.Rows.push_back(row);
    out.Reindex();
    return out;
}

// Positions within a group ascend, and they hold only until Rows changes. Pick uses such positions
// without a range check.
QHash<qint64, std::vector<int>> TRefBookRows::GroupBy(const QString& column) const
{
    QHash<qint64, std::vector<int>> groups;
    const int c = Column(column);
    for (int i = 0; c >= 0 && i < int(Rows.size()); ++i)
        groups[Rows[size_t(i)][size_t(c)].toInt()].push_back(i);
    return groups;
}

TRefBookRows TRefBookRows::Pick(const std::vector<int>& rows) const
{
    TRefBookRows out;
    out.Columns = Columns;
    for (int i : rows)
        out.Rows.push_back(Rows[size_t(i)]);
    out.Reindex();
    return out;
}

int TRefBookRows::FindCode(const QString& code, qint64 owner) const
{
    if (!FIndexed) {
        FByCode.clear();
        // Filled from the last row to the first because of the order in which values() returns
        // duplicates. If rows 2 and 5 share a code, 5 is inserted before 2 and the lookup tries 2
        // first. The keys are trimmed on the right, so the code sought must be too.
        for (int i = int(Rows.size()) - 1; i >= 0; --i)
            FByCode.insert(Text(i, QStringLiteral("CODE_")), i);
        FIndexed = true;
    }
    const QList<int> rows = FByCode.values(code);
    // values() gives the last inserted first: the first row of the code comes first.
    for (int i : rows)
        if (owner < 0 || Value(i, QStringLiteral("OWNER_")).toInt() == owner)
            return i;
    return -1;
}

namespace RefBookRows {

// Remembers the former state instead of assuming it was on, so nested objects work: an inner one
// saves and restores "off", and the outer one brings back the original setting.
TChartCopyOff::TChartCopyOff()
{
    if (TAppConsole* console = AppConsole()) {
        FWas = console->ChartSnapshotOn();
        console->SetChartSnapshotOn(false);
    }
}

TChartCopyOff::~TChartCopyOff()
{
    if (TAppConsole* console = AppConsole())
        console->SetChartSnapshotOn(FWas);
}

bool IsEnumerationKey(const QString& tableKey)
{
    return tableKey.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ."));
}

// The dictionary is consulted only for a book with a table of its own. Without a data context, or
// when the table is not in the dictionary, the catalogue code serves as the fallback.
QString TemplateFileCode(const QString& tableKey, const QString& catalogueCode, const QString& sharedTableKey)
{
    if (!sharedTableKey.trimmed().isEmpty() || IsEnumerationKey(tableKey))
        return catalogueCode;
    TDnDataContext* ctx = DnDataContext();
    const TDictTableRow* row = ctx ? ctx->Dictionary().FindTable(tableKey) : nullptr;
    return row ? row->CODE_ : catalogueCode;
}

bool ReadTemplateFile(const QString& fileName, TRefBookRows& rows, QString* error)
{
    if (!QFileInfo::exists(fileName)) {
        if (error)
            *error = QStringLiteral("Не существует файла ") + fileName;
        return false;
    }
    try {
        cds::ClientDataSet set;
        set.LoadFromFile(fileName);
        rows.ReadFrom(set);
        set.SetFileName(QString());   // read only: closing writes nothing back
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("Файл ") + fileName + QStringLiteral(" не читается: ") + QString::fromUtf8(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("Файл ") + fileName + QStringLiteral(" не читается");
    }
    // Reading may have failed halfway, so the partial rows are dropped. A missing file returns
    // earlier and leaves the caller's rows as they were.
    rows = TRefBookRows();
    return false;
}

bool ReadDatabaseTable(const QString& tableKey, int connectId, TRefBookRows& rows)
{
    // Created without an owner, so the unique_ptr is what deletes it on each return. When the set
    // is not ready or does not open, rows is left untouched.
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, tableKey, connectId));
    if (!set->IsReady || !set->Open())
        return false;
    rows.ReadFrom(*set->ctClientDataSet1);
    return true;
}

QString ComparableText(const cds::Value& value, const QString& type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("N") || t == QLatin1String("F") || t == QLatin1String("I")) {
        // Null and blank text both count as 0. Text that does not parse as a number is returned
        // trimmed, so it can still be compared as text.
        bool ok = true;
        double d = 0;
        if (!value.isNull()) {
            if (value.isNumber())
                d = value.toDouble(&ok);
            else {
                const QString s = value.toString().trimmed();
                d = s.isEmpty() ? 0 : s.toDouble(&ok);
            }
        }
        if (!ok)
            return value.toString().trimmed();
        // Whole numbers are printed without exponent or fraction, so 5.0 and "5" both give "5".
        // The 1e15 limit keeps the cast within qint64. Other values get 15 significant digits,
        // which hides binary rounding: 0.1 + 0.2 gives "0.3".
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (t == QLatin1String("D")) {
        if (value.isNull())
            return {};
        const QDate d = value.toDate();
        // Dates up to the end of 1900 count as empty, the same as null: 1899-12-30 gives "", while
        // 1901-01-01 gives "1901-01-01".
        return d.isValid() && d.year() > 1900 ? d.toString(Qt::ISODate) : QString();
    }
    QString s = value.isNull() ? QString() : value.toString();
    // Leading spaces stay significant for text: " A " becomes " A".
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    if (t == QLatin1String("L")) {
        // Empty text, "0", "F" and "false" in either case mean the flag is off; whatever else is
        // stored counts as on.
        if (s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
        return QStringLiteral("1");
    }
    return s;
}

}  // namespace RefBookRows
