#pragma once
// Registers the spreadsheet and rich-text editor windows with the form factories (once at the
// program's start).

void RegisterWorkbookWindows();
