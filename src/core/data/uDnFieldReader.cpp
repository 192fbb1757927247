#include "core/data/uDnFieldReader.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

cds::Value TDnFieldReader::Value(const char* key)
{
    const cds::ClientDataSet* data = FSet.ctClientDataSet1;
    // A field found before still stands at its place: a set opened again on other fields has
    // the key looked up anew.
    auto known = FKnown.begin();
    while (known != FKnown.end() && known->Key != key)
        ++known;
    if (known != FKnown.end() && data && known->Index < data->FieldCount() && data->Fields(known->Index) == known->Field)
        return TDnDataSet::FieldValue(*known->Field);
    const cds::Field* field = FSet.FieldOfKey(QString::fromLatin1(key));
    if (!field)
        return {};
    const TKnown found{key, field->Index(), field};
    if (known != FKnown.end())
        *known = found;
    else
        FKnown.push_back(found);
    return TDnDataSet::FieldValue(*field);
}
