// The multi-column card of form 0504054 of an income settlements account over a year of 50,000 posted
// entries with 500 counterparties at its detail level (embedded Firebird), by date: the form's whole
// "Отчет" run (the totals of the year with its entries, the work lines, the card table with a column
// per counterparty, the card built from the program's template over its pages and shown), against a
// plain in-memory pivot of the same entries by date, side and counterparty (the raw limit), in one run.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "reports/ledger/uR2019RepForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRandomGenerator>

#include <map>
#include <unordered_map>

namespace {

constexpr int kEntries = 50000;
// Each value becomes a counterparty row and so a possible column of the card. The codes below are
// padded to three digits, so 7 gives "007" and 500 stays "500".
constexpr int kValues = 500;

// One posted entry cut down to what the pivot groups by. Day counts from 0 for 1 January 2024,
// Credit tells that 205.21 stands on the credit side, and Value is the number AddRow returned for
// the counterparty.
struct TPivotEntry
{
    int Day = 0;
    bool Credit = false;
    int Value = 0;
    qint64 Cents = 0;
};

struct TCardWorld : TReportBenchWorld
{
    // Filled in step with the book's entries, so both benchmarks work on the same data. It stays
    // empty when the constructor returns early.
    std::vector<TPivotEntry> Pivot;

    TCardWorld()
    {
        if (!Failure.isEmpty())
            return;
        Shell.Budget = true;
        AddTemplate(QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054"), QStringLiteral("КАРТОЧКА_0504054"), QStringLiteral("Карточка"));
        Db.AddCatalogueBook(40, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("Контрагенты"));
        QList<int> values;
        for (int v = 1; v <= kValues; ++v)
            values << Db.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')))},
                                 {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Плательщик %1").arg(v))},
                                 {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                 {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
        // The 40 in the kind3 column ties 205.21 to the counterparty catalogue added above under
        // that number. The other two accounts carry no analytics.
        const QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                             "205.21,Расчеты по доходам,,0,3,0,0,0,0,0,40,0,0,\n"
                                             "201.11,Денежные средства,,0,1,0,0,0,0,0,0,0,0,\n"
                                             "401.10,Доходы,,0,2,0,0,0,0,0,0,0,0,\n");
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        // The fixed seed gives the same entries on every run.
        QRandomGenerator random(20240504);
        for (int i = 0; i < kEntries; ++i) {
            TBookEntry e;
            // 2024 is a leap year, so offsets 0 to 365 cover it exactly, 365 being 31 December.
            const int day = random.bounded(366);
            e.Date = QDate(2024, 1, 1).addDays(day);
            const bool charged = random.bounded(2) == 0;
            e.Debit = charged ? QStringLiteral("205.21") : QStringLiteral("201.11");
            e.Credit = charged ? QStringLiteral("401.10") : QStringLiteral("205.21");
            // The counterparty goes on whichever side holds 205.21, at index 2, the zero-based
            // place of kind3.
            const int value = values[random.bounded(values.size())];
            (charged ? e.DtAnl : e.CtAnl)[2] = value;
            // Amounts run from 0.01 to 10,000.00. The pivot keeps whole cents, so its sums have no
            // rounding.
            const qint64 cents = 1 + random.bounded(1000000);
            e.Amount = MoneyOf(double(cents) / 100);
            book.Entries.push_back(e);
            Pivot.push_back({day, !charged, value, cents});
        }
        // No journal text is gathered in the loop, as the counterpart here is the in-memory pivot
        // and not hledger.
        WriteJournalAndPost(QString(), book);
    }
};

TCardWorld& World()
{
    static TCardWorld world;
    return world;
}

void BM_Card0504054Form(benchmark::State& state)
{
    RunFormBenchmark<TR2019RepForm>(state, World(), 805, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"), [](TR2019RepForm& form) {
        form.ctAnalitFrame->TypeAccountCode(QStringLiteral("205.21"));
        form.ApplicationEvents1Idle();
        // Index 2 is again the third analytic level, the one that holds the counterparties.
        form.ctDBCheckBoxIsDetail[2]->setChecked(true);
        form.ctDBComboBoxDetail->setCurrentText(QStringLiteral("Дата"));
        form.ApplicationEvents1Idle();
    });
}
BENCHMARK(BM_Card0504054Form)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlainPivot(benchmark::State& state)
{
    const std::vector<TPivotEntry>& entries = World().Pivot;
    size_t cells = 0;
    for (auto _ : state) {
        // Both maps start empty in each iteration, so building them is part of the measured time.
        // Two credit entries of 150 and 250 cents for one counterparty on one day share a single
        // cell of 400.
        std::map<std::pair<int, bool>, std::unordered_map<int, qint64>> lines;
        std::unordered_map<int, std::array<qint64, 2>> turnovers;
        for (const TPivotEntry& e : entries) {
            lines[{e.Day, e.Credit}][e.Value] += e.Cents;
            turnovers[e.Value][e.Credit ? 1 : 0] += e.Cents;
        }
        // Reset so that the counter reports one pass and not the sum of three.
        cells = 0;
        for (const auto& [key, row] : lines)
            cells += row.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_PlainPivot)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_Card0504054Form", "BM_PlainPivot", "a plain in-memory pivot of the same entries");
    });
}
