#pragma once
// Registers the journal of documents as a list with the object runner and hooks the journal of
// entries into the console (once at the program's start).

struct TProgramHooks;

void RegisterDocuments(TProgramHooks& hooks);
