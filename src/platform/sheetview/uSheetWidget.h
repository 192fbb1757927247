#pragma once
// TSheetWidget: the spreadsheet control on the screen. It owns its book (TF1Book61) and
// shows the current sheet: row and column headings and the corner, view scale, frozen
// panes, merged cells, borders, fills, wrapped texts, hidden rows and columns; in-cell
// editing with start-edit and end-edit notifications; the mouse, key, wheel, double-click
// and drag-and-drop notifications the editor windows use; the edit bar; page rendering
// for the preview.

#include "platform/workbook/uF1Book.h"

#include <QAbstractScrollArea>
#include <QPointer>

class QLineEdit;
class QTabBar;
class QMimeData;

namespace uSheetPainter { struct TAxis; }

class TSheetWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSheetWidget(QWidget* parent = nullptr);
    ~TSheetWidget() override;

    TF1Book61* Book() const { return FBook; }

    // Lays the scroll bars out again and repaints (after the book changed from outside).
    void RefreshView();

    // Cell under a point of the viewport (false on the headings or beyond the sheet).
    bool CellAt(const QPoint& pos, int& row, int& col) const;
    // Rectangle of a block in viewport pixels (the control's range rectangle; the viewport
    // stands below the edit bar); empty when the block is not on the screen.
    QRect RangeRect(int row1, int col1, int row2, int col2) const;
    // Height of the edit bar in pixels (0 when hidden).
    int EditBarHeight() const;
    // Heading sizes in pixels.
    int RowHeadingWidth() const;
    int ColHeadingHeight() const;
    // Pixels per twip at the current view scale.
    double PixelsPerTwip() const;

    // In-cell editing of the active cell.
    bool EditStart(const QString& initialText = QString(), bool replace = false);
    void EditEnd();
    void CancelEdit();
    bool IsEditing() const;
    QLineEdit* CellEditor() const { return FEditor; }

    // The control's page rendering for the preview: page n of the current sheet into a
    // device inside rect; returns the number of pages.
    int RenderPage(QPaintDevice* device, const QRect& rect, int page) const;

    // Moves the active cell so that it is on the screen.
    void ShowActiveCell();

    // The drawing object under a viewport point (its id), -1 when none.
    int ObjectAt(const QPoint& pos) const;

    // Shows another sheet (the sheet tabs do this; they show while the book's ShowTabs is on).
    void SetSheet(int sheet);

    // Fill of the row and column headings and the corner (the user's background colour
    // in the editor); invalid: the standard grey.
    void SetHeadingColor(const QColor& color);
    QColor HeadingColor() const { return FHeadingColor; }

signals:
    // An in-cell edit is about to start with editText; setting cancel stops it.
    void StartEdit(QString& editText, bool& cancel);
    // An in-cell edit ends with editText (which may be changed); cancel keeps the cell.
    void EndEdit(QString& editText, bool& cancel);
    void DblClick(int row, int col);
    // A key press; setting key to 0 swallows it.
    void KeyPress(int& key, Qt::KeyboardModifiers modifiers);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    // A wheel turn (delta 120 per notch); setting handled stops the default scrolling.
    void MouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool& handled);
    // A drag over the sheet: accept decides whether it may be dropped.
    void DragOver(int x, int y, const QMimeData* data, bool& accept);
    void DragDrop(int row, int col, const QMimeData* data);
    void SelChange();
    void TopLeftChanged();
    // A row height or column width changed by dragging its heading border.
    void HeadingResized();
    // Another sheet is shown.
    void SheetChanged();
    // A drawing object was clicked (a combo box then drops its list down).
    void ObjectClicked(int id);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildAxes(uSheetPainter::TAxis& rows, uSheetPainter::TAxis& cols, int& frozenRowsEnd, int& frozenColsEnd) const;
    void UpdateScrollBars();
    void UpdateEditBar();
    void MoveActive(int dRow, int dCol, bool extend);
    void SelectTo(int row, int col);
    int VisibleRowCount() const;
    void PlaceEditor();
    bool ObjectClick(const QPoint& pos);

    TF1Book61* FBook = nullptr;
    QLineEdit* FEditor = nullptr;
    QLineEdit* FEditBar = nullptr;
    QTabBar* FTabs = nullptr;
    int FEditRow = 0, FEditCol = 0;
    int FAnchorRow = 1, FAnchorCol = 1;
    bool FEditCancelled = false;
    QColor FHeadingColor;
    bool FSyncing = false;
    enum { dsNone, dsCells, dsRows, dsCols, dsRowSize, dsColSize } FDragKind = dsNone;
    int FResizeIndex = 0;       // the row or column whose size is dragged
    double FResizeStart = 0;    // its top / left edge in viewport pixels
    bool HeadingBorderAt(const QPoint& pos, bool& isRow, int& index, double& start) const;
};

namespace uSheetWidget {
// Keeps the column heading book's LeftCol and column widths and the row heading book's
// TopRow and row heights in step with the main book, as the editor window shows them.
void LinkHeaderBooks(TSheetWidget* main, TSheetWidget* colBook, TSheetWidget* rowBook);
// One pass of that following (the editor's idle pass calls it as well).
void SyncHeaderBooks(TSheetWidget* main, TSheetWidget* colBook, TSheetWidget* rowBook);
} // namespace uSheetWidget
