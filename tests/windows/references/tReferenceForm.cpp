// The reference-book window over the small accounting configuration: every book opens set up by
// its key, groups are entered and left, rows are marked deleted with their subtree, element forms
// open by kind, the filter form's clauses, and the choice in its nested loop.
#include "tReferencesFixture.h"

#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/DBSTreeView.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uDataTableForm.h"

#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTest>
#include <QTimer>

using namespace tReferencesFixture;

namespace {

// Adds nothing to TReferencesSuite; it only gives the window tests a suite name of their own.
class ReferenceWindow : public TReferencesSuite
{
};

// Reads the ids in the order the dataset currently gives them, so a test can check sorting and
// membership in one comparison. The walk moves the cursor and leaves it on the first row: a test
// that needs a particular row has to call Locate after this, not before.
QList<int> RowIds(TReferenceForm* form)
{
    QList<int> ids;
    cds::ClientDataSet* set = form->Book->MainDataSet->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next())
        ids << int(set->FieldByName(u"ID_")->AsInteger());
    set->First();
    return ids;
}

// Puts the cursor on the row with this id and runs the form's data-change handler directly, so
// that what the form keeps about the current row belongs to the new one. The ASSERT ends only this
// helper: when the id is not found the failure is recorded, but the calling test goes on.
void Locate(TReferenceForm* form, int id)
{
    ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
    form->SetMarkerSelected(true);   // the row's icon column, where Enter opens the row
    form->ctListDataSourceDataChange();
}

}  // namespace

TEST_F(ReferenceWindow, EveryBookOfTheCatalogueOpensSetUpByItsKey)
{
    struct TCase
    {
        // Books whose key is not in this table get only the general checks made in the main loop.
        QString Key;
        bool Tree;          // a book with group levels shows its tree
        QString Element;    // icon of an element
        // Compared after the index fields are joined with ';', upper-cased and stripped of spaces,
        // so it has to be written in that form.
        QString Order;      // order of the grid in group mode
    };
    const QList<TCase> special = {
        {QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true, QStringLiteral("ACTELEMENT"), QStringLiteral("NOBALANCE_;CODE_")},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), true, QStringLiteral("ELEMENT"), QStringLiteral("ELEMENT_;LVL_;CODE_")},
        {QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), false, QStringLiteral("ELEMENT"), QStringLiteral("ELEMENT_;LVL_;CODE_")},
    };
    // Every row of the catalogue, each opened in its window from the menu's road.
    const QStringList keys = CatalogueKeys();
    // Without a lower bound an empty catalogue would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_GE(keys.size(), 15);
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        TReferenceForm* form = OpenBook(key);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Book->MainDataSet->ctClientDataSet1->Active());
        EXPECT_EQ(form->windowTitle(), form->Book->Title);
        // The window was opened from the menu and not for a choice, so its choose button stays
        // hidden. isVisibleTo asks about the button's own state relative to the form, whether or
        // not the form is on screen.
        EXPECT_FALSE(form->findChild<TDnButton*>(QStringLiteral("btn_cmdChoose"))->isVisibleTo(form));
        EXPECT_GE(form->ctDBGrid->ColumnCount(), 2);   // never a grid without columns
        for (const TCase& c : special) {
            if (c.Key != key)
                continue;
            EXPECT_EQ(form->ctTreeView->isVisibleTo(form), c.Tree);
            EXPECT_EQ(form->IconElement, c.Element);
            EXPECT_EQ(form->Book->MainDataSet->ctClientDataSet1->CurrentIndexFields().join(u';').toUpper().remove(u' '), c.Order);
        }
        if (key == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) {
            EXPECT_EQ(form->cmdOpenSubordinated->text(), QStringLiteral("Справочники"));
            EXPECT_EQ(form->IconGroup, QStringLiteral("ACTDIRCLOSE"));
        }
        form->close();
        Flush();
    }
}

// Follows one path through the test book: top level, group 100, its subgroup 101, then back up
// twice by different keys. RowIds resets the cursor, which is why a Locate comes before the keys
// that act on a row.
TEST_F(ReferenceWindow, EnterAndEscWalkTheGroupsWithTheirUpRows)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RowIds(form), (QList<int>{100, 106, 104, 105}));   // groups first, then by code
    Locate(form, 100);
    form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(form->CurrentGroupID, 100);
    EXPECT_EQ(form->GroupLevel, 1);
    EXPECT_EQ(RowIds(form), (QList<int>{100, 101, 103}));   // the current group first, as an up row
    Locate(form, 101);
    form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(RowIds(form), (QList<int>{100, 101, 102}));   // both ancestors stand first
    // Inside 101 the two leading rows are the way up, not contents: both 100 and 101 report
    // RowIsUp, and only 102 is a member of the group.
    Locate(form, 100);
    EXPECT_TRUE(form->RowIsUp);
    Locate(form, 101);
    EXPECT_TRUE(form->RowIsUp);
    EXPECT_EQ(form->IconOfRow(), QStringLiteral("DIROPEN"));
    Locate(form, 102);
    EXPECT_EQ(form->IconOfRow(), QStringLiteral("ELEMENT"));
    // RowIconName is asked directly, without a deleted row at hand: with the second flag true the
    // names end in DEL, and the first flag decides between the DIR and ELEMENT families.
    EXPECT_EQ(form->RowIconName(true, true, false), QStringLiteral("DIRDEL"));
    EXPECT_EQ(form->RowIconName(false, true, false), QStringLiteral("ELEMENTDEL"));
    // The cursor was left on 102, and Enter there would act on the element; the group's own row
    // has to be current for Enter to leave the group.
    Locate(form, 101);
    // Enter on the current group's own row leaves it; Esc in a subgroup opens the first row.
    form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(form->CurrentGroupID, 100);
    // Goes into 101 again so that Esc starts from the same place as Enter did. Esc needs no
    // Locate, and the result is the same parent, 100.
    Locate(form, 101);
    form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(form->CurrentGroupID, 101);
    form->HandleReferenceKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(form->CurrentGroupID, 100);
    // List mode: every row of the book in code order.
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    // Seven is the sum of the levels seen above: 100, 106, 104 and 105 at the top, 101 and 103 in
    // group 100, and 102 in group 101.
    EXPECT_EQ(RowIds(form).size(), 7);
    form->close();
    Flush();
}

// Asks SortOrderFor for the order text instead of clicking titles. In group mode a plain field
// follows the element and level fields, so groups stay together; in list mode it stands alone. The
// two ID... fields get CODE_ as a second key, which orders rows with equal values. The strings are
// compared exactly, including case.
TEST_F(ReferenceWindow, TitleClicksSortByTheBooksRules)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    struct TCase
    {
        bool ListMode;
        QString Field, Order;
    };
    const QList<TCase> cases = {
        {false, QStringLiteral("DESCR_"), QStringLiteral("_element_; lvl_; DESCR_")},
        {true, QStringLiteral("DESCR_"), QStringLiteral("_DESCR_")},
        {false, QStringLiteral("IDDESCR_IDKAG_"), QStringLiteral("_IDDESCR_IDKAG_;CODE_")},
        {true, QStringLiteral("IDCODE_IDACC_"), QStringLiteral("_IDCODE_IDACC_;CODE_")},
    };
    for (const TCase& c : cases) {
        // Set on the book directly, without running the list-mode command: only the text of the
        // order is wanted here, so the rows need not be reloaded.
        form->Book->ListMode = c.ListMode;
        EXPECT_EQ(form->SortOrderFor(c.Field), c.Order) << c.Field.toStdString();
    }
    // The last case leaves the book in list mode; it goes back to group mode before the window
    // closes.
    form->Book->ListMode = false;
    form->close();
    Flush();
    TReferenceForm* chart = OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_NE(chart, nullptr);
    // The chart of accounts has its own leading field, so in group mode the same DESCR_ gives a
    // different prefix than in the test book.
    EXPECT_EQ(chart->SortOrderFor(QStringLiteral("DESCR_")), QStringLiteral("_nobalance_;DESCR_"));
    chart->close();
    Flush();
}

// The same command deletes and restores, depending on the mark of the current row, and the
// question's text shows which of the two is about to happen. The result is read through DeletedIds
// by table name, not from the grid.
TEST_F(ReferenceWindow, DeletingAGroupMarksItsSubtreeAndASecondDeleteRestoresIt)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    Locate(form, 100);
    {
        TScriptedMessageBoxes boxes{IDYES};
        form->ApplicationEvents1Idle();
        form->cmdDeleteExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    // 102 lies two levels down, in 101, so marking only the direct children of 100 would miss it.
    // The top-level rows 104, 105 and 106 stay unmarked.
    EXPECT_EQ(DeletedIds(QStringLiteral("SPR0003")), (QList<int>{100, 101, 102, 103}));
    Locate(form, 100);
    {
        TScriptedMessageBoxes boxes{IDNO};   // No changes nothing
        form->cmdDeleteExecute();
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Восстановить информацию?"));
    }
    EXPECT_EQ(DeletedIds(QStringLiteral("SPR0003")).size(), 4);
    Locate(form, 100);
    {
        TScriptedMessageBoxes boxes{IDYES};
        form->cmdDeleteExecute();
    }
    // An empty list means that the restore went down the subtree as well; restoring the group's
    // row alone would leave 101, 102 and 103 marked.
    EXPECT_TRUE(DeletedIds(QStringLiteral("SPR0003")).isEmpty());
    // An element alone.
    Locate(form, 104);
    {
        // Two answers for two questions: the delete of 104 and then its restore.
        TScriptedMessageBoxes boxes{IDYES, IDYES};
        form->cmdDeleteExecute();
        EXPECT_EQ(DeletedIds(QStringLiteral("SPR0003")), (QList<int>{104}));
        Locate(form, 104);
        form->cmdDeleteExecute();
    }
    EXPECT_TRUE(DeletedIds(QStringLiteral("SPR0003")).isEmpty());
    form->close();
    Flush();
}

TEST_F(ReferenceWindow, ElementFormsOpenByKindAndAnUnknownKindIsRefused)
{
    {
        QStringList shown;
        // The presenter writes into the local list by reference, so the previous one has to be put
        // back before this block ends. EXPECT_THROW, unlike ASSERT_THROW, lets the test go on to
        // that line even when the check fails.
        const auto previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
            shown << r.Caption + QLatin1Char('|') + r.Text;
            return IDOK;
        });
        EXPECT_THROW(TRefElementFactory::CreateRefElement(QStringLiteral("etNoSuchRefForm"), nullptr, QString()), ERefElementUnknown);
        SetMessageBoxPresenter(previous);
        EXPECT_EQ(shown, QStringList{QStringLiteral("Ошибка|TRefElementFactory.CreateRefElement [etNoSuchRefForm] : не определен класс "
                                                    "для инстанцирования формы элемента")});
    }
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    struct TCase
    {
        // As the cases show, 1 opens an element, 2 a group's own form, 3 a new group, and 4 and 5
        // a new element. The last two are expected to give the same result from row 104.
        int Mode;
        int Row;
        QString Kind;
        QString CaptionEnd;
        QString Element;   // the new row's flag; empty for an existing row
    };
    const QList<TCase> cases = {
        {1, 104, QStringLiteral("etRefForm"), QStringLiteral("[009] [Элемент В]"), QString()},
        {2, 100, QStringLiteral("etDirElement"), QStringLiteral("[01] [Группа 1]"), QString()},
        {3, 104, QStringLiteral("etDirElement"), QStringLiteral(" [новая группа]"), QStringLiteral("0")},
        {4, 104, QStringLiteral("etRefForm"), QStringLiteral(" [новый элемент]"), QStringLiteral("1")},
        {5, 104, QStringLiteral("etRefForm"), QStringLiteral(" [новый элемент]"), QStringLiteral("1")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        // For modes 3 to 5 this is only the row the user stands on when asking for a new one; the
        // form that opens must not edit it.
        Locate(form, c.Row);
        QWidget* opened = form->OpenElement(c.Mode);
        ASSERT_NE(opened, nullptr);
        auto* element = qobject_cast<TTestElementForm*>(opened);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->Kind, c.Kind);
        EXPECT_TRUE(element->Caption.endsWith(c.CaptionEnd)) << element->Caption.toStdString();
        EXPECT_EQ(element->Book->OpenMode, c.Mode);
        // An existing row must be the one located above. A new row is recognised by its element
        // flag, '0' for a group and '1' for an element, and must already have an id and a code
        // when the form opens.
        if (c.Element.isEmpty()) {
            EXPECT_EQ(element->Book->GetCurrentItem(false), c.Row);
        } else {
            EXPECT_EQ(element->Book->GetFieldValue(QStringLiteral("_ELEMENT_")).toString(), c.Element);
            // a new row: its id is drawn from the book's generator, never the source row's
            EXPECT_GT(element->Book->GetFieldValue(QStringLiteral("_ID_")).toInt(), 5000);
            EXPECT_FALSE(element->Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().isEmpty());
        }
        // A second opening of the same element brings its window to the front.
        if (c.Mode <= 2)
            EXPECT_EQ(form->OpenElement(c.Mode), nullptr);
        element->close();
        Flush();
    }
    // A group deeper than the book allows is refused.
    form->GroupLevel = form->Book->GroupLevels;
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_EQ(form->OpenElement(3), nullptr);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Превышен максимально допустимый уровень вложенности!"));
    }
    form->close();
    Flush();
}

// Calls the static ReferenceFilterText with rows built by hand, so no window is opened.
TEST_F(ReferenceWindow, FilterFormClausesQuoteTextsAndRefuseValuesThatDoNotRead)
{
    // An empty text becomes an empty Value, which stands for a bound the user left blank;
    // row("SUM_", "N", "", "100") therefore has only an upper bound.
    auto row = [](const char* code, const char* type, const QString& d1, const QString& d2 = QString()) {
        TFilterRow r;
        r.Code = QString::fromLatin1(code);
        r.FieldType = QString::fromLatin1(type);
        r.Descr1 = d1.isEmpty() ? cds::Value() : cds::Value(d1);
        r.Descr2 = d2.isEmpty() ? cds::Value() : cds::Value(d2);
        return r;
    };
    struct TCase
    {
        QList<TFilterRow> Rows;
        bool GroupMode;
        QString Quick;
        QString Text;
        QString Error;
    };
    // Rows are joined with "and", and the quick clause comes last. One text value gives an
    // equality with its quote doubled; a number gives >= and <= for the bounds present. Group mode
    // puts (element_ = '0') or ... in front, so group rows pass the filter too, but with no rows
    // the quick clause stands alone. 12abc is not a number and 31.02.2024 is not a date, so both
    // give an error and an empty text.
    const QList<TCase> cases = {
        {{row("DESCR_", "C", QStringLiteral("O'Brien"))}, false, QString(), QStringLiteral("(DESCR_='O''Brien')"), QString()},
        {{row("SUM_", "N", QString(), QStringLiteral("100"))}, true, QString(),
         QStringLiteral("(element_ = '0') or ((SUM_<=100))"), QString()},
        {{row("SUM_", "N", QStringLiteral("1"), QStringLiteral("2"))}, false, QStringLiteral("(OWNER_=5)"),
         QStringLiteral("(SUM_>=1) and (SUM_<=2) and (OWNER_=5)"), QString()},
        {{row("SUM_", "N", QStringLiteral("12abc"))}, false, QString(), QString(),
         QStringLiteral("Неверное значение \"12abc\" в строке \"Сумма\"!")},
        {{row("BDATE_", "D", QStringLiteral("31.02.2024"))}, false, QString(), QString(),
         QStringLiteral("Неверное значение \"31.02.2024\" в строке \"Сумма\"!")},
        {{}, true, QStringLiteral("(OWNER_=5)"), QStringLiteral("(OWNER_=5)"), QString()},
    };
    for (const TCase& c : cases) {
        QString error;
        // The one caption belongs to the first row by position. That is why the date case on
        // BDATE_ also names "Сумма" in its error: the message takes the caption, not the field's
        // code.
        EXPECT_EQ(TReferenceForm::ReferenceFilterText(c.Rows, {QStringLiteral("Сумма")}, c.GroupMode, c.Quick, &error), c.Text);
        EXPECT_EQ(error, c.Error);
    }
}

// Execute does not return until the choice is over, so the user's actions are registered with
// WhenChoiceOpen beforehand and run while Execute is waiting.
TEST_F(ReferenceWindow, ChoiceWaitsInItsLoopAndOnlyTheNewestWindowChooses)
{
    // Chosen: the element the user stood on.
    {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        WhenChoiceOpen(book.WindowName, [&] {
            auto* form = FindForm(book.WindowName);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" [выберите элемент]")));
            Locate(form, 104);
            form->HandleReferenceKey(Qt::Key_Return, Qt::NoModifier);
        });
        EXPECT_TRUE(book.Execute(true, -1));
        EXPECT_EQ(book.GetCurrentItem(true), 104);
    }
    // Closed without choosing: nothing.
    {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        WhenChoiceOpen(book.WindowName, [&] { FindForm(book.WindowName)->close(); });
        // 104 is passed in as the second argument, yet closing the window must still count as no
        // choice.
        EXPECT_FALSE(book.Execute(true, 104));
    }
    // Nested: the older window cannot choose while the newer one is open.
    {
        TReference outer(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        TReference inner(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("INNER_"));
        bool innerResult = false;
        // Starts at the wrong answer, as innerResult does, so the test fails if the inner callback
        // does not get to run.
        bool olderCouldChoose = true;
        WhenChoiceOpen(outer.WindowName, [&] {
            WhenChoiceOpen(QStringLiteral("INNER_"), [&] {
                auto* older = FindForm(outer.WindowName);
                auto* newer = FindForm(QStringLiteral("INNER_"));
                ASSERT_NE(older, nullptr);
                ASSERT_NE(newer, nullptr);
                Locate(older, 104);
                // The enabled state is refreshed on idle; calling the handler by hand makes the
                // next line read the state for row 104, an element that could be chosen if this
                // window were the newest.
                older->ApplicationEvents1Idle();
                olderCouldChoose = older->cmdChoose->isEnabled();
                Locate(newer, 2);
                newer->cmdChooseExecute();
            });
            // Runs inside the outer book's callback, so the outer Execute is still waiting
            // underneath. It returns once the newer window has chosen; only then is the outer
            // window closed, which makes the outer result false.
            innerResult = inner.Execute(true);
            FindForm(outer.WindowName)->close();
        });
        EXPECT_FALSE(outer.Execute(true));
        EXPECT_TRUE(innerResult);
        EXPECT_FALSE(olderCouldChoose);
        EXPECT_EQ(inner.GetCurrentItem(true), 2);
    }
    // Windows that chose and windows that were closed must both have left the list, or a leftover
    // entry would still count as an open choice.
    EXPECT_TRUE(ReferenceServices()->SelectionWindows.isEmpty());
}

// The list stands on a group (nothing to choose there); the user goes down to an element and
// presses Enter at once: the element is chosen as it is then, its form does not open instead.
TEST_F(ReferenceWindow, AnElementChosenAtOnceAfterArrivingOnItIsChosen)
{
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    int elementForms = 0;
    WhenChoiceOpen(book.WindowName, [&] {
        TReferenceForm* form = FindForm(book.WindowName);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(RowIds(form), (QList<int>{100, 106, 104, 105}));
        Locate(form, 100);
        // Undoes the marker that Locate switched on, so the keys below are pressed with the cursor
        // away from the icon column.
        form->SetMarkerSelected(false);
        form->ApplicationEvents1Idle();
        ASSERT_FALSE(form->cmdChoose->isEnabled()) << "a group is not chosen";
        // Down goes from 100 to 106, the second row in the order checked above. No idle call is
        // made between the two keys, so Enter must judge the row it is on now and not the disabled
        // state left by the group.
        QTest::keyClick(form->ctDBGrid, Qt::Key_Down);
        QTest::keyClick(form->ctDBGrid, Qt::Key_Return);
        // Gives an element form that was opened through a queued event the chance to appear before
        // the count is taken.
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets())
            elementForms += qobject_cast<TTestElementForm*>(w) != nullptr;
        // If Enter did not choose, the window is still open; closing it ends the wait, so the test
        // fails on its result instead of hanging.
        if (FindForm(book.WindowName))
            FindForm(book.WindowName)->close();
    });
    EXPECT_TRUE(book.Execute(true, -1));
    EXPECT_EQ(book.GetCurrentItem(true), 106);
    EXPECT_EQ(elementForms, 0);
    Flush();
}

TEST_F(ReferenceWindow, GroupRowsAreChosenOnlyWhenTheBookIncludesGroups)
{
    for (bool include : {false, true}) {
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        book.IncludeGroups(include);
        // Starts opposite to the expected value, so a callback that does not run cannot pass for a
        // right answer.
        bool enabled = !include;
        WhenChoiceOpen(book.WindowName, [&] {
            auto* form = FindForm(book.WindowName);
            Locate(form, 100);
            form->ApplicationEvents1Idle();
            enabled = form->cmdChoose->isEnabled();
            form->HandleReferenceKey(Qt::Key_Return, Qt::ControlModifier);   // Ctrl+Enter chooses a group
            // Without groups Ctrl+Enter leaves the window open, and Execute would go on waiting;
            // closing it here gives the expected false.
            if (form->isVisible())
                form->close();
        });
        EXPECT_EQ(book.Execute(true), include);
        EXPECT_EQ(enabled, include);
    }
}

TEST_F(ReferenceWindow, ABookFreedWhileItsChoiceWindowIsOpenEndsTheWaitAndTheWindow)
{
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    // Copied before the wait because the book no longer exists when the window is looked up by
    // name.
    const QString name = book->WindowName;
    // Fires while Execute is waiting, so the book is destroyed under its own running call. Execute
    // must still return false, and the test does not touch the pointer afterwards.
    QTimer::singleShot(50, [book] { delete book; });
    EXPECT_FALSE(book->Execute(true));
    Flush();
    EXPECT_EQ(FindForm(name), nullptr);
    EXPECT_TRUE(ReferenceServices()->SelectionWindows.isEmpty());
}

TEST_F(ReferenceWindow, DataShowsTheRawRowsOfTheCurrentRowsTableOnceAtATime)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->findChild<TDnButton*>(QStringLiteral("btn_cmdDataTable"))->isVisibleTo(form));   // only the dictionary's book
    // In group mode only the rows of the current group are loaded; list mode brings in the whole
    // book, so the currency row can be found wherever it lies.
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА")), true));
    auto* data = qobject_cast<TDataTableForm*>(form->cmdDataTableExecute());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->objectName(), QStringLiteral("DataTableForm_"));
    EXPECT_EQ(data->windowTitle(), QStringLiteral("Данные таблицы [Валюты]"));
    ASSERT_NE(data->TableDataSet, nullptr);
    EXPECT_EQ(data->TableDataSet->ctClientDataSet1->RecordCount(), 3);
    // read-only exactly when the owner book's rows are
    EXPECT_EQ(data->TableDataSet->ctClientDataSet1->ReadOnly(), form->Book->MainDataSet->ctClientDataSet1->ReadOnly());
    EXPECT_EQ(form->cmdDataTableExecute(), nullptr);   // the open one comes to the front
    // The data window is closed before the reference window it was opened from.
    data->close();
    form->close();
    Flush();
}
