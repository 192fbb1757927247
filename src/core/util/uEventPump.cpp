#include "core/util/uEventPump.h"

#include <QCoreApplication>

bool TEventPump::Due() const
{
    return !FClock.isValid() || FClock.elapsed() >= FInterval;
}

void TEventPump::operator()()
{
    if (!Due())
        return;
    QCoreApplication::processEvents();
    FClock.start();
}
