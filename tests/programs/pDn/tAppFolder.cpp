/*
 * Builds a throw-away program folder, answers the log-in of a start that runs inside the test
 * process, and starts and watches a separate pDn from that folder. A test first constructs the
 * folder; everything else takes its paths from it. The started program reports back through
 * run.log, which is appended to and reread in full at each look. The database helpers open an
 * attachment of their own for each call and keep none between calls.
 */
#include "tAppFolder.h"

#include "platform/firebird/uFbClient.h"
#include "shell/console/uIniFile.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/startup/uUsers.h"
#include "shell/startup/uDemoConfiguration.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

namespace tAppFolder {

// Recurses into subfolders. QFile::copy does not overwrite, so a file already present in the
// target keeps its contents.
void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            CopyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

TProgramFolder::TProgramFolder(bool withPrograms)
{
    const QDir bin(QStringLiteral(DN_BINARY_DIR "/bin"));
    // QDir matches name filters without regard to case, so names ending in .CDS are taken as well.
    for (const QString& f : bin.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(bin.filePath(f), Dir.filePath(f));
    CopyTree(bin.filePath(QStringLiteral("seed")), Dir.filePath(QStringLiteral("seed")));
    if (withPrograms)
        for (const char* program : {"pDn", "pDnUpdater"}) {
            const QString name = QString::fromLatin1(program);
            QFile::copy(bin.filePath(name), Dir.filePath(name));
            QFile::setPermissions(Dir.filePath(name), QFile::permissions(bin.filePath(name)));
        }
    uDemoConfiguration::CreateIfMissing(Dir.path());
}

TAdminLogIn::TAdminLogIn()
{
    // The dialog is modal and holds up the code that opened it, so the answer comes from a timer,
    // which keeps firing in the dialog's own event loop. A tick that finds no visible log-in form
    // does nothing, and other dialogs are left alone.
    QObject::connect(&FTimer, &QTimer::timeout, [] {
        auto* form = qobject_cast<TUsersSelectForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        form->ctComboBoxUserName->setCurrentIndex(form->ctComboBoxUserName->findText(AdminUserName()));
        form->ctMaskEditPassword->setText(QString());
        form->ctBitBtnOK->click();
    });
    FTimer.start(100);
}

void TProgramFolder::SetSetup(const QString& key, const QString& value) const
{
    TIniFile ini(Dir.filePath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("SETUP"), key, value);
}

QVariant TProgramFolder::Value(const QString& sql) const
{
    TFbDatabase db;
    db.Attach({DbName(), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    const QVariant v = FbQueryValue(tr, sql);
    tr.Commit();
    return v;
}

bool TProgramFolder::ForcedWrites(int setTo) const
{
    TFbDatabase db;
    // The state is read back through the same attachment that was given setTo, so the result
    // already reflects a requested switch.
    db.Attach({DbName(), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1, setTo});
    return db.ForcedWrites();
}

void TProgramFolder::Exec(const QString& sql) const
{
    TFbDatabase db;
    db.Attach({DbName(), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    FbExecute(tr, sql);
    tr.Commit();
}

void StartProgram(QProcess& process, const TProgramFolder& folder, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child gets a copy of the test's environment; a mark left in it must not reach the
    // program.
    env.remove(QStringLiteral("DN_UPDATED"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.Path());
    process.setStandardInputFile(QProcess::nullDevice());
    // Both streams append to one file, so neither overwrites the other and a second start adds to
    // the earlier text.
    process.setStandardOutputFile(folder.FilePath(QStringLiteral("run.log")), QIODevice::Append);
    process.setStandardErrorFile(folder.FilePath(QStringLiteral("run.log")), QIODevice::Append);
    process.start(folder.FilePath(QStringLiteral("pDn")), arguments);
}

QString RunLog(const TProgramFolder& folder)
{
    QFile file(folder.FilePath(QStringLiteral("run.log")));
    // Before the log exists this gives an empty text, which a waiting caller counts as zero
    // matches.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Counts over the whole log, so matches left by earlier starts in the same folder count too.
bool WaitForLog(const TProgramFolder& folder, const QString& text, int timeoutMs, int count)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (RunLog(folder).count(text) >= count)
            return true;
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    // One last look catches text written during the final sleep; with a timeout of 0 it is the
    // only look.
    return RunLog(folder).count(text) >= count;
}

QList<qint64> ProcessesOf(const QString& executable)
{
    QList<qint64> pids;
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Only numeric entries are processes: "4711" converts, while "self" fails, so the calling
        // process is not listed twice. The exe link is resolved to compare real file paths.
        if (ok && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).canonicalFilePath() == wanted)
            pids.append(pid);
    }
    return pids;
}

}  // namespace tAppFolder
