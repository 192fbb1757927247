// The start of the program on an existing demo database, as the user meets it: from the launch
// of the process to the log-in dialog on the screen, and from the log-in to the main window on
// the screen. Each iteration launches this program anew as the real program (the same start,
// services and registrations as pDn), answers its log-in dialog from within (the superuser, no
// password), waits for the main window and ends the program in order. Beside it, the floor: the
// same launch of a bare Qt program that shows an empty dialog.
#include "bench/uBenchRatios.h"
#include "programs/demo/uDemoBook.h"
#include "programs/subsystems/uSubsystems.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace bench_startup {

// Lines the launched program writes to its standard output.
constexpr const char* kDialogShown = "DIALOG";
constexpr const char* kMainWindowShown = "MAINWINDOW";
constexpr const char* kDemoFilled = "DEMOFILLED";
// Set for a launch that, as pDn does once its main window shows, fills a fresh demo with its books.
constexpr const char* kFillDemoVariable = "DN_BENCH_FILL_DEMO";

// Calls `found` once, as soon as the active modal dialog is one of the type and visible.
template <class TForm>
void WatchForDialog(const std::function<void(TForm&)>& found)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, found] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        found(*form);
    });
    timer->start(2);
}

// The floor: a bare Qt program showing an empty dialog, ended once it is on the screen.
int RunBareDialog(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Вход"));
    WatchForDialog<QDialog>([](QDialog& d) {
        std::printf("%s\n", kDialogShown);
        std::fflush(stdout);
        d.reject();
    });
    dialog.exec();
    return 0;
}

// The real program in the folder given, its log-in answered as a user answers it.
int RunProgram(int argc, char** argv)
{
    const bool startedByUpdater = uStartup::TakeUpdatedMark();
    TDnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    TTerminationSignals terminationSignals(&app);
    uProgramBlock::InstallProgramServices();
    // every subsystem registered as pDn registers them
    const TProgramHooks hooks = RegisterSubsystems();
    QElapsedTimer loggedIn;
    WatchForDialog<TUsersSelectForm>([&loggedIn](TUsersSelectForm& form) {
        std::printf("%s\n", kDialogShown);
        std::fflush(stdout);
        form.ctComboBoxUserName->setCurrentIndex(form.ctComboBoxUserName->findText(AdminUserName()));
        form.ctMaskEditPassword->setText(QString());
        loggedIn.start();
        form.ctBitBtnOK->click();
    });
    uProgramBlock::TProgramRun run;
    run.StartedByUpdater = startedByUpdater;
    run.ConsoleCreated = [&hooks](TAppConsole& console) { hooks.RunConsoleCreated(console); };
    run.MainWindowShown = [&loggedIn](TAppConsoleForm&, TStartup& startup) {
        std::printf("%s %lld\n", kMainWindowShown, static_cast<long long>(loggedIn.nsecsElapsed()));
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet(kFillDemoVariable)) {
            QElapsedTimer filling;
            filling.start();
            // a demo that could not be filled says nothing, and the benchmark reports the failure
            if (FillFreshDemo(startup.Console())) {
                std::printf("%s %lld\n", kDemoFilled, static_cast<long long>(filling.nsecsElapsed()));
                std::fflush(stdout);
            }
        }
        uProgramBlock::EndProgram(&startup);
    };
    return uProgramBlock::RunProgram(terminationSignals, run);
}

// A program folder with the dictionary, the seed rows and a copy of this program (the program's
// own folder holds its configuration and the demo database), whose demo database the first
// start made.
class TProgramFolder
{
public:
    TProgramFolder()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QFile::copy(self, Program());
        QFile::setPermissions(Program(), QFile::permissions(self));
        const QDir bin(QStringLiteral(DN_BINARY_DIR "/bin"));
        for (const QString& f : bin.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(bin.filePath(f), FDir.filePath(f));
        QDir().mkpath(FDir.filePath(QStringLiteral("seed")));
        const QDir seed(bin.filePath(QStringLiteral("seed")));
        for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(seed.filePath(f), FDir.filePath(QStringLiteral("seed/") + f));
        // the demo's books, as pDn finds them beside itself
        QDir().mkpath(FDir.filePath(QStringLiteral("demobook")));
        const QDir demo(bin.filePath(QStringLiteral("demobook")));
        for (const QString& f : demo.entryList(QDir::Files))
            QFile::copy(demo.filePath(f), FDir.filePath(QStringLiteral("demobook/") + f));
        uDemoConfiguration::CreateIfMissing(FDir.path());
    }
    QString Path() const { return FDir.path(); }
    QString Program() const { return FDir.filePath(QStringLiteral("bench_startup")); }

private:
    QTemporaryDir FDir;
};

struct TLaunch
{
    double ToDialog = 0;        // seconds from the launch to the dialog on the screen
    double ToMainWindow = 0;    // seconds from the log-in to the main window (the program only)
    double DemoFilled = 0;      // seconds the demo's books took after the main window (when asked)
    bool Ended = false;         // the program ended in order, with exit code 0
    QString Output;
};

// The program is launched from the folder given (its copy there), or as this program.
TLaunch Launch(const QString& mode, const QString& folder, bool fillDemo = false)
{
    TLaunch result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DN_UPDATED"));
    if (fillDemo)
        env.insert(QString::fromLatin1(kFillDemoVariable), QStringLiteral("1"));
    else
        env.remove(QString::fromLatin1(kFillDemoVariable));
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    const auto started = std::chrono::steady_clock::now();
    QStringList args{mode};
    if (!folder.isEmpty())
        args << QStringLiteral("RUNCURRENT");
    process.start(folder.isEmpty() ? QCoreApplication::applicationFilePath() : QDir(folder).filePath(QStringLiteral("bench_startup")), args);
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(20);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            out += line + '\n';
            if (line == kDialogShown)
                result.ToDialog = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            else if (line.startsWith(kMainWindowShown))
                result.ToMainWindow = line.mid(int(std::strlen(kMainWindowShown)) + 1).toDouble() / 1e9;
            else if (line.startsWith(kDemoFilled))
                result.DemoFilled = line.mid(int(std::strlen(kDemoFilled)) + 1).toDouble() / 1e9;
        }
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            break;
    }
    process.waitForFinished(120000);
    out += process.readAllStandardError();
    result.Ended = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.Output = QString::fromUtf8(out);
    return result;
}

// The folder of the runs; its first start (the demo database made) happens once, untimed.
TProgramFolder& Folder()
{
    static TProgramFolder* folder = nullptr;
    if (!folder) {
        folder = new TProgramFolder;
        const TLaunch first = Launch(QStringLiteral("--program"), folder->Path());
        if (!first.Ended || first.ToMainWindow <= 0)
            std::cerr << "the first start failed:\n" << first.Output.toStdString() << "\n";
    }
    return *folder;
}

void BM_Start_BareQtDialog(benchmark::State& state)
{
    for (auto _ : state) {
        const TLaunch l = Launch(QStringLiteral("--bare-dialog"), QString());
        if (l.ToDialog <= 0 || !l.Ended) {
            state.SkipWithError("the bare dialog did not show");
            return;
        }
        state.SetIterationTime(l.ToDialog);
    }
}

void RunProgramBenchmark(benchmark::State& state, bool toMainWindow)
{
    const QString folder = Folder().Path();
    for (auto _ : state) {
        const TLaunch l = Launch(QStringLiteral("--program"), folder);
        if (l.ToDialog <= 0 || l.ToMainWindow <= 0 || !l.Ended) {
            std::cerr << l.Output.right(2000).toStdString() << "\n";
            state.SkipWithError("the program did not start and end in order");
            return;
        }
        state.SetIterationTime(toMainWindow ? l.ToMainWindow : l.ToDialog);
    }
}

// The first start in a new program folder, as pDn makes it: the demo database created and its
// tables built before the log-in dialog, the main window shown after the log-in (answered at
// once), then the demo's books and documents written and posted. Timed from the launch to the
// end of the books; counters: the part up to the log-in dialog, from the log-in to the main
// window, and the books, in seconds.
void BM_Start_FirstStartOfTheDemo(benchmark::State& state)
{
    double toDialog = 0, toMainWindow = 0, books = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TProgramFolder folder;
        state.ResumeTiming();
        const TLaunch l = Launch(QStringLiteral("--program"), folder.Path(), true);
        if (l.ToDialog <= 0 || l.ToMainWindow <= 0 || l.DemoFilled <= 0 || !l.Ended) {
            std::cerr << l.Output.right(2000).toStdString() << "\n";
            state.SkipWithError("the first start did not fill the demo and end in order");
            return;
        }
        state.SetIterationTime(l.ToDialog + l.ToMainWindow + l.DemoFilled);
        toDialog += l.ToDialog;
        toMainWindow += l.ToMainWindow;
        books += l.DemoFilled;
    }
    state.counters["toDialog_s"] = benchmark::Counter(toDialog, benchmark::Counter::kAvgIterations);
    state.counters["afterLogIn_s"] = benchmark::Counter(toMainWindow, benchmark::Counter::kAvgIterations);
    state.counters["books_s"] = benchmark::Counter(books, benchmark::Counter::kAvgIterations);
}

void BM_Start_ProgramLaunchToLoginDialog(benchmark::State& state) { RunProgramBenchmark(state, false); }
void BM_Start_ProgramLoginToMainWindow(benchmark::State& state) { RunProgramBenchmark(state, true); }

BENCHMARK(BM_Start_BareQtDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Start_ProgramLaunchToLoginDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Start_ProgramLoginToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Start_FirstStartOfTheDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bench_startup

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-dialog") == 0)
        return bench_startup::RunBareDialog(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0) {
        // The program sees its own command line, without the word that chose it.
        argv[1] = argv[0];
        try {
            return bench_startup::RunProgram(argc - 1, argv + 1);
        } catch (...) {
            TDnApplication::HandleException(std::current_exception());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Start_ProgramLaunchToLoginDialog", "BM_Start_BareQtDialog", "a bare Qt program's empty dialog");
    std::cout << "targets: launch to the log-in dialog 500 ms, log-in to the main window 1000 ms, the first start 15 s on 2 cores\n";
    benchmark::Shutdown();
    return 0;
}
