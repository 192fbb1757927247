// A document of 1,000 rows in the document form base, offscreen, on embedded Firebird: opening it
// in its form, changing one row's sum (the journal sums recomputed from every row), writing and
// posting, each step timed; side by side with the raw limit, the same 1,000 rows inserted by one
// prepared INSERT through the Firebird layer in one transaction. DN_BENCH_ROWS sets another count.

#include "tDocumentsHost.h"

#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace bDocForm {

// Measures one document's way through the form base and, beside it, a bare insert of as many rows.
// Both benchmarks build a fresh temporary database through TDb while timing is paused, so neither
// sees rows left by the other. The form benchmark stores a document, opens it, edits a row, writes
// and posts, and one clock restarted after each step yields the four counters. Both take their row
// count from the function below, where an unset, non-numeric, zero or negative variable reads as
// 1000.
int Rows()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_ROWS");
    return n > 0 ? n : 1000;
}

const QString kKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");

// One benchmark's database and the ids needed to fill it. Dir is declared before Host, so Host is
// destroyed first and the directory is removed only after the host has gone.
struct TDb
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Operation = 0;
    // Makes the database; false (the benchmark skipped) when it cannot be made.
    bool Open(benchmark::State& state)
    {
        if (!Make())
            state.SkipWithError("database not made");
        // Make's own result went only into the skip message. Its failures leave Operation without
        // a positive id, so this test gives the caller the same answer.
        return Host && Operation > 0;
    }
    bool Make()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.path() + QStringLiteral("/f.fdb"));
        Host->SetSuppressMessages(true);
        if (!Host->Open(true))
            return false;
        // The legal entity comes first because its id serves twice: as the host's default and, in
        // Document(), as the journal record's _IDURL_.
        Entity = Host->AddLegalEntity(QStringLiteral("ПТ-"), QString());
        Host->DefaultLegalEntityId = Entity;
        // OWNER_ holds the id of kKind, which ties the operation to the same document kind that
        // Document() creates.
        Operation = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Услуги")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                       {QStringLiteral("ISUSLUGA_"), QStringLiteral("1")},
                                                                       {QStringLiteral("OWNER_"), Host->KindId(kKind)}});
        // Hangs on the operation through OWNER_, so it can be added only once Operation is known.
        // The sum and both accounts are given as names, not as ids or amounts.
        Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), Operation},
                                                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                            {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                            {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                            {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                            {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                            {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}});
        return Operation > 0;
    }
    // A stored document of the rows (each of its own accounts pair, so the entries stay apart).
    int Document()
    {
        // Id 0 stands for a document not stored yet; its journal record, header and rows are then
        // filled straight through the data sets, with no form involved.
        TDocument doc(nullptr, kKind, 0, false, false);
        TDnDataSet* j = doc.JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
        j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 6, 3)));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("ПТ-1")));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(Operation));
        j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
        j->Post();
        // The id can be read only after the journal record is posted. The header and each row
        // carry it in _CONNECT_, so the journal record has to come first.
        const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        doc.Header->Insert();
        doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        doc.Header->Post();
        // Looked up once before the loop, so the rows share one debit and one credit account.
        const int debit = AccountIdByCode(QStringLiteral(" 84.02")), credit = AccountIdByCode(QStringLiteral(" 84.01"));
        for (int r = 1; r <= Rows(); ++r) {
            doc.Rows->Insert();
            doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r));
            // Sums run from 10 to 106 and repeat every 97 rows: row 1 gets 11, row 96 gets 106,
            // row 97 gets 10.
            doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0 + r % 97));
            doc.Rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit));
            doc.Rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit));
            doc.Rows->Post();
        }
        // Brings the document's sum in line with the new rows before ApplyDocument stores them
        // together.
        doc.RecalcDocSumFromRows(false);
        // A failed write comes back as 0, which the benchmark reports as "document not written".
        return doc.ApplyDocument() ? RefIdOf(doc.JournalValue(QStringLiteral("_ID_"))) : 0;
    }
};

// OpenDocumentForm answers only whether it succeeded, so the form is found afterwards among the
// top-level widgets by the document it holds. Returns null when no form holds doc.
TCustomDocumentForm* OpenedForm(TDocument* doc)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TCustomDocumentForm*>(w); f && f->Document == doc)
            return f;
    return nullptr;
}

void BM_DocumentForm_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        // Leaving the loop early is allowed by the benchmark library only once SkipWithError has
        // been called, which Open does on failure.
        if (!db.Open(state))
            return;
        // Puts the base form class itself under this key, so the document opens in
        // TCustomDocumentForm. It has to happen before OpenDocumentForm and is undone at the end
        // of the iteration.
        RegisterDocumentFormClass<TCustomDocumentForm>(TFormDocumentFactory::ClassOfKey(QStringLiteral("etD0501DocForm")));
        const int id = db.Document();
        if (id == 0) {
            state.SkipWithError("document not written");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto* doc = new TDocument(nullptr, kKind, id, true, false);
        if (!OpenDocumentForm(doc, domEdit)) {
            state.SkipWithError("form not opened");
            return;
        }
        TCustomDocumentForm* form = OpenedForm(doc);
        // Handles the events queued by opening, so that their cost falls into open_ms and not into
        // the next step.
        QApplication::processEvents();
        // restart() returns the milliseconds elapsed and starts again at once, so the four steps
        // follow one another without a gap.
        const qint64 open = clock.restart();
        TDnDataSet* rows = doc->Rows;
        rows->ctClientDataSet1->First();
        rows->Edit();
        // Lies outside the generated range of 10 to 106, so the edit is a real change whichever
        // row comes first.
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1234.5));
        rows->Post();
        form->RecalcDocumentTotals(false);
        const qint64 change = clock.restart();
        // Called by hand, as no event loop runs between these steps; its time counts towards
        // write_ms.
        form->ApplicationEvents1Idle();
        const bool written = form->cmdWriteExecute();
        const qint64 write = clock.restart();
        const bool posted = form->cmdCustomMakeActionsExecute();
        const qint64 post = clock.restart();
        state.PauseTiming();
        // Both results are looked at only after the clock has stopped. When both steps fail, "not
        // written" is reported, since posting depends on the write.
        if (!written || !posted)
            state.SkipWithError(written ? "not posted" : "not written");
        // Guarded pointers, because deleting one form may take another with it; such an entry
        // turns null and deleting null does nothing.
        QList<QPointer<QWidget>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDocumentForm*>(w))
                forms << w;
        for (const QPointer<QWidget>& w : forms)
            delete w.data();
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(QStringLiteral("etD0501DocForm")));
        state.counters["open_ms"] = double(open);
        state.counters["change_ms"] = double(change);
        state.counters["write_ms"] = double(write);
        state.counters["post_ms"] = double(post);
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows();
}

// The raw limit: the rows by one prepared INSERT in one transaction.
void BM_PreparedInsert_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TDb db;
        if (!db.Open(state))
            return;
        // Uses the host's own connection, so both benchmarks work on a database made in the same
        // way.
        TFbDatabase& fb = db.Host->FIBDatabase;
        state.ResumeTiming();
        TFbTransaction tr(fb);
        tr.Start();
        TFbStatement insert(fb, tr);
        // Prepared once; the loop only binds new values and executes.
        insert.Prepare(QStringLiteral("INSERT INTO DOCT0501 (ID_, CONNECT_, NPP_, SUM_, IDACCBS_, IDACCKS_) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int r = 1; r <= Rows(); ++r) {
            // Ids start at 2000001 and the sums follow the formula of Document(), so row 1 again
            // carries 11.
            insert.SetParams({2000000 + r, 1000000, r, 10.0 + r % 97, 1, 2});
            insert.Execute();
        }
        // Inside the timed part, so the cost of making the rows permanent is counted.
        tr.Commit();
    }
    state.counters["rows"] = Rows();
}

// A single iteration, so each counter shows one measured run, not an average.
BENCHMARK(BM_DocumentForm_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreparedInsert_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bDocForm

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The strings are the names of the functions registered above; a renamed benchmark has to
        // be renamed here too.
        reporter.PrintRatio("BM_DocumentForm_Firebird", "BM_PreparedInsert_Firebird", "prepared INSERT of the same rows");
    });
}
