#pragma once
// The average cost of materials or goods for one month, without a screen: every item whose
// valuation method is an average ("5", "6", "7") is computed in memory (TAverageCostCalc) and its
// cards, movements and disposal document rows are written back — only the values that differ —
// in one transaction, so that a failure or a kill leaves the item as it was.

#include "service/processing/uAverageCostCalc.h"
#include "service/processing/uProcessing.h"

#include <memory>

class TRegisterServices;

class TAverageCost : public TProcessing
{
    Q_OBJECT
public:
    explicit TAverageCost(QObject* owner = nullptr);
    ~TAverageCost() override;

    // ---- the choice ----
    int RegisterType = 0;      // 0 materials, 1 goods
    int LegalEntityId = 0;     // 0: every legal entity
    bool EndOfMonthCards = false;
    int Month = 1;             // 1..12
    int Year = 0;
    // The services asked for options and methods (the default ones unless replaced; not owned).
    TRegisterServices* Services = nullptr;

    // Lines given to the main window's message list during the last run.
    QStringList Messages;
    // Items whose writing failed (left as they were).
    QList<int> FailedItems;

    QString RegisterKey() const;
    QString DisposalRowsKey() const;
    QString ItemBookKey() const;
    // The write right key of the register type.
    static QString RightKey(int registerType);

    bool Prepare() override;
    bool Finish() override;
    bool OpenStage0() override;
    bool RunStage0() override;

    // A hook called before each table of an item is saved (its cards, movements and disposal rows;
    // the item's id); the tests inject a failure or a kill there by throwing, returning false or
    // ending the process.
    using TWriteHook = std::function<bool(int itemId)>;
    static TWriteHook SetWriteHook(TWriteHook hook);

private:
    std::unique_ptr<TRegisterServices> FOwnServices;
    TCostRules FRules;
    // Goods outside budget accounting: the extra sums "ПР" and "ВР" go along.
    bool FGoodsSums = false;
    QList<int> FItems;
    bool CalcItem(int itemId, bool& changed);
    void AddMessage(const QString& line);
};
