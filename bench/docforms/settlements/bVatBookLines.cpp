// VAT book lines filled from their basis documents side by side with isql-fb, in one run.
//
// DN_BENCH_LINES goods receipts (1,000 by default) of one supplier, each with ten rows at 18 %,
// 10 %, 0 % and 20 %, written into an embedded Firebird documents configuration. Ours: a purchase
// book form gets one line per receipt, each filled from its receipt (question answered Yes, rows
// read, split by rate). Reference: isql-fb summing the same receipts' rows by document and rate in
// one grouped query. The fill also reports its first and last hundred lines' times, which stay
// alike as long as a line costs the same however many lines the book already has.

#include "bench/uBenchDocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/settlements/uD2001DocForm.h"
#include "docforms/settlements/uSettleFormsRegistration.h"
#include "tDocumentsHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>

namespace bVatBookLines {

// A flag of the journal record ticked ("1").
void SetJournalFlag(TDocument& doc, const QString& key)
{
    doc.JournalRecord->Edit();
    doc.JournalRecord->SetFieldValue(key, cds::Value(QStringLiteral("1")));
    doc.JournalRecord->Post();
}

struct TBasis
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QList<int> Receipts;
    int Entity = 0, Supplier = 0;
    bool Ok = false;

    TBasis()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("v.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("НК-"), QString());
        Host->DefaultLegalEntityId = Entity;
        Supplier = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
        const double rates[] = {18, 10, 0, 20};
        const int count = BenchCount("DN_BENCH_LINES", 1000);
        for (int d = 0; d < count; ++d) {
            const int id = uBenchDocForm::WriteDocument(
                QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 4, 1).addDays(d % 28), QString::number(d + 1), Entity, Supplier,
                [&](TDocument& doc, int id) {
                    SetJournalFlag(doc, QStringLiteral("_ISNDS_"));
                    for (int r = 0; r < 10; ++r) {
                        const double free = 100 + d % 17 + r * 3.33, rate = rates[r % 4];
                        doc.Rows->Insert();
                        doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                        doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r + 1));
                        doc.Rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
                        doc.Rows->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(free));
                        doc.Rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(free * rate / 100));
                        doc.Rows->Post();
                    }
                });
            if (id == 0)
                return;
            Receipts << id;
        }
        RegisterDocumentForms();
        RegisterSettleForms();
        Ok = true;
    }
};

TBasis& Basis()
{
    static TBasis basis;
    return basis;
}

void BM_VatLines_Fill(benchmark::State& state)
{
    if (!Basis().Ok) {
        state.SkipWithError("no basis documents");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new TDocument(nullptr, QStringLiteral("КНИГА_ПОКУПОК"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            state.SkipWithError("no form");
            return;
        }
        QPointer<TD2001DocForm> form;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TD2001DocForm*>(w); f && !before.contains(w))
                form = f;
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        TDnDataSet* rows = form->Document->Rows;
        TScriptedMessageBoxes yes;
        state.ResumeTiming();
        int npp = 0;
        // The first and the last hundred lines timed apart: a fill that grows linearly takes as
        // long for both.
        const int lines = int(Basis().Receipts.size());
        QElapsedTimer clock;
        clock.start();
        qint64 firstHundred = 0, lastHundredFrom = 0;
        for (int basis : Basis().Receipts) {
            if (npp == 100)
                firstHundred = clock.elapsed();
            if (npp == lines - 100)
                lastHundredFrom = clock.elapsed();
            yes.Queue(IDYES);
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(Basis().Supplier));
            rows->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(basis));
            rows->Post();
            form->DocOsnChosen();
        }
        state.PauseTiming();
        if (lines >= 200) {
            state.counters["first_100_ms"] = double(firstHundred);
            state.counters["last_100_ms"] = double(clock.elapsed() - lastHundredFrom);
        }
        double vat = 0;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
            vat += rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble();
        state.counters["vat"] = vat;
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(Basis().Receipts.size());
}

void BM_Isql_GroupedSum(benchmark::State& state)
{
    if (!Basis().Ok) {
        state.SkipWithError("no basis documents");
        return;
    }
    const QString db = Basis().Host->Config()->DBName;
    Basis().Host->CloseDatabase();
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT CONNECT_, STNDS_, SUM(SUMFREE_), SUM(NDS_) FROM DOCT0501 "
                                          "GROUP BY CONNECT_, STNDS_;\nQUIT;\n");
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError("isql-fb failed or missing");
            break;
        }
        benchmark::DoNotOptimize(out.size());
    }
    Basis().Host->OpenDatabase();
}

BENCHMARK(BM_VatLines_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_GroupedSum)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVatBookLines

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VatLines_Fill", "BM_Isql_GroupedSum", "isql-fb summing the basis rows by document and rate");
    });
}
