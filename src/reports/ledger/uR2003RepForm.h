#pragma once
// TR2003RepForm: the parameter form of the summary of entries ("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"). Besides
// the period, legal entity, sector and source of the base form it offers the currency (where
// currency accounting is kept), sub-accounts and the order of the sheet. "Отчет" gathers the posted
// entries of the period, adds each to the row of its pair of accounts (top-level accounts, or
// every account of both chains by sub-accounts) and currency, nets each pair against its reverse,
// turns the rows with a negative amount round so that every row shows a positive one and has the
// report build the sheet from its template.

#include "reports/workbook/uCustomReportForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
namespace cds {
class ClientDataSet;
}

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
    // Form state of a run.
    bool FBySubAccounts = false;
    int FCurrency = 0;
    // The entry being added and the debit-side account it is being added under.
    cds::ClientDataSet* FEntries = nullptr;
    int FDebitId = 0;
    QString FDebitCode;
    bool FCurrencyInvolved = false;

    // Adds the current entry for the debit-side account against its credit account and, by
    // sub-accounts, each of the credit account's parents.
    void AddCreditSide(int debitId);
    // Adds the current entry to the row(s) of the debit-side account and a credit-side account.
    void AddPair(int creditId, const QString& creditCode);
    // Adds the entry to the pair of a currency (0: all currencies), or takes it off the reverse pair.
    void AddToPair(int creditId, const QString& creditCode, int currency);
    // The rows with a negative amount turned round; false when the run was broken.
    bool TurnNegativeRows();
};
