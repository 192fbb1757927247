#include "reports/ledger/uParamCheckBoxes.h"

#include "core/data/uDnDataSet.h"

#include <QAbstractButton>

bool ParamRecordReady(TDnDataSet* record)
{
    return record && record->ctClientDataSet1 && record->ctClientDataSet1->Active();
}

QString ParamText(TDnDataSet* record, const QString& key)
{
    return record->GetFieldValue(key).toString().trimmed();
}

bool ParamFlag(TDnDataSet* record, const QString& key)
{
    return ParamText(record, key) == QStringLiteral("1");
}

QString ParamLevelKey(const char* prefix, int level)
{
    return QStringLiteral("_%1%2_").arg(QString::fromLatin1(prefix)).arg(level);
}

void WriteParam(TDnDataSet* record, const QString& key, const QString& value)
{
    if (ParamText(record, key) == value)
        return;
    if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
        record->Edit();
    record->SetFieldValue(key, cds::Value(value));
}

void LoadParamCheckBoxes(TDnDataSet* record, const QList<TParamCheckBox>& boxes)
{
    if (!ParamRecordReady(record))
        return;
    for (const TParamCheckBox& b : boxes) {
        const QSignalBlocker block(b.Box);
        b.Box->setChecked(ParamFlag(record, b.Key));
    }
}

void StoreParamCheckBoxes(TDnDataSet* record, const QList<TParamCheckBox>& boxes)
{
    if (!ParamRecordReady(record))
        return;
    for (const TParamCheckBox& b : boxes)
        WriteParam(record, b.Key, b.Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
}
