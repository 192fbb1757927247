#pragma once
// Condition texts built from values. Every value that comes from a user, a file or a stored
// row goes through these helpers, so that it can never change what a statement does.

#include <QList>
#include <QString>
#include <QVariant>

#include "platform/cds/uCdsTypes.h"

namespace SqlText {
// A text between single quotes, inner quotes doubled.
QString Quote(const QString& text);
// A number as the condition language writes it: "." as the decimal separator, no exponent,
// no trailing zeros after the point.
QString Number(double value);
// A value for a condition: numbers as numbers, dates in the short date format and every other
// value as quoted text. A null value gives an empty text and sets *isNull.
QString Value(const cds::Value& value, bool* isNull = nullptr);
// "(<column> in (<v1>,<v2>,...))"; an empty list gives a condition that selects nothing.
QString InList(const QString& column, const QList<cds::Value>& values);
// The condition that selects no row.
QString Nothing();
}
