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
    for (int level = 1; level <= 5; ++level) {
        if (!On[size_t(level - 1)])
            continue;
        const int value = values[size_t(level - 1)], filter = Value[size_t(level - 1)];
        if (value == filter)
            continue;
        if (value == 0 || value == -1 || !FAccount)
            return false;
        const QPair<int, int> key(level, value);
        auto found = FInGroup.constFind(key);
        if (found == FInGroup.constEnd())
            found = FInGroup.insert(key, FAccount->IsSubcontoInGroup(level, value, filter));
        if (!*found)
            return false;
    }
    return true;
}
