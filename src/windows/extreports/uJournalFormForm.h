#pragma once
// TJournalFormForm: the list window of the journal of reporting forms. The rows are filtered by
// legal entity and sector, by a column's value or by the filter dialog, and sorted by a column
// title. A row opens, is made anew from a chosen form, copied, deleted (with its workbook) or
// restored; "Сформировать отчет" computes the row's form into its workbook (TVNOBuild) and shows it
// in the spreadsheet editor, "Отмена" (Ctrl+C) stops that run at its next item. The user marks rows
// for the export (ISOUT_) and for the control ratios (ISCHECK_) and hands them to "Выгрузка" and
// "Контроль показателей".

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class TDnCustomAggregate;
class TJournalForm;
class TReferenceCustom;
struct TVNOBuild;

class TJournalFormForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TJournalFormForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                     const QString& saveFormName, QWidget* parent = nullptr);
    ~TJournalFormForm() override;

    QPointer<TJournalForm> Journal;
    // The book of reporting forms (elements only); the export window reads it with the rows.
    TReferenceCustom* FormsBook = nullptr;
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    TDnButton *ctBitBtnGetReport = nullptr, *ctBitBtnOpenForm = nullptr, *ctBitBtnOutFile = nullptr,
              *ctBitBtnCheckVNO = nullptr;
    QAction *cmdAddElement = nullptr, *cmdEdit = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr,
            *cmdRefresh = nullptr, *cmdGetReport = nullptr, *cmdOpenForm = nullptr, *cmdOutFile = nullptr,
            *cmdCheckVNO = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdFilterQuick = nullptr,
            *cmdGetURL = nullptr, *cmdGetUA = nullptr, *cmdClearFilter = nullptr, *cmdSorting = nullptr,
            *cmdColumnsSetup = nullptr, *cmdFind = nullptr, *cmdFindNext = nullptr, *cmdFindCustom = nullptr,
            *cmdWrite = nullptr, *cmdExit = nullptr, *cmdIsBreak = nullptr;
    int OrgType = 0;
    // The user may change the journal (the write right on it).
    bool MayWrite = true;
    // The spreadsheet editor the last "Открыть отчет" or calculation opened.
    QPointer<QWidget> LastEditor;

    // The form chosen for a new row (0: none); by default the forms book in choose mode.
    static std::function<int()>& ChooseFormHook();
    // The export window of the rows marked ISOUT_, shown modally over this window (its rows, forms
    // book and journal); until the export is installed the user is told it is not available.
    using TUploadRoute = std::function<void(TJournalFormForm& source)>;
    static TUploadRoute& UploadRoute();

    // ---- commands ----
    void cmdAddElementExecute();
    void cmdEditExecute();
    void cmdCopyExecute();
    void cmdDeleteExecute();
    void cmdGetReportExecute();
    void cmdIsBreakExecute();
    void cmdOpenFormExecute();
    void cmdOutFileExecute();
    void cmdCheckVNOExecute();
    void cmdGetURLExecute();
    void cmdGetUAExecute();
    void cmdFilterExecute();
    void cmdFilterQuickExecute();
    void cmdClearFilterExecute();
    void cmdSortingExecute();
    void cmdRefreshExecute();
    void cmdPrintExecute();
    void cmdFindExecute() { ShowFindDialog(false); }
    void cmdFindCustomExecute() { ShowFindDialog(true); }
    void cmdWriteExecute() { WriteChanges(); }
    // Writes the pending changes; the workbooks of the rows whose removal was written go with them.
    // False (the data layer has told why) when the changes stay for another try.
    bool WriteChanges();
    // The external report of a row in a mode of TVNOReport::ShowForm (1 edit, 4 new, 5 copy).
    bool OpenReportForRow(int mode, int formId, int rowId);

    // ---- filters and order ----
    // The legal-entity and sector conditions of the journal; renews the caption's suffix.
    QString BuildBaseFilter();
    // The index key a column title sorts by ("" for a column without a field).
    static QString SortKeyOf(const QString& fieldName);
    void SortByColumn(int index);

    // ---- the current row ----
    int CurrentRowId() const;
    // "<output-forms folder><FILENAME_>.VTS" of the current row; empty without a plain file name.
    QString WorkbookPath() const;
    bool WorkbookExists() const;
    bool Calculating() const { return FBuild != nullptr; }
    // The calculation under way (its break flags), null otherwise.
    TVNOBuild* RunningBuild() const { return FBuild; }
    // The workbooks that go once the removal of their rows is written.
    QStringList FilesToDelete() const { return FFilesToDelete.values(); }

    void EditCurrentRow() override { cmdEditExecute(); }
    bool ToggleFlagField() override;
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;
    void ApplyFilter() override;

    // Registers the window with the MDI form factory.
    static void Install();

private:
    // Makes an action of the window with its caption, key and icon, run through the guard.
    QAction* MakeCommand(const char* name, const QString& caption, const QKeySequence& key, const char* icon,
                         void (TJournalFormForm::*run)());
    void SetUpActions();
    void SetUpButtons();
    // Sets the data set's filter: the condition (may be empty) joined with the base filter.
    void SetListFilter(const QString& condition = QString());
    // Opens a workbook file in the spreadsheet editor under a caption.
    void OpenWorkbook(const QString& path, const QString& caption, bool handTable);
    // Re-reads the rows and stands on a row.
    void ShowRow(int rowId);
    // Deletes the workbooks of the rows whose removal is stored; tells which could not be deleted.
    void DeleteWrittenFiles();
    TVNOBuild* FBuild = nullptr;
    QMenu* FMenu = nullptr;
    QMap<int, QString> FFilesToDelete;
};

// A general option of the configuration ("_ISBUDJET_" …), without the blanks around it.
QString VNOGeneralOption(const QString& key);
// The output-forms folder of the configuration, with its trailing separator (empty when unset).
QString VNOOutputFormsDir();
// "Сформировать" of a journal row, from the journal or the form's window: the build set up for the
// configuration and the user, its run logged under the journal, its lines in the message list and
// a failure other than a break told. True when the workbook was saved.
bool RunVNOBuild(TVNOBuild& build, int rowId, TDnCustomAggregate* journal);
// A workbook in the spreadsheet editor under a caption, in hand-table mode or not; the editor.
QWidget* OpenVNOWorkbook(QObject* owner, const QString& path, const QString& caption, bool handTable);
