#pragma once
// The data grid of the MDI windows: a QTableView over the client data set's table model. Rows are
// read on demand, so a list of any size scrolls without a widget per row.
//
// Columns. The grid's columns are the shown sections of the horizontal header in their visual
// order, one per field of the data set; the marker column (no field, the row marks) is the
// vertical header, whose width is the icon width + 4 and whose painting a window may take over
// (MarkerPainter). "Column i" below counts the field columns from 1, after the marker column 0.
// The current row of the grid and the cursor of the data set follow each other.

#include "platform/cds/uCdsTableModel.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QPainter;

class TDnDBGrid;

// The cell editor of the grid: a drop-down list for a column with a pick list, a line edit
// otherwise, with the field's edit mask. Typing into the line edit: the date separator is
// swallowed in date and date-time columns (the mask supplies it); "." and "," become the decimal
// separator in float columns; after each key but Enter a number column is reformatted as typed
// (thousand separators, all decimals). Windows that shape their own cell input derive from it.
class TDnDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TDnDBGridDelegate(TDnDBGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The line edit's input mask for a field's edit mask ("!99/99/9999;1; " style); empty: none.
    static QString InputMaskOf(const QString& editMask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    TDnDBGrid* Grid;
};

struct TGridColumn
{
    QString FieldName;
    int Width = 0;
};

class TDnDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDnDBGrid(QWidget* parent = nullptr);
    ~TDnDBGrid() override;

    // Binds the grid to the set: every field with a caption is shown (HasCaption), in the set's order.
    void SetDataSet(cds::ClientDataSet* set);
    cds::ClientDataSet* DataSet() const { return FSet; }
    cds::TableModel* Model() const { return FModel; }

    // ---- columns ----
    // The shown field columns in their order.
    QList<TGridColumn> Columns() const;
    int ColumnCount() const { return int(Columns().size()); }
    // Hides every field column (the marker column stays).
    void ClearColumns();
    // Shows the field's column after the shown ones, with the width (0: the title's width + 10,
    // or the wider of that and the current value, to be fitted); false when the set has no such field.
    bool AddColumn(const QString& fieldName, int width);
    // The field of the column under the current cell (none in the marker column).
    cds::Field* SelectedField() const;
    // The shown position (1..n) of the selected column; 0 when none.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    cds::Field* FieldOfIndex(int index) const;
    // The title of a field column (its field's display label).
    QString ColumnTitle(int index) const;
    // Whether the field has a caption of its own for the user: a display label that is not just
    // its column name ("SALDOB" for SALDOB_). A default layout shows no column without one.
    static bool HasCaption(const cds::Field* field);
    void SetColumnTitle(int index, const QString& title);
    int ColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    // The text width in the grid's font.
    int TextWidth(const QString& text) const;
    // The default layout's widths: each shown column as wide as its title and the texts of the
    // rows a user sees first (the first screen and the screen around the current row), within
    // the limits of a column; the last column takes the rest of the grid's width. A column the
    // user sized keeps its width.
    void FitColumnsToContent();
    // A layout of the user's own keeps the widths it holds, the last column's too.
    void KeepColumnWidths();
    // The widths given to columns: by the user, dragging or double-clicking a title's edge, or
    // by a layout (AddColumn with a width). Fitting never changes them, and a stored layout keeps
    // only them: a column fitted to its rows is fitted again to the rows of its next opening.
    bool HasGivenWidth(const QString& fieldName) const;
    bool HasGivenWidths() const { return !FGivenWidths.isEmpty(); }

    // ---- the marker column ----
    void SetMarkerWidth(int width);
    int MarkerWidth() const;
    std::function<void(QPainter*, const QRect&, int row)> MarkerPainter;

    // ---- state ----
    bool ReadOnly() const { return FReadOnly; }
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // A cell's editor opens only by an explicit command (a double click or F2 by default, Enter
    // and the keypad's "+" where the window takes them), never by a key typed into the list.
    void SetReadOnly(bool readOnly);
    // The explicit commands that open a cell's editor while the grid can be edited (a window
    // whose double click opens its row takes that one away).
    void SetCellEditTriggers(QAbstractItemView::EditTriggers triggers);
    // Cells with an ellipsis button (reference columns): the edit-button request is signalled.
    void SetEllipsisField(const QString& fieldName, bool on);
    bool HasEllipsis(const QString& fieldName) const;
    // The place of the ellipsis button of the current cell (empty when the cell has none): the
    // button is shown in the current cell of an ellipsis column while the grid can be edited.
    QRect EllipsisRect() const;
    // The values offered by the drop-down list of a column's cells; empty: no list.
    void SetPickList(const QString& fieldName, const QStringList& items);
    QStringList PickList(const QString& fieldName) const;

    // Moves the grid's current cell to the data set's record.
    void SyncFromDataSet();
    // A set that reads from its end: reads the rows before those shown (the list is scrolled up
    // to its top, or the cursor goes above the rows read), keeping the rows in view in place.
    void FetchEarlierRows();

signals:
    void TitleClicked(int index);
    void EditButtonClicked();
    void KeyDownInGrid(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Enter in a cell editor acts as Tab while the column is not the last.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Watches the mouse on the titles: a section resized while a button is held there is the user's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hides the columns of fields that have no caption for the user or that the dictionary keeps
    // out of tables.
    void HideColumnsWithoutCaption();
    // Shows exactly these columns, in their order and widths, laying the view out once (a reread
    // of the set gives them back).
    void RestoreColumns(const QList<TGridColumn>& columns);
    int SectionOfIndex(int index) const;
    QPointer<cds::ClientDataSet> FSet;
    cds::TableModel* FModel = nullptr;
    bool FReadOnly = false;
    QAbstractItemView::EditTriggers FCellEditTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    bool FSyncing = false;
    bool FFetching = false;
    QStringList FEllipsis;
    QHash<QString, QStringList> FPickLists;
    QSet<QString> FGivenWidths;     // field names, upper case
    bool FTitlesHeld = false;
};
