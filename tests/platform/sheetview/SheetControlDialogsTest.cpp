// The control's own dialogs acting on a book's selection.
#include "platform/sheetview/uSheetDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
// Each cell gets row * 10 + column, so a value tells where it started: 32 can only come from row
// 3, column 2. The tests below use this to follow cells that move.
void controlDlgBook(TF1Book61& b)
{
    b.InitializeControl();
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            b.SetNumberRC(r, c, r * 10 + c);
}
} // namespace

TEST(SheetControlDialogs, InsertAndDeleteShiftTheCells)
{
    struct Case { bool insert; int kind; int row, col; double expected; };
    // After the change at the selection B2: the value found at (row, col).
    const Case cases[] = {
        {true, F1::ShiftRows, 3, 1, 21},        // row 2 moved down
        {true, F1::ShiftCols, 2, 3, 22},        // column B moved right
        {true, F1::ShiftVertical, 3, 2, 22},    // B2 moved down
        {true, F1::ShiftHorizontal, 2, 3, 22},  // B2 moved right
        {false, F1::ShiftRows, 2, 1, 31},       // row 3 moved up
        {false, F1::ShiftCols, 2, 2, 23},       // column C moved left
        {false, F1::ShiftVertical, 2, 2, 32},   // B3 moved up
        {false, F1::ShiftHorizontal, 2, 2, 23}, // C2 moved left
    };
    for (const Case& c : cases) {
        // A fresh book for each case, since every insert or delete moves cells and would upset the
        // values expected by the next case.
        TF1Book61 b;
        controlDlgBook(b);
        b.SetSelection(2, 2, 2, 2);
        TInsertDeleteDlg dlg(b, c.insert);
        // The shift constant doubles as the button's id in the group; an id without a button would
        // give a null pointer here.
        dlg.ctGroupShift->button(c.kind)->click();
        dlg.ctButtonOk->click();
        EXPECT_DOUBLE_EQ(b.NumberRC(c.row, c.col), c.expected) << c.insert << " " << c.kind;
    }
}

TEST(SheetControlDialogs, RowHeightAndColumnWidth)
{
    TF1Book61 b;
    controlDlgBook(b);
    b.SetSelection(2, 1, 3, 1);
    TRowHeightDlg rh(b);
    rh.ctEditHeight->setValue(24);
    rh.ctButtonOk->click();
    // The dialog takes points and the book keeps twips, 20 to the point: 24 * 20 = 480, for both
    // selected rows.
    EXPECT_EQ(b.RowHeight(2), 480);
    EXPECT_EQ(b.RowHeight(3), 480);
    // A second dialog on the same selection checks the way back, 480 / 20 = 24.
    TRowHeightDlg back(b);
    EXPECT_DOUBLE_EQ(back.ctEditHeight->value(), 24);
    back.ctCheckStandard->setChecked(true);
    back.Apply();
    EXPECT_NE(b.RowHeight(2), 480);

    b.SetSelection(1, 2, 1, 3);
    TColWidthDlg cw(b);
    cw.ctEditWidth->setValue(20);
    cw.Apply();
    const int twips = b.ColWidthTwips(2);
    EXPECT_EQ(b.ColWidthTwips(3), twips);
    // The width is entered in characters and converted through 1/256 units: 20 * 256 = 5120 units,
    // times the twips per unit. The margin of 2 leaves room for rounding to whole twips.
    EXPECT_NEAR(twips, 20 * 256 * b.TwipsPerCharUnit(), 2);
    TColWidthDlg cw2(b);
    EXPECT_NEAR(cw2.ctEditWidth->value(), 20, 0.01);
}

TEST(SheetControlDialogs, FormatCellsAppliesOnlyWhatWasChanged)
{
    TF1Book61 b;
    controlDlgBook(b);
    b.SetSelection(1, 1, 1, 1);
    TF1CellFormat italic;
    italic.SetFontItalic(true);
    b.SetCellFormat(italic);
    // Only A1 is italic, so widening the selection to A1:B2 makes it mixed. This has to happen
    // before the dialog is built, as its boxes are checked straight after construction.
    b.SetSelection(1, 1, 2, 2);
    TFormatCellsDlg dlg(b);
    // The selection's cells differ in italics: the box is undecided.
    EXPECT_EQ(dlg.ctCheckItalic->checkState(), Qt::PartiallyChecked);
    dlg.ctCheckBold->click();
    EXPECT_EQ(dlg.ctCheckBold->checkState(), Qt::Checked);
    dlg.ctEditNumberFormat->setText(QStringLiteral("0.00"));
    dlg.ctComboBorderStyle->setCurrentIndex(F1::BorderMedium);
    dlg.ctCheckBorder[F1::BorderBottom]->click();
    dlg.ctButtonOk->click();
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            const TF1Format& f = b.CellFormat(1, r, c);
            EXPECT_TRUE(f.Font.Bold);
            EXPECT_EQ(f.NumberFormat, QStringLiteral("0.00"));
            // The undecided box was never touched, so OK must leave italics as they were: on in
            // A1, off in the other three cells.
            EXPECT_EQ(f.Font.Italic, r == 1 && c == 1);
        }
    EXPECT_EQ(b.CellFormat(1, 2, 1).Borders[F1::BorderBottom].Style, F1::BorderMedium);
    // B1 holds 12, which the new number format shows with two decimals.
    EXPECT_EQ(b.TextRC(1, 2), QStringLiteral("12.00"));
    // Only the pages of the mask are shown.
    TFormatCellsDlg fontOnly(b, 4);
    EXPECT_EQ(fontOnly.ctPages->count(), 1);
}

TEST(SheetControlDialogs, PasteSpecialValuesAndDefaultFont)
{
    TF1Book61 b;
    controlDlgBook(b);
    // D1 becomes 11 * 2 = 22.
    b.SetFormulaRC(1, 4, QStringLiteral("A1*2"));
    b.SetSelection(1, 4, 1, 4);
    b.EditCopy();
    b.SetSelection(3, 5, 3, 5);
    TPasteSpecialDlg ps(b);
    ps.ctGroupPaste->button(1)->click();
    ps.ctButtonOk->click();
    // "значения" pastes through the engine's value paste: a constant, no formula.
    TF1Book61 direct;
    controlDlgBook(direct);
    direct.SetFormulaRC(1, 4, QStringLiteral("A1*2"));
    direct.SetSelection(1, 4, 1, 4);
    direct.EditCopy();
    direct.SetSelection(3, 5, 3, 5);
    direct.EditPasteValues();
    EXPECT_DOUBLE_EQ(b.NumberRC(3, 5), direct.NumberRC(3, 5));
    // Equal numbers alone would not prove a value paste, since both books could hold the same
    // formula.
    EXPECT_TRUE(b.FormulaRC(3, 5).isEmpty());

    TDefaultFontDlg df(b);
    df.ctEditFontSize->setValue(14);
    df.Apply();
    // Again points to twips: 14 * 20 = 280.
    EXPECT_EQ(b.DefaultFontSize(), 280);
    EXPECT_EQ(b.DefaultFontName(), QStringLiteral("Arial"));
}
