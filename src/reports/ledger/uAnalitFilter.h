#pragma once
// The analytic filter of a ledger card: per level, whether the record's value filters the run (its
// flag ticked, a value chosen and the account keeping the level) and the value; a side's analytic
// values pass when each filtered level holds the value or one inside the value's group (the group
// test asked once per level and value).

#include <QHash>
#include <QPair>
#include <QString>

#include <array>

class TAccount;
class TDnDataSet;

class TAnalitFilter
{
public:
    // The filter of a run from the parameter record: the flag of level n is `flagPrefix` n "_"
    // ("ISFILTER" gives "_ISFILTER1_"), its value IDANL<n>_; `account` is the run's account.
    void Load(TDnDataSet& record, const char* flagPrefix, TAccount& account);
    bool Passes(const std::array<int, 5>& values);
    // The values of a side whose account keeps the run account's books at other levels (`kinds`: the
    // side account's book per level): each filtered level is looked for by its book; a side without
    // that book does not pass.
    bool PassesByKinds(const std::array<int, 5>& kinds, const std::array<int, 5>& values);

    std::array<bool, 5> On{};
    std::array<int, 5> Value{};

private:
    TAccount* FAccount = nullptr;
    QHash<QPair<int, int>, bool> FInGroup;
};
