#pragma once
// TR7001RepForm: the parameter form of the six tax-accounting registers of business operations:
// receipts and disposals of property, works, services and rights (from the tax entries on "НПВ"
// and the accounts of the conditions of disposal), receipts and disposals of cash (the bookkeeping
// entries of the cash accounts, classified by the cash-flow tables), wages (the tax entries
// crediting "Н70" and "Н97.01", classified by the wage-expense table) and direct production costs
// (by report type and the ticked expense-kind groups). One report row per selected entry, with a
// drill-down link to the entry's document.
//
// The ticked conditions of receipt and disposal and the ticked expense-kind groups are stored in
// the parameter row as ids joined by commas (empty when every line is ticked); what is stored is
// read as whole numbers only.

#include "reports/budgetreports/uTaxClassification.h"
#include "reports/budgetreports/uTaxRegisterForm.h"

#include <QList>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TR7001RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR7001RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR7001RepForm() override;

    // ---- controls ----
    QFrame* ctPanelUPV = nullptr;
    QFrame* ctPanelUPVHeader = nullptr;
    QLabel* ctLabelUPV = nullptr;
    QPushButton* ctDnButtonUPV = nullptr;
    QListWidget* ctCheckListBoxUPV = nullptr;
    QFrame* ctPanelRepType = nullptr;
    QLabel* ctLabelRepType = nullptr;
    QComboBox* ctComboBoxRepType = nullptr;
    QFrame* ctPanelGVR = nullptr;
    QFrame* ctPanelGVRHeader = nullptr;
    QLabel* ctLabelGVR = nullptr;
    QPushButton* ctDnButtonGVR = nullptr;
    QListWidget* ctCheckListBoxGVR = nullptr;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;
    void ctComboBoxRepTypeChange(int index);
    void ctDnButtonUPVClick();
    void ctDnButtonGVRClick();

    // A row of a book of tax accounting as the check lists show it.
    struct TBookRow
    {
        int Id = 0;
        QString Kind, Descr;
    };

    // ---- operations ----
    void FillPropertyReceipts();
    void FillPropertyDisposals();
    void FillCashMovements(bool disposals);
    void FillWageExpenses();
    void FillDirectCosts();
    QList<int> ChosenDisposalAccounts();
    int ConditionIdByAccount(int accountId);
    void FillCheckList(QListWidget* list, const QString& fieldKey, const QList<TBookRow>& book);
    void SaveCheckList(QListWidget* list, const QString& fieldKey);
    void ToggleCheckList(QListWidget* list);
    // The ids stored in a filter field; what is not a whole number is left out with a message line.
    QList<int> StoredIds(const QString& fieldKey);

    QList<TBookRow> Conditions, ExpenseGroups;
    TVRDDSTable Classification;
    int NpvId = 0;
    QList<int> PropertyAccounts, CashAccounts;

private:
    void AddRow(const QDate& date);
    void LinkRow();
    QString DocumentKindName();
};
