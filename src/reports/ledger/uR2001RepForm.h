#pragma once
// TR2001RepForm: the parameter form of the turnover-balance sheet over the whole chart of accounts
// ("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"). Besides the period, legal entity, sector and source of
// the base form it offers sub-accounts, analytics, currencies, expanded balances and off-balance
// accounts. "Отчет" calculates the bookkeeping totals of the period, folds them by the analytics
// the report-visibility book shows, places every folded row under its account (and, by
// sub-accounts, under each parent), at every shown analytic level and per currency, nets the
// balances by the account's activity and has the report build the sheet from its template.

#include "reports/workbook/uCustomReportForm.h"

#include <array>

class QCheckBox;
struct TParamCheckBox;
struct TRegisterFields;

class TR2001RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2001RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelFiltr = nullptr;
    QCheckBox* ctDBCheckBoxSubSh = nullptr;
    QCheckBox* ctDBCheckBoxSB = nullptr;
    QCheckBox* ctDBCheckBoxCur = nullptr;
    QCheckBox* ctDBCheckBoxRSaldo = nullptr;
    QCheckBox* ctDBCheckBoxNoBalans = nullptr;

    // ---- handlers ----
    void FormCreate();
    // One run of "Отчет": checks the period, computes the report table and builds the sheet.
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // Places the current folded row under the form's current account at every level and currency
    // that applies.
    void AddTotalsRow();
    // Writes the key and descriptive columns of a report row just inserted for the form's current account.
    void InsertSheetRow(const std::array<int, 5>& anl, int currency, int level, const QString& currencyFlag);

    // The check boxes shown from and written to the parameter record.
    void LoadFlags();
    void StoreFlags();
    QList<TParamCheckBox> FlagBoxes();

private:
    // Form state of a run.
    bool FBySubAccounts = false;
    bool FAnalyticsShown = false;
    bool FWithCurrencies = false;
    bool FWithOffBalance = false;
    bool FExpandedBalance = false;
    int FRowAccount = 0;
    int FAccountingCurrency = 0;
    // The folded row being placed.
    const TRegisterFields* FRow = nullptr;

    // The form's account set to an id; false when the chart has no such account.
    bool SetFormAccount(int id);
    // The folded rows of the totals placed in the report table; false when the run was broken.
    bool PlaceFoldedRows();
    // The balances of account rows replaced by expanded balances; false when the run was broken.
    bool ExpandBalances();
};
