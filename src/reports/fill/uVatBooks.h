#pragma once
// The VAT registers: the purchase book and the sales book (the main book and its additional
// sheets of the current or of a corrected period, in the newer and the older template layout,
// printed as the book or as the register of invoices) and the journal of received and issued
// invoices, each from the report table its parameter form computed.

class TDNReport;

void FillPurchaseSalesBook(TDNReport& report);
void FillInvoiceJournal(TDNReport& report);

// Registers the two routines with the report engine, with their sections and values.
void RegisterVatBooks();
