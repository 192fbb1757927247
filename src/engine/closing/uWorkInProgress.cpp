/*
 * Turns the closing balances of one account, with the accounts under it, into rows of an open
 * document. The journal record supplies the source of finance, legal entity, currency, date and
 * time for a totals calculation; its rows are netted into a sorted map, and a group that does not
 * round to zero becomes one document row. Rows are first posted to the document's own row set and
 * then applied in a single write unit, so the early checks can return without having touched the
 * document.
 */
#include "engine/closing/uWorkInProgress.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uWriteUnit.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uCostTables.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <array>
#include <map>
#include <tuple>

TWorkInProgressFill::TWorkInProgressFill(TDocument* document) : FDocument(document) {}

// The checks run from cheap to costly, and RowsWritten is reset just before the rows are built, so
// an earlier refusal leaves its previous value.
bool TWorkInProgressFill::FillFromBalances(int accountId, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!FDocument || !FDocument->Rows || !FDocument->JournalRecord)
        return fail(QStringLiteral("Документ незавершенного производства не открыт."));
    if (accountId == 0)
        return fail(QStringLiteral("Не указан счет незавершенного производства."));
    const bool budget = AppConsole() && AppConsole()->BudgetModeOn;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.ClearParams();
    totals.Quiet = true;
    if (totals.SetAccountById(accountId) == 0)
        return fail(QStringLiteral("Счет незавершенного производства не найден в плане счетов."));
    totals.SetIFinFilter(DataLayer::ValueText(FDocument->JournalValue(QStringLiteral("_IFIN_"))).trimmed());
    totals.LegalEntityId = RefIdOf(FDocument->JournalValue(QStringLiteral("_IDURL_")));
    // The type set here is used twice: by the calculation and by the row loop, which skips rows of
    // another type.
    if (!FDocument->IsDocDefaultCurrency()) {
        totals.TotalsType = QStringLiteral("В");
        totals.CurrencyId = RefIdOf(FDocument->JournalValue(QStringLiteral("_IDCUR_")));
    }
    totals.PeriodEnd = FDocument->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // Must come before the next step, which takes the year from this date: 15.03.2024 gives a
    // period starting 01.01.2024.
    if (!totals.PeriodEnd.isValid())
        return fail(QStringLiteral("В документе не указана дата."));
    totals.PeriodStart = QDate(totals.PeriodEnd.year(), 1, 1);
    totals.EndTime = DataLayer::ValueText(FDocument->JournalValue(QStringLiteral("_DOCTIME_"))).trimmed();
    totals.CalculateTotals(false, false);
    // The outcome is judged by whether the result set is open.
    if (!totals.MainDataSet || !totals.MainDataSet->ctClientDataSet1->Active())
        return fail(QStringLiteral("Не удалось рассчитать остатки счета незавершенного производства."));
    cds::ClientDataSet* c = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(c))
        return fail(QStringLiteral("В бухгалтерских итогах нет нужных колонок."));
    TTotalsChart& chart = totals.Chart();
    // Rolled up by account, analytics (the second summed over in budget mode) and the other kept
    // dimensions.
    using TKey = std::tuple<int, std::array<int, 5>, int, int, QString, int, QString>;
    // The map sorts its keys, so row numbers follow account id and then analytics, whatever order
    // the totals arrive in.
    std::map<TKey, TMoney> balances;
    for (c->First(); !c->Eof(); c->Next()) {
        const int acc = TotalsFields::Int(f.IdAcc);
        if (!chart.IsUnder(acc, accountId) || TotalsFields::Text(f.Type) != totals.TotalsType)
            continue;
        std::array<int, 5> a{};
        for (int n = 0; n < 5; ++n)
            a[size_t(n)] = TotalsFields::Int(f.IdAnl[size_t(n)]);
        // Clearing the second analytic before the key is built merges balances that differ only
        // there: 100 and 50 become one group of 150.
        if (budget)
            a[1] = 0;
        const TKey key{acc, a, TotalsFields::Int(f.IdUrl), TotalsFields::Int(f.IdUa), TotalsFields::Text(f.VidUch),
                       TotalsFields::Int(f.IdCur), TotalsFields::Text(f.Type)};
        // Debit minus credit, so a net credit balance is negative and is written with that sign.
        // Rounding waits until the group is complete.
        balances[key] += TotalsFields::Money(f.RSaldoEDt) - TotalsFields::Money(f.RSaldoECt);
    }
    TDnDataSet* rows = FDocument->Rows;
    const int journalId = RefIdOf(FDocument->JournalValue(QStringLiteral("_ID_")));
    const int count = int(balances.size());
    int number = 0;
    RowsWritten = 0;
    for (const auto& [key, sum] : balances) {
        CostTables::ShowProgress(Progress, QStringLiteral("Выполнено - "), ++number, count);
        const double x = RoundByFactor(100, MoneyToDouble(sum));
        // Tested after rounding, so debits and credits that cancel out give no row and RowsWritten
        // can be less than the number of groups.
        if (x == 0)
            continue;
        const int npp = FDocument->NextRowNpp();
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(journalId));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        rows->SetFieldValue(QStringLiteral("_SUMFULL_"), cds::Value(x));
        const int acc = std::get<0>(key);
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(acc));
        for (int n = 0; n < 5; ++n)
            rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n + 1), cds::Value(std::get<1>(key)[size_t(n)]));
        if (budget)
            if (TAppConsole* console = AppConsole()) {
                int slot = 0, kosgu = 0;
                console->DefaultKOSGUForAccount(acc, true, slot, kosgu);
                // The slot counts from 1, like the field names, so slot 2 replaces the zero that
                // the grouping left in the second analytic.
                if (slot != 0 && kosgu != 0)
                    rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(slot), cds::Value(kosgu));
            }
        rows->Post();
        ++RowsWritten;
    }
    if (Progress)
        Progress(QString());
    // Every row in one transaction: a failure leaves none of them.
    TWriteUnit unit;
    // ApplyUpdates() is not tried when the unit failed to start. The result of Finish() decides,
    // so a failure while ending the transaction counts too.
    const bool ok = unit.Finish(!unit.Failed() && rows->ApplyUpdates());
    if (!ok) {
        // Drops the pending rows, so that a later save of the document does not pick them up.
        rows->CancelUpdates();
        RowsWritten = 0;
        return fail(QStringLiteral("Строки документа не записаны."));
    }
    return true;
}
