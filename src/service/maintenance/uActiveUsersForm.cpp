/*
 * Shows the sessions working with the configuration and lets the user enter or leave exclusive
 * mode. The list object reads the rows from the session registry and decides whether the mode may
 * change; the window copies the rows into its table and shows the refusals. The timer, the refresh
 * command and the mode button all end in ShowRows, so the table follows the latest successful
 * read. The exclusive flag is kept both in the registry and in the configuration object, and the
 * second is changed only after the registry has accepted.
 */
#include "service/maintenance/uActiveUsersForm.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/startup/uStartup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace uActiveUsersForm {

const QString BusyText = QStringLiteral("Система занята пользователем с монопольными правами доступа!");
const QString UsersText = QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!");

TActiveUsers* CurrentSessions()
{
    // Null without a startup object; the list then stays empty and ToggleExclusive answers that
    // the session is not registered.
    return TStartup::Current() ? TStartup::Current()->ActiveUsers() : nullptr;
}

TAppConsoleCustom* CurrentConsole()
{
    // The window dereferences this when it is given no console, so a startup object must exist by
    // then.
    return TStartup::Current() ? &TStartup::Current()->Console() : nullptr;
}

}  // namespace uActiveUsersForm

using namespace uActiveUsersForm;

// ---- the list ---------------------------------------------------------------------------

TActiveUsersList::TActiveUsersList(TAppConsoleCustom& console, TActiveUsers* sessions) : FConsole(console), FSessions(sessions) {}

bool TActiveUsersList::InterBase() const
{
    // Without an open configuration the answer is false, so such a list follows the dBASE rules.
    return FConsole.Config() && FConsole.Config()->IsInterBase;
}

bool TActiveUsersList::Exclusive() const
{
    return FConsole.Config() && FConsole.Config()->ExclusiveMode;
}

QString TActiveUsersList::ModeText() const
{
    return Exclusive() ? QStringLiteral("Монопольно") : QStringLiteral("Совместный режим доступа");
}

void TActiveUsersList::Refresh(bool removeDead)
{
    // The removal needs a Firebird configuration and a live connection; otherwise the call only
    // re-reads. It is committed before the sessions are listed, so the removed rows are already
    // gone from the result.
    if (removeDead && InterBase() && FConsole.FIBDatabase.Connected()) {
        // The registry's own rule: a session is dead after several missed beats, counted across
        // midnight; a beat a second late is no reason.
        TFbTransaction tr(FConsole.FIBDatabase);
        tr.Start();
        try {
            FbExecute(tr, TActiveUsers::DeadRowsStatement(), {TActiveUsers::DeadAfterSeconds});
            tr.Commit();
        } catch (const EFirebirdError&) {
            // The error goes on to the caller after the rollback. Rows has not been touched yet,
            // so the previous list stays available for display.
            tr.RollbackQuietly();
            throw;
        }
    }
    Rows = FSessions ? FSessions->ListSessions() : std::vector<TActiveSession>{};
}

QString TActiveUsersList::ToggleExclusive()
{
    TAppConfig* cfg = FConsole.Config();
    if (!cfg || !FSessions)
        return QStringLiteral("Сеанс работы не зарегистрирован.");
    // Leaving needs no look at the other sessions. The configuration flag is cleared only after
    // the registry agreed, so on a refusal the program goes on as exclusive.
    if (cfg->ExclusiveMode) {
        if (!FSessions->SetExclusive(false))
            return QStringLiteral("Не удалось выйти из монопольного режима.");
        cfg->ExclusiveMode = false;
        Refresh(false);
        return QString();
    }
    // Dead sessions are removed first, so that on Firebird a program that ended without signing
    // off does not block the switch.
    Refresh(true);
    // One row is allowed, which leaves room for this program's own session. This test gives a
    // quick refusal; the deciding one is made by SetExclusive below.
    if (Rows.size() > 1)
        return InterBase() ? BusyText : UsersText;
    // Counted and set in one transaction holding the session table: a start in between is seen.
    if (!FSessions->SetExclusive(true))
        return InterBase() ? BusyText : UsersText;
    cfg->ExclusiveMode = true;
    // Read again so that the rows carry the new exclusive mark.
    Refresh(false);
    return QString();
}

// ---- the window -------------------------------------------------------------------------

TActiveUsersForm::TActiveUsersForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                   TAppConsoleCustom* console, TActiveUsers* sessions, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("ActiveUsersForm"), QString(), 0, parent),
      List(console ? *console : *CurrentConsole(), sessions ? sessions : CurrentSessions())
{
    ctDBGrid = new QTableWidget(ctPanelMain);
    ctDBGrid->setObjectName(QStringLiteral("ctDBGrid"));
    ctDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctDBGrid->setColumnCount(6);
    ctDBGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Пользователь"), QStringLiteral("Компьютер"), QStringLiteral("Дата"),
                                         QStringLiteral("Время"), QStringLiteral("Монопольно")});
    ctDBGrid->verticalHeader()->hide();
    // A widget takes only one layout, so one that the panel already has is used as it is.
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    ctPanelMain->layout()->addWidget(ctDBGrid);
    ctDnButtonGetExclusive = new QPushButton(ctPanelBottom);
    ctDnButtonGetExclusive->setObjectName(QStringLiteral("ctDnButtonGetExclusive"));
    ctDnButtonGetExclusive->setMinimumWidth(220);
    ctBitBtnExit = new QPushButton(QStringLiteral("Закрыть"), ctPanelBottom);
    ctBitBtnExit->setObjectName(QStringLiteral("ctBitBtnExit"));
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    ctPanelBottom->layout()->addWidget(ctDnButtonGetExclusive);
    ctPanelBottom->layout()->addWidget(ctBitBtnExit);
    cmdRefresh = new QAction(QStringLiteral("Обновить"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setShortcut(QKeySequence(Qt::Key_F12));
    cmdRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut works while the focus is in the form or one of its children, and for that the
    // action has to belong to the form.
    addAction(cmdRefresh);
    cmdGetExclusive = new QAction(this);
    cmdGetExclusive->setObjectName(QStringLiteral("cmdGetExclusive"));
    addAction(cmdGetExclusive);
    // Wrapped in a lambda because the signal carries a checked flag, which a direct connection
    // would pass on as byTimer.
    connect(cmdRefresh, &QAction::triggered, this, [this] { cmdRefreshExecute(false); });
    connect(cmdGetExclusive, &QAction::triggered, this, &TActiveUsersForm::cmdGetExclusiveExecute);
    // The button fires the action instead of calling the method, so both ways run through one
    // path.
    connect(ctDnButtonGetExclusive, &QPushButton::clicked, cmdGetExclusive, &QAction::trigger);
    connect(ctBitBtnExit, &QPushButton::clicked, this, &QWidget::close);
    List.Refresh(false);
    ShowRows();
    ShowMode();
    if (ctTimer1) {
        ctTimer1->setInterval(RefreshInterval());
        connect(ctTimer1, &QTimer::timeout, this, [this] { cmdRefreshExecute(true); });
        ctTimer1->start();
    }
}

int TActiveUsersForm::RefreshInterval() const
{
    return List.InterBase() ? 5000 : 1000;
}

void TActiveUsersForm::ShowRows()
{
    // Remembered before the rows are rebuilt, so that a timer refresh does not move the user's
    // selection to the top.
    const int current = ctDBGrid->currentRow();
    ctDBGrid->setUpdatesEnabled(false);
    ctDBGrid->setRowCount(int(List.Rows.size()));
    const QIcon rebooted = AppImageList().Icon(ImageIndexByName(QStringLiteral("ENTRIESDEL")));
    const QIcon working = AppImageList().Icon(ImageIndexByName(QStringLiteral("ENTRIES")));
    for (int i = 0; i < int(List.Rows.size()); ++i) {
        const TActiveSession& s = List.Rows[size_t(i)];
        auto* icon = new QTableWidgetItem;
        // A session whose program has been asked to end shows the crossed-out entry.
        icon->setIcon(s.Reboot ? rebooted : working);
        icon->setData(Qt::UserRole, s.Reboot ? QStringLiteral("ENTRIESDEL") : QStringLiteral("ENTRIES"));
        // The table owns its items and deletes the one it replaces, so refilling the cells does
        // not pile up memory.
        ctDBGrid->setItem(i, 0, icon);
        ctDBGrid->setItem(i, 1, new QTableWidgetItem(QString::number(s.UserId)));
        ctDBGrid->setItem(i, 2, new QTableWidgetItem(s.ComputerName));
        ctDBGrid->setItem(i, 3, new QTableWidgetItem(s.Date));
        ctDBGrid->setItem(i, 4, new QTableWidgetItem(s.Time));
        ctDBGrid->setItem(i, 5, new QTableWidgetItem(s.Exclusive ? QStringLiteral("Да") : QString()));
    }
    if (ctDBGrid->rowCount() > 0)
        ctDBGrid->setCurrentCell(std::min(std::max(current, 0), ctDBGrid->rowCount() - 1), 1);
    ctDBGrid->setUpdatesEnabled(true);
}

void TActiveUsersForm::ShowMode()
{
    const QString caption = List.Exclusive() ? QStringLiteral("Выйти из монопольного режима") : QStringLiteral("Войти в монопольный режим");
    cmdGetExclusive->setText(caption);
    ctDnButtonGetExclusive->setText(caption);
    // The status panel is updated only when there is a main window.
    if (TAppConsoleForm* main = AppConsoleForm())
        main->SetStatusPanelText(3, List.ModeText());
}

void TActiveUsersForm::cmdRefreshExecute(bool byTimer)
{
    try {
        List.Refresh(!byTimer);
    } catch (const EFirebirdError& e) {
        // An error during a timer refresh stays silent, since a lasting failure would otherwise
        // open a message box at every tick. ShowRows then draws the rows of the last good read.
        if (!byTimer)
            ShowMessageBox(QStringLiteral("Ошибка при работе с БД!\r\n") + e.Text(), QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    ShowRows();
}

void TActiveUsersForm::cmdGetExclusiveExecute()
{
    QString refusal;
    try {
        refusal = List.ToggleExclusive();
    } catch (const EFirebirdError& e) {
        refusal = QStringLiteral("Ошибка при работе с БД!\r\n") + e.Text();
    }
    // Redrawn after a refusal too, because ToggleExclusive may have read the sessions again before
    // it refused.
    ShowRows();
    ShowMode();
    if (!refusal.isEmpty())
        ShowMessageBox(refusal, QStringLiteral("Ошибка"), List.InterBase() ? MB_ICONERROR : MB_ICONINFORMATION);
}

void TActiveUsersForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TActiveUsersForm"), [](const TMDIFormParams& p) -> QWidget* {
        // The factory passes neither console nor sessions, so the window takes those of the
        // current startup object.
        auto* form = new TActiveUsersForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
