#pragma once
// TTableEditorForm: the one MDI window in which every spreadsheet of the system is shown:
// filled books handed over by their producers (with their link tables), spreadsheet files
// opened by the user, new books and templates opened for design. It holds the book in a sheet
// widget beside the two narrow header books of the template's sections, switches between view
// and edit mode, and saves (.vts, Excel 5/95, Excel 97, HTML), prints (into a PDF file where no
// printer is installed), previews and sets up the pages of its book. The main window reaches it by its tag 900000 and the slot names of
// its file commands.

#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "reports/workbook/uBookSearch.h"

#include <QPointer>

#include <functional>
#include <memory>

class DnF1Book;
class QAction;
class QMenu;
class QScrollBar;
class TF1Book61;
class TPreviewSource;
class TSheetWidget;
class TTemplateSections;
class TCellDrillDown;
class QToolButton;
class QLineEdit;
class TCellTagCommands;
class TDnCustomAggregate;
class TTemplateFieldPanel;
namespace cds { class ClientDataSet; }

class TTableEditorForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    explicit TTableEditorForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TTableEditorForm() override;

    // Registers the window with the MDI form factory under "TTableEditorForm".
    static void Register();
    // A new editor window showing a filled book under a caption; null with the reason in error
    // when the window could not be made or could not take the book.
    static TTableEditorForm* OpenWithBook(DnF1Book& book, QObject* owner, const QString& caption, const QString& saveFormName,
                                          QString& error);

    // ---- controls ----
    TSheetWidget* ctF1Book = nullptr;
    TSheetWidget* ctF1BookCol = nullptr;
    TSheetWidget* ctF1BookRow = nullptr;
    QWidget* ctPanelCol = nullptr;
    QWidget* ctPanelRow = nullptr;
    QWidget* ctPanelCol1 = nullptr;
    QScrollBar* ctScrollBarHor = nullptr;
    QScrollBar* ctScrollBarVert = nullptr;
    QObject* ctActionManager = nullptr;
    QToolBar* ctActionToolBarCell = nullptr;
    QMenu* ctMenuActions = nullptr;   // "Действия"
    QMenu* ctPopupMenu = nullptr;

    QAction* cmdCut = nullptr;
    QAction* cmdCopy = nullptr;
    QAction* cmdPaste = nullptr;
    QAction* cmdPasteSpecial = nullptr;
    QAction* cmdClear = nullptr;
    QAction* cmdRowHeigth = nullptr;
    QAction* cmdColWidth = nullptr;
    QAction* cmdFormatCells = nullptr;
    QAction* cmdDefaultFont = nullptr;
    QAction* cmdInsert = nullptr;
    QAction* cmdDelete = nullptr;
    QAction* cmdAddSheet = nullptr;
    QAction* cmdInsertSheet = nullptr;
    QAction* cmdDeleteSheet = nullptr;
    QAction* cmdSetPrintArea = nullptr;
    QAction* cmdClearPrintArea = nullptr;
    QAction* cmdSave = nullptr;
    QAction* cmdFileSaveAs = nullptr;
    QAction* cmdPreview = nullptr;
    QAction* cmdPageSetup = nullptr;
    QAction* cmdPrint = nullptr;
    QAction* cmdPrintDef = nullptr;
    QAction* cmdCanEdit = nullptr;
    QAction* cmdGridVisible = nullptr;
    QAction* cmdHeadingsVisible = nullptr;
    QAction* cmdFixed = nullptr;
    QAction* cmdMergeCells = nullptr;
    QAction* cmdPageBreak = nullptr;
    QAction* cmdFind = nullptr;
    QAction* cmdFindNext = nullptr;
    // Template design: sections.
    QToolBar* ctActionToolBarTools = nullptr;
    QAction* cmdAddSection = nullptr;
    QAction* cmdDelSection = nullptr;
    QAction* cmdGetSectionNoPrint = nullptr;
    // Hand-filled tables.
    QAction* cmdAddHandTableRow = nullptr;
    QAction* cmdDelHandTableRow = nullptr;
    QToolButton* ctDnButtonAddTableRow = nullptr;
    QToolButton* ctDnButtonDelTableRow = nullptr;
    // Field lists and cell tags.
    TTemplateFieldPanel* ctPanelHelp = nullptr;
    QLineEdit* ctValidationEdit = nullptr;   // in the form's bottom panel ctPanelBottom
    QAction* cmdFormatCellsValid = nullptr;
    QAction* cmdCellToValid = nullptr;
    QAction* cmdCopyValDown = nullptr;
    QAction* cmdCopyValRight = nullptr;
    QAction* cmdVNOFillValidation = nullptr;
    QAction* cmdAddCellDialog = nullptr;
    QAction* cmdAddReference = nullptr;
    QAction* cmdValidationToCell = nullptr;
    QAction* cmdCellToValidation = nullptr;
    QAction* cmdTextToFormula = nullptr;
    // The whole-book passes: "Сжать файл" (button ctDnButtonCompress), "Установить шрифт",
    // "Вращение".
    QAction* cmdCompressed = nullptr;
    QAction* cmdSetFont = nullptr;
    QAction* cmdRotate = nullptr;
    QWidget* ctDnButtonCompress = nullptr;
    // The item of the unit-of-measure combo last seen.
    int UnitComboValue = 0;

    // ---- state ----
    int FileType = 12;             // 12 own format, 4 Excel 5/95, 11 Excel 97, 9 HTML
    bool BookChanged = false;      // real changes since the book was last written
    QString ShownSheetName;
    bool ToolsMode = false;
    bool HandTableMode = false;
    bool CellEditing = false;
    int OrgType = 0;               // the general option _ORGTYPE_
    // Find and replace: the request of the last hit and whether F7 goes on from it.
    TBookSearch Search;
    int SeenRow = 0, SeenCol = 0;
    // The link table of the shown book, owned by the window from the hand-over on.
    QPointer<cds::ClientDataSet> LinkTable;
    // The template's sections of the current sheet and their spans in the header books.
    std::unique_ptr<TTemplateSections> Sections;
    // Drill-down, tagged cells and hand-table rows of the shown book.
    std::unique_ptr<TCellDrillDown> DrillDown;
    std::unique_ptr<TCellTagCommands> TagCommands;
    // The pointer over the book: 99 over a linked cell in view mode, else 0.
    int MousePointer = 0;

    TF1Book61& Book() const;
    bool EditMode() const;

    // ---- operations other windows call ----
    // Reads a book file into the window. An empty name reads (and removes) the program
    // folder's "BookFile.vts"; a given name becomes the window's file.
    Q_INVOKABLE void LoadFromFile(const QString& name);
    // Reads a book's private hand-over file and removes it; the window keeps no file name.
    void LoadHandOver(const QString& file);
    // Shows a filled book: writes it to its hand-over file, takes its link table over and
    // loads it.
    void ShowBook(DnF1Book& book);
    // Writes the book in the own format and makes the name the window's file.
    Q_INVOKABLE void SaveToFile(const QString& name);
    Q_INVOKABLE void SetToolsVisible(bool flag);
    Q_INVOKABLE void SetHandTableMode(bool flag);
    // Shows the field panel for the owner whose print values the template uses (an external
    // report given here is freed with the window).
    void ShowTemplateFields(TDnCustomAggregate* owner);
    // The same for callers that reach the window by method name (an owner of another kind
    // shows an empty panel).
    Q_INVOKABLE void ShowTemplateFields(QObject* owner);
    // A dragged field-panel line dropped on a cell; on the validation edit.
    void ctF1BookDragDrop(int row, int col);
    void ctValidationEditDragDrop();
    // Leaving the validation edit writes its text as the tag of the selection.
    void ctValidationEditExit();

    void RefreshView();
    void ApplicationEvents1Idle() override;
    void UpdateActions();
    bool FormCloseQuery() override;

    // ---- Save As ----
    // The dialog's filter text of the window.
    static QString SaveAsFilter();
    // The default name of the Save As dialog for a window (file name, else the caption with
    // the characters not allowed in file names replaced by "_", else "Таблица_").
    static QString DefaultSaveName(const QString& fileName, const QString& caption);
    static int FilterIndexOfType(int fileType);
    // The file type and extension of a filter index (other indexes keep the type, ".xls").
    static int TypeOfFilterIndex(int filterIndex, int currentType, QString* extension = nullptr);
    // The chosen name with its final extension replaced by the extension of the filter.
    static QString SaveAsTarget(const QString& chosen, const QString& extension);

    // Seams of the modal dialogs (tests install their own): the file dialogs of Save As and of
    // a print into a PDF file (false when cancelled), the preview (its modal result) and the
    // print (in place of the printer or the PDF file).
    using TChooseSaveFile = std::function<bool(QString& fileName, int& filterIndex, const QString& folder)>;
    static TChooseSaveFile ChooseSaveFileHook;
    static std::function<int(TPreviewSource&)> PreviewHook;
    static std::function<bool(TF1Book61&, QWidget*)> PrintHook;

    // Prepares the dialog's name and filter index; then the dialog's closing with a name.
    void cmdFileSaveAsBeforeExecute(QString& name, int& filterIndex) const;
    bool cmdFileSaveAsSaveDialogCanClose(const QString& chosen, int filterIndex);
    void CmdEditExecute(QAction* action);

public slots:
    void cmdSaveExecute();
    void cmdFileSaveAsExecute();
    void cmdPreviewExecute();
    void cmdPageSetupExecute();
    void cmdPrintExecute();
    void cmdPrintDefExecute();
    void cmdCanEditExecute();
    void cmdClearExecute();
    void cmdGridVisibleExecute();
    void cmdHeadingsVisibleExecute();
    void cmdFixedExecute();
    void cmdMergeCellsExecute();
    void cmdPageBreakExecute();
    void cmdFindExecute();
    void cmdFindNextExecute();
    void cmdAddSectionExecute();
    void cmdDelSectionExecute();
    void cmdGetSectionNoPrintExecute();
    // Double click in a header book: its section is selected in the book.
    void ctDopBookDblClick(bool rowBook, int row, int col);
    void ctF1BookDblClick(int row, int col);
    // The pointer at a point of the book's viewport.
    void ctF1BookMouseMove(int x, int y);
    void cmdAddHandTableRowExecute();
    void cmdDelHandTableRowExecute();
    void cmdCompressedExecute();
    void cmdSetFontExecute();
    void cmdRotateExecute();
    void ctF1BookObjValueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QAction* AddAction(const char* name, const QString& caption, const QString& shortcut, const char* icon);
    void BuildActions();
    // Places the control bar's tool bars and buttons one after the other and lines them up.
    void LineUpToolBars();
    // The file dialog of a file to write (filter text as SaveAsFilter, the 1-based filter
    // index); false when cancelled.
    bool ChooseSaveFile(const QString& title, const QString& filter, QString& name, int& filterIndex);
    // False when the file exists and the user does not want it overwritten.
    static bool MayWrite(const QString& target, const QString& caption);
    // Printing where no printer is installed: the pages of the current sheet into a PDF file.
    void PrintToPdfFile();
public:
    void RebuildHeaderBooks();
private:
    void EditSectionExecute(bool adding);
    void AlignHeaderBooks();
    void SheetChanged();
    // Writes the book in a type; false (after the message) when it could not be written.
    bool WriteBook(const QString& path, int fileType);
    bool ReadBook(const QString& path);
    void ctF1BookStartEdit(QString& text, bool& cancel);
    void ctF1BookEndEdit(QString& text, bool& cancel);
public:
    // The wheel over the book: 18 units of delta per row (6 rows a notch), within the sheet.
    void FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool& handled);
};
