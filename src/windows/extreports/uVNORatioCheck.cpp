/*
 * Passes a filled check to the installed handler; the handler's slot is one static shared by all
 * callers.
 */
#include "windows/extreports/uVNORatioCheck.h"

#include "shell/mainwindow/uMDIFormFactory.h"

TVNORatioCheck::TRoute& TVNORatioCheck::Route()
{
    static TRoute route;
    return route;
}

bool TVNORatioCheck::Run() const
{
    if (!Route()) {
        ShowObjectNotAvailable(QStringLiteral("Контроль показателей"));
        return false;
    }
    Route()(*this);
    return true;
}
