/*
 * Runs a document whose header holds one account and whose rows are filled from that account's
 * balances. The constructor adds the account frame, the row edits and the fill command to what the
 * base form has built. The command reads the account from the header, lets TWorkInProgressFill
 * write the rows and shows a message box on failure. Idle passes decide which grid column can be
 * edited and whether the command is enabled, so both follow the selected column and the header's
 * read-only state.
 */
#include "docforms/closing/uD0503DocForm.h"

#include "docforms/closing/uCostDocumentForm.h"
#include "engine/closing/uWorkInProgress.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TD0503DocForm::TD0503DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* np = AddFormPanel(ctPanelHeader, form, "ctPanelAccNP", &ctPanelAccNP);
    ctRefChoiceFrameAccNP = new TRefChoiceFrame(ctPanelAccNP);
    ctRefChoiceFrameAccNP->setObjectName(QStringLiteral("ctRefChoiceFrameAccNP"));
    // The dictionary names no book for this column: without it the frame would neither show,
    // find nor open the chart.
    ctRefChoiceFrameAccNP->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    np->addRow(QStringLiteral("Счет незаверш.пр-ва:"), ctRefChoiceFrameAccNP);
    if (Document && Document->Header) {
        ctRefChoiceFrameAccNP->SetDataSource(Document->Header, QStringLiteral("IDACCNP_"));
        ctRefChoiceFrameAccNP->Init();
        // Focus lands in the inner edit, so that is the object to watch; the frame may have none,
        // hence the test.
        if (ctRefChoiceFrameAccNP->ctDBEdit)
            ctRefChoiceFrameAccNP->ctDBEdit->installEventFilter(this);
    }
    QFormLayout* rowForm = AddCostRowPanel(this, &ctDBEditNpp, &ctDBEditEltSum);
    ctDBEditEltSumFull = new QLineEdit(ctTabSheetGridElement);
    ctDBEditEltSumFull->setObjectName(QStringLiteral("ctDBEditEltSumFull"));
    // Index 1 puts this edit right below the first row instead of at the end of the layout.
    rowForm->insertRow(1, QStringLiteral("Сумма на счете:"), ctDBEditEltSumFull);
    if (Document && Document->Rows)
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditEltSum, "_SUM_"},
                                 std::pair{ctDBEditEltSumFull, "_SUMFULL_"}})
            BindEdit(edit, Document->Rows, QString::fromLatin1(key));

    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdCheckSumInDocument", 3, 0) << StandardCommand(this, "cmdPrintDocument", 4, 30)
          << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 31)
          << TDocFormCommand{"cmdFillDocument", QStringLiteral("Заполнить"), QString(), QString(), -1, 0,
                             [this] { cmdFillDocumentExecute(); }, nullptr};
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // Looked up once the command table exists, because the button handler and the idle pass both
    // need the action.
    cmdFillDocument = Commands->Action(QStringLiteral("cmdFillDocument"));
    ctBitBtnCountAm = new QPushButton(QStringLiteral("Заполнить"), this);
    ctBitBtnCountAm->setObjectName(QStringLiteral("ctBitBtnCountAm"));
    if (form)
        form->addRow(ctBitBtnCountAm);
    // The button triggers the action instead of calling the method, so a disabled command also
    // blocks the click.
    connect(ctBitBtnCountAm, &QPushButton::clicked, this, [this] {
        if (cmdFillDocument && cmdFillDocument->isEnabled())
            cmdFillDocument->trigger();
    });
    // A virtual call in a constructor runs this class's version, so the first state is set here
    // without waiting for an idle event.
    ApplicationEvents1Idle();
}

TD0503DocForm::~TD0503DocForm() = default;

bool TD0503DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

void TD0503DocForm::ApplicationEvents1Idle()
{
    // Only "Сумма" is edited in the grid; the other columns on the row page.
    if (Document && ctDBGrid) {
        const cds::Field* field = ctDBGrid->SelectedField();
        // The whole name is compared after trimming and upper-casing: "sum_" matches, "SUMFULL_"
        // does not, and no selected field gives false. It is set first so that the base pass below
        // runs with the current column's mode.
        Document->GridEditMode = field && field->FieldName().trimmed().toUpper() == QStringLiteral("SUM_");
    }
    // Has to come before the hiding below, which overrides whatever visibility this pass leaves on
    // the frames.
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The header shows only the work-in-progress account.
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameDS, ctAnalitFrameNS})
        if (f && f->isVisible())
            f->setVisible(false);
    if (!Commands)
        return;
    // Comes before the fill action is set, so the state chosen below is the one that stays. A held
    // command remains disabled even on an editable document.
    Commands->Idle(isActiveWindow(), ctDBGrid);
    const bool editable = !HeaderReadOnly();
    if (cmdFillDocument)
        cmdFillDocument->setEnabled(editable && !Commands->Held(cmdFillDocument));
    ctBitBtnCountAm->setEnabled(editable);
}

bool TD0503DocForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && ctRefChoiceFrameAccNP
        && (watched == ctRefChoiceFrameAccNP || watched == ctRefChoiceFrameAccNP->ctDBEdit))
        ctRefChoiceFrameAccNPEnter();
    // The event goes on to the base form, so refreshing the account list does not swallow the
    // focus change.
    return TCustomDocumentForm::eventFilter(watched, event);
}

// Rebuilds the restriction each time focus enters the frame, so the choice follows the operation's
// current values. Document is used untested here: the constructor installs the filter only after
// finding Document and its header.
void TD0503DocForm::ctRefChoiceFrameAccNPEnter()
{
    const int filter = RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_")));
    const QString code = filter ? AccountCodeById(filter) : QString();
    ctRefChoiceFrameAccNP->IFin = DataLayer::ValueText(Document->JournalValue(QStringLiteral("_IFIN_"))).trimmed();
    // An account with code "20" gives a one-item list; id 0 or an empty code gives an empty list,
    // not a list holding one empty string.
    ctRefChoiceFrameAccNP->FilterAccountsByCodes(code.isEmpty() ? QStringList() : QStringList{code});
}

void TD0503DocForm::cmdFillDocumentExecute()
{
    if (!AskFillTableParts(false))
        return;
    const int account = RefIdOf(Document->HeaderValue(QStringLiteral("_IDACCNP_")));
    QString error;
    bool done = false;
    {
        // The busy state lasts until the closing brace, so it has ended before the message box
        // opens.
        TFillBusy busy(this, Commands.get(), {cmdFillDocument, Commands->Action(QStringLiteral("cmdMakeActions"))}, Document->Rows);
        TWorkInProgressFill fill(Document);
        fill.Progress = [](const QString& text) {
            if (TAppConsole* console = AppConsole())
                console->ShowStatusText(text);
        };
        // Failure arrives in two ways, a false result with the error text or an EDnError. After an
        // exception done is still false, so both end in the same message.
        try {
            done = fill.FillFromBalances(account, &error);
        } catch (const EDnError& e) {
            error = e.Message();
        }
    }
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(QString());
    // Set after a failed fill too, so a run that stopped part way still counts as a change.
    Modified = true;
    if (!done)
        ShowMessageBox(error, QStringLiteral("Контроль документа"), MB_OK | MB_ICONERROR);
}
