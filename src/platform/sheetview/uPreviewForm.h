#pragma once
// TPreviewForm: the modal print preview of the two document windows (the spreadsheet
// editor and the rich-text editor). It shows one page at a time on a panel at a chosen
// scale; "Печать" ends it with result 1 (the caller prints), "Закрыть" with 2.

#include "platform/workbook/uF1Book.h"

#include <QDialog>
#include <QIcon>
#include <functional>

class QAction;
class QComboBox;
class QScrollBar;
class QSpinBox;
class QToolBar;

// What the preview needs of the window whose document it shows.
class TPreviewSource {
public:
    virtual ~TPreviewSource() = default;
    virtual int SourceKind() const = 0;              // 1 spreadsheet, 2 rich text
    virtual QString Caption() const = 0;
    virtual QIcon Icon() const { return {}; }
    virtual bool Landscape() const = 0;
    // Spreadsheet: the paper code of the page set-up; text: unused.
    virtual int PaperSize() const { return 9; }
    // Text: the page size of its page set-up in hundredths of a millimetre.
    virtual QSize PageSizeHundredthsMm() const { return {21000, 29700}; }
    // Spreadsheet: the book's last row (0: an empty book draws nothing).
    virtual int LastRow() const { return 1; }
    // Draws page n into rect of the painter (nullptr: only counts) and returns the number
    // of pages; pixelsPerHmm is the panel's pixels per hundredth of a millimetre.
    virtual int RenderPage(QPainter* painter, const QRect& rect, double pixelsPerHmm, int page) = 0;
    // The source window's page set-up command.
    virtual void PageSetup() = 0;
};

// The spreadsheet source: a book with its caption and the page set-up command of its window.
class TBookPreviewSource : public TPreviewSource {
public:
    TBookPreviewSource(TF1Book61& book, const QString& caption, std::function<void()> pageSetup,
                       const QIcon& icon = QIcon());
    int SourceKind() const override { return 1; }
    QString Caption() const override { return FCaption; }
    QIcon Icon() const override { return FIcon; }
    bool Landscape() const override;
    int PaperSize() const override;
    int LastRow() const override;
    int RenderPage(QPainter* painter, const QRect& rect, double pixelsPerHmm, int page) override;
    void PageSetup() override;

private:
    TF1Book61& FBook;
    QString FCaption;
    std::function<void()> FPageSetup;
    QIcon FIcon;
};

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    TPreviewForm(TPreviewSource& source, QWidget* parent = nullptr);

    int CurrentPage() const { return FCurrentPage; }
    int PageCount() const { return FPageCount; }
    double Scale() const { return FScale; }
    QSize PageSizeHundredthsMm() const { return {FPageWidth, FPageHeight}; }

    void ReadPageSize();
    void LayoutPage();
    void CentrePage();
    void DrawPage();
    void FormActivate();
    void UpdateActions();                // the idle pass
    void ApplyScaleItem(int index);      // the scale box's change

    // Scale steps: the item chosen by zoom in / out from an item at the current scale
    // (-1: nothing changes).
    static int ZoomInItem(int item, double scale);
    static int ZoomOutItem(int item, double scale);
    static int HundredthsMmToPixels(int hmm, int pixelsPerInch);

    void cmdNextPageExecute();
    void cmdPreviewPageExecute();
    void cmdPrintExecute() { done(1); }
    void cmdCloseExecute() { done(2); }
    void cmdPageSetupExecute();
    void cmdZoomInExecute();
    void cmdZoomOutExecute();

    QWidget* ctPPanel;
    QToolBar* ctPActionToolBar;
    QScrollBar* ctPScrollBarVer;
    QScrollBar* ctPScrollBarHor;
    QComboBox* ctComboBoxScale;
    QSpinBox* ctSpinEditPages;
    QAction* cmdNextPage;
    QAction* cmdPreviewPage;
    QAction* cmdPrint;
    QAction* cmdPageSetup;
    QAction* cmdClose;
    QAction* cmdZoomIn;
    QAction* cmdZoomOut;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PaintPanel();
    void ScrollBy(QScrollBar* bar);
    int PageAreaWidth() const;
    int PageAreaHeight() const;

    TPreviewSource& FSource;
    QString FCaption;
    int FCurrentPage = 1;
    int FPageCount = 1;
    double FScale = 1;
    int FPageWidth = 21000, FPageHeight = 29700;
    int FPageWidthPx = 0, FPageHeightPx = 0;
    bool FLandscape = false;
    double FPixelsPerHmm = 0;
    QRect FPageRect;
    int FScaleTag = -1;
    bool FDrawn = false;
};

// The spreadsheet editor's preview: returns 1 (print) or 2 (close).
int ShowBookPreview(TPreviewSource& source, QWidget* parent = nullptr);
// The rich-text editor's preview: the caption is "Просмотр " and the editor's caption.
int ShowTextPreview(TPreviewSource& source, QWidget* parent = nullptr);
