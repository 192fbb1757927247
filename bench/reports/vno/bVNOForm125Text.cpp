// The fixed text of form 125 side by side with isql-fb, in one run.
//
// A journal row with 20,000 data rows (DN_BENCH_ROWS) of the three sections of form 125, each with
// its account, КОСГУ, КБК, correspondent account and sums. The writer's lines of the form (the rows
// read, their codes looked up and every block built) are measured against isql-fb selecting the same
// rows with the codes of their account, КОСГУ, КБК and correspondent joined, written into a file.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/vno/uVNOFixedForms.h"

#include <benchmark/benchmark.h>

#include <map>

namespace bVNOForm125 {

// WriteFormRows picks from these by a literal modulo 5, so a code added or removed here needs that
// 5 changed too. Each code must also stand in the chart text of the constructor, where its id
// comes from.
const char* const kAccounts[] = {"302.11", "302.21", "304.04", "304.05", "401.20"};
// Record ids in the two code books run from 1 to these counts, and the form rows refer to them by
// the same counts. kJournalRow ties the data rows to the journal id that both benchmarks select
// by.
constexpr int kKosgu = 20, kKbk = 40, kJournalRow = 100;

struct TForm125Book : TBenchPostedBook
{
    bool Ok = false;
    int Rows = 0;
    int Lines = 0;
    std::vector<int> Accounts;

    bool Open(TDnDataSet& set)
    {
        set.AddCondition(SqlText::Nothing(), true);
        return set.IsReady && set.Open();
    }

    // Runs inside Post and stops at the first failed insert or update, which leaves Ok false.
    bool WriteBooks()
    {
        TDnDataSet books(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")), kosgu(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ")),
            kbk(nullptr, QStringLiteral("СПРАВОЧНИК.КБК"));
        if (!Open(books) || !Open(kosgu) || !Open(kbk))
            return false;
        // The two books the codes are looked up in, known to the list of books.
        if (!Insert(books, {{"_ID_", 70}, {"_CODE_", "70"}, {"_KIND_", "СПРАВОЧНИК.КБК"}, {"_ELEMENT_", "1"}, {"_DEL_", "0"}}) ||
            !Insert(books, {{"_ID_", 71}, {"_CODE_", "71"}, {"_KIND_", "СПРАВОЧНИК.КОСГУ"}, {"_ELEMENT_", "1"}, {"_DEL_", "0"}}) ||
            !books.ApplyUpdates(false))
            return false;
        // Ids 1 to 20 get the codes 201 to 220.
        for (int i = 1; i <= kKosgu; ++i)
            if (!Insert(kosgu, {{"_ID_", i}, {"_CODE_", QString::number(200 + i)}, {"_DESCR_", QStringLiteral("Статья %1").arg(i)},
                                {"_ELEMENT_", "1"}, {"_DEL_", "0"}}))
                return false;
        // The number is padded to 16 digits after the prefix 0709, so every code has 20 digits: i
        // = 7 gives 07090000000000000007.
        for (int i = 1; i <= kKbk; ++i)
            if (!Insert(kbk, {{"_ID_", i}, {"_CODE_", QStringLiteral("0709%1").arg(i, 16, 10, QLatin1Char('0'))},
                              {"_DESCR_", QStringLiteral("КБК %1").arg(i)}, {"_VIDKLASS_", QString::number(i % 4)},
                              {"_ELEMENT_", "1"}, {"_DEL_", "0"}}))
                return false;
        return kosgu.ApplyUpdates(false) && kbk.ApplyUpdates(false);
    }

    // Needs the chart already stored, because the account ids are looked up in it. Accounts is
    // appended to and not cleared, so this is meant to run once per book.
    bool WriteFormRows(int count)
    {
        TTotalsChart chart;
        chart.Load();
        // Keeps the order of kAccounts, so an index into one fits the other.
        for (const char* code : kAccounts)
            Accounts.push_back(chart.IdByCode(QString::fromLatin1(code)));
        TDnDataSet rows(nullptr, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"));
        if (!Open(rows))
            return false;
        for (int i = 0; i < count; ++i) {
            // Rows rotate through the sections. For i = 4 the section is 2, the form id 125_2, the
            // account 401.20 (index 4) and the correspondent 302.21 (index 1). The shift by 2 out
            // of 5 means an account is never its own correspondent.
            const int section = i % 3 + 1;
            std::map<QString, cds::Value> v = {{"_ID_", i + 1}, {"_CONNECT_", kJournalRow},
                                               {"_FORMID_", QStringLiteral("125_%1").arg(section)},
                                               {"_KVNR_", QString::number(i % 3)},
                                               {"_IDACCBS_", Accounts[size_t(i % 5)]},
                                               {"_IDKOSGU_", 1 + i % kKosgu},
                                               {"_IDACCKS_", Accounts[size_t((i + 2) % 5)]},
                                               {"_IDKORKOGU_", 1 + (i + 7) % kKosgu},
                                               {"_SUMMDT_", (i % 1000) * 1.25},
                                               {"_SUMMCT_", (i % 7) * 10.5},
                                               {"_SUMNMDT_", i % 4 == 0 ? 0.0 : 3.5},
                                               {"_SUMNMCT_", (i % 11) * 0.75}};
            // A row fills just one of the two КБК columns: section 2 the sources, sections 1 and 3
            // the income. The isql query therefore joins the КБК book twice with LEFT JOIN, as an
            // inner join on both would drop every row.
            v[section == 2 ? QStringLiteral("_IDKIF_") : QStringLiteral("_IDKD_")] = 1 + i % kKbk;
            if (!Insert(rows, v))
                return false;
        }
        // Set before the rows are applied, so the count means something only when Ok is true.
        Rows = count;
        return rows.ApplyUpdates(false);
    }

    // An early return leaves Ok false, and both benchmarks test Ok before they touch the data.
    TForm125Book()
    {
        const QByteArray chart = "302,Обязательства,,1,2,0,0,0,0,0,0,0,0,\n"
                                 "302.11,Заработная плата,302,0,2,0,0,0,0,0,0,0,0,\n"
                                 "302.21,Услуги связи,302,0,2,0,0,0,0,0,0,0,0,\n"
                                 "304.04,Внутриведомственные расчеты,,0,2,0,0,0,0,0,0,0,0,\n"
                                 "304.05,Расчеты с финансовым органом,,0,2,0,0,0,0,0,0,0,0,\n"
                                 "401,Финансовый результат,,1,3,0,0,0,0,0,0,0,0,\n"
                                 "401.20,Расходы,401,0,3,0,0,0,0,0,0,0,0,\n";
        if (!Begin(QStringLiteral("f.fdb"),
                   {QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                    QStringLiteral("СПРАВОЧНИК.КБК")},
                   chart))
            return;
        Add(QDate(2024, 1, 10), QStringLiteral("401.20"), 0, 0, QStringLiteral("302.11"), 0, 0, 100, QStringLiteral("401.20"),
            QStringLiteral("302.11"));
        // The order matters and && stops at the first failure: the code books are written while
        // posting, the host is reloaded after that, and only then are the form rows written with
        // account ids read from the chart.
        Ok = Post([this] { return WriteBooks(); }) && Host->Reload() && WriteFormRows(BenchCount("DN_BENCH_ROWS", 20000));
    }
};

TForm125Book& Book()
{
    static TForm125Book book;
    return book;
}

void BM_VNO_Form125Text(benchmark::State& state)
{
    // This first call also builds the book, so its cost stays outside the timed loop.
    if (!Book().Ok) {
        state.SkipWithError("form rows not written");
        return;
    }
    // The header is the same for each pass and is filled once, outside the measurement. JournalId
    // is what leads the writer to the rows written with kJournalRow.
    TVNOFixedFormHeader header;
    header.JournalId = kJournalRow;
    header.ReportDate = QDate(2024, 12, 31);
    header.EditionDate = QDate(2024, 1, 1);
    header.Version = QStringLiteral("1.11");
    for (auto _ : state) {
        // The lines stay in memory here, while isql-fb writes its rows to a file.
        const QStringList lines = VNOFixedFormLines(QStringLiteral("125"), header);
        Book().Lines = int(lines.size());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["rows"] = Book().Rows;
    state.counters["lines"] = Book().Lines;
}

void BM_Isql_Form125Rows(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("form rows not written");
        return;
    }
    // A data set is created just to turn the logical table key into the physical name that isql-fb
    // needs.
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString out = Book().Dir.filePath(QStringLiteral("rows.txt"));
    // The rows of the journal row in the writer's order, each with the codes of its account, КОСГУ,
    // КБК (income or sources) and correspondent account, and its four sums.
    const QString script =
        QStringLiteral("SET HEADING OFF;\nOUTPUT %1;\n"
                       "SELECT R.FORMID_, R.KVNR_, A.CODE_, G.CODE_, D.CODE_, F.CODE_, K.CODE_, H.CODE_, "
                       "R.SUMMDT_, R.SUMMCT_, R.SUMNMDT_, R.SUMNMCT_ FROM %2 R "
                       "LEFT JOIN %3 A ON A.ID_ = R.IDACCBS_ LEFT JOIN %3 K ON K.ID_ = R.IDACCKS_ "
                       "LEFT JOIN %4 G ON G.ID_ = R.IDKOSGU_ LEFT JOIN %4 H ON H.ID_ = R.IDKORKOGU_ "
                       "LEFT JOIN %5 D ON D.ID_ = R.IDKD_ LEFT JOIN %5 F ON F.ID_ = R.IDKIF_ "
                       "WHERE R.CONNECT_ = %6 AND R.FORMID_ STARTING WITH '125' ORDER BY R.FORMID_, R.ID_;\n"
                       "OUTPUT;\nQUIT;\n")
            .arg(out, table("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), table("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), table("СПРАВОЧНИК.КОСГУ"),
                 table("СПРАВОЧНИК.КБК"))
            .arg(kJournalRow);
    // The script names physical tables, so it runs straight on the database file that Begin was
    // given by the same name.
    RunIsqlIterations(state, *Book().Host, Book().Dir.filePath(QStringLiteral("f.fdb")), script);
    // Read back after the iterations, so the counting is not timed. If the file can't be opened,
    // the counter shows 0.
    QFile f(out);
    // Blank lines are skipped, since isql-fb sets its output apart with them. With 20,000 rows and
    // 3 iterations the file holds 60,000 filled lines, and the division gives 20,000 again.
    int lines = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            lines += l.trimmed().isEmpty() ? 0 : 1;
    // isql-fb appends to its output file: the rows of one run.
    state.counters["rows"] = state.iterations() ? lines / int(state.iterations()) : 0;
}

// Both sides use the same fixed number of iterations, so the library does not choose one by
// itself.
BENCHMARK(BM_VNO_Form125Text)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_Form125Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNOForm125

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The measured benchmark comes first and its reference second, both by registered name.
        r.PrintRatio("BM_VNO_Form125Text", "BM_Isql_Form125Rows",
                     "isql-fb selecting the same rows with their codes into a file");
    });
}
