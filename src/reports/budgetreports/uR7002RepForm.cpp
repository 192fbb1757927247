/*
 * Builds five tax registers for a period, choosing the one to build by the form's report key.
 * FormCreate lays out the filter panels and connects them to the parameter record.
 * cmdGetReportExecute checks the key, starts the run and hands over to one Fill method, which
 * writes its rows into ReportTable. The insurance registers take their contracts from Contracts
 * and then walk the tax entries opened in Entries, while the other two read the asset registers or
 * freshly calculated totals. Sums that are added or compared are held as whole kopecks and turned
 * back into roubles when a row is written.
 */
#include "reports/budgetreports/uR7002RepForm.h"

#include "reports/budgetreports/uTaxClassification.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <map>

namespace {

// The first five constants are report keys that select a register; the last two are keys of
// reference books that are read as tables.
const QString kAmortisation = QStringLiteral("ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА");
const QString kContracts = QStringLiteral("ОТЧЕТ.НР_ДОГОВОРЫ_ДОБР_СТРАХ");
const QString kExpenses = QStringLiteral("ОТЧЕТ.НР_РАСХОДЫ_ДОБР_СТРАХ");
const QString kEmployees = QStringLiteral("ОТЧЕТ.НР_РАСХОДЫ_СТРАХ_РАБ");
const QString kWorkInProgress = QStringLiteral("ОТЧЕТ.НР_ОСТАТКИ_НЗП");
const QString kDeferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
const QString kCostItems = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");

// A kind outside 2 to 4 gives an empty text. The caller passes contracts read with Contracts({2,
// 3, 4}), so the default branch is not reached from there.
QString KindText(int kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("Долгосрочное страхование жизни работников, пенсионное страхование,негосударственное пенсионное обеспечение работников");
    case 3:
        return QStringLiteral("Добровольное личное страхование, предусматривающее оплатустраховщиками медицинских расходов");
    case 4:
        return QStringLiteral("Добровольное личное страхование, заключаемое исключительно наслучай наступления смерти или утраты трудоспособности");
    default:
        return QString();
    }
}

// Builds the condition that one side of an entry belongs to tax accounting; side is DT or CT, so
// DT tests VIDUCHDT_. The brackets matter, because callers append "and" directly after the result
// without a space.
QString TaxKind(const QString& side)
{
    return QStringLiteral("(VIDUCH") + side + QStringLiteral("_ = ") + SqlText::Quote(QStringLiteral("НУ")) + QLatin1Char(')');
}

// Rounds instead of truncating, because a decimal sum is rarely exact in a double: 0.29 * 100 is
// slightly below 29 and would otherwise lose a kopeck.
qint64 Kopecks(const cds::Value& v)
{
    return qRound64(v.toDouble() * 100);
}

// The reverse of Kopecks, applied only when a sum goes into a report column, so that additions and
// comparisons stay exact.
double Money(qint64 kopecks)
{
    return double(kopecks) / 100.0;
}

}  // namespace

// Takes the difference in calendar months and adds one when the end day is at most one day before
// the begin day, or later. From 1 January to 31 December of one year this is 11 + 1 = 12; from 20
// January to 10 March it is 2 + 0 = 2.
int ContractTermMonths(const QDate& begin, const QDate& end)
{
    if (!begin.isValid() || !end.isValid() || begin > end)
        return 0;
    return 12 * (end.year() - begin.year()) + end.month() - begin.month() + (begin.day() - end.day() <= 1 ? 1 : 0);
}

QString TaxDepreciationMethodName(const QString& code)
{
    // The position in the list is the stored code, so the order must not change and a new method
    // can only go at the end.
    static const QStringList names = {QStringLiteral("Не начислять"), QStringLiteral("Линейный способ"),
                                      QStringLiteral("100 % при вводе в эксплуатацию"), QStringLiteral("Включить в состав расходов")};
    // toInt also fails on an empty text, so a card without a method shows "?" just as an unknown
    // number does.
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 0 && n < names.size() ? names[n] : QStringLiteral("?");
}

TR7002RepForm::TR7002RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

// Builds the panels for whichever register is open and hides the ones it does not use, so the
// handlers and layout code can rely on the controls being there.
void TR7002RepForm::FormCreate()
{
    PrepareTaxForm();
    const QString key = ReportKey();
    ctEnumChoiceFrameAmGroup = NewChoiceFrame(ctPanelAmGroup, "ctPanelAmGroup", "ctEnumChoiceFrameAmGroup", QStringLiteral("Ам. группа:"),
                                        QStringLiteral("IDAMGROUP_"), QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"));
    ctDBCheckBoxGroupNMA = new QCheckBox(QStringLiteral("Группировать по НМА"), ctPanelAmGroup);
    ctDBCheckBoxGroupNMA->setObjectName(QStringLiteral("ctDBCheckBoxGroupNMA"));
    // The stored state is set before the signal is connected, so opening the form does not write
    // the parameter record back.
    ctDBCheckBoxGroupNMA->setChecked(ParamText(QStringLiteral("_PARAMS_")) == QStringLiteral("1"));
    ctPanelAmGroup->layout()->addWidget(ctDBCheckBoxGroupNMA);
    connect(ctDBCheckBoxGroupNMA, &QCheckBox::toggled, this, [this](bool on) {
        if (!ParamRecordReady(ParamRecord))
            return;
        // Edit is needed only from the browse state; a record already being edited or inserted
        // takes the value directly.
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_PARAMS_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")), true);
        // Posting at once keeps the record current for the next run, which reads its parameters
        // from there.
        ParamRecord->Post();
    });
    ctRefChoiceFrameNomKind = NewChoiceFrame(ctPanelNomKind, "ctPanelNomKind", "ctRefChoiceFrameNomKind", QStringLiteral("Вид номенклатуры:"),
                                       QStringLiteral("IDNOMKIND_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    ctRefChoiceFramePodr = NewChoiceFrame(ctPanelPodr, "ctPanelPodr", "ctRefChoiceFramePodr", QStringLiteral("Подразделение:"),
                                    QStringLiteral("IDPODR_"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    // These two filters accept a group as well as a single element; FillWorkInProgress expands the
    // choice into a list of ids before it filters.
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameNomKind, ctRefChoiceFramePodr}) {
        frame->IncludeGroup = true;
        if (frame->Reference)
            frame->Reference->IncludeGroups(true);
    }
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        for (QFrame* panel : {ctPanelAmGroup, ctPanelNomKind, ctPanelPodr})
            main->addWidget(panel);
        // The stretch comes last, so it takes up the free height below the panels and keeps them
        // at the top.
        main->addStretch(1);
    }
    // The contract, premium and employee registers match neither key, so they show none of these
    // three panels.
    ctPanelAmGroup->setVisible(key == kAmortisation);
    ctPanelNomKind->setVisible(key == kWorkInProgress);
    ctPanelPodr->setVisible(key == kWorkInProgress);
}

void TR7002RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Runs the register of the current key. A fill that returns early, because there is nothing to
// select or the run was stopped, still comes back here and reaches FinishRun.
void TR7002RepForm::cmdGetReportExecute()
{
    const QString key = ReportKey();
    // The key is checked before StartRun, so an unknown key starts nothing. The last else below
    // also relies on this check: it takes any remaining key to be work in progress.
    if (key != kAmortisation && key != kContracts && key != kExpenses && key != kEmployees && key != kWorkInProgress)
        return;
    if (!StartRun())
        return;
    if (key == kAmortisation)
        FillIntangibleAmortisation();
    else if (key == kContracts)
        FillInsuranceContracts();
    else if (key == kExpenses)
        FillInsuranceExpenses();
    else if (key == kEmployees)
        FillEmployeeInsurance();
    else
        FillWorkInProgress();
    FinishRun();
}

// Reads the whole book and picks the kinds here, not in a condition. The result is keyed by the
// element's id, so its keys serve as the id list of an entry condition and its values are looked
// up again for each entry found.
QMap<int, TR7002RepForm::TContract> TR7002RepForm::Contracts(const QList<int>& kinds)
{
    QMap<int, TContract> contracts;
    TDnDataSet book(nullptr, kDeferred);
    if (!book.IsValid() || !book.Open())
        throw EDnError(QStringLiteral("Таблица ") + kDeferred + QStringLiteral(" не открывается."));
    for (book.First(); !book.ctClientDataSet1->Eof(); book.ctClientDataSet1->Next()) {
        // The kind is stored as text. An element whose kind is empty or not a number is passed
        // over, instead of being taken for kind 0.
        bool ok = false;
        const int kind = book.GetFieldValue(QStringLiteral("_NSR_")).toString().trimmed().toInt(&ok);
        if (!ok || !kinds.contains(kind))
            continue;
        contracts.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))),
                         {kind, DateOf(book, QStringLiteral("_BDATE_")), DateOf(book, QStringLiteral("_EDATE_"))});
    }
    return contracts;
}

// Turns the accumulated tax amortisation in the asset turnovers into one row per change. It
// selects the turnovers of the period, loads the cards of intangible assets into a hash, and then
// walks the turnovers card by card, subtracting the accumulation seen before.
void TR7002RepForm::FillIntangibleAmortisation()
{
    // An open end of the period selects nothing, as the zero date does.
    const QDate end = ParamDate(QStringLiteral("_EDATE_"));
    if (!end.isValid())
        return;
    TDnDataSet h(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    h.AddCondition(QStringLiteral("SUMNUAM_ <> 0"));
    if (const QDate begin = ParamDate(QStringLiteral("_BDATE_")); begin.isValid())
        h.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(begin), QStringLiteral(">="));
    h.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    // The group is applied through its bounds on the useful life, both inclusive. If the group
    // cannot be read, no bounds are added and the register is not narrowed by group.
    if (const int group = ParamId(QStringLiteral("_IDAMGROUP_")); group != 0) {
        TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"));
        groups.AddCondition(groups.IdTerm(QStringLiteral("ID_"), group), true);
        if (groups.Open() && groups.RecordCount() > 0) {
            h.AddCondition(QStringLiteral("NSROKPI_ >= ") + QString::number(groups.GetFieldValue(QStringLiteral("_BYEAR_")).toInt()));
            h.AddCondition(QStringLiteral("NSROKPI_ <= ") + QString::number(groups.GetFieldValue(QStringLiteral("_EYEAR_")).toInt()));
        }
    }
    if (!h.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС_ОБОРОТЫ не открывается."));
    // The turnovers are only read here, so no log of changes has to be kept for them.
    h.ctClientDataSet1->SetLogChanges(false);
    // The subtraction below needs the rows of one card side by side and in order of time; ID_
    // settles the order of rows with the same date and time.
    h.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    TDnDataSet c(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    c.AddCondition(QStringLiteral("TYPENFA_ = ") + SqlText::Quote(QStringLiteral("НМА")));
    // An entity of 0 means no choice, and the cards of all entities are then taken.
    if (const int entity = ParamId(QStringLiteral("_IDURL_")); entity != 0)
        c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), entity));
    if (!c.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    struct TCard
    {
        // The asset's id in the reference book, from which the name in the row is looked up; the
        // hash itself is keyed by the card's id.
        int Item = 0;
        QString Method;
        double Coefficient = 0;
    };
    QHash<int, TCard> cards;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next()) {
        QString coefficient = c.GetFieldValue(QStringLiteral("_NSPECKF_")).toString().trimmed();
        coefficient.replace(QLatin1Char(','), QLatin1Char('.'));
        cards.insert(RefIdOf(c.GetFieldValue(QStringLiteral("_ID_"))),
                     {RefIdOf(c.GetFieldValue(QStringLiteral("_IDNOM_"))), c.GetFieldValue(QStringLiteral("_NAMSPOSOB_")).toString().trimmed(),
                      coefficient.toDouble()});
    }
    if (cards.isEmpty())
        return;
    const QHash<int, QString>& names = BookNames(QStringLiteral("СПРАВОЧНИК.ОС"));
    ProgressCount = 0;
    ProgressTotal = h.RecordCount();
    int current = 0;
    qint64 previous = 0;
    for (h.First(); !h.ctClientDataSet1->Eof(); h.ctClientDataSet1->Next()) {
        // A false result means that the run is to stop; the rows posted so far stay in the table,
        // but the final index is not set.
        if (!StepProgress())
            return;
        const int id = RefIdOf(h.GetFieldValue(QStringLiteral("_CONNECT_")));
        // The turnovers were selected without regard to asset type or entity. This lookup applies
        // both restrictions, since the hash holds only the cards that passed them.
        const auto card = cards.constFind(id);
        if (card == cards.constEnd())
            continue;
        // Accumulation belongs to one card, so the subtraction starts again from 0 when the card
        // changes. This works only because the rows are sorted by card.
        if (id != current) {
            current = id;
            previous = 0;
        }
        const qint64 accumulated = Kopecks(h.GetFieldValue(QStringLiteral("_SUMNUAM_")));
        // Accumulations of 100.00, 250.50 and 250.50 on one card give rows of 100.00 and 150.50
        // and no third row. A fall in the accumulation gives a negative amount, which is written
        // too.
        const qint64 amount = accumulated - previous;
        if (amount == 0)
            continue;
        previous = accumulated;
        const QDate date = DateOf(h, QStringLiteral("_DOCDATE_"));
        // The end of the useful life is the date in DOCDATE1_ moved on by NSROKPI_ months: 15
        // January 2020 with 36 months ends on 15 January 2023.
        const QDate lifeEnd = DateOf(h, QStringLiteral("_DOCDATE1_")).addMonths(h.GetFieldValue(QStringLiteral("_NSROKPI_")).toInt());
        ReportTable->Insert();
        ReportTable->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date), true);
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(Money(amount)), true);
        WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), names.value(card->Item));
        WriteClippedText(*ReportTable, QStringLiteral("_STRING_"), TaxDepreciationMethodName(card->Method));
        ReportTable->SetFieldValue(QStringLiteral("_SUM1_"), cds::Value(card->Coefficient), true);
        ReportTable->SetFieldValue(QStringLiteral("_SUM2_"), h.GetFieldValue(QStringLiteral("_SUMNUBS_")), true);
        ReportTable->SetFieldValue(QStringLiteral("_COL_"), cds::Value(AverageMonthsBetween(lifeEnd, date)), true);
        // The two fields together identify the source of the row: the register's key and the id of
        // the card in it.
        ReportTable->SetFieldValue(QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDREG=РЕГИСТР.ОС")), true);
        ReportTable->SetFieldValue(QStringLiteral("_FORMVALUE_"), cds::Value(id), true);
        ReportTable->Post();
    }
    ReportTable->SetIndexFields(QStringLiteral("_DESCR_;DATE_"));
}

// Writes one row for each tax entry that debits "Н97.02" with a contract of kind 2, 3 or 4. The
// first debit analytic is the contract and the second is the employee.
void TR7002RepForm::FillInsuranceContracts()
{
    const QMap<int, TContract> contracts = Contracts({2, 3, 4});
    const QString c = TaxKind(QStringLiteral("DT")) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL1DT_"), contracts.keys())
                      + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCDT_"), ChartIdsByCodes({QStringLiteral("Н97.02")}));
    // Without contracts there is nothing to look up, so the entries are not opened at all.
    if (contracts.isEmpty() || !OpenTaxEntries(c))
        return;
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const auto contract = contracts.constFind(EntryId(QStringLiteral("_IDANL1DT_")));
        if (contract == contracts.constEnd())
            continue;
        ReportTable->Insert();
        ReportTable->SetFieldValue(QStringLiteral("_DATE_"), e.GetFieldValue(QStringLiteral("_DOCDATE_")), true);
        WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), KindText(contract->Kind));
        ReportTable->SetFieldValue(QStringLiteral("_IDSOTR_"), cds::Value(EntryId(QStringLiteral("_IDANL2DT_"))), true);
        // A contract without an end date leaves the column unset, and its term below comes out as
        // 0.
        if (contract->End.isValid())
            ReportTable->SetFieldValue(QStringLiteral("_DOPDATE_"), cds::Value(contract->End), true);
        ReportTable->SetFieldValue(QStringLiteral("_COL_"), cds::Value(ContractTermMonths(contract->Begin, contract->End)), true);
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), e.GetFieldValue(QStringLiteral("_SUM_")), true);
        ReportTable->Post();
    }
}

// The counterpart of FillInsuranceContracts on the credit side: it adds up what was written off
// "Н97.02" and spreads the three kinds over columns of one row.
void TR7002RepForm::FillInsuranceExpenses()
{
    const QMap<int, TContract> contracts = Contracts({2, 3, 4});
    const QString c = TaxKind(QStringLiteral("DT")) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDANL1CT_"), contracts.keys())
                      + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), ChartIdsByCodes({QStringLiteral("Н97.02")}));
    if (contracts.isEmpty() || !OpenTaxEntries(c))
        return;
    // By date and employee: the written-off premiums of kinds 2, 3 and 4 in kopecks.
    std::map<std::pair<QDate, int>, std::array<qint64, 3>> rows;
    TDnDataSet& e = *Entries;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const auto contract = contracts.constFind(EntryId(QStringLiteral("_IDANL1CT_")));
        if (contract == contracts.constEnd())
            continue;
        // A new pair of date and employee starts with three zeros, so a kind without premiums
        // shows 0. The map also keeps the rows in order of date and then employee.
        auto& sums = rows[{DateOf(e, QStringLiteral("_DOCDATE_")), EntryId(QStringLiteral("_IDANL2CT_"))}];
        // Contracts admitted only kinds 2 to 4, which keeps the index within 0 to 2; a premium of
        // kind 3 goes into element 1 and is later written to SUM2_.
        sums[size_t(contract->Kind - 2)] += Kopecks(e.GetFieldValue(QStringLiteral("_SUM_")));
    }
    for (const auto& [key, sums] : rows) {
        ReportTable->Insert();
        ReportTable->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(key.first), true);
        ReportTable->SetFieldValue(QStringLiteral("_IDSOTR_"), cds::Value(key.second), true);
        for (int n = 1; n <= 3; ++n)
            ReportTable->SetFieldValue(QStringLiteral("_SUM%1_").arg(n), cds::Value(Money(sums[size_t(n - 1)])), true);
        // The kind-4 premium counts up to 10000 a person (whole roubles).
        ReportTable->SetFieldValue(QStringLiteral("_SUM4_"), cds::Value(double(std::min<qint64>(qRound64(Money(sums[2])), 10000))), true);
        ReportTable->Post();
    }
    ReportTable->SetIndexFields(QStringLiteral("_DATE_;IDSOTR_"));
}

// Collects the entries of three conditions into one set of sums per month and writes a row per
// month at the end. The loop cannot see which condition brought an entry in, so it tests the
// accounts and analytics of each entry again.
void TR7002RepForm::FillEmployeeInsurance()
{
    const QList<int> p = ChartIdsByCodes(CodeList({"Н20", "Н23", "Н25", "Н26", "Н44"}));
    const QList<int> w = ChartIdsByCodes(CodeList({"Н70"}));
    const QList<int> r = ChartIdsByCodes(CodeList({"Н97.02"}));
    const QList<int> q = ChartIdsByCodes(CodeList({"Н97"}));
    auto groupOf = [this](const char* kind) { return GroupIdByKind(QString::fromUtf8(kind)); };
    const int g1 = groupOf("ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ");
    const int g2 = groupOf("ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ");
    const int g3 = groupOf("ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД");
    const int gw = groupOf("ОПЛАТА_ТРУДА");
    const QHash<int, cds::Value>& itemGroups = BookColumn(kCostItems, QStringLiteral("_IDVIDRASH_"));
    QList<int> items;
    for (const auto& [id, group] : itemGroups.asKeyValueRange()) {
        const int g = RefIdOf(group);
        // The test for 0 keeps a cost item without a group from matching an expense kind whose own
        // id is 0; the same guard is repeated in the loop.
        if (g != 0 && (g == g1 || g == g2 || g == g3 || g == gw))
            items.append(id);
    }
    // A hash has no fixed order, so sorting makes the text of the condition the same from run to
    // run.
    std::sort(items.begin(), items.end());
    const QList<int> kind1 = Contracts({1}).keys();
    // The brackets enclose the account and analytic tests as one term beside the tax condition:
    // cost accounts debited on the chosen items, credited from deferred insurance or wages.
    const QString c1 = TaxKind(QStringLiteral("DT")) + QStringLiteral("and(") + IdInCondition(QStringLiteral("IDACCDT_"), p) + QStringLiteral("and")
                       + IdInCondition(QStringLiteral("IDANL1DT_"), items) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), r + w)
                       + QLatin1Char(')');
    const QString c2 = TaxKind(QStringLiteral("CT")) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), p);
    const QString c3 = TaxKind(QStringLiteral("CT")) + QStringLiteral("and") + IdInCondition(QStringLiteral("IDACCCT_"), q) + QStringLiteral("and")
                       + IdInCondition(QStringLiteral("IDANL1CT_"), kind1);
    if (!OpenTaxEntries(c1, c2, c3))
        return;
    // Month rows: SUM_ and SUM2_, SUM4_..SUM8_ in kopecks (index 0 is SUM_).
    std::map<QDate, std::array<qint64, 9>> months;
    TDnDataSet& e = *Entries;
    const QString nu = QStringLiteral("НУ");
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        const QDate date = DateOf(e, QStringLiteral("_DOCDATE_"));
        // The first day of the month is the key, so entries of 3 and 17 March share the row of 1
        // March. The row comes into being here, even if none of the tests below adds to it.
        auto& m = months[QDate(date.year(), date.month(), 1)];
        const qint64 sum = Kopecks(e.GetFieldValue(QStringLiteral("_SUM_")));
        const int debit = EntryId(QStringLiteral("_IDACCDT_")), credit = EntryId(QStringLiteral("_IDACCCT_"));
        // The tax mark is read separately for debit and credit, because an entry may have been
        // selected for the mark on one side alone.
        const bool taxDebit = e.GetFieldValue(QStringLiteral("_VIDUCHDT_")).toString().trimmed() == nu;
        const bool taxCredit = e.GetFieldValue(QStringLiteral("_VIDUCHCT_")).toString().trimmed() == nu;
        // Premiums and wages into the cost accounts.
        if (taxDebit && p.contains(debit) && items.contains(EntryId(QStringLiteral("_IDANL1DT_"))) && (r.contains(credit) || w.contains(credit))) {
            // The element number is the number of the target column: the three insurance groups go
            // to SUM2_, SUM4_ and SUM5_. Only credits of "Н97.02" count as premiums, and only
            // credits of "Н70" count as wages.
            const int g = RefIdOf(itemGroups.value(EntryId(QStringLiteral("_IDANL1DT_"))));
            if (r.contains(credit) && g != 0 && (g == g1 || g == g2 || g == g3))
                m[g == g1 ? 2 : g == g2 ? 4 : 5] += sum;
            else if (w.contains(credit) && g != 0 && g == gw)
                m[0] += sum;
        }
        // Premiums credited from the cost accounts.
        if (taxCredit && p.contains(credit)) {
            // This test is not an alternative to the one above; both are made for each entry. Here
            // the group comes from the credit item, and the sums go to SUM6_, SUM7_ and SUM8_.
            const auto item = itemGroups.constFind(EntryId(QStringLiteral("_IDANL1CT_")));
            if (item != itemGroups.constEnd()) {
                const int g = RefIdOf(*item);
                if (g != 0 && (g == g1 || g == g2 || g == g3))
                    m[g == g1 ? 6 : g == g2 ? 7 : 8] += sum;
            }
        }
        // Deferred expenses that count as wages.
        if (taxCredit && q.contains(credit) && kind1.contains(EntryId(QStringLiteral("_IDANL1CT_"))))
            m[0] += sum;
    }
    for (const auto& [month, m] : months) {
        ReportTable->Insert();
        ReportTable->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(month), true);
        ReportTable->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(Money(m[0])), true);
        // The limits are computed from the month's total and rounded to a kopeck: wages of 1000.55
        // are 100055 kopecks, 3 % is 3001.65, and the column gets 30.02.
        ReportTable->SetFieldValue(QStringLiteral("_SUM1_"), cds::Value(Money(qRound64(m[0] * 0.03))), true);
        ReportTable->SetFieldValue(QStringLiteral("_SUM3_"), cds::Value(Money(qRound64(m[0] * 0.12))), true);
        // Columns 1 and 3 are missing from the list because they were derived from the wage base
        // above; their array elements are never added to.
        for (int n : {2, 4, 5, 6, 7, 8})
            ReportTable->SetFieldValue(QStringLiteral("_SUM%1_").arg(n), cds::Value(Money(m[size_t(n)])), true);
        ReportTable->Post();
    }
}

// Calculates tax totals for the production accounts, narrowed by the chosen filters, and unfolds
// each totals row into months. A month gets a row only if its balance changed.
void TR7002RepForm::FillWorkInProgress()
{
    QString c = IdInCondition(QStringLiteral("IDACC_"), ChartIdsByCodes(CodeList({"Н20.01", "Н23.01"})));
    // Adds a filter for one chosen element or group. Nothing chosen, or a choice that expands to
    // no ids, leaves the condition as it was.
    auto within = [&c](int chosen, const QString& book, const QString& column) {
        if (chosen == 0)
            return;
        QString list;
        ExpandReferenceIds(book, {chosen}, list);
        const QList<int> ids = ParseIdList(list);
        if (!ids.isEmpty())
            c += QStringLiteral("and") + IdInCondition(column, ids);
    };
    within(ParamId(QStringLiteral("_IDNOMKIND_")), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("IDANL3_"));
    within(ParamId(QStringLiteral("_IDPODR_")), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("IDANL2_"));
    const QDate begin = ParamDate(QStringLiteral("_BDATE_")), end = ParamDate(QStringLiteral("_EDATE_"));
    if (!end.isValid())
        return;
    TBookkeepingTotals totals(this);
    totals.Quiet = true;
    SetTotalsFromParams(totals, *ParamRecord);
    // The kind is set after the form's parameters have been copied, so the calculation is for tax
    // accounting whatever they contain.
    totals.AccountingKind = QStringLiteral("НУ");
    // The brackets keep the collected terms together as one condition behind the leading "and".
    totals.ExtraCondition = QStringLiteral(" and (") + c + QLatin1Char(')');
    totals.CalculateTotals(false, false);
    TDnDataSet* rows = totals.MainDataSet;
    if (Broken || !rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active() || rows->RecordCount() == 0)
        return;
    auto groupOf = [this](const char* kind) { return GroupIdByKind(QString::fromUtf8(kind)); };
    const int ga = groupOf("АМОРТИЗАЦИЯ"), gw = groupOf("ОПЛАТА_ТРУДА"), gm = groupOf("МАТЕРИАЛЬНЫЕ_РАСХОДЫ"), gt = groupOf("НАЛОГИ_И_СБОРЫ");
    const QHash<int, cds::Value>& itemGroups = BookColumn(kCostItems, QStringLiteral("_IDVIDRASH_"));
    const QHash<int, QString>& kinds = BookNames(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    // Without a begin date the months count from January. Only month numbers are kept here; the
    // year comes from the totals row.
    const int bm = begin.isValid() ? begin.month() : 1, em = end.month();
    ProgressCount = 0;
    ProgressTotal = rows->RecordCount();
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next()) {
        if (!StepProgress())
            return;
        // The month loop stays within one year, so a span whose last month number is below the
        // first, such as 11 to 2, writes no rows.
        if (em < bm)
            continue;
        const int g = RefIdOf(itemGroups.value(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1_")))));
        // Materials, wages, taxes and amortisation go to columns 1 to 4; any other cost item,
        // including one without a group, goes to column 5.
        const int column = g != 0 && g == gm ? 1 : g != 0 && g == gw ? 2 : g != 0 && g == gt ? 3 : g != 0 && g == ga ? 4 : 5;
        const int year = rows->GetFieldValue(QStringLiteral("_PERIOD_")).toDate().year();
        const qint64 opening = Kopecks(rows->GetFieldValue(QStringLiteral("_RSALDOBDT_")));
        const qint64 closing = Kopecks(rows->GetFieldValue(QStringLiteral("_RSALDOEDT_")));
        qint64 previousEnd = opening;
        // Balances form a chain: the first month starts from the opening balance, a later one from
        // the end of the month before, and the last ends on the closing balance. For a single
        // month with 100.00 and 130.00 the row shows 100.00, a change of 30.00 and 130.00.
        for (int i = bm; i <= em; ++i) {
            qint64 start = i == bm ? opening : previousEnd;
            qint64 finish = 0;
            if (bm == em)
                finish = closing;
            else if (i == em)
                finish = closing;
            else
                finish = start + Kopecks(rows->GetFieldValue(QStringLiteral("_OBDT%1_").arg(i)));
            // The end is carried over before the test below, so a month that is skipped still
            // hands its balance to the next.
            previousEnd = finish;
            if (finish == start)
                continue;
            ReportTable->Insert();
            ReportTable->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(QDate(year, i, 1)), true);
            WriteClippedText(*ReportTable, QStringLiteral("_DESCR_"), kinds.value(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL3_")))));
            ReportTable->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(Money(start)), true);
            ReportTable->SetFieldValue(QStringLiteral("_SUM%1_").arg(column), cds::Value(Money(finish - start)), true);
            ReportTable->SetFieldValue(QStringLiteral("_SUM6_"), cds::Value(Money(finish)), true);
            ReportTable->Post();
        }
    }
}
