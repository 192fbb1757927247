// The totals tool's export of the posted entries as an hledger/ledger journal, run as a user runs
// it: a book loaded and posted into an embedded Firebird database and into a dBASE folder, the
// journal exported by a second run, and hledger's and ledger's balances over it equal to the
// totals the tool reports, per account, per currency, per accounting kind and, with the analytics
// as sub-accounts, per analytics value. Text values that mean something to the journal's syntax
// are written so that they break nothing.

#include "tTotalsToolFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace tTotalsToolExport {

using namespace tTotalsToolFixture;
using tJournalBalances::TBalances;
using tJournalBalances::TQuery;

// The fixture's accounts (analytics kept whole, no turnover-only levels), a currency account and
// an off-balance one.
const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "10,Материалы,,0,1,1,0,0,5,0,0,0,0,\n"
    "50,Касса,,0,1,0,0,0,0,0,0,0,0,\n"
    "51,Расчетный счет,,0,1,0,0,0,0,0,0,0,0,\n"
    "52,Валютный счет,,0,1,0,1,0,0,0,0,0,0,\n"
    "60,Поставщики,,1,2,0,0,0,0,0,0,0,0,\n"
    "60.01,Поставщики расчеты,60,0,2,0,0,0,9,3,0,0,0,\n"
    "60.02,Авансы,60,0,3,0,0,0,9,0,0,0,0,\n"
    "99,Прибыли,,0,3,0,0,0,0,0,0,0,0,\n"
    "001,Арендованные ОС,,0,1,0,0,1,0,0,0,0,0,\n";

// Beside the seeded book: currency 2 bought and spent on account 52, tax-accounting entries, an
// off-balance entry with one side and an entry that is not posted.
const char* const kHandRows =
    "2024-03-05,,52,0,0,0,0,0,,51,0,0,0,0,0,,9000.00,100.00,0,2,1,0,1\n"
    "2024-04-01,,60.02,2,0,0,0,0,,52,0,0,0,0,0,,4600.00,50.00,0,2,1,0,1\n"
    "2024-07-01,,60.01,1,3,0,0,0,НУ,51,0,0,0,0,0,НУ,500.00,0,0,0,1,0,1\n"
    "2024-07-02,,99,0,0,0,0,0,НУ,60.01,2,1,0,0,0,НУ,120.30,0,0,0,2,0,1\n"
    "2024-05-01,,001,0,0,0,0,0,,,0,0,0,0,0,,300.00,0,0,0,1,0,1\n"
    "2024-06-01,,50,0,0,0,0,0,,99,0,0,0,0,0,,777.77,0,0,0,1,0,0\n";

// The commodity of currency 2 in a configuration made by the tool (no book of currencies).
const char* const kCurrency2 = "\"2\"";

// The analytics levels each account keeps (the chart's kinds).
const std::map<QString, int> kLevels = {{QStringLiteral("10"), 1}, {QStringLiteral("60.01"), 2}, {QStringLiteral("60.02"), 1}};

// The rows of the tool's CSV report, each by column name.
std::vector<std::map<QString, QString>> CsvRows(const QString& text)
{
    std::vector<std::map<QString, QString>> rows;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines.first().split(QLatin1Char(','));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(','));
        std::map<QString, QString> row;
        for (int c = 0; c < header.size() && c < cells.size(); ++c)
            row[header[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// Each installed engine's balances for the query equal the expected ones; false when neither
// engine is installed.
bool ExpectEngines(const QString& journal, const TQuery& query, const TBalances& expected)
{
    return tJournalBalances::EachInstalled([&](const QString& engine) {
        QString error;
        const TBalances balances = tJournalBalances::Balances(engine, journal, query, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tJournalBalances::Text(balances).toStdString(), tJournalBalances::Text(expected).toStdString())
            << engine.toStdString() << " " << query.Commodity.toStdString() << " " << query.Tag.toStdString() << "="
            << query.Value.toStdString();
    });
}

class TotalsToolExport : public ::testing::TestWithParam<const char*>
{
protected:
    QTemporaryDir Dir;

    bool Firebird() const { return QByteArray(GetParam()) == "INTERBASE"; }
    QStringList Storage() const
    {
        return Firebird() ? QStringList{QStringLiteral("--firebird"), Dir.filePath(QStringLiteral("t.fdb"))}
                          : QStringList{QStringLiteral("--dbf"), Dir.filePath(QStringLiteral("dbf"))};
    }

    void SetUp() override
    {
        WriteFile(Dir.filePath(QStringLiteral("chart.csv")), kChart);
        WriteFile(Dir.filePath(QStringLiteral("book.csv")), Book(21, 400) + kHandRows);
        const TRun r = Tool(Storage() + QStringList{QStringLiteral("--create"), QStringLiteral("--totals-end"), QStringLiteral("2024-12-31"),
                                                    QStringLiteral("--chart"), Dir.filePath(QStringLiteral("chart.csv")),
                                                    QStringLiteral("--entries"), Dir.filePath(QStringLiteral("book.csv")),
                                                    QStringLiteral("--post"),
                                                    Firebird() ? QStringLiteral("statements") : QStringLiteral("standalone")});
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    }

    // The journal exported by a run of the tool; empty on a failure.
    QString Export(const QStringList& options = {})
    {
        const QString file = Dir.filePath(QStringLiteral("entries.journal"));
        const TRun r = Tool(Storage() + QStringList{QStringLiteral("--export"), file} + options);
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
        return r.Code == 0 ? file : QString();
    }

    // The tool's closing balances of 2024 (debit minus credit, kopecks) by the report kind and row
    // type, summed under the key a row gives (rows with an empty key left out).
    TBalances ToolClosing(const QString& kind, const QString& type, const std::function<QString(std::map<QString, QString>&)>& key)
    {
        const TRun r = Tool(Storage() + QStringList{QStringLiteral("--report"), kind, QStringLiteral("--from"), QStringLiteral("2024-01-01"),
                                                    QStringLiteral("--to"), QStringLiteral("2024-12-31"), QStringLiteral("--type"), type});
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        TBalances result;
        for (auto& row : CsvRows(r.Out)) {
            const QString k = key(row);
            if (!k.isEmpty())
                result[k] += qRound64(row[QStringLiteral("closing_dt")].toDouble() * 100) - qRound64(row[QStringLiteral("closing_ct")].toDouble() * 100);
        }
        return tJournalBalances::WithoutZeros(std::move(result));
    }

};

// The account's code; every analytics level as a tag.
TEST_P(TotalsToolExport, JournalBalancesAreTheToolsTotalsByAccountCurrencyAndKind)
{
    const QString journal = Export();
    ASSERT_FALSE(journal.isEmpty());
    auto account = [](std::map<QString, QString>& row) { return row[QStringLiteral("account")]; };
    const TBalances amounts = ToolClosing(QStringLiteral("account"), QStringLiteral("С"), account);
    ASSERT_GE(amounts.size(), 8u);
    EXPECT_EQ(amounts.count(QStringLiteral("001")), 1u) << "the off-balance entry";
    const TBalances currency = ToolClosing(QStringLiteral("account"), QStringLiteral("В"), account);
    EXPECT_EQ(tJournalBalances::Text(currency).toStdString(), "52: 5000");
    const TBalances taxKind = ToolClosing(QStringLiteral("rows"), QStringLiteral("С"), [](std::map<QString, QString>& row) {
        return row[QStringLiteral("kind")] == QStringLiteral("НУ") ? row[QStringLiteral("account")] : QString();
    });
    EXPECT_EQ(taxKind.size(), 3u);

    TQuery rub;
    if (!ExpectEngines(journal, rub, amounts))
        GTEST_SKIP() << "neither hledger nor ledger is installed";
    TQuery cur;
    cur.Commodity = QString::fromLatin1(kCurrency2);
    ExpectEngines(journal, cur, currency);
    TQuery tax;
    tax.Tag = QStringLiteral("kind");
    tax.Value = QStringLiteral("НУ");
    ExpectEngines(journal, tax, taxKind);
    // The correspondent account: what 51 gave to the others is the credit of 51 under corr 51.
    TQuery corr;
    corr.Tag = QStringLiteral("corr");
    corr.Value = QStringLiteral("52");
    ExpectEngines(journal, corr, {{QStringLiteral("51"), -900000}, {QStringLiteral("60.02"), 460000}});
}

// Analytics as sub-accounts: "<code>:<a1>:<a2>" for every level the account keeps.
TEST_P(TotalsToolExport, AnalyticsAsSubAccountsAreTheToolsTotalsByAnalytics)
{
    const QString journal = Export({QStringLiteral("--export-analytics"), QStringLiteral("accounts")});
    ASSERT_FALSE(journal.isEmpty());
    const TBalances expected = ToolClosing(QStringLiteral("analytics"), QStringLiteral("С"), [](std::map<QString, QString>& row) {
        QString name = row[QStringLiteral("account")];
        const auto levels = kLevels.find(name);
        for (int i = 1; levels != kLevels.end() && i <= levels->second; ++i)
            name += QLatin1Char(':') + row[QStringLiteral("a%1").arg(i)];
        return name;
    });
    int analytics = 0;
    for (const auto& [name, value] : expected)
        analytics += name.count(QLatin1Char(':')) > 0;
    ASSERT_GE(analytics, 10);
    if (!ExpectEngines(journal, TQuery(), expected))
        GTEST_SKIP() << "neither hledger nor ledger is installed";
}

INSTANTIATE_TEST_SUITE_P(Storage, TotalsToolExport, ::testing::Values("INTERBASE", "DBF"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == std::string("DBF") ? "Dbf" : "Firebird");
                         });

// Entries whose texts hold what the journal's syntax gives a meaning to (";" opens a comment, ":"
// ends a tag's name and separates account levels, "," ends an hledger tag's value, two blanks or a
// tab end an account's name, a line break ends a line, "(" opens a transaction's code): both
// engines read the exported journal, each entry's two postings stay as they were, and the texts
// come back whole from their escaped form.
TEST(TotalsToolExportText, TextsThatMeanSomethingToTheJournalBreakNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("dbf"));
    WriteFile(dir.filePath(QStringLiteral("chart.csv")), kChart);
    const TRun made = Tool({QStringLiteral("--dbf"), folder, QStringLiteral("--create"), QStringLiteral("--chart"),
                            dir.filePath(QStringLiteral("chart.csv"))});
    ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
    struct TText
    {
        QString Description, Number;
    };
    const std::vector<TText> texts = {
        {QStringLiteral("Оплата; счет: 5, срочно"), QStringLiteral("А:1;2,3")},
        {QStringLiteral("(срочно)  по счету\tот поставщика\nвторая строка"), QStringLiteral("Б-7")},
        {QStringLiteral("[скидка] 10%"), QStringLiteral("%20")},
    };
    std::vector<int> ids;
    {
        // Entries written as the program writes them: ids 2 (50) and 3 (51) of the chart.
        TScriptedMessageBoxes boxes;
        TTotalsHost host(QStringLiteral("DBF"), folder, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
        ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddCondition(SqlText::Nothing(), true);
        ASSERT_TRUE(entries.Open());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            entries.Insert();
            entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 1 + int(i))));
            entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(2));
            entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(3));
            entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0 * double(i + 1)));
            entries.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(texts[i].Description));
            entries.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(texts[i].Number));
            entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            ASSERT_TRUE(entries.Post());
            ids.push_back(RefIdOf(entries.GetFieldValue(QStringLiteral("_ID_"))));
        }
        ASSERT_TRUE(entries.ApplyUpdates(false));
        EXPECT_TRUE(boxes.Asked().empty());
    }
    const QString journal = dir.filePath(QStringLiteral("texts.journal"));
    const TRun exported = Tool({QStringLiteral("--dbf"), folder, QStringLiteral("--export"), journal});
    ASSERT_EQ(exported.Code, 0) << exported.Err.toStdString();

    // Each entry's two postings, whole.
    if (!ExpectEngines(journal, TQuery(), {{QStringLiteral("50"), 6000}, {QStringLiteral("51"), -6000}}))
        GTEST_SKIP() << "neither hledger nor ledger is installed";
    // hledger's register: every entry's code is its id, its description and number the texts.
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        return;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("hledger"),
                {QStringLiteral("-f"), journal, QStringLiteral("register"), QStringLiteral("-O"), QStringLiteral("csv"),
                 QStringLiteral("tag:docnum=^%1$").arg(TLedgerJournalExport::Escaped(texts[i].Number))});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << texts[i].Number.toStdString() << ": " << lines.join(QLatin1Char('\n')).toStdString();
        // "txnidx","date","code","description","account","amount","total"
        const QStringList cells = lines[1].split(QStringLiteral("\",\""));
        ASSERT_GE(cells.size(), 6);
        EXPECT_EQ(cells[2].toStdString(), std::to_string(ids[i]));
        EXPECT_EQ(QUrl::fromPercentEncoding(cells[3].toUtf8()).toStdString(), texts[i].Description.toStdString());
        EXPECT_EQ(cells[4].toStdString(), "50");
    }
}

// What the journal keeps as text: each character with a meaning to it escaped, the rest as it is.
TEST(TotalsToolExportText, EscapedTextsReadBackWhole)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("ООО Вектор"), QStringLiteral("ООО Вектор")},
        {QStringLiteral("а;б"), QStringLiteral("а%3Bб")},
        {QStringLiteral("10:30"), QStringLiteral("10%3A30")},
        {QStringLiteral("а, б"), QStringLiteral("а%2C б")},
        {QStringLiteral("а  б"), QStringLiteral("а %20б")},
        {QStringLiteral("а\tб"), QStringLiteral("а%09б")},
        {QStringLiteral("а\nб\r"), QStringLiteral("а%0Aб%0D")},
        {QStringLiteral(" а "), QStringLiteral("%20а%20")},
        {QStringLiteral("(код) а"), QStringLiteral("%28код) а")},
        {QStringLiteral("*а!"), QStringLiteral("%2Aа!")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QString(), QString()},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(TLedgerJournalExport::Escaped(text).toStdString(), escaped.toStdString());
        EXPECT_EQ(QUrl::fromPercentEncoding(escaped.toUtf8()).toStdString(), text.toStdString());
    }
}

}  // namespace tTotalsToolExport
