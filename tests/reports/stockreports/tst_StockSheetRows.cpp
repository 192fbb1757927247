// The rows of the stock sheets worked out without a screen, over the materials fixture's books:
// budget codes kept apart with "Развернуть" add every item row into the total row of its code
// (group total rows do not), the group rows keep their code; the summary by warehouse and person
// merges every item of a place; the quantity and sum filters of the balance and of the turnover
// sheet ("= 0" keeps a row with any of its four values 0); a book's missing item leaves the texts
// empty and the row counted.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uStockSheetRows.h"

using namespace tStockForms;

namespace {

class StockSheetRows : public TStockFormSuite<false>
{
protected:
    int Item(const char* code) { return IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QString::fromUtf8(code)); }
    TStockCard Card(const char* item, int kbk, int store, int person, double eq, double es, double bq = 0, double bs = 0)
    {
        TStockCard c;
        c.Id = ++FCard;
        c.Item = Item(item);
        c.Account = 1;
        c.Kbk = kbk;
        c.Warehouse = store;
        c.Person = person;
        c.BCol = bq;
        c.BSum = bs;
        c.ECol = eq;
        c.ESum = es;
        c.EUnit = eq != 0 ? es / eq : 0;
        return c;
    }
    // The rows left: item number (or "КБК"), budget code id, kind, end quantity and cost.
    static QStringList Rows(const TStockSheetRows& rows)
    {
        std::vector<TStockRow> out;
        rows.Result(out, {});
        QStringList lines;
        for (const TStockRow& r : out)
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(r.Item == -1 ? QStringLiteral("КБК") : r.ItemNumber)
                         .arg(r.Kbk)
                         .arg(r.Kind)
                         .arg(r.Warehouse)
                         .arg(StockValue(r.ECol), 0, 'f', 3)
                         .arg(StockValue(r.ESum), 0, 'f', 2);
        lines.sort();
        return lines;
    }
    int FCard = 0;
};

TEST_F(StockSheetRows, BudgetCodeTotalsTakeTheItemRowsNotTheGroupRows)
{
    TStockBooks books(false);
    TStockSheetOptions o;
    o.BalanceMode = true;
    o.KeepKbk = true;
    o.KbkTotals = true;
    TStockSheetRows rows(o, books);
    rows.AddCardRow(Card("К-1", 11, 0, 0, 7, 700));
    rows.AddCardRow(Card("К-2", 11, 0, 0, 4, 1000));
    rows.AddCardRow(Card("Г-1", 12, 0, 0, 60, 120));
    rows.AddCardRow(Card("В-1", 12, 0, 0, 5, 150));
    ASSERT_TRUE(rows.RunTablePass({}));
    EXPECT_EQ(Rows(rows), Sorted({"Группа М1|11|2|0|11.000|1700.00", "Группа М2|12|2|0|60.000|120.00", "Группа М|11|2|0|11.000|1700.00",
                                       "Группа М|12|2|0|60.000|120.00", "В-1|12|0|0|5.000|150.00", "Г-1|12|0|0|60.000|120.00",
                                       "К-1|11|0|0|7.000|700.00", "К-2|11|0|0|4.000|1000.00", "КБК|11|1|0|11.000|1700.00",
                                       "КБК|12|1|0|65.000|270.00"}));
}

TEST_F(StockSheetRows, TheSummaryMergesThePlacesItems)
{
    TStockBooks books(false);
    TStockSheetOptions o;
    o.Detail = TStockDetail::Summary;
    o.KeepPerson = true;
    TStockSheetRows rows(o, books);
    rows.AddCardRow(Card("К-1", 0, 1, 10, 7, 700, 7, 700));
    rows.AddCardRow(Card("Г-1", 0, 1, 10, 60, 120, 100, 200));
    rows.AddCardRow(Card("К-1", 0, 2, 20, 5, 600, 5, 600));
    rows.AddCardRow(Card("К-2", 0, 1, 11, 4, 1000));
    ASSERT_TRUE(rows.RunTablePass({}));
    EXPECT_EQ(Rows(rows), (QStringList{"|0|0|1|4.000|1000.00", "|0|0|1|67.000|820.00", "|0|0|2|5.000|600.00"}));
}

TEST_F(StockSheetRows, FiltersOfTheBalanceAndOfTheTurnoverSheet)
{
    TStockBooks books(false);
    const struct
    {
        bool Balance;
        const char* Quantity;
        const char* Sum;
        QStringList Rows;
    } cases[] = {
        {true, "= 0", "нет", {"В-1|0|0|0|0.000|0.00"}},
        {true, "<> 0", "нет", {"К-1|0|0|0|5.000|500.00"}},
        {true, "нет", "> 0", {"К-1|0|0|0|5.000|500.00"}},
        {true, "нет", "< 0", {}},
        // The turnover sheet: no turnover, so "= 0" keeps both; "<> 0" drops the row of zeros only.
        {false, "= 0", "нет", {"В-1|0|0|0|0.000|0.00", "К-1|0|0|0|5.000|500.00"}},
        {false, "<> 0", "<> 0", {"К-1|0|0|0|5.000|500.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Quantity) + " " + c.Sum);
        TStockSheetOptions o;
        o.BalanceMode = c.Balance;
        o.QuantityFilter = QString::fromUtf8(c.Quantity);
        o.SumFilter = QString::fromUtf8(c.Sum);
        TStockSheetRows rows(o, books);
        rows.AddCardRow(Card("К-1", 0, 0, 0, 5, 500, 5, 500));
        rows.AddCardRow(Card("В-1", 0, 0, 0, 0, 0));
        ASSERT_TRUE(rows.RunTablePass({}));
        // The group rows of К-1 go with it.
        QStringList left;
        for (const QString& r : Rows(rows))
            if (!r.startsWith(QStringLiteral("Группа")))
                left << r;
        EXPECT_EQ(left, c.Rows);
    }
}

TEST_F(StockSheetRows, AnItemTheBookLacksIsCountedWithEmptyTexts)
{
    TStockBooks books(false);
    TStockSheetOptions o;
    o.BalanceMode = true;
    TStockSheetRows rows(o, books);
    TStockCard c = Card("К-1", 0, 0, 0, 2, 20);
    c.Item = 987654;
    c.Warehouse = 987654;
    rows.AddCardRow(c);
    ASSERT_TRUE(rows.RunTablePass({}));
    ASSERT_EQ(rows.Rows().size(), 1u);
    const TStockRow& r = rows.Rows().front();
    EXPECT_EQ(r.ItemNumber, QString());
    EXPECT_EQ(r.ItemName, QString());
    EXPECT_EQ(r.CodeWarehouse, QString());
    EXPECT_EQ(r.FullNumber, QString());
    EXPECT_EQ(StockValue(r.ESum), 20.0);
}

}  // namespace
