/*
 * Marks temporary folders with the pid of the process that made them. RemoveOrphans reads the pid
 * back out of the names that Template builds and asks ProcessAlive before deleting, so both
 * patterns must change together.
 */
#include "core/util/uRunFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace RunFolders {

QString Template(const QString& program)
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2-XXXXXX").arg(program).arg(QCoreApplication::applicationPid()));
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks the target; EPERM means the process exists but
    // belongs to another user, so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int RemoveOrphans(const QString& program)
{
    const QRegularExpression name(QStringLiteral("^%1-(\\d+)-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(program)));
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QFileInfo& entry : temp.entryInfoList({program + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const auto m = name.match(entry.fileName());
        // Only real folders of this user: a link is not followed, another user's folder not touched.
        if (!m.hasMatch() || entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || ProcessAlive(pid))
            continue;
        // A folder that could be removed only in part is not counted.
        if (QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

}  // namespace RunFolders
