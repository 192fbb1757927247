/*
 * Keeps the fixed run order of the chart tab apart from the code that does the work. PlannedStages
 * filters the table by source format and ticked settings and yields names; a name then leads to a
 * callback in a process-wide map filled through SetStage. The name string is the sole link between
 * the two, so it must match exactly on both sides.
 */
#include "service/migration/uUpgradeRun.h"

#include <QHash>

namespace {

QHash<QString, UpgradeRun::TStageRun>& Stages()
{
    static QHash<QString, UpgradeRun::TStageRun> stages;
    return stages;
}

}  // namespace

namespace UpgradeRun {

const std::vector<TUpgradeStage>& ChartStages()
{
    static const std::vector<TUpgradeStage> stages{
        {1, {QStringLiteral("DOCHECK")}, TUpgradeStage::Both, QStringLiteral("CheckChartMapping"), true},
        {2, {QStringLiteral("DOCOPYREF")}, TUpgradeStage::Both, QStringLiteral("CopyAnalyticsBooks"), false},
        {3, {QStringLiteral("DOCOPYENTRIES"), QStringLiteral("DOCOPYSALDO")}, TUpgradeStage::Dos,
         QStringLiteral("TransferDosEntries"), false},
        {3, {QStringLiteral("DOCOPYHOP")}, TUpgradeStage::Windows, QStringLiteral("TransferOperations"), false},
        {4, {QStringLiteral("DOCOPYSALDO")}, TUpgradeStage::Windows, QStringLiteral("TransferBalances"), false},
        {5, {QStringLiteral("DOCOPYENTRIES")}, TUpgradeStage::Windows, QStringLiteral("TransferDocuments"), false},
    };
    return stages;
}

TStageRun SetStage(const QString& name, TStageRun run)
{
    // An unknown name yields an empty function, so passing the result back to SetStage restores
    // the earlier state, including "not plugged in".
    TStageRun previous = Stages().value(name);
    if (run)
        Stages().insert(name, std::move(run));
    else
        Stages().remove(name);
    return previous;
}

TStageRun Stage(const QString& name)
{
    return Stages().value(name);
}

QStringList PlannedStages(const std::function<bool(const QString& setting)>& ticked, bool dos)
{
    QStringList names;
    for (const TUpgradeStage& stage : ChartStages()) {
        if ((stage.Format == TUpgradeStage::Dos && !dos) || (stage.Format == TUpgradeStage::Windows && dos))
            continue;
        // With DOCOPYSALDO alone ticked, a DOS source plans TransferDosEntries and a Windows
        // source TransferBalances.
        bool on = stage.Settings.isEmpty();
        for (const QString& s : stage.Settings)
            on = on || ticked(s);
        if (on)
            names << stage.Name;
    }
    return names;
}

}  // namespace UpgradeRun
