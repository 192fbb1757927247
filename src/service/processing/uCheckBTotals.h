#pragma once
// The rebuild of the stored bookkeeping totals of one year from the journal of entries, without a
// screen. The whole rebuild is one unit: every write of every stage happens in one transaction, so
// a failed stage, a break or a killed program leaves the register exactly as it was.
//
// Stages: 0 opening balances (turnovers of the range's months cleared, keys recomputed, the year
// before's closing balances carried), 1 turnovers posted again from the posted entries of the
// range, 2 the rebuilt rows written over the stored ones, 3 redundant rows folded and opening
// balances of groups that cancel out cleared, 4 empty rows deleted. Stages 3 (folding) and 4 run
// only for a range that starts on 1 January.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include "service/processing/uProcessing.h"

#include <array>
#include <functional>

class TBookkeepingTotals;
namespace cds {
class ClientDataSet;
}

class TCheckBTotals : public TProcessing
{
    Q_OBJECT
public:
    explicit TCheckBTotals(QObject* owner = nullptr);

    // Options.
    bool CarrySaldo = false;
    bool FillDefaultAnalytics = false;
    bool CheckRedundancy = false;
    bool CollapseTurnoverAnalytics = false;
    bool CheckKOSGU = false;
    // The range; a run from the frame takes its period.
    QDate Begin, End;

    // The checks before a run, in their order. Empty when the run may go; else the message (its
    // caption in `caption`) and in `untick` the option to untick: 1 the carry, 2 the redundancy
    // check, 0 none.
    QString CheckBeforeRun(QString& caption, int& untick) const;
    // A range that does not cover whole months is widened to them; true when it was.
    bool WidenToWholeMonths();
    static QString WidenedText(const QDate& begin, const QDate& end);

    // Runs the stages in one transaction; false when a stage failed, the run was broken or the
    // transaction did not commit (nothing is then written). Messages for the main window's list
    // are in Messages, the reason of a failure in Error.
    bool Rebuild();

    // The frame's run: the whole rebuild is its first stage; the ticks show the stages reached.
    bool RunStage(int stage) override;
    QString EndingText(TProcessingOutcome outcome) const override;
    QString EndingCaption() const override { return QStringLiteral("Управление итогами"); }

    int LastStage = -1;   // the last stage begun
    int Modified = 0;
    int Redundant = 0;
    int Deleted = 0;
    QStringList Messages;
    QString Error;
    // Tests: called at numbered steps of the run (entries posted, rows written ...).
    static std::function<void(int step)> StepHook;

private:
    QStringList FMissing;
    bool RunStages();
    bool OpeningBalances(TBookkeepingTotals& totals);
    bool Turnovers(TBookkeepingTotals& totals);
    bool FoldAndDelete();
    int CountModified(TBookkeepingTotals& totals) const;
    // The default analytics of the accounts (by account id), read once per run.
    QHash<int, std::array<int, 5>> FDefaults;
    bool ReadDefaults();
    // Fills the account's analytics that are 0 from its default row (or its parent's); the slots
    // left empty are noted in FMissing. True when an analytic changed.
    bool FillDefaults(const TBookkeepingTotals& totals, int accountId, std::array<int, 5>& analytics);
    void ReportMissing(const QString& prefix);
    int FGaugeMaximum = 0;
    bool FRowsRekeyed = false;   // stage 0 gave rows other analytics
    // Gives the current entry its default analytics and КОСГУ as the options ask; true when it
    // changed (it is then posted with them and written with the run).
    bool CorrectEntry(TBookkeepingTotals& totals, cds::ClientDataSet* c);
    QHash<int, QString> FImages;   // the stored rows of the year before the run, by id
    void Tick(int stage);
    void Advance(int position, int maximum);
    bool Broken();
    void Step(int step);
};
