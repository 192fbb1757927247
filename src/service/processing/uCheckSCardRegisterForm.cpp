#include "service/processing/uCheckSCardRegisterForm.h"

#include "service/processing/uCheckSCardRegister.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TCheckSCardRegisterForm::TCheckSCardRegisterForm(QWidget* owner)
    : TStockProcessingForm(new TCheckSCardRegister, TCheckSCardRegister::RightKey, owner)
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
    ctCheckIsDelBoxFreeCard = new QCheckBox(QStringLiteral("Удалять пустые карточки"), ctPanelExtra);
    ctCheckIsDelBoxFreeCard->setObjectName(QStringLiteral("ctCheckIsDelBoxFreeCard"));
    ctCheckBoxDoubleCard = new QCheckBox(QStringLiteral("Проверять избыточность"), ctPanelExtra);
    ctCheckBoxDoubleCard->setObjectName(QStringLiteral("ctCheckBoxDoubleCard"));
    ctCheckBoxIsInVib = new QCheckBox(QStringLiteral("Проверять активность "), ctPanelExtra);
    ctCheckBoxIsInVib->setObjectName(QStringLiteral("ctCheckBoxIsInVib"));
    for (QWidget* w : std::initializer_list<QWidget*>{ctCheckIsDelBoxFreeCard, ctCheckBoxDoubleCard, ctCheckBoxIsInVib})
        extra->addWidget(w);

    ctApplicationEventsIdle();
}

TCheckSCardRegisterForm::~TCheckSCardRegisterForm() = default;

void TCheckSCardRegisterForm::ctApplicationEventsIdle()
{
    TStockProcessingForm::ctApplicationEventsIdle();
    TAppConsole* console = AppConsole();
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
