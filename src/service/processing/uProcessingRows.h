#pragma once
// The rows of a data set read into memory (chosen columns), without moving its current record:
// the processings read the console's shared data sets this way.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TDnDataSet;

struct TProcessingRow
{
    QHash<QString, cds::Value> Values;   // by column name
    QString Text(const QString& column) const { return Values.value(column).toString().trimmed(); }
    qint64 Int(const QString& column) const { return Values.value(column).toInt(); }
};

// A stored value as trimmed text.
inline QString TrimmedText(const cds::Value& value)
{
    return value.toString().trimmed();
}

namespace ProcessingRows {
// The rows of an open data set (none when it is not open), in its order or sorted by a column's
// text; the data set's current record stays where it was.
QList<TProcessingRow> Read(TDnDataSet* set, const QStringList& columns, const QString& sortColumn = QString());
}
