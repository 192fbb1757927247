/*
 * Builds one UNION ALL query per batch of tables and hands the results over in table order,
 * falling back to single queries when the batch fails.
 */
#include "platform/firebird/uFbTableAggregates.h"

#include <algorithm>

namespace uFbTableAggregates {

// Tables in one statement: well below the engine's limit of contexts and statement length.
constexpr qsizetype kBatch = 64;

}  // namespace uFbTableAggregates

void FbAggregatePerTable(TFbTransaction& tr, const QString& aggregate, const QStringList& tables,
                         const std::function<void(qsizetype index, const QVariant& value)>& take)
{
    // Names go into the query text itself, so all are checked before the first query runs.
    for (const QString& t : tables)
        if (!FbIsPlainIdentifier(t))
            throw EFirebirdError(QStringLiteral("Недопустимое имя таблицы: %1").arg(t));
    for (qsizetype from = 0; from < tables.size(); from += uFbTableAggregates::kBatch) {
        const qsizetype to = std::min(tables.size(), from + uFbTableAggregates::kBatch);
        QStringList parts;
        // Each part carries its place in the batch, since UNION ALL promises no row order: table
        // 70 is in the batch from 64 and returns 6.
        for (qsizetype i = from; i < to; ++i)
            parts << QStringLiteral("select %1, %2 from %3").arg(i - from).arg(aggregate, tables[i]);
        std::vector<QVariant> values(size_t(to - from));
        bool batched = true;
        try {
            for (const TFbRow& r : FbQueryRows(tr, parts.join(QStringLiteral(" union all "))))
                values.at(size_t(r.at(0).toLongLong())) = r.at(1);
        } catch (const EFirebirdError&) {
            batched = false;
        }
        // take runs outside the try, so an error it throws does not start the re-reading.
        for (qsizetype i = from; i < to; ++i)
            take(i, batched ? values[size_t(i - from)] : FbQueryValue(tr, QStringLiteral("select %1 from %2").arg(aggregate, tables[i])));
    }
}
