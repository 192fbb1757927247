/*
 * Lets the user choose the options and the period of the totals rebuild, start it and watch its
 * counters. The form and its base window work on one processing object: Rebuild is the same
 * pointer as Processing, typed so that the options can be reached. Starting a run copies the check
 * boxes and dates into that object, has it check and widen them, and then hands over to the base
 * window. Progress text comes back through ShowOperation, which sends the row counters to two
 * labels.
 */
#include "service/processing/uCheckBTotalsForm.h"

#include "core/util/uMessageBox.h"
#include "service/processing/uCheckBTotals.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TCheckBTotalsForm::TCheckBTotalsForm(QWidget* owner) : TProcessingForm(new TCheckBTotals, owner)
{
    // The cast needs no check, because the constructor has just passed a new TCheckBTotals to the
    // base.
    Rebuild = static_cast<TCheckBTotals*>(Processing);
    setObjectName(QStringLiteral("CheckBTotalsForm"));
    setWindowTitle(QStringLiteral("Пересчет бухгалтерских итогов"));
    resize(470, 440);
    FLogRuns = true;
    FillStages();
    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.УПРАВЛЕНИЕ_ИТОГАМИ"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    auto box = [this, extra](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, ctPanelExtra);
        b->setObjectName(QString::fromLatin1(name));
        extra->addWidget(b);
        return b;
    };
    ctCheckIsSetSaldo = box("ctCheckIsSetSaldo", QStringLiteral("Переносить сальдо с прошлого года"));
    ctCheckIsDefAnalit = box("ctCheckIsDefAnalit", QStringLiteral("Заполнять не определенные аналитики"));
    ctCheckIsDouble = box("ctCheckIsDouble", QStringLiteral("Проверять избыточность"));
    ctCheckIsObKOSGU = box("ctCheckIsObKOSGU", QStringLiteral("Сворачивать оборотные аналитики"));
    ctCheckIsKOSGU = box("ctCheckIsKOSGU", QStringLiteral("Проверять допустимость КОСГУ"));
    // Outside budget mode, or without a console, the box is hidden, and ReadOptions then takes the
    // option as off whatever its tick.
    ctCheckIsKOSGU->setVisible(console && console->BudgetMode());
    ctLabelModify = new QLabel(QStringLiteral("[Изменено]"), ctPanelExtra);
    ctLabelModify->setObjectName(QStringLiteral("ctLabelModify"));
    ctLabelDelete = new QLabel(QStringLiteral("[Удалено]"), ctPanelExtra);
    ctLabelDelete->setObjectName(QStringLiteral("ctLabelDelete"));
    extra->addWidget(ctLabelModify);
    extra->addWidget(ctLabelDelete);
    extra->addStretch(1);

    ctBitBtnBreak = AddBreakButton(cmdBreak);
    ctBitBtnConvert->setText(QStringLiteral("Пересчет"));
    // Called last, because it sets the state of the break action and button that AddBreakButton
    // supplies.
    ctApplicationEventsIdle();
}

void TCheckBTotalsForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    if (cmdBreak) {
        cmdBreak->setEnabled(running);
        ctBitBtnBreak->setEnabled(running);
    }
}

void TCheckBTotalsForm::ShowOperation(const QString& text)
{
    // The rebuild's counters go to their own labels.
    if (text.startsWith(QStringLiteral("Изменено:")))
        ctLabelModify->setText(text);
    else if (text.startsWith(QStringLiteral("Избыточных:")) || text.startsWith(QStringLiteral("Удалено:")))
        ctLabelDelete->setText(text);
    else
        TProcessingForm::ShowOperation(text);
}

void TCheckBTotalsForm::ReadOptions()
{
    Rebuild->CarrySaldo = ctCheckIsSetSaldo->isChecked();
    Rebuild->FillDefaultAnalytics = ctCheckIsDefAnalit->isChecked();
    Rebuild->CheckRedundancy = ctCheckIsDouble->isChecked();
    Rebuild->CollapseTurnoverAnalytics = ctCheckIsObKOSGU->isChecked();
    // isHidden tells whether the box itself was hidden; isVisible would also be false while the
    // window is off screen and would drop a ticked option.
    Rebuild->CheckKOSGU = !ctCheckIsKOSGU->isHidden() && ctCheckIsKOSGU->isChecked();
}

void TCheckBTotalsForm::cmdProcessingExecute()
{
    if (!Processing || Processing->FRunning)
        return;
    ReadOptions();
    Rebuild->Begin = ctInitDateStringFrameBDate->Date();
    Rebuild->End = ctInitDateStringFrameEDate->Date();
    QString caption;
    int untick = 0;
    // The checks read the options and dates from Rebuild, so both are copied there first. On a
    // refusal the box that caused it is cleared, and the user has to start the run again.
    const QString refusal = Rebuild->CheckBeforeRun(caption, untick);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, caption, MB_ICONERROR);
        if (untick == 1)
            ctCheckIsSetSaldo->setChecked(false);
        else if (untick == 2)
            ctCheckIsDouble->setChecked(false);
        return;
    }
    // The register keeps months: a range inside a month is widened to whole months.
    if (Rebuild->WidenToWholeMonths()) {
        ShowMessageBox(TCheckBTotals::WidenedText(Rebuild->Begin, Rebuild->End), QStringLiteral("Управление итогами"),
                       MB_ICONINFORMATION);
        // The widened dates go back into the fields because the run takes its period from the
        // frame. A range of 10 March to 20 April thus shows and runs as 1 March to 30 April.
        ctInitDateStringFrameBDate->SetDate(Rebuild->Begin);
        ctInitDateStringFrameEDate->SetDate(Rebuild->End);
    }
    ctLabelModify->setText(QString());
    ctLabelDelete->setText(QString());
    TProcessingForm::cmdProcessingExecute();
}
