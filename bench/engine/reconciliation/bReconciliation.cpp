// The reconciliation of the registers with the totals and the reformation of the year's entries,
// side by side with isql-fb, in one run.
//
// An embedded Firebird database made from the program's own dictionary and seed rows holds:
// DN_BENCH_RR_CARDS goods cards (50,000 by default) at one warehouse, each with its receipt in the
// movements, and the totals of the same receipts (one entry per card, amount and quantity), every
// hundredth card's receipt 1.00 dearer in the register than in the totals; and a year of
// DN_BENCH_RR_ENTRIES posted entries (100,000 by default) on 20 old accounts by 50 analytics values,
// each old account mapped onto a new one by the settings of a "СТОРНО_ВД" operation.
//
// Ours: "Заполнить" of the reconciliation (the totals calculated, every card's state at the date
// worked out, the keys compared, the differing rows written) and of "СТОРНО_ВД" (the year's entries
// read, mapped, summed per twelve accounts and analytics, the rows written). The references:
// isql-fb summing the same register balances and totals per key, and isql-fb grouping the same
// entries by their twelve account and analytic columns.

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "engine/reconciliation/uBalanceReformation.h"
#include "engine/reconciliation/uRegisterReconciliation.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"

#include "uBenchIsql.h"
#include "uBenchMain.h"
#include "uBenchRatios.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace bReconciliation {

// An unset variable, a value that is not a number, zero and a negative number end in the fallback,
// because Qt returns 0 for what it cannot parse and only n > 0 is taken.
int EnvCount(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// The receipts fall on 1 to 19 March 2024, so each lies before this date. The reference script
// repeats the date as a literal and adds up months 1 to 3, so a change here has to be made there
// too.
const QDate kReconciliationDate(2024, 3, 20);
const QDate kStornoDate(2024, 12, 31);

// The database and rows shared by the four benchmarks. The constructor fills it in order of
// dependence, and on a failure it records Error and leaves early, so the benchmarks look at Error
// before using other fields. Members are destroyed in reverse order, so Host goes before Dir
// removes the directory that holds the database file.
struct TWorld
{
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QString Error;
    // Ids of the written rows; 0 means not written, which the constructor tests for the accounts
    // and operations the benchmarks depend on.
    int Entity = 0, StornoEntity = 0, Warehouse = 0, Goods = 0, Counter = 0;
    int ReconciliationOp = 0, StornoOp = 0;
    int Cards = 0, Entries = 0;
    QString CardsTable, MovesTable, TotalsTable, EntriesTable;

    // Writes one chart account and returns its row id. The position of a book in the list decides
    // its analytic: the first goes to IDSC1_, the second to IDSC2_, and the entries must fill
    // DtAnl[0] and DtAnl[1] in the same order.
    int Account(const QString& code, const QStringList& books, bool quantity)
    {
        QVariantMap values{{QStringLiteral("CODE_"), code},
                           {QStringLiteral("DESCR_"), code},
                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                           {QStringLiteral("QUANTITY_"), quantity ? QStringLiteral("1") : QStringLiteral("0")},
                           {QStringLiteral("ACTIVITY_"), 3}};
        for (int i = 0; i < books.size(); ++i)
            values.insert(QStringLiteral("IDSC%1_").arg(i + 1), CatalogueIdOfKey(books.at(i)));
        return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), values);
    }

    // Writes one operation under its document kind and returns its row id. The given columns are
    // merged last, so they add to the common values and replace one with the same key.
    int Operation(const QString& kind, const QVariantMap& columns)
    {
        QVariantMap values{{QStringLiteral("OWNER_"), Host->KindId(kind)},
                           {QStringLiteral("DESCR_"), kind},
                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                           {QStringLiteral("DEL_"), QStringLiteral("0")},
                           {QStringLiteral("ISBUDJET_"), QStringLiteral("0")}};
        values.insert(columns);
        return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), values);
    }

    // Rows of a register table written in batches of 5,000 in one transaction; the ids in order.
    bool WriteRows(const QString& table, int count, const std::function<void(TDnDataSet&, int)>& fill, QList<int>* ids = nullptr)
    {
        TDnDataContext* ctx = DnDataContext();
        // Only the call that got true from StartTransaction finishes the transaction; otherwise
        // the commit is left to whoever opened it.
        const bool own = ctx->StartTransaction();
        bool ok = true;
        // The batch limits the records held in one data set. With 12,000 rows the batches are 0 to
        // 4,999, 5,000 to 9,999 and 10,000 to 11,999; a failure ends the loop before the next one.
        for (int from = 0; ok && from < count; from += 5000) {
            TDnDataSet set(nullptr, table);
            // The set has to open without stored rows: the id walk below takes every record in it,
            // so rows of earlier batches would be counted again.
            set.AddCondition(SqlText::Nothing(), true);
            ok = set.Open();
            for (int i = from; ok && i < std::min(count, from + 5000); ++i) {
                set.Insert();
                fill(set, i);
                ok = set.Post();
            }
            ok = ok && set.ApplyUpdates(false);
            // Ids are read once the batch has been applied. They are appended batch by batch, and
            // the caller relies on position i being the row filled for i.
            if (ids)
                for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                    *ids << RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        }
        // The mark comes before the finish, and it is also what tells an outer transaction,
        // finished elsewhere, that this write failed.
        if (!ok)
            ctx->MarkTransactionFailed();
        if (own)
            ok = ctx->FinishTransaction() && ok;
        return ok;
    }

    TWorld()
    {
        Db = Dir.filePath(QStringLiteral("reconciliation.fdb"));
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Db);
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        Cards = EnvCount("DN_BENCH_RR_CARDS", 50000);
        Entries = EnvCount("DN_BENCH_RR_ENTRIES", 100000);
        // Two legal entities keep the data sets apart: the card receipts belong to Entity, the
        // year's entries to StornoEntity, and both reference queries filter on IDURL_.
        Entity = Host->AddLegalEntity(QStringLiteral("БС-"), QString());
        StornoEntity = Host->AddLegalEntity(QStringLiteral("БР-"), QString());
        Warehouse = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("CODE_"), QStringLiteral("Б1")},
                                                                     {QStringLiteral("DESCR_"), QStringLiteral("Склад")},
                                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // Warehouse first and goods second, the order in which the card entries below fill their
        // analytics. The leading space belongs to the stored code; it is trimmed when the chart is
        // read into the book.
        Goods = Account(QStringLiteral(" Б41"), {QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")}, true);
        Counter = Account(QStringLiteral(" Б60"), {}, false);
        QList<int> oldAccounts, newAccounts;
        // Makes the pairs " БС00" and " БН00" up to " БС19" and " БН19". The year's entries build
        // their debit code with the same two-digit padding, so the formats must stay equal.
        for (int k = 0; k < 20; ++k) {
            oldAccounts << Account(QStringLiteral(" БС%1").arg(k, 2, 10, QLatin1Char('0')), {QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")}, false);
            newAccounts << Account(QStringLiteral(" БН%1").arg(k, 2, 10, QLatin1Char('0')), {QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")}, false);
        }
        ReconciliationOp = Operation(QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), {{QStringLiteral("IDACCFBS_"), Goods}});
        StornoOp = Operation(QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), {{QStringLiteral("TYPEOPER_"), QStringLiteral("СТОРНО_ВД")}});
        // One settings row per pair ties the old account to the new one at the same index, all
        // under the storno operation and with the same counter account.
        QList<QVariantMap> settings;
        for (int k = 0; k < 20; ++k)
            settings << QVariantMap{{QStringLiteral("OWNER_"), StornoOp},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                    {QStringLiteral("DEL_"), QStringLiteral("0")},
                                    {QStringLiteral("IDACCOLD_"), oldAccounts.at(k)},
                                    {QStringLiteral("IDACCNEW_"), newAccounts.at(k)},
                                    {QStringLiteral("IDACCTR_"), Counter}};
        Host->AddRows(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"), settings);
        if (!Goods || !Counter || !ReconciliationOp || !StornoOp || newAccounts.contains(0)) {
            Error = QStringLiteral("the chart and the operations were not written");
            return;
        }

        // The cards and their receipts; the totals of the same receipts.
        auto quantity = [](int i) { return double(1 + i % 7); };
        // The cost repeats for a given i, so register and totals can be computed separately and
        // still agree. For i = 123: 37 * 123 = 4551, modulo 900 is 51, so the cost is 10 + 51 +
        // 0.23 = 61.23; the quantity is 1 + 123 % 7 = 5.
        auto cost = [](int i) { return 10.0 + (i * 37) % 900 + (i % 100) / 100.0; };
        QList<int> cards;
        if (!WriteRows(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), Cards,
                       [&](TDnDataSet& s, int i) {
                           s.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
                           s.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(Goods));
                           s.SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(Warehouse));
                           // The goods key is i + 1, never 0, and the matching totals entry
                           // carries the same number in DtAnl[1]; this is how a card and its total
                           // meet.
                           s.SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(i + 1));
                       },
                       &cards)
            || cards.size() != Cards) {
            Error = QStringLiteral("the cards were not written");
            return;
        }
        if (!WriteRows(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"), Cards, [&](TDnDataSet& s, int i) {
                // Links the movement to its card by the id collected above, the same link the
                // reference query joins on.
                s.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(cards.at(i)));
                // Days run from 1 to 19 and then start again: i = 18 gives 19 March, i = 19 gives
                // 1 March.
                s.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3, 1 + i % 19)));
                s.SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QStringLiteral("0")));
                s.SetFieldValue(QStringLiteral("_DEBCOL_"), cds::Value(quantity(i)));
                // The extra 1.00 goes into the register only. Card i = 100 costs 110.00 in the
                // totals and 111.00 here; with 50,000 cards that makes 500 differing keys.
                s.SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(cost(i) + (i % 100 == 0 ? 1.0 : 0.0)));
            })) {
            Error = QStringLiteral("the movements were not written");
            return;
        }
        TTotalsBook book;
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        if (!chart.Open()) {
            Error = QStringLiteral("the chart does not open");
            return;
        }
        // The book finds an account by its position, id - 1, so the chart is laid out by id and
        // not in reading order. Ids 3 and then 7 grow the list to 3 and then 7 places, and the
        // gaps keep default entries.
        for (chart.ctClientDataSet1->First(); !chart.ctClientDataSet1->Eof(); chart.ctClientDataSet1->Next()) {
            const int id = RefIdOf(chart.GetFieldValue(QStringLiteral("_ID_")));
            if (id <= 0)
                continue;
            if (int(book.Accounts.size()) < id)
                book.Accounts.resize(size_t(id));
            // Trimmed because the entries below name accounts without the leading space, "Б41" for
            // the stored " Б41".
            book.Accounts[size_t(id - 1)].Code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        }
        // One entry per card with the date, cost and quantity of its movement, but without the
        // extra 1.00, which leaves that as the only planned difference.
        for (int i = 0; i < Cards; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 3, 1 + i % 19);
            e.Debit = QStringLiteral("Б41");
            e.Credit = QStringLiteral("Б60");
            e.DtAnl[0] = Warehouse;
            e.DtAnl[1] = i + 1;
            e.Amount = MoneyOf(cost(i));
            e.Quantity = MoneyOf(quantity(i));
            e.LegalEntity = Entity;
            book.Entries.push_back(e);
        }
        // The year to reform: old accounts by 50 warehouses' values against the counter account.
        for (int i = 0; i < Entries; ++i) {
            // Entry i = 61 is dated 2024-02-06, debits "БС01" with analytic 12 and amounts to 1 +
            // 793 + 0.61 = 794.61. Account and analytic both depend on i modulo 100 alone, so
            // 100,000 entries fall into 100 pairs of 1,000 entries each.
            TBookEntry e;
            // The day stops at 28, so the date is valid in February as in the other months.
            e.Date = QDate(2024, 1 + i % 12, 1 + i % 28);
            e.Debit = QStringLiteral("БС%1").arg(i % 20, 2, 10, QLatin1Char('0'));
            e.Credit = QStringLiteral("Б60");
            e.DtAnl[0] = 1 + i % 50;
            e.Amount = MoneyOf(1.0 + (i * 13) % 5000 + (i % 100) / 100.0);
            e.LegalEntity = StornoEntity;
            book.Entries.push_back(e);
        }
        TBookkeepingTotals totals;
        // Must come after both loops: the card entries and the year's entries are stored and
        // posted in this one call, and the benchmarks read the results from the database.
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Error = book.Error;
            return;
        }
        // The data set is built only to turn a dictionary key into its table name, which the
        // isql-fb scripts need because they address the tables directly.
        auto table = [](const char* key) {
            TDnDataSet s(nullptr, QString::fromUtf8(key));
            return s.TableName;
        };
        CardsTable = table("РЕГИСТР.НОМЕНКЛАТУРА");
        MovesTable = table("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ");
        TotalsTable = table("РЕГИСТР.БУХИТОГИ");
        EntriesTable = table("ЖУРНАЛ.ПРОВОДКИ");
    }

    // A new document of the kind, written: legal entity, date, operation and header accounts.
    std::unique_ptr<TDocument> NewDocument(const QString& kind, int entity, const QDate& date, int operation)
    {
        auto doc = std::make_unique<TDocument>(nullptr, kind, 0, false, false);
        if (!doc->Loaded)
            return doc;
        TDnDataSet* j = doc->JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
        j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->KindJournalId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("Б-1")));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
        j->Post();
        // The id is needed before the document is applied: the header's _CONNECT_ and the
        // ConnectId of the rows both take it, which binds the three parts together.
        const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        doc->Header->Insert();
        doc->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        doc->Header->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(Goods));
        doc->Header->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(Counter));
        doc->Header->Post();
        doc->Rows->ConnectId = id;
        doc->ApplyDocument();
        return doc;
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// Each iteration fills a new document, made while the clock is stopped, so that rows from an
// earlier run do not affect the next. The document is declared before the reconciliation, which
// gets a bare pointer to it, and so outlives it.
void BM_Reconcile_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = w.NewDocument(QStringLiteral("СВЕРКА_РЕГИСТРОВ_И_БИ"), w.Entity, kReconciliationDate, w.ReconciliationOp);
        state.ResumeTiming();
        TRegisterReconciliation r(doc.get());
        QString error;
        if (!r.Run(&error, &written)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["cards"] = double(w.Cards);
    state.counters["rows"] = double(written);
}
// The count is fixed at 3, so the library does not pick its own, and each run adds one more
// document to the shared database.
BENCHMARK(BM_Reconcile_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// isql-fb summing the cards' balances at the date and the totals' closing balances per key.
void BM_IsqlReconcileSums(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    // Builds "OBDT1_ - OBCT1_ + OBDT2_ - OBCT2_ + OBDT3_ - OBCT3_", the turnover added to the
    // opening balance. Taking all of March is equivalent to stopping at the 20th, because the last
    // receipt is on the 19th.
    QStringList months;
    for (int m = 1; m <= 3; ++m)
        months << QStringLiteral("OBDT%1_ - OBCT%1_").arg(m);
    // The arg calls fill the lowest free numbers in turn, so their order matters: the two register
    // tables, the entity in both queries, the month sum with the totals table, then the goods
    // account. Credit movements are subtracted, to give a balance and not a turnover.
    const QString script =
        QStringLiteral("SET HEADING OFF;\nSET COUNT ON;\n"
                       "SELECT c.IDURL_, c.IDACC_, c.IDSCLAD_, c.IDNOM_, SUM(CASE WHEN m.ISCREDIT_ = '1' THEN -m.SUMSEB_ ELSE m.SUMSEB_ END), "
                       "SUM(CASE WHEN m.ISCREDIT_ = '1' THEN -m.CREDCOL_ ELSE m.DEBCOL_ END) FROM %1 c JOIN %2 m ON m.CONNECT_ = c.ID_ "
                       "WHERE c.IDURL_ = %3 AND m.DOCDATE_ <= '2024-03-20' GROUP BY c.IDURL_, c.IDACC_, c.IDSCLAD_, c.IDNOM_;\n"
                       "SELECT IDURL_, IDACC_, IDANL1_, IDANL2_, TYPE_, SUM(SALDOB_ + %4) FROM %5 WHERE IDURL_ = %3 AND IDACC_ = %6 "
                       "AND PERIOD_ = '2024-01-01' GROUP BY IDURL_, IDACC_, IDANL1_, IDANL2_, TYPE_;\nQUIT;\n")
            .arg(w.CardsTable, w.MovesTable)
            .arg(w.Entity)
            .arg(months.join(QStringLiteral(" + ")), w.TotalsTable)
            .arg(w.Goods);
    RunIsqlIterations(state, *w.Host, w.Db, script);
    state.counters["cards"] = double(w.Cards);
}
BENCHMARK(BM_IsqlReconcileSums)->Unit(benchmark::kMillisecond)->Iterations(3);

// Works like the reconciliation benchmark, with the second legal entity and a document dated on
// the last day of the year being reformed; making the document is again outside the timing.
void BM_Storno_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = w.NewDocument(QStringLiteral("РЕФОРМАЦИЯ_БАЛАНСА"), w.StornoEntity, kStornoDate, w.StornoOp);
        state.ResumeTiming();
        TBalanceReformation r(doc.get());
        QString error;
        if (!r.FillStorno(&error, &written)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["entries"] = double(w.Entries);
    state.counters["rows"] = double(written);
}
BENCHMARK(BM_Storno_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// isql-fb grouping the year's entries of the legal entity by their twelve account and analytic columns.
void BM_IsqlStornoGroups(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    // Gives IDACCDT_, IDANL1DT_ to IDANL5DT_ and the same six for CT_, twelve in all. One list
    // serves both SELECT and GROUP BY, so the two cannot drift apart.
    QStringList columns;
    for (const char* side : {"DT_", "CT_"}) {
        columns << QStringLiteral("IDACC") + QString::fromLatin1(side);
        for (int i = 1; i <= 5; ++i)
            columns << QStringLiteral("IDANL%1").arg(i) + QString::fromLatin1(side);
    }
    const QString list = columns.join(QStringLiteral(", "));
    // The entity filter keeps the card entries out, and the date range ends on the date of the
    // storno document. With the default count the debit side yields 100 groups.
    const QString script = QStringLiteral("SET HEADING OFF;\nSET COUNT ON;\nSELECT %1, SUM(SUM_), SUM(COL_) FROM %2 WHERE ISPOST_ = '1' "
                                          "AND IDURL_ = %3 AND IDUA_ = 0 AND DOCDATE_ BETWEEN '2024-01-01' AND '2024-12-31' "
                                          "GROUP BY %1;\nQUIT;\n")
                               .arg(list, w.EntriesTable)
                               .arg(w.StornoEntity);
    RunIsqlIterations(state, *w.Host, w.Db, script);
    state.counters["entries"] = double(w.Entries);
}
BENCHMARK(BM_IsqlStornoGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bReconciliation

int main(int argc, char** argv)
{
    // Each ratio names the program's benchmark first and its isql-fb reference second. The names
    // are plain strings, so renaming a benchmark function means changing them here as well.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Reconcile_Firebird", "BM_IsqlReconcileSums", "the reconciliation against isql-fb's sums per key");
        r.PrintRatio("BM_Storno_Firebird", "BM_IsqlStornoGroups", "\"СТОРНО_ВД\" against isql-fb's grouping of the entries");
    });
}
