#pragma once
// Registers the element forms of print-form templates, report visibility and the external
// reporting books with the element-form factory (after the common forms, whose kinds they take over),
// and the look-up of stored rows they share.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

void RegisterTemplateForms();

// The stored values of a row of a book by its id (the columns by their keys, "_CODE_"); empty when
// there is no such row.
QHash<QString, cds::Value> StoredRow(const QString& tableKey, int id, const QStringList& keys);
