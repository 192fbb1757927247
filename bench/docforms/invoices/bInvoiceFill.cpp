// An issued invoice filled from a goods disposal side by side with isql-fb, in one run.
//
// One disposal of DN_BENCH_INVOICE_ROWS rows (5,000 by default) written into an embedded Firebird
// documents configuration. Ours: the invoice form with the disposal chosen as its basis (question
// answered Yes): the rows copied with the row rules run for every value. Reference: isql-fb
// copying the same rows into the invoice rows' table with one INSERT ... SELECT (rolled back).

#include "bench/uBenchIsql.h"
#include "bench/uBenchDocForm.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/invoices/uD1401DocForm.h"
#include "docforms/invoices/uInvoiceFormsRegistration.h"
#include "tDocumentsHost.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

namespace bInvoiceFill {

// One written disposal that serves as the basis of every invoice. Dir comes before Host so that
// the host is destroyed before the directory holding its file.
struct TBasis
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Buyer = 0, Disposal = 0, Rows = 0;
    bool Ok = false;

    TBasis()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("i.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("СФ-"), QString());
        Host->DefaultLegalEntityId = Entity;
        Buyer = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Покупатель")}});
        Rows = qEnvironmentVariableIntValue("DN_BENCH_INVOICE_ROWS");
        if (Rows <= 0)
            Rows = 5000;
        // The callback gets the new document and its id and adds the rows. Rows must have its
        // final value before this call, because the lambda reads it through this.
        Disposal = uBenchDocForm::WriteDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 4, 1), QStringLiteral("1"), Entity, Buyer,
                                                [this](TDocument& doc, int id) {
            for (int r = 0; r < Rows; ++r) {
                // Quantities cycle through 1 to 9 and prices through 10 to 59. Row r = 12 has
                // quantity 4 and price 22, hence a sum of 88 and a tax of 17.6.
                const double col = 1 + r % 9, price = 10 + r % 50;
                doc.Rows->Insert();
                doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r + 1));
                doc.Rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(col));
                // The rate of 20 percent has to agree with the factor 0.2 used for _NDS_ below.
                doc.Rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(20.0));
                doc.Rows->SetFieldValue(QStringLiteral("_SUMEDFREE_"), cds::Value(price));
                doc.Rows->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(col * price));
                doc.Rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(col * price * 0.2));
                doc.Rows->Post();
            }
        });
        if (Disposal == 0)
            return;
        RegisterDocumentForms();
        RegisterInvoiceForms();
        Ok = true;
    }
};

// Built on first use, outside the timed loops, and kept until the program ends.
TBasis& Basis()
{
    static TBasis basis;
    return basis;
}

// Times DocOsnChosen alone. Each pass works on a fresh invoice, so rows copied by an earlier pass
// cannot add to the count.
void BM_InvoiceFill(benchmark::State& state)
{
    if (!Basis().Ok) {
        state.SkipWithError("no basis document");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1401DocForm> form = uBenchDocForm::NewDocumentForm<TD1401DocForm>(QStringLiteral("СФ_ВЫДАННЫЙ"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        TDnDataSet* header = form->Document->Header;
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(Basis().Buyer));
        // DocOsnChosen takes no arguments, so the basis must already be posted in the header when
        // it is called. The buyer is the one the disposal was written for.
        header->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(Basis().Disposal));
        header->Post();
        // Queues one Yes, ready before the timed call asks its question.
        TScriptedMessageBoxes yes({IDYES});
        state.ResumeTiming();
        form->DocOsnChosen();
        state.PauseTiming();
        total = form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble();
        // Too few or too many rows turn the result into an error, so a partial copy is not
        // reported as a fast one.
        if (form->Document->Rows->RecordCount() != Basis().Rows)
            state.SkipWithError("rows missing");
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["rows"] = Basis().Rows;
    state.counters["sum"] = total;
}

// Copies the same disposal's rows by SQL alone, with the host disconnected from the file for the
// duration.
void BM_Isql_InsertSelect(benchmark::State& state)
{
    if (!Basis().Ok) {
        state.SkipWithError("no basis document");
        return;
    }
    const QString db = Basis().Host->Config()->DBName;
    Basis().Host->CloseDatabase();
    // New ids are the source ids plus 100000000, and OLDID_ keeps the source id. The full sum is
    // quantity times price plus tax: for the row with 4 at 22 that is 88 + 17.6 = 105.6. ROLLBACK
    // takes the rows out again, so every pass inserts the same ids into an unchanged table.
    const QString script =
        QStringLiteral("INSERT INTO DOCT1501 (ID_, CONNECT_, NPP_, OLDID_, COL_, SUMED_, SUM_, STNDS_, NDS_, SUMFULL_, EXCISE_) "
                       "SELECT ID_ + 100000000, 0, NPP_, ID_, COL_, SUMEDFREE_, COL_ * SUMEDFREE_, STNDS_, NDS_, "
                       "COL_ * SUMEDFREE_ + NDS_, 0 FROM DOCT0502 WHERE CONNECT_ = %1;\nROLLBACK;\nQUIT;\n")
            .arg(Basis().Disposal);
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError(("isql-fb: " + error.toStdString()).c_str());
            // A return here would skip the OpenDatabase call after the loop.
            break;
        }
        benchmark::DoNotOptimize(out.size());
    }
    Basis().Host->OpenDatabase();
}

// One pass for the form and three for isql-fb; fixing the counts keeps the library from choosing
// its own.
BENCHMARK(BM_InvoiceFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_InsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bInvoiceFill

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // Both strings must match the benchmark function names above.
        r.PrintRatio("BM_InvoiceFill", "BM_Isql_InsertSelect", "isql-fb INSERT ... SELECT of the same rows");
    });
}
