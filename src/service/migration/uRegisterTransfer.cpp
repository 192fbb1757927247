/*
 * Carries rows of the old register tables into the books of the new database, in batches and so
 * that a repeated run skips what is already there. RunRegisterTransfer picks the asset or the
 * stock transfer, which build on the shared steps here. OpenFiles must succeed before old rows are
 * read, since the later steps take the tables from the run's cache by file name. CopyOldRows walks
 * a table, asks LivingCopy whether a row was copied before, posts a new row, notes its id with
 * Keep and writes both through Commit. A step that stops the run usually leaves its reason in
 * Error, which RunRegisterTransfer hands to the caller.
 */
#include "service/migration/uRegisterTransfer.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfCodePage.h"
#include "service/migration/uAssetTransfer.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uStockTransfer.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const kAnalyticsSettings[] = {"REGCOSTANL1", "REGCOSTANL2", "REGCOSTANL3"};

// Both parts are trimmed so that padded codes meet: "60 " and " 1" give "60|1". The mapping rows
// and the lookups must build their keys here alike.
QString Key(const QString& account, const QString& subaccount)
{
    return account.trimmed() + QLatin1Char('|') + subaccount.trimmed();
}

}  // namespace

// ---- the choices ---------------------------------------------------------------------------

TRegisterChoices TRegisterChoices::Read(TUpgrade& upgrade)
{
    TRegisterChoices c;
    auto id = [&upgrade](const char* name) { return upgrade.ReadSetting(QString::fromLatin1(name)).first; };
    c.TriggerAccount = id("REGTRIGACC");
    const auto cost = upgrade.ReadSetting(QStringLiteral("REGCOSTACC"));
    // An id of 0 has two readings: with "-" beside it the account was cleared and stays 0, without
    // it nothing was chosen yet and account 20 is looked up.
    c.CostAccount = cost.first != 0 || cost.second == QLatin1String("-") ? cost.first
                                                                         : TRegisterTransfer::AccountByCode(QStringLiteral("20"));
    for (int i = 0; i < 3; ++i)
        c.CostAnalytics[i] = id(kAnalyticsSettings[i]);
    c.Counterparty = id("REGKAGIN");
    c.Contract = id("REGDOGIN");
    c.Unit = id("REGEIZM");
    return c;
}

void TRegisterChoices::Write(TUpgrade& upgrade) const
{
    upgrade.WriteSetting(QStringLiteral("REGTRIGACC"), TriggerAccount, QString());
    // "-": the cost account was cleared on purpose, not left to its default.
    upgrade.WriteSetting(QStringLiteral("REGCOSTACC"), CostAccount, CostAccount ? QString() : QStringLiteral("-"));
    for (int i = 0; i < 3; ++i)
        upgrade.WriteSetting(QString::fromLatin1(kAnalyticsSettings[i]), CostAnalytics[i], QString());
    upgrade.WriteSetting(QStringLiteral("REGKAGIN"), Counterparty, QString());
    upgrade.WriteSetting(QStringLiteral("REGDOGIN"), Contract, QString());
    upgrade.WriteSetting(QStringLiteral("REGEIZM"), Unit, QString());
}

// Without a cost account the loop does not run and all three kinds stay 0, which callers read as
// "no analytics at this position".
std::array<int, 3> TRegisterChoices::CostKinds() const
{
    std::array<int, 3> kinds{};
    for (int i = 0; i < 3 && CostAccount; ++i)
        kinds[i] = AccountSubcontoKind(CostAccount, i + 1);
    return kinds;
}

// Names the first gap only. A position whose kind is 0 needs no value: with kinds 5, 0, 7 and
// analytics 3, 0, 0 the text names analytics 3.
QString TRegisterChoices::MissingCost() const
{
    if (!CostAccount)
        return QStringLiteral("Не выбран счет затрат.");
    const auto kinds = CostKinds();
    for (int i = 0; i < 3; ++i)
        if (kinds[i] && !CostAnalytics[i])
            return QStringLiteral("Не выбрана аналитика %1 счета затрат.").arg(i + 1);
    return {};
}

// ---- the transfer --------------------------------------------------------------------------

TRegisterTransfer::TRegisterTransfer(TUpgrade& upgrade, const TRegisterOptions& options, const TRegisterChoices& choices)
    : U(upgrade), O(options), C(choices)
{
}

// The code with a leading blank is tried first, then the bare one: "20" is looked up as " 20" and,
// if that gives 0, as "20".
int TRegisterTransfer::AccountByCode(const QString& code)
{
    const QString bare = code.trimmed();
    if (const int id = AccountIdByCode(QLatin1Char(' ') + bare))
        return id;
    return AccountIdByCode(bare);
}

// Text that fits is returned untouched. Other text goes through windows-1251 and back, so the
// caller sees what the database will hold.
QString TRegisterTransfer::StorableText(const QString& text, bool* changed)
{
    const bool fits = dbase::DbfCanEncode(text, dbase::TDbfCodePage::cp1251);
    if (changed)
        *changed = !fits;
    if (fits)
        return text;
    const QByteArray bytes = dbase::DbfEncode(text, dbase::TDbfCodePage::cp1251);
    return dbase::DbfDecode(bytes.constData(), int(bytes.size()), dbase::TDbfCodePage::cp1251, false);
}

bool TRegisterTransfer::CheckStart()
{
    Start = U.BeginDate;
    if (!Start.isValid()) {
        Error = QStringLiteral("Неверно задана дата начала переноса.");
        return false;
    }
    return true;
}

// All files are looked for before the cache is dropped and any table is read, so a missing file is
// reported without reading the others.
bool TRegisterTransfer::OpenFiles(const QStringList& files)
{
    const QString folder = U.RegFolder.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Error = QStringLiteral("Не найдена папка регистров: \"%1\".").arg(folder);
        return false;
    }
    for (const QString& f : files)
        if (OldFilePath(folder, f).isEmpty()) {
            Error = QStringLiteral("В папке регистров \"%1\" нет файла %2.").arg(QDir::toNativeSeparators(folder), f);
            return false;
        }
    // Tables of another folder read earlier under the same names are not these.
    U.FreeOldTables();
    for (const QString& f : files) {
        QString error;
        TOldTable* t = U.OldTables.Open(folder, f, &error);
        if (!t) {
            Error = error.isEmpty() ? QStringLiteral("Не удалось прочитать файл %1.").arg(f) : error;
            return false;
        }
        // Without a filter the later loops walk every row of the table.
        t->ClearFilter();
    }
    return true;
}

// Returns the table OpenFiles has read, still owned by the cache. CopyOldRows uses the result
// without a null test, so OpenFiles must have succeeded for that file.
TOldTable* TRegisterTransfer::Old(const QString& file) const
{
    return U.OldTables.Open(U.RegFolder.trimmed(), file);
}

// The prefix keeps the ids of the register kinds apart even when their files share a name, and the
// upper case makes the key independent of spelling: kind 0 with "a.dbf" gives "МАТ:A.DBF". A kind
// outside 0..2 is clamped to the nearest end.
QString TRegisterTransfer::MapKey(const QString& file) const
{
    static const char* const prefix[] = {"МАТ", "НОМ", "ОС"};
    return QString::fromUtf8(prefix[qBound(0, O.Kind, 2)]) + QLatin1Char(':') + file.toUpper();
}

// A kept id counts only if it was kept for the same book and its row is still there and not marked
// deleted; otherwise the old row is treated as not copied. The book's ids are read once, at the
// first question about it, and then answered from FLiving.
int TRegisterTransfer::LivingCopy(const QString& file, uint32_t recNo, const QString& tableKey)
{
    const auto kept = U.CopiedIds(MapKey(file)).value(recNo);
    if (kept.first == 0 || kept.second != tableKey)
        return 0;
    auto living = FLiving.find(tableKey);
    if (living == FLiving.end()) {
        QSet<int> ids;
        TDnDataSet set(nullptr, tableKey);
        if (set.IsReady && set.Open()) {
            // In a table without a DEL_ column every row counts as living.
            const bool marks = set.ctClientDataSet1->FindField(QStringLiteral("DEL_")) != nullptr;
            set.First();
            while (set.Fetch())
                if (!marks || MigrationText(&set, QStringLiteral("_DEL_")) != QLatin1String("1"))
                    ids.insert(MigrationInt(&set, QStringLiteral("_ID_")));
        }
        living = FLiving.insert(tableKey, ids);
    }
    return living->contains(kept.first) ? kept.first : 0;
}

void TRegisterTransfer::Keep(const QString& file, uint32_t recNo, int id, const QString& tableKey)
{
    U.KeepId(MapKey(file), recNo, id, tableKey);
    // The id set may have been read before this row existed, so the new id is added by hand;
    // otherwise LivingCopy would report 0 for it later in the run. A set not read yet needs
    // nothing.
    if (auto living = FLiving.find(tableKey); living != FLiving.end())
        living->insert(id);
}

// Stops at the first row without a living copy and names it. A table without rows passes.
bool TRegisterTransfer::CheckCopied(const QString& file, const QString& tableKey, const QString& bookName)
{
    TOldTable* t = Old(file);
    for (bool more = t && t->First(); more; more = t->Next())
        if (!LivingCopy(file, t->RecNo(), tableKey)) {
            Error = QStringLiteral("Справочник \"%1\" не перенесен (файл %2, запись %3). Отметьте \"Копировать справочники\".")
                        .arg(bookName, file)
                        .arg(t->RecNo());
            return false;
        }
    return true;
}

// FNamedRows holds "table|record", so a row with several unstorable fields produces one message,
// not one for each field.
QString TRegisterTransfer::OldText(TOldTable& t, const QString& field)
{
    bool changed = false;
    const QString text = StorableText(OldValueText(OldFieldValue(t, field)).trimmed(), &changed);
    if (changed) {
        const QString row = t.Name + QLatin1Char('|') + QString::number(t.RecNo());
        if (!FNamedRows.contains(row)) {
            FNamedRows.insert(row);
            U.MonitorMessage(QStringLiteral("Файл %1, запись %2: символы, которых нет в кодировке windows-1251, заменены на \"?\"")
                                 .arg(t.Name)
                                 .arg(t.RecNo()));
        }
    }
    return text;
}

double TRegisterTransfer::OldNumber(TOldTable& t, const QString& field) const
{
    return OldFieldValue(t, field).toDouble();
}

// A column the file lacks counts as null too.
bool TRegisterTransfer::OldIsNull(TOldTable& t, const QString& field) const
{
    const int i = t.FieldIndex(field);
    return i < 0 || !t.Raw(i).isValid();
}

QDate TRegisterTransfer::OldDate(TOldTable& t, const QString& field) const
{
    const int i = t.FieldIndex(field);
    const QVariant v = i < 0 ? QVariant() : t.Raw(i);
    return v.isValid() ? v.toDate() : QDate();
}

// The mapping table is read once, on the first call, and the flag is set before reading, so a
// table that is not ready is not tried again. When the pair is not mapped, newAccount and kind
// keep the caller's values.
bool TRegisterTransfer::MappedAccount(const QString& account, const QString& subaccount, int& newAccount, QString& kind)
{
    if (!FMappingRead) {
        FMappingRead = true;
        if (U.ChartMap && U.ChartMap->IsReady) {
            U.ChartMap->First();
            while (U.ChartMap->Fetch()) {
                const QString key = Key(MigrationText(U.ChartMap, QStringLiteral("_OLDACC_")),
                                        MigrationText(U.ChartMap, QStringLiteral("_OLDACCSS_")));
                // If an old account is mapped twice, the first row wins.
                if (!FMapping.contains(key))
                    FMapping.insert(key, {MigrationInt(U.ChartMap, QStringLiteral("_IDACC_")),
                                          MigrationText(U.ChartMap, QStringLiteral("_VIDUCH_"))});
            }
        }
    }
    const auto it = FMapping.constFind(Key(account, subaccount));
    if (it == FMapping.constEnd())
        return false;
    newAccount = it->first;
    kind = it->second;
    return true;
}

bool TRegisterTransfer::CopyOldRows(TDnDataSet& set, const QString& file, const QString& tableKey, const QString& caption,
                                    const std::function<TRowStep(TOldTable&)>& check, const std::function<bool(TOldTable&)>& fill)
{
    TOldTable* t = Old(file);
    U.StartProgress(t->RecordCount(), caption);
    int pending = 0;
    for (bool more = t->First(); more; more = t->Next()) {
        U.StepProgress();
        // This lets a run continue after an earlier one that stopped: rows already copied are
        // passed over, while a copy deleted since then is made again.
        if (LivingCopy(file, t->RecNo(), tableKey))
            continue;
        // Taken before check and fill, which receive the table itself and could move its current
        // row.
        const uint32_t recNo = t->RecNo();
        if (check) {
            const TRowStep step = check(*t);
            if (step == TRowStep::Stop)
                return false;
            if (step == TRowStep::Skip)
                continue;
        }
        // A false from any of the three ends the run without committing the current batch; batches
        // committed earlier stay.
        if (!set.Insert() || !fill(*t) || !set.Post())
            return false;
        // Keep comes before Commit so that the id is written in the same transaction as its row.
        Keep(file, recNo, MigrationInt(&set, QStringLiteral("_ID_")), tableKey);
        ++Written;
        // With 120 rows to copy, commits follow the 50th and the 100th, and the one after the loop
        // takes the last 20.
        if (++pending >= BatchRows) {
            if (!Commit({&set}))
                return false;
            pending = 0;
        }
    }
    return Commit({&set});
}

// On failure the first set with refused records supplies the error text; without any, a general
// message is given.
bool TRegisterTransfer::Commit(const QList<TDnDataSet*>& sets)
{
    if (U.CommitWithIds(sets, AfterSets))
        return true;
    for (TDnDataSet* set : sets)
        if (set && !set->RefusedRecords.isEmpty()) {
            Error = QStringLiteral("Запись не принята: ") + set->RefusedRecords.join(QStringLiteral("; "));
            return false;
        }
    Error = QStringLiteral("Не удалось записать перенесенные строки.");
    return false;
}

// Kind 2 runs the asset transfer, any other value the stock transfer. Cached books are refreshed
// and progress is ended after a failed run too, because batches written before the stop remain in
// the tables.
bool RunRegisterTransfer(TUpgrade& upgrade, const TRegisterOptions& options, const TRegisterChoices& choices,
                         QString& error, int* written)
{
    std::unique_ptr<TRegisterTransfer> transfer;
    if (options.Kind == 2)
        transfer = std::make_unique<TAssetTransfer>(upgrade, options, choices);
    else
        transfer = std::make_unique<TStockTransfer>(upgrade, options, choices);
    const bool ok = transfer->Run();
    // The program's own copies of the books the transfer wrote show the new rows.
    if (TDnDataContext* ctx = DnDataContext())
        for (const char* book : {"СПРАВОЧНИК.СКЛАДЫ", "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", "СПРАВОЧНИК.ПОДР_НФА", "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"})
            if (TDnDataSet* cached = ctx->CachedDataSet(QString::fromUtf8(book)))
                cached->Refresh();
    error = transfer->Error;
    if (written)
        *written = transfer->Written;
    upgrade.EndProgress();
    return ok;
}

namespace RegisterRows {

// The condition on id 0 keeps existing rows out, so the set opens empty and serves for inserting.
// The caller owns it.
std::unique_ptr<TDnDataSet> WriteSet(const QString& tableKey)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey);
    if (!set->IsReady)
        return nullptr;
    set->AddCondition(set->IdTerm(QStringLiteral("ID_"), 0), true);
    return set->Open() ? std::move(set) : nullptr;
}

void Put(TDnDataSet& set, const QString& key, const cds::Value& value)
{
    // A column the table of this configuration lacks is left out.
    if (set.ctClientDataSet1 && set.ctClientDataSet1->FindField(key.mid(1)))
        set.SetFieldValue(key, value, true);
}

// The key is read as Latin-1, so a key with Cyrillic letters has to go through the QString
// overload.
void Put(TDnDataSet& set, const char* key, const cds::Value& value)
{
    Put(set, QString::fromLatin1(key), value);
}

// Unlike OldText this neither replaces characters nor writes a message, so keys keep the text as
// the old file has it.
QString Trimmed(TOldTable& t, const QString& field)
{
    return OldValueText(OldFieldValue(t, field)).trimmed();
}

// For fields A and B holding "10" and "2" the key is "10|2", and later rows with the same key are
// ignored. A null table gives an empty result. The walk follows the table's filter and moves its
// current row, so a caller in the middle of its own loop over the table would lose its place.
QHash<QString, uint32_t> FirstRows(TOldTable* t, const QStringList& fields)
{
    QHash<QString, uint32_t> rows;
    for (bool more = t && t->First(); more; more = t->Next()) {
        QStringList key;
        for (const QString& f : fields)
            key << Trimmed(*t, f);
        const QString k = key.join(QLatin1Char('|'));
        if (!rows.contains(k))
            rows.insert(k, t->RecNo());
    }
    return rows;
}

}  // namespace RegisterRows
