// The spreadsheet editor's whole-book passes: the unit-of-measure combos on the sheet (formats of
// wide merged cells, the question, the same item twice), every cell in the default font, the fixed
// format of the selection, and compaction through a fresh book written back to its file.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "platform/workbook/uF1Sheet.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uBookPasses.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>

#include <memory>

using namespace tWorkbook;

namespace {

// Merges through the selection of the current sheet and leaves the block selected.
void Merge(TF1Book61& book, int row, int col1, int col2)
{
    book.SetSelection(row, col1, row, col2);
    TF1CellFormat f;
    f.SetMergeCells(true);
    book.SetCellFormat(f);
}

// The format is read from the active cell, so this moves the active cell on the current sheet; a
// test that relies on a selection has to set it again afterwards.
QString FormatAt(TF1Book61& book, int row, int col)
{
    book.SetActiveCell(row, col);
    return book.NumberFormat();
}

// The name decides which pass reacts to the combo, as the items are the same for both kinds. Items
// count from 0, and the returned id is what SetObjValue takes.
int AddCombo(TF1Book61& book, const QString& name, int selected)
{
    TF1DrawingObject combo;
    combo.Type = F1::ObjComboBox;
    combo.Name = name;
    combo.Items = {QStringLiteral("руб."), QStringLiteral("руб. (целые)"), QStringLiteral("тыс. руб."),
                   QStringLiteral("млн. руб.")};
    combo.Selected = selected;
    combo.Col1 = 5;
    combo.Col2 = 7;
    return book.AddObject(combo);
}

// A sheet of amounts: row 1 a wide merged amount, row 2 a single amount cell, row 3 a wide merged
// text (no "##"), row 4 a wide merged amount tagged "[СУММА]" in its validation text.
void FillAmounts(TF1Book61& book)
{
    const QString amount = QStringLiteral("#,##0.00;-[Red]#,##0.00");
    Merge(book, 1, 1, 3);
    book.SetSelection(1, 1, 1, 3);
    book.SetNumberFormat(amount);
    book.SetNumberRC(1, 1, 1234567.5);
    book.SetSelection(2, 2, 2, 2);
    book.SetNumberFormat(amount);
    book.SetNumberRC(2, 2, 10);
    Merge(book, 3, 1, 2);
    book.SetSelection(3, 1, 3, 2);
    book.SetNumberFormat(QStringLiteral("0.00"));
    Merge(book, 4, 2, 4);
    book.SetSelection(4, 2, 4, 4);
    book.SetNumberFormat(amount);
    // Lands on the cells selected for the number format above, so it must come before the
    // selection moves.
    book.SetValidation(QString(), QStringLiteral("[СУММА]"));
}

class BookPassesTest : public TWorkbookTest
{
protected:
    // Runs once, ahead of the first test of the suite, as the file formats are registered for the
    // process and not for a single book.
    static void SetUpTestSuite() { uXlsBinding::RegisterFileFormats(); }

    // Unlike NewEditorWindow of the fixture, the caller picks the window name and no tag is set.
    // The window stays owned by the test, hence no deletion on close.
    static std::unique_ptr<TTableEditorForm> NewEditor(const QString& name, const QString& file = QString())
    {
        TMDIFormParams params;
        params.Caption = QStringLiteral("Форма");
        params.WindowName = name;
        params.FileName = file;
        auto window = std::make_unique<TTableEditorForm>(params);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
};

TEST_F(BookPassesTest, UnitFormatsOfTheCombosItems)
{
    struct TCase {
        bool Accounting;
        int Item;
        QChar Separator;
        const char* Format;
    };
    // Without accounting, item 0 keeps the kopecks and the other items tried, even 7, give whole
    // numbers. With accounting, items 2 and 3 append the separator once or twice to scale by
    // thousands: with a comma, 1234567.5 shows as 1,235 for item 2 and as 1 for item 3. With a
    // point as separator the point is appended instead. Item 4 has no format, and the result is
    // empty.
    const TCase cases[] = {
        {false, 0, u',', "#,##0.00;-[Red]#,##0.00"}, {false, 1, u',', "#,##0;-[Red]#,##0"},
        {false, 2, u',', "#,##0;-[Red]#,##0"},       {false, 7, u',', "#,##0;-[Red]#,##0"},
        {true, 0, u',', "#,##0.00;-[Red]#,##0.00"},  {true, 1, u',', "#,##0;-[Red]#,##0"},
        {true, 2, u',', "#,##0,;-[Red]#,##0,"},      {true, 3, u',', "#,##0,,;-[Red]#,##0,,"},
        {true, 2, u'.', "#,##0.;-[Red]#,##0."},      {true, 4, u',', ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(uBookPasses::UnitFormat(c.Accounting, c.Item, c.Separator), QString::fromLatin1(c.Format))
            << c.Accounting << " " << c.Item;
}

TEST_F(BookPassesTest, UnitComboChangesWideAmountCellsAfterTheQuestion)
{
    const QString amount = QStringLiteral("#,##0.00;-[Red]#,##0.00");
    const QString whole = QStringLiteral("#,##0;-[Red]#,##0");
    struct TCase {
        int Answer;
        QString Wide;       // the format of the wide merged amounts after the answer
    };
    // Each answer gets a fresh book, so the formats changed by one run cannot help the next.
    for (const TCase& c : {TCase{IDNO, amount}, TCase{IDYES, whole}}) {
        TF1Book61 book;
        FillAmounts(book);
        // The second sheet gets the same cells but no combo. The combo sits on sheet 1, yet its
        // change has to reach both sheets.
        book.SetNumSheets(2);
        book.SetSheet(2);
        FillAmounts(book);
        book.SetSheet(1);
        const int combo = AddCombo(book, uBookPasses::UnitComboName, 0);
        int value = uBookPasses::UnitComboItem(book);
        EXPECT_EQ(value, 0);
        // On a bare book this only moves the combo; value still holds 0, and that difference is
        // what ApplyUnitCombos finds.
        book.SetObjValue(combo, 1);
        {
            // The block ends the life of these scripted answers before the next set is made
            // further down.
            TScriptedMessageBoxes answers({c.Answer});
            // Yes leads to a second box that confirms the change, so it needs an answer of its
            // own; No ends after the question.
            if (c.Answer == IDYES)
                answers.Queue(IDOK);
            uBookPasses::ApplyUnitCombos(book, value, u',');
            ASSERT_GE(answers.Asked().size(), 1u);
            EXPECT_EQ(answers.Asked()[0].Text,
                      QStringLiteral("Изменить единицу измерения?\n\rЭто операция может занять много времени!"));
            EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Состояние изменилось "));
            EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNO | MB_ICONQUESTION);
            if (c.Answer == IDYES) {
                ASSERT_EQ(answers.Asked().size(), 2u);
                EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Единица измерения изменена!"));
            }
        }
        EXPECT_EQ(value, 1) << "the item is remembered whatever the answer";
        // Only merged cells with an amount format follow the combo. Row 4 changes along with row
        // 1, so its tag does not exempt it from this pass.
        for (int sheet : {1, 2}) {
            book.SetSheet(sheet);
            EXPECT_EQ(FormatAt(book, 1, 1), c.Wide) << sheet;
            EXPECT_EQ(FormatAt(book, 4, 2), c.Wide) << sheet;
            EXPECT_EQ(FormatAt(book, 2, 2), amount) << "single cells stay";
            EXPECT_EQ(FormatAt(book, 3, 1), QStringLiteral("0.00")) << "no amount format";
        }
        // The same item again: no question, nothing changes.
        TScriptedMessageBoxes none;
        // Value already equals the combo's item, after No as well as after Yes, so a refused
        // change is not asked about again.
        uBookPasses::ApplyUnitCombos(book, value, u',');
        EXPECT_TRUE(none.Asked().empty());
    }
}

TEST_F(BookPassesTest, AccountingComboScalesTaggedCellsWithoutAQuestion)
{
    TF1Book61 book;
    FillAmounts(book);
    const int combo = AddCombo(book, uBookPasses::AccountingUnitComboName, 0);
    // Matches the combo's starting item, so the pass sees a change only once the combo is set to
    // 2.
    int value = 0;
    book.SetObjValue(combo, 2);
    TScriptedMessageBoxes none;
    uBookPasses::ApplyUnitCombos(book, value, u',');
    EXPECT_TRUE(none.Asked().empty());
    EXPECT_EQ(value, 2);
    // Here the tag decides: row 4 carries it and is scaled to thousands, while row 1 is just as
    // wide and merged but stays as it was.
    EXPECT_EQ(FormatAt(book, 4, 2), QStringLiteral("#,##0,;-[Red]#,##0,"));
    EXPECT_EQ(FormatAt(book, 1, 1), QStringLiteral("#,##0.00;-[Red]#,##0.00")) << "untagged";
    // An item past the table leaves the formats as they are.
    book.SetObjValue(combo, 5);
    // The item is remembered even when it has no format, so value moves to 5 while the thousands
    // format from item 2 remains.
    uBookPasses::ApplyUnitCombos(book, value, u',');
    EXPECT_EQ(value, 5);
    EXPECT_EQ(FormatAt(book, 4, 2), QStringLiteral("#,##0,;-[Red]#,##0,"));
}

TEST_F(BookPassesTest, EditorAppliesTheComboWhenItsValueChanges)
{
    auto editor = NewEditor(QStringLiteral("B1"));
    TTableEditorForm& window = *editor;
    FillAmounts(window.Book());
    const int combo = AddCombo(window.Book(), uBookPasses::UnitComboName, 0);
    // Has to stand before the combo is set, because the editor runs the pass from within
    // SetObjValue and the question comes up during that call. The test never calls the pass
    // itself.
    TScriptedMessageBoxes answers({IDYES});
    window.Book().SetObjValue(combo, 1);
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(window.UnitComboValue, 1);
    EXPECT_EQ(FormatAt(window.Book(), 1, 1), QStringLiteral("#,##0;-[Red]#,##0"));
}

TEST_F(BookPassesTest, DefaultFontKeepsEachCellsWholeSizeBoldAndItalic)
{
    struct TCase {
        int Answer;
        bool Applied;
    };
    // Cancel and No have the same effect: false is returned and the cells keep their fonts. Only
    // Yes applies the default font.
    for (const TCase& c : {TCase{IDCANCEL, false}, TCase{IDNO, false}, TCase{IDYES, true}}) {
        TF1Book61 book;
        book.SetDefaultFontName(QStringLiteral("Liberation Serif"));
        book.SetActiveCell(1, 1);
        book.SetFontName(QStringLiteral("Liberation Mono"));
        // A negative size is in twentieths of a point and a positive one in points, while FontSize
        // reads back twentieths: -210 gives 210, and the 14 below gives 280.
        book.SetFontSize(-210);   // 10.5 pt
        book.SetFontBold(true);
        book.SetEntryRC(1, 1, QStringLiteral("Заголовок"));
        book.SetActiveCell(2, 2);
        book.SetFontName(QStringLiteral("Liberation Sans"));
        book.SetFontSize(14);
        book.SetFontItalic(true);
        book.SetEntryRC(2, 2, QStringLiteral("Текст"));
        TScriptedMessageBoxes answers({c.Answer});
        EXPECT_EQ(uBookPasses::SetDefaultFont(book, QStringLiteral("Отчет")), c.Applied);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Изменить шрифт формы на шрифт по умолчанию?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Отчет"));
        EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        book.SetActiveCell(1, 1);
        EXPECT_EQ(book.FontName(), c.Applied ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Mono"));
        // The pass drops the fraction of a point: 210 / 20 = 10.5, cut to 10, and 10 * 20 = 200.
        // The second cell has a whole size, so it reads 280 with either answer.
        EXPECT_EQ(book.FontSize(), c.Applied ? 200 : 210) << "10.5 pt keeps 10 pt";
        EXPECT_TRUE(book.FontBold());
        book.SetActiveCell(2, 2);
        EXPECT_EQ(book.FontName(), c.Applied ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
        EXPECT_EQ(book.FontSize(), 280);
        EXPECT_TRUE(book.FontItalic());
        EXPECT_FALSE(book.FontBold());
    }
}

TEST_F(BookPassesTest, FixedFormatOfTheSelection)
{
    EXPECT_EQ(uBookPasses::FixedNumberFormat.size(), 18);
    auto editor = NewEditor(QStringLiteral("B2"));
    TTableEditorForm& window = *editor;
    TF1Book61& book = window.Book();
    book.SetSelection(1, 1, 2, 2);
    // Switched on first, so that the check below shows the command clearing it.
    book.SetWordWrap(true);
    // Despite its name, this command applies the fixed format: size 240, which is 12 points, the
    // fixed number format and no word wrap. It works on the current selection, so the block must
    // be selected before it.
    window.cmdRotate->trigger();
    EXPECT_EQ(window.cmdRotate->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(window.cmdSetFont->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // Opposite corners of the selected block, to show that the command covers more than the active
    // cell.
    for (auto [r, c] : {std::pair{1, 1}, std::pair{2, 2}}) {
        book.SetActiveCell(r, c);
        EXPECT_EQ(book.FontSize(), 240);
        EXPECT_EQ(book.NumberFormatLocal(), uBookPasses::FixedNumberFormat);
        EXPECT_FALSE(book.WordWrap());
    }
    book.SetActiveCell(3, 3);
    EXPECT_NE(book.NumberFormatLocal(), uBookPasses::FixedNumberFormat) << "outside the selection";
}

TEST_F(BookPassesTest, CompactionKeepsSheetsNamesBreaksFormulasAndWritesTheFile)
{
    const QString path = QDir(HandOver.path()).filePath(QStringLiteral("сжать.vts"));
    {
        TF1Book61 book;
        book.SetSheetName(1, QStringLiteral("Итоги"));
        book.SetNumberRC(1, 1, 2);
        book.SetNumberRC(2, 1, 3);
        book.SetFormulaRC(3, 1, QStringLiteral("A1+A2"));
        book.SetEntryRC(5, 4, QStringLiteral("Подпись"));
        // Made wider than its neighbours, so that a lost width can be told from a kept one.
        book.SetColWidth(2, 2, 5000);
        book.AddRowPageBreak(20);
        book.AddColPageBreak(4);
        Merge(book, 6, 1, 3);
        AddCombo(book, uBookPasses::UnitComboName, 1);
        book.SetNumSheets(2);
        book.SetSheet(2);
        book.SetSheetName(2, QStringLiteral("Данные"));
        book.SetEntryRC(1, 1, QStringLiteral("Второй лист"));
        // Refers to the other sheet by name, so it survives only if both the sheet names and the
        // reference come through.
        book.SetFormulaRC(2, 2, QStringLiteral("Итоги!A3*2"));
        book.AddRowPageBreak(40);
        book.SetSheet(1);
        book.SetDefinedName(QStringLiteral("Сумма"), QStringLiteral("Итоги!$A$1:$A$2"));
        // This name is spelled like a sheet name but belongs to neither sheet; it has to come back
        // as a defined name.
        book.SetDefinedName(QStringLiteral("Лист2"), QStringLiteral("Данные!$A$1"));
        book.WriteEx(path, 12);
    }
    // The expected widths are taken from the file and not from the 5000 set above, so the
    // comparison holds even if writing rounds a width. Column 2 must still be wider than the
    // untouched column 3.
    TF1Book61 before;
    before.Read(path);
    const int width = before.ColWidth(2);
    EXPECT_GT(width, before.ColWidth(3));
    auto editor = NewEditor(QStringLiteral("B3"), path);
    TTableEditorForm& window = *editor;
    ASSERT_EQ(window.FileName, path);
    EXPECT_TRUE(window.ctPanelBottom->isHidden()) << "shown with the design tools only";
    window.SetToolsVisible(true);
    EXPECT_FALSE(window.ctPanelBottom->isHidden());
    EXPECT_EQ(window.ctDnButtonCompress->parentWidget(), window.ctPanelBottom);
    // The editor has already loaded the book. With the file gone, its presence after the command
    // proves that compaction wrote it.
    QFile::remove(path);
    window.cmdCompressed->trigger();
    // Errors would show up as recorded boxes, so an empty list means the command ran without
    // complaint; the book then counts as unchanged because it has just been written.
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_FALSE(window.BookChanged);
    ASSERT_TRUE(QFile::exists(path)) << "written to its file";

    TF1Book61 back;
    back.Read(path);
    ASSERT_EQ(back.NumSheets(), 2);
    EXPECT_EQ(back.SheetName(1), QStringLiteral("Итоги"));
    EXPECT_EQ(back.SheetName(2), QStringLiteral("Данные"));
    back.SetSheet(1);
    EXPECT_EQ(back.FormulaRC(3, 1), QStringLiteral("A1+A2"));
    // The value comes back along with the formula: A1 + A2 = 2 + 3 = 5.
    EXPECT_EQ(back.NumberRC(3, 1), 5);
    EXPECT_EQ(back.EntryRC(5, 4), QStringLiteral("Подпись"));
    EXPECT_EQ(back.ColWidth(2), width);
    EXPECT_EQ(back.ColWidth(3), before.ColWidth(3));
    EXPECT_EQ(back.NextRowPageBreak(1), 20);
    EXPECT_EQ(back.NextColPageBreak(1), 4);
    // Activating a cell in the middle of the merge selects the whole merged block, so columns 1 to
    // 3 show that the merge was kept.
    back.SetActiveCell(6, 2);
    EXPECT_EQ(back.SelectionBlock().Col1, 1);
    EXPECT_EQ(back.SelectionBlock().Col2, 3);
    EXPECT_EQ(uBookPasses::UnitComboItem(back), 1);
    back.SetSheet(2);
    EXPECT_EQ(back.EntryRC(1, 1), QStringLiteral("Второй лист"));
    EXPECT_EQ(back.FormulaRC(2, 2), QStringLiteral("Итоги!A3*2"));
    // The break at 40 was set on this sheet and the one at 20 on the first, so the two checks show
    // that each sheet keeps its own breaks.
    EXPECT_EQ(back.NextRowPageBreak(1), 40);
    EXPECT_EQ(back.DefinedName(QStringLiteral("Сумма")), QStringLiteral("Итоги!$A$1:$A$2"));
    EXPECT_EQ(back.DefinedName(QStringLiteral("Лист2")), QStringLiteral("Данные!$A$1"));
}

} // namespace
