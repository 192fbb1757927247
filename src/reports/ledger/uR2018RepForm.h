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

#include "reports/ledger/uMultiColumnCard.h"

#include <QHash>
#include <QStringList>

class QCheckBox;

class TR2018RepForm : public TMultiColumnCardForm
{
    Q_OBJECT
public:
    explicit TR2018RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QCheckBox* ctDBCheckBoxSS = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

protected:
    bool Refuses() const override;

private:
    // Form state of a run.
    bool FRollUp = true;
    int FKosgu = 0;
    QStringList FDebitColumns, FCreditColumns;
    QHash<QString, QString> FTexts;

    // The column key of a correspondent side ("account_КОСГУ"), its column added to the list.
    QString AddColumn(int account, int kosgu, QStringList& list);
    bool AnalyseEntries();
    void CreateCardTable();
    bool AddBalances();
};
