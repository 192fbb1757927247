#pragma once
// Check boxes of a ledger report form bound to "1"/"0" fields of its parameter record: shown from the
// record and written back to it (posted), only the fields whose value changes.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QWidget;
class TDnDataSet;

struct TParamCheckBox
{
    QAbstractButton* Box = nullptr;
    QString Key;   // the field key, "_ISSUBSH_"
};

// The record is open with a current row.
bool ParamRecordReady(TDnDataSet* record);
// A field of the record as trimmed text.
QString ParamText(TDnDataSet* record, const QString& key);
// A field is "1".
bool ParamFlag(TDnDataSet* record, const QString& key);
// The field key of an analytic level's field: ("ISFILTER", 2) -> "_ISFILTER2_".
QString ParamLevelKey(const char* prefix, int level);
// Writes a field when its value changes (the record is put in edit; the caller posts).
void WriteParam(TDnDataSet* record, const QString& key, const QString& value);

// The boxes ticked as the record says, without their change signals.
void LoadParamCheckBoxes(TDnDataSet* record, const QList<TParamCheckBox>& boxes);
// The record's fields set from the boxes and posted.
void StoreParamCheckBoxes(TDnDataSet* record, const QList<TParamCheckBox>& boxes);

// The analytic levels' switches of a form: a panel ("ctPanelLevels") with the column captions and
// one row per level ("ctPanelAnl" + level) of check boxes named by `names` + level (one name per
// column, `boxes` receives them column by column), each calling `changed` when ticked or cleared;
// the rows beyond the levels the configuration keeps (the general option "_MAXLEVEL_") hidden.
QFrame* NewLevelSwitchRows(QWidget* parent, const QStringList& captions, const QStringList& names, std::array<QFrame*, 5>& panels,
                           const std::vector<std::array<QCheckBox*, 5>*>& boxes, const std::function<void()>& changed);
