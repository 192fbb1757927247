#pragma once
// TCheckSCardRegisterForm ("Пересчет регистра 'Склад'"): the window of the stock register rebuild.
// The register type (materials or goods, each with its own write right) and the options are chosen
// here; the activity stage is shown only for the run that does it. The run is its
// TCheckSCardRegister's.

#include "service/processing/uProcessingForm.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TCheckSCardRegister;

class TCheckSCardRegisterForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TCheckSCardRegisterForm(QWidget* owner = nullptr);
    ~TCheckSCardRegisterForm() override;

    TCheckSCardRegister* Rebuild = nullptr;

    QGroupBox* ctRadioGroupTypeRegister = nullptr;
    QRadioButton* ctRadioMaterials = nullptr;
    QRadioButton* ctRadioGoods = nullptr;
    QCheckBox* ctCheckIsDelBoxFreeCard = nullptr;
    QCheckBox* ctCheckBoxDoubleCard = nullptr;
    QCheckBox* ctCheckBoxIsInVib = nullptr;
    TDnButton* ctBitBtnBreak = nullptr;
    QAction* cmdBreak = nullptr;

    int FRegisterType = -2;
    bool FAllowed = true;

    int RegisterTypeIndex() const;
    void SetRegisterTypeIndex(int index);
    void ctApplicationEventsIdle() override;

public slots:
    void cmdProcessingExecute() override;
    void cmdBreakExecute();
};
