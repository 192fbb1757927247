#pragma once
// Hooks the printed forms into the print entry of the documents (TPrintDocument): from then on
// printing a document fills its print template and shows it in a spreadsheet editor window.

void InstallDocumentPrinting();
