#pragma once
// The run order of the migration window: the stages of the chart tab in their fixed order, each
// with the setting that switches it on and the source format it belongs to, and the stages of the
// other tabs. The transfers plug their stage in by name; a stage not plugged in is named in the
// message list and the run goes on.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TUpgradeForm;

struct TUpgradeStage
{
    int Step = 0;
    // The settings any of which switches the stage on (empty: always).
    QStringList Settings;
    enum TFormat { Both, Dos, Windows } Format = Both;
    QString Name;              // "CheckChartMapping", "CopyAnalyticsBooks", ...
    bool EndsRunOnFailure = false;
};

namespace UpgradeRun {

// The chart tab's stages in the order they run.
const std::vector<TUpgradeStage>& ChartStages();
// A stage: true when it went through (false ends the run when the stage says so).
using TStageRun = std::function<bool(TUpgradeForm& form)>;
// Plugs a stage in by name (the operations tab uses "TransferOperations", the register tab
// "TransferStock" and "TransferFixedAssets"); returns the previous one.
TStageRun SetStage(const QString& name, TStageRun run);
TStageRun Stage(const QString& name);
// The names of the chart stages that run for the ticked settings and the format, in order.
QStringList PlannedStages(const std::function<bool(const QString& setting)>& ticked, bool dos);

}  // namespace UpgradeRun
