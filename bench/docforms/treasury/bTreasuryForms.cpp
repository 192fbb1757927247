// The budget obligation form side by side with its references, in one run.
//
// Basis fill: a goods receipt of DN_BENCH_RECEIPT_ROWS rows (10,000 by default) of one supplier,
// dated 15 March, whose rows carry 50 budget codes and 7 КОСГУ (350 pairs), in an embedded Firebird
// documents configuration. Ours: a new obligation of the supplier takes the receipt as its basis
// (question answered Yes): the receipt opened with its rows, the rows added up by pair into the
// March column. Reference: sqlite3 grouping the same rows (in a database file of its own) by pair
// and month.
//
// Write: an obligation of DN_BENCH_OBLIGATION_ROWS rows (1,000 by default) with a monthly schedule,
// naming its book element. Ours: the form's write (journal record, header and rows in one
// transaction) and the element brought in line. Reference: isql-fb updating the same rows and the
// element in one transaction.

#include "bench/uBenchDocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "tDocumentsHost.h"
#include "docforms/treasury/uD1101DocForm.h"
#include "docforms/treasury/uTreasuryFormsRegistration.h"
#include "docforms/treasury/uTreasuryRules.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

namespace bTreasuryForms {

// Measures two operations of the obligation form, filling from a receipt and writing, each against
// a command-line database tool doing comparable work. One shared base, built on first use, holds
// the Firebird host, a receipt with generated rows and a copy of those rows for sqlite3. Every
// benchmark skips unless the base was completed. Both form benchmarks start from the same prepared
// obligation and time a single call on it. The isql-fb update works on the last obligation the
// write benchmark saved, so it has to run after that one.
struct TBase
{
    // Comes before Host so that it is destroyed later: both database files lie in this directory,
    // and the host is gone before it is removed.
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Supplier = 0, Receipt = 0, Element = 0, ReceiptRows = 0, ObligationRows = 0;
    int LastObligation = 0;
    QString SqliteFile;
    bool Ok = false;

    TBase()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("t.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("БО-"), QString());
        Host->DefaultLegalEntityId = Entity;
        Supplier = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
        Element = Host->AddRow(QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"),
                               {{QStringLiteral("CODE_"), QStringLiteral("0300-1")}, {QStringLiteral("DESCR_"), QStringLiteral("БО 0300-1")},
                                {QStringLiteral("ELEMENT_"), 1}, {QStringLiteral("OWNER_"), Entity}});
        ReceiptRows = BenchCount("DN_BENCH_RECEIPT_ROWS", 10000);
        ObligationRows = BenchCount("DN_BENCH_OBLIGATION_ROWS", 1000);
        // An id of 0 means the receipt was not written; returning here leaves Ok false, and every
        // benchmark then skips.
        Receipt = uBenchDocForm::WriteDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 3, 15), QStringLiteral("П-1"), Entity,
                                               Supplier);
        if (Receipt == 0)
            return;
        // The receipt's rows made by the database itself.
        Host->Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
                                  "WHILE (i < %1) DO BEGIN "
                                  "  INSERT INTO DOCT0501 (ID_, CONNECT_, NPP_, IDANL1BS_, IDANL2BS_, SUM_) "
                                  "  VALUES (6000000 + :i, %2, :i + 1, MOD(:i, 50) + 1, MOD(:i, 7) + 1, 10 + MOD(:i, 100) * 0.5); "
                                  "  i = i + 1; END END")
                       .arg(ReceiptRows)
                       .arg(Receipt));
        // The same rows for sqlite3.
        SqliteFile = Dir.filePath(QStringLiteral("r.sqlite"));
        QProcess sqlite;
        // The formulas must stay equal to those of the Firebird block, or the two sides group
        // different data. The recursion starts at 0 and adds a number while i is below the limit,
        // so a limit of ReceiptRows - 1 yields ReceiptRows rows. In "i % 50" the space after the
        // percent sign keeps QString::arg from taking it for a marker.
        sqlite.start(QStringLiteral("sqlite3"),
                     {SqliteFile, QStringLiteral("CREATE TABLE r (anl1 INTEGER, anl2 INTEGER, d TEXT, s REAL); "
                                                 "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                                 "INSERT INTO r SELECT i % 50 + 1, i % 7 + 1, '2024-03-15', 10 + (i % 100) * 0.5 FROM c;")
                                      .arg(ReceiptRows - 1)});
        sqlite.waitForFinished(-1);
        RegisterDocumentForms();
        RegisterTreasuryForms();
        // Set last, so an early return leaves it false. A nonzero exit code from sqlite3 also
        // stops the benchmarks that use Firebird alone.
        Ok = sqlite.exitCode() == 0;
    }
};

// The first call builds the base; it is made by a benchmark's Ok check, ahead of the measured
// loop, so the preparation is not timed.
TBase& Base()
{
    static TBase base;
    return base;
}

// A new obligation of the supplier (the benchmark fails without the form).
QPointer<TD1101DocForm> NewObligation(benchmark::State& state)
{
    QPointer<TD1101DocForm> form = uBenchDocForm::NewDocumentForm<TD1101DocForm>(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"));
    if (!form) {
        state.SkipWithError("no form");
        return form;
    }
    TDnDataSet* j = form->Document->JournalRecord;
    j->Edit();
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Base().Entity));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 5, 20)));
    j->Post();
    TDnDataSet* h = form->Document->Header;
    h->Edit();
    h->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(Base().Supplier));
    h->Post();
    return form;
}

void BM_Obligation_FromReceipt(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no basis document");
        return;
    }
    // Kept outside the loop because the counters are set after it, when the forms are already
    // deleted.
    int rows = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1101DocForm> form = NewObligation(state);
        if (!form)
            return;
        TDnDataSet* j = form->Document->JournalRecord;
        j->Edit();
        // The basis is posted to the journal record first, since DocOsnChosen is called without
        // arguments and is not told which document was chosen.
        j->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(Base().Receipt));
        j->Post();
        // Holds one Yes for the one expected question and has to stay alive until DocOsnChosen
        // returns.
        TScriptedMessageBoxes yes({IDYES});
        state.ResumeTiming();
        form->DocOsnChosen();
        state.PauseTiming();
        // Both figures are read through the form and so before its deletion. The total can be held
        // against the sum of the receipt's rows, 347,500 by default.
        rows = form->Document->Rows->RecordCount();
        total = form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble();
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["basis_rows"] = Base().ReceiptRows;
    state.counters["rows"] = rows;
    state.counters["march"] = total;
}

void BM_Sqlite_GroupByPairAndMonth(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no basis document");
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        QProcess sqlite;
        // No timer is stopped in this loop, so starting the sqlite3 process and waiting for its
        // end are part of the measured time. This text does not pass through QString::arg, so '%m'
        // reaches sqlite3 as written.
        sqlite.start(QStringLiteral("sqlite3"), {Base().SqliteFile, QStringLiteral("SELECT anl1, anl2, strftime('%m', d), SUM(s) FROM r "
                                                                                  "GROUP BY anl1, anl2, strftime('%m', d);")});
        sqlite.waitForFinished(-1);
        if (sqlite.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        // sqlite3 prints one line per group, so the newlines count the groups. All rows share one
        // date, hence the month adds none: 350 lines from 350 rows upwards.
        lines = sqlite.readAllStandardOutput().count('\n');
    }
    state.counters["rows"] = lines;
}

void BM_Obligation_Write(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no base");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1101DocForm> form = NewObligation(state);
        if (!form)
            return;
        TDocument* doc = form->Document;
        TDnDataSet* h = doc->Header;
        h->Edit();
        h->SetFieldValue(QStringLiteral("_IDBO_"), cds::Value(Base().Element));
        h->SetFieldValue(QStringLiteral("_BONUM_"), cds::Value(QStringLiteral("0300-1")));
        h->Post();
        TDnDataSet* rows = doc->Rows;
        // Each row carries the document's id in _CONNECT_, the column by which the isql-fb update
        // later finds the rows.
        const cds::Value connect = doc->JournalValue(QStringLiteral("_ID_"));
        // Controls are off while the rows are typed, so bound controls need not follow each
        // insert; they are on again before the totals and the write.
        rows->SetControlsEnabled(false);
        for (int r = 0; r < Base().ObligationRows; ++r) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r + 1));
            rows->SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(r % 50 + 1));
            rows->SetFieldValue(QStringLiteral("_IDANL2KS_"), cds::Value(r % 7 + 1));
            for (int m = 1; m <= 12; ++m)
                rows->SetFieldValue(TreasuryRules::MonthColumn(m), cds::Value(10.0 + m));
            // The sum of the schedule set above: months get 11 to 22, that is 12 × 10 + 78 = 198.
            // A change to the monthly amounts has to be carried over to both totals.
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(198.0));
            rows->SetFieldValue(QStringLiteral("_SUMALL_"), cds::Value(198.0));
            rows->Post();
        }
        rows->SetControlsEnabled(true);
        form->RecalcDocumentTotals(false);
        state.ResumeTiming();
        // The only timed call; typing the rows and recalculating the totals are done by now.
        const bool written = form->cmdWriteExecute();
        state.PauseTiming();
        if (!written) {
            state.SkipWithError("not written");
            delete form.data();
            return;
        }
        // Taken before the form is deleted. Each iteration overwrites it, so the update benchmark
        // gets the obligation of the last one.
        Base().LastObligation = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["rows"] = Base().ObligationRows;
}

void BM_Isql_UpdateRows(benchmark::State& state)
{
    // LastObligation is set only by a successful BM_Obligation_Write; run alone through a filter,
    // this benchmark skips.
    if (!Base().Ok || Base().LastObligation == 0) {
        state.SkipWithError("no obligation written");
        return;
    }
    const QString db = Base().Host->Config()->DBName;
    // Month, sum and total rise by 1 together, so a row still adds up: 198 becomes 199. The
    // element rises by the number of rows, 1,000 for 1,000 rows. Each iteration adds again, so
    // there are always changed values to write.
    const QString script = QStringLiteral("UPDATE DOCT1102 SET SUM01_ = SUM01_ + 1, SUM_ = SUM_ + 1, SUMALL_ = SUMALL_ + 1 "
                                          "WHERE CONNECT_ = %1;\n"
                                          "UPDATE SET0030 SET BOSUM_ = BOSUM_ + %2, IDDOCOSN_ = %1 WHERE ID_ = %3;\nCOMMIT;\nQUIT;\n")
                               .arg(Base().LastObligation)
                               .arg(Base().ObligationRows)
                               .arg(Base().Element);
    for (auto _ : state) {
        state.PauseTiming();
        // The timer is stopped before the call and started after it, so only what RunIsqlTimed
        // times through the state counts, and it must return with the timer stopped.
        const QString error = RunIsqlTimed(state, *Base().Host, db, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError("isql-fb failed or missing");
            break;
        }
    }
    state.counters["rows"] = Base().ObligationRows;
}

BENCHMARK(BM_Obligation_FromReceipt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite_GroupByPairAndMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
// Registered ahead of the isql-fb update because benchmarks run in order of registration by
// default, and the update needs the obligation written here.
BENCHMARK(BM_Obligation_Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_UpdateRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bTreasuryForms

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // Each pair names a form benchmark first and its reference second, by registered function
        // name, so a renamed function has to be renamed here as well.
        r.PrintRatio("BM_Obligation_FromReceipt", "BM_Sqlite_GroupByPairAndMonth",
                     "sqlite3 grouping the receipt's rows by analytics pair and month");
        r.PrintRatio("BM_Obligation_Write", "BM_Isql_UpdateRows", "isql-fb updating the same rows and element in one transaction");
    });
}
