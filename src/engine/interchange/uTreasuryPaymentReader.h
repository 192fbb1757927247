#pragma once
// The Treasury payment file "2006.01" read into the rows of a payment-documents interchange
// document: a "PP|" record gives the number, date, personal account and recipient of a payment
// document to the "PPST|" records after it, each of which is a row with the budget classification
// resolved by code and the amount read from kopecks.

#include <QString>

namespace Interchange {

class TLoadDocument;

// Reads the loader's lines into its target document; false with the loader's LastError set, the
// rows then untouched.
bool ReadTreasuryPayments(TLoadDocument& loader);

// Roubles of an amount written in whole kopecks ("12345" → 123.45); ok false when the text is not
// a whole number (64-bit). An empty text is 0.
double KopecksToRubles(const QString& text, bool* ok = nullptr);

}  // namespace Interchange
