// The spreadsheet-file checker: SheetProbe <file>; exit code 0 when the file can be read, 1 when not.
#include "platform/xls/uXlsBinding.h"
#include "programs/SheetProbe/uSheetProbeDM.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    uXlsBinding::RegisterFileFormats();
    const TctDataModuleSheetProbe probe(QCoreApplication::arguments().mid(1));
    return probe.ExitCode();
}
