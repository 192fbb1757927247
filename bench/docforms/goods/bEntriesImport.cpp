// The import of a file of entries into a typical operation (one save per line), on embedded
// Firebird and on a dBASE folder, side by side with isql-fb inserting the same rows in one
// transaction, at 5,000 and 20,000 lines (the growth shows whether a save costs the same at any
// size of the table); DN_BENCH_IMPORT_LINES adds a run of that many lines (e.g. 100000).
// The imported operation (20,000 rows) is then posted, against `hledger balance` over the same
// entries, and opened in its form (first paint), against isql-fb fetching its rows.

#include "tDocumentsHost.h"

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/entries/uEntriesImport.h"
#include "docforms/entries/uFormsRegistration.h"
#include "platform/firebird/uFbClient.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

namespace bEntriesImport {

QStringList FileLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1,x,84,02,84,01,%2.%3,x,,,,,,").arg(i).arg(10 + i % 97).arg(i % 100, 2, 10, QLatin1Char('0'));
    return lines;
}

// The variable is read while the benchmarks are being registered, before main runs, so it has to
// be set before the process starts. An unset or unreadable variable gives 0 and adds no size.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(5000)->Arg(20000);
    if (const int n = qEnvironmentVariableIntValue("DN_BENCH_IMPORT_LINES"); n > 0)
        b->Arg(n);
}

// One throwaway database with one stored operation in it. Dir is declared before Host, so the host
// is destroyed first and the folder is removed only after that.
struct TDb
{
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    // The id of the operation, 0 until Make has stored it; the benchmarks open their documents by
    // it.
    int Document = 0;
    // Creates the database, then writes a journal record and a header for an operation that has no
    // rows yet. False when the database does not open, the document is not applied or its id is
    // not positive.
    bool Make(const QString& kind)
    {
        // The dBASE database is the folder itself; any other kind gets a single file inside it.
        Location = kind == QStringLiteral("DBF") ? Dir.path() : Dir.path() + QStringLiteral("/f.fdb");
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, Location);
        Host->SetSuppressMessages(true);
        if (!Host->Open(true))
            return false;
        const int entity = Host->AddLegalEntity(QStringLiteral("ИМ-"), QString());
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), 0, false, false);
        TDnDataSet* j = doc.JournalRecord;
        j->Insert();
        // The kind and its journal are taken from the document object, which already knows them
        // from the kind's name given to its constructor.
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
        j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 6, 3)));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ТО-1")));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        j->Post();
        doc.Header->Insert();
        // The header points at its journal record through _CONNECT_, so the journal record has to
        // be inserted and posted first for its _ID_ to be there.
        doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), j->GetFieldValue(QStringLiteral("_ID_")));
        doc.Header->Post();
        if (!doc.ApplyDocument())
            return false;
        // The id is read only after the document has been applied, so a failed write leaves
        // Document at 0.
        Document = RefIdOf(doc.JournalValue(QStringLiteral("_ID_")));
        return Document > 0;
    }
    // The document given the business operation of one entry per row; its rows imported.
    bool Imported(int count)
    {
        // The operation is tied to the document kind through OWNER_. It comes first because the
        // entry template below needs its id as owner.
        const int operation =
            Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), QStringLiteral("По строкам")},
                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                {QStringLiteral("OWNER_"), Host->KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))}});
        // The template of the operation's one entry: the amount comes from the ДОК.СУМ. algorithm,
        // the debit from СчТЧ and the credit from КСчТЧ. Posting relies on it to turn each
        // imported row into an entry.
        Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                            {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                            {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                            {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                            {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                            {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}});
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), Document, false, false);
        TEntriesImport import(&doc);
        // ImportLines returns how many lines it took in; a partial import counts as a failure,
        // since the later timings are reported for exactly `count` rows.
        if (import.ImportLines(FileLines(count)) != count)
            return false;
        // The document is opened a second time by its id, so the operation and the sum are set on
        // what the import has stored and not on the object the import worked with.
        TDocument stored(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), Document, false, false);
        TDnDataSet* j = stored.JournalRecord;
        j->Edit();
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
        j->Post();
        // The document's sum is brought in line with the imported rows before ApplyDocument writes
        // the record.
        stored.RecalcDocSumFromRows(false);
        return stored.ApplyDocument();
    }
};

// isql-fb running a script against the database (the host's attachment closed first); false
// when it reported an error.
bool RunIsql(TDb& db, const QString& script)
{
    // The host is not reopened afterwards, so this must be the last use of the database in an
    // iteration. Anything needed from it, such as account ids, has to be fetched earlier.
    db.Host->CloseDatabase();
    // The global helper returns the error text, so an empty result means success.
    return ::RunIsql(db.Location, script).isEmpty();
}

// Times ImportLines alone: the database, the document and the importer are made while the clock is
// paused. Each iteration gets a database of its own, so the import starts from an operation
// without rows every time.
void Import(benchmark::State& state, const QString& kind)
{
    const int count = int(state.range(0));
    // The lines do not depend on the database, so one list serves every iteration.
    const QStringList lines = FileLines(count);
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!db.Make(kind)) {
            state.SkipWithError("database not made");
            return;
        }
        TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), db.Document, false, false);
        // The importer works on `doc` through a pointer. Being declared after it, the importer is
        // destroyed first, and the database goes last.
        TEntriesImport import(&doc);
        state.ResumeTiming();
        const int made = import.ImportLines(lines);
        state.PauseTiming();
        // A short import would look fast, so the result is rejected unless every line was taken
        // in.
        if (made != count)
            state.SkipWithError("not every line imported");
        state.ResumeTiming();
    }
    state.counters["lines"] = count;
}

void BM_ImportEntries_Firebird(benchmark::State& state)
{
    // INTERBASE is the kind name under which the host opens a Firebird file; Make puts it at
    // f.fdb.
    Import(state, QStringLiteral("INTERBASE"));
}

void BM_ImportEntries_Dbase(benchmark::State& state)
{
    Import(state, QStringLiteral("DBF"));
}

// The reference: isql-fb inserting the same rows in one transaction.
void BM_IsqlInsert_Firebird(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!db.Make(QStringLiteral("INTERBASE"))) {
            state.SkipWithError("database not made");
            return;
        }
        // The same two accounts as in FileLines, here written with a dot and a leading space. They
        // are looked up now because RunIsql closes the host's database.
        const int debit = AccountIdByCode(QStringLiteral(" 84.02")), credit = AccountIdByCode(QStringLiteral(" 84.01"));
        QString script;
        script.reserve(count * 120);
        // The script supplies the row ids itself, 5000001 for row 1, and links each row to the
        // operation through CONNECT_. Amounts follow FileLines, so row 7 gets 17.07.
        for (int i = 1; i <= count; ++i)
            script += QStringLiteral("INSERT INTO DOCT1901 (ID_, CONNECT_, NPP_, SUM_, IDACCBS_, IDACCKS_, ISERROR_) VALUES "
                                     "(%1, %2, %3, %4.%5, %6, %7, '0');\n")
                          .arg(5000000 + i)
                          .arg(db.Document)
                          .arg(i)
                          .arg(10 + i % 97)
                          .arg(i % 100, 2, 10, QLatin1Char('0'))
                          .arg(debit)
                          .arg(credit);
        // The only COMMIT of the script, which keeps all the inserts in one transaction.
        script += QStringLiteral("COMMIT;\n");
        state.ResumeTiming();
        // The measured time covers closing the host's attachment as well as the whole isql-fb run,
        // since RunIsql does both.
        const bool done = RunIsql(db, script);
        state.PauseTiming();
        if (!done)
            state.SkipWithError("isql-fb failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = count;
}

// A database whose typical operation has `count` imported rows; false (the benchmark skipped)
// when it could not be made.
bool ImportedDb(benchmark::State& state, TDb& db, int count)
{
    // Imported runs only if Make succeeded, as it needs the open host and the id of the stored
    // operation.
    if (db.Make(QStringLiteral("INTERBASE")) && db.Imported(count))
        return true;
    state.SkipWithError("database not made");
    return false;
}

// Every iteration over a database whose typical operation has the benchmark's argument of
// imported rows: `prepare` and `cleanUp` untimed around the timed `run`, whose false skips the
// benchmark with `failure`.
void OnImported(benchmark::State& state, const std::function<void(TDb&)>& prepare, const std::function<bool(TDb&)>& run,
                const char* failure, const std::function<void()>& cleanUp = {})
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!ImportedDb(state, db, count))
            return;
        // `prepare` gets a database whose import is finished, so it can open the document or build
        // a script from its id.
        prepare(db);
        state.ResumeTiming();
        const bool done = run(db);
        state.PauseTiming();
        if (!done)
            state.SkipWithError(failure);
        // The clean-up runs after a failed `run` too, and before `db` goes out of scope, so that
        // documents and forms are gone before their database is closed and its folder removed.
        if (cleanUp)
            cleanUp();
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

// Posting the imported operation: one entry per row into the journal of entries and the totals.
void BM_PostImported_Firebird(benchmark::State& state)
{
    // Kept outside the three callbacks because they share it: the first loads the document
    // untimed, the second posts it, the third frees it while the database is still open.
    std::unique_ptr<TDocument> doc;
    OnImported(
        state,
        [&](TDb& db) { doc = std::make_unique<TDocument>(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), db.Document, false, false); },
        [&](TDb&) { return doc->Post(true); }, "not posted", [&] { doc.reset(); });
}

// The reference: `hledger balance` over the same entries written as a journal.
void BM_HledgerBalance(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/e.journal"));
    f.open(QIODevice::WriteOnly);
    QString journal;
    // Each entry is a transaction of its own, ended by a blank line. The second posting has no
    // amount, so hledger fills in the balancing one: entry 7 puts 17.07 on A84.02 and -17.07 on
    // A84.01.
    for (int i = 1; i <= count; ++i)
        journal += QStringLiteral("2024-06-03 entry %1\n    A84.02    %2.%3\n    A84.01\n\n")
                       .arg(i)
                       .arg(10 + i % 97)
                       .arg(i % 100, 2, 10, QLatin1Char('0'));
    f.write(journal.toUtf8());
    // Closing flushes the journal to disk, so hledger reads it whole.
    f.close();
    for (auto _ : state) {
        // Nothing is paused here: starting the process, parsing the journal and printing the
        // balance all count.
        QProcess hledger;
        hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), f.fileName(), QStringLiteral("balance")});
        // The wait has no time limit, and it also returns false when hledger could not be started.
        if (!hledger.waitForFinished(-1) || hledger.exitCode() != 0)
            state.SkipWithError("hledger failed");
    }
    state.counters["rows"] = count;
}

// Opening the imported operation in its form until its first paint.
void BM_FirstPaint_Firebird(benchmark::State& state)
{
    // The forms are collected first and deleted afterwards. Should deleting one form take another
    // with it, that QPointer turns null, and deleting null does nothing.
    auto closeForms = [] {
        QList<QPointer<QWidget>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDocumentForm*>(w))
                forms << w;
        for (const QPointer<QWidget>& w : forms)
            delete w.data();
    };
    auto registerForms = [](TDb&) {
        RegisterDocumentForms();
        RegisterEntryForms();
    };
    auto openAndPaint = [](TDb& db) {
        auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), db.Document, true, false);
        if (!OpenDocumentForm(doc, domEdit))
            return false;
        // OpenDocumentForm does not hand back the form itself, so it is found among the top-level
        // windows by the document it shows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TCustomDocumentForm*>(w); form && form->Document == doc) {
                form->show();
                // grab() renders the form into a pixmap at once, which forces layout and painting
                // without waiting for the event loop to deliver a paint event.
                form->grab();
                return true;
            }
        return false;
    };
    OnImported(state, registerForms, openAndPaint, "form not opened", closeForms);
}

// The reference: isql-fb fetching the operation's rows.
void BM_IsqlSelect_Firebird(benchmark::State& state)
{
    // Outlives the callbacks: the first writes the query with the document's id into it, the
    // second runs it.
    QString script;
    OnImported(
        state, [&](TDb& db) { script = QStringLiteral("SELECT * FROM DOCT1901 WHERE CONNECT_ = %1 ORDER BY NPP_;\n").arg(db.Document); },
        [&](TDb& db) { return RunIsql(db, script); }, "isql-fb failed");
}

// A single default size, because every iteration must first import all its rows untimed. The
// environment variable works as in Sizes.
void Posted(benchmark::internal::Benchmark* b)
{
    b->Arg(20000);
    if (const int n = qEnvironmentVariableIntValue("DN_BENCH_IMPORT_LINES"); n > 0)
        b->Arg(n);
}

// One iteration is fixed for each benchmark in this list; otherwise the library would repeat them
// to steady the time and build and fill a new database for each repetition.
BENCHMARK(BM_PostImported_Firebird)->Apply(Posted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HledgerBalance)->Apply(Posted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstPaint_Firebird)->Apply(Posted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlSelect_Firebird)->Apply(Posted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportEntries_Firebird)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportEntries_Dbase)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsert_Firebird)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bEntriesImport

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // Only the two built-in sizes are compared here; a size added through the environment
        // variable is measured without a ratio in this loop.
        for (const char* n : {"/5000", "/20000"}) {
            const std::string size(n);
            reporter.PrintRatio("BM_ImportEntries_Firebird" + size, "BM_IsqlInsert_Firebird" + size,
                                "isql-fb inserting the same rows in one transaction");
            reporter.PrintRatio("BM_ImportEntries_Dbase" + size, "BM_IsqlInsert_Firebird" + size,
                                "isql-fb inserting the same rows in one transaction");
            // The two storages against each other, with no outside program involved.
            reporter.PrintRatio("BM_ImportEntries_Dbase" + size, "BM_ImportEntries_Firebird" + size,
                                "the same import on embedded Firebird");
        }
        reporter.PrintRatio("BM_PostImported_Firebird", "BM_HledgerBalance", "hledger balance over the same entries");
        reporter.PrintRatio("BM_FirstPaint_Firebird", "BM_IsqlSelect_Firebird", "isql-fb fetching the same rows");
    });
}
