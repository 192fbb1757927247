/*
 * Sets up the choices of a VAT book run and hands them to the processing object when the user
 * starts it. The constructor adds the legal entity and book kind controls to the frame's extra
 * panel, and the idle handler copies the book kind into FBookKind while no run is active. Starting
 * a run refreshes these values, asks before adding a second set of books and then leaves the run
 * itself to the base form.
 */
#include "service/processing/uBuildNDSBook.h"

#include "core/util/uMessageBox.h"
#include "service/processing/uNDSBookBuild.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TBuildNDSBook::TBuildNDSBook(QWidget* owner) : TProcessingForm(new TNDSBookBuild, owner)
{
    // Processing and Build are one object; the cast holds as long as the constructor above passes
    // a TNDSBookBuild to the base form.
    Build = static_cast<TNDSBookBuild*>(Processing);
    setObjectName(QStringLiteral("BuildNDSBook"));
    setWindowTitle(QStringLiteral("Формирование книг покупок (продаж)"));
    resize(470, 357);
    FLogRuns = true;
    FillStages();
    TAppConsole* console = AppConsole();
    if (console)
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.ФОРМИРОВАНИЕ_КПП"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctPanelURL = new QFrame(ctPanelExtra);
    ctPanelURL->setObjectName(QStringLiteral("ctPanelURL"));
    ctPanelURL->setFrameShape(QFrame::Panel);
    ctPanelURL->setFrameShadow(QFrame::Sunken);
    ctComboBoxURL = AddLegalEntityCombo(ctPanelURL, ctLabelURL, FLegalEntityIds);
    ctPanelURL->layout()->setContentsMargins(4, 4, 4, 4);
    extra->addWidget(ctPanelURL);

    ctRadioGroupTypeNDSBook = new QGroupBox(QStringLiteral(" Тип обработки "), ctPanelExtra);
    ctRadioGroupTypeNDSBook->setObjectName(QStringLiteral("ctRadioGroupTypeNDSBook"));
    auto* radios = new QHBoxLayout(ctRadioGroupTypeNDSBook);
    ctRadioPurchase = new QRadioButton(QStringLiteral("Книга покупок"), ctRadioGroupTypeNDSBook);
    ctRadioPurchase->setObjectName(QStringLiteral("ctRadioPurchase"));
    ctRadioSales = new QRadioButton(QStringLiteral("Книга продаж"), ctRadioGroupTypeNDSBook);
    ctRadioSales->setObjectName(QStringLiteral("ctRadioSales"));
    radios->addWidget(ctRadioPurchase);
    radios->addWidget(ctRadioSales);
    ctRadioPurchase->setChecked(true);
    // Connected after the default is checked, so setting the default does not call the handler
    // while the form is still being built.
    for (QRadioButton* r : {ctRadioPurchase, ctRadioSales})
        connect(r, &QRadioButton::toggled, this, [this] { ctApplicationEventsIdle(); });
    extra->addWidget(ctRadioGroupTypeNDSBook);
    extra->addStretch(1);

    ctBitBtnBreak = AddBreakButton(cmdBreak);

    // The period of the bookkeeping totals.
    if (console) {
        Build->FBeginDate = cds::Value(console->OptionByKey(QStringLiteral("_BDATEITOG_"))).toDate();
        Build->FEndDate = cds::Value(console->OptionByKey(QStringLiteral("_EDATEITOG_"))).toDate();
        ctInitDateStringFrameBDate->SetDate(Build->FBeginDate);
        ctInitDateStringFrameEDate->SetDate(Build->FEndDate);
    }
    ctApplicationEventsIdle();
}

TBuildNDSBook::~TBuildNDSBook() = default;

void TBuildNDSBook::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    if (cmdBreak) {
        cmdBreak->setEnabled(running);
        ctBitBtnBreak->setEnabled(running);
    }
    // The book kind cannot change during a run.
    if (!running && ctRadioSales)
        FBookKind = ctRadioSales->isChecked() ? 1 : 0;
}

void TBuildNDSBook::cmdProcessingExecute()
{
    if (!Processing || Processing->FRunning)
        return;
    // The book kind and the period fields are brought up to date before Build receives the choice
    // and ExistingBooks is asked.
    ctApplicationEventsIdle();
    ctPanelPeriodExit();
    Build->FBookKind = FBookKind;
    // FLegalEntityIds runs parallel to the combo. With nothing selected the index is -1, value()
    // gives an empty string and the id becomes 0, the same as for all legal entities.
    Build->LegalEntityId = FLegalEntityIds.value(ctComboBoxURL->currentIndex()).toInt();
    // Each run adds books: a second build of the period is made only when the user wants it.
    if (const int existing = Build->ExistingBooks(); existing > 0) {
        const QString text = QStringLiteral("Книги за этот период уже сформированы (документов: %1). "
                                            "Новый запуск добавит еще один комплект книг. Продолжить?")
                                 .arg(existing);
        // No is the default button, so pressing Enter by habit starts nothing.
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    TProcessingForm::cmdProcessingExecute();
}
