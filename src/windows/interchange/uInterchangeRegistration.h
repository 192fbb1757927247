#pragma once
// The interchange loader in the program: the journal's "Загрузить" reads the chosen file through
// the loader, and a document the loader made opens in its form (in edit mode) when the form of its
// kind is installed; otherwise the journal stands on it. The journal's "Выгрузить" writes the
// current document through the exchange file writer, its folder chosen in the folder dialog.

void RegisterInterchangeLoader();
