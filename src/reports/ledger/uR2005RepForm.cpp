/*
 * Runs a cash account journal from the account and currency chosen on the form to a finished
 * report. One run fixes the analysed account and the currency in fields, calculates the totals,
 * then walks the kept entries twice: first to learn which correspondent columns are needed, then,
 * once the table has been rebuilt with those columns, to add the amounts. Both walks read the same
 * entry set and apply the same currency test, so the second one meets the correspondents the first
 * one saw. The account frame is kept in step with the form's account on idle and again at the
 * start of a run. The virtual methods let a derived form change the codes, the totals query and
 * the column an amount goes to.
 */
#include "reports/ledger/uR2005RepForm.h"

#include "reports/fill/uDNReport.h"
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
#include "core/util/uMessageBox.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace uR2005RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// Column names are a side prefix plus an account id, so an account with id 57 can have both D57
// and C57 without a clash.
const QString kPrefixDebit = QStringLiteral("D");
const QString kPrefixCredit = QStringLiteral("C");

// The account ids of a column list ("code=id" lines) in list order.
QList<int> ListIds(const QStringList& list)
{
    // The id is what follows the last "=", so "201.34=57" gives 57 and an "=" inside the code
    // would do no harm. The order is kept because it becomes the column order of the table.
    QList<int> ids;
    for (const QString& line : list)
        ids << line.section(QLatin1Char('='), -1).toInt();
    return ids;
}

}  // namespace uR2005RepForm

using namespace uR2005RepForm;

TR2005RepForm::TR2005RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelAcc = new QFrame(ctPanelMain);
    ctPanelAcc->setObjectName(QStringLiteral("ctPanelAcc"));
    auto* acc = new QHBoxLayout(ctPanelAcc);
    acc->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameAcc = new TRefChoiceFrame(ctPanelAcc);
    ctRefChoiceFrameAcc->setObjectName(QStringLiteral("ctRefChoiceFrameAcc"));
    ctRefChoiceFrameAcc->ctLabel->setText(QStringLiteral("Счет:"));
    ctRefChoiceFrameAcc->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    ctRefChoiceFrameAcc->IncludeGroup = true;
    // The frame is tied to the record only when the record is ready; the other readers of the
    // record in this class make the same test first.
    if (ParamRecordReady(ParamRecord))
        ctRefChoiceFrameAcc->SetDataSource(ParamRecord, QStringLiteral("IDACC_"));
    ctRefChoiceFrameAcc->Init();
    acc->addWidget(ctRefChoiceFrameAcc);
    ctPanelCur = NewCurrencyPanel(*this, ctRefChoiceFrameCur);
    if (main) {
        main->addWidget(ctPanelAcc);
        main->addWidget(ctPanelCur);
    }
    ctBitBtnConditions->setEnabled(false);
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    // A derived form restricts the frame to its own codes again once it is made.
    FormShow();
}

TR2005RepForm::~TR2005RepForm()
{
    SaveParamRecordOnClose(*this);
}

QStringList TR2005RepForm::AccountCodes() const
{
    return {QStringLiteral("201.04"), QStringLiteral("201.34")};
}

void TR2005RepForm::FormShow()
{
    ctPanelIFin->hide();
    // Only the option value "0" hides the currency choice; an empty or different value leaves the
    // panel as it is.
    if (ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() == QStringLiteral("0"))
        ctPanelCur->hide();
    // No restriction by source of finance: the codes alone, a listed group itself as well as the
    // accounts below it.
    ctRefChoiceFrameAcc->IFin.clear();
    ctRefChoiceFrameAcc->IncludeGroup = true;
    // AccountCodes is virtual, but while this class's constructor runs the call reaches the
    // version here, not a derived one.
    ctRefChoiceFrameAcc->FilterAccountsByCodes(AccountCodes());
    SyncAccount();
}

// Passes the chosen account to the form's account only when the id has changed. It is called on
// every idle, and FSynced spares setting the same account again each time. FSynced starts at 0, so
// nothing is set while no account is chosen.
void TR2005RepForm::SyncAccount()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    if (id == FSynced)
        return;
    FSynced = id;
    Account->SetAccountId(id);
}

void TR2005RepForm::ApplicationEvents1Idle()
{
    HoldReportUntilAccountChosen(*this, [this] { SyncAccount(); });
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2005RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

bool TR2005RepForm::EntryCounts() const
{
    // Without a foreign currency each entry counts, whatever its own currency. With one, only
    // entries whose IDCUR_ equals FCurrency do. FEntries must be set and standing on a record.
    return !FForeign || Int(FEntries->FindField(QStringLiteral("IDCUR_"))) == FCurrency;
}

// The order matters: parameters, totals, balances, columns, table, lines, report. Each step uses
// what the one before left, and a failed or broken step returns without building the report.
void TR2005RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (IsDateRangeWrong())
        return;
    StoreOwnControls();
    TCustomReportForm::cmdGetReportExecute();
    auto* report = dynamic_cast<TDNReport*>(Report.data());
    if (!report || !ReportTable || !Totals)
        return;
    SyncAccount();
    FAnalysed = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    // SyncAccount skips an unchanged id, so the account is set once more here before its code is
    // tested.
    Account->SetAccountId(FAnalysed);
    // An account deleted from the chart since it was chosen gives nothing.
    if (FAnalysed == 0 || Account->Code.trimmed().isEmpty())
        return;
    FCurrency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    const int baseCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    // With a base currency of 1, choosing 0 or 1 gives an ordinary run on SUM_, while choosing 3
    // gives a foreign run on SUMCUR_ with a second line for SUM_.
    FForeign = FCurrency != 0 && FCurrency != baseCurrency;

    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->SetIFinFilter(QString());
    Totals->SetAccountById(FAnalysed);
    // The hook runs after the account is set and before the calculation, so it can still narrow
    // the query. CurrencyId is assigned after it, so a currency set in the hook would be
    // overwritten.
    PrepareRun();
    Totals->CurrencyId = FCurrency;
    if (FCurrency != 0 || baseCurrency != 0)
        Totals->TotalsType.clear();
    Totals->CalculateTotals(true, true);
    if (Broken || Totals->Cancelled)
        return;
    // Balances are debit minus credit, so a credit balance comes out negative: debit 100 and
    // credit 130 give -30.
    report->OpeningBalance = Totals->SumSaldoBDt - Totals->SumSaldoBCt;
    report->OpeningBalanceCur = Totals->CurSaldoBDt - Totals->CurSaldoBCt;
    report->ClosingBalance = Totals->SumSaldoEDt - Totals->SumSaldoECt;
    report->ClosingBalanceCur = Totals->CurSaldoEDt - Totals->CurSaldoECt;
    report->Turnover = Totals->SumTurnCt;
    report->TurnoverCur = Totals->CurTurnCt;

    // The lists and the table are the run's: lent to the report while it builds, let go however the
    // run ends.
    QStringList debit, credit;
    TDnDataSet* table = ReportTable;
    // Declared after the two lists, so it is destroyed before them and the report never keeps
    // pointers to lists that are gone. This holds for each return below. The QPointer turns null
    // if the report is deleted meanwhile, and then nothing is written to it.
    struct TRelease
    {
        TR2005RepForm& Form;
        TDnDataSet* Table;
        QPointer<TDNReportCustom> Lent;
        ~TRelease()
        {
            Form.FEntries = nullptr;
            if (Lent) {
                Lent->ReportList1 = nullptr;
                Lent->ReportList2 = nullptr;
            }
            if (Table && Table->ctClientDataSet1->Active())
                Table->ctClientDataSet1->Close();
        }
    } release{*this, table, Report};

    TDnDataSet* kept = Totals->CollectedEntries;
    // With no open entry set FEntries is null. CollectColumns then succeeds with empty lists, and
    // the run ends in the "no data" message.
    FEntries = kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active() ? kept->ctClientDataSet1 : nullptr;
    if (FEntries)
        FEntries->SetIndexFieldNames(QStringLiteral("DOCDATE_;ID_"));
    if (!CollectColumns(debit, credit))
        return;
    if (debit.isEmpty() && credit.isEmpty()) {
        ShowMessageBoxStr(QStringLiteral("Нет данных для отчета!"), QStringLiteral("Отчет не сформирован"), MB_ICONWARNING);
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
        return;
    }
    if (!RebuildReportTable(debit, credit) || !WriteLines())
        return;
    report->ReportList1 = &debit;
    report->ReportList2 = &credit;
    report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Fills the lists from the side opposite the analysed account: an entry debiting it and crediting
// account 57 puts 57 in the debit list. An entry with both sides under the account feeds both
// lists.
bool TR2005RepForm::CollectColumns(QStringList& debit, QStringList& credit)
{
    if (!FEntries)
        return true;
    TTotalsChart& chart = Totals->Chart();
    const cds::Field* debitAccount = FEntries->FindField(QStringLiteral("IDACCDT_"));
    const cds::Field* creditAccount = FEntries->FindField(QStringLiteral("IDACCCT_"));
    // Each correspondent is looked up once per side.
    QSet<int> seenDebit, seenCredit;
    const int count = FEntries->RecordCount();
    int number = 0;
    for (FEntries->First(); !FEntries->Eof(); FEntries->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Обработка - "), ++number, count))
            return false;
        if (!EntryCounts())
            continue;
        const int dt = Int(debitAccount), ct = Int(creditAccount);
        if (chart.IsUnder(dt, FAnalysed) && !seenDebit.contains(ct)) {
            seenDebit.insert(ct);
            AddAccountCodes(ct, debit);
        }
        if (chart.IsUnder(ct, FAnalysed) && !seenCredit.contains(dt)) {
            seenCredit.insert(dt);
            AddAccountCodes(dt, credit);
        }
    }
    // The lines start with the code, so sorting them as text puts the columns in code order.
    debit.sort();
    credit.sort();
    return true;
}

// Builds the fields as date, number (unless by day), type, debit columns, DITOG, credit columns,
// CITOG. The index fields must stay in the order in which AddToLine puts together its key.
bool TR2005RepForm::RebuildReportTable(const QStringList& debit, const QStringList& credit)
{
    cds::FieldDefs defs = {{QStringLiteral("DOCDATE"), cds::FieldType::Date}};
    if (!FByDay)
        defs.push_back({QStringLiteral("DOCNUM"), cds::FieldType::String, 12});
    defs.push_back({QStringLiteral("TYPE"), cds::FieldType::Integer});
    for (int id : ListIds(debit))
        defs.push_back({kPrefixDebit + QString::number(id), cds::FieldType::Float});
    defs.push_back({QStringLiteral("DITOG"), cds::FieldType::Float});
    for (int id : ListIds(credit))
        defs.push_back({kPrefixCredit + QString::number(id), cds::FieldType::Float});
    defs.push_back({QStringLiteral("CITOG"), cds::FieldType::Float});
    return RebuildTableInMemory(*ReportTable, defs, FByDay ? QStringLiteral("DOCDATE;TYPE") : QStringLiteral("DOCDATE;DOCNUM;TYPE"));
}

bool TR2005RepForm::WriteLines()
{
    if (!FEntries)
        return true;
    TTotalsChart& chart = Totals->Chart();
    const cds::Field* date = FEntries->FindField(QStringLiteral("DOCDATE_"));
    const cds::Field* number = FEntries->FindField(QStringLiteral("NUMKASSOT_"));
    const cds::Field* debitAccount = FEntries->FindField(QStringLiteral("IDACCDT_"));
    const cds::Field* creditAccount = FEntries->FindField(QStringLiteral("IDACCCT_"));
    const cds::Field* sum = FEntries->FindField(QStringLiteral("SUM_"));
    const cds::Field* sumCur = FEntries->FindField(QStringLiteral("SUMCUR_"));
    const int count = FEntries->RecordCount();
    int n = 0;
    for (FEntries->First(); !FEntries->Eof(); FEntries->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++n, count))
            return false;
        if (!EntryCounts())
            continue;
        const int dt = Int(debitAccount), ct = Int(creditAccount);
        const bool debitIn = chart.IsUnder(dt, FAnalysed), creditIn = chart.IsUnder(ct, FAnalysed);
        if (!debitIn && !creditIn)
            continue;
        const QDate day = date->AsValue().toDate();
        // Cut to the 12 characters DOCNUM holds, so that the key searched for equals the value
        // stored.
        const QString docNumber = FByDay || !number ? QString() : Text(number).left(12);
        // Type 0 carries the amount in the run's currency, type 1 the national amount of a foreign
        // run. An entry of 100 in the currency worth 9000 adds 100 to the first line and 9000 to
        // the second.
        AddToLine(day, docNumber, 0, MoneyToDouble(FForeign ? Money(sumCur) : Money(sum)), debitIn, creditIn, dt, ct);
        if (FForeign)
            AddToLine(day, docNumber, 1, MoneyToDouble(Money(sum)), debitIn, creditIn, dt, ct);
    }
    return true;
}

// Finds the line by its key or inserts it, then adds the amount to the side total and the
// correspondent's column. Entries with the same date, number and type thus gather in one line: 100
// and 50 on the debit side leave 150 in DITOG.
void TR2005RepForm::AddToLine(const QDate& day, const QString& number, int type, double amount, bool debitIn,
                              bool creditIn, int debitAccount, int creditAccount)
{
    TDnDataSet& t = *ReportTable;
    cds::ClientDataSet* set = t.ctClientDataSet1;
    std::vector<cds::Value> key = {cds::Value(day)};
    if (!FByDay)
        key.push_back(cds::Value(number));
    key.push_back(cds::Value(type));
    bool found = set->FindKey(key);
    // An empty cash order number is kept as null: the day's line without a number is found by null.
    if (!found && !FByDay && number.isEmpty()) {
        key[1] = cds::Value();
        found = set->FindKey(key);
    }
    if (found) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_DOCDATE"), cds::Value(day));
        if (!FByDay)
            t.SetFieldValue(QStringLiteral("_DOCNUM"), cds::Value(number));
        t.SetFieldValue(QStringLiteral("_TYPE"), cds::Value(type));
    }
    // The adding is done on money values and only the result is turned back into a double, so
    // binary fractions do not pile up over many entries.
    auto add = [&t](const QString& key, double value) {
        t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + MoneyOf(value))));
    };
    // An entry between two sub-accounts of the account is on both sides, each its own total and column.
    if (debitIn) {
        add(QStringLiteral("_DITOG"), amount);
        AddToColumn(kPrefixDebit, creditAccount, amount);
    }
    if (creditIn) {
        add(QStringLiteral("_CITOG"), amount);
        AddToColumn(kPrefixCredit, debitAccount, amount);
    }
    t.Post();
}

// Expects the line to be open for editing; AddToLine opens it before the call and posts it after.
// The name must match a field made by RebuildReportTable, as "_D57" matches D57, so an override
// that redirects amounts has to choose among the listed columns.
void TR2005RepForm::AddToColumn(const QString& prefix, int account, double amount)
{
    TDnDataSet& t = *ReportTable;
    const QString key = QLatin1Char('_') + prefix + QString::number(account);
    t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + MoneyOf(amount))));
}
