// An entry amount in the totals tool's input with more decimals than the journal of entries keeps
// is refused with the file, the line and the field, not rounded where it is stored.

#include "tTotalsToolFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tTotalsToolDecimals {

using namespace tTotalsToolFixture;

// An amount with more decimals than the journal of entries keeps (kopecks; quantities four
// places) is refused with the file, the line and the field, and nothing is made; zeros past the
// kept places lose nothing and are taken.
TEST(TotalsToolDecimals, AnAmountThatWouldBeRoundedIsRefused)
{
    struct TCase
    {
        const char* Amount;
        const char* AmountCur;
        const char* Quantity;
        const char* Refused;   // the field refused; null when taken
        const char* Written;   // the amount as the journal then holds it
    };
    const TCase cases[] = {
        {"12.34", "0", "0", nullptr, "12.34 RUB"},
        {"12.3", "0", "0", nullptr, "12.30 RUB"},
        {"12.3400", "0", "0", nullptr, "12.34 RUB"},
        {"12", "0", "1.2345", nullptr, "; qty: 1.2345"},
        {"12.345", "0", "0", "amount", nullptr},
        {"12.3456", "0", "0", "amount", nullptr},
        {"-0.001", "0", "0", "amount", nullptr},
        {"12.34", "1.005", "0", "amount_cur", nullptr},
        {"12.34", "0", "1.23456", "quantity", nullptr},
    };
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("chart.csv")), kChart);
    int n = 0;
    for (const TCase& c : cases) {
        const QString book = dir.filePath(QStringLiteral("book.csv"));
        WriteFile(book, QByteArray(kEntriesHeader) + "2024-01-10,,10,1,0,0,0,0,,99,0,0,0,0,0,," + c.Amount + ',' + c.AmountCur + ','
                            + c.Quantity + ",0,1,0,1\n");
        const QString folder = dir.filePath(QStringLiteral("dbf%1").arg(++n));
        const QString journal = dir.filePath(QStringLiteral("j%1.journal").arg(n));
        const TRun r = Tool({QStringLiteral("--dbf"), folder, QStringLiteral("--create"), QStringLiteral("--chart"),
                             dir.filePath(QStringLiteral("chart.csv")), QStringLiteral("--entries"), book, QStringLiteral("--post"),
                             QStringLiteral("standalone"), QStringLiteral("--export"), journal});
        if (c.Refused) {
            EXPECT_EQ(r.Code, 2) << c.Amount;
            EXPECT_TRUE(r.Err.contains(QStringLiteral("book.csv:2: поле %1: ").arg(QString::fromLatin1(c.Refused))))
                << c.Refused << ": " << r.Err.toStdString();
            EXPECT_TRUE(r.Err.contains(QStringLiteral("знаков после точки больше, чем хранит журнал проводок"))) << r.Err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(folder)) << c.Amount;
            continue;
        }
        ASSERT_EQ(r.Code, 0) << c.Amount << ": " << r.Err.toStdString();
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QString::fromLatin1(c.Written))) << c.Amount << " " << c.Written;
    }
}

}  // namespace tTotalsToolDecimals
