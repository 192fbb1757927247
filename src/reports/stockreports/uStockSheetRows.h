#pragma once
// The rows of the stock balance and turnover sheets, worked out in memory before they are written
// into the report table: a register card's balances added to the row of its key (warehouse,
// person, item, account, budget code, unit cost, receipt date, batch, document, corresponding
// account), its movements of the period to the row's turnovers and to its detail lines by
// corresponding account or by document, then one pass in the order the rows were made that fills
// the unit cost of the quantity sheet, applies the quantity and sum filters and adds every row
// kept into the total row of its item's group and of its budget code, the totals made in the pass
// being visited later in it themselves. Amounts are added up in ten-thousandths.

#include "reports/stockreports/uStockBooks.h"

#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

// The layouts of the turnover sheet ("Детализация"); the balance sheet is laid out as the first.
enum class TStockDetail { Expanded, Quantity, Documents, Accounts, Summary };

// The "Детализация" texts in the order of the combo.
const QStringList& StockDetailTexts();
// The layout of a text; Expanded for an unknown one.
TStockDetail StockDetailOf(const QString& text);
// The report key the layout's sheet is built with.
QString StockDetailReportKey(bool balanceMode, TStockDetail detail);

// The texts of the quantity and sum filters in the order of their combos.
const QStringList& StockFilterTexts();

struct TStockSheetOptions
{
    bool BalanceMode = false;
    TStockDetail Detail = TStockDetail::Expanded;
    bool KeepWarehouse = false;   // a warehouse chosen, or the summary
    bool KeepPerson = false;      // a person chosen, or the summary by person
    bool KeepKbk = false;         // budget mode with a budget code chosen or "Развернуть"
    bool KbkTotals = false;       // budget mode with "Развернуть"
    bool ByDate = false, ByNum = false, OnlyGroups = false, ByCard = false;
    QString QuantityFilter, SumFilter;   // "нет", "= 0", "<> 0", "> 0", "< 0"
};

// A card of the register with its balances worked out.
struct TStockCard
{
    int Id = 0, Account = 0, Item = 0, Group = 0, Kbk = 0, Warehouse = 0, Person = 0;
    QDate PostDate;
    QString PostNum;
    double BCol = 0, BSum = 0, ECol = 0, ESum = 0, EUnit = 0;
};

// A movement of a card.
struct TStockMovement
{
    int Doc = 0;
    bool InBt = false;
    QDate Date;
    bool Credit = false;
    double Sum = 0, DebCol = 0, CredCol = 0;
    int AccKs = 0;
    QString DocNum;
};

struct TStockRow
{
    int Npp = 0;
    int Warehouse = 0, Person = 0, Item = 0, Account = 0, Kbk = 0;
    double UnitCost = 0;
    QDate PostDate;
    QString PostNum;
    int Doc = 0, AccKs = 0;
    QString CodeWarehouse, CodePerson, CodeAccount, CodeKbk, ItemName, ItemNumber, FullNumber, GroupName;
    int Unit = 0, Card = 0;
    // Amounts in ten-thousandths: begin, debit, credit and end quantity and cost.
    qint64 BCol = 0, BSum = 0, DCol = 0, DSum = 0, CCol = 0, CSum = 0, ECol = 0, ESum = 0;
    int Kind = 0;     // 0 item row, 1 budget code total, 2 group total
    int Detail = 0;   // 0 main row, 1 corresponding-account line, 2 document line
    QString CodeAccKs, DocNum;
    QDate DocDate;
    bool Deleted = false;
};

class TStockSheetRows
{
public:
    TStockSheetRows(const TStockSheetOptions& options, const TStockBooks& books);

    // Adds the card's balances to the row of its key (a row of its own with "В разрезе складских
    // карточек"); the index of the row.
    int AddCardRow(const TStockCard& card);
    // Adds the card's movements of the period that carry a document or a balance entry to the row
    // and, in the layouts by corresponding account or by document, to the row's detail lines.
    void AddCardTurnovers(int row, const std::vector<TStockMovement>& movements, const QDate& begin, const QDate& end);
    // The pass over the rows in the order they were made; false when progress answered false
    // (the step number from 1 and the current number of rows).
    bool RunTablePass(const std::function<bool(int, int)>& progress);
    // The rows left, each main row followed by its detail lines; false when progress answered false.
    bool Result(std::vector<TStockRow>& out, const std::function<bool(int, int)>& progress) const;

    bool PassesQuantityFilter(const TStockRow& row) const;
    bool PassesSumFilter(const TStockRow& row) const;
    // Adds the row into the total row of its item's group and of its budget code; whether the row's
    // item has a parent group.
    bool AddToGroupRows(int row);

    const std::vector<TStockRow>& Rows() const { return FRows; }

private:
    using TKey = std::tuple<int, int, int, int, int, qint64, qint64, QString, int, int>;
    TStockSheetOptions O;
    const TStockBooks& B;
    std::vector<TStockRow> FRows;
    std::vector<TStockRow> FDetails;
    std::map<TKey, int> FIndex;
    std::map<std::tuple<int, int, int>, int> FDetailIndex;   // (main row, kind, account or document)

    static TKey KeyOf(const TStockRow& r);
    int InsertRow(TStockRow row);
    bool Passes(const QString& filter, qint64 b, qint64 d, qint64 c, qint64 e) const;
};

// A value in ten-thousandths and back.
inline qint64 StockFx(double v) { return qRound64(v * 10000.0); }
inline double StockValue(qint64 v) { return double(v) / 10000.0; }
