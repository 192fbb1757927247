#pragma once
// TCustomMDIGridForm: the base of the list windows. One data grid over the window's main data set
// with the behaviour every list shares: editing rules, keys, choosing a reference element in a
// cell, toggling flag columns, searching, marking the sort column, writing and closing with a save
// question, the column chooser and the filter window.

#include "shell/mdi/uCustomMDIForm.h"

#include <QDialog>

class QMenu;
#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class TDnButton;
class TDnDataSet;
class TDnDBGrid;
struct TFilterRow;

// The find dialog of the list windows.
class TDnFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TDnFindDialog(QWidget* parent = nullptr);
    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    void SetMatchCase(bool on);
    bool WholeWord() const;
    void SetWholeWord(bool on);
    bool Down() const;
    void SetDown(bool on);
    // The one-time mode: the direction choice is hidden and a match closes the dialog.
    bool HideUpDown() const { return FHideUpDown; }
    void SetHideUpDown(bool on);
    int Tag = 0;   // 1: the next search starts from the top

signals:
    void Find();

private:
    QLineEdit* FText;
    QCheckBox* FCase;
    QCheckBox* FWord;
    QRadioButton* FUp;
    QRadioButton* FDown;
    bool FHideUpDown = false;
};

class TCustomMDIGridForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCustomMDIGridForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                       const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TCustomMDIGridForm() override;

    // ---- designed components ----
    TDnDBGrid* ctDBGrid = nullptr;
    TDnButton* ctBitBtnOK = nullptr;
    TDnButton* ctBitBtnCancel = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* cmdCustomGridWrite = nullptr;
    QAction* cmdCustomGridExit = nullptr;
    QAction* cmdCustomPrint = nullptr;
    QAction* cmdBreak = nullptr;
    TDnFindDialog* ctFindDialog = nullptr;

    // ---- fields ----
    TDnDataSet* GridDataSet = nullptr;
    TDnDataSet* FilterDataSet = nullptr;
    QString BaseFilter;
    QString ToggleFields;
    QString LastFindText;
    bool IsFindShown = false;
    bool IsGridReadOnly = false;
    bool BreakPrint = false;

    // Binds the grid to the data set (the descendant's set-up).
    void SetGridDataSet(TDnDataSet* dataSet);
    // Marks the grid as designed read-only (creation state).
    void SetGridReadOnlyDesign(bool readOnly);
    // The grid's pop-up menu ("ctPopupMenu"), shown on the grid's context request while it holds actions.
    QMenu* CreateGridPopupMenu();

    // ---- virtual operations ----
    virtual void EditCurrentRow() {}
    virtual bool ToggleFlagField();

    // ---- handlers ----
    bool FormCloseQuery() override;
    void ApplicationEvents1Idle() override;
    void ctDBGridTitleClick(int index);
    void ctFindDialogShow();
    void ctFindDialogClose();
    // Runs the search of the find dialog; true when a match was found.
    bool ctFindDialogFind();
    // "Искать" (one-time, without the direction choice) and "Искать с продолжением" (with it): the
    // find dialog is shown and the window may not close meanwhile.
    void ShowFindDialog(bool upDown);
    // "Повторить поиск": the next match of the search text, or the find dialog without one.
    void FindNextOrAsk();
    void ctDBGridColExit();
    void cmdCustomGridWriteExecute();
    void cmdCustomGridExitExecute();
    void cmdBreakExecute() { BreakPrint = true; }
    // Keys of the list (Enter, Esc, Space, Delete, numeric "+"); true when the key was used.
    bool HandleGridKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- operations ----
    void SetupGridColumns();
    void ShowFilterForm();
    // The end of the filter window's wait: builds and sets the filter when the user applied it.
    virtual void ApplyFilter();
    // The rows of the filter window's work table (and their column titles).
    QList<TFilterRow> FilterFormRows(QStringList* titles = nullptr) const;
    void FitToGridColumns();
    // The selection of the marker column (the row header).
    bool MarkerSelected() const { return FMarkerSelected; }
    void SetMarkerSelected(bool on) { FMarkerSelected = on; }

    // Printing the grid to a workbook is plugged in by the workbook subsystem.
    static std::function<void(TCustomMDIGridForm*)>& GridPrintHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FMarkerSelected = false;
};

// Chooses (or clears) the reference element behind the selected cell of a grid.
void ChooseGridCellReference(TDnDBGrid* grid, TDnDataSet* dataSet, bool clear);

// The console's grid set-up: offers the column chooser for the grid's columns and rebuilds them.
void SetupGridColumnsFor(TDnDBGrid* grid, TDnDataSet* dataSet);
