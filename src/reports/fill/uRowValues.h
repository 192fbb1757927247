#pragma once
// The named values a fill routine sets on every row (the other side's account, the balance's side)
// often repeat from one row to the next. Setting a value in the book locates its name in the value
// table, edits and posts the record each time; here a value equal to the one last set under its name
// is left as it stands, as long as nothing has been written into the book's values since the
// routine's own last write (the value table's change stamp tells). The book reads the same texts.

#include "platform/cds/uCdsTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class DnF1Book;
namespace cds { class ClientDataSet; }

class TRowValues
{
public:
    explicit TRowValues(DnF1Book& book) : FBook(book) {}
    // DnF1Book::SetValue(name, value), left out where the book already holds that very value.
    void Set(const QString& name, const cds::Value& value);

private:
    DnF1Book& FBook;
    // The values last set, by name: the handful a routine sets on every row, looked for in order
    // (a name is compared far faster than it is hashed).
    struct TLast {
        QString Name;
        cds::Value Value;
    };
    std::vector<TLast> FLast;
    TLast* Last(const QString& name);
    const cds::ClientDataSet* FTable = nullptr;
    std::uint64_t FStamp = 0;   // the value table's change stamp after the last write
};
