/*
 * Recalculates the average stock cost of one month and writes the changed figures to the stock
 * cards, their movements and the disposal document rows. Prepare must come first: it checks the
 * month and builds the rules through which the calculation asks for settings. OpenStage0 then
 * collects the items, and RunStage0 hands them one by one to CalcItem, each in its own
 * transaction, so a failing item does not undo the others. CalcItem loads cards and movements into
 * TAverageCostCalc, lets it compute in memory and stores what differs. RegisterType 1 selects the
 * goods tables, other values the materials.
 */
#include "service/processing/uAverageCost.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterValues.h"

#include <QLocale>
#include <map>
#include <set>

using namespace uRegisterValues;

namespace {
// One hook for the whole process, created on first use; an empty hook means writes go ahead.
TAverageCost::TWriteHook& WriteHook()
{
    static TAverageCost::TWriteHook hook;
    return hook;
}

QString IdList(const std::set<int>& ids)
{
    // The ids 3, 7 and 12 give "3,7,12". An empty set gives an empty text and so a broken "in ()"
    // condition, which is why callers test for emptiness first.
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}


// Writes the columns when any of them differs from the stored value (the set on its row).
bool WriteWhenDiffers(TDnDataSet* set, const QList<std::pair<const char*, cds::Value>>& values)
{
    bool differs = false;
    for (const auto& [key, value] : values) {
        const cds::Value stored = Field(set, QString::fromLatin1(key));
        // Numbers within 1e-9 count as equal, so rounding noise does not rewrite a row: 10.5
        // against 10.5000000001 is no change. For text the stored side is trimmed, as it may carry
        // padding.
        if (value.isNumber() ? std::fabs(stored.toDouble() - value.toDouble()) > 1e-9 : stored.toString().trimmed() != value.toString()) {
            differs = true;
            break;
        }
    }
    if (!differs)
        return false;
    set->Edit();
    // One differing column rewrites the whole group, which keeps a unit cost and its sum in step.
    for (const auto& [key, value] : values)
        set->SetFieldValue(QString::fromLatin1(key), value);
    set->Post();
    return true;
}

QDate DateFromOption(const QString& text)
{
    // Tries the usual conversion first and then the first ten characters as an ISO date, so
    // "2024-03-31 00:00" still gives 31.03.2024.
    const QDate date = cds::Value(text).toDate();
    return date.isValid() ? date : QDate::fromString(text.left(10), Qt::ISODate);
}

QString DateText(const QDate& date, const QString& text)
{
    // An option that is not a date is shown as it is stored, so the user can see what the setting
    // holds.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : text;
}
}  // namespace

TAverageCost::TWriteHook TAverageCost::SetWriteHook(TWriteHook hook)
{
    // Hands back the previous hook, so a caller can restore it afterwards.
    return std::exchange(WriteHook(), std::move(hook));
}

TAverageCost::TAverageCost(QObject* owner) : TProcessing(owner)
{
    Stages = QStringList{QStringLiteral("Расчет складской цены")};
}

TAverageCost::~TAverageCost() = default;

QString TAverageCost::RegisterKey() const
{
    return RegisterType == 1 ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
}

QString TAverageCost::DisposalRowsKey() const
{
    return RegisterType == 1 ? QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_ТОВАРОВ") : QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ");
}

QString TAverageCost::ItemBookKey() const
{
    return RegisterType == 1 ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
}

QString TAverageCost::RightKey(int registerType)
{
    return registerType == 1 ? QStringLiteral("ОБРАБОТКА.РАСЧЕТ_СРЕДНЕЙ_НОМЕНКЛАТУРА")
                             : QStringLiteral("ОБРАБОТКА.РАСЧЕТ_СРЕДНЕЙ_МАТЕРИАЛЫ");
}

void TAverageCost::AddMessage(const QString& line)
{
    Messages << line;
    if (TDnDataContext* ctx = DnDataContext())
        ctx->AddMessage(line);
}

bool TAverageCost::Prepare()
{
    Messages.clear();
    FailedItems.clear();
    // Services set from outside are used as they are; otherwise an own object is made and held by
    // FOwnServices, while Services merely points to it.
    if (!Services) {
        FOwnServices = std::make_unique<TRegisterServices>();
        Services = FOwnServices.get();
    }
    // A month and year that make no date end the run before anything is read.
    const QDate begin(Year, Month, 1);
    if (Year < 1 || Month < 1 || Month > 12 || !begin.isValid())
        return false;
    FBeginDate = begin;
    // The last day follows the calendar: February 2024 ends on the 29th, February 2023 on the
    // 28th.
    FEndDate = QDate(Year, Month, begin.daysInMonth());
    const QString first = Services->GeneralOption(QStringLiteral("_BDATEITOG_"));
    const QString last = Services->GeneralOption(QStringLiteral("_EDATEITOG_"));
    const QDate rangeBegin = DateFromOption(first), rangeEnd = DateFromOption(last);
    // The whole month has to fit in the range. With totals from 01.01.2024 to 31.03.2024, March is
    // accepted and April refused, because 30.04 lies past the end. An unreadable bound also
    // refuses the run.
    if (!rangeBegin.isValid() || !rangeEnd.isValid() || FBeginDate < rangeBegin || FEndDate > rangeEnd) {
        ShowMessageBox(QStringLiteral("Период расчета должен лежать в диапазоне ") + DateText(rangeBegin, first)
                           + QStringLiteral(" - ") + DateText(rangeEnd, last),
                       QStringLiteral("Контроль"), MB_ICONINFORMATION);
        return false;
    }

    // The rules below capture this pointer by value, so they stay bound to the services in use
    // now, and that object must live as long as the rules are called.
    TRegisterServices* services = Services;
    const bool goods = RegisterType == 1;
    // The goods' extra sums go along outside budget accounting.
    FGoodsSums = goods && services->GeneralOption(QStringLiteral("_ISBUDJET_")).trimmed() != QLatin1String("1");
    const QString itemBook = ItemBookKey();
    FRules.Method = [services, goods](int entity, int item) { return services->WriteOffMethod(entity, item, goods); };
    FRules.WarehouseAverages = [services](int warehouse) {
        return services->BookValue(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), warehouse, QStringLiteral("_ISVNUSRED_")).toString().trimmed()
               == QLatin1String("1");
    };
    // The general option is read once here, the flag of the legal entity on each call. Both must
    // be "1" for the counterparty to be kept.
    const bool keepPartners = services->GeneralOption(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1");
    FRules.KeepsCounterparty = [services, keepPartners](int entity) {
        return keepPartners
               && services->BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, QStringLiteral("_ISRNOUSN_")).toString().trimmed()
                      == QLatin1String("1");
    };
    FRules.MovingWithoutTime = [services, goods](int entity) {
        return services->BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity,
                                   goods ? QStringLiteral("_ISTOVNOTM_") : QStringLiteral("_ISTMCNOTM_"))
                   .toString()
                   .trimmed()
               == QLatin1String("1");
    };
    FRules.ItemName = [services, itemBook](int item) {
        const cds::Value code = services->BookValue(itemBook, item, QStringLiteral("_CODE_"));
        // An item without a code in the book gets an empty name, and RunStage0 then reports it by
        // its id.
        if (code.isNull())
            return QString();
        return code.toString().trimmed() + QLatin1Char(' ')
               + services->BookValue(itemBook, item, QStringLiteral("_DESCR_")).toString().trimmed();
    };
    return true;
}

bool TAverageCost::Finish()
{
    FItems.clear();
    return true;
}

bool TAverageCost::OpenStage0()
{
    ShowOperation(QStringLiteral("[Открывается регистр складских карточек]"));
    FItems.clear();
    TDnDataSet cards(nullptr, RegisterKey());
    if (!cards.IsReady)
        return false;
    // Two of these columns serve the item list and the entity condition; the full cards are read
    // later, item by item.
    cards.FieldList = QStringLiteral("ID_,IDNOM_,IDURL_");
    if (LegalEntityId != 0)
        cards.AddCondition(cards.IdTerm(QStringLiteral("IDURL_"), LegalEntityId), true);
    if (!cards.Open())
        return false;
    // An item with several cards appears once, in ascending id order: cards of items 7, 3, 7 give
    // 3, 7.
    std::set<int> items;
    cds::ClientDataSet* c = cards.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        items.insert(IntOf(&cards, "_IDNOM_"));
    for (int id : items)
        FItems << id;
    return true;
}

bool TAverageCost::RunStage0()
{
    ResetProgress();
    if (View)
        View->SetGaugeMaximum(FItems.size());
    for (int item : FItems) {
        // Stopping takes effect between items, so an item is not cut off halfway and those already
        // done stay written.
        if (FBreak)
            return false;
        bool changed = false;
        bool ok = false;
        try {
            // An exception counts as a plain failure: the item is reported and the loop moves on
            // to the next one.
            ok = RunInOneTransaction([&] { return CalcItem(item, changed); });
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            // CalcItem may have set the flag before it failed; without this reset the failed item
            // would be counted as modified.
            changed = false;
            FailedItems << item;
            const QString name = FRules.ItemName ? FRules.ItemName(item) : QString();
            AddMessage(QStringLiteral("Средняя цена не записана: ")
                       + (name.isEmpty() ? QStringLiteral("позиция %1").arg(item) : QStringLiteral("\"%1\"").arg(name))
                       + QStringLiteral("; позиция оставлена без изменений."));
        }
        ++FRecordNo;
        if (changed)
            ++FModifiedCount;
        else
            ++FNotModifiedCount;
        ShowModifiedCounter(FModifiedCount);
        ShowNotModifiedCounter(FNotModifiedCount);
        ShowRecordCounter(FRecordNo);
        AdvanceProgress();
    }
    return true;
}

bool TAverageCost::CalcItem(int itemId, bool& changed)
{
    // Returning true with changed left false means there was nothing to write; false means the
    // item failed and its transaction should not stand.
    changed = false;
    TDnDataSet cards(nullptr, RegisterKey());
    QString condition = cards.IdTerm(QStringLiteral("IDNOM_"), itemId);
    if (LegalEntityId != 0)
        condition += QStringLiteral("and") + cards.IdTerm(QStringLiteral("IDURL_"), LegalEntityId);
    cards.AddCondition(condition, true);
    if (!cards.Open())
        return false;
    cards.SetIndexFields(QStringLiteral("_ID_"));

    TAverageCostCalc calc(FRules, FBeginDate, FEndDate, EndOfMonthCards);
    calc.GoodsSums = FGoodsSums;
    std::set<int> cardIds;
    cds::ClientDataSet* c = cards.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        TCostCard card;
        card.Id = IntOf(&cards, "_ID_");
        card.ItemId = itemId;
        card.LegalEntity = IntOf(&cards, "_IDURL_");
        // The write-off method depends on the legal entity, so one item may have cards on both
        // sides. Cards with another method stay out of the calculation, and their movements are
        // not loaded either.
        if (!TAverageCostCalc::IsAverageMethod(FRules.Method(card.LegalEntity, itemId)))
            continue;
        card.Warehouse = IntOf(&cards, "_IDSCLAD_");
        card.Person = IntOf(&cards, "_IDMOL_");
        card.Counterparty = IntOf(&cards, "_IDKAGIN_");
        card.Contract = IntOf(&cards, "_IDDOGIN_");
        card.Account = IntOf(&cards, "_IDACC_");
        card.Kbk = IntOf(&cards, "_IDKBK_");
        card.Fin = TextOf(&cards, "_IFIN_");
        card.Expiry = DateOf(&cards, "_DEXPIN_");
        card.BeginQty = NumOf(&cards, "_BCOL_");
        card.BeginSum = NumOf(&cards, "_BSUMSEB_");
        card.BeginTaxSum = NumOf(&cards, "_BSNUSEB_");
        card.BeginPr = NumOf(&cards, "_BSUMPR_");
        card.BeginVr = NumOf(&cards, "_BSUMVR_");
        calc.Cards.push_back(card);
        cardIds.insert(card.Id);
    }
    // No card uses the average, so the item is finished without a change. This also keeps the id
    // list below from being empty.
    if (cardIds.empty())
        return true;

    TDnDataSet movements(nullptr, RegisterKey() + QStringLiteral("_ОБОРОТЫ"));
    // There is no date limit here; the bounds of the month were given to the calculator when it
    // was created.
    movements.AddCondition(QStringLiteral("(CONNECT_ in (%1))").arg(IdList(cardIds)), true);
    if (!movements.Open())
        return false;
    movements.SetIndexFields(QStringLiteral("_ID_"));
    cds::ClientDataSet* mc = movements.ctClientDataSet1;
    for (mc->First(); !mc->Eof(); mc->Next()) {
        TCostMovement m;
        m.Id = IntOf(&movements, "_ID_");
        m.CardId = IntOf(&movements, "_CONNECT_");
        m.Date = DateOf(&movements, "_DOCDATE_");
        m.Time = TextOf(&movements, "_DOCTIME_");
        m.Credit = TextOf(&movements, "_ISCREDIT_") == QLatin1String("1");
        m.DebQty = NumOf(&movements, "_DEBCOL_");
        m.CredQty = NumOf(&movements, "_CREDCOL_");
        m.Sum = NumOf(&movements, "_SUMSEB_");
        m.Unit = NumOf(&movements, "_SUMEDSEB_");
        m.TaxSum = NumOf(&movements, "_SNUSEB_");
        m.TaxUnit = NumOf(&movements, "_SNUEDSEB_");
        m.SumAm = NumOf(&movements, "_SUMAM_");
        m.Pr = NumOf(&movements, "_SUMPR_");
        m.Vr = NumOf(&movements, "_SUMVR_");
        m.Transfer = TextOf(&movements, "_ISVNPER_") == QLatin1String("1");
        m.IssueId = IntOf(&movements, "_IDVNRASH_");
        m.InBasket = IntOf(&movements, "_INBASKET_");
        m.Correction = TextOf(&movements, "_ISCORR_") == QLatin1String("1");
        m.InUse = TextOf(&movements, "_ISINEXPL_") == QLatin1String("1");
        m.AmFull = TextOf(&movements, "_ISAMFULL_") == QLatin1String("1");
        m.DocId = IntOf(&movements, "_IDDOC_");
        m.DocRowId = IntOf(&movements, "_IDDOCITEM_");
        calc.Movements.push_back(m);
    }

    // Works on the Cards and Movements lists in memory and may add movements marked New. The
    // tables are untouched up to this point.
    calc.Compute();
    for (const QString& line : calc.Messages)
        AddMessage(line);

    // The cards: balances always, the average unit costs only when the month closes the range.
    const bool closesRange = FEndDate == DateFromOption(Services->GeneralOption(QStringLiteral("_EDATEITOG_")));
    for (const TCostCard& card : calc.Cards) {
        if (!cards.LocateRecord(QStringLiteral("_ID_"), cds::Value(card.Id)))
            return false;
        // Accounting and tax figures are compared as separate groups, so a tax difference alone
        // does not rewrite the accounting columns.
        QList<std::pair<const char*, cds::Value>> main{{"_ESUMEDSEB_", card.EndUnit}, {"_ESUMSEB_", card.EndSum}, {"_ECOL_", card.EndQty}};
        QList<std::pair<const char*, cds::Value>> tax{{"_ESNUEDSEB_", card.EndTaxUnit}, {"_ESNUSEB_", card.EndTaxSum}};
        if (closesRange) {
            main.append({"_SRSUMED_", TAverageCostCalc::Round6(card.AvgUnit)});
            tax.append({"_SRSNUED_", TAverageCostCalc::Round6(card.AvgTaxUnit)});
        }
        changed |= WriteWhenDiffers(&cards, main);
        changed |= WriteWhenDiffers(&cards, tax);
        if (FGoodsSums)
            changed |= WriteWhenDiffers(&cards, {{"_ESUMPR_", card.EndPr}, {"_ESUMVR_", card.EndVr}, {"_ECOL_", card.EndQty}});
    }

    // The movements, and the disposal rows of the issues.
    std::set<int> rowIds;
    // Collects the document rows of all linked movements, so the disposal table is read once and
    // not per movement.
    for (const TCostMovement& m : calc.Movements)
        if (m.DocId != 0 && m.DocRowId != 0)
            rowIds.insert(m.DocRowId);
    std::unique_ptr<TDnDataSet> rows;
    if (!rowIds.empty()) {
        rows = std::make_unique<TDnDataSet>(nullptr, DisposalRowsKey());
        rows->AddCondition(QStringLiteral("(ID_ in (%1))").arg(IdList(rowIds)), true);
        if (!rows->Open())
            return false;
    }
    auto docRow = [&](const TCostMovement& m) {
        // The row id must also belong to the movement's document, otherwise the movement is
        // treated as having no row. A successful call leaves the set on the row that the writes
        // below change.
        return rows && rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(m.DocRowId))
               && IntOf(rows.get(), "_CONNECT_") == m.DocId;
    };
    for (const TCostMovement& m : calc.Movements) {
        if (m.New) {
            // A new correction without an amount is not stored at all.
            if (m.Sum == 0 && m.TaxSum == 0)
                continue;
            const TCostCard* card = nullptr;
            for (const auto& x : calc.Cards)
                if (x.Id == m.CardId)
                    card = &x;
            movements.Insert();
            movements.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(m.CardId));
            movements.SetFieldValue(QStringLiteral("_BASKET_"), cds::Value(card ? card->Basket : m.Basket));
            movements.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(m.Date));
            movements.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(m.Time));
            // Stored as a correction on the receipt side. The next run loads it with Correction
            // set, so it can be changed, or removed once it comes to nothing.
            movements.SetFieldValue(QStringLiteral("_ISCORR_"), cds::Value(QStringLiteral("1")));
            movements.SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QStringLiteral("0")));
            movements.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("Б/Н")));
            movements.SetFieldValue(QStringLiteral("_KAGNAME_"), cds::Value(QStringLiteral("КОРРЕКТИРОВОЧНАЯ ЗАПИСЬ.")));
            movements.SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(m.Sum));
            movements.SetFieldValue(QStringLiteral("_SNUSEB_"), cds::Value(m.TaxSum));
            movements.Post();
            changed = true;
            // A new record has no stored row to look up and no document row to update, so the rest
            // of the loop does not apply to it.
            continue;
        }
        if (!movements.LocateRecord(QStringLiteral("_ID_"), cds::Value(m.Id)))
            return false;
        if (m.Correction && m.Sum == 0 && m.TaxSum == 0) {
            // A correcting record that comes to nothing goes.
            movements.MarkDeleted(QStringLiteral("1"), true);
            changed = true;
            continue;
        }
        changed |= WriteWhenDiffers(&movements, {{"_SUMEDSEB_", m.Unit}, {"_SUMSEB_", m.Sum}});
        changed |= WriteWhenDiffers(&movements, {{"_SNUEDSEB_", m.TaxUnit}, {"_SNUSEB_", m.TaxSum}});
        changed |= WriteWhenDiffers(&movements, {{"_SUMAM_", m.SumAm}});
        if (FGoodsSums)
            changed |= WriteWhenDiffers(&movements, {{"_SUMPR_", m.Pr}, {"_SUMVR_", m.Vr}});
        // An issue passes its cost on to the disposal row it came from. docRow stands last in the
        // condition because it moves the set, which is needed only when the other tests hold.
        if (m.Credit && m.DocId != 0 && m.DocRowId != 0 && docRow(m)) {
            changed |= WriteWhenDiffers(rows.get(), {{"_SUMSEB_", m.Sum}, {"_SUMEDSEB_", m.Unit}});
            changed |= WriteWhenDiffers(rows.get(), {{"_SNUSEB_", m.TaxSum}, {"_SNUEDSEB_", m.TaxUnit}});
            if (FGoodsSums)
                changed |= WriteWhenDiffers(rows.get(), {{"_SUMPR_", m.Pr}, {"_SUMVR_", m.Vr}});
        } else if (!m.Credit && !m.Correction && m.AmFull && m.DocId != 0 && m.DocRowId != 0 && docRow(m)) {
            changed |= WriteWhenDiffers(rows.get(), {{"_SUMSP_", m.SumAm}});
        }
    }
    // Nothing differs, so neither the hook nor the tables are touched.
    if (!changed)
        return true;
    // The three tables of the item, each written after the hook had its say.
    auto hook = [itemId] { return !WriteHook() || WriteHook()(itemId); };
    // The chain stops at the first refusal or failed write and returns false, which makes
    // RunStage0 report the item. The hook is asked before the third step even when there are no
    // disposal rows.
    return hook() && cards.ApplyUpdates(false) && hook() && movements.ApplyUpdates(false) && hook()
           && (!rows || rows->ApplyUpdates(false));
}
