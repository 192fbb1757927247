#pragma once
// The institution exchange file read into the rows of an estimate, debts or limits interchange
// document: attribute lines, "###", number lines, "@@@" per row, "$$$" at the end. Which line goes
// to which rows column follows the column KIND texts of the dictionary: a name in angle brackets
// is an attribute (references resolved by code, the counterparty by INN, the contract by owner and
// code), a name in square brackets a number. A malformed file (a block of another form, a block
// without its "###" or "@@@", a number that does not convert, no "$$$") is refused whole with the
// line named; a file of another institution than the document's asks first.

namespace Interchange {

class TLoadDocument;

// Reads the loader's lines into its target document; false with the loader's LastError set, the
// rows and the journal record then untouched.
bool ReadExchangeFile(TLoadDocument& loader);

}  // namespace Interchange
