#include "programs/SheetProbe/uSheetProbeDM.h"

#include "platform/workbook/uF1Book.h"

#include <exception>
#include <new>

TctDataModuleSheetProbe::TctDataModuleSheetProbe(const QStringList& arguments, QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ctDataModuleSheetProbe"));
    DataModuleCreate(arguments);
}

void TctDataModuleSheetProbe::DataModuleCreate(const QStringList& arguments)
{
    // Whatever goes wrong, the file counts as unreadable: the caller must never take a file that
    // failed here for a good one.
    FExitCode = ExitNotReadable;
    try {
        auto* book = new TF1Book61(this);
        book->Read(arguments.value(0));
        book->SetSheet(1);
        FExitCode = ExitReadable;
    } catch (const EF1Error& e) {
        FReason = e.Message();
    } catch (const std::bad_alloc&) {
        FReason = QStringLiteral("Недостаточно памяти");
    } catch (const std::exception& e) {
        FReason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        FReason = QStringLiteral("Неизвестная ошибка");
    }
}
