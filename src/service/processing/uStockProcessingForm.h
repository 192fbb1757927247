#pragma once
// TStockProcessingForm: what the windows of the stock processings share — the register type
// (" Тип регистра ": "Материалы", "Номенклатура" and, where a window adds it, "Основные средства")
// whose own write right enables the run, and the
// "Прервать" button that stops the run after the current unit.

#include "service/processing/uProcessingForm.h"

#include <functional>

class QGroupBox;
class QRadioButton;

class TStockProcessingForm : public TProcessingForm
{
    Q_OBJECT
public:
    // rightKey gives the write right of a register type.
    TStockProcessingForm(TProcessing* processing, std::function<QString(int)> rightKey, QWidget* owner = nullptr);

    QGroupBox* ctRadioGroupTypeRegister = nullptr;
    QRadioButton* ctRadioMaterials = nullptr;
    QRadioButton* ctRadioGoods = nullptr;
    QRadioButton* ctRadioAssets = nullptr;   // only where the window offers fixed assets
    TDnButton* ctBitBtnBreak = nullptr;
    QAction* cmdBreak = nullptr;

    // The register type last seen (0 materials, 1 goods, 2 fixed assets; -2 before the first look) and whether the
    // user may write it.
    int FRegisterType = -2;
    bool FAllowed = true;

    int RegisterTypeIndex() const;
    void SetRegisterTypeIndex(int index);
    void ctApplicationEventsIdle() override;

public slots:
    void cmdBreakExecute();

protected:
    // Adds the third register type, "Основные средства".
    void AddAssetsType();

private:
    std::function<QString(int)> FRightKey;
};
