// The field panel of the spreadsheet editor for each kind of owner, names dragged onto cells
// and onto the validation edit, the walk into referenced books, and the cell tag commands:
// per cell, over the whole sheet, the value-input and reference-book tags, text to formula.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/sheetview/uSheetWidget.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateFieldPanel.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <deque>
#include <optional>

using namespace tWorkbook;

namespace {

// Drives a real editor window through its field panel and commands, and checks what lands in the
// cells and in their validation texts, called tags here. The fixture puts a scripted shell service
// in place for each test, opens a window with NewWindow, and reads and writes tags with Tag and
// SetTag. Answers to prompts, list choices and message boxes are set before the command that asks,
// since nobody is there to give them. Idle and drop handlers are called directly, so the order of
// calls in a test stands for the order of a user's actions.
class TChoosingServices : public TShellServices
{
public:
    QString Choice;
    QStringList Offered, Monitor;
    QString ChooseValueFromList(const QStringList& lines, const QString&) override
    {
        Offered = lines;
        return Choice;
    }
    void AddMonitorMessage(const QString& line) override { Monitor << line; }
};

class TemplateFieldsTest : public TDataTest
{
protected:
    void SetUp() override
    {
        TDataTest::SetUp();
        // The returned pointer is kept because TearDown must put it back: Services is a member of
        // the fixture and dies with it.
        Previous = SetShellServices(&Services);
    }
    void TearDown() override
    {
        // The hook is static and outlives the test that set it, so it is cleared even for tests
        // that never touch it.
        TCellDrillDown::ChooseElementHook = nullptr;
        // The window goes first, while the shell services and the data it was opened with still
        // stand.
        Window.reset();
        SetShellServices(Previous);
        TDataTest::TearDown();
    }
    // Each call replaces the window of the call before, so references taken from the earlier one,
    // to its book or its panel, are dead afterwards.
    TTableEditorForm& NewWindow()
    {
        Window = NewEditorWindow(QString(), QStringLiteral("Отчет"));
        // With the tools hidden the commands that write value-input and reference tags do nothing,
        // so every test starts with them shown.
        Window->SetToolsVisible(true);
        return *Window;
    }
    static QStringList Lines(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QString SelectedText(QListWidget* list) { return list->currentItem() ? list->currentItem()->text() : QString(); }
    // The line must occur exactly once. A failed ASSERT leaves only this helper, not the calling
    // test, which then goes on with the old selection.
    static void Pick(QListWidget* list, const QString& line)
    {
        const auto found = list->findItems(line, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << line.toStdString();
        list->setCurrentItem(found.front());
    }
    // Reads the tag by the cell's address, so a test can check another cell and then still ask
    // where the command left the active one.
    QString Tag(int row, int col)
    {
        return Window->Book().CellFormat(Window->Book().Sheet(), row, col).ValidationText;
    }
    // Moves the selection to the cell and leaves it there; a test that needs another active cell
    // must set it afterwards. Note the order: the rule comes last here but first in SetValidation.
    void SetTag(int row, int col, const QString& text, const QString& rule = QString())
    {
        Window->Book().SetSelection(row, col, row, col);
        Window->Book().SetValidation(rule, text);
    }

    TChoosingServices Services;
    TShellServices* Previous = nullptr;
    std::unique_ptr<TTableEditorForm> Window;
    TPromptAnswers PromptAnswers;
    // Answers and Prompts refer into PromptAnswers and must stay declared after it, since members
    // are initialised in the order of their declaration.
    std::deque<std::optional<QString>>& Answers = PromptAnswers.Answers;
    QStringList& Prompts = PromptAnswers.Prompts;
};

TEST_F(TemplateFieldsTest, ThePanelListsTheNamesOfEachKindOfOwner)
{
    // The external report is given the document's header set too, yet no "H." names are expected:
    // the owner's kind decides what is listed, not only the sets it has.
    TOwner external(TDataOwnerKind::ExternalReport);
    external.MainDataSet = Document->MainDataSet;
    external.DataSet2 = Document->DataSet2;
    external.DataSet3 = Document->DataSet3;
    TOwner book(TDataOwnerKind::Other);
    // The document's header set serves as the main table here, so its fields are expected in the
    // grid list and without the "H." prefix. The sets in slots 3 and 4 add no names for this kind
    // of owner.
    book.MainDataSet = Document->DataSet2;
    book.DataSet3 = Document->DataSet3;
    book.DataSet4 = Document->DataSet4;
    book.CreatePrintValues({QStringLiteral("Организация")});
    struct TCase {
        const char* Title;
        TDnCustomAggregate* Owner;
        QStringList Var, Head, Grid;
        // In each case below a button is enabled exactly when its list has lines.
        bool VarOn, HeadOn, GridOn;
    };
    const QStringList journal = {QStringLiteral("J.ИД"), QStringLiteral("J.ОПИСАНИЕ")};
    const QStringList header = {QStringLiteral("H.ИД"), QStringLiteral("H.НОМЕР"), QStringLiteral("H.ДАТА"), QStringLiteral("H.СУММА"),
                                QStringLiteral("H.КОНТРАГЕНТ"), QStringLiteral("H.ЛИЦЕВОЙСЧЕТ"), QStringLiteral("H.НАЗНАЧЕНИЕ")};
    const QStringList table = {QStringLiteral("ИД"), QStringLiteral("НАИМЕНОВАНИЕ"), QStringLiteral("КОЛИЧЕСТВО"),
                               QStringLiteral("ЦЕНА"), QStringLiteral("СУММА"), QStringLiteral("КОНТРАГЕНТ")};
    // Every value table holds the standard "ДокИсполнитель" besides the owner's own names.
    const std::vector<TCase> cases = {
        {"a document: values, journal and header, table and additional table", Document.get(),
         {QStringLiteral("ДокИсполнитель"), QStringLiteral("Итого"), QStringLiteral("Руководитель")}, journal + header,
         table + QStringList{QStringLiteral("O.ИД"), QStringLiteral("O.ТЕКСТ")}, true, true, true},
        {"a report without header sets", Report.get(), {}, {},
         {QStringLiteral("ИД"), QStringLiteral("СТАТЬЯ"), QStringLiteral("СУММА"), QStringLiteral("ДАТА"), QStringLiteral("КОНТРАГЕНТ")},
         false, false, true},
        {"an external report: journal fields, no header fields", &external, {}, journal, table, false, true, true},
        {"a reference book: values and table only", &book, {QStringLiteral("ДокИсполнитель"), QStringLiteral("Организация")}, {},
         {QStringLiteral("ИД"), QStringLiteral("НОМЕР"), QStringLiteral("ДАТА"), QStringLiteral("СУММА"), QStringLiteral("КОНТРАГЕНТ"),
          QStringLiteral("ЛИЦЕВОЙСЧЕТ"), QStringLiteral("НАЗНАЧЕНИЕ")},
         true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TTableEditorForm& w = NewWindow();
        w.ShowTemplateFields(c.Owner);
        TTemplateFieldPanel& p = *w.ctPanelHelp;
        EXPECT_FALSE(p.isHidden());
        EXPECT_FALSE(w.ctPanelBottom->isHidden());
        EXPECT_EQ(Lines(p.ctListBoxVar), c.Var);
        EXPECT_EQ(Lines(p.ctListBoxHead), c.Head);
        EXPECT_EQ(Lines(p.ctListBoxGrid), c.Grid);
        EXPECT_EQ(p.ctSpeedButtonVar->isEnabled(), c.VarOn);
        EXPECT_EQ(p.ctSpeedButtonHead->isEnabled(), c.HeadOn);
        EXPECT_EQ(p.ctSpeedButtonGrid->isEnabled(), c.GridOn);
        // No field that refers to a book is picked yet, so there is nothing for this button to
        // open.
        EXPECT_FALSE(p.ctSpeedButtonAgregat->isEnabled());
    }
}

TEST_F(TemplateFieldsTest, AnExternalReportOwnerIsFreedWithTheWindowOthersAreNot)
{
    // Nothing here deletes this owner: the window it is shown in takes it over. QPointer turns
    // null once the object is destroyed, which is how the test sees it.
    QPointer<TOwner> external = new TOwner(TDataOwnerKind::ExternalReport);
    QPointer<TOwner> document = Document.get();
    {
        auto w = NewEditorWindow();
        w->ShowTemplateFields(external.data());
        auto v = NewEditorWindow();
        v->ShowTemplateFields(document.data());
    }
    // A deletion put off with deleteLater waits for an event loop, and none runs here, so the
    // pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(external.isNull());
    EXPECT_FALSE(document.isNull());
}

TEST_F(TemplateFieldsTest, NamesDroppedOnCellsAndTheWalkIntoReferencedBooks)
{
    TTableEditorForm& w = NewWindow();
    // The object runner reaches the window by method name.
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "ShowTemplateFields", Q_ARG(QObject*, Document.get())));
    TTemplateFieldPanel& p = *w.ctPanelHelp;
    TF1Book61& b = w.Book();
    // The command toggles: this first call allows editing, and the second one near the end of the
    // test returns to view mode.
    w.cmdCanEdit->trigger();

    // A named value onto an empty cell, then onto a filled one: No replaces, Yes adds.
    p.SpeedButtonClick(1);
    EXPECT_EQ(p.ctGroupBoxHelp->title(), QStringLiteral(" Переменные "));
    Pick(p.ctListBoxVar, QStringLiteral("Итого"));
    w.ctF1BookDragDrop(2, 2);
    EXPECT_EQ(b.TextRC(2, 2), QStringLiteral("&Итого&"));
    {
        // The answers are used up in order. No turns "&Итого&" into "&Руководитель&"; Yes then
        // adds "&Итого&" after a space. The drop onto the empty cell asked nothing, so two
        // questions are counted in all.
        TScriptedMessageBoxes answers({IDNO, IDYES});
        Pick(p.ctListBoxVar, QStringLiteral("Руководитель"));
        w.ctF1BookDragDrop(2, 2);
        EXPECT_EQ(b.TextRC(2, 2), QStringLiteral("&Руководитель&"));
        Pick(p.ctListBoxVar, QStringLiteral("Итого"));
        w.ctF1BookDragDrop(2, 2);
        EXPECT_EQ(b.TextRC(2, 2), QStringLiteral("&Руководитель& &Итого&"));
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("В ячейке уже имеется информация\rДобавить новую информацию к имеющейся?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Предупреждение"));
    }

    // A header field; one that refers to a book opens its fields, step by step.
    p.SpeedButtonClick(2);
    Pick(p.ctListBoxHead, QStringLiteral("H.НОМЕР"));
    // False means the picked field refers to no book; on success the referenced table's name is
    // left in PickedTable.
    EXPECT_FALSE(p.ResolveSubordinateTable());
    w.ctF1BookDragDrop(3, 1);
    EXPECT_EQ(b.TextRC(3, 1), QStringLiteral("<H.НОМЕР>"));
    Pick(p.ctListBoxHead, QStringLiteral("H.КОНТРАГЕНТ"));
    ASSERT_TRUE(p.ResolveSubordinateTable());
    EXPECT_EQ(p.PickedTable, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    w.ApplicationEvents1Idle();
    EXPECT_TRUE(p.ctSpeedButtonAgregat->isEnabled());
    QTest::keyClick(p.ctListBoxHead, Qt::Key_Return);
    EXPECT_FALSE(p.ctListBoxAgregat->isHidden());
    EXPECT_EQ(Lines(p.ctListBoxAgregat), (QStringList{QStringLiteral("ИД"), QStringLiteral("КОД"), QStringLiteral("НАИМЕНОВАНИЕ"),
                                                     QStringLiteral("ГОРОД"), QStringLiteral("ИНН"), QStringLiteral("ВЛАДЕЛЕЦ")}));
    // This list keeps the path walked so far, one "field=table" line a step. A dropped name is
    // built along it: the first field, then each further one in brackets.
    EXPECT_EQ(Lines(p.ctListBoxPas), QStringList{QStringLiteral("H.КОНТРАГЕНТ=СПРАВОЧНИК.КОНТРАГЕНТЫ")});
    EXPECT_EQ(p.ctGroupBoxHelp->title(), QStringLiteral(" Заголовок Подчиненные "));
    Pick(p.ctListBoxAgregat, QStringLiteral("ИНН"));
    w.ctF1BookDragDrop(4, 1);
    EXPECT_EQ(b.TextRC(4, 1), QStringLiteral("<H.КОНТРАГЕНТ[ИНН]>"));
    Pick(p.ctListBoxAgregat, QStringLiteral("ГОРОД"));
    ASSERT_TRUE(p.ResolveSubordinateTable());
    EXPECT_EQ(p.PickedTable, QStringLiteral("СПРАВОЧНИК.ГОРОДА"));
    // Does from code what the Return key did above: opens the fields of the referenced book, a
    // second step on the path.
    p.ListActivated();
    EXPECT_EQ(Lines(p.ctListBoxPas).size(), 2);
    Pick(p.ctListBoxAgregat, QStringLiteral("НАИМЕНОВАНИЕ"));
    w.ctF1BookDragDrop(5, 1);
    EXPECT_EQ(b.TextRC(5, 1), QStringLiteral("<H.КОНТРАГЕНТ[ГОРОД][НАИМЕНОВАНИЕ]>"));
    // The wheel moves the selected line, a line per 30 units, within the list.
    Pick(p.ctListBoxAgregat, QStringLiteral("ИД"));
    // Each step starts from the line the one before left. -60 goes two lines down; -120 would go
    // four but stops at the last line; 30 goes one back up; 1200 would go forty up and stops at
    // the first.
    for (const auto& [delta, line] : std::vector<std::pair<int, QString>>{{-60, QStringLiteral("НАИМЕНОВАНИЕ")},
                                                                          {-120, QStringLiteral("ВЛАДЕЛЕЦ")},
                                                                          {30, QStringLiteral("НАИМЕНОВАНИЕ")},
                                                                          {1200, QStringLiteral("ИД")}}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(p.ctListBoxAgregat->viewport(), &wheel);
        EXPECT_EQ(SelectedText(p.ctListBoxAgregat), line) << delta;
    }
    // Esc goes back to the list whose button is down.
    QTest::keyClick(p.ctListBoxAgregat, Qt::Key_Escape);
    EXPECT_FALSE(p.ctListBoxHead->isHidden());
    EXPECT_TRUE(p.ctListBoxPas->isHidden());

    // Dropped on the validation edit: appended; leaving the edit writes the cell's tag.
    b.SetActiveCell(6, 1);
    w.ApplicationEvents1Idle();
    w.ctValidationEdit->setText(QStringLiteral("("));
    Pick(p.ctListBoxHead, QStringLiteral("J.ОПИСАНИЕ"));
    w.ctValidationEditDragDrop();
    EXPECT_EQ(w.ctValidationEdit->text(), QStringLiteral("(<J.ОПИСАНИЕ>"));
    w.ctValidationEditExit();
    EXPECT_EQ(Tag(6, 1), QStringLiteral("(<J.ОПИСАНИЕ>"));
    // In view mode nothing is dropped.
    w.cmdCanEdit->trigger();
    w.ctF1BookDragDrop(7, 1);
    EXPECT_TRUE(b.TextRC(7, 1).isEmpty());
}

TEST_F(TemplateFieldsTest, TagsOfOneCellEditedAndCopiedOn)
{
    TTableEditorForm& w = NewWindow();
    TF1Book61& b = w.Book();
    SetTag(3, 2, QStringLiteral("[Ф1_017_3]"), QStringLiteral("правило"));
    b.SetActiveCell(3, 2);
    // Copying down raises the tag's row number and keeps its width, 017 to 018; copying right
    // raises the last number, 3 to 4. The target becomes the active cell, so the source is made
    // active again between the two.
    w.cmdCopyValDown->trigger();
    EXPECT_EQ(Tag(4, 2), QStringLiteral("[Ф1_018_3]"));
    EXPECT_EQ(b.Row(), 4);
    b.SetActiveCell(3, 2);
    w.cmdCopyValRight->trigger();
    EXPECT_EQ(Tag(3, 3), QStringLiteral("[Ф1_017_4]"));
    EXPECT_EQ(w.ctValidationEdit->text(), QStringLiteral("[Ф1_017_4]"));
    QString rule, text;
    // Reads the active cell, now the copy at (3, 3), which shows that the rule travels with the
    // tag.
    b.GetValidation(rule, text);
    EXPECT_EQ(rule, QStringLiteral("правило"));
    // An empty tag copies nothing; a tag without its number says so and writes nothing.
    b.SetActiveCell(8, 1);
    w.cmdCopyValDown->trigger();
    EXPECT_EQ(b.Row(), 8);
    SetTag(9, 1, QStringLiteral("[Итого]"));
    b.SetActiveCell(9, 1);
    // Drops messages gathered earlier, so that the count below is of this command alone.
    TakeMessages();
    w.cmdCopyValDown->trigger();
    EXPECT_EQ(TakeMessages().size(), 1);
    EXPECT_TRUE(Tag(10, 1).isEmpty());
    // F4 asks with the tag; Cancel keeps it. Ctrl+3 takes the cell's entry.
    Answers = {QStringLiteral("[НОВЫЙ]"), std::nullopt};
    w.cmdFormatCellsValid->trigger();
    EXPECT_EQ(Prompts, QStringList{QStringLiteral("Введение данных в Validation / Введите нужное значение / [Итого]")});
    EXPECT_EQ(Tag(9, 1), QStringLiteral("[НОВЫЙ]"));
    w.cmdFormatCellsValid->trigger();
    EXPECT_EQ(Tag(9, 1), QStringLiteral("[НОВЫЙ]"));
    b.SetEntryRC(9, 1, QStringLiteral("12,5"));
    b.SetActiveCell(9, 1);
    w.cmdCellToValid->trigger();
    b.GetValidation(rule, text);
    // Compared with what the cell gives back rather than with "12,5", so the check holds however
    // the book reads that entry.
    EXPECT_EQ(text, b.EntryRC(9, 1));
    EXPECT_TRUE(rule.isEmpty());
}

TEST_F(TemplateFieldsTest, WholeSheetPassesBetweenTextsAndTags)
{
    TTableEditorForm& w = NewWindow();
    TF1Book61& b = w.Book();
    b.SetTextRC(1, 1, QStringLiteral("&Итого&"));
    b.SetTextRC(1, 2, QStringLiteral("текст"));
    b.SetTextRC(2, 3, QStringLiteral("&Руководитель&"));
    w.cmdCanEdit->trigger();
    // Brings the actions in line with the new mode before one of them is triggered.
    w.UpdateActions();
    // Only cells holding a placeholder get a tag, "&Итого&" giving "[Итого]"; plain text gets
    // none, the cells keep their texts, and each tag made is reported to the monitor with its row
    // and column.
    w.cmdCellToValidation->trigger();
    EXPECT_EQ(Tag(1, 1), QStringLiteral("[Итого]"));
    EXPECT_EQ(Tag(2, 3), QStringLiteral("[Руководитель]"));
    EXPECT_TRUE(Tag(1, 2).isEmpty());
    EXPECT_EQ(b.TextRC(1, 1), QStringLiteral("&Итого&"));
    EXPECT_EQ(Services.Monitor, (QStringList{QStringLiteral("[1,1] = &Итого&"), QStringLiteral("[2,3] = &Руководитель&")}));

    // Back into the cells, after the question; a formula is overwritten; No changes nothing.
    SetTag(3, 1, QStringLiteral("<J.ОПИСАНИЕ>"));
    b.SetFormulaRC(3, 2, QStringLiteral("1+2"));
    SetTag(3, 2, QStringLiteral("[Ф_001]"));
    // Emptied so that the text can only come back from the tag; it must stay empty after No.
    b.SetTextRC(1, 1, QString());
    {
        TScriptedMessageBoxes answers({IDNO});
        w.cmdValidationToCell->trigger();
        EXPECT_TRUE(b.TextRC(1, 1).isEmpty());
    }
    {
        TScriptedMessageBoxes answers({IDYES});
        w.cmdValidationToCell->trigger();
        EXPECT_EQ(answers.Asked().at(0).Caption, QStringLiteral("Подтверждение"));
    }
    EXPECT_EQ(b.TextRC(1, 1), QStringLiteral("&Итого&"));
    EXPECT_EQ(b.TextRC(3, 1), QStringLiteral("<J.ОПИСАНИЕ>"));
    EXPECT_EQ(b.TextRC(3, 2), QStringLiteral("&Ф_001&"));
    EXPECT_TRUE(b.FormulaRC(3, 2).isEmpty());
}

TEST_F(TemplateFieldsTest, InputCellsOfAFormNumberedInRowOrder)
{
    TTableEditorForm& w = NewWindow();
    TF1Book61& b = w.Book();
    SetTag(1, 1, QStringLiteral("[А1]"));
    b.SetSelection(1, 3, 1, 4);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    b.SetCellFormat(merge);
    // The tag goes to both cells of the merged block, yet the block counts as one: its first cell
    // gets 2 and the other stays empty.
    b.SetValidation(QString(), QStringLiteral("[А2]"));
    SetTag(2, 1, QStringLiteral("[А3]"));
    b.SetFormulaRC(2, 1, QStringLiteral("A1*2"));
    SetTag(2, 2, QStringLiteral("<H.СУММА>"));
    SetTag(3, 1, QStringLiteral("IDDOC"));
    b.SetTextRC(3, 5, QStringLiteral("x"));
    // The numbers run 1 for (1, 1), 2 for the merged block and 3 for (2, 2). The formula cell
    // keeps its formula and uses up no number, and the tag "IDDOC" gets none either.
    w.cmdVNOFillValidation->trigger();
    EXPECT_EQ(b.EntryRC(1, 1), QStringLiteral("1"));
    EXPECT_EQ(b.EntryRC(1, 3), QStringLiteral("2"));
    EXPECT_TRUE(b.EntryRC(1, 4).isEmpty());
    EXPECT_EQ(b.EntryRC(2, 1), QStringLiteral("=A1*2"));
    EXPECT_EQ(b.EntryRC(2, 2), QStringLiteral("3"));
    EXPECT_TRUE(b.EntryRC(3, 1).isEmpty());
}

TEST_F(TemplateFieldsTest, ValueInputAndReferenceTagsAndTextToFormula)
{
    TTableEditorForm& w = NewWindow();
    TF1Book61& b = w.Book();
    w.cmdCanEdit->trigger();
    w.UpdateActions();
    SetTag(2, 2, QStringLiteral("до {С.СТАРЫЙ, B, CODE_} после"));
    b.SetSelection(2, 2, 3, 4);
    Services.Choice = QStringLiteral("FLOAT");
    w.cmdAddCellDialog->trigger();
    EXPECT_EQ(Services.Offered, (QStringList{QStringLiteral("Строка=STRING"), QStringLiteral("Число=FLOAT"), QStringLiteral("Дата=DATE")}));
    // The old group in braces is cut out, the text on both sides stays with its two spaces, and
    // the new group is added at the end. "B:D" are the selected columns 2 to 4.
    EXPECT_EQ(Tag(2, 2), QStringLiteral("до  после{,,,,,B:D,FLOAT}"));
    EXPECT_EQ(Tag(3, 4), QStringLiteral("{,,,,,B:D,FLOAT}"));
    // Whole columns: the used rows get the tag, with the columns' letters.
    b.SetTextRC(12, 5, QStringLiteral("x"));
    // The text at (12, 5) makes row 12 the last used one, so the tags stop there instead of
    // running down to F1::MaxRow.
    b.SetSelection(1, 5, F1::MaxRow, 5);
    w.cmdAddCellDialog->trigger();
    EXPECT_EQ(Tag(12, 5), QStringLiteral("{,,,,,E:E,FLOAT}"));
    EXPECT_TRUE(Tag(13, 5).isEmpty());
    Services.Choice.clear();
    b.SetSelection(5, 2, 5, 2);
    w.cmdAddCellDialog->trigger();
    EXPECT_TRUE(Tag(5, 2).isEmpty()) << "no type chosen";

    // Stands in for choosing an element by hand: it puts the chosen kind into the fields and
    // returns true for a choice made. The tag shortens "СПРАВОЧНИК." to "С.".
    TCellDrillDown::ChooseElementHook = [](QObject*, const QString& key, std::map<QString, QString>& fields) {
        EXPECT_EQ(key, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        fields[QStringLiteral("_KIND_")] = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
        return true;
    };
    b.SetSelection(6, 6, 7, 6);
    w.cmdAddReference->trigger();
    EXPECT_EQ(Tag(6, 6), QStringLiteral("{С.КОНТРАГЕНТЫ, F, CODE_}"));
    EXPECT_EQ(Tag(7, 6), QStringLiteral("{С.КОНТРАГЕНТЫ, F, CODE_}"));
    // Over several columns the tag leaves the single column's place empty and gives the range
    // "B:D" at its end; in the one-column selection above it names the letter F.
    b.SetSelection(8, 2, 8, 4);
    w.cmdAddReference->trigger();
    EXPECT_EQ(Tag(8, 3), QStringLiteral("{С.КОНТРАГЕНТЫ,,CODE_,,,B:D}"));
    // Outside design the tag writers do nothing.
    w.SetToolsVisible(false);
    b.SetSelection(9, 2, 9, 2);
    w.cmdAddReference->trigger();
    EXPECT_TRUE(Tag(9, 2).isEmpty());

    b.SetTextRC(10, 1, QStringLiteral("=СУММ(A1;A2)"));
    b.SetTextRC(10, 2, QStringLiteral("'ROUND(B1;2)"));
    // Entered as typed, so that the cells hold the numbers 2 and 3 that the SUM below adds up to
    // 5.
    b.SetEntryRC(1, 1, QStringLiteral("2"));
    b.SetEntryRC(2, 1, QStringLiteral("3"));
    b.SetSelection(10, 2, 10, 2);
    // The leading apostrophe or "=" is dropped and the ";" between arguments becomes ",".
    w.cmdTextToFormula->trigger();
    EXPECT_EQ(b.FormulaRC(10, 2), QStringLiteral("ROUND(B1,2)"));
    b.SetSelection(10, 1, 10, 1);
    b.SetTextRC(10, 1, QStringLiteral("=SUM(A1;A2)"));
    w.cmdTextToFormula->trigger();
    EXPECT_EQ(b.FormulaRC(10, 1), QStringLiteral("SUM(A1,A2)"));
    EXPECT_DOUBLE_EQ(b.NumberRC(10, 1), 5);
    b.SetActiveCell(10, 1);
    EXPECT_EQ(b.NumberFormat(), QStringLiteral("@"));
}

} // namespace
