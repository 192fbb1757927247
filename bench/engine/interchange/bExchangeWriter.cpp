// The exchange file writer and the estimate's fill on embedded Firebird, side by side in one run:
// - an estimate of DN_BENCH_WRITER_ROWS rows (20,000) written as an institution exchange file,
//   against a plain loop building the same lines in memory and writing them (the raw limit);
// - that file loaded into a new estimate and the document written, against isql-fb inserting the
//   same rows in one transaction;
// - "Заполнить" of an estimate over a year of DN_BENCH_FILL_ENTRIES entries on 401.20 (200,000),
//   against hledger computing the balances of 401.20 by the same analytics over the journal that
//   the project's export wrote from the same entries.
// The world (budget chart, codes, the posted entries, the exported journal) is made once, before the
// first benchmark.

#include "bench/uBenchBulkEntries.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchWorld.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uEstimateFill.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uUpLoadDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace bExchangeWriter {

// The loading benchmark compares its row count with this number, so the file it reads must have
// been written with the same setting.
int WriterRows() { return BenchSize("DN_BENCH_WRITER_ROWS", 20000); }
int FillEntries() { return BenchSize("DN_BENCH_FILL_ENTRIES", 200000); }
constexpr int kCodes = 20;

const QString kEstimate = QStringLiteral("ДИ_ФР_СМЕТА");

// Built in the order of dependence: codes, then the budget codes and the account that refer to
// them, then the entries, and last the journal exported from those entries. Any failure leaves a
// text in Error, and the benchmarks test it before they touch an id or a path.
struct TWorld : TBenchHostWorld
{
    int Entity = 0, Institution = 0, Ppp = 0, Fkr = 0, Kcsr = 0, Credit = 0, Budget = 0, Extra = 0;
    // Kvr, Kbk and KvrCodes run parallel, as do Kosgu and KosguCodes. The database benchmarks take
    // the ids and the plain loop takes the codes by the same index, so the lists must be filled
    // together.
    QList<int> Kvr, Kbk, Kosgu;
    QStringList KvrCodes, KosguCodes;
    QString Folder, LedgerJournal, InsertScript;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("writer.fdb")))
            return;
        auto& host = *Host;
        if (!host.SetBudgetMode(true)) {
            Error = host.Error;
            return;
        }
        TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ORGTYPE_"), cds::Value(QStringLiteral("1")));
        options->Post();
        options->ApplyUpdates(false);
        auto row = [&host](const char* table, const QVariantMap& values) { return host.AddRow(QString::fromUtf8(table), values); };
        Entity = row("СПРАВОЧНИК.ЮРЛИЦА", {{"CODE_", "Школа"}, {"DESCR_", "Школа"}, {"CODEVSO_", "0123"}, {"ELEMENT_", "1"}});
        Institution = row("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{"CODE_", "0123"}, {"DESCR_", "Школа"}, {"ELEMENT_", "1"}});
        Ppp = row("СПРАВОЧНИК.ППП", {{"CODE_", "975"}, {"DESCR_", "ППП"}, {"ELEMENT_", "1"}});
        Fkr = row("СПРАВОЧНИК.ПОДРАЗДЕЛЫ", {{"CODE_", "0709"}, {"DESCR_", "ФКР"}, {"ELEMENT_", "1"}});
        Kcsr = row("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", {{"CODE_", "4529901"}, {"DESCR_", "КЦСР"}, {"ELEMENT_", "1"}});
        for (int i = 0; i < kCodes; ++i) {
            KvrCodes << QStringLiteral("%1").arg(100 + i);
            Kvr << row("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", {{"CODE_", KvrCodes.last()}, {"DESCR_", KvrCodes.last()}, {"ELEMENT_", "1"}});
            Kbk << row("СПРАВОЧНИК.КБК", {{"CODE_", "9750709452990" + KvrCodes.last()}, {"DESCR_", "КБК"}, {"VIDKLASS_", "0"},
                                           {"IDPPP_", Ppp}, {"IDRAZDEL_", Fkr}, {"IDCELST_", Kcsr}, {"IDVIDR_", Kvr.last()}, {"ELEMENT_", "1"}});
        }
        for (const char* a : {"221", "226", "272", "340"}) {
            KosguCodes << QString::fromLatin1(a);
            Kosgu << host.BudgetArticle(KosguCodes.last());
        }
        // The account 401.20.1 is added with a fixed id, and the check below expects just that id
        // back. Its first analytic is the budget code and its second the КОСГУ, which is the order
        // in which PostEntries fills _IDANL1DT_ and _IDANL2DT_.
        Budget = row("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ",
                     {{"ID_", 95001}, {"CODE_", "401.20.1"}, {"DESCR_", "401.20.1"}, {"PARENT_", host.BudgetAccount("401.20")}, {"LVL_", 3},
                      {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IFIN_", "БТ"}, {"ACTIVITY_", "1"},
                      {"IDSC1_", CatalogueIdOfKey("СПРАВОЧНИК.КБК")}, {"IDSC2_", CatalogueIdOfKey("СПРАВОЧНИК.КОСГУ")}});
        Extra = host.BudgetAccount(QStringLiteral("401.20.2"));
        Credit = host.BudgetAccount(QStringLiteral("201.11.2"));
        // Both refreshes stand after the last added reference row and before the first entry is
        // posted, so that the posting can work with the new account.
        host.RefreshChartOfAccounts();
        host.RefreshCachedDataSets();
        if (Budget != 95001 || !Extra || !Credit || Kbk.contains(0) || Kosgu.contains(0)) {
            Error = QStringLiteral("the budget books were not written");
            return;
        }
        Folder = Dir.filePath(QStringLiteral("out"));
        QDir().mkpath(Folder);
        if (!PostEntries())
            return;
        TLedgerJournalExport exporter;
        // With this set hledger gets the analytics as part of the account names, so its plain
        // balance by account is also a balance by budget code and КОСГУ.
        exporter.AnalyticsAsAccounts = true;
        LedgerJournal = Dir.filePath(QStringLiteral("entries.journal"));
        if (!exporter.WriteFile(LedgerJournal))
            Error = exporter.Error;
    }

    // A year of entries on 401.20.1 and 401.20.2 by budget code and КОСГУ, posted in bulk.
    bool PostEntries()
    {
        const int count = FillEntries();
        // 2024 has 366 days, so i % 366 runs from 1 January to 31 December. The КОСГУ moves on
        // only after all 20 budget codes, which pairs each code with each of the four articles.
        // Together with the two accounts that makes 160 combinations, all met within 240 entries
        // in a row. Entry 25 is 26 January, account 401.20.1, Kbk[5], КОСГУ 226 and 26.25.
        return PostBenchEntries(count, [this](TDnDataSet& set, int i) {
            set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 1).addDays(i % 366)));
            set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(i % 3 == 0 ? Extra : Budget));
            set.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(Kbk[i % kCodes]));
            set.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(Kosgu[(i / kCodes) % Kosgu.size()]));
            set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(Credit));
            set.SetFieldValue(QStringLiteral("_VIDUCHDT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_VIDUCHCT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(1 + i % 997) + double(i % 100) / 100));
            set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            set.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
        }, Error);
    }

    // A new estimate of 31.12.2024 in memory, owned by the loader.
    TDocument* NewEstimate(Interchange::TLoadDocument& owner)
    {
        // The date and the institution given here also show in the name of the exchange file that
        // BM_LoadExchangeFileAndWrite opens. A null result is passed on for the caller to test.
        TDocument* doc = owner.CreateInterchangeDocument(kEstimate, QStringLiteral("Смета"), QDate(2024, 12, 31), Institution);
        if (doc) {
            doc->JournalRecord->Edit();
            doc->JournalRecord->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            doc->JournalRecord->Post();
        }
        return doc;
    }

    // The rows of the writer's estimate: every budget code, КОСГУ and a running amount.
    void AddRows(TDocument* doc)
    {
        TDnDataSet* rows = doc->Rows;
        rows->SetControlsEnabled(false);
        // Both code indexes run on i itself, and 4 divides 20, so the codes repeat every 20 rows
        // while the amount keeps growing. The amounts go up in quarters, which a double holds
        // exactly: row 3 has 1000.75. The plain loop and the INSERT script repeat these formulas
        // and must change along with them.
        for (int i = 0; i < WriterRows(); ++i) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
            rows->SetFieldValue(QStringLiteral("_IDPPP_"), cds::Value(Ppp));
            rows->SetFieldValue(QStringLiteral("_IDFKR_"), cds::Value(Fkr));
            rows->SetFieldValue(QStringLiteral("_IDKCSR_"), cds::Value(Kcsr));
            rows->SetFieldValue(QStringLiteral("_IDKVR_"), cds::Value(Kvr[i % kCodes]));
            rows->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(Kosgu[i % Kosgu.size()]));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1000 + i * 0.25));
            rows->SetFieldValue(QStringLiteral("_SUMVB_"), cds::Value(double(i % 100)));
            rows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("2204")));
            rows->Post();
        }
        rows->SetControlsEnabled(true);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// The estimate is built once ahead of the loop, so only the writing is timed. Each iteration uses
// a new writer on the same document, and the file it leaves in Folder is the input of the loading
// benchmark.
void BM_WriteExchangeFile(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    Interchange::TLoadDocument owner;
    TDocument* doc = w.NewEstimate(owner);
    if (!doc) {
        state.SkipWithError("no document");
        return;
    }
    w.AddRows(doc);
    for (auto _ : state) {
        Interchange::TUpLoadDocument writer;
        writer.FFolder = w.Folder + QLatin1Char('/');
        if (!writer.Upload(doc)) {
            state.SkipWithError(writer.FErrorText.toUtf8().constData());
            return;
        }
    }
    state.counters["rows"] = WriterRows();
}

// The same lines built by a plain loop and written: header, per row seven attributes, "###", two
// indicators, "@@@", "$$$".
void BM_PlainLoopWritesTheSameLines(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    for (auto _ : state) {
        QString text = QStringLiteral("ТипФорм=Дебетон+\r\nВерсия=1\r\nВерсФорм=1.00\r\nДатаИнф=01.01.2025\r\nОтчДата=31.12.2024\r\n"
                                      "Пользователь=\r\nКодУчр=0123\r\n&&&\r\n");
        // Mirrors AddRows field by field with the codes in place of ids. Row 3 gives КОСГУ 340,
        // КВР 103, SUMVB 3.00 and СУММА 1000.75.
        for (int i = 0; i < WriterRows(); ++i) {
            text += QStringLiteral("ИДФОРМЫ=2204\r\nКОСГУ=") + w.KosguCodes[i % w.KosguCodes.size()] +
                    QStringLiteral("\r\nППП=975\r\nДОП_КОСГУ=\r\nФКР=0709\r\nКЦСР=4529901\r\nКВР=") + w.KvrCodes[i % kCodes] +
                    QStringLiteral("\r\n###\r\nSUMVB=") + QString::number(i % 100) + QStringLiteral(".00\r\nСУММА=") +
                    QString::number(1000 + i * 0.25, 'f', 2) + QStringLiteral("\r\n@@@\r\n");
        }
        text += QStringLiteral("$$$\r\n");
        QFile f(w.Folder + QStringLiteral("/plain.txt"));
        // The whole text is converted to Windows-1251 and written in one call. The file closes
        // when f goes out of scope, still within the timed loop body.
        if (!f.open(QIODevice::WriteOnly) || f.write(StrToWin1251(text)) < 0) {
            state.SkipWithError("not written");
            return;
        }
    }
}

void BM_LoadExchangeFileAndWrite(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    // The name spells the estimate's date as 241231 and the institution's code 0123. If either
    // changes in the world, this literal has to follow.
    const QString file = w.Folder + QStringLiteral("/FR241231.0123");
    if (!QFile::exists(file)) {
        state.SkipWithError("the writer's file is missing (run BM_WriteExchangeFile first)");
        return;
    }
    for (auto _ : state) {
        // Two loaders with separate roles: owner holds the new estimate, loader only reads the
        // file into it. Both are declared inside the loop, so every iteration starts from an empty
        // document.
        Interchange::TLoadDocument owner;
        TDocument* doc = w.NewEstimate(owner);
        Interchange::TLoadDocument loader;
        if (!doc || !loader.LoadFromFile(doc, file, QString()) || !doc->ApplyDocument(false)) {
            // The conditions run from left to right, so a missing document is never loaded and a
            // failed load is never written. LastError belongs to the loader alone; when it is
            // empty, the general text stands in for the other two cases.
            state.SkipWithError(loader.LastError.isEmpty() ? "not written" : loader.LastError.toUtf8().constData());
            return;
        }
        if (doc->Rows->RecordCount() != WriterRows()) {
            state.SkipWithError("rows lost");
            return;
        }
    }
}

// The script is put together before the timed runs. The row ids start at the fixed number
// 800000000, and all rows hang on that same number as their CONNECT_, so a second pass would
// insert the same ids again; the benchmark is therefore registered with a single iteration.
void BM_Isql_InsertTheSameRows(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    QString script;
    QTextStream sql(&script);
    const QString table = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА")).PhysicalTableName();
    for (int i = 0; i < WriterRows(); ++i)
        sql << "INSERT INTO " << table << " (ID_, CONNECT_, NPP_, FORMID_, IDPPP_, IDFKR_, IDKCSR_, IDKVR_, IDKOSGU_, SUM_, SUMVB_) VALUES ("
            << 800000000 + i << ", 800000000, " << i + 1 << ", '2204', " << w.Ppp << ", " << w.Fkr << ", " << w.Kcsr << ", "
            << w.Kvr[i % kCodes] << ", " << w.Kosgu[i % w.Kosgu.size()] << ", " << QString::number(1000 + i * 0.25, 'f', 2) << ", "
            << i % 100 << ");\n";
    sql << "COMMIT;\nQUIT;\n";
    sql.flush();
    RunIsqlIterations(state, *w.Host, w.Host->Config()->DBName, script);
}

// Making the new estimate is timed here together with the fill, and every iteration starts from a
// new document. The rows counter shows how far the entries were condensed.
void BM_FillEstimateFromTheBooks(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int rows = 0;
    for (auto _ : state) {
        Interchange::TLoadDocument owner;
        TDocument* doc = w.NewEstimate(owner);
        const Interchange::TEstimateFillResult r = Interchange::FillEstimateFromTotals(doc, nullptr);
        if (!r.Ok) {
            state.SkipWithError(r.Error.toUtf8().constData());
            return;
        }
        rows = doc->Rows->RecordCount();
    }
    state.counters["rows"] = rows;
    state.counters["entries"] = FillEntries();
}

// Each iteration starts a new process, so the time covers the start of hledger and its reading of
// the whole journal as well as the balance itself.
void BM_Hledger_BalanceOf40120(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    for (auto _ : state) {
        QProcess p;
        // hledger reads the journal by the locale: UTF-8 whatever the caller's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        // The pattern is anchored and its dots are escaped, so it takes 401.20.1 and 401.20.2 with
        // all their analytics. The end date of -e is exclusive, hence 1 January 2025 for the whole
        // of 2024. --flat lists full account names instead of a tree, and -N leaves out the total.
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), w.LedgerJournal, QStringLiteral("balance"), QStringLiteral("^401\\.20\\."),
                                            QStringLiteral("-e"), QStringLiteral("2025-01-01"), QStringLiteral("--flat"), QStringLiteral("-N")});
        // -1 turns off the default limit of 30 seconds, which a large journal could exceed.
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().left(300).constData());
            return;
        }
    }
}

// Benchmarks run in the order they are registered, and the loading one needs the file from the
// first, so this order has to stay. The iteration counts are fixed, which keeps the library from
// repeating the slow database runs until it finds the timing stable.
BENCHMARK(BM_WriteExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoopWritesTheSameLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadExchangeFileAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_InsertTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FillEstimateFromTheBooks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_BalanceOf40120)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bExchangeWriter

// Only the benchmarks named here are set against each other, the project's first and its yardstick
// second.
int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_WriteExchangeFile", "BM_PlainLoopWritesTheSameLines", "a plain loop writing the same lines");
        r.PrintRatio("BM_LoadExchangeFileAndWrite", "BM_Isql_InsertTheSameRows", "isql-fb inserting the same rows in one transaction");
        r.PrintRatio("BM_FillEstimateFromTheBooks", "BM_Hledger_BalanceOf40120", "hledger balance of 401.20 by the same analytics");
    });
}
