// The data window of a reporting form side by side with isql-fb, in one run.
//
// A journal row of form 125 with 10,000 data rows of its expense part (DN_BENCH_ROWS). The window
// is opened on them, 1,000 rows get a new amount and are written; isql-fb updates the same rows in
// one transaction.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/extreports/uVNODataForm.h"
#include "windows/journals/uInterchange.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace bVNOData {

// Bounds both the window's edit loop and the id range of the SQL update, which keeps the two
// workloads equal.
constexpr int kChanged = 1000;

struct TDataBook : TBenchPostedBook
{
    bool Ok = false;
    int Count = 0;

    // Writes one journal row with id 100 and Count data rows tied to it through _CONNECT_. Both
    // datasets must open before anything is inserted.
    bool WriteRows()
    {
        TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")), data(nullptr, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"));
        for (TDnDataSet* s : {&rows, &data}) {
            s->AddCondition(SqlText::Nothing(), true);
            if (!s->IsReady || !s->Open())
                return false;
        }
        rows.Insert();
        // BM_VNO_DataWindowWrite opens its report with this id and with form 10 from the next
        // line.
        rows.SetFieldValue(QStringLiteral("_ID_"), cds::Value(100));
        rows.SetFieldValue(QStringLiteral("_IDFORM_"), cds::Value(10));
        rows.SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(QStringLiteral("F125_100")));
        rows.Post();
        for (int i = 0; i < Count; ++i) {
            data.Insert();
            data.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(100));
            // The part's key appears in three places that must agree: here, in the FormKind
            // property of the report, and in the WHERE clause of the isql-fb update.
            data.SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("125_2")));
            data.SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(1 + i % 3));
            // Row 1234 gets 234.25. A quarter is exact in binary, so adding 1 again and again
            // brings in no rounding.
            data.SetFieldValue(QStringLiteral("_SUMMDT_"), cds::Value(double(i % 1000) + 0.25));
            data.Post();
        }
        // The journal row is written first; if that fails, its data rows are not sent.
        return rows.ApplyUpdates() && data.ApplyUpdates();
    }

    TDataBook()
    {
        Count = BenchCount("DN_BENCH_ROWS", 10000);
        const QByteArray chart = "201.11,Лицевые счета,,0,1,0,0,0,0,0,0,0,0,\n"
                                 "304.04,Внутриведомственные расчеты,,0,2,0,0,0,0,0,0,0,0,\n"
                                 "401.20,Расходы,,0,3,0,0,0,0,0,0,0,0,\n";
        // On failure Ok stays false and both benchmarks skip. The update benchmark opens the same
        // "d.fdb" by name.
        if (!Begin(QStringLiteral("d.fdb"),
                   {QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                    QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                    QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"),
                    QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), QStringLiteral("СПРАВОЧНИК.ППП")},
                   chart))
            return;
        Add(QDate(2024, 1, 10), QStringLiteral("304.04"), 0, 0, QStringLiteral("201.11"), 0, 0, 100,
            QStringLiteral("304.04"), QStringLiteral("201.11"));
        Ok = Post([this] { return WriteRows(); });
    }
};

TDataBook& Book()
{
    static TDataBook book;
    return book;
}

// Each pass times the whole path: making the report and window, editing the rows, writing them and
// deleting both objects.
void BM_VNO_DataWindowWrite(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    for (auto _ : state) {
        auto* report = new TVNOReport(nullptr, 100, 10, QStringLiteral("0503_F125"), QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"));
        // Set before the window is made, because the window's rows are used as soon as its
        // constructor returns.
        report->setProperty("FormKind", QStringLiteral("125_2"));
        auto* window = new TVNODataForm(report, QStringLiteral("Данные"), 0, QStringLiteral("VNODATA"),
                                        QStringLiteral("VNODATAFORM"));
        TDnDataSet* rows = window->DataRows;
        state.counters["rows"] = rows->RecordCount();
        rows->ctClientDataSet1->First();
        // Stops early at the end of the data when DN_BENCH_ROWS is below 1,000.
        for (int i = 0; i < kChanged && !rows->ctClientDataSet1->Eof(); ++i) {
            rows->Edit();
            // The amounts are not reset between passes, so every pass writes values that really
            // differ: 5.25 becomes 6.25, then 7.25.
            rows->SetFieldValue(QStringLiteral("_SUMMDT_"), cds::Value(rows->GetFieldValue(QStringLiteral("_SUMMDT_")).toDouble() + 1));
            // Post ends the edit of one row; the changed rows are written together by
            // cmdWriteExecute after the loop.
            rows->Post();
            rows->ctClientDataSet1->Next();
        }
        if (!window->cmdWriteExecute())
            state.SkipWithError("not written");
        // The window was built on the report, so it goes first.
        delete window;
        delete report;
    }
}

void BM_Isql_Update1000(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    // The same rows as the window's first 1,000: the lowest ids of the part.
    TDnDataSet probe(nullptr, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"));
    const QString table = probe.PhysicalTableName();
    // Only the id column is read, as the scan below just looks for the lowest id. This happens
    // before the timed loop.
    probe.FieldList = QStringLiteral("ID_");
    probe.Open();
    // Starts at the largest value so that the first row read replaces it.
    qint64 first = std::numeric_limits<qint64>::max();
    for (probe.ctClientDataSet1->First(); !probe.ctClientDataSet1->Eof(); probe.ctClientDataSet1->Next())
        first = std::min(first, probe.GetFieldValue(QStringLiteral("_ID_")).toInt());
    // BETWEEN includes both ends, hence the minus 1: a lowest id of 1 gives 1 to 1000. The range
    // matches 1,000 rows only while the ids of the part run without gaps. The change is relative,
    // so it does not matter that the window benchmark has already raised the amounts.
    const QString script = QStringLiteral("UPDATE %1 SET SUMMDT_ = SUMMDT_ + 1 WHERE CONNECT_ = 100 AND FORMID_ = '125_2' "
                                          "AND ID_ BETWEEN %2 AND %3;\nCOMMIT;\n")
                               .arg(table)
                               .arg(first)
                               .arg(first + kChanged - 1);
    // The host's connection stays closed for the whole loop, since isql-fb updates the same file.
    Book().Host->CloseDatabase();
    for (auto _ : state) {
        const QString err = RunIsql(Book().Dir.filePath(QStringLiteral("d.fdb")), script);
        if (!err.isEmpty()) {
            state.SkipWithError(err.toUtf8().constData());
            // Break, not return, so that the host's database is opened again below.
            break;
        }
    }
    Book().Host->OpenDatabase();
}

BENCHMARK(BM_VNO_DataWindowWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_Update1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNOData

int main(int argc, char** argv)
{
    // A message box would wait for a hand: each one ends the run with its text.
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { qFatal("%s", qPrintable(text)); });
    // Both names must follow the benchmark functions when those are renamed.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VNO_DataWindowWrite", "BM_Isql_Update1000", "isql-fb updating the same rows in one transaction");
    }, [] { static TScriptedMessageBoxes boxes; Q_UNUSED(boxes); });
}
