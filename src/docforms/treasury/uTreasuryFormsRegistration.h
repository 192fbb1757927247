#pragma once
// Installs the Treasury document forms with the document form factory: budget obligations and
// contract breakdowns, personal-account lines, Treasury requests and state-contract registration,
// state-contract execution and Treasury clarifications.

void RegisterTreasuryForms();
