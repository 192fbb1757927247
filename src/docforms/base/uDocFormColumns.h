#pragma once
// The columns and values every part of the document form reads: whether a data set has a column,
// the account and analytics columns of an entry side, a value's text, flag and an element of a
// book by its id.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TDnDataSet;

namespace DocFormColumns {

// The entry sides: debit, credit, additional, tax accounting and the invoice account.
extern const QStringList kSides;

bool HasColumn(TDnDataSet* set, const QString& column);
QString Text(const cds::Value& v);
bool IsOne(const cds::Value& v);
// The columns of a side: the account and its five analytics.
QString AccountKey(const QString& side);
QString AnalitKey(int level, const QString& side);
// The values of one element of a book by its id, keyed "_COLUMN_"; empty when there is none.
QHash<QString, cds::Value> ElementValues(const QString& tableKey, int id);

}  // namespace DocFormColumns
