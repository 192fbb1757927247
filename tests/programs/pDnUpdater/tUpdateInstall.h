#pragma once
// A program folder with the updater, a stand-in main program and its files, and an update
// folder beside it. The stand-in main program is a script that notes its tag and arguments in
// "started.txt" of its folder, so a test sees which version was started and how.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TUpdateInstall
{
public:
    TUpdateInstall();

    bool IsValid() const { return FRootValid; }
    QString Root() const { return FRoot.path(); }
    QString Prog() const { return FRoot.filePath(QStringLiteral("prog")); }
    QString Upd() const { return FRoot.filePath(QStringLiteral("upd")); }
    QString ProgFile(const QString& name) const { return QDir(Prog()).filePath(name); }
    QString UpdFile(const QString& name) const { return QDir(Upd()).filePath(name); }

    // The stand-in main program in a folder, tagged "old" or "new".
    static void WriteProgram(const QString& path, const QString& tag);
    static void WriteText(const QString& path, const QByteArray& text);
    static QByteArray ReadText(const QString& path);

    // The program folder as installed: "pDn" (old), "Sys0001.cds".."Sys0003.cds", "GRAPHICS.DLL".
    void InstallOld();
    // The update folder with every file new: "pDn", "SYS0001.CDS".."SYS0003.CDS", "GRAPHICS.DLL".
    void StageNew();

    struct TRun
    {
        bool Finished = false;
        int ExitCode = -1;
        QProcess::ExitStatus Status = QProcess::CrashExit;
        QByteArray Errors;
        qint64 ElapsedMs = 0;
    };
    // Runs the program folder's updater with the arguments, from the root folder (not the
    // program folder); unprivileged: as the user "nobody" (the test runs as the superuser);
    // startedDir: where the started program notes itself instead of its own folder.
    TRun RunUpdater(const QStringList& arguments, int timeoutMs = 120000, bool unprivileged = false,
                    const QString& startedDir = QString()) const;

    // What the started main program noted (its tag and arguments, one a line); empty when it was
    // not started within the time.
    QStringList WaitStarted(int timeoutMs, const QString& startedDir = QString()) const;

    // The names in the program folder.
    QStringList ProgEntries() const;

private:
    QTemporaryDir FRoot;
    bool FRootValid = false;
};
