#pragma once
// Helpers of the Excel file tests: temporary files and the independent readers.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace XlsTestUtil {

// The system Python with xlrd, or an empty string when there is none.
inline QString PythonWithXlrd()
{
    for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    return {};
}

// Runs a Python script on a file; returns its standard output (UTF-8).
inline QString RunPython(const QString& python, const QString& script, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

inline QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// A printed row read by its label rather than by the columns it stands in: of the rows (cells
// joined by "|", as the readers print them) the first that holds the label as a cell, from the
// label on, without the empty cells right after it (the cells a merged label spans); empty when
// no row holds it.
inline QString FromLabel(const QStringList& rows, const QString& label)
{
    for (const QString& row : rows) {
        QStringList cells = row.split(QLatin1Char('|'));
        const qsizetype at = cells.indexOf(label);
        if (at < 0)
            continue;
        cells = cells.mid(at + 1);
        while (!cells.isEmpty() && cells.first().isEmpty())
            cells.removeFirst();
        cells.prepend(label);
        return cells.join(QLatin1Char('|'));
    }
    return {};
}

} // namespace XlsTestUtil
