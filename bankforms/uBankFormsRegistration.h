#pragma once
// Installs the bank document forms (payment orders, payment requests, acceptances) in the document
// form factory.
void RegisterBankForms();
