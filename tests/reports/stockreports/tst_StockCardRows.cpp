// The stock card's rows without a screen. Materials and goods: the movements of the period with a
// document or counted without one, both ends of the period included, each with the journal of its
// account pair. Fixed assets, from the card's history: a move in the period ends the old place with
// what it held and a zero closing and opens the new one at zero; a change of value is a movement of
// the difference; a disposal ends the card; off balance only the "7" and "5" records count; records
// before the period set the opening, after it they are not read.

#include "reports/stockreports/uStockCardRows.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QDate kBegin(2025, 1, 1), kEnd(2025, 3, 31);

// type|place|person|date|debit col|debit sum|credit col|credit sum|col|sum
QString Line(const TStockCardRow& r)
{
    return QStringList{QString::number(r.Type),
                       QString::number(r.Place),
                       QString::number(r.PlacePerson),
                       r.DocDate.isValid() ? r.DocDate.toString(QStringLiteral("dd.MM")) : QString(),
                       QString::number(r.DebCol),
                       QString::number(r.DebSum),
                       QString::number(r.CredCol),
                       QString::number(r.CredSum),
                       QString::number(r.Quantity),
                       QString::number(r.Cost)}
        .join(QLatin1Char('|'));
}

TAssetHistoryRecord Rec(const QDate& date, int place, int person, double value, const char* state = "1", double quantity = 1)
{
    static int id = 0;
    TAssetHistoryRecord h;
    h.Date = date;
    h.Id = ++id;
    h.Department = place;
    h.Person = person;
    h.BookValue = value;
    h.Quantity = quantity;
    h.UnitValue = quantity != 0 ? value / quantity : 0;
    h.State = QString::fromLatin1(state);
    h.DocNum = QStringLiteral("Д-%1").arg(h.Id);
    return h;
}

QStringList Asset(const std::vector<TAssetHistoryRecord>& history, bool offBalance = false)
{
    TStockCardHead card;
    card.Card = 5;
    card.Name = QStringLiteral("Станок");
    std::vector<TStockCardRow> rows;
    AddAssetCardRows(card, 77, offBalance, history, kBegin, kEnd, rows);
    QStringList lines;
    for (const TStockCardRow& r : rows) {
        EXPECT_EQ(r.Card, 5);
        EXPECT_EQ(r.Account, r.Type == TStockCardRow::Opening ? 77 : 0);
        lines << Line(r);
    }
    return lines;
}

}  // namespace

TEST(StockCardRows, AMaterialsCardKeepsTheMovementsOfThePeriodWithTheirJournals)
{
    TStockCardHead card;
    card.Card = 9;
    card.Account = 10;
    card.BCol = 2;
    card.BSum = 20;
    card.ECol = 5;
    card.ESum = 50;
    auto move = [](const QDate& d, int doc, bool inBt, bool credit, double col, double sum) {
        TStockCardMovement m;
        m.Date = d;
        m.Doc = doc;
        m.InBt = inBt;
        m.Credit = credit;
        (credit ? m.CredCol : m.DebCol) = col;
        m.Sum = sum;
        m.AccKs = credit ? 20 : 60;
        return m;
    };
    const std::vector<TStockCardMovement> movements = {
        move(QDate(2024, 12, 31), 1, false, false, 9, 90),  // before the period
        move(kBegin, 2, false, false, 4, 40),               // on its first day
        move(QDate(2025, 2, 1), 0, false, true, 1, 10),     // no document, not counted without one
        move(QDate(2025, 2, 2), 0, true, true, 1, 10),      // no document, counted without one
        move(kEnd, 3, false, true, 2, 20),                  // on its last day
        move(QDate(2025, 4, 1), 4, false, false, 7, 70),    // after it
    };
    std::vector<std::pair<int, int>> pairs;
    std::vector<TStockCardRow> rows;
    AddStockCardRows(card, movements, kBegin, kEnd, [&pairs](int debit, int credit) {
        pairs.push_back({debit, credit});
        return QStringLiteral("%1-%2").arg(debit).arg(credit);
    }, rows);
    QStringList lines;
    for (const TStockCardRow& r : rows)
        lines << Line(r) + QLatin1Char('|') + r.JournalCode;
    EXPECT_EQ(lines, (QStringList{"0|0|0||0|0|0|0|2|20|", "2|0|0||0|0|0|0|5|50|", "1|0|0|01.01|4|40|0|0|0|0|10-60",
                                  "1|0|0|02.02|0|0|1|10|0|0|20-10", "1|0|0|31.03|0|0|2|20|0|0|20-10"}));
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{10, 60}, {20, 10}, {20, 10}}));
}

TEST(StockCardRows, AFixedAssetsRowsFromItsHistory)
{
    const struct
    {
        const char* Name;
        std::vector<TAssetHistoryRecord> History;
        bool OffBalance;
        QStringList Rows;
    } cases[] = {
        {"held all the period", {Rec(QDate(2024, 5, 1), 1, 11, 900)}, false, {"0|1|11||0|0|0|0|1|900", "2|1|11||0|0|0|0|1|900"}},
        {"entered in the period",
         {Rec(QDate(2025, 2, 1), 1, 11, 900)},
         false,
         {"0|1|11||0|0|0|0|0|0", "1|1|11|01.02|1|900|0|0||", "2|1|11||0|0|0|0|1|900"}},
        {"moved in the period: the old place closes at zero, the new one opens at zero",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2025, 2, 10), 2, 22, 900)},
         false,
         {"0|1|11||0|0|0|0|1|900", "1|1|11|10.02|0|0|1|900||", "2|1|11||0|0|0|0|0|0", "0|2|22||0|0|0|0|0|0",
          "1|2|22|10.02|1|900|0|0||", "2|2|22||0|0|0|0|1|900"}},
        {"moved and revalued at once: the old place gives out what it held",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2025, 2, 10), 2, 11, 1200)},
         false,
         {"0|1|11||0|0|0|0|1|900", "1|1|11|10.02|0|0|1|900||", "2|1|11||0|0|0|0|0|0", "0|2|11||0|0|0|0|0|0",
          "1|2|11|10.02|1|1200|0|0||", "2|2|11||0|0|0|0|1|1200"}},
        {"written down in the period",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2025, 3, 1), 1, 11, 600)},
         false,
         {"0|1|11||0|0|0|0|1|900", "1|1|11|01.03|0|0|0|300||", "2|1|11||0|0|0|0|1|600"}},
        {"disposed in the period",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2025, 3, 5), 1, 11, 900, "5")},
         false,
         {"0|1|11||0|0|0|0|1|900", "1|1|11|05.03|0|0|1|900||", "2|1|11||0|0|0|0|0|0"}},
        {"history after the period is not read",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2025, 4, 2), 2, 22, 100, "5")},
         false,
         {"0|1|11||0|0|0|0|1|900", "2|1|11||0|0|0|0|1|900"}},
        {"off balance: only its own records count",
         {Rec(QDate(2024, 5, 1), 1, 11, 900), Rec(QDate(2024, 6, 1), 1, 11, 1, "7"), Rec(QDate(2025, 2, 1), 1, 11, 800)},
         true,
         {"0|1|11||0|0|0|0|1|1", "2|1|11||0|0|0|0|1|1"}},
        {"no history", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList expected = c.Rows;
        // A movement row carries no balance: its last two cells are zeros.
        for (QString& line : expected)
            if (line.endsWith(QStringLiteral("||")))
                line = line.left(line.size() - 2) + QStringLiteral("|0|0");
        EXPECT_EQ(Asset(c.History, c.OffBalance), expected);
    }
}
