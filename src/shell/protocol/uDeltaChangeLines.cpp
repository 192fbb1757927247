/*
 * Reads the pending delta of a data set once and turns it record by record, column by column, into
 * text lines.
 */
#include "shell/protocol/uDeltaChangeLines.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

QStringList DeltaChangeLines(TDnDataSet* set)
{
    QStringList lines;
    if (!set || set->ctClientDataSet1->ChangeCount() == 0)
        return lines;
    const cds::Delta delta = set->ctClientDataSet1->GetDelta();
    const int idColumn = delta.FieldIndex(u"ID_");
    for (const cds::DeltaRecord& r : delta.records) {
        const QString id = idColumn >= 0 && size_t(idColumn) < r.newValues.size()
                               ? DataLayer::ValueText(r.newValues[size_t(idColumn)])
                               : QString();
        const bool modified = r.kind == cds::UpdateKind::Modified;
        for (size_t i = 0; i < delta.fields.size() && i < r.changed.size(); ++i) {
            // A modified record is judged by its changed flags alone, so a flagged column gets a
            // line even when both texts are equal; for the other kinds the texts decide.
            if (modified && !r.changed[i])
                continue;
            // A side without a value counts as empty text, so an inserted row shows nothing before
            // the arrow.
            const QString oldText = i < r.oldValues.size() ? DataLayer::ValueText(r.oldValues[i]) : QString();
            const QString newText = i < r.newValues.size() ? DataLayer::ValueText(r.newValues[i]) : QString();
            if (modified || oldText != newText)
                lines << QStringLiteral("ID_=%1: %2 %3 -> %4").arg(id, delta.fields[i].name, oldText, newText);
        }
    }
    return lines;
}
