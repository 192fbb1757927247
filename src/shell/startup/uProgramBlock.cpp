#include "shell/startup/uProgramBlock.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uWindowNames.h"
#include "platform/sheetview/uEditUpDownFrame.h"
#include "platform/xls/uXlsBinding.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/startup/uConvertTable.h"
#include "shell/dialogs/uEntranceSystemForm.h"
#include "shell/dialogs/uCFGSelectForm.h"
#include "shell/dialogs/uMessageForm.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace uProgramBlock {

int gSignalPipe[2] = {-1, -1};

void SignalHandler(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    if (gSignalPipe[1] >= 0)
        [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

TCustomJournalProtocol* SessionProtocolOf(TAppConsole& console)
{
    return console.findChild<TCustomJournalProtocol*>();
}

void InstallProgramServices()
{
    InstallQtTranslations();
    // Every window of the program, the MDI children included, carries the program's own icon.
    QApplication::setWindowIcon(QIcon(GraphicsLibraryPath() + QStringLiteral("/bitmaps/APPICON.svg")));
    InstallMessageFormPresenter();
    InstallLoginDialogs();
    uXlsBinding::RegisterFileFormats();
    TEditUpDownFrame::SetErrorHandler([](const QString& text) {
        ShowMessageBox(text, QStringLiteral("Ошибка"), MB_ICONERROR);
    });
}

void WireConsole(TAppConsole& console, TStartup& startup)
{
    TStartup* s = &startup;
    // A list of several lines is offered in the choice dialog (a single line is taken as it is).
    console.ChooseValueHook = [](const QStringList& lines, const QString& caption, int) {
        return ChooseValueFromList(lines, false, 0, caption).toString();
    };
    console.LoadCurrentUserHook = [s](TAppConsole& c) {
        TUsers* users = s->Users();
        if (!users || !users->LoadCurrentUser())
            return false;
        c.UserDataSet = users->CurrentUserSet;
        return true;
    };
    console.ReadRightHook = [s](const QString& key) {
        TUsers* users = s->Users();
        return !users || users->CheckReadAccess(key);
    };
    console.WriteRightHook = [s](const QString& key) {
        TUsers* users = s->Users();
        return !users || users->HasWriteRight(key);
    };
    console.FullRightsHook = [s] {
        TUsers* users = s->Users();
        return !users || users->IsAdmin;
    };
    console.RefreshRightsHook = [s] {
        if (TUsers* users = s->Users())
            users->Refresh();
    };
    // The writing protocol of user actions belongs to the console; the main window opens the
    // session's row when it is first shown and the end of the program closes it.
    console.OpenProtocolHook = [](TAppConsole& c) {
        delete SessionProtocolOf(c);
        auto* protocol = new TJournalProtocol(&c, false, false, true);
        if (!protocol->IsOpened()) {
            delete protocol;
            return false;
        }
        return true;
    };
    console.LogEventHook = [&console](const QString& event, const QString& objectType, int action, int rowId) {
        if (TCustomJournalProtocol* protocol = SessionProtocolOf(console))
            protocol->LogEvent(event, objectType, action, rowId, QString());
    };
    console.LogReferenceEditHook = [&console](TReferenceCustom* book, int step) {
        if (TCustomJournalProtocol* protocol = SessionProtocolOf(console))
            protocol->LogReferenceEdit(book, step);
    };
}

TAppConsoleForm* CreateMainWindow(TAppConsole& console, TStartup& startup)
{
    SetShellUsers(startup.Users());
    TShellServices* services = ShellServices();
    if (startup.ProgramColor.isValid())
        services->ProgramColor = startup.ProgramColor;
    if (startup.BackColor.isValid())
        services->BackColor = startup.BackColor;
    services->UserFont = startup.ConsoleFont;
    auto* form = new TAppConsoleForm();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->BindConsole();
    Q_UNUSED(console);
    return form;
}

void RejectModalDialogs()
{
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            return;   // it refused; the next tick tries again
    }
}

void EndProgram(TStartup* startup)
{
    if (startup)
        startup->RequestStop();
    // Dialogs still open (a question, the log-in) are closed, now and on every tick until the
    // program has ended: a start that is running stops at its next step. With the main window the
    // end goes through its close queue; a window that refuses to close (a question about unsaved
    // changes is answered "Отмена" by the closing of dialogs) drops the end, and the dialogs are
    // left alone again: the program goes on, and the next signal or "Выход" asks again.
    static QPointer<QTimer> dialogsTimer;
    if (!dialogsTimer) {
        dialogsTimer = new QTimer(qApp);
        dialogsTimer->setInterval(50);
        QObject::connect(dialogsTimer, &QTimer::timeout, [] {
            if (AppConsoleForm() && !WindowServices()->ExitRequested)
                dialogsTimer->stop();
            else
                RejectModalDialogs();
        });
    }
    dialogsTimer->start();
    RejectModalDialogs();
    if (TAppConsoleForm* form = AppConsoleForm()) {
        TWindowServices* windows = WindowServices();
        if (!windows->FinishProgram)
            windows->FinishProgram = [] { QApplication::quit(); };
        form->RequestExit();
        return;
    }
    // No main window yet: a start that has not finished ends by itself at its next step;
    // otherwise the loop ends now.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

int RunProgram(TTerminationSignals& terminationSignals, const TProgramRun& run)
{
    TAppConsole console;
    if (run.ConsoleCreated)
        run.ConsoleCreated(console);
    InstallConfigurationDialog([&console] {
        TCFGSelectForm::TProductInfo info;
        info.Title = console.ProductTitle;
        info.Version = console.ProductVersion;
        info.LegalNotice = console.LegalNotice;
        info.WebAddress = console.WebAddress;
        info.EMail = console.EMail;
        info.Telephone = console.Telephone;
        return info;
    });
    auto* startup = new TStartup(console);
    startup->StartedByUpdater = run.StartedByUpdater;
    startup->Connected = [] { TTerminationSignals::Install(); };
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, startup, [startup] { uProgramBlock::EndProgram(startup); });
    uProgramBlock::WireConsole(console, *startup);
    if (run.ConsoleCreated)
        run.ConsoleCreated(console);
    QPointer<TEntranceSystemForm> splash;
    const auto showSplash = [&](const QString& status) {
        if (!splash)
            splash = new TEntranceSystemForm(console.Config()->ProgramDir, startup->ConsoleFont, startup->ProgramColor, console.Title);
        splash->show();
        splash->ShowStatus(status);
    };
    // The splash shows from the moment the configuration is chosen: opening the database, the
    // first start's restructuring and the console's own steps all happen under it.
    startup->Connecting = [&] { showSplash(QStringLiteral("Подключение к базе данных. Пожалуйста, подождите...")); };
    startup->ContinueCreation = [&] {
        showSplash(QStringLiteral("Загрузка данных. Пожалуйста, подождите..."));
        // "IMPORTDB": the table converter before anything else reads the tables.
        if (console.Config()->ParamHas(QStringLiteral("IMPORTDB"), 3)) {
            TConvertTableForm converter(console);
            converter.exec();
        }
        // The console's own steps: cached data sets, the user's row and rights, icons, identifiers.
        console.SetAppFont(startup->ConsoleFont);
        console.SetFormColor(startup->ProgramColor);
        console.StatusPanelHook = [&splash](int panel, const QString& text) {
            if (panel == 1 && splash)
                splash->ShowStatus(text);
        };
        const bool created = console.DataModuleCreate();
        console.StatusPanelHook = nullptr;
        return created;
    };
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, startup, &TStartup::Shutdown);

    QStringList params = QCoreApplication::arguments();
    if (!params.isEmpty())
        params.removeFirst();
    std::unique_ptr<TAppConsoleForm> mainWindow;
    if (!startup->Run(console.Config() ? console.Config()->ProgramDir : QCoreApplication::applicationDirPath(), params)) {
        delete splash;
        return 0;
    }
    TTerminationSignals::Install();
    if (splash)
        splash->ShowStatus(QStringLiteral("Открывается главная форма системы. Пожалуйста, подождите..."));
    mainWindow.reset(uProgramBlock::CreateMainWindow(console, *startup));
    mainWindow->show();
    if (splash) {
        splash->ShowStatus(QStringLiteral(" "));
        delete splash;
    }
    QCoreApplication::processEvents();
    if (run.MainWindowShown)
        run.MainWindowShown(*mainWindow, *startup);
    const int code = QApplication::exec();
    startup->Shutdown();
    mainWindow.reset();
    return code;
}

}  // namespace uProgramBlock

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    if (uProgramBlock::gSignalPipe[0] < 0 && ::pipe2(uProgramBlock::gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        uProgramBlock::gSignalPipe[0] = uProgramBlock::gSignalPipe[1] = -1;
        return;
    }
    FNotifier = new QSocketNotifier(uProgramBlock::gSignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPipe);
    Install();
}

TTerminationSignals::~TTerminationSignals()
{
    for (int sig : {SIGTERM, SIGINT})
        std::signal(sig, SIG_DFL);
}

bool TTerminationSignals::Install()
{
    if (uProgramBlock::gSignalPipe[1] < 0)
        return false;
    bool ok = true;
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction current{};
        if (::sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
            && current.sa_handler == &uProgramBlock::SignalHandler)
            continue;
        struct sigaction action{};
        action.sa_handler = &uProgramBlock::SignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    }
    return ok;
}

void TTerminationSignals::ReadPipe()
{
    char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(uProgramBlock::gSignalPipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            ++FCount;
            emit Received(int(bytes[i]));
        }
}
