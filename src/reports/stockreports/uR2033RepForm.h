#pragma once
// TR2033RepForm: the parameter form of the statement of inventories issued to employees ("Ведомость
// выдачи МПЗ") for one month, legal entity and responsible person: from the posted "ВЫБЫТИЕ_МПЗ"
// documents whose operation is marked "Выдано на нужды", the quantities and amounts of each material
// per receiving employee as a cross table (employees down, materials across in alphabetical order,
// with the total quantity, price and amount rows) and the list of account correspondences.

#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

#include <memory>

class QSpinBox;
class TRefChoiceFrame;

class TR2033RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2033RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2033RepForm() override;

    // ---- controls ----
    QFrame* ctPanelPeriod = nullptr;
    QComboBox* ctComboBoxMonth = nullptr;
    QSpinBox* ctEditYear = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormDestroy();
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctComboBoxMonthChange();
    void ctUpDownYearChangingEx(int year);
    void ctRefChoiceFrameMOLEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- the lists handed to the report ----
    // "<material description>=<id>", sorted; "<debit account>=<credit account>", each once.
    const QStringList& MaterialList() const { return FMaterials; }
    const QStringList& CorrespondenceList() const { return FCorrespondences; }
    TDnDataSet* CrossTable() const { return FCross.get(); }

private:
    int FMonth = 1, FYear = 2000;
    QStringList FMaterials, FCorrespondences;
    std::unique_ptr<TDnDataSet> FCross;
    int FCheckedPerson = -1, FCheckedWarehouse = -1;

    // Writes the first and the last day of the chosen month.
    void SetPeriod();
    // The journal ids of the month's issue documents of the person with the corresponding account
    // text of each header; false when broken off.
    bool SelectIssueDocuments(QList<std::pair<int, QString>>& documents);
    QString AccountText(int account, int kbk, int kosgu) const;
    void ReleaseReportLists();
};
