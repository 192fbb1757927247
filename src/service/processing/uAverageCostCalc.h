#pragma once
// The average cost of one item of stock for one month, computed in memory: the item's cards are
// grouped into baskets that share one average, the baskets are ordered so that the source of an
// internal transfer is computed before its receiver, each basket's unit cost is found (one
// weighted average of the month, or a moving average), the month's issues and the transfers
// inside a basket are re-priced at it, and one correcting record per card (the month's last day,
// "23:59:59") makes every card of a basket end the month at the basket's unit cost.
//
// The caller reads the rows, fills the cards and movements, runs Compute and writes back what
// differs; nothing here touches a database.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TCostCard
{
    int Id = 0;
    int ItemId = 0;
    int LegalEntity = 0, Warehouse = 0, Person = 0, Counterparty = 0, Contract = 0, Account = 0, Kbk = 0;
    QString Fin;
    QDate Expiry;
    // Begin balances (as of the register's start); Pr and Vr are the goods' extra sums ("ПР", "ВР").
    double BeginQty = 0, BeginSum = 0, BeginTaxSum = 0, BeginPr = 0, BeginVr = 0;
    // Results.
    int Basket = 0;
    double EndQty = 0, EndSum = 0, EndTaxSum = 0, EndUnit = 0, EndTaxUnit = 0, EndPr = 0, EndVr = 0;
    double AvgUnit = 0, AvgTaxUnit = 0;
};

struct TCostMovement
{
    int Id = 0;
    int CardId = 0;
    QDate Date;
    QString Time;
    bool Credit = false;      // an issue
    double DebQty = 0, CredQty = 0;
    double Sum = 0, Unit = 0, TaxSum = 0, TaxUnit = 0, SumAm = 0;
    double Pr = 0, Vr = 0;    // the goods' extra sums
    bool Transfer = false;    // a half of an internal transfer
    int IssueId = 0;          // on a receiving half: the issuing half's ID_
    int InBasket = 0, Basket = 0;
    bool Correction = false;
    bool InUse = false;       // put into use: no tax value
    bool AmFull = false;      // the depreciated sum follows the sum
    int DocId = 0, DocRowId = 0;
    bool New = false;         // a correcting record made by this computation
};

// What the computation asks of the configuration.
struct TCostRules
{
    // The valuation method "0".."7" of a legal entity and item.
    std::function<QString(int legalEntity, int item)> Method;
    // The warehouse averages by warehouse and person in charge (ISVNUSRED_ = "1").
    std::function<bool(int warehouse)> WarehouseAverages;
    // The counterparty and contract are part of the basket (the option and a simplified-tax entity).
    std::function<bool(int legalEntity)> KeepsCounterparty;
    // The moving average puts a date's receipts before its issues, whatever their times.
    std::function<bool(int legalEntity)> MovingWithoutTime;
    // "<code> <name>" of the item; empty when the item is missing from its book.
    std::function<QString(int item)> ItemName;
};

class TAverageCostCalc
{
public:
    TAverageCostCalc(const TCostRules& rules, const QDate& begin, const QDate& end, bool endOfMonthCards);

    std::vector<TCostCard> Cards;          // one item's cards
    std::vector<TCostMovement> Movements;  // all their movements (every date)
    // The goods' extra sums "ПР" and "ВР" are carried along (goods outside budget accounting).
    bool GoodsSums = false;
    // Messages for the main window's message list.
    QStringList Messages;
    // The baskets in the order they were computed, and those found on a cycle.
    std::vector<int> Order;
    std::vector<int> CycleBaskets;

    void Compute();

    // The methods computed here: "5", "6" and "7".
    static bool IsAverageMethod(const QString& method);
    static double Round2(double x);
    static double Round4(double x);
    static double Round6(double x);
    static constexpr const char* kCorrectionTime = "23:59:59";

private:
    const TCostRules& FRules;
    QDate FBegin, FEnd;
    bool FEndOfMonthCards;

    QString BasketKey(const TCostCard& card, const QString& method) const;
    void FormBaskets();
    void OrderBaskets();
    void CalcBasket(int basket);
    void RollBalances(const QDate& end, bool skipMonthCorrections);
    void RollCard(TCostCard& card, const QDate& end, bool skipMonthCorrections);
    void SetEndUnits();
    TCostCard* CardById(int id);
    TCostMovement* MovementById(int id);
    TCostMovement* ReceivingHalf(int issueId);
    bool InMonth(const TCostMovement& m) const { return m.Date >= FBegin && m.Date <= FEnd; }
    void TakeFromPairedIssue(TCostMovement& receipt);
    bool PassToPairedReceipt(TCostMovement& issue);
    static void Price(TCostMovement& m, double sum, double taxSum);
    // A transfer's receiving half takes the issuing half's values.
    void TakeValues(TCostMovement& receipt, const TCostMovement& issue) const;
    double AlignCard(TCostCard& card, double& restSum, double& restTaxSum, int lastCardId);
    void WriteCorrection(const TCostCard& card, double sum, double taxSum);
    int FNextNewId = -1;
};
