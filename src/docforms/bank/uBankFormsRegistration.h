#pragma once
// Installs the bank document forms (payment orders, payment requests, acceptances, bank statements) in the document
// form factory.
void RegisterBankForms();
