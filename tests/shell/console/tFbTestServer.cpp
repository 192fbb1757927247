/*
 * Runs a private Firebird 3.0 server out of a temporary root. Start assembles the root from the
 * installed engine, picks a port, writes the configuration, obtains a security database from a
 * kept copy or from two isql-fb runs, then launches the server and polls until it accepts a
 * connection. Environment() directs both isql-fb and the server to that root, so they work with
 * the same configuration. The port is chosen in Start, so DatabaseName gives a usable name only
 * after Start has returned true.
 */
#include "tFbTestServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tFbTestServer {

namespace {

// The first folder that holds the engine plugin wins; a folder without it does not count. An empty
// result is how Start learns that the engine is not installed.
QString FirebirdLibFolder()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                            "/usr/lib/firebird/3.0", "/opt/firebird"})
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/plugins/libEngine12.so")))
            return QString::fromLatin1(dir);
    return QString();
}

// Runs one script to its end. The error pointer must not be null; its text is set only when the
// result is false.
bool RunIsql(const QProcessEnvironment& env, const QStringList& args, const QByteArray& input, QString* error)
{
    QProcess isql;
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), args);
    if (!isql.waitForStarted(10000)) {
        *error = QStringLiteral("isql-fb cannot be started");
        return false;
    }
    isql.write(input);
    // End of input is what makes isql-fb finish. Without it the wait below would run to its full
    // 60 seconds.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        *error = QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(isql.readAllStandardError() + isql.readAllStandardOutput());
        return false;
    }
    return true;
}

// The security database with the installation's account takes two runs of isql-fb to make; the
// first made in the temporary folder is kept there, closed, and later servers start on copies of
// it. It is known by the engine's script it was made from.
QString KeptSecurity(const QString& script)
{
    // A script of 1200 bytes modified at 1700000000000 ms is kept under "1200-1700000000000", so
    // an upgraded script leads to a new folder. The account statements in Start are not part of
    // this key: after changing them, delete the kept folder.
    const QFileInfo info(script);
    return QDir::tempPath() + QStringLiteral("/dn-pristine/fb-security/") + QString::number(info.size()) + QLatin1Char('-') +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + QStringLiteral("/security3.fdb");
}

// Keeps a copy made into a folder of this process first, renamed into place, so that servers
// started side by side never copy half a file.
void KeepSecurity(const QString& made, const QString& kept)
{
    // The working folder is a sibling of the final one, named with the process id, for example
    // "1200-1700000000000.4321". Both lie in the same parent, so the rename moves the complete
    // folder in one step. If another process got there first, the rename fails and this copy is
    // dropped without an error, as the caller already has its own database.
    const QString folder = QFileInfo(kept).absolutePath();
    const QString work = folder + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid());
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work) || !QFile::copy(made, work + QStringLiteral("/security3.fdb")) ||
        !QDir().mkpath(QFileInfo(folder).absolutePath()) || !QDir().rename(work, folder))
        QDir(work).removeRecursively();
}

}  // namespace

TFbTestServer::~TFbTestServer()
{
    // Done in the body so the server gets a chance to shut down in order, while ~QProcess would
    // kill it. FDir is declared before FServer and so removes the root last.
    Stop();
}

QProcessEnvironment TFbTestServer::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), FDir.path());
    // Lock files and temporary files stay inside the root, apart from those of a Firebird
    // installed on the machine.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FDir.path() + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), FDir.path() + QStringLiteral("/tmp"));
    return env;
}

// Call it once per object: the root is not emptied between calls, and QFile::copy does not
// overwrite an existing file.
bool TFbTestServer::Start(QString* error)
{
    const QString server = QStringLiteral("/usr/sbin/firebird");
    const QString lib = FirebirdLibFolder();
    if (!QFileInfo(server).isExecutable() || lib.isEmpty()) {
        *error = QStringLiteral("the Firebird server (package firebird3.0-server) is not installed");
        return false;
    }
    const QString root = FDir.path();
    QDir().mkpath(root + QStringLiteral("/lock"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    for (const char* entry : {"plugins", "UDF", "lib", "plugins.conf", "firebird.msg"})
        QFile::link(lib + QLatin1Char('/') + QString::fromLatin1(entry), root + QLatin1Char('/') + QString::fromLatin1(entry));
    // The character sets are loaded only from inside the root: real copies, not links.
    QDir().mkpath(root + QStringLiteral("/intl"));
    for (const char* entry : {"intl/libfbintl.so", "intl/fbintl.conf"})
        QFile::copy(QFileInfo(lib + QLatin1Char('/') + QString::fromLatin1(entry)).canonicalFilePath(),
                    root + QLatin1Char('/') + QString::fromLatin1(entry));
    // A private port.
    {
        // Port 0 lets the system pick a free one. The inner block closes the probe again, since
        // the server could not bind a port that is still being listened on.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            *error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        FPort = probe.serverPort();
    }
    const QString security = root + QStringLiteral("/security3.fdb");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    conf.open(QIODevice::WriteOnly);
    // Authentication and user manager must both be Srp: an account created through one manager is
    // unknown to the other authentication methods.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\nServerMode = Super\n"
                              "AuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\nWireCrypt = Enabled\n")
                   .arg(FPort)
                   .arg(security)
                   .toUtf8());
    // Closed here so the settings are on disk before isql-fb and the server read them.
    conf.close();
    QFile(root + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
    // The security database: an empty one made from the engine's own script.
    const QProcessEnvironment env = Environment();
    const QString script = QStringLiteral("/usr/share/firebird/3.0/security.sql");
    if (!QFileInfo::exists(script)) {
        *error = QStringLiteral("%1 is missing").arg(script);
        return false;
    }
    const QString kept = KeptSecurity(script);
    // The copy fails when nothing has been kept yet, and that failure selects the long way. Both
    // runs use the embedded engine, which asks for no password, and finish before the server opens
    // the file.
    if (!QFile::copy(kept, security)) {
        if (!RunIsql(env, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")},
                     QStringLiteral("CREATE DATABASE '%1';\nINPUT '%2';\nCOMMIT;\n").arg(security, script).toUtf8(), error))
            return false;
        if (!RunIsql(env, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                     "CREATE USER DNUSER01 PASSWORD 'h58vt2ry';\nGRANT CREATE DATABASE TO USER DNUSER01;\nCOMMIT;\n", error))
            return false;
        KeepSecurity(security, kept);
    }
    FServer.setProcessEnvironment(env);
    FServer.setWorkingDirectory(root);
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    FServer.start(server, {});
    if (!FServer.waitForStarted(10000)) {
        *error = QStringLiteral("the server did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    // A started process is not yet listening, so the port is tried for up to 20 seconds. A server
    // that has exited ends the loop early, and its merged output becomes the error text.
    while (t.elapsed() < 20000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(FPort));
        if (s.waitForConnected(500))
            return true;
        if (FServer.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    *error = QStringLiteral("the server does not answer: ") + QString::fromLocal8Bit(FServer.readAll());
    Stop();
    return false;
}

void TFbTestServer::Stop()
{
    // Makes a repeated call do nothing, as when a failed Start has stopped the server and the
    // destructor follows.
    if (FServer.state() == QProcess::NotRunning)
        return;
    FServer.terminate();
    if (!FServer.waitForFinished(2000)) {
        FServer.kill();
        FServer.waitForFinished(5000);
    }
}

QString TFbTestServer::DatabaseName(const QString& fileName) const
{
    // Port 40000, root /tmp/ab and file SHARED.GDB give a name ending in
    // "/40000:/tmp/ab/SHARED.GDB".
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(FPort).arg(FDir.path(), fileName);
}

}  // namespace tFbTestServer
