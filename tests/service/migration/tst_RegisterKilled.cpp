// The register transfers killed with SIGKILL in a child process inside a transaction (its rows
// written, the ids of their old rows not yet), then run again: the stock balances of a batch and
// an asset row with its card's totals, kit and history are committed together with their ids, and
// the continued run gives what a run never interrupted gives. On a Firebird server of the test's
// own and on a dBASE folder.

#include "tDosEntries.h"
#include "tKilledRun.h"
#include "tRegisterSets.h"

#include "platform/cds/uClientDataSet.h"
#include "service/migration/uAssetTransfer.h"
#include "service/migration/uStockTransfer.h"

#include <csignal>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// Both callbacks are replaced by empty ones, because these tests judge the stored rows and not the
// messages.
std::unique_ptr<TUpgrade> NewRegisterUpgrade()
{
    auto up = std::make_unique<TUpgrade>();
    up->OnMessage = [](const QString&) {};
    up->OnStatus = [](const QString&) {};
    return up;
}

// gtest passes over a test whose name begins with DISABLED_, so an ordinary run skips this one and
// the parent test starts it by its full name in a process of its own. The input comes through
// environment variables, since the child shares no variables with its parent.
TEST(RegisterKilledChild, DISABLED_Run)
{
    auto host = OpenChildHost();
    ASSERT_TRUE(host);
    const TRegisterAccounts a = RegisterAccountsOf(qEnvironmentVariable("MIGR_ACCOUNTS"));
    const int kind = qEnvironmentVariableIntValue("MIGR_REGISTER");
    auto up = NewRegisterUpgrade();
    ASSERT_TRUE(PrepareRegisterRun(*up, a, kind == 2 ? AssetFolder() : StockFolder(), qEnvironmentVariableIntValue("MIGR_LE")));
    TRegisterOptions o;
    o.Kind = kind;
    // The transfer is built here and not through RunRegisterTransfer, because AfterSets has to be
    // set on the object before Run is called.
    std::unique_ptr<TRegisterTransfer> transfer;
    if (kind == 2)
        transfer = std::make_unique<TAssetTransfer>(*up, o, RegisterChoices(a));
    else
        transfer = std::make_unique<TStockTransfer>(*up, o, RegisterChoices(a));
    // Static, so that the lambda below can use both without a capture. The first call counts as 1,
    // so a missing MIGR_KILL, read as 0, would never match and the run would go to its end.
    static int commits = 0;
    static const int killAt = qEnvironmentVariableIntValue("MIGR_KILL");
    // SIGKILL cannot be caught: no destructor and no rollback code of this process runs after it,
    // so the storage is left exactly as an abrupt end leaves it.
    transfer->AfterSets = [] {
        if (++commits == killAt)
            std::raise(SIGKILL);
    };
    EXPECT_TRUE(transfer->Run()) << transfer->Error.toStdString();
}

// The living rows of a table.
int Count(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.Open())
        return -1;
    // A table without the DEL_ column has no deleted marks, so all its rows count as living.
    const bool marks = set.ctClientDataSet1->FindField(QStringLiteral("DEL_")) != nullptr;
    int n = 0;
    set.First();
    while (set.Fetch())
        n += !marks || MigrationText(&set, QStringLiteral("_DEL_")) != QLatin1String("1");
    return n;
}

// Rows of a table as "column|column", sorted.
QStringList Texts(const QString& tableKey, const QStringList& columns)
{
    TDnDataSet set(nullptr, tableKey);
    QStringList out;
    if (!set.Open())
        return {QStringLiteral("cannot open")};
    set.First();
    while (set.Fetch()) {
        QStringList cells;
        for (const QString& c : columns) {
            // Numbers get two decimals whatever their stored type, so one expected text fits both
            // storages.
            const cds::Value v = set.GetFieldValue(QLatin1Char('_') + c + QLatin1Char('_'));
            cells << (v.isNumber() ? QString::number(v.toDouble(), 'f', 2) : v.toString().trimmed());
        }
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

class RegistersKilled : public TKilledSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterSetsFailure().isEmpty()) << RegisterSetsFailure().toStdString();
        OpenStorage(QStringLiteral("MIGRREG.GDB"));
    }
    // The ids kept for a file of a register kind.
    static int Kept(const QString& key)
    {
        // A new TUpgrade is made for each count, so the figure does not come from an object that
        // took part in a transfer.
        auto up = NewRegisterUpgrade();
        return int(up->CopiedIds(key).size());
    }
};

TEST_P(RegistersKilled, ARowAndItsIdsAreCommittedTogetherAndAContinuedRunEqualsAnUninterruptedOne)
{
    const TRegisterAccounts a = MakeRegisterAccounts(*Host);
    const int le = Host->AddLegalEntity(QStringLiteral("Р-"), QString());
    const int existing = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE_"), QStringLiteral("EX-1")},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Карточка до переноса")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("COLPS_"), 1},
                                                                       {QStringLiteral("SUMPS_"), 10},
                                                                       {QStringLiteral("DEL_"), QStringLiteral("0")}});
    ASSERT_NE(existing, 0);
    const QStringList stockTables{QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                  QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")};
    const QStringList assetTables{QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"),
                                  QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"),
                                  QStringLiteral("РЕГИСТР.ОС"), QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ")};
    // Counted after the card EX-1 is added, so that card is not among the differences. Differences
    // are compared because a table may hold rows before the first transfer.
    QHash<QString, int> before;
    for (const QString& t : stockTables + assetTables)
        before.insert(t, Count(t));
    auto added = [&](const QStringList& tables) {
        QStringList out;
        for (const QString& t : tables)
            out << QString::number(Count(t) - before.value(t));
        return out.join(QLatin1Char(' '));
    };
    auto child = [&](int kind, int killAt) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("MIGR_KILL"), QString::number(killAt));
        env.insert(QStringLiteral("MIGR_LE"), QString::number(le));
        env.insert(QStringLiteral("MIGR_REGISTER"), QString::number(kind));
        env.insert(QStringLiteral("MIGR_ACCOUNTS"), RegisterAccountsText(a));
        return RunChild(QStringLiteral("RegisterKilledChild.DISABLED_Run"), env);
    };
    // The continued run takes place in this process, with a new TUpgrade: what it knows of the
    // killed run is what that run left in the storage.
    auto run = [&](int kind) {
        auto up = NewRegisterUpgrade();
        EXPECT_TRUE(PrepareRegisterRun(*up, a, kind == 2 ? AssetFolder() : StockFolder(), le));
        TRegisterOptions o;
        o.Kind = kind;
        QString error;
        EXPECT_TRUE(RunRegisterTransfer(*up, o, RegisterChoices(a), error)) << error.toStdString();
    };

    // Stock: killed in the last batch of balances (the first four are in, with the item's account).
    EXPECT_TRUE(child(0, 9));
    // Three warehouse rows (the group and its two warehouses), two persons, seven materials (three
    // groups and four items) and four of the six balances.
    EXPECT_EQ(added(stockTables), QStringLiteral("3 2 7 4"));
    // As many ids as balances. A balance without its id would be written a second time by the next
    // run, and an id without its balance would make that run skip it.
    EXPECT_EQ(Kept(QStringLiteral("МАТ:DBMN0010.DBF")), 4);
    run(0);
    EXPECT_EQ(added(stockTables), QStringLiteral("3 2 7 6"));
    EXPECT_EQ(Kept(QStringLiteral("МАТ:DBMN0010.DBF")), 6);
    // The row with the empty SHOTCODE is the balance of the unknown item. It stands last because
    // "|" sorts after the digits.
    EXPECT_EQ(Texts(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {"SHOTCODE", "BCOL", "BSUMSEB", "BSUMAM"}),
              (QStringList{"001|1.00|1.00|0.00", "001|1.00|2400.00|2200.00", "001|10.00|55.00|0.00", "001|2.00|200.00|0.00",
                           "002|3.00|0.00|0.00", "|2.00|6.00|0.00"}));

    // Fixed assets: killed in the third asset row, the one of the card there before.
    EXPECT_TRUE(child(2, 4));
    // Register and history have both grown by two: the third row, cut off by the kill, left
    // nothing in either.
    EXPECT_EQ(added(assetTables), QStringLiteral("2 2 3 2 2 2"));
    // The card still has its own quantity 1 and sum 10, so the totals of the killed transaction
    // were not kept.
    EXPECT_EQ(Texts(QStringLiteral("СПРАВОЧНИК.ОС"), {"CODE", "COLPS", "SUMPS", "ISCOLUT"}).filter(QStringLiteral("EX-1")),
              QStringList{"EX-1|1.00|10.00|0"});
    run(2);
    EXPECT_EQ(added(assetTables), QStringLiteral("2 4 6 4 5 5"));
    EXPECT_EQ(Kept(QStringLiteral("ОС:DBMN0010.DBF")) + Kept(QStringLiteral("ОС:DBAR0010.DBF")), 5);
    // EX-1 ends with 1 + 1 = 2 pieces and 10 + 80 = 90. Had the killed run's totals stayed, the
    // continued run would have given 3 and 170. The codes 01 and 02 are groups and carry no
    // totals.
    EXPECT_EQ(Texts(QStringLiteral("СПРАВОЧНИК.ОС"), {"CODE", "COLPS", "SUMPS", "ISCOLUT"}),
              (QStringList{"01|0.00|0.00|0", "02|0.00|0.00|0", "100|1.00|1200.00|0", "101|2.00|500.00|0", "102|1.00|900.00|0",
                           "200|1.00|300.00|0", "EX-1|2.00|90.00|1"}));
    // One history row for each of the five register rows; a row repeated by the continued run
    // would show here as an extra line.
    EXPECT_EQ(Texts(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {"CONDDESCR", "SUMBS"}),
              (QStringList{"В ЗАПАСЕ|80.00", "В КОНСЕРВАЦИИ|900.00", "В ЭКСПЛУАТАЦИИ|1200.00", "ВЫБЫЛО|500.00", "ЗА БАЛАНСОМ|300.00"}));
}

INSTANTIATE_TEST_SUITE_P(Storages, RegistersKilled, ::testing::Values("INTERBASE", "DBF"));

}  // namespace
