// pDnTemplates: writes every report template (.vts) from its layout source.
//
//     pDnTemplates <folder of .layout sources> <folder of templates>
//
// Each "<name>.layout" gives "<name>.vts". Exit code 1 when a source is refused (its reason on
// the error output), 2 on wrong arguments.

#include "reports/workbook/uTemplateLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "pDnTemplates <folder of .layout sources> <folder of templates>\n";
        return 2;
    }
    const QDir sources(args.at(1));
    const QDir target(args.at(2));
    if (!sources.exists() || !QDir().mkpath(target.path())) {
        err << "no folder " << sources.path() << "\n";
        return 2;
    }
    int written = 0;
    for (const QString& name : sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name)) {
        TTemplateLayout layout;
        const QString base = name.left(name.size() - int(qstrlen(".layout")));
        if (!layout.WriteTemplate(sources.filePath(name), target.filePath(base + QStringLiteral(".vts")))) {
            err << layout.Error << "\n";
            return 1;
        }
        ++written;
    }
    QTextStream(stdout) << written << " templates written to " << target.path() << "\n";
    return 0;
}
