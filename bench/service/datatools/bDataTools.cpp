// The data tools on embedded Firebird against the engine's own tools doing the same work on the same
// database: the integrity check's links of the journal of entries against isql-fb running the same
// orphan query (not exists over the journal), the check's file validation against gfix -v -full,
// the replacement of a counterparty against isql-fb running the equivalent update in one
// transaction, the deletion of a period against isql-fb running the same deletions.
// DN_BENCH_DATATOOLS_ENTRIES sets the number of entries (20,000 by default; 200,000 for the figure
// of record); the documents are half as many, half of them before the period's start.

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "service/datatools/uAnalitReplacement.h"
#include "service/datatools/uDeletePeriod.h"
#include "service/datatools/uFileValidation.h"
#include "service/datatools/uIntegrityCheck.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bDataTools {

// An unset, non-numeric, zero or negative value gives 20,000. MakeBook halves the number for its
// documents and writes two entries for each, so an odd value such as 20,001 yields 10,000
// documents and 20,000 entries. The benchmarks derive their least accepted results from the same
// function.
int Entries()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_DATATOOLS_ENTRIES");
    return n > 0 ? n : 20000;
}

// The documents start on 1 January 2024, so the day offsets 0 to 181 fall before this date and 182
// to 365 on or after it. The isql script for the deletion writes the same date as a literal, so
// the two must be changed together.
const QDate kStart(2024, 7, 1);

// One database made afresh for one iteration, with the ids and table names the benchmarks need.
// Members are destroyed in reverse order, so the host goes before the temporary folder that holds
// its database file.
struct TBook
{
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    // The two counterparty ids that the entries alternate between; the replacement turns OldKag
    // into NewKag.
    int Account = 0, OldKag = 0, NewKag = 0;
    // Physical table names, needed by the isql scripts, which cannot use the names of the data
    // dictionary.
    QString Journal, EntriesTable, Rows;
};

// Documents of the year (half before the start) with their rows and two entries each, one in a
// hundred entries naming a document that is gone; the counterparties of 60.01 split between two.
std::unique_ptr<TBook> MakeBook(benchmark::State& state)
{
    // The timer stays stopped when this function returns, on success and on failure alike, so a
    // caller resumes it just before the work it measures. On failure the error is already set on
    // the state and the caller has only to return.
    state.PauseTiming();
    SetMessagesSuppressed(true);
    auto book = std::make_unique<TBook>();
    book->File = BenchLocation(book->Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("t.gdb"));
    book->Host = OpenBenchHost(QStringLiteral("INTERBASE"), book->File);
    if (!book->Host) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    auto& host = *book->Host;
    // The code is looked up with its leading space, which is part of the string passed.
    book->Account = AccountIdByCode(QStringLiteral(" 60.01"));
    book->OldKag = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("1")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    book->NewKag = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("2")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const int kind = host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
    // Two entries are written per document, so half as many documents give the wanted number of
    // entries.
    const int documents = Entries() / 2;
    auto journal = OpenForAppending(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    for (int i = 0; i < documents; ++i) {
        journal->Insert();
        journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(qint64(kind)));
        // 2024 is a leap year, so 366 offsets cover it exactly: document 181 is dated 30 June, 182
        // is 1 July and 366 is 1 January again. With 10,000 documents, 27 full cycles and 118
        // further days put 5,032 documents before kStart and 4,968 on or after it.
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 1).addDays(i % 366)));
        journal->Post();
    }
    // The documents must be saved before anything else is built, because the rows and entries
    // below point to the ids of the saved journal.
    if (!journal->ApplyUpdates(false)) {
        state.SkipWithError("journal not written");
        return nullptr;
    }
    // No ID_ is set when the documents are inserted, so the ids are read back from the saved
    // journal. The dates come along with them, which lets an entry carry the date of its document.
    std::vector<std::pair<qint64, QDate>> ids;
    {
        TDnDataSet all(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        all.Open();
        for (all.ctClientDataSet1->First(); !all.ctClientDataSet1->Eof(); all.ctClientDataSet1->Next())
            ids.emplace_back(all.ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger(),
                             all.ctClientDataSet1->FieldByName(QStringLiteral("DOCDATE_"))->AsDate());
    }
    auto rows = OpenForAppending(QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"));
    auto entries = OpenForAppending(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // Runs through the entries of all documents without a reset, so the choices made from it below
    // are spread evenly over the whole journal.
    int n = 0;
    for (const auto& [id, date] : ids) {
        rows->Insert();
        // CONNECT_ holds the document's id; the script for the deletion of a period finds the rows
        // through the same link.
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        rows->Post();
        for (int k = 0; k < 2; ++k, ++n) {
            entries->Insert();
            // Entries 99, 199, 299 and so on get a made-up document id, such as 900000099 for
            // entry 99. For 20,000 entries that makes 200 orphans, the number
            // BM_CheckLinks_Firebird expects at least.
            entries->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(n % 100 == 99 ? qint64(900000000 + n) : id));
            entries->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            entries->SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(qint64(book->Account)));
            // An odd n takes the old counterparty, which is the second entry of every document.
            // That is 10,000 of 20,000 entries, the least number of rows the replacement must
            // report.
            entries->SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(qint64(n % 2 ? book->OldKag : book->NewKag)));
            entries->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0 + n % 7));
            entries->Post();
        }
    }
    if (!rows->ApplyUpdates(false) || !entries->ApplyUpdates(false)) {
        state.SkipWithError("rows not written");
        return nullptr;
    }
    // The data sets are temporaries that are not opened here; they serve only to turn a dictionary
    // name into a physical table name.
    book->Journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).TableName;
    book->EntriesTable = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).TableName;
    book->Rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ")).TableName;
    return book;
}

// Cuts the message to 300 characters, since a tool's output can be long. It returns void, so a
// benchmark can report and leave in one return statement. The converted bytes live until the call
// is over.
void Skip(benchmark::State& state, const QString& error)
{
    state.SkipWithError(error.left(300).toUtf8().constData());
}

// Compares with BM_IsqlOrphans_Firebird. The database is built and the check constructed while the
// timer is stopped.
void BM_CheckLinks_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        TIntegrityOptions options;
        // The other two kinds of check are switched off so that the run is comparable with one
        // orphan query.
        options.CheckFiles = options.CheckId = false;
        options.Connect = true;
        TIntegrityCheck check(*book->Host, options);
        state.ResumeTiming();
        const bool ok = check.RunStep(3);
        state.PauseTiming();
        // A run that finds fewer orphans than MakeBook planted, 200 for 20,000 entries, has not
        // done the work, so its time is rejected.
        if (!ok || check.Findings.size() < Entries() / 100)
            return Skip(state, QStringLiteral("check failed: %1 (%2 findings)").arg(check.Error).arg(check.Findings.size()));
        state.counters["orphans"] = double(check.Findings.size());
        // The library stops a running timer itself when the loop ends, so an iteration has to
        // leave the timer running. The other loops end with the same call for the same reason.
        state.ResumeTiming();
    }
}

void BM_IsqlOrphans_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // An entry whose CONNECT_ is null would be listed too, as no journal row can equal null
        // and NOT EXISTS is then true. Headings are off to keep the output down to the ids.
        const QString script = QStringLiteral("SET HEADING OFF;\nSELECT E.ID_ FROM %1 E WHERE NOT EXISTS (SELECT 1 FROM %2 J WHERE J.ID_ = E.CONNECT_);\nQUIT;\n")
                                   .arg(book->EntriesTable, book->Journal);
        // RunIsqlTimed is entered with the timer stopped and is given the state to time the tool
        // itself; the loop resumes the timer after it.
        if (const QString error = RunIsqlTimed(state, *book->Host, book->File, script); !error.isEmpty())
            return Skip(state, error);
        state.ResumeTiming();
    }
}

void BM_Validate_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        state.ResumeTiming();
        // An empty list means no problem was found. The database has just been made, so any
        // finding is treated as a failure of the run and its text becomes the error.
        const QStringList found = ValidateDatabaseFiles(*book->Host);
        state.PauseTiming();
        if (!found.isEmpty())
            return Skip(state, found.join(QLatin1Char(' ')));
        state.ResumeTiming();
    }
}

void BM_Gfix_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // gfix runs as a process of its own and its validation needs exclusive access, so the host
        // has to let go of the database first.
        book->Host->CloseDatabase();
        QProcess gfix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passes the child the value returned by the helper as its Firebird lock directory, on top
        // of the environment this process already has.
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        gfix.setProcessEnvironment(env);
        // The timer runs from before the start, so the cost of launching gfix is part of its
        // figure.
        state.ResumeTiming();
        gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("DNUSER01"), book->File});
        // Waits without a limit, because validating a large database can outlast the default wait
        // of 30 seconds.
        gfix.waitForFinished(-1);
        state.PauseTiming();
        // Reopened before the exit code is examined, so the host has its database open again on
        // the failing path as well.
        book->Host->OpenDatabase();
        if (gfix.exitCode() != 0)
            return Skip(state, QString::fromUtf8(gfix.readAllStandardError()));
        state.ResumeTiming();
    }
}

void BM_Replace_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // Constructed before the timer is resumed; the measured call is Run.
        TAnalitReplacement replacement(*book->Host, QStringLiteral("KAG"), book->OldKag, book->NewKag);
        state.ResumeTiming();
        const bool ok = replacement.Run();
        state.PauseTiming();
        // Half of the entries carry the old counterparty, so fewer than 10,000 changed rows out of
        // 20,000 means the replacement was incomplete.
        if (!ok || replacement.RowsChanged < Entries() / 2)
            return Skip(state, QStringLiteral("replacement failed: %1 (%2 rows)").arg(replacement.Error).arg(replacement.RowsChanged));
        state.counters["rows"] = replacement.RowsChanged;
        state.ResumeTiming();
    }
}

void BM_IsqlReplace_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // The account is tested as well as the old id. MakeBook writes the same debit account into
        // every entry, so the condition on IDANL1DT_ alone decides which rows change.
        const QString script = QStringLiteral("UPDATE %1 SET IDANL1DT_ = %2 WHERE IDACCDT_ = %3 AND IDANL1DT_ = %4;\nCOMMIT;\nQUIT;\n")
                                   .arg(book->EntriesTable)
                                   .arg(book->NewKag)
                                   .arg(book->Account)
                                   .arg(book->OldKag);
        if (const QString error = RunIsqlTimed(state, *book->Host, book->File, script); !error.isEmpty())
            return Skip(state, error);
        state.ResumeTiming();
    }
}

void BM_DeletePeriod_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // The start date is stored in the options of the program before the deletion is made, with
        // the same date as the deletion's own end date.
        TDnDataSet* options = book->Host->DataSetByName(QStringLiteral("OptionsDataSet"));
        options->Edit();
        options->SetFieldValue(QStringLiteral("_BDATESCRD_"), cds::Value(kStart));
        options->Post();
        options->ApplyUpdates(false);
        TDeletePeriod deletion;
        deletion.DeletePeriod = true;
        deletion.FEndDate = kStart;
        state.ResumeTiming();
        const TProcessingOutcome outcome = deletion.Run();
        state.PauseTiming();
        // Any outcome other than Done counts as a failure, and the text of the deletion's error is
        // reported.
        if (outcome != TProcessingOutcome::Done)
            return Skip(state, QStringLiteral("deletion failed: ") + deletion.Error);
        state.ResumeTiming();
    }
}

void BM_IsqlDeletePeriod_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto book = MakeBook(state);
        if (!book)
            return;
        // A document or entry without a date is counted as lying before the period. The condition
        // is used three times in the script, so all three deletions agree on what is old.
        const QString before = QStringLiteral("(DOCDATE_ IS NULL) OR (DOCDATE_ < '2024-07-01')");
        // The rows go first, because they are found through the journal's ids, and the subquery
        // would select nothing once the old documents were gone. Entries are deleted by their own
        // date. With 10,000 documents this removes 5,032 rows, 10,064 entries and 5,032 documents.
        const QString script = QStringLiteral("DELETE FROM %1 WHERE CONNECT_ IN (SELECT ID_ FROM %2 WHERE %4);\n"
                                              "DELETE FROM %3 WHERE %4;\nDELETE FROM %2 WHERE %4;\nCOMMIT;\nQUIT;\n")
                                   .arg(book->Rows, book->Journal, book->EntriesTable, before);
        if (const QString error = RunIsqlTimed(state, *book->Host, book->File, script); !error.isEmpty())
            return Skip(state, error);
        state.ResumeTiming();
    }
}

// Real time is used because isql-fb and gfix work in child processes, whose processor time is not
// counted here. One iteration is enough, as each builds a whole database. The function names are
// repeated in main for the ratios.
BENCHMARK(BM_CheckLinks_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlOrphans_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Validate_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Gfix_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Replace_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlReplace_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeletePeriod_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlDeletePeriod_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bDataTools

// The Qt application object is made first, and the ratios come after the run because they are
// taken from the results the reporter received. In each pair the first name is the program's own
// work and the second its reference.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_CheckLinks_Firebird", "BM_IsqlOrphans_Firebird", "isql-fb running the orphan query");
    reporter.PrintRatio("BM_Validate_Firebird", "BM_Gfix_Firebird", "gfix -v -full on the same file");
    reporter.PrintRatio("BM_Replace_Firebird", "BM_IsqlReplace_Firebird", "isql-fb running the update in one transaction");
    reporter.PrintRatio("BM_DeletePeriod_Firebird", "BM_IsqlDeletePeriod_Firebird", "isql-fb running the same deletions");
    benchmark::Shutdown();
    return 0;
}
