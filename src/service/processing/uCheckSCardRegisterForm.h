#pragma once
// TCheckSCardRegisterForm ("Пересчет регистра 'Склад'"): the window of the stock register rebuild.
// The register type (materials or goods, each with its own write right) and the options are chosen
// here; the activity stage is shown only for the run that does it. The run is its
// TCheckSCardRegister's.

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
    QCheckBox* ctCheckBoxIsInVib = nullptr;

    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
};
