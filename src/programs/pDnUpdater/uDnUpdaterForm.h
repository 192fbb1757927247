#pragma once
// The updater's window: a text line above a gauge. Shown on top of everything, it runs the update
// as soon as it is on screen and then ends the program.

#include "programs/pDnUpdater/uUpdateFiles.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The command line, held from the start of the program to its end.
extern QString UpdateExeName;
extern QString UpdateFolder;
extern int UpdateFlags;

class TUpdaterForm : public QWidget
{
    Q_OBJECT
public:
    explicit TUpdaterForm(QWidget* parent = nullptr);

    QLabel* ctLabelInfo = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QTimer* ctTimer = nullptr;

    // Puts the text into the label, advances the gauge by one (up to its maximum) and lets the
    // window be drawn.
    void ShowStep(const QString& text);
    // Copies the files of the flags, starts the main program again and ends the application.
    void RunUpdate();

    const uUpdateFiles::TUpdateReport& Report() const { return FReport; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void ctTimerTimer();

    bool FShown = false;   // the update runs once, on the first showing
    int FGaugeMax = 0;
    int FGaugePos = 0;
    uUpdateFiles::TUpdateReport FReport;
};
