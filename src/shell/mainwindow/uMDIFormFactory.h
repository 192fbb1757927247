#pragma once
// Windows created by class name, so that the code that opens them (the main window's commands,
// the object runner, the reference-book window) does not have to know the form classes. Each
// factory has the fixed table of the class names that the program asks for; the subsystem that
// owns a form registers its creator under that name when the program loads. A name of the table
// whose subsystem has not registered its form tells the user that the object is not available and
// creates nothing; a name outside the table gives a blank window of the base class.
//
// TMDIFormFactory creates MDI windows (children of the main window's MDI area, shown at once);
// TModalFormFactory (uModalFormFactory.h) creates dialogs that the caller shows modally.

#include "core/util/uExceptions.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// An assertion that failed while a form was being created: the factory shows its message and
// passes it on.
class EAssertionFailed : public EDnError
{
public:
    using EDnError::EDnError;
};

// What an MDI window is created with (the base window's constructor arguments).
struct TMDIFormParams
{
    QObject* Owner = nullptr;   // the owner aggregate
    QString Caption;
    int ImageIndex = -1;
    QString WindowName;         // the component name
    QString SaveFormName;       // the name of its saved layout
    QString FileName;
    int Tag = 0;
};

using TMDIFormCreator = std::function<QWidget*(const TMDIFormParams&)>;

// The table and registrations of one factory.
template <typename TCreator>
class TFormFactoryTable
{
public:
    explicit TFormFactoryTable(QStringList classNames) : FClassNames(std::move(classNames)) {}
    const QStringList& ClassNames() const { return FClassNames; }
    // Registers (or, with an empty creator, removes) the creator of a class; returns the previous one.
    TCreator Register(const QString& className, TCreator creator)
    {
        const QString key = className.toUpper();
        TCreator previous = FCreators.value(key);
        if (creator)
            FCreators.insert(key, std::move(creator));
        else
            FCreators.remove(key);
        return previous;
    }
    bool IsRegistered(const QString& className) const { return FCreators.contains(className.toUpper()); }
    // Whether the name is one of the table (compared upper-cased).
    bool IsKnown(const QString& className) const
    {
        const QString key = className.toUpper();
        for (const QString& n : FClassNames)
            if (n.toUpper() == key)
                return true;
        return false;
    }
    TCreator CreatorOf(const QString& className) const { return FCreators.value(className.toUpper()); }

private:
    QStringList FClassNames;
    QHash<QString, TCreator> FCreators;
};

// Tells the user that the window of a class is not available; used by the factories and the runner.
// While a menu command runs, the message names the command's caption (what the user chose), not
// the table key or class behind it.
void ShowObjectNotAvailable(const QString& what);

// The caption of the menu command that runs while the object lives.
class TRunningCommand
{
public:
    explicit TRunningCommand(const QString& caption);
    ~TRunningCommand();
    TRunningCommand(const TRunningCommand&) = delete;
    TRunningCommand& operator=(const TRunningCommand&) = delete;
    static QString Caption();

private:
    QString FPrevious;
};

// Shows the message of a failed assertion titled "Ошибка" with the error icon.
void ShowAssertionFailure(const QString& message);

// Runs a form creation: an assertion failure is shown and passed on.
template <typename F>
auto CreateFormGuarded(F&& create) -> decltype(create())
{
    try {
        return create();
    } catch (const EAssertionFailed& e) {
        ShowAssertionFailure(e.Message());
        throw;
    }
}

class TMDIFormFactory
{
public:
    TMDIFormFactory();
    // The names the program asks for.
    static const QStringList& TableClassNames();
    // The windows of other subsystems that the runner and the commands create by class name.
    static const QStringList& OtherClassNames();

    TMDIFormCreator Register(const QString& className, TMDIFormCreator creator);
    bool IsRegistered(const QString& className) const { return FTable.IsRegistered(className); }
    TMDIFormCreator CreatorOf(const QString& className) const { return FTable.CreatorOf(className); }

    // Creates and shows the window (tag 0); none when its subsystem is not installed.
    QWidget* CreateForm(const QString& className, QObject* owner, const QString& caption, int imageIndex,
                        const QString& windowName, const QString& settingsName, const QString& fileName);
    QWidget* CreateWindow(const QString& className, const TMDIFormParams& params);

private:
    TFormFactoryTable<TMDIFormCreator> FTable;
};

TMDIFormFactory& MDIFormFactory();

// The base MDI window: the creator registered as "TCustomMDIForm", or else a plain child widget
// named after the window, with the caption, the icon and the tag, placed in the main window's MDI
// area (a floating window when there is no main window).
QWidget* CreateBaseMDIForm(const TMDIFormParams& params);
// Places a window as an MDI child of the main window and shows it; the main window's tab strip
// follows it. Returns the window.
QWidget* ShowAsMDIChild(QWidget* window, int imageIndex);

