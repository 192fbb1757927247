#pragma once
// TR2003RepForm: the parameter form of the summary of entries ("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"). Besides
// the period, legal entity, sector and source of the base form it offers the currency (where
// currency accounting is kept), sub-accounts and the order of the sheet. "Отчет" gathers the posted
// entries of the period, adds each to the row of its pair of accounts (top-level accounts, or
// every account of both chains by sub-accounts) and currency, nets each pair against its reverse,
// turns the rows with a negative amount round so that every row shows a positive one and has the
// report build the sheet from its template.

#include "reports/workbook/uCustomReportForm.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QHash>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

class TR2003RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2003RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelCur = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameCur = nullptr;
    QCheckBox* ctDBCheckBoxSubSh = nullptr;
    QGroupBox* ctDBRadioGroupSort = nullptr;
    QRadioButton* ctRadioByDebit = nullptr;
    QRadioButton* ctRadioByCredit = nullptr;

    // ---- handlers ----
    void FormCreate();
    // One run of "Отчет": checks the period, computes the report table and builds the sheet.
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The check box and the order shown from and written to the parameter record.
    void LoadSettings();
    void StoreSettings();

private:
    // An account of a pair as the run met it in the chart.
    struct TPairAccount
    {
        int Id = 0;
        QString Code;
        bool IsCurrency = false;
    };
    // A row of the sheet: the pair of accounts, its currency (0: all currencies) and the net amounts.
    struct TPairRow
    {
        TPairAccount Debit, Credit;
        int Currency = 0;
        TMoney Sum = 0, SumCur = 0;
    };
    struct TPairKey
    {
        int Debit = 0, Credit = 0, Currency = 0;
        bool operator==(const TPairKey&) const = default;
        friend size_t qHash(const TPairKey& k, size_t seed = 0) { return qHashMulti(seed, k.Debit, k.Credit, k.Currency); }
    };

    // Form state of a run.
    bool FBySubAccounts = false;
    int FCurrency = 0;
    // The pairs in the order they were first met, found by their key.
    std::vector<TPairRow> FPairs;
    QHash<TPairKey, size_t> FPairIndex;
    // The accounts an entry's side is added under (none for an account missing from the chart) and
    // whether the entry's account itself keeps currency.
    struct TPairChain
    {
        QList<TPairAccount> Accounts;
        bool IsCurrency = false;
    };
    // The chains of the accounts met by the run, looked up in the chart once each.
    QHash<int, TPairChain> FChains;

    const TPairChain& Chain(int accountId);
    // Adds one entry (debit and credit account, currency, amounts) to its pairs: for each account of
    // the debit chain against each account of the credit chain.
    void AddEntry(int debit, int credit, int currency, TMoney sum, TMoney sumCur);
    // Adds the amounts to the pair of a currency (0: all currencies), or takes them off the reverse pair.
    void AddToPair(const TPairAccount& debit, const TPairAccount& credit, int currency, TMoney sum, TMoney sumCur,
                   bool currencyInvolved);
    // The pairs written into the report table, those with a negative amount turned round; false
    // when the run was broken.
    bool WritePairRows();
};
