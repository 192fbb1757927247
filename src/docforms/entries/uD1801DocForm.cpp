/*
 * Opens a document whose content is typed in the grid: the constructor takes the base form, hides
 * the account panel, the operation choice and the analytic frames, and puts the document into grid
 * editing. It then builds the command table, whose state the idle handler refreshes from there on.
 * Writing is left to the base form.
 */
#include "docforms/entries/uD1801DocForm.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"

#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QFormLayout>
#include <QTabWidget>

QList<QPair<QString, QStringList>> TD1801DocForm::FieldKeys()
{
    return {{QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
             {"ID_", "DOCNUM_", "DOCDATE_", "IDURL_", "IDUA_", "IDCUR_", "DOCSUM_", "KAGNAME_", "IDKAG_", "IDDOG_",
              "IDACCKAG_"}},
            {QStringLiteral("ДОКУМЕНТ.ОПЕРАЦИЯ"), {"CONNECT_", "DESCR_"}},
            {QStringLiteral("ДОК.ТАБЛИЦА.ОПЕРАЦИЯ"), {"CONNECT_", "NPP_"}}};
}

TD1801DocForm::TD1801DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // The header shows no accounts and no business operation; the rows are typed in the grid.
    ctPanelAccount->hide();
    ctEnumChoiceFrameHOper->hide();
    for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS, ctAnalitFrameDS, ctAnalitFrameNS, ctAnalitFrameEltBS,
                            ctAnalitFrameEltKS, ctAnalitFrameEltDS, ctAnalitFrameEltNS}) {
        f->Done();
        f->hide();
    }
    if (Document)
        Document->GridEditMode = true;
    QList<TDocFormCommand> table = StandardTableCommands(this);
    table << StandardCommand(this, "cmdAbout", 4, 50) << StandardCommand(this, "cmdEntries", 5, 41)
          << StandardCommand(this, "cmdPrintBuhSpravka", 5, 30);
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // Run once by hand so that the commands have their state before the first idle event. Commands
    // must exist by now, as the handler stops early without it.
    ApplicationEvents1Idle();
}

TD1801DocForm::~TD1801DocForm() = default;

bool TD1801DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

bool TD1801DocForm::SyncJournalRecord()
{
    // Nothing in this form supplies a counterparty, so empty values are passed.
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

void TD1801DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    Commands->Idle(IsActiveWindow(), ctDBGrid);
    Commands->SyncButtons();
}
