#pragma once
// The rebuild and check of a stock register (materials or goods), without a screen:
//   stage 0 merges redundant cards into the card they repeat (movements moved, begin balances
//           added, the duplicate deleted, the kept card's correcting records of equal date and
//           time folded into one) — one card's merge is one transaction;
//   stage 1 deletes movements that lost their card, their document or its operation, or that an
//           operation of the other register posted — each deletion one transaction;
//   stage 2 recomputes every card's balances from its movements, refreshes the attributes the
//           card copies from its book and its source of finance, and deletes empty cards when
//           asked — one card one transaction;
//   stage 3 (goods, when asked) marks the items in use for the open selection, never unmarking.

#include "service/processing/uProcessing.h"

#include <memory>

class TRegisterServices;

class TCheckSCardRegister : public TProcessing
{
    Q_OBJECT
public:
    explicit TCheckSCardRegister(QObject* owner = nullptr);
    ~TCheckSCardRegister() override;

    int RegisterType = 0;   // 0 materials, 1 goods
    bool DeleteEmptyCards = false;
    bool CheckRedundancy = false;
    bool CheckActivity = false;
    // The services asked for options, methods and books (the default ones unless replaced).
    TRegisterServices* Services = nullptr;

    QString RegisterKey() const;
    static QString RightKey(int registerType);
    static QStringList StageNames(bool withActivity);

    // Counters of the last run.
    int MergedCards = 0;
    int DeletedMovements = 0;
    int DeletedCards = 0;
    int RecomputedCards = 0;
    int MarkedItems = 0;

    bool Prepare() override;
    bool OpenStage0() override { return true; }
    bool RunStage0() override;
    bool RunStage1() override;
    bool RunStage2() override;
    bool RunStage3() override;

    // A hook called inside each unit before it is written (the unit's card or movement id); the
    // tests inject a failure or a kill there.
    using TUnitHook = std::function<void(int id)>;
    static TUnitHook SetUnitHook(TUnitHook hook);

private:
    std::unique_ptr<TRegisterServices> FOwnServices;
    bool MergeCard(int keptId, int duplicateId);
    static bool FoldCorrections(TDnDataSet& corrections);
    bool Step(int& counter);
};
