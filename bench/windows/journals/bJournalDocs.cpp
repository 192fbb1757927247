// The general journal of documents from a click on its entry in the main window's menu to its first
// painted screen at 20,000 and 100,000 records, against the grid painting the same rows from memory
// and isql-fb reading the first 100 rows of the window's selection in its order.
// The journal of documents window and the payment control, side by side with isql-fb:
// - the window over DN_BENCH_JOURNAL_DOCS (100,000) journal records of mixed kinds, offscreen: time to
//   the first paint and to switch the kind filter, against isql-fb selecting the same rows with the
//   same condition;
// - the payment control over DN_BENCH_PAYMENT_DOCS (10,000) listed documents with 2,000 counterparties,
//   against isql-fb computing the settlement balances with one grouped query on REG0001.
// The records are inserted by one isql-fb script; the register rows by the register's own posting.

#include "tDocumentsHost.h"

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchMainWindow.h"
#include "bench/uBenchWindow.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uPaymentControl.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

namespace bJournalDocs {

int EnvCount(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

const int kParties = 2000;

struct TWorld
{
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QList<int> Kinds;
    int Entity = 0, Account = 0;
    QString Error;
};

// A database with `journal` records of five kinds (every fifth one of the payment world: posted,
// account 62.01, one of 2,000 counterparties) and the register rows of one entry per counterparty.
TWorld* MakeWorld(int count)
{
    {
        auto* w = new TWorld;
        w->Db = w->Dir.path() + QStringLiteral("/j.fdb");
        w->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), w->Db);
        w->Host->SetSuppressMessages(true);
        if (!w->Host->Open(true)) {
            w->Error = w->Host->Error;
            return w;
        }
        w->Entity = w->Host->AddLegalEntity(QStringLiteral("Б-"), QString());
        for (const char* k : {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ПОСТУПЛЕНИЕ_ТОВАРОВ", "РЕАЛИЗАЦИЯ_ТОВАРОВ", "ПКО", "РКО"})
            if (const int id = w->Host->KindId(QString::fromUtf8(k)))
                w->Kinds << id;
        {
            TBookkeepingTotals totals;
            w->Account = totals.Chart().IdByCode(QStringLiteral(" 62.01"));
            if (!w->Account)
                w->Account = totals.Chart().IdByCode(QStringLiteral("62.01"));
        }
        // The register: one debit entry per counterparty, posted by the register's own posting.
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddCondition(QStringLiteral("ID_ = -1"), true);
        entries.Open();
        TBookkeepingTotals totals;
        for (int p = 1; p <= kParties; ++p) {
            entries.Insert();
            entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(w->Account));
            entries.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(50000 + p));
            entries.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(60000 + p));
            entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(p % 7 == 0 ? 0 : p)));
            entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate::currentDate()));
            entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(w->Entity));
            entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            entries.Post();
            totals.PostEntryRecord(&entries, true);
        }
        entries.ApplyUpdates();
        w->Host->CloseDatabase();
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        for (int i = 0; i < count; ++i) {
            const bool payment = i % 5 == 0;
            const int party = 50000 + 1 + (i / 5) % kParties;
            script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, IDURL_, IDCODE_, DOCNUM_, DOCSUM_, "
                                     "ISPOST_, ISOPL_, DEL_, IDKAG_, IDDOG_, IDACCKAG_, IDUA_) VALUES "
                                     "(%1, 0, '%2', %3, %4, 'Б-%5', %6, '%7', '0', '0', %8, %9, %10, 0);\n")
                          .arg(2000000 + i)
                          .arg(QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(w->Entity)
                          .arg(w->Kinds.value(i % qMax(1, int(w->Kinds.size()))))
                          .arg(i)
                          .arg(100 + i % 1000)
                          .arg(payment ? QStringLiteral("1") : QStringLiteral("0"))
                          .arg(payment ? party : 0)
                          .arg(payment ? party + 10000 : 0)
                          .arg(payment ? w->Account : 0);
        }
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        w->Error = RunIsql(w->Db, script);
        w->Host->OpenDatabase();
        w->Host->DefaultLegalEntityId = w->Entity;
        TJournalDocForm::Register();
        TJournalDoc::Register();
        return w;
    }
}

// The world of `count` journal records (DN_BENCH_JOURNAL_DOCS, 100,000 by default); a world of
// another size made before is dropped.
TWorld* World(int count = EnvCount("DN_BENCH_JOURNAL_DOCS", 100000))
{
    static std::unique_ptr<TWorld> world;
    static int made = 0;
    if (!world || made != count) {
        world.reset();
        world.reset(MakeWorld(count));
        made = count;
    }
    return world.get();
}

// The general journal of documents from a click on "Журналы / Журнал документов" in the main
// window's menu to its first painted screen (the window opens on its last documents).
void BM_DocsFirstScreenFromMenu(benchmark::State& state)
{
    TWorld* w = World(int(state.range(0)));
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    // made for this benchmark alone: the others open their windows on their own
    const std::unique_ptr<TAppConsoleForm> mainWindow = uBenchMainWindow::MakeMainWindow();
    TAppConsoleForm& main = *mainWindow;
    int shown = 0;
    for (auto _ : state) {
        const double seconds =
            uBenchMainWindow::SecondsFromMenuToListPaint(main, QStringLiteral("Журналы"), QStringLiteral("cmdJurDoc0000"));
        TJournalDocForm* form = uBenchMainWindow::OpenWindow<TJournalDocForm>(main);
        if (seconds < 0 || !form) {
            state.SkipWithError("the window did not open");
            return;
        }
        state.SetIterationTime(seconds);
        shown = form->Journal->MainDataSet->ctClientDataSet1->VisibleCount();
        uBenchWindow::CloseAllAndWait(main.ctMdiArea);
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["rows_read"] = double(shown);
}

// The grid of a list window painting the same records from memory, on the last row.
void BM_DocsGridFromMemory(benchmark::State& state)
{
    TWorld* w = World(int(state.range(0)));
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    TJournalDoc journal(nullptr, QString(), true, false);
    journal.SetIndexFields(QStringLiteral("_docdate_;doctime_;docnum_"));
    journal.Open();
    cds::ClientDataSet* rows = journal.MainDataSet->ctClientDataSet1;
    rows->FetchAll();
    for (auto _ : state)
        state.SetIterationTime(uBenchWindow::SecondsToPaintFromMemory(rows, QStringLiteral("Журнал документов"), 1000));
    state.counters["rows"] = double(rows->RecordCount());
}

// isql-fb reading the first 100 rows of the window's selection in the window's order from the end.
void BM_DocsIsqlFirst100(benchmark::State& state)
{
    TWorld* w = World(int(state.range(0)));
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    QString condition;
    {
        TJournalDoc journal(nullptr, QString(), true, false);
        journal.MainDataSet->PrepareSelect();
        condition = journal.MainDataSet->Condition.trimmed();
    }
    RunIsqlFirstRows(state, *w->Host, w->Db, QStringLiteral("JURN0001"), condition,
                     QStringLiteral("DOCDATE_ DESC, DOCTIME_ DESC, DOCNUM_ DESC"));
}

BENCHMARK(BM_DocsFirstScreenFromMenu)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsGridFromMemory)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsIsqlFirst100)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsFirstScreenFromMenu)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsGridFromMemory)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsIsqlFirst100)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

TJournalDocForm* OpenWindow(TJournalDoc*& journal)
{
    journal = new TJournalDoc(nullptr, QString(), true, false);
    if (!journal->ShowForm(false, -1, QString()))
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal)
            return f;
    return nullptr;
}

void BM_JournalWindowFirstPaint(benchmark::State& state)
{
    TWorld* w = World();
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TJournalDoc* journal = nullptr;
        QPointer<TJournalDocForm> form = OpenWindow(journal);
        if (!form) {
            state.SkipWithError("the window did not open");
            return;
        }
        form->resize(1000, 700);
        form->grab();   // the first paint
        rows = form->Journal->MainDataSet->ctClientDataSet1->RecordCount();
        state.PauseTiming();
        delete form.data();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_JournalWindowKindSwitch(benchmark::State& state)
{
    TWorld* w = World();
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    TJournalDoc* journal = nullptr;
    QPointer<TJournalDocForm> form = OpenWindow(journal);
    if (!form) {
        state.SkipWithError("the window did not open");
        return;
    }
    form->resize(1000, 700);
    form->grab();
    int rows = 0;
    for (auto _ : state) {
        form->ctComboBoxDoc->setCurrentIndex(form->ctComboBoxDoc->findData(w->Kinds.value(1)));
        form->ctComboBoxDocChange();
        form->grab();
        rows = form->Journal->MainDataSet->ctClientDataSet1->RecordCount();
        state.PauseTiming();
        form->ctComboBoxDoc->setCurrentIndex(0);
        form->ctComboBoxDocChange();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    delete form.data();
}

// isql-fb: the same rows with the same conditions (all of the legal entity; one kind of it).
void BM_IsqlSelectJournal(benchmark::State& state)
{
    TWorld* w = World();
    for (auto _ : state) {
        state.PauseTiming();
        w->Host->CloseDatabase();
        state.ResumeTiming();
        const QString error = RunIsql(
            w->Db, QStringLiteral("SET HEADING OFF;\nSELECT * FROM JURN0001 WHERE IDURL_ = %1 ORDER BY DOCDATE_, DOCTIME_, DOCNUM_;\n"
                                  "SELECT * FROM JURN0001 WHERE IDURL_ = %1 AND IDCODE_ = %2 ORDER BY DOCDATE_, DOCTIME_, DOCNUM_;\nQUIT;\n")
                       .arg(w->Entity)
                       .arg(w->Kinds.value(1)));
        state.PauseTiming();
        w->Host->OpenDatabase();
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
}

void BM_PaymentControl(benchmark::State& state)
{
    TWorld* w = World();
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    const int limit = EnvCount("DN_BENCH_PAYMENT_DOCS", 10000);
    int listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TJournalDoc journal(nullptr, QString(), false, false);
        journal.AddCondition(QStringLiteral("ISPOST_ = '1' AND IDURL_ = %1 AND ID_ < %2").arg(w->Entity).arg(2000000 + 5 * limit));
        journal.Open();
        listed = journal.MainDataSet->ctClientDataSet1->RecordCount();
        state.ResumeTiming();
        RunPaymentControl(journal);
    }
    state.counters["documents"] = listed;
    state.counters["counterparties"] = kParties;
}

// isql-fb: the settlement balances of every counterparty and contract with one grouped query.
void BM_IsqlGroupedBalances(benchmark::State& state)
{
    TWorld* w = World();
    for (auto _ : state) {
        state.PauseTiming();
        w->Host->CloseDatabase();
        state.ResumeTiming();
        const QString error =
            RunIsql(w->Db, QStringLiteral("SET HEADING OFF;\nSELECT IDANL1_, IDANL2_, SUM(SALDOB_) FROM REG0001 WHERE IDACC_ = %1 "
                                          "AND IDURL_ = %2 AND TYPE_ = 'С' GROUP BY IDANL1_, IDANL2_;\nQUIT;\n")
                               .arg(w->Account)
                               .arg(w->Entity));
        state.PauseTiming();
        w->Host->OpenDatabase();
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
}

BENCHMARK(BM_JournalWindowFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JournalWindowKindSwitch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlSelectJournal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaymentControl)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlGroupedBalances)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bJournalDocs

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintFirstScreenRatios("BM_DocsFirstScreenFromMenu", "BM_DocsGridFromMemory", "BM_DocsIsqlFirst100");
        reporter.PrintRatio("BM_JournalWindowFirstPaint", "BM_IsqlSelectJournal", "isql-fb selecting the same rows");
        reporter.PrintRatio("BM_JournalWindowKindSwitch", "BM_IsqlSelectJournal", "isql-fb selecting the same rows");
        reporter.PrintRatio("BM_PaymentControl", "BM_IsqlGroupedBalances", "isql-fb grouped balances on REG0001");
    });
}
