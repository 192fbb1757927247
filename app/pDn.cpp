// pDn: the main program. The program block: the application, the console and its creation
// sequence, the splash, the main window and the message loop; every unhandled exception ends in
// the application's one handler (TDnApplication::HandleException).
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uCFGSelectForm.h"
#include "shell/dialogs/uEntranceSystemForm.h"
#include "shell/dialogs/uMessageForm.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/startup/uConvertTable.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#ifdef DN_WITH_SERVICE
#include "service/maintenance/uInitDataBase.h"
#endif

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace pDn {

int Run(int argc, char** argv)
{
    TDnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    InstallMessageFormPresenter();
    InstallLoginDialogs();
#ifdef DN_WITH_SERVICE
    InstallDataBaseOperations();
#endif

    TAppConsole console;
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
    QPointer<TEntranceSystemForm> splash;
    startup->ContinueCreation = [&] {
        splash = new TEntranceSystemForm(console.Config()->ProgramDir, startup->ConsoleFont, startup->ProgramColor, console.Title);
        splash->show();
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
        console.LoadCurrentUserHook = [startup](TAppConsole& c) {
            TUsers* users = startup->Users();
            if (!users || !users->LoadCurrentUser())
                return false;
            c.UserDataSet = users->CurrentUserSet;
            return true;
        };
        const bool created = console.DataModuleCreate();
        console.StatusPanelHook = nullptr;
        return created;
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, startup, &TStartup::Shutdown);

    QStringList params = QCoreApplication::arguments();
    if (!params.isEmpty())
        params.removeFirst();
    std::unique_ptr<QMainWindow> mainWindow;
    if (startup->Run(console.Config() ? console.Config()->ProgramDir : QCoreApplication::applicationDirPath(), params)) {
        if (splash)
            splash->ShowStatus(QStringLiteral("Открывается главная форма системы. Пожалуйста, подождите..."));
        mainWindow = uStartup::CreateMainWindowFrame(console);
        mainWindow->show();
        if (splash) {
            splash->ShowStatus(QStringLiteral(" "));
            delete splash;
        }
    } else {
        delete splash;
        return 0;
    }
    QCoreApplication::processEvents();
    const int code = app.exec();
    startup->Shutdown();
    return code;
}

}  // namespace pDn

int main(int argc, char** argv)
{
    try {
        return pDn::Run(argc, argv);
    } catch (...) {
        TDnApplication::HandleException(std::current_exception());
        return 1;
    }
}
