#pragma once
// The texts of the entry sides a ledger card shows, each looked up once per run: the code of an
// account and the text of an analytic value of a level of an account (by the level's book), a value
// deleted from its book since the entry was made shown as such.

#include <QHash>
#include <QPair>
#include <QString>

class TAccount;
class TTotalsChart;

class TEntrySideTexts
{
public:
    // `side` is the account object the texts are looked up with (the caller's, not the run's account).
    void Start(TAccount& side, TTotalsChart& chart);
    QString AccountCode(int accountId);
    // Empty for no value or a level the account does not keep.
    QString AnalitText(int accountId, int level, int value);

private:
    TAccount* FSide = nullptr;
    TTotalsChart* FChart = nullptr;
    int FPrepared = 0;
    QHash<int, QString> FCodes;
    QHash<QPair<int, int>, QString> FTexts;
};
