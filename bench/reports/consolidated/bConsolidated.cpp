// The consolidated reports on embedded Firebird over DN_BENCH_INSTITUTIONS (500) institutions in ten
// groups, side by side in one run:
// - "Свод" of the consolidated estimate: two estimates per institution of DN_BENCH_ESTIMATE_ROWS
//   (1,000) rows each, the form's whole run up to its built sheet, against isql-fb computing the
//   same sums of the latest estimate of each institution grouped by КОСГУ and classification;
// - "Свод 2" of the utility limits: a consumption document per institution and month of the year
//   (five limit kinds each) and a limit proposal per institution, the form's whole run, against
//   isql-fb computing the consumption of the period by target code, institution, kind and month.

#include "bench/uBenchReportForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "reports/consolidated/uConsolidatedReportsRegistration.h"
#include "reports/consolidated/uImportedReportForm.h"
#include "reports/consolidated/uR9004RepForm.h"
#include "reports/consolidated/uR9007RepForm.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bConsolidated {

// The volume scales with this count: at 500 institutions of 1,000 estimate rows the world holds
// 1,000,000 estimate rows (two documents each), 30,000 consumption rows (12 months by 5 kinds) and
// 2,500 limit rows.
int Institutions()
{
    return BenchSize("DN_BENCH_INSTITUTIONS", 500);
}

int EstimateRows()
{
    return BenchSize("DN_BENCH_ESTIMATE_ROWS", 1000);
}

// Turns a dictionary key into the name of the table in the database, which the raw INSERT and
// SELECT texts below need. The data set is a temporary made only to resolve the name. Keys are
// Cyrillic, so they are read as UTF-8.
QString Table(const char* key)
{
    return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName();
}

// The constructor first adds the dictionary rows, then the documents that refer to them by id.
// When it stops early it leaves the later members unfilled, so a benchmark has to hand Error to
// its runner along with the world.
struct TWorld : TBenchHostWorld
{
    int Estimate = 0, Debts = 0, Limits = 0;
    QList<int> Kinds;

    TWorld()
    {
        // Everything below goes through Host, so nothing more is tried when the database does not
        // open.
        if (!OpenHost(QStringLiteral("consolidated.fdb")))
            return;
        Estimate = Host->KindId(QStringLiteral("ДИ_ФР_СМЕТА"));
        Debts = Host->KindId(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"));
        Limits = Host->KindId(QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"));
        // Adds a dictionary row and returns its id for the rows that refer to it. The map is taken
        // by value, so the common fields go into a copy: DEL_ is set to "0" in every row, while
        // ELEMENT_ becomes "1" only where the caller gave none, which lets the groups below pass
        // "0".
        const auto add = [this](const char* table, QVariantMap values) {
            values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
            if (!values.contains(QStringLiteral("ELEMENT_")))
                values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
            return Host->AddRow(QString::fromUtf8(table), values);
        };
        // The codes are built from the loop index: kosgu runs from 210 to 229, sections from 0701
        // to 0705, targets from 4219900 to 4219904. The estimate rows cycle through these lists by
        // position.
        QList<int> kosgu, sections, targets;
        for (int i = 0; i < 20; ++i)
            kosgu << add("СПРАВОЧНИК.КОСГУ", {{QStringLiteral("CODE_"), QString::number(210 + i)}, {QStringLiteral("DESCR_"), QStringLiteral("КОСГУ")}});
        for (int i = 0; i < 5; ++i) {
            sections << add("СПРАВОЧНИК.ПОДРАЗДЕЛЫ", {{QStringLiteral("CODE_"), QStringLiteral("07%1").arg(i + 1, 2, 10, QLatin1Char('0'))}});
            targets << add("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", {{QStringLiteral("CODE_"), QStringLiteral("42199%1").arg(i, 2, 10, QLatin1Char('0'))}});
        }
        const int kvr = add("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", {{QStringLiteral("CODE_"), QStringLiteral("001")}});
        const int supplier = add("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{QStringLiteral("CODE_"), QStringLiteral("S1")}, {QStringLiteral("DESCR_"), QStringLiteral("Поставщик")}});
        // Kinds keeps the ids in this order, and a document's row k + 1 takes Kinds[k]. All kinds
        // share the one supplier.
        for (const char* code : {"ТЕПЛОЭНЕРГИЯ", "ТРАСПОРТИРОВКАТЭ", "ВОДА", "СТОКИ", "ЭЛЕКТРОЭНЕРГИЯ"})
            Kinds << add("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ", {{QStringLiteral("KIND_"), QString::fromUtf8(code)}, {QStringLiteral("IDKAG_"), supplier}});
        // The groups live in the same table as the institutions and differ by ELEMENT_ "0". The
        // institutions point to them with PARENT_, and the isql side of the second view reads its
        // leading code, 0702000 to 0702009, through that link.
        QList<int> groups;
        for (int g = 0; g < 10; ++g)
            groups << add("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{QStringLiteral("CODE_"), QStringLiteral("07020%1").arg(g, 2, 10, QLatin1Char('0'))},
                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("0")}});
        // A zero id counts as a row or kind that is not there. Going on would tie documents to id
        // 0, so the message is set and no document is written.
        if (!Estimate || !Debts || !Limits || kosgu.contains(0) || groups.contains(0) || !supplier || !kvr) {
            Error = QStringLiteral("the kinds or the books are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        // ISPOST_ is fixed at '1' because the isql queries of this program take posted documents
        // only; a row without it would drop out of their sums.
        const QString journal = QStringLiteral("INSERT INTO %1 (ID_, IDCODE_, ISPOST_, IDKAG_, DOCDATE_, DOCNUM_, IDDOCOSN_) VALUES (?, ?, '1', ?, ?, ?, 0)")
                                    .arg(Table("ЖУРНАЛ.ДОКУМЕНТЫ"));
        const QString estimate = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, IDKOSGU_, IDFKR_, IDKCSR_, IDKVR_, SUM_, SUMVB_) "
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                     .arg(Table("ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА"));
        // SUMTAX_ is a constant 10 for each row. The isql query uses it only where SUMFRUB_ is
        // zero, which the values below do not produce.
        const QString use = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, IDLIMKIND_, IDKAG_, IFIN_, SUMFNAT_, SUMFRUB_, SUMTAX_, SUMJAN_) "
                                           "VALUES (?, ?, ?, ?, ?, 'БТ', ?, ?, 10, ?)")
                                .arg(Table("ДОК.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"));
        const QString limit = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, IDLIMKIND_, IDKAG_, IFIN_, SUMJAN_, SUMFEB_, SUMNJAN_) "
                                             "VALUES (?, ?, ?, ?, ?, 'БТ', ?, ?, ?)")
                                  .arg(Table("ДОК.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"));
        // Ids are counted here and raised before use, so the first document and the first row are
        // both 1000001. One document counter serves all three kinds because they share the journal
        // table; the row counter likewise runs on through the three row tables. A row's CONNECT_
        // is the current value of doc, so a document's rows must be written before the next
        // journal row.
        int doc = 1000000, row = 1000000;
        const int n = Institutions(), rows = EstimateRows();
        for (int i = 0; i < n; ++i) {
            // Institutions are dealt to the groups in turn: number 23 goes to group 3, code
            // 0702003. With 500 institutions each group gets 50.
            const int institution = add("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{QStringLiteral("CODE_"), QStringLiteral("U%1").arg(i)},
                                                                   {QStringLiteral("DESCR_"), QStringLiteral("Учреждение %1").arg(i)},
                                                                   {QStringLiteral("PARENT_"), groups[i % groups.size()]}});
            // The two estimates are dated 10 January and 10 February and numbered 1 and 2. Both
            // fall in the year of the report, so choosing the latest has to drop the January one,
            // that is half of the estimate rows.
            for (int d = 0; d < 2; ++d) {
                storage->ExecSQLParams(journal, {QVariant(++doc), QVariant(Estimate), QVariant(institution), QVariant(QDate(2025, 1 + d, 10)),
                                                 QVariant(QString::number(d + 1))});
                // The row number picks the codes: row 7 takes kosgu 217, section 0703 and target
                // 4219901, while row 27 has the same kosgu and section but target 4219900. The
                // combination repeats every 100 rows, so 1,000 rows give 100 different keys with
                // ten rows each per document. SUM_ stays within 1 to 97 and SUMVB_ within 0 to 12.
                for (int r = 0; r < rows; ++r)
                    storage->ExecSQLParams(estimate, {QVariant(++row), QVariant(doc), QVariant(r + 1), QVariant(kosgu[r % kosgu.size()]),
                                                      QVariant(sections[r % sections.size()]), QVariant(targets[(r / 5) % targets.size()]),
                                                      QVariant(kvr), QVariant(double(1 + (r + i + d) % 97)), QVariant(double((r + i) % 13))});
                // Commits after each estimate, if a transaction is open, so that one transaction
                // does not grow over all the institutions.
                if (storage->InTransaction())
                    storage->Commit();
            }
            // The 28th exists in every month, February included, so all twelve dates are valid and
            // each document lies in its own month for the grouping by month.
            for (int m = 1; m <= 12; ++m) {
                storage->ExecSQLParams(journal, {QVariant(++doc), QVariant(Debts), QVariant(institution), QVariant(QDate(2025, m, 28)),
                                                 QVariant(QString::number(m))});
                // Quantities run from 1 to 7 and sums from 10 to 50 in steps of ten. Institution 0
                // in month 1 gets quantity 2 and sum 20 for its first kind. As SUMFRUB_ is never
                // zero, the CASE of the isql query takes it as it stands.
                for (int k = 0; k < Kinds.size(); ++k)
                    storage->ExecSQLParams(use, {QVariant(++row), QVariant(doc), QVariant(k + 1), QVariant(Kinds[k]), QVariant(supplier),
                                                 QVariant(double(1 + (i + m + k) % 7)), QVariant(double(10 * (1 + (i + m) % 5))),
                                                 QVariant(double(m))});
            }
            // One proposal per institution with one row per kind, so each key of the limit query
            // has a single row: 100 + 90 gives 190 for the two months, and 5 for SUMNJAN_.
            storage->ExecSQLParams(journal, {QVariant(++doc), QVariant(Limits), QVariant(institution), QVariant(QDate(2025, 1, 15)), QVariant(QStringLiteral("1"))});
            for (int k = 0; k < Kinds.size(); ++k)
                storage->ExecSQLParams(limit, {QVariant(++row), QVariant(doc), QVariant(k + 1), QVariant(Kinds[k]), QVariant(supplier),
                                               QVariant(100.0), QVariant(90.0), QVariant(5.0)});
            if (storage->InTransaction())
                storage->Commit();
        }
        // The reports are registered before a benchmark creates one by its key. A new report
        // benchmarked here needs its registration in this place too.
        RegisterReports();
        RegisterConsolidatedReports();
        // The hook is static and holds for the whole process. It answers the choice of a template
        // in code by clearing it, with no question to a user.
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code.clear(); };
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// Times "Отчет" of a consolidated form over the year in the view; the rows of its table as the counter.
template <typename TForm>
void RunConsolidated(benchmark::State& state, const char* key, const char* groupName, const char* view)
{
    TWorld& w = World();
    // The runner gets the world's error, a function that opens the form, the name of the counter,
    // a function that fills in the opened form, and the function that counts the rows.
    RunOpenedBenchForm<TForm>(
        state, w.Error,
        [key] {
            // The report is deleted here only when Execute returns false. After a success this
            // function leaves it alone, since the form it opened is still to be filled in and run.
            auto* report = new TDNReport(nullptr, QString::fromUtf8(key), QString::fromUtf8(key), 0, false);
            if (!report->Execute(QStringLiteral("REPORT_") + QString::fromUtf8(key), false))
                delete report;
        },
        "rows",
        [groupName, view](TForm& form) {
            // The period is typed in as a user would do it. It spans the whole of 2025, which
            // takes in both estimates, the twelve monthly documents and the limit proposal, and
            // matches the dates written into the isql queries; change them together.
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            // The group box is looked up by its object name, so the name passed in must be the one
            // in the form. The word "template" is needed because the type of the form depends on a
            // template parameter.
            TImportedReportForm::SetGroupValue(form.template findChild<QGroupBox*>(QString::fromLatin1(groupName)), QString::fromLatin1(view));
        },
        BenchReportRows<TForm>);
}

void BM_EstimateConsolidation(benchmark::State& state)
{
    // The form type must be the one that the report key opens. The group box is named differently
    // here than in the utility form below, ctDBRadioGroupRepKind against ctDBRadioGroupRepType.
    RunConsolidated<TR9004RepForm>(state, "ОТЧЕТ.ДИ_ФР_СМЕТА", "ctDBRadioGroupRepKind", "1");
}

void BM_Isql_EstimateLatestSums(benchmark::State& state)
{
    TWorld& w = World();
    const QString j = Table("ЖУРНАЛ.ДОКУМЕНТЫ");
    // A document counts as the latest when no other posted one of the same kind and institution in
    // the period is later by date, then by number, then by id. The February estimate thus removes
    // the January one. Without the comparison of ids, two documents equal in date and number would
    // both be summed. The first arg call fills %1 and %2 together, the second fills %3.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT r.IDKOSGU_, r.IDFKR_, r.IDKCSR_, r.IDKVR_, SUM(r.SUM_), SUM(r.SUMVB_) FROM %1 r JOIN %2 j ON j.ID_ = r.CONNECT_ "
                               "WHERE j.IDCODE_ = %3 AND j.ISPOST_ = '1' AND j.DOCDATE_ BETWEEN '2025-01-01' AND '2025-12-31' "
                               "AND NOT EXISTS (SELECT 1 FROM %2 k WHERE k.IDCODE_ = j.IDCODE_ AND k.ISPOST_ = '1' AND k.IDKAG_ = j.IDKAG_ "
                               "AND k.DOCDATE_ BETWEEN '2025-01-01' AND '2025-12-31' AND (k.DOCDATE_ > j.DOCDATE_ OR (k.DOCDATE_ = j.DOCDATE_ "
                               "AND (k.DOCNUM_ > j.DOCNUM_ OR (k.DOCNUM_ = j.DOCNUM_ AND k.ID_ > j.ID_))))) "
                               "GROUP BY r.IDKOSGU_, r.IDFKR_, r.IDKCSR_, r.IDKVR_;")
                    .arg(Table("ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА"), j)
                    .arg(w.Estimate));
}

void BM_UtilitySecondView(benchmark::State& state)
{
    RunConsolidated<TR9007RepForm>(state, "ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "ctDBRadioGroupRepType", "2");
}

void BM_Isql_UtilityByMonth(benchmark::State& state)
{
    // Runs two statements in one script. The consumption query sums every posted document of the
    // year, as each month adds to the total. The limit query keeps only the latest proposal of an
    // institution, by date and then by id, because a newer one replaces the older.
    TWorld& w = World();
    // The parties table is joined twice, as p for the institution and as g for its group, so an
    // institution without a parent would drop out of the result. In the query, GROUP BY goes by
    // column position, and each arg call fills the lowest numbers left: %1 to %3, then %4, %5 and
    // %6. Reordering columns or calls changes the meaning.
    const QString j = Table("ЖУРНАЛ.ДОКУМЕНТЫ"), parties = Table("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // the consumption of the period by target code (the institution's group), institution, kind and
    // month, and the limits of the latest proposal of each institution by the same keys
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT g.CODE_, j.IDKAG_, r.IDLIMKIND_, r.IFIN_, EXTRACT(MONTH FROM j.DOCDATE_), SUM(r.SUMFNAT_), "
                               "SUM(CASE WHEN r.SUMFRUB_ <> 0 THEN r.SUMFRUB_ ELSE r.SUMFNAT_ * r.SUMTAX_ END) "
                               "FROM %1 r JOIN %2 j ON j.ID_ = r.CONNECT_ JOIN %3 p ON p.ID_ = j.IDKAG_ JOIN %3 g ON g.ID_ = p.PARENT_ "
                               "WHERE j.IDCODE_ = %4 AND j.ISPOST_ = '1' AND j.DOCDATE_ BETWEEN '2025-01-01' AND '2025-12-31' "
                               "GROUP BY 1, 2, 3, 4, 5;\n"
                               "SELECT g.CODE_, j.IDKAG_, r.IDLIMKIND_, r.IFIN_, SUM(r.SUMJAN_ + r.SUMFEB_), SUM(r.SUMNJAN_) "
                               "FROM %5 r JOIN %2 j ON j.ID_ = r.CONNECT_ JOIN %3 p ON p.ID_ = j.IDKAG_ JOIN %3 g ON g.ID_ = p.PARENT_ "
                               "WHERE j.IDCODE_ = %6 AND j.ISPOST_ = '1' AND j.DOCDATE_ BETWEEN '2025-01-01' AND '2025-12-31' "
                               "AND NOT EXISTS (SELECT 1 FROM %2 k WHERE k.IDCODE_ = j.IDCODE_ AND k.ISPOST_ = '1' AND k.IDKAG_ = j.IDKAG_ "
                               "AND k.DOCDATE_ BETWEEN '2025-01-01' AND '2025-12-31' AND (k.DOCDATE_ > j.DOCDATE_ OR (k.DOCDATE_ = j.DOCDATE_ AND k.ID_ > j.ID_))) "
                               "GROUP BY 1, 2, 3, 4;")
                    .arg(Table("ДОК.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), j, parties)
                    .arg(w.Debts)
                    .arg(Table("ДОК.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"))
                    .arg(w.Limits));
}

// One fixed iteration keeps the library from repeating a run of this size to settle its timing.
BENCHMARK(BM_EstimateConsolidation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_EstimateLatestSums)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UtilitySecondView)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_UtilityByMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bConsolidated

int main(int argc, char** argv)
{
    // The pairs are found by name, and these strings repeat the names of the functions registered
    // above. Renaming a benchmark means changing it here as well.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_EstimateConsolidation", "BM_Isql_EstimateLatestSums", "isql-fb summing the latest estimates by code");
        r.PrintRatio("BM_UtilitySecondView", "BM_Isql_UtilityByMonth", "isql-fb summing consumption by code, institution, kind and month");
    });
}
