/*
 * Builds a day-by-day sheet of one account: for each day with entries an opening balance, a line
 * per correspondent, the turnover and the closing balance. The execute method calculates the
 * totals, nets the opening balance into FBalance and walks the collected entries by date, adding
 * them to the lines and to FDaySums. When the date changes, CloseDay carries the day's sums into
 * the balance and opens the next day. Both arrays hold debit, credit, currency debit and currency
 * credit, in that order. The shared Account object is moved while lines are placed, so it is set
 * back to the analysed account before balances are netted.
 */
#include "reports/ledger/uR2014RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2014RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The value is stored as text in TYPE_, which follows the date in the table's index, so the
// numbers themselves put a day's rows in order: opening, lines, turnover, closing.
enum TRowType { kDayOpening = 0, kDayLine = 1, kDayTurnover = 2, kDayClosing = 3 };

}  // namespace uR2014RepForm

using namespace uR2014RepForm;

TR2014RepForm::TR2014RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2014RepForm::~TR2014RepForm()
{
    SaveParamRecordOnClose(*this);
}

void TR2014RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelAcc = new QFrame(ctPanelMain);
    ctPanelAcc->setObjectName(QStringLiteral("ctPanelAcc"));
    auto* acc = new QHBoxLayout(ctPanelAcc);
    acc->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameAcc = NewAccountChoiceFrame(*this, ctPanelAcc);
    acc->addWidget(ctRefChoiceFrameAcc);

    ctDBCheckBoxIsSubSh = new QCheckBox(QStringLiteral("По субсчетам"), ctPanelMain);
    ctDBCheckBoxIsSubSh->setObjectName(QStringLiteral("ctDBCheckBoxIsSubSh"));
    connect(ctDBCheckBoxIsSubSh, &QCheckBox::toggled, this, [this] { StoreSettings(); });

    ctPanelCur = new QFrame(ctPanelMain);
    ctPanelCur->setObjectName(QStringLiteral("ctPanelCur"));
    auto* cur = new QHBoxLayout(ctPanelCur);
    cur->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxIsCur = new QCheckBox(QStringLiteral("По валюте"), ctPanelCur);
    ctDBCheckBoxIsCur->setObjectName(QStringLiteral("ctDBCheckBoxIsCur"));
    // The currency box stays disabled until SyncAccount finds an account kept in currency.
    ctDBCheckBoxIsCur->setEnabled(false);
    connect(ctDBCheckBoxIsCur, &QCheckBox::toggled, this, [this] {
        StoreSettings();
        ctDBCheckBoxIsCurClick();
    });
    ctEnumChoiceFrameCur = new TRefChoiceFrame(ctPanelCur);
    ctEnumChoiceFrameCur->setObjectName(QStringLiteral("ctEnumChoiceFrameCur"));
    ctEnumChoiceFrameCur->ctLabel->setText(QStringLiteral("Валюта"));
    ctEnumChoiceFrameCur->RefTableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    if (ParamRecordReady(ParamRecord))
        ctEnumChoiceFrameCur->SetDataSource(ParamRecord, QStringLiteral("IDCUR_"));
    ctEnumChoiceFrameCur->Init();
    ctEnumChoiceFrameCur->setEnabled(false);
    cur->addWidget(ctDBCheckBoxIsCur);
    cur->addWidget(ctEnumChoiceFrameCur, 1);
    if (main) {
        main->addWidget(ctPanelAcc);
        main->addWidget(ctDBCheckBoxIsSubSh);
        main->addWidget(ctPanelCur);
        main->addStretch(1);
    }
    // The panel is hidden only when the option is exactly "0"; an unset option leaves it shown.
    // This has to come before SyncAccount, which tests whether the panel is hidden.
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    ctBitBtnConditions->setEnabled(false);
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
    LoadSettings();
    SyncAccount();
}

void TR2014RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsSubSh, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxIsCur, QStringLiteral("_ISCUR_")}});
}

void TR2014RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsSubSh, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxIsCur, QStringLiteral("_ISCUR_")}});
}

// The chosen account is watched from the idle handler, so the currency controls follow the choice
// without a change signal from the frame.
void TR2014RepForm::ApplicationEvents1Idle()
{
    HoldReportUntilAccountChosen(*this, [this] { SyncAccount(); });
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2014RepForm::ctDBCheckBoxIsCurClick()
{
    ctEnumChoiceFrameCur->setEnabled(ctDBCheckBoxIsCur->isEnabled() && ctDBCheckBoxIsCur->isChecked());
}

void TR2014RepForm::SyncAccount()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    // Idle calls come often, so nothing is done until the id differs from the one handled last.
    if (id == FSynced)
        return;
    FSynced = id;
    Account->SetAccountId(id);
    // isHidden reports the explicit setVisible call made in FormCreate even while the form is not
    // on screen yet, when isVisible would be false.
    ctDBCheckBoxIsCur->setEnabled(id != 0 && Account->IsCurrency && !ctPanelCur->isHidden());
    ctDBCheckBoxIsCurClick();
}

void TR2014RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Tests the current record of FEntries, which must be set. With accounting currency 1, a choice of
// 1 accepts entries with currency 0 or 1, a choice of 2 accepts just 2, and no choice accepts all
// of them.
bool TR2014RepForm::EntryInCurrency() const
{
    if (FCurrency == 0)
        return true;
    const int currency = Int(FEntries->FindField(QStringLiteral("IDCUR_")));
    // Entries in the accounting currency carry no currency or that one.
    return FCurrency == FBaseCurrency ? currency == 0 || currency == FBaseCurrency : currency == FCurrency;
}

void TR2014RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (IsDateRangeWrong())
        return;
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    // The account may have changed since the last idle call, and the enabled state of the currency
    // box is read below.
    SyncAccount();
    FAnalysed = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    // SyncAccount returns early for an unchanged id, while Account may have been moved since, so
    // it is positioned here explicitly.
    Account->SetAccountId(FAnalysed);
    // An account deleted from the chart since it was chosen gives nothing.
    if (FAnalysed == 0 || Account->Code.trimmed().isEmpty())
        return;
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    // The box has to be usable as well as checked: the stored flag can stay on from an earlier
    // account that was kept in currency.
    FByCurrency = ctDBCheckBoxIsCur->isChecked() && ctDBCheckBoxIsCur->isEnabled() && !ctPanelCur->isHidden();
    FBaseCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    // Zero means that no single currency is selected, either because the sheet is not by currency
    // or because none was chosen.
    FCurrency = FByCurrency ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_"))) : 0;

    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->SetAccountById(FAnalysed);
    Totals->CurrencyId = 0;
    if (FByCurrency)
        Totals->TotalsType.clear();
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    // AddToCorrespondentLine searches by this same triple of date, type and code, so the two must
    // be changed together.
    if (!OpenReportTableAfresh(*ReportTable, QStringLiteral("_DATE_;TYPE_;CODE_")))
        return;

    // The opening balance: amounts, and by currency the currency amounts, of the chosen currency
    // alone when one is chosen.
    FBalance = {};
    TDnDataSet* rows = Totals->MainDataSet;
    TRegisterFields f;
    if (rows && rows->ctClientDataSet1->Active() && f.Bind(rows->ctClientDataSet1)) {
        cds::ClientDataSet* c = rows->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            const int currency = Int(f.IdCur);
            // The same rule as in EntryInCurrency, so that the opening balance and the turnovers
            // cover the same currencies.
            if (FCurrency != 0 && !(currency == FCurrency || (FCurrency == FBaseCurrency && currency == 0)))
                continue;
            const QString type = Text(f.Type);
            if (type == QStringLiteral("К"))
                continue;
            const bool inCurrency = type == QStringLiteral("В");
            if (inCurrency && !FByCurrency)
                continue;
            // Currency rows go to elements 2 and 3 and amount rows to 0 and 1, so the two measures
            // are never mixed in one sum.
            FBalance[inCurrency ? 2 : 0] += Money(f.RSaldoBDt);
            FBalance[inCurrency ? 3 : 1] += Money(f.RSaldoBCt);
        }
    }
    CollapseMoney(*Account, FBalance[0], FBalance[1]);
    CollapseMoney(*Account, FBalance[2], FBalance[3]);

    TDnDataSet* kept = Totals->CollectedEntries;
    FEntries = kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active() ? kept->ctClientDataSet1 : nullptr;
    struct TReset
    {
        cds::ClientDataSet*& Entries;
        // FEntries points into data that belongs to Totals, so it is cleared on every way out,
        // including an interrupted walk.
        ~TReset() { Entries = nullptr; }
    } reset{FEntries};
    const QDate start = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    FDaySums = {};
    FDay = QDate();
    if (FEntries) {
        // The walk recognises a new day by comparing with the previous entry's date, so the
        // entries must come in date order; the id settles the order within a day.
        FEntries->SetIndexFieldNames(QStringLiteral("DOCDATE_;ID_"));
        const int count = FEntries->RecordCount();
        int number = 0;
        const cds::Field* date = FEntries->FindField(QStringLiteral("DOCDATE_"));
        const cds::Field* debitAccount = FEntries->FindField(QStringLiteral("IDACCDT_"));
        const cds::Field* creditAccount = FEntries->FindField(QStringLiteral("IDACCCT_"));
        TTotalsChart& chart = Totals->Chart();
        for (FEntries->First(); !FEntries->Eof(); FEntries->Next()) {
            if (!ShowWalkProgress(*this, QStringLiteral("Обработка проводок - "), ++number, count))
                return;
            if (!EntryInCurrency())
                continue;
            const int debit = Int(debitAccount), credit = Int(creditAccount);
            const bool debitIn = chart.IsUnder(debit, FAnalysed), creditIn = chart.IsUnder(credit, FAnalysed);
            if (!debitIn && !creditIn)
                continue;
            const QDate day = date->AsValue().toDate();
            // The first accepted entry opens the sheet, dated its own day and not the start of the
            // period. Days without accepted entries get no rows.
            if (!FDay.isValid()) {
                FDay = day;
                InsertBalanceRow(kDayOpening, day, FBalance[0], FBalance[1], FBalance[2], FBalance[3]);
            } else if (day != FDay) {
                CloseDay(false, day);
            }
            // An entry between two sub-accounts of the account is on both sides.
            if (creditIn)
                AddCorrespondentLines(debit, false);
            if (debitIn)
                AddCorrespondentLines(credit, true);
        }
    }
    if (FDay.isValid()) {
        CloseDay(true, QDate());
    } else {
        // A period without entries: its opening, turnover and closing rows.
        InsertBalanceRow(kDayOpening, start, FBalance[0], FBalance[1], FBalance[2], FBalance[3]);
        // The day sums are still zero here, so CloseDay writes an empty turnover and a closing
        // balance equal to the opening, both dated the end of the period.
        FDay = end;
        CloseDay(true, QDate());
    }
    Account->SetAccountId(FAnalysed);
    Report->ReportText2 = Account->Code.trimmed();
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

void TR2014RepForm::InsertBalanceRow(int type, const QDate& date, qint64 debit, qint64 credit, qint64 curDebit, qint64 curCredit)
{
    TDnDataSet& t = *ReportTable;
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
    t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
    t.SetFieldValue(QStringLiteral("_SUMDT_"), cds::Value(MoneyToDouble(debit)));
    t.SetFieldValue(QStringLiteral("_SUMCT_"), cds::Value(MoneyToDouble(credit)));
    if (FByCurrency) {
        t.SetFieldValue(QStringLiteral("_SUMDTCUR_"), cds::Value(MoneyToDouble(curDebit)));
        t.SetFieldValue(QStringLiteral("_SUMCTCUR_"), cds::Value(MoneyToDouble(curCredit)));
    }
    t.Post();
}

void TR2014RepForm::AddCorrespondentLines(int correspondent, bool debit)
{
    const TMoney sum = Money(FEntries->FindField(QStringLiteral("SUM_")));
    const TMoney sumCur = Money(FEntries->FindField(QStringLiteral("SUMCUR_")));
    // The entry counts once in the day's turnover, however many lines it is placed on. By
    // sub-accounts the parents' lines repeat the amounts of their children, so the turnover cannot
    // be had by adding up the lines.
    FDaySums[debit ? 0 : 1] += sum;
    if (FByCurrency)
        FDaySums[debit ? 2 : 3] += sumCur;
    // The correspondent and, by sub-accounts, each parent; otherwise its top-level account.
    for (int account : PlacementAccounts(*Account, correspondent, FBySubAccounts))
        AddToCorrespondentLine(account, debit);
    // Placing the lines has moved Account to the correspondents.
    Account->SetAccountId(FAnalysed);
}

void TR2014RepForm::AddToCorrespondentLine(int account, bool debit)
{
    TDnDataSet& t = *ReportTable;
    Account->SetAccountId(account);
    const QString code = Account->Code.trimmed();
    // A day has one line per correspondent code, shared by both sides. Two debit entries of 100
    // and 50 against the same account leave one line of 150, and a credit entry fills the other
    // column of that line.
    if (t.FindKey({cds::Value(FDay), cds::Value(QString::number(kDayLine)), cds::Value(code)})) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(kDayLine)));
        t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(FDay));
        t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        WriteClippedText(t, QStringLiteral("_CODE_"), code);
        QString number;
        Account->GetBudgetAccountNumber(account, 0, 0, false, number);
        WriteClippedText(t, QStringLiteral("_CODEKSBU_"), number);
    }
    // The stored double is turned back into a money amount before adding, so the sum is formed in
    // TMoney and not in floating point.
    auto add = [&t](const QString& key, TMoney amount) {
        t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + amount)));
    };
    add(debit ? QStringLiteral("_SUMDT_") : QStringLiteral("_SUMCT_"), Money(FEntries->FindField(QStringLiteral("SUM_"))));
    if (FByCurrency)
        add(debit ? QStringLiteral("_SUMCURDT_") : QStringLiteral("_SUMCURCT_"), Money(FEntries->FindField(QStringLiteral("SUMCUR_"))));
    t.Post();
}

// Ends FDay and, unless it is the last, starts the day given by `next`. The turnover row is
// written from FDaySums first, then the sums are added to the balance. A balance of 100 debit with
// a day of 30 debit and 50 credit becomes 130 and 50 before netting.
void TR2014RepForm::CloseDay(bool last, const QDate& next)
{
    InsertBalanceRow(kDayTurnover, FDay, FDaySums[0], FDaySums[1], FDaySums[2], FDaySums[3]);
    for (size_t i = 0; i < 4; ++i)
        FBalance[i] += FDaySums[i];
    // Both balances netted by the account's kind: a day that spends part of the currency bought
    // closes on one side, as the opening balance does.
    Account->SetAccountId(FAnalysed);
    CollapseMoney(*Account, FBalance[0], FBalance[1]);
    CollapseMoney(*Account, FBalance[2], FBalance[3]);
    InsertBalanceRow(kDayClosing, FDay, FBalance[0], FBalance[1], FBalance[2], FBalance[3]);
    // The last day leaves FDay and the day sums as they are; the next run sets both afresh before
    // its walk.
    if (last)
        return;
    FDay = next;
    // The next day opens with the netted balance just written as the closing one, so consecutive
    // days always join up.
    InsertBalanceRow(kDayOpening, FDay, FBalance[0], FBalance[1], FBalance[2], FBalance[3]);
    // Cleared only after the sums have gone into both the turnover row and the balance; the entry
    // that caused the change of day is added after this call.
    FDaySums = {};
}
