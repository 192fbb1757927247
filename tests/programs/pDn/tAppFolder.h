#pragma once
// A fresh program folder for the whole-program tests: the built pDn and pDnUpdater, the data
// dictionary and the seed rows copied into a temporary folder, the demo configuration written
// there, and reading of the demo database.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

namespace tAppFolder {

class TProgramFolder
{
public:
    // withPrograms: copy the executables too (the in-process tests need only the data).
    explicit TProgramFolder(bool withPrograms);
    QTemporaryDir Dir;
    QString Path() const { return Dir.path(); }
    QString FilePath(const QString& name) const { return Dir.filePath(name); }
    QString DbName() const { return Dir.filePath(QStringLiteral("demo/Data/CDebeton.gdb")); }
    // Writes [SETUP] values of config.ini.
    void SetSetup(const QString& key, const QString& value) const;
    // One value of a query on the demo database (no other attachment may hold it).
    QVariant Value(const QString& sql) const;
    // Runs a statement in a transaction of its own (committed).
    void Exec(const QString& sql) const;
    // Whether the demo database writes synchronously; with `setTo` 0 or 1 it is switched first
    // (by an attachment of its own, while the program has none).
    bool ForcedWrites(int setTo = -1) const;
};

// Answers the log-in dialog of a start in this process while it lives: the superuser with an empty
// password, through the dialog's controls.
class TAdminLogIn
{
public:
    TAdminLogIn();
    void Stop() { FTimer.stop(); }

private:
    QTimer FTimer;
};

// The pDn of the folder started offscreen with the arguments; its output and errors (and those of
// the programs it starts) go to the file "run.log" of the folder.
void StartProgram(QProcess& process, const TProgramFolder& folder, const QStringList& arguments);
QString RunLog(const TProgramFolder& folder);
// Waits until the log holds the text (count times); false when the time is up.
bool WaitForLog(const TProgramFolder& folder, const QString& text, int timeoutMs, int count = 1);
// The processes that run the executable file (by /proc).
QList<qint64> ProcessesOf(const QString& executable);

}  // namespace tAppFolder
