/*
 * Adds a register type choice and a break button to the processing window and lets the write right
 * of the chosen type decide whether the run may start. A change of the radio buttons calls the
 * idle handler, which asks the console for the right only when the type has changed and otherwise
 * uses the answer it kept.
 */
#include "service/processing/uStockProcessingForm.h"

#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TStockProcessingForm::TStockProcessingForm(TProcessing* processing, std::function<QString(int)> rightKey, QWidget* owner)
    : TProcessingForm(processing, owner), FRightKey(std::move(rightKey))
{
    ctRadioGroupTypeRegister = new QGroupBox(QStringLiteral(" Тип регистра "), ctPanelExtra);
    ctRadioGroupTypeRegister->setObjectName(QStringLiteral("ctRadioGroupTypeRegister"));
    auto* radios = new QHBoxLayout(ctRadioGroupTypeRegister);
    ctRadioMaterials = new QRadioButton(QStringLiteral("Материалы"), ctRadioGroupTypeRegister);
    ctRadioMaterials->setObjectName(QStringLiteral("ctRadioMaterials"));
    ctRadioGoods = new QRadioButton(QStringLiteral("Номенклатура"), ctRadioGroupTypeRegister);
    ctRadioGoods->setObjectName(QStringLiteral("ctRadioGoods"));
    radios->addWidget(ctRadioMaterials);
    radios->addWidget(ctRadioGoods);
    // Checked before the signals are connected: the idle handler uses the break action and button,
    // which exist only after AddBreakButton below.
    ctRadioMaterials->setChecked(true);
    for (QRadioButton* r : {ctRadioMaterials, ctRadioGoods})
        connect(r, &QRadioButton::toggled, this, [this] { ctApplicationEventsIdle(); });
    static_cast<QVBoxLayout*>(ctPanelExtra->layout())->addWidget(ctRadioGroupTypeRegister);

    ctBitBtnBreak = AddBreakButton(cmdBreak);
}

void TStockProcessingForm::AddAssetsType()
{
    // The shared parent makes this button exclusive with the other two.
    ctRadioAssets = new QRadioButton(QStringLiteral("Основные средства"), ctRadioGroupTypeRegister);
    ctRadioAssets->setObjectName(QStringLiteral("ctRadioAssets"));
    ctRadioGroupTypeRegister->layout()->addWidget(ctRadioAssets);
    connect(ctRadioAssets, &QRadioButton::toggled, this, [this] { ctApplicationEventsIdle(); });
}

int TStockProcessingForm::RegisterTypeIndex() const
{
    if (ctRadioAssets && ctRadioAssets->isChecked())
        return 2;
    return ctRadioGoods->isChecked() ? 1 : 0;
}

void TStockProcessingForm::SetRegisterTypeIndex(int index)
{
    // Index 2 without the assets button falls back to materials, as does an unknown index.
    if (index == 2 && ctRadioAssets)
        ctRadioAssets->setChecked(true);
    else
        (index == 1 ? ctRadioGoods : ctRadioMaterials)->setChecked(true);
}

void TStockProcessingForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    cmdBreak->setEnabled(running);
    ctBitBtnBreak->setEnabled(running);
    // During a run the right is not looked up and the run commands stay as the base class set
    // them.
    if (running)
        return;
    // The initial -2 matches no button, so the first pass outside a run looks the right up.
    if (RegisterTypeIndex() != FRegisterType) {
        FRegisterType = RegisterTypeIndex();
        TAppConsole* console = AppConsole();
        FAllowed = !console || console->HasWriteRight(FRightKey(FRegisterType));
    }
    cmdProcessing->setEnabled(FAllowed);
    ctBitBtnConvert->setEnabled(FAllowed);
}

void TStockProcessingForm::cmdBreakExecute()
{
    Processing->RequestBreak();
}
