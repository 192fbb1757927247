// Reposting a batch of posted documents (5 rows, 5 entries each) in one run of the batch posting,
// one transaction per document, on embedded Firebird and on a dBASE folder, against isql-fb
// running a script of the same work with one COMMIT per document (the same number of commits on
// the same disk: the raw limit) and against the raw loop of that work through prepared statements:
// the document's entries deleted, the totals taken back, the entries inserted again, the totals
// added, the journal record marked (the totals rows updated by their ids). Figure: documents per
// second. DN_BENCH_REPOST_DOCS sets the number of documents (200 by default; 5,000 for the figure
// of record).

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "service/processing/uBatchPosting.h"
#include "service/processing/uDeleteMarkObjects.h"
#include "service/processing/uProcessing.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "uBenchIsql.h"
#include "uBenchProcessingHost.h"

#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


namespace bProcessing {

// Compares two processings, batch reposting and the deletion of marked records, with the same work
// done through plain SQL. PostedBatch() and MarkedCounterparties() each make a new database with
// the timer paused, and the benchmark functions resume it for the part to be measured. The
// reposting references do not read the documents back: they work out dates, sums and accounts
// again from the document's number through Row(), so the preparation and both references must keep
// to the same formulas. Reposting speed is taken with a stopwatch of its own, while the deletions
// rely on the benchmark's timer.
int Documents()
{
    // An unset or non-numeric variable reads as 0, so it ends in the default just as zero or a
    // negative number does.
    const int n = qEnvironmentVariableIntValue("DN_BENCH_REPOST_DOCS");
    return n > 0 ? n : 200;
}

constexpr int kRows = 5;

// Ids of the accounts that Row() picks from. They are 0 until PostedBatch() has looked them up in
// the opened database, so Row() gives usable accounts only after that.
struct TAccounts
{
    int Debit[2] = {0, 0};
    int Credit[2] = {0, 0};
};

// Gives the sum, debit account and credit account of one document row, from the indexes alone.
// Document 7, row 3 gives 1 + 3 + 0.07 = 4.07, Debit[1] since 3 is odd, and Credit[1] since 3
// divides by 3. Rows 0 and 3 take Credit[1], rows 1, 2 and 4 Credit[0]. The references take back
// exactly what was posted only because they call this same function.
std::tuple<double, int, int> Row(const TAccounts& a, int document, int row)
{
    return std::make_tuple(1.0 + row + (document % 100) * 0.01, a.Debit[row % 2], a.Credit[row % 3 ? 0 : 1]);
}

// A documents configuration of the program's dictionary in a folder of its own, with the batch's
// documents of the typical operation written (one sending per table) and posted, not timed; null
// when it could not be made.
struct TBatchDb
{
    // Declared before the host so that it is destroyed after it: the folder is removed only when
    // the host is gone.
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Operation = 0;
    TAccounts Accounts;
    // Journal ids in the order of creation: Ids[d] belongs to document d. The references use that
    // index to work out the document's date and rows again.
    std::vector<int> Ids;
};

std::unique_ptr<TBatchDb> PostedBatch(benchmark::State& state, const QString& kind)
{
    // The timer is still paused when the batch is returned; each caller resumes it.
    state.PauseTiming();
    auto db = std::make_unique<TBatchDb>();
    db->Location = BenchLocation(db->Dir.path(), kind, QStringLiteral("b.gdb"));
    db->Host = OpenBenchHost(kind, db->Location);
    if (!db->Host) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    // The documents' year is the year of the bookkeeping totals, as the reference's script
    // writes the totals rows of that year alone (no balances carried to later years).
    SetBenchTotalsYear(*db->Host, 2024);
    const QString kindName = QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ");
    // The id goes into each journal record below, and RepostBatch() later selects the documents by
    // it.
    db->Operation = db->Host->AddRowEntryOperation(kindName, QStringLiteral("Перепроведение"), QStringLiteral("ДОК.СУМ."));
    // The codes are looked up with their leading space. These four accounts are also the ones
    // whose totals rows the references need from TotalsRows().
    db->Accounts.Debit[0] = AccountIdByCode(QStringLiteral(" 10.01"));
    db->Accounts.Debit[1] = AccountIdByCode(QStringLiteral(" 41.01"));
    db->Accounts.Credit[0] = AccountIdByCode(QStringLiteral(" 60.01"));
    db->Accounts.Credit[1] = AccountIdByCode(QStringLiteral(" 50.01"));
    const int entity = db->Host->AddLegalEntity(QStringLiteral("Б-"), QString());
    const auto open = OpenForAppending;
    auto journal = open(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), headers = open(QStringLiteral("ДОКУМЕНТ.") + kindName),
         rows = open(QStringLiteral("ДОК.ТАБЛИЦА.") + kindName);
    const int kindId = db->Host->KindId(kindName);
    for (int d = 0; d < Documents(); ++d) {
        // The journal record is written before the rows, so the document's sum is added up
        // beforehand. Document 7 gives 1.07 + 2.07 + 3.07 + 4.07 + 5.07 = 15.35.
        double total = 0;
        for (int r = 0; r < kRows; ++r)
            total += std::get<0>(Row(db->Accounts, d, r));
        journal->Insert();
        journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(kindId));
        journal->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(db->Operation));
        journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("П-%1").arg(d + 1)));
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 1 + d % 28)));
        journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(total));
        journal->SetFieldValue(QStringLiteral("_DOCSUMRUR_"), cds::Value(total));
        // Written as not posted; the entries and totals come from the real posting further down,
        // so the batch starts from what the program itself produces.
        journal->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
        journal->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        journal->Post();
        // The id is read after Post() and before ApplyUpdates(), because the header and the rows
        // need it for _CONNECT_ while all three sets are still being filled.
        const int id = int(journal->GetFieldValue(QStringLiteral("_ID_")).toInt());
        db->Ids.push_back(id);
        headers->Insert();
        headers->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        headers->Post();
        for (int r = 0; r < kRows; ++r) {
            const auto [sum, debit, credit] = Row(db->Accounts, d, r);
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r + 1));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
            rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit));
            rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit));
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка %1").arg(r + 1)));
            rows->Post();
        }
    }
    // The sets are applied one after another and the first failure ends the preparation, before
    // any document is loaded for posting.
    for (auto* set : {journal.get(), headers.get(), rows.get()})
        if (!set->ApplyUpdates(false)) {
            state.SkipWithError("documents not written");
            return nullptr;
        }
    // Posted in one transaction, which only makes the preparation shorter.
    const bool posted = RunInOneTransaction(
        [&] {
            // The first document that does not load or post ends the loop with false, and the
            // whole preparation then counts as failed.
            for (int id : db->Ids) {
                TDocument doc(nullptr, kindName, id);
                if (!doc.Loaded || !doc.Post(true, false, true))
                    return false;
            }
            return true;
        },
        true);
    if (!posted) {
        state.SkipWithError("documents not posted");
        return nullptr;
    }
    return db;
}

void RepostBatch(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto db = PostedBatch(state, kind);
        if (!db)
            return;
        TBatchPosting posting;
        // The period takes in all the documents, which are dated 1 to 28 March 2024. The
        // operation's id narrows the choice to those made by PostedBatch().
        posting.FBeginDate = QDate(2024, 1, 1);
        posting.FEndDate = QDate(2024, 12, 31);
        posting.Action = TBatchPosting::actRepost;
        posting.OperationIds = {QString::number(db->Operation)};
        state.ResumeTiming();
        // This stopwatch covers Run() alone. The benchmark's timer goes on to the end of the pass,
        // so it also counts the destruction of the database there.
        QElapsedTimer clock;
        clock.start();
        const TProcessingOutcome outcome = posting.Run();
        const qint64 ms = clock.elapsed();
        // The number reposted must equal the number prepared. If documents were left out, the
        // speed below would be reckoned on work that was not done.
        if (outcome != TProcessingOutcome::Done || posting.FModifiedCount != Documents()) {
            state.SkipWithError(QStringLiteral("reposting failed: outcome %1, %2 done, %3 failed of %4").arg(int(outcome)).arg(posting.FModifiedCount).arg(posting.FNotModifiedCount).arg(posting.Total).toStdString().c_str());
            return;
        }
        // Guards against division by zero when the run took less than a millisecond. 200 documents
        // in 400 ms give 500 per second.
        state.counters["docs_per_s"] = ms > 0 ? Documents() * 1000.0 / double(ms) : 0;
    }
}

void BM_RepostBatch_Firebird(benchmark::State& s) { RepostBatch(s, QStringLiteral("INTERBASE")); }
void BM_RepostBatch_Dbf(benchmark::State& s) { RepostBatch(s, QStringLiteral("DBF")); }

// The totals row of each account (one legal entity, no analytics), by account id.
QHash<int, int> TotalsRows()
{
    QHash<int, int> rows;
    TDnDataSet reg(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    reg.Open();
    // Rows of another type are passed over; the value is trimmed before comparing, so padding does
    // not matter. A second row for the same account would replace the first in the hash, which is
    // why the batch keeps to one legal entity. An account with no row is read by the callers as id
    // 0, the default of value().
    for (reg.First(); reg.Fetch();)
        if (reg.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QStringLiteral("С"))
            rows.insert(int(reg.GetFieldValue(QStringLiteral("_IDACC_")).toInt()), int(reg.GetFieldValue(QStringLiteral("_ID_")).toInt()));
    return rows;
}

// isql-fb running the same reposting as a script: per document its entries deleted, the totals
// taken back, the entries inserted again, the totals added, the journal record marked, COMMIT.
void BM_IsqlRepost_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = PostedBatch(state, QStringLiteral("INTERBASE"));
        if (!db)
            return;
        // The totals rows and table names are fetched while the database is open; it is closed
        // before the script runs.
        const QHash<int, int> totalsRow = TotalsRows();
        const QString entries = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).TableName;
        const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).TableName;
        const QString register_ = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ")).TableName;
        QString script = QStringLiteral("SET HEADING OFF;\n");
        // The script numbers the new entries itself. The counter is raised before each use, so the
        // first id is 10000001 and none repeats within the run.
        int next = 10000000;
        for (int d = 0; d < int(db->Ids.size()); ++d) {
            const int id = db->Ids[d];
            const QString date = QDate(2024, 3, 1 + d % 28).toString(Qt::ISODate);
            script += QStringLiteral("DELETE FROM %1 WHERE CONNECT_ = %2;\n").arg(entries).arg(id);
            // The first pass, with -1, only takes the sums off the totals; the second, with 1,
            // inserts the entries and adds the sums again, so the totals end where they began. One
            // document makes 1 DELETE, 5 INSERTs, 20 totals updates and 1 journal update, 27
            // statements before its COMMIT.
            for (const int sign : {-1, 1})
                for (int r = 0; r < kRows; ++r) {
                    const auto [sum, debit, credit] = Row(db->Accounts, d, r);
                    // Each arg() fills the lowest marker left, so the calls must follow the order
                    // of the numbers. The last one fills both places of %8, the description and
                    // the row number. The sum is written with a point and two decimals, such as
                    // 4.07.
                    if (sign > 0)
                        script += QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, DESCR_, NPP_, "
                                                 "ISPOST_, ISHAND_, DEL_) VALUES (%2, %3, '%4', %5, %6, %7, 'Строка %8', %8, '1', '0', '0');\n")
                                      .arg(entries)
                                      .arg(++next)
                                      .arg(id)
                                      .arg(date)
                                      .arg(debit)
                                      .arg(credit)
                                      .arg(sum, 0, 'f', 2)
                                      .arg(r + 1);
                    // The debit turnover goes to the debit account's row. A negative sum gives "+
                    // -4.07", which is valid SQL, so one text serves both passes.
                    script += QStringLiteral("UPDATE %1 SET OBDT3_ = OBDT3_ + %2 WHERE ID_ = %3;\n")
                                  .arg(register_)
                                  .arg(sign * sum, 0, 'f', 2)
                                  .arg(totalsRow.value(debit));
                    // The same sum goes to the credit side of the other account's row, which keeps
                    // debit and credit totals equal.
                    script += QStringLiteral("UPDATE %1 SET OBCT3_ = OBCT3_ + %2 WHERE ID_ = %3;\n")
                                  .arg(register_)
                                  .arg(sign * sum, 0, 'f', 2)
                                  .arg(totalsRow.value(credit));
                }
            // The COMMIT belongs to each document, not to the script as a whole, to match the one
            // transaction per document of the batch posting.
            script += QStringLiteral("UPDATE %1 SET ISPOST_ = '1' WHERE ID_ = %2;\nCOMMIT;\n").arg(journal).arg(id);
        }
        script += QStringLiteral("QUIT;\n");
        // isql-fb opens the same file from a process of its own, so the program lets go of the
        // database first. Closing it is not timed.
        db->Host->CloseDatabase();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // The time includes starting isql-fb and connecting, not only the statements.
        const QString error = RunIsql(db->Location, script);
        const qint64 ms = clock.elapsed();
        state.PauseTiming();
        // Opened again before the error is looked at, so that the host is left open on both ways
        // out.
        db->Host->OpenDatabase();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        state.counters["docs_per_s"] = ms > 0 ? Documents() * 1000.0 / double(ms) : 0;
        state.ResumeTiming();
    }
}

// The raw loop over the same posted documents: per document one transaction.
void BM_RawRepost_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = PostedBatch(state, QStringLiteral("INTERBASE"));
        if (!db)
            return;
        const std::vector<int>& ids = db->Ids;
        // Read before the timer is resumed, so looking up the totals rows does not count as part
        // of the loop.
        const QHash<int, int> totalsRow = TotalsRows();
        TFbDatabase& fb = db->Host->FIBDatabase;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        TFbTransaction tr(fb);
        tr.Start();
        // The four statements are prepared once and executed for every document, across the
        // commits, so SQL is not parsed again each time.
        TFbStatement drop(fb, tr), entry(fb, tr), totals(fb, tr), mark(fb, tr);
        // The table names are written out here, while BM_IsqlRepost_Firebird() takes them from the
        // data sets. If the dictionary gives these tables other names, the statements below have
        // to be changed by hand.
        drop.Prepare(QStringLiteral("DELETE FROM JURN0002 WHERE CONNECT_ = ?"));
        entry.Prepare(QStringLiteral("INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, DESCR_, NPP_, "
                                     "ISPOST_, ISHAND_, DEL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', '0', '0')"));
        totals.Prepare(QStringLiteral("UPDATE REG0001 SET OBDT3_ = OBDT3_ + ?, OBCT3_ = OBCT3_ + ? WHERE ID_ = ?"));
        mark.Prepare(QStringLiteral("UPDATE JURN0001 SET ISPOST_ = '1' WHERE ID_ = ?"));
        int next = 10000000;
        for (int d = 0; d < int(ids.size()); ++d) {
            drop.SetParams({ids[d]});
            drop.Execute();
            for (const int sign : {-1, 1})
                for (int r = 0; r < kRows; ++r) {
                    const auto [sum, debit, credit] = Row(db->Accounts, d, r);
                    if (sign > 0) {
                        // The values must stand in the order of the question marks; the last three
                        // columns are constants in the statement itself.
                        entry.SetParams({++next, ids[d], QDate(2024, 3, 1 + d % 28), debit, credit, sum,
                                         QStringLiteral("Строка %1").arg(r + 1), r + 1});
                        entry.Execute();
                    }
                    // One statement serves both sides by adding 0 to the column that does not
                    // change. For 4.07 the debit account's row gets (4.07, 0) and the credit
                    // account's row (0, 4.07), with the signs reversed in the first pass. That
                    // makes the same 20 updates a document as the script.
                    for (int side = 0; side < 2; ++side) {
                        const int row = totalsRow.value(side == 0 ? debit : credit);
                        totals.SetParams({side == 0 ? sign * sum : 0.0, side == 0 ? 0.0 : sign * sum, row});
                        totals.Execute();
                    }
                }
            mark.SetParams({ids[d]});
            mark.Execute();
            // Ends the document's transaction and opens the next one. After the last document this
            // leaves an empty transaction, which the commit below the loop closes.
            tr.Commit();
            tr.Start();
        }
        tr.Commit();
        const qint64 ms = clock.elapsed();
        state.counters["docs_per_s"] = ms > 0 ? Documents() * 1000.0 / double(ms) : 0;
    }
}

// Deleting marked counterparties that nothing uses: the deletion's stage of the books (the use
// check through every table referring to the book included) against one DELETE of the same rows
// in one transaction. DN_BENCH_DELETE_RECORDS sets their number (10,000 by default).
int MarkedRecords()
{
    // A missing, non-numeric, zero or negative value gives the default of 10000.
    const int n = qEnvironmentVariableIntValue("DN_BENCH_DELETE_RECORDS");
    return n > 0 ? n : 10000;
}

// Makes a database holding the marked records and returns it with the timer paused. It borrows
// TBatchDb for the folder and the host only; Operation, Accounts and Ids keep their initial
// values.
std::unique_ptr<TBatchDb> MarkedCounterparties(benchmark::State& state)
{
    state.PauseTiming();
    auto db = std::make_unique<TBatchDb>();
    db->Location = db->Dir.path() + QStringLiteral("/d.gdb");
    db->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), db->Location);
    if (!db->Host->Open(true)) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    QList<QVariantMap> rows;
    // Each record gets a code of its own and the deletion mark, DEL_ = '1', which both SQL
    // references select by. No document is made here that could refer to them.
    for (int i = 0; i < MarkedRecords(); ++i)
        rows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("У%1").arg(i)},
                            {QStringLiteral("DESCR_"), QStringLiteral("Помеченный %1").arg(i)},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                            {QStringLiteral("DEL_"), QStringLiteral("1")}};
    // One result is expected for each record; a shorter list means that some were not written.
    if (db->Host->AddRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), rows).size() != MarkedRecords()) {
        state.SkipWithError("records not written");
        return nullptr;
    }
    return db;
}

void BM_DeleteMarkedRecords_Firebird(benchmark::State& state)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto db = MarkedCounterparties(state);
        if (!db)
            return;
        TDeleteMarkObjects deletion;
        deletion.FBeginDate = QDate(2024, 1, 1);
        deletion.FEndDate = QDate(2024, 12, 31);
        // Turns on the deletion of reference records, the part measured here.
        deletion.FDeleteReferenceRecords = true;
        state.ResumeTiming();
        const TProcessingOutcome outcome = deletion.Run();
        state.PauseTiming();
        // Since nothing uses the records, all of them must go; any other count means that the run
        // did not do the work being compared.
        if (outcome != TProcessingOutcome::Done || deletion.FDeletedRecords != MarkedRecords()) {
            state.SkipWithError(QStringLiteral("deletion: %1 of %2").arg(deletion.FDeletedRecords).arg(MarkedRecords()).toStdString().c_str());
            return;
        }
        state.ResumeTiming();
    }
}

void BM_RawDeleteMarked_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = MarkedCounterparties(state);
        if (!db)
            return;
        const QString table = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")).TableName;
        TFbDatabase& fb = db->Host->FIBDatabase;
        state.ResumeTiming();
        // Works over the host's open connection, so no connecting is timed, while preparing the
        // statement and committing are. The rows are deleted by their mark alone, with no check of
        // use.
        TFbTransaction tr(fb);
        tr.Start();
        TFbStatement drop(fb, tr);
        drop.Prepare(QStringLiteral("DELETE FROM %1 WHERE DEL_ = '1'").arg(table));
        drop.Execute();
        tr.Commit();
    }
}

// isql-fb deleting the same marked rows in one transaction.
void BM_IsqlDeleteMarked_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = MarkedCounterparties(state);
        if (!db)
            return;
        const QString table = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")).TableName;
        // The COMMIT is needed: QUIT in isql rolls back work that has not been committed, and the
        // deletion would be undone.
        const QString error = RunIsqlTimed(state, *db->Host, db->Location,
                                           QStringLiteral("DELETE FROM %1 WHERE DEL_ = '1';\nCOMMIT;\nQUIT;\n").arg(table));
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        // MarkedCounterparties() pauses the timer at the start of a pass, so it has to be running
        // again when this one ends.
        state.ResumeTiming();
    }
}

// One iteration each, since a pass uses up its data and needs a new database.
BENCHMARK(BM_RepostBatch_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RepostBatch_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
// isql-fb runs as a separate process whose CPU time is not counted in this one, so the wall clock
// is used.
BENCHMARK(BM_IsqlRepost_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawRepost_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteMarkedRecords_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawDeleteMarked_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlDeleteMarked_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bProcessing

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios come after the run because each needs the results of two benchmarks. The names
    // must match the functions registered above.
    reporter.PrintRatio("BM_RepostBatch_Firebird", "BM_IsqlRepost_Firebird", "isql-fb running the same reposting, a COMMIT per document");
    // There is no dBASE reference: both storages are set against the Firebird ones, so the ratios
    // for dBASE also show the difference in storage.
    reporter.PrintRatio("BM_RepostBatch_Dbf", "BM_IsqlRepost_Firebird", "isql-fb running the same reposting, a COMMIT per document");
    reporter.PrintRatio("BM_RepostBatch_Firebird", "BM_RawRepost_Firebird", "the raw loop of the same reposting");
    reporter.PrintRatio("BM_RepostBatch_Dbf", "BM_RawRepost_Firebird", "the raw loop of the same reposting");
    reporter.PrintRatio("BM_DeleteMarkedRecords_Firebird", "BM_IsqlDeleteMarked_Firebird", "isql-fb deleting the same rows in one transaction");
    reporter.PrintRatio("BM_DeleteMarkedRecords_Firebird", "BM_RawDeleteMarked_Firebird", "one DELETE of the same rows");
    benchmark::Shutdown();
    return 0;
}
