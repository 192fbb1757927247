/*
 * Fills the report table of an account card and hands it to the report builder, with the form's
 * settings kept in the parameter record of the chosen account. Idle processing drives
 * SyncParameters, which rebinds the record when the account changes, so that widgets, Account and
 * ParamRecord agree before a run. A run calculates the totals, then inserts the balance lines, the
 * entry lines and any daily turnovers, and leaves it to the table's index to put them in card
 * order. SetRunningBalance walks the sorted table, so it has to come after the last insertion and
 * before BuildReport.
 */
#include "reports/ledger/uR2017RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace uR2017RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The lines of the card in the order they are shown: by date, kind of line, document number and
// entry (the entries of one document in the order they were made).
const QString kCardOrder = QStringLiteral("_DOCDATE_;TYP_;DOCNUM_;IDENT_");

// The numbers are stored in TYP_, the sort key right after the date, so they fix the order of
// lines within one day. On the last day of the period the entries (1) come first, then the day's
// turnover (2), the turnover of the period (3) and the closing balance (4).
enum TLine { kOpening = 0, kEntry = 1, kDay = 2, kTurnover = 3, kClosing = 4 };

}  // namespace uR2017RepForm

using namespace uR2017RepForm;

TR2017RepForm::TR2017RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    // FormShow places the filter panels that FormCreate builds, so the two calls cannot change
    // places.
    FormCreate();
    FormShow();
}

TR2017RepForm::~TR2017RepForm()
{
    FinishAccountParamRecord(*this, FRecord);
}

void TR2017RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    FSide = new TAccount(this);

    // The account and its analytics on the left, the filter boxes beside the analytic rows.
    QFrame* options = NewAnalitOptionsRow(*this, ctAnalitFrame);
    AddAnalitFilterColumn(options, QStringLiteral("ctPanelFiltr"), QStringLiteral("ctDBCheckBoxFiltr"), ctPanelFiltr,
                          ctDBCheckBoxFiltr, [this] { StoreSettings(); });

    ctDBRadioGroupVidOb = new QGroupBox(QStringLiteral(" Тип оборотов "), ctPanelMain);
    ctDBRadioGroupVidOb->setObjectName(QStringLiteral("ctDBRadioGroupVidOb"));
    auto* kinds = new QHBoxLayout(ctDBRadioGroupVidOb);
    ctRadioButtonPeriod = new QRadioButton(QStringLiteral("за период"), ctDBRadioGroupVidOb);
    ctRadioButtonPeriod->setObjectName(QStringLiteral("ctRadioButtonPeriod"));
    ctRadioButtonDaily = new QRadioButton(QStringLiteral("дневные"), ctDBRadioGroupVidOb);
    ctRadioButtonDaily->setObjectName(QStringLiteral("ctRadioButtonDaily"));
    kinds->addWidget(ctRadioButtonPeriod);
    kinds->addWidget(ctRadioButtonDaily);
    // The two buttons share a parent and exclude each other, so a switch either way toggles this
    // one and a single connection covers both.
    connect(ctRadioButtonDaily, &QRadioButton::toggled, this, [this] { StoreSettings(); });

    if (main) {
        main->addWidget(options);
        main->addWidget(ctDBRadioGroupVidOb);
        main->addStretch(1);
    }
    // The settings belong to the account: no reset to defaults, no visibility book.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);

    // The record is started once the widgets exist, because LoadSettings and SyncParameters write
    // straight into them.
    StartAccountParamRecord(*this, FRecord);
    LoadSettings();
    SyncParameters();
}

void TR2017RepForm::FormShow()
{
    // The filter boxes of the analytic rows the frame shows (the levels the configuration keeps),
    // each beside its row.
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelFiltr);
}

void TR2017RepForm::LoadSettings()
{
    // Without a ready record the widgets keep the state they have.
    if (!ParamRecordReady(ParamRecord))
        return;
    QList<TParamCheckBox> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back({ctDBCheckBoxFiltr[size_t(i)], ParamLevelKey("ISFILTER", i + 1)});
    LoadParamCheckBoxes(ParamRecord, boxes);
    // Setting the buttons would otherwise fire toggled and run StoreSettings in the middle of
    // loading.
    const QSignalBlocker daily(ctRadioButtonDaily), period(ctRadioButtonPeriod);
    const bool isDaily = ParamFlag(ParamRecord, QStringLiteral("_VIDOB_"));
    // Qt does not let the checked button of an exclusive pair be unchecked directly, so when the
    // flag is off it is the period button's setChecked(true) that clears this one.
    ctRadioButtonDaily->setChecked(isDaily);
    ctRadioButtonPeriod->setChecked(!isDaily);
}

void TR2017RepForm::StoreSettings()
{
    // The period button has no key of its own: it stands for _VIDOB_ being off. The five filter
    // flags are written along with it, whichever box was changed.
    QList<TParamCheckBox> boxes = {{ctRadioButtonDaily, QStringLiteral("_VIDOB_")}};
    for (int i = 0; i < 5; ++i)
        boxes.push_back({ctDBCheckBoxFiltr[size_t(i)], ParamLevelKey("ISFILTER", i + 1)});
    StoreParamCheckBoxes(ParamRecord, boxes);
}

void TR2017RepForm::ApplicationEvents1Idle()
{
    // SyncParameters can move both the record and Account to another account, so it is kept out
    // while a run is using them.
    if (ParamRecordReady(ParamRecord) && !Running) {
        SyncParameters();
        HoldReportDisabled = ChosenParamAccount(*this) == 0;
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2017RepForm::SyncParameters()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = ChosenParamAccount(*this);
    // On a change the new record is selected before LoadSettings reads from it. Account moves
    // along with it, since the level checks below and BuildFilterText ask it for the kind of each
    // level.
    if (id != FRecord.Bound) {
        SelectAccountParamRecord(*this, FRecord, id);
        FRecord.Bound = id;
        Account->SetAccountId(id);
        LoadSettings();
    }
    KeepAccountParamValues(*this, FRecord);
    // A filter never stands on an empty value.
    for (int level = 1; level <= 5; ++level) {
        QCheckBox* box = ctDBCheckBoxFiltr[size_t(level - 1)];
        const bool valued = RefIdOf(ParamRecord->GetFieldValue(ParamLevelKey("IDANL", level))) != 0;
        if (!valued && box->isChecked())
            box->setChecked(false);
        // A box needs a chosen account, a value and a level the account keeps. The unticking above
        // looks at the value alone, so a box can stay ticked while disabled here; BuildFilterText
        // therefore tests the kind of the level again.
        box->setEnabled(id != 0 && valued && Account->GetSubcontoKind(level) != 0);
    }
}

// Gives one "book: value" part per active filter. Two active levels come out as "A: x; B: y", and
// no active level gives an empty string.
QString TR2017RepForm::BuildFilterText()
{
    QStringList parts;
    for (int level = 1; level <= 5; ++level) {
        if (!ParamFlag(ParamRecord, ParamLevelKey("ISFILTER", level)) || Account->GetSubcontoKind(level) == 0)
            continue;
        // The book as the catalogue names it ("<КОНТРАГЕНТЫ>" would not survive the sheet's escaping
        // of its template characters).
        QString book = DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(Account->GetSubcontoKind(level)),
                                                 QStringLiteral("DESCR_")).toString().trimmed();
        // The fallback text carries its angle brackets, and mid(1, size - 2) drops the first and
        // last characters: of "<ABC>", five characters long, the middle three remain.
        if (book.isEmpty()) {
            Account->GetSubcontoText(-1, level, 0, true, false, false, false, 0, book);
            book = book.mid(1, book.size() - 2);
        }
        parts << book + QStringLiteral(": ") + ctAnalitFrame->ctDBEdit[size_t(level - 1)]->text().trimmed();
    }
    return parts.join(QStringLiteral("; "));
}

void TR2017RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2017RepForm::cmdGetReportExecute()
{
    // An account deleted from the chart since it was chosen gives nothing.
    FChosen = StartAccountRun(*this, [this] { SyncParameters(); }, [this] { StoreSettings(); });
    if (FChosen == 0)
        return;
    // From here on the run takes its options from the stored record, not from the widgets.
    FDaily = ParamFlag(ParamRecord, QStringLiteral("_VIDOB_"));
    FFilter.Load(*ParamRecord, "ISFILTER", *Account);
    // AddEntryRow adds to the sums already in the map, so days left from an earlier run would be
    // counted in again.
    FDays.clear();
    Account->CreateSubcontoReferences(FChosen);

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, kCardOrder))
        return;
    // The parameters and the account are set before CalculateTotals, which works from them.
    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->SetAccountById(FChosen);
    FTexts.Start(*FSide, Totals->Chart());
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    if (!AddBalanceRows())
        return;

    // With no open set of entries the card still gets its opening, turnover and closing lines.
    TDnDataSet* kept = Totals->CollectedEntries;
    if (kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active()) {
        cds::ClientDataSet* entries = kept->ctClientDataSet1;
        const int count = entries->RecordCount();
        int number = 0;
        for (entries->First(); !entries->Eof(); entries->Next()) {
            if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++number, count))
                return;
            AddEntryRow(entries);
        }
    }
    // The day's turnover after the day's entries.
    TDnDataSet& t = *ReportTable;
    // AddEntryRow fills FDays only when daily turnovers are chosen, so otherwise this loop adds
    // nothing. It has to wait for the last entry, as a day's sums are complete only then.
    for (auto it = FDays.cbegin(); it != FDays.cend(); ++it) {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYP_"), cds::Value(int(kDay)));
        t.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(it.key()));
        t.SetFieldValue(QStringLiteral("_SUMDT_"), cds::Value(MoneyToDouble(it.value()[0])));
        t.SetFieldValue(QStringLiteral("_SUMCT_"), cds::Value(MoneyToDouble(it.value()[1])));
        t.Post();
    }
    // A false result leaves the table without all its running balances, so no report is built from
    // it.
    if (!SetRunningBalance())
        return;

    // Both the account code and BuildFilterText read Account, so it is set to the run's account
    // first.
    Account->SetAccountId(FChosen);
    Report->ReportText2 = Account->Code.trimmed();
    Report->ReportText1 = BuildFilterText();
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TR2017RepForm::AddBalanceRows()
{
    // The slots go in debit and credit pairs: 0 and 1 opening balance, 2 and 3 turnover, 4 and 5
    // closing balance. The amounts array below must keep the same order.
    std::array<TMoney, 6> sums{};
    const bool walked = WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Сальдо - "), [&](const TRegisterFields& f) {
        std::array<int, 5> values{};
        for (int i = 0; i < 5; ++i)
            values[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        // A row failing the filter adds to none of the six sums, so balances and turnover cover
        // the same analytic values as the entry lines.
        if (!FFilter.Passes(values))
            return;
        const cds::Field* amounts[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
        for (int i = 0; i < 6; ++i)
            sums[size_t(i)] += Money(amounts[i]);
    });
    if (!walked)
        return false;
    double openingDt = MoneyToDouble(sums[0]), openingCt = MoneyToDouble(sums[1]);
    double closingDt = MoneyToDouble(sums[4]), closingCt = MoneyToDouble(sums[5]);
    // The two balances are collapsed after all rows are summed, not row by row. The turnover skips
    // this step and keeps its full debit and credit.
    Account->CollapseBalance(openingDt, openingCt);
    Account->CollapseBalance(closingDt, closingCt);
    const QDate start = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    TDnDataSet& t = *ReportTable;
    // The date and kind given here decide where a line lands. For a period from 1 to 31 March the
    // opening line sorts as 1 March, kind 0, ahead of that day's entries, while the turnover and
    // closing lines sort as 31 March, kinds 3 and 4, behind everything else of that day.
    auto line = [&t](TLine kind, const QDate& date, double debit, double credit, const QString& caption) {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(caption));
        t.SetFieldValue(QStringLiteral("_TYP_"), cds::Value(int(kind)));
        t.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        t.SetFieldValue(QStringLiteral("_SUMDT_"), cds::Value(debit));
        t.SetFieldValue(QStringLiteral("_SUMCT_"), cds::Value(credit));
        t.Post();
    };
    line(kOpening, start, openingDt, openingCt, QStringLiteral("Сальдо на начало"));
    line(kTurnover, end, MoneyToDouble(sums[2]), MoneyToDouble(sums[3]), QString());
    line(kClosing, end, closingDt, closingCt, QStringLiteral("Сальдо на конец"));
    return true;
}

void TR2017RepForm::AddEntryRow(cds::ClientDataSet* entries)
{
    auto field = [entries](const QString& name) { return entries->FindField(name); };
    // Builds the field names of one side from its suffix: "DT_" reads IDACCDT_ and IDANL1DT_ to
    // IDANL5DT_.
    auto side = [&](const QString& suffix, int& account, std::array<int, 5>& values) {
        account = Int(field(QStringLiteral("IDACC") + suffix));
        for (int n = 1; n <= 5; ++n)
            values[size_t(n - 1)] = Int(field(QStringLiteral("IDANL%1").arg(n) + suffix));
    };
    int debitAccount = 0, creditAccount = 0;
    std::array<int, 5> debitValues{}, creditValues{};
    side(QStringLiteral("DT_"), debitAccount, debitValues);
    side(QStringLiteral("CT_"), creditAccount, creditValues);
    const TMoney sum = Money(field(QStringLiteral("SUM_")));
    TTotalsChart& chart = Totals->Chart();
    // An entry between two sub-accounts of the account is on both sides.
    const TMoney debit = chart.IsUnder(debitAccount, FChosen) && FFilter.Passes(debitValues) ? sum : 0;
    // Each side is tested with its own account and analytic values. A sum of 50 moved between two
    // accounts under the chosen one gives a single line with debit 50 and credit 50, which leaves
    // the running balance as it was; if the filter passes the debit side alone, the line has debit
    // 50 and credit 0.
    const TMoney credit = chart.IsUnder(creditAccount, FChosen) && FFilter.Passes(creditValues) ? sum : 0;
    // This drops entries with neither side on the card, and also entries whose sum is zero.
    if (debit == 0 && credit == 0)
        return;
    const QDate date = field(QStringLiteral("DOCDATE_"))->AsValue().toDate();
    TDnDataSet& t = *ReportTable;
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYP_"), cds::Value(int(kEntry)));
    t.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    WriteClippedText(t, QStringLiteral("_DOCNUM_"), Text(field(QStringLiteral("DOCNUM_"))));
    t.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(Int(field(QStringLiteral("IDCODE_")))));
    WriteClippedText(t, QStringLiteral("_DESCR_"), Text(field(QStringLiteral("DESCR_"))));
    t.SetFieldValue(QStringLiteral("_SUMDT_"), cds::Value(MoneyToDouble(debit)));
    t.SetFieldValue(QStringLiteral("_SUMCT_"), cds::Value(MoneyToDouble(credit)));
    // The entry's id is the last sort key and separates lines with the same date and document
    // number.
    t.SetFieldValue(QStringLiteral("_IDENT_"), cds::Value(Int(field(QStringLiteral("ID_")))));
    // Both calls write into the line being inserted, so they must stay between Insert and Post.
    WriteSideTexts(debitAccount, debitValues, QStringLiteral("DT_"));
    WriteSideTexts(creditAccount, creditValues, QStringLiteral("CT_"));
    t.Post();
    if (FDaily) {
        // A date met for the first time starts with both sums at zero.
        std::array<qint64, 2>& day = FDays[date];
        day[0] += debit;
        day[1] += credit;
    }
}

void TR2017RepForm::WriteSideTexts(int accountId, const std::array<int, 5>& values, const QString& side)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(accountId));
    for (int n = 1; n <= 5; ++n)
        t.SetFieldValue(QStringLiteral("_IDANL%1").arg(n) + side, cds::Value(values[size_t(n - 1)]));
    WriteClippedText(t, QStringLiteral("_CODEACC") + side, FTexts.AccountCode(accountId));
    for (int n = 1; n <= 5; ++n) {
        // The ids above are written even when they are 0, but a text field is left untouched when
        // there is nothing to show.
        const QString text = FTexts.AnalitText(accountId, n, values[size_t(n - 1)]);
        if (!text.isEmpty())
            WriteClippedText(t, QStringLiteral("_CODANL%1").arg(n) + side, text);
    }
}

// Carries one signed balance through the table in card order, positive for debit. An opening debit
// of 100, an entry of 50 on debit and one of 70 on credit give 150 and then 80.
bool TR2017RepForm::SetRunningBalance()
{
    TDnDataSet& t = *ReportTable;
    cds::ClientDataSet* rows = t.ctClientDataSet1;
    const int count = rows->RecordCount();
    int number = 0;
    TMoney balance = 0;
    for (t.First(); !rows->Eof(); t.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Итоги - "), ++number, count))
            return false;
        const int kind = t.GetFieldValue(QStringLiteral("_TYP_")).toInt();
        const TMoney debit = MoneyOf(t.GetFieldValue(QStringLiteral("_SUMDT_")));
        const TMoney credit = MoneyOf(t.GetFieldValue(QStringLiteral("_SUMCT_")));
        // The opening line sets the balance and the entry lines change it. Daily, period and
        // closing lines are passed over, since their amounts would count the same entries twice.
        if (kind == kOpening) {
            balance = debit - credit;
        } else if (kind == kEntry) {
            balance += debit - credit;
            // _SALDO_ is not part of the card's sort order, so posting it does not move the line
            // during the walk.
            t.Edit();
            t.SetFieldValue(QStringLiteral("_SALDO_"), cds::Value(MoneyToDouble(balance)));
            t.Post();
        }
    }
    return true;
}
