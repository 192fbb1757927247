#pragma once
// The road from the program's entry point to a running console with a connected database and a
// logged-in user: the creation sequence of the console base. It owns, for the whole run, what the
// sequence creates besides the console itself: the users (TUsers), the session registry
// (TActiveUsers), the console font and colours and the window-layout table of the user.

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TAppConfig;
class TAppConsoleCustom;
class TActiveUsers;
class TUsers;
namespace cds { class ClientDataSet; }

namespace uStartup {

// The number separators of the system allow the program to work: a system with ',' as decimal
// and '.' as thousand separator does not.
bool SeparatorsAllowed(QChar decimalPoint, QChar groupSeparator);
// Two-digit years of typed dates: the year lands in the hundred years that end three years after
// the current year.
int ExpandTwoDigitYear(int twoDigitYear, int currentYear);
// The date format of the whole program.
inline QString ShortDateFormat() { return QStringLiteral("dd.MM.yyyy"); }

// What a configuration whose restructuring was cut short tells the user at start.
QString UnfinishedRestructureText();

// The command-line word that asks for a restructuring at start: the first of the three
// parameters that contains "REST" (described for the log), empty when none does.
QString RestructureTrigger(const QStringList& upperParams);

// A dBASE configuration whose folder holds no table yet: a new database, which the start builds
// from the data dictionary as it builds a new demo database.
bool IsNewDbfFolder(const QString& dbType, const QString& dbPath);
// What the user of a dBASE folder that lost its indexes is told (not in exclusive mode).
QString ReindexNeededText();

// The environment variable by which the updater tells the program it has just been restarted
// after an update.
inline const char* UpdatedEnvironmentName() { return "DN_UPDATED"; }
// Whether the program was started by the updater; the mark is removed from the process's
// environment so that programs started from here do not inherit it.
bool TakeUpdatedMark();
// The message shown when the update folder still holds newer files after the updater's run.
QString UpdateNotAppliedText(const QString& updateDir, int flags, const QString& programFile);

// The warning to the administrator about the standard passwords still in force on a
// configuration other than the embedded demo (the database account's, the service password);
// empty when there is nothing to say.
QString DefaultPasswordsText(const TAppConfig& cfg);
// Shows that warning once per configuration, to a superuser (recorded in the configuration's
// section of config.ini as "DefaultPasswordsWarned"). True when it was shown.
bool WarnDefaultPasswords(TAppConfig& cfg, bool superuser);

}  // namespace uStartup

class TStartup : public QObject
{
    Q_OBJECT
public:
    explicit TStartup(TAppConsoleCustom& console);
    ~TStartup() override;

    // The start-up of the running program (none before it is created).
    static TStartup* Current();

    // Runs the creation sequence. False when the start ended (the failing step has told the user
    // why, or ended silently); the application has then been told to quit.
    bool Run(const QString& programDir, const QStringList& params);

    // Ends the session at the end of the program: the protocol's session row and the registry.
    void Shutdown();

    TAppConsoleCustom& Console() const { return FConsole; }
    TUsers* Users() const;
    TActiveUsers* ActiveUsers() const;
    cds::ClientDataSet* FormSettings() const { return FFormSettings; }

    QFont ConsoleFont;
    QColor ProgramColor;
    QColor BackColor;
    QChar SystemDecimalPoint;   // remembered at start
    bool RestructureAskedAtLogin = false;
    // The updater has just run and restarted the program: the update folder is not checked again
    // (files it could not replace would start it over and over); newer files still there are
    // reported once.
    bool StartedByUpdater = false;
    // An end of the program was asked for (a termination signal) while the start was running:
    // the start ends at the next step.
    void RequestStop() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }
    // Called when the configuration is chosen, before the database is opened (the program shows
    // its splash from here on, so that the screen is never empty while the start works).
    std::function<void()> Connecting;
    // Called once the database is connected (the program re-installs its signal handlers, which
    // the database engine replaces when it starts).
    std::function<void()> Connected;
    // Lines of the start (which word asked for a restructuring and the like).
    QStringList StartLog;

    // The derived console's own creation steps, run after the base sequence; false ends the start.
    std::function<bool()> ContinueCreation;
    // The number settings of the system (tests give their own).
    QLocale SystemLocale = QLocale::system();

private:
    TAppConsoleCustom& FConsole;
    QPointer<TUsers> FUsers;
    QPointer<TActiveUsers> FActiveUsers;
    cds::ClientDataSet* FFormSettings = nullptr;
    bool FShutDown = false;
    bool FStopRequested = false;

    void RunSequence(const QString& programDir, const QStringList& params);
    // required: a run that fails ends the start.
    void Restructure(const QString& reason, bool required = false);
    void Note(const QString& line);
    void CheckStop();
    void RestoreSessionRow();
    void SwitchOnForcedWrites();
    void CheckLocalUpdate(const TAppConfig& cfg);
};
