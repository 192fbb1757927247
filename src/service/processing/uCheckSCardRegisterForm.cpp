#include "service/processing/uCheckSCardRegisterForm.h"

#include "service/processing/uCheckSCardRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TCheckSCardRegisterForm::TCheckSCardRegisterForm(QWidget* owner) : TProcessingForm(new TCheckSCardRegister, owner)
{
    Rebuild = static_cast<TCheckSCardRegister*>(Processing);
    setObjectName(QStringLiteral("CheckSCardRegisterForm"));
    setWindowTitle(QStringLiteral("Пересчет регистра 'Склад'"));
    resize(404, 361);
    FLogRuns = true;
    FillStages();
    ctPanelPeriod->hide();
    if (TAppConsole* console = AppConsole())
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_МАТЕРИАЛЫ"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctRadioGroupTypeRegister = new QGroupBox(QStringLiteral(" Тип регистра "), ctPanelExtra);
    ctRadioGroupTypeRegister->setObjectName(QStringLiteral("ctRadioGroupTypeRegister"));
    auto* radios = new QHBoxLayout(ctRadioGroupTypeRegister);
    ctRadioMaterials = new QRadioButton(QStringLiteral("Материалы"), ctRadioGroupTypeRegister);
    ctRadioMaterials->setObjectName(QStringLiteral("ctRadioMaterials"));
    ctRadioGoods = new QRadioButton(QStringLiteral("Номенклатура"), ctRadioGroupTypeRegister);
    ctRadioGoods->setObjectName(QStringLiteral("ctRadioGoods"));
    radios->addWidget(ctRadioMaterials);
    radios->addWidget(ctRadioGoods);
    ctRadioMaterials->setChecked(true);
    for (QRadioButton* r : {ctRadioMaterials, ctRadioGoods})
        connect(r, &QRadioButton::toggled, this, [this] { ctApplicationEventsIdle(); });
    ctCheckIsDelBoxFreeCard = new QCheckBox(QStringLiteral("Удалять пустые карточки"), ctPanelExtra);
    ctCheckIsDelBoxFreeCard->setObjectName(QStringLiteral("ctCheckIsDelBoxFreeCard"));
    ctCheckBoxDoubleCard = new QCheckBox(QStringLiteral("Проверять избыточность"), ctPanelExtra);
    ctCheckBoxDoubleCard->setObjectName(QStringLiteral("ctCheckBoxDoubleCard"));
    ctCheckBoxIsInVib = new QCheckBox(QStringLiteral("Проверять активность "), ctPanelExtra);
    ctCheckBoxIsInVib->setObjectName(QStringLiteral("ctCheckBoxIsInVib"));
    for (QWidget* w : std::initializer_list<QWidget*>{ctRadioGroupTypeRegister, ctCheckIsDelBoxFreeCard, ctCheckBoxDoubleCard, ctCheckBoxIsInVib})
        extra->addWidget(w);

    auto* bottom = static_cast<QHBoxLayout*>(ctPanelBottom->layout());
    cmdBreak = new QAction(QStringLiteral("Прервать"), this);
    cmdBreak->setObjectName(QStringLiteral("cmdBreak"));
    connect(cmdBreak, &QAction::triggered, this, &TCheckSCardRegisterForm::cmdBreakExecute);
    ctBitBtnBreak = new TDnButton(ctPanelBottom);
    ctBitBtnBreak->setObjectName(QStringLiteral("ctBitBtnBreak"));
    ctBitBtnBreak->setText(cmdBreak->text());
    ctBitBtnBreak->setAutoDefault(false);
    connect(ctBitBtnBreak, &QPushButton::clicked, cmdBreak, &QAction::trigger);
    bottom->insertWidget(1, ctBitBtnBreak);
    ctApplicationEventsIdle();
}

TCheckSCardRegisterForm::~TCheckSCardRegisterForm() = default;

int TCheckSCardRegisterForm::RegisterTypeIndex() const
{
    return ctRadioGoods->isChecked() ? 1 : 0;
}

void TCheckSCardRegisterForm::SetRegisterTypeIndex(int index)
{
    (index == 1 ? ctRadioGoods : ctRadioMaterials)->setChecked(true);
}

void TCheckSCardRegisterForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    cmdBreak->setEnabled(running);
    ctBitBtnBreak->setEnabled(running);
    TAppConsole* console = AppConsole();
    if (!running && RegisterTypeIndex() != FRegisterType) {
        FRegisterType = RegisterTypeIndex();
        FAllowed = !console || console->HasWriteRight(TCheckSCardRegister::RightKey(FRegisterType));
    }
    if (!running) {
        cmdProcessing->setEnabled(FAllowed);
        ctBitBtnConvert->setEnabled(FAllowed);
    }
    // The activity of goods only where the open goods selection is in use.
    const bool activity = FRegisterType == 1 && console
                          && console->GeneralOption(QStringLiteral("_ISNMINVIB_")).trimmed() == QLatin1String("1");
    ctCheckBoxIsInVib->setVisible(activity);
    if (!activity)
        ctCheckBoxIsInVib->setChecked(false);
}

void TCheckSCardRegisterForm::cmdProcessingExecute()
{
    if (Processing->FRunning || !cmdProcessing->isEnabled())
        return;
    Rebuild->RegisterType = RegisterTypeIndex();
    Rebuild->DeleteEmptyCards = ctCheckIsDelBoxFreeCard->isChecked();
    Rebuild->CheckRedundancy = ctCheckBoxDoubleCard->isChecked();
    Rebuild->CheckActivity = ctCheckBoxIsInVib->isChecked() && !ctCheckBoxIsInVib->isHidden();
    // The activity stage is listed for this run only.
    Processing->Stages = TCheckSCardRegister::StageNames(Rebuild->CheckActivity);
    FillStages();
    TProcessingForm::cmdProcessingExecute();
    Processing->Stages = TCheckSCardRegister::StageNames(false);
    FillStages();
}

void TCheckSCardRegisterForm::cmdBreakExecute()
{
    Processing->RequestBreak();
}
