#pragma once
// "Заполнить" of a work-in-progress document ("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО"): one row per
// sub-account, analytics and kept dimension of the production account that has a closing balance
// at the document's date and time, the balance in `SUMFULL_`; the user then enters in `SUM_` the
// part that stays in production. The rows are written in one transaction.

#include <QString>
#include <functional>

class TDocument;

class TWorkInProgressFill
{
public:
    explicit TWorkInProgressFill(TDocument* document);

    // The status line's progress ("Выполнено - N%"), when set.
    std::function<void(const QString&)> Progress;
    int RowsWritten = 0;

    // Appends the rows of the account's balances and writes them; false with the reason in
    // `error` (no account, the totals or the writing failed: nothing is then written).
    bool FillFromBalances(int accountId, QString* error);

private:
    TDocument* FDocument = nullptr;
};
