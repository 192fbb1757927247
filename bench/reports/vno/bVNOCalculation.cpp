// "Сформировать отчет" of a reporting form side by side with hledger, in one run.
//
// A year of entries (DN_BENCH_ENTRIES, 200,000) on 300 accounts in 30 groups, posted by the bulk
// road and written as an hledger journal with the same postings. The form has 100 variables from
// the totals (closing debit balances of accounts), 100 from the entries (debit turnovers of an
// account with a correspondent group) and 300 algorithms over them. Its calculation is measured
// against `hledger balance` computing the year's balances and turnovers from the journal; the
// entry-turnover form alone against a plain loop summing the same entries by the same conditions
// in memory (the raw limit).

#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/vno/uVNOCalculation.h"

#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace bVNO {

// 30 groups of 10 give the 300 accounts. The group and account formulas here, in the variables and
// in the plain loop all rest on these values.
constexpr int kGroups = 30, kPerGroup = 10, kVars = 100, kAlgorithms = 300;

// Ids in the chart's file order: a group, then its accounts.
int GroupId(int g)
{
    // A group takes 11 ids, its own and those of its ten accounts: group 0 is 1 with accounts 2 to
    // 11, group 1 is 12 with accounts 13 to 22. This holds only while the chart is written in that
    // same order.
    return g * (kPerGroup + 1) + 1;
}
int AccountId(int g, int k)
{
    return GroupId(g) + 1 + k;
}

// An entry kept in memory for the plain loop, with the accounts as chart ids so that it can be
// matched by number.
struct TEntry
{
    int Debit = 0, Credit = 0;
    TMoney Sum = 0;
};

struct TFormBook : TBenchPostedBook
{
    // Stays false if the book can't be started or posted; the cases check it before measuring.
    bool Ok = false;
    std::vector<TEntry> Entries;

    // Forms 10 (both kinds of variables) and 11 (the entry variables only), journal rows 100, 101.
    bool WriteForms()
    {
        TDnDataSet forms(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")),
            vars(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ")),
            algs(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ")),
            rows(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
        // All four sets must be ready and open before the first insert; otherwise nothing is
        // written and the result is false.
        for (TDnDataSet* s : {&forms, &vars, &algs, &rows}) {
            s->AddCondition(SqlText::Nothing(), true);
            if (!s->IsReady || !s->Open())
                return false;
        }
        // Every insert is chained through ok, so the first failure stops the later ones and also
        // keeps ApplyUpdates from running.
        bool ok = true;
        for (int form : {10, 11}) {
            ok = ok && Insert(forms, {{"_ID_", form}, {"_CODE_", QStringLiteral("0503_B%1").arg(form)}, {"_DEL_", "0"}});
            // The row id is the form id times ten: form 10 gets 100 and form 11 gets 110, the
            // numbers that the two calculation cases pass to Run.
            ok = ok && Insert(rows, {{"_ID_", form * 10}, {"_IDFORM_", form}, {"_IDURL_", 1}, {"_DEL_", "0"},
                                     {"_BDATE_", QDate(2024, 1, 1)}, {"_EDATE_", QDate(2024, 12, 31)},
                                     {"_FILENAME_", QStringLiteral("B_%1").arg(form)}});
            for (int i = 0; i < kVars; ++i) {
                // Walks the groups first and then the accounts within them: i = 0 is account 0 of
                // group 0, i = 31 is account 1 of group 1. The 100 variables thus name 100
                // different accounts.
                const int g = i % kGroups, k = (i / kGroups) % kPerGroup;
                if (form == 10)
                    ok = ok && Insert(vars, {{"_OWNER_", form}, {"_DEL_", "0"}, {"_CODE_", QStringLiteral("V%1").arg(i)},
                                             {"_TYPE_", "Сальдо на конец"}, {"_PARAMETR_", "Дебет"},
                                             {"_IDACCBS_", AccountId(g, k)}});
                // The correspondent is a whole group, given by its group id: i = 0 pairs group 0
                // with group 1, i = 31 pairs group 1 with group 3. BM_Raw_EntryLoop repeats this
                // formula and must change along with it.
                ok = ok && Insert(vars, {{"_OWNER_", form}, {"_DEL_", "0"}, {"_CODE_", QStringLiteral("W%1").arg(i)},
                                         {"_TYPE_", "Оборот"}, {"_PARAMETR_", "Дебет"}, {"_IDACCBS_", AccountId(g, k)},
                                         {"_IDACCKS_", GroupId((g + 1 + i) % kGroups)}});
            }
            if (form == 10)
                for (int a = 0; a < kAlgorithms; ++a)
                    ok = ok && Insert(algs, {{"_OWNER_", form}, {"_DEL_", "0"}, {"_CODE_", QStringLiteral("A%1").arg(a)},
                                             {"_INDEX_", QString::number(a)},
                                             {"_ALGORITM_", QStringLiteral("[V%1]+[W%1]*2").arg(a % kVars)}});
        }
        return ok && forms.ApplyUpdates() && rows.ApplyUpdates() && vars.ApplyUpdates() && algs.ApplyUpdates();
    }

    TFormBook()
    {
        const int entries = BenchCount("DN_BENCH_ENTRIES", 200000);
        QByteArray chart;
        // Writes a group line followed by its accounts, the order GroupId and AccountId count on.
        // Adding 10 keeps the group codes at two digits, G10 to G39.
        for (int g = 0; g < kGroups; ++g) {
            chart += QStringLiteral("G%1,Группа %1,,1,3,0,0,0,0,0,0,0,0,\n").arg(g + 10).toUtf8();
            for (int k = 0; k < kPerGroup; ++k)
                chart += QStringLiteral("G%1.%2,Счет %1.%2,G%1,0,3,0,0,0,0,0,0,0,0,\n").arg(g + 10).arg(k).toUtf8();
        }
        if (!Begin(QStringLiteral("v.fdb"),
                   {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"),
                    QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")},
                   chart))
            return;
        // The fixed seed makes the same entries in each run, so results of different runs can be
        // compared.
        QRandomGenerator rnd(17);
        for (int i = 0; i < entries; ++i) {
            const int dg = int(rnd.bounded(kGroups)), dk = int(rnd.bounded(kPerGroup));
            const int cg = int(rnd.bounded(kGroups)), ck = int(rnd.bounded(kPerGroup));
            const qint64 kop = 1 + rnd.bounded(1000000);
            const QString d = QStringLiteral("G%1.%2").arg(dg + 10).arg(dk), c = QStringLiteral("G%1.%2").arg(cg + 10).arg(ck);
            // Offsets 0 to 365 cover the 366 days of the leap year 2024. The last two names join
            // group and account with a colon, as in G10:G10.3, which is how hledger marks a
            // subaccount.
            Add(QDate(2024, 1, 1).addDays(int(rnd.bounded(366))), d, 0, 0, c, 0, 0, kop,
                QStringLiteral("G%1:").arg(dg + 10) + d, QStringLiteral("G%1:").arg(cg + 10) + c);
            // Keeps the entry just posted in memory as well, so the plain loop sums the same data
            // as the book holds.
            Entries.push_back({AccountId(dg, dk), AccountId(cg, ck), TMoney(kop) * 100});
        }
        Ok = Post([this] { return WriteForms(); });
    }
};

TFormBook& Book()
{
    // Posting the book is slow and happens once, at the first check of Ok, before any measured
    // loop.
    static TFormBook book;
    return book;
}

void Run(benchmark::State& state, int row)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        // A new calculation in each iteration, so loading the form is measured too and no result
        // is carried over.
        TVNOCalculation calc;
        if (!calc.Load(row) || !calc.Run()) {
            state.SkipWithError(calc.Error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(calc.Algorithms.size());
    }
}

void BM_VNO_Build(benchmark::State& state)
{
    Run(state, 100);
}

void BM_VNO_EntryPass(benchmark::State& state)
{
    // Row 110 is the form with entry turnovers only, which leaves the totals and the algorithms
    // out of this time.
    Run(state, 110);
}

void BM_Hledger_BalanceAndTurnovers(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        // The end date of hledger is exclusive, so 2025-01-01 still includes the entries of 31
        // December 2024. The journal is read again in each iteration.
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), Book().Journal, QStringLiteral("balance"), QStringLiteral("--flat"),
                                            QStringLiteral("-b"), QStringLiteral("2024-01-01"), QStringLiteral("-e"),
                                            QStringLiteral("2025-01-01"), QStringLiteral("-O"), QStringLiteral("csv")});
        // The exit code has a meaning only after a normal exit, hence the check of the status
        // before it. The wait allows 30 minutes.
        if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("hledger failed or missing");
            return;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

// The same 100 turnovers summed from the entries held in memory.
void BM_Raw_EntryLoop(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        std::vector<TMoney> sums(kVars, 0);
        for (int i = 0; i < kVars; ++i) {
            const int g = i % kGroups, k = (i / kGroups) % kPerGroup, corr = (g + 1 + i) % kGroups;
            // The accounts of a group have consecutive ids, so belonging to it is a range test:
            // group 1 is 13 to 22.
            const int account = AccountId(g, k), first = AccountId(corr, 0), last = AccountId(corr, kPerGroup - 1);
            // The whole list is scanned once per variable, so 200,000 entries take 20 million
            // checks in an iteration.
            for (const TEntry& e : Book().Entries)
                if (e.Debit == account && e.Credit >= first && e.Credit <= last)
                    sums[size_t(i)] += e.Sum;
        }
        benchmark::DoNotOptimize(sums.data());
    }
}

BENCHMARK(BM_VNO_Build)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_BalanceAndTurnovers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VNO_EntryPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Raw_EntryLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNO

int main(int argc, char** argv)
{
    // Each pair sets a calculation against its reference by registered name, so a renamed case
    // must be renamed here too.
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VNO_Build", "BM_Hledger_BalanceAndTurnovers",
                     "hledger balance of the year's balances and turnovers from the journal");
        r.PrintRatio("BM_VNO_EntryPass", "BM_Raw_EntryLoop", "a plain loop over the entries in memory");
    });
}
