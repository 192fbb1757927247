/*
 * Shows a batch run in a dialog and acts as the view that the run reports to. The constructor
 * builds the panels, takes over the processing object and proposes a period; cmdProcessingExecute
 * copies the dates, logs the start if asked, calls Run and tidies up afterwards. Run calls back
 * into the view methods, and ProcessEvents lets user input in while the loop is still on the
 * stack. For that reason the start, close and Esc paths all look at FRunning first, and closing is
 * put off until the run has ended. SaveTextAs is a separate service that writes a text to a chosen
 * file.
 */
#include "service/processing/uProcessingForm.h"

#include "core/util/uDates.h"
#include "service/processing/uBatchPosting.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

// Empty unless set. When set, SaveTextAs calls it in place of the file dialog, and a false from it
// cancels the saving.
TProcessingForm::TChooseSaveFile TProcessingForm::ChooseSaveFileHook;

namespace uProcessingForm {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TDnButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new TDnButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    // Qt makes push buttons in a dialog auto-default; switched off, Enter in a field does not
    // press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace uProcessingForm

using namespace uProcessingForm;

TProcessingForm::TProcessingForm(TProcessing* processing, QWidget* owner) : QDialog(owner), Processing(processing)
{
    setObjectName(QStringLiteral("ProcessingForm"));
    setWindowTitle(QStringLiteral("Обработка"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(401, 313);
    if (Processing) {
        // The form becomes the parent, so the processing object is deleted together with it and
        // must not be deleted by the caller.
        Processing->setParent(this);
        Processing->View = this;
    }

    ctPanelTop = new QWidget(this);
    ctPanelTop->setObjectName(QStringLiteral("ctPanelTop"));
    auto* top = new QVBoxLayout(ctPanelTop);
    top->setContentsMargins(4, 4, 4, 4);

    ctCheckListBox = new QListWidget(ctPanelTop);
    ctCheckListBox->setObjectName(QStringLiteral("ctCheckListBox"));
    ctCheckListBox->setFixedHeight(70);
    // The signal also fires when code changes an item, not only on a click; FTicking tells the two
    // apart.
    connect(ctCheckListBox, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ctCheckListBoxClickCheck(ctCheckListBox->row(item)); });
    top->addWidget(ctCheckListBox);

    ctPanelPeriod = new QFrame(ctPanelTop);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    ctPanelPeriod->setFrameShape(QFrame::StyledPanel);
    ctPanelPeriod->setFrameShadow(QFrame::Sunken);
    auto* period = new QHBoxLayout(ctPanelPeriod);
    ctInitDateStringFrameBDate = new TInitDateStringFrame(ctPanelPeriod);
    ctInitDateStringFrameBDate->setObjectName(QStringLiteral("ctInitDateStringFrameBDate"));
    ctInitDateStringFrameBDate->ctLabel->setText(QStringLiteral("Период с "));
    ctInitDateStringFrameEDate = new TInitDateStringFrame(ctPanelPeriod);
    ctInitDateStringFrameEDate->setObjectName(QStringLiteral("ctInitDateStringFrameEDate"));
    ctInitDateStringFrameEDate->ctLabel->setText(QStringLiteral("по"));
    period->addWidget(ctInitDateStringFrameBDate);
    period->addWidget(ctInitDateStringFrameEDate);
    top->addWidget(ctPanelPeriod);

    ctPanelExtra = new QWidget(ctPanelTop);
    ctPanelExtra->setObjectName(QStringLiteral("ctPanelExtra"));
    auto* extra = new QVBoxLayout(ctPanelExtra);
    extra->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ctPanelExtra, 1);

    ctPanelGauge = new QWidget(ctPanelTop);
    ctPanelGauge->setObjectName(QStringLiteral("ctPanelGauge"));
    auto* gauge = new QHBoxLayout(ctPanelGauge);
    gauge->setContentsMargins(0, 0, 0, 0);
    ctGaugeProcess = new QProgressBar(ctPanelGauge);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    // Empty while nothing runs: a range of 0 to 0 would show Qt's busy indicator instead.
    ctGaugeProcess->setRange(0, 1);
    ctGaugeProcess->setValue(0);
    ctGaugeProcess->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #a6caf0; }"));
    gauge->addWidget(ctGaugeProcess);
    top->addWidget(ctPanelGauge);

    ctPanelCounters = new QWidget(ctPanelTop);
    ctPanelCounters->setObjectName(QStringLiteral("ctPanelCounters"));
    auto* counters = new QHBoxLayout(ctPanelCounters);
    counters->setContentsMargins(0, 0, 0, 0);
    ctLabelCounter1 = MakeLabel(ctPanelCounters, "ctLabelCounter1", QStringLiteral("Изменено записей:"));
    ctLabelCounterModify = MakeLabel(ctPanelCounters, "ctLabelCounterModify", QStringLiteral("[0]"));
    ctLabelCounter2 = MakeLabel(ctPanelCounters, "ctLabelCounter2", QStringLiteral("Обрабатывается:"));
    ctLabelCounterRecords = MakeLabel(ctPanelCounters, "ctLabelCounterRecords", QStringLiteral("[0]"));
    ctLabelCounterRecords->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {ctLabelCounter1, ctLabelCounterModify, ctLabelCounter2, ctLabelCounterRecords})
        counters->addWidget(l);
    counters->addStretch(1);
    top->addWidget(ctPanelCounters);

    ctLabelOperation = MakeLabel(ctPanelTop, "ctLabelOperation", QStringLiteral("[Операция]"));
    ctLabelInfo = MakeLabel(ctPanelTop, "ctLabelInfo", QStringLiteral("[Состояние]"));
    top->addWidget(ctLabelOperation);
    top->addWidget(ctLabelInfo);

    ctPanelBottom = new QWidget(this);
    ctPanelBottom->setObjectName(QStringLiteral("ctPanelBottom"));
    ctPanelBottom->setFixedHeight(36);
    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(4, 2, 4, 2);
    cmdProcessing = new QAction(QStringLiteral("Обработка"), this);
    cmdProcessing->setObjectName(QStringLiteral("cmdProcessing"));
    connect(cmdProcessing, &QAction::triggered, this, [this] { cmdProcessingExecute(); });
    ctBitBtnConvert = MakeButton(ctPanelBottom, "ctBitBtnConvert", QStringLiteral("Выполнить"));
    connect(ctBitBtnConvert, &QPushButton::clicked, cmdProcessing, &QAction::trigger);
    ctBitBtnClose = MakeButton(ctPanelBottom, "ctBitBtnClose", QStringLiteral("Закрыть"));
    ctBitBtnClose->SetModalResult(2);
    // During a run the click does nothing. QDialog::reject is named explicitly because the form's
    // own reject would turn a call during a run into a break request.
    connect(ctBitBtnClose, &QPushButton::clicked, this, [this] {
        if (!Processing || !Processing->FRunning)
            QDialog::reject();
    });
    bottom->addWidget(ctBitBtnConvert);
    bottom->addStretch(1);
    bottom->addWidget(ctBitBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ctPanelTop, 1);
    layout->addWidget(ctPanelBottom);

    ApplyUserLook(this);

    // The period: the range of the bookkeeping totals, or the month of the payroll edition.
    if (TAppConsole* console = AppConsole()) {
        // The payroll edition stores one date and the end is worked out from it: 01.02.2024 gives
        // a period up to 29.02.2024. Otherwise both ends come from their own options. A zero date
        // leaves its field empty.
        QDate begin, end;
        if (console->ApplicationKind == QStringLiteral("ЛОРТ")) {
            begin = console->OptionByKey(QStringLiteral("_PERIOD_")).toDate();
            end = begin.isValid() ? LastDayOfMonth(begin) : QDate();
        } else {
            begin = console->OptionByKey(QStringLiteral("_BDATEITOG_")).toDate();
            end = console->OptionByKey(QStringLiteral("_EDATEITOG_")).toDate();
        }
        ctInitDateStringFrameBDate->SetDate(IsZeroDate(begin) ? QDate() : begin);
        ctInitDateStringFrameEDate->SetDate(IsZeroDate(end) ? QDate() : end);
    }
    // Hands the proposed dates to the processing at once, so its period is filled even before the
    // first start.
    ctPanelPeriodExit();
    // Installed on the application because the Enter key has to be seen before the focused field
    // handles it, whichever field that is.
    qApp->installEventFilter(this);
}

TProcessingForm::~TProcessingForm()
{
    // The form's members are still whole here, while the processing object, a child, is deleted
    // only later by the base class. Clearing View keeps it from calling a form that is already
    // taken apart.
    qApp->removeEventFilter(this);
    if (Processing)
        Processing->View = nullptr;
}

void TProcessingForm::FillStages()
{
    // Setting flags and check states raises itemChanged, which would be taken for a click and
    // reversed. The constructor does not call this method: it needs a Processing whose Stages are
    // already filled.
    FTicking = true;
    ctCheckListBox->clear();
    for (const QString& stage : Processing->Stages) {
        auto* item = new QListWidgetItem(stage, ctCheckListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FTicking = false;
}

void TProcessingForm::ctPanelPeriodExit()
{
    if (!Processing)
        return;
    // Runs again at each start, so dates typed since the window opened reach the run.
    Processing->FBeginDate = ctInitDateStringFrameBDate->Date();
    Processing->FEndDate = ctInitDateStringFrameEDate->Date();
}

void TProcessingForm::ctCheckListBoxClickCheck(int index)
{
    if (FTicking || index < 0)
        return;
    // The user's click is taken back.
    QListWidgetItem* item = ctCheckListBox->item(index);
    // The ticks show how far the run has come and are not a choice of the user. Putting the state
    // back raises itemChanged once more, and the flag stops that second call from reversing it
    // again.
    FTicking = true;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    FTicking = false;
}

void TProcessingForm::ctApplicationEventsIdle()
{
    // The state is read from FRunning and not passed in, so the flag must be changed before this
    // is called, as Run does on both ends.
    const bool running = Processing && Processing->FRunning;
    cmdProcessing->setEnabled(!running);
    ctBitBtnConvert->setEnabled(!running);
    ctBitBtnClose->setEnabled(!running);
}

TDnButton* TProcessingForm::AddBreakButton(QAction*& action)
{
    action = new QAction(QStringLiteral("Прервать"), this);
    action->setObjectName(QStringLiteral("cmdBreak"));
    connect(action, &QAction::triggered, this, [this] { Processing->RequestBreak(); });
    auto* button = new TDnButton(ctPanelBottom);
    button->setObjectName(QStringLiteral("ctBitBtnBreak"));
    button->setText(action->text());
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The row holds the start button, a stretch and the close button, at places 0, 1 and 2. Place
    // 1 puts the new button right after the start button and leaves the stretch behind it.
    static_cast<QHBoxLayout*>(ctPanelBottom->layout())->insertWidget(1, button);
    return button;
}

QComboBox* TProcessingForm::AddLegalEntityCombo(QWidget* panel, QLabel*& label, QStringList& ids)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(QStringLiteral("Юр.лицо:"), panel);
    label->setObjectName(QStringLiteral("ctLabelURL"));
    auto* combo = new QComboBox(panel);
    combo->setObjectName(QStringLiteral("ctComboBoxURL"));
    for (const TBatchPosting::TChoiceItem& item : TBatchPosting::LegalEntities()) {
        combo->addItem(item.Text);
        // Texts and ids are added in step, so the combo's current index picks the id. That holds
        // only if the list passed in was empty.
        ids << item.Id;
    }
    combo->setCurrentIndex(0);
    row->addWidget(label);
    row->addWidget(combo, 1);
    return combo;
}

TJournalProtocol* TProcessingForm::Protocol()
{
    TShellServices* services = ShellServices();
    return services ? dynamic_cast<TJournalProtocol*>(services->SessionProtocol()) : nullptr;
}

// ---- the run --------------------------------------------------------------------------------

void TProcessingForm::cmdProcessingExecute()
{
    if (!Processing || Processing->FRunning)
        return;
    ctPanelPeriodExit();
    TJournalProtocol* protocol = FLogRuns ? Protocol() : nullptr;
    // The row given back here is passed to the second call, which adds the ending text to it. A
    // row of -1 means nothing was logged, and then the ending is not logged either.
    const int row = protocol ? protocol->LogProcessingRun(this, 12, -1) : -1;
    auto ended = [this, protocol, row] {
        if (protocol && row != -1)
            protocol->LogProcessingRun(this, 13, row, Processing->EndingText(Processing->LastOutcome));
        ctApplicationEventsIdle();
        // Carries out a close that was asked for during the run. The exchange clears the request,
        // so a later run of the same window does not close it.
        if (std::exchange(FCloseAfterRun, false))
            QDialog::reject();
    };
    // The Close button goes grey at once; the rest follows the run's state.
    cmdProcessing->setEnabled(false);
    ctBitBtnConvert->setEnabled(false);
    ctBitBtnClose->setEnabled(false);
    try {
        Processing->Run();
    } catch (...) {
        // Follows the same rule as the ending in Run: a break requested before the exception makes
        // it Broken. It is set before ended, which logs the text for this outcome.
        Processing->LastOutcome = Processing->FBreak ? TProcessingOutcome::Broken : TProcessingOutcome::Failed;
        ended();
        throw;
    }
    ended();
}

bool TProcessingForm::AskBreak()
{
    return ShowMessageBox(QStringLiteral("Идет обработка. Прервать ее?"), QStringLiteral("Обработка"),
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TProcessingForm::reject()
{
    // Unlike closing the window, Esc asks no question and leaves the window open after the run.
    if (Processing && Processing->FRunning) {
        // Esc during a run is the break request of the window's break button.
        Processing->RequestBreak();
        return;
    }
    QDialog::reject();
}

void TProcessingForm::closeEvent(QCloseEvent* event)
{
    if (Processing && Processing->FRunning) {
        // Never under a running loop: the window closes when the run has ended.
        event->ignore();
        // The close event arrives from inside the record loop, which waits for the answer. After a
        // yes the flag keeps further close clicks from asking again; after a no the next click
        // asks anew.
        if (!FCloseAfterRun && AskBreak()) {
            Processing->RequestBreak();
            FCloseAfterRun = true;
        }
        return;
    }
    QDialog::closeEvent(event);
}

bool TProcessingForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Plain Enter in an input field moves to the next control, as Tab does. Buttons are not in
        // the list, so Enter on them goes on as usual. The focus test matters because an unhandled
        // key is passed on to the parent widgets and would otherwise be seen here more than once.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier && widget &&
            isAncestorOf(widget) && widget->hasFocus() &&
            (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
             qobject_cast<QLineEdit*>(widget) || qobject_cast<QListWidget*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the view -------------------------------------------------------------------------------

void TProcessingForm::ShowOperation(const QString& text)
{
    ctLabelOperation->setText(text);
}

void TProcessingForm::ShowState(const QString& text)
{
    ctLabelInfo->setText(text);
}

void TProcessingForm::ShowModifiedCounter(int n)
{
    ctLabelCounterModify->setText(QLatin1Char('[') + QString::number(n) + QLatin1Char(']'));
}

void TProcessingForm::ShowNotModifiedCounter(int n)
{
    // The constructor makes no such label. A window that wants this counter adds one under this
    // name; without it the number is not shown.
    if (auto* label = findChild<QLabel*>(QStringLiteral("ctLabelCounterNotModify")))
        label->setText(QLatin1Char('[') + QString::number(n) + QLatin1Char(']'));
}

void TProcessingForm::ShowRecordCounter(int n)
{
    ctLabelCounterRecords->setText(QLatin1Char('[') + QString::number(n) + QLatin1Char(']'));
}

void TProcessingForm::SetGaugeMaximum(int n)
{
    // Nothing to count shows an empty gauge, not the busy indicator of a range of 0 to 0.
    if (n <= 0) {
        ctGaugeProcess->setRange(0, 1);
        ctGaugeProcess->setValue(0);
        return;
    }
    ctGaugeProcess->setRange(0, n);
}

void TProcessingForm::SetGaugePosition(int n)
{
    // QProgressBar ignores a value above its maximum, so it is cut down: with a maximum of 10,
    // position 12 shows a full bar.
    ctGaugeProcess->setValue(std::min(n, ctGaugeProcess->maximum()));
}

void TProcessingForm::TickStage(int stage, bool ticked)
{
    // A stage added after the list was filled has no item and is passed over. The flag keeps the
    // click handler from taking the tick back.
    if (QListWidgetItem* item = ctCheckListBox->item(stage)) {
        FTicking = true;
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        FTicking = false;
    }
}

void TProcessingForm::ProcessEvents()
{
    // Handles user input too, not only repainting, so a break, Esc or close request can run in the
    // middle of a record loop. Handlers must therefore check FRunning before they change what the
    // run uses.
    QCoreApplication::processEvents();
}

void TProcessingForm::RunStateChanged(bool)
{
    ctApplicationEventsIdle();
}

// ---- files ----------------------------------------------------------------------------------

QString TProcessingForm::SaveTextAs(const QString& proposedName, const QString& filter, const QString& text)
{
    // The result is the path written, or an empty string when the user cancelled or the writing
    // failed, the latter after a message.
    QString folder;
    if (TAppConsole* console = AppConsole())
        folder = console->UserFolder();
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString fileName = QDir(folder).filePath(proposedName);
    for (;;) {
        if (ChooseSaveFileHook) {
            if (!ChooseSaveFileHook(fileName, folder, filter))
                return QString();
        } else {
            // The dialog's own overwrite question is off because the extension may still be added
            // below; the question is asked there, for the final name. After a no, the dialog opens
            // again with the name just chosen.
            fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как"), fileName, filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
            if (fileName.isEmpty())
                return QString();
        }
        // "report" becomes "report.txt", while "report.2024" already counts as having a suffix and
        // stays as it is.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".txt");
        // An existing file is replaced only when the user says so; otherwise the dialog again.
        if (QFileInfo::exists(fileName) &&
            ShowMessageBox(QStringLiteral("Заменить существующий файл?"), QStringLiteral("Запись файла"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        break;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so after a
    // failure an existing file keeps its old content. An empty text writes 0 bytes and still
    // counts as success.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(StrToWin1251(text)) < 0 || !file.commit()) {
        ShowMessageBox(QStringLiteral("Ошибка при работе с диском!\r\nНе удалось записать файл ") + QDir::toNativeSeparators(fileName) +
                           QStringLiteral(": ") + file.errorString(),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return QString();
    }
    return fileName;
}
