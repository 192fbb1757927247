// Speed of tax accounting, side by side in one run on embedded Firebird:
// - MakeTaxEntries for a document of 10,000 entries with 1,000 analysis rules, against a plain
//   prepared INSERT of the same 10,000 rows through the Firebird layer;
// - SetTaxAccount over 100,000 record rows with 1,000 rules (time per row), against a bare key
//   search (FindKey) of the same 100,000 rows in the rule set.

#include "bench/uBenchMain.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include "tTaxFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace tTaxFixture;

namespace {

// The 10,000 entries and 100,000 rows are whole multiples of the rules, so cycling with i % kRules
// uses each rule equally: 10 entries and 100 rows per rule.
constexpr int kRules = 1000;
constexpr int kEntries = 10000;
constexpr int kRows = 100000;
constexpr int kDocument = 7001;

// The data shared by the four benchmarks: 1,000 accounts, one rule per account, all leading to the
// same tax account, and a document whose entries debit those accounts in turn. Accounts[i] is the
// account of rule i, a pairing the benchmarks rely on.
struct TBenchDb
{
    TTaxDb Db{QStringLiteral("INTERBASE")};
    std::vector<int> Accounts;
    int Counterpart = 0;
    TBenchDb()
    {
        Db.Clear();
        const int group = Db.AddAccount(QStringLiteral(" 20"), 0, false);
        const int tax = Db.AddAccount(QStringLiteral("НУ.20"), 0, true, {}, true);
        Counterpart = Db.AddAccount(QStringLiteral(" 60.01"), 0, true);
        // The chart and the rules written in one sending each.
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        chart.AddCondition(SqlText::Nothing(), true);
        chart.Open();
        for (int i = 0; i < kRules; ++i) {
            chart.Insert();
            // Padded to four digits, giving codes from " 20.0000" to " 20.0999" under the group "
            // 20".
            chart.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral(" 20.%1").arg(i, 4, 10, QLatin1Char('0'))));
            chart.SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(group));
            chart.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            chart.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            chart.Post();
            // The id is read straight after Post, before ApplyUpdates sends the rows, so the rules
            // can refer to the accounts.
            Accounts.push_back(RefIdOf(chart.GetFieldValue(QStringLiteral("_ID_"))));
        }
        chart.ApplyUpdates(false);
        TDnDataSet rules(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"));
        rules.AddCondition(SqlText::Nothing(), true);
        rules.Open();
        for (int i = 0; i < kRules; ++i) {
            rules.Insert();
            // Five digits with leading zeros, "00000" to "00999". BM_FindKey100000 builds its keys
            // with the same format, so the two must change together.
            rules.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))));
            rules.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            rules.SetFieldValue(QStringLiteral("_IDACCBU_"), cds::Value(Accounts[std::size_t(i)]));
            rules.SetFieldValue(QStringLiteral("_IDACCNU_"), cds::Value(tax));
            rules.Post();
        }
        rules.ApplyUpdates(false);
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddCondition(SqlText::Nothing(), true);
        entries.Open();
        for (int i = 0; i < kEntries; ++i) {
            entries.Insert();
            entries.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(kDocument));
            // Entry i debits account i % 1000, so entries 7, 1007 and 2007 share one account and
            // one rule.
            entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(Accounts[std::size_t(i % kRules)]));
            entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(Counterpart));
            entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1.0 + i % 97));
            entries.Post();
        }
        entries.ApplyUpdates(false);
        // Committed before Reload, so that the reload comes after the accounts, rules and entries
        // are in the database.
        if (DnDataContext()->Storage()->InTransaction())
            DnDataContext()->Storage()->Commit();
        Db.Reload();
    }
};

// Built on the first call and then shared. Each benchmark calls it before its timed loop, so the
// setup falls outside the measured time whichever benchmark runs first.
TBenchDb& Bench()
{
    static TBenchDb db;
    return db;
}

void BM_MakeTaxEntries10000_Firebird(benchmark::State& state)
{
    TBenchDb& b = Bench();
    for (auto _ : state) {
        // The set is opened inside the loop, so reading the document's 10,000 entries is part of
        // the measured time.
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(kDocument));
        entries.Open();
        const bool made = b.Db.Module->MakeTaxEntries(&entries, 0, kDocument);
        state.counters["entries"] = entries.RecordCount();
        if (!made)
            state.SkipWithError("no tax entries made");
    }
}

void BM_PreparedInsert10000_Firebird(benchmark::State& state)
{
    // Called for its effect alone: it makes sure the database exists before the storage is used.
    Bench();
    // Not opened; it just supplies the table name for the statement.
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    TDnStorage* storage = DnDataContext()->Storage();
    const QString statement = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDACCDT_, IDACCCT_, SUM_) VALUES (?, ?, ?, ?, ?)").arg(entries.TableName);
    for (auto _ : state) {
        // The rows go to document 7002, apart from the entries of 7001, with ids counted from
        // 5,000,000. The commit below is timed along with the inserts.
        for (int i = 0; i < kEntries; ++i)
            storage->ExecSQLParams(statement, {QVariant(5000000 + i), QVariant(kDocument + 1), QVariant(1), QVariant(2), QVariant(1.0 + i % 97)});
        if (storage->InTransaction())
            storage->Commit();
    }
}

void BM_SetTaxAccount100000(benchmark::State& state)
{
    TBenchDb& b = Bench();
    TDnDataSet record(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    record.AddCondition(SqlText::Nothing(), true);
    record.Open();
    // A single record is edited again for every row, so the set does not grow. The Edit,
    // SetFieldValue and Post around each lookup are part of the time per row.
    record.Insert();
    record.Post();
    int mapped = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            record.Edit();
            // Neighbouring rows have different accounts, so no call repeats the account of the
            // call before it.
            record.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(b.Accounts[std::size_t(i % kRules)]));
            record.Post();
            TAccount* a = b.Db.Module->SetTaxAccount(QString(), QStringLiteral("DT"), &record, QStringLiteral("CT"), nullptr,
                                                     QStringLiteral("BS"), &record, 0, QDate(2024, 1, 1));
            mapped += a->AccountId != 0;
        }
    }
    // The flags divide the time by the number of rows, giving seconds per row: 2 s for 100,000
    // rows is 0.00002, which the console prints with a micro suffix.
    state.counters["us_per_row"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["mapped"] = mapped;
}

void BM_FindKey100000(benchmark::State& state)
{
    TBenchDb& b = Bench();
    TDnDataSet* rules = b.Db.Module->AccountRules;
    int found = 0;
    for (auto _ : state)
        for (int i = 0; i < kRows; ++i)
            found += rules->FindKey({cds::Value(QStringLiteral("%1").arg(i % kRules, 5, 10, QLatin1Char('0')))});
    state.counters["found"] = found;
}

BENCHMARK(BM_MakeTaxEntries10000_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreparedInsert10000_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetTaxAccount100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindKey100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // Names must match the registered functions. The first pair compares whole runs over
        // 10,000 rows, the second over 100,000, so each ratio is also a ratio per row.
        reporter.PrintRatio("BM_MakeTaxEntries10000_Firebird", "BM_PreparedInsert10000_Firebird", "prepared INSERT of 10,000 rows");
        reporter.PrintRatio("BM_SetTaxAccount100000", "BM_FindKey100000", "FindKey of 100,000 rows in the rule set");
    });
}
