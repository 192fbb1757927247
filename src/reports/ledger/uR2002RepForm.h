#pragma once
// TR2002RepForm: the parameter form of the turnover-balance sheet of one account
// ("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"). The user chooses the account (groups allowed)
// with filter values of its analytics and, per analytic level, whether the level is counted, filtered
// by its value (or group), summed up by the groups of its book and collapsed; besides sub-accounts,
// expanded balances and whether amounts and quantities are shown. Every account keeps its own
// parameter record: choosing another one selects that account's record, carrying the legal entity,
// sector, source and period over. "Отчет" calculates the totals of the account and its sub-accounts,
// folds them by the counted levels and writes the grand total "Итого", the rows per sub-account and
// per counted level (with their group paths), per currency and per quantity, then has the report
// build the sheet from its template.

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QDate>

#include <array>

class QCheckBox;
class QGroupBox;
class TAnalitFrame;
struct TParamCheckBox;
struct TRegisterFields;

class TR2002RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2002RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2002RepForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    QCheckBox* ctDBCheckBoxIsSS = nullptr;
    QCheckBox* ctDBCheckBoxIsRSaldo = nullptr;
    std::array<QFrame*, 5> ctPanelAnl{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsNoSubc{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsFilter{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsGr{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsNoAnl{};
    QGroupBox* ctGroupBoxVisible = nullptr;
    QCheckBox* ctDBCheckBoxSum = nullptr;
    QCheckBox* ctDBCheckBoxCol = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    // One run of "Отчет": checks the period and the visibility, computes the report table and
    // builds the sheet.
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // Selects the parameter record of the chosen account when the choice changed.
    void SyncAccount();
    // The description of the analytic settings ("Параметры" of the sheet).
    QString DescribeParameters() const;
    // The check boxes shown from and written to the parameter record.
    void LoadSettings();
    void StoreSettings();

private:
    // The account the parameter record is selected for, its analytic values, the period carried.
    TAccountParamRecord FRecord;
    // Form state of a run.
    bool FBySubAccounts = false;
    bool FExpandedBalance = false;
    bool FAmountsShown = false;
    bool FQuantitiesShown = false;
    int FChosen = 0;
    int FAccountingCurrency = 0;
    std::array<bool, 5> FCounted{};
    // The folded row being written, its analytic values after the filters, and its target account.
    const TRegisterFields* FRow = nullptr;
    std::array<int, 5> FValues{};
    TAccount* FTarget = nullptr;
    bool FTurnoverOnly = false;

    QList<TParamCheckBox> SettingBoxes();
    // The chosen account (0: none).
    int ChosenAccount() const;
    // The record of an account selected, with the legal entity, sector, source and period carried.
    void SelectAccountRecord(int accountId);
    // The filter values of the current folded row: false when a filter drops it.
    bool FilterValues();
    // The level's filter and collapse rules for a value; false when the value is filtered out.
    bool CheckAnalitFilter(int level, int& value) const;
    // Writes the current folded row under an account.
    void AddTotalsRow(int target);
    // Finds or inserts the row of a key and adds the amounts.
    void AddLevelRow(const std::array<int, 5>& w, int currency, int level, const QString& kind);
    // Writes the key and descriptive columns of a report row just inserted.
    void InsertSheetRow(const std::array<int, 5>& w, const QString& kind, int level, int currency);
};
