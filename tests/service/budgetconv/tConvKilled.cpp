// A conversion run killed with SIGKILL in a child process in the middle of a stage (the old
// balances deleted, their opening balances not yet zeroed), then "Выполнить" again: the killed
// stage took effect not at all, the stage finished before it stays recorded and is not run again
// (its operations would be swapped back), and the result equals a run never interrupted. On a
// Firebird server of the test's own and on a dBASE folder.

#include "tKilledRun.h"

#include "core/util/uMessageBox.h"
#include "service/budgetconv/uConvertPSBudjet.h"

#include "tConvFixture.h"

#include <csignal>

using namespace tMigration;

namespace tConvKilled {

const QString kOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");
const QString kJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
const QString kTotals = QStringLiteral("РЕГИСТР.БУХИТОГИ");

std::unique_ptr<TConvertPSBudjet> NewRun()
{
    auto run = std::make_unique<TConvertPSBudjet>();
    run->DocumentsDate = QDate(2011, 1, 13);
    run->Chosen[1] = run->Chosen[3] = true;
    return run;
}

TEST(ConvKilledChild, DISABLED_Run)
{
    auto host = OpenChildHost();
    ASSERT_TRUE(host);
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun();
    run->Replacement.OnStatement = [](const QString& s) {
        if (s.startsWith(QStringLiteral("UPDATE REG0001")))
            std::raise(SIGKILL);
    };
    run->RunChosen();
}

class ConvKilled : public TKilledSuite
{
protected:
    void SetUp() override { OpenStorage(QStringLiteral("CONV.GDB")); }
};

TEST_P(ConvKilled, TheKilledStageLeavesNothingAndTheFinishedOneIsNotRunAgain)
{
    std::unique_ptr<tDocumentFixture::TBudgetMode> budget = std::make_unique<tDocumentFixture::TBudgetMode>(*Host);
    ASSERT_TRUE(budget->Ok);
    QList<QVariantMap> ops;
    for (int i = 0; i < 2; ++i)
        ops << QVariantMap{{"CODE_", QStringLiteral("ОП%1").arg(i)}, {"DESCR_", QStringLiteral("Операция %1").arg(i)}, {"ELEMENT_", "1"},
                           {"DEL_", "0"}, {"ISBUDJET_", "1"}};
    const QList<int> ids = Host->AddRows(kOperations, ops);
    ASSERT_EQ(ids.size(), 2);
    const QString table = Host->Dictionary().FindTable(kOperations)->CODE_;
    Host->Exec(QStringLiteral("update %1 set IDCONOP_ = ? WHERE ID_ = ?").arg(table), {ids[1], ids[0]});
    Host->Exec(QStringLiteral("update %1 set IDCONOP_ = ? WHERE ID_ = ?").arg(table), {ids[0], ids[1]});
    Host->AddRows(kJournal, {{{"DOCDATE_", QDate(2010, 12, 1)}, {"IDHOPER_", ids[0]}}, {{"DOCDATE_", QDate(2010, 12, 2)}, {"IDHOPER_", ids[1]}}});
    const int acc = Host->BudgetAccount(QStringLiteral("105.36.1"));
    Host->AddRows(kTotals, {{{"ID_", 201}, {"PERIOD_", QDate(2010, 12, 1)}, {"IDACC_", acc}, {"SALDOB_", 7.0}},
                            {{"ID_", 202}, {"PERIOD_", QDate(2011, 1, 1)}, {"IDACC_", acc}, {"SALDOB_", 8.0}}});
    const QStringList totals = tConv::Read(kTotals, QString(), {"PERIOD_", "SALDOB_"});
    ASSERT_EQ(totals.size(), 2);
    const QStringList swapped = {QString::number(ids[1]), QString::number(ids[0])};

    // the child opens the configuration in budget mode, as the stored option says
    EXPECT_TRUE(RunChild(QStringLiteral("ConvKilledChild.DISABLED_Run"), {}));

    // The operations' stage was committed and recorded; the killed stage left nothing.
    EXPECT_EQ(tConv::Read(kJournal, QString(), {"IDHOPER_"}), swapped);
    EXPECT_EQ(tConv::Read(kTotals, QString(), {"PERIOD_", "SALDOB_"}), totals);
    auto check = NewRun();
    EXPECT_TRUE(check->StageRecorded(1));
    EXPECT_FALSE(check->StageRecorded(3));

    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun();
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[1], TConvertPSBudjet::TStageResult::Recorded);
    EXPECT_EQ(run->Results[3], TConvertPSBudjet::TStageResult::Done);
    // as a run never interrupted
    EXPECT_EQ(tConv::Read(kJournal, QString(), {"IDHOPER_"}), swapped);
    EXPECT_EQ(tConv::Read(kTotals, QString(), {"PERIOD_", "SALDOB_"}), QStringList{QStringLiteral("01.01.2011|0.00")});
}

INSTANTIATE_TEST_SUITE_P(Storages, ConvKilled, ::testing::Values("INTERBASE", "DBF"));

}  // namespace tConvKilled
