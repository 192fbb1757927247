/*
 * Builds the row page and the command table, then fills the document's rows on request. A fill
 * passes from the command, which checks the operation and asks the user, to one of two engines run
 * inside RunFill; that method holds the form busy, turns data errors into a message and either
 * recalculates the document's sum or cancels the row updates. The idle step keeps the fill command
 * and its button in line with the header's read-only state. Printing turns the rows into lines for
 * the console's monitor.
 */
#include "docforms/reconciliation/uD1702DocForm.h"

#include "docforms/base/uDocFormCommands.h"
#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/reconciliation/uBalanceReformation.h"
#include "engine/reconciliation/uRegisterReconciliation.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using CashFormKit::AddEdit;

namespace {

const QString kControl = QStringLiteral("Контроль документа");
const QString kReconciliationKind = QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ");

// Fits the engines' Progress callback; without a console the text is dropped.
void Status(const QString& text)
{
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(text);
}

}  // namespace

TD1702DocForm::TD1702DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // The list is cleared only when a console can fill it again; otherwise the combo keeps what it
    // had.
    if (TAppConsole* console = AppConsole(); console && ctDBComboBoxIFin) {
        ctDBComboBoxIFin->clear();
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    }

    // The row page: number, difference and quantity; for the reconciliation the register's and the
    // totals' values beside them.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    ctPanelEltSum = row->parentWidget();
    ctDBEditNpp = AddEdit(ctPanelEltSum, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(ctPanelEltSum, row, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltCol = AddEdit(ctPanelEltSum, row, "ctDBEditEltCol", QStringLiteral("Кол-во:"));
    auto* boxes = new QWidget(ctPanelEltSum);
    boxes->setObjectName(QStringLiteral("ctPanelSumRegBT"));
    auto* boxesLayout = new QHBoxLayout(boxes);
    boxesLayout->setContentsMargins(0, 0, 0, 0);
    // Builds one captioned group with a sum and a quantity edit. The edits go back through the two
    // pointers, because their parent group exists only once the lambda runs.
    auto box = [this, boxes, boxesLayout](const QString& caption, const char* name, const char* sum, const char* col,
                                           QLineEdit** sumEdit, QLineEdit** colEdit) {
        auto* group = new QGroupBox(caption, boxes);
        group->setObjectName(QString::fromLatin1(name));
        auto* layout = new QFormLayout(group);
        *sumEdit = AddEdit(group, layout, sum, QStringLiteral("Сумма"));
        *colEdit = AddEdit(group, layout, col, QStringLiteral("Кол-во"));
        boxesLayout->addWidget(group);
        return group;
    };
    ctGroupBoxSumReg = box(QStringLiteral(" Регистр "), "ctGroupBoxSumReg", "ctDBEditSumReg", "ctDBEditColReg", &ctDBEditSumReg,
                           &ctDBEditColReg);
    ctGroupBoxSumBT = box(QStringLiteral(" БИ "), "ctGroupBoxSumBT", "ctDBEditSumBT", "ctDBEditColBT", &ctDBEditSumBT,
                          &ctDBEditColBT);
    boxesLayout->addStretch(1);
    row->addRow(boxes);
    // The edits are created even without rows, so the fields are never left null; they are merely
    // not bound.
    if (rows) {
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
        BindEdit(ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditEltCol, rows, QStringLiteral("_COL_"));
    }
    // Decided once, at construction: the idle step does not revisit the visibility of these boxes.
    const bool reconciliation = IsReconciliation();
    boxes->setVisible(reconciliation);
    ctGroupBoxSumReg->setVisible(reconciliation);
    ctGroupBoxSumBT->setVisible(reconciliation);
    if (reconciliation && rows) {
        BindEdit(ctDBEditSumReg, rows, QStringLiteral("_SUMREG_"));
        BindEdit(ctDBEditColReg, rows, QStringLiteral("_COLREG_"));
        BindEdit(ctDBEditSumBT, rows, QStringLiteral("_SUMBT_"));
        BindEdit(ctDBEditColBT, rows, QStringLiteral("_COLBT_"));
    }

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0)
          << TDocFormCommand{"cmdFillDocument", QStringLiteral("Заполнить"), QString(), QStringLiteral("TECHNICAL"), 3, 0,
                             [this] { cmdFillDocumentExecute(); }, nullptr}
          << StandardCommand(this, "cmdPrintDocument", 4, 30)
          << TDocFormCommand{"cmdPrintGridToMonitor", QStringLiteral("Печать (в монитор)"), QString(), QString(), 4, 0,
                             [this] { cmdPrintGridToMonitorExecute(); }, nullptr}
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31);
    // The table must be complete by now, since the buttons and the two action pointers below are
    // taken from it.
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    cmdFillDocument = Commands->Action(QStringLiteral("cmdFillDocument"));
    cmdPrintGridToMonitor = Commands->Action(QStringLiteral("cmdPrintGridToMonitor"));
    ctBitBtnCountAm = new QPushButton(QStringLiteral("Заполнить"), ctPanelBottom);
    ctBitBtnCountAm->setObjectName(QStringLiteral("ctBitBtnCountAm"));
    if (auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout()))
        bottom->insertWidget(0, ctBitBtnCountAm);
    // The button goes through the action instead of calling the fill itself, so one enabled state
    // governs both.
    connect(ctBitBtnCountAm, &QPushButton::clicked, this, [this] {
        if (cmdFillDocument && cmdFillDocument->isEnabled())
            cmdFillDocument->trigger();
    });
    // Run by hand so that the commands and the button have their proper state before the first
    // idle event.
    ApplicationEvents1Idle();
}

TD1702DocForm::~TD1702DocForm()
{
    // Done in the destructor's body, while Commands and the other members still exist.
    ReleaseFocus(this);
}

bool TD1702DocForm::IsReconciliation() const
{
    // False without a document too, so such a window is laid out as a reformation.
    return Document && Document->Kind == kReconciliationKind;
}

bool TD1702DocForm::SyncJournalRecord()
{
    // Empty text and zeros are passed because this form adds no counterparty choice of its own.
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

void TD1702DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Commands is null until the constructor has made the table; up to then only the base's step
    // runs.
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
    // Comes after the general idle step, so this rule has the last word. A held command is left
    // alone, otherwise an idle pass could enable it while something holds it.
    if (cmdFillDocument && !Commands->Held(cmdFillDocument))
        cmdFillDocument->setEnabled(!HeaderReadOnly());
    if (cmdFillDocument)
        ctBitBtnCountAm->setEnabled(cmdFillDocument->isEnabled());
}

void TD1702DocForm::FillFailed(const QString& message, const QString& title)
{
    if (Document && Document->Rows)
        Document->Rows->CancelUpdates();
    // Refreshed before the message box opens, so the window behind it already shows the restored
    // rows.
    ShowValues();
    ShowMessageBox(message, title, MB_OK | MB_ICONERROR);
}

void TD1702DocForm::cmdFillDocumentExecute()
{
    // Checked again here and not left to the action's enabled state, as the method is public and
    // can be called directly.
    if (!Document || !Document->Rows || HeaderReadOnly())
        return;
    if (RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) == 0) {
        ShowMessageBox(QStringLiteral("Не выбрана хозоперация!"), QStringLiteral("Контроль!"), MB_OK | MB_ICONERROR);
        return;
    }
    // A reformation by an operation of another type has nothing to fill: it is said before anything
    // is asked or cleared.
    const QString type = DataLayer::ValueText(OperationValue(QStringLiteral("_TYPEOPER_"))).trimmed();
    // Trimmed above, so padding in the stored type does not matter. For a reconciliation the flag
    // has no effect.
    const bool balances = type == QStringLiteral("САЛЬДО_ВД");
    if (!IsReconciliation() && !balances && type != QStringLiteral("СТОРНО_ВД")) {
        ShowMessageBox(QStringLiteral("Хозоперация документа не является операцией реформации баланса (тип операции "
                                      "\"САЛЬДО_ВД\" или \"СТОРНО_ВД\"): табличная часть не заполнена."),
                       QStringLiteral("Контроль!"), MB_OK | MB_ICONERROR);
        return;
    }
    // A refusal leaves before the page is switched or an engine is created.
    if (!AskFillTableParts(false))
        return;
    if (ctPageControl)
        ctPageControl->setCurrentIndex(GridPageIndex);
    if (IsReconciliation())
        FillReconciliation();
    else
        FillReformation(balances);
}

void TD1702DocForm::RunFill(const std::function<bool(QString*)>& fill, const QString& title)
{
    // A fill can fail in two ways: it returns false with its text in error, or throws EDnError,
    // whose message is put there. In both cases done stays false; other exceptions pass on to the
    // caller.
    QString error;
    bool done = false;
    {
        // The inner block limits the life of the busy guard: it ends on success, failure or
        // exception alike, and before the values are shown or a message box waits for the user.
        TFillBusy busy(this, Commands.get(), {cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions")), cmdCustomElementExit},
                       Document->Rows, {ctDBGrid});
        try {
            done = fill(&error);
        } catch (const EDnError& e) {
            error = e.Message();
        }
    }
    Status(QString());
    Modified = true;
    if (!done) {
        FillFailed(error, title);
        return;
    }
    // Only a successful fill gets here, so the document's sum is not taken from rows that were
    // cancelled.
    Document->RecalcDocSumFromRows(false);
    ShowValues();
}

void TD1702DocForm::FillReconciliation()
{
    TRegisterReconciliation reconciliation(Document);
    reconciliation.Progress = Status;
    // Capturing the local engine by reference works because RunFill calls the function before it
    // returns and does not keep it.
    RunFill([&reconciliation](QString* error) { return reconciliation.Run(error); }, kControl);
}

void TD1702DocForm::FillReformation(bool balances)
{
    TBalanceReformation reformation(Document);
    reformation.Progress = Status;
    RunFill([&reformation, balances](QString* error) { return balances ? reformation.FillBalances(error) : reformation.FillStorno(error); },
            QStringLiteral("Контроль!"));
    // What could not be carried, in the main window's messages.
    if (!reformation.Messages.isEmpty())
        if (TAppConsole* console = AppConsole()) {
            // Reached after a failed fill as well, so messages gathered up to the failure are
            // still listed, after the error box has closed.
            console->ShowMonitor();
            for (const QString& line : reformation.Messages)
                console->AddMonitorMessage(line);
        }
}

void TD1702DocForm::cmdPrintGridToMonitorExecute()
{
    // The question box takes the focus, so its holder is remembered and gets it back whatever the
    // answer.
    QWidget* focused = QApplication::focusWidget();
    const int answer = ShowMessageBox(QStringLiteral("Вывести табличную часть документа в монитор?"), kControl,
                                      MB_YESNO | MB_ICONQUESTION);
    if (focused)
        focused->setFocus();
    if (answer != IDYES || !Document)
        return;
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    // The former state is kept so that a grid already disabled does not come out enabled.
    const bool gridEnabled = ctDBGrid && ctDBGrid->isEnabled();
    if (ctDBGrid)
        ctDBGrid->setEnabled(false);
    try {
        // The lines are built in full before the monitor is shown; if building them throws, the
        // monitor is not opened.
        const QStringList lines = TRegisterReconciliation::MonitorLines(Document);
        console->ShowMonitor();
        for (const QString& line : lines)
            console->AddMonitorMessage(line);
    } catch (...) {
        // Without this an exception would leave the grid disabled; it is then passed on unchanged.
        if (ctDBGrid)
            ctDBGrid->setEnabled(gridEnabled);
        throw;
    }
    if (ctDBGrid)
        ctDBGrid->setEnabled(gridEnabled);
}
