#pragma once
// Installs the cash-desk document forms with the document form factory.

void RegisterCashForms();
