#pragma once
// Registers the windows of the journals with the form factories and the object runner (called once
// at the program's start).

void RegisterJournalWindows();
