#pragma once
// TR2016RepForm: the parameter form of the card of funds and settlements
// ("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"). The user chooses the account (groups allowed) with a value (or
// group) per analytic level and ticks "Фильтр" beside the levels whose value filters the card; for a
// currency account, the currency. Every account keeps its own parameter record, the legal entity,
// sector, source and period carried from one to the next. "Отчет" calculates the totals of the
// account with the entries of the period and writes, per currency line (the national amounts on the
// national line, the currency amounts on the currency's), the opening balance, one line per entry
// side touching the account with both sides' codes and analytic texts, the turnover and the closing
// balance; the report keeps the running balance of each currency line as it builds the card.

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uAnalitFilter.h"
#include "reports/ledger/uEntrySideTexts.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include <array>

class QCheckBox;
class TAnalitFrame;
struct TRegisterFields;
namespace cds {
class ClientDataSet;
}

class TR2016RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2016RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2016RepForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelAnl{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsFiltr{};
    QFrame* ctPanelCur = nullptr;
    TRefChoiceFrame* RefChoiceFrame1 = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The record of the chosen account selected when the choice changed; the filter boxes enabled
    // where the account keeps the level, the currency for a currency account.
    void SyncParameters();

private:
    TAccountParamRecord FRecord;
    // Form state of a run.
    int FChosen = 0;
    int FCurrency = 0;        // the run's currency, 0: all (the national currency counts as 0)
    int FBaseCurrency = 0;
    TAnalitFilter FFilter;
    TAccount* FSide = nullptr;
    TEntrySideTexts FTexts;

    QList<TParamCheckBox> FilterBoxes() const;
    void LoadSettings();
    void StoreSettings();
    // The balance lines from the calculated rows; false when broken.
    bool AddBalances();
    void AddBalanceLines(const TRegisterFields& row, int line);
    // The entry lines; false when broken.
    bool AddEntries();
    void AddEntryLine(cds::ClientDataSet* entries, bool creditSide);
};
