// The columns and values every part of the document form reads; see uDocFormColumns.h.

#include "docforms/base/uDocFormColumns.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"

namespace DocFormColumns {

const QStringList kSides = {QStringLiteral("BS"), QStringLiteral("KS"), QStringLiteral("DS"), QStringLiteral("NS"),
                            QStringLiteral("XS")};

bool HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->Columns.FindByName(column);
}

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

bool IsOne(const cds::Value& v)
{
    return Text(v) == QStringLiteral("1");
}

// The columns of a side: the account and its five analytics.
QString AccountKey(const QString& side)
{
    return QStringLiteral("_IDACC") + side + QLatin1Char('_');
}

QString AnalitKey(int level, const QString& side)
{
    return QStringLiteral("_IDANL%1%2_").arg(level).arg(side);
}

// The values of one element of a book by its id, keyed "_COLUMN_"; empty when there is none.
QHash<QString, cds::Value> ElementValues(const QString& tableKey, int id)
{
    QHash<QString, cds::Value> values;
    if (id == 0)
        return values;
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsReady)
        return values;
    book.AddCondition(QStringLiteral("ID_ = %1").arg(id), true);
    if (book.Open() && book.RecordCount() > 0) {
        cds::ClientDataSet* c = book.ctClientDataSet1;
        for (int i = 0; i < c->FieldCount(); ++i)
            values.insert(QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue());
    }
    return values;
}

}  // namespace DocFormColumns
