#pragma once
// Installs the invoice forms (received and issued VAT invoices) in the document form factory.
void RegisterInvoiceForms();
