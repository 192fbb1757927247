#pragma once
// TR2061RepForm: the parameter form of the fixed-asset movement statement ("Ведомость движения"):
// the receipts ("Приход") or the disposals ("Расход") of fixed assets of a period, document by
// document, with book value, quantity and accumulated depreciation, grouped by account, budget code
// (budget mode), department and person. The operation choice offers the operations of the document
// kinds of the movement chosen; the persons are a range of the department's persons by code.
// "Отчет" reads each card's history of the period (AssetCardMovements), writes the rows into the
// report table and has the report build the statement.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
struct TParamCheckBox;
class TAssetPlaces;

class TR2061RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2061RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2061RepForm() override;

    // ---- controls ----
    QGroupBox* ctDBRadioGroupVid = nullptr;
    QButtonGroup* VidButtons = nullptr;
    QComboBox* ctDBComboBoxOptions = nullptr;
    QComboBox* ctComboBoxSort = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameHOper = nullptr;
    QCheckBox* ctDBCheckBoxHOperF = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameACC = nullptr;
    QCheckBox* ctDBCheckBoxACCU = nullptr;
    QCheckBox* ctDBCheckBoxACCF = nullptr;
    QFrame* ctPanelKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QCheckBox* ctDBCheckBoxKBKU = nullptr;
    QCheckBox* ctDBCheckBoxKBKF = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    QCheckBox* ctDBCheckBoxScladU = nullptr;
    QCheckBox* ctDBCheckBoxScladF = nullptr;
    QGroupBox* ctGroupBoxMol = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMol1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL2 = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    // The form's own part of the idle step.
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctComboBoxSortExit();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    const QStringList& AccountCodes() const { return FAccountCodes; }
    // The operation choice's condition for receipts or disposals.
    QString OperationCondition(bool receipts) const { return receipts ? FReceiptOperations : FDisposalOperations; }

private:
    QStringList FAccountCodes;
    QString FReceiptOperations, FDisposalOperations;
    int FKind = -1, FLegalEntity = -1, FDepartment = -1;
    std::unique_ptr<TAssetPlaces> FPlaces;   // the departments and persons, read when the form opens

    QList<TParamCheckBox> FlagBoxes();
    void StoreOwnControls();
    void SyncDependentChoices();
    void UpdateFilterControls();
    // The persons of the range chosen; none: every person.
    std::optional<QSet<int>> PersonRange() const;
    bool Compute();
};
