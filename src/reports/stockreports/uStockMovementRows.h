#pragma once
// The rows of the stock movement statement without a screen. Each kept movement is added to its
// item row: in the four detailed modes every movement makes a row of its own (the row carries its
// document and date), in "Сводная" and "Анализ прибыли" the movements of one warehouse, person,
// item, account, budget code, batch, declaration and unit price (and, for the profit analysis,
// unit cost) are summed into one row. The item's immediate group gets a row summing its items, per
// day in "В разрезе дней" and per corresponding account and counterparty in the two analytic modes.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TStockBooks;

enum class TMovementDetail { ByItem, ByDay, Analytic, ByCorrespondent, Summary, Profit, None };

// "По номенклатуре", "В разрезе дней", "Аналитическая", "В разрезе корр. счетов", "Сводная",
// "Анализ прибыли".
const QStringList& MovementDetailTexts();
TMovementDetail MovementDetailOf(const QString& text);
// The report key whose template lays the mode out.
QString MovementReportKey(TMovementDetail detail);

struct TMovementOptions
{
    TMovementDetail Detail = TMovementDetail::ByItem;
    bool SamePrice = false;       // "Сводная": not split by the unit price
    bool SameCost = false;        // "Анализ прибыли": not split by the unit cost
    bool SameSalePrice = false;   // "Анализ прибыли": not split by the unit price
};

// A kept movement with the card it belongs to, as its row needs it.
struct TMovementFacts
{
    int Warehouse = 0, Person = 0, Item = 0, ItemGroup = 0, Account = 0, Kbk = 0;
    QString Batch;
    int Doc = 0;
    QDate DocDate;
    QString DocNum;
    int AccKs = 0, KagId = 0;
    QString Kag;
    QString Gtd, Country;
    double Price = 0, Cost = 0;        // unit price of the chosen type and unit cost
    double Quantity = 0, Sum = 0, SumSc = 0;
};

// A row of the statement's report table.
struct TMovementRow
{
    bool Group = false;
    int Warehouse = 0, Person = 0, Item = 0, Account = 0, Kbk = 0, Unit = 0;
    QString CodeWarehouse, CodePerson, Name, Number, FullNumber, GroupName, CodeAccount;
    QString Batch;
    int Doc = 0;
    QDate DocDate;
    QString DocNum;
    int AccKs = 0, KagId = 0;
    QString CodeAccKs, Kag;
    QString Gtd, Country;
    double Price = 0, Cost = 0;
    double Quantity = 0, Sum = 0, SumSc = 0;
};

class TStockMovementRows
{
public:
    TStockMovementRows(const TMovementOptions& options, const TStockBooks& books);
    void Add(const TMovementFacts& movement);
    // The average unit price and cost of each row with a quantity, where the rows were not split
    // by them; false when the walk was broken (progress(row number, count) false).
    bool AveragePass(const std::function<bool(int, int)>& progress);
    const std::vector<TMovementRow>& Rows() const { return FRows; }

private:
    TMovementOptions O;
    const TStockBooks& B;
    std::vector<TMovementRow> FRows;
    QHash<QString, int> FFound;   // the match key of a row that can be found again -> its index
    // The texts of the books, looked up once per id.
    struct TItemTexts
    {
        QString Name, Number, FullNumber;
        int Unit = 0;
    };
    QHash<int, TItemTexts> FItems;
    QHash<int, QString> FAccounts, FGroups, FWarehouses, FPersons;
    const TItemTexts& ItemTexts(int item);
    void SetItemTexts(TMovementRow& row, int item);
    QString Cached(QHash<int, QString>& cache, int id, const QString& kind);

    bool Analytic() const { return O.Detail == TMovementDetail::Analytic || O.Detail == TMovementDetail::ByCorrespondent; }
    bool Detailed() const { return O.Detail != TMovementDetail::Summary && O.Detail != TMovementDetail::Profit; }
    int ItemRow(const TMovementFacts& m);
    int GroupRow(const TMovementRow& item);
};
