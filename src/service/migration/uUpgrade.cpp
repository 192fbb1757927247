/*
 * Holds the state one migration run shares: the chart mapping, the settings, the old tables and
 * the map from old record numbers to new ids. Old accounts and analytics are translated through
 * the current mapping row and that id map, so books have to be copied, and their ids kept, before
 * entries that refer to them are translated. New ids go into a memory cache and a pending data set
 * together, and are written along with the copied rows. The source format is to be set first,
 * since ordering and translation depend on it.
 */
#include "service/migration/uUpgrade.h"

#include "core/data/uWriteUnit.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTime>

#include <utility>

// This key also serves as the _KIND_ value that marks the settings rows belonging to the
// migration.
const QString TUpgrade::ChartMapKey = QStringLiteral("РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ПС");
const QString TUpgrade::OperationMapKey = QStringLiteral("РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ОП");
const QString TUpgrade::SettingsKey = QStringLiteral("РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ");
const QString TUpgrade::IdMapKey = QStringLiteral("ТАБЛИЦА.ПЕРЕХОД_ИДЕНТИФИКАТОРЫ");
const QString TUpgrade::IdColumnName = QStringLiteral("DNID");

namespace {

cds::Value Text(const QString& s)
{
    return cds::Value(s);
}


// Negative spans count as zero and fractions of a second are dropped. Hours do not wrap into days:
// 90061000 ms gives 25:01:01.
QString HhMmSs(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

int MigrationInt(TDnDataSet* set, const QString& key)
{
    return int(set->GetFieldValue(key).toInt());
}

QString MigrationText(TDnDataSet* set, const QString& key)
{
    return set->GetFieldValue(key).toString().trimmed();
}

// The order of the tests matters: a name containing both marks is classed by the first. A name
// with neither, an empty one included, gets the last value.
QString KindOfOldName(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper.contains(QStringLiteral("НЕ ПРИНИМ")))
        return QStringLiteral("НП");
    if (upper.contains(QStringLiteral("ЕНВД")))
        return QStringLiteral("ЕН");
    return QStringLiteral("ПН");
}

TUpgrade::TUpgrade(QObject* owner) : QObject(owner)
{
    ChartMap = new TDnDataSet(this, ChartMapKey, -1, true, false);
    if (ChartMap->IsReady)
        ChartMap->Open();
    Settings = new TDnDataSet(this, SettingsKey);
    if (Settings->IsReady) {
        Settings->AddCondition(Settings->TextTerm(QStringLiteral("KIND_"), ChartMapKey), true);
        Settings->Open();
        Settings->SetIndexFields(QStringLiteral("_PARAM_;STRVALUE_"));
    }
    // This set only takes new rows, hence the condition on id 0. Stored rows are read by CopiedIds
    // through a set of its own.
    IdMap = new TDnDataSet(this, IdMapKey);
    if (IdMap->IsReady) {
        IdMap->AddCondition(IdMap->IdTerm(QStringLiteral("ID_"), 0), true);
        IdMap->Open();
    }
}

TUpgrade::~TUpgrade() = default;

// OperationMap is not tested, because it exists only for the Windows format.
bool TUpgrade::IsReady() const
{
    return ChartMap && ChartMap->IsReady && Settings && Settings->IsReady && IdMap && IdMap->IsReady;
}

// ---- settings ----------------------------------------------------------------------------

QPair<int, QString> TUpgrade::ReadSetting(const QString& name)
{
    // A missing setting and a table that is not ready both give 0 and an empty text, so a caller
    // cannot tell them from a stored zero.
    if (!Settings || !Settings->IsReady)
        return {0, QString()};
    if (!Settings->LocateRecord(QStringLiteral("_PARAM_"), Text(name), true, cds::LocateCaseInsensitive, true))
        return {0, QString()};
    return {MigrationInt(Settings, QStringLiteral("_INTVALUE_")), Settings->GetFieldValue(QStringLiteral("_STRVALUE_")).toString()};
}

bool TUpgrade::WriteSetting(const QString& name, int intValue, const QString& text, int objectId)
{
    if (!Settings || !Settings->IsReady)
        return false;
    // The filter is removed first: a row hidden by it would not be found, and a second row with
    // the same name would be inserted.
    Settings->SetFilter(QString());
    const bool found = Settings->LocateRecord(QStringLiteral("_PARAM_"), Text(name), true, cds::LocateCaseInsensitive, true);
    // An existing row is edited and a missing one inserted; if either cannot start, nothing is
    // written.
    if (found ? !Settings->Edit() : !Settings->Insert())
        return false;
    if (!found)
        Settings->SetFieldValue(QStringLiteral("_PARAM_"), Text(name), true);
    Settings->SetFieldValue(QStringLiteral("_KIND_"), Text(ChartMapKey), true);
    Settings->SetFieldValue(QStringLiteral("_INTVALUE_"), cds::Value(intValue), true);
    Settings->SetFieldValue(QStringLiteral("_STRVALUE_"), Text(text), true);
    Settings->SetFieldValue(QStringLiteral("_IDOBJ_"), cds::Value(objectId), true);
    return Settings->Post() && Settings->ApplyUpdates(false);
}

// ---- run values --------------------------------------------------------------------------

void TUpgrade::SetSourceFormat(bool dos)
{
    IsDos = dos;
    // The map is built anew on each call, so a pointer to the former OperationMap must not be
    // kept. It has to be set to null here because the DOS branch returns at once.
    delete OperationMap;
    OperationMap = nullptr;
    if (dos)
        return;
    OperationMap = new TDnDataSet(this, OperationMapKey, -1, true, false);
    if (OperationMap->IsReady && OperationMap->Open()) {
        OperationMap->SetIndexFields(QStringLiteral("_IDCODEOLD_"));
        OperationMap->First();
    }
}

// True only when the folder changed. The comparison is literal, so another spelling of the same
// folder counts as a change.
bool TUpgrade::SetOldDataFolder(const QString& folder)
{
    if (folder == OldFolder)
        return false;
    OldFolder = folder;
    return true;
}

void TUpgrade::OrderChartMap()
{
    // The order follows IsDos, so SetSourceFormat has to come before this call.
    if (ChartMap && ChartMap->IsReady)
        ChartMap->SetIndexFields(IsDos ? QStringLiteral("_OLDACC_;OLDACCSS_") : QStringLiteral("_CODEOLD_"));
}

void TUpgrade::LookUpTypicalOperation()
{
    // All four values are cleared first, so nothing remains from an earlier lookup. If the
    // document kind is found but no operation fits, DocumentKind and Journal are set while
    // Operation and OperationAccount stay 0.
    DocumentKind = Journal = Operation = OperationAccount = 0;
    TAppConsole* console = AppConsole();
    TDnDataSet* kinds = console ? console->DataSetByName(QStringLiteral("DocDataSet")) : nullptr;
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), Text(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ")), true))
        return;
    DocumentKind = MigrationInt(kinds, QStringLiteral("_ID_"));
    Journal = MigrationInt(kinds, QStringLiteral("_IDJURDOC_"));
    TDnDataSet operations(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (!operations.IsReady)
        return;
    operations.AddCondition(operations.IdTerm(QStringLiteral("OWNER_"), DocumentKind), true);
    if (!operations.Open())
        return;
    operations.First();
    // The first row that is an element and has the word in its description wins; later matches are
    // not looked at.
    while (operations.Fetch()) {
        if (MigrationText(&operations, QStringLiteral("_ELEMENT_")) == QLatin1String("1")
            && MigrationText(&operations, QStringLiteral("_DESCR_")).toUpper().contains(QStringLiteral("ТИПОВАЯ"))) {
            Operation = MigrationInt(&operations, QStringLiteral("_ID_"));
            OperationAccount = MigrationInt(&operations, QStringLiteral("_IDACCFKS_"));
            return;
        }
    }
}

// Parses day, month and year separated by dots or slashes. An incomplete mask, a part that is not
// a number or an impossible day gives an invalid date, which callers test with isValid.
QDate TUpgrade::MaskDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[./]")));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].trimmed().toInt(&okD);
    const int m = parts[1].trimmed().toInt(&okM);
    int y = parts[2].trimmed().toInt(&okY);
    if (!okD || !okM || !okY)
        return {};
    // Years of one or two digits are split at 50: 49 becomes 2049 and 50 becomes 1950. Longer
    // years are taken as typed.
    if (parts[2].trimmed().length() <= 2)
        y += y < 50 ? 2000 : 1900;
    return QDate(y, m, d);
}

QDate TUpgrade::BalancePeriodOf(const QDate& beginDate)
{
    if (!beginDate.isValid())
        return {};
    // One day is added so that a start on the last day of a year belongs to the next one:
    // 31.12.2023 gives 01.01.2024, while 30.12.2023 gives 01.01.2023.
    return QDate(beginDate.addDays(1).year(), 1, 1);
}

// ---- old tables and their ids ------------------------------------------------------------

int TUpgrade::FillSpecialCoefficients(const QString& folder)
{
    // Returns the number of assets filled, or -1 with the reason in LastError.
    LastError.clear();
    // A local set of tables is used because the folder is a parameter and may differ from
    // OldFolder.
    TOldTables tables;
    TOldTable* current = tables.Open(folder, QStringLiteral("DBMN0010.DBF"), &LastError);
    TOldTable* archive = tables.Open(folder, QStringLiteral("DBAR0010.DBF"), &LastError);
    // One of the two tables is enough; only the lack of both is an error.
    if (!current && !archive) {
        if (LastError.isEmpty())
            LastError = QStringLiteral("Не найдены таблицы основных средств DBMN0010.DBF и DBAR0010.DBF в папке ") + folder;
        return -1;
    }
    TDnDataSet assets(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
    if (!assets.IsReady || !assets.Open()) {
        LastError = QStringLiteral("Не удалось открыть справочник основных средств.");
        return -1;
    }
    // The loop changes _SPECKF_ only, so an edit cannot move a row within this order while it is
    // being walked.
    assets.SetIndexFields(QStringLiteral("_ID_"));
    StartProgress(assets.RecordCount(), QStringLiteral("Выполнено - "));
    int filled = 0, pending = 0;
    bool ok = true;
    assets.First();
    while (ok && assets.Fetch()) {
        StepProgress();
        const QString code = MigrationText(&assets, QStringLiteral("_CODEDOP_"));
        TOldTable* found = nullptr;
        // The current table is tried before the archive, and the first match is kept. An asset
        // without a code is never searched for, so it cannot match a blank inventory number.
        for (TOldTable* t : {current, archive})
            if (!found && t && !code.isEmpty() && t->LocateAll({QStringLiteral("INVNOM")}, {code}))
                found = t;
        if (!found)
            continue;
        assets.Edit();
        assets.SetFieldValue(QStringLiteral("_SPECKF_"), cds::Value(OldFieldValue(*found, QStringLiteral("KOEFUSK")).toDouble()));
        assets.Post();
        ++filled;
        // Changes are sent in portions: the counter passes 70 at the 71st edited row, which
        // triggers a write and a fresh count. A failed write ends the loop through ok.
        if (++pending > 70) {
            ok = assets.ApplyUpdates(false);
            pending = 0;
        }
    }
    // Sends the last, incomplete portion, unless an earlier one failed.
    ok = ok && (!assets.HasChanges() || assets.ApplyUpdates(false));
    EndProgress();
    if (!ok) {
        LastError = QStringLiteral("Не удалось записать коэффициенты основных средств.");
        return -1;
    }
    return filled;
}

// The table stays in the keeping of OldTables, so callers do not delete it. They do have to test
// for null; the reason is then in LastError.
TOldTable* TUpgrade::OpenOldTable(const QString& file)
{
    LastError.clear();
    return OldTables.Open(OldFolder, file, &LastError);
}

// Maps old record numbers to the new id and its book key. The rows of a file are read from the
// database once and then served from FIds; file names are compared in upper case, as KeepId writes
// them.
QHash<uint32_t, QPair<int, QString>> TUpgrade::CopiedIds(const QString& file)
{
    const QString key = file.toUpper();
    auto it = FIds.find(key);
    if (it != FIds.end())
        return it.value();
    QHash<uint32_t, QPair<int, QString>> ids;
    TDnDataSet set(nullptr, IdMapKey);
    if (set.IsReady) {
        set.AddCondition(set.TextTerm(QStringLiteral("OLDFILE_"), key), true);
        if (set.Open()) {
            set.First();
            while (set.Fetch())
                ids.insert(uint32_t(set.GetFieldValue(QStringLiteral("_OLDREC_")).toInt()),
                           {MigrationInt(&set, QStringLiteral("_NEWID_")), MigrationText(&set, QStringLiteral("_TABLEKEY_"))});
        }
    }
    // An empty result is cached too, so a file with no copied rows is not queried again. New ids
    // therefore have to reach the cache through KeepId.
    FIds.insert(key, ids);
    return ids;
}

// An unknown record gives 0, the value translation takes as not copied.
int TUpgrade::CopiedId(const QString& file, uint32_t recNo)
{
    return CopiedIds(file).value(recNo).first;
}

void TUpgrade::KeepId(const QString& file, uint32_t recNo, int newId, const QString& bookKey)
{
    const QString key = file.toUpper();
    // The stored ids must be loaded first. Otherwise the next line would create an entry holding
    // only the new id, and CopiedIds would take it for the complete list.
    CopiedIds(key);
    FIds[key].insert(recNo, {newId, bookKey});
    // The cache already knows the id at this point, even if no row can be inserted. The row itself
    // stays pending until WriteIds or CommitWithIds sends it.
    if (!IdMap || !IdMap->Insert())
        return;
    IdMap->SetFieldValue(QStringLiteral("_OLDFILE_"), Text(key), true);
    // The record number is unsigned, so it is widened to 64 bits to keep large values positive.
    IdMap->SetFieldValue(QStringLiteral("_OLDREC_"), cds::Value(qint64(recNo)), true);
    IdMap->SetFieldValue(QStringLiteral("_NEWID_"), cds::Value(newId), true);
    IdMap->SetFieldValue(QStringLiteral("_TABLEKEY_"), Text(bookKey), true);
    IdMap->Post();
}

// Having nothing to write counts as success.
bool TUpgrade::WriteIds()
{
    return !IdMap || !IdMap->HasChanges() || IdMap->ApplyUpdates(false);
}

// Writes the copied rows and their id rows as one unit, so that an id is not stored for a row that
// failed to be written. Null entries and sets without changes are skipped.
bool TUpgrade::CommitWithIds(const QList<TDnDataSet*>& sets, const std::function<void()>& afterSets)
{
    TWriteUnit unit;
    bool ok = !unit.Failed();
    // The batch flag is touched only when this call owns the write unit. Its former value is kept
    // and put back before the unit is finished.
    auto* console = unit.Own() ? dynamic_cast<TAppConsoleCustom*>(DnDataContext()) : nullptr;
    const bool batch = console && std::exchange(console->BatchTransaction, true);
    // After the first failure the remaining sets are not applied, since ok is tested first.
    for (TDnDataSet* set : sets)
        ok = ok && (!set || !set->HasChanges() || set->ApplyUpdates(false));
    // Runs after the sets and before WriteIds, so ids that the callback keeps are still written in
    // the same unit.
    if (ok && afterSets)
        afterSets();
    ok = ok && WriteIds();
    if (console)
        console->BatchTransaction = batch;
    ok = unit.Finish(ok);
    // The pending id rows and the cached ids may point to rows that were not committed, so both
    // are dropped. Unsent changes in the sets themselves are left to the caller.
    if (!ok) {
        if (IdMap)
            IdMap->CancelUpdates();
        ForgetCachedIds();
    }
    return ok;
}

// Tells whether the row with this id exists. A row marked as deleted counts only when markedLives
// is true; in a table without a DEL_ column existence alone decides.
bool TUpgrade::RowLives(const QString& tableKey, int id, bool markedLives)
{
    if (id == 0)
        return false;
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
    if (!set.Open() || set.RecordCount() == 0)
        return false;
    return markedLives || !set.ctClientDataSet1->FindField(QStringLiteral("DEL_"))
           || MigrationText(&set, QStringLiteral("_DEL_")) != QLatin1String("1");
}

bool TUpgrade::ForgetIdsOfBook(const QString& bookKey)
{
    TDnDataSet set(nullptr, IdMapKey);
    if (!set.IsReady)
        return false;
    set.AddCondition(set.TextTerm(QStringLiteral("TABLEKEY_"), bookKey), true);
    if (!set.Open())
        return false;
    set.First();
    // The loop has no step of its own: it relies on MarkDeleted taking the current row out of the
    // set, and ends when none is left.
    while (set.RecordCount() > 0)
        if (!set.MarkDeleted(QStringLiteral("1"), true))
            return false;
    // The cache is cleared of the same book in every loaded file, or CopiedId would go on
    // returning the forgotten ids. The erase call returns the following row, so the inner loop
    // advances only when nothing was erased.
    for (auto it = FIds.begin(); it != FIds.end(); ++it)
        for (auto row = it->begin(); row != it->end();)
            row = row->second == bookKey ? it->erase(row) : std::next(row);
    return !set.HasChanges() || set.ApplyUpdates(false);
}

// ---- the catalogue -----------------------------------------------------------------------

QString TUpgrade::BookKeyOfKind(int kindId)
{
    // Kind 0, an unknown kind and a catalogue that cannot be opened all give an empty key.
    if (kindId == 0)
        return {};
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (!catalogue.IsReady)
        return {};
    catalogue.AddCondition(catalogue.IdTerm(QStringLiteral("ID_"), kindId), true);
    if (!catalogue.Open() || catalogue.RecordCount() == 0)
        return {};
    return MigrationText(&catalogue, QStringLiteral("_KIND_"));
}

int TUpgrade::DictionaryTableId(const QString& tableKey)
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx || tableKey.isEmpty())
        return 0;
    // Keys are compared without regard to case, and 0 means not found.
    for (const TDictTableRow& row : ctx->Dictionary().Tables())
        if (row.KIND_.compare(tableKey, Qt::CaseInsensitive) == 0)
            return row.ID_;
    return 0;
}

// The reverse of DictionaryTableId; the key comes back as the dictionary spells it.
QString TUpgrade::DictionaryTableKey(int tableId)
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx || tableId == 0)
        return {};
    for (const TDictTableRow& row : ctx->Dictionary().Tables())
        if (row.ID_ == tableId)
            return row.KIND_;
    return {};
}

// ---- translation -------------------------------------------------------------------------

bool TUpgrade::TranslateOldAccount(const QVariantList& oldKey, TNewAccountKey& key)
{
    // The key is zeroed first, so positions that are not translated read as 0, also when the
    // result is false.
    key.fill(0);
    if (!ChartMap || !ChartMap->IsReady || oldKey.isEmpty())
        return false;
    cds::ClientDataSet* set = ChartMap->ctClientDataSet1;
    bool found = false;
    // In the DOS format the old key holds account, subaccount and then the analytics codes. In the
    // Windows format it holds the account id followed directly by the analytics ids.
    const QString account = OldValueText(oldKey.value(0)).trimmed();
    const QString sub = OldValueText(oldKey.value(1)).trimmed();
    // The search stops on the matching row and leaves it current on purpose: TranslatePosition
    // reads its columns from that row.
    ChartMap->First();
    while (ChartMap->Fetch()) {
        if (IsDos) {
            found = MigrationText(ChartMap, QStringLiteral("_OLDACC_")) == account
                    && MigrationText(ChartMap, QStringLiteral("_OLDACCSS_")) == sub;
        } else {
            found = MigrationInt(ChartMap, QStringLiteral("_IDACCOLD_")) == oldKey.value(0).toInt();
        }
        if (found)
            break;
    }
    Q_UNUSED(set);
    if (!found)
        return false;
    key[0] = MigrationInt(ChartMap, QStringLiteral("_IDACC_"));
    // A key of a single element asks for the account alone, without analytics.
    if (oldKey.size() > 1)
        for (int i = 1; i <= AnalyticsPositions; ++i) {
            int id = 0;
            if (TranslatePosition(i, oldKey, key[0], id))
                key[size_t(i)] = id;
        }
    return true;
}

// Fills id for analytics position i of the current mapping row. False means the position has no
// analytics or no valid source, so the caller leaves 0. True with id 0 means a value was expected
// but not found, which is reported.
bool TUpgrade::TranslatePosition(int i, const QVariantList& oldKey, int account, int& id)
{
    const QString n = QString::number(i);
    const int kind = MigrationInt(ChartMap, QStringLiteral("_IDSC") + n + QLatin1Char('_'));
    if (kind == 0)
        return false;
    // A fixed id in the mapping wins. The value -1 asks for the default of the account, and 0
    // means the value comes from the old key; a default that cannot be determined also falls
    // through to the old key.
    id = MigrationInt(ChartMap, QStringLiteral("_IDANL") + n + QLatin1Char('_'));
    if (id == -1)
        id = DefaultAnalyticsValue(account, i, kind);
    if (id != 0)
        return true;
    // Names the old analytics position, 1 to 3, that feeds the new one. The range check also
    // guards the index into the file list below.
    const int p = MigrationInt(ChartMap, QStringLiteral("_POSITION") + n + QLatin1Char('_'));
    if (p < 1 || p > 3)
        return false;
    // The mapping row stays current while old tables are read.
    const QString ps = QString::number(p);
    if (IsDos) {
        static const char* files[] = {"DBBS0020.DBF", "DBBS0040.DBF", "DBBS0050.DBF"};
        TOldTable* table = OpenOldTable(QString::fromLatin1(files[p - 1]));
        if (!table)
            return false;
        const QString connect = MigrationText(ChartMap, QStringLiteral("_OLDSC") + ps + QLatin1Char('_'));
        // The first two elements are account and subaccount, so old position p lies at p + 1:
        // position 2 is read from element 3.
        if (table->LocateAll({QStringLiteral("CONNECT"), QStringLiteral("CODE")},
                             {connect, OldValueText(oldKey.value(p + 1))}))
            id = CopiedId(table->Name, table->RecNo());
    } else {
        const int oldKind = MigrationInt(ChartMap, QStringLiteral("_IDSC") + ps + QStringLiteral("OLD_"));
        const int newKind = MigrationInt(ChartMap, QStringLiteral("_IDSC") + ps + QLatin1Char('_'));
        if (oldKind == newKind) {
            id = oldKey.value(i).toInt();   // the old analytics id i, unchanged
        } else {
            QString code;
            TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
            if (catalogue.IsReady) {
                catalogue.AddCondition(catalogue.IdTerm(QStringLiteral("ID_"), oldKind), true);
                if (catalogue.Open() && catalogue.RecordCount() > 0)
                    code = MigrationText(&catalogue, QStringLiteral("_CODE_"));
            }
            // A kind without a code in the new catalogue is looked up in the old one, SET0001.DBF.
            // There, any code containing ENUM leads to the common table SET0004.
            if (code.isEmpty())
                if (TOldTable* old = OpenOldTable(QStringLiteral("SET0001.DBF")))
                    if (old->LocateAll({QStringLiteral("ID_")}, {QString::number(oldKind)})) {
                        code = OldFieldValue(*old, QStringLiteral("CODE_")).toString().trimmed();
                        if (code.toUpper().contains(QStringLiteral("ENUM")))
                            code = QStringLiteral("SET0004");
                    }
            // Without a code no table is opened; id stays 0 and the message below is given.
            TOldTable* book = code.isEmpty() ? nullptr : OpenOldTable(code + QStringLiteral(".dbf"));
            if (book && book->LocateAll({QStringLiteral("ID_")}, {OldValueText(oldKey.value(i))}))
                id = CopiedId(book->Name, book->RecNo());
        }
    }
    // An empty analytics value is only reported, with the code of the new account, and does not
    // stop the translation.
    if (id == 0) {
        QString code;
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        if (chart.IsReady) {
            chart.AddCondition(chart.IdTerm(QStringLiteral("ID_"), account), true);
            if (chart.Open() && chart.RecordCount() > 0)
                code = MigrationText(&chart, QStringLiteral("_CODE_"));
        }
        MonitorMessage(QStringLiteral("Не заполнена аналитика ") + n + QStringLiteral(" счета ") + code);
    }
    return true;
}

// Tries three sources in turn: the stored default of the account, a row of the book whose code is
// all zeros, and a new row inserted for the purpose. A value from the last two is stored, so later
// calls end at the first. Returns 0 when none works.
int TUpgrade::DefaultAnalyticsValue(int account, int position, int kind)
{
    if (account == 0)
        return 0;
    // The defaults are opened on first need and then kept for the life of this object.
    if (!FDefaults) {
        FDefaults = new TDnDataSet(this, QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"));
        if (FDefaults->IsReady) {
            FDefaults->Open();
            FDefaults->SetIndexFields(QStringLiteral("_IDACC_"));
        }
    }
    const QString column = QStringLiteral("_IDANL") + QString::number(position) + QLatin1Char('_');
    int value = 0;
    if (FDefaults->IsReady && FDefaults->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(account), true))
        value = MigrationInt(FDefaults, column);
    if (value != 0)
        return value;
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (!catalogue.IsReady)
        return 0;
    catalogue.AddCondition(catalogue.IdTerm(QStringLiteral("ID_"), kind), true);
    if (!catalogue.Open() || catalogue.RecordCount() == 0)
        return 0;
    const QString bookKey = MigrationText(&catalogue, QStringLiteral("_KIND_"));
    const int codeLength = MigrationInt(&catalogue, QStringLiteral("_LENCODE_"));
    // The book is owned here, and rows points into it, so neither may be used after the function
    // returns.
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(nullptr, bookKey));
    if (!book || !book->IsReady() || !book->MainDataSet || !book->MainDataSet->Open())
        return 0;
    TDnDataSet* rows = book->MainDataSet;
    if (rows->RecordCount() > 0) {
        // Shorter codes are tried first: a code length of 3 looks for 0, then 00, then 000. The
        // whole book is walked for each length.
        for (int k = 1; k <= codeLength; ++k) {
            const QString zeros(k, QLatin1Char('0'));
            rows->First();
            while (rows->Fetch())
                if (MigrationText(rows, QStringLiteral("_CODE_")) == zeros) {
                    value = MigrationInt(rows, QStringLiteral("_ID_"));
                    StoreDefaultAnalytics(account, position, value);
                    return value;
                }
        }
    }
    // The new code has as many zeros as the first row's code has characters, so a first code 0015
    // gives 0000. An empty book gets 00.
    QString code = QStringLiteral("00");
    if (rows->RecordCount() > 0) {
        rows->First();
        code = QString(MigrationText(rows, QStringLiteral("_CODE_")).length(), QLatin1Char('0'));
    }
    if (!rows->Insert())
        return 0;
    rows->SetFieldValue(QStringLiteral("_CODE_"), Text(code), true);
    rows->SetFieldValue(QStringLiteral("_DESCR_"), Text(QStringLiteral("Не определено")), true);
    rows->SetFieldValue(QStringLiteral("_ELEMENT_"), Text(QStringLiteral("1")), true);
    if (!rows->Post() || !rows->ApplyUpdates(false))
        return 0;
    // The id is read only after the row has been written and found again by its code.
    rows->LocateRecord(QStringLiteral("_CODE_"), Text(code), true);
    value = MigrationInt(rows, QStringLiteral("_ID_"));
    StoreDefaultAnalytics(account, position, value);
    return value;
}

// Defaults are kept as one row per account with a column per position, so an existing row is
// edited and its other positions survive. Failure is not reported: the caller still has its value,
// and the search is simply repeated next time.
void TUpgrade::StoreDefaultAnalytics(int account, int position, int value)
{
    if (!FDefaults || !FDefaults->IsReady)
        return;
    const bool found = FDefaults->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(account), true);
    if (found ? !FDefaults->Edit() : !FDefaults->Insert())
        return;
    if (!found)
        FDefaults->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
    FDefaults->SetFieldValue(QStringLiteral("_IDANL") + QString::number(position) + QLatin1Char('_'), cds::Value(value), true);
    if (FDefaults->Post())
        FDefaults->ApplyUpdates(false);
}

// ---- progress and messages ---------------------------------------------------------------

void TUpgrade::StartProgress(int total, const QString& caption)
{
    ProgressTotal = total;
    ProgressCaption = caption;
    ProgressCount = 0;
    // Clearing the last text makes the first step show its percentage even if the previous run
    // ended on the same one.
    StatusText.clear();
    TimesText.clear();
    // A handler set by the window takes the place of the console rather than adding to it.
    if (OnStatus)
        OnStatus(QString());
    else if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QString());
    if (OnTimes)
        OnTimes(QString());
}

void TUpgrade::StepProgress(bool withTimes)
{
    // Also protects the division by the total below.
    if (ProgressTotal == 0)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    if (withTimes) {
        // The clock starts with the first step, not in StartProgress, so no times are shown until
        // the second.
        if (ProgressCount == 0) {
            ProgressStart = now;
        } else {
            const qint64 elapsed = ProgressStart.msecsTo(now);
            // The count still holds only finished steps here, which makes the estimate
            // proportional: 20 seconds for 50 of 200 steps give 80 seconds for the whole.
            const qint64 whole = qint64(double(elapsed) / ProgressCount * ProgressTotal);
            TimesText = HhMmSs(elapsed) + QStringLiteral(" / ") + HhMmSs(whole) + QStringLiteral(" (")
                        + QString::number(ProgressCount) + QStringLiteral(" / ") + QString::number(ProgressTotal)
                        + QLatin1Char(')');
            if (OnTimes)
                OnTimes(TimesText);
        }
    }
    ++ProgressCount;
    const QString text = ProgressCaption + QString::number(qint64(double(ProgressCount) / ProgressTotal * 100))
                         + QLatin1Char('%');
    // The display is refreshed only when the whole percentage changes, which keeps long loops
    // fast. Clicks and keys are held back during this event processing, so a handler cannot be
    // started by the user in the middle of a step.
    if (text != StatusText) {
        StatusText = text;
        if (OnStatus)
            OnStatus(text);
        else if (TAppConsole* console = AppConsole())
            console->ShowStatusText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TUpgrade::MonitorMessage(const QString& text)
{
    // The text is kept in Messages whether or not anything displays it.
    Messages << text;
    if (OnMessage)
        OnMessage(text);
    else if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(text);
}

QString TUpgrade::ElapsedText(const QDateTime& start, const QDateTime& now)
{
    return HhMmSs(start.msecsTo(now));
}

QString TUpgrade::RemainingText(const QDateTime& start, const QDateTime& now, int copied, int total)
{
    // Whole minutes are counted, so the first minute shows zero. With 300 of 900 rows copied in
    // 150 seconds, 2 minutes give 150 rows a minute and 00:04:00 remaining.
    const qint64 minutes = start.secsTo(now) / 60;
    if (minutes <= 0 || copied <= 0)
        return HhMmSs(0);
    const double perMinute = double(copied) / double(minutes);
    return HhMmSs(qint64(double(total - copied) / perMinute * 60000.0));
}

// Returns the one shared hook by reference, so it can be assigned as well as read. It is empty
// until assigned and must be tested before use, since calling an empty std::function throws.
std::function<bool(QString& error)>& TUpgrade::VerifiedCopyHook()
{
    static std::function<bool(QString&)> hook;
    return hook;
}
