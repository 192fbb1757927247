/*
 * Finds account codes and analytic texts through one borrowed account object and remembers the
 * answers. Start must come first: it supplies that object and the chart, both of which must
 * outlive the lookups, and empties the caches.
 */
#include "reports/ledger/uEntrySideTexts.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"

void TEntrySideTexts::Start(TAccount& side, TTotalsChart& chart)
{
    FSide = &side;
    FChart = &chart;
    FPrepared = 0;
    FCodes.clear();
    FTexts.clear();
}

QString TEntrySideTexts::AccountCode(int accountId)
{
    auto code = FCodes.constFind(accountId);
    if (code == FCodes.constEnd()) {
        FSide->SetAccountId(accountId);
        // The object may now stand on another account, so the next text lookup prepares its
        // references again.
        FPrepared = 0;
        code = FCodes.insert(accountId, FSide->Code.trimmed());
    }
    return *code;
}

QString TEntrySideTexts::AnalitText(int accountId, int level, int value)
{
    const TTotalsChartAccount* account = FChart ? FChart->Find(accountId) : nullptr;
    const int kind = account ? account->Kinds[size_t(level - 1)] : 0;
    if (value == 0 || kind == 0)
        return QString();
    // Keyed by book, so a text found for one account also serves another that keeps the book at a
    // different level.
    const QPair<int, int> key(kind, value);
    auto text = FTexts.constFind(key);
    if (text == FTexts.constEnd()) {
        if (FPrepared != accountId) {
            FSide->CreateSubcontoReferences(accountId);
            FPrepared = accountId;
        }
        QString shown;
        FSide->GetSubcontoText(-1, level, value, false, false, false, false, 0, shown);
        // A value deleted from its book since the entry was made.
        if (shown.trimmed().isEmpty())
            shown = value == -1 ? QStringLiteral("НЕ ОПРЕДЕЛЕНО") : QStringLiteral("не заполнено");
        text = FTexts.insert(key, shown.trimmed());
    }
    return *text;
}
