#pragma once
// TConvertPSBudjetForm ("Переход на новый план счетов (бюджет)"): the processing window of the
// budget chart conversion. Eight stage items, each chosen by its own box below the list, run in
// their fixed order by "Выполнить"; the items are ticked by the stages' results. The documents'
// date ("Дата документов", today when the window opens) shows while a document box is ticked. A
// run first takes the verified copy of the data, and a stage already recorded as done is not run
// again (TConvertPSBudjet).

#include "service/processing/uProcessingForm.h"

class QCheckBox;
class QGroupBox;
class TConvertPSBudjet;

class TConvertPSBudjetForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TConvertPSBudjetForm(QWidget* owner = nullptr);

    TConvertPSBudjet* Conversion = nullptr;

    QCheckBox* ctCheckIsAccount = nullptr;
    QGroupBox* ctGroupBoxParam = nullptr;
    QCheckBox* ctCheckBoxConvertIfin = nullptr;
    QCheckBox* ctCheckBoxConvertKOSGU = nullptr;
    QCheckBox* ctCheckBoxConvertHOper = nullptr;
    QCheckBox* ctCheckBoxSetZeroSaldo = nullptr;
    QCheckBox* ctCheckBoxCreateDocOS = nullptr;
    QCheckBox* ctCheckBoxCreateDocMat = nullptr;
    QCheckBox* ctCheckBoxSetNewIFin = nullptr;
    QCheckBox* ctCheckBoxCorrectOS = nullptr;

    // The box of each stage item, in item order.
    QList<QCheckBox*> StageBoxes() const;

    void FormCreate();
    void ctCheckBoxCreateDocOSClick();
    void ctCheckBoxCreateDocMatClick();

    // Registers the window with the modal form factory.
    static void Register();

public slots:
    void cmdProcessingExecute() override;
};
