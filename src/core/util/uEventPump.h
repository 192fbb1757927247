#pragma once
// Gives the windows their events while a long step reports progress many times a second (a
// backup tells of every table and index, a report of every row): at most once per interval,
// since painting the status anew at every report took a large part of the step's own time.

#include <QtGlobal>

class TEventPump
{
public:
    explicit TEventPump(int intervalMs) : FInterval(intervalMs) {}
    // True when the events are due: never pumped yet, or the interval has passed since.
    bool Due() const;
    // Pumps the events when they are due.
    void operator()();

private:
    int FInterval;
    qint64 FPumpedMs = -1;   // when the events were pumped last; -1: never
};
