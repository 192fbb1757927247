#pragma once
// TR2021RepForm: the parameter form of the turnover-balance sheet by the parts of the budget account
// number ("ОТЧЕТ.ОСВ_ПО_ЕПС"): the budget classification code (digits 1-17, the first analytic of the
// account), the activity code (digit 18, from the account's source of finance), the account (digits
// 19-23: the synthetic and the analytic account) and the operation code КОСГУ (digits 24-26, the second
// analytic). Each part can be left out of the sheet ("Отключить"), and the classification code, the
// activity and the account can restrict it to a chosen value ("Фильтр"). "Отчет" sums the totals of the
// legal entity and period into one line per combination of the parts with the grand total, a "000" line
// for the balances of accounts kept by КОСГУ for turnovers only, and has the report build the sheet.
// Off-balance, technical and tax-accounting accounts are never listed.

#include "reports/workbook/uCustomReportForm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
struct TParamCheckBox;
struct TRegisterFields;

class TR2021RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2021RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QCheckBox* ctDBCheckBoxNoKBK = nullptr;
    QCheckBox* ctDBCheckBoxFLTRKBK = nullptr;
    QComboBox* ctDBComboBoxIF = nullptr;
    QCheckBox* ctDBCheckBoxNoIfin = nullptr;
    QCheckBox* ctDBCheckBoxFltIfin = nullptr;
    QCheckBox* ctDBCheckBoxNoKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QCheckBox* ctDBCheckBoxNoSS = nullptr;
    QCheckBox* ctDBCheckBoxFltAcc = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    // One run of "Отчет": checks the period, computes the report table and builds the sheet.
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The check boxes shown from and written to the parameter record.
    void LoadSettings();
    void StoreSettings();

private:
    struct TElement
    {
        QString Code;
        int Parent = 0;
    };
    // The elements of the classification books, read once per run.
    QHash<int, TElement> FKbk, FKosgu;
    int FKbkFilter = 0;

    QList<TParamCheckBox> SettingBoxes();
    // The "Отключить" and "Фильтр" of a part exclude each other.
    void PairSwitches();
    // The account is listed: in the chart and neither off-balance, technical nor tax-accounting.
    bool IsAccountCounted(int accountId) const;
    // The classification element lies in the filter (itself or below it); true without a filter.
    bool IsKbkInFilter(int kbkId) const;
    // Each line's balances netted onto their side, the grand total's balances summed from the lines.
    void NetLineBalances();
    // Adds a calculated row to the grand total and to its sheet lines.
    void AddTotalsRow(const TRegisterFields& row);
    // The line of the key found or inserted (with its key columns), the amounts added.
    void AddSheetLine(bool total, const QStringList& key, const QList<int>& ids, const QString& ifin,
                      const TRegisterFields& row, bool turnovers, bool balances);
};
