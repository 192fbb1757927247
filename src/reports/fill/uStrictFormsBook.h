#pragma once
// The book of strict-reporting forms: a sheet per kind of form (its opening line, the forms received and
// issued with their totals, its closing line), inserted in front of the sheets before it, and a title
// sheet first.

class TDNReport;

void FillStrictFormsBook(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterStrictFormsBook();
