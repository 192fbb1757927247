// A fixed-asset card restored from its history without a database: the last record up to the end
// of a day gives the state, a card without one keeps only what identifies it; the disposal or
// off-balance document of a card is the later one up to the day.

#include "reports/stockreports/uAssetCards.h"

#include <gtest/gtest.h>

namespace {

void Add(TAssetCard& card, const QDate& date, const char* state, double value, int department, const char* doc)
{
    TAssetHistoryRecord r;
    r.Date = date;
    r.State = QString::fromLatin1(state);
    r.BookValue = value;
    r.Department = department;
    r.DocNum = QString::fromLatin1(doc);
    card.History.push_back(r);
    TAssetCardState s;
    s.State = r.State;
    s.BookValue = value;
    s.Department = department;
    s.LegalEntity = 1;
    card.States.push_back(s);
}

TEST(AssetCards, StateAtTheEndOfADayAndTheDisposalDocument)
{
    TAssetCard card;
    card.Current.LegalEntity = 1;
    card.Current.Department = 30;
    card.Current.Ifin = QStringLiteral("Б");
    card.Current.BookValue = 900;
    Add(card, QDate(2025, 1, 10), "1", 1000, 10, "П-1");
    Add(card, QDate(2025, 2, 10), "7", 1000, 20, "З-1");
    Add(card, QDate(2025, 3, 10), "5", 1000, 20, "С-1");
    const struct
    {
        QDate Day;
        const char* State;
        double Value;
        int Department;
        const char* Document;   // empty: none
    } cases[] = {
        {{2025, 1, 9}, "", 0, 30, ""},            // nothing yet: the stored department, no value
        {{2025, 1, 10}, "1", 1000, 10, ""},       // the day's own record counts
        {{2025, 2, 28}, "7", 1000, 20, "З-1"},
        {{2025, 3, 10}, "5", 1000, 20, "С-1"},    // the later of the two documents
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Day.toString(Qt::ISODate).toStdString());
        const TAssetCardState s = card.StateAt(c.Day);
        EXPECT_EQ(s.State, QString::fromLatin1(c.State));
        EXPECT_DOUBLE_EQ(s.BookValue, c.Value);
        EXPECT_EQ(s.Department, c.Department);
        EXPECT_EQ(s.LegalEntity, 1);
        const TAssetHistoryRecord* doc = card.DisposalUpTo(c.Day);
        EXPECT_EQ(doc ? doc->DocNum : QString(), QString::fromLatin1(c.Document));
        EXPECT_EQ(card.HistoryUpTo(c.Day).size(), static_cast<std::size_t>(c.Day < QDate(2025, 1, 10) ? 0 : c.Day < QDate(2025, 2, 10) ? 1 : c.Day < QDate(2025, 3, 10) ? 2 : 3));
    }
    EXPECT_EQ(card.StateAt(QDate(2025, 1, 9)).Ifin, QStringLiteral("Б"));
}

}  // namespace
