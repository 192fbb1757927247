#pragma once
// TR2017RepForm: the parameter form of the account card ("ОТЧЕТ.КАРТОЧКА_СЧЕТА"). The user chooses
// the account (groups allowed) with a value (or group) per analytic level and ticks "Фильтр" beside
// the levels whose value filters the card; " Тип оборотов " gives the turnover of the period alone
// or daily turnovers too. Every account keeps its own parameter record, the legal entity, sector,
// source and period carried from one to the next. "Отчет" calculates the totals of the account
// with the entries of the period and writes the opening balance, one line per entry touching the
// account (both sides' codes and analytic texts) with the running balance after it, the daily
// turnovers, the turnover of the period and the closing balance; then the report builds the card.

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/workbook/uCustomReportForm.h"

#include "reports/ledger/uAnalitFilter.h"
#include "reports/ledger/uEntrySideTexts.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QPair>

#include <array>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TAnalitFrame;
namespace cds {
class ClientDataSet;
}

class TR2017RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2017RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2017RepForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelFiltr{};
    std::array<QCheckBox*, 5> ctDBCheckBoxFiltr{};
    QGroupBox* ctDBRadioGroupVidOb = nullptr;
    QRadioButton* ctRadioButtonPeriod = nullptr;   // "за период", VIDOB_ "0"
    QRadioButton* ctRadioButtonDaily = nullptr;    // "дневные", VIDOB_ "1"

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The record of the chosen account selected when the choice changed; the filter boxes of the
    // levels without a value switched off and enabled only where the account has the level and a
    // value is chosen.
    void SyncParameters();
    // "<book>-<value>" of each active filter, joined by "; ".
    QString BuildFilterText();

private:
    TAccountParamRecord FRecord;
    // Form state of a run.
    int FChosen = 0;
    bool FDaily = false;
    TAnalitFilter FFilter;
    // The texts and codes of a run, looked up with their own account object.
    TAccount* FSide = nullptr;
    TEntrySideTexts FTexts;
    QMap<QDate, std::array<qint64, 2>> FDays;

    void LoadSettings();
    void StoreSettings();
    // The three balance lines from the calculated rows of the totals; false when broken.
    bool AddBalanceRows();
    // The line of the current entry of `entries`.
    void AddEntryRow(cds::ClientDataSet* entries);
    // Writes the code and analytic texts of one side of the entry line being inserted.
    void WriteSideTexts(int accountId, const std::array<int, 5>& values, const QString& side);
    // The running balance after each entry line; false when broken.
    bool SetRunningBalance();
};
