#pragma once
// What the main window, its commands and the object runner need of the running program: the
// console's options and catalogue, the user's rights and record, the configuration, the user's
// colours and font. The default answers from the console (AppConsole) and the users object
// installed by the start-up (SetShellUsers); tests install their own.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TUsers;
class TCustomJournalProtocol;

class TShellServices
{
public:
    virtual ~TShellServices() = default;

    // ---- the console ----
    virtual int ReferenceIdByKind(const QString& tableKey);
    virtual bool BudgetMode();
    virtual QString GeneralOption(const QString& key);    // as text; empty when missing
    virtual QString UserOption(const QString& key);
    virtual QString ApplicationKind();
    virtual bool ChartSnapshotOn();
    virtual void SetChartSnapshotOn(bool on);
    virtual bool PrinterAvailable();
    virtual QString ProgramFolder();
    virtual QString UserFolder();   // the user's settings folder ("UserSet.ini")
    virtual QString ConfigurationName();
    virtual bool ExclusiveMode();
    virtual QString ChooseValueFromList(const QStringList& lines, const QString& caption);
    virtual void RefreshCachedDataSets();
    virtual bool CheckSheetFile(const QString& fileName);
    virtual void AddMonitorMessage(const QString& line);
    virtual void WriteErrorLog(const QString& text, bool show);
    virtual void SaveFontSettings(const QFont& font);
    virtual void SaveColorSettings(const QColor& color, const QColor& backColor);
    virtual void WriteConfigColor(const QColor& color);
    // The session's protocol of user actions; none without a protocol.
    virtual TCustomJournalProtocol* SessionProtocol();
    virtual bool Restructured();
    virtual void SetSessionRowId(int rowId);
    virtual QString ComputerName();
    // The program is closing (false: no more, its end was refused): the main window's flag and
    // the console's.
    virtual void MarkClosing(bool closing = true);

    // ---- the user ----
    virtual bool CheckReadAccess(const QString& key);
    virtual bool CheckWriteAccess(const QString& key);
    virtual bool HasWriteRight(const QString& key);
    virtual QString UserField(const QString& key);
    virtual bool UserHasPassword();
    virtual bool ConfirmPassword();

    // ---- the user's look (set by the start-up and the appearance commands) ----
    QColor ProgramColor = QColor(0xEF, 0xEF, 0xEF);
    QColor BackColor = QColor(0xAB, 0xAB, 0xAB);
    std::optional<QFont> UserFont;

    // ---- console flags that the main window sets and reads ----
    bool Closing = false;          // the program is closing
    bool Locked = false;           // the lock command ran
    bool OptimiseAfterCheck = false;
};

TShellServices* ShellServices();
// Gives a window the user's interface font and background colour.
void ApplyUserLook(QWidget* window);
// Installs the services (null restores the default); returns the previous ones.
TShellServices* SetShellServices(TShellServices* services);
// The users object of the start-up, for the default services' rights.
void SetShellUsers(TUsers* users);
TUsers* ShellUsers();
