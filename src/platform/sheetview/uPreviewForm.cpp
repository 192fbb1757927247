/*
 * Shows a print preview, one page at a time, with the pages drawn by a TPreviewSource.
 * FormActivate is the central sequence: back to page 1, LayoutPage for the scale and the panel's
 * size, CentrePage for its place, DrawPage for the page count and caption. The drawing itself
 * comes later, in PaintPanel, with the rectangle and scale that LayoutPage left behind, so a
 * layout has to precede it. The page box and the scale box drive the rest: the commands only set
 * their values, and the change signals redraw.
 */
#include "platform/sheetview/uPreviewForm.h"

#include "platform/sheetview/uSheetPrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

TBookPreviewSource::TBookPreviewSource(TF1Book61& book, const QString& caption, std::function<void()> pageSetup,
                                       const QIcon& icon)
    : FBook(book), FCaption(caption), FPageSetup(std::move(pageSetup)), FIcon(icon)
{
}

bool TBookPreviewSource::Landscape() const { return FBook.GetPageSetup().Landscape; }
int TBookPreviewSource::PaperSize() const { return FBook.GetPageSetup().PaperSize; }
int TBookPreviewSource::LastRow() const { return FBook.LastRow(); }

// Serves two uses: with a null painter it only counts the pages, otherwise it also draws the page.
// The printer is made anew on each call, so nothing is kept here between calls. The pixel scale is
// not used, as rect already fixes the size.
int TBookPreviewSource::RenderPage(QPainter* painter, const QRect& rect, double, int page)
{
    uSheetPrint::TSheetPrinter sp(FBook);
    if (painter)
        sp.RenderPage(*painter, QRectF(rect), page);
    return sp.PageCount();
}

void TBookPreviewSource::PageSetup()
{
    // The callback may be empty, and calling an empty std::function would throw.
    if (FPageSetup)
        FPageSetup();
}

namespace {
// The panel draws what the form asks its source for.
class TPreviewPanel : public QWidget {
public:
    TPreviewPanel(QWidget* parent, std::function<void()> paint) : QWidget(parent), FPaint(std::move(paint)) {}
protected:
    void paintEvent(QPaintEvent*) override { FPaint(); }
    // A click on the page takes the focus from the horizontal scroll bar, which turns the wheel
    // back to the vertical one when both are shown (see wheelEvent).
    void mousePressEvent(QMouseEvent*) override { setFocus(); }
private:
    std::function<void()> FPaint;
};
} // namespace

// Builds the controls and wires them up, but draws no page: the first layout and drawing come from
// showEvent. The window flags give a title without a close button, so the form is closed through
// cmdClose or its shortcut, Escape.
TPreviewForm::TPreviewForm(TPreviewSource& source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FSource(source)
{
    setObjectName(QStringLiteral("PreviewForm"));
    FCaption = source.SourceKind() == 2 ? QStringLiteral("Просмотр ") + source.Caption() : source.Caption();
    setWindowTitle(FCaption);
    setWindowIcon(source.Icon());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    setAutoFillBackground(true);

    ctPActionToolBar = new QToolBar(this);
    ctPActionToolBar->setObjectName(QStringLiteral("ctPActionToolBar"));
    ctPPanel = new TPreviewPanel(this, [this] { PaintPanel(); });
    ctPPanel->setObjectName(QStringLiteral("ctPPanel"));
    ctPPanel->setFocusPolicy(Qt::ClickFocus);
    // Lets eventFilter take the wheel while the pointer is over the page.
    ctPPanel->installEventFilter(this);
    ctPScrollBarVer = new QScrollBar(Qt::Vertical, this);
    ctPScrollBarVer->setObjectName(QStringLiteral("ctPScrollBarVer"));
    ctPScrollBarHor = new QScrollBar(Qt::Horizontal, this);
    ctPScrollBarHor->setObjectName(QStringLiteral("ctPScrollBarHor"));
    for (QScrollBar* b : {ctPScrollBarVer, ctPScrollBarHor}) {
        b->setSingleStep(10);
        b->hide();
        b->setFocusPolicy(Qt::StrongFocus);
        // A bar acts at the end of a scroll: the thumb released, or a step or page click.
        connect(b, &QScrollBar::sliderReleased, this, [this, b] { ScrollBy(b); });
        connect(b, &QScrollBar::valueChanged, this, [this, b] {
            if (!b->isSliderDown())
                ScrollBy(b);
        });
    }
    ctComboBoxScale = new QComboBox(this);
    ctComboBoxScale->setObjectName(QStringLiteral("ctComboBoxScale"));
    ctComboBoxScale->addItems({QStringLiteral("По высоте"), QStringLiteral("По ширине"), QStringLiteral("25 %"),
                               QStringLiteral("50 %"), QStringLiteral("75 %"), QStringLiteral("100 %"),
                               QStringLiteral("125 %"), QStringLiteral("150 %"), QStringLiteral("175 %"),
                               QStringLiteral("200 %")});
    ctComboBoxScale->setEditable(false);
    ctSpinEditPages = new QSpinBox(this);
    ctSpinEditPages->setObjectName(QStringLiteral("ctSpinEditPages"));
    // One page until DrawPage learns the real count from the source.
    ctSpinEditPages->setRange(1, 1);
    ctSpinEditPages->setValue(1);

    auto action = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the form as well as to the tool bar ties its shortcut to the
        // window, whichever control has the focus.
        addAction(a);
        return a;
    };
    cmdNextPage = action("cmdNextPage", QStringLiteral("Далее"), QKeySequence(Qt::Key_Left));
    cmdPreviewPage = action("cmdPreviewPage", QStringLiteral("Назад"), QKeySequence(Qt::Key_Right));
    cmdPrint = action("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5));
    cmdPageSetup = action("cmdPageSetup", QStringLiteral("Параметры страницы"), QKeySequence(Qt::CTRL | Qt::Key_P));
    cmdClose = action("cmdClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    cmdZoomIn = action("cmdZoomIn", QStringLiteral("Увеличить"), QKeySequence(Qt::Key_Up));
    cmdZoomOut = action("cmdZoomOut", QStringLiteral("Уменьшить"), QKeySequence(Qt::Key_Down));
    cmdZoomIn->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in"), style()->standardIcon(QStyle::SP_ArrowUp)));
    cmdZoomOut->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out"), style()->standardIcon(QStyle::SP_ArrowDown)));
    for (QAction* a : {cmdNextPage, cmdPreviewPage, cmdPrint, cmdPageSetup, cmdClose, cmdZoomIn, cmdZoomOut})
        a->setProperty("category", QStringLiteral("Действия"));

    // Tool bar order: "Далее", the page box, "Назад" | "Печать", "Параметры страницы" |
    // "Закрыть" | zoom in, the scale box, zoom out.
    ctPActionToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ctPActionToolBar->addAction(cmdNextPage);
    ctPActionToolBar->addWidget(ctSpinEditPages);
    ctPActionToolBar->addAction(cmdPreviewPage);
    ctPActionToolBar->addSeparator();
    ctPActionToolBar->addAction(cmdPrint);
    ctPActionToolBar->addAction(cmdPageSetup);
    ctPActionToolBar->addSeparator();
    ctPActionToolBar->addAction(cmdClose);
    ctPActionToolBar->addSeparator();
    ctPActionToolBar->addAction(cmdZoomIn);
    ctPActionToolBar->addWidget(ctComboBoxScale);
    ctPActionToolBar->addAction(cmdZoomOut);
    for (QAction* a : {cmdZoomIn, cmdZoomOut})
        if (auto* tb = qobject_cast<QToolButton*>(ctPActionToolBar->widgetForAction(a)))
            tb->setToolButtonStyle(Qt::ToolButtonIconOnly);

    connect(cmdNextPage, &QAction::triggered, this, &TPreviewForm::cmdNextPageExecute);
    connect(cmdPreviewPage, &QAction::triggered, this, &TPreviewForm::cmdPreviewPageExecute);
    connect(cmdPrint, &QAction::triggered, this, &TPreviewForm::cmdPrintExecute);
    connect(cmdClose, &QAction::triggered, this, &TPreviewForm::cmdCloseExecute);
    connect(cmdPageSetup, &QAction::triggered, this, &TPreviewForm::cmdPageSetupExecute);
    connect(cmdZoomIn, &QAction::triggered, this, &TPreviewForm::cmdZoomInExecute);
    connect(cmdZoomOut, &QAction::triggered, this, &TPreviewForm::cmdZoomOutExecute);
    // Every page change made in the box or by the page commands arrives here. DrawPage writes the
    // box back with its signals blocked, or it would come round again.
    connect(ctSpinEditPages, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        FCurrentPage = v;
        DrawPage();
    });
    connect(ctComboBoxScale, qOverload<int>(&QComboBox::currentIndexChanged), this, &TPreviewForm::ApplyScaleItem);

    // The window takes the screen's working area.
    if (QScreen* scr = QApplication::primaryScreen())
        setGeometry(scr->availableGeometry());
    // Blocked so that setting the first item cannot start ApplyScaleItem before ReadPageSize has
    // given the sizes that LayoutPage divides by.
    ctComboBoxScale->blockSignals(true);
    ctComboBoxScale->setCurrentIndex(0);
    ctComboBoxScale->blockSignals(false);
    ReadPageSize();
}

// An inch is 2540 hundredths of a millimetre. At 96 pixels per inch 21000 gives 793.7, rounded to
// 794, and 29700 gives 1122.5, rounded to 1123.
int TPreviewForm::HundredthsMmToPixels(int hmm, int pixelsPerInch)
{
    return int(std::lround(hmm * double(pixelsPerInch) / 2540.0));
}

// Sets the page size in hundredths of a millimetre and in screen pixels. For kind 1 paper code 8
// gives 297 by 420 mm and any other code 210 by 297 mm, swapped for landscape. Other kinds give
// their size ready, and it is not swapped. The lower bound of 1 keeps the divisions in LayoutPage
// away from zero.
void TPreviewForm::ReadPageSize()
{
    if (FSource.SourceKind() == 1) {
        FLandscape = FSource.Landscape();
        if (FSource.PaperSize() == 8) {
            FPageWidth = 29700;
            FPageHeight = 42000;
        } else {
            FPageWidth = 21000;
            FPageHeight = 29700;
        }
        if (FLandscape)
            std::swap(FPageWidth, FPageHeight);
    } else {
        FLandscape = FSource.Landscape();
        const QSize s = FSource.PageSizeHundredthsMm();
        FPageWidth = std::max(1, s.width());
        FPageHeight = std::max(1, s.height());
    }
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    FPageWidthPx = std::max(1, HundredthsMmToPixels(FPageWidth, dpi));
    FPageHeightPx = std::max(1, HundredthsMmToPixels(FPageHeight, dpi));
}

// isVisibleTo asks whether the bar would show along with the form, so the answer also holds before
// the form itself is on screen.
int TPreviewForm::PageAreaWidth() const
{
    return width() - (ctPScrollBarVer->isVisibleTo(this) ? ctPScrollBarVer->sizeHint().width() : 0);
}

int TPreviewForm::PageAreaHeight() const
{
    return height() - ctPActionToolBar->sizeHint().height() -
           (ctPScrollBarHor->isVisibleTo(this) ? ctPScrollBarHor->sizeHint().height() : 0);
}

// Sets the scale, the panel's size and the scroll bars from the chosen scale item. Both bars are
// shown first so that the page area leaves room for them; a page fitted to that area then never
// needs a bar in the fitted direction. CentrePage has to follow, since the panel is put at the
// left edge here.
void TPreviewForm::LayoutPage()
{
    const int th = ctPActionToolBar->sizeHint().height();
    ctPActionToolBar->setGeometry(0, 0, width(), th);
    ctPScrollBarVer->show();
    ctPScrollBarHor->show();
    int panelW = PageAreaWidth(), panelH = PageAreaHeight();
    const int item = ctComboBoxScale->currentIndex();
    if (item == 0) {
        // Fit to height: for an upright 210 by 297 mm page at 96 dpi and 900 pixels of height, the
        // scale is 900 / 1123, about 0.80, and the width is 636.
        FScale = double(panelH) / FPageHeightPx;
        panelW = int(std::trunc(panelH / (double(FPageHeight) / FPageWidth)));
    } else if (item == 1) {
        // Fit to width: the same page in 1600 pixels of width is 2262 high, with a scale of about
        // 2.02.
        FScale = double(panelW) / FPageWidthPx;
        panelH = int(std::trunc(panelW * double(FPageHeight) / FPageWidth));
    } else {
        // The fixed items go up in quarters: item 2 is 0.25, item 5 is 1.0 and item 9 is 2.0.
        FScale = (item - 1) * 0.25;
        panelW = int(std::trunc(FPageWidthPx * FScale));
        panelH = int(std::trunc(FPageHeightPx * FScale));
    }
    // Taken from the final width in whole pixels, so it agrees with the panel and not with the
    // untruncated scale.
    FPixelsPerHmm = double(panelW) / FPageWidth;
    FPageRect = QRect(0, 0, panelW, panelH);
    ctPPanel->setGeometry(0, th, panelW, panelH);
    const int areaW = width() - ctPScrollBarVer->sizeHint().width();
    const int areaH = height() - th - ctPScrollBarHor->sizeHint().height();
    // Both areas allow for both bars, so showing one bar cannot change the decision about the
    // other.
    ctPScrollBarHor->setVisible(panelW > areaW);
    ctPScrollBarVer->setVisible(panelH > areaH);
    const int sbw = ctPScrollBarVer->sizeHint().width(), sbh = ctPScrollBarHor->sizeHint().height();
    // Where both bars show, each stops short of the other and the corner stays free.
    ctPScrollBarVer->setGeometry(width() - sbw, th, sbw, height() - th - (ctPScrollBarHor->isVisibleTo(this) ? sbh : 0));
    ctPScrollBarHor->setGeometry(0, height() - sbh, width() - (ctPScrollBarVer->isVisibleTo(this) ? sbw : 0), sbh);
    // Comes after the visibility is settled, because it sets a range only for a bar that shows.
    UpdateActions();
}

// Centres the panel in each direction where it is smaller than the area: a width of 636 in 1600
// gives a left edge of 482. A larger panel starts at the left edge or right under the tool bar.
void TPreviewForm::CentrePage()
{
    const int th = ctPActionToolBar->sizeHint().height();
    const int areaW = PageAreaWidth(), areaH = PageAreaHeight();
    const QRect g = ctPPanel->geometry();
    const int top = g.height() < areaH ? th + (areaH - g.height()) / 2 : th;
    const int left = g.width() < areaW ? (areaW - g.width()) / 2 : 0;
    ctPPanel->move(left, top);
}

// Paints nothing itself: it asks the source for the page count with a null painter, brings the
// caption, page box and commands up to date and requests a repaint. FDrawn tells PaintPanel that
// there is something to render.
void TPreviewForm::DrawPage()
{
    FDrawn = true;
    if (FSource.SourceKind() == 1) {
        if (FSource.LastRow() == 0) {
            // An empty book draws nothing and keeps the caption.
            ctPPanel->update();
            return;
        }
        FPageCount = FSource.RenderPage(nullptr, FPageRect, FPixelsPerHmm, FCurrentPage);
    } else if (FSource.SourceKind() == 2) {
        // The limit is the count from the previous call; the new one is known only after
        // RenderPage. A count of 0 makes the current page 0 as well, while the page box still
        // shows 1, its minimum.
        if (FCurrentPage > FPageCount)
            FCurrentPage = FPageCount;
        FPageCount = FSource.RenderPage(nullptr, FPageRect, FPixelsPerHmm, FCurrentPage);
        if (FPageCount == 0)
            FCurrentPage = 0;
    }
    setWindowTitle(QStringLiteral("Просмотр %1 - Страница %2 из %3").arg(FSource.Caption()).arg(FCurrentPage).arg(FPageCount));
    // A new maximum or value would otherwise emit valueChanged and start DrawPage again from
    // within itself.
    ctSpinEditPages->blockSignals(true);
    ctSpinEditPages->setMaximum(std::max(1, FPageCount));
    ctSpinEditPages->setValue(std::max(1, FCurrentPage));
    ctSpinEditPages->blockSignals(false);
    UpdateActions();
    ctPPanel->update();
}

// Runs inside the panel's paintEvent, the place where Qt allows a painter on a widget, and renders
// the page anew on each repaint. The white sheet is filled first, so an empty book or a form not
// yet drawn shows a blank page.
void TPreviewForm::PaintPanel()
{
    QPainter p(ctPPanel);
    p.fillRect(ctPPanel->rect(), Qt::white);
    if (!FDrawn)
        return;
    if (FSource.SourceKind() == 1 && FSource.LastRow() == 0)
        return;
    if (FSource.SourceKind() == 1 || FSource.SourceKind() == 2)
        FSource.RenderPage(&p, FPageRect, FPixelsPerHmm, FCurrentPage);
}

void TPreviewForm::UpdateActions()
{
    // On page 1 of 1 both page commands and the page box are disabled.
    cmdNextPage->setEnabled(FCurrentPage < FPageCount);
    cmdPreviewPage->setEnabled(FCurrentPage > 1);
    ctSpinEditPages->setEnabled(FPageCount > 1);
    ctSpinEditPages->setMaximum(std::max(1, FPageCount));
    if (ctPScrollBarVer->isVisibleTo(this)) {
        ctPScrollBarVer->setMaximum(ctPPanel->height() / 2);
        ctPScrollBarVer->setPageStep(ctPPanel->height() / 2);
    }
    if (ctPScrollBarHor->isVisibleTo(this)) {
        ctPScrollBarHor->setMaximum(ctPPanel->width() / 2);
        ctPScrollBarHor->setPageStep(ctPPanel->width() / 2);
    }
}

void TPreviewForm::cmdNextPageExecute()
{
    // Only the box is set; its valueChanged handler changes FCurrentPage and redraws.
    if (FCurrentPage + 1 <= FPageCount)
        ctSpinEditPages->setValue(FCurrentPage + 1);
}

void TPreviewForm::cmdPreviewPageExecute()
{
    if (FCurrentPage - 1 >= 1)
        ctSpinEditPages->setValue(FCurrentPage - 1);
}

// Lays out and redraws for a newly chosen scale and stays on the current page, unlike
// FormActivate. FScaleTag is the item last applied, so the same item is not applied twice.
void TPreviewForm::ApplyScaleItem(int index)
{
    if (index == FScaleTag || ctComboBoxScale->currentText().isEmpty())
        return;
    LayoutPage();
    CentrePage();
    DrawPage();
    FScaleTag = index;
}

// Gives the next larger scale item, or -1 when there is none. A fixed item moves one place, up to
// item 9. A fit item is compared by its actual scale: 0.80 leads to 1.0, which is item 5. The
// small tolerance keeps a scale that already equals a step from returning that step.
int TPreviewForm::ZoomInItem(int item, double scale)
{
    if (item >= 2)
        return item < 9 ? item + 1 : -1;
    if (scale >= 2.0)
        return -1;
    for (int k = 1; k <= 8; ++k)
        if (k * 0.25 > scale + 1e-9)
            return k + 1;
    return -1;
}

// The mirror of ZoomInItem: from a fit item at 0.80 it goes to 0.75, item 4. At item 2, or at a
// fitted scale of 0.25 or less, it gives -1.
int TPreviewForm::ZoomOutItem(int item, double scale)
{
    if (item >= 2)
        return item > 2 ? item - 1 : -1;
    for (int k = 8; k >= 1; --k)
        if (k * 0.25 < scale - 1e-9)
            return k + 1;
    return -1;
}

void TPreviewForm::cmdZoomInExecute()
{
    const int next = ZoomInItem(ctComboBoxScale->currentIndex(), FScale);
    // An index of -1 would clear the selection of the scale box, so it is not passed on.
    if (next >= 0)
        ctComboBoxScale->setCurrentIndex(next);
}

void TPreviewForm::cmdZoomOutExecute()
{
    const int next = ZoomOutItem(ctComboBoxScale->currentIndex(), FScale);
    if (next >= 0)
        ctComboBoxScale->setCurrentIndex(next);
}

void TPreviewForm::cmdPageSetupExecute()
{
    FSource.PageSetup();
    // The dialog may have changed the paper or orientation, and LayoutPage works from the sizes
    // read here.
    ReadPageSize();
    // Coming back from the dialog activates the window again, which shows page 1.
    FormActivate();
}

// Starts over from page 1. The count is a placeholder until DrawPage asks the source; with an
// empty book it stays 1.
void TPreviewForm::FormActivate()
{
    FCurrentPage = 1;
    FPageCount = 1;
    LayoutPage();
    CentrePage();
    DrawPage();
}

// ActivationChange comes when the window loses activation too; isActiveWindow lets only the gain
// through.
void TPreviewForm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TPreviewForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The item selected at this point counts as applied, since FormActivate lays out for it right
    // away.
    FScaleTag = ctComboBoxScale->currentIndex();
    FormActivate();
}

void TPreviewForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Sizes set before the form is shown, as in the constructor, need no layout, because showEvent
    // does it. A later resize keeps the current page.
    if (isVisible()) {
        LayoutPage();
        CentrePage();
    }
}

// Scrolls by moving the whole panel against the bar: a value of 120 puts it at x = -120, or 120
// pixels above the lower edge of the tool bar.
void TPreviewForm::ScrollBy(QScrollBar* bar)
{
    if (bar == ctPScrollBarHor)
        ctPPanel->move(-bar->value(), ctPPanel->y());
    else
        ctPPanel->move(ctPPanel->x(), ctPActionToolBar->sizeHint().height() - bar->value());
    ctPPanel->update();
}

void TPreviewForm::wheelEvent(QWheelEvent* e)
{
    const bool hor = ctPScrollBarHor->isVisibleTo(this), ver = ctPScrollBarVer->isVisibleTo(this);
    if (!hor && !ver) {
        e->ignore();
        return;
    }
    // The wheel moves the vertical bar, unless only the horizontal one shows or it has the focus.
    QScrollBar* bar = (hor && ctPScrollBarHor->hasFocus()) || !ver ? ctPScrollBarHor : ctPScrollBarVer;
    // A usual wheel notch is 120, so it moves the page by 40 pixels. A step that would pass either
    // end is dropped whole.
    const int pos = bar->value() - e->angleDelta().y() / 3;
    if (pos >= bar->minimum() && pos <= bar->maximum()) {
        // With signals on, valueChanged would call ScrollBy a second time.
        bar->blockSignals(true);
        bar->setValue(pos);
        bar->blockSignals(false);
        ScrollBy(bar);
    }
    e->accept();
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctPPanel && e->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        // Returning true ends the event here, so the panel does not get it as well.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Runs the form modally and returns its result. ShowTextPreview does the same: how pages are sized
// and counted depends on the source's SourceKind, not on which of the two is called.
int ShowBookPreview(TPreviewSource& source, QWidget* parent)
{
    TPreviewForm form(source, parent);
    return form.exec();
}

int ShowTextPreview(TPreviewSource& source, QWidget* parent)
{
    TPreviewForm form(source, parent);
    return form.exec();
}
