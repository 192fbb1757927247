// The settings windows against their raw limits, side by side in one run:
// - "Общие настройки" from its creation to the first paint against isql-fb reading the same
//   record, and its "Записать" against isql-fb updating it (embedded Firebird);
// - the update check against a stub server on 127.0.0.1 against curl posting the same form to the
//   same stub;
// - the picker listing a folder of 10,000 files against a plain listing of that folder in memory.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchRatios.h"
#include "bench/service/processing/uBenchProcessingHost.h"

#include "core/data/uDnDataSet.h"
#include "service/settings/uCommonOptions.h"
#include "service/settings/uInternetServices.h"
#include "shell/dialogs/uSelectPathDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bSettings {

// Both sides of a pair take the same world (a database, a stub server or a folder) from
// BenchWorld, which makes it on first use and keeps it for the rest of the run. A world that could
// not be made shows as a null Host or a zero Port, and the benchmarks that need it skip
// themselves. The isql-fb runs borrow the database: the host's attachment is closed for the run
// and opened again before the next form needs it. The ratios are printed after the last benchmark,
// and the worlds are deleted after that, while the application still exists.
struct TOptionsDb
{
    // Members are destroyed in reverse order, so Host goes first and the folder holding its
    // database file last.
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    TOptionsDb()
    {
        Location = BenchLocation(Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("o.gdb"));
        Host = OpenBenchHost(QStringLiteral("INTERBASE"), Location);
    }
};

// The window has no parent to delete it, so each caller passes it on to CloseOptions.
TCommonOptionsForm* OpenOptions()
{
    auto* form = new TCommonOptionsForm(nullptr, QStringLiteral("Общие настройки"), -1, QStringLiteral("CommonOptions"), QString());
    form->show();
    // Lets the events queued by show() run, so that the grab below meets a window already laid
    // out.
    QApplication::processEvents();
    (void)form->grab();   // the first paint of the whole window
    return form;
}

void CloseOptions(TCommonOptionsForm* form)
{
    form->close();
    // A deferred deletion normally waits for the event loop, which does not run between
    // iterations. Delivering it here keeps closed windows from piling up; the caller's pointer
    // must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CommonOptions_OpenToPaint(benchmark::State& state)
{
    auto& db = BenchWorld<TOptionsDb>();
    if (!db.Host) {
        state.SkipWithError("configuration not made");
        return;
    }
    for (auto _ : state) {
        TCommonOptionsForm* form = OpenOptions();
        state.PauseTiming();
        // Closing is left out of the timing: the figure covers creation, show and paint alone.
        CloseOptions(form);
        state.ResumeTiming();
    }
}

void BM_Isql_ReadOptions(benchmark::State& state)
{
    auto& db = BenchWorld<TOptionsDb>();
    if (!db.Host) {
        state.SkipWithError("configuration not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Called with the timer paused, because RunIsqlTimed resumes it for the run alone and
        // returns with it paused again; closing and reopening the host's database is thus not
        // counted. The time does include writing the script file and starting the isql-fb process.
        const QString error = RunIsqlTimed(state, *db.Host, db.Location, QStringLiteral("SET HEADING OFF;\nSELECT * FROM PARM0001;\nQUIT;\n"));
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
}

void BM_CommonOptions_Write(benchmark::State& state)
{
    auto& db = BenchWorld<TOptionsDb>();
    if (!db.Host) {
        state.SkipWithError("configuration not made");
        return;
    }
    int level = 3;
    for (auto _ : state) {
        state.PauseTiming();
        TCommonOptionsForm* form = OpenOptions();
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditMaxLevel"));
        edit->selectAll();
        // The level cycles within 1..5 and differs from the one before: from 3 it gives 4, 5, 1,
        // 2, 3, 4. Each write therefore has a changed value to store. insert() replaces the text
        // selected above, so the new digit stands alone in the field.
        edit->insert(QString::number(level++ % 5 + 1));
        state.ResumeTiming();
        // The only timed step; opening the form and typing the level are done before it.
        const bool written = form->cmdWriteExecute();
        state.PauseTiming();
        CloseOptions(form);
        // The timer runs again before the result is looked at, so pause and resume stay paired on
        // both paths.
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("not written");
            return;
        }
    }
}

void BM_Isql_UpdateOptions(benchmark::State& state)
{
    auto& db = BenchWorld<TOptionsDb>();
    if (!db.Host) {
        state.SkipWithError("configuration not made");
        return;
    }
    int level = 3;
    for (auto _ : state) {
        state.PauseTiming();
        // The same cycle of levels as in BM_CommonOptions_Write, so the row changes at each run
        // here too. COMMIT has to come before QUIT, since isql rolls back uncommitted work on
        // QUIT.
        const QString script = QStringLiteral("UPDATE PARM0001 SET MAXLEVEL_ = %1;\nCOMMIT;\nQUIT;\n").arg(level++ % 5 + 1);
        const QString error = RunIsqlTimed(state, *db.Host, db.Location, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
}

// The stub update server of the tests, started once.
struct TStub
{
    QProcess Process;
    int Port = 0;
    TStub()
    {
        // The server binds port 0, so the system picks a free port, and it prints that port as its
        // first line; the flush matters because output to a pipe is buffered. The alarm ends the
        // process after 600 seconds, so a stub left behind by a crashed benchmark does not stay
        // for good.
        Process.start(QStringLiteral("python3"),
                      {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, signal, http.server
signal.alarm(600)
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.0'
    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length', '0')))
        data = 'version=v200000&date=01.02.2026&link=/download/dn20.zip&descr=<p>Notes</p>'.encode()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
sys.stdout.write('PORT %d\n' % s.server_address[1])
sys.stdout.flush()
s.serve_forever()
)PY")});
        Process.waitForStarted(10000);
        // Output may arrive in pieces, so this waits until a whole line is there. If python3 did
        // not start or stays silent for 10 seconds, the loop ends and the line read below is
        // empty.
        while (!Process.canReadLine() && Process.waitForReadyRead(10000)) {
        }
        // "PORT 40123" gives 40123, the text from position 5 on; any other line leaves Port at 0.
        const QString line = QString::fromUtf8(Process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("PORT ")))
            Port = line.mid(5).toInt();
    }
    ~TStub()
    {
        Process.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        Process.waitForFinished(5000);
    }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/download/update.php").arg(Port)); }
};

void BM_UpdateCheck_Stub(benchmark::State& state)
{
    auto& stub = BenchWorld<TStub>();
    if (!stub.Port) {
        state.SkipWithError("no stub server");
        return;
    }
    for (auto _ : state) {
        const InternetServices::TUpdateResponse response = InternetServices::PostOverNetwork(stub.Url(), "progid=1");
        InternetServices::TUpdateReply reply;
        QString error;
        // A reply that arrives but cannot be parsed fails the benchmark too, so a quick failure is
        // never timed as a check.
        if (!response.Ok || !InternetServices::ParseUpdateReply(response.Body, &reply, &error)) {
            state.SkipWithError("no reply");
            return;
        }
        benchmark::DoNotOptimize(InternetServices::IsUpdateNewer(reply.Compact, QStringLiteral("1.5.10.20")));
    }
}

void BM_Curl_Stub(benchmark::State& state)
{
    auto& stub = BenchWorld<TStub>();
    if (!stub.Port) {
        state.SkipWithError("no stub server");
        return;
    }
    for (auto _ : state) {
        // A new process for each request: its start and end are part of the reference time.
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-d"), QStringLiteral("progid=1"), stub.Url().toString()});
        // With -s curl prints no progress, so its output is the reply itself and must begin with
        // the stub's first field.
        if (!curl.waitForFinished(10000) || !curl.readAllStandardOutput().startsWith("version=")) {
            state.SkipWithError("curl gave no reply");
            return;
        }
    }
}

struct TBigFolder
{
    QTemporaryDir Dir;
    TBigFolder()
    {
        for (int i = 0; i < 10000; ++i) {
            // The number is padded to five digits, 42 giving doc00042.txt, so the order by name is
            // also the order by number. The files stay empty; only their names matter here.
            QFile f(Dir.filePath(QStringLiteral("doc%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
        }
    }
};

void BM_Picker_List10000(benchmark::State& state)
{
    auto& folder = BenchWorld<TBigFolder>();
    for (auto _ : state) {
        TSelectPathForm form(folder.Dir.path(), QString(), false, 1);
        // Read right after construction: the benchmark counts on the constructor having listed the
        // whole folder.
        if (form.ListCount() != 10000) {
            state.SkipWithError("not listed");
            return;
        }
        form.ShellListView1->viewport()->repaint();
    }
}

void BM_DirListing10000(benchmark::State& state)
{
    auto& folder = BenchWorld<TBigFolder>();
    for (auto _ : state) {
        // Sorted by name, so the reference pays for ordering the files as well as reading them.
        const QFileInfoList files = QDir(folder.Dir.path()).entryInfoList(QDir::Files, QDir::Name);
        if (files.size() != 10000) {
            state.SkipWithError("not listed");
            return;
        }
        benchmark::DoNotOptimize(files.size());
    }
}

// Real time is used throughout because isql-fb, curl and the stub work in other processes, whose
// CPU time would not show in this one's.
BENCHMARK(BM_CommonOptions_OpenToPaint)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Isql_ReadOptions)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CommonOptions_Write)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Isql_UpdateOptions)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdateCheck_Stub)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Curl_Stub)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Picker_List10000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirListing10000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bSettings

int main(int argc, char** argv)
{
    // In each pair ours comes first and the reference second, under the names registered above.
    // The forms are widgets, hence QApplication; the platform is left to the environment.
    return RunBenchmarksIn<QApplication>(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_CommonOptions_OpenToPaint", "BM_Isql_ReadOptions", "isql-fb reading the same record");
        r.PrintRatio("BM_CommonOptions_Write", "BM_Isql_UpdateOptions", "isql-fb updating the same record");
        r.PrintRatio("BM_UpdateCheck_Stub", "BM_Curl_Stub", "curl posting the same form to the same stub");
        r.PrintRatio("BM_Picker_List10000", "BM_DirListing10000", "a plain listing of the same folder in memory");
    });
}
