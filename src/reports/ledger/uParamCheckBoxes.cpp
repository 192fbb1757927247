/*
 * Moves settings between check boxes and the fields of a parameter record, where a flag is the
 * text "1" or "0", and builds the rows of per-level boxes. Loading blocks the boxes' signals so
 * that it does not trigger storing. Writing opens the record only for a value that differs, and
 * the caller of WriteParam has to post it.
 */
#include "reports/ledger/uParamCheckBoxes.h"

#include "core/data/uDnDataSet.h"
#include "shell/mainwindow/uShellServices.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

bool ParamRecordReady(TDnDataSet* record)
{
    return record && record->ctClientDataSet1 && record->ctClientDataSet1->Active();
}

QString ParamText(TDnDataSet* record, const QString& key)
{
    return record->GetFieldValue(key).toString().trimmed();
}

// Only "1" counts as set; an empty field or any other text reads as off.
bool ParamFlag(TDnDataSet* record, const QString& key)
{
    return ParamText(record, key) == QStringLiteral("1");
}

// The prefix "ISFILTER" and level 3 give "_ISFILTER3_".
QString ParamLevelKey(const char* prefix, int level)
{
    return QStringLiteral("_%1%2_").arg(QString::fromLatin1(prefix)).arg(level);
}

void WriteParam(TDnDataSet* record, const QString& key, const QString& value)
{
    // An equal value leaves the record's state alone, which is why callers test for Browse before
    // posting.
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
    // One post covers all the boxes, and none is made when nothing changed.
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
}

QFrame* NewLevelSwitchRows(QWidget* parent, const QStringList& captions, const QStringList& names, std::array<QFrame*, 5>& panels,
                           const std::vector<std::array<QCheckBox*, 5>*>& boxes, const std::function<void()>& changed)
{
    auto* levels = new QFrame(parent);
    levels->setObjectName(QStringLiteral("ctPanelLevels"));
    auto* column = new QVBoxLayout(levels);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    for (const QString& caption : captions)
        head->addWidget(new QLabel(caption, levels));
    column->addLayout(head);
    // Text that is not a number gives 0, which shows all levels; 7 is cut to 5.
    const int maxLevel = std::clamp(ShellServices()->GeneralOption(QStringLiteral("_MAXLEVEL_")).trimmed().toInt(), 0, 5);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        auto* panel = new QFrame(levels);
        panel->setObjectName(QStringLiteral("ctPanelAnl") + n);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        // Stops at the shorter of the two lists, so each box made has both a name and an array to
        // go to.
        for (size_t k = 0; k < boxes.size() && k < size_t(names.size()); ++k) {
            auto* b = new QCheckBox(panel);
            b->setObjectName(names[qsizetype(k)] + n);
            row->addWidget(b);
            QObject::connect(b, &QCheckBox::toggled, levels, [changed] { changed(); });
            (*boxes[k])[size_t(i)] = b;
        }
        // Hidden levels still get their panel and boxes, so callers can go through all five
        // elements.
        panels[size_t(i)] = panel;
        // The levels the configuration keeps (all five when it does not say).
        panel->setVisible(maxLevel == 0 || i < maxLevel);
        column->addWidget(panel);
    }
    return levels;
}
