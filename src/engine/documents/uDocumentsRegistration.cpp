/*
 * Registers the journal's document type at once and queues the installation of the entries journal
 * for each console created.
 */
#include "engine/documents/uDocumentsRegistration.h"

#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "shell/startup/uProgramHooks.h"

void RegisterDocuments(TProgramHooks& hooks)
{
    TJournalDoc::Register();
    hooks.ConsoleCreated.push_back([](TAppConsole& console) { InstallJournalEntries(console); });
}
