/*
 * Fills the two tables of a product cost document: the direct cost amounts of a month and the
 * products put out in that month, each with its share of those amounts. Run reads the document's
 * settings first, because the later steps depend on the account, analytics positions and switches
 * set there. The steps then pass their results through the tables: each reads rows into lists,
 * changes the lists and writes a whole table back, so amounts are collected, reduced by work in
 * progress, matched with product quantities and finally distributed. The closing methods narrow
 * the products to one amounts row and add up what is shown.
 */
#include "engine/closing/uDirectCostAnalysis.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uCostTables.h"
#include "engine/closing/uCustomMonthClose.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uNumericInput.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using CostTables::IdIn;
using CostTables::NumIn;
using CostTables::TextIn;
using CostTables::Round2;

namespace {

// Serves two purposes: it is the text looked for in the book of document kinds, and the kind given
// to TDocument when the found document is loaded.
const QString kWipKind = QStringLiteral("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО");

// Turns a document kind's text into its id, ignoring case. The data context's cached set is tried
// first; if it is missing or has no such kind, the book is opened and scanned. The result is 0
// when the kind is not found or the book does not open.
int KindIdOf(const QString& kind)
{
    TDnDataContext* context = DnDataContext();
    TDnDataSet* kinds = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
    if (kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateCaseInsensitive))
        return RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    if (!set.Open())
        return 0;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
        if (TextIn(&set, QStringLiteral("KIND")).compare(kind, Qt::CaseInsensitive) == 0)
            return IdIn(&set, QStringLiteral("ID"));
    return 0;
}

}  // namespace

TDirectCostAnalysis::TDirectCostAnalysis(TDocument* document, QObject* owner) : QObject(owner), Document(document) {}

TDirectCostAnalysis::~TDirectCostAnalysis() = default;

// The document's Extra1 holds the products and Extra2 the amounts. Both getters give null without
// a document; PrepareAnalysis refuses to go on in that case, so the steps use the tables without
// checking again.
TDnDataSet* TDirectCostAnalysis::ProductTable() const
{
    return Document ? Document->Extra1 : nullptr;
}

TDnDataSet* TDirectCostAnalysis::AmountTable() const
{
    return Document ? Document->Extra2 : nullptr;
}

// Maps an item's kind to the document's kind: 1 goes to 0, 2 goes to 1, and 3, 4 and 5 all go to
// 2. An item kind outside 1 to 5, an empty one read as 0 included, fits no document.
bool TDirectCostAnalysis::MatchesProductKind(int nomenclatureKind, int documentKind)
{
    switch (nomenclatureKind) {
    case 1: return documentKind == 0;
    case 2: return documentKind == 1;
    case 3:
    case 4:
    case 5: return documentKind == 2;
    default: return false;
    }
}

void TDirectCostAnalysis::SetProgress(const QString& caption, int number, int count)
{
    CostTables::ShowProgress(Progress, caption, number, count);
}

// Keeps the line in Messages for the caller even when there is no console to show it.
void TDirectCostAnalysis::Message(const QString& line)
{
    Messages << line;
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

// Opened at first use and kept until PrepareAnalysis drops it, so one run works with one reading
// of the book. KeyText shares the same instance.
TCostBook& TDirectCostAnalysis::Kinds()
{
    if (!FKinds)
        FKinds = std::make_unique<TCostBook>(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    return *FKinds;
}

TCostBook& TDirectCostAnalysis::Warehouses()
{
    if (!FWarehouses)
        FWarehouses = std::make_unique<TCostBook>(QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ"));
    return *FWarehouses;
}

// Gives the department a warehouse belongs to, or 0 when it has none. The book is read once into a
// hash; rows marked deleted are passed over, and of several live rows for one warehouse the first
// wins.
int TDirectCostAnalysis::DepartmentOfWarehouse(int warehouse)
{
    if (!FWarehousesRead) {
        // Set before the reading, so a book that did not open is not tried again for each card;
        // PrepareAnalysis clears the flag.
        FWarehousesRead = true;
        TDnDataSet& set = Warehouses().Set();
        cds::ClientDataSet* c = set.ctClientDataSet1;
        if (c->Active())
            for (c->First(); !c->Eof(); c->Next()) {
                const int w = IdIn(&set, QStringLiteral("IDSCLD"));
                if (w != 0 && !FWarehouseDepartments.contains(w) && TextIn(&set, QStringLiteral("DEL")) != QStringLiteral("1"))
                    FWarehouseDepartments.insert(w, IdIn(&set, QStringLiteral("OWNER")));
            }
    }
    return FWarehouseDepartments.value(warehouse, 0);
}

// True when the kind exists in its book and its own KIND_ value matches the document's Kind by the
// table in MatchesProductKind.
bool TDirectCostAnalysis::KindFits(int kindId)
{
    return kindId != 0 && Kinds().Has(kindId) && MatchesProductKind(RefIdOf(Kinds().Value(kindId, "KIND_")), Kind);
}

// Describes a key for a message. An id of 0 reads as "нет", and an element that is missing or has
// no name is shown by its number; the КБК part appears only when it is set.
QString TDirectCostAnalysis::KeyText(int kbk, int podr, int vnom)
{
    // The book is taken by reference to its pointer so that it is created only when a name is
    // really needed and then stays for later messages.
    auto name = [](std::unique_ptr<TCostBook>& book, const QString& key, int id) {
        if (id == 0)
            return QStringLiteral("нет");
        if (!book)
            book = std::make_unique<TCostBook>(key);
        const QString text = book->Has(id) ? DataLayer::ValueText(book->Value(id, "DESCR_")).trimmed() : QString();
        return QStringLiteral("«") + (text.isEmpty() ? QString::number(id) : text) + QStringLiteral("»");
    };
    QString text = QStringLiteral("подразделение ") + name(FDepartments, QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), podr)
                   + QStringLiteral(", вид номенклатуры ") + name(FKinds, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), vnom);
    if (kbk != 0)
        text = QStringLiteral("КБК ") + name(FKbk, QStringLiteral("СПРАВОЧНИК.КБК"), kbk) + QStringLiteral(", ") + text;
    return text;
}

// Reads everything the steps need from the document and drops the books cached by an earlier run.
// On false, the reason goes to error if one was given, and fields set before the failed check keep
// their new values, so the steps must not run then.
bool TDirectCostAnalysis::PrepareAnalysis(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!Document || !Document->Header || !Document->JournalRecord || !ProductTable() || !AmountTable())
        return fail(QStringLiteral("Документ расчета себестоимости продукции не открыт."));
    LegalEntity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    DocumentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    Currency = RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_")));
    DocDate = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    IFin = DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    DefaultCurrency = Document->IsDocDefaultCurrency();
    Budget = AppConsole() && AppConsole()->BudgetModeOn;
    if (LegalEntity == 0)
        return fail(QStringLiteral("В документе не указано юридическое лицо."));
    if (!DocDate.isValid())
        return fail(QStringLiteral("В документе не указана дата."));
    auto header = [this](const QString& key) { return RefIdOf(Document->HeaderValue(key)); };
    AccBS = header(QStringLiteral("_IDACCBS_"));
    AccKS = header(QStringLiteral("_IDACCKS_"));
    AccDS = header(QStringLiteral("_IDACCDS_"));
    if (AccKS == 0)
        return fail(QStringLiteral("Не указан счет затрат производства (кредит)."));
    if (AccBS == 0)
        return fail(QStringLiteral("Не указан счет выпуска продукции (дебет)."));
    // The analytics are counted from 1 in the document and from 0 in the array: _IDANL3KS_ lands
    // in AnlKS[2].
    for (int n = 1; n <= 5; ++n)
        AnlKS[size_t(n - 1)] = header(QStringLiteral("_IDANL%1KS_").arg(n));
    // An empty or non-numeric value becomes 0, which is itself a valid document kind.
    Kind = Document->HeaderValue(QStringLiteral("_KIND_")).toString().trimmed().toInt();
    DepartmentsOn = RefFlagOf(Document->HeaderValue(QStringLiteral("_ISCHKPODR_")));
    // Departments taken from receipts count only when departments are used at all, so the later
    // code can test this flag alone.
    ReceiptDepartmentsOn = DepartmentsOn && RefFlagOf(Document->HeaderValue(QStringLiteral("_ISDEBPODR_")));
    TAccount account;
    account.SetAccountId(AccBS);
    OutputTax = account.IsTaxAccounting;
    // The positions are counted from 1, and 0 stands for an analytic the account does not have.
    // Code that uses a position must test for 0 before subtracting 1 for an array index.
    PosDtKbk = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    PosDtNom = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    account.SetAccountId(AccKS);
    PosCtKbk = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    PosCtPodr = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    PosCtVNom = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    PosCtSz = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"));
    // The general book is tried only when the account has no analytic of the production one.
    if (PosCtSz == 0)
        PosCtSz = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"));
    // If the document names a nomenclature kind among the cost account's analytics, only goods of
    // that kind are counted as output. With the kind at position 3 and AnlKS[2] equal to 17,
    // FixedKind is 17; 0 means no such limit.
    FixedKind = PosCtVNom ? AnlKS[size_t(PosCtVNom - 1)] : 0;
    PosDsKbk = PosDsVNom = 0;
    if (AccDS != 0) {
        account.SetAccountId(AccDS);
        PosDsKbk = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
        PosDsVNom = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    }
    // Dropped here so that changes made to these books since the last run are seen.
    FKinds.reset();
    FWarehouses.reset();
    FWarehouseDepartments.clear();
    FWarehousesRead = false;
    return true;
}

// Returns false only when the preparation fails; the steps report a failed reading by throwing
// EDnError, which passes through to the caller. The order matters: work in progress is taken from
// amounts already collected, and the distribution needs both final amounts and quantities.
bool TDirectCostAnalysis::Run(QString* error)
{
    if (!PrepareAnalysis(error))
        return false;
    Messages.clear();
    CollectAmountsToDistribute();
    SubtractWorkInProgress();
    CollectProductQuantities();
    DistributeAmounts();
    // An empty text tells the listener that the run is over. It is not sent when a step throws.
    if (Progress)
        Progress(QString());
    return true;
}

// ---- the tables ----

TDirectAmountRow TDirectCostAnalysis::AmountRowOf(TDnDataSet* s)
{
    TDirectAmountRow r;
    r.Kbk = IdIn(s, QStringLiteral("IDKBK"));
    r.Podr = IdIn(s, QStringLiteral("IDPODR"));
    r.VNom = IdIn(s, QStringLiteral("IDVNOM"));
    r.VidUch = TextIn(s, QStringLiteral("VIDUCH"));
    r.SumKz = NumIn(s, QStringLiteral("SUMKZ"));
    return r;
}

TDirectProductRow TDirectCostAnalysis::ProductRowOf(TDnDataSet* s)
{
    TDirectProductRow r;
    r.Kbk = IdIn(s, QStringLiteral("IDKBK"));
    r.Podr = IdIn(s, QStringLiteral("IDPODR"));
    r.Nom = IdIn(s, QStringLiteral("IDNOM"));
    r.VNom = IdIn(s, QStringLiteral("IDVNOM"));
    r.Koeff = NumIn(s, QStringLiteral("KOEFF"));
    r.Col = NumIn(s, QStringLiteral("COL"));
    r.Sum = NumIn(s, QStringLiteral("SUM"));
    r.SumEd = NumIn(s, QStringLiteral("SUMED"));
    r.SumCorr = NumIn(s, QStringLiteral("SUMCORR"));
    return r;
}

// Reads the whole table, whatever filter is on, and gives the filter and the current record back
// on return.
QList<TDirectAmountRow> TDirectCostAnalysis::AmountRows() const
{
    QList<TDirectAmountRow> rows;
    TDnDataSet* s = AmountTable();
    TAllRowsShown all(s->ctClientDataSet1);
    for (s->ctClientDataSet1->First(); !s->ctClientDataSet1->Eof(); s->ctClientDataSet1->Next())
        rows << AmountRowOf(s);
    return rows;
}

// The filter must be lifted here: LinkProductsToAmountRow may have narrowed the products to one
// amounts row, and since WriteProductRows replaces the table, rows missed in this reading would be
// lost.
QList<TDirectProductRow> TDirectCostAnalysis::ProductRows() const
{
    QList<TDirectProductRow> rows;
    TDnDataSet* s = ProductTable();
    TAllRowsShown all(s->ctClientDataSet1);
    for (s->ctClientDataSet1->First(); !s->ctClientDataSet1->Eof(); s->ctClientDataSet1->Next())
        rows << ProductRowOf(s);
    return rows;
}

// Replaces the content of the table, so the caller must pass the rows that are to stay as well as
// the changed ones. Rows with equal keys keep their given order, and the first row becomes
// current.
void TDirectCostAnalysis::WriteAmountRows(const QList<TDirectAmountRow>& unsorted)
{
    // In the order of the table's key.
    QList<TDirectAmountRow> rows = unsorted;
    std::stable_sort(rows.begin(), rows.end(), [](const TDirectAmountRow& x, const TDirectAmountRow& y) {
        return std::tie(x.Kbk, x.Podr, x.VNom, x.VidUch) < std::tie(y.Kbk, y.Podr, y.VNom, y.VidUch);
    });
    TDnDataSet* s = AmountTable();
    CostTables::EmptyTable(s);
    for (const TDirectAmountRow& r : rows) {
        s->Insert();
        s->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(DocumentId));
        s->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(r.Kbk));
        s->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(r.Podr));
        s->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(r.VNom));
        s->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(r.VidUch));
        s->SetFieldValue(QStringLiteral("_SUMKZ_"), cds::Value(r.SumKz));
        s->Post();
    }
    s->ctClientDataSet1->First();
}

// Replaces the products in the order of КБК, department and item, the same three values that
// identify a product in CollectProductQuantities.
void TDirectCostAnalysis::WriteProductRows(const QList<TDirectProductRow>& unsorted)
{
    QList<TDirectProductRow> rows = unsorted;
    std::stable_sort(rows.begin(), rows.end(), [](const TDirectProductRow& x, const TDirectProductRow& y) {
        return std::tie(x.Kbk, x.Podr, x.Nom) < std::tie(y.Kbk, y.Podr, y.Nom);
    });
    TDnDataSet* s = ProductTable();
    // Taken before the table is emptied and set again after the last row, so that a view narrowed
    // to one amounts row stays narrowed.
    const QString filter = s->ctClientDataSet1->Filter();
    CostTables::EmptyTable(s);
    for (const TDirectProductRow& r : rows) {
        s->Insert();
        s->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(DocumentId));
        s->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(r.Kbk));
        s->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(r.Podr));
        s->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(r.Nom));
        s->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(r.VNom));
        s->SetFieldValue(QStringLiteral("_KOEFF_"), cds::Value(r.Koeff));
        s->SetFieldValue(QStringLiteral("_COL_"), cds::Value(r.Col));
        s->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(r.Sum));
        s->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(r.SumEd));
        s->SetFieldValue(QStringLiteral("_SUMCORR_"), cds::Value(r.SumCorr));
        s->Post();
    }
    if (!filter.isEmpty())
        s->SetFilter(filter);
    s->ctClientDataSet1->First();
}

// ---- step 2: the amounts ----

void TDirectCostAnalysis::CollectAmountsToDistribute()
{
    // Rows already in the table are the starting point: a balance with the same key is added to
    // the amount found there, and other keys get new rows.
    QList<TDirectAmountRow> rows = AmountRows();
    using TKey = std::tuple<int, int, int, QString>;
    // Holds positions in the list rather than pointers, because appending to the list may move its
    // rows. If the table has two rows with one key, the first receives the balances.
    std::map<TKey, int> index;
    auto keyOf = [](const TDirectAmountRow& r) { return TKey{r.Kbk, r.Podr, r.VNom, r.VidUch}; };
    for (int i = 0; i < rows.size(); ++i)
        index.emplace(keyOf(rows.at(i)), i);

    TBookkeepingTotals totals;
    int sibling = 0;
    const int account = CalculateProductionTotals(totals, sibling);
    TTotalsChart& chart = totals.Chart();
    cds::ClientDataSet* c = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    f.Bind(c);
    const QString type = totals.TotalsType;
    const int count = int(c->RecordCount());
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        SetProgress(QStringLiteral("Выполнено - "), ++number, count);
        const int acc = TotalsFields::Int(f.IdAcc);
        // Only rows of the account returned by the calculation or of accounts under it count, and
        // only those of the totals type that was calculated.
        if (!chart.IsUnder(acc, account) || TotalsFields::Text(f.Type) != type)
            continue;
        auto at = [&f](int pos) { return pos ? TotalsFields::Int(f.IdAnl[size_t(pos - 1)]) : 0; };
        const int kbk = at(PosCtKbk), kind = at(PosCtVNom);
        // With departments switched off the key has department 0, so the balances of all
        // departments fold into one row.
        const int podr = DepartmentsOn ? at(PosCtPodr) : 0;
        // The closing debit less the closing credit, subtracted as money before the conversion to
        // double. A debit of 1500.25 and a credit of 200.10 give 1300.15; a credit balance gives a
        // negative amount.
        const double balance = Round2(MoneyToDouble(TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt)));
        if (balance == 0)
            continue;
        // A balance without a known kind cannot be linked to products, so the user is told about
        // it. A known kind that belongs to another kind of document is left out below without a
        // message.
        if (kind == 0 || !Kinds().Has(kind)) {
            Message(QStringLiteral("Остаток счета затрат %1 (%2) без вида номенклатуры не распределяется.")
                        .arg(CostTables::AmountText(balance), KeyText(kbk, podr, kind)));
            continue;
        }
        if (!KindFits(kind))
            continue;
        QString vidUch = TotalsFields::Text(f.VidUch);
        // Tax rows of the sibling account are collected under "ВР", which keeps them apart from
        // the "НУ" rows of the main account. For a tax output account DistributeAmounts then
        // passes over them, as it takes only "НУ".
        if (sibling != 0 && acc == sibling && vidUch == QStringLiteral("НУ"))
            vidUch = QStringLiteral("ВР");
        TDirectAmountRow r;
        r.Kbk = kbk, r.Podr = podr, r.VNom = kind, r.VidUch = vidUch;
        auto found = index.find(keyOf(r));
        if (found == index.end()) {
            rows << r;
            found = index.emplace(keyOf(r), int(rows.size() - 1)).first;
        }
        // The reference is taken only after the possible append, which could have left an earlier
        // one dangling.
        TDirectAmountRow& target = rows[found->second];
        target.SumKz = Round2(target.SumKz + balance);
    }
    // Keys whose balances cancel out, such as 500 and -500, are dropped. CollectProductQuantities
    // later adds an empty row again where a product needs one.
    QList<TDirectAmountRow> kept;
    for (const TDirectAmountRow& r : rows)
        if (r.SumKz != 0)
            kept << r;
    WriteAmountRows(kept);
}

// Calculates the totals of the cost account for the document's legal entity and IFin. Returns the
// account whose rows the caller must read, which IndirectSibling may have changed from AccKS, and
// puts the sibling, if there is one, into the second parameter.
int TDirectCostAnalysis::CalculateProductionTotals(TBookkeepingTotals& totals, int& sibling)
{
    totals.Quiet = true;
    TTotalsChart& chart = totals.Chart();
    if (!chart.Loaded())
        chart.Load();
    TAccount production;
    production.SetAccountId(AccKS);
    int account = AccKS;
    sibling = CostTables::IndirectSibling(production, chart, AccKS, account);
    totals.ClearParams();
    totals.Quiet = true;
    totals.SetAccountById(account);
    totals.SetIFinFilter(IFin);
    totals.LegalEntityId = LegalEntity;
    // For a document in another currency the totals are calculated as type "В" in that currency;
    // the caller compares each row with the same TotalsType.
    if (!DefaultCurrency) {
        totals.TotalsType = QStringLiteral("В");
        totals.CurrencyId = Currency;
    }
    // The period ends on the document date, not at the end of the month: a document of the 20th
    // covers the 1st to the 20th.
    totals.PeriodStart = FirstDayOfMonth(DocDate);
    totals.PeriodEnd = DocDate;
    totals.SetAnalytics(AnlKS[0], AnlKS[1], AnlKS[2], AnlKS[3], AnlKS[4]);
    totals.CalculateTotals(false, false);
    if (!totals.MainDataSet || !totals.MainDataSet->ctClientDataSet1->Active())
        throw EDnError(QStringLiteral("Не удалось рассчитать бухгалтерские итоги месяца."));
    // This binding only proves that the needed columns are there; the caller binds its own fields
    // afterwards without checking the result.
    TRegisterFields f;
    if (!f.Bind(totals.MainDataSet->ctClientDataSet1))
        throw EDnError(QStringLiteral("В бухгалтерских итогах нет нужных колонок."));
    return account;
}

// ---- step 3: the work in progress ----

int TDirectCostAnalysis::PostedWorkInProgress(int legalEntity, const QDate& date)
{
    const int kind = KindIdOf(kWipKind);
    if (kind == 0 || legalEntity == 0 || !date.isValid())
        return 0;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), kind), true);
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), legalEntity));
    journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(date));
    journal.SetIndexFields(QStringLiteral("_ID_"));
    if (!journal.Open())
        return 0;
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next())
        if (journal.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate() == date && TextIn(&journal, QStringLiteral("ISPOST")) == QStringLiteral("1"))
            return IdIn(&journal, QStringLiteral("ID"));
    return 0;
}

// Reduces the collected amounts by the lines of the work-in-progress document. Without a posted
// document the amounts stay as they are and a message says so.
void TDirectCostAnalysis::SubtractWorkInProgress()
{
    const int wip = PostedWorkInProgress(LegalEntity, DocDate);
    if (wip == 0) {
        Message(QStringLiteral("Проведенный документ незавершенного производства на %1 не найден: суммы к распределению не уменьшены.")
                    .arg(DocDate.toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    TDocument doc(nullptr, kWipKind, wip);
    if (!doc.Loaded || !doc.Rows)
        return;
    QList<TDirectAmountRow> rows = AmountRows();
    // The first amounts row of a key in the order of the key index.
    QList<int> order;
    // The sorted positions let the search below meet rows in key order without moving the rows
    // themselves. The order stays right during the subtraction because only SumKz changes, never a
    // part of the key.
    for (int i = 0; i < rows.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
        const TDirectAmountRow &x = rows.at(a), &y = rows.at(b);
        return std::tie(x.Kbk, x.Podr, x.VNom, x.VidUch) < std::tie(y.Kbk, y.Podr, y.VNom, y.VidUch);
    });
    cds::ClientDataSet* c = doc.Rows->ctClientDataSet1;
    // Declared after the document, so it is destroyed first and can still give the filter back to
    // a living row set.
    TAllRowsShown all(c);
    const int count = int(c->RecordCount());
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        SetProgress(QStringLiteral("Выполнено - "), ++number, count);
        // The debit analytics of a line are read at the positions found for the cost account, so
        // they are compared with the same parts of the key.
        auto at = [&doc](int pos) { return pos ? IdIn(doc.Rows, QStringLiteral("IDANL%1BS").arg(pos)) : 0; };
        const int kbk = at(PosCtKbk), kind = at(PosCtVNom);
        const int podr = DepartmentsOn ? at(PosCtPodr) : 0;
        const double amount = Round2(NumIn(doc.Rows, QStringLiteral("SUM")));
        if (amount == 0)
            continue;
        // A line carries no VidUch, so its whole amount comes off the first row that agrees in
        // КБК, department and kind. A row of 1300.15 less a line of 300.15 leaves 1000.00. The
        // break keeps the amount from being taken off again in a row that differs only by VidUch.
        for (int i : order) {
            TDirectAmountRow& r = rows[i];
            if (r.Kbk == kbk && r.Podr == podr && r.VNom == kind) {
                r.SumKz = Round2(r.SumKz - amount);
                break;
            }
        }
    }
    WriteAmountRows(rows);
}

// ---- step 4: the output of the month ----

namespace {

// One receipt from the register: the document and the row that made it, and the received quantity.
struct TMovement
{
    int Id = 0, Doc = 0, Item = 0;
    double DebCol = 0;
    bool Internal = false;
};

}  // namespace

// Builds the products table from the month's receipts on the legal entity's item cards, then makes
// sure the amounts table has a row for each product key. Depending on ReceiptDepartmentsOn, the
// department comes from the card's warehouse or from the receipt's credit side.
void TDirectCostAnalysis::CollectProductQuantities()
{
    QList<TDirectProductRow> products = ProductRows();
    std::map<std::tuple<int, int, int>, int> index;
    for (int i = 0; i < products.size(); ++i)
        index.emplace(std::tuple{products.at(i).Kbk, products.at(i).Podr, products.at(i).Nom}, i);
    // Adds a quantity to the product with this key, or starts a new row. An existing row keeps its
    // kind and coefficient. The sum is rounded to four decimals at each addition, so 2.5 and
    // 0.12346 give 2.6235.
    auto add = [&](int kbk, int podr, int nom, int kind, double koeff, double quantity) {
        if (quantity == 0)
            return;
        auto found = index.find({kbk, podr, nom});
        if (found == index.end()) {
            TDirectProductRow r;
            r.Kbk = kbk, r.Podr = podr, r.Nom = nom, r.VNom = kind, r.Koeff = koeff;
            products << r;
            found = index.emplace(std::tuple{kbk, podr, nom}, int(products.size() - 1)).first;
        }
        TDirectProductRow& r = products[found->second];
        r.Col = RoundByFactor(10000, r.Col + quantity);
    };

    // The register is only read here: the columns the quantities need, not the hundred or so of
    // a card and of a movement.
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
    cards.FieldList = QStringLiteral("ID_,IDURL_,IDACC_,IDKBK_,IDSCLAD_,IDNOM_");
    cards.AddCondition(cards.IdTerm(QStringLiteral("IDURL_"), LegalEntity), true);
    cards.SetIndexFields(QStringLiteral("_IDURL_;IDACC_;IDKBK_;IDNOM_"));
    if (!cards.Open())
        throw EDnError(QStringLiteral("Не удалось прочитать регистр номенклатуры."));
    // The month's receipts by card, read with the dates bound as parameters.
    TDnDataSet moves(nullptr, QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"));
    // The loop below may read only columns named here; a new column has to be added to the list as
    // well.
    moves.FieldList = QStringLiteral("ID_,CONNECT_,DOCDATE_,IDDOC_,IDDOCITEM_,DEBCOL_,ISVNPER_");
    moves.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FirstDayOfMonth(DocDate)), QStringLiteral(">="));
    moves.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(DocDate), QStringLiteral("<="));
    moves.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;IDDOC_;IDDOCITEM_"));
    if (!moves.Open())
        throw EDnError(QStringLiteral("Не удалось прочитать обороты регистра номенклатуры."));
    QHash<int, QList<TMovement>> byCard;
    QSet<int> receiptDocs;
    for (moves.First(); !moves.ctClientDataSet1->Eof(); moves.Next()) {
        TMovement m;
        m.Id = IdIn(&moves, QStringLiteral("ID"));
        m.Doc = IdIn(&moves, QStringLiteral("IDDOC"));
        m.Item = IdIn(&moves, QStringLiteral("IDDOCITEM"));
        m.DebCol = NumIn(&moves, QStringLiteral("DEBCOL"));
        m.Internal = TextIn(&moves, QStringLiteral("ISVNPER")) == QStringLiteral("1");
        // Internal transfers are not output, and movements without a received quantity or a
        // document cannot be counted. Receipts of other legal entities are still gathered here;
        // they drop out later because only this entity's cards look up their lists.
        if (m.Internal || m.DebCol == 0 || m.Doc == 0)
            continue;
        byCard[IdIn(&moves, QStringLiteral("CONNECT"))] << m;
        receiptDocs.insert(m.Doc);
    }
    // The credit department of each receipt row, when the receipt's department counts.
    QHash<QPair<int, int>, int> receiptDepartment;
    if (ReceiptDepartmentsOn) {
        TAccount acc;
        // Remembers the position of the department analytic per credit account, so each account is
        // looked up once however many rows use it.
        QHash<int, int> podrPos;
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"));
        rows.FieldList = QStringLiteral("ID_,CONNECT_,IDACCKS_,IDANL1KS_,IDANL2KS_,IDANL3KS_,IDANL4KS_,IDANL5KS_");
        rows.AddCondition(CostTables::IdsCondition(QStringLiteral("CONNECT_"), receiptDocs), true);
        // With no receipts there is nothing to look for, so the set is neither opened nor read.
        if (!receiptDocs.isEmpty() && !rows.Open())
            throw EDnError(QStringLiteral("Не удалось прочитать строки документов поступления товаров."));
        if (!receiptDocs.isEmpty())
            for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next()) {
                const int accKs = IdIn(&rows, QStringLiteral("IDACCKS"));
                if (!podrPos.contains(accKs)) {
                    acc.SetAccountId(accKs);
                    podrPos.insert(accKs, acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ")));
                }
                const int pos = podrPos.value(accKs);
                // Three results must stay distinct: a department id, 0 when the account has the
                // analytic but the row leaves it empty, and -1 when the account has no such
                // analytic.
                receiptDepartment.insert({IdIn(&rows, QStringLiteral("CONNECT")), IdIn(&rows, QStringLiteral("ID"))},
                                         pos ? IdIn(&rows, QStringLiteral("IDANL%1KS").arg(pos)) : -1);
            }
    }
    TCostBook goods(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    QSet<int> unmapped;
    cds::ClientDataSet* c = cards.ctClientDataSet1;
    const int count = int(c->RecordCount());
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        SetProgress(QStringLiteral("Выполнено - "), ++number, count);
        if (IdIn(&cards, QStringLiteral("IDURL")) != LegalEntity)
            continue;
        const int nom = IdIn(&cards, QStringLiteral("IDNOM"));
        int kind = 0;
        double koeff = 0;
        if (goods.Has(nom)) {
            kind = RefIdOf(goods.Value(nom, "IDVIDNOM_"));
            koeff = goods.Value(nom, "KOEFF_").toDouble();
            // Applies the kind named in the document's cost analytics; with FixedKind 0 goods of
            // any kind go on to the next check.
            if (FixedKind != 0 && kind != FixedKind)
                continue;
            if (!MatchesProductKind(RefIdOf(goods.Value(nom, "KIND_")), Kind))
                continue;
        }
        const QList<TMovement> list = byCard.value(IdIn(&cards, QStringLiteral("ID")));
        if (list.isEmpty())
            continue;
        const int kbk = IdIn(&cards, QStringLiteral("IDKBK"));
        int podr = 0;
        if (DepartmentsOn && !ReceiptDepartmentsOn) {
            const int warehouse = IdIn(&cards, QStringLiteral("IDSCLAD"));
            podr = DepartmentOfWarehouse(warehouse);
            // A warehouse can have many cards, so the message about it is given once.
            if (podr == 0 && !unmapped.contains(warehouse)) {
                unmapped.insert(warehouse);
                Message(QStringLiteral("Склад (код %1) не сопоставлен подразделению: его продукция учтена без подразделения.")
                            .arg(warehouse));
            }
        }
        // Here the department is the same for the whole card, so its receipts are added up and go
        // in as one quantity. Cards of one item in different warehouses still meet in one product
        // row when their departments agree.
        if (!ReceiptDepartmentsOn) {
            double total = 0;
            for (const TMovement& m : list)
                total += m.DebCol;
            add(kbk, podr, nom, kind, koeff, RoundByFactor(10000, total));
            continue;
        }
        for (const TMovement& m : list) {
            // A receipt with no row in the goods receipt documents also gives -1 and is left out,
            // like one whose credit account has no departments. Department 0 is kept and counts as
            // output without a department.
            const int department = receiptDepartment.value({m.Doc, m.Item}, -1);
            if (department >= 0)
                add(kbk, department, nom, kind, koeff, m.DebCol);
        }
    }
    if (products.isEmpty())
        Message(QStringLiteral("За месяц нет поступлений продукции, подходящей документу: распределять не на что."));
    WriteProductRows(products);

    // Every products key gets its amounts row, empty when it has none.
    QList<TDirectAmountRow> amounts = AmountRows();
    // VidUch is left out of this key: one amounts row of any VidUch is enough for a product to be
    // covered.
    std::set<std::tuple<int, int, int>> present;
    for (const TDirectAmountRow& a : amounts)
        present.insert({a.Kbk, a.Podr, a.VNom});
    bool added = false;
    for (const TDirectProductRow& p : products) {
        // A part the cost account does not have is 0, as in the rows CollectAmountsToDistribute
        // makes. Without a КБК analytic, a product with КБК 12 therefore looks for an amounts row
        // with КБК 0, which Linked accepts for any product.
        const int kbk = PosCtKbk ? p.Kbk : 0;
        const int podr = PosCtPodr && DepartmentsOn ? p.Podr : 0;
        const int kind = PosCtVNom ? p.VNom : 0;
        if (present.count({kbk, podr, kind}))
            continue;
        present.insert({kbk, podr, kind});
        TDirectAmountRow a;
        a.Kbk = kbk, a.Podr = podr, a.VNom = kind;
        amounts << a;
        added = true;
    }
    if (added)
        WriteAmountRows(amounts);
}

// ---- step 6: the distribution ----

void TDirectCostAnalysis::DistributeAmounts()
{
    QList<TDirectAmountRow> amounts = AmountRows();
    QList<TDirectProductRow> products = ProductRows();
    int number = 0;
    for (const TDirectAmountRow& a : amounts) {
        SetProgress(QStringLiteral("Выполнено - "), ++number, int(amounts.size()));
        // Empty amounts leave their products untouched. When the output account belongs to tax
        // accounting, only the "НУ" amounts are distributed.
        if (a.SumKz == 0 || (OutputTax && a.VidUch != QStringLiteral("НУ")))
            continue;
        double w = 0;
        // A coefficient that is missing or rounds to 0 counts as 1, so goods without one are
        // weighted by their plain quantity. The same function must serve both the weight and the
        // shares, or the shares would not match the amount.
        auto factor = [](const TDirectProductRow& p) {
            const double k = RoundByFactor(1000000, p.Koeff);
            return k == 0 ? 1.0 : k;
        };
        for (const TDirectProductRow& p : products)
            if (Linked(a, p))
                w += p.Col * factor(p);
        w = RoundByFactor(10000, w);
        for (TDirectProductRow& p : products) {
            if (!Linked(a, p))
                continue;
            const double q = RoundByFactor(10000, p.Col);
            // A total weight of 0 gives a share of 0 instead of a division by zero; the unit cost
            // below is guarded in the same way against a zero quantity.
            const double share = w == 0 ? 0 : Round2(a.SumKz / w * q * factor(p));
            p.Sum = share;
            p.SumEd = q == 0 ? 0 : RoundByFactor(1000000, share / q);
        }
    }
    WriteProductRows(products);
}

// ---- the link ----

QString TDirectCostAnalysis::LinkFilter(const TDirectAmountRow& row) const
{
    QStringList parts;
    if (DepartmentsOn)
        parts << QStringLiteral("(IDPODR_=%1)").arg(row.Podr);
    if (row.Kbk != 0)
        parts << QStringLiteral("(IDKBK_=%1)").arg(row.Kbk);
    parts << QStringLiteral("(IDVNOM_=%1)").arg(row.VNom);
    return parts.join(QStringLiteral(" and "));
}

// КБК 0 in the amount matches any product, while the kind must be equal and the department too
// when departments are on. VidUch plays no part, so amounts that differ only by it link to the
// same products.
bool TDirectCostAnalysis::Linked(const TDirectAmountRow& amount, const TDirectProductRow& product) const
{
    return (!DepartmentsOn || product.Podr == amount.Podr) && (amount.Kbk == 0 || product.Kbk == amount.Kbk)
           && product.VNom == amount.VNom;
}

// Narrows the products to those of the current amounts row. With unlink, or when the amounts table
// is empty and has no current row, the filter is cleared and all products show.
void TDirectCostAnalysis::LinkProductsToAmountRow(bool unlink)
{
    TDnDataSet* products = ProductTable();
    TDnDataSet* amounts = AmountTable();
    if (!products || !amounts)
        return;
    // Being at both the beginning and the end at once means that the set has no rows.
    if (unlink || (amounts->ctClientDataSet1->Eof() && amounts->ctClientDataSet1->Bof())) {
        products->SetFilter(QString());
        return;
    }
    products->SetFilter(LinkFilter(AmountRowOf(amounts)));
}

// ---- totals ----

QStringList TDirectCostAnalysis::CountSumLines(bool all)
{
    double toDistribute = 0, quantity = 0, distributed = 0, cost = 0;
    TDnDataSet* amounts = AmountTable();
    TDnDataSet* products = ProductTable();
    if (all) {
        for (const TDirectAmountRow& r : AmountRows())
            toDistribute += r.SumKz;
    } else if (amounts && !(amounts->ctClientDataSet1->Eof() && amounts->ctClientDataSet1->Bof())) {
        toDistribute = AmountRowOf(amounts).SumKz;
    }
    QList<TDirectProductRow> rows;
    if (all) {
        rows = ProductRows();
    } else if (products) {
        cds::ClientDataSet* c = products->ctClientDataSet1;
        // The loop moves the current record of the table being shown, so the place is marked and
        // restored afterwards.
        const cds::Bookmark mark = c->GetBookmark();
        for (c->First(); !c->Eof(); c->Next())
            rows << ProductRowOf(products);
        c->GotoBookmark(mark);
    }
    for (const TDirectProductRow& r : rows) {
        quantity += r.Col;
        distributed += r.Sum;
        cost += r.SumCorr;
    }
    // Quantities are shown with two decimals like the sums, although they are kept with four:
    // 1234.5678 reads as 1 234.57.
    auto f = [](double v) { return FormatNumberWithSeparators(v, 2, QLatin1Char('.'), QLatin1Char(' ')); };
    return {QStringLiteral("Сумма к распределению=") + f(toDistribute), QStringLiteral("Количество=") + f(quantity),
            QStringLiteral("Сумма распределения=") + f(distributed), QStringLiteral("Сумма себестоимости=") + f(cost)};
}
