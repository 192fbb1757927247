#include "reports/fill/uRowValues.h"

#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <cmath>

namespace {

// Every value table of a book holds at least this many characters of a value: a text no longer than
// that is stored whole (a longer one is cut and reported on every set, so it is always set).
constexpr int kStoredWhole = 1000;

// A value that, set again, stores the same text: the same kind and the same content (a zero keeps
// its sign, a number that is not one is never the same).
bool Same(const cds::Value& a, const cds::Value& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case cds::Value::Kind::Int:
        return a.rawInt() == b.rawInt();
    case cds::Value::Kind::Float:
        return a.rawFloat() == b.rawFloat() && std::signbit(a.rawFloat()) == std::signbit(b.rawFloat());
    case cds::Value::Kind::Text:
        return a.rawText().size() <= kStoredWhole && a.rawText() == b.rawText();
    default:
        return false;
    }
}

} // namespace

TRowValues::TLast* TRowValues::Last(const QString& name)
{
    // A name the routine passes as the same literal every row is the same characters: found by
    // their address before any compare.
    for (TLast& last : FLast)
        if (last.Name.constData() == name.constData() && last.Name.size() == name.size())
            return &last;
    for (TLast& last : FLast)
        if (last.Name == name)
            return &last;
    return nullptr;
}

void TRowValues::Set(const QString& name, const cds::Value& value)
{
    const cds::ClientDataSet* table = FBook.ValueTable;
    if (!table || table != FTable || table->ChangeStamp() != FStamp) {
        FLast.clear();   // written by others since: every value is set afresh
    } else if (const TLast* last = Last(name); last && Same(last->Value, value)) {
        return;
    }
    FBook.SetValue(name, value);
    FTable = FBook.ValueTable;
    FStamp = FTable ? FTable->ChangeStamp() : 0;
    if (TLast* known = Last(name)) {
        known->Value = value;
        return;
    }
    // the book finds a name in any letter case: another spelling kept before now holds this value
    std::erase_if(FLast, [&name](const TLast& last) { return last.Name.compare(name, Qt::CaseInsensitive) == 0; });
    FLast.push_back({name, value});
}
