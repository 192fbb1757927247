#pragma once
// The database maintenance window and its single entry, RunDataBaseOperation: restructuring
// from the data dictionary (mode 2), reindexing (modes 1 and 5) and, on a dBASE folder, packing
// (mode 3). The window shows the progress (a gauge and the table in work) while the table engine
// runs; without a screen the work runs all the same.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class TAppConsoleCustom;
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

    // Until backups exist: a database that holds data is copied aside before a restructuring
    // (the database file beside itself, a dBASE folder's tables into its sub-folder
    // "CB<ddMMyy>"). False when the copy failed and the user chose not to go on.
    bool BackupDatabase();
    // The file or folder the last copy went to.
    QString BackupTarget;
    // Asks whether the copy taken before an interrupted run replaces a database that the run
    // could not continue; on "Yes" the next start restores it.
    void OfferBackup(const QString& backup, const QString& error);
    bool RestoreRequested = false;

    // Seam for tests: the engine of the run is handed over before it starts.
    static void SetEngineHook(std::function<void(TTableEngine&)> hook);

private:
    TAppConsoleCustom& FConsole;
    bool DatabaseHoldsData();
};

// The entry of every maintenance operation: 1 when the work finished, 3 when it failed or was
// cancelled, 0 when it refused to start because windows are open (modes 1, 3, 4). Mode 6 is the
// restructuring that continues an interrupted run without asking.
int RunDataBaseOperation(TAppConsoleCustom& console, int mode, QProgressBar* gauge = nullptr, QLabel* label = nullptr,
                         bool useArchiveDir = false);

// Installs RunDataBaseOperation as the start-up's maintenance runner
// (shell/console/uDataBaseOperations.h).
void InstallDataBaseOperations();

// Packs one dBASE table (records marked deleted removed, indexes rebuilt), for the identifier
// check of the start-up; the result of the pack is not looked at.
void PackDBFTable(dbase::TDbfDatabase& database, const QString& name);
