/*
 * Builds the general ledger in one of three variants picked by the report key: the form ledger,
 * the synthetic ledger with a debit and a credit column per account, and the analytic ledger by
 * КБК and КОСГУ. A run stores the switches, has Totals calculate the period, walks the calculated
 * rows (the first two variants also walk the collected entries) and adds their amounts to rows
 * found or inserted by key, then Report builds the sheet. Chart and code lookups are cached for
 * one run. The synthetic table and its column list belong to the form and are only lent to Report.
 */
#include "reports/ledger/uR2040RepForm.h"

#include "reports/ledger/uAccountCodeList.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDNReportCustom.h"
#include "windows/references/uRefChoiceFrame.h"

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

namespace uR2040RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

const QString kFormKey = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА");
const QString kSyntheticKey = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ");
const QString kAnalyticKey = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ");
// The two endings tell the walks apart in the progress text: "Заполнение (Проводки) - " is the
// second pass over the entries.
const QString kBalances = QStringLiteral("(Сальдо) - ");
const QString kEntries = QStringLiteral("(Проводки) - ");

// Walks the calculated rows of amounts (quantity and currency rows have balances of their own),
// passing over the rows whose six amounts are all 0; false when the run was broken.
bool WalkAmountRows(TCustomReportForm& form, TBookkeepingTotals& totals, const QString& prefix,
                    const std::function<void(const TRegisterFields&)>& place)
{
    // Rows marked "К" or "В" leave before place is called, so callers see amounts in money only
    // and can add them up freely.
    return WalkFoldedRows(form, totals.MainDataSet, prefix, [&](const TRegisterFields& f) {
        const QString type = Text(f.Type);
        if (type == QStringLiteral("К") || type == QStringLiteral("В"))
            return;
        place(f);
    });
}

// The six amounts of a calculated row added to the current report row.
void AddRowAmounts(TDnDataSet& t, const TRegisterFields& f)
{
    // The sum is formed in TMoney and turned into a double only for storing, so fractions don't
    // drift over many additions. An amount of 0 leaves its field untouched. The row must already
    // be in edit or insert state, and the caller posts it.
    for (const auto& [key, field] : {std::pair{"_BSALDODT_", f.RSaldoBDt}, std::pair{"_BSALDOCT_", f.RSaldoBCt},
                                     std::pair{"_ESALDODT_", f.RSaldoEDt}, std::pair{"_ESALDOCT_", f.RSaldoECt},
                                     std::pair{"_OBOROTDT_", f.ROborotDt}, std::pair{"_OBOROTCT_", f.ROborotCt}})
        if (const TMoney amount = Money(field))
            t.SetFieldValue(QString::fromLatin1(key), cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(QString::fromLatin1(key))) + amount)));
}

}  // namespace uR2040RepForm

using namespace uR2040RepForm;

TR2040RepForm::TR2040RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// Report holds plain pointers to a table and a list which die with this form. They are cleared
// only if they still point here, so a value set by someone else stays.
TR2040RepForm::~TR2040RepForm()
{
    if (Report) {
        if (Report->DataSet3 == FLedger.get())
            Report->DataSet3 = nullptr;
        if (Report->ReportList1 == &FColumns)
            Report->ReportList1 = nullptr;
    }
}

// The variant is settled first because the КБК binding, the visible panels and the choice of
// sub-account box depend on it. The settings are loaded before the toggled signals are connected,
// so filling the boxes doesn't write the record back. The idle handler runs last to bring the
// dependent boxes in line.
void TR2040RepForm::FormCreate()
{
    FReportKey = Report ? Report->ReportKey : QString();
    // Any key other than the two named ones, and also a form without Report, falls to the form
    // ledger.
    FVariant = FReportKey == kSyntheticKey ? kSyntheticLedger : FReportKey == kAnalyticKey ? kAnalyticLedger : kFormLedger;
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    auto box = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto panel = [this](const char* name) {
        auto* p = new QFrame(ctPanelMain);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        return p;
    };
    ctPanelOptions1 = panel("ctPanelOptions1");
    ctDBCheckBoxIsSS = box(ctPanelOptions1, "ctDBCheckBoxIsSS", QStringLiteral("Данные по субсчетам"));
    ctDBCheckBoxIsDate = box(ctPanelOptions1, "ctDBCheckBoxIsDate", QStringLiteral("по датам"));
    ctPanelOptions1->layout()->addWidget(ctDBCheckBoxIsSS);
    ctPanelOptions1->layout()->addWidget(ctDBCheckBoxIsDate);

    ctPanelOptions2 = panel("ctPanelOptions2");
    ctPanelKBK = new QFrame(ctPanelOptions2);
    ctPanelKBK->setObjectName(QStringLiteral("ctPanelKBK"));
    auto* kbk = new QHBoxLayout(ctPanelKBK);
    kbk->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameKBK = new TRefChoiceFrame(ctPanelKBK);
    ctRefChoiceFrameKBK->setObjectName(QStringLiteral("ctRefChoiceFrameKBK"));
    ctRefChoiceFrameKBK->ctLabel->setText(QStringLiteral("КБК:"));
    ctRefChoiceFrameKBK->RefTableKey = QStringLiteral("СПРАВОЧНИК.КБК");
    // Only the analytic ledger chooses a КБК.
    if (FVariant == kAnalyticLedger && ParamRecordReady(ParamRecord)) {
        ctRefChoiceFrameKBK->SetDataSource(ParamRecord, QStringLiteral("IDKBK_"));
        ctRefChoiceFrameKBK->Init();
    }
    kbk->addWidget(ctRefChoiceFrameKBK);
    ctDBCheckBoxIsSS2 = box(ctPanelOptions2, "ctDBCheckBoxIsSS2", QStringLiteral("Данные по субсчетам"));
    ctDBCheckBoxIsKOSGU = box(ctPanelOptions2, "ctDBCheckBoxIsKOSGU", QStringLiteral("Развернуть по КОСГУ"));
    ctPanelOptions2->layout()->addWidget(ctPanelKBK);
    ctPanelOptions2->layout()->addWidget(ctDBCheckBoxIsSS2);
    ctPanelOptions2->layout()->addWidget(ctDBCheckBoxIsKOSGU);

    ctDBRadioGroupFormTyp = new QGroupBox(QStringLiteral("Тип формы"), ctPanelMain);
    ctDBRadioGroupFormTyp->setObjectName(QStringLiteral("ctDBRadioGroupFormTyp"));
    auto* types = new QHBoxLayout(ctDBRadioGroupFormTyp);
    ctRadioForm0511811 = new QRadioButton(QStringLiteral("Форма 0511811"), ctDBRadioGroupFormTyp);
    ctRadioForm0511811->setObjectName(QStringLiteral("ctRadioForm0511811"));
    ctRadioForm0504072 = new QRadioButton(QStringLiteral("Форма 0504072"), ctDBRadioGroupFormTyp);
    ctRadioForm0504072->setObjectName(QStringLiteral("ctRadioForm0504072"));
    types->addWidget(ctRadioForm0511811);
    types->addWidget(ctRadioForm0504072);

    ctPanelPrintTit = panel("ctPanelPrintTit");
    ctDBCheckBoxPrintTit = box(ctPanelPrintTit, "ctDBCheckBoxPrintTit", QStringLiteral("Титульный лист"));
    ctPanelPrintTit->layout()->addWidget(ctDBCheckBoxPrintTit);
    // With another kind of layout on the main panel the cast gives null, and the panels are
    // created but not arranged.
    if (main) {
        for (QWidget* w : {static_cast<QWidget*>(ctPanelOptions1), static_cast<QWidget*>(ctPanelOptions2),
                           static_cast<QWidget*>(ctDBRadioGroupFormTyp), static_cast<QWidget*>(ctPanelPrintTit)})
            main->addWidget(w);
        main->addStretch(1);
    }
    // This panel sits inside ctPanelOptions2, so the КБК choice is seen only when budget mode and
    // the analytic ledger come together.
    ctPanelKBK->setVisible(ShellServices()->BudgetMode());
    ctPanelOptions1->setVisible(FVariant == kSyntheticLedger);
    ctPanelOptions2->setVisible(FVariant == kAnalyticLedger);
    ctDBRadioGroupFormTyp->setVisible(FVariant == kFormLedger);
    // No reset and no settings here.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);
    LoadSettings();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ctDBCheckBoxIsSS, ctDBCheckBoxIsDate, ctDBCheckBoxIsSS2,
                                                                       ctDBCheckBoxIsKOSGU, ctDBCheckBoxPrintTit, ctRadioForm0511811,
                                                                       ctRadioForm0504072})
        connect(b, &QAbstractButton::toggled, this, [this] { StoreSettings(); });
    ApplicationEvents1Idle();
}

// The form type is kept as one flag, held by the 0504072 button; the 0511811 button is derived as
// its opposite.
void TR2040RepForm::LoadSettings()
{
    // Both "Данные по субсчетам" boxes show the one field.
    QCheckBox* subAccounts = FVariant == kAnalyticLedger ? ctDBCheckBoxIsSS2 : ctDBCheckBoxIsSS;
    LoadParamCheckBoxes(ParamRecord, {{subAccounts, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxIsDate, QStringLiteral("_ISDATE_")},
                                      {ctDBCheckBoxIsKOSGU, QStringLiteral("_ISKOSGU_")}, {ctDBCheckBoxPrintTit, QStringLiteral("_PRINTTIT_")},
                                      {ctRadioForm0504072, QStringLiteral("_FORMTYP_")}});
    // Setting the derived button must not count as a user's choice, so its toggled signal is held
    // back.
    const QSignalBlocker block(ctRadioForm0511811);
    ctRadioForm0511811->setChecked(!ctRadioForm0504072->isChecked());
}

// Only the sub-account box of the current variant is written. Writing both to _ISSUBSH_ would let
// the hidden box, which is not loaded, overwrite the visible one.
void TR2040RepForm::StoreSettings()
{
    QCheckBox* subAccounts = FVariant == kAnalyticLedger ? ctDBCheckBoxIsSS2 : ctDBCheckBoxIsSS;
    StoreParamCheckBoxes(ParamRecord, {{subAccounts, QStringLiteral("_ISSUBSH_")}, {ctDBCheckBoxIsDate, QStringLiteral("_ISDATE_")},
                                       {ctDBCheckBoxIsKOSGU, QStringLiteral("_ISKOSGU_")}, {ctDBCheckBoxPrintTit, QStringLiteral("_PRINTTIT_")},
                                       {ctRadioForm0504072, QStringLiteral("_FORMTYP_")}});
}

// Runs again and again while the form is open, so each step has to be harmless when repeated.
void TR2040RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    // The enabled state marks that КОСГУ has just been ticked: the sub-account box is ticked once
    // here and disabled at the end of this method, and later calls pass by. Disabling it before
    // this test would leave it unticked. After КОСГУ is unticked the box is enabled again and
    // keeps its tick.
    if (FVariant == kAnalyticLedger && ctDBCheckBoxIsSS2->isEnabled() && ctDBCheckBoxIsKOSGU->isChecked()) {
        // By КОСГУ the ledger goes down to sub-accounts.
        ctDBCheckBoxIsSS2->setChecked(true);
        StoreSettings();
    }
    // The title page box is hidden for form 0511811 alone; the other form and both other variants
    // offer it.
    ctPanelPrintTit->setVisible(!(FVariant == kFormLedger && ctRadioForm0511811->isChecked()));
    ctDBCheckBoxIsSS2->setEnabled(!ctDBCheckBoxIsKOSGU->isChecked());
}

void TR2040RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

QString TR2040RepForm::ColumnSuffix(const QString& code)
{
    const QString rest = QString(code).remove(QLatin1Char('.'));
    if (rest.size() > 5)
        return rest.mid(5, 1) + QLatin1Char('.') + rest.left(5) + rest.mid(6, 20).trimmed();
    return QStringLiteral("0.") + rest.leftJustified(5, QLatin1Char('0'));
}

// Reads an account from the chart once per run. Account 0 or one with a blank code is cached too,
// with Found left false, which ends the climbs over parents. The result refers into the hash, so
// finish with it before asking for another account, since an insertion may move the entries. The
// lookup also leaves the shared Account object standing on this account.
const TR2040RepForm::TChartInfo& TR2040RepForm::ChartInfo(int accountId)
{
    const auto known = FChart.constFind(accountId);
    if (known != FChart.constEnd())
        return known.value();
    TChartInfo info;
    Account->SetAccountId(accountId);
    if (accountId != 0 && !Account->Code.trimmed().isEmpty()) {
        info.Found = true;
        info.Balance = !Account->IsOffBalance;
        info.Parent = Account->ParentId;
        info.Code = Account->Code.trimmed();
        info.EmptyIFin = Account->FinancingSource.trimmed().isEmpty();
        Account->GetBudgetAccountNumber(accountId, 0, 0, false, info.Number);
        cds::Value turnoverOnly;
        GetAccountField(accountId, QStringLiteral("_SC2O_"), turnoverOnly);
        // The second analytic is КОСГУ kept for turnovers only: no balances by КОСГУ.
        info.KeepsKosguBalance = !(Account->SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОСГУ")) == 2
                                   && turnoverOnly.toString().trimmed() == QStringLiteral("1"));
    }
    return *FChart.insert(accountId, info);
}

// Gives the code of a КБК or КОСГУ element without its spaces. Element 0 and an element with an
// empty code get zeros, "000" for КОСГУ, so the code columns are filled for rows without that
// analytic as well. The two books have separate caches because their ids may coincide.
QString TR2040RepForm::ClassifierCode(int elementId, bool kbk)
{
    QHash<int, QString>& cache = kbk ? FKbkCodes : FKosguCodes;
    const auto known = cache.constFind(elementId);
    if (known != cache.constEnd())
        return known.value();
    QString code = kbk ? QStringLiteral("00000000000000000") : QStringLiteral("000");
    if (elementId != 0) {
        cds::Value value;
        LookupReferenceField(kbk ? QStringLiteral("СПРАВОЧНИК.КБК") : QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_CODE_"),
                             QStringLiteral("_ID_"), elementId, true, value);
        const QString found = value.toString().remove(QLatin1Char(' '));
        if (!found.isEmpty())
            code = found;
    }
    cache.insert(elementId, code);
    return code;
}

// Adding 0 does nothing, so a column that never received an amount stays empty instead of showing
// 0. The table must be in edit or insert state.
void TR2040RepForm::AddAmount(TDnDataSet& table, const QString& key, qint64 amount)
{
    if (amount != 0)
        table.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(table.GetFieldValue(key)) + amount)));
}

// One run from the switches to the finished sheet. The early returns leave no sheet built; those
// after the clean-up object is declared also restore Report through it.
void TR2040RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (IsDateRangeWrong())
        return;
    // The flags below are read from the parameter record, not from the boxes, so the boxes have to
    // be stored first.
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    // The stored flag means "with sub-accounts" and is turned round here; the column and line
    // rules test the opposite.
    FWithoutSubAccounts = !ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    FByDates = ParamFlag(ParamRecord, QStringLiteral("_ISDATE_"));
    FByKosgu = ParamFlag(ParamRecord, QStringLiteral("_ISKOSGU_"));
    FKbk = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDKBK_")));
    // Without this the next run would still show chart and classifier data read before a change to
    // the books.
    FChart.clear();
    FKbkCodes.clear();
    FKosguCodes.clear();
    // The form ledger swaps the report key further down to pick its layout. The original is kept
    // so that it can be put back after the run.
    const QString elementKey = Report->ReportKey;
    // Its destructor runs on each way out from here on, a broken calculation included: it takes
    // the borrowed pointers from Report, restores the key, frees the table and the columns and
    // clears the status text.
    struct TCleanUp
    {
        TR2040RepForm& Form;
        QString Key;
        ~TCleanUp()
        {
            if (Form.Report) {
                // This has to come before FLedger is reset: afterwards get() would give null, the
                // comparison would fail, and Report would keep a pointer to a freed table.
                if (Form.Report->DataSet3 == Form.FLedger.get())
                    Form.Report->DataSet3 = nullptr;
                if (Form.Report->ReportList1 == &Form.FColumns)
                    Form.Report->ReportList1 = nullptr;
                Form.Report->ReportKey = Key;
            }
            Form.FLedger.reset();
            Form.FColumns.clear();
            if (TDnDataContext* context = DnDataContext())
                context->SetStatusText(QString());
        }
    } cleanUp{*this, elementKey};

    SetTotalsFromParams(*Totals, *ParamRecord);
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    // When the period starts on 1 January its figures are also those of the year to date, and the
    // form ledger needs no second calculation.
    FPeriodFromJanuary = begin.month() == 1 && begin.day() == 1;
    // The second argument is false only for the analytic ledger, the one variant that doesn't walk
    // CollectedEntries afterwards.
    Totals->CalculateTotals(false, FVariant != kAnalyticLedger);
    if (Broken || Totals->Cancelled)
        return;
    bool built = false;
    if (FVariant == kSyntheticLedger) {
        built = BuildSyntheticLedger();
        // The list is still owned by the form, so the sheet must be built before the clean-up
        // empties it.
        Report->ReportList1 = &FColumns;
    } else {
        // The index fields have to match, in number and order, the key which EditLedgerRow
        // searches by. The form ledger adds the journal because one account has a row for each
        // journal.
        const QString index = FVariant == kFormLedger ? QStringLiteral("_IDACC_;IDKBK_;IDKOSGU_;TYPE_;IDJE_")
                                                      : QStringLiteral("_IDACC_;IDKBK_;IDKOSGU_;TYPE_");
        if (!OpenReportTableAfresh(*ReportTable, index))
            return;
        built = FVariant == kFormLedger ? BuildGeneralLedger() : BuildAnalyticLedger();
    }
    if (!built)
        return;
    // The two form layouts have report keys of their own. With another value in _FORMTYP_ the key
    // stays as it was.
    if (FVariant == kFormLedger) {
        const QString type = ParamText(ParamRecord, QStringLiteral("_FORMTYP_"));
        if (type == QStringLiteral("0"))
            Report->ReportKey = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811");
        else if (type == QStringLiteral("1"))
            Report->ReportKey = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072");
    }
    Report->BuildReport(true);
}

// Finds the row of the key or inserts it, and leaves it open: the caller adds its amounts and must
// post. Types 0 to 2 are the levels account, КБК and КОСГУ, 3 is a journal's turnover and 5 the
// grand total. The descriptive columns are written only on insertion, so the first caller for a
// key decides them.
void TR2040RepForm::EditLedgerRow(int account, int kbk, int kosgu, int type, int journal, const QString& journalCode, const QString& number)
{
    TDnDataSet& t = *ReportTable;
    std::vector<cds::Value> key = {cds::Value(account), cds::Value(kbk), cds::Value(kosgu), cds::Value(QString::number(type))};
    if (FVariant == kFormLedger)
        key.push_back(cds::Value(journal));
    if (t.FindKey(key)) {
        t.Edit();
        return;
    }
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
    t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(kbk));
    t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
    t.SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(journal));
    WriteClippedText(t, QStringLiteral("_CODEJE_"), journalCode);
    // The grand total is called for with account 0, which has no chart or classifier codes to look
    // up; it gets a fixed code instead.
    if (type == 5) {
        WriteClippedText(t, QStringLiteral("_CODEACC1_"), QStringLiteral("999.99.9.999"));
        return;
    }
    WriteClippedText(t, QStringLiteral("_CODEKBK_"), ClassifierCode(kbk, true));
    WriteClippedText(t, QStringLiteral("_CODEKOSGU_"), ClassifierCode(kosgu, false));
    // Only a null number falls back to the one from the chart; an empty but non-null number passed
    // by the caller is written as it is.
    WriteClippedText(t, QStringLiteral("_CODEACC_"), number.isNull() ? ChartInfo(account).Number : number);
    WriteClippedText(t, QStringLiteral("_CODEACC1_"), ChartCode(account));
}

// Fills the period columns and journal rows first, then the year columns. The first two walks read
// what Totals holds for the period, so they must be over before it is calculated again.
bool TR2040RepForm::BuildGeneralLedger()
{
    FPrefix = QStringLiteral("Формирование ");
    if (!AddLedgerTotalsRows(false) || !AddLedgerJournalRows())
        return false;
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    // For a period of 1 April to 30 June the second calculation covers 1 January to 30 June: the
    // parameters are set afresh and only the start is moved. Its results go to the year columns
    // alone.
    if (!FPeriodFromJanuary) {
        SetTotalsFromParams(*Totals, *ParamRecord);
        Totals->PeriodStart = QDate(begin.year(), 1, 1);
        Totals->CalculateTotals(false, false);
        if (Broken || Totals->Cancelled || !AddLedgerTotalsRows(true))
            return false;
    }
    Report->ReportText2 = ctRefChoiceFrameURL && ctRefChoiceFrameURL->ctDBEdit ? ctRefChoiceFrameURL->ctDBEdit->text() : QString();
    return true;
}

// Puts each calculated row of a balance account on up to three lines: the account, the account
// with its КБК, and both with the КОСГУ. A turnover of 100 is thus added at each level, and the
// levels must not be summed together. The year pass may insert lines that the period pass didn't
// have, such as for an account that moved only in February when the period starts in April.
bool TR2040RepForm::AddLedgerTotalsRows(bool yearPass)
{
    TDnDataSet& t = *ReportTable;
    return WalkAmountRows(*this, *Totals, FPrefix, [&](const TRegisterFields& f) {
        const int account = Int(f.IdAcc);
        if (!IsBalanceAccount(account))
            return;
        for (int level = 0; level <= 2; ++level) {
            const int kbk = level >= 1 ? Int(f.IdAnl[0]) : 0;
            const int kosgu = level == 2 ? Int(f.IdAnl[1]) : 0;
            // An account that keeps КОСГУ for turnovers only has no meaningful balance at level 2.
            // Its balances are left out there, and if it has no turnover either, no line is made.
            const bool withBalance = level < 2 || AccountKeepsKosguBalance(account);
            if (!withBalance && Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0)
                continue;
            EditLedgerRow(account, kbk, kosgu, level, 0, QString());
            if (!yearPass) {
                if (withBalance) {
                    AddAmount(t, QStringLiteral("_BSALDODT_"), Money(f.RSaldoBDt));
                    AddAmount(t, QStringLiteral("_BSALDOCT_"), Money(f.RSaldoBCt));
                    AddAmount(t, QStringLiteral("_ESALDODT_"), Money(f.RSaldoEDt));
                    AddAmount(t, QStringLiteral("_ESALDOCT_"), Money(f.RSaldoECt));
                    // In a period from 1 January the opening balance is also the year's opening
                    // balance, and the second pass will not run to fill these columns.
                    if (FPeriodFromJanuary) {
                        AddAmount(t, QStringLiteral("_SALDODTY_"), Money(f.RSaldoBDt));
                        AddAmount(t, QStringLiteral("_SALDOCTY_"), Money(f.RSaldoBCt));
                    }
                }
                AddAmount(t, QStringLiteral("_OBOROTDT_"), Money(f.ROborotDt));
                AddAmount(t, QStringLiteral("_OBOROTCT_"), Money(f.ROborotCt));
                if (FPeriodFromJanuary) {
                    AddAmount(t, QStringLiteral("_OBOROTDTY_"), Money(f.ROborotDt));
                    AddAmount(t, QStringLiteral("_OBOROTCTY_"), Money(f.ROborotCt));
                }
            } else {
                // Of the balances only the opening one, as at 1 January, is taken; the closing
                // balance was written by the period pass.
                if (withBalance) {
                    AddAmount(t, QStringLiteral("_SALDODTY_"), Money(f.RSaldoBDt));
                    AddAmount(t, QStringLiteral("_SALDOCTY_"), Money(f.RSaldoBCt));
                }
                AddAmount(t, QStringLiteral("_OBOROTDTY_"), Money(f.ROborotDt));
                AddAmount(t, QStringLiteral("_OBOROTCTY_"), Money(f.ROborotCt));
            }
            t.Post();
        }
    });
}

// Adds the turnover rows by journal, type 3, from the collected entries. An entry of 500 puts 500
// in the debit column of its debit account's row and 500 in the credit column of its credit
// account's row.
bool TR2040RepForm::AddLedgerJournalRows()
{
    TDnDataSet* kept = Totals->CollectedEntries;
    // No collected entries is not a failure: the ledger is still built, only without journal rows.
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* e = kept->ctClientDataSet1;
    TDnDataSet& t = *ReportTable;
    const int count = e->RecordCount();
    int number = 0;
    for (e->First(); !e->Eof(); e->Next()) {
        if (!ShowWalkProgress(*this, FPrefix + kEntries, ++number, count))
            return false;
        const TMoney amount = Money(e->FindField(QStringLiteral("SUM_")));
        if (amount == 0)
            continue;
        const int debit = Int(e->FindField(QStringLiteral("IDACCDT_"))), credit = Int(e->FindField(QStringLiteral("IDACCCT_")));
        int journal = 0;
        QString journalCode;
        // The journal is worked out from the pair of accounts, so both sides of an entry fall
        // under the same one.
        GetEntryJournal(debit, credit, journal, journalCode);
        const struct
        {
            int Account, Kbk, Kosgu;
            const char* Column;
        } sides[] = {{debit, Int(e->FindField(QStringLiteral("IDANL1DT_"))), Int(e->FindField(QStringLiteral("IDANL2DT_"))), "_OBOROTDT_"},
                     {credit, Int(e->FindField(QStringLiteral("IDANL1CT_"))), Int(e->FindField(QStringLiteral("IDANL2CT_"))), "_OBOROTCT_"}};
        for (const auto& side : sides) {
            // The sides are judged apart: with one side off the balance the other still gets its
            // row. Each row is posted before the next is looked up, so an entry with equal account
            // and analytics on both sides finds its own row again and fills both columns.
            if (!IsBalanceAccount(side.Account))
                continue;
            EditLedgerRow(side.Account, side.Kbk, side.Kosgu, 3, journal, journalCode);
            AddAmount(t, QString::fromLatin1(side.Column), amount);
            t.Post();
        }
    }
    return true;
}

// Walks the same data twice. The table's fields must be known before it is created, so the first
// pass only collects the columns and the second adds the amounts. Both passes have to accept the
// same accounts, or the second would write to a column that doesn't exist.
bool TR2040RepForm::BuildSyntheticLedger()
{
    FColumns.clear();
    FColumnSuffixes.clear();
    FChains.clear();
    FEntryRows.clear();
    FCollecting = true;
    FPrefix = QStringLiteral("Формирование ");
    if (!AddSyntheticBalanceRows() || !AddSyntheticEntryRows())
        return false;
    CreateSyntheticTable();
    FCollecting = false;
    FPrefix = QStringLiteral("Заполнение ");
    return AddSyntheticBalanceRows() && AddSyntheticEntryRows();
}

// Creates the in-memory table with a debit and a credit field for each collected column. An entry
// ending in "=4.30221730" yields the fields "D4.30221730" and "C4.30221730".
void TR2040RepForm::CreateSyntheticTable()
{
    FLedger = std::make_unique<TDnDataSet>(nullptr, ReportTable->TableKey, -1);
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},  {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("IDJE_"), cds::FieldType::Integer},  {QStringLiteral("CODEJE_"), cds::FieldType::String, 20},
                           {QStringLiteral("TYPER_"), cds::FieldType::Integer}, {QStringLiteral("ITOG_"), cds::FieldType::Float}};
    for (const QString& entry : FColumns) {
        const QString suffix = entry.section(QLatin1Char('='), 1);
        defs.push_back({QStringLiteral("D") + suffix, cds::FieldType::Float});
        defs.push_back({QStringLiteral("C") + suffix, cds::FieldType::Float});
    }
    FLedger->ctClientDataSet1->SetFieldDefs(defs);
    FLedger->LoadStructureFromFieldDefs();
    FLedger->ctClientDataSet1->CreateDataSet();
    FLedger->ctClientDataSet1->SetLogChanges(false);
    // EditSyntheticRow searches by these four fields in this order. Type comes first, which sets
    // the opening row (0), the entries (1), the turnovers (2) and the closing row (3) one after
    // another.
    FLedger->SetIndexFields(QStringLiteral("_TYPE_;TYPER_;DATE_;IDJE_"));
    Report->DataSet3 = FLedger.get();
}

// Climbs from the account through its parents and gives each accepted one a column. Without
// sub-accounts only those with no source of finance are taken. ColumnChain applies the same test
// and must be changed together with this.
void TR2040RepForm::CollectAccountColumns(int accountId)
{
    for (int id = accountId; id != 0;) {
        const TChartInfo& info = ChartInfo(id);
        if (!info.Found)
            return;
        if (!FWithoutSubAccounts || info.EmptyIFin)
            AddAccountColumn(info.Code);
        id = info.Parent;
    }
}

// Columns are told apart by suffix, not by code: "201.1" and "201.10" both give "0.20110", and the
// second is dropped, since two fields of one name can't stand in the table.
void TR2040RepForm::AddAccountColumn(const QString& code)
{
    const QString suffix = ColumnSuffix(code);
    if (FColumnSuffixes.contains(suffix))
        return;
    FColumnSuffixes.insert(suffix);
    AddAccountCode(FColumns, code.leftJustified(20, QLatin1Char(' ')) + QLatin1Char('=') + suffix);
}

// The columns an account's amounts go to, from itself up to its topmost parent, worked out once
// per account because many entries share accounts. An account missing from the chart breaks the
// climb: the suffixes found so far stay, but ReachedTop is false and the amount is kept out of the
// total.
const TR2040RepForm::TColumnChain& TR2040RepForm::ColumnChain(int accountId)
{
    if (const auto it = FChains.constFind(accountId); it != FChains.constEnd())
        return *it;
    TColumnChain chain;
    int id = accountId;
    for (; id != 0;) {
        const TChartInfo& info = ChartInfo(id);
        if (!info.Found)
            break;
        if (!FWithoutSubAccounts || info.EmptyIFin)
            chain.Suffixes << ColumnSuffix(info.Code);
        id = info.Parent;
    }
    chain.ReachedTop = id == 0;
    return *FChains.insert(accountId, chain);
}

// Adds one amount to the open row in the columns of the account and its accepted parents. A debit
// of 100 with three columns in its chain shows 100 in each of them, yet only 100 in _ITOG_. A
// credit doesn't touch the total, as the same entry would count twice.
void TR2040RepForm::AddToAccountColumns(int accountId, bool debit, qint64 amount)
{
    if (amount == 0 || accountId == 0)
        return;
    TDnDataSet& t = *FLedger;
    const QString prefix = debit ? QStringLiteral("_D") : QStringLiteral("_C");
    const TColumnChain& chain = ColumnChain(accountId);
    for (const QString& suffix : chain.Suffixes)
        AddAmount(t, prefix + suffix, amount);
    // Each debit amount once in the row's total, when the chain was climbed to its top.
    if (debit && chain.ReachedTop)
        AddAmount(t, QStringLiteral("_ITOG_"), amount);
}

// Sums an entry in memory under its row key. Typer 0 separates the journals, typer 1 joins them by
// date: entries of 100 and 50 from two journals on one day give two rows of typer 0 and one of 150
// with typer 1. Account 0 stands for a side that isn't counted.
void TR2040RepForm::AddToEntryRow(int typer, const QDate& date, int journal, const QString& journalCode, int debit, int credit,
                                  qint64 amount)
{
    TEntryRowSums& row = FEntryRows[{typer, typer == 0 ? journal : 0, date.isValid() ? date.toJulianDay() : 0, 0}];
    row.Date = date;
    if (typer == 0)
        row.JournalCode = journalCode;
    if (debit != 0) {
        const TColumnChain& chain = ColumnChain(debit);
        for (const QString& suffix : chain.Suffixes)
            row.Debit[suffix] += amount;
        // The total follows the debit side, so an entry whose debit account isn't counted fills
        // its credit columns and leaves the total alone.
        if (chain.ReachedTop)
            row.Total += amount;
    }
    if (credit != 0)
        for (const QString& suffix : ColumnChain(credit).Suffixes)
            row.Credit[suffix] += amount;
}

// Writes the summed entry rows as type 1, with one search and one post per row however many
// entries it gathers. The sums are dropped afterwards so that they can't be written again.
void TR2040RepForm::WriteEntryRows()
{
    TDnDataSet& t = *FLedger;
    for (const auto& [key, row] : FEntryRows) {
        const int typer = std::get<0>(key);
        EditSyntheticRow(1, typer, row.Date, std::get<1>(key), typer == 0 ? row.JournalCode : QString());
        for (auto it = row.Debit.constBegin(); it != row.Debit.constEnd(); ++it)
            AddAmount(t, QStringLiteral("_D") + it.key(), it.value());
        for (auto it = row.Credit.constBegin(); it != row.Credit.constEnd(); ++it)
            AddAmount(t, QStringLiteral("_C") + it.key(), it.value());
        AddAmount(t, QStringLiteral("_ITOG_"), row.Total);
        t.Post();
    }
    FEntryRows.clear();
}

// Finds or inserts a row of the synthetic table and leaves it open for amounts; the caller posts.
// A row without a date is stored with DATE_ unset and searched for with an empty value, so the two
// must stay paired.
void TR2040RepForm::EditSyntheticRow(int type, int typer, const QDate& date, int journal, const QString& journalCode)
{
    TDnDataSet& t = *FLedger;
    if (t.FindKey({cds::Value(type), cds::Value(typer), date.isValid() ? cds::Value(date) : cds::Value(), cds::Value(journal)}, true)) {
        t.Edit();
        return;
    }
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
    t.SetFieldValue(QStringLiteral("_TYPER_"), cds::Value(typer));
    if (date.isValid())
        t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
    t.SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(journal));
    WriteClippedText(t, QStringLiteral("_CODEJE_"), journalCode);
}

// Serves both passes: while collecting it only notes the columns of each account, otherwise it
// adds the amounts to the opening, turnover and closing rows.
bool TR2040RepForm::AddSyntheticBalanceRows()
{
    const bool walked = WalkAmountRows(*this, *Totals, FPrefix + kBalances, [&](const TRegisterFields& f) {
        const int account = Int(f.IdAcc);
        if (!IsBalanceAccount(account))
            return;
        if (FCollecting) {
            CollectAccountColumns(account);
            return;
        }
        const struct
        {
            int Type;
            TMoney Debit, Credit;
        } kinds[] = {{0, Money(f.RSaldoBDt), Money(f.RSaldoBCt)}, {2, Money(f.ROborotDt), Money(f.ROborotCt)},
                     {3, Money(f.RSaldoEDt), Money(f.RSaldoECt)}};
        // A kind with both sides 0 is skipped, which spares a search and a post for nothing.
        for (const auto& k : kinds) {
            if (k.Debit == 0 && k.Credit == 0)
                continue;
            EditSyntheticRow(k.Type, 0, QDate(), 0, QString());
            AddToAccountColumns(account, true, k.Debit);
            AddToAccountColumns(account, false, k.Credit);
            FLedger->Post();
        }
    });
    // The collecting pass must stop here, because FLedger is created only after it.
    if (!walked || FCollecting)
        return walked;
    // The opening, turnover and closing rows stand even when every amount is 0.
    for (int type : {0, 2, 3}) {
        // A row that already has amounts is found and posted unchanged; only a missing one is
        // inserted.
        EditSyntheticRow(type, 0, QDate(), 0, QString());
        FLedger->Post();
    }
    return true;
}

// Serves both passes over the collected entries, under the same rules for zero amounts and
// uncounted accounts. A broken walk returns before anything is written; the sums left in memory
// are cleared when the next synthetic ledger starts.
bool TR2040RepForm::AddSyntheticEntryRows()
{
    TDnDataSet* kept = Totals->CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* e = kept->ctClientDataSet1;
    const int count = e->RecordCount();
    int number = 0;
    for (e->First(); !e->Eof(); e->Next()) {
        if (!ShowWalkProgress(*this, FPrefix + kEntries, ++number, count))
            return false;
        const TMoney amount = Money(e->FindField(QStringLiteral("SUM_")));
        if (amount == 0)
            continue;
        const int debit = Int(e->FindField(QStringLiteral("IDACCDT_"))), credit = Int(e->FindField(QStringLiteral("IDACCCT_")));
        // One counted side is enough to keep the entry. The other side is passed on as 0, so its
        // account gets no column and no amount.
        const bool debitOk = IsBalanceAccount(debit), creditOk = IsBalanceAccount(credit);
        if (!debitOk && !creditOk)
            continue;
        if (FCollecting) {
            if (debitOk)
                CollectAccountColumns(debit);
            if (creditOk)
                CollectAccountColumns(credit);
            continue;
        }
        // Without "по датам" the date stays invalid, and a journal's entries of the whole period
        // meet in one row.
        const QDate date = FByDates ? e->FindField(QStringLiteral("DOCDATE_"))->AsValue().toDate() : QDate();
        int journal = 0;
        QString journalCode;
        GetEntryJournal(debit, credit, journal, journalCode);
        // Summed in memory by row; each row is written once after the walk.
        for (int typer = 0; typer < (FByDates ? 2 : 1); ++typer)
            AddToEntryRow(typer, date, journal, journalCode, debitOk ? debit : 0, creditOk ? credit : 0, amount);
    }
    if (!FCollecting)
        WriteEntryRows();
    return true;
}

bool TR2040RepForm::IsShownLedgerAccount(int accountId)
{
    const TChartInfo& info = ChartInfo(accountId);
    return FWithoutSubAccounts ? info.Parent == 0 : info.Code.size() < 9;
}

// Spreads each calculated row over the levels: by account across all КБК, by КБК and, if asked
// for, by КОСГУ, and adds it to the grand total.
bool TR2040RepForm::BuildAnalyticLedger()
{
    FPrefix = QStringLiteral("Формирование ");
    TDnDataSet& t = *ReportTable;
    return WalkAmountRows(*this, *Totals, FPrefix, [&](const TRegisterFields& f) {
        const int account = Int(f.IdAcc);
        if (!IsBalanceAccount(account))
            return;
        const int kbk = Int(f.IdAnl[0]);
        // The chosen КБК is compared by its id, so elements below it are not included.
        if (FKbk != 0 && kbk != FKbk)
            return;
        // With a chosen КБК the lines across all КБК would only repeat those of level 1, so they
        // are left out.
        if (FKbk == 0)
            AddAnalyticRows(account, 0, 0, 0, f);
        AddAnalyticRows(account, kbk, 1, 0, f);
        if (FByKosgu)
            AddAnalyticRows(account, kbk, 2, Int(f.IdAnl[1]), f);
        // The total takes the calculated row itself, once. Summing the lines instead would count
        // an amount again for each parent and level.
        EditLedgerRow(0, 0, 0, 5, 0, QString());
        AddRowAmounts(t, f);
        t.Post();
    });
}

// Adds the row to the account and to its parents as far as they are shown; a hidden account is
// passed over and its amounts still reach the parents. Debit and credit are added separately, so a
// parent can show a balance on both sides.
void TR2040RepForm::AddAnalyticRows(int accountId, int kbk, int level, int kosgu, const TRegisterFields& f)
{
    TDnDataSet& t = *ReportTable;
    for (int id = accountId; id != 0;) {
        const TChartInfo& info = ChartInfo(id);
        if (!info.Found)
            return;
        if (IsShownLedgerAccount(id)) {
            // By КОСГУ an account without a source of finance ends the climb.
            if (level == 2 && info.EmptyIFin)
                return;
            // The number is filled with zeros on the right to at least seven characters: "20111"
            // becomes "2011100", a longer one is unchanged. The result is never null, so
            // EditLedgerRow writes it instead of the chart's own.
            EditLedgerRow(id, kbk, kosgu, level, 0, QString(), info.Number.leftJustified(7, QLatin1Char('0')));
            AddRowAmounts(t, f);
            t.Post();
        }
        id = info.Parent;
    }
}
