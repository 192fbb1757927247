#pragma once
// What the template workbook needs of the running program: the forms folder, the user's decimal
// separator, the formula evaluator, amounts in words, the application's title, the owner of link
// tables and the folder of hand-over files. By default each is the console's; tests and tools
// install their own (the previous environment comes back when the scope ends).

#include <QChar>
#include <QObject>
#include <QString>

#include <functional>

struct TDnF1BookEnvironment
{
    std::function<QString()> FormsDir;
    std::function<QChar()> DecimalSeparator;
    // The console's formula evaluator: false after the evaluator's own message.
    std::function<bool(const QString& expression, double& value)> EvaluateAlgorithm;
    // The amount in Russian words in a currency (0 = the default currency of the options).
    std::function<QString(int currencyId, double amount)> AmountInWords;
    std::function<QString()> ApplicationTitle;
    std::function<QObject*()> LinkTableOwner;
    // The folder of the files a book hands over to the spreadsheet window.
    std::function<QString()> HandOverDir;

    // The environment in force.
    static const TDnF1BookEnvironment& Current();
    // The console's environment (what Current gives when nothing else is installed).
    static TDnF1BookEnvironment Console();
};

// Installs an environment for its lifetime; members left empty are taken from the console's.
class TDnF1BookEnvironmentScope
{
public:
    explicit TDnF1BookEnvironmentScope(const TDnF1BookEnvironment& environment);
    ~TDnF1BookEnvironmentScope();
    TDnF1BookEnvironmentScope(const TDnF1BookEnvironmentScope&) = delete;
    TDnF1BookEnvironmentScope& operator=(const TDnF1BookEnvironmentScope&) = delete;

private:
    TDnF1BookEnvironment FPrevious;
    bool FHadPrevious = false;
};
