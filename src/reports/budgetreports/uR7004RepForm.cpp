/*
 * Fills the tax registers of expenses, depreciation, disposal results and income for the period
 * chosen on the form. The report key selects one fill method, which RunRegister is given to call;
 * that method reads asset history, account totals or tax entries, turns them into TRegisterRow
 * lists and hands them to AppendRows. Sums are added and subtracted as whole kopecks and pass
 * through MoneyValue when a row is built. The two asset registers share AssetHistory, whose order
 * by card and date they depend on, while the entry registers call OpenTaxEntries with their SQL
 * conditions before ReadEntries. FormCreate has to run first, because it prepares the parameter
 * controls and the income classification that FillIncome searches.
 */
#include "reports/budgetreports/uR7004RepForm.h"

#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uTaxStateRows.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QHash>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// The register keys are compared for equality with ReportKey(), so a key spelled differently here
// would select no fill method. The depreciation and income keys also decide what FormCreate shows
// and builds.
const QString kDepreciationKey = QStringLiteral("ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС");
const QString kBonusKey = QStringLiteral("ОТЧЕТ.НР_АМОРТИЗАЦИОННАЯ_ПРЕМИЯ");
const QString kOtherKey = QStringLiteral("ОТЧЕТ.НР_ПРОЧИЕ_РАСХОДЫ");
const QString kTransportKey = QStringLiteral("ОТЧЕТ.НР_ТРАСПОРТНЫЕ_РАСХОДЫ");
const QString kNonOperatingKey = QStringLiteral("ОТЧЕТ.НР_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ");
const QString kDisposalKey = QStringLiteral("ОТЧЕТ.НР_ФИНРЕЗ_ОТ_РЕАЛИЗ_АМ_ИМУЩЕСТВА");
const QString kIncomeKey = QStringLiteral("ОТЧЕТ.НР_ДОХОДЫ");
// Each cost item's expense group is read from this book's _IDVIDRASH_ column, both to classify the
// other expenses and to find the transport items.
const QString kCostItemsBook = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
// The items of this book point to kinds of kOtherKindsBook through _IDVPDR_; the non-operating
// register tests and names those kinds.
const QString kOtherItemsBook = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
const QString kOtherKindsBook = QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ");
const QString kAssetsBook = QStringLiteral("СПРАВОЧНИК.ОС");

// Builds the SQL term that tests the accounting kind on one side of an entry: side "DT" tests the
// column VIDUCHDT_, side "CT" tests VIDUCHCT_.
QString EntrySideKind(const QString& side, const QString& kind)
{
    // The outer parentheses let callers join the term with a bare "and" or "or" without adding
    // spaces.
    return QStringLiteral("(VIDUCH") + side + QStringLiteral("_ = ") + SqlText::Quote(kind) + QLatin1Char(')');
}

// Turns the data set's zero date into a null QDate, so that the fill methods can test one thing,
// isValid(), before they write or compare a date.
QDate HistoryDate(const cds::Value& v)
{
    const QDate d = v.toDate();
    return IsZeroDate(d) ? QDate() : d;
}

// Rounds to the nearest kopeck instead of truncating, since a value such as 12.34 times 100 may
// fall slightly off 1234 in floating point. Later sums and comparisons with zero are then exact.
qint64 AmountKopecks(const cds::Value& v)
{
    return qRound64(v.toDouble() * 100);
}

}  // namespace

// The order is the classification itself: FillOtherExpenses turns it into a list of group ids, and
// the index 0 to 15 found there chooses the text and the rule for the entry. Insert or move a kind
// only together with OtherExpenseGroupTexts and the position ranges tested in FillOtherExpenses.
const QStringList& OtherExpenseGroupKinds()
{
    static const QStringList kinds = {
        QStringLiteral("МАТЕРИАЛЬНЫЕ_РАСХОДЫ"), QStringLiteral("ОПЛАТА_ТРУДА"), QStringLiteral("АМОРТИЗАЦИЯ"), QStringLiteral("НАЛОГИ_И_СБОРЫ"),
        QStringLiteral("РЕМОНТ_ОСНОВНЫХ_СРЕДСТВ"), QStringLiteral("ОБЯЗ_И_ДОБР_СТРАХ_ИМУЩЕСТВА"), QStringLiteral("НИОКР"),
        QStringLiteral("ОСВОЕНИЕ_ПРИРОДНЫХ_РЕСУРСОВ"), QStringLiteral("АРЕНДА_ФЕД_И_МУНИЦ_ИМУЩЕСТВА"),
        QStringLiteral("ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ"), QStringLiteral("ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ"),
        QStringLiteral("ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД"), QStringLiteral("ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ"),
        QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"), QStringLiteral("ТРАНСПОРТНЫЕ_РАСХОДЫ"), QStringLiteral("НЕ_ПРИНИМАЕМЫЕ")};
    return kinds;
}

// Runs parallel to OtherExpenseGroupKinds for indexes 0 to 15 and has one text more: index 16,
// "Прочие", serves the groups that OtherExpensePosition does not find.
const QStringList& OtherExpenseGroupTexts()
{
    static const QStringList texts = {
        QStringLiteral("Материальные расходы"), QStringLiteral("Оплата труда"), QStringLiteral("Амортизация"), QStringLiteral("Налоги и сборы"),
        QStringLiteral("Ремонт основных средств"), QStringLiteral("Обязательное и добровольное страхование имущества"),
        QStringLiteral("Расходы на научные исследования и (или) опытно-конструкторские разработки"),
        QStringLiteral("Освоение природных ресурсов"), QStringLiteral("Аренда федерального и муниципального имущества"),
        QStringLiteral("Добр. страх. по дог. долгосрочного страхования жизни работников"),
        QStringLiteral("Добр. личн. страх., предусматр. опл. страховщиками мед. расходов"),
        QStringLiteral("Добр. личное страх. на сл. наст. смерти или утраты трудоспособ."), QStringLiteral("Представительские расходы"),
        QStringLiteral("Расходы на рекламу нормируемые"), QStringLiteral("Транспортные расходы"),
        QStringLiteral("Не принимаемые для целей налогообложения"), QStringLiteral("Прочие")};
    return texts;
}

// Returns the index of the group in the kinds' order, or 16 when it is not among them. With ids
// {11, 12, 13}, group 12 gives 1 and group 99 gives 16.
int OtherExpensePosition(const QList<int>& positionIds, int group)
{
    // A zero group means that the item has none. It is kept from matching, because a zero id in
    // the list would otherwise claim it; such an item ends at 16.
    for (int i = 0; i < positionIds.size() && i < 16; ++i)
        if (group != 0 && positionIds[i] == group)
            return i;
    // 16 is a valid index of OtherExpenseGroupTexts, so callers can use the result without a range
    // check.
    return 16;
}

// Makes one row per month with the balance at its start and its change, carrying each closing
// balance into the next month. The value function is asked for kind 1 (opening balance), 7 (debit
// less credit) or 8 (credit less debit) of an account list. With transport opening at 1000 and
// changes of 200 and -50, the rows hold 1000 and 200, then 1200 and -50. An invalid bound gives no
// rows.
std::vector<TTransportMonth> TransportMonths(const QDate& begin, const QDate& end,
                                             const std::function<qint64(TTransportList, int, int)>& value)
{
    std::vector<TTransportMonth> months;
    if (!begin.isValid() || !end.isValid())
        return months;
    qint64 t1 = 0, g1 = 0;
    bool first = true;
    // The first step may start inside a month; the later ones start on the 1st. A period from 15
    // January to 31 March therefore visits 15 January, 1 February and 1 March, and stops at 1
    // April.
    for (QDate d = begin; d < end; d = QDate(d.year(), d.month(), 1).addMonths(1)) {
        const int m = d.month();
        TTransportMonth row;
        // The row is dated the 1st even when the period begins later in the month, and the
        // turnovers asked for below are those of the whole month.
        row.Month = QDate(d.year(), m, 1);
        // The opening balance is asked for only once; from the second month on, the start is the
        // closing balance of the month before, so the rows stay continuous.
        const qint64 t0 = first ? value(TTransportList::Transport, 1, m) : t1;
        const qint64 g0 = first ? value(TTransportList::Goods, 1, m) : g1;
        first = false;
        t1 = t0 + value(TTransportList::Transport, 7, m);
        // The margin is a credit balance, so its growth lowers the value of the goods: a net debit
        // of 500 on goods and shipped goods with a net credit of 80 on the margin changes the
        // goods by 420.
        g1 = g0 + value(TTransportList::GoodsAndShipped, 7, m) - value(TTransportList::Margin, 8, m);
        row.TransportStart = t0;
        row.TransportChange = t1 - t0;
        row.GoodsStart = g0;
        row.GoodsChange = g1 - g0;
        months.push_back(row);
    }
    return months;
}

// One dated state of an asset card from РЕГИСТР.ОС_ОБОРОТЫ, joined with the fields of its card in
// РЕГИСТР.ОС. AssetHistory fills it, and both asset registers read it.
struct TR7004RepForm::THistoryRow
{
    int Id = 0, Card = 0;
    // A date that the register keeps as zero is null here, so check isValid() before using one.
    QDate Date, InUse, Disposed;
    QString Time;
    // In kopecks. Depreciation is the total accumulated up to this state, not the charge of one
    // month; FillDepreciation takes differences to get the charges.
    qint64 BookValue = 0, Depreciation = 0;
    // UsefulLife is in months, which is why the group's years are multiplied by 12 before they are
    // compared with the same column.
    int ExpenseAccount = 0, UsefulLife = 0;
    // of the card
    int Object = 0;
    // Copied from the card, so the value is the same in every history row of that card.
    QString Method;
    double Coefficient = 0;
};

TR7004RepForm::TR7004RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

// Builds the amortization group panel on top of the common tax form and restores the grouping flag
// from the parameter record. The common part comes first because the panel is inserted into the
// main layout that is looked up below.
void TR7004RepForm::FormCreate()
{
    PrepareTaxForm();
    const QString key = ReportKey();
    ctEnumChoiceFrameAmGroup = NewChoiceFrame(ctPanelAmGroup, "ctPanelAmGroup", "ctEnumChoiceFrameAmGroup", QStringLiteral("Ам. группа:"),
                                              QStringLiteral("IDAMGROUP_"), QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"));
    ctDBCheckBoxGroupOS = new QCheckBox(QStringLiteral("Группировать по ОС"), ctPanelAmGroup);
    ctDBCheckBoxGroupOS->setObjectName(QStringLiteral("ctDBCheckBoxGroupOS"));
    ctPanelAmGroup->layout()->addWidget(ctDBCheckBoxGroupOS);
    // The stored flag is set before the signal is connected, so that opening the form does not
    // write the parameter back.
    ctDBCheckBoxGroupOS->setChecked(ParamText(QStringLiteral("_PARAMS_")) == QStringLiteral("1"));
    connect(ctDBCheckBoxGroupOS, &QCheckBox::toggled, this, [this](bool on) {
        if (!ParamRecord)
            return;
        // Edit is called only from the browse state; a record already being edited or inserted
        // keeps its pending changes, and Post below saves them together with the flag.
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_PARAMS_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")), true);
        ParamRecord->Post();
    });
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelAmGroup);
        main->addStretch(1);
    }
    // The panel is placed in the layout for any register but shown only for depreciation.
    ctPanelAmGroup->setVisible(key == kDepreciationKey);
    // The classification is needed only by FillIncome, so the other registers skip the lookups of
    // accounts and kinds. Without this step FillIncome would search an empty table.
    if (key == kIncomeKey)
        IncomeClassification = IncomeTable(ChartIdsByCodes, [this](const QString& kind) { return IdByKind(kOtherKindsBook, kind); });
}

void TR7004RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Looks up the fill method by the report key and runs it through RunRegister. A key that is not in
// the table leaves the form unchanged. A new register needs its key constant, its fill method and
// a pair here.
void TR7004RepForm::cmdGetReportExecute()
{
    const QString key = ReportKey();
    const std::pair<QString, void (TR7004RepForm::*)()> registers[] = {
        {kDepreciationKey, &TR7004RepForm::FillDepreciation},   {kBonusKey, &TR7004RepForm::FillDepreciationBonus},
        {kOtherKey, &TR7004RepForm::FillOtherExpenses},         {kTransportKey, &TR7004RepForm::FillTransportExpenses},
        {kNonOperatingKey, &TR7004RepForm::FillNonOperatingExpenses}, {kDisposalKey, &TR7004RepForm::FillDisposalResult},
        {kIncomeKey, &TR7004RepForm::FillIncome}};
    for (const auto& [registerKey, fill] : registers)
        if (key == registerKey) {
            // Set before RunRegister, so that the flag is already in force when the fill method
            // opens its data.
            EntryColumnsOnly = true;
            // The init-capture gives the lambda its own copy of the method pointer; a structured
            // binding cannot be captured by plain name in C++17.
            RunRegister([this, fill = fill] { (this->*fill)(); });
            return;
        }
}

// Reads the history rows that meet the caller's condition and the chosen amortization group, then
// joins them in memory with the cards of the given kind and legal entity. An empty kind accepts
// cards of any kind, and an entity of 0 sets no limit. The result is ordered by card, date, time
// and id. A table that cannot be opened raises EDnError, while an empty history returns an empty
// list.
std::vector<TR7004RepForm::THistoryRow> TR7004RepForm::AssetHistory(const QString& kind, const std::function<void(TDnDataSet&)>& condition)
{
    std::vector<THistoryRow> rows;
    TDnDataSet h(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    if (!h.IsValid())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС_ОБОРОТЫ не открывается."));
    // The caller narrows the data set before it is opened; conditions for the period belong in
    // this callback.
    condition(h);
    // Both bounds are inclusive: a group of 3 to 5 years keeps the history rows with a useful life
    // from 36 to 60 months.
    if (const int group = ParamId(QStringLiteral("_IDAMGROUP_")); group != 0) {
        // The group's years of useful life against the card's useful life in months.
        const QString book = QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ");
        h.AddFieldCondition(QStringLiteral("_NSROKPI_"), cds::Value(12 * BookColumn(book, QStringLiteral("_BYEAR_")).value(group).toInt()),
                            QStringLiteral(">="));
        h.AddFieldCondition(QStringLiteral("_NSROKPI_"), cds::Value(12 * BookColumn(book, QStringLiteral("_EYEAR_")).value(group).toInt()),
                            QStringLiteral("<="));
    }
    if (!h.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС_ОБОРОТЫ не открывается."));
    // With no history there is nothing to join, so the card register is not read at all.
    if (h.RecordCount() == 0)
        return rows;
    TDnDataSet c(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    if (!kind.isEmpty())
        c.AddFieldCondition(QStringLiteral("_TYPENFA_"), cds::Value(kind), QStringLiteral("="));
    if (const int entity = ParamId(QStringLiteral("_IDURL_")); entity != 0)
        c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), entity));
    if (!c.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    struct TCard
    {
        int Object = 0;
        QString Method;
        double Coefficient = 0;
    };
    // Keyed by card id, so that each history row finds its card without another query.
    QHash<int, TCard> cards;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next())
        cards.insert(RefIdOf(c.GetFieldValue(QStringLiteral("_ID_"))),
                     {RefIdOf(c.GetFieldValue(QStringLiteral("_IDNOM_"))), c.GetFieldValue(QStringLiteral("_NAMSPOSOB_")).toString().trimmed(),
                      DecimalOf(c.GetFieldValue(QStringLiteral("_NSPECKF_")))});
    for (h.First(); !h.ctClientDataSet1->Eof(); h.ctClientDataSet1->Next()) {
        const int card = RefIdOf(h.GetFieldValue(QStringLiteral("_CONNECT_")));
        auto it = cards.find(card);
        // The kind and the legal entity are tested on the cards only; dropping the rows without a
        // card here is what applies those filters to the history.
        if (it == cards.end())
            continue;
        THistoryRow r;
        r.Id = RefIdOf(h.GetFieldValue(QStringLiteral("_ID_")));
        r.Card = card;
        r.Date = HistoryDate(h.GetFieldValue(QStringLiteral("_DOCDATE_")));
        r.Time = h.GetFieldValue(QStringLiteral("_DOCTIME_")).toString().trimmed();
        r.InUse = HistoryDate(h.GetFieldValue(QStringLiteral("_DOCDATE1_")));
        r.Disposed = HistoryDate(h.GetFieldValue(QStringLiteral("_DOCDATE5_")));
        r.BookValue = AmountKopecks(h.GetFieldValue(QStringLiteral("_SUMNUBS_")));
        r.Depreciation = AmountKopecks(h.GetFieldValue(QStringLiteral("_SUMNUAM_")));
        r.ExpenseAccount = RefIdOf(h.GetFieldValue(QStringLiteral("_IDACCZT_")));
        r.UsefulLife = h.GetFieldValue(QStringLiteral("_NSROKPI_")).toInt();
        r.Object = it->Object;
        r.Method = it->Method;
        r.Coefficient = it->Coefficient;
        rows.push_back(r);
    }
    // Both callers rely on this order: FillDepreciation subtracts neighbouring rows of a card, and
    // FillDisposalResult takes a card's last row. Time is compared as text, and the id settles
    // rows with equal date and time.
    std::sort(rows.begin(), rows.end(), [](const THistoryRow& a, const THistoryRow& b) {
        return std::tie(a.Card, a.Date, a.Time, a.Id) < std::tie(b.Card, b.Date, b.Time, b.Id);
    });
    return rows;
}

// Derives each depreciation charge as the difference between neighbouring accumulated totals of a
// card. If a card stands at 1000.00 before the period and at 1200.00 and 1400.00 within it, two
// rows of 200.00 come out. A falling total gives a negative row.
void TR7004RepForm::FillDepreciation()
{
    const QDate begin = ParamDate(QStringLiteral("_BDATE_")), end = ParamDate(QStringLiteral("_EDATE_"));
    if (!begin.isValid() || !end.isValid())
        return;
    // The history up to the end of the period: the rows before it give each card's accumulated
    // depreciation at the start, from which the first change of the period is counted.
    const std::vector<THistoryRow> history = AssetHistory(QStringLiteral("ОС"), [&](TDnDataSet& h) {
        h.AddFieldCondition(QStringLiteral("_SUMNUAM_"), cds::Value(0), QStringLiteral("<>"));
        h.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    });
    const QString production = AccountKeyList(ChartIdsByCodes(CodeList({" 20"})));
    const QString overheads = AccountKeyList(ChartIdsByCodes(CodeList({" 23", " 25", " 26", " 28", " 29"})));
    const QHash<int, QString>& names = BookNames(kAssetsBook);
    const QHash<int, cds::Value>& codes = BookColumn(kAssetsBook, QStringLiteral("_CODE_"));
    std::vector<TRegisterRow> rows;
    int card = 0;
    qint64 previous = 0;
    for (const THistoryRow& h : history) {
        // A new card starts from zero, so its first state counts in full; otherwise the previous
        // card's total would be subtracted from it.
        if (h.Card != card) {
            card = h.Card;
            previous = 0;
        }
        const qint64 amount = h.Depreciation - previous;
        // The total is remembered before the row can be skipped. States before the period produce
        // no row, yet they must move the starting point, or the first charge of the period would
        // include the earlier years.
        previous = h.Depreciation;
        if (amount == 0 || !h.Date.isValid() || h.Date < begin)
            continue;
        // The expense account chooses one column: account 20 goes to _SUM1_, accounts 23, 25, 26,
        // 28 and 29 to _SUM2_, and any other or empty account to _SUM3_. The same amount is
        // repeated in _SUM6_ whatever the column.
        const QString column = AccountKeyListHas(production, h.ExpenseAccount)  ? QStringLiteral("_SUM1_")
                               : AccountKeyListHas(overheads, h.ExpenseAccount) ? QStringLiteral("_SUM2_")
                                                                                : QStringLiteral("_SUM3_");
        TRegisterRow r{{column, MoneyValue(amount)},
                       {QStringLiteral("_SUM6_"), MoneyValue(amount)},
                       {QStringLiteral("_REASON_"), cds::Value(TaxDepreciationMethodName(h.Method))},
                       {QStringLiteral("_SUM4_"), cds::Value(h.Coefficient)},
                       {QStringLiteral("_SUM_"), MoneyValue(h.BookValue)},
                       {QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDREG=РЕГИСТР.ОС"))},
                       {QStringLiteral("_FORMVALUE_"), cds::Value(h.Card)}};
        if (h.Date.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(h.Date)});
        // The description starts with the asset's code, so ordering by it below groups the rows by
        // code first. An object absent from the book leaves the row without a description.
        if (names.contains(h.Object))
            r.append({QStringLiteral("_DESCR_"), cds::Value(codes.value(h.Object).toString().trimmed() + QLatin1Char(' ') + names.value(h.Object))});
        // The useful life ends its number of months after the date put in use: 15.01.2020 with 60
        // months gives 15.01.2025. Without that date a null date is passed on.
        const QDate lifeEnd = h.InUse.isValid() ? h.InUse.addMonths(h.UsefulLife) : QDate();
        r.append({QStringLiteral("_COL_"), cds::Value(AverageMonthsBetween(lifeEnd, h.Date))});
        rows.push_back(r);
    }
    if (!AppendRows(rows))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_DESCR_;DATE_"));
}

void TR7004RepForm::FillDepreciationBonus()
{
    // The register has no computation of its own: the sheet is built from the empty table.
}

// Joins two sources by object: the period's turnovers of the tax accounts for sales, and the
// history rows whose write-off date lies in the period. Objects with no turnover on either side
// are left out, and without totals nothing is written.
void TR7004RepForm::FillDisposalResult()
{
    TBookkeepingTotals* totals = OpenTaxTotals(IdInCondition(QStringLiteral("IDACC_"),
                                                             ChartIdsByCodes(CodeList({"Н91.01.1", "Н91.01.2", "Н91.02.1", "Н91.02.2"}))));
    if (!totals)
        return;
    // The turnovers of the period per object (analytic 2 of the sale accounts).
    QHash<int, std::pair<qint64, qint64>> turnovers;
    TDnDataSet& t = *totals->MainDataSet;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.ctClientDataSet1->Next()) {
        // The first access to an object inserts a pair of zeros, so turnovers of its several
        // accounts add up in one place.
        auto& [debit, credit] = turnovers[RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL2_")))];
        debit += AmountKopecks(t.GetFieldValue(QStringLiteral("_ROBOROTDT_")));
        credit += AmountKopecks(t.GetFieldValue(QStringLiteral("_ROBOROTCT_")));
    }
    const QDate begin = ParamDate(QStringLiteral("_BDATE_")), end = ParamDate(QStringLiteral("_EDATE_"));
    if (!begin.isValid())
        return;
    // The empty kind takes in cards of any kind; the write-off date, not the document date,
    // decides whether an asset belongs to the period.
    const std::vector<THistoryRow> history = AssetHistory(QString(), [&](TDnDataSet& h) {
        h.AddFieldCondition(QStringLiteral("_DOCDATE5_"), cds::Value(begin), QStringLiteral(">="));
        h.AddFieldCondition(QStringLiteral("_DOCDATE5_"), cds::Value(end), QStringLiteral("<="));
    });
    const QHash<int, QString>& names = BookNames(kAssetsBook);
    std::vector<TRegisterRow> rows;
    for (size_t i = 0; i < history.size(); ++i) {
        const THistoryRow& h = history[i];
        // One row per object: its latest copy with the write-off date.
        if (i + 1 < history.size() && history[i + 1].Card == h.Card)
            continue;
        // An object without turnovers yields a pair of zeros and is skipped by the next test.
        const auto [debit, credit] = turnovers.value(h.Object);
        if (debit == 0 && credit == 0)
            continue;
        // _SUM_ holds the income (credit) and _SUM3_ the expenses (debit). _SUM4_ shows only a
        // loss: income of 100 against expenses of 130 gives 30, while income of 130 against 100
        // gives 0.
        TRegisterRow r{{QStringLiteral("_DESCR_"), cds::Value(names.value(h.Object))},
                       {QStringLiteral("_SUM_"), MoneyValue(credit)},
                       {QStringLiteral("_SUM1_"), MoneyValue(h.BookValue)},
                       {QStringLiteral("_SUM2_"), MoneyValue(h.Depreciation)},
                       {QStringLiteral("_SUM3_"), MoneyValue(debit)},
                       {QStringLiteral("_SUM4_"), MoneyValue(credit - debit > 0 ? 0 : debit - credit)}};
        if (h.Disposed.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(h.Disposed)});
        rows.push_back(r);
    }
    AppendRows(rows);
}

// Selects three sorts of tax entries and gives each a group text; an entry left without text is
// not written. The sorts are indirect costs charged or written off to sales, losses carried from
// Н97.02 to Н91, and taxes on Н91.02.9. The tests run in that order and the first text found
// stays, so one entry never makes two rows.
void TR7004RepForm::FillOtherExpenses()
{
    const QList<int> indirect = ChartIdsByCodes(CodeList({"Н20.02", "Н23.02", "Н25.02", "Н26.02", "Н28.02", "Н29.02"}));
    const QList<int> sales = ChartIdsByCodes(CodeList({"Н90"})), other = ChartIdsByCodes(CodeList({"Н91"}));
    const QList<int> property = ChartIdsByCodes(CodeList({"Н97.02"})), taxes = ChartIdsByCodes(CodeList({"Н91.02.9"}));
    const QString tax = EntrySideKind(QStringLiteral("DT"), QStringLiteral("НУ"));
    // Takes charges to the indirect-cost accounts and their write-offs to Н90. The accounting kind
    // is tested on the debit side in both halves.
    const QString c1 = QStringLiteral("(") + IdInCondition(QStringLiteral("IDACCDT_"), indirect) + QStringLiteral("and") + tax + QStringLiteral(")or(")
                       + IdInCondition(QStringLiteral("IDACCCT_"), indirect) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCDT_"), sales)
                       + QStringLiteral("and") + tax + QLatin1Char(')');
    const QString c2 = IdInCondition(QStringLiteral("IDACCDT_"), other) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), property)
                       + QStringLiteral("and") + tax;
    const QString c3 = IdInCondition(QStringLiteral("IDACCDT_"), taxes) + QStringLiteral("and") + tax;
    if (!OpenTaxEntries(c1, c2, c3))
        return;
    // One id is appended per kind, whatever the lookup returns, so that the index in this list
    // stays equal to the index in the texts.
    QList<int> positions;
    for (const QString& kind : OtherExpenseGroupKinds())
        positions.append(GroupIdByKind(kind));
    const QHash<int, cds::Value>& itemGroups = BookColumn(kCostItemsBook, QStringLiteral("_IDVIDRASH_"));
    const QSet<int> a(indirect.begin(), indirect.end()), b(sales.begin(), sales.end()), n91(other.begin(), other.end()),
        n9702(property.begin(), property.end()), n9129(taxes.begin(), taxes.end());
    const QStringList& texts = OtherExpenseGroupTexts();
    std::vector<TRegisterRow> rows;
    for (const TTaxEntry& e : ReadEntries()) {
        QString text;
        const bool charged = a.contains(e.Debit), writtenOff = a.contains(e.Credit) && b.contains(e.Debit);
        if (charged || writtenOff) {
            // The cost item is the first analytic of the indirect-cost side.
            const int item = charged ? e.DebitAnalytics[0] : e.CreditAnalytics[0];
            // An entry whose cost item is not in the book cannot be classified; the message names
            // its item, date and number so that the user can find it, and the register goes on
            // with the next entry.
            if (!itemGroups.contains(item)) {
                AddMessageLine(QStringLiteral("Регистр прочих расходов: статья затрат (ID ") + QString::number(item) + QStringLiteral(") проводки от ")
                               + e.Date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" №") + e.DocNum
                               + QStringLiteral(" не найдена в справочнике статей затрат; проводка пропущена."));
                continue;
            }
            const int h = OtherExpensePosition(positions, RefIdOf(itemGroups.value(item)));
            // Groups 0 to 7 and "Прочие" are taken when the cost is charged, and groups 9 to 13
            // when it is written off to sales. So materials (0) appear by their charge alone and
            // advertising (13) by its write-off alone, which keeps one expense from being listed
            // at both stages. Groups 14 and 15 get no text in either branch.
            if (charged && (h <= 8 || h == 16))
                text = texts[h];
            else if (writtenOff && h >= 8 && h <= 13)
                text = texts[h];
        }
        if (text.isEmpty() && n91.contains(e.Debit) && n9702.contains(e.Credit))
            text = QStringLiteral("Убыток от реализации амортизируемого имущества");
        if (text.isEmpty() && n9129.contains(e.Debit))
            text = QStringLiteral("Налоги и сборы");
        if (text.isEmpty())
            continue;
        TRegisterRow r{{QStringLiteral("_DESCR_"), cds::Value(text)},
                       {QStringLiteral("_REASON_"), cds::Value(e.Descr)},
                       {QStringLiteral("_SUM_"), MoneyValue(e.Kopecks)}};
        if (e.Date.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(e.Date)});
        rows.push_back(r);
    }
    // The ordering by date, description and reason is set only when AppendRows reports success.
    if (!AppendRows(rows))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_DATE_;DESCR_;REASON_"));
}

// Collects opening balances and monthly turnovers per account, then lets TransportMonths turn them
// into rows through the value function defined here.
void TR7004RepForm::FillTransportExpenses()
{
    const QList<int> transport = ChartIdsByCodes(CodeList({"Н44.01"})), goods = ChartIdsByCodes(CodeList({"Н41"}));
    const QList<int> margin = ChartIdsByCodes(CodeList({"Н42"})), shipped = ChartIdsByCodes(CodeList({"Н45.01"}));
    QList<int> items;
    const int group = GroupIdByKind(QStringLiteral("ТРАНСПОРТНЫЕ_РАСХОДЫ"));
    for (const auto& [id, value] : BookColumn(kCostItemsBook, QStringLiteral("_IDVIDRASH_")).asKeyValueRange())
        if (group != 0 && RefIdOf(value) == group)
            items.append(id);
    // The hash is iterated in no fixed order; sorting keeps the text of the condition the same
    // from run to run.
    std::sort(items.begin(), items.end());
    const QString c = IdInCondition(QStringLiteral("IDACC_"), goods + margin + shipped) + QStringLiteral("or(")
                      + IdInCondition(QStringLiteral("IDACC_"), transport) + QStringLiteral("or") + IdInCondition(QStringLiteral("IDANL1_"), items)
                      + QLatin1Char(')');
    // Per account: the debit balance at the start and the monthly turnovers of the year.
    struct TAccountValues
    {
        qint64 Opening = 0;
        std::array<qint64, 12> Debit{}, Credit{};
    };
    // Several totals rows can belong to one account, because the totals are split by analytics;
    // they are added up under the account id.
    QHash<int, TAccountValues> values;
    if (TBookkeepingTotals* totals = OpenTaxTotals(c)) {
        TDnDataSet& t = *totals->MainDataSet;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.ctClientDataSet1->Next()) {
            TAccountValues& v = values[RefIdOf(t.GetFieldValue(QStringLiteral("_IDACC_")))];
            v.Opening += AmountKopecks(t.GetFieldValue(QStringLiteral("_RSALDOBDT_")));
            for (int m = 1; m <= 12; ++m) {
                // The columns are numbered by calendar month from 1 to 12, while the arrays start
                // at 0.
                v.Debit[size_t(m - 1)] += AmountKopecks(t.GetFieldValue(QStringLiteral("_OBDT%1_").arg(m)));
                v.Credit[size_t(m - 1)] += AmountKopecks(t.GetFieldValue(QStringLiteral("_OBCT%1_").arg(m)));
            }
        }
    } else {
        // Without totals every value is 0; the months are written only when the period has entries.
        const QString c1 = IdInCondition(QStringLiteral("IDACCDT_"), goods) + QStringLiteral("and not") + IdInCondition(QStringLiteral("IDACCCT_"), shipped);
        const QString c2 = IdInCondition(QStringLiteral("IDACCCT_"), goods + shipped) + QStringLiteral("and")
                           + IdInCondition(QStringLiteral("IDACCDT_"), ChartIdsByCodes(CodeList({"Н90"})));
        if (!OpenTaxEntries(c1, c2))
            return;
    }
    // Answers the requests of TransportMonths from the collected totals. The month must be 1 to
    // 12, as it indexes the arrays; kind 1 ignores it. With a debit of 300 and a credit of 120,
    // kind 7 gives 180 and kind 8 gives -180; any other kind gives 0.
    auto value = [&](TTransportList list, int kind, int month) -> qint64 {
        const QList<int>& ids = list == TTransportList::Transport ? transport
                                : list == TTransportList::Goods   ? goods
                                : list == TTransportList::Margin  ? margin
                                                                  : goods;
        QList<int> accounts = ids;
        // The combined list starts from the goods accounts chosen above and adds the shipped ones,
        // so both turnovers enter a single sum.
        if (list == TTransportList::GoodsAndShipped)
            accounts += shipped;
        qint64 sum = 0;
        for (int id : accounts) {
            auto it = values.constFind(id);
            // An account without totals counts as zero, which also covers the case where no totals
            // were opened.
            if (it == values.constEnd())
                continue;
            const qint64 dt = it->Debit[size_t(month - 1)], ct = it->Credit[size_t(month - 1)];
            sum += kind == 1 ? it->Opening : kind == 7 ? dt - ct : kind == 8 ? ct - dt : 0;
        }
        return sum;
    };
    std::vector<TRegisterRow> rows;
    for (const TTransportMonth& m : TransportMonths(ParamDate(QStringLiteral("_BDATE_")), ParamDate(QStringLiteral("_EDATE_")), value))
        rows.push_back({{QStringLiteral("_DATE_"), cds::Value(m.Month)},
                        {QStringLiteral("_SUM_"), MoneyValue(m.TransportStart)},
                        {QStringLiteral("_SUM1_"), MoneyValue(m.TransportChange)},
                        {QStringLiteral("_SUM2_"), MoneyValue(m.GoodsStart)},
                        {QStringLiteral("_SUM3_"), MoneyValue(m.GoodsChange)}});
    AppendRows(rows);
}

// Lists the entries debiting Н91.02.6 whose item is marked as accepted, and names the reason by
// the item's kind, falling back to a common text for other kinds.
void TR7004RepForm::FillNonOperatingExpenses()
{
    const QString c1 = IdInCondition(QStringLiteral("IDACCDT_"), ChartIdsByCodes(CodeList({"Н91.02.6"}))) + QStringLiteral("and")
                       + EntrySideKind(QStringLiteral("DT"), QStringLiteral("ПН"));
    const QList<int> reserves = ChartIdsByCodes(CodeList({"Н96"}));
    QSet<int> reserveKinds, namedKinds;
    for (const char* kind : {"ПРОЧИЕ_ВНЕРЕАЛИЗАЦИОННЫЕ_ДОХОДЫ_И_РАСХОДЫ", "ОТЧИСЛЕНИЯ_В_ОЦЕНОЧНЫЕ_РЕЗЕРВЫ", "СПИСАНИЕ_ДЕТОРСК_КРЕДИТОРС_ЗАДОЛЖЕННОСТИ"})
        if (const int id = IdByKind(kOtherKindsBook, QString::fromUtf8(kind)); id != 0)
            reserveKinds.insert(id);
    for (const char* kind : {"ПРОЦЕНТЫ_К_ПОЛУЧЕНИЮ_ОПЛАТЕ", "НДС_ПО_СПИС_КРЕДИТОРСКОЙ_ЗАДОЛЖЕННОСТИ", "ДИР_ПО_ОПЕР_С_ФИН_ИНСТР_СРОЧ_СДЕЛОК_ОР",
                             "ДИР_ПО_ОПЕР_С_ФИН_ИНСТР_СРОЧ_СДЕЛОК_НЕ_ОР", "ДИР_ОТ_СДАЧИ_ИМУЩЕСТВА_В_АРЕНДУ", "ДИР_ОТ_ЛИКВИДАЦИИ_ОС",
                             "ПРИБЫЛЬ_УБЫТОК_ПРОШЛЫХ_ЛЕТ", "СПИСАНИЕ_ДЕТОРСК_КРЕДИТОРС_ЗАДОЛЖЕННОСТИ", "РАСХОДЫ_НА_УСЛУГИ_БАНКОВ",
                             "КУРСОВЫЕ_РАЗНИЦЫ", "ВОЗМЕШЕНИЕ_УБЫТКОВ_К_ПОЛУЧ_ОПЛАТЕ"})
        if (const int id = IdByKind(kOtherKindsBook, QString::fromUtf8(kind)); id != 0)
            namedKinds.insert(id);
    if (!OpenTaxEntries(c1))
        return;
    const QHash<int, cds::Value>& accepted = BookColumn(kOtherItemsBook, QStringLiteral("_ISPRINNU_"));
    const QHash<int, cds::Value>& kinds = BookColumn(kOtherItemsBook, QStringLiteral("_IDVPDR_"));
    const QHash<int, QString>& kindNames = BookNames(kOtherKindsBook);
    std::vector<TRegisterRow> rows;
    for (const TTaxEntry& e : ReadEntries()) {
        const int item = e.DebitAnalytics[0];
        // An item that is not in the book is treated like one that is not accepted: the entry is
        // passed over without a message.
        if (!accepted.contains(item) || accepted.value(item).toString().trimmed() != QStringLiteral("1"))
            continue;
        const int kind = RefIdOf(kinds.value(item));
        QString reason;
        // The reserve test must come first, because the write-off of debts is in both sets. Such
        // an entry is a reserve when it credits Н96, and gets the name of its own kind when it
        // credits another account.
        if (reserves.contains(e.Credit) && reserveKinds.contains(kind))
            reason = QStringLiteral("Формирование резервов по сомнительным долгам");
        else if (namedKinds.contains(kind))
            reason = kindNames.value(kind);
        else
            reason = QStringLiteral("Прочие внереализационные расходы");
        TRegisterRow r{{QStringLiteral("_DESCR_"), cds::Value(e.Descr)},
                       {QStringLiteral("_REASON_"), cds::Value(reason)},
                       {QStringLiteral("_SUM_"), MoneyValue(e.Kopecks)}};
        if (e.Date.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(e.Date)});
        rows.push_back(r);
    }
    AppendRows(rows);
}

// Matches each credit entry of the income accounts with a row of IncomeClassification by account
// and kind of income. The matched row supplies the description and tells which analytic, if any,
// is shown as the reason. Entries that match no row are not written.
void TR7004RepForm::FillIncome()
{
    const QString c1 = EntrySideKind(QStringLiteral("CT"), QStringLiteral("ПН")) + QStringLiteral("and")
                       + IdInCondition(QStringLiteral("IDACCCT_"), ChartIdsByCodes(CodeList({"Н90.01.1", "Н90.01.2", "Н91.01.1", "Н91.01.2", "Н91.01.3",
                                                                                              "Н91.01.4", "Н91.01.5", "Н91.01.6"})));
    if (!OpenTaxEntries(c1))
        return;
    const QHash<int, QString>& items = BookNames(kOtherItemsBook);
    // The item's kind of other income; a book without that column keeps the one kind of the item.
    const QHash<int, cds::Value>& incomeKinds = BookColumn(kOtherItemsBook, QStringLiteral("_IDVPDIR_"));
    const QHash<int, cds::Value>& kinds = incomeKinds.isEmpty() ? BookColumn(kOtherItemsBook, QStringLiteral("_IDVPDR_")) : incomeKinds;
    std::vector<TRegisterRow> rows;
    for (const TTaxEntry& e : ReadEntries()) {
        // The item of other income where the account keeps it as its first analytic (the sales
        // accounts keep the kind of nomenclature there: their entries have no item and no kind).
        const int item = e.CreditAnalytics[0];
        const bool keepsItem = AnalyticBook(e.Credit, 1) == kOtherItemsBook;
        // Only accounts that keep an item can fail here; entries of the other accounts go on with
        // kind 0.
        if (keepsItem && !items.contains(item))
            continue;
        const int index = FindIncomeRow(IncomeClassification, e.Credit, keepsItem ? RefIdOf(kinds.value(item)) : 0);
        if (index < 0)
            continue;
        const TVRDDS& row = IncomeClassification[size_t(index)];
        TRegisterRow r{{QStringLiteral("_DESCR_"), cds::Value(row.Descr)}, {QStringLiteral("_SUM_"), MoneyValue(e.Kopecks)}};
        // AnalyticPos counts from 1, as AnalyticBook does, and 0 means that no reason is shown.
        // The array of analytics counts from 0, hence the subtraction: position 2 reads element 1.
        if (row.AnalyticPos > 0)
            r.append({QStringLiteral("_REASON_"),
                      cds::Value(BookNames(AnalyticBook(e.Credit, row.AnalyticPos)).value(e.CreditAnalytics[size_t(row.AnalyticPos - 1)]))});
        if (e.Date.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(e.Date)});
        rows.push_back(r);
    }
    AppendRows(rows);
}
