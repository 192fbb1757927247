// pDn: the main program. The program block: the application, the console and its creation
// sequence, the splash, the main window and the message loop; every unhandled exception ends in
// the application's one handler (TDnApplication::HandleException). SIGTERM and SIGINT end the
// program in order, as the closing of the main window does.
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uCFGSelectForm.h"
#include "shell/dialogs/uEntranceSystemForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/startup/uConvertTable.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"

#ifdef DN_WITH_SERVICE
#include "service/maintenance/uInitDataBase.h"
#endif
#ifdef DN_WITH_WORKBOOK
#include "workbook/uTableEditorForm.h"
#include "workbook/uTextEditorForm.h"
#endif
#ifdef DN_WITH_DOCUMENTS
#include "documents/uJournalDoc.h"
#include "documents/uJournalEntries.h"
#endif
#ifdef DN_WITH_REFERENCES
#include "references/uRefElementFactory.h"
#include "references/uReferenceForm.h"
#endif

#include <QPointer>

#include <memory>

namespace pDn {

int Run(int argc, char** argv)
{
    // Taken before anything else runs, so that no program started from here inherits the mark.
    const bool startedByUpdater = uStartup::TakeUpdatedMark();
    TDnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    TTerminationSignals terminationSignals(&app);
    uProgramBlock::InstallProgramServices();
#ifdef DN_WITH_SERVICE
    InstallDataBaseOperations();
#endif
#ifdef DN_WITH_WORKBOOK
    TTableEditorForm::Register();
    TTextEditorForm::Register();
#endif
#ifdef DN_WITH_DOCUMENTS
    TJournalDoc::Register();
#endif
#ifdef DN_WITH_REFERENCES
    // Every book of the menu opens in the reference-book window; element forms by their kind.
    TReferenceForm::Register();
    TRefElementFactory::Install();
#endif

    TAppConsole console;
#ifdef DN_WITH_DOCUMENTS
    InstallJournalEntries(console);
#endif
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
    startup->StartedByUpdater = startedByUpdater;
    startup->Connected = [] { TTerminationSignals::Install(); };
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, startup, [startup] { uProgramBlock::EndProgram(startup); });
    uProgramBlock::WireConsole(console, *startup);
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
    QObject::connect(&app, &QCoreApplication::aboutToQuit, startup, &TStartup::Shutdown);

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
    const int code = app.exec();
    startup->Shutdown();
    mainWindow.reset();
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
