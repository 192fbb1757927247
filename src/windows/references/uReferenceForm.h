#pragma once
// TReferenceForm: the one window in which every reference book is browsed, searched, filtered,
// edited and chosen from. A group tree on the left, the book's rows in the grid, the code and
// description of the current row below, the command buttons at the bottom. The book object is
// the window's owner aggregate: opened from the menu the window owns it and frees it; opened for
// choice (TReferenceCustom::Execute in select mode) the caller keeps it and reads the chosen
// element through the book's current item.
//
// Group mode shows the rows of one group with the current group and its ancestors first ("up"
// rows); list mode shows every row. Enter enters and leaves groups, opens elements and, in choice
// mode, chooses; Esc clears a filter, leaves the group or closes.

#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uSetFilterForm.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QKeyEvent;
class QSplitter;
class QTreeWidgetItem;
class TDBSTreeView;
class TReferenceCustom;
class TRefFilterPanel;
namespace RefListFilters { struct TContractPeriod; }
class TDnDataSet;

class TReferenceForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TReferenceForm(TReferenceCustom* book, const QString& caption, QWidget* parent = nullptr);
    ~TReferenceForm() override;

    // Registers the window with the books' form factory (once at the start of the program).
    static void Register();
    // Printing the book through its template is plugged in by the printing subsystem.
    static std::function<void(TReferenceForm*)>& BookPrintHook();

    // ---- components ----
    TDBSTreeView* ctTreeView = nullptr;
    QLabel* ctPanelDescr = nullptr;
    QSplitter* ctSplitter = nullptr;
    QObject* ctActionManager = nullptr;
    QAction *cmdAddElement = nullptr, *cmdAddDirectory = nullptr, *cmdEdit = nullptr, *cmdView = nullptr,
            *cmdCopy = nullptr, *cmdDelete = nullptr, *cmdWrite = nullptr, *cmdFilter = nullptr,
            *cmdClearFilter = nullptr, *cmdSorting = nullptr, *cmdColumnsSetup = nullptr, *cmdListMode = nullptr,
            *cmdFindInTree = nullptr, *cmdFind = nullptr, *cmdFindNext = nullptr, *cmdFindCustom = nullptr,
            *cmdRefresh = nullptr, *cmdChoose = nullptr, *cmdExit = nullptr, *cmdOpenSubordinated = nullptr,
            *cmdDataTable = nullptr, *cmdAboutAction = nullptr, *cmdAddIFin = nullptr;
    QAction *cmdFilterQuick = nullptr, *cmdCheckWidthColumn = nullptr, *cmdSaveKAG = nullptr, *cmdConvertElement = nullptr, *cmdFillReference = nullptr, *cmdOpenInformationFile = nullptr,
            *cmdPrint = nullptr, *cmdPrintGrid = nullptr;
    // "Новый договор", "Заполнить" of the access rights from their template, the amortisation groups.
    QAction *cmdInsDog = nullptr, *cmdCompareShablon = nullptr, *cmdSetAmGroup = nullptr, *cmdFLCard = nullptr;
    // The filter panels' set and reset commands ("Фильтр" / "Сброс" of the employees, "ВНО фильтр").
    QAction *cmdSetFormFilter = nullptr, *cmdClearFormFilter = nullptr, *cmdSetFormVNOFilter = nullptr,
            *cmdSetFormRDFilter = nullptr, *cmdClearFromRDFilter = nullptr, *cmdSetFormKRFilter = nullptr,
            *cmdClearFormKRFilter = nullptr;
    // The related books of the current row (by action name), the book of a catalogue row, the
    // help topic of the window and the control ratios of the reporting forms.
    QList<QAction*> RelatedBookActions;
    QAction *cmdOpenReference = nullptr, *cmdAbout = nullptr, *cmdOpenCheckReference = nullptr;
    // The rates of the current currency; the journal-of-operations report of the current journal of entries.
    QAction *cmdOpenCurCurs = nullptr, *cmdOpenJe = nullptr;
    // The subordinate books (or the analytics books of an account) offered for a choice.
    QListWidget* ctSubordinateListBox = nullptr;
    // The filter panel at the right (employees in departments, reporting forms), or none.
    TRefFilterPanel* FilterPanel = nullptr;
    // The type-ahead search over one grid column; its tag (property "Tag") is the column's index.
    QLineEdit* ctEditQFind = nullptr;

    // ---- state ----
    QPointer<TReferenceCustom> Book;
    QTreeWidgetItem* CurrentNode = nullptr;
    int CurrentGroupID = 0;
    int GroupLevel = 0;
    bool RowIsGroup = false;
    bool RowIsUp = false;
    bool Chosen = false;
    bool ProtectedBook = false;
    QString QuickFilter;
    // The contract register's panel asks for valid contracts only: the list's rows are kept by
    // their period texts read as dates (no statement can compare them).
    bool ContractPeriodFiltered = false;
    // A filter panel was changed since its last apply.
    bool FilterPanelChanged = false;
    QString FindText;
    QString IconGroup, IconGroupOpen, IconElement, IconGroupDeleted, IconElementDeleted;

    bool IsChart() const;
    bool InChoiceMode() const;
    bool ListMode() const;

    // ---- list, tree, sorting ----
    void RebuildList();
    // Keeps only the contracts valid in the period (on), or lets every row show again.
    void SetContractPeriodFilter(bool on, const RefListFilters::TContractPeriod& period);
    void SelectTreeGroup(QTreeWidgetItem* node);
    void cmdListModeExecute();
    void cmdFindInTreeExecute();
    void SortByColumn(int index);
    // The order of a clicked column (empty: unchanged); see SortByColumn.
    QString SortOrderFor(const QString& fieldName) const;

    // ---- rows ----
    // Whether the current row may be chosen now (judged when asked, not at the last idle step):
    // the window is the newest choice window and the row an element, or a group where the book
    // includes groups.
    bool ChoiceAllowed();
    void OpenCurrentRow(bool withChoice);
    // Opens the element form of the current row of the source (the window's book when none) in
    // the mode (1 edit, 2 view, 3 new group, 4 new element, 5 copy); the form, or none.
    QWidget* OpenElement(int mode, TReferenceCustom* source = nullptr);
    void cmdEditExecute();
    void cmdDeleteExecute();
    void cmdWriteExecute();
    void cmdChooseExecute();
    void cmdRefreshExecute();
    void cmdClearFilterExecute();
    // Filters the list by the value of the selected cell (a lookup column by its id column).
    void cmdFilterQuickExecute();
    // The employees panel: set (the section, brigade and dismissed flag as the list's filter, the
    // department as its selection) or reset (everything back to "any").
    void ApplyStaffFilter(bool reset, bool fromCreation);
    // The payroll-card and staff-schedule panel: set (the filter row becomes the list's selection) or
    // reset (every legal entity, department, person, kind of work; activity "all").
    void ApplyPayrollCardFilter(bool reset, bool fromCreation);
    // The contract-register panel: set (the filter row becomes the list's selection) or reset.
    void ApplyContractRegisterFilter(bool reset, bool fromCreation);
    // The reporting-forms panel: the forms valid at the end of the chosen month, and every folder.
    void ApplyReportFormFilter(bool reset, bool fromCreation);
    // Fits the columns to their contents and the window to the columns.
    void cmdCheckWidthColumnExecute();
    // The quick find over the selected column (the next one when it has no field), optionally
    // with its first character, which stays only when a row matches it.
    void ShowQuickFind(const QString& first = QString());
    // One step of the quick find with a candidate character (or none): the first row whose value
    // begins with the typed text becomes current; without one the list stays and false returns.
    bool QuickFindStep(const QString& candidate);
    void HideQuickFind();
    // The drop of the current list row onto a node of the tree (none: no node under the drop).
    void ctTreeViewDragDrop(QTreeWidgetItem* node);
    // Moves the current list row into the folder of that id (0: the top); without a node under the
    // drop the user is told so.
    void MoveCurrentRowTo(bool hasNode, int targetId);
    // Whether the tree accepts a drop now.
    bool ctTreeViewDragOver() const;
    // "Выгрузить в файл": the supported counterparties to a text file; the lines written, -1 when
    // nothing was written.
    int cmdSaveKAGExecute();
    // "Заполнить" of the mapping of the charts: the book filled afresh from the budget chart; the rows
    // written, -1 when nothing was written.
    int cmdFillReferenceExecute();
    // "Открыть файл": the information file of the current row, shown by the program's viewers or
    // the desktop's; a program is refused. The viewer window, or none.
    QWidget* cmdOpenInformationFileExecute();
    // "Новый договор": the contract of the calling document's invoice (number and date), made once;
    // a second run stands on it. Its id, 0 when nothing was done.
    int cmdInsDogExecute();
    // "Заполнить" of the access rights: the rights of the user group checked against the template.
    int cmdCompareShablonExecute();
    // Space or a double click on a read or write right: switched and written; on a folder, after the
    // question, every row inside it takes the folder's new value. Whether the event was used.
    bool ToggleAccessRight();
    // Ctrl+Shift+A in the fixed assets: the amortisation groups by the useful life.
    int cmdSetAmGroupExecute();
    // "Заполнить" of the fixed assets, materials and goods (budget): the property group of the
    // elements that have none.
    int FillPropertyGroupsExecute();
    // "Папка <-> элемент": the current folder becomes an element or the element a folder.
    void cmdConvertElementExecute();
    // Space on a one-character "IS" column: switches it between "1" and "0" and writes it at once
    // (left unwritten with the earlier changes of the list).
    bool ToggleFlagField() override;
    // The ids a register window selected for the list of the payroll cards, the persons or the staff
    // schedule (the id -1: no restriction); re-applied by WMReload.
    TDnDataSet* SelectionDataSet = nullptr;
    // Re-applies the selection: the list shows the selected rows and every folder, or everything
    // when the selection holds -1.
    void WMReload();
    // Refreshes the window and makes the row of that code current (an empty code only refreshes).
    void WMLocateByCode(const QString& code);
    // A related book of the current row (by its action's name), in its window; the window, or none
    // (already open: brought to the front).
    QWidget* cmdOpenRefExecute(const QString& actionName);
    // The subordinate books of the current element (the analytics books of an account): one opens
    // at once, several are offered in the list box.
    QWidget* cmdOpenSubordinatedExecute();
    // Opens the book of the list box's line.
    QWidget* OpenChosenSubordinate(int line);
    // "ФЛ" (F8) of the payroll cards: the element form of the card's person, read-only when the list
    // is or without the right to change the persons. The form, or none (no person, window open).
    QWidget* cmdFLCardExecute();
    // The book a row of the catalogue of books describes.
    QWidget* cmdOpenReferenceExecute();
    // The raw rows of the current row's table (the data dictionary's book).
    QWidget* cmdDataTableExecute();
    // The rates window of the current currency, one per book window (an open one comes to the front).
    QWidget* cmdOpenCurCursExecute();
    // The journal-of-operations report for the current journal of entries (an element, not a group);
    // true when the report showed its form.
    bool cmdOpenJeExecute();
    // "Добавить ИФ": the accounts of a further source of finance, then the book read again.
    int cmdAddIFinExecute();
    // The description of the current account (the chart of accounts).
    QWidget* cmdAboutActionExecute();
    // The repeatable find of the window: the selected column (or the description or code).
    bool FindInList(const QString& text, bool down, bool matchCase, bool wholeWord, bool fromTop);
    void cmdFindNextExecute();

    // The row the cursor stands on changed: the description line and the row flags.
    void ctListDataSourceDataChange();
    // Command enabling of the idle step.
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;
    // Keys of the window (Enter, Esc, Space, Delete ...); true when used.
    bool HandleReferenceKey(int key, Qt::KeyboardModifiers modifiers);

    // The filter of the filter form: the clauses of the rows; in group mode groups stay visible;
    // the quick filter is added. A number or date that does not read gives an error naming the
    // row's column title (returned in error, the text empty).
    static QString ReferenceFilterText(const QList<TFilterRow>& rows, const QStringList& titles, bool groupMode,
                                       const QString& quickFilter, QString* error);
    void ApplyFilter() override;

    // The icon name of a row: an up group, a group or an element, deleted or not.
    QString RowIconName(bool group, bool deleted, bool up) const;
    // The icon name of the current row.
    QString IconOfRow();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpBook();
    void SetUpTree();
    void SetUpButtons();
    int RowLevel();
    bool QuickFindKey(QKeyEvent* event);
    void SetUpTreeNodes();
    bool FRebuilding = false;
    void SetUpFilterPanel();
    // The common end of the set and reset of the payroll and contract-register panels.
    void FinishPanelApply(bool reset, bool fromCreation);
    // The department the employees list was last selected by.
    int FListDepartment = 0;
    QPoint FDragStart;
};
