#pragma once
// Installs the settlement document forms with the document form factory: VAT book lines, offsets
// of advances and the parents' fee.

void RegisterSettleForms();
