/*
 * Helpers that put rows into the shared test storage, take them out again and read what a data set
 * shows. The deleting functions look up the real table name through an unopened TDnDataSet and
 * commit before and after their statements, so they also commit whatever a test left pending.
 * TCatalogueBooks ties catalogue rows to its own lifetime and reloads the host on both changes;
 * its database must outlive it.
 */
#include "tRegFormsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tRegForms {

void ClearTables(const QStringList& keys)
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
    for (const QString& key : keys) {
        TDnDataSet set(nullptr, key);
        // The condition matches each row whose id is not null, whatever its sign.
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    if (storage->InTransaction())
        storage->Commit();
}

TCatalogueBooks::TCatalogueBooks(tRegisterFixture::TRegisterDb* db, const QStringList& kinds) : FDb(db)
{
    // Ids of their own, apart from the rows the configuration keeps (the chart's, made with its id).
    int id = 9000;
    // Ids are requested from 9001 upwards. CODE is what follows the first dot: "СПРАВОЧНИК.ВАЛЮТА"
    // gives "ВАЛЮТА".
    for (const QString& kind : kinds)
        FIds.insert(kind, db->Insert(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"),
                                     {{QStringLiteral("ID"), cds::Value(++id)},
                                      {QStringLiteral("CODE"), cds::Value(kind.section(QLatin1Char('.'), 1))},
                                      {QStringLiteral("KIND"), cds::Value(kind)},
                                      {QStringLiteral("DESCR"), cds::Value(kind)},
                                      {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                                      {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                                      {QStringLiteral("LEVEL"), cds::Value(9)}}));
    EXPECT_TRUE(db->Host->Reload()) << db->Host->Error.toStdString();
}

TCatalogueBooks::~TCatalogueBooks()
{
    // The rows go first, so that the reload drops them from what the host holds.
    DeleteRows(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), FIds.values());
    FDb->Host->Reload();
}

void DeleteRows(const QString& tableKey, const QList<int>& ids)
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
    TDnDataSet set(nullptr, tableKey);
    for (int id : ids)
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(set.TableName).arg(id));
    if (storage->InTransaction())
        storage->Commit();
}

void Settle()
{
    // Takes at least about 100 ms; several rounds let work posted by one round run in the next.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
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
    // A record number above zero marks a real row to return to; otherwise the cursor stays where
    // the walk ended.
    if (at > 0)
        c->SetRecNo(at);
    return ids;
}

}  // namespace tRegForms
