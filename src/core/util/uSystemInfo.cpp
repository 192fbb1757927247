/*
 * Answers Windows-style questions about the registry, the system version and the help from what
 * Linux offers. A registry read tries the INI file first, then system facts for
 * HKEY_LOCAL_MACHINE, and ends in an empty string. A help call is turned into a local URL by
 * HelpUrl and goes to the installed opener, or to OpenWithDesktop when none is set. The INI path
 * and the opener are shared by the whole process in function-local statics, so setting them
 * affects every later call.
 */
#include "core/util/uSystemInfo.h"

#include "core/util/uTextUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTranslator>
#include <QStandardPaths>
#include <QSysInfo>

namespace uSystemInfo {

// Empty until SetRegistryFilePath stores a path; while it is empty, RegistryFilePath gives the
// default location.
QString& RegistryPath()
{
    static QString path;
    return path;
}

THelpUrlOpener& HelpOpener()
{
    static THelpUrlOpener opener;
    return opener;
}

const char* RootName(TRegistryRoot root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return "HKEY_CURRENT_CONFIG";
    }
}

// "\A\B\" -> "A\B", "/" read as "\".
QString KeyOf(const QString& path)
{
    QString key = path;
    // Slashes are unified first, so that the two loops below need to strip only backslashes.
    key.replace(u'/', u'\\');
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

QString ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1 MiB. A file that cannot be opened gives the same empty string as an empty
    // file.
    return QString::fromUtf8(file.read(1 << 20));
}

// The value of "name: value" lines of /proc/cpuinfo (first processor).
QString CpuInfoValue(const QString& cpuInfo, const QString& name)
{
    for (const QString& line : cpuInfo.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // The name is trimmed because cpuinfo pads it with tabs, and compared whole, so that
        // "model" does not match "model name". The first hit returns, which makes it the first
        // processor's value.
        if (colon > 0 && line.left(colon).trimmed() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QVariant SystemFact(const QString& key, const QString& name)
{
    if (key.compare(u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", Qt::CaseInsensitive) == 0) {
        const QString cpuInfo = ReadSmallFile(QStringLiteral("/proc/cpuinfo"));
        if (name.compare(u"ProcessorNameString", Qt::CaseInsensitive) == 0)
            return CpuInfoValue(cpuInfo, QStringLiteral("model name"));
        if (name.compare(u"Identifier", Qt::CaseInsensitive) == 0) {
            const QString vendor = CpuInfoValue(cpuInfo, QStringLiteral("vendor_id"));
            const QString family = CpuInfoValue(cpuInfo, QStringLiteral("cpu family"));
            // Some architectures have no "cpu family" line; the architecture name alone then has
            // to do.
            if (family.isEmpty())
                return QSysInfo::currentCpuArchitecture();
            const QString kind = vendor == u"AuthenticAMD" ? QStringLiteral("AMD64")
                                 : vendor == u"GenuineIntel" ? QStringLiteral("Intel64")
                                                             : QSysInfo::currentCpuArchitecture();
            // Family 6, model 158, stepping 10 from GenuineIntel gives "Intel64 Family 6 Model 158
            // Stepping 10".
            return QStringLiteral("%1 Family %2 Model %3 Stepping %4")
                .arg(kind, family, CpuInfoValue(cpuInfo, QStringLiteral("model")),
                     CpuInfoValue(cpuInfo, QStringLiteral("stepping")));
        }
    }
    if (key.compare(u"HARDWARE\\DESCRIPTION\\System", Qt::CaseInsensitive) == 0
        && name.compare(u"SystemBiosVersion", Qt::CaseInsensitive) == 0) {
        const QString vendor = ReadSmallFile(QStringLiteral("/sys/class/dmi/id/bios_vendor")).trimmed();
        const QString version = ReadSmallFile(QStringLiteral("/sys/class/dmi/id/bios_version")).trimmed();
        // With only one of the two known, it stands alone without the dash. With neither, the
        // result is an empty string, which is still a valid QVariant and so ends the lookup in
        // ReadRegistryValue.
        if (vendor.isEmpty() || version.isEmpty())
            return vendor + version;
        return vendor + QStringLiteral(" - ") + version;
    }
    return {};
}

// The value from the INI stand-in, or an invalid QVariant when it has none.
QVariant IniValue(const QString& section, const QString& name)
{
    // The file is opened and scanned again for each request, so an edit to it shows at the next
    // read.
    QFile file(RegistryFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // The header passes through KeyOf just as the requested key does, so slashes and outer
            // backslashes make no difference. A section may appear in several places of the file,
            // since the flag is set anew at each header.
            inSection = KeyOf(line.mid(1, line.size() - 2)).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0 || line.startsWith(u';'))
            continue;
        QString key = line.left(eq).trimmed();
        // "@" stands for the unnamed default value of a key, which callers request with an empty
        // value name.
        if (key == u"@")
            key.clear();
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (value.startsWith(u"dword:", Qt::CaseInsensitive)) {
            bool ok = false;
            // The digits are hexadecimal: "dword:0000001f" gives 31. qint64 holds the full
            // unsigned range, so ffffffff gives 4294967295 and not -1. Unreadable digits give an
            // empty string, which still counts as found.
            const uint n = value.mid(6).toUInt(&ok, 16);
            return ok ? QVariant(qint64(n)) : QVariant(QString());
        }
        return value;
    }
    return {};
}

} // namespace uSystemInfo

QString RegistryFilePath()
{
    const QString& path = uSystemInfo::RegistryPath();
    if (!path.isEmpty())
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Debeton/registry.ini");
}

void SetRegistryFilePath(const QString& path)
{
    uSystemInfo::RegistryPath() = path;
}

QVariant ReadRegistryValue(TRegistryRoot root, const QString& keyPath, const QString& valueName)
{
    using namespace uSystemInfo;
    const QString key = KeyOf(keyPath);
    const QVariant ini = IniValue(QString::fromLatin1(RootName(root)) + u'\\' + key, valueName);
    // The test is for validity, not for emptiness: a value left empty in the INI file still hides
    // the system fact of the same name.
    if (ini.isValid())
        return ini;
    if (root == HKEY_LOCAL_MACHINE) {
        const QVariant fact = SystemFact(key, valueName);
        if (fact.isValid())
            return fact;
    }
    return QString();
}

QString FormatSystemVersionText(const QString& osRelease, const QString& kernelVersion,
                                const QString& architecture)
{
    QString pretty, name, version;
    for (const QString& raw : osRelease.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.startsWith(u'#'))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Removes one pair of matching quotes. The size test keeps a lone quote character from
        // being taken as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(eq);
        if (key == u"PRETTY_NAME")
            pretty = value;
        else if (key == u"NAME")
            name = value;
        else if (key == u"VERSION")
            version = value;
    }
    // Without PRETTY_NAME the text is "NAME VERSION"; trimming drops the blank left over when one
    // of them is missing.
    QString text = !pretty.isEmpty() ? pretty : TrimText(name + u' ' + version);
    // The architecture alone is not enough for a text; a system name or a kernel version must be
    // known.
    if (text.isEmpty() && kernelVersion.isEmpty())
        return {};
    if (text.isEmpty())
        text = QStringLiteral("Linux");
    // The word size is read from the name: "x86_64" and "arm64" contain "64", and a name without
    // it is reported as 32-bit.
    if (!architecture.isEmpty())
        text += architecture.contains(QStringLiteral("64")) ? QStringLiteral(", 64-bit") : QStringLiteral(", 32-bit");
    if (!kernelVersion.isEmpty())
        text += QStringLiteral(" (build ") + kernelVersion + u')';
    return text;
}

QString GetWindowsVersionText()
{
    QString osRelease = uSystemInfo::ReadSmallFile(QStringLiteral("/etc/os-release"));
    if (osRelease.isEmpty())
        osRelease = uSystemInfo::ReadSmallFile(QStringLiteral("/usr/lib/os-release"));
    return FormatSystemVersionText(osRelease, QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
}

QString GetComputerNameText()
{
    const QString name = QSysInfo::machineHostName().left(15);
    return name.isEmpty() ? QStringLiteral("Нет информации") : name;
}

QString GetSystemMessageFontName()
{
    QString name = QStringLiteral("Tahoma");
    // Font queries need a QGuiApplication. The cast gives null for a console application or when
    // no application object exists, and the preset name stays.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (!family.isEmpty())
            name = family;
    }
    return name;
}

bool IsBDEAvailable()
{
    return true;
}

QUrl HelpUrl(const QString& helpFile, int command, quintptr data)
{
    if (command == HH_CLOSE_ALL || helpFile.isEmpty())
        return {};
    const QFileInfo file(helpFile);
    // Only the last suffix is dropped: "/opt/app/Dnhelp.chm" leads to the folder
    // "/opt/app/Dnhelp".
    const QDir folder(file.absolutePath() + u'/' + file.completeBaseName());
    if (folder.exists()) {
        const QString topic = folder.filePath(QString::number(data) + QStringLiteral(".html"));
        // A context id without a page of its own falls through to the index.
        if (command == HH_HELP_CONTEXT && QFileInfo::exists(topic))
            return QUrl::fromLocalFile(topic);
        const QString index = folder.filePath(QStringLiteral("index.html"));
        if (QFileInfo::exists(index))
            return QUrl::fromLocalFile(index);
    }
    // Also reached when the folder exists but holds neither the topic page nor an index.
    if (file.isFile())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return {};
}

THelpUrlOpener SetHelpUrlOpener(THelpUrlOpener opener)
{
    // The old opener is moved out before the new one goes in, so the caller can put it back later.
    // Passing an empty opener restores OpenWithDesktop.
    THelpUrlOpener previous = std::move(uSystemInfo::HelpOpener());
    uSystemInfo::HelpOpener() = std::move(opener);
    return previous;
}

bool InstallQtTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The application owns the translator and deletes it at its end. The QPointer then turns null,
    // so a later application object in the same process loads the texts again.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto* translator = new QTranslator(app);
    // qt_ru pulls in qtbase_ru (and the other modules' files) from the same folder.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

const TMakerContacts& MakerContacts()
{
    static const TMakerContacts contacts{QStringLiteral("www.debeton.example"), QStringLiteral("support@debeton.example"),
                                         QStringLiteral("+7 (000) 000-00-00")};
    return contacts;
}

bool OpenWithDesktop(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || url.isEmpty())
        return false;
    // Allocated on the heap because the process may outlive this call; the finished signal then
    // frees it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    // Blocks for up to 3 seconds. A process that failed to start sends no finished signal, so it
    // has to be deleted here.
    if (!process->waitForStarted(3000)) {
        delete process;
        return false;
    }
    // xdg-open either hands the page over and ends, or stays with the program it started.
    if (!process->waitForFinished(1500))
        return true;   // freed when it ends
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // Scheduling the deletion a second time, after the finished signal, has no further effect.
    process->deleteLater();
    return opened;
}

int CallHtmlHelp(QWidget* window, const QString& helpFile, int command, quintptr data)
{
    Q_UNUSED(window);
    const QUrl url = HelpUrl(helpFile, command, data);
    // HH_CLOSE_ALL and missing help both end here, without the opener being called.
    if (url.isEmpty())
        return 0;
    const THelpUrlOpener& opener = uSystemInfo::HelpOpener();
    const bool opened = opener ? opener(url) : OpenWithDesktop(url);
    return opened ? 1 : 0;
}
