#pragma once
// What the parts of the goods document form share: the caption of its document checks and the
// small readers and writers of columns (a value's text, a column's presence, a value set in the
// current record, a value of a book's element read by its id).

#include "core/data/uDataLayerCommon.h"

#include <QString>

class TDnDataSet;

namespace GoodsFormKit {

extern const QString kDocControl;

// The value's text, trimmed.
QString Text(const cds::Value& v);
// Whether the set has the column; the key may be written with its leading underscore.
bool Column(TDnDataSet* set, const QString& key);
// The value into the set's current record; nothing when the set is empty, read-only or lacks the column.
void SetValue(TDnDataSet* set, const QString& key, const cds::Value& value);
// A value of an element of a book, read by its id; empty when there is none.
cds::Value BookValue(const QString& table, int id, const QString& key);

}  // namespace GoodsFormKit
