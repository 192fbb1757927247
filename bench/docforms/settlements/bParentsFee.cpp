// The parents' fee accrual for DN_BENCH_CHILDREN children (2,000 by default) side by side with
// isql-fb, in one run, on embedded Firebird.
//
// Ours: a new fee form gets one row per child (the terms taken from the child's card as the
// counterparty frame is left, the accounts of the row set), then "Провести" writes the document
// and posts it by its operation's template, one entry per row. The rows are typed untimed; the
// write and the posting are timed. Reference: isql-fb inserting the same journal record, header,
// rows and one entry per row in one transaction.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/settlements/uD2401DocForm.h"
#include "docforms/settlements/uSettleFormsRegistration.h"
#include "tDocumentsHost.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

namespace bParentsFee {

// Times one fee document with a row per child through the real form, then a similar set of inserts
// as one SQL script. A single world, built on first use, holds the temporary database, the host
// and the ids that both benchmarks share; a failure while building it is kept as text and makes
// both skip. The form path opens and fills a form, runs its write command and counts the posted
// entries, with only the command timed. The script path closes the host's database for the run and
// opens it again afterwards.
struct TWorld
{
    // Declared before Host and so destroyed after it: the host goes first, then the directory with
    // the database file.
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QList<int> Children;
    int Entity = 0, Operation = 0, Debit = 0, Credit = 0, KindId = 0;
    QString Error;

    TWorld()
    {
        Db = Dir.filePath(QStringLiteral("f.fdb"));
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Db);
        if (!Host->Open(true)) {
            Error = Host->Error.isEmpty() ? QStringLiteral("no database") : Host->Error;
            return;
        }
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Host->FullRightsHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("РП-"), QString());
        Host->DefaultLegalEntityId = Entity;
        KindId = Host->KindId(QStringLiteral("НАЧИСЛЕНИЕ_РП"));
        // The codes are looked up with their leading space. An id that is not positive is caught
        // by the check near the end of the constructor.
        Debit = AccountIdByCode(QStringLiteral(" 62.01"));
        Credit = AccountIdByCode(QStringLiteral(" 90.01.1"));
        Operation = Host->AddRowEntryOperation(QStringLiteral("НАЧИСЛЕНИЕ_РП"), QStringLiteral("Начисление платы"),
                                               QStringLiteral("ДОК.СУМ."));
        // Children of the three variants of payment: a share of the basic fee, a fixed sum, a daily rate.
        const int count = BenchCount("DN_BENCH_CHILDREN", 2000);
        // Remainders spread the terms: i = 4 gives variant 1, share 54, fixed sum 804 and daily
        // rate 64. Shares run from 50 to 99, fixed sums from 800 to 999 and daily rates from 60 to
        // 99.
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Ребенок %1").arg(i + 1);
            const int card = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), name},
                                                                              {QStringLiteral("VAROPL_"), QString::number(i % 3)},
                                                                              {QStringLiteral("PROPL_"), 50 + i % 50},
                                                                              {QStringLiteral("FIXSTAVKA_"), 800 + i % 200},
                                                                              {QStringLiteral("DAYSTAVKA_"), 60 + i % 40}});
            // The list keeps the counterparty's id, not the card's: a fee row names the
            // counterparty, whose IDDETI_ leads to the card with the terms.
            Children << Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), name},
                                                                                {QStringLiteral("IDDETI_"), card},
                                                                                {QStringLiteral("TYPEKAG_"), QStringLiteral("5")}});
        }
        if (Debit <= 0 || Credit <= 0 || Operation <= 0 || Children.size() != count) {
            Error = QStringLiteral("the chart, the operation or the children are missing");
            return;
        }
        RegisterDocumentForms();
        RegisterSettleForms();
    }
};

// The local static is built by the first call, made from Ready before the measured loop, so
// creating the database and the children enters no timing.
TWorld& World()
{
    static TWorld world;
    return world;
}

// On false the state already carries the error, and the caller has to return without entering its
// loop.
bool Ready(benchmark::State& state)
{
    if (World().Error.isEmpty())
        return true;
    state.SkipWithError(World().Error.left(300).toUtf8().constData());
    return false;
}

// A new fee form with a row per child typed; none (the benchmark skipped) when it did not open.
QPointer<TD2401DocForm> FilledForm(benchmark::State& state, int serial)
{
    TWorld& w = World();
    auto* doc = new TDocument(nullptr, QStringLiteral("НАЧИСЛЕНИЕ_РП"), 0, true, false);
    // The widgets open beforehand are remembered because OpenDocumentForm hands back no form here:
    // the new one is found as the TD2401DocForm that was not in this list.
    const QWidgetList before = QApplication::topLevelWidgets();
    QPointer<TD2401DocForm> form;
    if (OpenDocumentForm(doc, domNew))
        for (QWidget* x : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TD2401DocForm*>(x); f && !before.contains(x))
                form = f;
    if (!form) {
        state.SkipWithError("the fee form did not open");
        return nullptr;
    }
    TDnDataSet* journal = form->Document->JournalRecord;
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(w.Entity));
    // The serial keeps document numbers apart in the shared database: РП-1, then РП-2.
    journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("РП-%1").arg(serial)));
    journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 5, 31)));
    journal->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(w.Operation));
    journal->Post();
    TDnDataSet* header = form->Document->Header;
    header->Edit();
    // The basic fee of 1500 is the same figure that the isql-fb script puts into OSNSTAVKA_.
    header->SetFieldValue(QStringLiteral("_OSNSTAVKA_"), header->PadValue(QStringLiteral("_OSNSTAVKA_"), QStringLiteral("1500")));
    header->Post();
    TDnDataSet* rows = form->Document->Rows;
    int npp = 0;
    for (int child : w.Children) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        rows->SetFieldValue(QStringLiteral("_COLDAY_"), cds::Value(20.0));
        rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(child));
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(w.Debit));
        // The child's counterparty is also the first debit analytic, as in the reference rows,
        // where one marker fills both columns.
        rows->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(child));
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(w.Credit));
        rows->Post();
        // Setting fields from code does not leave the frame, so its exit handler is called by
        // hand, once per child, while the row just posted is the current one.
        form->ctRefChoiceFrameKAGExit();
    }
    return form;
}

// The entries of a document that are posted.
int PostedEntries(int documentId)
{
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), documentId);
    if (!entries.Open())
        return -1;
    int posted = 0;
    cds::ClientDataSet* c = entries.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        posted += c->FieldByName(QStringLiteral("ISPOST_"))->AsValue().toString().trimmed() == QLatin1String("1");
    return posted;
}

void BM_Fee_WriteAndPost(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // Static, so that numbering goes on if the library calls this function more than once on the
    // same database.
    static int serial = 0;
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD2401DocForm> form = FilledForm(state, ++serial);
        if (!form)
            return;
        // No answer is queued, as no question is expected; the text of whatever is asked is added
        // to the failure message below.
        TScriptedMessageBoxes unexpected;
        state.ResumeTiming();
        // The only timed step: opening the form, typing the rows and checking the entries all
        // happen with the timer stopped.
        const bool done = form->cmdCustomMakeActionsExecute();
        state.PauseTiming();
        // The id is read through the form, so this has to come before the form is deleted.
        const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        entries = PostedEntries(id);
        QString said;
        for (const auto& a : unexpected.Asked())
            said += QLatin1Char(' ') + a.Text;
        form->hide();
        delete form.data();
        QCoreApplication::processEvents();
        // Success needs both the command's own result and exactly one posted entry per child: with
        // 2,000 children, 1,999 entries fail the run.
        if (!done || entries != World().Children.size()) {
            state.SkipWithError(QStringLiteral("not written and posted (%1 entries)%2").arg(entries).arg(said).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double(World().Children.size());
    state.counters["entries"] = entries;
}

// isql-fb: the journal record, the header, a row per child and an entry per row in one transaction.
void BM_Isql_FeeRowsAndEntries(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TWorld& w = World();
    static int batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++batch;
        // Each batch takes its own ids: batch 1 is document 9000001, with rows from 20010000 and
        // entries from 30010000. The step of 10,000 keeps two batches apart as long as there are
        // no more than 10,000 children.
        const int doc = 9000000 + batch;
        const QString date = QStringLiteral("31.05.2024");
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDURL_, IDCODE_, IDHOPER_, DOCNUM_, "
                                 "DOCSUM_, ISPOST_, DEL_, IDUA_) VALUES (%1, 0, '%2', '12:00:00', %3, %4, %5, 'И-%6', 0, '1', '0', 0);\n"
                                 "INSERT INTO DOCH2401 (ID_, CONNECT_, OSNSTAVKA_) VALUES (%1, %1, 1500);\n")
                      .arg(doc)
                      .arg(date)
                      .arg(w.Entity)
                      .arg(w.KindId)
                      .arg(w.Operation)
                      .arg(batch);
        for (int i = 0; i < w.Children.size(); ++i) {
            // Sums run from 750.00 to 999.00 and then repeat, so i = 300 gives 800.00. The row and
            // its entry get the same sum.
            const QString sum = QString::number(750 + i % 250) + QStringLiteral(".00");
            // QString::arg fills every occurrence of a marker, so %4 serves as counterparty and
            // analytic in both inserts. %10 is read as marker ten, not as %1 followed by a zero.
            script += QStringLiteral("INSERT INTO DOCT2401 (ID_, CONNECT_, NPP_, IDKAG_, COLDAY_, SUM_, IDACCBS_, IDANL1BS_, IDACCKS_) VALUES "
                                     "(%1, %2, %3, %4, 20, %5, %6, %4, %7);\n"
                                     "INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDACCDT_, IDANL1DT_, IDACCCT_, SUM_, "
                                     "IDURL_, IDUA_, IDCUR_, ISPOST_, DEL_, ISHAND_) VALUES "
                                     "(%8, %2, '%9', '12:00:00', %6, %4, %7, %5, %10, 0, 0, '1', '0', '0');\n")
                          .arg(20000000 + batch * 10000 + i)
                          .arg(doc)
                          .arg(i + 1)
                          .arg(w.Children[i])
                          .arg(sum)
                          .arg(w.Debit)
                          .arg(w.Credit)
                          .arg(30000000 + batch * 10000 + i)
                          .arg(date)
                          .arg(w.Entity);
        }
        // The single COMMIT comes after the last insert, which puts the whole document into one
        // transaction.
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        // The host gives up its connection before isql-fb opens the same database, and this is
        // done before the timer starts again.
        w.Host->CloseDatabase();
        state.ResumeTiming();
        const QString error = RunIsql(w.Db, script);
        state.PauseTiming();
        // Reopened before the error is looked at, so the host has its database back even after a
        // failed script.
        w.Host->OpenDatabase();
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["rows"] = double(w.Children.size());
}

// One iteration each: another would add a further document with all its rows and entries to the
// same database.
BENCHMARK(BM_Fee_WriteAndPost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_FeeRowsAndEntries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bParentsFee

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The names are those of the functions registered above; renaming a benchmark means
        // changing them here too.
        r.PrintRatio("BM_Fee_WriteAndPost", "BM_Isql_FeeRowsAndEntries",
                     "isql-fb inserting the same rows and entries in one transaction");
    });
}
