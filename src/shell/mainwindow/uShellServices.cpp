/*
 * Answers the shell's questions about the running program by passing each one to the object that
 * holds the answer: the application console, the users object, the reference services or the error
 * log. Callers reach it through ShellServices(). Console methods look the console up afresh on
 * each call and test it, so without one they give a fallback value or do nothing. Rights questions
 * go to the users object when one is installed and to the reference services otherwise.
 * SetShellServices and SetShellUsers only store pointers: nothing here deletes the objects they
 * are given.
 */
#include "shell/mainwindow/uShellServices.h"

#include "core/references/uReferenceServices.h"
#include "core/util/uOwnerDraw.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/startup/uErrorLog.h"
#include "shell/startup/uUserSettings.h"
#include "shell/startup/uUsers.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWidget>
#include <QPointer>
#include <QSysInfo>

namespace uShellServices {

// In use while nothing is installed. The look fields and flags are members, so installing other
// services also switches to their own colours, font and closing flag.
TShellServices gDefault;
TShellServices* gServices = nullptr;
// A QPointer turns null by itself when the users object is destroyed; the rights checks then go to
// the reference services.
QPointer<TUsers> gUsers;

QString RightsCaption()
{
    return QStringLiteral("Контроль прав доступа");
}

} // namespace uShellServices

TShellServices* ShellServices()
{
    // Gives the default's address when nothing is installed, so callers do not get null.
    return uShellServices::gServices ? uShellServices::gServices : &uShellServices::gDefault;
}

void ApplyUserLook(QWidget* window)
{
    TShellServices* s = ShellServices();
    if (!s || !window)
        return;
    // Without a chosen font the window keeps the one it already has.
    if (s->UserFont)
        window->setFont(*s->UserFont);
    // Starting from the window's own palette changes two roles and keeps the rest. The text colour
    // is computed from the background, so the two have to be set together.
    QPalette p = window->palette();
    p.setColor(QPalette::Window, s->ProgramColor);
    p.setColor(QPalette::WindowText, ReadableTextColor(s->ProgramColor));
    window->setPalette(p);
    // A child widget does not paint its own background unless told to; without this the colour
    // would not show in an embedded window.
    window->setAutoFillBackground(true);
}

TShellServices* SetShellServices(TShellServices* services)
{
    // Null here means the default was in use, so passing the returned value back restores the
    // earlier state exactly. The installed object must live for as long as it is installed.
    TShellServices* previous = uShellServices::gServices;
    uShellServices::gServices = services;
    return previous;
}

void SetShellUsers(TUsers* users)
{
    uShellServices::gUsers = users;
}

TUsers* ShellUsers()
{
    return uShellServices::gUsers;
}

int TShellServices::ReferenceIdByKind(const QString& tableKey)
{
    TAppConsole* console = AppConsole();
    // 0 stands for "no console".
    return console ? console->ReferenceIdByKind(tableKey) : 0;
}

bool TShellServices::BudgetMode()
{
    TAppConsole* console = AppConsole();
    return console && console->BudgetModeOn;
}

QString TShellServices::GeneralOption(const QString& key)
{
    TAppConsole* console = AppConsole();
    return console ? console->OptionByKey(key).toString() : QString();
}

QString TShellServices::UserOption(const QString& key)
{
    TAppConsole* console = AppConsole();
    return console ? console->UserOptionByKey(key).toString() : QString();
}

QString TShellServices::ApplicationKind()
{
    TAppConsole* console = AppConsole();
    return console ? console->ApplicationKind : QString();
}

bool TShellServices::ChartSnapshotOn()
{
    TAppConsole* console = AppConsole();
    return console && console->ChartSnapshot;
}

void TShellServices::SetChartSnapshotOn(bool on)
{
    // Without a console the value is dropped, and ChartSnapshotOn() goes on answering false.
    if (TAppConsole* console = AppConsole())
        console->ChartSnapshot = on;
}

bool TShellServices::PrinterAvailable()
{
    TAppConsole* console = AppConsole();
    return console && console->PrinterAvailable;
}

QString TShellServices::ProgramFolder()
{
    TAppConsole* console = AppConsole();
    // With no console the folder of the executable stands in, so CheckSheetFile has a folder to
    // pass in either case.
    return console ? console->ProgramFolder() : QCoreApplication::applicationDirPath();
}

QString TShellServices::UserFolder()
{
    TAppConsole* console = AppConsole();
    // Unlike ProgramFolder(), this has no substitute folder: callers must expect an empty string.
    return console ? console->UserFolder() : QString();
}

QString TShellServices::ConfigurationName()
{
    TAppConsole* console = AppConsole();
    // The console can exist without a configuration, so both are tested before the name is read.
    return console && console->Config() ? console->Config()->ConfigName : QString();
}

bool TShellServices::ExclusiveMode()
{
    TAppConsole* console = AppConsole();
    return console && console->Config() && console->Config()->ExclusiveMode;
}

QString TShellServices::ChooseValueFromList(const QStringList& lines, const QString& caption)
{
    return ReferenceServices()->ChooseValueFromList(lines, caption);
}

void TShellServices::RefreshCachedDataSets()
{
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
}

bool TShellServices::CheckSheetFile(const QString& fileName)
{
    // ProgramFolder() is virtual, so services that override it also change the folder used here.
    return uCompanionPrograms::CheckSheetFile(ProgramFolder(), fileName);
}

void TShellServices::AddMonitorMessage(const QString& line)
{
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

void TShellServices::WriteErrorLog(const QString& text, bool show)
{
    // Does not go through the console, so it needs none.
    TErrorLog::Instance().WriteErrorLog(text, show);
}

void TShellServices::SaveFontSettings(const QFont& font)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    // A settings object made for this one write. Its folder comes straight from the console, so
    // overriding UserFolder() does not redirect it.
    TUserSettings(console->UserFolder()).SaveFontSettings(font, 0);
}

void TShellServices::SaveColorSettings(const QColor& color, const QColor& backColor)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    TUserSettings(console->UserFolder()).SaveColorSettings(color, backColor);
}

void TShellServices::WriteConfigColor(const QColor& color)
{
    TAppConsole* console = AppConsole();
    // Without a configuration there is nowhere to keep the colour and the call does nothing.
    if (console && console->Config())
        console->Config()->WriteColor(uUserSettings::ColorToInt(color));
}

bool TShellServices::CheckReadAccess(const QString& key)
{
    if (TUsers* users = uShellServices::gUsers)
        return users->CheckReadAccess(key);
    return ReferenceServices()->CheckReadRight(key);
}

bool TShellServices::CheckWriteAccess(const QString& key)
{
    // An installed users object decides alone; the message below belongs to the fallback path.
    if (TUsers* users = uShellServices::gUsers)
        return users->CheckWriteAccess(key);
    if (ReferenceServices()->HasWriteRight(key))
        return true;
    // The refusal is shown to the user here, whereas HasWriteRight() asks the reference services
    // the same question without a message.
    ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), uShellServices::RightsCaption(),
                      MB_ICONERROR);
    return false;
}

bool TShellServices::HasWriteRight(const QString& key)
{
    if (TUsers* users = uShellServices::gUsers)
        return users->HasWriteRight(key);
    return ReferenceServices()->HasWriteRight(key);
}

QString TShellServices::UserField(const QString& key)
{
    TUsers* users = uShellServices::gUsers;
    return users ? users->UserFieldByKey(key).toString() : QString();
}

bool TShellServices::UserHasPassword()
{
    TUsers* users = uShellServices::gUsers;
    return users && users->HasPassword();
}

bool TShellServices::ConfirmPassword()
{
    TUsers* users = uShellServices::gUsers;
    return !users || users->ConfirmPassword();
}

TCustomJournalProtocol* TShellServices::SessionProtocol()
{
    TAppConsole* console = AppConsole();
    // findChild searches the console's whole object tree, so the protocol must be a descendant of
    // the console to be found.
    return console ? console->findChild<TCustomJournalProtocol*>() : nullptr;
}

bool TShellServices::Restructured()
{
    TAppConsole* console = AppConsole();
    return console && console->Restructured;
}

void TShellServices::SetSessionRowId(int rowId)
{
    if (TAppConsole* console = AppConsole())
        console->SessionLoginRowId = rowId;
}

QString TShellServices::ComputerName()
{
    // Keeps the first 12 characters: "ACCOUNTING-PC-07" becomes "ACCOUNTING-P", and a shorter name
    // stays whole.
    return QSysInfo::machineHostName().left(12);
}

void TShellServices::MarkClosing(bool closing)
{
    // Set before the console is looked up, so the flag is kept even when there is no console.
    Closing = closing;
    if (TAppConsole* console = AppConsole())
        console->ExitingProgram = closing;
}
