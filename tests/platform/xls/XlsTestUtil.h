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

} // namespace XlsTestUtil
