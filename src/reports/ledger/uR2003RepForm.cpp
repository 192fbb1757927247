/*
 * Nets the entries of a period into rows per pair of accounts and fills the table the sheet is
 * built from. cmdGetReportExecute reads the parameter record, lets Totals collect the entries and
 * passes those with an amount to AddEntry, which spreads each over the account chains cached by
 * Chain, while AddToPair sums them in FPairs. FPairIndex holds the position of each key in FPairs,
 * so the two change together. WritePairRows comes last, since it may swap the sides of a row
 * without touching the index. The check box and the sort order reach a run through the parameter
 * record.
 */
#include "reports/ledger/uR2003RepForm.h"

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
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace uR2003RepForm {

using TotalsFields::Int;
using TotalsFields::Money;

}  // namespace uR2003RepForm

using namespace uR2003RepForm;

TR2003RepForm::TR2003RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// The order at the end matters: LoadSettings runs before the toggled signals are connected, so
// showing the stored settings for the first time does not write them back.
void TR2003RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelCur = NewCurrencyPanel(*this, ctRefChoiceFrameCur);

    ctDBCheckBoxSubSh = new QCheckBox(QStringLiteral("По субсчетам"), ctPanelMain);
    ctDBCheckBoxSubSh->setObjectName(QStringLiteral("ctDBCheckBoxSubSh"));

    ctDBRadioGroupSort = new QGroupBox(QStringLiteral(" Упорядочить отчет "), ctPanelMain);
    ctDBRadioGroupSort->setObjectName(QStringLiteral("ctDBRadioGroupSort"));
    auto* sort = new QVBoxLayout(ctDBRadioGroupSort);
    ctRadioByDebit = new QRadioButton(QStringLiteral("По дебетовым счетам"), ctDBRadioGroupSort);
    ctRadioByDebit->setObjectName(QStringLiteral("ctRadioByDebit"));
    ctRadioByCredit = new QRadioButton(QStringLiteral("По кредитовым счетам"), ctDBRadioGroupSort);
    ctRadioByCredit->setObjectName(QStringLiteral("ctRadioByCredit"));
    sort->addWidget(ctRadioByDebit);
    sort->addWidget(ctRadioByCredit);
    auto* order = new QButtonGroup(ctDBRadioGroupSort);
    order->addButton(ctRadioByDebit);
    order->addButton(ctRadioByCredit);
    if (main) {
        main->addWidget(ctPanelCur);
        main->addWidget(ctDBCheckBoxSubSh);
        main->addWidget(ctDBRadioGroupSort);
        main->addStretch(1);
    }
    // The currency only where currency accounting is kept; no visibility settings for this report.
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    LoadSettings();
    connect(ctDBCheckBoxSubSh, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    // The credit button alone is connected. The two buttons are exclusive, so it toggles whichever
    // of them the user picks, and each change is stored once.
    connect(ctRadioByCredit, &QRadioButton::toggled, this, [this] { StoreSettings(); });
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
}

// Of the two orders only the credit one has a field in the record; the debit button is set to the
// opposite of the credit button.
void TR2003RepForm::LoadSettings()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSubSh, QStringLiteral("_ISSUBSH_")}, {ctRadioByCredit, QStringLiteral("_ISINDEXCT_")}});
    const QSignalBlocker block(ctRadioByDebit);
    ctRadioByDebit->setChecked(!ctRadioByCredit->isChecked());
    ctRefChoiceFrameCur->FieldGetText();
}

void TR2003RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSubSh, QStringLiteral("_ISSUBSH_")}, {ctRadioByCredit, QStringLiteral("_ISINDEXCT_")}});
}

void TR2003RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// A wrong period, a missing report object, a cancelled calculation or a broken walk returns before
// BuildReport is called.
void TR2003RepForm::cmdGetReportExecute()
{
    if (IsDateRangeWrong())
        return;
    // Written first, because the run reads these settings back from the record and not from the
    // controls.
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable || !Totals)
        return;
    // Zero stands for all currencies: AddEntry then adds a row per currency beside the total row,
    // while a chosen currency gives total rows only.
    FCurrency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    // The currency's name heads the sheet and picks its columns.
    Report->ReportText2 = FCurrency != 0 ? ctRefChoiceFrameCur->DisplayText().trimmed() : QString();
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));

    // The report table afresh, never written to the database; the pairs are added up here and
    // written once.
    if (!OpenReportTableAfresh(*ReportTable, QString()))
        return;
    FPairs.clear();
    FPairIndex.clear();
    FChains.clear();
    // The destructor empties the three containers on whichever return ends the run, so no pair or
    // chain outlives it and the next run reads the chart again.
    struct TReset
    {
        TR2003RepForm& Form;
        ~TReset()
        {
            Form.FPairs.clear();
            Form.FPairIndex.clear();
            Form.FChains.clear();
        }
    } reset{*this};

    SetTotalsFromParams(*Totals, *ParamRecord);
    // Set after SetTotalsFromParams, so that these values replace whatever it put there.
    Totals->CurrencyId = FCurrency;
    Totals->TotalsType.clear();
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;

    TDnDataSet* kept = Totals->CollectedEntries;
    if (kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active()) {
        cds::ClientDataSet* entries = kept->ctClientDataSet1;
        const cds::Field* debit = entries->FindField(QStringLiteral("IDACCDT_"));
        const cds::Field* credit = entries->FindField(QStringLiteral("IDACCCT_"));
        const cds::Field* currency = entries->FindField(QStringLiteral("IDCUR_"));
        const cds::Field* sum = entries->FindField(QStringLiteral("SUM_"));
        const cds::Field* sumCur = entries->FindField(QStringLiteral("SUMCUR_"));
        const int count = entries->RecordCount();
        int number = 0;
        for (entries->First(); !entries->Eof(); entries->Next()) {
            if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++number, count))
                return;
            // An entry is dropped only when both amounts are zero; one with a currency amount
            // alone still counts.
            const TMoney amount = Money(sum), amountCur = Money(sumCur);
            if (amount == 0 && amountCur == 0)
                continue;
            AddEntry(Int(debit), Int(credit), Int(currency), amount, amountCur);
        }
    }
    if (!WritePairRows())
        return;
    // The stored order picks which account code leads the index; the other code and the currency
    // break ties.
    ReportTable->SetIndexFields(ParamFlag(ParamRecord, QStringLiteral("_ISINDEXCT_"))
                                    ? QStringLiteral("_CODEACCCT_;CODEACCDT_;IDCUR_")
                                    : QStringLiteral("_CODEACCDT_;CODEACCCT_;IDCUR_"));
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// An account without placements gets an empty chain, which is cached too, so its entries add
// nothing and it is not looked up again. A lookup moves the shared Account object and leaves it
// where it ended.
const TR2003RepForm::TPairChain& TR2003RepForm::Chain(int accountId)
{
    auto it = FChains.constFind(accountId);
    if (it != FChains.constEnd())
        return *it;
    TPairChain chain;
    for (int id : PlacementAccounts(*Account, accountId, FBySubAccounts)) {
        Account->SetAccountId(id);
        chain.Accounts.push_back({id, Account->Code.trimmed(), Account->IsCurrency});
    }
    if (!chain.Accounts.isEmpty()) {
        // The loop has left Account on the last account of the chain, so the entry's own account
        // is selected again before its flag is read.
        Account->SetAccountId(accountId);
        chain.IsCurrency = Account->IsCurrency;
    }
    return *FChains.insert(accountId, chain);
}

// With the chains {10.1, 10} and {20}, an entry of 100 goes to the pairs 10.1/20 and 10/20. Each
// pair gets a row for currency 0, and a second one for the entry's currency when no currency was
// chosen and one of the sides keeps currency.
void TR2003RepForm::AddEntry(int debit, int credit, int currency, TMoney sum, TMoney sumCur)
{
    // For an entry inside one account, crossing {10.1, 10} with itself would give both 10.1/10 and
    // 10/10.1, which AddToPair would net to zero. Starting the credit chain at d gives 10.1/10.1,
    // 10.1/10 and 10/10 instead.
    for (const TPairAccount& d : Chain(debit).Accounts) {
        // An entry on one account pairs the debit side with its own chain.
        const TPairChain& credits = Chain(debit != credit ? credit : d.Id);
        // The debit flag is that of each chain account in turn, the credit flag that of the
        // account its chain was looked up for.
        const bool involved = d.IsCurrency || credits.IsCurrency;
        for (const TPairAccount& c : credits.Accounts) {
            AddToPair(d, c, 0, sum, sumCur, involved);
            if (currency != 0 && involved && FCurrency == 0)
                AddToPair(d, c, currency, sum, sumCur, involved);
        }
    }
}

// At most one direction of a pair exists per currency. Debit A, credit B for 100 creates A/B;
// debit B, credit A for 130 then finds it by the reversed key and leaves -30, which WritePairRows
// turns into B/A with 30.
void TR2003RepForm::AddToPair(const TPairAccount& debit, const TPairAccount& credit, int currency, TMoney sum,
                              TMoney sumCur, bool currencyInvolved)
{
    TMoney sign = 1;
    auto it = FPairIndex.constFind({debit.Id, credit.Id, currency});
    if (it == FPairIndex.constEnd()) {
        it = FPairIndex.constFind({credit.Id, debit.Id, currency});
        sign = -1;
    }
    if (it == FPairIndex.constEnd()) {
        // The size is taken before the row is pushed, so it is the position the new row gets. With
        // the two statements swapped the index would point past the row.
        it = FPairIndex.insert({debit.Id, credit.Id, currency}, FPairs.size());
        FPairs.push_back({debit, credit, currency});
        sign = 1;
    }
    TPairRow& row = FPairs[*it];
    row.Sum += sign * sum;
    // When all currencies are reported, the total row takes the currency amount only if the pair
    // involves an account that keeps currency.
    if (currency != 0 || FCurrency != 0 || currencyInvolved)
        row.SumCur += sign * sumCur;
}

// Rows go out in the order their pairs were first met; sorting is left to the index set
// afterwards. A pair that nets to zero is written as well.
bool TR2003RepForm::WritePairRows()
{
    TDnDataSet& t = *ReportTable;
    const int count = int(FPairs.size());
    int number = 0;
    for (TPairRow& row : FPairs) {
        if (!ShowWalkProgress(*this, QStringLiteral("Обработка - "), ++number, count))
            return false;
        // Every row shows a positive amount, from the side of the larger one.
        if (row.Sum < 0) {
            // Both amounts change sign together, so the currency amount may end up negative beside
            // a positive sum: -30 with 5 becomes 30 with -5.
            std::swap(row.Debit, row.Credit);
            row.Sum = -row.Sum;
            row.SumCur = -row.SumCur;
        }
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(row.Debit.Id));
        t.SetFieldValue(QStringLiteral("_CODEACCDT_"), cds::Value(row.Debit.Code));
        t.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(row.Credit.Id));
        t.SetFieldValue(QStringLiteral("_CODEACCCT_"), cds::Value(row.Credit.Code));
        t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(row.Currency));
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(row.Sum)));
        t.SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(MoneyToDouble(row.SumCur)));
        t.Post();
    }
    return true;
}
