#pragma once
// What the window benchmarks share: the resident memory of the process and a watch for the first
// paint of a widget.
#include <QEvent>
#include <QFile>
#include <QObject>

namespace uBenchWindow {

// The process's resident memory in kilobytes (VmRSS); 0 when it cannot be read.
inline long ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Installed on a viewport: set once the viewport has been painted.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(o, e);
    }
};

}  // namespace uBenchWindow
