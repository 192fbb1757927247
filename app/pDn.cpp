// pDn: the main program. The program block: the application, the console and its creation
// sequence, the splash, the main window and the message loop; every unhandled exception ends in
// the application's one handler (TDnApplication::HandleException).
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsoleCustom.h"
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

// The console of the program until the derived console takes its place.
class TProgramConsole : public TAppConsoleCustom
{
public:
    void LogSessionEnd() override {}
    void InitProductInfo() override {}
};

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

    TProgramConsole console;
    InstallConfigurationDialog([&console] {
        TCFGSelectForm::TProductInfo info;
        info.Title = console.Title;
        info.Version = console.ProgramVersion;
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
        return true;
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
