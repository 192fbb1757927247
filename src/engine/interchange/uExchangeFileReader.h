#pragma once
// The institution exchange file read into the rows of an estimate, debts or limits interchange
// document: attribute lines, "###", number lines, "@@@" per row, "$$$" at the end. Which line goes
// to which rows column follows the column KIND texts of the dictionary: a name in angle brackets
// is an attribute (references resolved by code, the counterparty by INN, the contract by owner and
// code), a name in square brackets a number.

namespace Interchange {

class TLoadDocument;

// Reads the loader's lines into its target document; false with the loader's LastError set, the
// rows and the journal record then untouched.
bool ReadExchangeFile(TLoadDocument& loader);

}  // namespace Interchange
