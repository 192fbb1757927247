/*
 * Builds a program folder "prog" and an update folder "upd" under one temporary root, runs a copy
 * of the updater there as a child process and reads back what it did. A test checks IsValid, fills
 * both folders with InstallOld and StageNew, calls RunUpdater and then WaitStarted, since the end
 * of the updater does not mean that the script it started has noted itself yet. The words "old"
 * and "new" in the file texts tell which version is in place.
 */
#include "tUpdateInstall.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <grp.h>
#include <unistd.h>

namespace {

QString UpdaterProgram()
{
    return QStringLiteral(DN_BINARY_DIR "/bin/pDnUpdater");
}

}  // namespace

TUpdateInstall::TUpdateInstall()
{
    // The chain stops at the first failure: the copy needs "prog" to exist, and an updater that is
    // not built leaves FRootValid false.
    FRootValid = FRoot.isValid() && QDir(FRoot.path()).mkpath(QStringLiteral("prog"))
                 && QDir(FRoot.path()).mkpath(QStringLiteral("upd"))
                 && QFile::copy(UpdaterProgram(), ProgFile(QStringLiteral("pDnUpdater")));
}

void TUpdateInstall::WriteProgram(const QString& path, const QString& tag)
{
    // For the tag "new" and the argument RUNCURRENT the marker holds these two lines. It is
    // written as started.tmp and then renamed, so WaitStarted, which polls for the final name,
    // cannot read half of it.
    WriteText(path, "#!/bin/sh\n# " + tag.toUtf8() + "\ndir=\"${DN_STARTED_DIR:-$(dirname \"$0\")}\"\nprintf '%s\\n' '"
                        + tag.toUtf8()
                        + "' \"$@\" > \"$dir/started.tmp\"\n"
                          "mv \"$dir/started.tmp\" \"$dir/started.txt\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void TUpdateInstall::WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QByteArray TUpdateInstall::ReadText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TUpdateInstall::InstallOld()
{
    WriteProgram(ProgFile(QStringLiteral("pDn")), QStringLiteral("old"));
    // The names differ in case from those of StageNew, so a replacement has to match them
    // regardless of case.
    for (const char* name : {"Sys0001.cds", "Sys0002.cds", "Sys0003.cds", "GRAPHICS.DLL"})
        WriteText(ProgFile(QString::fromLatin1(name)), QByteArray("old ") + name);
}

void TUpdateInstall::StageNew()
{
    WriteProgram(UpdFile(QStringLiteral("pDn")), QStringLiteral("new"));
    // The padding shows a copy cut short: "new SYS0001.CDS" and its tail make 4 + 11 + 3000 = 3015
    // bytes.
    for (const char* name : {"SYS0001.CDS", "SYS0002.CDS", "SYS0003.CDS", "GRAPHICS.DLL"})
        WriteText(UpdFile(QString::fromLatin1(name)), QByteArray("new ") + name + QByteArray(3000, 'x'));
}

TUpdateInstall::TRun TUpdateInstall::RunUpdater(const QStringList& arguments, int timeoutMs, bool unprivileged,
                                                const QString& startedDir) const
{
    TRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!startedDir.isEmpty())
        env.insert(QStringLiteral("DN_STARTED_DIR"), startedDir);
    p.setProcessEnvironment(env);
    // The modifier runs in the child before the updater is executed, so the test keeps its own
    // rights. The groups are dropped before the user, because afterwards the process may no longer
    // change them. Exit code 99 marks a failed switch.
    if (unprivileged)
        p.setChildProcessModifier([] {
            // The updater of an ordinary user: "nobody", who cannot write into the root's folders.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    p.setWorkingDirectory(Root());
    QElapsedTimer timer;
    timer.start();
    p.start(ProgFile(QStringLiteral("pDnUpdater")), arguments);
    // A failed start returns the defaults: Finished false and ExitCode -1.
    if (!p.waitForStarted(10000))
        return run;
    run.Finished = p.waitForFinished(timeoutMs);
    run.ElapsedMs = timer.elapsed();
    // After a timeout the child is killed and waited for; ExitCode and Errors keep their defaults.
    if (!run.Finished) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.ExitCode = p.exitCode();
    run.Status = p.exitStatus();
    run.Errors = p.readAllStandardError();
    return run;
}

QStringList TUpdateInstall::WaitStarted(int timeoutMs, const QString& startedDir) const
{
    QElapsedTimer timer;
    timer.start();
    const QString marker = QDir(startedDir.isEmpty() ? Prog() : startedDir).filePath(QStringLiteral("started.txt"));
    // The marker is looked for at least once, even with a timeout of 0.
    do {
        if (QFile::exists(marker))
            return QString::fromUtf8(ReadText(marker)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

QStringList TUpdateInstall::ProgEntries() const
{
    // Hidden files are listed too, so a staged copy with a leading dot shows up.
    return QDir(Prog()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
