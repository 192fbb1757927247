// The spreadsheet widget: drawing (merged cells, borders, frozen panes), hit testing,
// scrolling, in-cell editing and its notifications.
#include "platform/sheetview/uSheetWidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QDragMoveEvent>
#include <QScrollBar>
#include <QBuffer>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Tests the spreadsheet widget from the user's side: it sends mouse, wheel, key and drag events,
// reads pixels from a grabbed image, and compares the result with the book behind the widget.
// RangeRect links the two, turning cells into viewport rectangles that supply both the points to
// click and the pixels to read; it is empty for cells scrolled out of view. After changing view
// settings on the book, such as scale or edit bar, the tests call RefreshView before measuring.
// Listeners answer the widget through reference parameters of its signals.
void sheetWidgetSample(TF1Book61& b)
{
    b.SetSheetName(1, QStringLiteral("Ведомость"));
    b.SetTextRC(1, 1, QStringLiteral("Оборотная ведомость по счёту 50"));
    b.SetSelection(1, 1, 1, 4);
    TF1CellFormat title;
    title.SetMergeCells(true);
    title.SetAlignHorizontal(F1::HAlignCenter);
    title.SetFontBold(true);
    title.SetFontSize(12);
    title.SetPatternStyle(F1::PatternSolid);
    title.SetPatternFG(0xFFF2CC);
    title.SetBorderAll(F1::BorderMedium);
    b.SetCellFormat(title);
    const char* heads[] = {"Счёт", "Дебет", "Кредит", "Сальдо"};
    for (int c = 1; c <= 4; ++c)
        b.SetTextRC(2, c, QString::fromUtf8(heads[c - 1]));
    // Formats go to the current selection, so each SetCellFormat here relies on the SetSelection
    // before it.
    b.SetSelection(2, 1, 2, 4);
    TF1CellFormat head;
    head.SetBorderAll(F1::BorderThin);
    head.SetFontBold(true);
    head.SetPatternStyle(F1::PatternSolid);
    head.SetPatternFG(0xD9E1F2);
    b.SetCellFormat(head);
    for (int r = 3; r <= 60; ++r) {
        b.SetTextRC(r, 1, QStringLiteral("50.%1").arg(r));
        b.SetNumberRC(r, 2, r * 100.5);
        b.SetNumberRC(r, 3, r * 3.25);
        // The balance in column D is debit minus credit of the same row, for example B3-C3.
        b.SetFormulaRC(r, 4, QStringLiteral("B%1-C%1").arg(r));
    }
    b.SetSelection(3, 1, 60, 4);
    TF1CellFormat body;
    body.SetBorderAll(F1::BorderThin);
    body.SetNumberFormat(QStringLiteral("#,##0.00"));
    b.SetCellFormat(body);
    // Merges A5:A6, which the loop filled with "50.5" and "50.6". The long text is then written to
    // row 5, the top cell of the merged pair.
    b.SetSelection(5, 1, 6, 1);
    TF1CellFormat wrap;
    wrap.SetMergeCells(true);
    wrap.SetWordWrap(true);
    b.SetCellFormat(wrap);
    b.SetTextRC(5, 1, QStringLiteral("Перенос длинного текста"));
    b.SetColWidthTwips(1, 4, 1800);
    // SetFixedRow gives the first frozen row and SetFixedRows their number, so rows 1 and 2 are
    // frozen.
    b.SetFixedRow(1);
    b.SetFixedRows(2);
    b.SetActiveCell(3, 2);
}
} // namespace

TEST(SheetWidget, ScreenshotShowsMergedCellsBordersAndFrozenRows)
{
    TSheetWidget w;
    w.resize(640, 420);
    sheetWidgetSample(*w.Book());
    w.Book()->SetTopRow(20);  // scrolled: the frozen rows 1-2 stay on top
    w.show();
    w.RefreshView();
    QApplication::processEvents();
    // The viewport is grabbed, not the whole widget, so the pixels share the coordinates that
    // RangeRect returns.
    const QImage img = w.viewport()->grab().toImage();
    ASSERT_TRUE(w.grab().save(QDir::tempPath() + QStringLiteral("/sheetwidget.png")));
    // The merged title cell: one fill across four columns, with no grid line inside.
    const QRect title = w.RangeRect(1, 1, 1, 4);
    ASSERT_FALSE(title.isEmpty());
    // Three quarters across four equal columns is the boundary of columns C and D, where a grid
    // line would show if the cells were not merged. Four pixels down keeps clear of the top
    // border.
    const QPoint inside(title.left() + title.width() * 3 / 4, title.top() + 4);
    EXPECT_EQ(img.pixelColor(inside).rgb() & 0xFFFFFF, 0xFFF2CCu);
    // The right edge of column B is another place where a grid line would cut through the title
    // fill.
    const QRect c2 = w.RangeRect(1, 2, 1, 2);
    EXPECT_EQ(img.pixelColor(c2.right(), title.top() + 4).rgb() & 0xFFFFFF, 0xFFF2CCu);
    // Row 3 scrolled away; row 20 stands right below the frozen rows.
    EXPECT_TRUE(w.RangeRect(3, 1, 3, 1).isEmpty());
    const QRect r20 = w.RangeRect(20, 1, 20, 1);
    const QRect r2 = w.RangeRect(2, 1, 2, 1);
    ASSERT_FALSE(r20.isEmpty());
    EXPECT_NEAR(r20.top(), r2.bottom() + 1, 1);
    // A thin black border at the bottom of a body cell.
    int dark = 0;
    // The border may fall one pixel to either side of the computed edge, so three pixels are tried
    // and one dark one is enough.
    for (int dy = -1; dy <= 1; ++dy)
        if (qGray(img.pixel(r20.center().x(), r20.bottom() + dy)) < 80)
            ++dark;
    EXPECT_GE(dark, 1);
}

TEST(SheetWidget, HitTestingScrollingAndHiddenRows)
{
    TSheetWidget w;
    w.resize(500, 300);
    sheetWidgetSample(*w.Book());
    // Without frozen rows the whole sheet scrolls, so the wheel check below can start from row 1.
    w.Book()->SetFixedRows(0);
    w.Book()->SetRowHidden(4, 4, true);
    w.show();
    w.RefreshView();
    const QRect r3 = w.RangeRect(3, 2, 3, 2);
    const QRect r5 = w.RangeRect(5, 2, 5, 2);
    EXPECT_NEAR(r5.top(), r3.bottom() + 1, 1);  // row 4 takes no space
    int row = 0, col = 0;
    // CellAt is the reverse of RangeRect: the centre of B5 must lead back to row 5, column 2,
    // although a hidden row lies above it.
    ASSERT_TRUE(w.CellAt(r5.center(), row, col));
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 2);
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, r5.center());
    EXPECT_EQ(w.Book()->Row(), 5);
    // The wheel scrolls three rows per notch.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.viewport(), &wheel);
    // From row 1, three rows further is 4; the hidden row still counts as one of the three.
    EXPECT_EQ(w.Book()->TopRow(), 4);
    // Keys move the active cell past the hidden row.
    w.Book()->SetActiveCell(3, 2);
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(w.Book()->Row(), 5);
}

TEST(SheetWidget, InCellEditingNotifiesAndCanCancelOrChangeTheText)
{
    TSheetWidget w;
    w.resize(500, 300);
    w.show();
    TF1Book61* b = w.Book();
    b->SetAllowInCellEditing(true);
    b->SetActiveCell(2, 2);
    int starts = 0;
    bool cancelNext = true;
    // The listener refuses the first attempt and allows the second. It counts both, which is why
    // starts is 2 although one editor opened.
    QObject::connect(&w, &TSheetWidget::StartEdit, [&](QString&, bool& cancel) {
        ++starts;
        cancel = cancelNext;
    });
    // The listener changes the text before it is stored: "текст.1" is typed and the cell receives
    // "текст,1".
    QObject::connect(&w, &TSheetWidget::EndEdit, [&](QString& text, bool&) { text.replace(u'.', u','); });
    // A refused start returns false and leaves no editor open.
    EXPECT_FALSE(w.EditStart());
    EXPECT_FALSE(w.IsEditing());
    cancelNext = false;
    ASSERT_TRUE(w.EditStart());
    EXPECT_EQ(starts, 2);
    w.CellEditor()->setText(QStringLiteral("текст.1"));
    QTest::keyClick(w.CellEditor(), Qt::Key_Return);
    EXPECT_FALSE(w.IsEditing());
    EXPECT_EQ(b->TextRC(2, 2), QStringLiteral("текст,1"));
    EXPECT_EQ(b->Row(), 3);  // Enter moves down
    // Esc keeps the cell.
    b->SetActiveCell(2, 2);
    ASSERT_TRUE(w.EditStart());
    w.CellEditor()->setText(QStringLiteral("другое"));
    // Esc throws away "другое", so the cell still holds the text stored by the first edit.
    QTest::keyClick(w.CellEditor(), Qt::Key_Escape);
    EXPECT_EQ(b->TextRC(2, 2), QStringLiteral("текст,1"));
    // Without in-cell editing nothing starts.
    b->SetAllowInCellEditing(false);
    EXPECT_FALSE(w.EditStart());
}

TEST(SheetWidget, KeyAndDoubleClickNotifications)
{
    TSheetWidget w;
    w.resize(400, 300);
    w.show();
    int lastKey = 0, dblRow = 0, dblCol = 0;
    // The key comes by reference, so a listener can replace it. It is saved first because F5 is
    // then turned into 0.
    QObject::connect(&w, &TSheetWidget::KeyPress, [&](int& key, Qt::KeyboardModifiers) {
        lastKey = key;
        if (key == Qt::Key_F5)
            key = 0;
    });
    QObject::connect(&w, &TSheetWidget::DblClick, [&](int r, int c) { dblRow = r; dblCol = c; });
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(lastKey, Qt::Key_F5);
    const QRect c = w.RangeRect(3, 2, 3, 2);
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, {}, c.center());
    EXPECT_EQ(dblRow, 3);
    EXPECT_EQ(dblCol, 2);
}

TEST(SheetWidget, HeaderBooksFollowTheMainBook)
{
    TSheetWidget main, colBook, rowBook;
    main.resize(600, 400);
    // Joins the main widget with one book for the column headings and one for the row headings, so
    // that sizes and scroll positions can carry over to them.
    uSheetWidget::LinkHeaderBooks(&main, &colBook, &rowBook);
    main.show();
    // Dragging the border of column B's heading makes it wider; the column book follows.
    const QRect b2 = main.RangeRect(1, 2, 1, 2);
    const int y = main.ColHeadingHeight() / 2;
    // The press lands one pixel past the right edge of column B at half the heading's height,
    // which is on the border that can be dragged.
    QTest::mousePress(main.viewport(), Qt::LeftButton, {}, QPoint(b2.right() + 1, y));
    // The move is built by hand with the left button in the set of held buttons; without it the
    // widget would see a plain move and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(b2.right() + 41, y), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main.viewport(), &move);
    QTest::mouseRelease(main.viewport(), Qt::LeftButton, {}, QPoint(b2.right() + 41, y));
    // The pointer travelled 40 pixels, from +1 to +41. The new width in pixels is divided by
    // PixelsPerTwip to get twips, with 20 twips allowed for rounding.
    EXPECT_NEAR(main.Book()->ColWidthTwips(2), (b2.width() + 40) / main.PixelsPerTwip(), 20);
    EXPECT_EQ(colBook.Book()->ColWidthTwips(2), main.Book()->ColWidthTwips(2));
    main.Book()->SetRowHeight(5, 700);
    // The height was set straight on the main book, not by dragging, so the heading books are
    // brought up to date by an explicit call.
    uSheetWidget::SyncHeaderBooks(&main, &colBook, &rowBook);
    EXPECT_EQ(rowBook.Book()->RowHeight(5), 700);
    // The scroll bars count in rows and columns, not pixels: value 40 makes row 40 the top row,
    // and the heading books follow.
    main.verticalScrollBar()->setValue(40);
    main.horizontalScrollBar()->setValue(4);
    EXPECT_EQ(main.Book()->TopRow(), 40);
    EXPECT_EQ(rowBook.Book()->TopRow(), 40);
    EXPECT_EQ(colBook.Book()->LeftCol(), 4);
}

TEST(SheetWidget, ViewScaleSizesTheCells)
{
    TSheetWidget w;
    w.resize(600, 400);
    w.show();
    const int h100 = w.RangeRect(2, 2, 2, 2).height();
    w.Book()->SetViewScale(200);
    w.RefreshView();
    // The height at double scale is compared with twice the one measured before; 2 pixels cover
    // the rounding of both.
    EXPECT_NEAR(w.RangeRect(2, 2, 2, 2).height(), 2 * h100, 2);
}

TEST(SheetWidget, EditBarHeadingColourAndDrops)
{
    TSheetWidget w;
    w.resize(500, 300);
    w.show();
    TF1Book61* b = w.Book();
    b->SetNumberRC(2, 2, 12.5);
    b->SetActiveCell(2, 2);
    // The bar is off at first and takes no height. Once shown, it pushes the viewport down by at
    // least its own height.
    EXPECT_EQ(w.EditBarHeight(), 0);
    b->SetShowEditBar(true);
    w.RefreshView();
    EXPECT_GT(w.EditBarHeight(), 0);
    auto* bar = w.findChild<QLineEdit*>(QStringLiteral("EditBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), b->EntryRC(2, 2));
    EXPECT_GE(w.viewport()->y(), w.EditBarHeight());
    bar->setText(QStringLiteral("=12.5*2"));
    // Emitting the signal stands for pressing Enter in the bar. The text starts with "=", so the
    // cell takes the result 12.5 * 2 = 25.
    emit bar->returnPressed();
    EXPECT_DOUBLE_EQ(b->NumberRC(2, 2), 25);  // typed into the edit bar: the formula's value

    w.SetHeadingColor(QColor(0xFF, 0xEE, 0xDD));
    const QImage img = w.viewport()->grab().toImage();
    // Three pixels from the left is inside the row headings. The column heading plus four row
    // heights plus 3 pixels down is just inside the heading of row 5, away from its number and
    // lines.
    EXPECT_EQ(img.pixelColor(3, w.ColHeadingHeight() + w.RangeRect(5, 1, 5, 1).height() * 4 + 3).rgb() & 0xFFFFFF,
              0xFFEEDDu);

    bool accept = false;
    int dropRow = 0, dropCol = 0;
    // The listener's answer comes from a variable, so the same connection can first refuse and
    // then allow a drag.
    QObject::connect(&w, &TSheetWidget::DragOver, [&](int, int, const QMimeData*, bool& a) { a = accept; });
    QObject::connect(&w, &TSheetWidget::DragDrop, [&](int r, int c, const QMimeData* m) {
        dropRow = r;
        dropCol = c;
        EXPECT_EQ(m->text(), QStringLiteral("ПОЛЕ"));
    });
    // The events keep a pointer to the data without owning it, so mime must live until the last
    // event has been sent.
    QMimeData mime;
    mime.setText(QStringLiteral("ПОЛЕ"));
    const QPoint at = w.RangeRect(3, 3, 3, 3).center();
    // A drag enters while accept is still false and must be refused; the next one enters after it
    // became true. The drop follows the allowed one, the order in which Qt delivers them.
    QDragEnterEvent refused(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    accept = true;
    QDragEnterEvent allowed(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &allowed);
    EXPECT_TRUE(allowed.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &drop);
    // The listener gets the cell under the pointer, not pixels: the drop at the centre of C3
    // reports row 3, column 3.
    EXPECT_EQ(dropRow, 3);
    EXPECT_EQ(dropCol, 3);
}

TEST(SheetWidget, ScreenshotWithFrozenColumnAndWrappedMergedCell)
{
    TSheetWidget w;
    w.resize(520, 260);
    sheetWidgetSample(*w.Book());
    w.Book()->SetFixedCol(1);
    w.Book()->SetFixedCols(1);
    // Column A is frozen and scrolling starts at C, so C must stand right beside A and the
    // rectangle of B must be empty.
    w.Book()->SetLeftCol(3);  // column B scrolled away, A stays
    w.show();
    w.RefreshView();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(QDir::tempPath() + QStringLiteral("/sheetwidget-frozen-col.png")));
    EXPECT_TRUE(w.RangeRect(3, 2, 3, 2).isEmpty());
    const QRect a = w.RangeRect(3, 1, 3, 1), c = w.RangeRect(3, 3, 3, 3);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(c.left(), a.right() + 1, 1);
    // The merged A5:A6 is one rectangle two rows high.
    const QRect m = w.RangeRect(5, 1, 6, 1);
    // Row 3 serves as the measure of a single row, so the merged cell must be twice as high as A3.
    EXPECT_NEAR(m.height(), 2 * a.height(), 2);
}

TEST(SheetWidget, SheetTabsSwitchSheets)
{
    TSheetWidget w;
    w.resize(500, 300);
    TF1Book61* b = w.Book();
    b->SetNumSheets(2);
    b->SetSheetName(2, QStringLiteral("Расшифровка"));
    // Cell calls act on the current sheet, so the test switches to sheet 2 to write there and back
    // to 1 before showing the widget.
    b->SetSheet(2);
    b->SetTextRC(1, 1, QStringLiteral("второй"));
    b->SetSheet(1);
    b->SetShowTabs(1);
    w.show();
    w.RefreshView();
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("SheetTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Расшифровка"));
    int changes = 0;
    QObject::connect(&w, &TSheetWidget::SheetChanged, [&] { ++changes; });
    // Tabs count from 0 and sheets from 1, so index 1 selects sheet 2. The change must be
    // announced once, and reading cell A1 then gives the second sheet's text.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(b->Sheet(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->TextRC(1, 1), QStringLiteral("второй"));
    b->SetShowTabs(0);
    w.RefreshView();
    EXPECT_FALSE(tabs->isVisible());
}

TEST(SheetWidget, DrawingObjectsShowAndComboBoxesChooseItems)
{
    TSheetWidget w;
    w.resize(600, 400);
    TF1Book61* b = w.Book();
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(QColor(0xCC, 0x00, 0x00));
    QByteArray png;
    {
        // The inner block closes the buffer before the PNG bytes are handed to the book.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        red.save(&buf, "PNG");
    }
    // Positions are column and row counted from 0, with the end being the far edge: 1.0, 1.0 to
    // 2.0, 3.0 covers column B in rows 2 and 3.
    b->AddPicture(png, 1.0, 1.0, 2.0, 3.0);  // B2 .. B3
    // From 3.0, 1.0 to 5.0, 2.0 the box covers D2 and E2, so the centre of D2 used below lies on
    // it.
    const int combo = b->AddComboBox({QStringLiteral("руб."), QStringLiteral("тыс. руб.")}, 3.0, 1.0, 5.0, 2.0);
    // The first value is set before the listener is connected, so changed can come from the menu
    // choice alone.
    b->SetObjValue(combo, 0);
    int changed = -1;
    QObject::connect(b, &TF1Book61::ObjValueChanged, [&](int id) { changed = id; });
    w.show();
    w.RefreshView();
    const QImage img = w.viewport()->grab().toImage();
    const QPoint inPicture = w.RangeRect(2, 2, 3, 2).center();
    EXPECT_EQ(img.pixelColor(inPicture).rgb() & 0xFFFFFF, 0xCC0000u);
    const QPoint inCombo = w.RangeRect(2, 4, 2, 4).center();
    EXPECT_EQ(w.ObjectAt(inCombo), combo);
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, inCombo);
    // The menu is looked up after the click, which opens it. Triggering its second entry must
    // store index 1 and report the box's id.
    auto* menu = w.findChild<QMenu*>(QStringLiteral("ObjectMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    EXPECT_EQ(b->ObjValue(combo), 1);
    EXPECT_EQ(changed, combo);
}
