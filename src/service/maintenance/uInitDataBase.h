#pragma once
// The database maintenance window and its single entry, RunDataBaseOperation: restructuring
// from the data dictionary (mode 2), reindexing (modes 1 and 5), packing a dBASE folder or
// optimising a Firebird database (mode 3) and the copy of the data (mode 4). The window shows the progress (a gauge and the table in work) while the table engine
// runs; without a screen the work runs all the same.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class TAppConsoleCustom;
class TDataCopy;
class TTableEngine;
namespace dbase { class TDbfDatabase; }

class TInitDataBaseForm : public QDialog
{
    Q_OBJECT
public:
    TInitDataBaseForm(TAppConsoleCustom& console, int mode, QWidget* parent = nullptr);
    ~TInitDataBaseForm() override;

    int Mode = 2;
    bool RestartAll = false;
    // An interrupted run is continued without the question (mode 2 only).
    bool Continue = false;
    bool UseArchiveDir = false;
    QString ArchiveDir;
    QString LastError;
    int ModalResult = 1;

    QProgressBar* ctGauge = nullptr;
    QLabel* ctStaticTextTableName = nullptr;
    // The gauge and label in use: the window's own, or a caller's.
    QProgressBar* Gauge = nullptr;
    QLabel* StatusLabel = nullptr;

    // The caption of a mode.
    static QString CaptionOf(int mode);
    // Shows the window (modes 2 and 5, when there is a screen), runs the work and returns the
    // result: 1 done, 3 failed or cancelled.
    int Execute();
    // The work of the run (the timer handler of the window).
    void ctTimerTimer();

    // The verified copy of the data (mode 4, and before a restructuring of a database that holds
    // data). False when it failed: in mode 4 always, before a restructuring unless the user
    // chose to go on.
    bool BackupDatabase();
    // The copy the last backup wrote.
    QString BackupTarget;
    // Mode 3 on Firebird: the copy, a restore of it into a new database with page size 4096,
    // its check, and the swap (an embedded database) or the restore over the live one in
    // exclusive mode (a server database). False with LastError when it failed.
    bool OptimizeInterBase();
    // Asks whether the copy taken before an interrupted run replaces a database that the run
    // could not continue; on "Yes" the next start restores it.
    void OfferBackup(const QString& backup, const QString& error);
    bool RestoreRequested = false;

    // Seam for tests: the engine of the run is handed over before it starts.
    static void SetEngineHook(std::function<void(TTableEngine&)> hook);

private:
    TAppConsoleCustom& FConsole;
    // The copy's progress goes to the gauge and label in use.
    void ShowProgressOf(TDataCopy& copy);
    bool DatabaseHoldsData();
};

// The entry of every maintenance operation: 1 when the work finished, 3 when it failed or was
// cancelled, 0 when it refused to start because windows are open (modes 1, 3, 4). Mode 6 is the
// restructuring that continues an interrupted run without asking.
// archiveDir: the user's archive folder (option "_ARCHDIR_") for a copy that goes there.
int RunDataBaseOperation(TAppConsoleCustom& console, int mode, QProgressBar* gauge = nullptr, QLabel* label = nullptr,
                         bool useArchiveDir = false, const QString& archiveDir = QString());

// Installs RunDataBaseOperation as the start-up's maintenance runner
// (shell/console/uDataBaseOperations.h).
void InstallDataBaseOperations();

// Packs one dBASE table (records marked deleted removed, indexes rebuilt), for the identifier
// check of the start-up; the result of the pack is not looked at.
void PackDBFTable(dbase::TDbfDatabase& database, const QString& name);
