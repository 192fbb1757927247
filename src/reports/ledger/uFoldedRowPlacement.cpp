/*
 * Shared steps for reports that place folded totals rows into a table. A report opens or rebuilds
 * its table, sets the totals' parameters from its record, then walks the folded rows or kept
 * entries with a callback that places them. PlacementAccounts names the accounts a row goes to,
 * EditSheetRow finds or starts the row, and AddFoldedAmounts adds the sums to it. The walks return
 * false when the run is broken, while missing or closed data counts as nothing to walk.
 */
#include "reports/ledger/uFoldedRowPlacement.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "reports/workbook/uCustomReportForm.h"

using TotalsFields::Money;

// EditSheetRow lists its key values in this order, so the two must change together.
const QString kSheetRowKey = QStringLiteral("_IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;IDCUR_;ISCUR_");

bool OpenReportTableAfresh(TDnDataSet& table, const QString& index)
{
    // The condition is there to open the table with its columns but without the rows stored
    // earlier.
    table.AddCondition(QStringLiteral("ID_ = -1"), true);
    if (!table.Open())
        return false;
    table.ctClientDataSet1->SetLogChanges(false);
    table.SetIndexFields(index);
    return true;
}

bool RebuildTableInMemory(TDnDataSet& table, const cds::FieldDefs& defs, const QString& indexFieldNames)
{
    cds::ClientDataSet* set = table.ctClientDataSet1;
    // The set is closed and cut off from its provider and file before the new columns are defined,
    // so CreateDataSet builds it in memory. The table's own structure and the index follow, as
    // both rely on the columns existing.
    if (set->Active())
        set->Close();
    set->SetProvider(nullptr);
    set->SetFileName(QString());
    // The columns are these alone, not those the table declares in the database.
    set->ClearFields();
    set->SetFieldDefs(defs);
    set->CreateDataSet();
    if (!set->Active())
        return false;
    set->SetLogChanges(false);
    table.LoadStructureFromFieldDefs();
    set->SetIndexFieldNames(indexFieldNames);
    return true;
}

void SetTotalsFromParams(TBookkeepingTotals& totals, TDnDataSet& record)
{
    // Clearing comes first, since it would otherwise wipe the values set below.
    totals.ClearParams();
    totals.LegalEntityId = RefIdOf(record.GetFieldValue(QStringLiteral("_IDURL_")));
    totals.SetIFinFilter(record.GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed());
    totals.SectorId = RefIdOf(record.GetFieldValue(QStringLiteral("_IDUA_")));
    totals.PeriodStart = record.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    totals.PeriodEnd = record.GetFieldValue(QStringLiteral("_EDATE_")).toDate();
}

bool ShowWalkProgress(TCustomReportForm& form, const QString& prefix, int number, int count)
{
    const int percent = count > 0 ? int(qint64(number) * 100 / count) : 100;
    // The line and the pending window messages once per percent: the same text again shows nothing new.
    if (number > 1 && count > 0 && int(qint64(number - 1) * 100 / count) == percent)
        return !form.Broken;
    return form.ShowProgress(prefix + QString::number(percent) + QLatin1Char('%'));
}

bool WalkKeptEntries(TCustomReportForm& form, TBookkeepingTotals& totals, const QString& prefix,
                     const std::function<void(cds::ClientDataSet*)>& visit)
{
    TDnDataSet* kept = totals.CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    entries->SetIndexFieldNames(QStringLiteral("DOCDATE_;ID_"));
    const int count = entries->RecordCount();
    int number = 0;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!ShowWalkProgress(form, prefix, ++number, count))
            return false;
        // The callback gets the set standing on the current entry and must leave the cursor there,
        // because Next continues from it.
        visit(entries);
    }
    return true;
}

bool FoldedRowIsEmpty(const TRegisterFields& f)
{
    return Money(f.RSaldoBDt) == 0 && Money(f.RSaldoBCt) == 0 && Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0
           && Money(f.RSaldoEDt) == 0 && Money(f.RSaldoECt) == 0;
}

bool WalkFoldedRows(TCustomReportForm& form, TDnDataSet* folded, const QString& prefix,
                    const std::function<void(const TRegisterFields&)>& place)
{
    if (!folded || !folded->ctClientDataSet1 || !folded->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* rows = folded->ctClientDataSet1;
    TRegisterFields f;
    // The fields are bound once and follow the cursor, so the callback reads the current row
    // through the same object.
    if (!f.Bind(rows))
        return true;
    const int count = rows->RecordCount();
    int number = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!ShowWalkProgress(form, prefix, ++number, count))
            return false;
        // A row with six zero amounts counts towards the progress but is not placed.
        if (FoldedRowIsEmpty(f))
            continue;
        place(f);
    }
    return true;
}

// For account 12 under 11 under top account 10, placing by subaccounts gives 12, 11, 10, or 12, 11
// when last is 11. Without subaccounts it gives last if set, otherwise 10. An unknown account
// gives an empty list, and the account object is left on the last account visited.
QList<int> PlacementAccounts(TAccount& account, int accountId, bool bySubAccounts, int last)
{
    account.SetAccountId(accountId);
    if (accountId == 0 || account.Code.trimmed().isEmpty())
        return {};
    if (!bySubAccounts && last != 0)
        return {last};
    QList<int> chain = {accountId};
    bool reachedTop = account.ParentId == 0;
    while (account.ParentId != 0 && chain.last() != last) {
        const int parent = account.ParentId;
        account.SetAccountId(parent);
        if (account.Code.trimmed().isEmpty())
            break;
        chain << parent;
        reachedTop = account.ParentId == 0;
    }
    if (bySubAccounts)
        return chain;
    // A chain cut short by a parent without a code has no top account, so the row is placed
    // nowhere.
    return reachedTop ? QList<int>{chain.last()} : QList<int>{};
}

void EditSheetRow(TDnDataSet& table, int account, const std::array<int, 5>& anl, int currency, const QString& kind,
                  const std::function<void()>& insert)
{
    const std::vector<cds::Value> key = {cds::Value(account), cds::Value(anl[0]), cds::Value(anl[1]),
                                         cds::Value(anl[2]),  cds::Value(anl[3]), cds::Value(anl[4]),
                                         cds::Value(currency), cds::Value(kind)};
    if (table.FindKey(key)) {
        table.Edit();
        return;
    }
    // The callback has to write the key columns, or the next search would miss this row. Neither
    // branch posts; that is left to the caller.
    table.Insert();
    insert();
}

// An amount of the current report row kept as it is: the table's columns show two places, while a
// quantity has four, and a row summed from many folded rows must not be rounded on the way.
static void SetExactAmount(TDnDataSet& t, const QString& key, TMoney amount)
{
    const QString name = t.FieldNameByKey(key);
    if (cds::Field* f = name.isEmpty() ? nullptr : t.ctClientDataSet1->FindField(name))
        f->SetValue(cds::Value(MoneyToDouble(amount)));
}

void AddFoldedAmounts(TDnDataSet& t, const TRegisterFields& f, int activity, bool turnoverOnly, bool net)
{
    auto add = [&t](const char* key, TMoney amount) {
        const QString k = QString::fromLatin1(key);
        SetExactAmount(t, k, MoneyOf(t.GetFieldValue(k)) + amount);
    };
    add("_OBOROTDT_", Money(f.ROborotDt));
    add("_OBOROTCT_", Money(f.ROborotCt));
    if (turnoverOnly)
        return;
    auto balance = [&](const char* debitKey, const char* creditKey, const cds::Field* debitAdd, const cds::Field* creditAdd) {
        const QString dk = QString::fromLatin1(debitKey), ck = QString::fromLatin1(creditKey);
        TMoney debit = MoneyOf(t.GetFieldValue(dk)) + Money(debitAdd);
        TMoney credit = MoneyOf(t.GetFieldValue(ck)) + Money(creditAdd);
        // Netting works on the row's running sums: debit 100 and credit 30 become 70 and 0 before
        // the account's activity is applied. Opening and closing balances are netted separately,
        // and turnovers are not netted.
        if (net) {
            const TMoney difference = debit - credit;
            debit = difference > 0 ? difference : 0;
            credit = difference < 0 ? -difference : 0;
            MoveBySideOfAccount(activity, debit, credit);
        }
        SetExactAmount(t, dk, debit);
        SetExactAmount(t, ck, credit);
    };
    balance("_BSALDODT_", "_BSALDOCT_", f.RSaldoBDt, f.RSaldoBCt);
    balance("_ESALDODT_", "_ESALDOCT_", f.RSaldoEDt, f.RSaldoECt);
}

void WriteClippedText(TDnDataSet& table, const QString& key, const QString& text)
{
    const QString name = table.FieldNameByKey(key);
    const cds::Field* f = name.isEmpty() ? nullptr : table.ctClientDataSet1->FindField(name);
    // The text is cut to the column's declared size; a column that is not found or has no size
    // takes it whole.
    table.SetFieldValue(key, cds::Value(f && f->Size() > 0 ? text.left(f->Size()) : text));
}

void CollapseMoney(const TAccount& account, qint64& debit, qint64& credit)
{
    // CollapseBalance works on doubles, so the amounts are converted for the call and back again
    // afterwards.
    double d = MoneyToDouble(debit), c = MoneyToDouble(credit);
    account.CollapseBalance(d, c);
    debit = MoneyOf(d);
    credit = MoneyOf(c);
}
