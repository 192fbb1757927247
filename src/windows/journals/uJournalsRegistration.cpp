/*
 * Connects the journal windows and the printing of a document's accounting certificate to the rest
 * of the program. RegisterJournals also runs RegisterJournalWindows, so calling the first covers
 * both.
 */
#include "windows/journals/uJournalsRegistration.h"

#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uPrintEntries.h"
#include "windows/journals/uTotalsForm.h"

void RegisterJournals()
{
    TJournalDocForm::Register();
    RegisterJournalWindows();
}

void RegisterJournalWindows()
{
    TJournalEntriesForm::Register();
    InstallBookkeepingTotalsWindow();
    // A document's accounting certificate: a journal of its entries printed and freed.
    TDocument::EntriesCertificateHook() = [](TDocument* document) {
        // The entries are selected by the document's _ID_; when they fail to load, nothing is
        // printed.
        TJournalEntries journal(nullptr, RefIdOf(document->JournalValue(QStringLiteral("_ID_"))), true, true);
        if (journal.Loaded)
            PrintEntries(&journal, true);
    };
}
