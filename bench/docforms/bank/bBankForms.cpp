// The bank forms' heavy paths on embedded Firebird, side by side with their references in one run:
// - a statement of DN_BENCH_STATEMENT_ROWS rows (5,000): "Пересчитать сумму" (every row's VAT by the
//   operation's rate, the header's incoming and outgoing totals) and its write, against isql-fb
//   updating the same rows one statement each in one transaction;
// - a payment order of DN_BENCH_ORDER_ROWS rows (1,000) imported into one outgoing statement row
//   (the row replaced by one row per row of the order) and the statement written, against isql-fb
//   inserting as many rows in one transaction;
// - "Заполнить" of the purpose of a DN_BENCH_PURPOSE_ROWS-row order (500) from its own account's
//   template, one budget line per row with its classification, against the same text built by a
//   plain loop over the rows held in memory (the raw limit).

#include "tDocumentFixture.h"

#include "bench/uBenchDocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/bank/uD0601DocForm.h"
#include "docforms/bank/uD0701DocForm.h"
#include "docforms/bank/uPaymentPurpose.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

namespace bBankForms {

using tDocumentFixture::AddRow;
using tDocumentFixture::NewDocument;
using tDocumentFixture::SetValue;

// Qt gives 0 for a variable that is unset or not a number, so zero, a negative value and text all
// end in the fallback.
int RowsOf(const char* variable, int fallback)
{
    const int n = qEnvironmentVariableIntValue(variable);
    return n > 0 ? n : fallback;
}

// State shared by every benchmark below: the database, the ids of the rows and documents created
// in it, and the row counts. An id of 0 means the row or document was not created.
struct TWorld
{
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Party = 0, Account = 0, OwnAccount = 0, VatOperation = 0, Outgoing = 0;
    int Statement = 0, Order = 0, PurposeOrder = 0;
    int StatementRows = 0, OrderRows = 0, PurposeRows = 0;
    // The purpose's rows as the loop of the reference holds them: codes and amounts.
    struct TBudgetRow
    {
        QString Kbk, Kosgu;
        double Amount = 0;
    };
    // Filled in the same loop and order as the rows of PurposeOrder, because the in-memory text is
    // compared with the text the form gives.
    std::vector<TBudgetRow> BudgetRows;
    // Template holds the finished purpose text read from the form by BM_PurposeFill, not the
    // pattern, which is kTemplate; it stays empty until that benchmark has succeeded. A non-empty
    // Error makes Ready skip each benchmark.
    QString Template, Error;
};

// The part in braces is repeated for each row with its own amount, while the amounts after it are
// those of the whole order. BM_PurposeFill checks the beginning of the result, so a change here
// must be carried over to that check.
const QString kTemplate = QStringLiteral("Оплата {<Прямой получатель по ППП> <Код по ЭКР> <Сумма>;} итого <Сумма> <Сумма НДС>");

// Writes the document and returns its journal id, or 0 when the write fails. The caller keeps
// ownership; the id is read from the journal record after the write.
int WrittenDocument(std::unique_ptr<TDocument>& doc)
{
    if (!doc->ApplyDocument())
        return 0;
    return RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
}

// The lambda runs once, on the first call, and later calls get the same pointer. The benchmarks
// call this ahead of their timing loops, so the setup is never measured. The pointer is returned
// after a failure too, so callers must pass it through Ready before using any id.
TWorld* World()
{
    static TWorld* world = [] {
        auto* w = new TWorld;
        w->Db = w->Dir.path() + QStringLiteral("/b.fdb");
        w->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), w->Db);
        if (!w->Host->Open(true)) {
            w->Error = w->Host->Error;
            return w;
        }
        w->Host->ReadRightHook = nullptr;
        w->Host->WriteRightHook = nullptr;
        // Whatever the scripted message boxes report as a failure is dropped here, so the
        // benchmarks have to check results themselves: the return values, row counts and texts.
        TScriptedMessageBoxes::SetFailureReporter([](const QString&) {});
        w->StatementRows = RowsOf("DN_BENCH_STATEMENT_ROWS", 5000);
        w->OrderRows = RowsOf("DN_BENCH_ORDER_ROWS", 1000);
        w->PurposeRows = RowsOf("DN_BENCH_PURPOSE_ROWS", 500);
        w->Entity = w->Host->AddLegalEntity(QStringLiteral("БН-"), QString());
        w->Host->DefaultLegalEntityId = w->Entity;
        w->Party = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
        w->Account = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), {{QStringLiteral("DESCR_"), QStringLiteral("р/с 1")}});
        // The order's purpose is built from this account. BM_PurposeLoopInMemory repeats the same
        // ending, separator, flag and number in its own data, so the two places must change
        // together or the texts will differ.
        w->OwnAccount = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                        {{QStringLiteral("DESCR_"), QStringLiteral("р/с основной")},
                                         {QStringLiteral("STHET_"), QStringLiteral("40702810000000000001")},
                                         {QStringLiteral("VIDKOP_"), QStringLiteral("-00")},
                                         {QStringLiteral("DECSEP_"), QStringLiteral("-")},
                                         {QStringLiteral("ALLKBK_"), QStringLiteral("1")},
                                         {QStringLiteral("MEMOSH_"), kTemplate}});
        w->VatOperation = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Оплата с НДС")},
                                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                                {QStringLiteral("ISCNTNDS_"), QStringLiteral("1")}});
        w->Outgoing = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                                      {{QStringLiteral("DESCR_"), QStringLiteral("Оплата поставщику")}, {QStringLiteral("ISCREDIT_"), QStringLiteral("1")}});

        // The statement: rows in and out without VAT yet, under an operation that counts it at 20%.
        {
            // The rate of 20 is set in the journal record and the rows start with zero VAT, so the
            // amounts come only from the recalculation. The document lives in its own block and is
            // gone before the next one is made.
            auto doc = NewDocument(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), QDate(2024, 6, 3), QStringLiteral("В-1"), w->Entity);
            SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(w->VatOperation));
            SetValue(doc->JournalRecord, "_ISNDS_", cds::Value(QStringLiteral("1")));
            SetValue(doc->JournalRecord, "_STNDS_", cds::Value(20.0));
            SetValue(doc->Header, "_IDLS_", cds::Value(w->Account));
            for (int i = 0; i < w->StatementRows; ++i) {
                // Amounts run from 100 to 1096 and then start again: row index 996 gets 1096,
                // index 997 gets 100.
                AddRow(*doc, i + 1, 100 + i % 997, 0, 0);
                // Every third row, beginning with the first, is marked '0' and the others '1'. Of
                // 5,000 rows that is 1,667 against 3,333; a single row would leave no '1' row for
                // the total in CTSUM_.
                SetValue(doc->Rows, "_ISCREDIT_", cds::Value(i % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1")));
                SetValue(doc->Rows, "_IDKAG_", cds::Value(w->Party));
            }
            w->Statement = WrittenDocument(doc);
        }
        // The order imported into a statement row.
        {
            auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 6, 3), QStringLiteral("П-1"), w->Entity);
            SetValue(doc->Header, "_IDLS_", cds::Value(w->Account));
            SetValue(doc->Header, "_IDKAG_", cds::Value(w->Party));
            double total = 0;
            for (int i = 0; i < w->OrderRows; ++i) {
                // Amounts run from 10 to 98 and repeat after 89 rows. BM_IsqlInsertStatementRows
                // uses the same formula, so both sides store the same sums.
                AddRow(*doc, i + 1, 10 + i % 89, 0, 0);
                total += 10 + i % 89;
            }
            // The document sum is set by hand to the total of the rows; for 1,000 rows that is 11
            // full rounds of 4,806 plus 420, or 53,286.
            SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(total));
            w->Order = WrittenDocument(doc);
        }
        // The order whose purpose is filled: each row with a classification code and a КОСГУ code.
        {
            QList<int> kbk, kosgu;
            for (int i = 0; i < 20; ++i) {
                // The index is padded to two digits, so the twenty codes run from 18210102000 to
                // 18210102019 and have equal length.
                kbk << w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("182101020%1").arg(i, 2, 10, QLatin1Char('0'))},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
                // Twenty codes from 211 to 230, kept at the same index as the codes of the other
                // list.
                kosgu << w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QString::number(211 + i)},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
            }
            auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 6, 4), QStringLiteral("П-2"), w->Entity);
            SetValue(doc->Header, "_IDLS_", cds::Value(w->OwnAccount));
            SetValue(doc->Header, "_IDKAG_", cds::Value(w->Party));
            SetValue(doc->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
            double total = 0;
            for (int i = 0; i < w->PurposeRows; ++i) {
                const double amount = 1000 + i;
                AddRow(*doc, i + 1, amount, 0, 0);
                // The first code changes with every row and the second with every third one, both
                // wrapping after twenty. Row index 65 takes 18210102005, then 65 / 3 = 21, which
                // wraps to 1 and gives 212, with the amount 1065.
                SetValue(doc->Rows, "_IDANL1BS_", cds::Value(kbk.at(i % kbk.size())));
                SetValue(doc->Rows, "_IDANL2BS_", cds::Value(kosgu.at((i / 3) % kosgu.size())));
                // The codes are computed again from the same indexes rather than read back, so
                // this expression and the two assignments above must stay in step with the lists.
                w->BudgetRows.push_back({QStringLiteral("182101020%1").arg(i % kbk.size(), 2, 10, QLatin1Char('0')),
                                         QString::number(211 + (i / 3) % kosgu.size()), amount});
                total += amount;
            }
            SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(total));
            w->PurposeOrder = WrittenDocument(doc);
        }
        // A failed write left 0 in its id; one such id is enough to stop all the benchmarks,
        // including those that do not use that document.
        if (!w->Statement || !w->Order || !w->PurposeOrder)
            w->Error = QStringLiteral("the documents were not written");
        // The setup documents are built directly on TDocument, so the forms are registered only
        // now, before the first benchmark opens one.
        RegisterDocumentForms();
        RegisterBankForms();
        return w;
    }();
    return world;
}

// Turns a setup error into a skipped benchmark. The caller must return on false: SkipWithError
// marks the run but does not leave the function.
bool Ready(benchmark::State& state, TWorld* w)
{
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.toUtf8().constData());
        return false;
    }
    return true;
}

using uBenchDocForm::DocumentForm;

// ---- "Пересчитать сумму" of the statement and its write ----

void BM_StatementRecalcAndWrite(benchmark::State& state)
{
    // Only the recalculation and the write are timed; resetting the rows, opening the form and
    // checking the result happen while the timer is stopped.
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // The VAT the previous round wrote is taken away again, so that every row changes.
        w->Host->Exec(QStringLiteral("UPDATE DOCT0701 SET NDS_ = 0 WHERE CONNECT_ = %1").arg(w->Statement));
        // Opened after the reset, so that the form loads rows with zero VAT. The document is found
        // by its id, hence the empty kind.
        QPointer<TD0701DocForm> form = DocumentForm<TD0701DocForm>(new TDocument(nullptr, QString(), w->Statement), domEdit);
        if (!form) {
            state.SkipWithError("the statement does not open");
            return;
        }
        TScriptedMessageBoxes quiet;
        state.ResumeTiming();
        form->cmdCheckSumInDocumentExecute();
        const bool written = form->cmdWriteExecute();
        state.PauseTiming();
        // Read before the form is deleted, since the document is reached through it.
        const double out = form->Document->HeaderValue(QStringLiteral("_CTSUM_")).toDouble();
        delete form.data();
        // Queries the statement's rows that still have zero VAT, to see that the write reached the
        // database. The smallest amount is 100, so at 20% no VAT can round to zero, and a single
        // match means a row was missed.
        TDnDataSet vat(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.БАНКОВСКАЯ_ВЫПИСКА"));
        vat.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(w->Statement), QStringLiteral("="), QStringLiteral("and"), true);
        vat.AddFieldCondition(QStringLiteral("_NDS_"), cds::Value(0.0), QStringLiteral("="), QStringLiteral("and"), true);
        if (!written || out <= 0 || vat.RecordCount() != 0) {
            state.SkipWithError("the statement was not recalculated and written");
            return;
        }
        state.counters["rows"] = w->StatementRows;
        // The timer has to run again at the end of the pass, because the library stops it itself
        // when the loop finishes.
        state.ResumeTiming();
    }
}

// The ids and the script are prepared once, before the loop; each pass resets the VAT and runs the
// same script again.
void BM_IsqlUpdateStatementRows(benchmark::State& state)
{
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    QList<int> ids;
    {
        // The block ends the data set's life before isql-fb is started on the database.
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.БАНКОВСКАЯ_ВЫПИСКА"));
        rows.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(w->Statement), QStringLiteral("="), QStringLiteral("and"), true);
        for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next())
            ids << RefIdOf(rows.GetFieldValue(QStringLiteral("_ID_")));
    }
    // Nothing is committed until the COMMIT at the end, so all the row updates and the header
    // update form one transaction.
    QString script = QStringLiteral("SET AUTODDL OFF;\n");
    // One statement per row, addressed by its key; a sum of 150 gets a VAT of 30.
    for (const int id : ids)
        script += QStringLiteral("UPDATE DOCT0701 SET NDS_ = ROUND(SUM_ * 20 / 100, 2) WHERE ID_ = %1;\n").arg(id);
    // The header gets the '0' rows in DTSUM_ and the '1' rows in CTSUM_. The one argument replaces
    // all three occurrences of %1.
    script += QStringLiteral("UPDATE DOCH0701 SET DTSUM_ = (SELECT SUM(SUM_) FROM DOCT0701 WHERE CONNECT_ = %1 AND ISCREDIT_ = '0'), "
                             "CTSUM_ = (SELECT SUM(SUM_) FROM DOCT0701 WHERE CONNECT_ = %1 AND ISCREDIT_ = '1') WHERE CONNECT_ = %1;\n"
                             "COMMIT;\nQUIT;\n")
                  .arg(w->Statement);
    for (auto _ : state) {
        state.PauseTiming();
        // The script commits, so without this reset the second pass would write values the rows
        // already have.
        w->Host->Exec(QStringLiteral("UPDATE DOCT0701 SET NDS_ = 0 WHERE CONNECT_ = %1").arg(w->Statement));
        // Called with the timer stopped and expected to return with it stopped, as ResumeTiming
        // follows; the state is passed in so that the call can time the run itself.
        const QString error = RunIsqlTimed(state, *w->Host, w->Db, script);
        if (!error.isEmpty()) {
            state.SkipWithError(("isql-fb: " + error.left(300)).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = ids.size();
}

// ---- a payment order imported into one statement row ----

void BM_ImportOrderAndWrite(benchmark::State& state)
{
    // Each pass starts from a new, unsaved statement with one row, so no pass sees the rows
    // imported by an earlier one.
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0701DocForm> form = DocumentForm<TD0701DocForm>(new TDocument(nullptr, QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), 0, true, false), domNew);
        if (!form) {
            state.SkipWithError("no statement form");
            return;
        }
        SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(w->Entity));
        SetValue(form->Document->Header, "_IDLS_", cds::Value(w->Account));
        // The amount of 1 is only a filler: this is the row that the import replaces.
        AddRow(*form->Document, 1, 1, 0, 0);
        SetValue(form->Document->Rows, "_IDPOPER_", cds::Value(w->Outgoing));
        // The operation was put straight into the data set, so the form is told of the change
        // here, before the order is set in the row and imported.
        form->POperChanged(true);
        SetValue(form->Document->Rows, "_IDPPOSN_", cds::Value(w->Order));
        // Holds a single Yes, for the question asked during the timed part.
        TScriptedMessageBoxes answers({IDYES});
        state.ResumeTiming();
        const bool imported = form->ImportPaymentDocument();
        // The write is not tried after a failed import, so a true value here means that both steps
        // succeeded.
        const bool written = imported && form->cmdWriteExecute();
        state.PauseTiming();
        const int rows = form->Document->Rows->RecordCount();
        delete form.data();
        // The count must equal the order's rows exactly: with 1,000 of them, 1,001 would mean that
        // the filler row was kept beside the imported ones.
        if (!written || rows != w->OrderRows) {
            state.SkipWithError(QStringLiteral("imported %1, written %2, rows %3").arg(imported).arg(written).arg(rows).toUtf8().constData());
            return;
        }
        state.counters["rows"] = rows;
        state.ResumeTiming();
    }
}

void BM_IsqlInsertStatementRows(benchmark::State& state)
{
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    // Static, so that numbering goes on if the library calls the function again. The inserted rows
    // are committed and stay in the table, and a repeated batch number would repeat their ids.
    // With 1,000 rows, batch 1 takes 8001000 to 8001999 and batch 2 starts at 8002000.
    static int batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++batch;
        // The script differs in every pass because of the ids, so it is built anew, with the timer
        // stopped.
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        for (int i = 0; i < w->OrderRows; ++i)
            script += QStringLiteral("INSERT INTO DOCT0701 (ID_, CONNECT_, NPP_, SUM_, NDS_, IDKAG_, IDPOPER_, ISCREDIT_, IDPPOSN_) VALUES "
                                     "(%1, %2, %3, %4, 0, %5, %6, '1', %7);\n")
                          .arg(8000000 + batch * w->OrderRows + i)
                          .arg(9000000 + batch)
                          .arg(i + 1)
                          .arg(10 + i % 89)
                          .arg(w->Party)
                          .arg(w->Outgoing)
                          .arg(w->Order);
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        const QString error = RunIsqlTimed(state, *w->Host, w->Db, script);
        if (!error.isEmpty()) {
            state.SkipWithError(("isql-fb: " + error.left(300)).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = w->OrderRows;
}

// ---- "Заполнить" of the purpose ----

void BM_PurposeFill(benchmark::State& state)
{
    // The form is opened once and reused for all passes, so the timing covers only the filling and
    // not the loading of the order.
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    QPointer<TD0601DocForm> form = DocumentForm<TD0601DocForm>(new TDocument(nullptr, QString(), w->PurposeOrder), domEdit);
    if (!form) {
        state.SkipWithError("the order does not open");
        return;
    }
    QString text;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from an empty memo, so the text checked afterwards comes from the last
        // fill alone.
        form->ctMemoNaznPl->clear();
        state.ResumeTiming();
        form->cmdFillNaznPlExecute();
        state.PauseTiming();
        text = form->ctMemoNaznPl->toPlainText();
        state.ResumeTiming();
    }
    delete form.data();
    // Checks the first two rows: codes ending in 00 and 01, amounts 1000 and 1001 with the
    // account's "-00" ending. An order of fewer than two rows would fail here.
    if (!text.startsWith(QStringLiteral("Оплата 18210102000 1000-00;18210102001 1001-00;"))) {
        state.SkipWithError(("unexpected purpose: " + text.left(80)).toUtf8().constData());
        return;
    }
    // Kept for BM_PurposeLoopInMemory, which compares its own text with this one.
    w->Template = text;
    state.counters["rows"] = w->PurposeRows;
    state.counters["chars"] = text.size();
}

void BM_PurposeLoopInMemory(benchmark::State& state)
{
    // Needs nothing from the database during the loop. The text comparison comes after the timing
    // and is left out when BM_PurposeFill has not stored its text, for example when a filter
    // excludes it.
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    QString text;
    for (auto _ : state) {
        // Built anew in each pass; otherwise the lines and the total would pile up from one pass
        // to the next.
        PaymentPurpose::TPurposeData data;
        data.Template = kTemplate;
        // Must equal the values given to the own account in World, in the order of this
        // structure's fields.
        data.Account = {QStringLiteral("-00"), QStringLiteral("-"), QString(), QStringLiteral("1"), QStringLiteral("40702810000000000001")};
        data.VatIncluded = true;
        for (const TWorld::TBudgetRow& r : w->BudgetRows) {
            data.Lines << PaymentPurpose::BudgetLine(r.Kbk, QString(), r.Kosgu, QString(), r.Amount, true);
            data.Total += r.Amount;
        }
        text = PaymentPurpose::BuildPurposeFromTemplate(data);
        benchmark::DoNotOptimize(text.size());
    }
    // The form keeps what its three stored parts hold of the text.
    if (!w->Template.isEmpty() && !QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).startsWith(w->Template))
        state.SkipWithError("the loop builds another text than the form");
    state.counters["rows"] = w->PurposeRows;
    state.counters["chars"] = text.size();
}

BENCHMARK(BM_StatementRecalcAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlUpdateStatementRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportOrderAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertStatementRows)->Unit(benchmark::kMillisecond)->Iterations(3);
// Registered before the in-memory loop, since benchmarks run in this order and the loop compares
// its text with the one stored here.
BENCHMARK(BM_PurposeFill)->Unit(benchmark::kMillisecond)->Iterations(3);
// No fixed number of iterations: one pass is short, so the library chooses how many to run.
BENCHMARK(BM_PurposeLoopInMemory)->Unit(benchmark::kMillisecond);

}  // namespace bBankForms

int main(int argc, char** argv)
{
    // Each pair names our benchmark first and its reference second. The names are plain strings,
    // so renaming a benchmark function means changing them here as well.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_StatementRecalcAndWrite", "BM_IsqlUpdateStatementRows", "isql-fb updating the same rows in one transaction");
        r.PrintRatio("BM_ImportOrderAndWrite", "BM_IsqlInsertStatementRows", "isql-fb inserting the rows in one transaction");
        r.PrintRatio("BM_PurposeFill", "BM_PurposeLoopInMemory", "the same text by a plain loop in memory");
    });
}
