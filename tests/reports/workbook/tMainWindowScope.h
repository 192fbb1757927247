#pragma once
// The program's main window for a test of the spreadsheet window: shown, its option and idle
// timers stopped, the spreadsheet window registered with the MDI form factory as the program
// registers it. The window, the registration and the file dialog seam go with the scope.

#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QCoreApplication>

#include <memory>

namespace tWorkbook {

class TMainWindowScope
{
public:
    TMainWindowScope()
    {
        TTableEditorForm::Register();
        Main = std::make_unique<TAppConsoleForm>();
        Main->ctTimerCheckOptions->stop();
        Main->ctTimerIdle->stop();
        Main->resize(1200, 800);
        Main->show();
    }
    ~TMainWindowScope()
    {
        Main.reset();
        QCoreApplication::processEvents();
        MDIFormFactory().Register(QStringLiteral("TTableEditorForm"), {});
        TTableEditorForm::ChooseSaveFileHook = nullptr;
    }
    TMainWindowScope(const TMainWindowScope&) = delete;
    TMainWindowScope& operator=(const TMainWindowScope&) = delete;

    // An entry of the main menu's "Файлы".
    QAction* FileCommand(const char* name) const
    {
        return Main->MenuEntry(QStringLiteral("Файлы"), QString::fromLatin1(name));
    }

    std::unique_ptr<TAppConsoleForm> Main;
};

}  // namespace tWorkbook
