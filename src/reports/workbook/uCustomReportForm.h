#pragma once
// TCustomReportForm: the base of every report parameter form. An MDI child bound to one report
// (its owner aggregate, which it frees when it is destroyed). It shows the parameters most reports
// share (legal entity, source of finance, period, sector) bound to the report's parameter record,
// offers "Отчет", "Закрыть", "Сброс" and "Настройка", runs a report with progress in the status
// line and cancellation by Ctrl+C, and gives the derived forms operations over the chart of
// accounts, the report-visibility settings and the entry journals.
//
// A derived form's "Отчет" handler checks the period (IsDateRangeWrong), calls cmdGetReportExecute
// (the start of every run), computes the report table while calling ShowProgress, and calls the
// report's BuildReport(true).

#include "shell/mdi/uCustomMDIForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAccount;
class TBookkeepingTotals;
class TDNReportCustom;
class TDnDataSet;
class TEnumChoiceFrame;
class TRefChoiceFrame;
class TReferenceCustom;
struct TMDIFormParams;

class TCustomReportForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    explicit TCustomReportForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TCustomReportForm() override;

    // Shows a created form in the main window; a batch run stays hidden.
    static void ShowForm(TCustomReportForm* form);

    // ---- controls ----
    QPushButton* ctBitBtnReport = nullptr;
    QPushButton* ctBitBtnClose = nullptr;
    QPushButton* ctBitBtnConditions = nullptr;
    QPushButton* ctBitBtnReset = nullptr;
    QFrame* ctPanelW = nullptr;
    QFrame* ctPanelURLIFIN = nullptr;
    QFrame* ctPanelIFin = nullptr;
    QComboBox* ctDBComboBoxIFin = nullptr;
    QFrame* ctPanelURL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    QFrame* ctPanelDate = nullptr;
    QLineEdit* ctDBEditBDate = nullptr;
    QLineEdit* ctDBEditEDate = nullptr;
    QFrame* ctPanelUA = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameUA = nullptr;
    QAction* cmdGetReport = nullptr;
    QAction* cmdClose = nullptr;
    QAction* cmdReset = nullptr;
    QAction* cmdOpenShowRef = nullptr;
    QAction* cmdIsBreak = nullptr;
    QAction* cmdGetHelp = nullptr;
    QObject* ActionList1 = nullptr;

    // ---- fields ----
    TAccount* OtherAccount = nullptr;
    bool ParamsChanged = false;
    TBookkeepingTotals* Totals = nullptr;
    TDnDataSet* ReportTable = nullptr;
    TDnDataSet* ParamRecord = nullptr;
    TDnDataSet* EntryJournals = nullptr;
    TReferenceCustom* VisibilityBook = nullptr;
    bool VisibilityBookEmpty = true;
    bool WithParents = false;
    bool TopLevelOnly = false;
    QObject* AuxDataSet = nullptr;
    bool Running = false;
    QString LastActiveControlName;
    TAccount* Account = nullptr;
    bool Broken = false;
    QPointer<TDNReportCustom> Report;
    int HelpContext = 0;
    // Set by a derived form to hold "Отчет" disabled.
    bool HoldReportDisabled = false;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void ctDBEditBDateExit();
    // "Отчет": the base runs a report without a computing step of its own (the template with
    // the report table as it is); derived forms replace it through ReportRun.
    virtual void cmdGetReportClick();
    void cmdGetReportExecute();
    void cmdCloseExecute();
    void cmdResetExecute();
    void cmdOpenShowRefExecute();
    void cmdIsBreakExecute();
    void cmdGetHelpExecute();

    // ---- operations for the derived forms ----
    bool IsDateRangeWrong();
    bool ShowProgress(const QString& text);
    void OpenShowReference();
    bool IsAnalitShown(int accountId, int level);
    bool IsCurrentAnalitShown(int level);
    bool ApplyAccountVisibility();
    bool IsTotalsAccountInSelection(bool debit);
    void AddAccountCodes(int accountId, QStringList& list);
    // The accounts an account operation covers (the account, then its parents as the flags say).
    QList<int> CoveredAccounts(int accountId);
    void AddAmountByAccount(const QString& prefix, int accountId, double amount, TDnDataSet* dataSet = nullptr);
    int FindAnalitLevel(int accountId, int refId);
    void GetEntryJournal(int debitId, int creditId, int& journalId, QString& code);
    void MapAnalitValues(TAccount* account, int otherAccountId, int v1, int v2, int v3, int v4, int v5);
    void GetAccountField(int accountId, const QString& fieldKey, cds::Value& value);
    // Restricts an account choice frame to a source of finance and to the given account codes.
    void FilterRefFrameByIFin(TRefChoiceFrame* frame, const QString& ifin, const QStringList& codes);

    // The controls shown from and written to the parameter record.
    void LoadControls();
    void StoreControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FInRun = false;   // "Отчет" is running (its handler is on the stack)
    void BuildControls();
    // The choice frames of the form (its own and those a derived form adds) made ready or let go.
    void InitFrames();
    void DoneFrames();
    bool LocateAccount(int accountId);
    void SetDateField(const QString& key, QLineEdit* edit);
};
