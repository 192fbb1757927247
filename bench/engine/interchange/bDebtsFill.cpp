// The debts document's fill and the utilities document's "Сальдо" on embedded Firebird, side by side
// in one run:
// - "Заполнить" of a debts document over a month of DN_BENCH_DEBTS_ENTRIES entries (50,000) on the
//   payables 302.34 against expenses and supplies, by counterparty and КОСГУ, against isql-fb
//   summing the same entries by the twelve side columns (account and five analytics of each side)
//   in one statement;
// - "Сальдо" of a utilities document of DN_BENCH_SALDO_ROWS rows (10,000) from the February
//   document of the same rows, against isql-fb updating the same stored rows (the opening figures
//   from February, then the totals) in one transaction.
// The world (budget chart, counterparties, the posted entries, both utilities documents) is made
// once, before the first benchmark.

#include "bench/uBenchBulkEntries.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uDebtsFill.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uUtilityDebtsFill.h"

#include <QTextStream>

#include <benchmark/benchmark.h>

namespace bDebtsFill {

// Below 2,000 entries some pairs of counterparty and КОСГУ get no entry: PostEntries steps the
// КОСГУ code once per 500 entries and has four codes to go through.
int Entries() { return BenchSize("DN_BENCH_DEBTS_ENTRIES", 50000); }
int SaldoRows() { return BenchSize("DN_BENCH_SALDO_ROWS", 10000); }
constexpr int kParties = 500;
constexpr int kLimitKinds = 4;

const QString kDebts = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");
const QString kUtilities = QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");

// Constructor order matters: reference rows first, since entries and utility rows store their ids,
// then the posted entries, then the two utilities documents. A failed step leaves its text in
// Error and returns early with the later fields at zero or null, so each benchmark tests Error
// before it uses any id.
struct TWorld : TBenchHostWorld
{
    int Entity = 0, Expenses = 0, Supplies = 0, Payables = 0, Kbk = 0, February = 0, March = 0;
    // Kept in whole kopecks, so that the check in BM_FillDebtsFromBooks compares integers and no
    // rounding drift of a long sum of doubles can upset it.
    qint64 EntriesKopecks = 0;   // the sum of the month's entries
    QList<int> Parties, Kosgu;
    // MarchDoc points to a document held here, so this loader has to live as long as the pointer
    // is used. As a member of the derived struct it is destroyed before the base that holds Host.
    Interchange::TLoadDocument Owner;   // owns the documents made in memory
    TDocument* MarchDoc = nullptr;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("debts.fdb")))
            return;
        auto& host = *Host;
        if (!host.SetBudgetMode(true)) {
            Error = host.Error;
            return;
        }
        Entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Школа"}, {"DESCR_", "Школа"}, {"ELEMENT_", "1"}});
        QList<QVariantMap> parties;
        for (int i = 0; i < kParties; ++i)
            parties << QVariantMap{{"CODE_", QStringLiteral("П%1").arg(i)}, {"DESCR_", QStringLiteral("Поставщик %1").arg(i)},
                                   {"INN_", QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'))}, {"ELEMENT_", "1"}};
        Parties = host.AddRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), parties);
        for (const char* a : {"221", "226", "272", "340"})
            Kosgu << host.BudgetArticle(QString::fromLatin1(a));
        Kbk = host.BudgetCode(host.ExpenseCode());
        Expenses = host.BudgetAccount(QStringLiteral("401.20.2"));
        Supplies = host.BudgetAccount(QStringLiteral("105.36.2"));
        Payables = host.BudgetAccount(QStringLiteral("302.34.2"));
        // A zero id counts as a row that was not written. The size test also keeps every later
        // index taken modulo kParties inside the list.
        if (Parties.size() != kParties || Kosgu.contains(0) || !Kbk || !Expenses || !Supplies || !Payables) {
            Error = QStringLiteral("the budget books were not written");
            return;
        }
        if (!PostEntries() || !MakeUtilities())
            return;
    }

    // A month of entries: expenses and supplies against the payables of a counterparty, presented.
    bool PostEntries()
    {
        const int a730 = Host->BudgetArticle(QStringLiteral("730"));
        // All fields follow from i, so each run posts the same entries. For i = 1234 the date is
        // 26 March (1234 % 31 = 25), the account is Expenses (only multiples of 4 take Supplies),
        // the counterparty is number 234, the КОСГУ is 272 (1234 / 500 = 2) and the amount is
        // 238.34.
        return PostBenchEntries(Entries(), [this, a730](TDnDataSet& set, int i) {
            set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 1 + i % 31)));
            set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(i % 4 == 0 ? Supplies : Expenses));
            set.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(Kbk));
            set.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(Kosgu[(i / kParties) % Kosgu.size()]));
            set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(Payables));
            set.SetFieldValue(QStringLiteral("_IDANL1CT_"), cds::Value(Kbk));
            set.SetFieldValue(QStringLiteral("_IDANL2CT_"), cds::Value(a730));
            set.SetFieldValue(QStringLiteral("_IDANL3CT_"), cds::Value(Parties[i % kParties]));
            set.SetFieldValue(QStringLiteral("_VIDUCHDT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_VIDUCHCT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(1 + i % 997) + double(i % 100) / 100));
            // The same formula as _SUM_ in integers: i = 1234 adds 238 * 100 + 34 = 23834. A
            // change to one line needs the same change in the other, or the fill benchmark reports
            // a mismatch.
            EntriesKopecks += qint64(1 + i % 997) * 100 + i % 100;
            set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            set.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
        }, Error);
    }

    // A new document of the kind in memory, owned by `owner`.
    TDocument* NewDocument(Interchange::TLoadDocument& owner, const QString& kind, const QDate& date)
    {
        TDocument* doc = owner.CreateInterchangeDocument(kind, kind, date, 0);
        if (doc) {
            doc->JournalRecord->Edit();
            doc->JournalRecord->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            doc->JournalRecord->Post();
        }
        return doc;
    }

    // The rows of a utilities document: a counterparty and limit kind each (ids only: "Сальдо"
    // pairs them and reads nothing else of them), February's with its figures since January.
    void AddUtilityRows(TDocument* doc, bool february)
    {
        TDnDataSet* rows = doc->Rows;
        rows->SetControlsEnabled(false);
        for (int i = 0; i < SaldoRows(); ++i) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
            // The pairs of counterparty and limit kind repeat after 500 * 4 = 2,000 rows, so each
            // further block shifts the counterparty id by a million to stay distinct. Row 2005
            // gets Parties[1] + 1000000 and limit kind 2. Without the shift it would carry the
            // same pair as row 5, and one March row would match several February rows.
            rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(Parties[(i / kLimitKinds) % kParties] + 1000000 * (i / (kParties * kLimitKinds))));
            rows->SetFieldValue(QStringLiteral("_IDLIMKIND_"), cds::Value(1 + i % kLimitKinds));
            rows->SetFieldValue(QStringLiteral("_SUMPM_"), cds::Value(double(10 + i % 90)));
            rows->SetFieldValue(QStringLiteral("_SUMOCURM_"), cds::Value(double(i % 10)));
            if (february) {
                rows->SetFieldValue(QStringLiteral("_SUMTAX_"), cds::Value(2.0));
                rows->SetFieldValue(QStringLiteral("_SUMP_"), cds::Value(double(100 + i % 50)));
                rows->SetFieldValue(QStringLiteral("_SUMOCUR_"), cds::Value(double(50 + i % 20)));
                rows->SetFieldValue(QStringLiteral("_SUMJAN_"), cds::Value(double(i % 7)));
            }
            rows->Post();
        }
        rows->SetControlsEnabled(true);
    }

    // February's utilities document posted and March's written, both of the same rows.
    bool MakeUtilities()
    {
        TDocument* february = NewDocument(Owner, kUtilities, QDate(2024, 2, 29));
        MarchDoc = NewDocument(Owner, kUtilities, QDate(2024, 3, 31));
        if (!february || !MarchDoc) {
            Error = QStringLiteral("no utilities document");
            return false;
        }
        // February is filled and marked posted before it is written. March gets the same pairs
        // from the same i but no earlier figures, which are what the transfer has to bring over.
        AddUtilityRows(february, true);
        february->JournalRecord->Edit();
        february->JournalRecord->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        february->JournalRecord->Post();
        AddUtilityRows(MarchDoc, false);
        if (!february->ApplyDocument(false) || !MarchDoc->ApplyDocument(false)) {
            Error = QStringLiteral("the utilities documents were not written");
            return false;
        }
        February = RefIdOf(february->JournalValue(QStringLiteral("_ID_")));
        March = RefIdOf(MarchDoc->JournalValue(QStringLiteral("_ID_")));
        return true;
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// Each iteration fills a fresh document, so no run meets rows left by the one before. World() is
// called ahead of the loop, which keeps the building of the database out of the measured time.
void BM_FillDebtsFromBooks(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int rows = 0, turnovers = 0;
    for (auto _ : state) {
        // Creating the empty document is not timed. The owner is destroyed at the end of the loop
        // body with the timer running again, so releasing the filled document is.
        state.PauseTiming();
        Interchange::TLoadDocument owner;
        TDocument* doc = w.NewDocument(owner, kDebts, QDate(2024, 3, 31));
        state.ResumeTiming();
        if (!doc) {
            state.SkipWithError("no document");
            return;
        }
        const Interchange::TDebtsFillResult r = Interchange::FillDebtsFromBooks(doc, nullptr, {});
        if (!r.Ok) {
            state.SkipWithError(r.Error.toUtf8().constData());
            return;
        }
        rows = doc->Rows->RecordCount();
        turnovers = r.Turnovers;
        // Every entry is presented by a rule: the rows add up to all of them.
        state.PauseTiming();
        qint64 presented = 0;
        // Each amount is rounded to kopecks rather than cut off: 0.29 * 100 is slightly under 29
        // in a double, and truncation would lose a kopeck.
        for (doc->Rows->First(); doc->Rows->Fetch();)
            presented += qRound64(doc->Rows->GetFieldValue(QStringLiteral("_SUMMESPRE_")).toDouble() * 100);
        state.ResumeTiming();
        if (presented != w.EntriesKopecks) {
            state.SkipWithError("the rows do not add up to the entries");
            return;
        }
    }
    state.counters["entries"] = Entries();
    state.counters["turnovers"] = turnovers;
    state.counters["rows"] = rows;
}

void BM_Isql_SumByTheTwelveColumns(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString table = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName();
    QStringList columns;
    for (const char* side : {"DT_", "CT_"}) {
        columns << QStringLiteral("IDACC") + QLatin1String(side);
        for (int k = 1; k <= 5; ++k)
            columns << QStringLiteral("IDANL%1").arg(k) + QLatin1String(side);
    }
    const QString list = columns.join(QStringLiteral(", "));
    // The first arg call puts the column list into both places of %1 and the table into %2 at
    // once; the next two fill %3 and %4 in that order. The SELECT and GROUP BY lists are thus the
    // same twelve names, IDACC and IDANL1 to IDANL5 for each side.
    const QString script = QStringLiteral("SET HEADING OFF;\nSET COUNT ON;\nSELECT %1, SUM(SUM_) FROM %2 WHERE IDURL_ = %3 AND ISPOST_ = '1' "
                                          "AND DOCDATE_ BETWEEN '2024-03-01' AND '2024-03-31' AND IDACCCT_ = %4 GROUP BY %1;\nQUIT;\n")
                               .arg(list, table)
                               .arg(w.Entity)
                               .arg(w.Payables);
    RunIsqlIterations(state, *w.Host, w.Host->Config()->DBName, script);
}

// All iterations run on the one MarchDoc, so from the second on it already holds the transferred
// figures. The returned id must be February's, which proves that the right earlier document was
// found.
void BM_UtilitiesSaldo(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    for (auto _ : state)
        if (Interchange::TransferUtilityBalances(w.MarchDoc) != w.February) {
            state.SkipWithError("February's document was not found");
            return;
        }
    state.counters["rows"] = SaldoRows();
}

void BM_Isql_UpdateTheSameRows(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString table = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kUtilities).PhysicalTableName();
    QString script;
    QTextStream sql(&script);
    // MERGE has to come first, as the UPDATE builds its totals from the SUMPS_, SUMOCURS_ and
    // SUMJAN_ that it stores. For row i = 3 February gives 103, 53 and 3, and March has 13 and 3
    // of its own: SUMP_ = 116, SUMOCUR_ = 56, SUMZCUR_ = 3 + 103 + 13 - 53 - 3 = 63. SUMPM_ and
    // SUMOCURM_ are never changed, so a repeated run gives the same totals.
    sql << "MERGE INTO " << table << " m USING (SELECT IDKAG_, IDLIMKIND_, SUMTAX_, SUMP_, SUMOCUR_, SUMJAN_ FROM " << table
        << " WHERE CONNECT_ = " << w.February << ") f ON m.CONNECT_ = " << w.March
        << " AND m.IDKAG_ = f.IDKAG_ AND m.IDLIMKIND_ = f.IDLIMKIND_ WHEN MATCHED THEN UPDATE SET "
           "SUMTAX_ = CASE WHEN m.SUMTAX_ = 0 THEN f.SUMTAX_ ELSE m.SUMTAX_ END, SUMPS_ = f.SUMP_, SUMOCURS_ = f.SUMOCUR_, "
           "SUMJAN_ = f.SUMJAN_;\n"
        << "UPDATE " << table << " SET SUMFRUB_ = SUMPM_, SUMP_ = SUMPS_ + SUMPM_, SUMOCUR_ = SUMOCURS_ + SUMOCURM_, "
           "SUMZCUR_ = SUMJAN_ + SUMPS_ + SUMPM_ - SUMOCURS_ - SUMOCURM_ WHERE CONNECT_ = "
        << w.March << ";\nCOMMIT;\nQUIT;\n";
    sql.flush();
    RunIsqlIterations(state, *w.Host, w.Host->Config()->DBName, script);
}

BENCHMARK(BM_FillDebtsFromBooks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_SumByTheTwelveColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UtilitiesSaldo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_UpdateTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bDebtsFill

// In each pair the project's benchmark comes first and its yardstick second. The names are plain
// strings that the compiler does not check, so a renamed benchmark has to be renamed here too.
int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_FillDebtsFromBooks", "BM_Isql_SumByTheTwelveColumns", "isql-fb summing the same entries by the twelve columns");
        r.PrintRatio("BM_UtilitiesSaldo", "BM_Isql_UpdateTheSameRows", "isql-fb updating the same rows in one transaction");
    });
}
