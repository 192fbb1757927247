#pragma once
// TR2018RepForm: the parameter form of the multi-column card of form 0512026
// ("ОТЧЕТ.КАРТОЧКА_0512026"). The user chooses a balance account with a filter value per analytic
// level, ticks "Фильтр" beside the levels whose value filters the card, "Данные по субсчетам" for the
// correspondents by their own accounts rather than their top-level ones, and the "Детализация:" of the
// lines (per entry or per date). "Отчет" calculates the totals of the account with the entries of the
// period and gathers them into an in-memory card table with a debit column per correspondent account
// and КОСГУ of the credited side, a credit column per correspondent account and КОСГУ of the debited
// side, the totals of each line and the balance after it, between the opening and closing balances;
// then the report builds the card with the account and filter captions.

#include "reports/ledger/uAnalitFilter.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class TAnalitFrame;

class TR2018RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2018RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2018RepForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelFltr{};
    std::array<QCheckBox*, 5> ctDBCheckBoxFltr{};
    QComboBox* ctDBComboBoxDetail = nullptr;
    QCheckBox* ctDBCheckBoxSS = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The card table of the last run (none before the first), owned by the form.
    TDnDataSet* CardTable() const { return FCard.get(); }

private:
    int FSynced = -1;
    // Form state of a run.
    int FChosen = 0;
    bool FByEntry = true;
    bool FRollUp = true;
    int FKosgu = 0;
    TAnalitFilter FFilter;
    QStringList FDebitColumns, FCreditColumns;
    QHash<QString, QString> FTexts;
    std::unique_ptr<TDnDataSet> FCard;

    void LoadSettings();
    void StoreSettings();
    void SyncAccount();
    // The column key of a correspondent side ("account_КОСГУ"), its column added to the list.
    QString AddColumn(int account, int kosgu, QStringList& list);
    bool AnalyseEntries();
    void CreateCardTable();
    bool FillCardTable();
    bool AddBalances();
};
