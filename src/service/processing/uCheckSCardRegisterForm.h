#pragma once
// TCheckSCardRegisterForm ("Пересчет регистра 'Склад'"): the window of the stock register rebuild.
// The register type (materials, goods or fixed assets, each with its own write right) and the
// options are chosen here, each shown, enabled and unticked by the register type and the end date;
// the activity stage is shown only for the run that does it. The run is its TCheckSCardRegister's.

#include "service/processing/uStockProcessingForm.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TCheckSCardRegister;

class TCheckSCardRegisterForm : public TStockProcessingForm
{
    Q_OBJECT
public:
    explicit TCheckSCardRegisterForm(QWidget* owner = nullptr);
    ~TCheckSCardRegisterForm() override;

    TCheckSCardRegister* Rebuild = nullptr;

    QCheckBox* ctCheckIsDelBoxFreeCard = nullptr;
    QCheckBox* ctCheckBoxDoubleCard = nullptr;
    QCheckBox* ctCheckBoxAmmInZero = nullptr;
    QCheckBox* ctCheckBoxAccKBK = nullptr;
    QCheckBox* ctCheckBoxIsInVib = nullptr;

    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
};
