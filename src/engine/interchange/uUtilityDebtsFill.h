#pragma once
// The utilities debt document ("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", form code "2207"): its row formulas (the
// month's roubles, natural units and tariff; presented and paid since 1 January; the current
// debt), the fill of the month's presented and paid sums from the latest posted debts document of
// the month (КОСГУ 223; heat "001", electricity "002", water and sewage "003"), the transfer of
// the opening figures from the latest earlier utilities debt document ("Сальдо") and the
// document's sum. Rows are changed in memory; the caller writes.

#include <QString>

class TDnDataSet;
class TDocument;

namespace Interchange {

// The current row (in edit) after its column changed: the formulas, chained through the columns
// they change. Amounts of a month from quantity × tariff are rounded to kopecks.
void RecalcUtilityRow(TDnDataSet* rows, const QString& changedColumn);
// SUMZPAST_ + SUMZCUR_ of the current row, rounded to kopecks.
double UtilityTotalDebt(TDnDataSet* rows);
// _DOCSUM_ := the sum of the rows' SUMZCUR_ (the journal record posted).
double RecalcUtilityDocSum(TDocument* document);

struct TUtilityFillResult
{
    int Source = 0;         // the debts document read, 0 when none
    int RowsAdded = 0, RowsChanged = 0;
    bool StoppedAtRowWithoutSupplier = false;
};
// "Заполнить": from the latest posted debts document of the month, then "Сальдо", then the sum.
TUtilityFillResult FillUtilityDebtsFromDebts(TDocument* document);
// "Сальдо": the opening figures from the latest earlier utilities debt document (January: of the
// previous year); every row's totals renewed. The source's id, 0 when none.
int TransferUtilityBalances(TDocument* document);

}  // namespace Interchange
