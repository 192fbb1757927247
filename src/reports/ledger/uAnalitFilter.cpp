/*
 * Narrows a ledger card to chosen analytic values. Load switches a level on when its flag, its
 * value and the account's book for it are all present, and both pass tests check a side's values
 * against the levels switched on. The account is held by pointer and must outlive the filter.
 */
#include "reports/ledger/uAnalitFilter.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

void TAnalitFilter::Load(TDnDataSet& record, const char* flagPrefix, TAccount& account)
{
    FAccount = &account;
    FInGroup.clear();
    for (int level = 1; level <= 5; ++level) {
        Value[size_t(level - 1)] = RefIdOf(record.GetFieldValue(ParamLevelKey("IDANL", level)));
        On[size_t(level - 1)] = ParamFlag(&record, ParamLevelKey(flagPrefix, level)) && Value[size_t(level - 1)] != 0
                                && account.GetSubcontoKind(level) != 0;
    }
}

bool TAnalitFilter::Passes(const std::array<int, 5>& values)
{
    std::array<int, 5> kinds{};
    for (int level = 1; level <= 5; ++level)
        kinds[size_t(level - 1)] = FAccount ? FAccount->GetSubcontoKind(level) : 0;
    return PassesByKinds(kinds, values);
}

bool TAnalitFilter::PassesByKinds(const std::array<int, 5>& kinds, const std::array<int, 5>& values)
{
    for (int level = 1; level <= 5; ++level) {
        if (!On[size_t(level - 1)])
            continue;
        const int kind = FAccount ? FAccount->GetSubcontoKind(level) : 0;
        int position = 0;
        // The first slot with the same book is taken: side books 7 and 9 against a filtered book 9
        // give position 2, so values[1] is compared.
        for (int j = 1; j <= 5 && position == 0; ++j)
            if (kinds[size_t(j - 1)] == kind)
                position = j;
        if (position == 0)
            return false;
        const int value = values[size_t(position - 1)], filter = Value[size_t(level - 1)];
        if (value == filter)
            continue;
        if (value == 0 || value == -1 || !FAccount)
            return false;
        // The key leaves out the filter value, so an answer holds while Value stays as loaded;
        // Load clears them.
        const QPair<int, int> key(level, value);
        auto found = FInGroup.constFind(key);
        if (found == FInGroup.constEnd())
            found = FInGroup.insert(key, FAccount->IsSubcontoInGroup(level, value, filter));
        if (!*found)
            return false;
    }
    return true;
}
