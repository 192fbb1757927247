/*
 * Carries operations, opening balances and documents from the old tables into the new sets, guided
 * by the operation and chart mapping sets of TUpgrade. Operations go first in practice, because
 * TransferDocuments takes the new operation ids from the mapping rows that CopyOldOperation fills.
 * Work is done one unit at a time: new rows are left pending, the old record's id is noted with
 * KeepId, and CommitWithIds writes both. A later run looks the noted ids up and skips units whose
 * new row still exists. The mapping sets are shared cursors, so much of the code depends on which
 * row they stand on.
 */
#include "service/migration/uWinTransfer.h"

#include "core/data/uDnDataSet.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uTransferBooks.h"
#include "shell/console/uAppConsole.h"

#include <algorithm>
#include <vector>

namespace {

const QString kOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");
const QString kSubOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА");
const QString kTemplates = QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ");

// Opens a set on the condition ID_ = 0, which gives the columns to insert into without loading the
// table. The result is null when the set is not ready or does not open, so callers must test it
// before use.
std::unique_ptr<TDnDataSet> EmptySet(const QString& key)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, key);
    if (!set->IsReady)
        return {};
    set->AddCondition(set->IdTerm(QStringLiteral("ID_"), 0), true);
    if (!set->Open())
        return {};
    return set;
}

bool Has(TDnDataSet* set, const char* column)
{
    return set->ctClientDataSet1->FindField(QString::fromLatin1(column)) != nullptr;
}

// Changes one column of the row the set stands on. The change stays pending until the caller
// commits the set.
void Put(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    set->Edit();
    set->SetFieldValue(key, value, true);
    set->Post();
}

// The ids of the rows of a set in its order.
QList<int> RowIds(TDnDataSet* set)
{
    // The ids are gathered before the work starts, because the loop in TransferOperations changes
    // the very columns its filter tests and moves the cursor.
    QList<int> ids;
    set->First();
    while (set->Fetch())
        ids << MigrationInt(set, QStringLiteral("_ID_"));
    return ids;
}

}  // namespace

const QString TWinTransfer::Totals = QStringLiteral("РЕГИСТР.БУХИТОГИ");

TWinTransfer::TWinTransfer(TUpgrade& upgrade) : U(upgrade) {}

TWinTransfer::~TWinTransfer() = default;

QString TWinTransfer::ChartKind(int oldAccount)
{
    // Looks the account up in the shared chart map and then puts the cursor back, so callers may
    // use it in the middle of a row loop. Account 0 and an account without a mapping row both give
    // an empty kind.
    TDnDataSet* map = U.ChartMap;
    cds::ClientDataSet* set = map->ctClientDataSet1;
    const int keep = set->RecNo();
    QString kind;
    if (oldAccount != 0 && map->LocateRecord(QStringLiteral("_IDACCOLD_"), cds::Value(oldAccount), true))
        kind = MigrationText(map, QStringLiteral("_VIDUCH_"));
    if (keep > 0)
        set->SetRecNo(keep);
    return kind;
}

// ---- operations ------------------------------------------------------------------------------

int TWinTransfer::TransferOperations()
{
    TDnDataSet* ops = U.OperationMap;
    if (U.IsDos || !ops || !ops->IsReady)
        return 0;
    // Takes ticked rows that still lack a new operation or sub-operation. IDHOPER_ = 0 passes,
    // IDHOPER_ = 7 with IDPOPER_ = 0 passes, and 7 with 3 is left out as complete.
    ops->SetFilter(QStringLiteral("(ISCOPYHOP_ = '1')and((IDHOPER_ = 0)or((IDHOPER_ <> 0)and(IDPOPER_ = 0)))"));
    const QList<int> rows = RowIds(ops);
    U.StartProgress(int(rows.size()), QStringLiteral("Операции - "));
    int copied = 0;
    for (int id : rows) {
        if (U.StopFlag)
            break;
        U.StepProgress();
        // The cursor is set by id on each turn, since the previous copy may have moved it or taken
        // its row out of the filter.
        if (!ops->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
            continue;
        if (CopyOldOperation())
            ++copied;
        // A row that left the filter has all it needs.
        bool here = ops->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
        // A sub-operation's row whose operation was mapped just now gets its sub-operation too.
        if (here && MigrationInt(ops, QStringLiteral("_IDPOOLD_")) != 0 && MigrationInt(ops, QStringLiteral("_IDHOPER_")) != 0
            && MigrationInt(ops, QStringLiteral("_IDPOPER_")) == 0) {
            // The first call filled _IDHOPER_, so this second call takes the sub-operation branch.
            // One mapping row can therefore add two to the count.
            if (CopyOldOperation())
                ++copied;
            here = ops->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
        }
        // The row is still under the filter and has no new operation, so the copy did not get as
        // far as the mapping row.
        if (here && MigrationInt(ops, QStringLiteral("_IDHOPER_")) == 0)
            U.MonitorMessage(QStringLiteral("Операция \"") + MigrationText(ops, QStringLiteral("_DESCROLD_"))
                             + QStringLiteral("\" не скопирована"));
    }
    U.EndProgress();
    // The filter belongs to the shared mapping set and has to go before others use it. The
    // console's own operation set is refreshed as well, so that it shows the rows just added.
    ops->SetFilter(QString());
    ops->Refresh();
    if (TAppConsole* console = AppConsole())
        if (TDnDataSet* cached = console->DataSetByName(QStringLiteral("HOperDataSet")))
            cached->Refresh();
    return copied;
}

bool TWinTransfer::CopyOldOperation()
{
    // Handles the current mapping row in two steps: copy the old record unless an earlier copy
    // still exists, then write the new id and its accounts into the mapping row. The second step
    // also runs when nothing had to be copied, so false can mean "mapped to an existing copy" as
    // well as "failed".
    TOldTable* heads = U.OpenOldTable(QStringLiteral("SET0009.DBF"));
    TOldTable* templates = U.OpenOldTable(QStringLiteral("SET0010.DBF"));
    TOldTable* subs = U.OpenOldTable(QStringLiteral("SET0013.DBF"));
    if (!heads || !templates || !subs)
        return false;
    TDnDataSet* ops = U.OperationMap;
    const int row = MigrationInt(ops, QStringLiteral("_ID_"));
    // The state of the mapping row picks the branch: once an operation is set and the
    // sub-operation is not, the sub-operation is due. IDHOPER_ = 0 means the operation itself
    // comes first.
    const bool sub = MigrationInt(ops, QStringLiteral("_IDHOPER_")) != 0 && MigrationInt(ops, QStringLiteral("_IDPOPER_")) == 0;
    TOldTable* old = sub ? subs : heads;
    const int oldId = MigrationInt(ops, sub ? QStringLiteral("_IDPOOLD_") : QStringLiteral("_IDHOOLD_"));
    // A filter left on the table could hide the record from the search.
    old->ClearFilter();
    if (oldId == 0 || !old->LocateAll({QStringLiteral("ID_")}, {QString::number(oldId)}))
        return false;
    const QString key = sub ? kSubOperations : kOperations;
    auto target = EmptySet(key);
    auto newTemplates = EmptySet(kTemplates);
    if (!target || !newTemplates)
        return false;
    const uint32_t rec = old->RecNo();
    // The id noted for this old record by an earlier copy; when its row still lives, the copy is
    // skipped and no duplicate arises.
    int newId = U.CopiedId(old->Name, rec);
    bool copiedNow = false;
    if (!TUpgrade::RowLives(key, newId)) {
        const int connect = OldFieldValue(*old, QStringLiteral("CONNECT_")).toInt();
        // A sub-operation belongs to the new operation of its row.
        if (!TransferBooks::CopyOldRecord(U, target.get(), *old, sub ? MigrationInt(ops, QStringLiteral("_IDHOPER_")) : connect,
                                          QString(), QString()))
            return false;
        if (sub && Has(target.get(), "OWNER_"))
            Put(target.get(), QStringLiteral("_OWNER_"), cds::Value(MigrationInt(ops, QStringLiteral("_IDHOPER_"))));
        newId = MigrationInt(target.get(), QStringLiteral("_ID_"));
        // Noted before the commit, so that CommitWithIds can write the id pair along with the new
        // rows.
        U.KeepId(old->Name, rec, newId, key);
        copiedNow = true;
        if (!sub) {
            // The entry templates of the operation, once with it.
            templates->SetFilter(QStringLiteral("OWNER_"), QString::number(oldId));
            for (bool more = templates->First(); more; more = templates->Next()) {
                if (!TransferBooks::CopyOldRecord(U, newTemplates.get(), *templates, 0, QString(), QString()))
                    return false;
                Put(newTemplates.get(), QStringLiteral("_OWNER_"), cds::Value(newId));
                U.KeepId(templates->Name, templates->RecNo(), MigrationInt(newTemplates.get(), QStringLiteral("_ID_")), kTemplates);
            }
            templates->ClearFilter();
        }
        // Operation and templates are handed over in one call, so an operation is not left without
        // its templates when the write fails.
        if (!U.CommitWithIds({target.get(), newTemplates.get()})) {
            Error = QStringLiteral("Не удалось записать операцию ") + MigrationText(ops, QStringLiteral("_DESCROLD_"));
            return false;
        }
    }
    // The new operation's accounts into the mapping row.
    TDnDataSet stored(nullptr, key);
    stored.AddCondition(stored.IdTerm(QStringLiteral("ID_"), newId), true);
    stored.Open();
    // Back to the row remembered at the start; if the copy moved the cursor, the edit below would
    // land on another mapping row.
    ops->LocateRecord(QStringLiteral("_ID_"), cds::Value(row), true);
    ops->Edit();
    ops->SetFieldValue(sub ? QStringLiteral("_IDPOPER_") : QStringLiteral("_IDHOPER_"), cds::Value(newId), true);
    QStringList columns{QStringLiteral("IDACCFBS_"), QStringLiteral("IDACCFKS_"), QStringLiteral("IDACCFDS_"), QStringLiteral("IDACCFNS_")};
    if (!sub)
        columns << QStringLiteral("IDACCFXS_");
    // Account columns that the new table does not have are passed over, and the mapping row keeps
    // its values there.
    for (const QString& c : columns)
        if (stored.ctClientDataSet1->FindField(c))
            ops->SetFieldValue(QLatin1Char('_') + c, stored.GetFieldValue(QLatin1Char('_') + c), true);
    ops->Post();
    ops->ApplyUpdates(false);
    return copiedNow;
}

// ---- balances --------------------------------------------------------------------------------

bool TWinTransfer::AddOpeningBalance(const TNewAccountKey& key, const QString& kind, double amount)
{
    // Nothing becomes pending for a zero amount, and the totals set is left where it was.
    if (amount == 0)
        return true;
    // The entity and the unit come from U, not from the parameters, so the caller must set them
    // for the old row before calling.
    const QString mdx = MakeTotalsKey(key[0], key[1], key[2], key[3], key[4], key[5], U.LegalEntity, U.EconomicUnit, kind, true);
    TDnDataSet* t = FTotals.get();
    t->AddCondition(t->TextTerm(QStringLiteral("MDXKEY_"), mdx), true);
    t->AddCondition(t->IdTerm(QStringLiteral("IDACC_"), key[0]));
    if (!t->Open())
        return false;
    // Old rows that translate to the same key add up in one totals row. With 100 stored and 50
    // coming in, _SALDOB_ becomes 150.
    if (t->RecordCount() > 0) {
        t->First();
        t->Edit();
    } else {
        t->Insert();
        t->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(U.LegalEntity), true);
        t->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(U.EconomicUnit), true);
        t->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(kind), true);
        t->SetFieldValue(QStringLiteral("_PERIOD_"), cds::Value(U.BalancePeriod), true);
        t->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("С")), true);
        t->SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(U.DefaultCurrency), true);
        t->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(key[0]), true);
        t->SetFieldValue(QStringLiteral("_MDXKEY_"), cds::Value(mdx), true);
        t->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(0), true);
        for (int i = 1; i <= 5; ++i) {
            // Reads the current row of the chart map, which must therefore stand on the account
            // being transferred. The map supplies three analytics kinds; positions 4 and 5 get 0,
            // though their analytics values are still stored.
            const int sc = i <= 3 ? MigrationInt(U.ChartMap, QStringLiteral("_IDSC%1_").arg(i)) : 0;
            t->SetFieldValue(QStringLiteral("_IDSC%1_").arg(i), cds::Value(sc), true);
            t->SetFieldValue(QStringLiteral("_IDANL%1_").arg(i), cds::Value(key[size_t(i)]), true);
        }
        // A new row starts from zero, so the addition below serves both the new and the existing
        // row.
        t->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(0.0), true);
    }
    t->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(t->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble() + amount), true);
    return t->Post();
}

int TWinTransfer::TransferBalances()
{
    if (U.IsDos)
        return 0;
    TOldTable* old = U.OpenOldTable(QStringLiteral("REG0001.dbf"));
    if (!old)
        return 0;
    FTotals = std::make_unique<TDnDataSet>(nullptr, Totals);
    if (!FTotals->IsReady)
        return 0;
    old->ClearFilter();
    const QString period = U.BalancePeriod.toString(QStringLiteral("dd.MM.yyyy"));
    const auto copied = U.CopiedIds(old->Name);
    // The loop overwrites both values in U for each balance row; they are kept here and restored
    // after the loop, which also covers the exits by break.
    const int runEntity = U.LegalEntity, runUnit = U.EconomicUnit;
    // The first pass collects record numbers, so the total for the progress display is known
    // before the first write. Rows with a zero balance or from another period drop out here.
    std::vector<uint32_t> rows;
    for (bool more = old->First(); more; more = old->Next()) {
        if (!OldRowReads(U, *old, {QStringLiteral("SALDOB_"), QStringLiteral("PERIOD_")}))
            continue;
        if (OldFieldValue(*old, QStringLiteral("SALDOB_")).toDouble() != 0
            && OldFieldValue(*old, QStringLiteral("PERIOD_")).toDate().toString(QStringLiteral("dd.MM.yyyy")) == period)
            rows.push_back(old->RecNo());
    }
    U.StartProgress(int(rows.size()), QStringLiteral("Сальдо - "));
    int added = 0;
    for (uint32_t rec : rows) {
        if (U.StopFlag)
            break;
        U.StepProgress();
        const auto before = copied.find(rec);
        // The old row was added by an earlier run and its totals row still exists; adding it again
        // would double the amount.
        if (before != copied.end() && TUpgrade::RowLives(Totals, before->first))
            continue;
        old->GoToRecNo(rec);
        QVariantList oldKey{OldFieldValue(*old, QStringLiteral("IDACC_"))};
        for (int i = 1; i <= 5; ++i)
            oldKey << OldFieldValue(*old, QStringLiteral("IDANL%1_").arg(i));
        TNewAccountKey key{};
        // A balance that cannot be translated is reported and skipped, and the run goes on. The
        // message names the old account code when the chart map knows the account, otherwise its
        // bare id.
        if (!U.TranslateOldAccount(oldKey, key)) {
            const int oldAccount = oldKey.first().toInt();
            if (U.ChartMap->LocateRecord(QStringLiteral("_IDACCOLD_"), cds::Value(oldAccount), true))
                U.MonitorMessage(QStringLiteral("Не скопировано сальдо счета ") + MigrationText(U.ChartMap, QStringLiteral("_CODEOLD_")));
            else
                U.MonitorMessage(QStringLiteral("Не скопировано сальдо. ID счета ") + QString::number(oldAccount));
            continue;
        }
        // Relies on the translation having left the chart map on the row of this account;
        // AddOpeningBalance reads its analytics kinds from the same row.
        const QString kind = MigrationText(U.ChartMap, QStringLiteral("_VIDUCH_"));
        U.LegalEntity = OldFieldValue(*old, QStringLiteral("IDURL_")).toInt();
        U.EconomicUnit = OldFieldValue(*old, QStringLiteral("IDUA_")).toInt();
        const bool ok = AddOpeningBalance(key, kind, OldFieldValue(*old, QStringLiteral("SALDOB_")).toDouble());
        U.KeepId(old->Name, rec, MigrationInt(FTotals.get(), QStringLiteral("_ID_")), Totals);
        // The old row's amount and its id go together: a run started again never adds it twice.
        if (!ok || !U.CommitWithIds({FTotals.get()})) {
            // Drops the pending change of this row and ends the run. Rows committed before it
            // stay, and a new run continues after them.
            FTotals->CancelUpdates();
            Error = QStringLiteral("Не удалось записать сальдо.");
            break;
        }
        ++added;
    }
    U.LegalEntity = runEntity;
    U.EconomicUnit = runUnit;
    U.EndProgress();
    FTotals.reset();
    return added;
}

// ---- documents -------------------------------------------------------------------------------

bool TWinTransfer::OpenOldDocumentTable(const QString& tableKey, int oldDocument, TDnDataSet*& set, TOldTable*& old)
{
    // On success the old table remains filtered to the document and the caller loops over it
    // directly. On false, neither output may be relied on.
    set = nullptr;
    old = nullptr;
    // A document kind need not have each of the tables; a key the dictionary does not know simply
    // means there is nothing to copy.
    if (TUpgrade::DictionaryTableId(tableKey) == 0)
        return false;
    // The sets are kept for the whole run, so a table is opened once and not per document. A set
    // that could not be opened is kept as null and is not tried again.
    auto it = FSets.find(tableKey);
    if (it == FSets.end())
        it = FSets.emplace(tableKey, EmptySet(tableKey)).first;
    set = it->second.get();
    if (!set)
        return false;
    // The old files carry the same physical names as the new tables, so the name of the old file
    // is derived from the new set.
    old = U.OpenOldTable(set->PhysicalTableName() + QStringLiteral(".dbf"));
    if (!old)
        return false;
    old->SetFilter(QStringLiteral("CONNECT_"), QString::number(oldDocument));
    return old->VisibleCount() > 0;
}

int TWinTransfer::TransferDocuments()
{
    if (U.IsDos || !U.OperationMap)
        return 0;
    TOldTable* journal = U.OpenOldTable(QStringLiteral("JURN0001.DBF"));
    if (!journal)
        return 0;
    TDnDataSet* kinds = AppConsole() ? AppConsole()->DataSetByName(QStringLiteral("DocDataSet")) : nullptr;
    auto newJournal = EmptySet(TDosTransfer::JournalKey);
    if (!kinds || !newJournal)
        return 0;
    // The old documents within the dates, by date.
    journal->ClearFilter();
    std::vector<std::pair<QDate, uint32_t>> order;
    for (bool more = journal->First(); more; more = journal->Next()) {
        if (!OldRowReads(U, *journal, {QStringLiteral("DOCDATE_")}))
            continue;
        const QDate d = OldFieldValue(*journal, QStringLiteral("DOCDATE_")).toDate();
        // Both bounds are inclusive, and an invalid date leaves its side open. From 01.01 with no
        // end date, everything dated 01.01 or later is taken.
        if ((!U.BeginDate.isValid() || d >= U.BeginDate) && (!U.EndDate.isValid() || d <= U.EndDate))
            order.push_back({d, journal->RecNo()});
    }
    // A stable sort keeps documents of the same date in their journal order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto copied = U.CopiedIds(journal->Name);
    TDnDataSet* ops = U.OperationMap;
    // A filter on ticked rows would hide operations that were mapped earlier or by hand, and their
    // documents would be reported as unmapped.
    ops->SetFilter(QString());
    U.StartProgress(int(order.size()), QStringLiteral("Документы - "));
    int done = 0;
    for (const auto& [date, rec] : order) {
        if (U.StopFlag)
            break;
        U.StepProgress();
        const auto before = copied.find(rec);
        if (before != copied.end() && TUpgrade::RowLives(TDosTransfer::JournalKey, before->first, true))
            continue;
        journal->GoToRecNo(rec);
        const int oldId = OldFieldValue(*journal, QStringLiteral("ID_")).toInt();
        const int oldOperation = OldFieldValue(*journal, QStringLiteral("IDHOPER_")).toInt();
        if (!ops->LocateRecord(QStringLiteral("_IDHOOLD_"), cds::Value(oldOperation), true)) {
            U.MonitorMessage(QStringLiteral("Не найдена старая операция в таблице соответствий ( ID документа = %1, ID операции = %2 )")
                                 .arg(oldId).arg(oldOperation));
            continue;
        }
        const int operation = MigrationInt(ops, QStringLiteral("_IDHOPER_"));
        if (operation == 0) {
            U.MonitorMessage(QStringLiteral("Не задано соответствие операций для \"") + MigrationText(ops, QStringLiteral("_DESCROLD_"))
                             + QLatin1Char('"'));
            continue;
        }
        // The document kind is taken from the mapping row, not from the journal. A kind id missing
        // from the list, or one without a kind name, skips the document without a message.
        const int kindId = MigrationInt(ops, QStringLiteral("_IDCODEOLD_"));
        if (!kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true))
            continue;
        const QString kind = MigrationText(kinds, QStringLiteral("_KIND_"));
        if (kind.isEmpty())
            continue;
        // Read into locals now, because the search for sub-operations further down moves the
        // mapping set to other rows.
        const QString opKind = MigrationText(ops, QStringLiteral("_VIDUCH_"));
        const bool byAccounts = MigrationText(ops, QStringLiteral("_ISVIDUCH_")) == QLatin1String("1");

        // The journal row: every document comes over unposted, one not posted before marked deleted.
        TDnDataSet* j = newJournal.get();
        if (!TransferBooks::CopyOldRecord(U, j, *journal, -1, opKind, QString()))
            break;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation), true);
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(kindId), true);
        // An old ISPOST_ of 0 gives _DEL_ = 1 and _ISPOST_ = 0; an old 1 leaves _DEL_ as copied
        // and still gives _ISPOST_ = 0. The test reads the old row, so it does not depend on the
        // reset below.
        if (OldValueText(OldFieldValue(*journal, QStringLiteral("ISPOST_"))).trimmed() == QLatin1String("0"))
            j->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("1")), true);
        j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")), true);
        j->Post();
        // The new journal id ties the header, the rows and the additional tables to this document.
        const int document = MigrationInt(j, QStringLiteral("_ID_"));
        // Gathers the sets that hold pending rows of this document, so that one commit covers them
        // all.
        QList<TDnDataSet*> sets{j};

        TDnDataSet* set = nullptr;
        TOldTable* old = nullptr;
        // Tells the user that the header and rows will be missing; the journal row is still
        // written.
        if (TUpgrade::DictionaryTableId(QStringLiteral("ДОКУМЕНТ.") + kind) == 0)
            U.MonitorMessage(QStringLiteral("Документ ID %1: вида \"%2\" нет в словаре данных, перенесена только строка журнала").arg(oldId).arg(kind));
        if (OpenOldDocumentTable(QStringLiteral("ДОКУМЕНТ.") + kind, oldId, set, old)) {
            if (TransferBooks::CopyOldRecord(U, set, *old, document, opKind, QString())) {
                if (Has(set, "ISZAVANS_"))
                    Put(set, QStringLiteral("_ISZAVANS_"), cds::Value(QStringLiteral("1")));
                // For such operations the accounting kind follows from the accounts. One side of
                // kind "НП" is enough to turn the header and the journal row to "НП".
                if (byAccounts) {
                    const QString debit = ChartKind(OldFieldValue(*old, QStringLiteral("IDACCBS_")).toInt());
                    const QString credit = ChartKind(OldFieldValue(*old, QStringLiteral("IDACCKS_")).toInt());
                    if (debit == QStringLiteral("НП") || credit == QStringLiteral("НП")) {
                        if (Has(set, "VIDUCHBS_"))
                            Put(set, QStringLiteral("_VIDUCHBS_"), cds::Value(QStringLiteral("НП")));
                        Put(j, QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("НП")));
                    }
                }
                sets << set;
            }
        }
        if (OpenOldDocumentTable(QStringLiteral("ДОК.ТАБЛИЦА.") + kind, oldId, set, old)) {
            for (bool more = old->First(); more; more = old->Next()) {
                // Without the account rule each row takes the operation's kind as debit and has no
                // credit kind; with it, both come from the row's own accounts.
                QString debit = opKind, credit;
                if (byAccounts) {
                    debit = ChartKind(OldFieldValue(*old, QStringLiteral("IDACCBS_")).toInt());
                    credit = ChartKind(OldFieldValue(*old, QStringLiteral("IDACCKS_")).toInt());
                }
                if (!TransferBooks::CopyOldRecord(U, set, *old, document, debit, credit))
                    break;
                const int oldSub = OldFieldValue(*old, QStringLiteral("IDPOPER_")).toInt();
                if (oldSub != 0 && Has(set, "IDPOPER_") && ops->LocateRecord(QStringLiteral("_IDPOOLD_"), cds::Value(oldSub), true)) {
                    // The row keeps a link to the new sub-operation, whose kind replaces the one
                    // worked out above.
                    Put(set, QStringLiteral("_IDPOPER_"), cds::Value(MigrationInt(ops, QStringLiteral("_IDPOPER_"))));
                    if (Has(set, "VIDUCH_"))
                        Put(set, QStringLiteral("_VIDUCH_"), cds::Value(MigrationText(ops, QStringLiteral("_VIDUCH_"))));
                }
            }
            sets << set;
        }
        // Read back from the journal row because the header step may have changed it to "НП"; the
        // additional tables must follow that value and not opKind.
        const QString journalKind = MigrationText(j, QStringLiteral("_VIDUCH_"));
        for (const QString& prefix : {QStringLiteral("ДОК.ДОП."), QStringLiteral("ДОК.ДОПДОП.")})
            if (OpenOldDocumentTable(prefix + kind, oldId, set, old)) {
                for (bool more = old->First(); more; more = old->Next())
                    if (!TransferBooks::CopyOldRecord(U, set, *old, document, journalKind, QString()))
                        break;
                sets << set;
            }
        // The id of the journal row stands for the whole document: a later run tests this one id
        // to decide whether to skip it.
        U.KeepId(journal->Name, rec, document, TDosTransfer::JournalKey);
        if (!U.CommitWithIds(sets, [] {
                if (TDosTransfer::BeforeIdsHook())
                    TDosTransfer::BeforeIdsHook()();
            })) {
            // The sets are shared between documents, so all pending rows of the failed one are
            // dropped before the run stops. Documents committed earlier stay.
            for (TDnDataSet* s : sets)
                s->CancelUpdates();
            Error = QStringLiteral("Не удалось записать документ ID %1.").arg(oldId);
            break;
        }
        ++done;
    }
    U.EndProgress();
    FSets.clear();
    return done;
}
