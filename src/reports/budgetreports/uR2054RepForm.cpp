/*
 * Adds the kept entries of the estimate accounts up into rows of type, code and КОСГУ. FormCreate
 * resolves the two account lists and the period close kind once; a click then opens the report
 * table afresh, collects the entries and takes the debit and the credit of an entry separately.
 * EstimateType picks the row's type, and that type in turn decides the sign. The sheet is built
 * only after a whole walk, so a stopped run shows no partial sums.
 */
#include "reports/budgetreports/uR2054RepForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"

#include <QPushButton>

#include <cmath>

TR2054RepForm::TR2054RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR2054RepForm::FormCreate()
{
    ctLabelDate = ShowEndDateOnly(*this);
    FIncomeEstimate = BudgetAccountList({QStringLiteral("СМТ.ДП")});
    FExpenseEstimate = BudgetAccountList({QStringLiteral("СМТ.РВ")});
    FPeriodCloseKind = DocumentKindIdOf(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
}

// Expense is tested first for classes 2 and 3, so an account found in both lists gives 4. A class
// and a side that do not match, such as class 1 on an expense account, give 0 and the caller drops
// the side.
int TR2054RepForm::EstimateType(int kbkClass, bool income, bool expense)
{
    switch (kbkClass) {
    case 0:
        return expense ? 3 : 0;
    case 1:
        return income ? 1 : 0;
    case 2:
    case 3:
        return expense ? 4 : income ? 2 : 0;
    default:
        return 0;
    }
}

void TR2054RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2054RepForm::cmdGetReportExecute()
{
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable || !Totals)
        return;
    if (!OpenReportTableAfresh(*ReportTable, QStringLiteral("_TYPE_;IDKBK_;IDKOSGU_")))
        return;
    SayMissingAccounts(windowTitle(), {&FIncomeEstimate, &FExpenseEstimate});
    // Without the estimate accounts in the chart nothing is selected, and the message list says so.
    bool hasEstimate = false;
    if (!CollectYearEntries(*this, true, [&](TBookkeepingTotals& t) {
            hasEstimate = t.SetAccountByCode(QStringLiteral("СМТ")) != 0;
            if (!hasEstimate)
                t.ExtraCondition = QStringLiteral(" and ") + AccountsCondition({});
        }))
        return;
    if (!hasEstimate) {
        const TBudgetAccountList estimate{{}, {QStringLiteral("СМТ")}};
        SayMissingAccounts(windowTitle(), {&estimate});
    }
    TBookCodes codes;
    TDnDataSet& t = *ReportTable;
    const bool whole = !hasEstimate || WalkKeptEntries(*this, *Totals, QStringLiteral("Обработка - "), [&](cds::ClientDataSet* e) {
        auto value = [e](const QString& column) { const cds::Field* f = e->FindField(column); return f ? TotalsFields::Int(f) : 0; };
        const TMoney sum = TotalsFields::Money(e->FindField(QStringLiteral("SUM_")));
        // The test for a zero FPeriodCloseKind matters: without it a kind that was not found would
        // match the entries whose IDCODE_ reads as 0 and drop them.
        if (sum == 0 || (FPeriodCloseKind != 0 && value(QStringLiteral("IDCODE_")) == FPeriodCloseKind))
            return;
        for (const QString side : {QStringLiteral("DT_"), QStringLiteral("CT_")}) {
            const int account = value(QStringLiteral("IDACC") + side);
            if (account == 0)
                continue;
            const int kbk = value(QStringLiteral("IDANL1") + side), kosgu = value(QStringLiteral("IDANL2") + side);
            const int type = EstimateType(codes.KbkClass(kbk), FIncomeEstimate.Contains(account), FExpenseEstimate.Contains(account));
            if (type == 0)
                continue;
            const bool credit = side == QStringLiteral("CT_");
            // Types 1 and 2 grow on the debit, types 3 and 4 on the credit: a credit of 100 gives
            // -100 for type 1 and +100 for type 3.
            const double amount = MoneyToDouble(((type <= 2) == credit) ? -sum : sum);
            AddToEstimateRow(t, type, kbk, kosgu, QStringLiteral("_SUM_"), amount, {QStringLiteral("_SUM_")});
        }
    });
    if (!whole || Broken)
        return;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}
