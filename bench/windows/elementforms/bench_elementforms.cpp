// An element form opened from the window of a book of 100,000 elements (list mode): 200 rounds of
// open, edit the name, write (F2) and close; side by side in the same run, the same record written
// through the book's data set alone (locate, edit, post, save) — the overhead ratio of the form; and
// the time from asking for the form to its first paint. The same for the counterparty's form over
// 100,000 counterparties (the console caches the book at its start).
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uElementForms.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"
#include "shell/console_services/tServicesFixture.h"

#include "bench/uBenchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <benchmark/benchmark.h>

namespace bench_elementforms {

constexpr int kRows = 100000;
constexpr int kRounds = 200;
const QString kBook = QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ");
const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

using uBenchWindow::TPaintWatch;

struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    bool Ready = false;
    TReferenceForm* List = nullptr;
    TReferenceForm* Counterparties = nullptr;
};

TContext& Context()
{
    static TContext ctx;
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty())
        return ctx;
    ctx.Config->FillFlatBook(kRows);
    ctx.Config->Exec({// The key index that the restructuring gives every table.
                      QStringLiteral("CREATE UNIQUE INDEX DN_SPR0015_ID ON SPR0015 (ID_)"),
                      QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                     "INSERT INTO SET0066 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_, TYPEKAG_) "
                                     "VALUES (:I + 20000, 0, 0, 0, LPAD(:I, 6, '0'), 'Контрагент номер ' || :I, '1', '0', 0, '0'); "
                                     "I = I + 1; END END")
                          .arg(kRows),
                      QStringLiteral("CREATE UNIQUE INDEX DN_SET0066_ID ON SET0066 (ID_)")});
    ctx.Ready = ctx.Config->Start();
    if (!ctx.Ready)
        return ctx;
    TReferenceForm::Register();
    TRefElementFactory::Install();
    RegisterElementForms();
    // The book has no form code of its own: its elements open in the plain form.
    TRefElementFactory::Register(QStringLiteral("etRefForm"), [](QObject* book, const QString& caption, int image, QObject* source) -> QWidget* {
        TDataElementRefForm* form = CreateElementForm(QStringLiteral("TDirRefForm"), QStringLiteral("etRefForm"), book, caption, image);
        form->SetCaller(source);
        return form;
    });
    // The calling list: the book's window in list mode with all its rows.
    auto* book = new TReference(nullptr, kBook);
    book->ListMode = true;
    book->OpenGroupTree();
    ctx.List = new TReferenceForm(book, book->Title);
    ctx.List->show();
    auto* counterparties = new TReference(nullptr, kCounterparties);
    counterparties->ListMode = true;
    counterparties->OpenGroupTree();
    ctx.Counterparties = new TReferenceForm(counterparties, counterparties->Title);
    ctx.Counterparties->show();
    QApplication::processEvents();
    return ctx;
}

void Locate(TReferenceForm* list, int id)
{
    list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    list->ctListDataSourceDataChange();
}

// 200 rounds over the list: locate, open, paint, edit the name, write, close.
void OpenEditWriteClose(benchmark::State& state, bool counterparties)
{
    TContext& ctx = Context();
    TReferenceForm* list = counterparties ? ctx.Counterparties : ctx.List;
    const int first = counterparties ? 20001 : 10001;
    if (!ctx.Ready || !list) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    double paintMs = 0;
    int written = 0, rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            Locate(list, first + i * 37);
            QElapsedTimer t;
            t.start();
            auto* form = qobject_cast<TCustomElementRefForm*>(list->OpenElement(1));
            if (!form) {
                state.SkipWithError("no form");
                return;
            }
            TPaintWatch watch;
            form->ctDBEditDescr->installEventFilter(&watch);
            while (!watch.Painted && t.elapsed() < 10000)
                QApplication::processEvents();
            paintMs += double(t.nsecsElapsed()) / 1e6;
            form->ctDBEditDescr->setText(QStringLiteral("Форма %1 %2").arg(i).arg(rounds));
            form->MarkModified();
            written += form->cmdWriteExecute() ? 1 : 0;
            form->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        ++rounds;
    }
    state.counters["written"] = written;
    state.counters["first_paint_ms"] = benchmark::Counter(paintMs / kRounds, benchmark::Counter::kAvgIterations);
}
void BM_ElementForm_OpenEditWriteClose(benchmark::State& state)
{
    OpenEditWriteClose(state, false);
}
BENCHMARK(BM_ElementForm_OpenEditWriteClose)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CounterpartyForm_OpenEditWriteClose(benchmark::State& state)
{
    OpenEditWriteClose(state, true);
}
BENCHMARK(BM_CounterpartyForm_OpenEditWriteClose)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 200 records written through a data set of the book alone.
void DataSetAlone(benchmark::State& state, const QString& key, int first)
{
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    int written = 0, rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            TDnDataSet set(nullptr, key, 0);
            set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(first + i * 37)));
            if (!set.Open() || set.ctClientDataSet1->IsEmpty()) {
                state.SkipWithError("no record");
                return;
            }
            set.Edit();
            set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Набор %1 %2").arg(i).arg(rounds)), true);
            set.Post();
            written += set.ApplyUpdates() ? 1 : 0;
        }
        ++rounds;
    }
    state.counters["written"] = written;
}
void BM_DataSetAlone_EditWrite(benchmark::State& state)
{
    DataSetAlone(state, kBook, 10001);
}
BENCHMARK(BM_DataSetAlone_EditWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CounterpartyDataSetAlone_EditWrite(benchmark::State& state)
{
    DataSetAlone(state, kCounterparties, 20001);
}
BENCHMARK(BM_CounterpartyDataSetAlone_EditWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bench_elementforms

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    main.setCentralWidget(new QMdiArea(&main));
    main.resize(1000, 700);
    main.show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
