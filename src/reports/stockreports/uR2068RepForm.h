#pragma once
// TR2068RepForm: the parameter form of the four stocktaking documents of money, one per report key,
// sharing one parameter record: the act of the cash desk (book balance at the stocktaking date,
// the amounts counted, the numbers of the last cash orders), the list of cash per currency, the list
// of strict-accountability forms or of money documents per kind and blank, and the list of the
// balances on bank and treasury accounts per account number and currency. Every balance is the
// closing balance at the stocktaking date from the bookkeeping totals.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class TR2068RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    enum class TKind { Act, Cash, StrictForms, Accounts };

    explicit TR2068RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    static const QString kStrictForms;   // "Бланки строгой отчетности"
    static const QString kMoneyDocuments;   // "Денежные документы"

    TKind Kind() const { return FKind; }

    // ---- controls ----
    QFrame* ctPanelIsDD = nullptr;
    QCheckBox* ctDBCheckBoxIsDD = nullptr;
    QComboBox* ctDBComboBoxDocType = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePodr = nullptr;
    QFrame* ctPanelMOLS = nullptr;
    QFrame* ctPanelMOLBSO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOLBSO = nullptr;
    QFrame* ctPanelMol = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMol = nullptr;
    QGroupBox* ctGroupBoxRez = nullptr;
    QLineEdit* ctDBEditVid[5] = {};
    QLineEdit* ctDBEditSumVid[5] = {};
    QGroupBox* ctGroupBoxKomis = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK[5] = {};

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The code of the act's cash account and of its money-documents account by the general option.
    static QString CashAccountCode(bool ifin05) { return ifin05 ? QStringLiteral("201.04") : QStringLiteral("201.34"); }
    static QString MoneyDocumentsCode(bool ifin05) { return ifin05 ? QStringLiteral("201.05") : QStringLiteral("201.35"); }

private:
    TKind FKind = TKind::Act;
    bool FIFin05 = false;
    bool FAccountShown = false;
    int FLegalEntity = 0;
    QDate FDate;

    bool StrictFormsChosen() const;
    void StoreOwnControls();
    void FilterByLegalEntity(TRefChoiceFrame* frame);
    int AccountIdByCode(const QString& code) const;
    // The totals of the account at the stocktaking date; false when the run was broken.
    bool CalculateBalances(TBookkeepingTotals& totals, int account, bool amountsOnly, bool grand);
    void AddCashBalance(double closingCredit, double closingDebit);
    void AddCurrencyRow(int currency, double currencyAmount, double amount);
    void AddDocumentRow(bool money, int key1, int key2, double quantity, double amount);
    void AddBankAccountRow(int currency, int element, double currencyAmount, double amount);
    bool AddFinancingEntries();
    void FindLastCashOrders(bool fund);
    bool Compute();
};
