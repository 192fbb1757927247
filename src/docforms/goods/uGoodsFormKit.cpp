/*
 * Gives the form's parts guarded access to single column values: the column is tested first, so a
 * table without it yields an empty value or no change.
 */
#include "docforms/goods/uGoodsFormKit.h"

#include "core/data/uDnDataSet.h"

#include <memory>

namespace GoodsFormKit {

const QString kDocControl = QStringLiteral("Контроль документа");

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

bool Column(TDnDataSet* set, const QString& key)
{
    // Only the first underscore goes: "_NPP_" is looked up as "NPP_".
    QString column = key;
    if (column.startsWith(QLatin1Char('_')))
        column = column.mid(1);
    return set && set->Columns.FindByName(column);
}

void SetValue(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    if (!set || set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly() || !Column(set, key))
        return;
    // The value is posted to the set only; nothing here applies it to the database.
    set->Edit();
    set->SetFieldValue(key, value);
    set->Post();
}

cds::Value BookValue(const QString& table, int id, const QString& key)
{
    if (id == 0)
        return {};
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
    if (!set || !set->IsReady || !Column(set.get(), key))
        return {};
    set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!set->Open() || set->RecordCount() == 0)
        return {};
    return set->GetFieldValue(key);
}

}  // namespace GoodsFormKit
