// Print preview and page set-up dialog.
#include "platform/sheetview/uDnF1PageSetupDlgForm.h"
#include "platform/sheetview/uEditUpDownFrame.h"
#include "platform/sheetview/uPreviewForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Drives the print preview and the page set-up dialog through their actions and widgets, then
// reads back captions, page numbers, enabled states and scroll positions. The preview tests wrap a
// book, or a stand-alone text source, in a TPreviewSource and hand that to the form, so book and
// source are declared first and outlive it. Page numbers reach the caption after the form is shown
// and its events have run. The dialog tests pass a page set-up in, press a button and compare the
// set-up that comes out.
void previewTestBook(TF1Book61& b, int rows)
{
    b.InitializeControl();
    for (int r = 1; r <= rows; ++r)
        b.SetNumberRC(r, 1, r);
}
} // namespace

TEST(PreviewForm, CaptionPagesAndPaging)
{
    TF1Book61 book;
    previewTestBook(book, 150);  // three A4 pages
    int setups = 0;
    // The callback stands for the page set-up dialog; it merely counts, so the test can see that
    // cmdPageSetup called it once.
    TBookPreviewSource src(book, QStringLiteral("Оборотная ведомость"), [&] { ++setups; });
    TPreviewForm f(src);
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Просмотр Оборотная ведомость - Страница 1 из 3"));
    EXPECT_TRUE(f.cmdNextPage->isEnabled());
    EXPECT_FALSE(f.cmdPreviewPage->isEnabled());
    // Two steps lead from page 1 to page 3, the last one. The action is then disabled, and a
    // disabled QAction ignores trigger(), so the third call further down leaves the page at 3.
    f.cmdNextPage->trigger();
    f.cmdNextPage->trigger();
    EXPECT_EQ(f.CurrentPage(), 3);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Просмотр Оборотная ведомость - Страница 3 из 3"));
    EXPECT_FALSE(f.cmdNextPage->isEnabled());
    f.cmdNextPage->trigger();
    EXPECT_EQ(f.CurrentPage(), 3);
    f.cmdPreviewPage->trigger();
    // The spin box has to follow paging done through the actions: one step back from 3 gives 2.
    EXPECT_EQ(f.ctSpinEditPages->value(), 2);
    // The left arrow goes forward, the right arrow back.
    EXPECT_EQ(f.cmdNextPage->shortcut(), QKeySequence(Qt::Key_Left));
    EXPECT_EQ(f.cmdPreviewPage->shortcut(), QKeySequence(Qt::Key_Right));
    // Returning from the page set-up shows page 1 again.
    f.cmdPageSetup->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(f.CurrentPage(), 1);
    // Print ends the form with result 1, while Close in the next test ends it with 2; result()
    // tells the two apart.
    f.cmdPrint->trigger();
    EXPECT_EQ(f.result(), 1);
}

TEST(PreviewForm, OnePageAndEmptyBook)
{
    TF1Book61 book;
    previewTestBook(book, 3);
    TBookPreviewSource src(book, QStringLiteral("Справка"), [] {});
    TPreviewForm f(src);
    f.show();
    QApplication::processEvents();
    // Three rows fit on one page, so there is nowhere to go in either direction and the page box
    // is disabled too.
    EXPECT_FALSE(f.cmdNextPage->isEnabled());
    EXPECT_FALSE(f.cmdPreviewPage->isEnabled());
    EXPECT_FALSE(f.ctSpinEditPages->isEnabled());
    f.cmdClose->trigger();
    EXPECT_EQ(f.result(), 2);

    TF1Book61 empty;
    empty.InitializeControl();
    TBookPreviewSource esrc(empty, QStringLiteral("Пусто"), [] {});
    TPreviewForm e(esrc);
    e.show();
    QApplication::processEvents();
    // A book without pages shows the bare title, with neither the "Просмотр" prefix nor page
    // numbers.
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Пусто"));
}

TEST(PreviewForm, PaperOfTheSource)
{
    TF1Book61 book;
    previewTestBook(book, 3);
    // ps is a local copy, so a change to it counts once SetPageSetup has written it back to the
    // book.
    TF1PageSetup ps = book.GetPageSetup();
    ps.PaperSize = 8;
    ps.Landscape = true;
    book.SetPageSetup(ps);
    TBookPreviewSource src(book, QStringLiteral("А3"), [] {});
    TPreviewForm f(src);
    // Landscape swaps the sides: 297 x 420 mm becomes 42000 x 29700 hundredths of a millimetre.
    EXPECT_EQ(f.PageSizeHundredthsMm(), QSize(42000, 29700));
    ps.PaperSize = 27;  // any other code is A4
    ps.Landscape = false;
    book.SetPageSetup(ps);
    // The set-up was changed on the book behind the form's back, so the form is told to read the
    // size again before the check.
    f.ReadPageSize();
    EXPECT_EQ(f.PageSizeHundredthsMm(), QSize(21000, 29700));
}

TEST(PreviewForm, ZoomSteps)
{
    // From a fitted scale of 0.6: in to "75 %" (item 4), out to "50 %" (item 3).
    EXPECT_EQ(TPreviewForm::ZoomInItem(0, 0.6), 4);
    EXPECT_EQ(TPreviewForm::ZoomOutItem(0, 0.6), 3);
    // A fitted scale of exactly 0.75 equals item 4, so zooming in must pass over it to item 5,
    // "100 %"; otherwise the first click would change nothing.
    EXPECT_EQ(TPreviewForm::ZoomInItem(1, 0.75), 5);    // strictly greater
    // 2.1 lies above the largest step and 0.2 below the smallest; -1 means there is no item to go
    // to.
    EXPECT_EQ(TPreviewForm::ZoomInItem(0, 2.1), -1);
    EXPECT_EQ(TPreviewForm::ZoomOutItem(0, 0.2), -1);
    EXPECT_EQ(TPreviewForm::ZoomInItem(9, 2.0), -1);    // at "200 %"
    EXPECT_EQ(TPreviewForm::ZoomOutItem(2, 0.25), -1);  // at "25 %"
    EXPECT_EQ(TPreviewForm::ZoomInItem(5, 1.0), 6);
    EXPECT_EQ(TPreviewForm::ZoomOutItem(5, 1.0), 4);

    TF1Book61 book;
    previewTestBook(book, 3);
    TBookPreviewSource src(book, QStringLiteral("Масштаб"), [] {});
    TPreviewForm f(src);
    f.resize(800, 600);
    f.show();
    QApplication::processEvents();
    f.ctComboBoxScale->setCurrentIndex(9);
    EXPECT_DOUBLE_EQ(f.Scale(), 2.0);
    // At item 9 there is no larger step, so the list keeps its selection instead of taking -1 as
    // an index, which would clear it.
    f.cmdZoomIn->trigger();
    EXPECT_EQ(f.ctComboBoxScale->currentIndex(), 9);
    f.cmdZoomOut->trigger();
    EXPECT_EQ(f.ctComboBoxScale->currentIndex(), 8);
    EXPECT_DOUBLE_EQ(f.Scale(), 1.75);
    // 175 % of an A4 page is larger than the window: both bars show and the wheel scrolls.
    EXPECT_TRUE(f.ctPScrollBarVer->isVisibleTo(&f));
    const int top = f.ctPPanel->y();
    // An angle delta of -120 is one wheel notch towards the user; it moves the page panel up by 40
    // pixels.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &wheel);
    EXPECT_EQ(f.ctPPanel->y(), top - 40);
    // Fitted to the height, nothing scrolls and the wheel does nothing.
    f.ctComboBoxScale->setCurrentIndex(0);
    EXPECT_FALSE(f.ctPScrollBarVer->isVisibleTo(&f));
    EXPECT_FALSE(f.ctPScrollBarHor->isVisibleTo(&f));
    const QPoint pos = f.ctPPanel->pos();
    QApplication::sendEvent(&f, &wheel);
    EXPECT_EQ(f.ctPPanel->pos(), pos);
}

TEST(PageSetupDialog, MarginsInCentimetresAndTheirButtons)
{
    TF1PageSetup ps;
    ps.TopMargin = 0.75;
    // Margins are stored in inches but shown in centimetres, so this is 0.3 cm; the 0.75 above is
    // shown as 0.75 * 2.54 = 1.905.
    ps.LeftMargin = 0.3 / 2.54;
    TDnF1PageSetupDlgForm dlg(nullptr, ps, true);
    TEditUpDownFrame* top = dlg.findChild<TEditUpDownFrame*>(QStringLiteral("ctEditUpDownFrameTop"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ctEdit->text(), QStringLiteral("1.905"));
    // One click adds 0.5 cm: 1.905 becomes 2.405.
    top->ctUpDownClick(true);
    EXPECT_EQ(top->ctEdit->text(), QStringLiteral("2.405"));
    TEditUpDownFrame* left = dlg.findChild<TEditUpDownFrame*>(QStringLiteral("ctEditUpDownFrameLeft"));
    // 0.3 - 0.5 would be negative, so the value stops at 0.
    left->ctUpDownClick(false);
    EXPECT_EQ(left->Value(), 0);
    dlg.findChild<QPushButton*>(QStringLiteral("ctBitBtnOk"))->click();
    EXPECT_EQ(dlg.result(), 1);
    // OK converts back to inches, hence the division by 2.54.
    EXPECT_DOUBLE_EQ(dlg.PageSetup().TopMargin, 2.405 / 2.54);
    EXPECT_DOUBLE_EQ(dlg.PageSetup().LeftMargin, 0);
}

TEST(PageSetupDialog, PaperHeadingsCancelAndNotANumber)
{
    TF1PageSetup ps;
    ps.PaperSize = 5;
    ps.PrintRowHeadings = true;
    ps.PrintColHeadings = false;
    {
        TDnF1PageSetupDlgForm dlg(nullptr, ps, false);
        // Paper code 5 is not in the list, so nothing is selected; pressing OK in that state
        // stores code 9, which is A4.
        EXPECT_EQ(dlg.ctComboBoxPageSize->currentIndex(), -1);
        // One check box covers both heading flags. It is ticked although just the row flag is set,
        // and OK then sets the column flag as well.
        EXPECT_TRUE(dlg.ctCheckBoxHeadings->isChecked());
        EXPECT_FALSE(dlg.ctUpDownPageH->isEnabled());   // "установить:" is selected
        dlg.ctRadioButtonScaling2->setChecked(true);
        EXPECT_TRUE(dlg.ctUpDownPageH->isEnabled());
        EXPECT_FALSE(dlg.ctUpDownScaling->isEnabled());
        dlg.ctBitBtnOk->click();
        EXPECT_EQ(dlg.PageSetup().PaperSize, 9);
        EXPECT_TRUE(dlg.PageSetup().PrintColHeadings);
        EXPECT_TRUE(dlg.PageSetup().FitToPage);
    }
    {
        TDnF1PageSetupDlgForm dlg(nullptr, ps, true);
        dlg.ctComboBoxPageSize->setCurrentIndex(1);
        dlg.ctCheckBoxShowZeroValues->setChecked(false);
        // Cancel must drop the edits made in the widgets: the set-up equals the one passed in and
        // zero values are still on, although the box was cleared.
        dlg.ctBitBtnCansel->click();
        EXPECT_EQ(dlg.result(), 2);
        EXPECT_EQ(dlg.PageSetup(), ps);
        EXPECT_TRUE(dlg.ShowZeroValues());
    }
    QString error;
    // The handler is set on the class, not on one frame. Here it catches the message in a string
    // that the test can read.
    TEditUpDownFrame::SetErrorHandler([&](const QString& text) { error = text; });
    TEditUpDownFrame frame;
    frame.SetValue(1.5);
    frame.ctEdit->setText(QStringLiteral("abc"));
    // Called directly in place of the focus leaving the field. Text that is no number reports an
    // error and keeps the last value, 1.5, while the typed text stays in the field.
    frame.ctEditExit();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_DOUBLE_EQ(frame.Value(), 1.5);
    EXPECT_EQ(frame.ctEdit->text(), QStringLiteral("abc"));
}

namespace {
// A rich-text window as the preview sees it: a number of pages that the test sets.
class TPreviewTestTextSource : public TPreviewSource {
public:
    int Pages = 0;
    int Rendered = 0;
    int SourceKind() const override { return 2; }
    QString Caption() const override { return QStringLiteral("Письмо.rtf"); }
    bool Landscape() const override { return true; }
    // The size is given already turned, with the longer side as the width, so the form must not
    // swap it again for Landscape.
    QSize PageSizeHundredthsMm() const override { return {29700, 21000}; }
    int RenderPage(QPainter* painter, const QRect&, double pixelsPerHmm, int) override
    {
        EXPECT_GT(pixelsPerHmm, 0);
        // Without a painter the call just counts pages, so Rendered grows for real drawing alone.
        if (painter)
            ++Rendered;
        return Pages;
    }
    void PageSetup() override {}
};
} // namespace

TEST(PreviewForm, TextSourceCaptionAndNoPages)
{
    TPreviewTestTextSource src;
    TPreviewForm f(src);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Просмотр Письмо.rtf"));
    EXPECT_EQ(f.PageSizeHundredthsMm(), QSize(29700, 21000));
    f.show();
    QApplication::processEvents();
    // A renderer that gives no page: page 0 of 0.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Просмотр Письмо.rtf - Страница 0 из 0"));
    EXPECT_EQ(f.CurrentPage(), 0);
    src.Pages = 2;
    // Activating the form asks the source for its page count again, and the current page moves
    // from 0 to 1 once there are pages.
    f.FormActivate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Просмотр Письмо.rtf - Страница 1 из 2"));
    f.ctPPanel->repaint();
    EXPECT_GT(src.Rendered, 0);
}
