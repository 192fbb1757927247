#pragma once
// The window "Активные пользователи" of the command "Монитор пользователей": who works with the
// configuration now, read from the session registry, and the switch of exclusive mode while the
// program runs. TActiveUsersList holds the rows and the rules; the window shows them.

#include "shell/mdi/uCustomMDIForm.h"
#include "shell/startup/uActiveUsers.h"

#include <vector>

class QAction;
class QPushButton;
class QTableWidget;
class TAppConsoleCustom;

class TActiveUsersList
{
public:
    TActiveUsersList(TAppConsoleCustom& console, TActiveUsers* sessions);

    std::vector<TActiveSession> Rows;
    // Reads the sessions again; removeDead (a refresh the user asked for) first removes the
    // sessions the registry counts as dead (several missed heart-beats, also across midnight).
    void Refresh(bool removeDead);
    bool Exclusive() const;
    // Enters or leaves exclusive mode. An empty text when it changed, otherwise why not (the
    // message the user is shown).
    QString ToggleExclusive();
    // "Монопольно" or "Совместный режим доступа".
    QString ModeText() const;
    bool InterBase() const;

private:
    TAppConsoleCustom& FConsole;
    TActiveUsers* FSessions;
};

class TActiveUsersForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TActiveUsersForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                     TAppConsoleCustom* console = nullptr, TActiveUsers* sessions = nullptr, QWidget* parent = nullptr);

    QTableWidget* ctDBGrid = nullptr;
    QPushButton* ctDnButtonGetExclusive = nullptr;
    QPushButton* ctBitBtnExit = nullptr;
    QAction* cmdRefresh = nullptr;
    QAction* cmdGetExclusive = nullptr;
    TActiveUsersList List;

    // The timer re-reads only; the user's refresh also removes dead sessions.
    void cmdRefreshExecute(bool byTimer = false);
    void cmdGetExclusiveExecute();
    // The timer's interval: 5000 ms on Firebird, 1000 ms on dBASE.
    int RefreshInterval() const;

    static void Register();

private:
    void ShowRows();
    void ShowMode();
};
