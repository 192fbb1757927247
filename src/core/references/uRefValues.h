#pragma once
// Reading the stored values of reference rows: identifiers and the one-character flags.

#include "platform/cds/uCdsTypes.h"

// An identifier column's value; 0 for null or anything that is not a number.
inline int RefIdOf(const cds::Value& value)
{
    bool ok = false;
    const qint64 v = value.toInt(&ok);
    return ok ? int(v) : 0;
}

// A flag column's value: "1" (or the number 1) is set, anything else is not.
inline bool RefFlagOf(const cds::Value& value)
{
    if (value.isNumber())
        return value.toInt() == 1;
    return value.toString().trimmed() == QLatin1String("1");
}
