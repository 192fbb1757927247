// The import of a file of entries into a typical operation (one save per line), on embedded
// Firebird and on a dBASE folder, side by side with isql-fb inserting the same rows in one
// transaction. DN_BENCH_IMPORT_LINES sets the number of lines (100,000 by default).

#include "tDocumentsHost.h"

#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "documents/uDocument.h"
#include "forms/uEntriesImport.h"
#include "platform/firebird/uFbClient.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace bEntriesImport {

// An unset variable or one that is not a number reads as 0, so these, zero and negative values all
// give 100,000.
int Lines()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_IMPORT_LINES");
    return n > 0 ? n : 100000;
}

// Builds the lines in memory, so reading a file is no part of the measurement.
QStringList FileLines()
{
    QStringList lines;
    for (int i = 1; i <= Lines(); ++i)
        lines << QStringLiteral("%1,x,84,02,84,01,%2.%3,x,,,,,,").arg(i).arg(10 + i % 97).arg(i % 100, 2, 10, QLatin1Char('0'));
    return lines;
}

// A database with one saved document to import into. Dir is declared before Host and so destroyed
// after it: the folder outlives the host that works in it.
struct TDb
{
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    // Stays 0 until Make has saved the document; Import opens the document by this id and the
    // isql-fb script writes it to CONNECT_.
    int Document = 0;
    bool Make(const QString& kind)
    {
        // For "DBF" the location is the folder itself, for the other kind a database file inside
        // it.
        Location = kind == QStringLiteral("DBF") ? Dir.path() : Dir.path() + QStringLiteral("/f.fdb");
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, Location);
        Host->SetSuppressMessages(true);
        if (!Host->Open(true))
            return false;
        const int entity = Host->AddLegalEntity(QStringLiteral("ИМ-"), QString());
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), 0, false, false);
        // The journal record is filled and posted first, because the header below takes its _ID_
        // as the link.
        TDnDataSet* j = doc.JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
        j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 6, 3)));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ТО-1")));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        j->Post();
        doc.Header->Insert();
        // Ties the header to the journal record just posted.
        doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), j->GetFieldValue(QStringLiteral("_ID_")));
        doc.Header->Post();
        if (!doc.ApplyDocument())
            return false;
        // An id of zero or less counts as failure, so a caller that gets true has a document it
        // can open.
        Document = RefIdOf(doc.JournalValue(QStringLiteral("_ID_")));
        return Document > 0;
    }
};

// The body shared by both storages. Each iteration makes a new database and document, so no import
// starts on top of an earlier one's entries.
void Import(benchmark::State& state, const QString& kind)
{
    const QStringList lines = FileLines();
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!db.Make(kind)) {
            state.SkipWithError("database not made");
            return;
        }
        // The document is opened again by its id, not reused from Make, and this stays outside the
        // timed part together with creating the importer.
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), db.Document, false, false);
        TEntriesImport import(&doc);
        state.ResumeTiming();
        const int made = import.ImportLines(lines);
        // The clock stops before the check. ImportLines returns a count, and a count other than
        // Lines() would make the time meaningless.
        state.PauseTiming();
        if (made != Lines())
            state.SkipWithError("not every line imported");
        // Each pause needs its resume: the next iteration begins with PauseTiming, which expects a
        // running timer.
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines();
}

void BM_ImportEntries_Firebird(benchmark::State& state)
{
    Import(state, QStringLiteral("INTERBASE"));
}

void BM_ImportEntries_Dbase(benchmark::State& state)
{
    Import(state, QStringLiteral("DBF"));
}

// The reference: isql-fb inserting the same rows in one transaction.
void BM_IsqlInsert_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!db.Make(QStringLiteral("INTERBASE"))) {
            state.SkipWithError("database not made");
            return;
        }
        // The script needs the accounts' ids, not their codes, so they are looked up while the
        // database is still open here.
        const int debit = AccountIdByCode(QStringLiteral(" 84.02")), credit = AccountIdByCode(QStringLiteral(" 84.01"));
        // Closed before isql-fb opens the same database from its own process.
        db.Host->CloseDatabase();
        QString script;
        // Sets aside 120 characters a line, 12,000,000 for 100,000 lines, so that the script grows
        // without repeated copying.
        script.reserve(Lines() * 120);
        // Sums follow the same formula as FileLines: i = 1 gives 11.01. The ids run from 5000001,
        // and CONNECT_ ties the rows to the document Make saved.
        for (int i = 1; i <= Lines(); ++i)
            script += QStringLiteral("INSERT INTO DOCT1901 (ID_, CONNECT_, NPP_, SUM_, IDACCBS_, IDACCKS_, ISERROR_) VALUES "
                                     "(%1, %2, %3, %4.%5, %6, %7, '0');\n")
                          .arg(5000000 + i)
                          .arg(db.Document)
                          .arg(i)
                          .arg(10 + i % 97)
                          .arg(i % 100, 2, 10, QLatin1Char('0'))
                          .arg(debit)
                          .arg(credit);
        script += QStringLiteral("COMMIT;\n");
        QTemporaryDir dir;
        QFile f(dir.path() + QStringLiteral("/s.sql"));
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.close();
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child process gets the lock directory that FbPrepareEmbeddedEnvironment returns
        // here; the rest of its environment is this process's own.
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        isql.setProcessEnvironment(env);
        state.ResumeTiming();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                               QStringLiteral("-user"), QStringLiteral("DNUSER01"), QStringLiteral("-i"),
                                               f.fileName(), db.Location});
        // No time limit here: -1 waits until the process ends.
        isql.waitForFinished(-1);
        state.PauseTiming();
        // Success is judged by the error stream: anything but blanks in it fails the run.
        if (!isql.readAllStandardError().trimmed().isEmpty())
            state.SkipWithError("isql-fb failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines();
}

// One iteration each, since a single one already covers all the lines.
BENCHMARK(BM_ImportEntries_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportEntries_Dbase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsert_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bEntriesImport

int main(int argc, char** argv)
{
    // Both storages are set against the same isql-fb run on Firebird, so the dBASE ratio compares
    // two different storages.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ImportEntries_Firebird", "BM_IsqlInsert_Firebird", "isql-fb inserting the same rows in one transaction");
        reporter.PrintRatio("BM_ImportEntries_Dbase", "BM_IsqlInsert_Firebird", "isql-fb inserting the same rows in one transaction");
    });
}
