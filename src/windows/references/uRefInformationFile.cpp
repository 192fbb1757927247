#include "windows/references/uRefInformationFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RefInformationFile {

QString Resolve(const QString& storedName, const QString& programFolder)
{
    QString name = storedName.trimmed();
    if (name.isEmpty())
        return {};
    const QString folder = QDir(programFolder).absolutePath() + QLatin1Char('/');
    name.replace(QStringLiteral("..\\"), folder);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(name).isFile())
        return QFileInfo(name).absoluteFilePath();
    const QString inProgram = folder + name;
    if (QFileInfo(inProgram).isFile())
        return QFileInfo(inProgram).absoluteFilePath();
    return {};
}

bool IsProgram(const QString& path)
{
    static const QStringList programs = {
        QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"),  QStringLiteral("csh"), QStringLiteral("py"),
        QStringLiteral("pl"),  QStringLiteral("rb"),   QStringLiteral("php"),  QStringLiteral("js"),  QStringLiteral("jar"),
        QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("bat"),  QStringLiteral("cmd"), QStringLiteral("vbs"),
        QStringLiteral("ps1"), QStringLiteral("msi"),  QStringLiteral("desktop"), QStringLiteral("appimage"),
        QStringLiteral("run"), QStringLiteral("bin"),  QStringLiteral("lnk"),  QStringLiteral("scr"), QStringLiteral("hta"),
    };
    const QFileInfo info(path);
    if (info.isExecutable() || programs.contains(info.suffix().toLower()))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

QString ViewerType(const QString& rowType, const QString& path, bool* dos)
{
    QString type = rowType.trimmed().toUpper();
    const bool isDos = type == QLatin1String("TXTDOS");
    if (isDos)
        type = QStringLiteral("TXT");
    if (dos)
        *dos = isDos;
    if (!type.isEmpty())
        return QLatin1Char('.') + type;
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

TViewer& Viewer()
{
    static TViewer viewer;
    return viewer;
}

std::function<bool(const QUrl&)>& DesktopOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace RefInformationFile
