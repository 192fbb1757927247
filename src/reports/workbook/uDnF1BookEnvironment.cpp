/*
 * Gives the workbook code its access to the running program through a set of replaceable
 * functions. One process-wide slot holds an installed environment; Current returns it, or the
 * console's when the slot is empty. A scope saves the slot, installs a completed copy of its
 * argument and puts the saved state back on destruction, so nested scopes must end in reverse
 * order.
 */
#include "reports/workbook/uDnF1BookEnvironment.h"

#include "shell/console/uAppConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <optional>

namespace {

std::optional<TDnF1BookEnvironment>& Installed()
{
    static std::optional<TDnF1BookEnvironment> environment;
    return environment;
}

} // namespace

// Each function looks the console up when it is called, not when the environment is built, so the
// result may be made before a console exists. Without one they fall back to plain answers, such as
// a dot for the separator.
TDnF1BookEnvironment TDnF1BookEnvironment::Console()
{
    TDnF1BookEnvironment e;
    e.FormsDir = [] {
        TAppConsole* console = AppConsole();
        return console && console->Config() ? console->Config()->FormsDir : QString();
    };
    e.DecimalSeparator = [] {
        TAppConsole* console = AppConsole();
        return console ? console->UserDecimalSeparator : QChar(u'.');
    };
    e.EvaluateAlgorithm = [](const QString& expression, double& value) {
        TAppConsole* console = AppConsole();
        // The result is zeroed first, so a caller without a console gets 0 along with false.
        value = 0;
        return console ? console->EvaluateAlgorithm(expression, value) : false;
    };
    e.AmountInWords = [](int currencyId, double amount) {
        QString text;
        if (TAppConsole* console = AppConsole())
            console->AmountInWords(currencyId, text, amount);
        return text;
    };
    e.ApplicationTitle = [] {
        TAppConsole* console = AppConsole();
        return console ? console->Title : QCoreApplication::applicationName();
    };
    e.LinkTableOwner = []() -> QObject* {
        if (TAppConsole* console = AppConsole())
            return console;
        return QCoreApplication::instance();
    };
    e.HandOverDir = [] { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); };
    return e;
}

// The reference points into the shared slot when a scope is active, so it must not be kept after
// that scope ends.
const TDnF1BookEnvironment& TDnF1BookEnvironment::Current()
{
    static const TDnF1BookEnvironment console = Console();
    return Installed() ? *Installed() : console;
}

TDnF1BookEnvironmentScope::TDnF1BookEnvironmentScope(const TDnF1BookEnvironment& environment)
{
    if (Installed()) {
        FPrevious = *Installed();
        FHadPrevious = true;
    }
    TDnF1BookEnvironment e = environment;
    const TDnF1BookEnvironment console = TDnF1BookEnvironment::Console();
    // Gaps are filled from the console's functions even inside another scope; a nested scope
    // inherits nothing from the outer one.
    if (!e.FormsDir)
        e.FormsDir = console.FormsDir;
    if (!e.DecimalSeparator)
        e.DecimalSeparator = console.DecimalSeparator;
    if (!e.EvaluateAlgorithm)
        e.EvaluateAlgorithm = console.EvaluateAlgorithm;
    if (!e.AmountInWords)
        e.AmountInWords = console.AmountInWords;
    if (!e.ApplicationTitle)
        e.ApplicationTitle = console.ApplicationTitle;
    if (!e.LinkTableOwner)
        e.LinkTableOwner = console.LinkTableOwner;
    if (!e.HandOverDir)
        e.HandOverDir = console.HandOverDir;
    Installed() = e;
}

TDnF1BookEnvironmentScope::~TDnF1BookEnvironmentScope()
{
    if (FHadPrevious)
        Installed() = FPrevious;
    else
        Installed().reset();
}
