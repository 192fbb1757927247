/*
 * Keeps the start-up preferences and the data configurations of the installation in one ini file.
 * The constructor checks the file, seeds the SETUP section if it is absent and loads the
 * preferences. SelectConfiguration then runs the installed dialog, and OpenConfiguration turns a
 * section into the public path and database fields. The name of the opened section is remembered,
 * and the account methods read from that section, so they give the configuration's own account
 * only after OpenConfiguration. The other methods list, read, write and erase sections for whoever
 * edits them.
 */
#include "shell/console/uAppConfig.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace uAppConfig {

const QString kSetup = QStringLiteral("SETUP");
// The keys ReadConfiguration lets through. The account keys CFGDBUser and CFGDBPassword are not
// among them, so they do not come out with a configuration's lines.
const QStringList kConfigurationKeys = {QStringLiteral("CFGName"),      QStringLiteral("CFGDBCommon"),
                                        QStringLiteral("CFGForms"),     QStringLiteral("CFGIniCommon"),
                                        QStringLiteral("CFGFormsOut"),  QStringLiteral("CFGDBcType")};

// The holder is created at the first call, so a dialog can be installed even while another unit's
// static objects are still being built.
TAppConfig::TConfigurationDialog& Dialog()
{
    static TAppConfig::TConfigurationDialog dialog;
    return dialog;
}

// Qt puts the program itself at index 0; it is dropped so that index 0 here is command-line
// parameter 1.
QStringList ProgramParams()
{
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args;
}

// applicationDirPath() is empty while no application object exists; the working directory stands
// in for it then. The root "/" already ends with the separator and gets no second one.
QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// An empty path counts as missing, so a folder key left out of a configuration is reported like a
// folder that does not exist. A file of that name or an unreadable folder fails too.
bool FolderExists(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo fi(folder);
    return fi.exists() && fi.isDir() && fi.isReadable();
}

}  // namespace uAppConfig


TAppConfig::TAppConfig() : TAppConfig(uAppConfig::ProgramFolder(), uAppConfig::ProgramParams()) {}

TAppConfig::TAppConfig(const QString& programDir, const QStringList& params)
    : TIniFile(WithTrailingSeparator(programDir) + QStringLiteral("config.ini"))
{
    ProgramDir = WithTrailingSeparator(programDir);
    // Absent parameters become empty strings, so code that searches ParamText needs no check of
    // how many were given.
    for (int i = 0; i < 3; ++i)
        ParamText[i] = i < params.size() ? params.at(i).toUpper() : QString();
    // A file that cannot be used is left as it is: the start reports FileProblem and ends.
    FFileProblem = Problem();
    // Returning here also skips ReadSetup, so the preferences keep the defaults from their
    // declarations.
    if (!FFileProblem.isEmpty())
        return;
    if (!EnsureExists())
        FFileProblem = QStringLiteral("Не удается создать файл настроек \u00AB%1\u00BB: нет прав на запись в каталог программы.")
                           .arg(FileName());
    else if (!SectionExists(uAppConfig::kSetup)) {
        WriteString(uAppConfig::kSetup, QStringLiteral("SectionName"), QString());
        WriteBool(uAppConfig::kSetup, QStringLiteral("ExclusiveMode"), false);
        WriteBool(uAppConfig::kSetup, QStringLiteral("Resolution800x600"), false);
        WriteBool(uAppConfig::kSetup, QStringLiteral("User0000"), false);
    }
    ReadSetup();
}

// The defaults given here repeat those of the declarations: a missing key reads as false, except
// IsNetMode, which reads as true. Keep both places in step.
void TAppConfig::ReadSetup()
{
    ExclusiveMode = ReadBool(uAppConfig::kSetup, QStringLiteral("ExclusiveMode"), false);
    Resolution800x600 = ReadBool(uAppConfig::kSetup, QStringLiteral("Resolution800x600"), false);
    User0000 = ReadBool(uAppConfig::kSetup, QStringLiteral("User0000"), false);
    LocalUpdatePath = ReadString(uAppConfig::kSetup, QStringLiteral("LocalUpdatePath"), QString());
    IsLocalUpdate = ReadBool(uAppConfig::kSetup, QStringLiteral("IsLocalUpdate"), false);
    IsNetMode = ReadBool(uAppConfig::kSetup, QStringLiteral("IsNetMode"), true);
    Color = ReadInteger(uAppConfig::kSetup, QStringLiteral("Color"), 0);
}

// The search is case-sensitive over upper-cased text, so the word must be passed in upper case. A
// count above 3 is cut to 3.
bool TAppConfig::ParamHas(const QString& word, int count) const
{
    for (int i = 0; i < count && i < 3; ++i)
        if (ParamText[i].contains(word))
            return true;
    return false;
}

void TAppConfig::SetConfigurationDialog(TConfigurationDialog dialog)
{
    uAppConfig::Dialog() = std::move(dialog);
}

void TAppConfig::SelectConfiguration()
{
    if (uAppConfig::Dialog() && uAppConfig::Dialog()(*this))
        return;
    // The quit is queued because Abort() leaves this method at once; the event loop carries it out
    // later, also when the loop has not started yet.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    Abort();
}

QString TAppConfig::MissingFolderAdvice()
{
    return QStringLiteral("\r\nСоздайте этот каталог или укажите существующий в настройках конфигурации "
                          "(кнопка \u00ABИзменить\u00BB в окне выбора конфигурации).");
}

QString TAppConfig::WithTrailingSeparator(const QString& value)
{
    if (value.isEmpty() || value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\')))
        return value;
    // "D:\Base" becomes "D:\Base\", while "/srv/base", a mixed path and a bare "Base" get "/". An
    // empty value stays empty, so a missing setting does not turn into the root folder.
    const bool windows = value.contains(QLatin1Char('\\')) && !value.contains(QLatin1Char('/'));
    return value + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

// Handles names with a server and a drive: "server:C:\path\file.gdb" becomes "\\server\path\". A
// name with fewer than two colons comes back unchanged, file name included.
QString TAppConfig::DatabaseFolderOf(const QString& dbName)
{
    const qsizetype first = dbName.indexOf(QLatin1Char(':'));
    if (first < 0)
        return dbName;
    // A second ':' within 100 characters after the first: "server:C:\path\file.gdb".
    const qsizetype second = dbName.mid(first + 1, 100).indexOf(QLatin1Char(':'));
    if (second < 0)
        return dbName;
    QString v = dbName;
    // The second index is counted from the character after the first colon, hence the + 2: in
    // "server:C:\path\file.gdb" first is 6 and second is 1, so three characters, ":C:", are
    // removed and "server\path\file.gdb" remains.
    v.remove(first, second + 2);
    v = QStringLiteral("\\\\") + v;
    const qsizetype slash = std::max(v.lastIndexOf(QLatin1Char('\\')), v.lastIndexOf(QLatin1Char('/')));
    v = v.left(slash + 1);
    return v.endsWith(QLatin1Char('\\')) ? v : v + QLatin1Char('\\');
}

bool TAppConfig::OpenConfiguration(const QString& section)
{
    // The section name and the current preferences are saved before the folders are checked, so a
    // configuration with a missing folder is still remembered as the one used last.
    WriteString(uAppConfig::kSetup, QStringLiteral("SectionName"), section);
    WriteBool(uAppConfig::kSetup, QStringLiteral("ExclusiveMode"), ExclusiveMode);
    WriteBool(uAppConfig::kSetup, QStringLiteral("Resolution800x600"), Resolution800x600);
    WriteBool(uAppConfig::kSetup, QStringLiteral("User0000"), User0000);
    WriteBool(uAppConfig::kSetup, QStringLiteral("IsNetMode"), IsNetMode);
    WriteBool(uAppConfig::kSetup, QStringLiteral("IsLocalUpdate"), IsLocalUpdate);
    WriteString(uAppConfig::kSetup, QStringLiteral("LocalUpdatePath"), LocalUpdatePath);
    // Must be set before DBUser and DBPassword are used, since they look in this section.
    FOpenedSection = section;

    DBType = ReadString(section, QStringLiteral("CFGDBcType"), QString());
    FormsDir = WithTrailingSeparator(ReadString(section, QStringLiteral("CFGForms"), QString()));
    FormsOutDir = WithTrailingSeparator(ReadString(section, QStringLiteral("CFGFormsOut"), QString()));
    ConfigName = ReadString(section, QStringLiteral("CFGName"), QString());
    // Unlike the form folders, this one is taken as written, with no separator added. UserDir
    // starts out equal to it.
    SettingsDir = ReadString(section, QStringLiteral("CFGIniCommon"), QString());
    UserDir = SettingsDir;
    IsInterBase = DBType == QLatin1String("INTERBASE");

    QString v = ReadString(section, QStringLiteral("CFGDBCommon"), QString());
    if (!IsInterBase) {
        DBPath = WithTrailingSeparator(v);
        DBName.clear();
    } else {
        // A value without ".GDB" is taken as a folder and gets the standard file name:
        // "srv:C:\Base" gives DBName "srv:C:\Base\CDebeton.gdb" and DBPath "\\srv\Base\".
        if (!v.toUpper().contains(QLatin1String(".GDB")))
            v = WithTrailingSeparator(v) + QStringLiteral("CDebeton.gdb");
        DBName = v;
        DBPath = DatabaseFolderOf(v);
    }

    // The database folder is checked for the DBF type alone; the other three folders are required
    // for every type. The first failure ends the loop, so the user sees one message at a time.
    struct TCheck { bool Applies; QString Folder; QString Text; };
    const TCheck checks[] = {
        {DBType == QLatin1String("DBF"), DBPath, QStringLiteral("Каталог баз данных не существует или нет доступа (")},
        {true, FormsDir, QStringLiteral("Каталог форм отчетности не существует или нет доступа (")},
        {true, SettingsDir, QStringLiteral("Каталог настроек не существует или нет доступа (")},
        {true, FormsOutDir, QStringLiteral("Каталог выходных форм не существует или нет доступа (")},
    };
    for (const TCheck& c : checks) {
        if (c.Applies && !uAppConfig::FolderExists(c.Folder)) {
            ShowMessageBox(c.Text + c.Folder + QLatin1Char(')') + MissingFolderAdvice(), QStringLiteral("Ошибка"), MB_ICONERROR);
            return false;
        }
    }
    return true;
}

// SETUP holds the preferences and is not a configuration, so it is left out whatever its letter
// case.
QStringList TAppConfig::ConfigurationList() const
{
    QStringList list = ReadSections();
    list.removeIf([](const QString& s) { return s.compare(uAppConfig::kSetup, Qt::CaseInsensitive) == 0; });
    return list;
}

QString TAppConfig::CurrentSectionName() const
{
    return ReadString(uAppConfig::kSetup, QStringLiteral("SectionName"), QString());
}

QStringList TAppConfig::ReadConfiguration(const QString& section) const
{
    QStringList result;
    for (const QString& line : ReadSectionValues(section)) {
        // A line without "=" gives -1 here, and left(-1) returns the whole line as the key.
        const QString key = line.left(line.indexOf(QLatin1Char('=')));
        if (uAppConfig::kConfigurationKeys.contains(key, Qt::CaseInsensitive))
            result << line;
    }
    return result;
}

// Splits at the first "=", so "CFGName=A=B" stores "A=B" under CFGName. Lines with no "=" or an
// empty key are skipped. A failed write stops the loop, and the lines before it are not taken
// back.
bool TAppConfig::WriteConfiguration(const QString& section, const QStringList& lines)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (!WriteString(section, line.left(eq), line.mid(eq + 1)))
            return false;
    }
    return true;
}

bool TAppConfig::DeleteConfiguration(const QString& section)
{
    return EraseSection(section);
}

void TAppConfig::WriteColor(int color)
{
    Color = color;
    WriteInteger(uAppConfig::kSetup, QStringLiteral("Color"), color);
}

// An empty environment variable counts as unset, and so does an empty key in the section. Before a
// configuration is opened the section is not consulted.
QString TAppConfig::DBUser() const
{
    const QString env = qEnvironmentVariable("DN_DB_USER");
    if (!env.isEmpty())
        return env;
    const QString v = FOpenedSection.isEmpty() ? QString() : ReadString(FOpenedSection, QStringLiteral("CFGDBUser"), QString());
    return v.isEmpty() ? QStringLiteral("DNUSER01") : v;
}

QString TAppConfig::DBPassword() const
{
    const QString env = qEnvironmentVariable("DN_DB_PASSWORD");
    if (!env.isEmpty())
        return env;
    const QString v = FOpenedSection.isEmpty() ? QString() : ReadString(FOpenedSection, QStringLiteral("CFGDBPassword"), QString());
    return v.isEmpty() ? QStringLiteral("h58vt2ry") : v;
}

// Tests the same two sources as DBPassword; a source added there must be added here as well, or
// the two answers part.
bool TAppConfig::DefaultDBPassword() const
{
    return qEnvironmentVariable("DN_DB_PASSWORD").isEmpty()
           && (FOpenedSection.isEmpty() || ReadString(FOpenedSection, QStringLiteral("CFGDBPassword"), QString()).isEmpty());
}
