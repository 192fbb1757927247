#pragma once
// The rebuild and check of a stock register (materials, goods or fixed assets), without a screen:
//   stage 0 merges redundant cards into the card they repeat (movements moved, begin balances
//           added, the duplicate deleted, the kept card's correcting records of equal date and
//           time folded into one) — one card's merge is one transaction;
//   stage 1 deletes movements that lost their card, their document or its operation, or that an
//           operation of the other register posted — each deletion one transaction;
//   stage 2 recomputes every card's balances from its movements, refreshes the attributes the
//           card copies from its book and its source of finance, and deletes empty cards when
//           asked — one card one transaction;
//   stage 3 (goods, when asked) marks the items in use for the open selection, never unmarking.
// Fixed assets skip stage 0; stage 1 deletes the period's movements that lost their card; stage 2
// restores every card to its state at the end date, refreshes what it copies from the asset's
// book, sets the residual values and the month's depreciation on the first day of a month and
// records that state at "00:00:01" — a card and its state record written in one transaction.

#include "service/processing/uProcessing.h"

#include <memory>
#include <vector>

class TRegisterServices;

class TCheckSCardRegister : public TProcessing
{
    Q_OBJECT
public:
    explicit TCheckSCardRegister(QObject* owner = nullptr);
    ~TCheckSCardRegister() override;

    int RegisterType = 0;   // 0 materials, 1 goods, 2 fixed assets
    bool DeleteEmptyCards = false;
    bool CheckRedundancy = false;
    bool CheckActivity = false;
    // Fixed assets: residual values and the month's depreciation at the end date (a month's first
    // day), and the account, budget code and source of finance refreshed from the asset's book.
    bool ZeroMonthDepreciation = false;
    bool CheckAccountKbk = false;
    // The services asked for options, methods and books (the default ones unless replaced).
    TRegisterServices* Services = nullptr;

    QString RegisterKey() const;
    static QString RightKey(int registerType);
    static QStringList StageNames(bool withActivity);
    // The date of the latest fixed-asset movement (null when there is none); false when the
    // register could not be asked.
    static bool LatestAssetMovementDate(QDate& date);

    // Counters of the last run.
    int MergedCards = 0;
    int DeletedMovements = 0;
    int DeletedCards = 0;
    int RecomputedCards = 0;
    int MarkedItems = 0;
    int RestoredCards = 0;   // fixed-asset cards whose state or attributes changed

    bool Prepare() override;
    bool OpenStage0() override { return true; }
    bool RunStage0() override;
    bool RunStage1() override;
    bool RunStage2() override;
    bool RunStage3() override;

    // A hook called inside each unit before each of its tables is written (the unit's card or
    // movement id); the tests inject a failure or a kill there.
    using TUnitHook = std::function<void(int id)>;
    static TUnitHook SetUnitHook(TUnitHook hook);

private:
    class TCardBatches;
    std::unique_ptr<TRegisterServices> FOwnServices;
    bool MergeCard(int keptId, int duplicateId);
    static bool FoldCorrections(TDnDataSet& corrections);
    bool Step(int& counter);
    bool DeleteLostMovements(const std::vector<int>& ids, const QString& movementsKey);
    bool RunAssetStage1();
    bool RunAssetStage2();
    // Walks the cards of stage 2 one by one (the set indexed by id): each is made current and handed
    // to `card`, whose false ends the walk as failed; a break writes the batch and stops.
    bool WalkCards(TDnDataSet* cards, TCardBatches& batches, const std::function<bool(int id)>& card);
    // The end of one card of stage 2: deleted (when asked), counted as changed, or left alone; a
    // changed or deleted card joins the batch. False when it could not be deleted or its batch
    // could not be written.
    bool CloseCard(TCardBatches& batches, TDnDataSet* cards, int id, bool remove, bool changed, int& changedCounter);
};
