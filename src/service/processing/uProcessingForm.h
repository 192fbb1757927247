#pragma once
// TProcessingForm: the modal window every batch processing stands on. It shows the stages of its
// run (ticked by the run only), the period of two date frames, the gauge, the counters, the
// operation and state lines, and "Выполнить" / "Закрыть". The run itself is its processing's
// (TProcessing): the window hands it the period, shows what it reports and lets the application
// handle the pending events at every line, so the window repaints and the break button works.
//
// While a run goes: a second "Выполнить" is ignored, "Закрыть" is disabled, closing the window
// asks whether to break the run and closes it only after the run has ended; the window is never
// destroyed under a running loop. Enter in an edit, check box, radio button, combo box or check
// list moves to the next control.

#include "service/processing/uProcessing.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QFrame;
class QProgressBar;
class QWidget;
class TDnButton;
class TInitDateStringFrame;
class TJournalProtocol;

class TProcessingForm : public QDialog, public TProcessingView
{
    Q_OBJECT
public:
    // The window takes the processing as its child.
    TProcessingForm(TProcessing* processing, QWidget* owner = nullptr);
    ~TProcessingForm() override;

    TProcessing* Processing = nullptr;

    // ---- controls ----
    QWidget* ctPanelTop = nullptr;
    QListWidget* ctCheckListBox = nullptr;
    QFrame* ctPanelPeriod = nullptr;
    TInitDateStringFrame* ctInitDateStringFrameBDate = nullptr;
    TInitDateStringFrame* ctInitDateStringFrameEDate = nullptr;
    QWidget* ctPanelGauge = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QWidget* ctPanelCounters = nullptr;
    QLabel* ctLabelCounter1 = nullptr;
    QLabel* ctLabelCounterModify = nullptr;
    QLabel* ctLabelCounter2 = nullptr;
    QLabel* ctLabelCounterRecords = nullptr;
    QLabel* ctLabelOperation = nullptr;
    QLabel* ctLabelInfo = nullptr;
    QWidget* ctPanelBottom = nullptr;
    TDnButton* ctBitBtnConvert = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction* cmdProcessing = nullptr;

    // The stage items from the processing's stage names (descendants call it after setting them).
    void FillStages();
    // Reads the period back from the two frames (a text that is no date counts as not given).
    void ctPanelPeriodExit();
    // A click on a stage item changes nothing: only the run ticks.
    void ctCheckListBoxClickCheck(int index);
    // Enables and shows what depends on the state (descendants call it first).
    virtual void ctApplicationEventsIdle();

    // The protocol of the session (none without one).
    static TJournalProtocol* Protocol();

    // The save dialog of the processing windows' files (a report, a protocol); the folder it
    // starts in and the file name proposed; false when cancelled. Tests install their own.
    using TChooseSaveFile = std::function<bool(QString& fileName, const QString& folder, const QString& filter)>;
    static TChooseSaveFile ChooseSaveFileHook;
    // Asks for a file to save to (starting in the user's folder) and writes the text there in
    // windows-1251 by an atomic replace, asking before replacing an existing file; the file, or
    // empty when cancelled or not written (after a message naming the file).
    QString SaveTextAs(const QString& proposedName, const QString& filter, const QString& text);

    // ---- the view of the run ----
    void ShowOperation(const QString& text) override;
    void ShowState(const QString& text) override;
    void ShowModifiedCounter(int n) override;
    void ShowNotModifiedCounter(int n) override;
    void ShowRecordCounter(int n) override;
    void SetGaugeMaximum(int n) override;
    void SetGaugePosition(int n) override;
    void TickStage(int stage, bool ticked) override;
    void ProcessEvents() override;
    void RunStateChanged(bool running) override;

public slots:
    // The run: ignored during a run; otherwise the period read back, the protocol row of the run
    // begun (by windows that log their runs), the run, the row ended with the counters and the
    // outcome on every way out.
    virtual void cmdProcessingExecute();
    // Esc during a run is the break request; otherwise it closes the window.
    void reject() override;

protected:
    // Windows that write the protocol rows of their runs (events 12 and 13).
    bool FLogRuns = false;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Lays the frame's own controls into the top panel below the descendant's controls.
    QWidget* ctPanelExtra = nullptr;
    // Adds "Прервать" beside "Выполнить": the action (`cmdBreak`) asks the run to stop after its
    // current unit; the descendant enables both while a run goes. The button is returned.
    TDnButton* AddBreakButton(QAction*& action);
    // The label "Юр.лицо:" and the legal-entity combo ("Все юридические лица" first, then the legal
    // entities by code) laid into the panel's row; the id of each item goes to `ids` ("0": all).
    QComboBox* AddLegalEntityCombo(QWidget* panel, QLabel*& label, QStringList& ids);

private:
    bool FTicking = false;
    bool FCloseAfterRun = false;
    bool AskBreak();
};
