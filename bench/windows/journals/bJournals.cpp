// The journal of entries from a click on its entry in the main window's menu to its first painted
// screen at 20,000 and 100,000 entries, against the grid painting the same rows from memory and
// isql-fb reading the first 100 rows of the window's selection in its order.
// The journal of entries window over 100,000 entries (offscreen): the time to its first paint and to
// apply an analytics filter on a group account with value groups, against isql-fb selecting the same
// rows with the same condition; printing 10,000 entries through JURENT20 and writing the .xls,
// against LibreOffice converting the same rows from CSV to .xls. Sizes: DN_BENCH_JOURNAL_ROWS,
// DN_BENCH_PRINT_ROWS.

#include "bench/BenchLibreOffice.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchMainWindow.h"
#include "bench/uBenchWindow.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/journals/uPrintEntries.h"
#include "platform/xls/uXlsBinding.h"
#include "tDocumentFixture.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bJournals {

int Size(const char* variable, int fallback)
{
    const int v = qEnvironmentVariableIntValue(variable);
    return v > 0 ? v : fallback;
}

struct TBenchDb
{
    tDocumentFixture::TDocumentsDb* Db = nullptr;
    int Group = 0;                  // the group account (60)
    QList<int> Accounts;            // its elements and two more
    QList<int> Values;              // analytics values of entries
    int Rows = 0;
    QString Failure;
};

int AccountId(tDocumentsHost::TDocumentsHost& h, const QString& code)
{
    TDnDataSet* chart = h.ChartOfAccounts()->MainDataSet;
    cds::ClientDataSet* c = chart->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
            return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

// The configuration with `rows` entries written by prepared statements in one transaction (the
// entries of another size written before are replaced).
TBenchDb& Data(int rows)
{
    static TBenchDb b;
    if (b.Db && b.Rows == rows)
        return b;
    if (!b.Db)
        b.Db = tDocumentFixture::SharedDb(QStringLiteral("INTERBASE"));
    if (!b.Db->Failure.isEmpty()) {
        b.Failure = b.Db->Failure;
        return b;
    }
    tDocumentsHost::TDocumentsHost& h = *b.Db->Host;
    h.Exec(QStringLiteral("DELETE FROM JURN0002"));
    b.Group = AccountId(h, QStringLiteral("60"));
    b.Accounts = {AccountId(h, QStringLiteral("60.01")), AccountId(h, QStringLiteral("60.02")), AccountId(h, QStringLiteral("50.01")),
                  AccountId(h, QStringLiteral("10.01"))};
    b.Values = {11, 12, 13, 14, 15, 16, 17};
    b.Rows = rows;
    TDnStorage* storage = DnDataContext()->Storage();
    const QString insert = QStringLiteral(
        "INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, IDANL1DT_, IDANL1CT_, SUM_, SUMCUR_, COL_, "
        "IDURL_, IDUA_, IDCUR_, ISHAND_, ISPOST_, DEL_, NPP_, DESCR_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0, 0, 0, '0', '1', "
        "'0', 1, ?)");
    for (int i = 0; i < rows; ++i) {
        const int debit = b.Accounts[i % 4], credit = b.Accounts[(i + 1 + i / 7) % 4];
        storage->ExecSQLParams(insert, {1000000 + i, i / 3 + 1, QDate(2024, 1, 1).addDays(i % 360), QString::number(i),
                                        debit, credit, b.Values[i % 7], b.Values[(i / 2) % 7], 1.0 + (i % 1000) * 0.01,
                                        QStringLiteral("Проводка %1").arg(i)});
    }
    if (storage->InTransaction())
        storage->Commit();
    return b;
}

// The condition of the analytics filter: the group's accounts on either side with analytics 1
// among the first three values.
QString IsqlCondition(const TBenchDb& b)
{
    QStringList accounts;
    for (int id : b.Accounts.mid(0, 2))
        accounts << QString::number(id);
    const QString values = QString::number(b.Values[0]);
    return QStringLiteral("((IDACCDT_ IN (%1) AND IDANL1DT_ IN (%2)) OR (IDACCCT_ IN (%1) AND IDANL1CT_ IN (%2)))")
        .arg(accounts.join(QLatin1Char(',')), values);
}

// The program's main window over the configuration of the benchmarks, made once.
TAppConsoleForm& MainWindow()
{
    static TAppConsoleForm* main = [] {
        TAppConsoleForm* made = uBenchMainWindow::MakeMainWindow().release();
        ReleaseBeforeTheApplicationEnds([made] { delete made; });
        return made;
    }();
    return *main;
}

// The journal of entries from a click on "Журналы / Журнал проводок" in the main window's menu to
// its first painted screen (the window opens on its last entries).
void BM_EntriesFirstScreenFromMenu(benchmark::State& state)
{
    TBenchDb& b = Data(int(state.range(0)));
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    SetMessagesSuppressed(true);
    InstallJournalEntries(*b.Db->Host);
    RegisterJournalWindows();
    // made for this benchmark alone: the others open their windows on their own
    const std::unique_ptr<TAppConsoleForm> mainWindow = uBenchMainWindow::MakeMainWindow();
    TAppConsoleForm& main = *mainWindow;
    int shown = 0;
    for (auto _ : state) {
        const double seconds =
            uBenchMainWindow::SecondsFromMenuToListPaint(main, QStringLiteral("Журналы"), QStringLiteral("cmdJournalEntries"));
        TJournalEntriesForm* form = uBenchMainWindow::OpenWindow<TJournalEntriesForm>(main);
        if (seconds < 0 || !form) {
            state.SkipWithError("the window did not open");
            return;
        }
        state.SetIterationTime(seconds);
        shown = form->GridDataSet->ctClientDataSet1->VisibleCount();
        uBenchWindow::CloseAllAndWait(main.ctMdiArea);
    }
    state.counters["rows"] = double(b.Rows);
    state.counters["rows_read"] = double(shown);
}

// The grid of a list window painting the same entries from memory, on the last row.
void BM_EntriesGridFromMemory(benchmark::State& state)
{
    TBenchDb& b = Data(int(state.range(0)));
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    TJournalEntries journal(nullptr, -1, true, false);
    journal.MainDataSet->SetIndexFields(QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_;NPP_"));
    journal.MainDataSet->Open();
    cds::ClientDataSet* rows = journal.MainDataSet->ctClientDataSet1;
    rows->FetchAll();
    for (auto _ : state)
        state.SetIterationTime(uBenchWindow::SecondsToPaintFromMemory(rows, QStringLiteral("Журнал проводок"), 1200));
    state.counters["rows"] = double(rows->RecordCount());
}

// isql-fb reading the first 100 rows of the window's selection in the window's order from the end.
void BM_EntriesIsqlFirst100(benchmark::State& state)
{
    TBenchDb& b = Data(int(state.range(0)));
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    QString condition;
    {
        TJournalEntries journal(nullptr, -1, true, false);
        journal.MainDataSet->PrepareSelect();
        condition = journal.MainDataSet->Condition.trimmed();
    }
    RunIsqlFirstRows(state, *b.Db->Host, b.Db->Host->Config()->DBName, QStringLiteral("JURN0002"), condition,
                     QStringLiteral("DOCDATE_ DESC, DOCTIME_ DESC, DOCNUM_ DESC, NPP_ DESC"));
}

BENCHMARK(BM_EntriesFirstScreenFromMenu)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesGridFromMemory)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesIsqlFirst100)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesFirstScreenFromMenu)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesGridFromMemory)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesIsqlFirst100)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_JournalWindow_FirstPaintAndAnalyticsFilter(benchmark::State& state)
{
    TBenchDb& b = Data(Size("DN_BENCH_JOURNAL_ROWS", 100000));
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* journal = new TJournalEntries(nullptr, -1, true, false);
        auto form = std::make_unique<TJournalEntriesForm>(journal, QStringLiteral("Журнал проводок"), 0,
                                                          QStringLiteral("JURENTRIES_0"), QString(), QString(), 0);
        uBenchWindow::TPaintWatch watch;
        form->ctDBGrid->viewport()->installEventFilter(&watch);
        form->resize(1200, 700);
        form->show();
        while (!watch.Painted && clock.elapsed() < 600000)
            QApplication::processEvents();
        const qint64 paintMs = clock.restart();
        // The analytics filter of a group account and a value at position 1, as the dialog leaves it.
        state.PauseTiming();
        {
            TDnDataSet work(nullptr, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СУБКОНТО"));
            work.Open();
            if (work.ctClientDataSet1->IsEmpty())
                work.Insert();
            else
                work.Edit();
            work.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(b.Group));
            work.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(b.Values[0]));
            work.Post();
            work.ApplyUpdates();
        }
        state.ResumeTiming();
        clock.restart();
        form->ApplySubcontoFilter();
        const int shown = form->GridDataSet->RecordCount();
        QApplication::processEvents();
        const qint64 filterMs = clock.elapsed();
        state.counters["first_paint_ms"] = double(paintMs);
        state.counters["filter_ms"] = double(filterMs);
        state.counters["shown_rows"] = double(shown);
        state.counters["rows"] = double(b.Rows);
    }
}
BENCHMARK(BM_JournalWindow_FirstPaintAndAnalyticsFilter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IsqlSelectSameRows(benchmark::State& state)
{
    TBenchDb& b = Data(Size("DN_BENCH_JOURNAL_ROWS", 100000));
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const QStringList rows = tDocumentFixture::IsqlRows(
            *b.Db->Host, QStringLiteral("SELECT 'R|' || ID_ FROM JURN0002 WHERE ") + IsqlCondition(b) + QStringLiteral(" ORDER BY DOCDATE_, DOCNUM_"));
        state.counters["shown_rows"] = double(rows.size());
    }
}
BENCHMARK(BM_IsqlSelectSameRows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PrintJournalListToXls(benchmark::State& state)
{
    const int rows = Size("DN_BENCH_PRINT_ROWS", 10000);
    TBenchDb& b = Data(rows);
    if (!b.Failure.isEmpty()) {
        state.SkipWithError(b.Failure.toUtf8().constData());
        return;
    }
    QTemporaryDir forms;
    QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/JURENT20.vts"), forms.filePath(QStringLiteral("JURENT20.vts")));
    TDnF1BookEnvironment e;
    const QString folder = forms.path();
    e.FormsDir = [folder] { return folder + QLatin1Char('/'); };
    e.DecimalSeparator = [] { return QChar(u'.'); };
    TDnF1BookEnvironmentScope scope(e);
    for (auto _ : state) {
        TJournalEntries journal(nullptr, -1, true, false);
        journal.MainDataSet->SetIndexFields(QStringLiteral("_DOCDATE_;DOCTIME_;DOCNUM_;NPP_"));
        if (!journal.MainDataSet->Open()) {
            state.SkipWithError("journal not opened");
            return;
        }
        DnF1Book* book = FillEntriesBook(&journal, false);
        if (!book) {
            state.SkipWithError("no book");
            return;
        }
        uXlsBinding::WriteBookFile(*book, forms.filePath(QStringLiteral("journal.xls")), F1::FileExcel97);
        DnF1Book::Cleanup(book);
        delete book;
        state.counters["rows"] = double(journal.MainDataSet->RecordCount());
    }
}
BENCHMARK(BM_PrintJournalListToXls)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibreOfficeCsvToXls(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice missing");
        return;
    }
    const int rows = Size("DN_BENCH_PRINT_ROWS", 10000);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("journal.csv"));
    for (auto _ : state) {
        BenchLibreOffice::WriteCsv(csv, rows, [](int r, QByteArray& chunk) {
            chunk += QStringLiteral("%1;%2;%3;60.01;50.01;%4;1;Проводка %3\n")
                         .arg(r + 1)
                         .arg(QDate(2024, 1, 1).addDays(r % 360).toString(QStringLiteral("dd.MM.yyyy")))
                         .arg(r)
                         .arg(1.0 + (r % 1000) * 0.01, 0, 'f', 2)
                         .toUtf8();
        });
        if (!BenchLibreOffice::Convert(soffice, csv, dir.path(), QStringLiteral("xls")))
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(BM_LibreOfficeCsvToXls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace bJournals

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintFirstScreenRatios("BM_EntriesFirstScreenFromMenu", "BM_EntriesGridFromMemory", "BM_EntriesIsqlFirst100");
        reporter.PrintRatio("BM_JournalWindow_FirstPaintAndAnalyticsFilter", "BM_IsqlSelectSameRows",
                            "isql-fb selecting the same rows");
        reporter.PrintRatio("BM_PrintJournalListToXls", "BM_LibreOfficeCsvToXls", "LibreOffice converting the rows from CSV to .xls");
    });
}
