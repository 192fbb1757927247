/*
 * Finds the place by binary search, so the list passed must already be ascending.
 */
#include "reports/ledger/uAccountCodeList.h"

#include <algorithm>

void AddAccountCode(QStringList& list, const QString& code)
{
    const auto at = std::lower_bound(list.begin(), list.end(), code);
    if (at == list.end() || *at != code)
        list.insert(at, code);
}
