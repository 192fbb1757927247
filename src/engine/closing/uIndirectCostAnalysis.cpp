/*
 * Works out the indirect costs of a month and the base they are to be spread over, and stores both
 * in the document's two tables. PrepareAnalysis must succeed first: it loads the rule, the account
 * and the analytic positions that the other steps read. Run then fills the amounts table from
 * account totals and after it the base table from posted entries or from figures kept in the rule,
 * since the base step also completes the amounts table. One totals object is shared and reset on
 * each use. The link methods decide which base rows belong to an amounts row, and CountTotals adds
 * up what the tables hold.
 */
#include "engine/closing/uIndirectCostAnalysis.h"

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

#include <map>
#include <tuple>

namespace {

// The order matters: CostItemSubcontoIndex takes the first book the account has, so the specific
// cost-item books must stay ahead of the general one at the end.
const QString kSpzBooks[] = {
    QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"),   QStringLiteral("СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ"),
    QStringLiteral("СПРАВОЧНИК.СЗ_КОММЕРЧ_РАСХОДОВ"), QStringLiteral("СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ"),
    QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ"),
    QStringLiteral("СПРАВОЧНИК.СЗ_ВСПОМОГАТ_ПРОИЗВОДСТВ"), QStringLiteral("СПРАВОЧНИК.СЗ_ОБСЛ_ПРОИЗВОДСТВ"),
    QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ")};

// A factor of 100 keeps two decimals. Sums held as doubles pass through here after each addition,
// so the later comparisons with zero are not upset by binary residue such as 0.0000001.
double RoundToCents(double v)
{
    return RoundByFactor(100, v);
}

using CostTables::IdIn;
using CostTables::NumIn;
using CostTables::TextIn;
using TBook = TCostBook;

}  // namespace

// ---- the rule ----

bool TAllocationRule::Load(int ruleId)
{
    // Cleared before any check, so a failed load leaves an empty rule with Id 0 and not the values
    // of the rule loaded earlier.
    FValues.clear();
    Id = 0;
    Description.clear();
    if (ruleId == 0)
        return false;
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"));
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), ruleId), true);
    if (!set.Open() || set.RecordCount() == 0)
        return false;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // Names are stored in upper case and the accessors look them up as given, so the keys passed
    // to Flag, IdOf and Text have to be upper case and carry the trailing underscore.
    for (int i = 0; i < c->FieldCount(); ++i)
        FValues.insert(c->Fields(i)->FieldName().toUpper(), TDnDataSet::FieldValue(*c->Fields(i)));
    Id = ruleId;
    Description = Text("DESCR_");
    return true;
}

// A field the record does not have gives a default value and no error, so a mistyped key goes
// unnoticed here and in the two accessors below.
bool TAllocationRule::Flag(const char* key) const
{
    return RefFlagOf(FValues.value(QString::fromLatin1(key)));
}

int TAllocationRule::IdOf(const char* key) const
{
    return RefIdOf(FValues.value(QString::fromLatin1(key)));
}

QString TAllocationRule::Text(const char* key) const
{
    return DataLayer::ValueText(FValues.value(QString::fromLatin1(key))).trimmed();
}

// Parses the comma-separated group numbers. An empty text is valid and gives no ids, which
// CollectCostsToAllocate takes as "no filter". "5, 12" gives 5 and 12; "5,x" fails with "x" in
// `bad`; "5,,7" fails with the whole list in `bad`, because an empty item would tell the user
// nothing. After a failure `ids` may hold the numbers read before the bad item.
bool TAllocationRule::ExpenseGroups(QList<int>& ids, QString& bad) const
{
    ids.clear();
    const QString list = Text("FLTRGVR_");
    if (list.isEmpty())
        return true;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        bool ok = false;
        const int id = item.toInt(&ok);
        if (!ok || id <= 0) {
            bad = item.isEmpty() ? list : item;
            return false;
        }
        ids << id;
    }
    return true;
}

// ---- totals ----

QStringList TCostAnalysisTotals::Lines() const
{
    // Each line is a caption=value pair; the numbers get two decimals, a point and spaces between
    // thousands.
    auto f = [](double v) { return FormatNumberWithSeparators(v, 2, QLatin1Char('.'), QLatin1Char(' ')); };
    return {QStringLiteral("Сумма к распределению=") + f(ToAllocate),
            QStringLiteral("База для распределения=") + f(Base),
            QStringLiteral("База ЕНВД для распределения=") + f(BaseEnvd),
            QStringLiteral("Итого база=") + f(Base + BaseEnvd),
            QStringLiteral("Сумма распределения=") + f(Distributed),
            QStringLiteral("Сумма ЕНВД распределения=") + f(DistributedEnvd),
            QStringLiteral("Итого сумма=") + f(Distributed + DistributedEnvd),
            QStringLiteral("Коэфф-ты=") + f(Coefficients)};
}

// ---- the analysis ----

TIndirectCostAnalysis::TIndirectCostAnalysis(TDocument* document, QObject* owner)
    : QObject(owner), Document(document), FAccount(std::make_unique<TAccount>())
{
}

// FTotals is a plain owning pointer that Totals() creates on first use; deleting it while still
// null is harmless.
TIndirectCostAnalysis::~TIndirectCostAnalysis()
{
    delete FTotals;
}

// Extra1 holds the base rows and Extra2 the amounts rows. Both accessors give null without a
// document; PrepareAnalysis refuses to go on in that case, and the row readers and writers below
// rely on that check.
TDnDataSet* TIndirectCostAnalysis::BaseTable() const
{
    return Document ? Document->Extra1 : nullptr;
}

TDnDataSet* TIndirectCostAnalysis::SumTable() const
{
    return Document ? Document->Extra2 : nullptr;
}

// Hands out the one shared totals object, reset for this document. Each call clears the
// parameters, so an account has to be set after the call, and results needed later must be copied
// out before the next call. The period runs from the first day of the month to the document date,
// not to the end of the month: a document of the 20th covers days 1 to 20.
TBookkeepingTotals* TIndirectCostAnalysis::Totals()
{
    if (!FTotals) {
        FTotals = new TBookkeepingTotals();
        FTotals->Quiet = true;
    }
    FTotals->ClearParams();
    FTotals->Quiet = true;
    FTotals->LegalEntityId = LegalEntity;
    FTotals->SetIFinFilter(IFin);
    FTotals->PeriodStart = FirstDayOfMonth(DocDate);
    FTotals->PeriodEnd = DocDate;
    return FTotals;
}

// The entries belong to the shared totals object, so callers copy them with ReadEntries before
// they use Totals() again.
TDnDataSet* TIndirectCostAnalysis::MonthEntries()
{
    return Totals()->PeriodEntries();
}

void TIndirectCostAnalysis::SetProgress(const QString& caption, int number, int count)
{
    CostTables::ShowProgress(Progress, caption, number, count);
}

// Returns the position, counted from 1, of the cost-item analytic on the account and puts its book
// into `bookKey`; 0 with an empty key means that the account has none.
int TIndirectCostAnalysis::CostItemSubcontoIndex(const TAccount& account, QString& bookKey)
{
    for (const QString& book : kSpzBooks)
        if (const int pos = account.SubcontoIndexByKey(book)) {
            bookKey = book;
            return pos;
        }
    bookKey.clear();
    return 0;
}

bool TIndirectCostAnalysis::PrepareAnalysis(QString* error)
{
    // `error` may be null, in which case the caller only learns that the preparation failed.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!Document || !Document->Header || !Document->JournalRecord || !BaseTable() || !SumTable())
        return fail(QStringLiteral("Документ распределения косвенных затрат не открыт."));
    LegalEntity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    DocumentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    DocDate = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    IFin = DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    Budget = AppConsole() && AppConsole()->BudgetModeOn;
    if (LegalEntity == 0)
        return fail(QStringLiteral("В документе не указано юридическое лицо."));
    if (!DocDate.isValid())
        return fail(QStringLiteral("В документе не указана дата."));
    // A rule that names no cost account is treated like a missing rule, because the account and
    // all positions below are derived from it.
    if (!Rule.Load(RefIdOf(Document->HeaderValue(QStringLiteral("_IDRKZ_")))) || Rule.IdOf("IDACCKZ_") == 0)
        return fail(QStringLiteral("Не определено правило распределения!"));
    QString bad;
    if (!Rule.ExpenseGroups(FExpenseGroups, bad))
        return fail(QStringLiteral("В правиле распределения список групп видов расходов содержит \"%1\": "
                                   "ожидаются номера групп через запятую.")
                        .arg(bad));
    // Positions count from 1 and 0 means that the account lacks the analytic. Users of the
    // positions must test for 0 before they index an array with position minus one.
    FAccount->SetAccountId(Rule.IdOf("IDACCKZ_"));
    PosKbk = FAccount->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    PosKosgu = FAccount->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    PosPodr = FAccount->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    PosVNom = FAccount->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    PosGvr = FAccount->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
    PosSpz = CostItemSubcontoIndex(*FAccount, SpzBook);
    return true;
}

// Only a failed preparation comes back through `error`; totals or rule lines that can't be read
// later are thrown as EDnError and pass through to the caller.
bool TIndirectCostAnalysis::Run(QString* error)
{
    if (!PrepareAnalysis(error))
        return false;
    // The amounts come first: CollectAllocationBase reads the finished amounts table to find the
    // base groups that have no row there.
    CollectCostsToAllocate();
    CollectAllocationBase();
    // The factor is stored in the header only when the rule asks for it, ISKOEFF_ is off and
    // budget mode is off. Otherwise the header keeps the value it had.
    if (Rule.Flag("ISKFTR_") && !Rule.Flag("ISKOEFF_") && !Budget) {
        TDnDataSet* header = Document->Header;
        header->Edit();
        header->SetFieldValue(QStringLiteral("_SUMKFTR_"), cds::Value(TransportCostFactor()));
        header->Post();
    }
    // The empty caption replaces the last progress text once the work is done.
    if (Progress)
        Progress(QString());
    return true;
}

// ---- reading and writing the tables ----

TCostSumRow TIndirectCostAnalysis::SumRowOf(TDnDataSet* s)
{
    TCostSumRow r;
    r.Kbk = IdIn(s, QStringLiteral("IDKBK"));
    r.Podr = IdIn(s, QStringLiteral("IDPODR"));
    r.Kosgu = IdIn(s, QStringLiteral("IDKOSGU"));
    r.Spz = IdIn(s, QStringLiteral("IDSPZ"));
    r.Gvr = IdIn(s, QStringLiteral("IDGVR"));
    r.VidUch = TextIn(s, QStringLiteral("VIDUCH"));
    r.SpzDescr = TextIn(s, QStringLiteral("SPZDESCR"));
    // A null sum is kept apart from a zero one: CollectAllocationBase adds rows with no amount,
    // and HasSum lets WriteSumRows store them as null again.
    const cds::Value sum = s->GetFieldValue(QStringLiteral("_SUMKZ_"));
    r.HasSum = !sum.isNull();
    r.SumKz = NumIn(s, QStringLiteral("SUMKZ"));
    return r;
}

// Koeff, SumKz and SumKzEnvd are not calculated by the analysis; they are read along with the rest
// so that rewriting the table does not lose them and CountTotals can add them up.
TCostBaseRow TIndirectCostAnalysis::BaseRowOf(TDnDataSet* s)
{
    TCostBaseRow r;
    r.Kbk = IdIn(s, QStringLiteral("IDKBK"));
    r.Podr = IdIn(s, QStringLiteral("IDPODR"));
    r.VNom = IdIn(s, QStringLiteral("IDVNOM"));
    r.Nom = IdIn(s, QStringLiteral("IDNOM"));
    r.Sz = IdIn(s, QStringLiteral("IDSZ"));
    r.PodrDop = IdIn(s, QStringLiteral("IDPODRDOP"));
    r.AccDt = IdIn(s, QStringLiteral("IDACCDT"));
    r.SumBaza = NumIn(s, QStringLiteral("SUMBAZA"));
    r.SumEnvd = NumIn(s, QStringLiteral("SUMENVD"));
    r.Koeff = NumIn(s, QStringLiteral("KOEFF"));
    r.SumKz = NumIn(s, QStringLiteral("SUMKZ"));
    r.SumKzEnvd = NumIn(s, QStringLiteral("SUMKZENVD"));
    return r;
}

QList<TCostSumRow> TIndirectCostAnalysis::SumRows() const
{
    QList<TCostSumRow> rows;
    TDnDataSet* s = SumTable();
    TAllRowsShown all(s->ctClientDataSet1);
    for (s->ctClientDataSet1->First(); !s->ctClientDataSet1->Eof(); s->ctClientDataSet1->Next())
        rows << SumRowOf(s);
    return rows;
}

// Works on all rows of the table, whatever filter FilterBaseBySumRow has left on it; the guard
// object has to live until the loop ends.
QList<TCostBaseRow> TIndirectCostAnalysis::BaseRows() const
{
    QList<TCostBaseRow> rows;
    TDnDataSet* s = BaseTable();
    TAllRowsShown all(s->ctClientDataSet1);
    for (s->ctClientDataSet1->First(); !s->ctClientDataSet1->Eof(); s->ctClientDataSet1->Next())
        rows << BaseRowOf(s);
    return rows;
}

using CostTables::EmptyTable;

// Replaces the whole table, so a caller that wants to keep existing rows must read them with
// SumRows first and pass them back in the list.
void TIndirectCostAnalysis::WriteSumRows(const QList<TCostSumRow>& rows)
{
    TDnDataSet* s = SumTable();
    EmptyTable(s);
    for (const TCostSumRow& r : rows) {
        s->Insert();
        s->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(DocumentId));
        s->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(r.Kbk));
        s->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(r.Podr));
        s->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(r.Kosgu));
        s->SetFieldValue(QStringLiteral("_IDSPZ_"), cds::Value(r.Spz));
        s->SetFieldValue(QStringLiteral("_IDGVR_"), cds::Value(r.Gvr));
        s->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(r.VidUch));
        s->SetFieldValue(QStringLiteral("_SPZDESCR_"), cds::Value(r.SpzDescr));
        // The field is left unset for a row without an amount, which keeps it distinguishable from
        // an amount of zero.
        if (r.HasSum)
            s->SetFieldValue(QStringLiteral("_SUMKZ_"), cds::Value(r.SumKz));
        s->Post();
    }
    s->ctClientDataSet1->First();
}

// Replaces the whole base table in the same way. Every row is tied to the document by its id,
// taken from PrepareAnalysis.
void TIndirectCostAnalysis::WriteBaseRows(const QList<TCostBaseRow>& rows)
{
    TDnDataSet* s = BaseTable();
    EmptyTable(s);
    for (const TCostBaseRow& r : rows) {
        s->Insert();
        s->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(DocumentId));
        s->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(r.Kbk));
        s->SetFieldValue(QStringLiteral("_IDPODR_"), cds::Value(r.Podr));
        s->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(r.VNom));
        s->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(r.Nom));
        s->SetFieldValue(QStringLiteral("_IDSZ_"), cds::Value(r.Sz));
        s->SetFieldValue(QStringLiteral("_IDPODRDOP_"), cds::Value(r.PodrDop));
        s->SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(r.AccDt));
        s->SetFieldValue(QStringLiteral("_SUMBAZA_"), cds::Value(r.SumBaza));
        s->SetFieldValue(QStringLiteral("_SUMENVD_"), cds::Value(r.SumEnvd));
        s->SetFieldValue(QStringLiteral("_KOEFF_"), cds::Value(r.Koeff));
        s->SetFieldValue(QStringLiteral("_SUMKZ_"), cds::Value(r.SumKz));
        s->SetFieldValue(QStringLiteral("_SUMKZENVD_"), cds::Value(r.SumKzEnvd));
        s->Post();
    }
    s->ctClientDataSet1->First();
}

// ---- the amounts to allocate ----

void TIndirectCostAnalysis::CollectCostsToAllocate()
{
    // Starts from the rows already in the table, and the month's amounts are added on top of them.
    // A caller that wants only the fresh result must empty the table before the run.
    QList<TCostSumRow> rows = SumRows();
    using TKey = std::tuple<int, int, int, int, int, QString>;
    // Maps a row key to its position in `rows`. Positions stay valid while the list grows, which
    // pointers to its items would not. Of rows with equal keys the first one is indexed and
    // receives the amounts.
    std::map<TKey, int> index;
    auto keyOf = [](const TCostSumRow& r) { return TKey{r.Kbk, r.Podr, r.Kosgu, r.Spz, r.Gvr, r.VidUch}; };
    for (int i = 0; i < rows.size(); ++i)
        index.emplace(keyOf(rows.at(i)), i);

    TBookkeepingTotals* totals = Totals();
    TTotalsChart& chart = totals->Chart();
    if (!chart.Loaded())
        chart.Load();
    // The indirect sibling of a tax-accounting account of direct costs.
    int account = Rule.IdOf("IDACCKZ_");
    const int sibling = CostTables::IndirectSibling(*FAccount, chart, Rule.IdOf("IDACCKZ_"), account);
    // The cost items the filter of expense-kind groups lets through.
    QSet<int> allowedItems;
    // An empty group list means that no filter applies, not that nothing passes.
    const bool filtered = !FExpenseGroups.isEmpty();
    if (filtered && !SpzBook.isEmpty()) {
        TBook items(SpzBook);
        const QSet<int> groups(FExpenseGroups.begin(), FExpenseGroups.end());
        const bool exclude = Rule.Flag("EXCLGVR_");
        cds::ClientDataSet* c = items.Set().ctClientDataSet1;
        // The comparison turns the test round when the rule excludes the groups. With groups 3 and
        // 5, an item of group 3 passes while EXCLGVR_ is off and is held back when it is on; an
        // item of group 8 does the opposite.
        for (c->First(); !c->Eof(); c->Next())
            if (groups.contains(IdIn(&items.Set(), QStringLiteral("IDVIDRASH"))) != exclude)
                allowedItems.insert(IdIn(&items.Set(), QStringLiteral("ID")));
    }
    std::unique_ptr<TBook> itemBook = SpzBook.isEmpty() ? nullptr : std::make_unique<TBook>(SpzBook);

    // The account is set after Totals() was called, since that call clears the parameters.
    totals->SetAccountById(account);
    totals->CalculateTotals(false, false);
    if (!totals->MainDataSet || !totals->MainDataSet->ctClientDataSet1->Active())
        throw EDnError(QStringLiteral("Не удалось рассчитать бухгалтерские итоги месяца."));
    cds::ClientDataSet* c = totals->MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(c))
        throw EDnError(QStringLiteral("В бухгалтерских итогах нет нужных колонок."));
    const int saldo = Rule.IdOf("CHKSALDO_");
    // The position is part of the field name: with the department in position 2 the value fixed by
    // the rule is read from IDANL2KZ_. The temporary Latin-1 text lives until the whole expression
    // ends, so the pointer stays valid during the call.
    const int fixedPodr = PosPodr ? Rule.IdOf(QStringLiteral("IDANL%1KZ_").arg(PosPodr).toLatin1().constData()) : 0;
    const int fixedVNom = PosVNom ? Rule.IdOf(QStringLiteral("IDANL%1KZ_").arg(PosVNom).toLatin1().constData()) : 0;
    const int count = int(c->RecordCount());
    int number = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        SetProgress(QStringLiteral("Косвенные расходы - "), ++number, count);
        const int acc = TotalsFields::Int(f.IdAcc);
        if (!chart.IsUnder(acc, account) || TotalsFields::Text(f.Type) != QStringLiteral("С"))
            continue;
        // Turns a position counted from 1 into an array index; an analytic the account lacks reads
        // as 0.
        auto at = [&f](int pos) { return pos ? TotalsFields::Int(f.IdAnl[size_t(pos - 1)]) : 0; };
        int kbk = at(PosKbk), kosgu = at(PosKosgu), podr = at(PosPodr), spz = at(PosSpz), gvr = at(PosGvr);
        TMoney a = TotalsFields::Money(f.ROborotDt) - TotalsFields::Money(f.ROborotCt);
        const TMoney bd = TotalsFields::Money(f.RSaldoBDt), bc = TotalsFields::Money(f.RSaldoBCt);
        // The base is always the debit turnover less the credit one, and CHKSALDO_ chooses how the
        // balances are added. With turnover 500 - 100 = 400, bd 50 and bc 20, the result is 450
        // for 1, 420 for 2, 430 for 3, 370 for 4 and 400 for any other value.
        switch (saldo) {
        case 1: a += bd; break;
        case 2: a += bc; break;
        case 3: a += bd - bc; break;
        case 4: a += bc - bd; break;
        default: break;
        }
        const double amount = RoundToCents(MoneyToDouble(a));
        if (amount == 0)
            continue;
        // An analytic the rule does not split by is set to 0 before the key is built, so its
        // amounts fall into one row: with ISKZPODR_ off, 100 of department 4 and 50 of department
        // 7 give a single row of 150. KBK and KOSGU are always kept.
        if (!Rule.Flag("ISKZPODR_"))
            podr = 0;
        if (!Rule.Flag("ISKZSZ_"))
            spz = 0;
        if (!Rule.Flag("ISKZGVR_"))
            gvr = 0;
        if (filtered && !allowedItems.contains(spz))
            continue;
        // Compares the analytic of the register row and not `podr`, which may have been set to 0
        // above.
        if (fixedPodr != 0 && at(PosPodr) != fixedPodr)
            continue;
        if (fixedVNom != 0 && at(PosVNom) != fixedVNom)
            continue;
        QString kind = TotalsFields::Text(f.VidUch);
        // Amounts of the kind "НУ" on the sibling account are booked as "ВР". It has to happen
        // before the key is built, because the kind is part of it and these amounts must not merge
        // with the "НУ" rows of the main account.
        if (sibling != 0 && acc == sibling && kind == QStringLiteral("НУ"))
            kind = QStringLiteral("ВР");
        TCostSumRow r;
        r.Kbk = kbk, r.Podr = podr, r.Kosgu = kosgu, r.Spz = spz, r.Gvr = gvr, r.VidUch = kind;
        auto found = index.find(keyOf(r));
        if (found == index.end()) {
            if (spz != 0 && itemBook)
                r.SpzDescr = DataLayer::ValueText(itemBook->Value(spz, "DESCR_")).trimmed();
            r.SumKz = 0;
            rows << r;
            found = index.emplace(keyOf(r), int(rows.size() - 1)).first;
        }
        TCostSumRow& target = rows[found->second];
        // `rows` may have just grown, so the target is looked up by position after the insertion.
        // Rounding at each step keeps the running sum at whole cents.
        target.SumKz = RoundToCents(target.SumKz + amount);
        target.HasSum = true;
    }
    // Rows whose amounts cancel out are dropped, for example +100 and -100 under one key.
    // CollectAllocationBase, which runs later, adds empty rows for the base groups this leaves
    // without any.
    QList<TCostSumRow> kept;
    for (const TCostSumRow& r : rows)
        if (r.SumKz != 0)
            kept << r;
    WriteSumRows(kept);
}

// ---- the allocation base ----

namespace {

// One posted entry of the month as the base lines read it.
struct TMonthEntry
{
    // Dt and Ct are the account ids of the two sides. ADt and ACt hold their analytics, with the
    // analytic in position 1 at index 0.
    int Dt = 0, Ct = 0;
    std::array<int, 5> ADt{}, ACt{};
    double Sum = 0, Col = 0;
};

// Copies the entries into plain values, so they can be walked once for each base line and do not
// depend on the shared totals object being reset meanwhile. A null set gives an empty list.
QList<TMonthEntry> ReadEntries(TDnDataSet* set)
{
    QList<TMonthEntry> list;
    if (!set)
        return list;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    TAllRowsShown all(c);
    for (c->First(); !c->Eof(); c->Next()) {
        TMonthEntry e;
        e.Dt = IdIn(set, QStringLiteral("IDACCDT"));
        e.Ct = IdIn(set, QStringLiteral("IDACCCT"));
        for (int i = 0; i < 5; ++i) {
            e.ADt[size_t(i)] = IdIn(set, QStringLiteral("IDANL%1DT").arg(i + 1));
            e.ACt[size_t(i)] = IdIn(set, QStringLiteral("IDANL%1CT").arg(i + 1));
        }
        e.Sum = NumIn(set, QStringLiteral("SUM"));
        e.Col = NumIn(set, QStringLiteral("COL"));
        list << e;
    }
    return list;
}

// Translates the kind of an analytic into the key of the book its values come from; kind 0, an
// unused position, gives an empty key.
QString BookOfKind(int kindId)
{
    return kindId == 0 ? QString()
                       : DataLayer::ValueText(DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(kindId),
                                                                         QStringLiteral("KIND_")))
                             .trimmed();
}

}  // namespace

// Turns a value chosen in a rule line into the elements it stands for. An element stands for
// itself; a folder stands for all elements below it at any depth. If folder 10 holds element 11
// and folder 12, and 12 holds element 13, choosing 10 gives 11 and 13. A book that cannot be
// opened gives an empty set, which the caller takes as "nothing matches".
QSet<int> ElementsOfChoice(const QString& bookKey, int id)
{
    QSet<int> ids;
    TDnDataSet set(nullptr, bookKey);
    if (!set.Open())
        return ids;
    QHash<int, QList<int>> children;
    QHash<int, bool> element;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        const int own = IdIn(&set, QStringLiteral("ID"));
        children[IdIn(&set, QStringLiteral("PARENT"))] << own;
        element.insert(own, TextIn(&set, QStringLiteral("ELEMENT")) != QStringLiteral("0"));
    }
    // An id the book does not contain counts as an element, so the filter still compares with that
    // very id.
    if (element.value(id, true)) {
        ids.insert(id);
        return ids;
    }
    // `open` is a stack of nodes still to visit: elements go into the result and folders are
    // replaced by their children until nothing is left.
    QList<int> open = children.value(id);
    while (!open.isEmpty()) {
        const int next = open.takeLast();
        if (element.value(next, true))
            ids.insert(next);
        else
            open << children.value(next);
    }
    return ids;
}

void TIndirectCostAnalysis::CollectAllocationBase()
{
    // As with the amounts, rows already in the base table are kept and the new figures are added
    // to those with the same key.
    QList<TCostBaseRow> base = BaseRows();
    using TKey = std::tuple<int, int, int, int, int>;
    std::map<TKey, int> index;
    for (int i = 0; i < base.size(); ++i) {
        const TCostBaseRow& r = base.at(i);
        index.emplace(TKey{r.Kbk, r.Podr, r.VNom, r.Nom, r.Sz}, i);
    }
    const bool natural = Rule.Flag("ISBRNATUR_");
    TBook production(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"));
    TBook departments(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    TBook kinds(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    TBook goods(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    TDnDataSet lines(nullptr, QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"));
    lines.AddCondition(lines.IdTerm(QStringLiteral("OWNER_"), Rule.Id), true);
    // Sorting by id fixes the order in which the lines are worked through, and with it the order
    // of new base rows and which group is taken when several carry the same date.
    lines.SetIndexFields(QStringLiteral("_ID_"));
    if (!lines.Open())
        throw EDnError(QStringLiteral("Не удалось прочитать базу распределения правила."));
    // The lines that count: not deleted, elements; of a natural base those of the group of the date.
    struct TLine
    {
        // Holds a copy of the field values under upper-case names, so a line can be used without
        // the cursor of the data set standing on it.
        QHash<QString, cds::Value> V;
        bool Flag(const QString& k) const { return RefFlagOf(V.value(k)); }
        int Id(const QString& k) const { return RefIdOf(V.value(k)); }
    };
    QList<TLine> chosen;
    {
        int group = -1;
        cds::ClientDataSet* c = lines.ctClientDataSet1;
        // The figures of a natural base are kept in the rule, grouped by date: the group is a
        // folder whose description equals the document date written as dd.MM.yyyy. Only lines
        // directly inside that folder are taken.
        if (natural) {
            const QString date = DocDate.toString(QStringLiteral("dd.MM.yyyy"));
            for (c->First(); !c->Eof(); c->Next())
                if (TextIn(&lines, QStringLiteral("DESCR")) == date && TextIn(&lines, QStringLiteral("DEL")) != QStringLiteral("1")
                    && TextIn(&lines, QStringLiteral("ELEMENT")) != QStringLiteral("1")) {
                    group = IdIn(&lines, QStringLiteral("ID"));
                    break;
                }
            if (group < 0)
                return;   // no group for the date: nothing is added to either table
        }
        for (c->First(); !c->Eof(); c->Next()) {
            if (TextIn(&lines, QStringLiteral("DEL")) == QStringLiteral("1") || TextIn(&lines, QStringLiteral("ELEMENT")) != QStringLiteral("1"))
                continue;
            if (natural && IdIn(&lines, QStringLiteral("PARENT")) != group)
                continue;
            TLine l;
            for (int i = 0; i < c->FieldCount(); ++i)
                l.V.insert(c->Fields(i)->FieldName().toUpper(), TDnDataSet::FieldValue(*c->Fields(i)));
            chosen << l;
        }
    }
    // True unless the option is explicitly "0": a missing console or an empty option counts as on.
    // When it is false, lines marked ISSEB_ contribute nothing.
    const bool upst = [this] {
        TAppConsole* console = AppConsole();
        return !console
               || DataLayer::ValueText(console->LegalEntityOptionByKey(LegalEntity, QStringLiteral("_ISUPST_"))).trimmed()
                      != QStringLiteral("0");
    }();
    QList<TMonthEntry> entries;
    bool entriesRead = false;
    TTotalsChart& chart = Totals()->Chart();
    if (!chart.Loaded())
        chart.Load();
    TAccount acc;
    int number = 0;
    for (const TLine& line : chosen) {
        SetProgress(QStringLiteral("База распределения - "), ++number, int(chosen.size()));
        const int accB = line.Id(QStringLiteral("IDACCBS_"));
        acc.SetAccountId(accB);
        const int pKbk = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
        const int pPodr = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
        const int pVNom = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
        const int pNom = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
        // The production cost-item book is preferred and the general one is used only if the
        // account lacks it.
        int pSz = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"));
        if (pSz == 0)
            pSz = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"));
        // The kinds of goods restrict the line only if at least one of the flags ISVNOM0_ to
        // ISVNOM7_ is set; with none set, all kinds count.
        bool restricted = false;
        for (int k = 0; k < 8; ++k)
            restricted = restricted || line.Flag(QStringLiteral("ISVNOM%1_").arg(k));
        // Takes the kind of goods from the account's own analytic if it has one, otherwise from
        // the card of the goods item, and gives 0 if the account has neither.
        auto kindOf = [&](const std::array<int, 5>& a) {
            if (pVNom)
                return a[size_t(pVNom - 1)];
            if (pNom)
                return RefIdOf(goods.Value(a[size_t(pNom - 1)], "IDVIDNOM_"));
            return 0;
        };
        auto at = [](const std::array<int, 5>& a, int pos) { return pos ? a[size_t(pos - 1)] : 0; };
        // A natural line becomes a base row directly, without reading entries. Such rows are
        // neither looked up nor registered in `index`, so two lines with equal analytics stay two
        // rows. The department analytic of the base account goes to PodrDop here, while Podr comes
        // from the second analytic of the corresponding account.
        if (natural) {
            std::array<int, 5> a{};
            for (int i = 0; i < 5; ++i)
                a[size_t(i)] = line.Id(QStringLiteral("IDANL%1BS_").arg(i + 1));
            TCostBaseRow r;
            r.Kbk = at(a, pKbk);
            r.PodrDop = Rule.Flag("ISBRPODR_") ? at(a, pPodr) : 0;
            r.VNom = Rule.Flag("ISBRVN_") ? kindOf(a) : 0;
            r.Nom = Rule.Flag("ISBRNOM_") ? at(a, pNom) : 0;
            r.Sz = Rule.Flag("ISBRSZ_") ? at(a, pSz) : 0;
            r.Podr = line.Id(QStringLiteral("IDANL2KS_"));
            r.AccDt = accB;
            // The figure may be stored as a number or as text; text that is not a number becomes
            // 0.
            const cds::Value sum = line.V.value(QStringLiteral("SUM_"));
            r.SumBaza = sum.isNumber() ? sum.toDouble() : sum.toString().toDouble();
            base << r;
            continue;
        }
        const int accC = line.Id(QStringLiteral("IDACCKS_"));
        if (accB == 0 && accC == 0)
            continue;
        if (accB == 0 || !chart.Find(accB))
            continue;   // no base account (or one the chart lacks): the turnover set stays empty
        // A corresponding account the chart does not know drops the line. A line without one
        // accepts entries with any opposite account.
        if (accC != 0 && !chart.Find(accC))
            continue;
        // The entries are read once, for the first line that needs them, and reused by the others;
        // a purely natural base never reads them.
        if (!entriesRead) {
            entries = ReadEntries(MonthEntries());
            entriesRead = true;
        }
        // The analytics the line fixes on its base account.
        std::array<QSet<int>, 5> fixed;
        // A separate flag is needed because an empty set is meaningful: it matches nothing,
        // whereas a position that is not fixed matches every value.
        std::array<bool, 5> fixedOn{};
        for (int n = 1; n <= 5; ++n) {
            const int v = line.Id(QStringLiteral("IDANL%1BS_").arg(n));
            const QString book = BookOfKind(acc.GetSubcontoKind(n));
            if (v != 0 && !book.isEmpty()) {
                fixedOn[size_t(n - 1)] = true;
                fixed[size_t(n - 1)] = ElementsOfChoice(book, v);
            }
        }
        const QString typeOb = line.V.value(QStringLiteral("TYPEOB_")).toString().trimmed();
        for (const TMonthEntry& e : entries) {
            // Each entry is looked at from both sides, so one whose two accounts both lie under
            // the base account can count twice, once as debit and once as credit turnover.
            for (int side = 0; side < 2; ++side) {
                const bool credit = side == 1;
                const int own = credit ? e.Ct : e.Dt, other = credit ? e.Dt : e.Ct;
                if (!chart.IsUnder(own, accB) || (accC != 0 && !chart.IsUnder(other, accC)))
                    continue;
                const std::array<int, 5>& a = credit ? e.ACt : e.ADt;
                bool fits = true;
                for (int n = 0; n < 5 && fits; ++n)
                    fits = !fixedOn[size_t(n)] || fixed[size_t(n)].contains(a[size_t(n)]);
                if (!fits)
                    continue;
                const int kind = kindOf(a);
                // With ISBRCOL_ the base is measured in quantity instead of money; everything
                // after this line treats both alike, including the rounding to two decimals.
                double amount = Rule.Flag("ISBRCOL_") ? e.Col : e.Sum;
                // TYPEOB_ chooses the turnover: "0" debit only, "1" credit only, "2" debit less
                // credit, anything else both added. With 300 on the debit and 100 on the credit
                // side the base gets 300, 100, 200 or 400.
                if (typeOb == QStringLiteral("0") && credit)
                    amount = 0;
                else if (typeOb == QStringLiteral("1") && !credit)
                    amount = 0;
                else if (typeOb == QStringLiteral("2") && credit)
                    amount = -amount;
                amount = RoundToCents(amount);
                if (amount == 0)
                    continue;
                const int podr = at(a, pPodr), sz = at(a, pSz);
                TCostBaseRow r;
                r.Kbk = at(a, pKbk);
                r.Podr = Rule.Flag("ISBRPODR_") ? podr : 0;
                r.VNom = Rule.Flag("ISBRVN_") ? kind : 0;
                r.Nom = Rule.Flag("ISBRNOM_") ? at(a, pNom) : 0;
                r.Sz = Rule.Flag("ISBRSZ_") ? sz : 0;
                // Such a line reduces the base, so its entries are subtracted from what other
                // lines have put under the same key.
                if (line.Flag(QStringLiteral("ISMINUS_")))
                    amount = -amount;
                if (line.Flag(QStringLiteral("ISSEB_")) && !upst)
                    continue;
                // The line accepts only cost items found in the production book with ISBRKZ_
                // filled and not "0". Accounts without a cost-item analytic are not tested.
                if (line.Flag(QStringLiteral("ISOSPZ_")) && pSz
                    && (!production.Has(sz) || DataLayer::ValueText(production.Value(sz, "ISBRKZ_")).trimmed() == QStringLiteral("0")
                        || DataLayer::ValueText(production.Value(sz, "ISBRKZ_")).trimmed().isEmpty()))
                    continue;
                // KIND_ of the goods kind picks the flag to test: 3 needs ISVNOM3_. A kind missing
                // from the book gets -1 and is refused, as is any number outside 0 to 7.
                if (restricted && pVNom) {
                    bool ok = false;
                    const int k = kinds.Has(kind) ? RefIdOf(kinds.Value(kind, "KIND_")) : -1;
                    if (k >= 0 && k <= 7)
                        ok = line.V.value(QStringLiteral("ISVNOM%1_").arg(k)).toString().trimmed() != QStringLiteral("0")
                             && !line.V.value(QStringLiteral("ISVNOM%1_").arg(k)).toString().trimmed().isEmpty();
                    if (!ok)
                        continue;
                }
                // Leaves out the goods kinds whose KIND_ is 7, together with kinds that are not in
                // the book.
                if (line.Flag(QStringLiteral("ISUVNZT_")) && pVNom
                    && (!kinds.Has(kind) || RefIdOf(kinds.Value(kind, "KIND_")) == 7))
                    continue;
                // Tests `podr` and not r.Podr, which is 0 when the rule does not split the base by
                // department. Departments missing from the book are left out as well as the marked
                // ones.
                if (line.Flag(QStringLiteral("ISADMPODR_")) && pPodr
                    && (!departments.Has(podr) || RefFlagOf(departments.Value(podr, "ISADMPODR_"))))
                    continue;
                const TKey key{r.Kbk, r.Podr, r.VNom, r.Nom, r.Sz};
                auto found = index.find(key);
                // A row is created only after all the conditions above have been passed, so
                // refused entries leave no empty rows behind.
                if (found == index.end()) {
                    base << r;
                    found = index.emplace(key, int(base.size() - 1)).first;
                }
                TCostBaseRow& target = base[found->second];
                // The ENVD mark is not part of the key: one row carries both bases in separate
                // columns, and the line decides which of them grows.
                const QString envd = line.V.value(QStringLiteral("ISENVD_")).toString().trimmed();
                if (!envd.isEmpty() && envd != QStringLiteral("0"))
                    target.SumEnvd = RoundToCents(target.SumEnvd + amount);
                else
                    target.SumBaza = RoundToCents(target.SumBaza + amount);
            }
        }
    }
    // The spreading replaces the rows in memory, so it has to come before they are written and
    // before the groups are compared with the amounts below.
    if (Rule.Flag("ISSRPODR_"))
        SpreadBaseByDepartments(base);
    WriteBaseRows(base);

    // Empty amounts rows for the base groups that have no amounts.
    if (!Rule.Flag("ISNOTLINK_")) {
        QList<TCostSumRow> sums = SumRows();
        // Amounts rows are compared only by KBK and department; one row with the right pair is
        // enough, whatever its KOSGU, cost item or kind is.
        QSet<QPair<int, int>> present;
        for (const TCostSumRow& s : sums)
            present.insert({s.Kbk, s.Podr});
        const bool byPodr = Rule.Flag("ISKZPODR_") && (Rule.Flag("ISBRPODR_") || Rule.Flag("ISSRPODR_"));
        bool added = false;
        for (const TCostBaseRow& b : base) {
            // An analytic that the amounts rows cannot carry is compared as 0. If the cost account
            // has no KBK, base rows of KBK 5 and 6 both look for a row with 0, and at most one is
            // added for them.
            const int kbk = PosKbk ? b.Kbk : 0;
            const int podr = PosPodr && byPodr ? b.Podr : 0;
            if (present.contains({kbk, podr}))
                continue;
            present.insert({kbk, podr});
            TCostSumRow s;
            s.Kbk = kbk;
            s.Podr = podr;
            s.HasSum = false;
            sums << s;
            added = true;
        }
        // Rewriting empties the table first, so it is done only if a row was really added.
        if (added)
            WriteSumRows(sums);
    }
}

// Divides each base row among departments in proportion to the debit turnover of the rule's debit
// account. With 300 in department 4 and 100 in department 7, a base of 1000 becomes 750 and 250.
// If the account is missing or has no department analytic, or its turnover is zero, the base stays
// as it was.
void TIndirectCostAnalysis::SpreadBaseByDepartments(QList<TCostBaseRow>& base)
{
    if (base.isEmpty())
        return;
    const int accDt = Rule.IdOf("IDACCDT_");
    TAccount acc;
    acc.SetAccountId(accDt);
    const int p = acc.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    if (accDt == 0 || p == 0)
        return;
    TTotalsChart& chart = Totals()->Chart();
    if (!chart.Loaded())
        chart.Load();
    // The debit turnover of the distribution account per department, kept as numbers in the order
    // the departments come.
    QList<int> order;
    QHash<int, TMoney> sums;
    for (const TMonthEntry& e : ReadEntries(MonthEntries())) {
        if (!chart.IsUnder(e.Dt, accDt))
            continue;
        const TMoney a = MoneyOf(RoundToCents(e.Sum));
        if (a == 0)
            continue;
        // Entries without a department are gathered under 0 and receive a share like any other.
        const int d = e.ADt[size_t(p - 1)];
        // The hash has no order of its own, so `order` remembers in which sequence the departments
        // first appeared and keeps the resulting rows stable.
        if (!sums.contains(d))
            order << d;
        sums[d] += a;
    }
    TMoney total = 0;
    for (int d : order)
        total += sums.value(d);
    // Corrections with a minus sign can cancel the turnover out; the check prevents a division by
    // zero and must stay ahead of base.clear().
    const double t = RoundToCents(MoneyToDouble(total));
    if (t == 0 || order.isEmpty())
        return;
    const QList<TCostBaseRow> saved = base;
    base.clear();
    for (int d : order) {
        const double share = MoneyToDouble(sums.value(d)) / t;
        for (const TCostBaseRow& s : saved) {
            const double b = RoundToCents(s.SumBaza * share), e = RoundToCents(s.SumEnvd * share);
            if (b == 0 && e == 0)
                continue;
            // Only KBK, the kind of goods and the two bases survive the spreading; the goods item,
            // the cost item and the calculated columns start empty in the new rows.
            TCostBaseRow r;
            r.Kbk = s.Kbk;
            r.VNom = s.VNom;
            r.Podr = d;
            r.SumBaza = b;
            r.SumEnvd = e;
            base << r;
        }
    }
}

// ---- the link ----

TIndirectCostAnalysis::TLinkBy TIndirectCostAnalysis::LinkBy() const
{
    // The order of the tests is the priority: no link at all beats the cost item, which beats the
    // department; otherwise only KBK links. The department counts only if both the amounts and the
    // base are split by it. LinkFilter repeats these tests and has to be changed together with
    // them.
    if (Rule.Flag("ISNOTLINK_"))
        return TLinkBy::All;
    if (Rule.Flag("ISBRSZLNK_"))
        return TLinkBy::CostItem;
    if (Rule.Flag("ISKZPODR_") && (Rule.Flag("ISBRPODR_") || Rule.Flag("ISSRPODR_")))
        return TLinkBy::Department;
    return TLinkBy::Kbk;
}

// For links without a key of their own the result is 0 on both sides, so the comparison in Linked
// always holds and KBK alone decides.
int TIndirectCostAnalysis::LinkKey(TLinkBy by, const TCostSumRow& sum)
{
    return by == TLinkBy::CostItem ? sum.Spz : by == TLinkBy::Department ? sum.Podr : 0;
}

int TIndirectCostAnalysis::LinkKey(TLinkBy by, const TCostBaseRow& base)
{
    return by == TLinkBy::CostItem ? base.Sz : by == TLinkBy::Department ? base.Podr : 0;
}

// An amounts row without KBK matches base rows of any KBK. A row with department 4 and KBK 9,
// linked by department, matches only base rows that have both.
bool TIndirectCostAnalysis::Linked(const TCostSumRow& sum, const TCostBaseRow& base) const
{
    const TLinkBy by = LinkBy();
    if (by == TLinkBy::All)
        return true;
    return LinkKey(by, base) == LinkKey(by, sum) && (sum.Kbk == 0 || base.Kbk == sum.Kbk);
}

// States the condition of Linked as filter text, for example "(IDPODR_=4) and (IDKBK_=9)". With
// neither part present the text is empty and all base rows show. ISNOTLINK_ is not tested here, so
// the caller has to do that first.
QString TIndirectCostAnalysis::LinkFilter(const TCostSumRow& row) const
{
    QString text;
    if (Rule.Flag("ISBRSZLNK_"))
        text = QStringLiteral("(IDSZ_=%1)").arg(row.Spz);
    else if (Rule.Flag("ISKZPODR_") && (Rule.Flag("ISBRPODR_") || Rule.Flag("ISSRPODR_")))
        text = QStringLiteral("(IDPODR_=%1)").arg(row.Podr);
    if (row.Kbk != 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" and ");
        text += QStringLiteral("(IDKBK_=%1)").arg(row.Kbk);
    }
    return text;
}

void TIndirectCostAnalysis::FilterBaseBySumRow(bool showAll)
{
    TDnDataSet* base = BaseTable();
    TDnDataSet* sums = SumTable();
    if (!base || !sums)
        return;
    // Showing everything removes the filter even if the rule uses no link, so it is handled before
    // the ISNOTLINK_ test, which leaves the present filter alone.
    if (showAll) {
        base->SetFilter(QString());
        return;
    }
    if (Rule.Flag("ISNOTLINK_"))
        return;
    // Both ends at once mean an empty amounts table: there is no current row to build a filter
    // from, so all base rows are shown.
    if (sums->ctClientDataSet1->Eof() && sums->ctClientDataSet1->Bof()) {
        base->SetFilter(QString());
        return;
    }
    base->SetFilter(LinkFilter(SumRowOf(sums)));
}

// ---- the transport-cost factor ----

double TIndirectCostAnalysis::TransportCostFactor()
{
    // These accounts are not looked up in budget mode; the factor is 0.
    if (Budget)
        return 0;
    // The leading space belongs to the account code. An id of 0 marks an account that was not
    // found, and its part is then left out of the calculation.
    const int a41 = AccountIdByCode(QStringLiteral(" 41")), a42 = AccountIdByCode(QStringLiteral(" 42"));
    const int a4501 = AccountIdByCode(QStringLiteral(" 45.01")), a9002 = AccountIdByCode(QStringLiteral(" 90.02"));
    // Gives the closing balance of an account, positive on the side asked for. It recalculates the
    // shared totals object, so the sum is returned by value. Totals that cannot be calculated give
    // 0 here, while CollectCostsToAllocate throws in that case.
    auto closing = [this](int account, bool debit) {
        if (account == 0)
            return TMoney(0);
        TBookkeepingTotals* totals = Totals();
        totals->SetAccountById(account);
        totals->CalculateTotals(false, false);
        TMoney sum = 0;
        if (!totals->MainDataSet || !totals->MainDataSet->ctClientDataSet1->Active())
            return sum;
        cds::ClientDataSet* c = totals->MainDataSet->ctClientDataSet1;
        TRegisterFields f;
        if (!f.Bind(c))
            return sum;
        TTotalsChart& chart = totals->Chart();
        if (!chart.Loaded())
            chart.Load();
        for (c->First(); !c->Eof(); c->Next())
            if (chart.IsUnder(TotalsFields::Int(f.IdAcc), account) && TotalsFields::Text(f.Type) == QStringLiteral("С"))
                sum += debit ? TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt)
                             : TotalsFields::Money(f.RSaldoECt) - TotalsFields::Money(f.RSaldoEDt);
        return sum;
    };
    // The stock left at cost: the debit balance of 41 less the credit balance of 42. With 1000 and
    // 200 it is 800.
    const double r = MoneyToDouble(closing(a41, true) - closing(a42, false));
    TTotalsChart& chart = Totals()->Chart();
    if (!chart.Loaded())
        chart.Load();
    TMoney s = 0;
    if (a9002 != 0)
        for (const TMonthEntry& e : ReadEntries(MonthEntries())) {
            if (!chart.IsUnder(e.Dt, a9002))
                continue;
            const TMoney m = MoneyOf(e.Sum);
            // Entries debiting 90.02 count by their credit account, each in one branch at most: 41
            // and 45.01 add to the cost of goods sold, 42 takes away from it.
            if (a41 && chart.IsUnder(e.Ct, a41))
                s += m;
            else if (a42 && chart.IsUnder(e.Ct, a42))
                s -= m;
            else if (a4501 && chart.IsUnder(e.Ct, a4501))
                s += m;
        }
    const double sd = MoneyToDouble(s);
    // The share of goods sold in goods sold plus stock left. With 1500 from account 41 and 300
    // from 42 sold, sd is 1200; with 800 left the factor is 1200 / 2000 = 0.6. It isn't rounded,
    // and a zero sum gives 0 instead of a division by zero.
    return r + sd == 0 ? 0 : sd / (r + sd);
}

// ---- totals of the analysis ----

TCostAnalysisTotals TIndirectCostAnalysis::CountTotals(bool all)
{
    // With `all` every row of both tables is counted. Without it only the current amounts row and
    // the base rows the filter lets through are, so FilterBaseBySumRow should have been applied
    // for that row beforehand.
    TCostAnalysisTotals t;
    TDnDataSet* sums = SumTable();
    TDnDataSet* base = BaseTable();
    if (!sums || !base)
        return t;
    if (all) {
        for (const TCostSumRow& r : SumRows())
            t.ToAllocate += r.SumKz;
    } else if (!(sums->ctClientDataSet1->Eof() && sums->ctClientDataSet1->Bof())) {
        t.ToAllocate = SumRowOf(sums).SumKz;
    }
    QList<TCostBaseRow> rows;
    if (all) {
        rows = BaseRows();
    } else {
        cds::ClientDataSet* c = base->ctClientDataSet1;
        // The loop moves the cursor of the table, so the position is remembered and restored
        // afterwards.
        const cds::Bookmark mark = c->GetBookmark();
        for (c->First(); !c->Eof(); c->Next())
            rows << BaseRowOf(base);
        c->GotoBookmark(mark);
    }
    for (const TCostBaseRow& r : rows) {
        t.Base += r.SumBaza;
        t.BaseEnvd += r.SumEnvd;
        t.Coefficients += r.Koeff;
        t.Distributed += r.SumKz;
        t.DistributedEnvd += r.SumKzEnvd;
    }
    return t;
}
