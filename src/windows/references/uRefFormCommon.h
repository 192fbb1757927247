#pragma once
// Small helpers shared by the parts of the reference-book window: the key a book is known by (its
// rights key) and the current user's options.

#include <QString>

class TReferenceCustom;

namespace RefFormCommon {

// The book's key (its rights key); empty without a book.
QString Key(const TReferenceCustom* book);
// The current user's option of that key, trimmed; empty without a console.
QString UserOption(const QString& key);

}  // namespace RefFormCommon
