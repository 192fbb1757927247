#include "windows/references/uRefFormCommon.h"

#include "core/references/uReferenceCustom.h"
#include "shell/console/uAppConsole.h"

namespace RefFormCommon {

QString Key(const TReferenceCustom* book)
{
    return book ? book->RightsKey : QString();
}

QString UserOption(const QString& key)
{
    if (TAppConsole* console = AppConsole())
        return console->UserOptionByKey(key).toString().trimmed();
    return QString();
}

}  // namespace RefFormCommon
