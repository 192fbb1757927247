// The updater: pDnUpdater <program file> <update folder> <flags>.
#include "programs/pDnUpdater/uDnUpdaterForm.h"
#include "programs/pDnUpdater/uUpdateFiles.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<uUpdateFiles::TUpdateArguments> parsed = uUpdateFiles::ParseArguments(arguments);
    // Unusable arguments end the program silently with code 0 before a window appears. The second
    // check waits for QApplication, which applicationDirPath needs.
    if (!parsed)
        return 0;
    QApplication app(argc, argv);
    if (!uUpdateFiles::ArgumentsUsable(*parsed, QCoreApplication::applicationDirPath()))
        return 0;
    // The form's RunUpdate reads these globals, so they are filled before it is shown.
    UpdateExeName = parsed->UpdateExeName;
    UpdateFolder = parsed->UpdateFolder;
    UpdateFlags = parsed->UpdateFlags;
    TUpdaterForm form;
    form.show();
    app.exec();
    return 0;
}
