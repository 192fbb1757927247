// Template sections in the spreadsheet editor, offscreen and driven by the window's actions:
// the name prompt, marking, joining, trimming and removing row and column sections, their
// spans in the header books, the double click in a header book, the form settings sheet, and
// a template marked in the window, saved, loaded by the template workbook and filled.
#include "reports/workbook/tWorkbookFixture.h"

#include "platform/sheetview/uSheetWidget.h"
#include "platform/workbook/uF1Reference.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateSections.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

using namespace tWorkbook;

namespace {

// ---- the prompt itself ----------------------------------------------------------------------

struct TPromptCase {
    // Goes into the trace of every failure, since all cases run through one loop body.
    const char* Title;
    QString Incoming;
    // Left empty, the prompt falls back to "Идентификатор секции", which is why ShownCaption is
    // stored separately from the caption passed in.
    QString Caption;
    bool Masked;
    // Runs inside the prompt's own modal loop and has to close the form, by key, button or
    // close(). Otherwise ShowBookSectionNameForm does not return and the test hangs.
    std::function<void(TBookSectionNameForm&)> Act;
    // 1 for accepted, 2 for Esc or the cancel button, 0 for the title bar's close.
    int Result;
    // The caller's string after the call. It differs from Incoming only when the result is 1; in
    // the cases that end in 2 or 0 the edit holds "x", yet "Итог" must come back.
    QString Outgoing;
    QString ShownCaption;
};

class SectionNameFormTest : public TWorkbookTest {};

// Drives the real modal form rather than a replaced runner, so keys, buttons and the return code
// are tested together. Each case types through Act and then compares the code, the string passed
// by reference and the caption seen while the form was open.
TEST_F(SectionNameFormTest, AcceptsCancelsAndShowsTheTextInFull)
{
    const QString longName = QStringLiteral("Очень_длинное_имя_секции_шапки_отчета_по_счету_60");
    const std::vector<TPromptCase> cases = {
        {"Enter in the edit accepts the edited text", QStringLiteral("Секция_3"), {}, false,
         [](TBookSectionNameForm& f) { f.ctEdit->setText(QStringLiteral("Шапка")); QTest::keyClick(f.ctEdit, Qt::Key_Return); },
         1, QStringLiteral("Шапка"), QStringLiteral("Идентификатор секции")},
        {"the button accepts", QStringLiteral("a"), {}, false,
         [](TBookSectionNameForm& f) { f.ctEdit->setText(QStringLiteral("b")); f.ctBitBtnOk->click(); },
         1, QStringLiteral("b"), QStringLiteral("Идентификатор секции")},
        {"an empty edit is accepted as empty", QStringLiteral("Секция_1"), {}, false,
         [](TBookSectionNameForm& f) { f.ctEdit->clear(); f.ctBitBtnOk->click(); }, 1, QString(), QStringLiteral("Идентификатор секции")},
        {"Esc leaves the text as it came", QStringLiteral("Итог"), {}, false,
         [](TBookSectionNameForm& f) { f.ctEdit->setText(QStringLiteral("x")); QTest::keyClick(f.ctEdit, Qt::Key_Escape); },
         2, QStringLiteral("Итог"), QStringLiteral("Идентификатор секции")},
        {"Отмена leaves the text as it came", QStringLiteral("Итог"), QStringLiteral("Имя поля"), false,
         [](TBookSectionNameForm& f) { f.ctEdit->setText(QStringLiteral("x")); f.ctBitBtnCansel->click(); },
         2, QStringLiteral("Итог"), QStringLiteral("Имя поля")},
        {"the title bar's close leaves the text", QStringLiteral("Итог"), {}, false,
         [](TBookSectionNameForm& f) { f.ctEdit->setText(QStringLiteral("x")); f.close(); },
         0, QStringLiteral("Итог"), QStringLiteral("Идентификатор секции")},
        {"an incoming long name is shown in full", longName, {}, false,
         [longName](TBookSectionNameForm& f) { EXPECT_EQ(f.ctEdit->text(), longName); f.ctBitBtnOk->click(); },
         1, longName, QStringLiteral("Идентификатор секции")},
        {"a masked prompt shows no character", QString(), QStringLiteral("Пароль прокси"), true,
         [](TBookSectionNameForm& f) {
             EXPECT_EQ(f.ctEdit->echoMode(), QLineEdit::Password);
             QTest::keyClicks(f.ctEdit, QStringLiteral("s3cr3t"));
             // displayText() gives what the edit paints, not what it holds, so this checks the
             // masking itself. The typed characters must still come back in Outgoing.
             EXPECT_NE(f.ctEdit->displayText(), QStringLiteral("s3cr3t"));
             // Key_Enter is the keypad key, while the first case sends Key_Return; both have to
             // accept.
             QTest::keyClick(f.ctEdit, Qt::Key_Enter);
         },
         1, QStringLiteral("s3cr3t"), QStringLiteral("Пароль прокси")},
    };
    for (const TPromptCase& c : cases) {
        SCOPED_TRACE(c.Title);
        QString shownCaption;
        // Queued before the prompt is opened because the call below blocks. The zero timer fires
        // once the modal loop is running, when the form is the active modal widget. Capturing
        // locals by reference works because the call returns within the same pass of the loop.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TBookSectionNameForm*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test body.
            ASSERT_TRUE(form);
            // Copied now because the form is out of reach once the call has returned.
            shownCaption = form->windowTitle();
            EXPECT_EQ(form->ctEdit->echoMode(), c.Masked ? QLineEdit::Password : QLineEdit::Normal);
            c.Act(*form);
        });
        // Passed by reference as both the proposal and the answer, so each case needs its own copy
        // of Incoming.
        QString text = c.Incoming;
        EXPECT_EQ(ShowBookSectionNameForm(text, c.Caption, c.Masked), c.Result);
        EXPECT_EQ(text, c.Outgoing);
        EXPECT_EQ(shownCaption, c.ShownCaption);
    }
}

// ---- sections in the editor ------------------------------------------------------------------

// Answers the dialogs of the window: name prompts from a queue (nullopt cancels; the proposed
// names are kept), the print-section check list by unticking the names given.
class TDialogs
{
public:
    // Replaces the modal runner for the life of the object, so dialogs are answered at once and no
    // event loop waits for a user. The lambda holds this, so the object must stay where it was
    // built until the destructor puts the old runner back.
    TDialogs()
    {
        FPrevious = SetModalRunner([this](QDialog& dialog) -> int {
            if (auto* prompt = qobject_cast<TBookSectionNameForm*>(&dialog)) {
                // Recorded before the queue is looked at, so a prompt that is cancelled or
                // unexpected also leaves its proposal and caption for the test to check.
                Proposed << prompt->ctEdit->text();
                Captions << prompt->windowTitle();
                // An unplanned prompt fails the test and is cancelled. Cancelling also ends the
                // window's repeated questions about a bad name, which would otherwise go on with
                // no answer left to give.
                if (Names.empty()) {
                    ADD_FAILURE() << "unexpected prompt " << prompt->ctEdit->text().toStdString();
                    return 2;
                }
                // Each prompt uses up one answer, including each repeat after a refused name, so
                // the queue must list refused names as well as the final one.
                const std::optional<QString> answer = Names.front();
                Names.pop_front();
                if (!answer)
                    return 2;
                // The text goes straight into the edit and the accepted code is returned, without
                // the form's button being clicked.
                prompt->ctEdit->setText(*answer);
                return 1;
            }
            // The check list is recognised by the object name of its list widget, not by the class
            // of the dialog.
            if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ctCheckListBox"))) {
                // Holds only the list shown last, unlike Proposed and Captions, which grow over
                // all prompts.
                Offered.clear();
                for (int i = 0; i < list->count(); ++i) {
                    // The tick is read before the next line changes it, so Offered shows the state
                    // the window stored: "Сумма+" for ticked, "Примечание-" for unticked.
                    Offered << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
                    // Sets every item both ways: a name missing from Unticked is ticked even if it
                    // came unticked. An empty Unticked therefore means "tick everything", not
                    // "leave as it is".
                    list->item(i)->setCheckState(Unticked.contains(list->item(i)->text()) ? Qt::Unchecked : Qt::Checked);
                }
                // The ticks have been changed by now even when this is 2, so a cancelled list
                // shows that the window ignores the widget's state.
                return CheckListResult;
            }
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return 2;
        });
    }
    // Tests declare this object after the window, so it is destroyed first and the earlier runner
    // is back before the window goes. An answer left in the queue means that fewer prompts came up
    // than the test planned.
    ~TDialogs()
    {
        SetModalRunner(FPrevious);
        EXPECT_TRUE(Names.empty()) << "prompts not shown";
    }
    std::deque<std::optional<QString>> Names;
    QStringList Proposed, Captions;
    QStringList Unticked, Offered;
    int CheckListResult = 1;

private:
    TModalRunner FPrevious;
};

class TemplateSectionsTest : public TWorkbookTest
{
protected:
    std::unique_ptr<TTableEditorForm> NewWindow(const QString& fileName = QString())
    {
        auto window = NewEditorWindow(fileName);
        window->SetToolsVisible(true);
        return window;
    }
    // A template file with the given defined names on "Лист1".
    QString TemplateFile(const QString& code, const std::vector<std::pair<QString, QString>>& names)
    {
        // The names are defined in the order of the vector. That order shows in the spans after
        // loading, and the marking test swaps two entries to prove that the result does not depend
        // on it.
        WriteTemplate(code, [&](TF1Book61& b) {
            for (int r = 1; r <= 30; ++r)
                b.SetTextRC(r, 1, QStringLiteral("строка %1").arg(r));
            for (const auto& [name, def] : names)
                b.SetDefinedName(name, def);
        });
        return QDir(Forms.path()).filePath(code + QStringLiteral(".vts"));
    }
    // Whole rows means columns 1 to F1::MaxCol; a narrower block cannot be marked as a section.
    // UpdateActions is called by hand so that the add and delete actions are worked out for the
    // new selection.
    static void SelectRows(TTableEditorForm& w, int r1, int r2) { w.Book().SetSelection(r1, 1, r2, F1::MaxCol); w.UpdateActions(); }
    // The same for whole columns: all rows, 1 to F1::MaxRow. In references such a section is
    // written with zero rows, as in SectionRef(0, 0, 3, 4).
    static void SelectCols(TTableEditorForm& w, int c1, int c2) { w.Book().SetSelection(1, c1, F1::MaxRow, c2); w.UpdateActions(); }
    // "name first-last" of the row (or column) header book, in its order.
    static QStringList SpansOf(TTableEditorForm& w, bool rows)
    {
        // The order is not by position. Loaded sections come as they were defined, and one that is
        // trimmed or extended moves to the end, so trimming "Сумма 3-4" puts "Сумма 4-4" after
        // "Примечание 6-6". Tests that compare without sorting rely on this.
        QStringList out;
        for (const auto& s : w.Sections->Spans(rows))
            out << QStringLiteral("%1 %2-%3").arg(s.Name).arg(s.First).arg(s.Last);
        return out;
    }
};

// Follows one marking through all it touches: the name in the book, the header book's own name,
// label and borders, the panels, the changed flag and the selection.
TEST_F(TemplateSectionsTest, MarkingRowsInAnEmptyTemplate)
{
    auto w = NewWindow(TemplateFile(QStringLiteral("T1"), {}));
    TDialogs dialogs;
    dialogs.Names = {QStringLiteral("Секция_1")};
    SelectRows(*w, 5, 10);
    ASSERT_TRUE(w->cmdAddSection->isEnabled());
    w->cmdAddSection->trigger();
    EXPECT_EQ(dialogs.Proposed, QStringList{QStringLiteral("Секция_1")});
    EXPECT_EQ(dialogs.Captions, QStringList{QStringLiteral("Идентификатор секции")});
    EXPECT_EQ(w->Book().DefinedName(QStringLiteral("Секция_1")), SectionRef(5, 10));
    TF1Book61& rows = *w->ctF1BookRow->Book();
    // The header book keeps a span as text, two row numbers padded to five digits, and not as a
    // cell reference like the name in the main book.
    EXPECT_EQ(rows.DefinedName(QStringLiteral("Секция_1")), QStringLiteral("00005-00010"));
    EXPECT_EQ(rows.TextRC(5, 1), QStringLiteral("Секция_1"));
    // The frame is open between its ends: the top border is checked on the first row of the span
    // and the bottom one on the last.
    EXPECT_EQ(rows.CellFormat(1, 5, 1).Borders[F1::BorderTop].Style, F1::BorderThin);
    EXPECT_EQ(rows.CellFormat(1, 10, 1).Borders[F1::BorderBottom].Style, F1::BorderThin);
    EXPECT_TRUE(w->ctPanelRow->isVisibleTo(w.get()));
    // No column section exists yet, so only the row panel appears.
    EXPECT_FALSE(w->ctPanelCol->isVisibleTo(w.get()));
    EXPECT_TRUE(w->BookChanged);
    // The selection is the marked rows again; the next proposal counts on.
    EXPECT_EQ(w->Book().SelStartRow(), 5);
    EXPECT_EQ(w->Book().SelEndRow(), 10);
    dialogs.Names = {QStringLiteral("Подвал")};
    SelectRows(*w, 20, 21);
    w->cmdAddSection->trigger();
    // The counter moves on by sections marked, whatever is typed later: after "Секция_1" the
    // proposal is "Секция_2", though the answer given is "Подвал".
    EXPECT_EQ(dialogs.Proposed.last(), QStringLiteral("Секция_2"));
    EXPECT_EQ(SpansOf(*w, true), (QStringList{QStringLiteral("Секция_1 5-10"), QStringLiteral("Подвал 20-21")}));
    // A block selection marks nothing.
    w->Book().SetSelection(2, 2, 4, 4);
    w->UpdateActions();
    EXPECT_FALSE(w->cmdAddSection->isEnabled());
    EXPECT_FALSE(w->cmdDelSection->isEnabled());
}

TEST_F(TemplateSectionsTest, LoadedSectionsAreDrawnAndCountedOnlyWholeRowsAndColumns)
{
    // Two row sections, one block and two column sections. The block is a plain defined name that
    // must survive in the book without being drawn.
    auto w = NewWindow(TemplateFile(QStringLiteral("T2"), {{QStringLiteral("Секция_7"), SectionRef(3, 4)},
                                                           {QStringLiteral("Шапка"), SectionRef(1, 2)},
                                                           {QStringLiteral("Блок"), SectionRef(6, 8, 2, 3)},
                                                           {QStringLiteral("Колонка"), SectionRef(0, 0, 4, 5)},
                                                           {QStringLiteral("Секция_x"), SectionRef(0, 0, 8, 8)}}));
    EXPECT_EQ(SpansOf(*w, true), (QStringList{QStringLiteral("Секция_7 3-4"), QStringLiteral("Шапка 1-2")}));
    EXPECT_EQ(SpansOf(*w, false), (QStringList{QStringLiteral("Колонка 4-5"), QStringLiteral("Секция_x 8-8")}));
    EXPECT_EQ(w->ctF1BookCol->Book()->TextRC(1, 4), QStringLiteral("Колонка"));
    EXPECT_EQ(w->Book().DefinedName(QStringLiteral("Блок")), SectionRef(6, 8, 2, 3)) << "a block stays in the book";
    EXPECT_TRUE(w->Book().DefinedName(QStringLiteral("Блок")).size() > 0);
    // "Секция_x" is no number: it counts one above 7.
    EXPECT_EQ(w->Sections->SectionCounter, 8);
    // Drawing the loaded sections writes to the header books only; opening a template must not
    // make it look edited.
    EXPECT_FALSE(w->BookChanged);
    EXPECT_FALSE(w->Book().Modified());
    TDialogs dialogs;
    dialogs.Names = {std::nullopt};
    SelectRows(*w, 12, 12);
    w->cmdAddSection->trigger();
    EXPECT_EQ(dialogs.Proposed, QStringList{QStringLiteral("Секция_9")});
    EXPECT_TRUE(w->Book().DefinedName(QStringLiteral("Секция_9")).isEmpty()) << "cancelled: nothing marked";
    EXPECT_FALSE(w->BookChanged);
}

struct TMarkCase {
    const char* Title;
    // Picks the action to trigger: cmdAddSection when true, cmdDelSection when false.
    bool Adding;
    int First, Last;
    // An empty queue also states that no question may be asked, because an unexpected prompt fails
    // the case.
    std::deque<std::optional<QString>> Names;
    QStringList Spans;       // row sections afterwards
    // Compared whole, so an empty list means that the action must stay silent.
    QStringList Messages;
};

// Each case starts from "Шапка" 5-10 and "Подвал" 20-22. When marking, a range with one end inside
// a section extends it: 8-12 makes 5-12, and 7-24 swallows the second section to make 5-24. When
// deleting, the selected rows are cut off the ends: 8-21 leaves 5-7 and 22-22. A range strictly
// inside would split a section, so marking is refused and deleting does nothing.
TEST_F(TemplateSectionsTest, MarkingJoiningTrimmingAndRemovingRowSections)
{
    const std::vector<TMarkCase> cases = {
        {"covering a section with room on both sides asks a new name", true, 3, 12, {QStringLiteral("Итог")},
         {QStringLiteral("Итог 3-12"), QStringLiteral("Подвал 20-22")}, {}},
        {"ending past a section keeps its name without a question", true, 8, 12, {},
         {QStringLiteral("Подвал 20-22"), QStringLiteral("Шапка 5-12")}, {}},
        {"starting before a section keeps its name", true, 3, 7, {},
         {QStringLiteral("Подвал 20-22"), QStringLiteral("Шапка 3-10")}, {}},
        {"from inside one to past another joins them under the first", true, 7, 24, {},
         {QStringLiteral("Шапка 5-24")}, {}},
        {"inside a section is refused", true, 6, 8, {}, {QStringLiteral("Шапка 5-10"), QStringLiteral("Подвал 20-22")},
         {QStringLiteral("Ошибка: Невозможно создать секцию в секции")}},
        {"the same rows as a section are refused", true, 5, 10, {}, {QStringLiteral("Шапка 5-10"), QStringLiteral("Подвал 20-22")},
         {QStringLiteral("Ошибка: Невозможно создать секцию в секции")}},
        {"from inside one into another is refused", true, 7, 21, {}, {QStringLiteral("Шапка 5-10"), QStringLiteral("Подвал 20-22")},
         {QStringLiteral("Ошибка: Неверно выбран диапазон")}},
        {"deleting the top rows trims", false, 5, 6, {}, {QStringLiteral("Подвал 20-22"), QStringLiteral("Шапка 7-10")}, {}},
        {"deleting the bottom rows trims", false, 9, 10, {}, {QStringLiteral("Подвал 20-22"), QStringLiteral("Шапка 5-8")}, {}},
        {"deleting over a section removes it", false, 3, 12, {}, {QStringLiteral("Подвал 20-22")}, {}},
        {"deleting over two trims the last", false, 8, 21, {}, {QStringLiteral("Шапка 5-7"), QStringLiteral("Подвал 22-22")}, {}},
        {"deleting strictly inside does nothing", false, 6, 8, {}, {QStringLiteral("Шапка 5-10"), QStringLiteral("Подвал 20-22")}, {}},
        {"deleting where there is none does nothing", false, 13, 15, {}, {QStringLiteral("Шапка 5-10"), QStringLiteral("Подвал 20-22")}, {}},
    };
    // The same whichever of the two names the template defines first.
    for (const bool footerFirst : {false, true})
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.Title);
        SCOPED_TRACE(footerFirst ? "footer defined first" : "header defined first");
        std::vector<std::pair<QString, QString>> names = {{QStringLiteral("Шапка"), SectionRef(5, 10)},
                                                          {QStringLiteral("Подвал"), SectionRef(20, 22)}};
        if (footerFirst)
            std::swap(names[0], names[1]);
        auto w = NewWindow(TemplateFile(QStringLiteral("T3"), names));
        // Drops whatever opening the window reported, so the comparison below sees only messages
        // of the action.
        TakeMessages();
        TDialogs dialogs;
        dialogs.Names = c.Names;
        SelectRows(*w, c.First, c.Last);
        (c.Adding ? w->cmdAddSection : w->cmdDelSection)->trigger();
        QStringList spans = SpansOf(*w, true), expected = c.Spans;
        // Extending or trimming changes a section's place in the list, and the order of definition
        // varies between passes, so both sides are sorted before comparing.
        spans.sort();
        expected.sort();
        EXPECT_EQ(spans, expected);
        EXPECT_EQ(TakeMessages(), c.Messages);
        // The book's names agree with the spans drawn; the header cells hold the names.
        for (const auto& s : w->Sections->Spans(true)) {
            // The span drawn, the book's defined name and the label in the first row of the span
            // are separate records of one section and have to change together.
            EXPECT_EQ(w->Book().DefinedName(s.Name), SectionRef(s.First, s.Last));
            EXPECT_EQ(w->ctF1BookRow->Book()->TextRC(s.First, 1), s.Name);
        }
        // A name missing from the expected spans was removed or swallowed by a join, so it must be
        // gone from the book as well and not just from the header.
        for (const QString& gone : {QStringLiteral("Шапка"), QStringLiteral("Подвал")})
            if (!c.Spans.join(u' ').contains(gone))
                EXPECT_TRUE(w->Book().DefinedName(gone).isEmpty()) << gone.toStdString();
        // Nothing of a removed span is left in the header book.
        int labels = 0;
        // One label per section is expected in the header's first column. After "Шапка" is trimmed
        // from 5-10 to 7-10, a label forgotten in row 5 would raise the count from 2 to 3.
        for (int r = 1; r <= 30; ++r)
            labels += w->ctF1BookRow->Book()->TextRC(r, 1).isEmpty() ? 0 : 1;
        EXPECT_EQ(labels, int(c.Spans.size()));
    }
}

TEST_F(TemplateSectionsTest, NamesMustBeUniqueAndUsable)
{
    auto w = NewWindow(TemplateFile(QStringLiteral("T4"), {{QStringLiteral("Шапка"), SectionRef(5, 10)}}));
    TakeMessages();
    TDialogs dialogs;
    // Five answers are refused and the sixth is taken, all from a single trigger. "шапка" shows
    // that the comparison ignores case, and "Print_Area" that a reserved name gets the same
    // message as a duplicate.
    dialogs.Names = {QStringLiteral("Шапка"), QStringLiteral("шапка"), QString(), QStringLiteral("Два слова"),
                     QStringLiteral("Print_Area"), QStringLiteral("Итог")};
    SelectRows(*w, 12, 14);
    w->cmdAddSection->trigger();
    EXPECT_EQ(TakeMessages(), (QStringList{QStringLiteral("Внимание!: Идентификатор секции должен быть уникальным"),
                                           QStringLiteral("Внимание!: Идентификатор секции должен быть уникальным"),
                                           QStringLiteral("Внимание!: Идентификатор секции не может быть пустым"),
                                           QStringLiteral("Внимание!: Идентификатор секции не может содержать пробелы и знаки \"!\" и \",\""),
                                           QStringLiteral("Внимание!: Идентификатор секции должен быть уникальным")}));
    // Each new question shows the text last typed, so it can be corrected.
    EXPECT_EQ(dialogs.Proposed, (QStringList{QStringLiteral("Секция_1"), QStringLiteral("Шапка"), QStringLiteral("шапка"),
                                             QString(), QStringLiteral("Два слова"), QStringLiteral("Print_Area")}));
    EXPECT_EQ(SpansOf(*w, true), (QStringList{QStringLiteral("Шапка 5-10"), QStringLiteral("Итог 12-14")}));
    // The refused "Print_Area" must not have reached the book, where it would have set the print
    // area.
    EXPECT_TRUE(w->Book().PrintArea().isEmpty());
}

TEST_F(TemplateSectionsTest, DoubleClickInAHeaderBookSelectsTheSection)
{
    auto w = NewWindow(TemplateFile(QStringLiteral("T5"), {{QStringLiteral("Шапка"), SectionRef(5, 10)},
                                                           {QStringLiteral("Графа"), SectionRef(0, 0, 3, 4)}}));
    w->show();
    // The arguments are row, then column. Row 7 lies inside 5-10, so the whole section is selected
    // and not just the row clicked.
    emit w->ctF1BookRow->DblClick(7, 1);
    EXPECT_EQ(w->Book().Selection(), QStringLiteral("$5:$10"));
    // In the column book the second argument counts: column 4 belongs to 3-4, which is $C:$D.
    emit w->ctF1BookCol->DblClick(1, 4);
    EXPECT_EQ(w->Book().Selection(), QStringLiteral("$C:$D"));
    emit w->ctF1BookRow->DblClick(12, 1);
    EXPECT_EQ(w->Book().Selection(), QStringLiteral("$C:$D")) << "no section there: nothing changes";
}

// Takes the settings sheet through its whole life: created by the first unticked section,
// rewritten, kept on cancel, following trims and removals of sections, and deleted when nothing is
// left to list.
TEST_F(TemplateSectionsTest, ColumnSectionsAndTheFormSettingsSheet)
{
    auto w = NewWindow(TemplateFile(QStringLiteral("T6"), {{QStringLiteral("Шапка"), SectionRef(1, 2)}}));
    TDialogs dialogs;
    w->UpdateActions();
    // The template has a row section only; the list offers column sections, so the action stays
    // disabled until one is marked.
    EXPECT_FALSE(w->cmdGetSectionNoPrint->isEnabled());
    dialogs.Names = {QStringLiteral("Сумма"), QStringLiteral("Примечание")};
    SelectCols(*w, 3, 4);
    w->cmdAddSection->trigger();
    SelectCols(*w, 6, 6);
    w->cmdAddSection->trigger();
    EXPECT_EQ(SpansOf(*w, false), (QStringList{QStringLiteral("Сумма 3-4"), QStringLiteral("Примечание 6-6")}));
    EXPECT_EQ(w->Book().DefinedName(QStringLiteral("Примечание")), SectionRef(0, 0, 6, 6));
    EXPECT_TRUE(w->ctPanelCol->isVisibleTo(w.get()));
    w->UpdateActions();
    ASSERT_TRUE(w->cmdGetSectionNoPrint->isEnabled());

    dialogs.Unticked = {QStringLiteral("Примечание")};
    w->cmdGetSectionNoPrint->trigger();
    EXPECT_EQ(dialogs.Offered, (QStringList{QStringLiteral("Сумма+"), QStringLiteral("Примечание+")}));
    TF1Book61& b = w->Book();
    ASSERT_EQ(b.NumSheets(), 2);
    EXPECT_EQ(b.SheetName(2), QStringLiteral("Настройка"));
    // The sheet is added behind the working one without leaving the user on it.
    EXPECT_EQ(b.Sheet(), 1) << "back on the sheet worked on";
    // Only unticked sections are stored, one line each: the word "Секция", then the name. "Сумма"
    // stayed ticked, so row 2 is empty.
    EXPECT_EQ(b.TextSRC(2, 1, 1), QStringLiteral("Секция"));
    EXPECT_EQ(b.TextSRC(2, 1, 2), QStringLiteral("Примечание"));
    EXPECT_TRUE(b.TextSRC(2, 2, 1).isEmpty());

    // Both unticked, then the list shown ticked as stored; cancelling changes nothing.
    dialogs.Unticked = {QStringLiteral("Сумма"), QStringLiteral("Примечание")};
    w->cmdGetSectionNoPrint->trigger();
    EXPECT_EQ(dialogs.Offered, (QStringList{QStringLiteral("Сумма+"), QStringLiteral("Примечание-")}));
    EXPECT_EQ(w->Sections->NoPrintSections(), (QStringList{QStringLiteral("Сумма"), QStringLiteral("Примечание")}));
    // With Unticked cleared, the runner ticks both boxes and then cancels. The stored list must
    // stay at two names, which shows that the ticks are read only after acceptance.
    dialogs.CheckListResult = 2;
    dialogs.Unticked.clear();
    w->cmdGetSectionNoPrint->trigger();
    EXPECT_EQ(w->Sections->NoPrintSections(), (QStringList{QStringLiteral("Сумма"), QStringLiteral("Примечание")}));
    dialogs.CheckListResult = 1;

    // Trimming a section keeps its line; removing it drops the line.
    SelectCols(*w, 3, 3);
    w->cmdDelSection->trigger();
    EXPECT_EQ(SpansOf(*w, false), (QStringList{QStringLiteral("Примечание 6-6"), QStringLiteral("Сумма 4-4")}));
    EXPECT_EQ(w->Sections->NoPrintSections(), (QStringList{QStringLiteral("Сумма"), QStringLiteral("Примечание")}));
    // Columns 5 to 7 cover the whole of "Примечание" at 6, so the section goes, and its settings
    // line with it.
    SelectCols(*w, 5, 7);
    w->cmdDelSection->trigger();
    EXPECT_EQ(w->Sections->NoPrintSections(), QStringList{QStringLiteral("Сумма")});

    // Everything ticked: the settings sheet goes.
    w->cmdGetSectionNoPrint->trigger();
    EXPECT_EQ(b.NumSheets(), 1);
    // 0 stands for no settings sheet; sheets themselves are numbered from 1.
    EXPECT_EQ(w->Sections->SettingsSheet(), 0);
    EXPECT_EQ(SpansOf(*w, true), QStringList{QStringLiteral("Шапка 1-2")});
}

// Goes from the editor through the file to the filled report. Row 3 belongs to no section and
// column 3 is unticked for printing, so neither may show up in the output.
TEST_F(TemplateSectionsTest, MarkedSavedLoadedAndFilledOutputsExactlyTheMarkedSections)
{
    WriteTemplate(QStringLiteral("RT"), [](TF1Book61& b) {
        b.SetTextRC(1, 1, QStringLiteral("Заголовок"));
        b.SetTextRC(2, 1, QStringLiteral("Наименование"));
        b.SetTextRC(2, 2, QStringLiteral("Сумма"));
        b.SetTextRC(2, 3, QStringLiteral("Примечание"));
        b.SetTextRC(3, 1, QStringLiteral("не выводится"));
        b.SetTextRC(4, 1, QStringLiteral("строка"));
        b.SetTextRC(4, 2, QStringLiteral("1"));
        b.SetTextRC(4, 3, QStringLiteral("прим"));
        b.SetTextRC(5, 1, QStringLiteral("Итого"));
    });
    const QString file = QDir(Forms.path()).filePath(QStringLiteral("RT.vts"));
    {
        auto w = NewWindow(file);
        TDialogs dialogs;
        // The prompts take these in order, so the list must follow the marking below: rows 1-2,
        // row 4, row 5, then column 3.
        dialogs.Names = {QStringLiteral("Шапка"), QStringLiteral("Строка"), QStringLiteral("Итог"), QStringLiteral("Прим")};
        SelectRows(*w, 1, 2);
        w->cmdAddSection->trigger();
        SelectRows(*w, 4, 4);
        w->cmdAddSection->trigger();
        SelectRows(*w, 5, 5);
        w->cmdAddSection->trigger();
        SelectCols(*w, 3, 3);
        w->cmdAddSection->trigger();
        dialogs.Unticked = {QStringLiteral("Прим")};
        w->cmdGetSectionNoPrint->trigger();
        w->cmdSave->trigger();
        EXPECT_FALSE(w->BookChanged);
    }
    // Loaded again: the same sections are drawn.
    {
        auto w = NewWindow(file);
        EXPECT_EQ(SpansOf(*w, true), (QStringList{QStringLiteral("Шапка 1-2"), QStringLiteral("Строка 4-4"), QStringLiteral("Итог 5-5")}));
        EXPECT_EQ(SpansOf(*w, false), QStringList{QStringLiteral("Прим 3-3")});
    }
    // Loads the same file through the template workbook, which finds sections by the names the
    // editor saved.
    auto book = NewBook(QStringLiteral("RT"));
    ASSERT_TRUE(book->Created);
    EXPECT_EQ(TakeMessages(), QStringList{});
    EXPECT_EQ(book->SettingsSheet, 2);
    EXPECT_EQ(book->Template()->DefinedName(QStringLiteral("Прим")), SectionRef(0, 0, 3, 3));
    // Called before any output. It takes the row sections to be printed and drops the unticked
    // column's content from them, which is why the third cell of each expected row is empty.
    book->RemoveSettingsColumns({QStringLiteral("Шапка"), QStringLiteral("Строка"), QStringLiteral("Итог")});
    book->OutputSection(QStringLiteral("Шапка"));
    // Output twice on purpose: a section can be repeated, and each call appends its rows below the
    // last.
    book->OutputSection(QStringLiteral("Строка"));
    book->OutputSection(QStringLiteral("Строка"));
    book->OutputSection(QStringLiteral("Итог"));
    EXPECT_EQ(TakeMessages(), QStringList{});
    QStringList rows;
    for (int r = 1; r <= book->LastRow(); ++r) {
        QStringList cells;
        // At least three cells are read, so a dropped third column appears as an empty cell and
        // "строка|1|" keeps its final bar even if LastCol is smaller.
        for (int c = 1; c <= std::max(3, book->LastCol()); ++c)
            cells << book->TextRC(r, c);
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Заголовок||"), QStringLiteral("Наименование|Сумма|"), QStringLiteral("строка|1|"),
                                 QStringLiteral("строка|1|"), QStringLiteral("Итого||")}));
}

} // namespace
