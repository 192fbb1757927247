#pragma once
// Reading a child test process's answer: the first line of its output that starts with one of
// the words, waiting no longer than the bound.

#include <QProcess>
#include <QStringList>

namespace tProcessLines {

// The line; "<no answer> " with what the process wrote when it ended or the time ran out first.
QString WaitForLine(QProcess& p, const QStringList& words, int ms = 60000);

}  // namespace tProcessLines
