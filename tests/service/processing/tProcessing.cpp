// The processing run and its window: the fixed order of the run, its three endings, the record
// loop's batched writing and stay flag, the period's condition, and the window's behaviour while a
// run goes (break, a second start, closing, Enter).

#include "tProcessingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uProcessing.h"
#include "service/processing/uProcessingForm.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tProcessingFixture;

namespace tProcessing {

// A processing that records its calls; its stage 0 walks the selection it is given.
class TTestProcessing : public TProcessing
{
public:
    // Names are appended before a hook does anything else, so even a refusing hook leaves its
    // trace and a test can compare the whole run with one list.
    QStringList Calls;
    // Not owned; it must outlive the run. Left null, stage 0 opens without anything to walk and
    // the run ends as Failed right after Open0.
    TDnDataSet* Selection = nullptr;
    bool PrepareResult = true;
    // The returned value is the stay flag: true makes the next fetch remain at the same position,
    // false moves on. Setting stop ends the loop after this record. When empty, the base record
    // step runs instead.
    std::function<bool(bool& stop)> OnRecord;

    bool Prepare() override
    {
        Calls << QStringLiteral("Prepare");
        // The base Prepare stands first in the && so that it still runs when PrepareResult is
        // false; the other order would skip it.
        return TProcessing::Prepare() && PrepareResult;
    }
    bool Finish() override
    {
        Calls << QStringLiteral("Finish");
        return true;
    }
    bool OpenStage0() override
    {
        Calls << QStringLiteral("Open0");
        // The loop walks FSelection, so it has to be set by the time this hook returns.
        FSelection = Selection;
        return true;
    }
    bool OpenStage1() override
    {
        // Only the opening of stage 1 is recorded, which is why a full list goes from Open1
        // straight to Finish.
        Calls << QStringLiteral("Open1");
        return true;
    }
    bool BeforeLoop0() override
    {
        Calls << QStringLiteral("Before0");
        return true;
    }
    bool AfterLoop0() override
    {
        Calls << QStringLiteral("After0");
        return true;
    }
    bool ProcessRecord0(bool& stop) override
    {
        Calls << QStringLiteral("Record");
        return OnRecord ? OnRecord(stop) : TProcessing::ProcessRecord0(stop);
    }
};

using ProcessingRun = TProcessingSuite<false>;

// A group of `count` counterparties of their own; the group's id.
int AddCounterparties(tDocumentsHost::TDocumentsHost& host, const QString& prefix, int count)
{
    // The group is itself a row of the same table with ELEMENT_ 0; the members carry ELEMENT_ 1
    // and point to it by PARENT_. Prefix "ПАК" gives the codes "ПАК-1", "ПАК-2" and so on.
    const int group = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), prefix},
                                                                          {QStringLiteral("DESCR_"), prefix},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("0")},
                                                                          {QStringLiteral("DEL_"), QStringLiteral("0")}});
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("%1-%2").arg(prefix).arg(i)},
                            {QStringLiteral("DESCR_"), QStringLiteral("Контрагент %1").arg(i)},
                            {QStringLiteral("PARENT_"), group},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                            {QStringLiteral("DEL_"), QStringLiteral("0")}};
    // EXPECT, since the ASSERT macros return without a value and cannot stand in a function that
    // returns int. A count of 0 adds no member and expects 0 ids, which gives the empty group.
    EXPECT_EQ(host.AddRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), rows).size(), count);
    return group;
}

// Opens the members of a group; the group row is not among them, because its own PARENT_ is not
// the group's id. The caller owns the set and must keep it alive longer than the processing that
// gets the raw pointer.
std::unique_ptr<TDnDataSet> GroupSelection(int group)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    set->AddCondition(set->IdTerm(QStringLiteral("PARENT_"), group), true);
    EXPECT_TRUE(set->Open());
    // Editing _DESCR_ does not change a record's place in this order, so a loop can edit what it
    // walks without meeting a record twice or missing one.
    set->SetIndexFields(QStringLiteral("_ID_"));
    return set;
}

// One table drives all the endings. The record callback changes no data, so the same two
// counterparties serve each case, while the processing and the message boxes are made anew per
// case.
TEST_F(ProcessingRun, TheRunKeepsItsOrderAndEndsWithTheMessageOfItsOutcome)
{
    const int group = AddCounterparties(Host(), QStringLiteral("ПОР"), 2);
    auto selection = GroupSelection(group);
    struct TCase
    {
        const char* Name;
        QStringList Stages;
        bool WithSelection;
        bool PrepareResult;
        // Counted from 1. The counter is raised before it is compared, so 0 never matches.
        int StopAt;      // the record that sets stop (0: none)
        bool Break;      // with the break flag set
        TProcessingOutcome Outcome;
        QStringList Calls;
    };
    // The two Record entries are the two counterparties of the group; a different count above
    // needs a different list here.
    const QStringList full{"Prepare", "Open0", "Before0", "Record", "Record", "After0", "Open1", "Finish"};
    // Finish closes each of the lists, even when Prepare refused. After0 is missing wherever the
    // loop was stopped: with StopAt 1 there is one Record, with StopAt 2 there are two, and then
    // Finish follows at once.
    const std::vector<TCase> cases{
        {"no stage", {}, true, true, 0, false, TProcessingOutcome::Done, {"Prepare", "Finish"}},
        {"two stages", {"A", "B"}, true, true, 0, false, TProcessingOutcome::Done, full},
        {"no selection", {"A", "B"}, false, true, 0, false, TProcessingOutcome::Failed, {"Prepare", "Open0", "Finish"}},
        {"prepare refuses", {"A"}, true, false, 0, false, TProcessingOutcome::Failed, {"Prepare", "Finish"}},
        {"stop with break", {"A", "B"}, true, true, 1, true, TProcessingOutcome::Broken, {"Prepare", "Open0", "Before0", "Record", "Finish"}},
        {"stop without break", {"A"}, true, true, 2, false, TProcessingOutcome::Failed,
         {"Prepare", "Open0", "Before0", "Record", "Record", "Finish"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestProcessing p;
        p.Stages = c.Stages;
        p.Selection = c.WithSelection ? selection.get() : nullptr;
        p.PrepareResult = c.PrepareResult;
        int n = 0;
        p.OnRecord = [&](bool& stop) {
            if (++n == c.StopAt) {
                // Stop alone means failure; only together with FBreak does it count as a break by
                // the user. Both are set in the same record, before the loop looks at stop.
                p.FBreak = c.Break;
                stop = true;
            }
            return false;
        };
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(p.Run(), c.Outcome);
        EXPECT_EQ(p.Calls, c.Calls);
        // ASSERT, because the lines below index the first box.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Обработка"));
        EXPECT_EQ(boxes.Asked()[0].Text, TProcessing::OutcomeText(c.Outcome));
        // A break is shown with the error icon too; only Done gets the information icon.
        EXPECT_EQ(boxes.Asked()[0].Flags, c.Outcome == TProcessingOutcome::Done ? MB_ICONINFORMATION : MB_ICONERROR);
        EXPECT_FALSE(p.FRunning);
    }
    // The loop compares the box with OutcomeText itself, so a wrong wording would match itself
    // there. These literals pin two of the texts.
    EXPECT_EQ(TProcessing::OutcomeText(TProcessingOutcome::Broken), QStringLiteral("Процесс прерван пользователем!"));
    EXPECT_EQ(TProcessing::OutcomeText(TProcessingOutcome::Failed), QStringLiteral("Ошибка в ходе обработки!"));
}

TEST_F(ProcessingRun, AnExceptionEndsTheRunAsFailedFinishesItAndGoesOn)
{
    const int group = AddCounterparties(Host(), QStringLiteral("ИСК"), 1);
    auto selection = GroupSelection(group);
    TTestProcessing p;
    p.Stages = {QStringLiteral("A")};
    p.Selection = selection.get();
    // The return type is spelled out because a body that only throws would deduce void, which does
    // not fit a callback returning bool.
    p.OnRecord = [](bool&) -> bool { throw std::runtime_error("отказ"); };
    TScriptedMessageBoxes boxes({IDOK});
    // The exception leaves Run only after Finish and the failure message. Run returns no outcome
    // then, so the checks below read it from LastOutcome.
    EXPECT_THROW(p.Run(), std::runtime_error);
    EXPECT_EQ(p.Calls.last(), QStringLiteral("Finish"));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Ошибка в ходе обработки!"));
    EXPECT_FALSE(p.FRunning);
    EXPECT_EQ(p.LastOutcome, TProcessingOutcome::Failed);
}

// Forty records, so that the limit of thirty is passed once and a remainder is left for the end of
// the loop.
TEST_F(ProcessingRun, PendingChangesAreWrittenWhenMoreThanThirtyWaitAndTheRestAtTheEnd)
{
    const int group = AddCounterparties(Host(), QStringLiteral("ПАК"), 40);
    auto selection = GroupSelection(group);
    TTestProcessing p;
    p.Stages = {QStringLiteral("A")};
    p.Selection = selection.get();
    QList<int> pending;
    p.OnRecord = [&](bool&) {
        // Taken before this record's own edit, so pending[i] is what waited when record i (from 0)
        // arrived. Record 30 finds 30 and makes it 31; that is written before record 31, which
        // finds 0. Record 39 finds 8 and leaves 9 for the write at the end.
        pending << selection->ChangeCount();
        selection->Edit();
        selection->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Изменен")));
        selection->Post();
        return false;
    };
    TScriptedMessageBoxes boxes({IDOK});
    ASSERT_EQ(p.Run(), TProcessingOutcome::Done);
    // With 30 changes waiting the next record comes without a write; with 31 they are written first.
    ASSERT_EQ(pending.size(), 40);
    EXPECT_EQ(pending[30], 30);
    EXPECT_EQ(pending[31], 0);
    EXPECT_EQ(*std::max_element(pending.begin(), pending.end()), 30);
    EXPECT_EQ(selection->ChangeCount(), 0);
    // A newly opened set shows what was stored, not what the walked set holds in memory.
    auto stored = GroupSelection(group);
    int changed = 0;
    for (stored->First(); stored->Fetch();)
        changed += stored->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Изменен");
    EXPECT_EQ(changed, 40);
}

TEST_F(ProcessingRun, AnEmptySelectionAndTheStayFlagAfterAPhysicalDelete)
{
    // Empty: the loop's two ends, no record, done.
    {
        // The group exists but has no members, so the selection opens with no records, which is
        // different from having no selection: the run is Done, not Failed.
        const int empty = AddCounterparties(Host(), QStringLiteral("ПУС"), 0);
        auto selection = GroupSelection(empty);
        TTestProcessing p;
        p.Stages = {QStringLiteral("A")};
        p.Selection = selection.get();
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(p.Run(), TProcessingOutcome::Done);
        // The parentheses are needed: the preprocessor does not treat braces as grouping and would
        // split the list at its commas.
        EXPECT_EQ(p.Calls, (QStringList{"Prepare", "Open0", "Before0", "After0", "Finish"}));
    }
    // Each record deleted physically: the next fetch stays on the record that moved up, so every
    // record is seen once and all are gone.
    const int group = AddCounterparties(Host(), QStringLiteral("ОСТ"), 5);
    auto selection = GroupSelection(group);
    TTestProcessing p;
    p.Stages = {QStringLiteral("A")};
    p.Selection = selection.get();
    QList<qint64> seen;
    p.OnRecord = [&](bool&) {
        // The id has to be read before the delete, after which another record is current.
        seen << selection->GetFieldValue(QStringLiteral("_ID_")).toInt();
        // The result of the delete becomes the stay flag. If the loop moved on instead, deleting
        // record 1 would pull 2 into its place and the next fetch would give 3, then 5: three of
        // five seen.
        return selection->MarkDeleted(QStringLiteral("1"), true);
    };
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(p.Run(), TProcessingOutcome::Done);
    EXPECT_EQ(seen.size(), 5);
    // The count alone would also accept a record seen twice in place of another; the set of ids
    // rules that out.
    EXPECT_EQ(QSet<qint64>(seen.begin(), seen.end()).size(), 5);
    EXPECT_EQ(GroupSelection(group)->RecordCount(), 0);
}

TEST_F(ProcessingRun, ThePeriodGivesFourFormsOfTheCondition)
{
    const QDate b(2024, 1, 1), e(2024, 3, 31);
    // Both bounds are inclusive.
    EXPECT_EQ(TProcessing::PeriodCondition(b, e), QStringLiteral("(DOCDATE_ >= '01.01.2024') and (DOCDATE_ <= '31.03.2024')"));
    EXPECT_EQ(TProcessing::PeriodCondition(b, QDate()), QStringLiteral("(DOCDATE_ >= '01.01.2024')"));
    // Without a begin date, documents that have no date pass as well; any begin date excludes
    // them, since a comparison with null is not true.
    EXPECT_EQ(TProcessing::PeriodCondition(QDate(), e), QStringLiteral("(DOCDATE_ is null) or (DOCDATE_ <= '31.03.2024')"));
    EXPECT_EQ(TProcessing::PeriodCondition(QDate(), QDate()), QString());
}

// ---- the window -------------------------------------------------------------------------------

class TTestForm : public TProcessingForm
{
public:
    explicit TTestForm(TTestProcessing* p) : TProcessingForm(p), Test(p)
    {
        // The base constructor has already run when the titles are set, so the list of stages must
        // be filled again here.
        p->Stages = {QStringLiteral("Первый этап"), QStringLiteral("Второй этап")};
        FillStages();
    }
    TTestProcessing* Test;
};

TEST_F(ProcessingRun, TheWindowTicksOnlyByTheRunAndReadsThePeriodBack)
{
    TTestForm form(new TTestProcessing);
    // An idle gauge is empty, never Qt's busy indicator (a range of 0 to 0), before and after a run.
    const auto idleGauge = [&form] {
        EXPECT_GT(form.ctGaugeProcess->maximum(), form.ctGaugeProcess->minimum());
        EXPECT_EQ(form.ctGaugeProcess->value(), form.ctGaugeProcess->minimum());
    };
    idleGauge();
    QListWidgetItem* item = form.ctCheckListBox->item(0);
    item->setCheckState(Qt::Checked);   // as a click would
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("05.02.2024"));
    // Month 13 makes this no date. The end then counts as not given, and the condition keeps only
    // its begin bound.
    form.ctInitDateStringFrameEDate->ctMaskEdit->setText(QStringLiteral("31.13.2024"));
    // Setting the texts in code moves no focus, so the handler that reads both edits into the
    // processing is called directly.
    form.ctPanelPeriodExit();
    EXPECT_EQ(form.Processing->FBeginDate, QDate(2024, 2, 5));
    EXPECT_FALSE(form.Processing->FEndDate.isValid());
    EXPECT_EQ(form.Processing->PeriodCondition(), QStringLiteral("(DOCDATE_ >= '05.02.2024')"));
    // The run ticks the stages it reaches (the second has no selection here: it is not reached).
    TScriptedMessageBoxes boxes({IDOK});
    // No selection was given, so the run fails after stage 0 is opened. The first tick stays
    // although the stage did not succeed: a tick means reached, not done.
    form.ctBitBtnConvert->click();
    EXPECT_EQ(form.ctCheckListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.ctCheckListBox->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.ctLabelCounterModify->text(), QStringLiteral("[0]"));
    EXPECT_TRUE(form.ctBitBtnClose->isEnabled());
    idleGauge();
}

TEST_F(ProcessingRun, DuringARunASecondStartIsIgnoredEscBreaksAndClosingWaitsForTheEnd)
{
    const int group = AddCounterparties(Host(), QStringLiteral("ОКН"), 3);
    auto selection = GroupSelection(group);
    auto* p = new TTestProcessing;
    // The window may delete itself on closing; the QPointer then turns null instead of dangling.
    QPointer<TTestForm> form = new TTestForm(p);
    form->setAttribute(Qt::WA_DeleteOnClose);
    p->Selection = selection.get();
    form->show();
    int records = 0;
    bool closedDuringRun = false;
    p->OnRecord = [&](bool& stop) {
        ++records;
        // All attempts are made within the first record, while the run is certainly going.
        if (records == 1) {
            EXPECT_FALSE(form->ctBitBtnClose->isEnabled());
            form->ctBitBtnConvert->click();       // disabled: nothing
            form->cmdProcessing->trigger();        // ignored while running
            form->close();                         // asks, breaks, waits
            // Captured here and checked after the run. The null test comes first, so a window
            // already deleted would give false rather than be dereferenced.
            closedDuringRun = !form.isNull() && form->isVisible();
        }
        // Read after close() has asked, so the Yes takes effect in the same record: one record is
        // counted out of three.
        stop = p->FBreak;
        return false;
    };
    // The question to break, answered Yes; the ending.
    TScriptedMessageBoxes boxes({IDYES, IDOK});
    form->cmdProcessingExecute();
    EXPECT_TRUE(closedDuringRun);
    EXPECT_EQ(records, 1);
    // A single Prepare shows that neither the button nor the action started a second run.
    EXPECT_EQ(p->Calls.count(QStringLiteral("Prepare")), 1);
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Процесс прерван пользователем!"));
    // The postponed close may need the event loop. A hidden window and a deleted one are both
    // accepted below.
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    // If the window has deleted itself, the pointer is null and delete does nothing.
    delete form.data();

    // Esc during a run is the break.
    auto* q = new TTestProcessing;
    TTestForm second(q);
    q->Selection = selection.get();
    int seen = 0;
    q->OnRecord = [&](bool& stop) {
        if (++seen == 1)
            QTest::keyClick(&second, Qt::Key_Escape);
        stop = q->FBreak;
        return false;
    };
    // One answer, for the ending: unlike closing, Esc is expected to break without a question.
    TScriptedMessageBoxes more({IDOK});
    second.cmdProcessingExecute();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(q->LastOutcome, TProcessingOutcome::Broken);
}

TEST_F(ProcessingRun, EnterInAnEditMovesToTheNextControl)
{
    TTestForm form(new TTestProcessing);
    form.show();
    // A widget gets the keyboard focus only in an active window, and only once events are
    // processed. The ASSERT below keeps the test from passing merely because the edit never had
    // focus.
    QApplication::setActiveWindow(&form);
    QLineEdit* begin = form.ctInitDateStringFrameBDate->ctMaskEdit;
    begin->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(begin->hasFocus());
    QTest::keyClick(begin, Qt::Key_Return);
    EXPECT_FALSE(begin->hasFocus());
    // Enter must not reach the start button and begin a run.
    EXPECT_FALSE(form.Processing->FRunning);
}

}  // namespace tProcessing
