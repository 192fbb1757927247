/*
 * Fills the tables that map old accounts and operations to current ones, and colours, copies and
 * clears their rows. TChartIndex keeps the current chart as a list sorted by code, and LoadChart
 * asks it for a match for each old account after telling DOS from Windows layout by the fields of
 * the file. LoadOperations has to come after LoadChart, because it relies on the source format and
 * on a filled chart map held in TUpgrade. Both loaders post row by row, write once with
 * ApplyUpdates at the end, and return a row count, or -1 when reading or writing fails.
 */
#include "service/migration/uChartMapping.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uUpgrade.h"

#include <QFileInfo>

#include <algorithm>

namespace {


void Put(TDnDataSet* set, const char* key, const cds::Value& value)
{
    set->SetFieldValue(QString::fromLatin1(key), value, true);
}

QString Txt(const TOldTable& t, const char* field)
{
    return OldValueText(OldFieldValue(t, QString::fromLatin1(field))).trimmed();
}

QString FolderOf(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    // The root of a drive or file system already ends with a slash, so one is added only where it
    // is missing.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Accepts a real boolean or the texts 1, T and Y in either case; anything else, an empty value
// included, counts as false.
bool Flag(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = OldValueText(v).trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("T") || t == QLatin1String("Y");
}

}  // namespace

// ---- the current chart -------------------------------------------------------------------

void TChartIndex::Load()
{
    // Emptied before the chart is opened, so when it can't be opened the index has no rows and
    // each lookup ends in 0 or null.
    Rows.clear();
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!chart.IsReady || !chart.Open())
        return;
    chart.First();
    while (chart.Fetch()) {
        TAccountRow row;
        row.Id = MigrationInt(&chart, QStringLiteral("_ID_"));
        row.Code = MigrationText(&chart, QStringLiteral("_CODE_"));
        // Only the exact text "0" marks a group; an empty value makes the row an element.
        row.Element = MigrationText(&chart, QStringLiteral("_ELEMENT_")) != QLatin1String("0");
        row.Parent = MigrationInt(&chart, QStringLiteral("_PARENT_"));
        row.Descr = MigrationText(&chart, QStringLiteral("_DESCR_"));
        for (int i = 0; i < 3; ++i)
            row.Sc[i] = MigrationInt(&chart, QStringLiteral("_IDSC%1_").arg(i + 1));
        Rows << row;
    }
    // The prefix search and the walk through groups both take the first hit, so this order decides
    // the result: "10", "10.1", "10.10", "10.2". Rows with equal codes keep the order in which
    // they were read.
    std::stable_sort(Rows.begin(), Rows.end(), [](const TAccountRow& a, const TAccountRow& b) { return a.Code < b.Code; });
}

// The pointer leads into Rows, so it must not be kept across another Load.
const TChartIndex::TAccountRow* TChartIndex::ById(int id) const
{
    for (const TAccountRow& row : Rows)
        if (row.Id == id)
            return &row;
    return nullptr;
}

const TChartIndex::TAccountRow* TChartIndex::FirstBeginningWith(const QString& code) const
{
    // Every code begins with an empty string, so without this check a blank old code would match
    // the first account of the chart.
    if (code.isEmpty())
        return nullptr;
    // A prefix is enough: "10.1" finds "10.1" if it exists, since the shorter code sorts first,
    // and otherwise a longer one such as "10.10".
    for (const TAccountRow& row : Rows)
        if (row.Code.startsWith(code, Qt::CaseInsensitive))
            return &row;
    return nullptr;
}

// Goes depth first from a group to the first account below it that is an element. Gives 0 for an
// unknown id and for a group with no element beneath it; a row that names itself as parent is not
// entered again.
int TChartIndex::FirstElement(int id) const
{
    const TAccountRow* row = ById(id);
    if (!row)
        return 0;
    if (row->Element)
        return id;
    // The group's children in the order of their codes, groups expanded in place.
    for (const TAccountRow& child : Rows)
        if (child.Parent == id && child.Id != id)
            if (const int element = FirstElement(child.Id))
                return element;
    return 0;
}

// Takes the matched row as it is, even when it is a group, whereas MatchDos goes down to an
// element.
int TChartIndex::MatchWindows(const QString& oldCode) const
{
    const TAccountRow* row = FirstBeginningWith(oldCode.trimmed());
    return row ? row->Id : 0;
}

// Tries account and subaccount joined by a dot, then the account alone. Old "10" with "3" looks
// for codes beginning with "10.3"; if there are none, the row whose code is exactly "10" is taken
// and its first element returned.
int TChartIndex::MatchDos(const QString& account, const QString& subaccount, bool flag) const
{
    // Old rows with the flag off get no match; LoadChart stores the same flag in _ISENTRIES_, and
    // ChartRowColour shows them gray.
    if (!flag)
        return 0;
    QString code = account.trimmed();
    if (!subaccount.trimmed().isEmpty())
        code += QLatin1Char('.') + subaccount.trimmed();
    // A prefix hit is final: if it is a group without elements the result is 0, and the search by
    // account alone is not tried.
    if (const TAccountRow* row = FirstBeginningWith(code))
        return row->Element ? row->Id : FirstElement(row->Id);
    for (const TAccountRow& row : Rows)
        if (row.Code.compare(account.trimmed(), Qt::CaseInsensitive) == 0)
            return FirstElement(row.Id);
    return 0;
}

// ---- loading -----------------------------------------------------------------------------

namespace ChartMapping {

// Adds one map row per visible old account to whatever the map already holds, and leaves the map
// on its first row. The source format and the old data folder set here are used by later steps.
int LoadChart(TUpgrade& upgrade, const QString& path, QString& error)
{
    TDnDataSet* map = upgrade.ChartMap;
    if (!map || !map->IsReady) {
        error = QStringLiteral("Таблица соответствия счетов недоступна.");
        return -1;
    }
    auto table = TOldTable::Read(path, &error);
    if (!table)
        return -1;
    upgrade.SetOldDataFolder(FolderOf(path));
    // Either DOS field is enough to choose the DOS layout, while a Windows chart must have both
    // ID_ and IDSC1_.
    const bool dos = table->HasField(QStringLiteral("BAL_SH")) || table->HasField(QStringLiteral("SUB_SH"));
    upgrade.SetSourceFormat(dos);
    if (!dos && !(table->HasField(QStringLiteral("ID_")) && table->HasField(QStringLiteral("IDSC1_")))) {
        error = QStringLiteral("Файл \"") + QFileInfo(path).fileName()
                + QStringLiteral("\" не является планом счетов ни в формате DOS (поля BAL_SH, SUB_SH), ни в формате "
                                 "Windows (поля ID_, IDSC1_).");
        return -1;
    }
    TChartIndex chart;
    chart.Load();
    upgrade.StartProgress(table->VisibleCount(), QStringLiteral("Выполнено - "));
    int count = 0;
    for (bool more = table->First(); more; more = table->Next()) {
        upgrade.StepProgress();
        if (!map->Insert())
            break;
        int match = 0;
        QString kind;
        if (dos) {
            const bool flag = Flag(OldFieldValue(*table, QStringLiteral("FLAG")));
            Put(map, "_OLDACC_", Txt(*table, "BAL_SH"));
            Put(map, "_OLDACCSS_", Txt(*table, "SUB_SH"));
            Put(map, "_OLDDESCR_", Txt(*table, "NAME"));
            Put(map, "_OLDSC1_", Txt(*table, "CONNECT"));
            Put(map, "_OLDSC2_", Txt(*table, "CONNECT2"));
            Put(map, "_OLDSC3_", Txt(*table, "CONNECT3"));
            Put(map, "_ISENTRIES_", flag ? QStringLiteral("1") : QStringLiteral("0"));
            // With "0" here ChartRowColour gives gray whatever the match, so a DOS row starts
            // gray, while a Windows row gets "1" and is coloured by its mapping.
            Put(map, "_ISTRANSL_", QStringLiteral("0"));
            match = chart.MatchDos(Txt(*table, "BAL_SH"), Txt(*table, "SUB_SH"), flag);
        } else {
            const QString descr = Txt(*table, "DESCR_");
            Put(map, "_IDACCOLD_", cds::Value(OldFieldValue(*table, QStringLiteral("ID_")).toInt()));
            Put(map, "_CODEOLD_", Txt(*table, "CODE_"));
            Put(map, "_DESCROLD_", descr);
            for (int i = 1; i <= 3; ++i)
                map->SetFieldValue(QStringLiteral("_IDSC%1OLD_").arg(i),
                                   cds::Value(OldFieldValue(*table, QStringLiteral("IDSC%1_").arg(i)).toInt()), true);
            Put(map, "_ISENTRIES_", Flag(OldFieldValue(*table, QStringLiteral("ELEMENT_"))) ? QStringLiteral("1")
                                                                                            : QStringLiteral("0"));
            Put(map, "_ISTRANSL_", QStringLiteral("1"));
            match = chart.MatchWindows(Txt(*table, "CODE_"));
            kind = KindOfOldName(descr);
        }
        // An account without a match keeps its old fields only; its empty _IDACC_ is what later
        // turns the row red.
        if (const TChartIndex::TAccountRow* row = match ? chart.ById(match) : nullptr) {
            Put(map, "_IDACC_", cds::Value(row->Id));
            Put(map, "_DESCR_", row->Descr);
            for (int i = 0; i < 3; ++i)
                map->SetFieldValue(QStringLiteral("_IDSC%1_").arg(i + 1), cds::Value(row->Sc[i]), true);
            Put(map, "_VIDUCH_", kind);
        }
        if (!map->Post())
            break;
        ++count;
    }
    const bool written = map->ApplyUpdates(false);
    upgrade.EndProgress();
    upgrade.OrderChartMap();
    if (!written) {
        error = QStringLiteral("Не удалось записать таблицу соответствия счетов.");
        return -1;
    }
    map->First();
    return count;
}

// Writes a row for each old operation, followed by rows for its suboperations. Returns 0, not an
// error, for a DOS source or while the chart map is empty.
int LoadOperations(TUpgrade& upgrade, const QString& path, QString& error)
{
    TDnDataSet* ops = upgrade.OperationMap;
    if (upgrade.IsDos || !ops || !ops->IsReady || !upgrade.ChartMap || upgrade.ChartMap->RecordCount() == 0)
        return 0;
    auto operations = TOldTable::Read(path, &error);
    if (!operations)
        return -1;
    // The folder of the operations is the old data folder; the old-table list stays as it was.
    upgrade.OldFolder = FolderOf(path);
    // Both side tables are optional, so their read errors are dropped: without SET0013.DBF no
    // suboperations are added, and without SET0002.DBF the account codes stay empty.
    QString ignored;
    std::unique_ptr<TOldTable> subs, chart;
    const QString subPath = OldFilePath(upgrade.OldFolder, QStringLiteral("SET0013.DBF"));
    const QString chartPath = OldFilePath(upgrade.OldFolder, QStringLiteral("SET0002.DBF"));
    if (!subPath.isEmpty())
        subs = TOldTable::Read(subPath, &ignored);
    if (!chartPath.isEmpty())
        chart = TOldTable::Read(chartPath, &ignored);
    // Turns an old account id into its code by moving the cursor of the old chart; an id that is
    // not found gives an empty text.
    auto codeOf = [&chart](const TOldTable& t, const char* field) {
        if (!chart)
            return QString();
        const QString id = OldValueText(OldFieldValue(t, QString::fromLatin1(field))).trimmed();
        if (!chart->LocateAll({QStringLiteral("ID_")}, {id}))
            return QString();
        return OldValueText(OldFieldValue(*chart, QStringLiteral("CODE_"))).trimmed();
    };
    upgrade.StartProgress(operations->VisibleCount(), QStringLiteral("Выполнено - "));
    int count = 0;
    for (bool more = operations->First(); more; more = operations->Next()) {
        upgrade.StepProgress();
        const int id = OldFieldValue(*operations, QStringLiteral("ID_")).toInt();
        const int owner = OldFieldValue(*operations, QStringLiteral("OWNER_")).toInt();
        const QString descr = Txt(*operations, "DESCR_");
        if (!ops->Insert())
            break;
        Put(ops, "_IDHOOLD_", cds::Value(id));
        Put(ops, "_DESCROLD_", descr);
        Put(ops, "_IDCODEOLD_", cds::Value(owner));
        Put(ops, "_VIDUCH_", KindOfOldName(descr));
        Put(ops, "_CODEOLDBS_", codeOf(*operations, "IDACCFBS_"));
        Put(ops, "_CODEOLDKS_", codeOf(*operations, "IDACCFKS_"));
        Put(ops, "_CODEOLDDS_", codeOf(*operations, "IDACCFDS_"));
        Put(ops, "_CODEOLDXS_", codeOf(*operations, "IDACCFXS_"));
        Put(ops, "_CODEOLDNS_", codeOf(*operations, "IDACCFNS_"));
        if (!ops->Post())
            break;
        ++count;
        if (!subs)
            continue;
        // The filter is set anew for each operation, so the inner loop meets only the
        // suboperations whose OWNER_ is this operation's id.
        subs->SetFilter(QStringLiteral("OWNER_"), QString::number(id));
        for (bool s = subs->First(); s; s = subs->Next()) {
            const QString subDescr = Txt(*subs, "DESCR_");
            if (!ops->Insert())
                break;
            Put(ops, "_IDHOOLD_", cds::Value(id));
            Put(ops, "_IDCODEOLD_", cds::Value(owner));
            Put(ops, "_DESCROLD_", subDescr);
            // A non-zero value here marks a suboperation row. OperationRowColour then also asks
            // for _IDPOPER_, which rows of operations themselves can do without.
            Put(ops, "_IDPOOLD_", cds::Value(OldFieldValue(*subs, QStringLiteral("ID_")).toInt()));
            Put(ops, "_VIDUCH_", KindOfOldName(subDescr));
            Put(ops, "_CODEOLDBS_", codeOf(*subs, "IDACCFBS_"));
            Put(ops, "_CODEOLDKS_", codeOf(*subs, "IDACCFKS_"));
            Put(ops, "_CODEOLDDS_", codeOf(*subs, "IDACCFDS_"));
            Put(ops, "_CODEOLDNS_", codeOf(*subs, "IDACCFNS_"));
            if (ops->Post())
                ++count;
        }
    }
    const bool written = ops->ApplyUpdates(false);
    upgrade.EndProgress();
    if (!written) {
        error = QStringLiteral("Не удалось записать таблицу соответствия операций.");
        return -1;
    }
    ops->First();
    return count;
}

bool Clear(TDnDataSet* table)
{
    if (!table || !table->IsReady)
        return false;
    // The set holds the user's rows only (a work table is read per user); they go one by one
    // through the data layer, the other users' rows stay.
    table->SetFilter(QString());
    // No step to the next row is made: the loop relies on a row marked deleted leaving the record
    // count, and stops at the first refusal.
    table->First();
    while (table->RecordCount() > 0)
        if (!table->MarkDeleted(QStringLiteral("1"), true))
            return false;
    // A table that was already empty has nothing to write and counts as cleared.
    return !table->HasChanges() || table->ApplyUpdates(false);
}

// The tests run from the strongest to the weakest reason, so a gray row is never checked for a
// missing account, nor a red one for its analytics.
TRowColour ChartRowColour(TDnDataSet* chart, bool dos)
{
    if (!chart || chart->RecordCount() == 0)
        return TRowColour::None;
    if (MigrationText(chart, QStringLiteral("_ISENTRIES_")) == QLatin1String("0")
        || MigrationText(chart, QStringLiteral("_ISTRANSL_")) == QLatin1String("0"))
        return TRowColour::Gray;
    if (MigrationInt(chart, QStringLiteral("_IDACC_")) == 0)
        return TRowColour::Red;
    for (int n = 1; n <= 3; ++n) {
        const int sc = MigrationInt(chart, QStringLiteral("_IDSC%1_").arg(n));
        bool needs;
        // DOS keeps the old analytic as text that can't be compared with an id, so a choice is
        // needed when exactly one side has one: old text with new 0, or no text with new 7.
        if (dos)
            needs = !MigrationText(chart, QStringLiteral("_OLDSC%1_").arg(n)).isEmpty() != (sc != 0);
        else
            needs = MigrationInt(chart, QStringLiteral("_IDSC%1OLD_").arg(n)) != sc && sc != 0;
        // Either _IDANL or _POSITION of the same number settles the difference; one unsettled
        // analytic of the three is enough for yellow.
        if (needs && MigrationInt(chart, QStringLiteral("_IDANL%1_").arg(n)) == 0
            && MigrationInt(chart, QStringLiteral("_POSITION%1_").arg(n)) == 0)
            return TRowColour::Yellow;
    }
    return TRowColour::Green;
}

TRowColour OperationRowColour(TDnDataSet* operations)
{
    if (!operations || operations->RecordCount() == 0)
        return TRowColour::None;
    // With _IDHOPER_ 4 and _IDPOPER_ 0 the row is mapped if _IDPOOLD_ is 0, but not if it is 9.
    const bool mapped = MigrationInt(operations, QStringLiteral("_IDHOPER_")) != 0
                        && (MigrationInt(operations, QStringLiteral("_IDPOPER_")) != 0
                            || MigrationInt(operations, QStringLiteral("_IDPOOLD_")) == 0);
    const QString copy = MigrationText(operations, QStringLiteral("_ISCOPYHOP_"));
    // A copy mark other than empty or "0" makes the row green even with no operation chosen.
    return mapped || (!copy.isEmpty() && copy != QLatin1String("0")) ? TRowColour::Green : TRowColour::Red;
}

QColor ColourOf(TRowColour colour)
{
    switch (colour) {
    case TRowColour::Gray:
        return QColor(128, 128, 128);
    case TRowColour::Red:
        return QColor(255, 0, 0);
    case TRowColour::Yellow:
        return QColor(255, 255, 0);
    case TRowColour::Green:
        return QColor(0, 128, 0);
    default:
        // TRowColour::None ends here as an invalid QColor, which callers can tell by isValid().
        return {};
    }
}

bool CopyRow(TDnDataSet* table)
{
    if (!table || table->RecordCount() == 0)
        return false;
    cds::ClientDataSet* set = table->ctClientDataSet1;
    // The values are gathered before Insert, because after it the current row is the new one.
    QList<QPair<QString, cds::Value>> values;
    for (int i = 0; i < set->FieldCount(); ++i) {
        cds::Field* f = set->Fields(i);
        // ID_ is left out so that the copy doesn't take over the identity of its source, and
        // fields not of the Data kind are passed over.
        if (f->Kind() == cds::FieldKind::Data && f->FieldName() != QLatin1String("ID_"))
            values.append({QLatin1Char('_') + f->FieldName(), f->AsValue()});
    }
    if (!table->Insert())
        return false;
    for (const auto& [key, value] : values)
        table->SetFieldValue(key, value, true);
    // Unlike the loaders, a copy is written at once; true means it was both posted and applied.
    return table->Post() && table->ApplyUpdates(false);
}

}  // namespace ChartMapping
