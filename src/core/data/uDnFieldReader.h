#pragma once
// Reading the same keys of a data set row after row: each key's field is found once, as
// GetFieldValue finds it, and read straight away on the rows after it.

#include "platform/cds/uCdsTypes.h"

#include <vector>

class TDnDataSet;
namespace cds { class Field; }

class TDnFieldReader
{
public:
    explicit TDnFieldReader(TDnDataSet& set) : FSet(set) {}
    // The value of a key on the current row, as GetFieldValue gives it. A key is known by its
    // address: a text that lives as long as the reader (a literal).
    cds::Value Value(const char* key);

private:
    struct TKnown {
        const char* Key;
        int Index;
        const cds::Field* Field;
    };
    TDnDataSet& FSet;
    std::vector<TKnown> FKnown;
};
