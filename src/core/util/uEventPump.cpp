#include "core/util/uEventPump.h"

#include <QCoreApplication>

#include <chrono>
#include <ctime>

namespace {

// Milliseconds of a monotonic clock. Asked at every step of a long run (a report asks at every
// row): the system's coarse clock is read without asking the processor's counter, and its few
// milliseconds of resolution are far below any interval of pumping.
qint64 NowMs()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool TEventPump::Due() const
{
    return FPumpedMs < 0 || NowMs() - FPumpedMs >= FInterval;
}

void TEventPump::operator()()
{
    if (!Due())
        return;
    QCoreApplication::processEvents();
    FPumpedMs = NowMs();
}
