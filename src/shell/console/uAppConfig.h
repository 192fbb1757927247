#pragma once
// "config.ini" beside the program: the configurations (data sets) of the installation, the one
// used last and the start-up preferences.

#include "shell/console/uIniFile.h"

#include <array>
#include <functional>

class TAppConfig : public TIniFile
{
public:
    // Opens "config.ini" in the program's folder with the first three command-line parameters.
    TAppConfig();
    // The same for a given program folder and parameters (parameter 1, 2, 3, ...).
    TAppConfig(const QString& programDir, const QStringList& params);

    // Folder of the program file, with a trailing "/".
    QString ProgramDir;
    // Command-line parameters 1, 2 and 3, upper-cased (empty when absent).
    std::array<QString, 3> ParamText;

    // [SETUP]
    bool ExclusiveMode = false;
    bool Resolution800x600 = false;
    bool User0000 = false;
    bool IsLocalUpdate = false;
    bool IsNetMode = true;
    QString LocalUpdatePath;
    int Color = 0;

    // The configuration opened by OpenConfiguration.
    QString DBType;
    bool IsInterBase = false;
    QString DBPath;
    QString DBName;
    QString FormsDir;
    QString FormsOutDir;
    QString SettingsDir;
    QString UserDir;
    QString ConfigName;

    // Shows the configuration dialog; returns when it was left with its run command, otherwise
    // asks the application to end and aborts silently.
    void SelectConfiguration();
    // Makes the section the current configuration; false (after a message) when a folder of it
    // is missing. The section stays current either way.
    bool OpenConfiguration(const QString& section);
    QStringList ConfigurationList() const;
    QString CurrentSectionName() const;
    QStringList ReadConfiguration(const QString& section) const;
    // False (LastError() says why) when the file could not be written.
    bool WriteConfiguration(const QString& section, const QStringList& lines);
    bool DeleteConfiguration(const QString& section);
    void WriteColor(int color);

    // The database account of the configuration: the environment (DN_DB_USER, DN_DB_PASSWORD),
    // else the keys "CFGDBUser" / "CFGDBPassword" of the configuration's section, else the
    // installation's standard account. Never shown or written to a log.
    QString DBUser() const;
    QString DBPassword() const;
    // True when neither the environment nor the configuration gives a database password: the
    // installation's standard one is in use.
    bool DefaultDBPassword() const;
    // Why "config.ini" cannot be used (see TIniFile::Problem; also when it cannot be created),
    // found when the object was made; empty when it can. Such a file is not written to.
    const QString& FileProblem() const { return FFileProblem; }
    // Name of the section opened last by OpenConfiguration.
    const QString& OpenedSection() const { return FOpenedSection; }

    // True when a word occurs in one of the first `count` parameters (a substring of the
    // upper-cased text).
    bool ParamHas(const QString& word, int count) const;

    // The configuration dialog, installed by the dialog's unit: returns true when the user left
    // it with its run command.
    using TConfigurationDialog = std::function<bool(TAppConfig&)>;
    static void SetConfigurationDialog(TConfigurationDialog dialog);

    // What the user is told to do after the message about a missing folder of the configuration.
    static QString MissingFolderAdvice();
    // "\" appended: a separator is added to a non-empty value that does not end with one; "\" for
    // a Windows-style value (one with backslashes and no "/"), "/" otherwise.
    static QString WithTrailingSeparator(const QString& value);
    // The database folder of an InterBase/Firebird database name (see OpenConfiguration).
    static QString DatabaseFolderOf(const QString& dbName);

private:
    QString FOpenedSection;
    QString FFileProblem;
    void ReadSetup();
};
