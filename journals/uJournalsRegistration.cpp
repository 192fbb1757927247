/*
 * Registers the journal entries form and the totals window, and installs the hook that prints a
 * document's accounting certificate.
 */
#include "journals/uJournalsRegistration.h"

#include "core/references/uRefValues.h"
#include "documents/uDocument.h"
#include "documents/uJournalEntries.h"
#include "journals/uJournalEntriesForm.h"
#include "journals/uPrintEntries.h"
#include "journals/uTotalsForm.h"

void RegisterJournalWindows()
{
    TJournalEntriesForm::Register();
    InstallBookkeepingTotalsWindow();
    // A document's accounting certificate: a journal of its entries printed and freed.
    TDocument::EntriesCertificateHook() = [](TDocument* document) {
        // The journal is local to the call and is freed on return, so PrintEntries must be done
        // with it by then.
        TJournalEntries journal(nullptr, RefIdOf(document->JournalValue(QStringLiteral("_ID_"))), true, true);
        if (journal.Loaded)
            PrintEntries(&journal, true);
    };
}
