// The copy of the data side by side with the command-line tools, on the same rows: a Firebird
// database copied by the engine's backup and checked by a trial restore, against "gbak -b" then
// "gbak -c"; a dBASE folder archived and read back, against "zip" then "unzip -t"; and the
// restores, against "gbak -c" and "unzip". DN_BENCH_ROWS sets the rows (500,000 by default).
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uDbfArchive.h"
#include "service/maintenance/uFbBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bench_datacopy {

// An unset, unreadable or non-positive value gives 500,000. The Firebird table and the dBASE file
// are both filled to this number.
int Rows()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_ROWS");
    return n > 0 ? n : 500000;
}

// The program's own connections take their account from here, and Tool hands the same one to the
// command-line programs.
TFbConnectParams Params(const QString& name)
{
    TFbConnectParams p;
    p.DatabaseName = name;
    p.User = QStringLiteral("SYSDBA");
    p.Password = QStringLiteral("masterkey");
    return p;
}

// Both sources of the copies, a Firebird database and a dBASE folder, with the same rows. The
// benchmarks put their backups, archives and restored files into the same temporary folder, which
// is removed with this object.
struct TData
{
    QTemporaryDir Dir;
    QString Db;
    QString Folder;
    // Row counts by table, taken from the finished database; the trial restore is checked against
    // them.
    std::map<QString, qint64> Counts;
    std::map<QString, qint64> DbfCounts;

    TData()
    {
        Db = Dir.path() + QStringLiteral("/book.fdb");
        TFbCreateParams c;
        c.DatabaseName = Db;
        c.User = QStringLiteral("SYSDBA");
        c.Password = QStringLiteral("masterkey");
        TFbDatabase::Create(c);
        TFbDatabase db;
        db.Attach(Params(Db));
        TFbTransaction tr(db);
        tr.Start();
        FbExecute(tr, QStringLiteral("create table ENTRIES (ID_ integer not null primary key, CODE_ char(20), DESCR_ char(60), SUM_ numeric(15,2))"));
        // Firebird makes a new table usable once its creation is committed, so the rows are
        // inserted in a second transaction.
        tr.Commit();
        tr.Start();
        // The loop runs inside the server as one statement, which avoids a round trip per row. Row
        // 3 gets ID_ 3, code 3 and the sum 3.75.
        FbExecute(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                     "insert into ENTRIES values (:i, :i, 'Проводка ' || :i, :i * 1.25); i = i + 1; end end")
                          .arg(Rows()));
        tr.Commit();
        db.Detach();
        // Counted after the commit and the detach, through connection parameters of its own.
        Counts = FbTableRowCounts(Params(Db));
        Folder = Dir.path() + QStringLiteral("/dbf");
        QDir().mkpath(Folder);
        const QString table = Folder + QStringLiteral("/ENTRIES.DBF");
        // The fields follow the order of the Firebird columns; the numbers 0 to 3 used in Append
        // below refer to positions in this list.
        dbase::TDbfTable::Create(table,
                                 {dbase::TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), dbase::TDbfFieldDef::Char(QStringLiteral("CODE_"), 20),
                                  dbase::TDbfFieldDef::Char(QStringLiteral("DESCR_"), 60), dbase::TDbfFieldDef::Numeric(QStringLiteral("SUM_"), 15, 2)},
                                 dbase::TDbfLevel::dBase4);
        dbase::TDbfTable t(table);
        t.Open({true, true});
        // All rows are appended in one transaction and committed together.
        dbase::TDbfTransaction w(t);
        for (int i = 1; i <= Rows(); ++i)
            w.Append({{0, i}, {1, QString::number(i)}, {2, QStringLiteral("Проводка %1").arg(i)}, {3, i * 1.25}});
        w.Commit();
        DbfCounts[QStringLiteral("ENTRIES.DBF")] = Rows();
    }
};

// Built on first use, and every benchmark asks for it before its loop, so making the data is not
// timed. Later benchmarks get the same object.
TData& Data()
{
    static TData data;
    return data;
}

// Runs a program to its end with no time limit. A non-zero exit code aborts the whole benchmark
// program, so a failed tool never leaves a misleading time behind.
void Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // gbak reads its user and password from these two variables, which keeps them out of the
    // argument lists.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    // Both output channels are joined, so the failure message contains all that the tool printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAll().constData());
}

// The counterpart of FirebirdGbakBackupAndRestore: a backup, then a trial restore into a scratch
// database whose tables are compared with the known counts.
void FirebirdCopyAndCheck(benchmark::State& state)
{
    TData& d = Data();
    const QString gbk = d.Dir.path() + QStringLiteral("/ours.gbk");
    for (auto _ : state) {
        FbServiceBackup(Params(d.Db), gbk);
        // An empty string means the copy is good; otherwise the text describes the problem and
        // becomes the benchmark's error.
        const QString problem = FbVerifyBackup(Params(d.Db), gbk, d.Dir.path() + QStringLiteral("/scratch.fdb"), d.Counts);
        if (!problem.isEmpty())
            state.SkipWithError(qPrintable(problem));
    }
    state.counters["rows"] = Rows();
}

void FirebirdGbakBackupAndRestore(benchmark::State& state)
{
    TData& d = Data();
    const QString gbk = d.Dir.path() + QStringLiteral("/tool.gbk");
    const QString restored = d.Dir.path() + QStringLiteral("/tool.fdb");
    for (auto _ : state) {
        QFile::remove(gbk);
        // gbak -c refuses to create over an existing database, so without this the second
        // iteration would fail and Tool would end the program.
        QFile::remove(restored);
        Tool(QStringLiteral("gbak"), {QStringLiteral("-b"), d.Db, gbk});
        Tool(QStringLiteral("gbak"), {QStringLiteral("-c"), gbk, restored});
    }
    state.counters["rows"] = Rows();
}

void FirebirdRestore(benchmark::State& state)
{
    TData& d = Data();
    const QString gbk = d.Dir.path() + QStringLiteral("/ours.gbk");
    // The backup is made before the loop, so the loop times the restore alone. FirebirdGbakRestore
    // prepares its backup in the same way, and both restore from the same kind of file.
    FbServiceBackup(Params(d.Db), gbk);
    const QString restored = d.Dir.path() + QStringLiteral("/restored.fdb");
    for (auto _ : state) {
        QFile::remove(restored);
        FbServiceRestore(Params(d.Db), gbk, restored, 0, false);
    }
}

void FirebirdGbakRestore(benchmark::State& state)
{
    TData& d = Data();
    const QString gbk = d.Dir.path() + QStringLiteral("/ours.gbk");
    FbServiceBackup(Params(d.Db), gbk);
    const QString restored = d.Dir.path() + QStringLiteral("/tool.fdb");
    for (auto _ : state) {
        // Needed before the first iteration as well, because FirebirdGbakBackupAndRestore uses the
        // same file name and leaves its restored database there.
        QFile::remove(restored);
        Tool(QStringLiteral("gbak"), {QStringLiteral("-c"), gbk, restored});
    }
}

void DbfArchiveAndCheck(benchmark::State& state)
{
    TData& d = Data();
    const QString zip = d.Dir.path() + QStringLiteral("/ours.zip");
    for (auto _ : state) {
        const auto counts = DbfArchive::Write(d.Folder, zip);
        // The counts returned by writing are handed to the check, so the archive is read back
        // against what was put into it.
        const QString problem = DbfArchive::Verify(zip, &counts);
        if (!problem.isEmpty())
            state.SkipWithError(qPrintable(problem));
    }
}

void DbfZipAndTest(benchmark::State& state)
{
    TData& d = Data();
    const QString zip = d.Dir.path() + QStringLiteral("/tool.zip");
    for (auto _ : state) {
        // zip updates an archive that already exists, so the old one is removed to make every
        // iteration write a new file.
        QFile::remove(zip);
        // The option -j stores the file without its folder path.
        Tool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), zip, d.Folder + QStringLiteral("/ENTRIES.DBF")});
        // The option -t reads the entries and checks their sums without writing files, the tool's
        // equivalent of the check in DbfArchiveAndCheck.
        Tool(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip});
    }
}

void DbfExtract(benchmark::State& state)
{
    TData& d = Data();
    const QString zip = d.Dir.path() + QStringLiteral("/ours.zip");
    DbfArchive::Write(d.Folder, zip);
    for (auto _ : state) {
        // The folder of the previous iteration is cleared, so files are always written anew and
        // never over old ones.
        QDir(d.Dir.path() + QStringLiteral("/out")).removeRecursively();
        DbfArchive::Extract(zip, d.Dir.path() + QStringLiteral("/out"));
    }
}

void DbfUnzip(benchmark::State& state)
{
    TData& d = Data();
    const QString zip = d.Dir.path() + QStringLiteral("/ours.zip");
    // The archive is written by the program's own code, so unzip and DbfExtract unpack the same
    // kind of file.
    DbfArchive::Write(d.Folder, zip);
    for (auto _ : state) {
        // unzip asks before it overwrites a file, and Tool waits without a limit, so the target
        // folder must be gone before each run.
        QDir(d.Dir.path() + QStringLiteral("/tool")).removeRecursively();
        Tool(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), d.Dir.path() + QStringLiteral("/tool")});
    }
}

// The tools do their work in child processes, so the wall-clock column is the one to compare; the
// processor column does not include them.
BENCHMARK(FirebirdCopyAndCheck)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FirebirdGbakBackupAndRestore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FirebirdRestore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FirebirdGbakRestore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DbfArchiveAndCheck)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DbfZipAndTest)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DbfExtract)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DbfUnzip)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace bench_datacopy

// Uses the library's standard report without ratios, so the pairs are compared by reading their
// lines.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
