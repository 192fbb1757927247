// A goods disposal of 5,000 rows (DN_BENCH_GOODS_ROWS changes the count) in its form on embedded
// Firebird: ticking "(В т.ч." recalculates every row through the data set, side by side with the
// same arithmetic over the rows held in memory in a plain loop (the raw limit).

#include "tDocumentsHost.h"

#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "docforms/uFormDocumentFactory.h"
#include "forms/uD1301DocForm.h"
#include "forms/uFormsRegistration.h"
#include "forms/uGoodsRowCalc.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>

#include <vector>

namespace bGoodsRows {

// An unset, non-numeric, zero or negative variable gives 5,000 rows.
int RowCount()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_GOODS_ROWS");
    return n > 0 ? n : 5000;
}

// Row i: quantity 1..7, price 10.01..99.xx, rate 18 %.
TGoodsRow Row(int i)
{
    // For i = 1 the quantity is 2 and the price 10.01 + 1 + 0.01 = 11.02, so the sum is 22.04 and
    // the tax is rounded from 22.04 * 0.18 = 3.9672. The form and the plain loop both take their
    // rows from here, so they work on equal numbers.
    TGoodsRow r;
    r.Col = 1 + i % 7;
    r.SumEd = 10.01 + (i % 90) + (i % 100) / 100.0;
    r.SumBMrg = r.Sum = RoundByFactor(100, r.Col * r.SumEd);
    r.StNds = 18;
    r.Nds = RoundByFactor(100, r.Sum * 0.18);
    return r;
}

void BM_TickIncluded_Form(benchmark::State& state)
{
    QTemporaryDir dir;
    tDocumentsHost::TDocumentsHost host(QStringLiteral("INTERBASE"), dir.path() + QStringLiteral("/g.fdb"));
    if (!host.Open(true)) {
        state.SkipWithError("no database");
        return;
    }
    host.DefaultLegalEntityId = host.AddLegalEntity(QStringLiteral("ГБ-"), QString());
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    RegisterDocumentForms();
    RegisterEntryForms();
    const int count = RowCount();
    for (auto _ : state) {
        state.PauseTiming();
        // Deleted here only if the form fails to open; after that the document is reached through
        // form->Document.
        auto* doc = new TDocument(nullptr, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), 0, true, false);
        // OpenDocumentForm tells only whether it succeeded, so the new form is found as the
        // TD1301DocForm that is not in this earlier list of windows.
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            state.SkipWithError("no form");
            return;
        }
        // QPointer turns null if the form is destroyed elsewhere, which keeps the later deletes
        // from touching a dead object.
        QPointer<TD1301DocForm> form;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TD1301DocForm*>(w); f && !before.contains(w))
                form = f;
        TDnDataSet* j = form->Document->JournalRecord;
        // The mark is set to "1" before the rows go in; the plain loop has its counterpart in
        // ctx.VatOn.
        j->Edit();
        j->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1")));
        j->Post();
        TDnDataSet* rows = form->Document->Rows;
        // Rows go in through the data set while the clock stands. Numbers in _NPP_ start at 1,
        // though Row counts from 0.
        for (int i = 0; i < count; ++i) {
            const TGoodsRow r = Row(i);
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(i + 1));
            rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(r.Col));
            rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(r.SumEd));
            rows->SetFieldValue(QStringLiteral("_SUMBMRG_"), cds::Value(r.SumBMrg));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(r.Sum));
            rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(r.StNds));
            rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(r.Nds));
            rows->Post();
        }
        // No event loop runs between these calls, so the form is shown, made active, filled and
        // given its idle pass by hand before the check box is looked at.
        form->show();
        QApplication::setActiveWindow(form);
        form->ShowValues();
        form->ApplicationEvents1Idle();
        // Qt ignores click() on a disabled check box, so without this test the benchmark could
        // time a click that does nothing.
        if (!form->ctDBCheckBoxDocNDSVtc->isEnabled()) {
            state.SkipWithError("\"(В т.ч.\" is off");
            delete form.data();
            break;
        }
        // Answers a question with "yes" from the script, so that the timed click does not wait for
        // a person.
        TScriptedMessageBoxes answers({IDYES});
        state.ResumeTiming();
        form->ctDBCheckBoxDocNDSVtc->click();
        state.PauseTiming();
        // Compares the price in the row the set stands on with the price first put into the last
        // row; a difference shows that the recalculation took place. It is read before the form is
        // deleted, since the rows are reached through the form's document.
        const bool recalculated = rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble() != Row(count - 1).SumEd;
        delete form.data();
        if (!recalculated) {
            state.SkipWithError("the rows were not recalculated");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

void BM_TickIncluded_PlainLoop(benchmark::State& state)
{
    const int count = RowCount();
    // The settings stand for the state after the tick: tax on, tax included in the price, and the
    // tax mode just changed.
    TGoodsRowContext ctx;
    ctx.Goods = true;
    ctx.VatOn = true;
    ctx.VatIncluded = true;
    TGoodsRowOptions options;
    options.VatModeChanged = true;
    for (auto _ : state) {
        state.PauseTiming();
        // The rows are made anew in each iteration because the timed loop overwrites them; a
        // second pass would otherwise start from recalculated values.
        std::vector<TGoodsRow> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.push_back(Row(i));
        state.ResumeTiming();
        // The same row is passed twice and then replaced by the result, with no data set, form or
        // storage in between.
        for (TGoodsRow& r : rows)
            r = RecalcGoodsRow(r, r, ctx, options).Row;
        // Keeps the compiler from dropping the loop, whose results are not used otherwise.
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = count;
}

BENCHMARK(BM_TickIncluded_Form)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TickIncluded_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bGoodsRows

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The ratio shows what the form, the data set and the controls add to the arithmetic
        // itself.
        reporter.PrintRatio("BM_TickIncluded_Form", "BM_TickIncluded_PlainLoop",
                            "the same arithmetic over the rows in memory in a plain loop");
    });
}
