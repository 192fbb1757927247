/*
 * Prepares four cash and document stocktaking reports from one form and fills their table with
 * account balances on a single date. The report key fixes FKind in the constructor, and FKind then
 * decides the visible panels, the account, the table index and the way balance rows are added. A
 * request stores the controls, fixes the legal entity and the date in fields, and calls Compute,
 * whose helpers read those fields. Balance rows for the same key are merged in the report table,
 * so each helper depends on the index that Compute opened. The numbers of the last cash orders go
 * back into the parameter record, not into the table.
 */
#include "reports/stockreports/uR2068RepForm.h"

#include "reports/stockreports/uJournalRecords.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCashAct = QStringLiteral("ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС");
const QString kCashList = QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС");
const QString kFormsList = QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО");
const QString kAccountsList = QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА");
// Serves both as the book to open and as the kind by which Compute finds the analytic holding the
// settlement account.
const QString kSettlementAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");

// Closing debit minus closing credit: 500 and 20 give 480, and a credit balance comes out
// negative.
double Balance(TDnDataSet& row)
{
    return row.GetFieldValue(QStringLiteral("_RSALDOEDT_")).toDouble() - row.GetFieldValue(QStringLiteral("_RSALDOECT_")).toDouble();
}

// The text of a book's row by id ("" when the row is missing).
QString BookText(const QString& book, int id, const QString& key, bool* found = nullptr)
{
    // Cleared before the early returns, so the caller can tell a missing row from a row whose text
    // is empty.
    if (found)
        *found = false;
    if (id == 0)
        return QString();
    // Every call opens the book anew, which is why the callers ask for names only when they insert
    // a row.
    TDnDataSet set(nullptr, book);
    if (!set.IsReady)
        return QString();
    set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
    if (!set.Open() || set.RecordCount() == 0)
        return QString();
    if (found)
        *found = true;
    return set.GetFieldValue(key).toString().trimmed();
}

}  // namespace

// These two texts are both the items of the combo box and the values kept in _DOCTYPE_. Changing
// the wording would stop records already stored from being recognised.
const QString TR2068RepForm::kStrictForms = QStringLiteral("Бланки строгой отчетности");
const QString TR2068RepForm::kMoneyDocuments = QStringLiteral("Денежные документы");

TR2068RepForm::TR2068RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    const QString key = Report ? Report->ReportKey : kCashAct;
    // A key that is none of the three lists falls through to the act, as does a form without a
    // report.
    FKind = key == kCashList ? TKind::Cash : key == kFormsList ? TKind::StrictForms : key == kAccountsList ? TKind::Accounts : TKind::Act;
    const bool budget = ShellServices()->BudgetMode();
    // Selects which of two sets of account codes is used, both in the check box caption and in
    // Compute.
    FIFin05 = ShellServices()->GeneralOption(QStringLiteral("_ISIFIN05_")).trimmed() == QStringLiteral("1");
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (FKind == TKind::Act) {
        setWindowTitle(QStringLiteral("Акт инвентаризации денежных средств"));
        if (Report)
            Report->Title = windowTitle();
    }
    // The stocktaking date alone.
    for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("Дата инвентаризации:"));
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    ctDBEditEDate->hide();

    ctPanelIsDD = NewStockPanel(ctPanelMain, "ctPanelIsDD");
    // The caption takes its code from the same function as Compute, so the user sees the account
    // that will really be added.
    ctDBCheckBoxIsDD = new QCheckBox(QStringLiteral("Учитывать счет ") + MoneyDocumentsCode(FIFin05), ctPanelIsDD);
    ctDBCheckBoxIsDD->setObjectName(QStringLiteral("ctDBCheckBoxIsDD"));
    ctDBComboBoxDocType = new QComboBox(ctPanelIsDD);
    ctDBComboBoxDocType->setObjectName(QStringLiteral("ctDBComboBoxDocType"));
    // The order matters: index 1 is the money documents, both when the stored type is loaded and
    // in StrictFormsChosen.
    ctDBComboBoxDocType->addItems({kStrictForms, kMoneyDocuments});
    ctDBComboBoxDocType->setMinimumWidth(366);
    ctPanelIsDD->layout()->addWidget(ctDBCheckBoxIsDD);
    ctPanelIsDD->layout()->addWidget(ctDBComboBoxDocType);

    ctPanelAcc = NewStockPanel(ctPanelMain, "ctPanelAcc");
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelAcc, "ctRefChoiceFrameAcc",
                                              FKind == TKind::Accounts ? QStringLiteral("Счет учета:") : QStringLiteral("Счет кассы:"),
                                              QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctPanelAcc->layout()->addWidget(ctRefChoiceFrameAcc);
    ctRefChoiceFramePodr = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFramePodr", QStringLiteral("Подразделение:"),
                                               QStringLiteral("IDPODR_"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), false);
    // The two employee frames keep their choices in different columns, IDMOLBSO_ and IDMOL_.
    // IdleStep shows one of them at a time, and switching does not lose the other's choice.
    ctPanelMOLS = NewStockPanel(ctPanelMain, "ctPanelMOLS");
    ctPanelMOLBSO = NewStockPanel(ctPanelMOLS, "ctPanelMOLBSO");
    ctRefChoiceFrameMOLBSO = NewStockChoiceFrame(*this, ctPanelMOLBSO, "ctRefChoiceFrameMOLBSO", QStringLiteral("МОЛ:"),
                                                 QStringLiteral("IDMOLBSO_"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), false);
    ctPanelMOLBSO->layout()->addWidget(ctRefChoiceFrameMOLBSO);
    ctPanelMol = NewStockPanel(ctPanelMOLS, "ctPanelMol");
    ctRefChoiceFrameMol = NewStockChoiceFrame(*this, ctPanelMol, "ctRefChoiceFrameMol", QStringLiteral("МОЛ:"), QStringLiteral("IDMOL_"),
                                              QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), false);
    ctPanelMol->layout()->addWidget(ctRefChoiceFrameMol);
    ctPanelMOLS->layout()->addWidget(ctPanelMOLBSO);
    ctPanelMOLS->layout()->addWidget(ctPanelMol);

    ctGroupBoxRez = new QGroupBox(QStringLiteral(" Результаты инвентаризации "), ctPanelMain);
    ctGroupBoxRez->setObjectName(QStringLiteral("ctGroupBoxRez"));
    auto* grid = new QGridLayout(ctGroupBoxRez);
    grid->addWidget(new QLabel(QStringLiteral("Наименование ценностей"), ctGroupBoxRez), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Сумма"), ctGroupBoxRez), 0, 1);
    for (int n = 0; n < 5; ++n) {
        ctDBEditVid[n] = new QLineEdit(ctGroupBoxRez);
        // These names and the matching columns count from 1, _VID1_ to _VID5_, while the
        // commission below counts from 0, IDLK0_ to IDLK4_.
        ctDBEditVid[n]->setObjectName(QStringLiteral("ctDBEditVid%1").arg(n + 1));
        ctDBEditSumVid[n] = new QLineEdit(ctGroupBoxRez);
        ctDBEditSumVid[n]->setObjectName(QStringLiteral("ctDBEditSumVid%1").arg(n + 1));
        grid->addWidget(ctDBEditVid[n], n + 1, 0);
        grid->addWidget(ctDBEditSumVid[n], n + 1, 1);
    }
    ctGroupBoxKomis = new QGroupBox(QStringLiteral(" Комиссия по проведению инвентаризации "), ctPanelMain);
    ctGroupBoxKomis->setObjectName(QStringLiteral("ctGroupBoxKomis"));
    auto* komis = new QVBoxLayout(ctGroupBoxKomis);
    for (int n = 0; n < 5; ++n) {
        const QString caption = n == 0 ? QStringLiteral("Председатель:") : n == 1 ? QStringLiteral("Члены комиссии:") : QString();
        ctRefChoiceFrameLK[n] = NewStockChoiceFrame(*this, ctGroupBoxKomis, QStringLiteral("ctRefChoiceFrameLK%1").arg(n).toLatin1().constData(),
                                                    caption, QStringLiteral("IDLK%1_").arg(n), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), false);
        komis->addWidget(ctRefChoiceFrameLK[n]);
    }
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelIsDD, ctPanelAcc, ctRefChoiceFramePodr, ctPanelMOLS, ctGroupBoxRez, ctGroupBoxKomis})
            main->addWidget(w);
        main->addStretch(1);
    }

    // The panels of the document.
    const bool act = FKind == TKind::Act;
    // The panel is shared: the act in budget mode shows the check box in it, the strict forms list
    // shows the combo box, and the other cases hide it.
    ctPanelIsDD->setVisible((act && budget) || FKind == TKind::StrictForms);
    ctDBCheckBoxIsDD->setVisible(act && budget);
    ctDBComboBoxDocType->setVisible(FKind == TKind::StrictForms);
    // Also tells IdleStep that an account is mandatory. The act in budget mode and the strict
    // forms list show no account because Compute finds theirs by code.
    FAccountShown = FKind == TKind::Cash || FKind == TKind::Accounts || (act && !budget);
    ctPanelAcc->setVisible(FAccountShown);
    ctRefChoiceFramePodr->setVisible(!act);
    ctPanelMOLS->setVisible(FKind != TKind::Accounts);
    ctGroupBoxRez->setVisible(act);
    // Limits the choice to bank accounts for the accounts list and to cash accounts otherwise. The
    // leading spaces in " 51" and " 50" belong to the literals, as in " 03" in Compute.
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FKind == TKind::Accounts
                                                       ? QStringList{QStringLiteral(" 51"), QStringLiteral("201.01"), QStringLiteral("201.10"),
                                                                     QStringLiteral("201.20"), QStringLiteral("304.05")}
                                                       : QStringList{QStringLiteral(" 50"), QStringLiteral("201.04"), QStringLiteral("201.34")});

    if (ParamRecordReady(ParamRecord)) {
        TDnDataSet& p = *ParamRecord;
        // Defaults are written only into empty fields, so a stored text is kept. A text that the
        // user has cleared gets the default again when the form is next opened.
        if (act && StockText(p, "_VID1_").isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_VID1_"), QStringLiteral("наличных денег"));
        if (FKind == TKind::StrictForms && StockText(p, "_DOCTYPE_").isEmpty())
            WriteParam(ParamRecord, QStringLiteral("_DOCTYPE_"), kStrictForms);
        if (p.ctClientDataSet1->State() != cds::DataSetState::Browse)
            p.Post();
        LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsDD, QStringLiteral("_ISDD_")}});
        // Anything other than the money documents text, an empty value included, selects the
        // strict forms.
        ctDBComboBoxDocType->setCurrentIndex(StockText(p, "_DOCTYPE_") == kMoneyDocuments ? 1 : 0);
        for (int n = 0; n < 5; ++n) {
            ctDBEditVid[n]->setText(StockText(p, QStringLiteral("_VID%1_").arg(n + 1).toLatin1().constData()));
            // A zero sum is shown as an empty edit, and 1234.5 as "1234.50".
            const double sum = StockNumber(p, QStringLiteral("_SUMVID%1_").arg(n + 1).toLatin1().constData());
            ctDBEditSumVid[n]->setText(sum == 0 ? QString() : QString::number(sum, 'f', 2));
        }
    }
    // The handlers are connected after loading. StoreOwnControls writes all the controls at once,
    // so a signal during loading would store the ones not yet filled.
    connect(ctDBCheckBoxIsDD, &QCheckBox::toggled, this, [this] { StoreOwnControls(); });
    // The type also decides which employee panel is visible, so the form is refreshed at once
    // instead of at the next idle event.
    connect(ctDBComboBoxDocType, &QComboBox::currentIndexChanged, this, [this] {
        StoreOwnControls();
        IdleStep();
    });
    for (int n = 0; n < 5; ++n) {
        connect(ctDBEditVid[n], &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
        connect(ctDBEditSumVid[n], &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
    }
    // The filter is set when a frame is entered and not once here, because the legal entity can be
    // changed while the form is open.
    for (TRefChoiceFrame* frame : {ctRefChoiceFramePodr, ctRefChoiceFrameMol, ctRefChoiceFrameMOLBSO, ctRefChoiceFrameLK[0], ctRefChoiceFrameLK[1],
                                   ctRefChoiceFrameLK[2], ctRefChoiceFrameLK[3], ctRefChoiceFrameLK[4]})
        OnStockFrameEnter(this, frame, [this, frame] { FilterByLegalEntity(frame); });
    IdleStep();
}

bool TR2068RepForm::StrictFormsChosen() const
{
    // Compared with 1 rather than 0, so that a combo box without a selection counts as strict
    // forms.
    return ctDBComboBoxDocType->currentIndex() != 1;
}

// Writes the form's own controls into the parameter record, and does nothing while the record is
// not ready. The whole set is written each time, whichever control called it.
void TR2068RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    WriteParam(ParamRecord, QStringLiteral("_DOCTYPE_"), ctDBComboBoxDocType->currentText());
    for (int n = 0; n < 5; ++n) {
        WriteParam(ParamRecord, QStringLiteral("_VID%1_").arg(n + 1), ctDBEditVid[n]->text().trimmed());
        // The sum may be typed with spaces and a decimal comma: "1 234,50" becomes "1234.50" and
        // is stored as 1234.5. Text that is not a number, or an empty edit, gives 0.
        QString text = ctDBEditSumVid[n]->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        text.remove(QLatin1Char(' '));
        const double sum = text.toDouble();
        // The record is put into edit only for a sum that differs, so leaving an edit unchanged
        // does not modify it.
        if (StockNumber(*ParamRecord, QStringLiteral("_SUMVID%1_").arg(n + 1).toLatin1().constData()) != sum) {
            if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
                ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_SUMVID%1_").arg(n + 1), cds::Value(sum), true);
        }
    }
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxIsDD, QStringLiteral("_ISDD_")}});
}

void TR2068RepForm::FilterByLegalEntity(TRefChoiceFrame* frame)
{
    // Without a chosen legal entity the filter gets -99 in place of 0.
    const int owner = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDURL_") : 0;
    if (frame && frame->Reference)
        frame->Reference->SetOwnerFilter(owner != 0 ? owner : -99);
}

void TR2068RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    // The inherited step runs on every idle event, this form's own step only while its window is
    // active.
    if (IsActiveWindow())
        IdleStep();
}

// Brings the visible employee panel and the report button into line with the current choices. It
// is cheap and can be repeated, so the constructor, the idle event, the type change and the report
// start all call it.
void TR2068RepForm::IdleStep()
{
    const bool forms = FKind == TKind::StrictForms && StrictFormsChosen();
    ctPanelMOLBSO->setVisible(forms);
    ctPanelMol->setVisible(!forms);
    // Blocks the report while a visible account choice is empty. Where the account is not shown,
    // an empty _IDACC_ does not matter.
    HoldReportDisabled = FAccountShown && (!ParamRecordReady(ParamRecord) || StockId(*ParamRecord, "_IDACC_") == 0);
    // During a run the button is left alone, so that an idle event does not enable it in the
    // middle of the calculation.
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2068RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2068RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    // Refreshes HoldReportDisabled from the values just stored, since the last idle step may have
    // seen older ones.
    IdleStep();
    if (HoldReportDisabled)
        return;
    // One date: the period's end is not used, so its order against the date is not checked.
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // Both fields are set here for the whole run; CalculateBalances, AddFinancingEntries and
    // FindLastCashOrders read them and must not be called earlier.
    FLegalEntity = StockId(*ParamRecord, "_IDURL_");
    FDate = StockDate(*ParamRecord, "_BDATE_");
    if (!FDate.isValid())
        return;
    // The numbers of the last orders are those of this run.
    for (const char* key : {"_NUMPKO_", "_NUMRKO_", "_NUMFPKO_", "_NUMFRKO_"})
        WriteParam(ParamRecord, QString::fromLatin1(key), QString());
    // The emptied numbers are posted before the calculation. FindLastCashOrders then fills in
    // those it finds, and a kind without an order stays blank rather than showing the number of an
    // earlier run.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    TStatusLineReset statusReset;
    // False means that the user interrupted the calculation. A missing account or an empty result
    // returns true, and the document is still built.
    if (!Compute())
        return;
    Report->BuildReport(true);
}

// Loads the chart on every call. The callers treat 0 as "no such account".
int TR2068RepForm::AccountIdByCode(const QString& code) const
{
    TTotalsChart chart;
    chart.Load();
    return chart.IdByCode(code);
}

// Sets up and runs one totals calculation for the account, returning false when it was cancelled.
// The account is passed as an id, so a code has to go through AccountIdByCode first.
bool TR2068RepForm::CalculateBalances(TBookkeepingTotals& totals, int account, bool amountsOnly, bool grand)
{
    totals.Quiet = true;
    totals.ClearParams();
    if (totals.Account)
        totals.Account->SetAccountId(account);
    totals.LegalEntityId = FLegalEntity;
    // The period runs from the first of the month to the date, 01.03 to 15.03 for a date of 15.03.
    // The callers use closing balances alone, which belong to the end of the period.
    totals.PeriodStart = QDate(FDate.year(), FDate.month(), 1);
    totals.PeriodEnd = FDate;
    // The lists need rows by type and by currency, so both restrictions are lifted for them. The
    // act needs only the sums.
    if (!amountsOnly) {
        totals.TotalsType.clear();
        totals.CurrencyId = 0;
    }
    totals.CalculateTotals(grand, false);
    return !totals.Cancelled;
}

// Keeps the act's table at a single row. A first balance of 1500 inserts it, and 200 from the
// money documents account then makes it 1700. Note the parameter order: credit comes before debit.
void TR2068RepForm::AddCashBalance(double closingCredit, double closingDebit)
{
    // With both sides zero no row is made, so a cash desk without a balance leaves the table
    // empty.
    if (closingCredit == 0 && closingDebit == 0)
        return;
    TDnDataSet& t = *ReportTable;
    if (t.RecordCount() == 0) {
        t.Insert();
    } else {
        t.First();
        t.Edit();
    }
    t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + closingDebit - closingCredit));
    t.Post();
}

// The amount and the currency amount of one currency arrive in separate calls and meet in one row:
// 7500 with 0, then 0 with 100, end as _SUM_ 7500 and _SUMCUR_ 100.
void TR2068RepForm::AddCurrencyRow(int currency, double currencyAmount, double amount)
{
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    // Searches the _IDCUR_ index set in Compute.
    if (t.FindKey({cds::Value(currency)})) {
        t.Edit();
    } else {
        t.Insert();
        w.Set("_IDCUR_", cds::Value(currency));
        w.Text("_CODE_", BookText(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), currency, QStringLiteral("_DESCR_")));
    }
    w.Set("_SUM_", cds::Value(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + amount));
    w.Set("_SUMCUR_", cds::Value(t.GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble() + currencyAmount));
    t.Post();
}

// Adds a quantity or an amount to the row of a document. The two come from separate balance rows,
// so one of the arguments is 0 in each call.
void TR2068RepForm::AddDocumentRow(bool money, int key1, int key2, double quantity, double amount)
{
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    // The number of values must match the index chosen in Compute: one field for money documents,
    // two for strict forms. Money documents with the same key1 therefore share a row, and _IDDD_
    // keeps the key2 of the first.
    const bool found = money ? t.FindKey({cds::Value(key1)}) : t.FindKey({cds::Value(key1), cds::Value(key2)});
    if (found) {
        t.Edit();
    } else {
        t.Insert();
        if (money) {
            w.Set("_IDDOC_", cds::Value(key1));
            w.Set("_IDDD_", cds::Value(key2));
        } else {
            w.Set("_IDDOCBSO_", cds::Value(key1));
            w.Set("_IDBSO_", cds::Value(key2));
            w.Text("_DOCTYPE_", BookText(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), key1, QStringLiteral("_DESCR_")));
            w.Text("_CODE_", BookText(QStringLiteral("СПРАВОЧНИК.БСО"), key2, QStringLiteral("_DESCR_")));
        }
    }
    w.Set("_SUM_", cds::Value(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + amount));
    w.Set("_KOL_", cds::Value(t.GetFieldValue(QStringLiteral("_KOL_")).toDouble() + quantity));
    t.Post();
}

void TR2068RepForm::AddBankAccountRow(int currency, int element, double currencyAmount, double amount)
{
    // An entry without a currency is put under the currency from the general options, so that it
    // merges with rows that name it explicitly.
    if (currency == 0)
        currency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).toInt();
    TDnDataSet accounts(nullptr, kSettlementAccounts);
    // Without a settlement account the balance has no line to go to and is left out.
    if (element == 0 || !accounts.IsReady)
        return;
    accounts.AddCondition(accounts.IdTerm(QStringLiteral("ID_"), element), true);
    if (!accounts.Open() || accounts.RecordCount() == 0)
        return;
    const QString number = StockText(accounts, "_STHET_");
    TDnDataSet& t = *ReportTable;
    TReportTableWriter w(t);
    // The key is the account number as text, not the id, so settlement accounts with the same
    // number and currency add up in one row.
    if (t.FindKey({cds::Value(number), cds::Value(currency)})) {
        t.Edit();
    } else {
        QString bank;
        bool found = false;
        // Another currency of the same number may already be in the table. Its bank name is
        // reused, which saves opening the books again.
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            if (StockText(t, "_SHET_") == number) {
                bank = StockText(t, "_BANK_");
                found = true;
                break;
            }
        if (!found) {
            // A treasury takes precedence over a bank, and its name comes from the contractors'
            // book instead of the banks' book.
            const int treasury = StockId(accounts, "_IDKAZN_");
            if (treasury != 0) {
                bank = BookText(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), treasury, QStringLiteral("_DESCR_"), &found);
            } else {
                const int id = StockId(accounts, "_IDBANK_");
                const QString name = BookText(QStringLiteral("СПРАВОЧНИК.БАНКИ"), id, QStringLiteral("_DESCR_"), &found);
                // The found flag comes from the name lookup alone. A bank without a town gives
                // just its name, as the trailing space is trimmed.
                bank = (name + QLatin1Char(' ') + BookText(QStringLiteral("СПРАВОЧНИК.БАНКИ"), id, QStringLiteral("_TOWN_"))).trimmed();
            }
            // A bank or treasury that is not found leaves the balance out.
            if (!found)
                return;
        }
        // Inserted only after the bank is known, so that leaving the balance out does not leave an
        // unfinished row behind.
        t.Insert();
        w.Text("_SHET_", number);
        w.Text("_CODE_", number);
        w.Text("_BANK_", bank);
        w.Set("_IDCUR_", cds::Value(currency));
    }
    w.Set("_SUM_", cds::Value(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() + amount));
    w.Set("_SUMCUR_", cds::Value(t.GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble() + currencyAmount));
    t.Post();
}

// Adds the year's entries debiting one fixed account to the bank account rows. A missing account
// or journal counts as nothing to add and returns true; only an interruption returns false.
bool TR2068RepForm::AddFinancingEntries()
{
    const int account = AccountIdByCode(QStringLiteral("СОФ.ОФ.1"));
    if (account == 0)
        return true;
    TDnDataSet e(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (!e.IsReady)
        return true;
    e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), FLegalEntity), true);
    e.AddCondition(e.IdTerm(QStringLiteral("IDACCDT_"), account));
    // From 1 January of the statement's year up to and including the date, unlike the balances,
    // whose period starts with the month.
    e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(QDate(FDate.year(), 1, 1)), QStringLiteral(">="));
    e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(FDate), QStringLiteral("<="));
    if (!e.Open())
        return true;
    const int count = e.RecordCount();
    int number = 0;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.Next()) {
        if (!StockProgress(*this, QStringLiteral("Финансирование"), ++number, count))
            return false;
        // The settlement account is taken from the third analytic of the credit side. Both amounts
        // of an entry go in with one call, where balance rows need two.
        AddBankAccountRow(StockId(e, "_IDCUR_"), StockId(e, "_IDANL3CT_"), StockNumber(e, "_SUMCUR_"), StockNumber(e, "_SUM_"));
    }
    return true;
}

// Finds the number of the latest order of each wanted kind within the year and writes it to the
// parameter record. The fund orders are looked for only when asked.
void TR2068RepForm::FindLastCashOrders(bool fund)
{
    struct TWanted
    {
        QSet<int> Kinds;
        const char* Key;
    };
    std::vector<TWanted> wanted;
    auto want = [&](const QString& kind, const char* key) {
        // A kind without documents in the catalogue is not added, as it could never be found and
        // would keep the search going to the oldest record.
        const QSet<int> ids = CatalogueIdsByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kind);
        if (!ids.isEmpty())
            wanted.push_back({ids, key});
    };
    want(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), "_NUMPKO_");
    want(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), "_NUMRKO_");
    if (fund) {
        want(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"), "_NUMFPKO_");
        want(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"), "_NUMFRKO_");
    }
    if (wanted.empty())
        return;
    // The backward search below relies on the records coming in ascending order.
    const std::vector<TJournalRecord> records =
        ReadJournalRecords(QStringLiteral("ЖУРНАЛ.КАССА"), FLegalEntity, QDate(FDate.year(), 1, 1), FDate, true);
    // From the newest: the first posted, undeleted order of each kind gives its number.
    for (auto it = records.rbegin(); it != records.rend() && !wanted.empty(); ++it) {
        if (it->Deleted || !it->Posted)
            continue;
        // A kind is removed once its number is taken, so older orders cannot overwrite it. The
        // break is needed because erase invalidates the iterator.
        for (auto w = wanted.begin(); w != wanted.end(); ++w)
            if (w->Kinds.contains(it->Kind)) {
                WriteParam(ParamRecord, QString::fromLatin1(w->Key), it->Number);
                ParamRecord->Post();
                wanted.erase(w);
                break;
            }
    }
    // Sent once after the search, so the numbers posted one by one above go out together.
    ParamRecord->ApplyUpdates(false);
}

// Opens the table, finds the account, calculates its balances and sends each row to the helper for
// the kind of document. The result is false only when the user interrupts, and true for an empty
// document too.
bool TR2068RepForm::Compute()
{
    TDnDataSet& t = *ReportTable;
    TDnDataSet& p = *ParamRecord;
    const bool budget = ShellServices()->BudgetMode();
    const bool moneyDocuments = budget && StockText(p, "_ISDD_") == QStringLiteral("1") && FKind == TKind::Act;
    const bool money = FKind == TKind::StrictForms && !StrictFormsChosen();
    // Every index here matches the FindKey call of the helper that fills the table. Changing one
    // without the other would break the merging of rows.
    const QString index = FKind == TKind::Accounts  ? QStringLiteral("_SHET_;IDCUR_")
                          : FKind == TKind::StrictForms ? (money ? QStringLiteral("_IDDOC_") : QStringLiteral("_IDDOCBSO_;IDBSO_"))
                                                        : QStringLiteral("_IDCUR_");
    if (!OpenReportTableAfresh(t, index))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));

    int account = 0;
    QString accountCode;
    if (FKind == TKind::StrictForms) {
        // For strict forms the code is "А03" when FIFin05 is set and " 03" otherwise; if the chart
        // lacks it, the other one is tried below. Money documents have no such second attempt.
        accountCode = money ? MoneyDocumentsCode(FIFin05) : (FIFin05 ? QStringLiteral("А03") : QStringLiteral(" 03"));
        account = AccountIdByCode(accountCode);
        // The chart of the other kind keeps the strict forms under the other code.
        if (account == 0 && !money)
            account = AccountIdByCode(FIFin05 ? QStringLiteral(" 03") : QStringLiteral("А03"));
    } else if (FKind == TKind::Act && budget) {
        account = AccountIdByCode(CashAccountCode(FIFin05));
    } else {
        account = StockId(p, "_IDACC_");
    }
    if (account == 0)
        return true;   // no such account: an empty document

    TBookkeepingTotals totals(this);
    if (!CalculateBalances(totals, account, FKind == TKind::Act, FKind == TKind::Act))
        return false;
    // The act uses only the grand sums and returns here, so the row loop below serves the three
    // lists.
    if (FKind == TKind::Act) {
        AddCashBalance(totals.SumSaldoECt, totals.SumSaldoEDt);
        if (moneyDocuments) {
            // The second account is optional: when the chart lacks it, the act keeps the cash
            // balance alone.
            const int documents = AccountIdByCode(MoneyDocumentsCode(FIFin05));
            if (documents != 0) {
                TBookkeepingTotals more(this);
                if (!CalculateBalances(more, documents, true, true))
                    return false;
                AddCashBalance(more.SumSaldoECt, more.SumSaldoEDt);
            }
        }
        FindLastCashOrders(moneyDocuments);
        return true;
    }
    TDnDataSet* rows = totals.MainDataSet;
    // No rows to read is a valid result, and the document is built empty.
    if (!rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active())
        return true;
    // The settlement account sits in the analytic whose book is the settlement accounts'.
    const int settlementBook = ShellServices()->ReferenceIdByKind(kSettlementAccounts);
    const int molFilter = StockId(p, "_IDMOLBSO_");
    // For money documents on 201.05 the keys are read from analytics 3 and 4 instead of 1 and 2.
    const bool fourthKeys = money && accountCode == QStringLiteral("201.05");
    const int count = rows->RecordCount();
    int number = 0;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        if (!StockProgress(*this, QStringLiteral("Выполнено"), ++number, count))
            return false;
        const QString type = StockText(*rows, "_TYPE_");
        const double balance = Balance(*rows);
        // Rows that close at zero are skipped, so they do not create empty lines.
        if (balance == 0)
            continue;
        switch (FKind) {
        case TKind::Cash:
            // A row of type "С" carries the amount and one of type "В" the currency amount. Each
            // call fills one of them and passes 0 for the other.
            if (type == QStringLiteral("С") || type == QStringLiteral("В"))
                AddCurrencyRow(StockId(*rows, "_IDCUR_"), type == QStringLiteral("В") ? balance : 0, type == QStringLiteral("С") ? balance : 0);
            break;
        case TKind::StrictForms: {
            // Here "К" rows give the quantity and "С" rows the amount; other types are not used.
            if (type != QStringLiteral("С") && type != QStringLiteral("К"))
                break;
            int key1 = StockId(*rows, "_IDANL1_"), key2 = StockId(*rows, "_IDANL2_");
            if (fourthKeys) {
                key1 = StockId(*rows, "_IDANL3_");
                key2 = StockId(*rows, "_IDANL4_");
            } else if (molFilter != 0 && StockId(*rows, "_IDANL3_") != molFilter) {
                // Leaves the switch, not the loop, so the walk goes on with the next row.
                break;
            }
            AddDocumentRow(money, key1, key2, type == QStringLiteral("К") ? balance : 0, type == QStringLiteral("С") ? balance : 0);
            break;
        }
        case TKind::Accounts: {
            if (type != QStringLiteral("С") && type != QStringLiteral("В"))
                break;
            // The third analytic is the fallback when none of the five belongs to the settlement
            // accounts' book. If _IDSC2_ holds that book, the element is taken from _IDANL2_.
            int element = StockId(*rows, "_IDANL3_");
            for (int k = 1; k <= 5; ++k)
                if (settlementBook != 0 && StockId(*rows, QStringLiteral("_IDSC%1_").arg(k).toLatin1().constData()) == settlementBook) {
                    element = StockId(*rows, QStringLiteral("_IDANL%1_").arg(k).toLatin1().constData());
                    break;
                }
            AddBankAccountRow(StockId(*rows, "_IDCUR_"), element, type == QStringLiteral("В") ? balance : 0,
                              type == QStringLiteral("С") ? balance : 0);
            break;
        }
        // Not reached, since the act has returned above; it keeps the switch complete over TKind.
        case TKind::Act:
            break;
        }
    }
    TTotalsChart chart;
    chart.Load();
    const TTotalsChartAccount* chosen = chart.Find(account);
    // Compared by the trimmed beginning of the code, so subaccounts of 304.05 take the financing
    // entries too. They are added after the balances and merge into the same rows.
    if (FKind == TKind::Accounts && chosen && chosen->Code.trimmed().startsWith(QStringLiteral("304.05")) && !AddFinancingEntries())
        return false;
    // The cash list needs the ordinary orders alone, so the fund numbers stay blank.
    if (FKind == TKind::Cash)
        FindLastCashOrders(false);
    return true;
}
