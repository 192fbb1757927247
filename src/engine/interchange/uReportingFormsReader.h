#pragma once
// The reporting-forms file of a subordinate institution: its forms, written with the forms' text
// templates (".shb"), read into rows of reporting-form documents ("ДИ_ВНО"). The export names of
// the file become the value names of the form's workbook template (".vts") through a mapping made
// from both templates of the forms folder, once per form and load.

#include <QString>

namespace Interchange {

class TLoadDocument;

// The chart-of-accounts code of a budget account number: up to 4 characters as they are, else
// characters 2-4, ".", 5-6, ".", 1, and for 8 characters "." 6-7, for 10 characters "." 8-9.
QString AccountCodeOfBudgetNumber(const QString& number);

// Reads the loader's lines into its target document or, without one, into new documents (one per
// report date and form); false with the loader's LastError set.
bool ReadReportingForms(TLoadDocument& loader);

}  // namespace Interchange
