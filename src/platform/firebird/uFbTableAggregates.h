#pragma once
// One aggregate ("count(*)", "max(ID_)") of each of many tables, read with one statement for a
// batch of tables: a statement of its own for each of hundreds of tables made the engine compile
// and free hundreds of requests.

#include "platform/firebird/uFbClient.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Hands the aggregate over each table to take(index of the table, value), in the order of
// tables (a null QVariant where the aggregate is null). Every name must be a plain identifier
// (EFirebirdError otherwise). A batch the engine refuses (a table that is missing, columns of
// types that do not unite) is read again table by table: the tables before the failing one are
// handed over and the failure is the one the table's own statement reports.
void FbAggregatePerTable(TFbTransaction& tr, const QString& aggregate, const QStringList& tables,
                         const std::function<void(qsizetype index, const QVariant& value)>& take);
