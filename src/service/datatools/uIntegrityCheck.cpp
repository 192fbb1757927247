/*
 * Checks the consistency of a configuration's tables and, where the options ask for it, repairs
 * them. Run validates the files first and then goes through steps 0 to 6; RunStep tests the option
 * of a step and passes the dictionary tables one by one to the method for it. Repairs of rows run
 * inside InTransaction, findings go out through Message, and a failure is left in Error and ends
 * the run. Id sets and account lookups are cached in members and built anew for the steps that use
 * them. The order matters: step 5 deletes a legal entity's rows and step 6 removes the rows left
 * without a parent.
 */
#include "service/datatools/uIntegrityCheck.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uReference.h"
#include "platform/dbase/uDbfDatabase.h"
#include "service/datatools/uFileValidation.h"
#include "service/datatools/uCellValues.h"
#include "shell/console/uAppConsole.h"

#include <QScopeGuard>

#include <algorithm>
#include <tuple>
#include <vector>

namespace uIntegrityCheck {

const QString kJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
const QString kEntries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
const QString kTotals = QStringLiteral("РЕГИСТР.БУХИТОГИ");
const QString kAssets = QStringLiteral("РЕГИСТР.ОС");

bool StartsWithAny(const QString& key, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (key.startsWith(QString::fromUtf8(p)))
            return true;
    return false;
}

bool OneOf(const QString& key, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (key == QString::fromUtf8(k))
            return true;
    return false;
}

// The additional tables "ДОК.ДОП." are not counted here, although ParentOf ties them to the
// journal as well.
bool IsDocumentTable(const QString& key)
{
    return StartsWithAny(key, {"ДОК.ТАБЛИЦА.", "ДОКУМЕНТ."});
}

// The parent table of a table whose rows belong to a parent row through CONNECT_; empty for others.
QString ParentOf(const QString& key)
{
    // None of the parents returned here has a parent itself, so one pass over the tables is enough
    // and their order does not matter.
    if (key == kEntries || StartsWithAny(key, {"ДОКУМЕНТ.", "ДОК.ТАБЛИЦА.", "ДОК.ДОП."}))
        return kJournal;
    if (key == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"))
        return QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    if (key == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"))
        return QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    if (key == QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"))
        return kAssets;
    return {};
}

QString OrphanText(const QString& parent)
{
    if (parent == kJournal)
        return QStringLiteral("Нет родительского документа в журнале!");
    if (parent == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"))
        return QStringLiteral("Нет родительского документа в регистре материалов!");
    if (parent == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"))
        return QStringLiteral("Нет родительского документа в регистре номенклатуры!");
    // The last text serves the one remaining parent, the asset register; the caller passes a
    // non-empty result of ParentOf.
    return QStringLiteral("Нет родительского документа в регистре ОС!");
}

}  // namespace uIntegrityCheck

using namespace uIntegrityCheck;

bool TIntegrityOptions::ChangesRows() const
{
    // Raising an identifier counter is not counted as a change of rows: with CheckId alone step 1
    // may still move counters while this returns false.
    return (CheckId && DelError) || (CheckAnalit && CheckDefAnalit) || Connect || (CheckReferences && NullRefIfNotFound)
           || (DelURL && LegalEntityId != 0);
}

TIntegrityCheck::TIntegrityCheck(TAppConsole& console, const TIntegrityOptions& options)
    : FConsole(console), FOptions(options)
{
    // Read once here; the checks choose by it between SQL statements on the server and work
    // through the dBASE tables.
    FInterBase = console.DatabaseKind() == QLatin1String("INTERBASE");
}

TIntegrityCheck::~TIntegrityCheck() = default;

QStringList TIntegrityCheck::StepNames()
{
    // The position in the list is the step number passed to OnStep. Steps 5 and 6 have no name,
    // which is why Run announces steps up to 4 only.
    return {QStringLiteral("Проверка избыточных ключевых полей"), QStringLiteral("Проверка уникальных ключей записей"),
            QStringLiteral("Проверка заполнения аналитики счетов"), QStringLiteral("Проверка журналов, регистров"),
            QStringLiteral("Проверка справочников")};
}

QString TIntegrityCheck::FilesStepName()
{
    return QStringLiteral("Проверка файлов базы данных");
}

void TIntegrityCheck::Message(const QString& line)
{
    Findings << line;
    if (OnMessage)
        OnMessage(line);
}

void TIntegrityCheck::RecNo(int row, int count)
{
    // The product is taken in 64 bits, as row * 100 would overflow an int beyond some 21 million
    // rows. Row 30 of 200 gives "15%"; an empty table reports nothing and avoids the division by
    // zero.
    if (OnRecNo && count > 0)
        OnRecNo(QString::number(qint64(row) * 100 / count) + QLatin1Char('%'));
}

bool TIntegrityCheck::Run()
{
    Error.clear();
    if (FOptions.CheckFiles) {
        // The step number -1 stands for the file validation, whose name comes from FilesStepName.
        if (OnStep)
            OnStep(-1);
        ValidateFiles();
        // Only a validation that could not run stops here. Damage that was found sets FilesDamaged
        // and the steps still follow.
        if (!Error.isEmpty())
            return false;
    }
    for (int step = 0; step <= 6; ++step) {
        if (OnStep && step <= 4)
            OnStep(step);
        if (!RunStep(step))
            return false;
    }
    return true;
}

QStringList TIntegrityCheck::ValidateFiles()
{
    QStringList found;
    try {
        found = ValidateDatabaseFiles(FConsole, [this](const QString& name) {
            if (OnTable)
                OnTable(name);
        });
    } catch (const std::exception& e) {
        // The exception becomes the text in Error, which Run tests after the call, because the
        // returned list cannot tell a failure from sound files.
        Error = QStringLiteral("Проверка файлов базы данных не выполнена: ") + QString::fromUtf8(e.what());
        return found;
    }
    for (const QString& line : found)
        Message(line);
    if (!found.isEmpty()) {
        FilesDamaged = true;
        Message(QStringLiteral("Файлы базы данных повреждены. Проверка их не исправляет: восстановите данные из копии."));
    }
    return found;
}

bool TIntegrityCheck::RunStep(int step)
{
    // Steps 0 and 1 share one option. Steps 5 and 6 need DelURL together with a non-zero legal
    // entity, so an id of 0 cannot start a deletion.
    const bool on = step <= 1 ? FOptions.CheckId
                    : step == 2 ? FOptions.CheckAnalit
                    : step == 3 ? FOptions.Connect
                    : step == 4 ? FOptions.CheckReferences
                                : FOptions.DelURL && FOptions.LegalEntityId != 0;
    // A step that is switched off counts as passed. Step 0 works on dBASE records directly and is
    // left out for Firebird.
    if (!on || (step == 0 && FInterBase))
        return true;
    // Step 5 goes through the tables itself within one transaction, so it returns before the loop
    // below. The catch is needed because its counting of rows runs outside InTransaction.
    if (step == 5) {
        try {
            return DeleteLegalEntityData();
        } catch (const std::exception& e) {
            Error = QString::fromUtf8(e.what());
            return false;
        }
    }
    if (OnRecNo)
        OnRecNo(QString());
    const QList<TDictTableRow> tables = FConsole.Dictionary().Tables();
    // Every data set opened now shows every row of its table: no restriction by mode, date or user.
    const bool wasUnrestricted = FConsole.NoRestrictionsOn;
    FConsole.NoRestrictionsOn = true;
    // The guard puts the former mode back on each return below, including those after a failure,
    // and clears the row percentage.
    auto restore = qScopeGuard([&] {
        FConsole.NoRestrictionsOn = wasUnrestricted;
        if (OnRecNo)
            OnRecNo(QString());
    });
    // Accounts and lookups of an earlier run may be out of date, so step 2 begins with empty ones.
    if (step == 2) {
        FAccounts.clear();
        FJournal.clear();
        FOperations.clear();
        FSubOperations.clear();
        // Journal and operations are read whole, so they are loaded only when document tables are
        // to be checked.
        if (FOptions.AnalitInDocument)
            LoadDocumentLookups();
        // FDefaults stays set only if the book of default analytics opens; FillDefaultAnalytic
        // takes a null pointer to mean that there are no defaults.
        FDefaults.reset();
        if (FOptions.CheckDefAnalit) {
            FDefaults = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"));
            if (FDefaults->IsReady && FDefaults->Open())
                FDefaults->SetIndexFields(QStringLiteral("_IDACC_"));
            else
                FDefaults.reset();
        }
    }
    // Parent rows and referenced books are read afresh for each step (step 3 deletes rows).
    FIdSets.clear();
    int position = 0;
    try {
        for (const TDictTableRow& table : tables) {
            if (OnTable)
                OnTable(table.KIND_);
            // Tables of type 1 are not checked, but they still advance the gauge so that it
            // reaches the full count.
            if (table.TABLETYPE_ != 1) {
                bool go = true;
                switch (step) {
                case 0: go = CheckZeroAndDuplicateIds(table); break;
                case 1: go = SyncIdCounter(table); break;
                case 2: go = CheckAccountAnalytics(table); break;
                // Duplicates of the asset register are looked for only if the parent check of the
                // same table succeeded.
                case 3: go = CheckParentLinks(table) && CheckAssetRegisterDuplicates(table); break;
                case 4: go = CheckReferenceLinks(table); break;
                default: go = CheckParentLinks(table); break;   // step 6: what the deletion left without a parent
                }
                if (!go)
                    return false;
            }
            if (OnGauge)
                OnGauge(++position, int(tables.size()));
        }
    } catch (const std::exception& e) {
        // A text set deeper down is more exact than the exception's, so it is kept.
        if (Error.isEmpty())
            Error = QString::fromUtf8(e.what());
        return false;
    }
    // The id sets cover whole tables, so they are released with the step and not held until the
    // next one.
    FIdSets.clear();
    FDefaults.reset();
    return true;
}

bool TIntegrityCheck::InTransaction(const std::function<bool()>& work)
{
    // FinishTransaction is called only if StartTransaction returned true. Otherwise the work has
    // joined a transaction begun further out, and a failure is just marked for its owner to see.
    const bool own = FConsole.StartTransaction();
    bool ok = false;
    try {
        ok = work();
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception end here as false with the text in Error, so the
        // work may throw to abandon its changes.
        if (Error.isEmpty())
            Error = QString::fromUtf8(e.what());
        ok = false;
    }
    // The failure has to be marked before the transaction is finished, since finishing is what
    // settles the changes.
    if (!ok)
        FConsole.MarkTransactionFailed();
    if (own) {
        const bool committed = FConsole.FinishTransaction();
        // Work that succeeded still counts as failed when its transaction does not complete.
        if (ok && !committed) {
            if (Error.isEmpty())
                Error = QStringLiteral("Изменения не записаны: транзакция не завершена.");
            ok = false;
        }
    }
    return ok;
}

// ---- step 0: zero and duplicated identifiers of dBASE tables ----

bool TIntegrityCheck::CheckZeroAndDuplicateIds(const TDictTableRow& table)
{
    TDnDataSet probe(nullptr, table.KIND_);
    // Tables in another storage, or without an ID_ field in the dictionary, have nothing to check
    // here and pass.
    if (!probe.IsReady || probe.StorageKind != QLatin1String("DBF") || probe.GetFieldProperty(QStringLiteral("FIELD_NAME"), QStringLiteral("ID_")).isEmpty())
        return true;
    dbase::TDbfDatabase* db = FConsole.DtbsCommon.get();
    if (!db || !db->TableExists(probe.TableName))
        return true;
    const QString t = probe.TableName;
    dbase::TDbfTable& dbf = db->Table(t);
    const int idField = dbf.FieldIndex(QStringLiteral("ID_"));
    // The dictionary may describe a field that the file itself does not have, so the file is asked
    // as well.
    if (idField < 0)
        return true;
    // The live records by id; null and 0 as 0.
    std::map<qint64, std::vector<uint32_t>> byId;
    std::map<uint32_t, QByteArray> images;
    qint64 largest = 0;
    dbf.Scan([&](const dbase::TDbfRecord& rec) {
        if (rec.Deleted())
            return true;
        bool isNull = false;
        const double v = rec.Number(idField, &isNull);
        const qint64 id = isNull ? 0 : qint64(v);
        // Records are added in the order of the scan, so the front one of each list is the one
        // that later keeps the id.
        byId[id].push_back(rec.RecNo());
        // The largest id is gathered in the same pass, because the repair must hand out numbers
        // above it.
        largest = std::max(largest, id);
        return true;
    });
    // The count comes first because operator[] would insert an empty entry for 0 into the map.
    const std::vector<uint32_t> zeros = byId.count(0) ? byId[0] : std::vector<uint32_t>{};
    QStringList duplicated;
    for (const auto& [id, recs] : byId)
        if (id != 0 && recs.size() > 1)
            duplicated << QString::number(id);
    if (!zeros.empty())
        Message(QStringLiteral("Таблица %1. Обнаружено %2 нулевых значений идентификатора").arg(t).arg(zeros.size()));
    if (!duplicated.isEmpty())
        Message(QStringLiteral("Таблица %1. Обнаружено дублирование идентификаторов \"%2\"").arg(t, duplicated.join(QLatin1Char(','))));
    // The findings are reported by now. Without DelError nothing is changed.
    if (!FOptions.DelError || (zeros.empty() && duplicated.isEmpty()))
        return true;

    // Repairs: exact copies go down to one; a row that differs from the first of its id, and a row
    // without an id, gets a new id from the table's counter (raised past the largest id first).
    int counter = FConsole.NextTableId(table.ID_, false);
    // With a counter at 95 and a largest id of 120, the counter is set to 120 first; otherwise new
    // ids could repeat existing ones.
    if (counter < largest)
        FConsole.SetTableIdCounter(table.ID_, largest);
    std::vector<std::pair<uint32_t, qint64>> renumber;   // record, new id
    std::vector<uint32_t> remove;
    QStringList renumbered;
    auto newId = [&]() {
        const int id = FConsole.NextTableId(table.ID_, true);
        // Thrown before the table's transaction begins, so no record has been changed; RunStep
        // turns the exception into Error.
        if (id <= 0)
            throw std::runtime_error(QStringLiteral("Таблица %1: не получен новый идентификатор").arg(t).toStdString());
        return qint64(id);
    };
    auto image = [&](uint32_t recNo) {
        QByteArray bytes;
        // Returning false ends the reading after this one record. The bytes are copied, as the raw
        // pointer belongs to the record being read.
        dbf.ReadRecords({recNo}, [&](const dbase::TDbfRecord& rec) {
            bytes = QByteArray(rec.Raw(), dbf.RecordLength());
            return false;
        });
        return bytes;
    };
    for (const auto& [id, recs] : byId) {
        if (id == 0 || recs.size() < 2)
            continue;
        // For id 7 in records 3, 9 and 12, record 3 keeps the id. If 9 has the same bytes it is
        // removed; if 12 differs it gets a new id. The bytes of 12 then join kept, so a further
        // copy of it is removed too.
        std::vector<QByteArray> kept{image(recs.front())};
        for (size_t i = 1; i < recs.size(); ++i) {
            const QByteArray bytes = image(recs[i]);
            if (std::find(kept.begin(), kept.end(), bytes) != kept.end()) {
                remove.push_back(recs[i]);
                continue;
            }
            kept.push_back(bytes);
            const qint64 fresh = newId();
            renumber.emplace_back(recs[i], fresh);
            renumbered << QStringLiteral("%1 -> %2").arg(id).arg(fresh);
        }
    }
    QStringList zeroIds;
    // Rows without an id are numbered and not compared with one another, so equal ones among them
    // all stay.
    for (uint32_t recNo : zeros) {
        const qint64 fresh = newId();
        renumber.emplace_back(recNo, fresh);
        zeroIds << QString::number(fresh);
    }
    // The changes were only collected so far; they are written together in one transaction for the
    // table.
    const bool ok = InTransaction([&] {
        dbase::TDbfTransaction& tx = db->BeginTableTransaction(dbf);
        for (const auto& [recNo, id] : renumber)
            tx.Update(recNo, {{idField, QVariant(id)}});
        // Setting the deletion flag leaves the record in its place, so the record numbers gathered
        // above stay valid.
        for (uint32_t recNo : remove)
            tx.SetDeleted(recNo, true);
        return true;
    });
    if (!ok) {
        // The reason left by InTransaction is kept as the end of the longer text.
        Error = QStringLiteral("Таблица %1: идентификаторы не исправлены. %2").arg(t, Error);
        return false;
    }
    // Repairs are reported only after the transaction has succeeded, so the list names no change
    // that was given up.
    if (!remove.empty())
        Message(QStringLiteral("Таблица %1. Удалено %2 двойных значений идентификатора").arg(t).arg(remove.size()));
    if (!renumbered.isEmpty())
        Message(QStringLiteral("Таблица %1. Записям с одинаковым идентификатором присвоены новые: %2").arg(t, renumbered.join(QStringLiteral(", "))));
    if (!zeroIds.isEmpty())
        Message(QStringLiteral("Таблица %1. Записям без идентификатора присвоены новые: %2").arg(t, zeroIds.join(QLatin1Char(','))));
    return true;
}

// ---- step 1: identifier counters ----

bool TIntegrityCheck::SyncIdCounter(const TDictTableRow& table)
{
    TDnDataSet probe(nullptr, table.KIND_);
    if (!probe.IsReady || probe.GetFieldProperty(QStringLiteral("FIELD_NAME"), QStringLiteral("ID_")).isEmpty())
        return true;
    // An empty table gives a null maximum and leaves this at 0, so a counter of 0 or more is not
    // touched.
    qint64 largest = 0;
    if (probe.StorageKind == QLatin1String("DBF")) {
        dbase::TDbfDatabase* db = FConsole.DtbsCommon.get();
        if (!db || !db->TableExists(probe.TableName))
            return true;
        // Only the dBASE branch passes over a table it cannot read. An error of the Firebird query
        // below goes up to RunStep and ends the step.
        try {
            auto q = db->Select(QStringLiteral("SELECT MAX(ID_) FROM ") + probe.TableName);
            q->Fetch(1, [&](std::vector<cds::Value>& row) {
                if (!row.empty() && !row[0].isNull())
                    largest = row[0].toInt();
            });
        } catch (const std::exception&) {
            return true;   // a table that cannot be read is passed over
        }
    } else if (probe.StorageKind == QLatin1String("INTERBASE")) {
        const auto rows = FConsole.Storage()->SelectParams(QStringLiteral("SELECT MAX(ID_) FROM ") + probe.TableName, {});
        if (!rows.empty() && !rows.front().isEmpty())
            largest = rows.front().front().toLongLong();
    } else {
        // Other kinds of storage are not compared with a counter.
        return true;
    }
    const int counter = FConsole.NextTableId(table.ID_, false);
    if (counter >= largest)
        return true;   // a counter ahead of the table is left: its ids may name deleted rows elsewhere
    // The flag is raised for databases other than Firebird; the counter itself is corrected for
    // both.
    if (!FInterBase)
        OptimiseNeeded = true;
    FConsole.SetTableIdCounter(table.ID_, largest);
    // The third argument fills both places marked %3. A counter of 40 against a largest id of 57
    // is reported and set to 57.
    Message(QStringLiteral("Таблица %1. Счетчик идентификаторов %2 меньше наибольшего идентификатора %3: установлен %3")
                .arg(probe.TableName)
                .arg(counter)
                .arg(largest));
    return true;
}

// ---- step 2: analytics of accounts ----

const TIntegrityCheck::TAccountInfo& TIntegrityCheck::Account(int id)
{
    // Accounts that were not found are cached too, with Known left false, so each id is searched
    // for once in a step.
    auto it = FAccounts.find(id);
    if (it != FAccounts.end())
        return *it;
    TAccountInfo info;
    if (TReference* chart = FConsole.ChartOfAccountsBook) {
        TDnDataSet* set = chart->MainDataSet;
        cds::ClientDataSet* c = set ? set->ctClientDataSet1 : nullptr;
        if (c) {
            // The chart's data set belongs to the console and others may be standing on a row of
            // it, so the position is saved and given back.
            const cds::Bookmark mark = c->GetBookmark();
            if (set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)))) {
                info.Known = true;
                info.Code = CellText(c, QStringLiteral("CODE_"));
                info.Parent = int(CellInt(c, QStringLiteral("PARENT_")));
                // Kinds[0] to Kinds[4] hold IDSC1_ to IDSC5_, the kind of analytics of each level.
                // A 0 means that the account has no such level.
                for (int r = 1; r <= 5; ++r)
                    info.Kinds[r - 1] = int(CellInt(c, QStringLiteral("IDSC%1_").arg(r)));
            }
            c->GotoBookmark(mark);
        }
    }
    // CheckAccountAnalytics uses the returned reference only until its next call of Account, so
    // later insertions into the cache do not disturb it.
    return *FAccounts.insert(id, info);
}

void TIntegrityCheck::LoadDocumentLookups()
{
    TDnDataSet journal(nullptr, kJournal);
    // If the journal does not open, the lookup stays empty and document rows are checked without
    // the exceptions that depend on their operation.
    if (journal.IsReady && journal.Open()) {
        cds::ClientDataSet* c = journal.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            FJournal.insert(CellInt(c, QStringLiteral("ID_")), {int(CellInt(c, QStringLiteral("IDHOPER_"))), CellText(c, QStringLiteral("ISNDS_"))});
    }
    const QStringList flags = {QStringLiteral("ISDOPVIS_"), QStringLiteral("ISNUVIS_"), QStringLiteral("ISBALGVIS_"),
                               QStringLiteral("ISCORGVIS_"), QStringLiteral("ISDOPGVIS_"), QStringLiteral("ISNUGVIS_")};
    auto load = [&](const QString& key, QHash<qint64, QHash<QString, QString>>& into) {
        TDnDataSet set(nullptr, key);
        if (!set.IsReady || !set.Open())
            return;
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            QHash<QString, QString> row;
            // A flag whose field is missing is not stored. It later reads as an empty text, which
            // differs from "0", and so does not exempt an account.
            for (const QString& f : flags)
                if (c->FindField(f))
                    row.insert(f, CellText(c, f));
            into.insert(CellInt(c, QStringLiteral("ID_")), row);
        }
    };
    load(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), FOperations);
    load(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), FSubOperations);
}

QString TIntegrityCheck::AnalyticsText(TDnDataSet& set, const QString& tableKey, const QString& text, int r,
                                       const TAccountInfo& account, const QString& column) const
{
    cds::ClientDataSet* c = set.ctClientDataSet1;
    QString line = QStringLiteral("Таблица [%1] %2; %3%4 ан-ка по сч. %5").arg(set.TableName, tableKey, text).arg(r).arg(account.Code);
    // Rows of document tables are named by the id of their journal entry, which CONNECT_ holds;
    // other rows by their own ID_. An id of 0 is left out of the line.
    if (IsDocumentTable(tableKey)) {
        const qint64 n = CellInt(c, QStringLiteral("CONNECT_"));
        if (n != 0)
            line += QStringLiteral("; ID_= %1 (в ж/д)").arg(n);
    } else if (const qint64 n = CellInt(c, QStringLiteral("ID_")); n != 0) {
        line += QStringLiteral("; ID_= %1").arg(n);
    }
    // Only reference books get a code and description, the latter cut to 30 characters to keep the
    // line short.
    if (tableKey.startsWith(QStringLiteral("СПРАВОЧНИК.")))
        line += QStringLiteral("; КОД = [%1] %2").arg(CellText(c, QStringLiteral("CODE_")), CellText(c, QStringLiteral("DESCR_")).left(30));
    return line + QStringLiteral("; Имя поля = ") + column;
}

bool TIntegrityCheck::FillDefaultAnalytic(TDnDataSet& set, const TAccountInfo& account, int accountId, int r,
                                          const QString& suffix, const QString& tableKey)
{
    // The result false means that the level stays empty, and the caller then reports it as not
    // filled.
    if (!FOptions.CheckDefAnalit || !FDefaults)
        return false;
    cds::ClientDataSet* d = FDefaults->ctClientDataSet1;
    // The account's own row of defaults is tried first and its parent's only when there is none.
    // Own defaults with 0 at this level do not lead on to the parent, and the search goes up one
    // level only.
    bool found = FDefaults->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(qint64(accountId)));
    if (!found && account.Parent != 0)
        found = FDefaults->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(qint64(account.Parent)));
    if (!found)
        return false;
    const qint64 value = CellInt(d, QStringLiteral("IDANL%1_").arg(r));
    if (value == 0)
        return false;
    set.Edit();
    // For level 2 and the suffix "DS_" the default is read from IDANL2_ and stored in _IDANL2DS_.
    // It reaches the table when the caller applies the updates.
    set.SetFieldValue(QStringLiteral("_IDANL%1%2").arg(r).arg(suffix), cds::Value(value));
    set.Post();
    // Changed analytics in the totals register are noted in TotalsNeeded; nothing is recalculated
    // here.
    if (tableKey == kTotals)
        TotalsNeeded = true;
    return true;
}

bool TIntegrityCheck::CheckAccountAnalytics(const TDictTableRow& table)
{
    const QString& key = table.KIND_;
    // These tables are left out of the analytics check altogether, whatever account columns they
    // have.
    if (StartsWithAny(key, {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_", "ДОК.ДОП.", "ОТЧЕТ.", "РАБОЧАЯ."})
        || OneOf(key, {"СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА", "СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА", "СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ",
                       "ЖУРНАЛ.ДОКУМЕНТЫ", "ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ", "РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА", "РЕГИСТР.НОМЕНКЛАТУРА",
                       "РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ", "РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ", "ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ",
                       "ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ"}))
        return true;
    const bool document = IsDocumentTable(key);
    // Without this option the lookups for documents were not loaded, and the rules for hidden
    // accounts could not be applied.
    if (document && !FOptions.AnalitInDocument)
        return true;
    TDnDataSet set(nullptr, key);
    if (!set.IsReady)
        return true;
    // Account columns and the suffix of their analytics: IDACC_ with IDANL1_..IDANL5_, IDACCDS_ with IDANL1DS_...
    std::vector<std::pair<QString, QString>> accounts;
    for (const auto& column : set.Columns) {
        const QString name = column.Field_Name.toUpper();
        if (!name.startsWith(QLatin1String("IDACC")))
            continue;
        // The suffix is what follows "IDACC": "IDACCDS_" gives "DS_" and so the analytics
        // IDANL1DS_ to IDANL5DS_, while "IDACC_" gives "_". A column without a matching IDANL1
        // field is not examined.
        const QString suffix = name.mid(5, 10);
        if (set.Columns.FindByName(QStringLiteral("IDANL1") + suffix))
            accounts.emplace_back(name, suffix);
    }
    if (accounts.empty())
        return true;
    try {
        if (!set.Open())
            return true;
    } catch (const std::exception&) {
        return true;
    }
    // The walk follows ID_, a field that the loop does not change, so edited rows keep their
    // place.
    if (set.Columns.FindByName(QStringLiteral("ID_")))
        set.SetIndexFields(QStringLiteral("_ID_"));
    const bool header = key.startsWith(QStringLiteral("ДОКУМЕНТ."));
    // Empty levels in these books are neither filled nor reported. Wrongly filled levels are still
    // checked.
    const bool noDefaults = OneOf(key, {"СПРАВОЧНИК.ОПЕРАЦИИ", "СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ", "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ",
                                        "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА", "СПРАВОЧНИК.ПРОВОДКИ"});
    // A name without a reference book gives 0 and is not inserted. In document headers an empty
    // level of one of these kinds is accepted.
    QSet<int> stockBooks;
    for (const char* name : {"NomRefID", "MatRefID", "OSRefID", "VNARefID", "VNomRefID", "VMatRefID", "VOSRefID", "VZKVRefID"})
        if (const int id = FConsole.ReferenceIdByName(QString::fromLatin1(name)))
            stockBooks.insert(id);
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // The table's account columns share one transaction, so a failure in a later column gives up
    // the changes of the earlier ones as well.
    return InTransaction([&] {
        for (const auto& [column, suffix] : accounts) {
            const int count = c->RecordCount();
            int row = 0;
            for (c->First(); !c->Eof(); c->Next()) {
                RecNo(++row, count);
                const int a = int(CellInt(c, column));
                if (a == 0)
                    continue;
                if (document) {
                    const auto j = FJournal.constFind(CellInt(c, QStringLiteral("CONNECT_")));
                    // A row whose journal entry or operation is not found has no exemption through
                    // the flags and is checked like other rows.
                    if (j != FJournal.constEnd()) {
                        const auto op = FOperations.constFind(j->Operation);
                        if (op != FOperations.constEnd()) {
                            bool pass = false;
                            if (header) {
                                // In a header the operation decides alone: a flag of "0" exempts
                                // the column it belongs to.
                                pass = (column == QLatin1String("IDACCDS_") && op->value(QStringLiteral("ISDOPVIS_")) == QLatin1String("0"))
                                       || (column == QLatin1String("IDACCNS_") && op->value(QStringLiteral("ISNUVIS_")) == QLatin1String("0"));
                            } else {
                                static const QHash<QString, QString> sides = {{QStringLiteral("IDACCBS_"), QStringLiteral("ISBALGVIS_")},
                                                                              {QStringLiteral("IDACCKS_"), QStringLiteral("ISCORGVIS_")},
                                                                              {QStringLiteral("IDACCDS_"), QStringLiteral("ISDOPGVIS_")},
                                                                              {QStringLiteral("IDACCNS_"), QStringLiteral("ISNUGVIS_")}};
                                const QString flag = sides.value(column);
                                // In table rows the operation in IDPOPER_ takes precedence over
                                // that of the journal entry. If it is set but not found, pass
                                // stays false and the account is checked; the journal's operation
                                // is asked only when IDPOPER_ is 0.
                                if (!flag.isEmpty()) {
                                    const qint64 sub = CellInt(c, QStringLiteral("IDPOPER_"));
                                    if (sub != 0) {
                                        const auto s = FSubOperations.constFind(sub);
                                        pass = s != FSubOperations.constEnd() && s->value(flag) == QLatin1String("0");
                                    } else {
                                        pass = op->value(flag) == QLatin1String("0");
                                    }
                                }
                            }
                            if (pass)
                                continue;
                        }
                    }
                    // This exemption needs just the journal entry, so it stands outside the lookup
                    // of the operation.
                    if (header && column == QLatin1String("IDACCXS_") && j != FJournal.constEnd() && j->IsNds == QLatin1String("0"))
                        continue;
                }
                const TAccountInfo& account = Account(a);
                // An account missing from the chart has no known levels to compare with, so its
                // analytics are left alone.
                if (!account.Known)
                    continue;
                for (int r = 1; r <= 5; ++r) {
                    const QString anl = QStringLiteral("IDANL%1%2").arg(r).arg(suffix);
                    if (!c->FindField(anl))
                        continue;
                    const int k = account.Kinds[r - 1];
                    qint64 v = CellInt(c, anl);
                    // The account asks for this level and the row has nothing in it: a default is
                    // tried, and the message tells whether one was stored.
                    if (v == 0 && k != 0) {
                        if (!(header && stockBooks.contains(k)) && !noDefaults) {
                            if (FillDefaultAnalytic(set, account, a, r, suffix, key))
                                Message(AnalyticsText(set, key, QStringLiteral("Заполнена "), r, account, column));
                            else
                                Message(AnalyticsText(set, key, QStringLiteral("Не заполнена "), r, account, column));
                        }
                    }
                    // Read again, since the step above may have stored a default.
                    v = CellInt(c, anl);
                    if (v != 0 && k == 0) {
                        // The same option that fills defaults also allows a value to be cleared at
                        // a level the account does not have; without it the value is only
                        // reported.
                        if (FOptions.CheckDefAnalit) {
                            set.Edit();
                            set.SetFieldValue(QLatin1Char('_') + anl, cds::Value(qint64(0)));
                            set.Post();
                            if (key == kTotals)
                                TotalsNeeded = true;
                            Message(AnalyticsText(set, key, QStringLiteral("Убрана ошибочно заполненая аналитика "), r, account, column));
                        } else {
                            Message(AnalyticsText(set, key, QStringLiteral("Ошибочно заполнена (уровень в счете не задан) "), r, account, column));
                        }
                    }
                    v = CellInt(c, anl);
                    // The value was read afresh, so a default filled a moment ago is looked up in
                    // its book too, and a cleared one is skipped.
                    if (FOptions.AnalitValid && v != 0 && k != 0) {
                        const QString book = TDnDataSet::AnalyticsBookKey(a, r);
                        if (!book.isEmpty() && !ReferenceExists(book, v))
                            Message(AnalyticsText(set, key, QStringLiteral("Ошибочно заполнена (нет записи в справочнике) "), r, account, column));
                    }
                }
                // Pending edits are sent in portions, so they do not pile up for a large table. A
                // refused portion throws, and InTransaction then fails the whole table.
                if (set.ChangeCount() >= 70 && !set.ApplyUpdates(false))
                    throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
            }
        }
        // Writes the last portion, which is usually smaller than 70.
        if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
            throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
        if (OnRecNo)
            OnRecNo(QString());
        return true;
    });
}

// ---- step 3: rows without a parent, equal fixed-asset register rows ----

std::shared_ptr<QSet<qint64>> TIntegrityCheck::IdSet(const QString& tableKey)
{
    // The cache also holds null for a table that could not be read, so a failing table is tried
    // once in a step.
    auto it = FIdSets.find(tableKey);
    if (it != FIdSets.end())
        return *it;
    // Null means that the table could not be read, which is different from an empty set; callers
    // must not treat it as a table without rows.
    std::shared_ptr<QSet<qint64>> ids;
    TDnDataSet set(nullptr, tableKey);
    try {
        if (set.IsReady && set.Open()) {
            ids = std::make_shared<QSet<qint64>>();
            cds::ClientDataSet* c = set.ctClientDataSet1;
            cds::Field* f = c->FindField(QStringLiteral("ID_"));
            if (f)
                for (c->First(); !c->Eof(); c->Next())
                    ids->insert(f->IsNull() ? 0 : f->AsInteger());
        }
    } catch (const std::exception&) {
        ids.reset();
    }
    FIdSets.insert(tableKey, ids);
    return ids;
}

QString TIntegrityCheck::RowText(TDnDataSet& set, const QString& tableKey, const QString& text) const
{
    QString line = QStringLiteral("Таблица [%1] %2; %3").arg(set.TableName, tableKey, text);
    if (const qint64 id = CellInt(set.ctClientDataSet1, QStringLiteral("ID_")); id != 0)
        line += QStringLiteral("; ID_= %1").arg(id);
    return line;
}

bool TIntegrityCheck::CheckParentLinks(const TDictTableRow& table)
{
    const QString parent = ParentOf(table.KIND_);
    if (parent.isEmpty())
        return true;
    // For Firebird the server finds the orphans itself, which saves reading both tables whole.
    if (FInterBase)
        return CheckParentLinksBySql(table, parent);
    const auto parents = IdSet(parent);
    // This return protects the data: without the parents' ids every row would look like an orphan
    // and be deleted.
    if (!parents) {
        Message(QStringLiteral("Таблица %1 не проверена: не открывается %2").arg(table.KIND_, parent));
        return true;
    }
    TDnDataSet set(nullptr, table.KIND_);
    if (!set.IsReady)
        return true;
    try {
        if (!set.Open())
            return true;
    } catch (const std::exception& e) {
        Message(QStringLiteral("Таблица %1 не проверена: %2").arg(table.KIND_, QString::fromUtf8(e.what())));
        return true;
    }
    cds::ClientDataSet* c = set.ctClientDataSet1;
    if (!c->FindField(QStringLiteral("CONNECT_")))
        return true;
    const QString text = OrphanText(parent);
    return InTransaction([&] {
        const int count = c->RecordCount();
        int row = 0;
        c->First();
        // Next is called for kept rows only. After a deletion the loop relies on the following row
        // coming under the cursor; a further Next would skip it.
        while (!c->Eof()) {
            RecNo(++row, count);
            if (parents->contains(CellInt(c, QStringLiteral("CONNECT_")))) {
                c->Next();
                continue;
            }
            // The line is built before the deletion, while the cursor is still on the row it
            // describes.
            Message(RowText(set, table.KIND_, text));
            if (!set.MarkDeleted(QStringLiteral("1"), true))
                throw std::runtime_error(QStringLiteral("Таблица %1: строка не удалена").arg(set.TableName).toStdString());
            // More than 50 pending deletions are sent at once, within the transaction of the
            // table.
            if (set.ChangeCount() > 50 && !set.ApplyUpdates(false))
                throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
        }
        if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
            throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
        return true;
    });
}

bool TIntegrityCheck::CheckParentLinksBySql(const TDictTableRow& table, const QString& parent)
{
    TDnDataSet child(nullptr, table.KIND_), owner(nullptr, parent);
    // The statement below needs both columns, CONNECT_ to find the orphans and ID_ to delete them.
    if (!child.IsReady || !owner.IsReady || child.StorageKind != QLatin1String("INTERBASE") || !child.Columns.FindByName(QStringLiteral("CONNECT_"))
        || !child.Columns.FindByName(QStringLiteral("ID_")))
        return true;
    TDnStorage* storage = FConsole.Storage();
    std::vector<QVariantList> orphans;
    try {
        // NOT EXISTS also selects rows with a null CONNECT_, since a comparison with null matches
        // no parent.
        orphans = storage->SelectParams(QStringLiteral("SELECT C.ID_ FROM %1 C WHERE NOT EXISTS (SELECT 1 FROM %2 P WHERE P.ID_ = C.CONNECT_) ORDER BY C.ID_")
                                            .arg(child.TableName, owner.TableName),
                                        {});
    } catch (const std::exception& e) {
        Message(QStringLiteral("Таблица %1 не проверена: %2").arg(table.KIND_, QString::fromUtf8(e.what())));
        return true;
    }
    if (orphans.empty())
        return true;
    const QString text = OrphanText(parent);
    const QString head = QStringLiteral("Таблица [%1] %2; %3").arg(child.TableName, table.KIND_, text);
    return InTransaction([&] {
        // Deleted by their ids, bound, in batches of 50 within the table's transaction.
        QVariantList batch;
        // Sends one DELETE with a marker for each id in the batch, "?,?,?" for three. For 120
        // orphans the batches are 50, 50 and 20. The empty batch must return early, as "IN ()" is
        // not valid SQL.
        auto flush = [&] {
            if (batch.isEmpty())
                return;
            QStringList marks;
            for (int i = 0; i < batch.size(); ++i)
                marks << QStringLiteral("?");
            storage->ExecSQLParams(QStringLiteral("DELETE FROM %1 WHERE ID_ IN (%2)").arg(child.TableName, marks.join(QLatin1Char(','))), batch);
            batch.clear();
        };
        for (const QVariantList& row : orphans) {
            const qint64 id = row.value(0).toLongLong();
            Message(id != 0 ? head + QStringLiteral("; ID_= %1").arg(id) : head);
            batch << QVariant(id);
            if (batch.size() >= 50)
                flush();
        }
        // Deletes the remainder that did not fill a batch.
        flush();
        return true;
    });
}

bool TIntegrityCheck::CheckAssetRegisterDuplicates(const TDictTableRow& table)
{
    // The method is called for every table of step 3 and acts on the asset register alone. It
    // reports duplicates and changes nothing.
    if (table.KIND_ != kAssets)
        return true;
    TDnDataSet set(nullptr, kAssets);
    if (!set.IsReady || !set.Open())
        return true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    const QStringList keys = {QStringLiteral("IDNOM_"), QStringLiteral("IDURL_"), QStringLiteral("IDSCLAD_"),
                              QStringLiteral("IDMOL_"), QStringLiteral("IDACC_"), QStringLiteral("IDKBK_")};
    struct TRow
    {
        std::array<qint64, 6> Key;
        QString Partial;
        qint64 Id;
    };
    std::vector<TRow> rows;
    for (c->First(); !c->Eof(); c->Next()) {
        TRow r;
        for (int i = 0; i < 6; ++i)
            r.Key[i] = CellInt(c, keys[i]);
        r.Partial = CellText(c, QStringLiteral("ISPARTIAL_"));
        r.Id = CellInt(c, QStringLiteral("ID_"));
        rows.push_back(r);
    }
    // Sorting brings rows with the same six keys together, so comparing neighbours is enough.
    // ISPARTIAL_ comes next in the order, which puts "0" before "1", and the id decides last.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return std::tie(a.Key, a.Partial, a.Id) < std::tie(b.Key, b.Partial, b.Id);
    });
    // Of rows 4 and 9 with equal keys and "0" in both, only 9 is reported. A row with "1" is not
    // reported, nor does it make a "0" row count as a duplicate, because it sorts after it.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].Key == rows[i - 1].Key && rows[i].Partial == QLatin1String("0")) {
            QString line = QStringLiteral("Таблица [%1] %2; Дублирование записи в регистре ОС!").arg(set.TableName, kAssets);
            if (rows[i].Id != 0)
                line += QStringLiteral("; ID_= %1").arg(rows[i].Id);
            Message(line);
        }
    return true;
}

// ---- steps 5 and 6: the data of one legal entity ----

std::pair<QString, QString> TIntegrityCheck::LegalEntityColumn(const TDictTableRow& table) const
{
    // Returns the column that holds the legal entity's id together with the table's name, or two
    // empty texts if the table has none. Counting and deletion both ask here, so they agree on
    // which rows belong to the entity.
    const QString& key = table.KIND_;
    if (table.TABLETYPE_ == 1 || key.isEmpty())
        return {};
    TDnDataSet probe(nullptr, key);
    if (!probe.IsReady || probe.StorageKind == QLatin1String("CDS"))
        return {};
    // These books are matched through OWNER_, and this is decided before IDURL_ is looked for.
    if (OneOf(key, {"СПРАВОЧНИК.ПОДР_НФА", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ", "СПРАВОЧНИК.СОТРУДНИКИ", "СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД",
                    "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "СПРАВОЧНИК.ДЕТИ", "СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"}))
        return {QStringLiteral("OWNER_"), probe.TableName};
    // In the book of legal entities the row's own id is compared, so the entity itself is deleted
    // along with its data.
    if (key == QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"))
        return {QStringLiteral("ID_"), probe.TableName};
    if (probe.Columns.FindByName(QStringLiteral("IDURL_")))
        return {QStringLiteral("IDURL_"), probe.TableName};
    return {};
}

std::map<QString, qint64> TIntegrityCheck::LegalEntityRowCounts()
{
    std::map<QString, qint64> counts;
    const qint64 id = FOptions.LegalEntityId;
    const bool wasUnrestricted = FConsole.NoRestrictionsOn;
    // Set here as well, because step 5 leaves RunStep before the mode is switched there.
    FConsole.NoRestrictionsOn = true;
    auto restore = qScopeGuard([&] { FConsole.NoRestrictionsOn = wasUnrestricted; });
    for (const TDictTableRow& table : FConsole.Dictionary().Tables()) {
        const auto [column, name] = LegalEntityColumn(table);
        // Two dictionary entries may lead to the same table name; one that already has a count is
        // not counted again.
        if (column.isEmpty() || counts.count(name))
            continue;
        qint64 n = 0;
        try {
            if (FInterBase) {
                // Table and column names cannot be bound as parameters and are put into the text;
                // the id is bound.
                const auto rows = FConsole.Storage()->SelectParams(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(name, column), {QVariant(id)});
                n = rows.empty() ? 0 : rows.front().value(0).toLongLong();
            } else if (FConsole.DtbsCommon && FConsole.DtbsCommon->TableExists(name)) {
                n = FConsole.DtbsCommon->Select(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = %3").arg(name, column, SqlText::Value(cds::Value(id))))->RowCount();
            }
        } catch (const std::exception&) {
            continue;   // a table the storage does not hold
        }
        // Tables without rows of the entity are not entered, and the deletion then passes over
        // them.
        if (n > 0)
            counts[name] = n;
    }
    return counts;
}

bool TIntegrityCheck::DeleteLegalEntityData()
{
    const qint64 id = FOptions.LegalEntityId;
    // Counted before the transaction begins, so that DELETE runs only on tables where rows were
    // found.
    const std::map<QString, qint64> counts = LegalEntityRowCounts();
    QStringList done;
    // One transaction covers the deletion from all the tables, so a failure in one of them fails
    // the whole deletion.
    const bool ok = InTransaction([&] {
        for (const TDictTableRow& table : FConsole.Dictionary().Tables()) {
            const auto [column, name] = LegalEntityColumn(table);
            // The list of finished names keeps a table with several dictionary entries from being
            // deleted from twice.
            if (column.isEmpty() || !counts.count(name) || done.contains(name))
                continue;
            if (OnTable)
                OnTable(table.KIND_);
            // Firebird gets the id as a bound parameter, dBASE as a literal formatted by SqlText.
            const int n = FInterBase ? FConsole.Storage()->ExecSQLParams(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(name, column), {QVariant(id)})
                                     : FConsole.Storage()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(name, column, SqlText::Value(cds::Value(id))));
            done << name;
            if (n > 0)
                Message(QStringLiteral("Таблица %1. Удалено %2").arg(name).arg(n));
        }
        return true;
    });
    // The prefix is added only if the text does not already begin with its first word.
    if (!ok && !Error.startsWith(QStringLiteral("Данные")))
        Error = QStringLiteral("Данные юридического лица не удалены: ") + Error;
    return ok;
}

// ---- step 4: references of reference books ----

bool TIntegrityCheck::ReferenceExists(const QString& tableKey, qint64 id)
{
    // A 0 means that no reference is set, which is valid.
    if (id == 0)
        return true;
    // Enumeration keys have no table of their own here: they are all looked up in the one book of
    // enumerations.
    const QString key = tableKey.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.")) ? QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ") : tableKey;
    const auto ids = IdSet(key);
    return !ids || ids->contains(id);   // a book that cannot be read condemns nothing
}

bool TIntegrityCheck::CheckReferenceLinks(const TDictTableRow& table)
{
    const QString& key = table.KIND_;
    if (!key.startsWith(QStringLiteral("СПРАВОЧНИК.")))
        return true;
    const bool budget = FConsole.BudgetMode();
    // These two books are checked in budget mode only.
    if (!budget && OneOf(key, {"СПРАВОЧНИК.НАСТРОЙКА_КОСГУ", "СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"}))
        return true;
    TDnDataSet set(nullptr, key);
    if (!set.IsReady) {
        Message(QStringLiteral("Таблица %1 не проверена: нет в словаре данных").arg(key));
        return true;
    }
    // A column takes part if the dictionary names a referenced book in its TypeTXT; a book without
    // such columns needs no opening.
    std::vector<std::pair<QString, QString>> pairs;   // column, referenced key
    for (const auto& column : set.Columns)
        if (!column.TypeTXT.trimmed().isEmpty())
            pairs.emplace_back(column.Field_Name.toUpper(), column.TypeTXT.trimmed());
    if (pairs.empty())
        return true;
    // The two groups use ISBUDJET_ in opposite senses: in budget mode the first is narrowed to
    // rows with 1 and the second to rows with 0, otherwise the other way round.
    if (OneOf(key, {"СПРАВОЧНИК.ОПЕРАЦИИ", "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ", "СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"}))
        set.AddCondition(QStringLiteral("ISBUDJET_=\"%1\"").arg(budget ? 1 : 0), true);
    else if (OneOf(key, {"СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ", "СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ", "СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ",
                          "СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ", "СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ", "СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"}))
        set.AddCondition(QStringLiteral("ISBUDJET_=\"%1\"").arg(budget ? 0 : 1), true);
    // A table that cannot be opened is listed and the check goes on with the next one.
    QString failure;
    try {
        // Open may fail by returning false or by throwing; both end in the same message.
        if (!set.Open())
            failure = QStringLiteral("не открывается");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        Message(QStringLiteral("Таблица %1 не проверена: %2").arg(key, failure));
        return true;
    }
    cds::ClientDataSet* c = set.ctClientDataSet1;
    return InTransaction([&] {
        const int count = c->RecordCount();
        int row = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            RecNo(++row, count);
            // Each reference column is judged separately, so one row can give several messages.
            for (const auto& [column, referenced] : pairs) {
                const qint64 v = CellInt(c, column);
                if (ReferenceExists(referenced, v))
                    continue;
                Message(QStringLiteral("[%1, %2, \"%3\", \"%4\"]  неверная ссылка (%5) на %6(_%7)")
                            .arg(key)
                            .arg(CellInt(c, QStringLiteral("ID_")))
                            .arg(CellText(c, QStringLiteral("CODE_")), CellText(c, QStringLiteral("DESCR_")))
                            .arg(v)
                            .arg(referenced, column));
                if (FOptions.NullRefIfNotFound) {
                    set.Edit();
                    // The wrong reference becomes 0, which ReferenceExists accepts, so the same
                    // column is not reported again. The message above has already recorded the old
                    // value.
                    set.SetFieldValue(QLatin1Char('_') + column, cds::Value(qint64(0)));
                    set.Post();
                    if (set.ChangeCount() > 70 && !set.ApplyUpdates(false))
                        throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
                }
            }
        }
        // Writes what is left after the portions sent from inside the loop; with no repairs there
        // is nothing to apply.
        if (set.ChangeCount() > 0 && !set.ApplyUpdates(false))
            throw std::runtime_error(QStringLiteral("Таблица %1: изменения не записаны").arg(set.TableName).toStdString());
        return true;
    });
}
