#pragma once
// The old data sets of the migration tests, written by an independent dBASE writer (python3-dbf)
// in cp866 with the columns the older program's tables have: a DOS set (chart "DBBS0010.DBF",
// analytics "DBBS0020/0040/0050.DBF", extra attributes "DBBS0030.DBF", account files, the
// reference table "DBNR0910.DBF") and a Windows set ("SET0001/0002/0004/0009/0010/0013.DBF",
// "REG0001.dbf", "JURN0001.DBF"). A suite over the documents configuration of a storage kind with
// a few accounts of its own in the chart ("92", "92.1", "92.2", "93", "93.5") for the matching.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "service/migration/uUpgrade.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Texts shown as themselves in the failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tMigration {

// The folders of the two old sets (written once per test program; "" with a failure).
QString DosFolder();
QString WinFolder();
// Writes a file of the given columns ("NAME C(40); FLAG L") and rows (Python literals) with
// python3-dbf; the python error when it failed.
QString WriteDbf(const QString& path, const QString& columns, const QStringList& rows);
// The sha-1 of every file of a folder by name.
QHash<QString, QByteArray> Checksums(const QString& folder);
// The catalogue id of a book.
int KindId(const QString& bookKey);

// The accounts of the suite's chart by code.
struct TAccounts
{
    int G92 = 0, A921 = 0, A922 = 0, G93 = 0, A935 = 0;
};

template <bool Dbf>
class TMigrationSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        ASSERT_FALSE(DosFolder().isEmpty());
        ASSERT_FALSE(WinFolder().isEmpty());
        static TAccounts accounts[2];
        TAccounts& a = accounts[Dbf ? 1 : 0];
        if (!a.G92) {
            const int kag = KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
            const QString chart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
            auto row = [&](const char* code, const char* name, bool element, int parent, int sc1) {
                return host.AddRow(chart, {{QStringLiteral("CODE_"), QString::fromLatin1(code)},
                                           {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                           {QStringLiteral("ELEMENT_"), element ? QStringLiteral("1") : QStringLiteral("0")},
                                           {QStringLiteral("PARENT_"), parent},
                                           {QStringLiteral("IDSC1_"), sc1},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
            };
            a.G92 = row("92", "Группа 92", false, 0, 0);
            a.A921 = row("92.1", "Счет 92.1", true, a.G92, kag);
            a.A922 = row("92.2", "Счет 92.2", true, a.G92, 0);
            a.G93 = row("93", "Группа 93", false, 0, 0);
            a.A935 = row("93.5", "Счет 93.5", true, a.G93, 0);
        }
        Accounts = a;
        Upgrade = std::make_unique<TUpgrade>();
        Upgrade->OnMessage = [](const QString&) {};
        Upgrade->OnStatus = [](const QString&) {};
        ASSERT_TRUE(Upgrade->IsReady());
        Sums = Checksums(DosFolder());
        WinSums = Checksums(WinFolder());
    }
    void TearDown() override
    {
        // The old files are only ever read.
        EXPECT_EQ(Checksums(DosFolder()), Sums);
        EXPECT_EQ(Checksums(WinFolder()), WinSums);
        if (Upgrade) {
            Upgrade->SetSourceFormat(false);
            EXPECT_TRUE(ChartMappingClear());
        }
        Upgrade.reset();
    }
    bool ChartMappingClear();

public:
    TAccounts Accounts;
    std::unique_ptr<TUpgrade> Upgrade;
    QHash<QString, QByteArray> Sums, WinSums;
};

// Removes every row of the user from both mapping tables and every rule and setting of the window.
bool ClearWorkTables(TUpgrade& upgrade);

template <bool Dbf>
bool TMigrationSuite<Dbf>::ChartMappingClear()
{
    return ClearWorkTables(*Upgrade);
}

using Storages = ::testing::Types<std::false_type, std::true_type>;

// The rows of a table of the configuration read by the independent tools (isql-fb, dbfread):
// the columns joined by "|", sorted.
template <class Suite>
QStringList StoredRows(Suite& suite, const QString& tableKey, const QStringList& columns, const QString& where = QString())
{
    TDnDataSet probe(nullptr, tableKey);
    const QString table = probe.PhysicalTableName();
    QStringList rows;
    if (suite.Host().Kind == QLatin1String("INTERBASE")) {
        QStringList parts;
        for (const QString& c : columns)
            parts << QStringLiteral("COALESCE(TRIM(CAST(%1 AS VARCHAR(200))), '')").arg(c);
        rows = tDocumentFixture::IsqlRows(suite.Host(), QStringLiteral("SELECT 'R|' || ") + parts.join(QStringLiteral(" || '|' || "))
                                                            + QStringLiteral(" FROM ") + table
                                                            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    } else {
        const QString folder = suite.Host().Location;
        QString file = folder + QLatin1Char('/') + table + QStringLiteral(".DBF");
        if (!QFile::exists(file))
            file = folder + QLatin1Char('/') + table.toLower() + QStringLiteral(".dbf");
        rows = tDocumentFixture::DbfRows(file, columns);
        if (!where.isEmpty()) {
            // where is "COLUMN = value" on the first column for dBASE
            const QString value = where.section(QLatin1Char('='), 1).trimmed().remove(QLatin1Char('\''));
            QStringList kept;
            for (const QString& r : rows)
                if (r.section(QLatin1Char('|'), 0, 0) == value)
                    kept << r;
            rows = kept;
        }
    }
    for (QString& r : rows) {
        QStringList cells = r.split(QLatin1Char('|'));
        for (QString& c : cells) {
            c = c.trimmed();
            // Numbers as both tools agree on them: no trailing zeros of the decimals.
            static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
            if (decimal.match(c).hasMatch()) {
                while (c.endsWith(QLatin1Char('0')))
                    c.chop(1);
                if (c.endsWith(QLatin1Char('.')))
                    c.chop(1);
            }
        }
        r = cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

}  // namespace tMigration
