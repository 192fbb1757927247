// The consolidated report of subordinate units on embedded Firebird, side by side in one run:
// DN_BENCH_R9001_UNITS (200) units with three posted "ДИ_ВНО" documents each of
// DN_BENCH_R9001_ROWS (2,000) rows of a sectioned form (two of each unit on its latest date), the
// build of the workbook from the selection to its last section, against isql-fb choosing the
// latest documents of each unit and summing their rows by PARAMKEY_ in one statement.

#include "bench/uBenchReportForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/consolidated/uR9001Report.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace bR9001 {

// With 200 units of three documents and 2,000 rows each, the world holds 1,200,000 rows, of which
// the 800,000 of the latest date are summed.
int Units()
{
    return BenchSize("DN_BENCH_R9001_UNITS", 200);
}

int Rows()
{
    return BenchSize("DN_BENCH_R9001_ROWS", 2000);
}

// The SQL below is written by hand, so it needs the table's name in the database and not its
// dictionary key.
QString Table(const char* key)
{
    return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName();
}

// Built in three steps: the kind and the form, then the template workbook on disk, then the
// documents. The markers in the template and the PARAMNAME_ of the rows follow the same pattern,
// so the two have to be changed together.
struct TWorld : TBenchHostWorld
{
    int Kind = 0, Form = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("r9001.fdb")))
            return;
        Kind = Host->KindId(QStringLiteral("ДИ_ВНО"));
        // The template below is saved as B9001.vts, the part of this CODE_ after the underscore.
        Form = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                            {{QStringLiteral("CODE_"), QStringLiteral("0503999_B9001")}, {QStringLiteral("DESCR_"), QStringLiteral("Форма")},
                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
        if (!Kind || !Form) {
            Error = QStringLiteral("the kind or the form is not there");
            return;
        }
        // Four sections of ten values each, in a forms folder of the world's own.
        if (Host->Config()->FormsDir.isEmpty()) {
            // A folder already configured is kept. Otherwise one is made under the world's own
            // directory, with a slash at its end, before the book is written to the forms folder.
            QDir(Dir.path()).mkpath(QStringLiteral("forms"));
            Host->Config()->FormsDir = Dir.filePath(QStringLiteral("forms")) + QLatin1Char('/');
        }
        TF1Book61 book;
        book.SetSheetName(1, QStringLiteral("Лист1"));
        // Section s is row s of the sheet: the unit marker in column 1 and ten value markers in
        // columns 2 to 11. For s = 2 and v = 3 the cell in row 2, column 5 holds &П23&.
        for (int s = 1; s <= 4; ++s) {
            book.SetTextRC(s, 1, QStringLiteral("&ПодвУч&"));
            for (int v = 0; v < 10; ++v)
                book.SetTextRC(s, 2 + v, QStringLiteral("&П%1%2&").arg(s).arg(v));
            // The name covers the whole row, for example Лист1!$2:$2 for the second section. It
            // refers to the sheet by the title set above, so both must agree.
            book.SetDefinedName(QStringLiteral("Секция_%1").arg(s), QStringLiteral("Лист1!$%1:$%1").arg(s));
        }
        book.WriteEx(QDir(TDnF1BookEnvironment::Current().FormsDir()).filePath(QStringLiteral("B9001.vts")), F1::FileVTS);
        TDnStorage* storage = DnDataContext()->Storage();
        const QString journal = QStringLiteral("INSERT INTO %1 (ID_, IDCODE_, ISPOST_, IDKAG_, DOCDATE_, DOCNUM_, IDDOCOSN_) VALUES (?, ?, '1', ?, ?, ?, 0)")
                                    .arg(Table("ЖУРНАЛ.ДОКУМЕНТЫ"));
        const QString rows = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, IDFORM_, NUMSECT_, PARAMKEY_, PARAMNAME_, SUM_) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                 .arg(Table("ДОК.ТАБЛИЦА.ДИ_ВНО"));
        // Both counters are raised before use, and doc still holds the current document's id when
        // its rows are written to CONNECT_.
        int doc = 1000000, row = 1000000;
        const int n = Units(), count = Rows();
        for (int u = 0; u < n; ++u) {
            const int unit = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                          {{QStringLiteral("CODE_"), QStringLiteral("U%1").arg(u)}, {QStringLiteral("DESCR_"), QStringLiteral("Учреждение %1").arg(u)},
                                           {QStringLiteral("DESCRPRNT_"), QStringLiteral("Учреждение %1").arg(u)},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
            // The first document is dated 1 March, the other two 31 March. The two share the
            // latest date, so both must be taken and only the first is left out.
            for (int d = 0; d < 3; ++d) {
                storage->ExecSQLParams(journal, {QVariant(++doc), QVariant(Kind), QVariant(unit), QVariant(QDate(2026, 3, d == 0 ? 1 : 31)),
                                                 QVariant(QString::number(d + 1))});
                for (int r = 0; r < count; ++r) {
                    // The row number gives the section, the key and the name: row 13 is in section
                    // 2 with K13 and П23, row 63 in section 4 with K13 and П43. A key therefore
                    // occurs under two names, and 2,000 rows fall into 100 pairs of key and name.
                    const int section = 1 + r % 4;
                    storage->ExecSQLParams(rows, {QVariant(++row), QVariant(doc), QVariant(r + 1), QVariant(Form), QVariant(QString::number(section)),
                                                  QVariant(QStringLiteral("K%1").arg(r % 50)),
                                                  QVariant(QStringLiteral("П%1%2").arg(section).arg(r % 10)),
                                                  QVariant(double(1 + (r + u + d) % 97))});
                }
                // Ends the open transaction after each document, so none spans the whole fill.
                if (storage->InTransaction())
                    storage->Commit();
            }
        }
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_Report9001(benchmark::State& state)
{
    TWorld& w = World();
    // Form and Kind are zero when the world was not built, so the run ends here before they are
    // used as parameters.
    if (BenchWorldFailed(state, w.Error))
        return;
    Consolidated::TReport9001Params p;
    p.Form = w.Form;
    // The period takes in both document dates and equals the one written into the isql query.
    p.From = QDate(2026, 3, 1);
    p.To = QDate(2026, 3, 31);
    for (auto _ : state) {
        // A new builder is made in each iteration, inside the timed part, so no rows are carried
        // over from an earlier run.
        Consolidated::TReport9001 build(p);
        QElapsedTimer clock;
        clock.start();
        // Setting the variable to any value, even an empty one, prints each status with the
        // milliseconds since the start of this iteration. The callback holds the clock by
        // reference, which works because the clock lives until after Run returns.
        if (qEnvironmentVariableIsSet("DN_BENCH_R9001_STEPS"))
            build.OnStatus = [&clock](const QString& text) { fprintf(stderr, "%lld ms %s\n", clock.elapsed(), text.toUtf8().constData()); };
        // After SkipWithError the loop has to be left at once, hence the break; the counter is
        // then not set.
        if (!build.Run()) {
            state.SkipWithError(build.Error.toUtf8().constData());
            break;
        }
        state.counters["rows"] = build.Rows.Count();
    }
}

void BM_Isql_Report9001(benchmark::State& state)
{
    TWorld& w = World();
    const QString j = Table("ЖУРНАЛ.ДОКУМЕНТЫ");
    // Only dates are compared in NOT EXISTS, with no number or id to break a tie. Both documents
    // of 31 March therefore stay in the sum, as the report takes every document of a unit's latest
    // date. Adding a tie-break here would halve the rows summed.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT r.PARAMKEY_, r.PARAMNAME_, SUM(r.SUM_) FROM %1 r JOIN %2 j ON j.ID_ = r.CONNECT_ "
                               "WHERE j.IDCODE_ = %3 AND j.ISPOST_ = '1' AND j.DOCDATE_ BETWEEN '2026-03-01' AND '2026-03-31' AND r.IDFORM_ = %4 "
                               "AND NOT EXISTS (SELECT 1 FROM %2 k WHERE k.IDCODE_ = j.IDCODE_ AND k.ISPOST_ = '1' AND k.IDKAG_ = j.IDKAG_ "
                               "AND k.DOCDATE_ BETWEEN '2026-03-01' AND '2026-03-31' AND k.DOCDATE_ > j.DOCDATE_) "
                               "GROUP BY r.PARAMKEY_, r.PARAMNAME_;")
                    .arg(Table("ДОК.ТАБЛИЦА.ДИ_ВНО"), j)
                    .arg(w.Kind)
                    .arg(w.Form));
}

BENCHMARK(BM_Report9001)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_Report9001)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bR9001

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The two names must equal those of the functions registered above.
        r.PrintRatio("BM_Report9001", "BM_Isql_Report9001", "isql-fb choosing the latest documents and summing by row key");
    });
}
