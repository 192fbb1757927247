/*
 * Builds and drives the window that deletes the data before a start date. The constructor hands a
 * new TDeletePeriod to the base window and adds two check boxes. While no run is on, the idle
 * handler copies their state into that object. The execute slot syncs the options once more,
 * installs the hook that takes the verified copy and leaves the run itself to the base class.
 */
#include "service/datatools/uDeletePeriodForm.h"

#include "service/datatools/uDeletePeriod.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDeletePeriodForm::TDeletePeriodForm(QWidget* owner) : TProcessingForm(new TDeletePeriod, owner)
{
    // The cast holds because the object in Processing is the TDeletePeriod passed to the base
    // constructor above.
    Deletion = static_cast<TDeletePeriod*>(Processing);
    setObjectName(QStringLiteral("DeletePeriodForm"));
    setWindowTitle(QStringLiteral("Удаление данных периода"));
    FLogRuns = true;
    FillStages();
    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.УДАЛЕНИЕ_ДАННЫХ_ПЕРИОДА"))));
    ctInitDateStringFrameBDate->hide();
    ctInitDateStringFrameEDate->ctLabel->setText(QStringLiteral("Дата начала работы с системой:"));
    // 1 January of the year of the start of work, or of 2006 when that is no year.
    int year = console ? int(console->OptionByKey(QStringLiteral("_BYEAR_")).toInt()) : 0;
    if (year < 1900 || year > 9999)
        year = 2006;
    ctInitDateStringFrameEDate->ctMaskEdit->setText(QDate(year, 1, 1).toString(QStringLiteral("dd.MM.yyyy")));
    ctPanelPeriodExit();

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctCheckIsSetDateMPZ = new QCheckBox(QStringLiteral("Установить дату начала расчета остатков МПЗ"), ctPanelExtra);
    ctCheckIsSetDateMPZ->setObjectName(QStringLiteral("ctCheckIsSetDateMPZ"));
    ctCheckIsDeletePeriod = new QCheckBox(QStringLiteral("Удаление данных периода"), ctPanelExtra);
    ctCheckIsDeletePeriod->setObjectName(QStringLiteral("ctCheckIsDeletePeriod"));
    extra->addWidget(ctCheckIsSetDateMPZ);
    extra->addWidget(ctCheckIsDeletePeriod);
    connect(ctCheckIsSetDateMPZ, &QCheckBox::toggled, this, [this] { ctApplicationEventsIdle(); });
    connect(ctCheckIsDeletePeriod, &QCheckBox::toggled, this, [this] { ctApplicationEventsIdle(); });
    // Comes after both check boxes are created, because the handler dereferences them.
    ctApplicationEventsIdle();
}

void TDeletePeriodForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    // During a run the options keep the values they had at its start, whatever is ticked
    // meanwhile.
    if (Deletion && !Deletion->FRunning) {
        Deletion->SetDateMPZ = ctCheckIsSetDateMPZ->isChecked();
        Deletion->DeletePeriod = ctCheckIsDeletePeriod->isChecked();
    }
}

void TDeletePeriodForm::cmdProcessingExecute()
{
    if (!Deletion || Deletion->FRunning)
        return;
    // Picks up a tick made since the last idle pass, so that DeletePeriod is current when it is
    // tested below.
    ctApplicationEventsIdle();
    TAppConsole* console = AppConsole();
    // Without a console the hook returns false and no copy is tried; otherwise its result is that
    // of the copy.
    Deletion->BeforeChanges = [this, console] {
        return console && TakeVerifiedCopy(*console, windowTitle(), [this](const QString& text) { ShowOperation(text); });
    };
    if (console && Deletion->DeletePeriod)
        console->ShowMonitor();
    TProcessingForm::cmdProcessingExecute();
}
