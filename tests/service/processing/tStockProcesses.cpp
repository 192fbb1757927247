// The stock processings killed at any moment, on a dBASE folder: a child process (this test
// program run again) computes the average cost of a month, or rebuilds a damaged materials
// register, and is killed with SIGKILL before one table or another of a unit is written, again and
// again; after each kill every item, merge, deletion and batch of cards is either as it was or done
// whole, and a last run to the end finishes the work.

#include "core/util/uMessageBox.h"
#include "service/processing/uAverageCost.h"
#include "service/processing/uCheckSCardRegister.h"

#include "tRegisterFixture.h"
#include "tStockCards.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace tStockProcesses {

const QString kMat = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kMoves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
const QString kRows = QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ");

void UseMonth(TTestServices& services)
{
    services.DefaultMethod = QStringLiteral("5");
    services.Options[QStringLiteral("_BDATEITOG_")] = QStringLiteral("01.01.2024");
    services.Options[QStringLiteral("_EDATEITOG_")] = QStringLiteral("31.03.2024");
}

// The books the month asks about (warehouses, items) are not in the registers' configuration.
class TChildServices : public TTestServices
{
public:
    cds::Value BookValue(const QString&, int, const QString&) override { return {}; }
};

TEST(StockChild, DISABLED_Run)
{
    const QString folder = qEnvironmentVariable("DN_STOCK_FOLDER");
    ASSERT_FALSE(folder.isEmpty()) << "run by the process tests only";
    TRegisterDb db(QStringLiteral("DBF"), folder);
    ASSERT_TRUE(db.Failure.isEmpty()) << db.Failure.toStdString();
    TChildServices services;
    UseMonth(services);
    const int killAt = qEnvironmentVariableIntValue("DN_STOCK_KILL");
    int steps = 0;
    auto step = [&] {
        if (++steps == killAt)
            std::raise(SIGKILL);
    };
    TScriptedMessageBoxes boxes({IDOK, IDOK});
    if (qEnvironmentVariable("DN_STOCK_MODE") == QLatin1String("cost")) {
        TAverageCost::SetWriteHook([&](int) {
            step();
            return true;
        });
        TAverageCost run;
        run.Services = &services;
        run.Month = 3;
        run.Year = 2024;
        EXPECT_EQ(run.Run(), TProcessingOutcome::Done);
    } else {
        TCheckSCardRegister::SetUnitHook([&](int) { step(); });
        TCheckSCardRegister run;
        run.Services = &services;
        run.CheckRedundancy = true;
        EXPECT_EQ(run.Run(), TProcessingOutcome::Done);
    }
    boxes.DiscardPending();
}

class StockProcesses : public TRegisterSuite<true>
{
protected:
    void SetUp() override
    {
        TRegisterSuite<true>::SetUp();
        UseMonth(Db->Services);
    }
    // Runs the child to its end or its kill: whether it was killed.
    bool RunChild(const QString& mode, int killAt)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_STOCK_FOLDER"), Db->Host->Config()->DBPath);
        env.insert(QStringLiteral("DN_STOCK_MODE"), mode);
        env.insert(QStringLiteral("DN_STOCK_KILL"), QString::number(killAt));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StockChild.DISABLED_Run"), QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(child.waitForFinished(120000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed)
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return killed;
    }
    int Card(int item, double qty, double sum)
    {
        return tStockCards::AddMaterialsCard(*Db, item, qty, sum,
                                             {{QStringLiteral("ESUMSEB"), cds::Value(sum)}, {QStringLiteral("ESNUSEB"), cds::Value(sum)}});
    }
    int Move(int card, int day, bool credit, double qty, double sum, int doc = 0, int row = 0)
    {
        return Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                   {QStringLiteral("IDDOC"), cds::Value(doc)},
                                   {QStringLiteral("IDDOCITEM"), cds::Value(row)},
                                   {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 3, day))},
                                   {QStringLiteral("ISCREDIT"), cds::Value(QString::fromLatin1(credit ? "1" : "0"))},
                                   {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                                   {QStringLiteral("SUMSEB"), cds::Value(sum)},
                                   {QStringLiteral("SNUSEB"), cds::Value(sum)}});
    }
    double Value(const QString& key, int id, const char* column)
    {
        const auto rows = Db->Rows(key, QStringLiteral("(ID_ = %1)").arg(id));
        return rows.isEmpty() ? -1 : Num(rows.front(), column);
    }
    int Count(const QString& key, const QString& condition) { return int(Db->Rows(key, condition).size()); }
};

// One item of the month: two cards of one basket (10 for 90 and 10 for 130), 10 received for 140,
// 4 issued by a disposal row; computed, the issue and its row cost 48, the cards end at 240 and 72
// with a correcting record each.
struct TItem
{
    int Card1 = 0, Card2 = 0, Issue = 0, Row = 0;
};

TEST_F(StockProcesses, AKilledAverageCostLeavesEveryItemAsItWasOrDoneWhole)
{
    QList<TItem> items;
    for (int item = 1; item <= 2; ++item) {
        TItem x;
        x.Card1 = Card(item, 10, 90);
        x.Card2 = Card(item, 10, 130);
        x.Row = Db->Insert(kRows, {{QStringLiteral("CONNECT"), cds::Value(500 + item)}, {QStringLiteral("SUMSEB"), cds::Value(40.0)}});
        Move(x.Card1, 10, false, 10, 140);
        x.Issue = Move(x.Card2, 5, true, 4, 40, 500 + item, x.Row);
        items << x;
    }
    auto state = [&](const TItem& x) {
        const QString text = QStringLiteral("%1/%2/%3/%4")
                                 .arg(Value(kMoves, x.Issue, "SUMSEB_"))
                                 .arg(Value(kRows, x.Row, "SUMSEB_"))
                                 .arg(Value(kMat, x.Card1, "ESUMSEB_"))
                                 .arg(Count(kMoves, QStringLiteral("(CONNECT_ in (%1,%2))and(ISCORR_ = '1')").arg(x.Card1).arg(x.Card2)));
        return text == QLatin1String("40/40/90/0") ? QStringLiteral("before") : text == QLatin1String("48/48/240/2") ? QStringLiteral("after") : text;
    };
    // Three tables an item, each hook call one step: killed before each table of the first item,
    // then before the first table of the second (the first done); the first item done makes no more
    // steps, so the next kills fall before the second item's tables; then a run to the end.
    struct TKill
    {
        int At;
        const char *First, *Second;
    };
    for (const TKill& k : {TKill{1, "before", "before"}, TKill{2, "before", "before"}, TKill{3, "before", "before"},
                           TKill{4, "after", "before"}, TKill{2, "after", "before"}, TKill{3, "after", "before"},
                           TKill{0, "after", "after"}}) {
        SCOPED_TRACE(k.At);
        EXPECT_EQ(RunChild(QStringLiteral("cost"), k.At), k.At != 0);
        EXPECT_EQ(state(items[0]), QString::fromLatin1(k.First));
        EXPECT_EQ(state(items[1]), QString::fromLatin1(k.Second));
    }
}

// A damaged register: a duplicate card (its movement and a correcting record that cancels the kept
// card's), a movement whose card is gone, the kept card's end balance wrong.
TEST_F(StockProcesses, AKilledRebuildLeavesEveryMergeDeletionAndBatchAsItWasOrDoneWhole)
{
    const int op = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("REGSCLAD"), cds::Value(QStringLiteral("Материалы"))}});
    const int doc = Db->Insert(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDHOPER"), cds::Value(op)}});
    const int kept = tStockCards::AddMaterialsCard(*Db, 1, 10, 100, {{QStringLiteral("ESUMSEB"), cds::Value(999.0)}});
    const int duplicate = tStockCards::AddMaterialsCard(*Db, 1, 5, 60, {{QStringLiteral("BSUMEDSEB"), cds::Value(12.0)}});
    Move(kept, 10, false, 4, 40, doc);
    const int moved = Move(duplicate, 12, true, 3, 36, doc);
    for (const auto& [card, sum] : {std::pair{kept, 2.5}, std::pair{duplicate, -2.5}})
        Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                            {QStringLiteral("ISCORR"), cds::Value(QStringLiteral("1"))},
                            {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 3, 31))},
                            {QStringLiteral("DOCTIME"), cds::Value(QStringLiteral("23:59:59"))},
                            {QStringLiteral("SUMSEB"), cds::Value(sum)}});
    const int lost = Move(999999, 15, false, 1, 1, doc);
    auto merge = [&] {
        const QString text = QStringLiteral("%1/%2/%3")
                                 .arg(Count(kMat, QStringLiteral("(ID_ = %1)").arg(duplicate)))
                                 .arg(Value(kMoves, moved, "CONNECT_") == kept ? QStringLiteral("moved") : QStringLiteral("stays"))
                                 .arg(Count(kMoves, QStringLiteral("(ISCORR_ = '1')")));
        return text == QLatin1String("1/stays/2") ? QStringLiteral("before") : text == QLatin1String("0/moved/0") ? QStringLiteral("after") : text;
    };
    // Steps: the merge's three tables, the lost movement's deletion, the batch of cards; a merged
    // register makes no more merge steps, a deleted movement no more deletion step.
    struct TKill
    {
        int At;
        const char* Merge;
        int Lost;
        double End;
    };
    for (const TKill& k : {TKill{1, "before", 1, 999}, TKill{2, "before", 1, 999}, TKill{3, "before", 1, 999}, TKill{4, "after", 1, 999},
                           TKill{1, "after", 1, 999}, TKill{2, "after", 0, 999}, TKill{0, "after", 0, 164}}) {
        SCOPED_TRACE(k.At);
        EXPECT_EQ(RunChild(QStringLiteral("rebuild"), k.At), k.At != 0);
        EXPECT_EQ(merge(), QString::fromLatin1(k.Merge));
        EXPECT_EQ(Count(kMoves, QStringLiteral("(ID_ = %1)").arg(lost)), k.Lost);
        // 15 + 4 - 3 = 16 units for 160 + 40 - 36 = 164 once the batch is written.
        EXPECT_DOUBLE_EQ(Value(kMat, kept, "ESUMSEB_"), k.End);
    }
}

}  // namespace tStockProcesses
