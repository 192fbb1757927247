// "Заполнить 304.04" side by side with isql-fb, in one run.
//
// A year of entries (DN_BENCH_ENTRIES, 100,000), a fifth of them on 304.04 against cash, a result
// account or other settlements, with a КБК and a КОСГУ on the 304.04 side. The fill of the expense
// part of form 125 (the entries read, accumulated by the eleven key columns and written with the
// deletion of the earlier rows in one transaction) is measured against isql-fb summing the same
// entries by the same keys in one statement.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/vno/uVNOSettlementFill.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace bVNOFill {

const char* const kOthers[] = {"201.11", "401.20", "302.11", "302.21", "304.05", "401.03"};

struct TFillBook : TBenchPostedBook
{
    bool Ok = false;
    int Rows = 0;

    bool WriteRow()
    {
        TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
        rows.AddCondition(SqlText::Nothing(), true);
        if (!rows.IsReady || !rows.Open() || !rows.Insert())
            return false;
        for (const auto& [k, v] : std::map<QString, cds::Value>{{"_ID_", 100}, {"_IDFORM_", 10}, {"_DEL_", "0"},
                                                                {"_BDATE_", QDate(2024, 1, 1)}, {"_EDATE_", QDate(2024, 12, 31)},
                                                                {"_FILENAME_", "F125_100"}})
            rows.SetFieldValue(k, v);
        return rows.Post() && rows.ApplyUpdates();
    }

    TFillBook()
    {
        const int entries = BenchCount("DN_BENCH_ENTRIES", 100000);
        const QByteArray chart = "201,Денежные средства,,1,1,0,0,0,0,0,0,0,0,\n"
                                 "201.11,Лицевые счета,201,0,1,0,0,0,0,0,0,0,0,\n"
                                 "302,Обязательства,,1,2,0,0,0,0,0,0,0,0,\n"
                                 "302.11,Заработная плата,302,0,2,0,0,0,0,0,0,0,0,\n"
                                 "302.21,Услуги связи,302,0,2,0,0,0,0,0,0,0,0,\n"
                                 "401,Финансовый результат,,1,3,0,0,0,0,0,0,0,0,\n"
                                 "401.20,Расходы,401,0,3,0,0,0,0,0,0,0,0,\n"
                                 "401.03,Прошлые периоды,401,0,3,0,0,0,0,0,0,0,0,\n"
                                 "304.04,Внутриведомственные расчеты,,0,2,0,0,0,0,0,0,0,0,\n"
                                 "304.05,Расчеты с финансовым органом,,0,2,0,0,0,0,0,0,0,0,\n";
        if (!Begin(QStringLiteral("f.fdb"),
                   {QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                    QStringLiteral("СПРАВОЧНИК.КБК")},
                   chart))
            return;
        QRandomGenerator rnd(29);
        for (int i = 0; i < entries; ++i) {
            const QDate date = QDate(2024, 1, 1).addDays(int(rnd.bounded(366)));
            const qint64 kop = 1 + rnd.bounded(1000000);
            const QString other = QString::fromLatin1(kOthers[rnd.bounded(6)]);
            if (i % 5 == 0) {
                // The 304.04 side carries a КБК (unknown to the book, so in every part) and a КОСГУ.
                const int kbk = 1 + int(rnd.bounded(40)), kosgu = 1 + int(rnd.bounded(20));
                if (rnd.bounded(2) == 0)
                    Add(date, QStringLiteral("304.04"), kbk, kosgu, other, 0, 0, kop, QStringLiteral("304.04"), other);
                else
                    Add(date, other, 0, 0, QStringLiteral("304.04"), kbk, kosgu, kop, other, QStringLiteral("304.04"));
            } else {
                const QString debit = QString::fromLatin1(kOthers[rnd.bounded(4)]);
                Add(date, debit, 0, 0, other, 0, 0, kop, debit, other);
            }
        }
        Ok = Post([this] { return WriteRow(); });
    }
};

TFillBook& Book()
{
    static TFillBook book;
    return book;
}

void BM_VNO_Fill30404(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        TVNOSettlementFill fill;
        fill.JournalRowId = 100;
        fill.PartKey = QStringLiteral("125_2");
        if (!fill.Run()) {
            state.SkipWithError(fill.Error.toUtf8().constData());
            return;
        }
        Book().Rows = int(fill.Rows.size());
    }
    state.counters["rows"] = Book().Rows;
}

void BM_Isql_SumByKeys(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    TDnDataSet probe(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    const QString table = probe.PhysicalTableName();
    TTotalsChart chart;
    chart.Load();
    const int acc = chart.IdByCode(QStringLiteral("304.04"));
    // Both sides of 304.04 by their keys (counterparty, КОСГУ, account, correspondent and its КОСГУ;
    // the КБК of these entries is unknown to the book, so its parts are empty in the fill too), the
    // way the fill accumulates them, in one statement.
    const QString side = QStringLiteral(
        "SELECT IDANL3%1 AS K, IDANL2%1 AS G, IDACC%1 AS A, IDACC%2 AS B, IDANL2%2 AS H, SUM(SUM_) AS S FROM %3 "
        "WHERE ISPOST_ = '1' AND DOCDATE_ BETWEEN '2024-01-01' AND '2024-12-31' AND IDACC%1 = %4 GROUP BY 1, 2, 3, 4, 5");
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT COUNT(*) FROM (") + side.arg("DT_", "CT_", table).arg(acc) +
                           QStringLiteral(" UNION ALL ") + side.arg("CT_", "DT_", table).arg(acc) + QStringLiteral(");\n");
    Book().Host->CloseDatabase();
    for (auto _ : state) {
        QString out;
        const QString err = RunIsql(Book().Dir.filePath(QStringLiteral("f.fdb")), script, &out);
        if (!err.isEmpty()) {
            state.SkipWithError(err.toUtf8().constData());
            break;
        }
        state.counters["groups"] = out.trimmed().toInt();
    }
    Book().Host->OpenDatabase();
}

BENCHMARK(BM_VNO_Fill30404)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_SumByKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNOFill

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VNO_Fill30404", "BM_Isql_SumByKeys", "isql-fb summing the same entries by the same keys");
    });
}
