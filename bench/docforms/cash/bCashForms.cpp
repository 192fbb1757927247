// The cash desk's heavy paths on embedded Firebird, side by side with their references in one run:
// - opening the last sheet of a year's cash book (365 sheets among 50,000 other journal records):
//   the sheet's numbering, against isql-fb running the same selection;
// - a settlements fill of 2,000 records into one cash order and its write, against isql-fb
//   inserting 2,000 rows in one transaction.
// - "Остаток пред.аванса" of an advance report over DN_BENCH_ADVANCE_ENTRIES (200,000) posted entries
//   of 500 accountable persons, against `hledger balance` of the advance account by person over the
//   same entries.
// The journal records, sheets and entries are inserted by isql-fb scripts; the entries are posted
// into the totals by the program's bulk posting.

#include "tDocumentsHost.h"

#include "bench/uBenchTotals.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "docforms/cash/uCashFormsRegistration.h"
#include "docforms/cash/uD0801DocForm.h"
#include "docforms/cash/uD0807DocForm.h"
#include "docforms/cash/uD0901DocForm.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/util/uMessageBox.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "engine/settlements/uRegisterKAG.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

namespace bCashForms {

// Sets three cash desk operations against outside tools working on the same or equivalent data.
// World() builds the database for the cash book and settlements pairs, AdvanceWorld() the one for
// the advance pair; each is built on first use, kept for the whole run and reports failure through
// its Error. Because isql-fb runs as a separate process, the host closes its connection before
// each script and opens it again afterwards. The form benchmarks go through NewForm and CloseForm
// outside the timed part and check the resulting rows before a time is accepted.
constexpr int kSheets = 365;
constexpr int kOtherRecords = 50000;
constexpr int kFillRecords = 2000;

// The database shared by the cash book and settlements benchmarks, with the ids that their
// documents and scripts refer to. The other fields can be relied on only while Error is empty.
struct TWorld
{
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, BookKind = 0, LastSheet = 0, Party = 0, Account = 0;
    QString Error;
};

// A database with a year of cash book sheets (two pages each) among other journal records.
TWorld* World()
{
    // A static local filled by a lambda: the first caller pays for the build and later callers get
    // the same pointer. The object is never deleted, so its host stays usable until the process
    // ends.
    static TWorld* world = [] {
        auto* w = new TWorld;
        w->Db = w->Dir.path() + QStringLiteral("/c.fdb");
        w->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), w->Db);
        w->Host->SetSuppressMessages(true);
        if (!w->Host->Open(true)) {
            // A failed build still returns a non-null pointer, with the reason in Error; Ready()
            // turns that into a skipped benchmark.
            w->Error = w->Host->Error;
            return w;
        }
        w->Entity = w->Host->AddLegalEntity(QStringLiteral("К-"), QString());
        // The ids of kinds, party and account are collected while the host is connected, because
        // the scripts below need them as plain numbers.
        w->BookKind = w->Host->KindId(QStringLiteral("КАССОВАЯ_КНИГА"));
        QList<int> others;
        for (const char* k : {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"})
            others << w->Host->KindId(QString::fromUtf8(k));
        w->Party = w->Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
        w->Account = AccountIdByCode(QStringLiteral(" 62.01"));
        // Releases the database so that isql-fb can open the file from its own process.
        w->Host->CloseDatabase();
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        // Spreads the records over the same 365 days as the sheets and over three other document
        // kinds. For i = 366 the id is 3000366, the date 2 January 2024, the kind the first of the
        // three and the sum 466.
        for (int i = 0; i < kOtherRecords; ++i)
            script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDURL_, IDCODE_, DOCNUM_, DOCSUM_, "
                                     "ISPOST_, DEL_, IDUA_) VALUES (%1, 0, '%2', '09:00:00', %3, %4, 'О-%5', %6, '1', '0', 0);\n")
                          .arg(3000000 + i)
                          .arg(QDate(2024, 1, 1).addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(w->Entity)
                          .arg(others.value(i % 3))
                          .arg(i)
                          .arg(100 + i % 1000);
        // One sheet a day. For d = 364 the journal id is 4000364, the date 30 December 2024, the
        // number 365 and the header id 5000364; 2024 being a leap year, the last sheet does not
        // fall on the 31st.
        for (int d = 0; d < kSheets; ++d) {
            const int id = 4000000 + d;
            // The marker %1 occurs in both statements, so the header's CONNECT_ gets the id of its
            // journal record. FIRSTPAGE_ starts at 0, so a right first page can only come from the
            // numbering.
            script += QStringLiteral("INSERT INTO JURN0001 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDURL_, IDCODE_, DOCNUM_, ISPOST_, "
                                     "DEL_, IDUA_) VALUES (%1, 0, '%2', '18:00:00', %3, %4, '%5', '0', '0', 0);\n"
                                     "INSERT INTO DOCH0807 (ID_, CONNECT_, ALLPAGE_, FIRSTPAGE_, ALLPAGEM_, ISLASTDAY_) "
                                     "VALUES (%6, %1, '2', 0, '0', '0');\n")
                          .arg(id)
                          .arg(QDate(2024, 1, 1).addDays(d).toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(w->Entity)
                          .arg(w->BookKind)
                          .arg(d + 1)
                          .arg(5000000 + d);
        }
        // In isql, QUIT rolls back whatever is not committed, so COMMIT has to stand before it.
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        w->Error = RunIsql(w->Db, script);
        // With 365 sheets this is 4000364, the id given to the sheet of the last day.
        w->LastSheet = 4000000 + kSheets - 1;
        // Reconnects even if the script failed, so the host is open again whatever Error says.
        w->Host->OpenDatabase();
        w->Host->DefaultLegalEntityId = w->Entity;
        w->Host->ReadRightHook = nullptr;
        w->Host->WriteRightHook = nullptr;
        // The forms have to be registered before a benchmark calls NewForm; both calls run once,
        // with the build.
        RegisterDocumentForms();
        RegisterCashForms();
        // The forms' questions and refusals reach the benchmark's scripted answers.
        w->Host->SetSuppressMessages(false);
        return w;
    }();
    return world;
}

// To be called before anything else in World() is used. The message is cut to 300 characters, as
// isql-fb may return long output.
bool Ready(benchmark::State& state, TWorld* w)
{
    if (w->Error.isEmpty())
        return true;
    state.SkipWithError(w->Error.left(300).toUtf8().constData());
    return false;
}

// The last sheet of the year opened and numbered: the pages of the 364 sheets before it.
void BM_LastSheetNumbering(benchmark::State& state)
{
    // Fetched before the loop, so building the database on the first call is not timed.
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    int firstPage = 0;
    for (auto _ : state) {
        // Constructed anew in each iteration, so the time covers loading the sheet as well as
        // numbering it.
        TDocument sheet(nullptr, QStringLiteral("КАССОВАЯ_КНИГА"), w->LastSheet, false, false);
        if (!TD0807DocForm::CalcCashBookPages(&sheet)) {
            state.SkipWithError("the journal could not be read");
            return;
        }
        firstPage = RefIdOf(sheet.HeaderValue(QStringLiteral("_FIRSTPAGE_")));
    }
    // The 364 earlier sheets have two pages each, so the last one must start at page 2 * 364 + 1 =
    // 729. Any other number means that sheets were missed or counted twice, and the time is
    // rejected.
    if (firstPage != 2 * (kSheets - 1) + 1)
        state.SkipWithError("wrong first page");
    state.counters["first_page"] = firstPage;
}

// isql-fb: the sheets of the year up to the last one's date with their page counts.
void BM_IsqlSheetSelection(benchmark::State& state)
{
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // Closing and reopening the host's connection stays outside the timing; starting the
        // isql-fb process is inside it.
        w->Host->CloseDatabase();
        state.ResumeTiming();
        QString out;
        const QString error = RunIsql(
            w->Db,
            QStringLiteral("SET HEADING OFF;\nSELECT J.ID_, J.DOCDATE_, J.DOCTIME_, J.DEL_, H.ALLPAGE_ FROM JURN0001 J "
                           "JOIN DOCH0807 H ON H.CONNECT_ = J.ID_ WHERE J.IDCODE_ = %1 AND J.DOCDATE_ >= '01.01.2024' "
                           "AND J.DOCDATE_ <= '30.12.2024' AND J.IDURL_ = %2;\nQUIT;\n")
                .arg(w->BookKind)
                .arg(w->Entity),
            &out);
        state.PauseTiming();
        w->Host->OpenDatabase();
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
}

// A new document of the kind in its form; none (the benchmark skipped) when it did not open.
template <typename Form>
QPointer<Form> NewForm(benchmark::State& state, const QString& kind)
{
    auto* doc = new TDocument(nullptr, kind, 0, true, false);
    // Taken before opening, so that a form of the same class left open earlier is not mistaken for
    // the new one.
    const QWidgetList before = QApplication::topLevelWidgets();
    // Guarded, so the caller sees null instead of a dangling pointer if the form is deleted
    // elsewhere. It also stays null when OpenDocumentForm fails or the form is of another class.
    QPointer<Form> form;
    if (OpenDocumentForm(doc, domNew))
        for (QWidget* x : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Form*>(x); f && !before.contains(x))
                form = f;
    if (!form)
        state.SkipWithError("the form did not open");
    return form;
}

// Lets the form go (the form lets its focused edit go first by itself).
void CloseForm(QWidget* form)
{
    if (!form)
        return;
    form->hide();
    // Delivers the events caused by hiding while the form still exists; the call after the
    // deletion handles what that left in the queue.
    QCoreApplication::processEvents();
    delete form;
    QCoreApplication::processEvents();
}

// The register's answer of 2,000 records to pay (amounts in ten-thousandths).
std::vector<TKagRow> FillRecords(const TWorld& w)
{
    std::vector<TKagRow> records(kFillRecords);
    for (int i = 0; i < kFillRecords; ++i) {
        TKagRow& r = records[size_t(i)];
        r.IdUrl = w.Entity;
        r.IdAcc = w.Account;
        r.IdKag = w.Party;
        r.Anl[0] = w.Party;
        // In ten-thousandths, 1000000 is 100.00 and each record adds 0.01: record 1 is 100.01 and
        // record 1999 is 119.99. BM_IsqlInsertOrderRows writes the same amounts as decimals.
        r.SumPay = TMoney(1000000 + i * 100);
    }
    return records;
}

// A new cash order filled from the register's 2,000 records and written.
void BM_SettlementsFillAndWrite(benchmark::State& state)
{
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    // Built once outside the loop, since the fill takes the same records each time.
    const std::vector<TKagRow> records = FillRecords(*w);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0801DocForm> form = NewForm<TD0801DocForm>(state, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        if (!form)
            return;
        TDnDataSet* journal = form->Document->JournalRecord;
        journal->Edit();
        // Entity and party match those in the records, so the order and the records to pay concern
        // the same counterparty.
        journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(w->Entity));
        journal->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(w->Party));
        // Static, so the numbering goes on if the library enters the function again on the same
        // database: the orders become Р-1, Р-2 and so on, with no number used twice.
        static int serial = 0;
        journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("Р-%1").arg(++serial)));
        journal->Post();
        form->ctPageControl->setCurrentWidget(form->ctTabSheetHeader);
        // Constructed without answers and alive during the fill and the write, it gathers the
        // texts the forms show, which are added to the error message below.
        TScriptedMessageBoxes refusals;
        state.ResumeTiming();
        // Fill and write are timed as one step; checking and closing the form come after the
        // pause.
        form->WMFillFromRegister(records);
        const bool written = form->cmdWriteExecute();
        state.PauseTiming();
        QString said;
        for (const auto& a : refusals.Asked())
            said += QLatin1Char(' ') + a.Text;
        // Read before CloseForm, because the document is reached through the form.
        rows = form->Document->Rows->RecordCount();
        CloseForm(form.data());
        // A written order with fewer or more rows than the records also fails, so a partial fill
        // cannot pass as a fast one.
        if (!written || rows != kFillRecords) {
            state.SkipWithError(QStringLiteral("the order was not filled and written (%1 rows, %2)%3")
                                    .arg(rows)
                                    .arg(written ? QStringLiteral("written") : QStringLiteral("not written"), said)
                                    .toUtf8()
                                    .constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// isql-fb: the same 2,000 rows inserted into the rows of one order in one transaction.
void BM_IsqlInsertOrderRows(benchmark::State& state)
{
    TWorld* w = World();
    if (!Ready(state, w))
        return;
    // Static, because the rows of earlier batches stay in the shared database and a repeated id
    // would clash with them.
    static int batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++batch;
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        for (int i = 0; i < kFillRecords; ++i)
            script += QStringLiteral("INSERT INTO DOCT0801 (ID_, CONNECT_, NPP_, SUM_, NDS_, IDACCKS_, IDANL1KS_) VALUES "
                                     "(%1, %2, %3, %4, 0, %5, %6);\n")
                          .arg(6000000 + batch * kFillRecords + i)
                          .arg(7000000 + batch)
                          .arg(i + 1)
                          .arg(100 + i * 0.01, 0, 'f', 2)
                          .arg(w->Account)
                          .arg(w->Party);
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        // The script is built and the database released before timing starts, so the measured part
        // is RunIsql alone: process start, inserts and commit.
        w->Host->CloseDatabase();
        state.ResumeTiming();
        const QString error = RunIsql(w->Db, script);
        state.PauseTiming();
        // Reopened on success and failure alike, as later benchmarks use the same host.
        w->Host->OpenDatabase();
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["rows"] = kFillRecords;
}

// ---- the previous advance's balance ----

constexpr int kPersons = 500;

// A database of its own, apart from TWorld, so the posted entries do not weigh on the cash book
// benchmarks. Journal is the path of the text file for hledger, and PartyLevel the analytic level
// that becomes part of the column names in the script.
struct TAdvanceWorld
{
    QTemporaryDir Dir;
    QString Db, Journal;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Advance = 0, Cash = 0, Costs = 0, PartyLevel = 0, Entries = 0;
    QString Error;
};

// The advance account's entries of 500 persons over two years, posted; the same entries as an
// hledger journal (accounts "A<account>:P<person>").
TAdvanceWorld* AdvanceWorld()
{
    // Built once like World(), on the first call of either advance benchmark, and then kept.
    static TAdvanceWorld* world = [] {
        auto* w = new TAdvanceWorld;
        // An unset, non-numeric, zero or negative variable reads as 200000.
        const int n = qEnvironmentVariableIntValue("DN_BENCH_ADVANCE_ENTRIES");
        w->Entries = n > 0 ? n : 200000;
        w->Db = w->Dir.path() + QStringLiteral("/a.fdb");
        w->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), w->Db);
        w->Host->SetSuppressMessages(true);
        if (!w->Host->Open(true)) {
            w->Error = w->Host->Error;
            return w;
        }
        w->Entity = w->Host->AddLegalEntity(QStringLiteral("А-"), QString());
        w->Advance = AccountIdByCode(QStringLiteral(" 71.01"));
        w->Cash = AccountIdByCode(QStringLiteral(" 50.01"));
        w->Costs = AccountIdByCode(QStringLiteral(" 26"));
        const int partyBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        // A zero id means that the account or the catalogue was not found. Stopping here keeps
        // such zeros out of the entries.
        if (!w->Advance || !w->Cash || !w->Costs || !partyBook) {
            w->Error = QStringLiteral("accounts missing");
            return w;
        }
        // The advance accounts keep their persons as counterparties at level 1 (the demo chart
        // keeps the employee there).
        w->PartyLevel = 1;
        w->Host->CloseDatabase();
        // Links level 1 of accounts 71 and 71.01 to the counterparties catalogue. The change
        // bypasses the host, which is why the chart is refreshed after reopening.
        QString script = QStringLiteral("SET AUTODDL OFF;\nUPDATE SET0002 SET IDSC1_ = %1 WHERE CODE_ IN (' 71', ' 71.01');\n")
                             .arg(partyBook),
                journal;
        for (int i = 0; i < w->Entries; ++i) {
            // Persons 80001 to 80500 in turn, so each gets one entry in every block of 500.
            const int person = 80001 + i % kPersons;
            // Works in blocks of 500 entries: two blocks issue advances, the third accounts for
            // them. For i = 1000 the block is 2, so person 80001 is credited on the advance
            // account against costs.
            const bool issued = (i / kPersons) % 3 != 2;
            // Steps of 7 days through 730, which share no divisor, so the entries reach each day
            // from 1 January 2023 to 30 December 2024. For i = 105 the offset is 735 % 730 = 5,
            // giving 6 January 2023. No date passes the balance date used below.
            const QDate date = QDate(2023, 1, 1).addDays((i * 7) % 730);
            const QString sum = QString::number(100 + i % 900) + QStringLiteral(".50");
            const int debit = issued ? w->Advance : w->Costs, credit = issued ? w->Cash : w->Advance;
            // PartyLevel fills the digit in both column names, giving IDANL1DT_ and IDANL1CT_.
            // Only the side on the advance account carries the person; the other side gets 0.
            script += QStringLiteral("INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, DOCTIME_, IDACCDT_, IDANL%1DT_, IDACCCT_, "
                                     "IDANL%1CT_, SUM_, IDURL_, IDUA_, IDCUR_, ISPOST_, DEL_, ISHAND_) VALUES "
                                     "(%2, 0, '%3', '10:00:00', %4, %5, %6, %7, %8, %9, 0, 0, '1', '0', '0');\n")
                          .arg(w->PartyLevel)
                          .arg(8000000 + i)
                          .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(debit)
                          .arg(issued ? person : 0)
                          .arg(credit)
                          .arg(issued ? 0 : person)
                          .arg(sum)
                          .arg(w->Entity);
            // The person is a subaccount on the advance side alone, mirroring the analytic columns
            // of the SQL entry, so both tools see the same balances by person.
            const QString debitName = issued ? QStringLiteral("A%1:P%2").arg(debit).arg(person) : QStringLiteral("A%1").arg(debit);
            const QString creditName = issued ? QStringLiteral("A%1").arg(credit) : QStringLiteral("A%1:P%2").arg(credit).arg(person);
            // Only the first posting states a sum; hledger works out the second as its opposite.
            // The run of spaces between account and sum is needed, since hledger lets account
            // names contain single spaces.
            journal += QStringLiteral("%1 e%2\n    %3    %4\n    %5\n\n")
                           .arg(date.toString(Qt::ISODate))
                           .arg(i)
                           .arg(debitName, sum, creditName);
        }
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        w->Error = RunIsql(w->Db, script);
        w->Journal = w->Dir.path() + QStringLiteral("/a.journal");
        QFile f(w->Journal);
        f.open(QIODevice::WriteOnly);
        f.write(journal.toUtf8());
        f.close();
        w->Host->OpenDatabase();
        // The host has to learn of the analytics set by the script before the entries are posted
        // into the totals.
        w->Host->RefreshChartOfAccounts();
        w->Host->DefaultLegalEntityId = w->Entity;
        w->Host->ReadRightHook = nullptr;
        w->Host->WriteRightHook = nullptr;
        // Checked only after the reopening, so the connection is back even on failure; posting is
        // left out when the entries did not load.
        if (!w->Error.isEmpty())
            return w;
        // The entries into the totals by the bulk posting.
        w->Error = PostEntriesInBulk(w->Entity);
        RegisterDocumentForms();
        RegisterCashForms();
        // The forms' questions and refusals reach the benchmark's scripted answers.
        w->Host->SetSuppressMessages(false);
        return w;
    }();
    return world;
}

// A new advance report of one person with the balance date set: "Остаток пред.аванса" answered Yes.
void BM_PreviousAdvanceBalance(benchmark::State& state)
{
    TAdvanceWorld* w = AdvanceWorld();
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0901DocForm> form = NewForm<TD0901DocForm>(state, QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"));
        if (!form)
            return;
        TDnDataSet* journal = form->Document->JournalRecord;
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(w->Entity));
        // The report is dated after the last entry, and the balance date of 31 December 2024 below
        // takes in the whole two years.
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2025, 1, 10)));
        journal->Post();
        TDnDataSet* header = form->Document->Header;
        header->Edit();
        // The person of entries 0, 500, 1000 and so on: of 200000 entries 400 are this person's,
        // 267 issuing an advance and 133 accounting for one.
        header->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(80001));
        header->SetFieldValue(QStringLiteral("_OSTDATE_"), cds::Value(QDate(2024, 12, 31)));
        header->SetFieldValue(QStringLiteral("_ISCHKIFIN_"), cds::Value(QStringLiteral("1")));
        header->Post();
        // Answers the question asked by the command with Yes. It has to exist before the call, or
        // the question would not meet a scripted answer.
        TScriptedMessageBoxes answers({IDYES});
        state.ResumeTiming();
        form->cmdOstPrAvansExecute();
        state.PauseTiming();
        // Read before the form closes. Zero rows means that no balance was brought in, and the
        // texts shown by the form are passed on as the reason.
        rows = form->Document->Rows->RecordCount();
        QString said;
        for (const auto& a : answers.Asked())
            said += QLatin1Char(' ') + a.Text;
        CloseForm(form.data());
        if (rows == 0) {
            state.SkipWithError(QStringLiteral("no opening row:%1").arg(said).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["entries"] = w->Entries;
}

// hledger: the advance account's balance by person over the same entries.
void BM_HledgerAdvanceBalance(benchmark::State& state)
{
    TAdvanceWorld* w = AdvanceWorld();
    if (!w->Error.isEmpty()) {
        state.SkipWithError(w->Error.left(300).toUtf8().constData());
        return;
    }
    // Nothing is paused here: the time covers starting hledger, parsing the journal and computing
    // the balances of all the persons, while the form's command deals with one.
    for (auto _ : state) {
        QProcess hledger;
        // The pattern selects the person subaccounts; its colon ends the id, so for id 12 it
        // matches A12: but not A120:. The end date given by -e is exclusive, so entries up to 31
        // December 2024 count, as with the form's balance date.
        hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), w->Journal, QStringLiteral("balance"),
                                                 QStringLiteral("^A%1:").arg(w->Advance), QStringLiteral("-e"),
                                                 QStringLiteral("2025-01-01"), QStringLiteral("--flat")});
        // Waits up to ten minutes. waitForFinished also returns false when the program could not
        // be started, so a missing hledger skips the benchmark.
        if (!hledger.waitForFinished(600000) || hledger.exitCode() != 0) {
            state.SkipWithError("hledger failed or missing");
            return;
        }
        benchmark::DoNotOptimize(hledger.readAllStandardOutput().size());
    }
    state.counters["entries"] = w->Entries;
}

// The first two have no fixed count, so the library repeats them until it has enough time to
// average. The four from BM_SettlementsFillAndWrite on run a set number of times, which limits the
// orders and batches added to the shared database.
BENCHMARK(BM_LastSheetNumbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsqlSheetSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettlementsFillAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertOrderRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviousAdvanceBalance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HledgerAdvanceBalance)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bCashForms

int main(int argc, char** argv)
{
    // Each pair names the program's benchmark first and its reference second. The strings must
    // match the registered function names.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_LastSheetNumbering", "BM_IsqlSheetSelection", "isql-fb running the same selection");
        reporter.PrintRatio("BM_SettlementsFillAndWrite", "BM_IsqlInsertOrderRows", "isql-fb inserting the rows in one transaction");
        reporter.PrintRatio("BM_PreviousAdvanceBalance", "BM_HledgerAdvanceBalance", "hledger balance of the advance account by person");
    });
}
