/*
 * Polls the child's output in steps of up to 200 ms and rescans everything received so far, so a
 * word split over two reads is still found.
 */
#include "tProcessLines.h"

#include <QElapsedTimer>

namespace tProcessLines {

QString WaitForLine(QProcess& p, const QStringList& words, int ms)
{
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < ms) {
        p.waitForReadyRead(200);
        seen += p.readAllStandardOutput();
        for (const QByteArray& line : seen.split('\n'))
            for (const QString& w : words)
                if (line.startsWith(w.toUtf8()))
                    return QString::fromUtf8(line);
        // An ended process can add nothing more.
        if (p.state() == QProcess::NotRunning && !p.bytesAvailable())
            break;
    }
    return QStringLiteral("<no answer> ") + QString::fromUtf8(seen + p.readAllStandardError());
}

}  // namespace tProcessLines
