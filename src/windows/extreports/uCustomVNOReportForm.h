#pragma once
// TCustomVNOReportForm: the window of one row of the journal of reporting forms. The user sets the
// row's legal entity, source of financing, period, form, sector and comment, writes the row,
// computes the form into its workbook ("Отчет"), views the saved workbook ("Просмотр") or breaks
// off a running calculation (Ctrl+C). The concrete windows add their own fields; the factory
// (TFormVNOReportFactory) names the window class of a report key.

#include "platform/cds/uCdsTypes.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/mdi/uDnComboBox.h"

#include <QPointer>

class QAction;
class QFormLayout;
class QLineEdit;
class TDnButton;
class TDnDataSet;
class TEnumChoiceFrame;
class TJournalForm;
class TRefChoiceFrame;
class TVNOReport;
struct TVNOBuild;

class TCustomVNOReportForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCustomVNOReportForm(TVNOReport* report, const QString& caption, int imageIndex, const QString& windowName,
                         const QString& saveFormName, QWidget* parent = nullptr);
    ~TCustomVNOReportForm() override;

    QPointer<TVNOReport> Report;
    // The single row of "ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ" the window edits.
    TDnDataSet* JournalRowSet = nullptr;
    QPointer<TJournalForm> OwnerJournal;
    bool IsModified = false;
    // An opened row keeps its form: the chooser only opens the chosen form's card.
    bool FormLocked = false;

    QFormLayout* ctPanelMainLayout = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    QWidget* ctPanelIFin = nullptr;
    TDnComboBox* ctDBComboBoxIFin = nullptr;
    QWidget* ctPanelDate = nullptr;
    QLineEdit* ctDBEditBDate = nullptr;
    QLineEdit* ctDBEditEDate = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameForm = nullptr;
    QWidget* ctPanelUA = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameUA = nullptr;
    QLineEdit* ctDBEditComment = nullptr;
    TDnButton* ctBitBtnReport = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction *cmdCustomGetReport = nullptr, *cmdCustomClose = nullptr, *cmdCustomElementWrite = nullptr,
            *cmdCustomOpenForm = nullptr, *cmdIsBreak = nullptr;

    // The sources of financing the combo offers: "УС", "ЦС", "ВР" for the templates of the forms
    // 779 and 773 when the institution keeps the books of a budget or autonomous institution, else
    // the sources of the book after an empty line.
    static QStringList FinancingSources(const QString& templateName, bool budgetOrAutonomous, const QStringList& book);

    // The row's workbook "<output-forms folder><FILENAME_>.VTS" (empty without a file name).
    QString WorkbookPath() const;
    bool WorkbookExists() const;
    // The chosen form's column ("_CODE_", "_ISHAND_" …), empty without a form.
    QString FormField(const QString& key) const;
    int RowId() const;
    bool Calculating() const { return FBuild != nullptr; }

    // ---- commands ----
    // Writes the row: the typed values, the time of input, the user and the file name; a copied
    // row's workbook on its first write; then the journal's list. False when nothing could be
    // written (the user was told; what was typed stays).
    bool cmdCustomElementWriteExecute();
    // Writes the row and computes its form; true when the workbook was saved.
    bool cmdCustomGetReportExecute();
    void cmdCustomOpenFormExecute();
    void cmdIsBreakExecute();
    void cmdSetIsModifiedExecute() { IsModified = true; }
    // Entering the form chooser presets the forms list to the month of the reporting date.
    void ctRefChoiceFrameFormEnter();

    // True when typed values differ from the row.
    bool WriteNeeded() const;
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;

    // The editor the last "Просмотр" or computation opened.
    QPointer<QWidget> LastEditor;

protected:
    // Adds a labelled row to the parameter panel.
    void AddRow(const QString& caption, QWidget* control);
    // A date or number edit bound to a column, shown and written with the row.
    QLineEdit* AddEdit(const char* name, const QString& column, int maxLength = 0);
    void LoadControls();
    // Puts what was typed into the row; false (told) when a value does not read.
    bool StoreControls();
    bool eventFilter(QObject* watched, QEvent* e) override;
    // A descendant's own controls: the values to write ("FORMPART_" …) and their display.
    virtual void CollectValues(QList<QPair<QString, cds::Value>>& values) { Q_UNUSED(values); }
    virtual void ShowValues() {}

private:
    struct TEditBinding
    {
        QLineEdit* Edit;
        QString Column;
    };
    QList<TEditBinding> FEdits;
    TVNOBuild* FBuild = nullptr;
    QString FLastControlName;
};

// The window class of a report key: "TR9001RepFrom" for "etREP9001RepForm", "TR2130RepForm" for
// every other key.
struct TFormVNOReportFactory
{
    static QString ClassOfKey(const QString& key);
};
