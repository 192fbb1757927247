/*
 * Puts together the window's own controls and hands their values to the average cost run. The
 * constructor gives the base form a new TAverageCost and fills the extra panel from top to bottom.
 * The idle handler keeps FEndOfMonthCards in step with the check box. On execute the choices are
 * copied into Cost, the base form does the run, and the messages left in Cost are then put in the
 * list.
 */
#include "service/processing/uCountSredSKForm.h"

#include "service/processing/uAverageCost.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The order matters: the position in this array plus one is the month number given to the run.
const char* const kMonths[] = {"ЯНВАРЬ", "ФЕВРАЛЬ", "МАРТ",     "АПРЕЛЬ",  "МАЙ",    "ИЮНЬ",
                               "ИЮЛЬ",   "АВГУСТ",  "СЕНТЯБРЬ", "ОКТЯБРЬ", "НОЯБРЬ", "ДЕКАБРЬ"};
}

TCountSredSKForm::TCountSredSKForm(QWidget* owner) : TStockProcessingForm(new TAverageCost, TAverageCost::RightKey, owner)
{
    // The cast is unchecked and holds because the object passed to the base above is a
    // TAverageCost.
    Cost = static_cast<TAverageCost*>(Processing);
    setObjectName(QStringLiteral("CountSredSKForm"));
    setWindowTitle(QStringLiteral("Расчет средних цен"));
    resize(404, 334);
    FLogRuns = true;
    FillStages();
    // The run takes its month from the combo and the year box below, so the period panel has no
    // use here.
    ctPanelPeriod->hide();
    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.РАСЧЕТ_СРЕДНЕЙ_МАТЕРИАЛЫ"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctPanelURL = new QWidget(ctPanelExtra);
    ctPanelURL->setObjectName(QStringLiteral("ctPanelURL"));
    ctComboBoxURL = AddLegalEntityCombo(ctPanelURL, ctLabelURL, FEntityIds);

    ctCheckIsCorrsCard = new QCheckBox(QStringLiteral("Остатки в карточках - на конец месяца"), ctPanelExtra);
    ctCheckIsCorrsCard->setObjectName(QStringLiteral("ctCheckIsCorrsCard"));

    ctPanelYearMonth = new QWidget(ctPanelExtra);
    ctPanelYearMonth->setObjectName(QStringLiteral("ctPanelYearMonth"));
    auto* ym = new QHBoxLayout(ctPanelYearMonth);
    ym->setContentsMargins(0, 0, 0, 0);
    ctLabelMonth = new QLabel(QStringLiteral("Месяц:"), ctPanelYearMonth);
    ctLabelMonth->setObjectName(QStringLiteral("ctLabelMonth"));
    ctComboBoxMonth = new QComboBox(ctPanelYearMonth);
    ctComboBoxMonth->setObjectName(QStringLiteral("ctComboBoxMonth"));
    for (const char* month : kMonths)
        ctComboBoxMonth->addItem(QString::fromUtf8(month));
    ctLabelYear = new QLabel(QStringLiteral("Год:"), ctPanelYearMonth);
    ctLabelYear->setObjectName(QStringLiteral("ctLabelYear"));
    ctUpDownYear = new QSpinBox(ctPanelYearMonth);
    ctUpDownYear->setObjectName(QStringLiteral("ctUpDownYear"));
    // The range has to be set before the value: a QSpinBox stops at 99 by default and would cut a
    // year such as 2024 down to 99.
    ctUpDownYear->setRange(0, 3000);
    ctUpDownYear->setGroupSeparatorShown(false);
    ym->addWidget(ctLabelMonth);
    ym->addWidget(ctComboBoxMonth, 1);
    ym->addWidget(ctLabelYear);
    ym->addWidget(ctUpDownYear);

    ctListBoxMessages = new QListWidget(ctPanelExtra);
    ctListBoxMessages->setObjectName(QStringLiteral("ctListBoxMessages"));
    for (QWidget* w : std::initializer_list<QWidget*>{ctPanelURL, ctCheckIsCorrsCard, ctPanelYearMonth})
        extra->addWidget(w);
    extra->addWidget(ctListBoxMessages, 1);

    // The month of the end of the bookkeeping totals.
    QDate end;
    if (console)
        end = cds::Value(console->OptionByKey(QStringLiteral("_EDATEITOG_"))).toDate();
    // The date is invalid without a console and also when the option holds no date; today then
    // stands in.
    if (!end.isValid())
        end = QDate::currentDate();
    ctUpDownYear->setValue(end.year());
    // Months count from 1 and combo items from 0, so March (3) selects item 2.
    ctComboBoxMonth->setCurrentIndex(end.month() - 1);

    ctApplicationEventsIdle();
}

TCountSredSKForm::~TCountSredSKForm() = default;

void TCountSredSKForm::ctApplicationEventsIdle()
{
    TStockProcessingForm::ctApplicationEventsIdle();
    FEndOfMonthCards = ctCheckIsCorrsCard->isChecked();
}

void TCountSredSKForm::cmdProcessingExecute()
{
    if (Processing->FRunning || !cmdProcessing->isEnabled())
        return;
    Cost->RegisterType = RegisterTypeIndex();
    // An index outside the list gives an empty string and so 0, the same id as for all legal
    // entities.
    Cost->LegalEntityId = FEntityIds.value(ctComboBoxURL->currentIndex()).toInt();
    Cost->EndOfMonthCards = ctCheckIsCorrsCard->isChecked();
    Cost->Month = ctComboBoxMonth->currentIndex() + 1;
    Cost->Year = ctUpDownYear->value();
    ctListBoxMessages->clear();
    TProcessingForm::cmdProcessingExecute();
    // The lines are copied once, after the run has returned, so the list does not grow while it
    // works.
    ctListBoxMessages->addItems(Cost->Messages);
}
