// The main window's commands open the journal of entries and the bookkeeping totals in their windows
// once the journals are registered (no "not available" answer), and an open window is not opened twice.

#include "tJournalsFixture.h"

#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/journals/uTotalsForm.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QApplication>
#include <QPointer>

using namespace tJournals;

namespace {

template <typename Form>
QList<Form*> Windows()
{
    QList<Form*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form*>(w))
            list << f;
    return list;
}

class RunnerOpens : public JournalsSuite
{
protected:
    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : Windows<TAccountingListForm>())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        JournalsSuite::TearDown();
    }
};

}  // namespace

TEST_F(RunnerOpens, TheJournalOfEntriesAndTheTotalsFromTheMainMenu)
{
    InstallJournalEntries(Console());
    RegisterJournalWindows();
    TScriptedMessageBoxes none;
    OpenEntriesJournal(nullptr, 0);
    const QList<TJournalEntriesForm*> journals = Windows<TJournalEntriesForm>();
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals[0]->RightsKey, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    EXPECT_TRUE(ShownIds(journals[0]->GridDataSet).contains(D.AutoPosted));
    OpenBookkeepingTotals(nullptr, 0);
    const QList<TBookkeepingTotalsForm*> totals = Windows<TBookkeepingTotalsForm>();
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0]->windowTitle(), QStringLiteral("Бухгалтерские итоги"));
    EXPECT_TRUE(totals[0]->Totals);
}
