// Find and replace in a book: the walks by rows and columns, forwards and backwards and over every
// sheet, "Повторить поиск" going on from the last hit, texts and formulas, replacing with and
// without asking, the case rule, the not-found message; and the find dialog driven by its
// controls.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "shell/dialogs/uDnButton.h"
#include "reports/workbook/uBookSearch.h"
#include "reports/workbook/uFindDialogForm.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace tWorkbook;

namespace {

using TCell = std::pair<int, int>;

// Each test gets a fresh Book and Search. FindNext takes its request from the callback while
// SearchContinues is false and then goes on with the stored one, so a test that begins a new
// search must clear that flag first. A hit is read back from the book itself, as the active cell
// moves to it.
class BookSearchTest : public TWorkbookTest
{
protected:
    void SetUp() override
    {
        TWorkbookTest::SetUp();
        // x marks: (1,2) (1,4) (2,1) (3,3); a formula in (4,1).
        Book.SetEntryRC(1, 1, QStringLiteral("a"));
        Book.SetEntryRC(1, 2, QStringLiteral("x1"));
        // The only capital X in the book. A search for "x" reaches it just when case is ignored,
        // and a case-sensitive search for "X" finds nothing else.
        Book.SetEntryRC(1, 4, QStringLiteral("X2"));
        Book.SetEntryRC(2, 1, QStringLiteral("x3"));
        Book.SetEntryRC(3, 3, QStringLiteral("yx4"));
        // Contains no x, so the walks for "x" pass over this cell, while a search for "sum" hits
        // it alone.
        Book.SetEntryRC(4, 1, QStringLiteral("=SUM(B5:B6)"));
        Book.SetNumberRC(5, 2, 1);
        Book.SetActiveCell(1, 1);
    }

    // Runs "Найти" once with the request, then F7 until nothing more is found; the hits in order.
    std::vector<TCell> Walk(TFindStructure request)
    {
        // The list is built from the active cell after every successful FindNext, so it checks
        // both the order of the walk and the cell left selected. The walk starts at the current
        // active cell unless FromFirstCell is set.
        std::vector<TCell> hits;
        // Without this the first FindNext would go on with the request of an earlier walk and
        // never call ask.
        Search.SearchContinues = false;
        if (FromFirstCell)
            Book.SetActiveCell(1, 1);
        auto ask = [&request](TFindStructure& r) { r = request; };
        while (Search.FindNext(Book, ask)) {
            hits.emplace_back(Book.Row(), Book.Col());
            // A search that keeps returning hits is cut off after 21 of them, so it fails the
            // comparison with the expected list instead of hanging the test run.
            if (hits.size() > 20)
                break;
        }
        return hits;
    }

    TF1Book61 Book;
    TBookSearch Search;
    // Left false by tests that set the start cell themselves; when true, Walk goes back to (1,1)
    // so that several walks in one test don't depend on where the last one stopped.
    bool FromFirstCell = false;
};

// Action uses the dialog's result codes: 0 finds, 1 replaces one hit, 2 replaces all, 3 means the
// dialog was closed. Fields not set here keep their defaults, which search texts, ignore case and
// ask before replacing.
TFindStructure Find(const char* text, int action = 0)
{
    TFindStructure r;
    r.FindText = QString::fromUtf8(text);
    r.Action = action;
    return r;
}

TEST_F(BookSearchTest, WalksInEachDirection)
{
    // Start is the active cell before the walk, and the walk covers only what lies from there on
    // in its direction. Columns forwards goes down column 1 to (2,1), then (1,2), (3,3) and (1,4);
    // rows backwards from (1,1) has just that cell, which holds "a", and so finds nothing.
    struct TCase { const char* Name; bool ByColumns; bool Backwards; TCell Start; std::vector<TCell> Hits; };
    const std::vector<TCase> cases = {
        {"rows forwards", false, false, {1, 1}, {{1, 2}, {1, 4}, {2, 1}, {3, 3}}},
        {"columns forwards", true, false, {1, 1}, {{2, 1}, {1, 2}, {3, 3}, {1, 4}}},
        {"rows backwards", false, true, {3, 4}, {{3, 3}, {2, 1}, {1, 4}, {1, 2}}},
        {"columns backwards", true, true, {5, 4}, {{1, 4}, {3, 3}, {1, 2}, {2, 1}}},
        {"rows backwards from the first cell", false, true, {1, 1}, {}},
        {"rows forwards from the middle", false, false, {1, 3}, {{1, 4}, {2, 1}, {3, 3}}},
    };
    for (const TCase& c : cases) {
        TFindStructure request = Find("x");
        request.ByColumns = c.ByColumns;
        request.Backwards = c.Backwards;
        Book.SetActiveCell(c.Start.first, c.Start.second);
        const QStringList before = TakeMessages();
        EXPECT_EQ(Walk(request), c.Hits) << c.Name;
        // Every walk ends with the not-found message.
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Сообщение: Выражение \"x\" не найдено.")}) << c.Name;
        // The failed search has ended the sequence, so the next FindNext would ask for a request
        // again.
        EXPECT_FALSE(Search.SearchContinues);
    }
}

TEST_F(BookSearchTest, TextsFormulasAndCase)
{
    FromFirstCell = true;
    // The entry text of a formula cell is its formula as typed.
    TFindStructure request = Find("sum");
    EXPECT_EQ(Walk(request), (std::vector<TCell>{{4, 1}}));
    // CellMatches adds 1 for a hit in the text and 2 for a hit in the formula. The formula cell
    // gives 1 with texts only, 3 with both switched on and 2 with formulas only; 0 is no match.
    EXPECT_EQ(TBookSearch::CellMatches(Book, request, 4, 1), 1);
    request.InFormula = true;
    EXPECT_EQ(TBookSearch::CellMatches(Book, request, 4, 1), 3);
    request.InText = false;
    EXPECT_EQ(Walk(request), (std::vector<TCell>{{4, 1}}));
    EXPECT_EQ(TBookSearch::CellMatches(Book, request, 4, 1), 2);
    EXPECT_EQ(TBookSearch::CellMatches(Book, request, 1, 2), 0);
    request.InFormula = false;
    EXPECT_TRUE(Walk(request).empty()) << "neither in texts nor in formulas: nothing matches";
    TFindStructure cased = Find("X");
    cased.CaseSensitive = true;
    EXPECT_EQ(Walk(cased), (std::vector<TCell>{{1, 4}}));
    TakeMessages();
}

// Over all sheets the walk begins at the first cell of sheet 1, although the active cell is (2,2)
// on sheet 2, and it runs by rows forwards. The hit on sheet 2 therefore comes last.
TEST_F(BookSearchTest, AllSheetsFromTheFirstSheet)
{
    Book.SetNumSheets(2);
    Book.SetSheet(2);
    Book.SetEntryRC(2, 2, QStringLiteral("x на втором"));
    Book.SetActiveCell(2, 2);
    TFindStructure request = Find("x");
    request.AllSheets = true;
    request.Backwards = true;   // not used over all sheets
    std::vector<std::pair<int, TCell>> hits;
    Search.SearchContinues = false;
    auto ask = [&request](TFindStructure& r) { r = request; };
    while (Search.FindNext(Book, ask))
        hits.push_back({Book.Sheet(), {Book.Row(), Book.Col()}});
    const std::vector<std::pair<int, TCell>> expected = {
        {1, {1, 2}}, {1, {1, 4}}, {1, {2, 1}}, {1, {3, 3}}, {2, {2, 2}}};
    EXPECT_EQ(hits, expected);
    // The not-found message comes once for the whole book, not once for each sheet.
    EXPECT_EQ(TakeMessages().size(), 1);
}

TEST_F(BookSearchTest, ReplaceOneAtATimeAndAll)
{
    // Action 1 changes one cell per call: the first turns "x1" into "Z1" and leaves (1,4) alone.
    TFindStructure request = Find("x", 1);
    request.ReplaceText = QStringLiteral("Z");
    request.AskOnReplace = false;
    Search.SearchContinues = false;
    auto ask = [&request](TFindStructure& r) { r = request; };
    ASSERT_TRUE(Search.FindNext(Book, ask));
    EXPECT_EQ(Book.EntryRC(1, 2), QStringLiteral("Z1"));
    EXPECT_EQ(Book.EntryRC(1, 4), QStringLiteral("X2"));
    // F7 replaces the next one.
    ASSERT_TRUE(Search.FindNext(Book, ask));
    EXPECT_EQ(Book.EntryRC(1, 4), QStringLiteral("Z2"));

    TFindStructure all = Find("x", 2);
    all.ReplaceText = QStringLiteral("ё");
    all.AskOnReplace = false;
    Book.SetActiveCell(1, 1);
    // Makes FindNext take the new request; otherwise it would go on with the stored one and
    // replace a single cell with "Z". One call with action 2 then changes both remaining hits.
    Search.SearchContinues = false;
    EXPECT_TRUE(Search.FindNext(Book, [&all](TFindStructure& r) { r = all; }));
    EXPECT_EQ(Book.EntryRC(2, 1), QStringLiteral("ё3"));
    EXPECT_EQ(Book.EntryRC(3, 3), QStringLiteral("yё4"));
    EXPECT_TRUE(TakeMessages().isEmpty()) << "replace all that found something says nothing";
}

TEST_F(BookSearchTest, ReplaceKeepsTheCaseRuleOfTheSearch)
{
    // Row 6 lies below the common marks, and the search starts on this very cell, so the first
    // search must examine the active cell too.
    Book.SetEntryRC(6, 1, QStringLiteral("Xx xX"));
    TFindStructure request = Find("x", 1);
    request.CaseSensitive = true;
    request.ReplaceText = QStringLiteral("-");
    request.AskOnReplace = false;
    Book.SetActiveCell(6, 1);
    Search.SearchContinues = false;
    ASSERT_TRUE(Search.FindNext(Book, [&request](TFindStructure& r) { r = request; }));
    EXPECT_EQ(Book.EntryRC(6, 1), QStringLiteral("X- xX"));
    // The last argument replaces every occurrence instead of the first. With the case rule the two
    // small letters go, "X- -X"; without it all four letters go, "-- --".
    EXPECT_EQ(TBookSearch::ReplaceIn(QStringLiteral("Xx xX"), request, true), QStringLiteral("X- -X"));
    request.CaseSensitive = false;
    EXPECT_EQ(TBookSearch::ReplaceIn(QStringLiteral("Xx xX"), request, true), QStringLiteral("-- --"));
}

TEST_F(BookSearchTest, AskingOnReplace)
{
    TFindStructure request = Find("x", 2);
    request.ReplaceText = QStringLiteral("y");
    auto ask = [&request](TFindStructure& r) { r = request; };
    {
        // The answers are used up in walk order: No for (1,2), Yes for (1,4), Cancel for (2,1).
        // The third question is the last one, so (3,3) is never offered.
        TScriptedMessageBoxes answers({IDNO, IDYES, IDCANCEL});
        Search.SearchContinues = false;
        EXPECT_TRUE(Search.FindNext(Book, ask));
        ASSERT_EQ(answers.Asked().size(), 3u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заменить \"x\" на \"y\" ?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Замена"));
        EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    EXPECT_EQ(Book.EntryRC(1, 2), QStringLiteral("x1"));
    EXPECT_EQ(Book.EntryRC(1, 4), QStringLiteral("y2"));
    // Cancel stops the walk with the cell selected and unchanged.
    EXPECT_EQ(Book.EntryRC(2, 1), QStringLiteral("x3"));
    EXPECT_EQ(TCell(Book.Row(), Book.Col()), TCell(2, 1));
    EXPECT_EQ(Book.EntryRC(3, 3), QStringLiteral("yx4"));
}

TEST_F(BookSearchTest, EmptyTextOrClosedDialogDoesNothing)
{
    Book.SetActiveCell(2, 2);
    // Action 3 with a text and an empty text with action 0 both count as no search: FindNext
    // returns false, the cursor stays and not even the not-found message appears.
    for (TFindStructure request : {Find(""), Find("x", 3)}) {
        Search.SearchContinues = false;
        EXPECT_FALSE(Search.FindNext(Book, [&request](TFindStructure& r) { r = request; }));
        EXPECT_EQ(TCell(Book.Row(), Book.Col()), TCell(2, 2));
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(BookSearchTest, FindDialogControls)
{
    TFindDialogForm dialog;
    EXPECT_FALSE(dialog.ctPanelButtom->isVisible());
    EXPECT_TRUE(dialog.ctCheckBoxFindInText->isChecked());
    EXPECT_TRUE(dialog.ctCheckBoxAskReplase->isChecked());
    EXPECT_FALSE(dialog.ctCheckBoxWholeWord->isEnabled());
    // isVisible() is true only when the parents are shown too, so the panel checks below need the
    // dialog on screen.
    dialog.show();
    // Checked beforehand to prove that choosing all sheets clears the direction as well as
    // disabling it, which is why Request() later reports Backwards as false.
    dialog.ctCheckBoxFindDirection->setChecked(true);
    QTest::mouseClick(dialog.ctCheckBoxFindAllSheets, Qt::LeftButton);
    EXPECT_FALSE(dialog.ctCheckBoxFindDirection->isChecked());
    EXPECT_FALSE(dialog.ctCheckBoxFindDirection->isEnabled());
    EXPECT_FALSE(dialog.ctRadioGroupFindType->isEnabled());
    dialog.cmdShowReplace->trigger();
    EXPECT_TRUE(dialog.ctPanelButtom->isVisible());
    EXPECT_FALSE(dialog.cmdFindText->isEnabled());
    dialog.cmdShowReplace->trigger();
    EXPECT_FALSE(dialog.ctPanelButtom->isVisible());
    EXPECT_TRUE(dialog.cmdFindText->isEnabled());

    // Enter in the find text: action 0 with the typed text, also with the replace panel shown.
    dialog.cmdShowReplace->trigger();
    dialog.ctLabeledEditFind->setText(QStringLiteral("касса"));
    QTest::keyClick(dialog.ctLabeledEditFind, Qt::Key_Return);
    EXPECT_EQ(dialog.Action(), 0);
    // Request() reads the controls after the dialog has been accepted, so the all-sheets choice
    // made earlier is still in it.
    const TFindStructure r = dialog.Request();
    EXPECT_EQ(r.FindText, QStringLiteral("касса"));
    EXPECT_TRUE(r.AllSheets);
    EXPECT_FALSE(r.Backwards);

    struct TCase { const char* Name; std::function<void(TFindDialogForm&)> Act; int Action; };
    // Each way out runs on a dialog of its own, since Action() keeps the result of the last one.
    // The close button, Esc and the title bar must all give 3, the code that makes FindNext do
    // nothing.
    const std::vector<TCase> cases = {
        {"Заменить все", [](TFindDialogForm& d) { d.cmdShowReplace->trigger(); QTest::mouseClick(d.ctDnButtonReplaceAll, Qt::LeftButton); }, 2},
        {"Заменить", [](TFindDialogForm& d) { d.cmdShowReplace->trigger(); QTest::mouseClick(d.ctDnButtonReplace, Qt::LeftButton); }, 1},
        {"Закрыть", [](TFindDialogForm& d) { QTest::mouseClick(d.ctDnButtonClose, Qt::LeftButton); }, 3},
        {"Esc", [](TFindDialogForm& d) { QTest::keyClick(d.ctLabeledEditFind, Qt::Key_Escape); }, 3},
        {"title bar", [](TFindDialogForm& d) { d.close(); }, 3},
    };
    for (const TCase& c : cases) {
        TFindDialogForm d;
        d.show();
        c.Act(d);
        EXPECT_EQ(d.Action(), c.Action) << c.Name;
        EXPECT_TRUE(d.Request().ReplaceText.isEmpty()) << c.Name;
    }
}

TEST_F(BookSearchTest, EditorFindAndRepeat)
{
    TMDIFormParams params;
    params.Caption = QStringLiteral("Поиск");
    params.WindowName = QStringLiteral("B77");
    TTableEditorForm window(params);
    // The window is a local object, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Book().SetEntryRC(1, 1, QStringLiteral("Касса"));
    window.Book().SetEntryRC(3, 2, QStringLiteral("касса 2"));
    int asked = 0;
    // The hook answers in place of the dialog and counts the calls, which shows whether a command
    // asked or went on with the stored request.
    const TFindDialogHook previous = SetFindDialogHook([&asked](TFindStructure& r) {
        ++asked;
        r.FindText = QStringLiteral("касса");
        r.Action = 0;
    });
    QAction* find = window.findChild<QAction*>(QStringLiteral("cmdFind"));
    QAction* next = window.findChild<QAction*>(QStringLiteral("cmdFindNext"));
    ASSERT_TRUE(find && next);
    EXPECT_EQ(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F7")));
    EXPECT_EQ(next->shortcut(), QKeySequence(QStringLiteral("F7")));
    // Repeating becomes possible only after a first search has been run.
    EXPECT_FALSE(next->isEnabled());
    window.Book().SetActiveCell(1, 1);
    find->trigger();
    // The first search includes the active cell, so it stops at (1,1) without moving; the repeat
    // starts behind it and reaches (3,2).
    EXPECT_EQ(TCell(window.Book().Row(), window.Book().Col()), TCell(1, 1));
    EXPECT_TRUE(next->isEnabled());
    next->trigger();
    EXPECT_EQ(TCell(window.Book().Row(), window.Book().Col()), TCell(3, 2));
    EXPECT_EQ(asked, 1);
    next->trigger();
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Сообщение: Выражение \"касса\" не найдено.")});
    // After a failed search F7 asks again.
    next->trigger();
    EXPECT_EQ(asked, 2);
    // The hook refers to the local counter and must not outlive this test.
    SetFindDialogHook(previous);
    TakeMessages();
}

} // namespace
