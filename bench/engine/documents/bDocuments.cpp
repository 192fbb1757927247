// Writing documents with numbering, side by side with the raw limit: 10,000 payment orders of five
// rows each written as the document form writes them (proposal, numbering lock, check, numerator,
// journal record, header and rows in one transaction) on embedded Firebird and on a dBASE folder,
// against the same rows inserted by isql-fb from one script, with one COMMIT per document and in
// one transaction. DN_BENCH_DOCS sets another count. The databases lie on the ordinary disk, in
// the folder of this program, whatever TMPDIR says (a commit waits for the disk there, as a
// user's does; Firebird's forced writes are on); DN_BENCH_DOCS_DIR names another folder, such as
// one on tmpfs to see the processor's share alone.

#include "tDocumentsHost.h"

#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/vfs.h>

namespace bDocuments {

int Count()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_DOCS");
    return n > 0 ? n : 10000;
}

// The folder the databases are made in.
QString Folder()
{
    const QString dir = qEnvironmentVariable("DN_BENCH_DOCS_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// A temporary folder for one run's database under Folder().
QString RunFolderTemplate()
{
    return QDir(Folder()).filePath(QStringLiteral("bench-documents-XXXXXX"));
}

void PrintFolder()
{
    struct statfs fs {};
    const bool tmpfs = ::statfs(QFile::encodeName(Folder()).constData(), &fs) == 0 && fs.f_type == 0x01021994;
    std::fprintf(stderr, "Databases in %s (%s)\n", qPrintable(QDir(Folder()).absolutePath()),
                 tmpfs ? "tmpfs, in memory" : "disk");
}

const int kRows = 5;
const QDate kDate(2025, 3, 1);

bool WriteOne(int legalEntity, int index)
{
    TDocument doc(nullptr, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), 0);
    if (!doc.Loaded)
        return false;
    TDnDataSet* j = doc.JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(kDate.addDays(index % 28)));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    j->Post();
    const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc.Header->Insert();
    doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    doc.Header->Post();
    for (int r = 1; r <= kRows; ++r) {
        doc.Rows->Insert();
        doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r));
        doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(100.0 * r + index % 100));
        doc.Rows->Post();
    }
    doc.RecalcDocSumFromRows(false);
    return WriteNumberedDocument(&doc);
}

void Write(benchmark::State& state, const QString& kind)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(RunFolderTemplate());
        auto host = std::make_unique<tDocumentsHost::TDocumentsHost>(
            kind, dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/b.fdb")));
        host->SetSuppressMessages(true);
        if (!host->Open(true)) {
            state.SkipWithError(host->Error.toUtf8().constData());
            return;
        }
        if (kind != QLatin1String("DBF"))
            state.counters["forced_writes"] = host->FIBDatabase.ForcedWrites() ? 1 : 0;
        const int url = host->AddLegalEntity(QStringLiteral("ПП-"), QString());
        state.ResumeTiming();
        for (int i = 0; i < Count(); ++i)
            if (!WriteOne(url, i)) {
                state.SkipWithError("a document was not written");
                return;
            }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = Count();
}

void BM_WriteNumbered_Firebird(benchmark::State& s) { Write(s, QStringLiteral("INTERBASE")); }
void BM_WriteNumbered_Dbf(benchmark::State& s) { Write(s, QStringLiteral("DBF")); }

// The raw limit: the same journal records, headers and rows as INSERT statements of one isql-fb
// script, on a database with the same tables: committed document by document (as the program
// writes each document in its own transaction), or all in one transaction.
void IsqlScript(benchmark::State& state, bool commitEach)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(RunFolderTemplate());
        const QString db = dir.path() + QStringLiteral("/i.fdb");
        {
            tDocumentsHost::TDocumentsHost host(QStringLiteral("INTERBASE"), db);
            host.SetSuppressMessages(true);
            if (!host.Open(true)) {
                state.SkipWithError(host.Error.toUtf8().constData());
                return;
            }
            state.counters["forced_writes"] = host.FIBDatabase.ForcedWrites() ? 1 : 0;
            host.CloseDatabase();
        }
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        int id = 1000000;
        for (int i = 0; i < Count(); ++i) {
            const int doc = ++id;
            const QString date = kDate.addDays(i % 28).toString(QStringLiteral("dd.MM.yyyy"));
            script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, IDURL_, IDCODE_, DOCNUM_, DOCSUM_) "
                                     "VALUES (%1, 0, '%2', 1, 19, 'ПП-%3', %4);\n")
                          .arg(doc).arg(date).arg(i + 1).arg(1500 + 5 * (i % 100));
            script += QStringLiteral("INSERT INTO DOCH0601 (ID_, CONNECT_) VALUES (%1, %2);\n").arg(++id).arg(doc);
            for (int r = 1; r <= kRows; ++r)
                script += QStringLiteral("INSERT INTO DOCT0601 (ID_, CONNECT_, NPP_, SUM_) VALUES (%1, %2, %3, %4);\n")
                              .arg(++id).arg(doc).arg(r).arg(100 * r + i % 100);
            if (commitEach)
                script += QStringLiteral("COMMIT;\n");
        }
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        QFile f(dir.path() + QStringLiteral("/s.sql"));
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.close();
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        isql.setProcessEnvironment(env);
        state.ResumeTiming();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                               QStringLiteral("-user"), QStringLiteral("DNUSER01"), QStringLiteral("-i"),
                                               f.fileName(), db});
        isql.waitForFinished(-1);
        state.PauseTiming();
        const QByteArray err = isql.readAllStandardError();
        if (isql.exitCode() != 0 || !err.trimmed().isEmpty()) {
            state.SkipWithError(err.left(300).constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["documents"] = Count();
}

void BM_IsqlScript_CommitEach_Firebird(benchmark::State& s) { IsqlScript(s, true); }
void BM_IsqlScript_Firebird(benchmark::State& s) { IsqlScript(s, false); }

BENCHMARK(BM_WriteNumbered_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteNumbered_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlScript_CommitEach_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlScript_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bDocuments

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_WriteNumbered_Firebird", "BM_IsqlScript_CommitEach_Firebird",
                            "isql-fb script of the same rows, one COMMIT per document");
        reporter.PrintRatio("BM_WriteNumbered_Firebird", "BM_IsqlScript_Firebird",
                            "isql-fb script of the same rows in one transaction");
        reporter.PrintRatio("BM_WriteNumbered_Dbf", "BM_WriteNumbered_Firebird", "the same documents on Firebird");
    }, bDocuments::PrintFolder);
}
