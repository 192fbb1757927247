// Section I of the book of income and expenses under the simplified tax on embedded Firebird over a
// year (2025) of DN_BENCH_USN_ENTRIES (50,000) entries on the simplified-tax accounts over
// DN_BENCH_USN_DOCUMENTS (20,000) documents (every other one a cash receipt order whose content is read
// from its header), side by side in one run:
// - the book's form, its whole run up to the report table (no sheet is built), against hledger's
//   quarterly balances (balance -Q) of the same accounts over the exported journal of the same
//   entries, and against a plain in-memory pass summing the same entries by quarter and document
//   (the raw limit);
// - section II over DN_BENCH_USN_ASSETS (2,000) fixed assets with four payments each (a legal entity
//   of its own, section II alone), against isql-fb reading the same payments and card states with
//   prepared statements.

#include "bench/reports/budgetreports/bBudgetBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/budgetreports/uR8000RepForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bIncomeBook {

// One entry as the in-memory pass reads it, with the same document, quarter and amount as the row
// inserted into the database. One of Income and Expenses carries the amount and the other stays 0,
// so both can be added without a test of the entry's kind.
struct TPlainEntry
{
    // Quarter runs from 1 to 4 and is used directly as an array index by the pass, so the array
    // there has five slots and leaves slot 0 empty.
    int Document = 0, Quarter = 0;
    double Income = 0, Expenses = 0;
};

// The database and the in-memory copy the benchmarks run over. The constructor has no other way to
// report a failure than to fill Error and return, which leaves the later members at their
// defaults, so Error has to be looked at before the ids are relied on.
struct TWorld : TBenchHostWorld
{
    // Two legal entities keep the two measurements apart: the quarter entries belong to Entity,
    // the assets with their payments to AssetEntity, and each form run is filtered by one of them.
    int Entity = 0, AssetEntity = 0;
    std::vector<TPlainEntry> Plain;
    QString Journal;

    void MakeAssets(TDnStorage* storage, int paid, int received);

    TWorld()
    {
        if (!OpenHost(QStringLiteral("usn.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("УСН-"), QString());
        {
            TDnDataSet e(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
            e.AddCondition(e.IdTerm(QStringLiteral("ID_"), Entity), true);
            // The filter is on the id, so exactly one record must come back; any other count means
            // the entity was not created, and nothing below could be attributed to it.
            if (!e.Open() || e.RecordCount() != 1) {
                Error = QStringLiteral("no legal entity");
                return;
            }
            e.Edit();
            e.SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("1")));
            e.SetFieldValue(QStringLiteral("_USNTYPE_"), cds::Value(QStringLiteral("1")));
            e.Post();
            e.ApplyUpdates(false);
        }
        // Both ids stay 0 when the kind is not found, which the check before the inserts turns
        // into an error.
        int kind = 0, cashIn = 0;
        {
            TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
            if (kinds.Open() && kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ОПЕРАЦИЯ")), true, cds::LocateDefault))
                kind = RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_")));
            if (kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")), true, cds::LocateDefault))
                cashIn = RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_")));
        }
        const int buyers = AccountIdByCode(QStringLiteral(" 62.01"));
        const int buyer = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Покупатель")}});
        const int income = AccountIdByCode(QStringLiteral("У01")), costs = AccountIdByCode(QStringLiteral("У02.02")),
                  paid = AccountIdByCode(QStringLiteral("У07.01")), received = AccountIdByCode(QStringLiteral("У07.03"));
        // A zero id means a failed lookup. It has to be caught here, because the ids are bound
        // into the rows below and a zero would produce entries on no account.
        if (!kind || !cashIn || !buyers || !buyer || !income || !costs || !paid || !received) {
            Error = QStringLiteral("the document kind or the simplified-tax accounts are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        // %1 takes the physical table name, while the question marks are bound for each row; the
        // order of the values in the loop must follow the order of the columns here.
        const QString documents = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDCODE_, ISPOST_) VALUES (?, 0, ?, ?, ?, ?, '1')")
                                      .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName());
        // CONNECT_ ties an entry to its document: it receives the same firstDoc + d that the
        // document row has as its ID_.
        const QString entries = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, SUM_, COL_, ISPOST_, DESCR_, "
                                               "IDGRID_, IDDOCPRNT_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, '1', ?, 0, 0)")
                                    .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        const int docs = BenchSize("DN_BENCH_USN_DOCUMENTS", 20000), n = BenchSize("DN_BENCH_USN_ENTRIES", 50000);
        // Every other document a cash receipt order, whose content is read from its header.
        const QString headers = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDACCKS_, IDANL1KS_) VALUES (?, ?, ?, ?)")
                                    .arg(TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).PhysicalTableName());
        // Ids are assigned here and not generated, so headers and entries can point at a document
        // without reading its key back. The entries of this entity start at 8,000,000 and those of
        // the assets at 9,100,000 in the same table, so more than 1,100,000 entries would make the
        // two ranges meet.
        const int firstDoc = 7000000;
        for (int d = 0; d < docs; ++d) {
            // Spreads the documents evenly over the year in ascending order: with 20,000
            // documents, number 19,999 gets 19999 * 365 / 20000 = 364 days, which is December 31.
            // The product is taken in 64 bits because an int would overflow from about 5.9 million
            // documents.
            const QDate date = QDate(2025, 1, 1).addDays(int(qint64(d) * 365 / docs));
            const bool cash = d % 2 == 0;
            storage->ExecSQLParams(documents, {QVariant(firstDoc + d), QVariant(Entity), QVariant(date), QVariant(QString::number(d + 1)),
                                               QVariant(cash ? cashIn : kind)});
            // The header shares its id with the document and refers to it through CONNECT_; it
            // also carries the buyers' account and the buyer.
            if (cash)
                storage->ExecSQLParams(headers, {QVariant(firstDoc + d), QVariant(firstDoc + d), QVariant(buyers), QVariant(buyer)});
            // Commits after documents 4999, 9999 and so on, so that one transaction does not grow
            // with the size of the run.
            if (d % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        for (int i = 0; i < n; ++i) {
            // Spreads the entries over the documents in order. With 50,000 entries and 20,000
            // documents, entries 0, 1 and 2 fall on document 0, entries 3 and 4 on document 1, and
            // so on, three and two by turns. The product needs 64 bits: already 99,999 * 40,000 is
            // beyond an int. With fewer entries than documents some documents stay without
            // entries.
            const int d = int(qint64(i) * docs / n);
            // The same formula as for the documents, so an entry has the date of the document it
            // belongs to; changing one without the other would separate them.
            const QDate date = QDate(2025, 1, 1).addDays(int(qint64(d) * 365 / docs));
            const bool isIncome = i % 2 == 0;
            // Amounts cycle from 100 to 1096, whole numbers that a double sums exactly, so the
            // totals do not depend on the order of addition.
            const double sum = 100 + i % 997;
            // An income entry debits У07.03 and credits У01; an expense entry debits У02.02 and
            // credits У07.01. The accounts and the description are all chosen by the same flag.
            storage->ExecSQLParams(entries, {QVariant(8000000 + i), QVariant(firstDoc + d), QVariant(Entity), QVariant(date), QVariant(QString::number(d + 1)),
                                             QVariant(isIncome ? received : costs), QVariant(isIncome ? income : paid), QVariant(sum),
                                             QVariant(isIncome ? QStringLiteral("Выручка") : QStringLiteral("Расходы"))});
            // The quarter comes from integer division: February gives (2 - 1) / 3 + 1 = 1 and
            // October gives (10 - 1) / 3 + 1 = 4.
            Plain.push_back({firstDoc + d, (date.month() - 1) / 3 + 1, isIncome ? sum : 0.0, isIncome ? 0.0 : sum});
            if (i % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        // Commits the tail left when the number of entries is not a multiple of 5,000; with 50,000
        // the loop has just committed, and the test skips a commit without a transaction.
        if (storage->InTransaction())
            storage->Commit();
        // The assets come before the finishing step, so that it meets a database with both
        // entities filled. A failure inside comes back through Error, since the method returns
        // nothing.
        MakeAssets(storage, paid, received);
        if (!Error.isEmpty())
            return;
        FinishBudgetBenchWorld(*this, Journal);
    }
};

// Fills section II for a legal entity of its own: per asset a book row, a card, one history row,
// four payments and one expense entry. The expense entries are then read back and posted into the
// totals; the payments are left as plain journal entries. It expects the storage and the two
// accounts already checked by the constructor.
void TWorld::MakeAssets(TDnStorage* storage, int paid, int received)
{
    AssetEntity = Host->AddLegalEntity(QStringLiteral("ОС-"), QString());
    const int assetsCost = AccountIdByCode(QStringLiteral("У02.01")), payments = AccountIdByCode(QStringLiteral("У07.02"));
    if (!AssetEntity || !assetsCost || !payments) {
        Error = QStringLiteral("the accounts of section II are not there");
        return;
    }
    {
        TDnDataSet e(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        e.AddCondition(e.IdTerm(QStringLiteral("ID_"), AssetEntity), true);
        if (e.Open() && e.RecordCount() == 1) {
            e.Edit();
            e.SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("1")));
            e.SetFieldValue(QStringLiteral("_USNTYPE_"), cds::Value(QStringLiteral("1")));
            // This date lies between the two groups of assets made below: those accepted in March
            // 2023 come before it, those accepted in 2025 after it.
            e.SetFieldValue(QStringLiteral("_USNDATEP_"), cds::Value(QDate(2024, 1, 1)));
            e.Post();
            e.ApplyUpdates(false);
        }
    }
    // The data set is a temporary made just to translate a book's key into its table name. The
    // lambda returns by value, so the name outlives it.
    const auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString book = QStringLiteral("INSERT INTO %1 (ID_, PARENT_, ELEMENT_, DEL_, DESCR_, CODE_, SROKPI_, SUMNUPS_) VALUES (?, 0, '1', '0', ?, ?, ?, ?)")
                             .arg(table("СПРАВОЧНИК.ОС"));
    const QString cards = QStringLiteral("INSERT INTO %1 (ID_, IDNOM_, IDURL_, DOCDATE0_, DOCDATE1_, CONDITION_, SUMNUOS_) VALUES (?, ?, ?, ?, ?, '1', ?)")
                              .arg(table("РЕГИСТР.ОС"));
    // CONNECT_ of a history row refers to the card's id, the link the isql script joins on.
    const QString history = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDNOM_, IDURL_, DOCDATE_, DOCTIME_, DOCDATE0_, DOCDATE1_, CONDITION_, SUMNUOS_) "
                                           "VALUES (?, ?, ?, ?, ?, '10:00:00', ?, ?, '1', ?)")
                                .arg(table("РЕГИСТР.ОС_ОБОРОТЫ"));
    const QString entries = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, IDANL1DT_, IDANL3DT_, SUM_, COL_, "
                                           "ISPOST_, DESCR_, IDGRID_, IDDOCPRNT_) VALUES (?, 0, ?, ?, '1', ?, ?, ?, ?, ?, 0, '1', ?, 0, 0)")
                                .arg(table("ЖУРНАЛ.ПРОВОДКИ"));
    const int n = BenchSize("DN_BENCH_USN_ASSETS", 2000);
    // Each asset takes a block of five entry ids: asset 1 has 9,100,005 to 9,100,008 for its
    // payments and 9,100,009 for its expense.
    const int firstAsset = 9000000, firstEntry = 9100000;
    for (int a = 0; a < n; ++a) {
        const int asset = firstAsset + a;
        const bool before = a % 2 == 1;   // every other asset acquired before the transition
        // Assets with an even number are accepted from January 10 to July 27, 2025, since a % 200
        // reaches at most 198 for them. The latest is then in use on August 16 and its last entry,
        // 100 days later, falls on November 24, so the reports up to December 31 cover them all.
        const QDate accepted = before ? QDate(2023, 3, 1) : QDate(2025, 1, 10).addDays(a % 200);
        const QDate inUse = accepted.addDays(20);
        const double cost = 10000 + a % 5000;
        // The term cycles from 36 to 135, and every third asset gets 0 in SUMNUPS_ instead of its
        // cost, so that both cases occur in the data.
        storage->ExecSQLParams(book, {QVariant(asset), QVariant(QStringLiteral("Объект %1").arg(a)), QVariant(QString::number(a)), QVariant(36 + a % 100),
                                      QVariant(a % 3 == 0 ? 0.0 : cost)});
        // Card, asset and history row share one number, and the history repeats the card's dates
        // and cost. With one history row per card the join in isql gives one row per asset.
        storage->ExecSQLParams(cards, {QVariant(asset), QVariant(asset), QVariant(AssetEntity), QVariant(accepted), QVariant(inUse), QVariant(cost)});
        storage->ExecSQLParams(history, {QVariant(asset), QVariant(asset), QVariant(asset), QVariant(AssetEntity), QVariant(accepted), QVariant(accepted),
                                         QVariant(inUse), QVariant(cost)});
        // Four payments 30 days apart, each a quarter of the cost: 10,001 gives 2,500.25, and four
        // of them add up to the cost exactly. The asset goes into the third debit analytic here,
        // and the first is 0.
        for (int k = 0; k < 4; ++k)
            storage->ExecSQLParams(entries, {QVariant(firstEntry + a * 5 + k), QVariant(AssetEntity), QVariant(inUse.addDays(k * 30)), QVariant(payments),
                                             QVariant(received), QVariant(0), QVariant(asset), QVariant(cost / 4), QVariant(QStringLiteral("Оплата"))});
        // The fifth entry of the block books half the cost as an expense. Here the asset is the
        // first debit analytic and the third is 0, the reverse of the payments.
        storage->ExecSQLParams(entries, {QVariant(firstEntry + a * 5 + 4), QVariant(AssetEntity), QVariant(inUse.addDays(100)), QVariant(assetsCost),
                                         QVariant(paid), QVariant(asset), QVariant(0), QVariant(cost / 2), QVariant(QStringLiteral("Расходы на ОС"))});
        // An asset is eight inserts, so this commits about every 4,000 rows.
        if (a % 500 == 499 && storage->InTransaction())
            storage->Commit();
    }
    if (storage->InTransaction())
        storage->Commit();
    // The expenses on the assets into the totals.
    TDnDataSet expenses(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    expenses.AddCondition(expenses.IdTerm(QStringLiteral("IDURL_"), AssetEntity), true);
    // The account narrows the set to the one expense entry of each asset, which leaves the
    // payments out of the totals.
    expenses.AddCondition(expenses.IdTerm(QStringLiteral("IDACCDT_"), assetsCost));
    TBookkeepingTotals totals;
    totals.Quiet = true;
    if (!expenses.Open()) {
        Error = QStringLiteral("the expenses on the assets are not read");
        return;
    }
    // one entry at a time: the totals post the current entry of the set
    for (expenses.First(); !expenses.ctClientDataSet1->Eof(); expenses.ctClientDataSet1->Next())
        if (!totals.PostEntryRecord(&expenses, true)) {
            // Posting stops at the first failure; the entries posted before it are not taken back
            // here, but the filled Error marks the whole world as failed.
            Error = QStringLiteral("the expenses on the assets are not posted: ") + totals.LastError;
            return;
        }
}

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// "Отчет" of the book's form over the year for the entity; what `count` reads of the finished form
// as the counter.
void RunBook(benchmark::State& state, int entity, const std::function<void(TR8000RepForm&)>& sections,
             const std::function<double(TR8000RepForm&)>& count)
{
    // The lambda holds the sections callback by reference, so it is valid just for the duration of
    // this call and must not be stored.
    RunOpenedBenchForm<TR8000RepForm>(
        state, World().Error, [] { RunReportByNumber(nullptr, 1416, 0, false); }, "rows",
        [entity, &sections](TR8000RepForm& form) {
            form.ctRefChoiceFrameURL->TakeFoundElement(entity);
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            // Setting the text from code does not make a QLineEdit signal that editing has
            // finished, so the handler of the period end is called by hand. The sections are
            // ticked after it, when the entity and the period are in place.
            form.PeriodEndEdited();
            sections(form);
        },
        count);
}

void BM_IncomeBookSectionOne(benchmark::State& state)
{
    RunBook(
        state, World().Entity,
        [](TR8000RepForm& form) {
            form.DBCheckBox1->setChecked(true);
            // The boxes of the other sections keep the state the form opened with, unlike in the
            // section II run, which clears them.
            form.ctDBCheckBoxRazdel1->setChecked(true);
        },
        BenchReportRows<TR8000RepForm>);
}

void BM_Hledger_QuarterTotals(benchmark::State& state)
{
    TWorld& w = World();
    // hledger takes the end date as exclusive, so 2026-01-01 is needed to include December 31. The
    // account arguments are patterns: У02 matches У02.01 and У02.02 alike.
    RunHledgerOver(state, w.Error,
                   {QStringLiteral("-f"), w.Journal, QStringLiteral("balance"), QStringLiteral("-Q"), QStringLiteral("-b"),
                    QStringLiteral("2025-01-01"), QStringLiteral("-e"), QStringLiteral("2026-01-01"), QStringLiteral("У01"),
                    QStringLiteral("У02")});
}

void BM_PlainPass_ByQuarterAndDocument(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        // The table is built anew in each iteration, so its growth and hashing are part of the
        // measured time.
        QHash<qint64, std::pair<double, double>> rows;
        std::array<std::pair<double, double>, 5> totals{};
        for (const TPlainEntry& e : w.Plain) {
            // Quarter and document are packed into one key, the quarter in the upper 32 bits. This
            // relies on the document id being positive: a negative one would be sign-extended over
            // the quarter.
            auto& row = rows[(qint64(e.Quarter) << 32) | e.Document];
            row.first += e.Income;
            row.second += e.Expenses;
            totals[size_t(e.Quarter)].first += e.Income;
            totals[size_t(e.Quarter)].second += e.Expenses;
        }
        // Without these two calls the compiler could drop the loop, as nothing else uses its
        // results.
        benchmark::DoNotOptimize(rows.size());
        benchmark::DoNotOptimize(totals);
    }
    // This counter is the number of entries read, not the number of grouped rows.
    state.counters["rows"] = double(w.Plain.size());
}

// Section II alone over the assets' legal entity.
void BM_IncomeBookSectionTwo(benchmark::State& state)
{
    RunBook(
        state, World().AssetEntity,
        [](TR8000RepForm& form) {
            // The other sections are switched off explicitly, because the form may open with some
            // of them ticked, and their work would be counted into section II.
            for (QCheckBox* b : {form.ctDBCheckBoxTityl, form.ctDBCheckBoxRazdel1, form.ctDBCheckBoxRazdel3, form.ctDBCheckBoxRazdel4})
                b->setChecked(false);
            form.ctDBCheckBoxRazdel2->setChecked(true);
        },
        [](TR8000RepForm& form) { return form.FixedAssetTable() ? double(form.FixedAssetTable()->RecordCount()) : 0.0; });
}

void BM_Isql_AssetPaymentsAndCards(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    // In the script below %2 stands in both selections, and a single arg() call fills both places.
    // The payments are bounded by the end date alone, so those of 2023 for the assets acquired
    // earlier are read too.
    const auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // The payments of the entity by asset and date, and the cards with their history up to the end.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT IDANL3DT_, DOCDATE_, DESCR_, SUM_ FROM %1 WHERE IDURL_ = %2 AND IDACCDT_ = %3 "
                               "AND DOCDATE_ <= '2025-12-31' ORDER BY IDANL3DT_, DOCDATE_;\n"
                               "SELECT C.IDNOM_, H.DOCDATE0_, H.DOCDATE1_, H.DOCDATE5_, H.SUMNUOS_ FROM %4 C JOIN %5 H ON H.CONNECT_ = C.ID_ "
                               "WHERE C.IDURL_ = %2 AND H.DOCDATE_ <= '2025-12-31' ORDER BY H.CONNECT_, H.DOCDATE_, H.DOCTIME_, H.ID_;")
                    .arg(table("ЖУРНАЛ.ПРОВОДКИ"))
                    .arg(w.AssetEntity)
                    .arg(AccountIdByCode(QStringLiteral("У07.02")))
                    .arg(table("РЕГИСТР.ОС"), table("РЕГИСТР.ОС_ОБОРОТЫ")));
}

// A fixed number of iterations keeps the library from repeating a long run until its minimum time
// is reached; the short in-memory pass is run three times.
BENCHMARK(BM_IncomeBookSectionOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_QuarterTotals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPass_ByQuarterAndDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeBookSectionTwo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_AssetPaymentsAndCards)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bIncomeBook

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The names repeat those of the functions registered above as plain strings, so a renamed
        // benchmark has to be renamed here too; the compiler does not check it.
        r.PrintRatio("BM_IncomeBookSectionOne", "BM_Hledger_QuarterTotals", "hledger balance -Q over the exported journal");
        r.PrintRatio("BM_IncomeBookSectionOne", "BM_PlainPass_ByQuarterAndDocument", "a plain pass summing by quarter and document in memory");
        r.PrintRatio("BM_IncomeBookSectionTwo", "BM_Isql_AssetPaymentsAndCards", "isql-fb reading the same payments and card states");
    });
}
