// The migration from the older file-based program, side by side with its references in one run:
// reading a 200,000-row old account file whole (every field of every row decoded) against the minimal C decoder of the same file;
// loading a 10,000-account DOS chart into the chart mapping table against isql-fb inserting the
// same rows in one transaction; copying 50,000 old rows into a reference book by a rule against
// isql-fb inserting them in one transaction. The old files are written by our dBASE layer.

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfTable.h"
#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uUpgrade.h"

#include "../../platform/dbase/uBenchCDecoder.h"
#include "../processing/uBenchProcessingHost.h"
#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bMigration {

constexpr int kAccountRows = 200000;
constexpr int kChartRows = 10000;
constexpr int kCopyRows = 50000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString OldFile(const QString& name)
{
    return Folder().path() + QLatin1Char('/') + name;
}

void WriteOld(const QString& name, const std::vector<dbase::TDbfFieldDef>& fields, int rows,
              const std::function<std::vector<std::pair<int, QVariant>>(int)>& row)
{
    if (QFile::exists(OldFile(name)))
        return;
    dbase::TDbfTable::Create(OldFile(name), fields, dbase::TDbfLevel::dBase4);
    dbase::TDbfTable table(OldFile(name));
    dbase::TDbfOpenOptions options;
    options.ReadWrite = true;
    table.Open(options);
    dbase::TDbfTransaction tr(table);
    for (int i = 0; i < rows; ++i)
        tr.Append(row(i));
    tr.Commit();
}

// An account file: date, sum, three analytics codes, a comment.
void EnsureAccountFile()
{
    using F = dbase::TDbfFieldDef;
    WriteOld(QStringLiteral("BS#60##1.DBF"),
             {F::Date(QStringLiteral("DATE")), F::Numeric(QStringLiteral("SUMMA"), 15, 2), F::Char(QStringLiteral("CODE1"), 7),
              F::Char(QStringLiteral("CODE2"), 7), F::Char(QStringLiteral("CODE3"), 7), F::Char(QStringLiteral("NOTE"), 40)},
             kAccountRows, [](int i) {
                 return std::vector<std::pair<int, QVariant>>{{0, QDate(2006, 1, 1).addDays(i % 365)},
                                                              {1, (i % 10007) * 1.25},
                                                              {2, QString::number(i % 500).rightJustified(7)},
                                                              {3, QString::number(i % 70).rightJustified(7)},
                                                              {4, QString()},
                                                              {5, QStringLiteral("Проводка номер %1").arg(i)}};
             });
}

void BM_ReadOldAccountFile(benchmark::State& state)
{
    EnsureAccountFile();
    for (auto _ : state) {
        QString error;
        auto table = TOldTable::Read(OldFile(QStringLiteral("BS#60##1.DBF")), &error);
        if (!table || table->RecordCount() != kAccountRows) {
            state.SkipWithError("not read");
            return;
        }
        // Every field of every row decoded, as the reference does.
        qint64 values = 0;
        const int fields = int(table->FieldNames().size());
        for (bool more = table->First(); more; more = table->Next())
            for (int f = 0; f < fields; ++f) {
                const QVariant v = table->Raw(f);
                values += v.isValid();
                benchmark::DoNotOptimize(v);
            }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAccountRows);
}

void BM_CDecoderAccountFile(benchmark::State& state)
{
    EnsureAccountFile();
    const QByteArray path = QFile::encodeName(OldFile(QStringLiteral("BS#60##1.DBF")));
    for (auto _ : state)
        if (CDecodeTable(path) != kAccountRows) {
            state.SkipWithError("not read");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAccountRows);
}

// The documents configuration on Firebird, made once.
struct THost
{
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
};

THost& Host()
{
    static THost* host = [] {
        auto* h = new THost;
        h->File = BenchLocation(h->Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("m.gdb"));
        TScriptedMessageBoxes boxes;
        h->Host = OpenBenchHost(QStringLiteral("INTERBASE"), h->File);
        boxes.DiscardPending();
        return h;
    }();
    return *host;
}

void EnsureChart()
{
    using F = dbase::TDbfFieldDef;
    WriteOld(QStringLiteral("CHART.DBF"),
             {F::Char(QStringLiteral("BAL_SH"), 3), F::Char(QStringLiteral("SUB_SH"), 3), F::Char(QStringLiteral("NAME"), 40),
              F::Char(QStringLiteral("CONNECT"), 6), F::Char(QStringLiteral("CONNECT2"), 6), F::Char(QStringLiteral("CONNECT3"), 6),
              F::Logical(QStringLiteral("FLAG"))},
             kChartRows, [](int i) {
                 return std::vector<std::pair<int, QVariant>>{{0, QString::number(100 + i / 100)},
                                                              {1, QString::number(i % 100)},
                                                              {2, QStringLiteral("Счет %1").arg(i)},
                                                              {3, QStringLiteral("%1").arg(i % 40, 4, 10, QLatin1Char('0'))},
                                                              {4, QString()},
                                                              {5, QString()},
                                                              {6, i % 3 != 0}};
             });
}

void BM_LoadDosChart_Firebird(benchmark::State& state)
{
    EnsureChart();
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TUpgrade up;
        up.OnStatus = [](const QString&) {};
        ChartMapping::Clear(up.ChartMap);
        state.ResumeTiming();
        QString error;
        if (ChartMapping::LoadChart(up, OldFile(QStringLiteral("CHART.DBF")), error) != kChartRows) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChartRows);
}

// Rows inserted by isql-fb in one transaction (the rows of an earlier run deleted first), timed.
void IsqlInserts(benchmark::State& state, const QString& table, int rows, const std::function<QString(int)>& values)
{
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QString script = QStringLiteral("SET AUTODDL OFF;\nDELETE FROM %1 WHERE ID_ >= 90000000;\n").arg(table);
        for (int i = 0; i < rows; ++i)
            script += QStringLiteral("INSERT INTO ") + table + values(i) + QStringLiteral(";\n");
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        const QString error = RunIsqlTimed(state, *Host().Host, Host().File, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}

void BM_IsqlInsertChart_Firebird(benchmark::State& state)
{
    IsqlInserts(state, QStringLiteral("WORK0008"), kChartRows, [](int i) {
        return QStringLiteral(" (ID_, OLDACC_, OLDACCSS_, OLDDESCR_, OLDSC1_, ISENTRIES_, ISTRANSL_) "
                              "VALUES (%1, '%2', '%3', 'Счет %4', '%5', '%6', '0')")
            .arg(90000000 + i)
            .arg(100 + i / 100)
            .arg(i % 100)
            .arg(i)
            .arg(i % 40, 4, 10, QLatin1Char('0'))
            .arg(i % 3 != 0 ? 1 : 0);
    });
}

void EnsureCopyTable()
{
    using F = dbase::TDbfFieldDef;
    WriteOld(QStringLiteral("DBBS0020.DBF"),
             {F::Char(QStringLiteral("CONNECT"), 6), F::Char(QStringLiteral("CODE"), 7), F::Char(QStringLiteral("NAME"), 40)},
             kCopyRows, [](int i) {
                 return std::vector<std::pair<int, QVariant>>{{0, QStringLiteral("0001")},
                                                              {1, QString::number(i + 1).rightJustified(7)},
                                                              {2, QStringLiteral("Контрагент %1").arg(i + 1)}};
             });
}

void BM_CopyByRule_Firebird(benchmark::State& state)
{
    EnsureCopyTable();
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    const QString book = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    for (auto _ : state) {
        state.PauseTiming();
        TUpgrade up;
        up.IsDos = true;
        up.OldFolder = Folder().path() + QLatin1Char('/');
        up.OnStatus = [](const QString&) {};
        up.OnMessage = [](const QString&) {};
        CopyRules::SaveRule(up, CopyRules::RuleKey(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0001"), true),
                            TUpgrade::DictionaryTableId(book), {QStringLiteral("CODE"), QStringLiteral("NAME")},
                            {QStringLiteral("CODE_"), QStringLiteral("DESCR_")});
        up.ForgetIdsOfBook(book);
        Host().Host->Exec(QStringLiteral("DELETE FROM SET0066"));
        state.ResumeTiming();
        const auto result = CopyRules::CopyReferenceBook(up, QStringLiteral("DBBS0020.DBF"), QStringLiteral("0001"), false, false, 7);
        if (result.Copied != kCopyRows) {
            state.SkipWithError(result.Error.isEmpty() ? "not copied" : result.Error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCopyRows);
}

void BM_IsqlInsertBook_Firebird(benchmark::State& state)
{
    IsqlInserts(state, QStringLiteral("SET0066"), kCopyRows, [](int i) {
        return QStringLiteral(" (ID_, CODE_, DESCR_, PARENT_, ELEMENT_, DEL_) VALUES (%1, '%2', 'Контрагент %3', 0, '1', '0')")
            .arg(90000000 + i)
            .arg(i + 1, 7, 10, QLatin1Char('0'))
            .arg(i + 1);
    });
}

BENCHMARK(BM_ReadOldAccountFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CDecoderAccountFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadDosChart_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertChart_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyByRule_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertBook_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bMigration

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ReadOldAccountFile", "BM_CDecoderAccountFile", "the minimal C decoder of the same file");
    reporter.PrintRatio("BM_LoadDosChart_Firebird", "BM_IsqlInsertChart_Firebird", "isql-fb inserting the same rows");
    reporter.PrintRatio("BM_CopyByRule_Firebird", "BM_IsqlInsertBook_Firebird", "isql-fb inserting the same rows");
    benchmark::Shutdown();
    return 0;
}
