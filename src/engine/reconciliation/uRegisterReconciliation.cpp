/*
 * Compares the balances of a register with the bookkeeping totals and writes each deviation as a
 * document row. Run goes through four steps in a fixed order: Prepare settles the accounts,
 * positions and flags, CollectTotals and CollectRegister add their side into the shared map Rows,
 * and WriteDifferences turns the entries that differ into document rows. The two sides meet only
 * if they build equal keys, so a change to the key in one collector has to be made in the other.
 * MonitorLines stands apart: it describes the rows already in a document and needs no run before
 * it.
 */
#include "engine/reconciliation/uRegisterReconciliation.h"

#include "engine/reconciliation/uReconciliationBooks.h"

#include "engine/documents/uDocument.h"
#include "engine/registers/uNUchet.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"

#include <QCoreApplication>
#include <QHash>

namespace {

using ReconciliationBooks::Text;

// Amounts are compared in whole kopecks, so 10.126 counts as 10.13 and smaller remainders do not
// make a deviation.
double Kopecks(TMoney value)
{
    return RoundByFactor(100, MoneyToDouble(value));
}

const QString kAssets = QStringLiteral("РЕГИСТР.ОС");
const QString kGoods = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
const QString kMaterials = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");

// The depreciation accounts as the chart stores them: the budget one, or the ordinary ones.
bool IsDepreciationCode(const QString& code, bool budget)
{
    if (budget)
        return code.trimmed() == QLatin1String("104");
    // These codes are compared whole and with their leading blank, unlike the budget code above,
    // which is trimmed first.
    return code == QLatin1String(" 02.01") || code == QLatin1String(" 02.02") || code == QLatin1String(" 05");
}

bool OptionSet(const cds::Value& v)
{
    return Text(v) == QLatin1String("1");
}

}  // namespace

// The first item position that is set decides, fixed assets before goods before materials. An
// account with none of them gives an empty key, on which CollectRegister returns at once and
// leaves the register side empty.
QString TReconciliationPositions::RegisterKey() const
{
    if (Asset)
        return kAssets;
    if (Goods)
        return kGoods;
    if (Material)
        return kMaterials;
    return QString();
}

// Register minus bookkeeping: 1500 in the register against 1200 in the totals gives 300, and a
// negative result means the books hold more.
double TReconciliationValues::SumDifference() const
{
    return Kopecks(Sum - SumBT);
}

// The difference is rounded to two decimals although CollectRegister keeps quantities to four:
// 2.004 against 2 gives 0.
double TReconciliationValues::ColDifference() const
{
    return Kopecks(Col - ColBT);
}

QString ReconciliationFilterMessage()
{
    return QStringLiteral("Не определен фильтр операции или не выбран счет для обработки!");
}

QString TRegisterReconciliation::MonitorTitle()
{
    return QStringLiteral("ТАБЛИЧНАЯ ЧАСТЬ ДОКУМЕНТА СВЕРКИ РЕГИСТРОВ И БИ.");
}

TRegisterReconciliation::TRegisterReconciliation(TDocument* document) : Document(document) {}

// Called for every record, but passes on a change of the whole percentage alone: with 200 records,
// numbers 2 and 3 both give 1, so the second call returns early. Callers start `shown` at -1 so
// that a first value of 0 is still reported.
void TRegisterReconciliation::Report(const QString& caption, int number, int count, int& shown)
{
    const int percent = count <= 0 ? 100 : int(double(number) / count * 100);
    if (percent == shown)
        return;
    shown = percent;
    if (Progress)
        Progress(caption + QString::number(percent) + QLatin1Char('%'));
    // Pending events are handled here, in the middle of a pass, so handlers of the application can
    // run between two records.
    QCoreApplication::processEvents();
}

bool TRegisterReconciliation::Prepare(QString* error)
{
    // Both collectors add to what they find in Rows, so the results of an earlier run have to go
    // first or they would be counted twice.
    Rows.clear();
    Accounts.clear();
    RegisterAccounts.clear();
    FRegisterAccounts.clear();
    Positions = {};
    Quantitative = OffBalance = TaxComparison = Depreciation = false;
    // Two accounts steer the run: the reference account from the document's header supplies the
    // analytics' positions and the flags, while the filter account from the operation decides
    // which accounts are compared. Both are required.
    ReferenceAccount = Document && Document->Header ? RefIdOf(Document->Header->GetFieldValue(QStringLiteral("_IDACCBS_"))) : 0;
    const int operation = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) : 0;
    FilterAccount = RefIdOf(ReconciliationBooks::ElementValue(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operation,
                                                              QStringLiteral("_IDACCFBS_")));
    if (ReferenceAccount == 0 || FilterAccount == 0) {
        if (error)
            *error = ReconciliationFilterMessage();
        return false;
    }
    FChart.Load();
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();

    // The reference account: its positions and flags.
    TAccount reference;
    reference.SetAccountId(ReferenceAccount);
    Positions = ReconciliationBooks::PositionsOf(reference);
    Quantitative = reference.IsQuantity;
    OffBalance = reference.IsOffBalance;
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // Tax comparison needs all of these at once: the general option, no budget mode, a reference
    // account that is neither off-balance nor a tax account, a legal entity with both of its
    // options set, and a current TNUchet, without which TaxAccountOf would give 0 for every
    // account.
    TaxComparison = console && OptionSet(console->OptionByKey(QStringLiteral("_ISNU_"))) && !budget && !OffBalance
                    && !reference.IsTaxAccounting && entity != 0
                    && OptionSet(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISPBU18_")))
                    && OptionSet(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOOB_")))
                    && TNUchet::Current();

    // The filter account, everything under it and, with the tax comparison, their tax accounts.
    for (int id : FChart.Ids())
        if (FChart.IsUnder(id, FilterAccount))
            Accounts << id;
    if (TaxComparison) {
        // The loop runs over a copy because it appends to Accounts, which would invalidate the
        // iterators of a loop over the list itself. Tax accounts added here are therefore not
        // mapped a second time.
        const QList<int> own = Accounts;
        for (int id : own) {
            const TTotalsChartAccount* a = FChart.Find(id);
            if (!a || !a->Element)
                continue;
            const int tax = ReconciliationBooks::TaxAccountOf(id);
            // Several accounts may map to the same tax account, which must enter the list once.
            if (tax != 0 && !Accounts.contains(tax))
                Accounts << tax;
        }
    }
    // One depreciation account among the compared ones switches the whole run: CollectTotals then
    // turns the sign of the amounts, and CollectRegister reads the depreciation columns and
    // accounts of fixed assets.
    for (int id : Accounts) {
        const TTotalsChartAccount* a = FChart.Find(id);
        if (a && IsDepreciationCode(a->Code, budget))
            Depreciation = true;
    }

    // The register accounts: at the reference account's item positions a book of the items.
    const int goods = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    const int goodsKinds = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    const int materials = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
    const int materialKinds = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"));
    const int assets = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС"));
    const int assetKinds = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА"));
    auto at = [](const TTotalsChartAccount* a, int position, int book, int kindBook) {
        // Positions count from 1 while Kinds counts from 0. Position 0, a book the reference
        // account lacks, never matches.
        if (position < 1 || position > 5)
            return false;
        const int kind = a->Kinds[size_t(position - 1)];
        return kind != 0 && (kind == book || kind == kindBook);
    };
    // An account takes part if it has the item book or its kind book at the same position as the
    // reference account, because both collectors read the item from that position. The ids are
    // kept twice: as a list for the query of CollectTotals and as a set for the lookup per card in
    // CollectRegister.
    for (int id : FChart.Ids()) {
        const TTotalsChartAccount* a = FChart.Find(id);
        if (!a || !a->Element || !Accounts.contains(id))
            continue;
        if (at(a, Positions.Goods, goods, goodsKinds) || at(a, Positions.Material, materials, materialKinds)
            || at(a, Positions.Asset, assets, assetKinds)) {
            RegisterAccounts << id;
            FRegisterAccounts.insert(id);
        }
    }
    return true;
}

bool TRegisterReconciliation::CollectTotals(QString* error)
{
    // Without accounts the condition below would become "in ()", which is not valid SQL. The
    // bookkeeping side simply stays empty and the run goes on.
    if (RegisterAccounts.isEmpty())
        return true;
    TBookkeepingTotals totals;
    totals.ClearParams();
    totals.Quiet = true;
    QStringList ids;
    for (int id : RegisterAccounts)
        ids << QString::number(id);
    totals.ExtraCondition = QStringLiteral(" and(IDACC_ in (") + ids.join(QLatin1Char(',')) + QStringLiteral("))");
    totals.SetIFinFilter(Text(Document->JournalValue(QStringLiteral("_IFIN_"))));
    totals.LegalEntityId = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    const int currency = RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_")));
    // With no currency on the document, or the default one, the totals are read without a type and
    // the loop below leaves out the currency rows.
    const bool foreign = currency != 0 && currency != totals.DefaultCurrencyId;
    // In the default currency the amounts and the quantities are read; the rows of foreign
    // currencies do not count in roubles.
    totals.TotalsType = foreign ? QStringLiteral("В") : QString();
    totals.CurrencyId = foreign ? currency : 0;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // CollectRegister uses the same date without testing it again, so this step has to come before
    // it.
    if (!date.isValid()) {
        if (error)
            *error = QStringLiteral("Не указана дата документа.");
        return false;
    }
    // The period runs from the first of the month to the document's date, for example from 1 March
    // to 17 March; of the result the closing balances alone are used.
    totals.PeriodStart = FirstDayOfMonth(date);
    totals.PeriodEnd = date;
    totals.CalculateTotals(false, false);
    TDnDataSet* rows = totals.MainDataSet;
    if (!rows || !rows->ctClientDataSet1->Active()) {
        if (error)
            *error = totals.LastError.isEmpty() ? QStringLiteral("Бухгалтерские итоги не прочитаны.") : totals.LastError;
        return false;
    }
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(c)) {
        if (error)
            *error = QStringLiteral("Бухгалтерские итоги не прочитаны.");
        return false;
    }
    const int item = Positions.Item();
    const int count = c->RecordCount();
    int number = 0, shown = -1;
    for (c->First(); !c->Eof(); c->Next()) {
        Report(QStringLiteral("[БИ] Выполнено - "), ++number, count, shown);
        const QString type = TotalsFields::Text(f.Type);
        if (!foreign && type == QStringLiteral("В"))
            continue;
        // Closing debit less closing credit, so a credit balance is negative.
        const TMoney net = TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt);
        TMoney value = 0, quantity = 0;
        // A row holds either a quantity or an amount, depending on its type, so one key may be
        // filled by two rows. Depreciation stands on the credit side: debit 0 and credit 500 give
        // a net of -500, turned here into 500 to compare with the register's positive figure.
        if (type == QStringLiteral("К"))
            quantity = MoneyOf(Kopecks(net));
        else
            value = MoneyOf(Kopecks(Depreciation ? -net : net));
        // Rows[key] below creates an entry on access, so rows that add nothing are dropped before
        // it.
        if (value == 0 && !(Quantitative && quantity != 0))
            continue;
        auto analytic = [&f](int position) {
            return position >= 1 && position <= 5 ? TotalsFields::Int(f.IdAnl[size_t(position - 1)]) : 0;
        };
        // A position of 0 gives 0 in the key. Balances that differ only in analytics outside the
        // key, such as one at a position not used here, fall on the same key and are summed.
        const TReconciliationKey key{TotalsFields::Int(f.IdUrl), TotalsFields::Int(f.IdAcc), analytic(Positions.Kbk),
                                     analytic(Positions.Sclad), analytic(item), TotalsFields::Text(f.VidUch)};
        TReconciliationValues& v = Rows[key];
        v.SumBT += value;
        if (Quantitative)
            v.ColBT += quantity;
    }
    return true;
}

// Splits one card's amounts over the kinds of tax accounting. With value 1000, tax value 800 and
// difference 50, "НУ" gets 800 - 50 = 750, "ПР" 1000 - 800 = 200 and "ВР" 50, which together make
// 1000 again. For depreciation there are two parts: value 300 and tax value 240 give "НУ" 240 and
// "ВР" 60.
void TRegisterReconciliation::AddTax(const TReconciliationKey& key, double value, double taxValue, double difference,
                                     TMoney quantity)
{
    // The amount is split between the kinds but the quantity is not: each kind that gets an entry
    // receives the full quantity.
    auto add = [&](const QString& kind, double amount) {
        TReconciliationKey k = key;
        k.Kind = kind;
        TReconciliationValues& v = Rows[k];
        v.Sum += MoneyOf(RoundByFactor(100, amount));
        if (Quantitative)
            v.Col += quantity;
    };
    if (!Depreciation) {
        add(QStringLiteral("НУ"), taxValue - difference);
        // Parts that round to zero kopecks create no entry, whereas "НУ" is entered regardless of
        // its amount.
        if (RoundByFactor(100, value - taxValue) != 0)
            add(QStringLiteral("ПР"), value - taxValue);
        if (RoundByFactor(100, difference) != 0)
            add(QStringLiteral("ВР"), difference);
    } else {
        add(QStringLiteral("НУ"), taxValue);
        if (RoundByFactor(100, value - taxValue) != 0)
            add(QStringLiteral("ВР"), value - taxValue);
    }
}

bool TRegisterReconciliation::CollectRegister(QString* error)
{
    const QString key = Positions.RegisterKey();
    // No item position on the reference account means no register to read. This is not an error:
    // the bookkeeping balances, if there are any, then stand against zero.
    if (key.isEmpty() || RegisterAccounts.isEmpty())
        return true;
    const bool assets = key == kAssets;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    const QString source = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    TRegister reg(nullptr, false, false, key);
    if (!reg.Valid)
        return refuse(QStringLiteral("Регистр не открывается: ") + key);
    TDnDataSet* cards = reg.MainDataSet;
    // The cards of the document's legal entity and source of finance (all of them without).
    cards->AddCondition(QString(), true);
    if (entity != 0)
        cards->AddCondition(cards->IdTerm(QStringLiteral("IDURL_"), entity));
    if (!source.isEmpty())
        cards->AddCondition(cards->TextTerm(QStringLiteral("IFIN_"), source));
    // The movements up to the date (or up to the start of the balances, when the date is before
    // it: the walk then takes back the movements in between).
    QDate upTo = date;
    // If the document is dated 10 January and the balances start on 1 February, the movements are
    // read up to 1 February. A start date that is valid but counts as zero is ignored.
    if (reg.StartBalanceDate.isValid() && !IsZeroDate(reg.StartBalanceDate) && reg.StartBalanceDate > upTo)
        upTo = reg.StartBalanceDate;
    std::unique_ptr<TRegisterOb> moves;
    if (assets)
        moves = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, key);
    else
        moves = std::make_unique<TRegisterOb>(nullptr, false, false, -1, key);
    TDnDataSet* m = moves->MainDataSet;
    // A stock card's balance reads these columns of its movements alone (a fixed asset's state is
    // a whole copy of the card).
    if (!assets) {
        m->FieldList = QStringLiteral("ID_,CONNECT_,DOCDATE_,ISCREDIT_,ISCORR_,DEBCOL_,CREDCOL_,SUMSEB_,SNUSEB_,SUMAM_,SUMPR_,SUMVR_");
        cards->FieldList = QStringLiteral("ID_,IDURL_,IDACC_,IDKBK_,IDSCLAD_,IDNOM_,IFIN_,BCOL_,BSUMAM_,BSUMSEB_,BSNUSEB_,BSUMPR_,"
                                          "BSUMVR_,BSUMEDSEB_,BSNUEDSEB_,ECOL_,ESUMAM_,ESUMSEB_,ESUMEDSEB_,ESNUSEB_,ESNUEDSEB_,ESUMPR_,ESUMVR_");
    }
    m->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(upTo), QStringLiteral("<="));
    if (!m->Open() || !cards->Open())
        return refuse(QStringLiteral("Регистр не открывается: ") + key);
    // The movements are only read here, so no change log is needed for them.
    m->ctClientDataSet1->SetLogChanges(false);
    // The states worked out into the cards are never saved.
    cards->ctClientDataSet1->SetLogChanges(false);
    // Fixed assets get the movements as History for RestoreCardState, stock cards as Movements for
    // CalcCardBalances, which are ordered by _CONNECT_ first. Either way `reg` works on the
    // dataset owned by `moves`, so `moves` has to live through the whole walk over the cards.
    if (assets) {
        reg.History = m;
    } else {
        m->SetIndexFields(QStringLiteral("_CONNECT_"));
        reg.Movements = m;
    }

    // The items' kinds and the fixed assets' off-balance and depreciation accounts.
    const QString itemBook = assets ? QStringLiteral("СПРАВОЧНИК.ОС")
                             : key == kGoods ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")
                                             : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    const bool byKind = Positions.ItemByKind();
    QHash<int, std::array<int, 3>> items;   // kind, off-balance account, depreciation account
    // The item book is read whole, so it is opened just when the key needs the kind or a fixed
    // asset needs its other accounts.
    if (byKind || (assets && (OffBalance || Depreciation)))
        items = ReconciliationBooks::ItemAccounts(itemBook);
    // Many cards share an account, so each mapping is asked for once; a result of 0, no tax
    // account, is remembered as well.
    QHash<int, int> taxAccounts;
    auto taxAccount = [&taxAccounts](int account) {
        auto it = taxAccounts.find(account);
        if (it == taxAccounts.end())
            it = taxAccounts.insert(account, ReconciliationBooks::TaxAccountOf(account));
        return it.value();
    };

    cds::ClientDataSet* c = cards->ctClientDataSet1;
    cds::Field* fUrl = c->FindField(QStringLiteral("IDURL_"));
    cds::Field* fAcc = c->FindField(QStringLiteral("IDACC_"));
    cds::Field* fKbk = c->FindField(QStringLiteral("IDKBK_"));
    cds::Field* fSclad = c->FindField(QStringLiteral("IDSCLAD_"));
    cds::Field* fNom = c->FindField(QStringLiteral("IDNOM_"));
    // Reads the current card, so it must be called after the state or the balances have been
    // worked out into that card.
    auto num = [cards](const char* k) { return cards->GetFieldValue(QString::fromLatin1(k)).toDouble(); };
    const int count = c->RecordCount();
    int number = 0, shown = -1;
    for (c->First(); !c->Eof(); c->Next()) {
        Report(QStringLiteral("[Регистр] Выполнено - "), ++number, count, shown);
        const int nom = TotalsFields::Int(fNom);
        int account = TotalsFields::Int(fAcc);
        // For off-balance or depreciation runs the card's own account is replaced by the one kept
        // in the item book; off-balance goes first if both flags are set. An item missing from the
        // book gives 0 and is passed over by the next test.
        if (assets && OffBalance)
            account = items.value(nom)[1];
        else if (assets && Depreciation)
            account = items.value(nom)[2];
        // Tested before the card's state is worked out, which spares that work for cards on other
        // accounts and keeps the register side to the accounts that CollectTotals asked for.
        if (!FRegisterAccounts.contains(account))
            continue;
        double value = 0, taxValue = 0, difference = 0, quantity = 0;
        if (assets) {
            // The condition and the sums are read after this call, as they have to be those of the
            // document's date. A card whose condition does not fit the run keeps the zeros set
            // above: off-balance runs take condition 7 alone, the others take everything except 5
            // and 7.
            reg.RestoreCardState(date, QString(), true);
            const QString condition = Text(cards->GetFieldValue(QStringLiteral("_CONDITION_")));
            if (OffBalance) {
                if (condition == QLatin1String("7")) {
                    quantity = num("_ECOL_");
                    value = num("_SUMSP_");
                }
            } else if (condition != QLatin1String("5") && condition != QLatin1String("7")) {
                quantity = num("_ECOL_");
                if (Depreciation) {
                    value = num("_SUMAM_");
                    taxValue = num("_SUMNUAM_");
                } else {
                    value = num("_SUMBS_");
                    taxValue = num("_SUMNUBS_");
                    difference = num("_SUMNUKZ_");
                }
            }
        } else {
            reg.CalcCardBalances(true, false, QDate(), date);
            quantity = num("_ECOL_");
            value = num("_ESUMSEB_");
        }
        // Amounts are rounded per card to kopecks and quantities to four decimals. AddTax receives
        // the unrounded amounts and rounds each part after the split.
        const TMoney money = MoneyOf(RoundByFactor(100, value));
        const TMoney col = MoneyOf(RoundByFactor(10000, quantity));
        // This key must match the one in CollectTotals field by field, with 0 for an absent
        // position. When the account is kept by kinds, the item's kind replaces its id, so two
        // items of one kind are summed into one entry. The last field stays empty here and is
        // filled in by AddTax.
        const TReconciliationKey k{TotalsFields::Int(fUrl), account, Positions.Kbk ? TotalsFields::Int(fKbk) : 0,
                                   Positions.Sclad ? TotalsFields::Int(fSclad) : 0, byKind ? items.value(nom)[0] : nom,
                                   QString()};
        if (money != 0 || (Quantitative && col != 0)) {
            TReconciliationValues& v = Rows[k];
            v.Sum += money;
            if (Quantitative)
                v.Col += col;
        }
        if (TaxComparison) {
            const int tax = taxAccount(account);
            if (tax != 0) {
                // The tax entry keeps the legal entity and the analytics and changes the account
                // alone.
                TReconciliationKey t = k;
                t.Account = tax;
                AddTax(t, value, taxValue, difference, col);
            }
        }
    }
    return true;
}

bool TRegisterReconciliation::WriteDifferences(QString* error, int* written)
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    const int id = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_ID_"))) : 0;
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    auto headerValue = [header](const QString& key) { return header ? RefIdOf(header->GetFieldValue(key)) : 0; };
    // The credit side comes from the header and is the same on every row, so it is completed once
    // before the rows are made. The debit side depends on each entry and is built inside the loop.
    const int creditAccount = headerValue(QStringLiteral("_IDACCKS_"));
    std::array<int, 5> credit{}, debit{};
    for (int i = 0; i < 5; ++i) {
        credit[size_t(i)] = headerValue(QStringLiteral("_IDANL%1KS_").arg(i + 1));
        debit[size_t(i)] = headerValue(QStringLiteral("_IDANL%1BS_").arg(i + 1));
    }
    // In budget mode the default КОСГУ of a side replaces its КОСГУ analytic (the second one).
    auto kosgu = [console, budget](int account, bool debitSide, std::array<int, 5>& analytics) {
        // `budget` is true only when there is a console, so this test also guards the pointer used
        // below.
        if (!budget || account == 0)
            return;
        int slot = 0, article = 0;
        console->DefaultKOSGUForAccount(account, debitSide, slot, article);
        if (slot == 2)
            analytics[1] = article;
    };
    kosgu(creditAccount, false, credit);
    return ReconciliationBooks::WriteDocumentRows(
        Document,
        [&](TDnDataSet* rows, int& made) {
            // The first free number is asked for once and then counted up here, one per row made,
            // so entries without a deviation leave no gaps.
            int npp = Document->NextRowNpp();
            const int count = int(Rows.size());
            int number = 0, shown = -1;
            for (const auto& [key, v] : Rows) {
                Report(QStringLiteral("[Проводки] Выполнено - "), ++number, count, shown);
                if (!v.Differs())
                    continue;
                // Each row starts from the header's analytics again; otherwise values placed for
                // one entry would stay on the next.
                std::array<int, 5> side = debit;
                auto place = [&side](int position, int value) {
                    if (position >= 1 && position <= 5)
                        side[size_t(position - 1)] = value;
                };
                // Values of the key replace those of the header at their positions, and a position
                // of 0 changes nothing. With Kbk at 1 and Sclad at 0, analytic 1 comes from the
                // key and the header's warehouse stays untouched. The default for the account is
                // applied last, so at position 2 it wins over both.
                place(Positions.Kbk, key.Kbk);
                place(Positions.Sclad, key.Sclad);
                place(Positions.Item(), key.Item);
                kosgu(key.Account, true, side);
                // An exception here or at Post ends the whole fill: WriteDocumentRows catches it
                // and cancels the rows made so far.
                if (!rows->Insert())
                    throw EDnError(QStringLiteral("Строка документа не добавлена."));
                auto set = [rows](const QString& k, const cds::Value& value) { rows->SetFieldValue(k, value); };
                set(QStringLiteral("_CONNECT_"), cds::Value(id));
                set(QStringLiteral("_NPP_"), cds::Value(npp++));
                set(QStringLiteral("_IDURL_"), cds::Value(key.LegalEntity));
                set(QStringLiteral("_SUM_"), cds::Value(v.SumDifference()));
                set(QStringLiteral("_COL_"), cds::Value(v.ColDifference()));
                set(QStringLiteral("_SUMREG_"), cds::Value(MoneyToDouble(v.Sum)));
                set(QStringLiteral("_SUMBT_"), cds::Value(MoneyToDouble(v.SumBT)));
                set(QStringLiteral("_COLREG_"), cds::Value(MoneyToDouble(v.Col)));
                set(QStringLiteral("_COLBT_"), cds::Value(MoneyToDouble(v.ColBT)));
                rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(key.Kind), true);
                set(QStringLiteral("_IDACCKS_"), cds::Value(creditAccount));
                set(QStringLiteral("_IDACCBS_"), cds::Value(key.Account));
                for (int i = 0; i < 5; ++i) {
                    set(QStringLiteral("_IDANL%1KS_").arg(i + 1), cds::Value(credit[size_t(i)]));
                    set(QStringLiteral("_IDANL%1BS_").arg(i + 1), cds::Value(side[size_t(i)]));
                }
                if (!rows->Post())
                    throw EDnError(QStringLiteral("Строка документа не записана."));
                ++made;
            }
            return true;
        },
        error, written);
}

// The first step that fails ends the run with its own message. Nothing touches the document's rows
// before the last step, so a failure in the first three leaves them alone, and *written is then 0.
bool TRegisterReconciliation::Run(QString* error, int* written)
{
    if (written)
        *written = 0;
    if (!Prepare(error) || !CollectTotals(error) || !CollectRegister(error))
        return false;
    return WriteDifferences(error, written);
}

QStringList TRegisterReconciliation::MonitorLines(TDocument* document)
{
    QStringList lines{MonitorTitle(), QString()};
    if (!document || !document->Rows || !document->Header)
        return lines;
    // The rows store their analytics by number, so the positions are worked out again from the
    // header's reference account to know which number holds which book.
    TAccount reference;
    reference.SetAccountId(RefIdOf(document->Header->GetFieldValue(QStringLiteral("_IDACCBS_"))));
    const TReconciliationPositions p = ReconciliationBooks::PositionsOf(reference);
    ReconciliationBooks::TElementTexts texts;
    TDnDataSet* rows = document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    if (!c->Active())
        return lines;
    // The walk moves the cursor of the document's own dataset, so the place is remembered here and
    // restored at the end.
    const cds::Bookmark mark = c->GetBookmark();
    auto analytic = [rows](int position) {
        return position >= 1 && position <= 5
                   ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(position)))
                   : 0;
    };
    // Each row yields one line, even if it is empty, so the lines after the two heading ones
    // follow the order of the rows. Parts whose element is not found are left out.
    for (c->First(); !c->Eof(); c->Next()) {
        QString line;
        const QString code = AccountCodeById(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")))).trimmed();
        if (!code.isEmpty())
            line += QStringLiteral("СЧЕТ: ") + code + QLatin1Char(';');
        if (p.Kbk) {
            const auto kbk = texts.Of(QStringLiteral("СПРАВОЧНИК.КБК"), analytic(p.Kbk));
            if (kbk.Found)
                line += QStringLiteral(" КБК: ") + kbk.Code + QLatin1Char(';');
        }
        if (p.Sclad) {
            const auto sclad = texts.Of(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), analytic(p.Sclad));
            if (sclad.Found)
                line += QStringLiteral(" СКЛАД: ") + sclad.Descr + QLatin1Char(';');
        }
        // The same position may hold an item or its kind, so the ByKind flag has to choose the
        // book; an id looked up in the wrong one would name another element.
        if (const int position = p.Item()) {
            QString book, caption;
            if (p.Asset) {
                book = p.AssetByKind ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА") : QStringLiteral("СПРАВОЧНИК.ОС");
                caption = p.AssetByKind ? QStringLiteral(" ВИД НОМ.: [") : QStringLiteral(" ОС: [");
            } else if (p.Material) {
                book = p.MaterialByKind ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
                caption = p.MaterialByKind ? QStringLiteral(" ВИД ТМЦ: [") : QStringLiteral(" ТМЦ: [");
            } else {
                book = p.GoodsByKind ? QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ") : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
                caption = p.GoodsByKind ? QStringLiteral(" ВИД НОМ.: [") : QStringLiteral(" НОМ-РА: [");
            }
            const auto item = texts.Of(book, analytic(position));
            if (item.Found)
                line += caption + item.Code + QStringLiteral("] ") + item.Descr + QLatin1Char(';');
        }
        auto number = [rows](const char* key) { return rows->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
        // A part is shown when its difference is not zero, so a row that deviates in quantity
        // alone shows no sums. A difference of 300 from 1500 and 1200 reads "ОТКЛ.СУММА: 300.00;
        // РЕГ.СУММА: 1 500.00; БИ СУММА: 1 200.00;".
        if (number("_SUM_") != 0)
            line += QStringLiteral(" ОТКЛ.СУММА: ") + ReconciliationBooks::NumberText(number("_SUM_")) + QLatin1Char(';')
                    + QStringLiteral(" РЕГ.СУММА: ") + ReconciliationBooks::NumberText(number("_SUMREG_")) + QLatin1Char(';')
                    + QStringLiteral(" БИ СУММА: ") + ReconciliationBooks::NumberText(number("_SUMBT_")) + QLatin1Char(';');
        if (number("_COL_") != 0)
            line += QStringLiteral(" ОТКЛ.КОЛ-ВО: ") + ReconciliationBooks::NumberText(number("_COL_")) + QLatin1Char(';')
                    + QStringLiteral(" РЕГ.КОЛ-ВО: ") + ReconciliationBooks::NumberText(number("_COLREG_")) + QLatin1Char(';')
                    + QStringLiteral(" БИ КОЛ-ВО: ") + ReconciliationBooks::NumberText(number("_COLBT_")) + QLatin1Char(';');
        lines << line;
    }
    // The bookmark is tested before use, and if it is no longer valid the cursor stays after the
    // last row.
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    return lines;
}
