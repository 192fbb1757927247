// The turnover-balance sheet and the account analysis over the book of a year of 1,000,000 posted
// entries (DN_BENCH_YEAR_ENTRIES gives another count) and, so that the figures scale, of a year of
// 100,000 (DN_BENCH_YEAR_SMALL), in one run. Each size is a year of its own in one embedded Firebird
// database (the smaller the year before), on the suppliers' book of the ledger benchmarks: 80
// sub-accounts of 40 accounts and the suppliers' account 60.01 kept by 2,000 counterparties. The
// entries are posted by the totals tool's bulk road and exported by its journal export, each year
// into a file of its own. Per size, side by side:
// - the menu's road: the form opened by its menu command and the year typed (untimed), then
//   "Отчет" to the filled sheet: the turnover-balance sheet by sub-accounts, and the account
//   analysis of the suppliers' account 60 (one row per correspondent);
// - the totals tool's road: the year's totals calculated and summed by account as
//   `pDnTotals --report account` prints them; and, for the analysis, the tool's own road to its
//   answer: the turnovers of 60 by correspondent, `pDnTotals --report rule` over the year (once);
// - hledger's and ledger's balance of the exported year, once each (hledger takes about 10 GB on
//   the million): skipped with a note when the engine is missing or the memory free is short; the
//   engine's own processor time is its counter engine_cpu_ms.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/ledger/uR2001RepForm.h"
#include "reports/ledger/uR2004RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QFile>
#include <QTextStream>

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// The sizes of the years, the smaller first: DN_BENCH_YEAR_SMALL (100,000) and
// DN_BENCH_YEAR_ENTRIES (1,000,000).
std::vector<int> Sizes()
{
    auto count = [](const char* name, int fallback) {
        const int n = qEnvironmentVariableIntValue(name);
        return n > 0 ? n : fallback;
    };
    const int small = count("DN_BENCH_YEAR_SMALL", 100000);
    const int large = count("DN_BENCH_YEAR_ENTRIES", 1000000);
    if (small <= 0 || small >= large)
        return {large};
    return {small, large};
}

// The year of a size: the largest is 2024, each smaller one the year before.
int YearOf(int size)
{
    const std::vector<int> sizes = Sizes();
    for (size_t k = 0; k < sizes.size(); ++k)
        if (sizes[k] == size)
            return 2024 - int(sizes.size() - 1 - k);
    return 2024;
}

// The memory the system can still give, in bytes; 0 when it cannot be told.
qint64 AvailableMemory()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

struct TYearWorld : TReportBenchWorld
{
    int Suppliers = 0;

    TYearWorld()
    {
        if (!Failure.isEmpty())
            return;
        AddTemplate(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"), QStringLiteral("ОСВ"));
        AddTemplate(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА"), QStringLiteral("Анализ счета"));
        TSuppliersBook suppliers;
        TTotalsBook book;
        if (!suppliers.Make(*this, book))
            return;
        for (int size : Sizes()) {
            const int year = YearOf(size);
            QRandomGenerator random(quint32(100000 + year));
            for (int i = 0; i < size; ++i) {
                qint64 cents = 0;
                book.Entries.push_back(suppliers.Entry(random, year, i, cents));
            }
        }
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Failure = book.Error;
            return;
        }
        book.Entries = {};
        Suppliers = totals.Chart().IdByCode(QStringLiteral("60"));
        // The posted entries as the totals tool exports them, each year into a file of its own.
        const QString all = Forms.filePath(QStringLiteral("export.journal"));
        TLedgerJournalExport exporter;
        if (!exporter.WriteFile(all)) {
            Failure = exporter.Error;
            return;
        }
        SplitByYear(all);
        RegisterReports();
        RegisterLedgerReports();
    }

    QString YearJournal(int year) const { return Forms.filePath(QStringLiteral("%1.journal").arg(year)); }

    // The journal's transactions written into the file of their year, the lines before the first
    // (the declarations) into each; the whole journal removed.
    void SplitByYear(const QString& journal)
    {
        QFile in(journal);
        if (!in.open(QIODevice::ReadOnly)) {
            Failure = journal + QStringLiteral(": not read");
            return;
        }
        std::map<int, std::unique_ptr<QFile>> years;
        for (int size : Sizes()) {
            auto f = std::make_unique<QFile>(YearJournal(YearOf(size)));
            if (!f->open(QIODevice::WriteOnly)) {
                Failure = f->fileName() + QStringLiteral(": not written");
                return;
            }
            years[YearOf(size)] = std::move(f);
        }
        bool started = false;
        QFile* current = nullptr;
        while (!in.atEnd()) {
            const QByteArray line = in.readLine();
            if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9') {
                started = true;
                auto found = years.find(line.left(4).toInt());
                current = found == years.end() ? nullptr : found->second.get();
            }
            if (current)
                current->write(line);
            else if (!started)
                for (auto& [year, f] : years)
                    f->write(line);
        }
        in.close();
        in.remove();
    }
};

TYearWorld& World()
{
    return BenchWorld<TYearWorld>();
}

// The world, or null with the benchmark skipped where it could not be made.
TYearWorld* ReadyWorld(benchmark::State& state)
{
    TYearWorld& world = World();
    if (world.Failure.isEmpty())
        return &world;
    state.SkipWithError(world.Failure.toStdString().c_str());
    return nullptr;
}

// The totals over the whole year of every legal entity, as the tool asks for them.
void ForTheYear(TBookkeepingTotals& totals, int year)
{
    totals.ClearParams();
    totals.LegalEntityId = 0;
    totals.PeriodStart = QDate(year, 1, 1);
    totals.PeriodEnd = QDate(year, 12, 31);
}

QString Day(int year, int month, int day)
{
    return QDate(year, month, day).toString(QStringLiteral("dd.MM.yyyy"));
}

void BM_TurnoverSheetForm(benchmark::State& state)
{
    const int year = YearOf(int(state.range(0)));
    RunFormBenchmark<TR2001RepForm>(state, World(), 101, Day(year, 1, 1), Day(year, 12, 31),
                                    [](TR2001RepForm& form) { form.ctDBCheckBoxSubSh->setChecked(true); });
}

void BM_AccountAnalysisForm(benchmark::State& state)
{
    const int year = YearOf(int(state.range(0)));
    TYearWorld& world = World();
    RunFormBenchmark<TR2004RepForm>(state, world, 201, Day(year, 1, 1), Day(year, 12, 31), [&world](TR2004RepForm& form) {
        form.ctRefChoiceFrameAcc->TakeFoundElement(world.Suppliers);
        form.ApplicationEvents1Idle();
        for (QCheckBox* box : {form.ctDBCheckBoxIsSubSh, form.ctDBCheckBoxIsKSubSh, form.ctDBCheckBoxIsAllAccs})
            box->setChecked(false);
        form.ApplicationEvents1Idle();
    });
}

// The totals tool's road: the year's totals calculated and summed by account, printed as
// `pDnTotals --report account` prints them; the lines printed.
void BM_TotalsToolAccountTotals(benchmark::State& state)
{
    const int year = YearOf(int(state.range(0)));
    if (!ReadyWorld(state))
        return;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    int lines = 0;
    for (auto _ : state) {
        ForTheYear(totals, year);
        totals.CalculateTotals(false, false);
        QString text;
        QTextStream out(&text);
        TTotalsBook::PrintTotals(totals, QStringLiteral("account"), out);
        out.flush();
        lines = int(text.count(QLatin1Char('\n')));
    }
    state.counters["lines"] = lines;
}

// The totals tool's own road to the analysis's answer: the year's turnovers of the suppliers'
// account with each correspondent, debit and credit, by the turnover rule over the year's posted
// entries, as `pDnTotals --report rule --rule-account 60 --rule-kind ДО-КО` adds them up (each run
// of the tool reads the entries afresh); the rows of turnovers it keeps (by the account and
// analytics of both sides), once.
void BM_TotalsToolRuleTurnovers(benchmark::State& state)
{
    const int year = YearOf(int(state.range(0)));
    if (!ReadyWorld(state))
        return;
    int rows = 0;
    for (auto _ : state) {
        TBookkeepingTotals totals;
        totals.Quiet = true;
        ForTheYear(totals, year);
        benchmark::DoNotOptimize(
            totals.TurnoverByRule({QStringLiteral("60")}, {}, {}, {}, QStringLiteral("ДО-КО"), true, QString()));
        rows = totals.CurrentResult ? totals.CurrentResult->RecordCount() : 0;
    }
    state.counters["rows"] = rows;
}

// hledger's or ledger's balance of the exported year, once; hledger only when the memory free can
// take it (about 10 KB an entry).
void RunEngineBalance(benchmark::State& state, const char* engine)
{
    const int size = int(state.range(0));
    TYearWorld* world = ReadyWorld(state);
    if (!world)
        return;
    const qint64 needed = qint64(size) * 11000 + (qint64(1) << 30);
    const qint64 available = AvailableMemory();
    if (QByteArray(engine) == "hledger" && available > 0 && available < needed) {
        const std::string note = "not run: " + std::to_string(available >> 20) + " MB free, hledger wants about "
                                 + std::to_string(needed >> 20) + " MB on " + std::to_string(size) + " entries";
        std::printf("%s %s\n", engine, note.c_str());
        state.SkipWithError(note.c_str());
        return;
    }
    const int year = YearOf(size);
    RunEngineBenchmark(state, QString::fromLatin1(engine),
                       {QStringLiteral("-f"), world->YearJournal(year), QStringLiteral("balance"), QStringLiteral("--flat"),
                        QStringLiteral("-b"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("-e"),
                        QStringLiteral("%1-01-01").arg(year + 1)});
}

void BM_HledgerBalance(benchmark::State& state)
{
    RunEngineBalance(state, "hledger");
}

void BM_LedgerBalance(benchmark::State& state)
{
    RunEngineBalance(state, "ledger");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = Sizes();
    // Ours three times; the engines once (hledger on the million for minutes and gigabytes).
    for (const auto& [name, fn, iterations] : {std::tuple{"BM_TotalsToolAccountTotals", &BM_TotalsToolAccountTotals, 3},
                                               std::tuple{"BM_TurnoverSheetForm", &BM_TurnoverSheetForm, 3},
                                               std::tuple{"BM_AccountAnalysisForm", &BM_AccountAnalysisForm, 3},
                                               std::tuple{"BM_TotalsToolRuleTurnovers", &BM_TotalsToolRuleTurnovers, 1},
                                               std::tuple{"BM_LedgerBalance", &BM_LedgerBalance, 1},
                                               std::tuple{"BM_HledgerBalance", &BM_HledgerBalance, 1}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->Unit(benchmark::kMillisecond);
        for (int size : sizes)
            b->Arg(size);
    }
    return RunOffscreenBenchmarks(argc, argv, [sizes](const TRatioReporter& reporter) {
        for (int size : sizes) {
            const std::string n = "/" + std::to_string(size);
            for (const char* form : {"BM_TurnoverSheetForm", "BM_AccountAnalysisForm"}) {
                const std::string ours = form + n;
                reporter.PrintRatio(ours, "BM_TotalsToolAccountTotals" + n, "the totals tool's account totals of the same year");
                reporter.PrintCpuRatio(ours, "BM_TotalsToolAccountTotals" + n,
                                       "the totals tool's account totals of the same year");
                if (std::string(form) == "BM_AccountAnalysisForm") {
                    reporter.PrintRatio(ours, "BM_TotalsToolRuleTurnovers" + n,
                                        "the totals tool's turnovers of 60 by correspondent of the same year");
                    reporter.PrintCpuRatio(ours, "BM_TotalsToolRuleTurnovers" + n,
                                           "the totals tool's turnovers of 60 by correspondent of the same year");
                }
                reporter.PrintRatio(ours, "BM_HledgerBalance" + n, "hledger balance of the same year's exported entries");
                reporter.PrintRatio(ours, "BM_LedgerBalance" + n, "ledger balance of the same year's exported entries");
            }
            reporter.PrintRatio("BM_TotalsToolAccountTotals" + n, "BM_HledgerBalance" + n,
                                "hledger balance of the same year's exported entries");
            reporter.PrintRatio("BM_TotalsToolAccountTotals" + n, "BM_LedgerBalance" + n,
                                "ledger balance of the same year's exported entries");
        }
    });
}
