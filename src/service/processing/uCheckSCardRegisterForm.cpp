/*
 * Puts the option boxes of the register check on the stock processing form and starts the run. The
 * constructor hands the base a TCheckSCardRegister and keeps a typed pointer to it, so options
 * written through that pointer reach the run that the base starts. The idle handler keeps the
 * boxes in step with the register type and the end date, unticking those that no longer apply. On
 * execution the boxes are refreshed, copied into the processing object, and only then is the run
 * started.
 */
#include "service/processing/uCheckSCardRegisterForm.h"

#include "service/processing/uCheckSCardRegister.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TCheckSCardRegisterForm::TCheckSCardRegisterForm(QWidget* owner)
    : TStockProcessingForm(new TCheckSCardRegister, TCheckSCardRegister::RightKey, owner)
{
    // The cast is unchecked and holds only because the initializer above passes a
    // TCheckSCardRegister to the base.
    Rebuild = static_cast<TCheckSCardRegister*>(Processing);
    setObjectName(QStringLiteral("CheckSCardRegisterForm"));
    setWindowTitle(QStringLiteral("Пересчет регистра 'Склад'"));
    resize(404, 361);
    FLogRuns = true;
    AddAssetsType();
    FillStages();
    ctPanelPeriod->hide();
    // The period of fixed assets ends today; its begin stays as the frame put it.
    ctInitDateStringFrameEDate->SetDate(QDate::currentDate());
    ctInitDateStringFrameBDate->ctMaskEdit->setEnabled(false);
    ctInitDateStringFrameBDate->ctSpeedButton->setEnabled(false);
    ctPanelPeriodExit();
    if (TAppConsole* console = AppConsole())
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_МАТЕРИАЛЫ"))));

    // Also an unchecked cast: the extra panel must keep a vertical box layout.
    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctCheckIsDelBoxFreeCard = new QCheckBox(QStringLiteral("Удалять пустые карточки"), ctPanelExtra);
    ctCheckIsDelBoxFreeCard->setObjectName(QStringLiteral("ctCheckIsDelBoxFreeCard"));
    ctCheckBoxDoubleCard = new QCheckBox(QStringLiteral("Проверять избыточность"), ctPanelExtra);
    ctCheckBoxDoubleCard->setObjectName(QStringLiteral("ctCheckBoxDoubleCard"));
    ctCheckBoxAmmInZero = new QCheckBox(QStringLiteral("Обнулять аморт.тек.мес."), ctPanelExtra);
    ctCheckBoxAmmInZero->setObjectName(QStringLiteral("ctCheckBoxAmmInZero"));
    ctCheckBoxAccKBK = new QCheckBox(QStringLiteral("Проверить счет и КБК"), ctPanelExtra);
    ctCheckBoxAccKBK->setObjectName(QStringLiteral("ctCheckBoxAccKBK"));
    ctCheckBoxIsInVib = new QCheckBox(QStringLiteral("Проверять активность "), ctPanelExtra);
    ctCheckBoxIsInVib->setObjectName(QStringLiteral("ctCheckBoxIsInVib"));
    // The boxes that share a place are never shown together: the redundancy check or the month's
    // depreciation, the account check or the activity.
    for (QWidget* w : std::initializer_list<QWidget*>{ctCheckIsDelBoxFreeCard, ctCheckBoxDoubleCard, ctCheckBoxAmmInZero,
                                                      ctCheckBoxAccKBK, ctCheckBoxIsInVib})
        extra->addWidget(w);
    // The handler unticks boxes itself and so re-enters through this signal. The nesting ends at
    // once, because setChecked emits nothing when the state stays the same.
    for (QCheckBox* box : {ctCheckIsDelBoxFreeCard, ctCheckBoxAmmInZero})
        connect(box, &QCheckBox::toggled, this, [this] { ctApplicationEventsIdle(); });
    // Moving the end date away from today clears the deletion tick for fixed assets, and moving it
    // back does not restore it.
    connect(ctInitDateStringFrameEDate->ctMaskEdit, &QLineEdit::textChanged, this, [this] { ctApplicationEventsIdle(); });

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
    // A hidden box keeps its tick, so it is cleared to stop an unseen option from reaching the
    // run.
    if (!activity)
        ctCheckBoxIsInVib->setChecked(false);
    // During a run the remaining boxes stay as they are. The activity box above may still change,
    // but its value was copied before the start.
    if (Processing->FRunning)
        return;
    const bool assets = FRegisterType == 2;
    const QDate end = ctInitDateStringFrameEDate->Date();
    ctCheckBoxDoubleCard->setVisible(!assets);
    ctPanelPeriod->setVisible(assets);
    ctCheckBoxAmmInZero->setVisible(assets);
    ctCheckBoxAccKBK->setVisible(assets);
    // The month's depreciation is set on a month's first day; empty fixed-asset cards are deleted
    // only as of today.
    ctCheckBoxAmmInZero->setEnabled(assets && end.isValid() && end.day() == 1);
    // For fixed assets with the end date on 1 March, both boxes are enabled if today is 1 March,
    // but only the depreciation box if today is 15 March. An invalid date disables both.
    ctCheckIsDelBoxFreeCard->setEnabled(!assets || end == QDate::currentDate());
    if (!assets) {
        ctCheckBoxAmmInZero->setChecked(false);
        ctCheckBoxAccKBK->setChecked(false);
    } else {
        ctCheckBoxDoubleCard->setChecked(false);
    }
    if (!ctCheckBoxAmmInZero->isEnabled())
        ctCheckBoxAmmInZero->setChecked(false);
    if (!ctCheckIsDelBoxFreeCard->isEnabled())
        ctCheckIsDelBoxFreeCard->setChecked(false);
}

void TCheckSCardRegisterForm::cmdProcessingExecute()
{
    if (Processing->FRunning || !cmdProcessing->isEnabled())
        return;
    // Today's date is read again here, so a form left open past midnight loses a deletion tick
    // that is no longer allowed.
    ctApplicationEventsIdle();
    const int type = RegisterTypeIndex();
    ctPanelPeriodExit();
    if (type == 2 && ctCheckIsDelBoxFreeCard->isChecked()) {
        // Empty fixed-asset cards go only when no movement is dated after the end date.
        QDate latest;
        // A null date means there are no movements and lets the deletion stand, while a failed
        // query refuses it. With an end date of 10 May, a latest movement on 10 May passes and one
        // on 11 May does not. A refusal only clears the tick; the rest of the run goes ahead.
        const bool answered = TCheckSCardRegister::LatestAssetMovementDate(latest);
        if (!answered || (latest.isValid() && latest > Processing->FEndDate)) {
            ShowMessageBox(answered ? QStringLiteral("Имеются документы с датами больше даты пересчета!\nУдаление карточек невозможно!")
                                    : QStringLiteral("Не удалось определить дату последнего движения по регистру "
                                                     "основных средств!\nУдаление карточек невозможно!"),
                           QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
            ctCheckIsDelBoxFreeCard->setChecked(false);
        }
    }
    Rebuild->RegisterType = type;
    Rebuild->DeleteEmptyCards = ctCheckIsDelBoxFreeCard->isChecked() && ctCheckIsDelBoxFreeCard->isEnabled();
    // The type is tested again beside the box, so an option of another register stays off whatever
    // the box holds.
    Rebuild->CheckRedundancy = ctCheckBoxDoubleCard->isChecked() && type != 2;
    Rebuild->ZeroMonthDepreciation = ctCheckBoxAmmInZero->isChecked() && ctCheckBoxAmmInZero->isEnabled() && type == 2;
    Rebuild->CheckAccountKbk = ctCheckBoxAccKBK->isChecked() && type == 2;
    // isHidden is used because isVisible would also be false whenever a parent widget is not
    // shown.
    Rebuild->CheckActivity = ctCheckBoxIsInVib->isChecked() && !ctCheckBoxIsInVib->isHidden();
    // The activity stage is listed for this run only.
    Processing->Stages = TCheckSCardRegister::StageNames(Rebuild->CheckActivity);
    FillStages();
    TProcessingForm::cmdProcessingExecute();
    // The list is put back as soon as the call above returns, which relies on the run being over
    // by then.
    Processing->Stages = TCheckSCardRegister::StageNames(false);
    FillStages();
}
