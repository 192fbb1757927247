/*
 * Makes a copy of the data through the hook if one is set, otherwise through TDataCopy, and leaves
 * the decision to the user when that fails.
 */
#include "service/datatools/uVerifiedCopy.h"

#include "core/util/uMessageBox.h"
#include "service/maintenance/uDataCopy.h"
#include "shell/console/uAppConsole.h"

TTakeCopy& VerifiedCopyHook()
{
    static TTakeCopy hook;
    return hook;
}

bool TakeVerifiedCopy(TAppConsole& console, const QString& title, const std::function<void(const QString&)>& status)
{
    QString error;
    bool ok = false;
    if (VerifiedCopyHook()) {
        ok = VerifiedCopyHook()(error);
    } else {
        TDataCopy copy(console);
        copy.OnStatus = status;
        ok = copy.Make();
        error = copy.Error;
    }
    if (ok)
        return true;
    // A failed copy still gives true if the user answers Yes; another answer gives false.
    return ShowMessageBox(QStringLiteral("Копия данных не создана!\r\n") + error
                              + QStringLiteral("\r\nОбработка изменит данные. Продолжить без копии?"),
                          title, MB_YESNO | MB_ICONQUESTION)
           == IDYES;
}
