// The three posting roads of the totals tool over a book of two years, on both storages: the bulk
// road carries the first year's closing balances into the second year's opening balances, and
// every road leaves the same rows.

#include "tTotalsToolFixture.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

using namespace tTotalsToolFixture;

namespace {

// The register rows the tool prints after posting the book by the road, sorted.
QStringList RowsAfter(const QString& road, bool firebird, const QTemporaryDir& dir)
{
    const QString data = dir.filePath(QStringLiteral("data-") + road + (firebird ? QStringLiteral(".fdb") : QString()));
    QProcess run;
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(QStringLiteral(DN_TOTALS_TOOL),
              {firebird ? QStringLiteral("--firebird") : QStringLiteral("--dbf"), data, QStringLiteral("--create"),
               QStringLiteral("--totals-end"), QStringLiteral("2024-12-31"), QStringLiteral("--chart"),
               dir.filePath(QStringLiteral("chart.csv")), QStringLiteral("--entries"), dir.filePath(QStringLiteral("book.csv")),
               QStringLiteral("--post"), road, QStringLiteral("--raw")});
    if (!run.waitForFinished(300000) || run.exitCode() != 0) {
        ADD_FAILURE() << road.toStdString() << ": " << run.readAllStandardError().toStdString();
        return {};
    }
    QStringList rows = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    rows.sort();
    return rows;
}

}  // namespace

class TotalsToolRoads : public ::testing::TestWithParam<bool>
{
};

TEST_P(TotalsToolRoads, EveryRoadCarriesTheFirstYearIntoTheSecondAlike)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("chart.csv")), kChart);
    WriteFile(dir.filePath(QStringLiteral("book.csv")), Book(17, 400));
    const QStringList standalone = RowsAfter(QStringLiteral("standalone"), GetParam(), dir);
    // The second year has opening balances to compare.
    int opened = 0;
    for (const QString& row : standalone)
        if (row.contains(QStringLiteral(",2024-01-01,")) && row.section(QLatin1Char(','), 21, 21).toDouble() != 0)
            ++opened;
    ASSERT_GT(opened, 5);
    EXPECT_EQ(RowsAfter(QStringLiteral("bulk"), GetParam(), dir), standalone);
    if (GetParam())
        EXPECT_EQ(RowsAfter(QStringLiteral("statements"), GetParam(), dir), standalone);
}

INSTANTIATE_TEST_SUITE_P(Storage, TotalsToolRoads, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Firebird") : std::string("Dbf"); });
