/*
 * Moves stock data from five old DBF tables into the new books and, if asked, the balances into a
 * register. Run opens the tables, checks the choices, then copies warehouses, persons, groups and
 * items in that order, because later rows look up the new ids of earlier ones through LivingCopy.
 * CopyBalances comes last and joins each old balance to its item, warehouse and person by code. A
 * written register row is noted with Keep beside its old record number before the commit, which
 * lets a repeated run pass over it. FItems and FUnits cache book rows between lookups.
 */
#include "service/migration/uStockTransfer.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uOldTables.h"

#include <cmath>
#include <memory>

namespace StockFiles {

const QString kWarehouses = QStringLiteral("DBSP0110.DBF");
const QString kPersons = QStringLiteral("DBSP0120.DBF");
const QString kGroups = QStringLiteral("DBSP0100.DBF");
const QString kItems = QStringLiteral("DBSP0130.DBF");
const QString kBalances = QStringLiteral("DBMN0010.DBF");
const QString kWarehouseBook = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
const QString kPersonBook = QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
const QString kUnitsKind = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ");
const QString kEnumerations = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
// The column of the old item table that holds the unit of measure as text.
const QString kUnitColumn = QStringLiteral("EDIZM");

}  // namespace StockFiles

using namespace StockFiles;
using namespace RegisterRows;

// Run hands this list to OpenFiles first. Each table read through Old below is named here, so a
// new source table has to be added to the list as well.
const QStringList& TStockTransfer::Files()
{
    // In the order they are looked for.
    static const QStringList files{kBalances, kGroups, kWarehouses, kPersons, kItems};
    return files;
}

// Example: cost 1200, 24 months, use from 15 March 2023, start date 31 December 2023. The span
// runs from 1 March 2023 to 1 January 2024, 306 days; 306 / 30.4375 is 10.05, cut to 10 whole
// months, so the result is 1200 / 24 * 10 = 500.
double TStockTransfer::Depreciation(double cost, const QDate& useStart, int months, const QDate& startDate)
{
    // An unknown date, a term of zero months (which would divide by zero) or use that begins on or
    // after the start date gives no depreciation.
    if (!useStart.isValid() || !startDate.isValid() || months == 0 || useStart >= startDate)
        return 0.0;
    const QDate from(useStart.year(), useStart.month(), 1);
    // The day after the start date decides the last month: 31 December leads to 1 January, so
    // December counts in full, while 15 December leads to 1 December and the unfinished month is
    // left out.
    const QDate next = startDate.addDays(1);
    const QDate to(next.year(), next.month(), 1);
    const double whole = std::trunc(double(from.daysTo(to)) / 30.4375);
    return std::min(cost, cost / months * whole);
}

// Groups and items live in this one book, told apart by _ELEMENT_ ("0" for a group, "1" for an
// item), so CopyGroups, CopyItems and the lookups of both must use the same key.
QString TStockTransfer::ItemsKey() const
{
    return O.Kind == 0 ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
}

// Must follow the same split by O.Kind as ItemsKey, since the register rows carry ids from that
// book.
QString TStockTransfer::RegisterKey() const
{
    return O.Kind == 0 ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ") : QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
}

// Stops at the first step that fails and returns false. What earlier steps have committed stays,
// and the next run recognises it by its living copies.
bool TStockTransfer::Run()
{
    if (!OpenFiles(Files()) || !CheckStart())
        return false;
    // CopyBalances compares each balance with these two accounts to decide whether the dates of
    // use and the depreciation apply.
    FAccount10111 = AccountByCode(QStringLiteral("10.11.1"));
    FAccount10112 = AccountByCode(QStringLiteral("10.11.2"));
    // The choices are checked before the first write, so a missing one leaves the new books
    // untouched.
    if (!CheckChoices())
        return false;
    if (O.CopyBooks) {
        // The order matters: a person needs the new id of the warehouse that owns it, and an item
        // needs the new id of its group.
        if (!CopyWarehouses() || !CopyPersons() || !CopyGroups() || !CopyItems())
            return false;
    } else if (O.CopyRegister) {
        // Everything the register points at must be there before anything is written.
        const QString items = O.Kind == 0 ? QStringLiteral("Материалы") : QStringLiteral("Номенклатура");
        // With the books left out of this run, the register can only point at rows copied earlier.
        // Groups and items are both looked for in the book of ItemsKey, but by different old
        // tables.
        if (!CheckCopied(kWarehouses, kWarehouseBook, QStringLiteral("Склады")) || !CheckCopied(kPersons, kPersonBook, QStringLiteral("МОЛ на складах"))
            || !CheckCopied(kGroups, ItemsKey(), QStringLiteral("Группы ") + items) || !CheckCopied(kItems, ItemsKey(), items))
            return false;
    }
    return !O.CopyRegister || CopyBalances();
}

// Demands only what the chosen work will use: the unit for items without one, and the supplier
// data and accounts for the register. On refusal the reason is left in Error.
bool TStockTransfer::CheckChoices()
{
    if (O.CopyBooks && !C.Unit) {
        // The default unit is required only if some item has a blank unit and no living copy yet.
        // Items already copied are not written again, so their blank units do not matter.
        TOldTable* items = Old(kItems);
        for (bool more = items->First(); more; more = items->Next())
            if (Trimmed(*items, kUnitColumn).isEmpty() && !LivingCopy(kItems, items->RecNo(), ItemsKey())) {
                Error = QStringLiteral("Не выбрана единица измерения для материалов без единицы измерения.");
                return false;
            }
    }
    if (!O.CopyRegister)
        return true;
    if (!C.Counterparty) {
        Error = QStringLiteral("Не выбран контрагент поступления остатков.");
        return false;
    }
    if (!C.Contract) {
        Error = QStringLiteral("Не выбран договор поступления остатков.");
        return false;
    }
    if (!C.TriggerAccount) {
        Error = QStringLiteral("Не выбран счет, остатки которого получают счет затрат.");
        return false;
    }
    // The cost account and its analytics are needed only if a balance falls on the trigger
    // account. The first such balance settles the question, because MissingCost depends on the
    // choices and not on the row; an empty text from it means that nothing is missing.
    TOldTable* balances = Old(kBalances);
    for (bool more = balances->First(); more; more = balances->Next()) {
        int account = 0;
        QString kind;
        if (MappedAccount(Trimmed(*balances, QStringLiteral("BAL_SH")), Trimmed(*balances, QStringLiteral("SUB_SH")), account, kind)
            && account == C.TriggerAccount) {
            Error = C.MissingCost();
            return Error.isEmpty();
        }
    }
    return true;
}

// Finds or makes the parent group first, because every warehouse row written afterwards needs its
// id for _PARENT_.
bool TStockTransfer::CopyWarehouses()
{
    auto set = WriteSet(kWarehouseBook);
    if (!set)
        return false;
    // The group of the warehouses of this register, made once.
    const QString code = QStringLiteral("000") + QString::number(O.Kind + 1);
    // The code is "0001" for kind 0 and "0002" for kind 1, so the two registers keep separate
    // groups. Zero here means that no group has been found yet.
    int group = 0;
    {
        TDnDataSet groups(nullptr, kWarehouseBook);
        groups.AddCondition(groups.TextTerm(QStringLiteral("CODE_"), code), true);
        if (groups.Open()) {
            groups.First();
            // A row with the right code counts only if it is a group and is not marked deleted.
            // The loop ends at the first match.
            while (groups.Fetch() && !group)
                if (MigrationText(&groups, QStringLiteral("_ELEMENT_")) != QLatin1String("1")
                    && MigrationText(&groups, QStringLiteral("_DEL_")) != QLatin1String("1"))
                    group = MigrationInt(&groups, QStringLiteral("_ID_"));
        }
    }
    if (!group) {
        if (!set->Insert())
            return false;
        Put(*set, "_DESCR_", QStringLiteral("Склады ") + (O.Kind == 0 ? QStringLiteral("материалов") : QStringLiteral("номенклатуры")));
        Put(*set, "_ELEMENT_", QStringLiteral("0"));
        Put(*set, "_LVL_", 1);
        Put(*set, "_CODE_", code);
        Put(*set, "_CONNECT_", 0);
        if (!set->Post())
            return false;
        // The id is read from the posted row and the group is committed at once, so a run that
        // breaks off among the warehouses finds the group by its code next time.
        group = MigrationInt(set.get(), QStringLiteral("_ID_"));
        if (!Commit({set.get()}))
            return false;
    }
    // No check is passed, as no warehouse column is read as a number. The same set that wrote the
    // group now takes the warehouses, at level 2 below it.
    return CopyOldRows(*set, kWarehouses, kWarehouseBook, QStringLiteral("Склады - "), nullptr, [&](TOldTable& t) {
        Put(*set, "_DESCR_", OldText(t, QStringLiteral("NAME")));
        Put(*set, "_CODE_", OldText(t, QStringLiteral("CODE")));
        Put(*set, "_ISVNUSRED_", OldFieldValue(t, QStringLiteral("SEB01")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        Put(*set, "_ELEMENT_", QStringLiteral("1"));
        Put(*set, "_PARENT_", group);
        Put(*set, "_LVL_", 2);
        Put(*set, "_CONNECT_", 0);
        return true;
    });
}

bool TStockTransfer::CopyPersons()
{
    auto set = WriteSet(kPersonBook);
    if (!set)
        return false;
    // Maps the old warehouse code to the record number of its row, which is what LivingCopy needs
    // to find the new id.
    const auto warehouses = FirstRows(Old(kWarehouses), {QStringLiteral("CODE")});
    return CopyOldRows(*set, kPersons, kPersonBook, QStringLiteral("МОЛы - "), nullptr, [&](TOldTable& t) {
        Put(*set, "_DESCR_", OldText(t, QStringLiteral("NAME")));
        Put(*set, "_CODE_", OldText(t, QStringLiteral("CODE")));
        Put(*set, "_ELEMENT_", QStringLiteral("1"));
        Put(*set, "_CONNECT_", 0);
        // A person whose warehouse code is unknown is still copied, only without an owner.
        const auto w = warehouses.constFind(Trimmed(t, QStringLiteral("SCODE")));
        if (w != warehouses.constEnd())
            Put(*set, "_OWNER_", LivingCopy(kWarehouses, *w, kWarehouseBook));
        return true;
    });
}

bool TStockTransfer::CopyGroups()
{
    auto set = WriteSet(ItemsKey());
    if (!set)
        return false;
    const QString caption = QStringLiteral("Группы ") + (O.Kind == 0 ? QStringLiteral("мат.") : QStringLiteral("ном.")) + QStringLiteral(" - ");
    // The tax rate is the one numeric column of a group. If OldRowReads refuses it, the row is
    // skipped instead of stopping the whole copy.
    const auto check = [this](TOldTable& t) { return OldRowReads(U, t, {QStringLiteral("NDS")}) ? TRowStep::Copy : TRowStep::Skip; };
    return CopyOldRows(*set, kGroups, ItemsKey(), caption, check, [&](TOldTable& t) {
        Put(*set, "_DESCR_", OldText(t, QStringLiteral("NAME")));
        Put(*set, "_CODE_", OldText(t, QStringLiteral("COD")));
        Put(*set, "_LVL_", 1);
        Put(*set, "_ELEMENT_", QStringLiteral("0"));
        Put(*set, "_STNDS_", OldNumber(t, QStringLiteral("NDS")));
        Put(*set, "_CONNECT_", 0);
        int account = 0;
        QString kind;
        // A group whose old account has no counterpart is written without an account. CopyItems
        // applies the same rule, and CopyBalances can later give such an item the account of a
        // balance.
        if (MappedAccount(Trimmed(t, QStringLiteral("BAL_SH")), Trimmed(t, QStringLiteral("SUB_SH")), account, kind))
            Put(*set, "_IDACCNOM_", account);
        return true;
    });
}

// Returns the id of the unit for an old text, or 0 on failure, which CopyItems turns into a stop.
// The text is trimmed and put in lower case first, so " КГ " is looked up as "кг".
int TStockTransfer::UnitOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // CheckChoices has made sure that a default unit is chosen if an item still to be copied needs
    // it.
    if (t.isEmpty())
        return C.Unit;
    // The units are read once, on the first text that is not blank; a nonzero FUnitsBook marks
    // them as loaded. Rows marked deleted are left out, so no new item is tied to one.
    if (!FUnitsBook) {
        FUnitsBook = CatalogueIdOfKey(kUnitsKind);
        TDnDataSet units(nullptr, kEnumerations);
        units.AddCondition(units.IdTerm(QStringLiteral("CONNECT_"), FUnitsBook), true);
        if (units.Open()) {
            units.First();
            while (units.Fetch())
                if (MigrationText(&units, QStringLiteral("_DEL_")) != QLatin1String("1"))
                    FUnits.insert(MigrationText(&units, QStringLiteral("_CODE_")), MigrationInt(&units, QStringLiteral("_ID_")));
        }
    }
    if (const int id = FUnits.value(t))
        return id;
    // Units may be stored as abbreviations with a full stop: "шт" that is not found is tried again
    // as "шт." before a new unit is made.
    if (const int id = FUnits.value(t + QLatin1Char('.')))
        return id;
    // A new unit, written at once: found by its code by any later run.
    auto set = WriteSet(kEnumerations);
    if (!set || !set->Insert())
        return 0;
    Put(*set, "_CONNECT_", FUnitsBook);
    Put(*set, "_CODE_", t);
    Put(*set, "_DESCR_", t);
    Put(*set, "_ELEMENT_", QStringLiteral("1"));
    if (!set->Post())
        return 0;
    const int id = MigrationInt(set.get(), QStringLiteral("_ID_"));
    if (!Commit({set.get()}))
        return 0;
    // Later items with the same text find the unit here instead of adding a second one.
    FUnits.insert(t, id);
    return id;
}

// Runs after CopyGroups, because the parent, the tax rate and the account of an item are all taken
// by way of its group.
bool TStockTransfer::CopyItems()
{
    auto set = WriteSet(ItemsKey());
    if (!set)
        return false;
    TOldTable* groupTable = Old(kGroups);
    const auto groups = FirstRows(groupTable, {QStringLiteral("COD")});
    const QString caption = (O.Kind == 0 ? QStringLiteral("Материалы") : QStringLiteral("Номенклатура")) + QStringLiteral(" - ");
    // The unit is found or written before the item's row is started.
    int unit = 0;
    const auto check = [&](TOldTable& t) {
        unit = UnitOf(OldText(t, kUnitColumn));
        if (unit)
            return TRowStep::Copy;
        // A reason already set by a failed write is more exact, so the general message fills in
        // only when Error is empty.
        if (Error.isEmpty())
            Error = QStringLiteral("Не удалось записать единицу измерения \"%1\".").arg(Trimmed(t, kUnitColumn));
        return TRowStep::Stop;
    };
    return CopyOldRows(*set, kItems, ItemsKey(), caption, check, [&](TOldTable& t) {
        Put(*set, "_DESCR_", OldText(t, QStringLiteral("NAME")));
        Put(*set, "_CODE_", OldText(t, QStringLiteral("COD")));
        Put(*set, "_ELEMENT_", QStringLiteral("1"));
        Put(*set, "_IDEIZM_", unit);
        Put(*set, "_CONNECT_", 0);
        Put(*set, "_LVL_", 2);
        if (O.Kind == 1)
            Put(*set, "_KIND_", QStringLiteral("1"));
        const auto g = groups.constFind(Trimmed(t, QStringLiteral("GCOD")));
        // The group table is moved to the group's row so that its rate and account can be read.
        // This does not disturb the walk over the items, which is in another table.
        if (g != groups.constEnd() && groupTable->GoToRecNo(*g)) {
            Put(*set, "_PARENT_", LivingCopy(kGroups, *g, ItemsKey()));
            Put(*set, "_STNDS_", OldNumber(*groupTable, QStringLiteral("NDS")));
            int account = 0;
            QString kind;
            if (MappedAccount(Trimmed(*groupTable, QStringLiteral("BAL_SH")), Trimmed(*groupTable, QStringLiteral("SUB_SH")), account, kind))
                Put(*set, "_IDACCNOM_", account);
        } else
            Put(*set, "_LVL_", 1);
        return true;
    });
}

// Loads the new book into FItems by id, groups included. It reads the book and not the old file,
// so items copied by an earlier run are there too. CopyBalances must call it after the items are
// in place.
bool TStockTransfer::ReadItems()
{
    FItems.clear();
    TDnDataSet items(nullptr, ItemsKey());
    if (!items.IsReady || !items.Open())
        return false;
    items.First();
    while (items.Fetch())
        FItems.insert(MigrationInt(&items, QStringLiteral("_ID_")),
                      {MigrationInt(&items, QStringLiteral("_PARENT_")), MigrationInt(&items, QStringLiteral("_IDACCNOM_")),
                       MigrationText(&items, QStringLiteral("_CODE_")), MigrationText(&items, QStringLiteral("_DESCR_"))});
    return true;
}

// Writes one register row for each old balance that has a quantity and a mapped account, in
// batches of BatchRows. A missing item, warehouse or person does not hold the row back; its
// columns are just not filled.
bool TStockTransfer::CopyBalances()
{
    auto set = WriteSet(RegisterKey());
    if (!set || !ReadItems())
        return false;
    // An item is identified by its own code together with its group code, joined by a bar: item 15
    // of group 3 is "15|3". Persons are keyed in the same way by warehouse and own code, and the
    // lookups below must build their keys in that order.
    const auto items = FirstRows(Old(kItems), {QStringLiteral("COD"), QStringLiteral("GCOD")});
    const auto warehouses = FirstRows(Old(kWarehouses), {QStringLiteral("CODE")});
    const auto persons = FirstRows(Old(kPersons), {QStringLiteral("SCODE"), QStringLiteral("CODE")});
    static const QStringList numbers{QStringLiteral("MCOL_ALL"), QStringLiteral("MSUM_SEB"), QStringLiteral("DATE_P"),
                                     QStringLiteral("ANALIT"),   QStringLiteral("DATE_E"),   QStringLiteral("EXPL"),
                                     QStringLiteral("DATE_V")};
    TOldTable* t = Old(kBalances);
    U.StartProgress(t->RecordCount(), QStringLiteral("Регистр - "));
    int pending = 0;
    for (bool more = t->First(); more; more = t->Next()) {
        U.StepProgress();
        const uint32_t recNo = t->RecNo();
        if (LivingCopy(kBalances, recNo, RegisterKey()) || !OldRowReads(U, *t, numbers))
            continue;
        const double quantity = OldNumber(*t, QStringLiteral("MCOL_ALL"));
        // A zero quantity leaves nothing to carry over and would divide by zero in the unit cost.
        // It is tested before the account, so empty balances raise no message about unmapped
        // accounts.
        if (quantity == 0.0)
            continue;
        int account = 0;
        QString kind;
        const QString oldAccount = Trimmed(*t, QStringLiteral("BAL_SH")), oldSub = Trimmed(*t, QStringLiteral("SUB_SH"));
        if (!MappedAccount(oldAccount, oldSub, account, kind)) {
            U.MonitorMessage(QStringLiteral("Файл %1, запись %2: счет %3.%4 не сопоставлен - остаток не перенесен")
                                 .arg(t->Name)
                                 .arg(recNo)
                                 .arg(oldAccount, oldSub));
            continue;
        }
        const auto oldItem = items.constFind(Trimmed(*t, QStringLiteral("MCOD")) + QLatin1Char('|') + Trimmed(*t, QStringLiteral("GCOD")));
        const int item = oldItem != items.constEnd() ? LivingCopy(kItems, *oldItem, ItemsKey()) : 0;
        // An item without an account takes the account of its first balance: written before the
        // row, with the rows of the batch so far.
        if (account != 0 && item != 0 && FItems.contains(item) && FItems[item].Account == 0) {
            TDnDataSet edit(nullptr, ItemsKey());
            edit.AddCondition(edit.IdTerm(QStringLiteral("ID_"), item), true);
            if (edit.Open() && edit.RecordCount() > 0 && edit.Edit()) {
                Put(edit, "_IDACCNOM_", account);
                if (!edit.Post() || !Commit({set.get(), &edit}))
                    return false;
                // The cache is updated with the book, so a later balance of the same item on
                // another account does not replace the first one.
                FItems[item].Account = account;
                // The commit above also wrote the register rows gathered so far, so the batch
                // starts anew.
                pending = 0;
            }
        }
        if (!set->Insert())
            return false;
        Put(*set, "_IDURL_", U.LegalEntity);
        Put(*set, "_IDKAGIN_", C.Counterparty);
        Put(*set, "_IDDOGIN_", C.Contract);
        Put(*set, "_POSTDATE_", cds::Value(OldDate(*t, QStringLiteral("DATE_P"))));
        // MSUM_SEB is a price for one unit: quantity 4 at 25 gives a cost of 100. A null price
        // gives a cost of 0.
        const double cost = OldIsNull(*t, QStringLiteral("MSUM_SEB")) ? 0.0 : quantity * OldNumber(*t, QStringLiteral("MSUM_SEB"));
        const double unitCost = cost / quantity;
        Put(*set, "_BCOL_", quantity);
        Put(*set, "_BSUMSEB_", cost);
        Put(*set, "_BSUMEDSEB_", unitCost);
        Put(*set, "_BSNUSEB_", cost);
        Put(*set, "_BSNUEDSEB_", unitCost);
        if (oldItem != items.constEnd()) {
            Put(*set, "_IDNOM_", item);
            // The group, code and name are copied into the register row from the cached item, so
            // they match the new book and not the old table.
            if (const auto it = FItems.constFind(item); it != FItems.constEnd()) {
                Put(*set, "_IDGROUP_", it->Parent);
                Put(*set, "_SHOTCODE_", it->Code);
                Put(*set, "_SHOTDESCR_", it->Name);
            }
            if (O.Kind == 1)
                Put(*set, "_IDVIDNOM_", int(OldNumber(*t, QStringLiteral("ANALIT"))));
        } else {
            U.MonitorMessage(QStringLiteral("Не найден") + (O.Kind == 0 ? QStringLiteral(" материал") : QStringLiteral("а номенклатура"))
                             + QStringLiteral(" код \"") + Trimmed(*t, QStringLiteral("MCOD")) + QLatin1Char('"'));
        }
        const QString scode = Trimmed(*t, QStringLiteral("SCODE"));
        if (const auto w = warehouses.constFind(scode); w != warehouses.constEnd()) {
            Put(*set, "_IDSCLAD_", LivingCopy(kWarehouses, *w, kWarehouseBook));
            // The person is looked up only within a known warehouse, since the same person code
            // can occur under several warehouses.
            const auto p = persons.constFind(scode + QLatin1Char('|') + Trimmed(*t, QStringLiteral("CODEMOL")));
            if (p != persons.constEnd())
                Put(*set, "_IDMOL_", LivingCopy(kPersons, *p, kPersonBook));
        }
        Put(*set, "_IDACC_", account);
        if (account == C.TriggerAccount) {
            Put(*set, "_IDACCZT_", C.CostAccount);
            // Fills _IDANL1ZT_ to _IDANL3ZT_ from the three chosen cost analytics, whose indexes
            // run from 0 to 2.
            for (int i = 0; i < 3; ++i)
                Put(*set, QStringLiteral("_IDANL%1ZT_").arg(i + 1).toLatin1().constData(), C.CostAnalytics[i]);
        }
        Put(*set, "_VIDUCH_", kind);
        double depreciation = 0.0;
        // The test for zero keeps a balance without an account from matching a looked-up account
        // that is itself 0.
        if (account != 0 && (account == FAccount10111 || account == FAccount10112)) {
            const QDate useStart = OldDate(*t, QStringLiteral("DATE_E"));
            const int months = int(OldNumber(*t, QStringLiteral("EXPL")));
            Put(*set, "_DEXPIN_", cds::Value(useStart));
            Put(*set, "_DEXPMONTH_", months);
            Put(*set, "_DEXPOUT_", cds::Value(OldDate(*t, QStringLiteral("DATE_V"))));
            // Only materials get a computed depreciation. For nomenclature the dates and the term
            // are stored but the sum stays 0.
            if (O.Kind == 0)
                depreciation = Depreciation(cost, useStart, months, Start);
        }
        Put(*set, "_BSUMAM_", depreciation);
        // The _E columns repeat the quantity, cost and depreciation of the _B columns, so a change
        // to one set has to be made in the other.
        Put(*set, "_ECOL_", quantity);
        Put(*set, "_ESUMSEB_", cost);
        Put(*set, "_ESUMEDSEB_", unitCost);
        Put(*set, "_ESNUSEB_", cost);
        Put(*set, "_ESNUEDSEB_", unitCost);
        Put(*set, "_ESUMAM_", depreciation);
        if (!set->Post())
            return false;
        // The new id exists only after Post. The pair has to be kept before the next commit, so
        // that the row and its link to the old record are written together.
        Keep(kBalances, recNo, MigrationInt(set.get(), QStringLiteral("_ID_")), RegisterKey());
        ++Written;
        if (++pending >= BatchRows) {
            if (!Commit({set.get()}))
                return false;
            pending = 0;
        }
    }
    // Writes the last, incomplete batch.
    return Commit({set.get()});
}
