#pragma once
// Registers the windows of the journals with the form factories and the object runner (called once
// at the program's start).

// The journal commands of the menu open the journal of documents window; the journal of entries
// and the bookkeeping totals open in their windows.
void RegisterJournals();
// The journal of entries and the bookkeeping totals open in their windows.
void RegisterJournalWindows();
