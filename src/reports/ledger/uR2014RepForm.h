#pragma once
// TR2014RepForm: the parameter form of the account analysis by dates ("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ").
// The user chooses the account (groups allowed), whether correspondents are shown by sub-accounts,
// and for a currency account the currency amounts of one currency. "Отчет" calculates the totals of
// the account with the entries of the period and writes, for every day with entries, the opening
// balance, one line per correspondent account with the amounts debited and credited against it,
// the day's turnover and the closing balance; a period without entries gets its opening, turnover
// and closing rows. Then the report builds the analysis.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>

#include <array>

class QCheckBox;
namespace cds {
class ClientDataSet;
}

class TR2014RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2014RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2014RepForm() override;

    // ---- controls ----
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QCheckBox* ctDBCheckBoxIsSubSh = nullptr;
    QFrame* ctPanelCur = nullptr;
    QCheckBox* ctDBCheckBoxIsCur = nullptr;
    TRefChoiceFrame* ctEnumChoiceFrameCur = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void ctDBCheckBoxIsCurClick();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // Takes the account chosen into the form's account; "По валюте" only for a currency account.
    void SyncAccount();

private:
    int FSynced = 0;
    // Form state of a run.
    int FAnalysed = 0;
    bool FBySubAccounts = false;
    bool FByCurrency = false;
    // The currency the run is restricted to (0: all); the accounting currency.
    int FCurrency = 0;
    int FBaseCurrency = 0;
    cds::ClientDataSet* FEntries = nullptr;
    QDate FDay;
    // Balance and day sums in ten-thousandths: debit, credit, currency debit, currency credit.
    std::array<qint64, 4> FBalance{}, FDaySums{};

    void LoadSettings();
    void StoreSettings();
    // The entry's currency is the one the run is restricted to.
    bool EntryInCurrency() const;
    // The lines of the current entry for the correspondent (debit: the analysed account's debit side).
    void AddCorrespondentLines(int correspondent, bool debit);
    void AddToCorrespondentLine(int account, bool debit);
    // The day's turnover and closing rows; then, unless `last`, the opening row of `next`.
    void CloseDay(bool last, const QDate& next);
    void InsertBalanceRow(int type, const QDate& date, qint64 debit, qint64 credit, qint64 curDebit, qint64 curCredit);
};
