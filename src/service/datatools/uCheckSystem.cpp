/*
 * Builds the integrity check window and drives a run of the check. The check boxes are the source
 * of the options: UpdateOptionControls applies their dependencies and copies them into FOptions,
 * which the run hands to TIntegrityCheck. A run asks for confirmation and takes the copy where
 * needed, then goes through file validation and the numbered steps, while callbacks turn progress
 * into ticks, labels and monitor lines. Several callbacks process events, so FRunning and the
 * disabled window keep a second run or a close out. Follow-up work found by runs is remembered
 * until the window closes.
 */
#include "service/datatools/uCheckSystem.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace uCheckSystem {

const QString kTitle = QStringLiteral("Проверка системы");
const QString kObjectType = QStringLiteral("Проверка целостности");

// A nonzero indent puts the box in a row of its own with that much space in front. The callers
// pass 16 for an option that depends on a box above it and 0 for an independent one.
QCheckBox* Box(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& caption, int indent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    if (indent) {
        auto* row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(box);
        layout->addLayout(row);
    } else {
        layout->addWidget(box);
    }
    return box;
}

}  // namespace uCheckSystem

using namespace uCheckSystem;

TCheckSystemForm::TCheckSystemForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CheckSystemForm"));
    setWindowTitle(QStringLiteral("Проверка целостности системы"));
    TAppConsole* console = AppConsole();
    // Without a console the flag stays false. UpdateOptionControls reads it to keep the deletion
    // of duplicate identifiers unavailable on INTERBASE.
    FInterBase = console && console->DatabaseKind() == QLatin1String("INTERBASE");
    ApplyUserLook(this);

    auto* layout = new QVBoxLayout(this);
    ctCheckListBox = new QListWidget(this);
    ctCheckListBox->setObjectName(QStringLiteral("ctCheckListBox"));
    QStringList items = TIntegrityCheck::StepNames();
    // The files item has to stay last and the step names in step order: OnStep in
    // cmdCheckSystemExecute uses the step number as the row and maps step -1 to the last row.
    items << TIntegrityCheck::FilesStepName();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, ctCheckListBox);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // A click on a tick changes nothing: only the run ticks the items.
    connect(ctCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Setting the state back raises itemChanged again, but by then the item is unchecked and
        // the condition fails, so the handler does not loop. During a run FRunning lets the ticks
        // through.
        if (!FRunning && item->checkState() != Qt::Unchecked)
            item->setCheckState(Qt::Unchecked);
    });
    layout->addWidget(ctCheckListBox);

    auto* options = new QGroupBox(this);
    auto* optionsLayout = new QVBoxLayout(options);
    ctCheckBoxIsCheckFiles = Box(options, optionsLayout, "ctCheckBoxIsCheckFiles", TIntegrityCheck::FilesStepName(), 0);
    ctCheckBoxIsCheckID = Box(options, optionsLayout, "ctCheckBoxIsCheckID", QStringLiteral("Проверка ключей (внутренних идентификаторов)"), 0);
    ctCheckBoxIsDelError = Box(options, optionsLayout, "ctCheckBoxIsDelError", QStringLiteral("Удалять записи с одинаковыми идентификаторами"), 16);
    ctCheckBoxIsCheckAnalit = Box(options, optionsLayout, "ctCheckBoxIsCheckAnalit", QStringLiteral("Проверять заполнение аналитики счетов"), 0);
    ctCheckBoxIsCheckAnalitInDocument = Box(options, optionsLayout, "ctCheckBoxIsCheckAnalitInDocument", QStringLiteral("в т.ч. счета в документах"), 16);
    ctCheckBoxIsCheckDefAnalit = Box(options, optionsLayout, "ctCheckBoxIsCheckDefAnalit", QStringLiteral("заполнять неопределенные аналитики"), 16);
    ctCheckBoxIsCheckAnalitValid = Box(options, optionsLayout, "ctCheckBoxIsCheckAnalitValid", QStringLiteral("проверять наличие аналитики в справочниках"), 16);
    ctCheckBoxIsConnect = Box(options, optionsLayout, "ctCheckBoxIsConnect", QStringLiteral("Проверять журналы, регистры"), 0);
    ctCheckBoxIsCheckReferences = Box(options, optionsLayout, "ctCheckBoxIsCheckReferences", QStringLiteral("Проверять справочники (ссылки на справочники)"), 0);
    ctCheckBoxIsNullRefIfNotFound = Box(options, optionsLayout, "ctCheckBoxIsNullRefIfNotFound", QStringLiteral("сбросить значение, если элемент не найден"), 16);
    ctCheckBoxIsDelURL = Box(options, optionsLayout, "ctCheckBoxIsDelURL", QStringLiteral("Удалить Юридических лиц"), 0);
    ctComboBoxURL = new QComboBox(options);
    ctComboBoxURL->setObjectName(QStringLiteral("ctComboBoxURL"));
    optionsLayout->addWidget(ctComboBoxURL);
    // Rights hang on the user's administrator flag, not on a user name.
    const bool mayDelete = console && console->HasFullRights() && console->GeneralOption(QStringLiteral("_ISSOPR_")).trimmed() == QLatin1String("1");
    // Hiding the box also rules the option out, because UpdateOptionControls takes DelURL from it
    // only when it is not hidden.
    ctCheckBoxIsDelURL->setVisible(mayDelete);
    ctComboBoxURL->setVisible(mayDelete);
    if (mayDelete) {
        TDnDataSet entities(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        if (entities.IsReady && entities.Open())
            for (entities.ctClientDataSet1->First(); !entities.ctClientDataSet1->Eof(); entities.ctClientDataSet1->Next())
                ctComboBoxURL->addItem(entities.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char(' ')
                                           + entities.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                                       entities.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    layout->addWidget(options);
    // Set before the toggled signals are connected, so these ticks cause no update; the call at
    // the end of the constructor brings FOptions in line with them.
    ctCheckBoxIsCheckFiles->setChecked(true);
    ctCheckBoxIsCheckID->setChecked(true);
    // The search finds the boxes that exist at this point. An option box created later would not
    // be connected, and its tick would reach FOptions only at the next update from elsewhere.
    for (QCheckBox* box : options->findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, &TCheckSystemForm::UpdateOptionControls);

    ctPanelGauge = new QWidget(this);
    ctPanelGauge->setObjectName(QStringLiteral("ctPanelGauge"));
    auto* gaugeLayout = new QVBoxLayout(ctPanelGauge);
    ctLabelNameTable = new QLabel(QStringLiteral("<Имя таблицы>"), ctPanelGauge);
    ctLabelNameTable->setObjectName(QStringLiteral("ctLabelNameTable"));
    ctLabelRecNo = new QLabel(QStringLiteral("[Номер записи]"), ctPanelGauge);
    ctLabelRecNo->setObjectName(QStringLiteral("ctLabelRecNo"));
    ctGaugeProcess = new QProgressBar(ctPanelGauge);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setValue(0);
    gaugeLayout->addWidget(ctLabelNameTable);
    gaugeLayout->addWidget(ctLabelRecNo);
    gaugeLayout->addWidget(ctGaugeProcess);
    layout->addWidget(ctPanelGauge);

    cmdCheckSystem = new QAction(QStringLiteral("Проверка целостности"), this);
    cmdCheckSystem->setObjectName(QStringLiteral("cmdCheckSystem"));
    connect(cmdCheckSystem, &QAction::triggered, this, [this] { cmdCheckSystemExecute(); });
    auto* buttons = new QHBoxLayout;
    ctBitBtnCheck = new TDnButton(this);
    ctBitBtnCheck->setObjectName(QStringLiteral("ctBitBtnCheck"));
    ctBitBtnCheck->setText(QStringLiteral("Проверка"));
    connect(ctBitBtnCheck, &QPushButton::clicked, cmdCheckSystem, &QAction::trigger);
    ctBitBtnClose = new TDnButton(this);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    ctBitBtnClose->setText(QStringLiteral("Закрыть"));
    connect(ctBitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ctBitBtnCheck);
    buttons->addWidget(ctBitBtnClose);
    layout->addLayout(buttons);
    UpdateOptionControls();
}

TCheckSystemForm::~TCheckSystemForm() = default;

// Settles the dependent boxes first and fills FOptions from them afterwards. In the opposite order
// FOptions could keep an option whose parent box has just been unticked.
void TCheckSystemForm::UpdateOptionControls()
{
    // A child whose condition is off is disabled and loses its tick. Ticking the analytics box and
    // its documents option, then unticking the analytics box, clears both; ticking the analytics
    // box again enables the documents option but leaves it unticked.
    auto depend = [](QCheckBox* child, bool on) {
        child->setEnabled(on);
        if (!on && child->isChecked()) {
            // Without the blocker, clearing the child would emit toggled and enter
            // UpdateOptionControls again in the middle of this pass.
            const QSignalBlocker quiet(child);
            child->setChecked(false);
        }
    };
    depend(ctCheckBoxIsDelError, !FInterBase && ctCheckBoxIsCheckID->isChecked());
    const bool analit = ctCheckBoxIsCheckAnalit->isChecked();
    depend(ctCheckBoxIsCheckAnalitInDocument, analit);
    depend(ctCheckBoxIsCheckDefAnalit, analit);
    depend(ctCheckBoxIsCheckAnalitValid, analit);
    depend(ctCheckBoxIsNullRefIfNotFound, ctCheckBoxIsCheckReferences->isChecked());
    ctComboBoxURL->setEnabled(ctCheckBoxIsDelURL->isChecked());
    FOptions.CheckFiles = ctCheckBoxIsCheckFiles->isChecked();
    FOptions.CheckId = ctCheckBoxIsCheckID->isChecked();
    FOptions.DelError = ctCheckBoxIsDelError->isChecked();
    FOptions.CheckAnalit = analit;
    FOptions.AnalitInDocument = ctCheckBoxIsCheckAnalitInDocument->isChecked();
    FOptions.CheckDefAnalit = ctCheckBoxIsCheckDefAnalit->isChecked();
    FOptions.AnalitValid = ctCheckBoxIsCheckAnalitValid->isChecked();
    FOptions.Connect = ctCheckBoxIsConnect->isChecked();
    FOptions.CheckReferences = ctCheckBoxIsCheckReferences->isChecked();
    FOptions.NullRefIfNotFound = ctCheckBoxIsNullRefIfNotFound->isChecked();
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // window is not yet shown, as during the call from the constructor.
    FOptions.DelURL = !ctCheckBoxIsDelURL->isHidden() && ctCheckBoxIsDelURL->isChecked();
    FOptions.LegalEntityId = FOptions.DelURL ? ctComboBoxURL->currentData().toInt() : 0;
}

// Makes one run from confirmation to the closing messages. The scope guard undoes the running
// state on every return after it is set up, so a refusal and a failure leave the window usable.
bool TCheckSystemForm::cmdCheckSystemExecute()
{
    TAppConsole* console = AppConsole();
    if (FRunning || !console)
        return false;
    // Choosing another entity in the combo box does not call UpdateOptionControls, so without this
    // refresh LegalEntityId could still be the one from the last toggled box.
    UpdateOptionControls();
    FFindings.clear();
    // Has to be set before the progress callbacks tick items, or the itemChanged handler would
    // clear each tick at once.
    FRunning = true;
    for (int i = 0; i < ctCheckListBox->count(); ++i)
        ctCheckListBox->item(i)->setCheckState(Qt::Unchecked);
    // The callbacks process events during the run; with the window disabled, clicks made meanwhile
    // do not change the options or press the buttons.
    setEnabled(false);
    cmdCheckSystem->setEnabled(false);
    auto enable = qScopeGuard([&] {
        FRunning = false;
        setEnabled(true);
        cmdCheckSystem->setEnabled(true);
        ctBitBtnClose->setFocus();
    });
    if (FOptions.DelURL && FOptions.LegalEntityId != 0) {
        // The question names the legal entity and what goes of it.
        QStringList lines;
        for (const auto& [table, rows] : TIntegrityCheck(*console, FOptions).LegalEntityRowCounts())
            lines << QStringLiteral("%1: %2").arg(table).arg(rows);
        if (ShowMessageBox(QStringLiteral("Удалить данные юридического лица %1?\r\n").arg(ctComboBoxURL->currentText()) + lines.join(QStringLiteral("\r\n")),
                           QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return false;
    }
    // Comes after the deletion question and before the check object of the run is created, so a
    // declined question costs no copy, and a copy that fails ends the run with no step started.
    // Both refusals also leave no entry in the journal.
    if (FOptions.ChangesRows() && !TakeVerifiedCopy(*console, kTitle, [this](const QString& text) {
            ctLabelNameTable->setText(text);
            QCoreApplication::processEvents();
        }))
        return false;
    TShellServices* services = ShellServices();
    TCustomJournalProtocol* protocol = services ? services->SessionProtocol() : nullptr;
    // The row returned for the start entry is handed to the closing entry at the end of the run.
    // It stays -1 when the session protocol is not a TJournalProtocol, and then neither entry is
    // written.
    int row = -1;
    if (auto* journal = dynamic_cast<TJournalProtocol*>(protocol))
        row = journal->LogEvent(QStringLiteral("Запуск"), kObjectType, 14, -1, QString());
    console->ShowMonitor();

    TIntegrityCheck check(*console, FOptions);
    check.OnMessage = [&](const QString& line) {
        console->AddMonitorMessage(line);
        QCoreApplication::processEvents();
    };
    check.OnStep = [&](int step) {
        // Step -1 stands for the file validation, whose item is the last one; other numbers are
        // rows as they are. With six items, -1 gives row 5.
        const int item = step < 0 ? ctCheckListBox->count() - 1 : step;
        ctCheckListBox->item(item)->setCheckState(Qt::Checked);
        ctGaugeProcess->setValue(0);
        QCoreApplication::processEvents();
    };
    check.OnTable = [&](const QString& name) {
        ctLabelNameTable->setText(name);
        QCoreApplication::processEvents();
    };
    check.OnGauge = [&](int position, int maximum) {
        // QProgressBar shows a busy indicator when its minimum and maximum are both 0, so an empty
        // table gets a maximum of 1. The maximum goes first because the bar ignores a value
        // outside its range.
        ctGaugeProcess->setMaximum(std::max(1, maximum));
        ctGaugeProcess->setValue(position);
    };
    check.OnRecNo = [&](const QString& text) { ctLabelRecNo->setText(text); };

    // The cached sets are closed while the files are validated and read again for the steps.
    ctLabelNameTable->setText(QStringLiteral("ИДЕТ АКТИВАЦИЯ ВЫБОРОК"));
    bool ok = true;
    if (FOptions.CheckFiles) {
        console->CloseCachedDataSets();
        check.OnStep(-1);
        check.ValidateFiles();
        console->OpenCachedDataSets();
        // The cached sets are opened again before the result is looked at, so a validation error
        // stops the steps but does not leave the sets closed.
        ok = check.Error.isEmpty();
    }
    for (int step = 0; ok && step <= 6; ++step) {
        // Steps 5 and 6 run like the others but tick no item, since OnStep would take their number
        // for a row. The first step that fails ends the loop through ok.
        if (step <= 4)
            check.OnStep(step);
        ok = check.RunStep(step);
    }
    FFindings = check.Findings;
    // The two flags add up over the runs in this window: a second run that finds nothing does not
    // cancel what the first one asked for. The findings, in contrast, are replaced by each run
    // that gets this far.
    FOptimiseNeeded = FOptimiseNeeded || check.OptimiseNeeded;
    FTotalsNeeded = FTotalsNeeded || check.TotalsNeeded;
    ctLabelNameTable->clear();
    ctLabelRecNo->clear();
    if (ok)
        ShowMessageBox(QStringLiteral("Проверка произведена!"), kTitle, MB_ICONINFORMATION);
    else
        ShowMessageBox(QStringLiteral("Проверка прервана!\r\n") + check.Error, kTitle, MB_ICONERROR);
    if (FOptimiseNeeded)
        ShowMessageBox(QStringLiteral("Произведите оптимизацию баз данных системы!"), kTitle, MB_ICONWARNING);
    if (FTotalsNeeded)
        ShowMessageBox(QStringLiteral("Произведите пересчет бухгалтерских итогов с проверкой избыточности!"), kTitle, MB_ICONWARNING);
    if (auto* journal = dynamic_cast<TJournalProtocol*>(protocol))
        journal->LogEvent(QStringLiteral("Запуск"), kObjectType, 15, row, ok ? QString() : check.Error);
    return ok;
}

// QDialog routes accept, reject and the Escape key through here, so one test of FRunning refuses
// them all while a run is using the window's widgets.
void TCheckSystemForm::done(int result)
{
    if (FRunning)
        return;
    // Only a request is left in the shell services here; the optimisation itself is not started
    // from this window.
    if (FOptimiseNeeded)
        if (TShellServices* services = ShellServices())
            services->OptimiseAfterCheck = true;
    QDialog::done(result);
}
