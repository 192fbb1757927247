#include "shell/startup/uStartup.h"

#include "core/util/uWindowNames.h"

#include "core/data/uDataContext.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/console/uDbFailureMessages.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/startup/uErrorLog.h"
#include "shell/startup/uPasswords.h"
#include "shell/startup/uUserSettings.h"
#include "shell/startup/uUsers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace uStartup {

TStartup*& CurrentSlot()
{
    static TStartup* current = nullptr;
    return current;
}

bool SeparatorsAllowed(QChar decimalPoint, QChar groupSeparator)
{
    return !(decimalPoint == u',' && groupSeparator == u'.');
}

int ExpandTwoDigitYear(int twoDigitYear, int currentYear)
{
    const int last = currentYear + 3;
    int year = (last / 100) * 100 + twoDigitYear;
    if (year > last)
        year -= 100;
    return year;
}

QString UnfinishedRestructureText()
{
    return QStringLiteral("Реструктуризация базы данных не завершена: работа программы прервалась во время неё, и часть таблиц "
                          "ещё не перестроена. Работать с базой данных до её окончания нельзя.\r\n\r\n"
                          "Запустите программу в монопольном режиме с параметрами RUNCURRENT EXCL REST и на вопрос "
                          "\"Операция рестуктуризации не завершена. Начать операцию снова?\" ответьте \"Нет\": прерванная "
                          "реструктуризация продолжится с того места, где остановилась.");
}

QString RestructureTrigger(const QStringList& upperParams)
{
    for (int i = 0; i < 3 && i < upperParams.size(); ++i)
        if (upperParams.at(i).contains(QLatin1String("REST")))
            return QStringLiteral("параметр %1 \"%2\" содержит \"REST\"").arg(i + 1).arg(upperParams.at(i));
    return QString();
}

bool IsNewDbfFolder(const QString& dbType, const QString& dbPath)
{
    if (dbType != QLatin1String("DBF") || dbPath.isEmpty() || !QFileInfo(dbPath).isDir())
        return false;
    const QDir dir(dbPath);
    return dir.entryList({QStringLiteral("*.dbf")}, QDir::Files).isEmpty()
           && dir.entryList({QStringLiteral("*.DBF")}, QDir::Files).isEmpty();
}

QString ReindexNeededText()
{
    return QStringLiteral("Требуется переиндексация системы в монопольном режиме доступа!\r\n"
                          "Запустите программу в монопольном режиме: отметьте \u00ABМонопольно\u00BB в окне выбора "
                          "конфигурации или добавьте слово EXCL в командную строку.");
}

bool TakeUpdatedMark()
{
    const bool marked = qEnvironmentVariableIsSet(UpdatedEnvironmentName());
    qunsetenv(UpdatedEnvironmentName());
    return marked;
}

QString UpdateNotAppliedText(const QString& updateDir, int flags, const QString& programFile)
{
    QStringList files;
    if (flags & uCompanionPrograms::ufProgram)
        files << programFile;
    if (flags & uCompanionPrograms::ufDictionary)
        files << QStringLiteral("словарь данных (SYS0001.CDS - SYS0003.CDS)");
    if (flags & uCompanionPrograms::ufImages)
        files << QStringLiteral("GRAPHICS.DLL");
    return QStringLiteral("Не удалось обновить файлы программы из папки обновлений \"%1\": %2.\r\n"
                          "Программа продолжит работу с прежними файлами. Проверьте права на запись в папку программы "
                          "и дату файлов в папке обновлений.")
        .arg(updateDir, files.join(QStringLiteral(", ")));
}

void QuitApplication()
{
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

QString DefaultPasswordsText(const TAppConfig& cfg)
{
    const QString section = cfg.OpenedSection();
    if (section.isEmpty())
        return QString();
    const bool embeddedDemo = section.compare(uDemoConfiguration::SectionName(), Qt::CaseInsensitive) == 0
                              && !(cfg.IsInterBase && FbIsRemoteDatabaseName(cfg.DBName));
    if (embeddedDemo)
        return QString();
    QStringList found;
    if (cfg.IsInterBase && cfg.DefaultDBPassword())
        found << QStringLiteral("- пароль учётной записи базы данных %1: с ним открыт полный доступ ко всем таблицам базы, "
                                "включая пароли пользователей. Смените его на сервере Firebird (например, командой "
                                "\"ALTER USER %1 PASSWORD '...'\" в isql-fb) и укажите новый в файле config.ini ключом "
                                "CFGDBPassword раздела [%2] (файл станет доступен только его владельцу) или переменной "
                                "окружения DN_DB_PASSWORD;")
                     .arg(cfg.DBUser(), section);
    if (uPasswords::IsDefaultServicePassword(cfg.FileName()))
        found << QStringLiteral("- сервисный пароль: с ним входят в программу с правами администратора. Впишите свой в файл "
                                "config.ini ключом ServicePassword раздела [SETUP]; при следующем запуске программа заменит "
                                "его хешем.");
    if (found.isEmpty())
        return QString();
    return QStringLiteral("В конфигурации \"%1\" действуют стандартные пароли, одинаковые во всех установках программы:\r\n")
               .arg(section)
           + found.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nЭто предупреждение показывается один раз.");
}

bool WarnDefaultPasswords(TAppConfig& cfg, bool superuser)
{
    const QString key = QStringLiteral("DefaultPasswordsWarned");
    const QString section = cfg.OpenedSection();
    if (!superuser || section.isEmpty() || cfg.ReadBool(section, key, false))
        return false;
    const QString text = DefaultPasswordsText(cfg);
    if (text.isEmpty())
        return false;
    ShowMessageBox(text, QStringLiteral("Внимание!"), MB_ICONWARNING);
    cfg.WriteBool(section, key, true);
    return true;
}

}  // namespace uStartup

TStartup::TStartup(TAppConsoleCustom& console) : QObject(&console), FConsole(console)
{
    uStartup::CurrentSlot() = this;
}

TStartup::~TStartup()
{
    // The console is being freed: only the session registry is ended here; the protocol's session
    // row is closed by Shutdown while the console is whole.
    if (!FShutDown) {
        FShutDown = true;
        delete FActiveUsers;
        if (DnDataContext() == &FConsole)
            SetDnDataContext(nullptr);
    }
    if (uStartup::CurrentSlot() == this)
        uStartup::CurrentSlot() = nullptr;
}

TUsers* TStartup::Users() const
{
    return FUsers;
}

TActiveUsers* TStartup::ActiveUsers() const
{
    return FActiveUsers;
}

TStartup* TStartup::Current()
{
    return uStartup::CurrentSlot();
}

void TStartup::Note(const QString& line)
{
    StartLog << line;
    qInfo().noquote() << line;
}

bool TStartup::Run(const QString& programDir, const QStringList& params)
{
    // Number and date settings of the whole program: '.' separates decimals and dates.
    SystemDecimalPoint = SystemLocale.decimalPoint().isEmpty() ? QChar(u'.') : SystemLocale.decimalPoint().at(0);
    FConsole.UserDecimalSeparator = SystemDecimalPoint;
    const QChar group = SystemLocale.groupSeparator().isEmpty() ? QChar(u' ') : SystemLocale.groupSeparator().at(0);
    QLocale::setDefault(QLocale::c());
    if (!uStartup::SeparatorsAllowed(SystemDecimalPoint, group)) {
        ShowMessageBox(QStringLiteral("Точка недопустима в качестве разделителя групп разрядов чисел!\r"
                                      "                    Дальнейшая работа невозможна!"),
                       QStringLiteral("Настройки"), MB_ICONERROR);
        uStartup::QuitApplication();
        return false;
    }
    FConsole.InitProductInfo();
    TErrorLog::Instance().SetProgramDir(programDir);
    TErrorLog::Instance().Title = FConsole.Title;
    try {
        RunSequence(programDir, params);
        return true;
    } catch (const std::exception&) {
        FConsole.UseEarlyTable(false);
        // Every refusal has shown its own message (or none): the program ends silently, and a
        // session registered on the way ends at once. A start ended by the signal says so,
        // whichever step it cut short (a check between steps, or a dialog closed under it).
        if (FStopRequested)
            Note(QStringLiteral("Запуск прерван: получен сигнал завершения"));
        delete FActiveUsers;
        uStartup::QuitApplication();
        return false;
    }
}

void TStartup::Restructure(const QString& reason, bool required)
{
    Note(QStringLiteral("Реструктуризация при запуске: ") + reason);
    if (!FConsole.FinishDictionary())
        Abort();
    const int result = DataBaseOperations::Run(FConsole, DataBaseOperations::ModeRestructure);
    RestoreSessionRow();
    // A first start's run that failed leaves a database that cannot be worked with; a damaged
    // database whose copy comes back at the next start is not opened any further either.
    const TAppConfig* cfg = FConsole.Config();
    if (result != DataBaseOperations::ResultDone && cfg
        && (required || QFileInfo::exists(DataBaseOperations::RestoreRequestName(cfg->DBName))))
        Abort();
}

void TStartup::RestoreSessionRow()
{
    // The restructuring may have rebuilt the session table: this session's row is written again
    // at once, not only at the next heart-beat, so that other starts see it meanwhile.
    if (FActiveUsers) {
        try {
            FActiveUsers->UpdateSessionRow();
        } catch (const std::exception&) {
        }
    }
}

void TStartup::RunSequence(const QString& programDir, const QStringList& params)
{
    // The configuration; a fresh installation gets the demo configuration first.
    if (uDemoConfiguration::CreateIfMissing(programDir))
        Note(QStringLiteral("Создана демонстрационная конфигурация"));
    FConsole.SetConfig(std::make_unique<TAppConfig>(programDir, params));
    TAppConfig& cfg = *FConsole.Config();
    if (!cfg.FileProblem().isEmpty()) {
        ShowMessageBox(cfg.FileProblem()
                           + QStringLiteral("\r\nИсправьте этот файл или переименуйте его (тогда программа создаст новый файл "
                                            "с демонстрационной конфигурацией) и запустите программу снова."),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        Abort();
    }
    ProgramColor = uUserSettings::ChosenColor(cfg.Color);

    const QString current = cfg.CurrentSectionName();
    if (cfg.ParamText[0].contains(QLatin1String("RUNCURRENT")) && !current.isEmpty()) {
        // A folder of the configuration is missing: the message has been shown, and the start
        // ends as it does when the dialog refuses to run such a configuration.
        if (!cfg.OpenConfiguration(current))
            Abort();
    } else
        cfg.SelectConfiguration();
    if (cfg.ParamHas(QStringLiteral("EXCL"), 2))
        cfg.ExclusiveMode = true;

    CheckStop();
    if (cfg.IsNetMode && cfg.IsLocalUpdate)
        CheckLocalUpdate(cfg);
    CheckStop();

    // A local database or dBASE folder gets a copy back before anything opens it: the one taken
    // before an interrupted restructuring that left it damaged, or one the user restored from
    // the service menu (both asked for by the user).
    const bool dbfFolder = cfg.DBType == QLatin1String("DBF") && !cfg.DBPath.isEmpty();
    if ((cfg.IsInterBase && !FbIsRemoteDatabaseName(cfg.DBName)) || dbfFolder) {
        QString report;
        const bool restored = DataBaseOperations::RestoreRequested(dbfFolder ? QDir::cleanPath(cfg.DBPath) : cfg.DBName, &report);
        if (!report.isEmpty()) {
            Note(report);
            ShowMessageBox(report, QStringLiteral("Восстановление базы данных"), restored ? MB_ICONINFORMATION : MB_ICONERROR);
        }
    }
    bool newDemo = uDemoConfiguration::DatabaseMissing(cfg);
    const bool newDbf = uStartup::IsNewDbfFolder(cfg.DBType, cfg.DBPath);
    const bool createdByWord = cfg.IsInterBase
                               && (cfg.ParamHas(QStringLiteral("CREATEDB"), 2) || cfg.ParamHas(QStringLiteral("REPLACEDB"), 2));
    // The connection; a demo configuration whose database is not there yet gets it made (by the
    // connection itself when the command line asks it to create the database). An existing
    // database is attached meanwhile, while the splash shows and the dictionary loads; the log-in
    // needs only the users' table of it, the rest is built behind the log-in dialog.
    if (!newDemo)
        FConsole.BeginConnect(TUsers::UsersKey);
    if (Connecting)
        Connecting();
    if (newDemo && !createdByWord && !uDemoConfiguration::CreateDatabase(FConsole))
        Abort();
    if (!FConsole.Connect())
        Abort();
    if (Connected)
        Connected();
    if (newDemo && createdByWord) {
        // Made just now by the command line's word: built as a new demo database is, without
        // waiting for the disk (switched by an attachment of its own while the console has none).
        bool made = false;
        try {
            FConsole.CloseDatabase();
            made = uDemoConfiguration::CreateStartTables(FConsole, 0);
            FConsole.OpenDatabase();
        } catch (const EFirebirdError& e) {
            uDbFailureMessages::Show(e, cfg.DBName, uDbFailureMessages::TOperation::Connect);
            Abort();
        }
        if (!made)
            Abort();
    }
    // A restructuring cut short: the demo database's creation goes on by itself (or starts
    // again while the database holds nothing of the user's); another configuration is told
    // what to do.
    const int unfinished = newDemo ? DataBaseOperations::RunNone : DataBaseOperations::UnfinishedRun(FConsole);
    const bool demo = uDemoConfiguration::IsDemo(cfg);
    if (demo && (unfinished == DataBaseOperations::RunInterruptedFresh || unfinished == DataBaseOperations::RunNeverBuilt)) {
        Note(QStringLiteral("Создание демонстрационной базы было прервано: база создаётся заново"));
        if (!uDemoConfiguration::RecreateDatabase(FConsole) || !FConsole.Connect())
            Abort();
        newDemo = true;
    }
    bool continueRun = demo && unfinished == DataBaseOperations::RunInterrupted;
    if (!demo && (unfinished == DataBaseOperations::RunInterrupted || unfinished == DataBaseOperations::RunInterruptedFresh)
        && !(cfg.ExclusiveMode && cfg.ParamHas(QStringLiteral("REST"), 3))) {
        Note(QStringLiteral("Реструктуризация базы данных не завершена"));
        ShowMessageBox(uStartup::UnfinishedRestructureText(), QStringLiteral("Реструктуризация базы данных"), MB_ICONWARNING);
        Abort();
    }
    SetDnDataContext(&FConsole);
    CheckStop();

    // The session registry.
    FActiveUsers = new TActiveUsers(FConsole, this);
    if (!FActiveUsers->CheckStartAllowed())
        Abort();
    if (!FActiveUsers->RegisterSession())
        Abort();

    ConsoleFont = QFont(QStringLiteral("Times New Roman"), 12);

    if (newDemo && DataBaseOperations::HasRunner())
        Restructure(QStringLiteral("новая демонстрационная база"), true);
    if (newDbf && DataBaseOperations::HasRunner()) {
        // An empty folder is a new database: every table is built, with its indexes and seed
        // rows, whatever the access mode (no other program can be working in it yet).
        Note(QStringLiteral("Реструктуризация при запуске: новая база данных dBASE"));
        if (!FConsole.FinishDictionary() || DataBaseOperations::Run(FConsole, DataBaseOperations::ModeRestructure) != DataBaseOperations::ResultDone)
            Abort();
    }
    if (continueRun && DataBaseOperations::HasRunner()) {
        Note(QStringLiteral("Реструктуризация при запуске: продолжение прерванной реструктуризации демонстрационной базы"));
        if (!FConsole.FinishDictionary())
            Abort();
        const int result = DataBaseOperations::Run(FConsole, DataBaseOperations::ModeRestructureContinue);
        RestoreSessionRow();
        if (result != DataBaseOperations::ResultDone)
            Abort();
    }
    if (demo)
        SwitchOnForcedWrites();
    if (cfg.ExclusiveMode && cfg.ParamHas(QStringLiteral("REST"), 3)) {
        Restructure(uStartup::RestructureTrigger(QStringList(cfg.ParamText.begin(), cfg.ParamText.end())));
        FConsole.StampDictionaryVersion();
        FConsole.GeneratorCheck = cfg.IsInterBase;
    }

    if (cfg.DBType == QLatin1String("DBF") && !QFileInfo::exists(cfg.DBPath + QStringLiteral("SET0003.MDX"))
        && !QFileInfo::exists(cfg.DBPath + QStringLiteral("set0003.mdx"))) {
        if (!cfg.ExclusiveMode) {
            ShowMessageBox(uStartup::ReindexNeededText(), QStringLiteral("Внимание!"), MB_ICONERROR);
            Abort();
        }
        if (!FConsole.FinishDictionary()
            || DataBaseOperations::Run(FConsole, DataBaseOperations::ModeStartupReindex) != DataBaseOperations::ResultDone)
            Abort();
    }

    // The user: the log-in reads only the users' table, while the rest of the dictionary may
    // still be being built; it is joined once the user is known.
    FUsers = new TUsers(FConsole, this);
    FConsole.UseEarlyTable(true);
    FUsers->UpgradePasswordStorage();
    CheckStop();
    Note(QStringLiteral("Ожидается вход пользователя"));
    bool restructure = false;
    const bool loggedIn = FUsers->Login(&restructure);
    FConsole.UseEarlyTable(false);
    RestructureAskedAtLogin = restructure;
    if (!loggedIn || !FConsole.FinishDictionary())
        Abort();
    CheckStop();
    FActiveUsers->SetSessionUser(quint32(FUsers->UserId));
    uStartup::WarnDefaultPasswords(cfg, FUsers->IsAdmin);

    cfg.UserDir = uUserSettings::UserFolderName(cfg.SettingsDir, FUsers->UserCode, cfg.User0000);
    if (!cfg.User0000)
        uUserSettings::AdoptLegacyUserFolder(cfg.SettingsDir, FUsers->UserCode, cfg.UserDir);
    const TUserSettings settings(cfg.UserDir);
    settings.LoadFontSettings(ConsoleFont);
    settings.LoadColorSettings(ProgramColor, BackColor);
    FFormSettings = new cds::ClientDataSet(this);
    if (!settings.OpenFormSettings(*FFormSettings, cfg.SettingsDir)) {
        ShowMessageBox(QStringLiteral("Ошибка инициализации настроек пользователя"), FConsole.Title, MB_ICONERROR);
        Abort();
    }
    // Every window keeps its layout there: position, split panels, grid columns.
    SetFormSettingsTable(FFormSettings);
    SetMessageBoxUserLook(ProgramColor, ConsoleFont);

    if (!FConsole.CheckVersions())
        Abort();

    if (RestructureAskedAtLogin) {
        Note(QStringLiteral("Реструктуризация при запуске: отмечена при входе пользователя"));
        const int result = DataBaseOperations::Run(FConsole, DataBaseOperations::ModeRestructure);
        RestoreSessionRow();
        if (result != DataBaseOperations::ResultDone)
            Abort();
        FConsole.StampDictionaryVersion();
        FConsole.GeneratorCheck = cfg.IsInterBase;
    }

    CheckStop();
    if (ContinueCreation && !ContinueCreation())
        Abort();
    CheckStop();
}

void TStartup::SwitchOnForcedWrites()
{
    // The demo database is built without waiting for the disk; once built (or at the next start,
    // when the program ended in between) it writes synchronously again. Only the console's and
    // the session registry's attachments are open here: both end while the setting changes.
    try {
        if (!FConsole.FIBDatabase.Connected() || FConsole.FIBDatabase.ForcedWrites())
            return;
        FActiveUsers->WithoutOwnConnection([this] {
            if (uDemoConfiguration::SwitchOnForcedWrites(FConsole))
                Note(QStringLiteral("Демонстрационная база данных построена: включена синхронная запись на диск"));
        });
    } catch (const EFirebirdError& e) {
        uDbFailureMessages::Show(e, FConsole.Config()->DBName, uDbFailureMessages::TOperation::Connect);
        Abort();
    }
}

void TStartup::CheckStop()
{
    if (FStopRequested)
        Abort();
}

void TStartup::CheckLocalUpdate(const TAppConfig& cfg)
{
    const QString programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!StartedByUpdater) {
        if (uCompanionPrograms::CheckLocalUpdate(cfg.ProgramDir, programFile, cfg.LocalUpdatePath)) {
            Note(QStringLiteral("Запущена программа обновления из папки ") + cfg.LocalUpdatePath);
            Abort();
        }
        return;
    }
    // Just restarted by the updater: what it could not replace is reported, not tried again.
    QString folder = cfg.LocalUpdatePath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const int flags = uCompanionPrograms::UpdateFlags(cfg.ProgramDir, programFile, folder);
    if (flags == 0)
        return;
    const QString text = uStartup::UpdateNotAppliedText(cfg.LocalUpdatePath, flags, programFile);
    Note(text);
    ShowMessageBox(text, QStringLiteral("Обновление программы"), MB_ICONWARNING);
}

void TStartup::Shutdown()
{
    if (FShutDown)
        return;
    FShutDown = true;
    const TAppConfig* cfg = FConsole.Config();
    if (FUsers && cfg && (cfg->DBType != QLatin1String("DBF") || QFileInfo::exists(cfg->DBPath + QStringLiteral("SET0003.DBF")))) {
        try {
            FConsole.LogSessionEnd();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            TErrorLog::Instance().WriteErrorLog(QString::fromUtf8(e.what()), false);
        }
    }
    if (FFormSettings) {
        if (FormSettingsTable() == FFormSettings)
            SetFormSettingsTable(nullptr);
        try {
            FFormSettings->Close();   // writes the layouts back to their file
        } catch (const std::exception&) {
        }
    }
    delete FActiveUsers;
    if (DnDataContext() == &FConsole)
        SetDnDataContext(nullptr);
}
