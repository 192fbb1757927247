/*
 * Runs chosen tests again in a child process of the same program, on an offscreen screen of the
 * size kScreen. RunOnScreen describes the screen in a file, starts the child with a test filter
 * and judges its output; OnTheScreen tells whether the current process has that screen.
 */
#include "tScreenRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

namespace tScreenRun {

bool OnTheScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().size() == kScreen;
}

bool RunOnScreen(const QString& folder, const QString& filter, int timeoutMs)
{
    const QString configFile = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile config(configFile);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(kScreen.width()).arg(kScreen.height()).toUtf8());
    // Writes the buffered text out before the child reads the file.
    config.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + configFile);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = run.waitForFinished(timeoutMs);
    const QString output = QString::fromUtf8(run.readAll());
    // A skipped test also exits with 0, so the output is searched as well; a child that runs past
    // the timeout counts as failed.
    const bool passed = finished && run.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ]"))
                        && !output.contains(QStringLiteral("[  SKIPPED ]"));
    EXPECT_TRUE(passed) << output.toStdString();
    return passed;
}

}  // namespace tScreenRun
