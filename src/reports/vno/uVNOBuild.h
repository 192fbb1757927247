#pragma once
// "Сформировать отчет" of a journal row of reporting forms without a window: the row and its form
// are read, the run is logged (event 12 when it starts, 13 when it ends, whatever the end), the
// values are computed and written into the form's workbook, which replaces the saved one only when
// the run completed. The window that started it shows the saved workbook.

#include <QString>
#include <QStringList>
#include <functional>

class TVNOCalculation;

struct TVNOBuild
{
    QString OutputDir; // the output-forms folder
    QString Executor, ExecutorPosition;
    bool BudgetMode = false;
    // The protocol of runs: event 12 with 0 gives the row's id, event 13 closes that row.
    std::function<int(int event, int rowId)> Protocol;
    std::function<void(const QString&)> OnStatus;
    std::function<void(const QString&)> OnMessage;
    // The calculation while it runs ("Отмена" sets its Cancelled flag), null otherwise.
    TVNOCalculation* Running = nullptr;

    QString Error;        // why nothing was saved
    QStringList Messages; // the run's lines for the message list
    QString SavedPath;    // "<OutputDir><file name>.VTS" after a complete run
    // The form of the run as read: its name, its kind ("125R", "769" …) and whether it is filled
    // by hand; the window that shows the workbook chooses the editor's mode by them.
    QString FormTitle, FormKind;
    bool HandFilled = false;

    // Stops a running calculation at its next item (and the totals with it); nothing otherwise.
    void Cancel();
    bool IsRunning() const { return Running != nullptr; }

    bool Build(int journalRowId);
};
