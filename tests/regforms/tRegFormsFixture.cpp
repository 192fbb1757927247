/*
 * Empties the tables behind given data set keys for a fresh start, and lists the identifiers a
 * data set now holds, in its current order.
 */
#include "tRegFormsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"

namespace tRegForms {

void ClearTables(const QStringList& keys)
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
    for (const QString& key : keys) {
        // The set is made only to turn the key into its table name.
        TDnDataSet set(nullptr, key);
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    if (storage->InTransaction())
        storage->Commit();
}

QList<int> ShownIds(TDnDataSet* set)
{
    QList<int> ids;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (!c->Active())
        return ids;
    const int at = c->RecNo();
    for (c->First(); !c->Eof(); c->Next())
        ids << RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    // A position of 0 or less is not restored.
    if (at > 0)
        c->SetRecNo(at);
    return ids;
}

}  // namespace tRegForms
