#pragma once
// TJournalFormForm: the list window of the journal of reporting forms. A row opens, is made anew
// from a chosen form or copied; "Сформировать отчет" computes the row's form into its workbook
// (TVNOBuild) and shows it in the spreadsheet editor, "Отмена" (Ctrl+C) stops that run at its
// next item; the user marks rows for the export with ISOUT_ and hands them to "Выгрузка".

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class TDnCustomAggregate;
class TJournalForm;
struct TVNOBuild;

class TJournalFormForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TJournalFormForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                     const QString& saveFormName, QWidget* parent = nullptr);
    ~TJournalFormForm() override;

    QPointer<TJournalForm> Journal;
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    TDnButton *ctBitBtnGetReport = nullptr, *ctBitBtnOpenForm = nullptr, *ctBitBtnOutFile = nullptr;
    QAction *cmdAddElement = nullptr, *cmdEdit = nullptr, *cmdCopy = nullptr, *cmdRefresh = nullptr,
            *cmdGetReport = nullptr, *cmdOpenForm = nullptr, *cmdOutFile = nullptr, *cmdPrint = nullptr,
            *cmdColumnsSetup = nullptr, *cmdWrite = nullptr, *cmdExit = nullptr, *cmdIsBreak = nullptr;
    int OrgType = 0;
    // The spreadsheet editor the last "Открыть отчет" or calculation opened.
    QPointer<QWidget> LastEditor;

    // The form chosen for a new row (0: none); by default the forms book in choose mode.
    static std::function<int()>& ChooseFormHook();

    // ---- commands ----
    void cmdAddElementExecute();
    void cmdEditExecute();
    void cmdCopyExecute();
    void cmdGetReportExecute();
    void cmdIsBreakExecute();
    void cmdOpenFormExecute();
    void cmdOutFileExecute();
    // The external report of a row in a mode of TVNOReport::ShowForm (1 edit, 4 new, 5 copy).
    bool OpenReportForRow(int mode, int formId, int rowId);

    // ---- the current row ----
    int CurrentRowId() const;
    // "<output-forms folder><FILENAME_>.VTS" of the current row; empty without a file name.
    QString WorkbookPath() const;
    bool WorkbookExists() const;
    bool Calculating() const { return FBuild != nullptr; }

    void EditCurrentRow() override { cmdEditExecute(); }
    bool ToggleFlagField() override;
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    // Registers the window with the MDI form factory.
    static void Install();

private:
    // Opens a workbook file in the spreadsheet editor under a caption.
    void OpenWorkbook(const QString& path, const QString& caption, bool handTable);
    // Re-reads the rows and stands on a row.
    void ShowRow(int rowId);
    TVNOBuild* FBuild = nullptr;
    QMenu* FMenu = nullptr;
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
