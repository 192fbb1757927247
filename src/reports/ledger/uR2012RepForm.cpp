/*
 * Builds a turnover matrix with debit accounts in rows and credit accounts in columns. A run
 * calculates the totals, sums the collected entries by credit and debit account into ReportTable,
 * then spreads those pairs over matrix rows held in FRows and writes them to FMatrix for the
 * report. The order is fixed: collecting the pairs also gathers FColumns, and these codes decide
 * which fields the matrix table is created with. FSubAccountsVisible is read once per run and
 * governs rows and columns alike.
 */
#include "reports/ledger/uR2012RepForm.h"

#include "reports/ledger/uAccountCodeList.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/fill/uChessboardSheets.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace uR2012RepForm {

using TotalsFields::Int;
using TotalsFields::Money;

// The credit account comes first so that pairs of one credit account follow each other; FillMatrix
// relies on this to rebuild its column list only when the credit account changes.
const QString kPairIndex = QStringLiteral("_IDACCCT_;IDACCDT_");
const QString kCreditRowLabel = QStringLiteral("Кред.Обороты");

}  // namespace uR2012RepForm

using namespace uR2012RepForm;

TR2012RepForm::TR2012RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2012RepForm::~TR2012RepForm()
{
    // Must happen in the destructor body, while FColumns and FMatrix still exist: the members are
    // destroyed right after it.
    FormDestroy();
}

void TR2012RepForm::FormCreate()
{
    ctPanelVisible = new QFrame(ctPanelMain);
    ctPanelVisible->setObjectName(QStringLiteral("ctPanelVisible"));
    auto* panel = new QVBoxLayout(ctPanelVisible);
    panel->setContentsMargins(0, 4, 0, 0);
    ctDBCheckBoxSSVisible = new QCheckBox(QStringLiteral("Видимость субсчетов"), ctPanelVisible);
    ctDBCheckBoxSSVisible->setObjectName(QStringLiteral("ctDBCheckBoxSSVisible"));
    panel->addWidget(ctDBCheckBoxSSVisible);
    connect(ctDBCheckBoxSSVisible, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelVisible);
        main->addStretch(1);
    }
    // No reset and no settings here.
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);
    FColumns.clear();
    FCreditColumns.clear();
    LoadSettings();
}

// Also called at the end of each run, so it must stand repeated calls. A report pointer is cleared
// only if it still points to this form's own object, and before the matrix is freed.
void TR2012RepForm::FormDestroy()
{
    if (Report) {
        if (Report->ReportList1 == &FColumns)
            Report->ReportList1 = nullptr;
        if (Report->DataSet3 == FMatrix.get())
            Report->DataSet3 = nullptr;
    }
    FMatrix.reset();
}

void TR2012RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSSVisible, QStringLiteral("_SSVISIBLE_")}});
}

void TR2012RepForm::StoreSettings()
{
    // The key must stay the same as in LoadSettings and in cmdGetReportExecute, which reads the
    // flag back from the record.
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSSVisible, QStringLiteral("_SSVISIBLE_")}});
}

QString TR2012RepForm::MatrixColumnName(const QString& code)
{
    return ChessboardFieldName(code);
}

// True for account 0, a blank code or an off-balance account. Answers are remembered for the run;
// only a miss moves the shared Account object, so callers can't count on where it stands
// afterwards.
bool TR2012RepForm::IsNotBalanceAccount(int accountId)
{
    const auto known = FNotBalance.constFind(accountId);
    if (known != FNotBalance.constEnd())
        return known.value();
    Account->SetAccountId(accountId);
    const bool result = accountId == 0 || Account->Code.trimmed().isEmpty() || Account->IsOffBalance;
    FNotBalance.insert(accountId, result);
    return result;
}

void TR2012RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2012RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // The check box must reach the record first, since the run takes the flag from there and not
    // from the control.
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (IsDateRangeWrong())
        return;
    if (!Report || !ReportTable || !Totals)
        return;
    FSubAccountsVisible = ParamFlag(ParamRecord, QStringLiteral("_SSVISIBLE_"));
    FNotBalance.clear();
    if (!OpenReportTableAfresh(*ReportTable, kPairIndex))
        return;
    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    FColumns.clear();
    if (!CollectPairs())
        return;

    // The matrix and the column list are the report's only while it builds.
    const auto lend = qScopeGuard([this] {
        // Runs on every exit from here on, including a broken FillMatrix, so the report never
        // keeps a pointer to a matrix of a finished run.
        FormDestroy();
        FRows.clear();
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
    });
    CreateMatrixTable();
    FMatrix->SetIndexFields(QStringLiteral("_IDACC_;TYPE_"));
    if (!FillMatrix())
        return;
    Report->ReportList1 = &FColumns;
    Report->BuildReport(true);
}

// Returns false only when the walk is broken. With no collected entries it returns true, and the
// run goes on with an empty matrix.
bool TR2012RepForm::CollectPairs()
{
    TDnDataSet* kept = Totals->CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* entries = kept->ctClientDataSet1;
    const cds::Field* debitField = entries->FindField(QStringLiteral("IDACCDT_"));
    const cds::Field* creditField = entries->FindField(QStringLiteral("IDACCCT_"));
    const cds::Field* sumField = entries->FindField(QStringLiteral("SUM_"));
    // The pairs are summed first and written to the pair table in its key order.
    std::map<std::pair<int, int>, TMoney> pairs;
    const int count = entries->RecordCount();
    int number = 0;
    for (entries->First(); !entries->Eof(); entries->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Анализ данных "), ++number, count))
            return false;
        const TMoney amount = Money(sumField);
        // Skipped before the pair is made, so a zero entry adds no column. Entries of 100 and -100
        // on one pair, however, leave a pair of 0 with its column.
        if (amount == 0)
            continue;
        const int debit = Int(debitField), credit = Int(creditField);
        if (IsNotBalanceAccount(debit) || IsNotBalanceAccount(credit))
            continue;
        const auto [at, inserted] = pairs.try_emplace({credit, debit}, 0);
        at->second += amount;
        // A credit account comes here again with each new debit account, so the list can be
        // offered codes it already holds.
        if (inserted)
            AddAccountChain(credit, FColumns);
    }
    TDnDataSet& t = *ReportTable;
    for (const auto& [pair, amount] : pairs) {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(pair.first));
        t.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(pair.second));
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(amount)));
        t.Post();
    }
    return true;
}

// Climbs from the account to its root. With account 60.1 under 60, visible sub-accounts give both
// codes, hidden ones only 60. An account not found in the chart adds nothing.
void TR2012RepForm::AddAccountChain(int accountId, QStringList& list)
{
    // A parent missing from the chart ends the chain where it stands.
    const TTotalsChart& chart = Totals->Chart();
    for (const TTotalsChartAccount* a = chart.Find(accountId); a; a = a->ParentId ? chart.Find(a->ParentId) : nullptr)
        if (FSubAccountsVisible || a->ParentId == 0)
            AddAccountCode(list, a->Code.trimmed());
}

void TR2012RepForm::CreateMatrixTable()
{
    FMatrix = std::make_unique<TDnDataSet>(nullptr, ReportTable->TableKey, -1);
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("IDACC_"), cds::FieldType::Integer},
                           {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20}};
    // One field per collected code, named through MatrixColumnName as in WriteMatrixRows; a code
    // missing here would have no field to be written to.
    for (const QString& code : FColumns)
        defs.push_back({MatrixColumnName(code), cds::FieldType::Float});
    defs.push_back({QStringLiteral("ITOG_"), cds::FieldType::Float});
    FMatrix->ctClientDataSet1->SetFieldDefs(defs);
    FMatrix->LoadStructureFromFieldDefs();
    FMatrix->ctClientDataSet1->CreateDataSet();
    FMatrix->ctClientDataSet1->SetLogChanges(false);
    Report->DataSet3 = FMatrix.get();
}

// For example, 100 with debit 10.1 and credit 60.1, sub-accounts visible: rows 10.1 and 10 each
// get 100 in columns 60.1 and 60, and so does the credit turnover row. When broken, it returns
// false before any matrix row is written.
bool TR2012RepForm::FillMatrix()
{
    TDnDataSet& t = *ReportTable;
    const int count = t.RecordCount();
    int number = 0;
    // Matches no account, so the first pair rebuilds FCreditColumns, which may still hold codes of
    // an earlier run.
    int lastCredit = -1;
    const TTotalsChart& chart = Totals->Chart();
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Заполнение таблицы "), ++number, count))
            return false;
        const int credit = RefIdOf(t.GetFieldValue(QStringLiteral("_IDACCCT_")));
        const int debit = RefIdOf(t.GetFieldValue(QStringLiteral("_IDACCDT_")));
        const TMoney amount = MoneyOf(t.GetFieldValue(QStringLiteral("_SUM_")));
        if (credit != lastCredit) {
            lastCredit = credit;
            FCreditColumns.clear();
            AddAccountChain(credit, FCreditColumns);
        }
        // The debit account and, as far as shown, its parents each get the amount.
        for (const TTotalsChartAccount* a = chart.Find(debit); a; a = a->ParentId ? chart.Find(a->ParentId) : nullptr)
            if (FSubAccountsVisible || a->ParentId == 0)
                AddToMatrixRow(0, a->Id, amount);
        // Stands outside the climb over debit parents, so each pair counts once here however deep
        // its debit account lies.
        AddToMatrixRow(1, 0, amount);
    }
    WriteMatrixRows();
    return true;
}

// Kind 0 keys the row by account; otherwise accountId is ignored and everything goes to the single
// row {0, 1}.
void TR2012RepForm::AddToMatrixRow(int kind, int accountId, qint64 amount)
{
    TMatrixRow& row = FRows[kind == 0 ? std::pair{accountId, 0} : std::pair{0, 1}];
    for (const QString& code : FCreditColumns)
        row.Cells[code] += amount;
    // Added once, outside the column loop: columns 60.1 and 60 repeat the same 100, and the row
    // total must be 100, not 200.
    row.Total += amount;
}

void TR2012RepForm::WriteMatrixRows()
{
    TDnDataSet& m = *FMatrix;
    for (const auto& [key, row] : FRows) {
        m.Insert();
        m.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(key.second));
        m.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(key.first));
        if (key.second == 1) {
            // The label stands in both code columns, so that the sheet shows it with chart codes too.
            m.SetFieldValue(QStringLiteral("_BCODEACC_"), cds::Value(kCreditRowLabel));
            m.SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(kCreditRowLabel));
        } else {
            Account->SetAccountId(key.first);
            WriteClippedText(m, QStringLiteral("_CODEACC_"), Account->Code.trimmed());
            QString number;
            Account->GetBudgetAccountNumber(key.first, 0, 0, false, number);
            WriteClippedText(m, QStringLiteral("_BCODEACC_"), number);
        }
        // Only codes that received an amount are set. Sums are kept as integers until this point
        // and become doubles only when written.
        for (auto cell = row.Cells.constBegin(); cell != row.Cells.constEnd(); ++cell)
            m.SetFieldValue(QLatin1Char('_') + MatrixColumnName(cell.key()), cds::Value(MoneyToDouble(cell.value())));
        m.SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(MoneyToDouble(row.Total)));
        m.Post();
    }
}
