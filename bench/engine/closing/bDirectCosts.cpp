// The cost of output side by side with isql-fb, in one run.
//
// A December on an embedded Firebird database made from the program's own dictionary and seed
// rows: DN_BENCH_DC_PRODUCTS products (2,000 by default) of one kind at one warehouse, each with its
// card in the goods register; DN_BENCH_DC_RECEIPTS receipts from production (10,000 by default),
// rows of goods-receipt documents of 100 rows each with their movements in the register, spread
// over the products; further issues up to DN_BENCH_DC_MOVES movements of the month (50,000 by
// default); and the month's costs on the main production (20) by department, cost item and kind.
//
// Ours: "Анализировать" of the cost-of-output document (the production totals calculated, the
// month's movements read and summed per product, the amount spread over the products), and
// "Заполнить" (a document row per product, then every receipt of the month re-costed in the
// register and in its receipt row, all written in one transaction). The references: isql-fb
// summing the same receipts per product with GROUP BY, and isql-fb updating the same movement and
// receipt rows to the same costs in one transaction.

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uDirectCostAnalysis.h"
#include "engine/closing/uDirectCostFill.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"
#include "uCloseBench.h"

#include "uBenchIsql.h"
#include "uBenchMain.h"
#include "uBenchRatios.h"
#include "uBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace bDirectCosts {

const QString kKind = QStringLiteral("СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ");
const QDate kDate(2024, 12, 31);

int AccountOf(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code));
}

// The configuration with the month's costs, products, receipts and movements, made once.
struct TWorld : TBenchHostWorld
{
    QString Db;
    int LegalEntity = 0, Products = 0, Receipts = 0, Moves = 0;
    QString MovesTable, CardsTable, ReceiptRowsTable, RowsTable;
    // The costs one "Заполнить" gives the receipts' movements and rows: "UPDATE" statements of
    // isql-fb's script, taken from the first fill.
    QStringList Updates;

    TWorld()
    {
        Db = Dir.filePath(QStringLiteral("costs.fdb"));
        if (!OpenHost(QStringLiteral("costs.fdb")))
            return;
        Products = BenchSize("DN_BENCH_DC_PRODUCTS", 2000);
        Receipts = BenchSize("DN_BENCH_DC_RECEIPTS", 10000);
        Moves = std::max(Receipts, BenchSize("DN_BENCH_DC_MOVES", 50000));
        LegalEntity = Host->AddLegalEntity(QStringLiteral("СБ-"), QString());
        auto element = [this](const QString& book, const QString& name, const QVariantMap& more = {}) {
            QVariantMap row{{QStringLiteral("CODE_"), name}, {QStringLiteral("DESCR_"), name},
                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}};
            row.insert(more);
            return Host->AddRow(book, row);
        };
        const int department = element(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("Цех"));
        const int item = element(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), QStringLiteral("Выпуск"));
        const int kind = element(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("Продукция"), {{QStringLiteral("KIND_"), 1}});
        const int warehouse = element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("Склад"));
        const int receiptKind = Host->KindId(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"));
        if (!department || !item || !kind || !warehouse || !receiptKind) {
            Error = QStringLiteral("the reference books were not written");
            return;
        }
        QList<QVariantMap> rows;
        for (int i = 0; i < Products; ++i)
            rows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("И%1").arg(i)},
                                {QStringLiteral("DESCR_"), QStringLiteral("Изделие %1").arg(i)},
                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                {QStringLiteral("KIND_"), 1}, {QStringLiteral("IDVIDNOM_"), kind}, {QStringLiteral("KOEFF_"), 1 + i % 3}};
        const QList<int> goods = Host->AddRows(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), rows);
        rows.clear();
        for (int i = 0; i < Products; ++i)
            rows << QVariantMap{{QStringLiteral("IDURL_"), LegalEntity}, {QStringLiteral("IDACC_"), AccountOf("43")},
                                {QStringLiteral("IDNOM_"), goods.value(i)}, {QStringLiteral("IDSCLAD_"), warehouse},
                                {QStringLiteral("IDKBK_"), 0}};
        const QList<int> cards = Host->AddRows(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), rows);
        // The receipt documents, 100 rows each, over the days of the month.
        rows.clear();
        const int documents = (Receipts + 99) / 100;
        for (int d = 0; d < documents; ++d)
            rows << QVariantMap{{QStringLiteral("IDCODE_"), receiptKind}, {QStringLiteral("DOCDATE_"), QDate(2024, 12, 1 + d % 28)},
                                {QStringLiteral("DOCNUM_"), QStringLiteral("ПТ-%1").arg(d + 1)}, {QStringLiteral("IDURL_"), LegalEntity},
                                {QStringLiteral("ISPOST_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}};
        const QList<int> receipts = Host->AddRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), rows);
        auto quantity = [](int i) { return double(1 + i % 9); };
        rows.clear();
        for (int i = 0; i < Receipts; ++i)
            rows << QVariantMap{{QStringLiteral("CONNECT_"), receipts.value(i / 100)}, {QStringLiteral("NPP_"), i % 100 + 1},
                                {QStringLiteral("IDNOM_"), goods.value(i % Products)}, {QStringLiteral("IDSCLAD_"), warehouse},
                                {QStringLiteral("IDACCBS_"), AccountOf("43")}, {QStringLiteral("COL_"), quantity(i)},
                                {QStringLiteral("SUMSEB_"), 0.0}, {QStringLiteral("SUMEDSEB_"), 0.0}};
        const QList<int> items = Host->AddRows(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"), rows);
        // The receipts' movements, then issues (no debit quantity) up to the month's count.
        rows.clear();
        for (int i = 0; i < Moves; ++i) {
            const bool receipt = i < Receipts;
            const int d = receipt ? i / 100 : i % documents;
            rows << QVariantMap{{QStringLiteral("CONNECT_"), cards.value(i % Products)},
                                {QStringLiteral("DOCDATE_"), QDate(2024, 12, 1 + d % 28)},
                                {QStringLiteral("IDDOC_"), receipt ? receipts.value(d) : 0},
                                {QStringLiteral("IDDOCITEM_"), receipt ? items.value(i) : 0},
                                {QStringLiteral("IDNOM_"), goods.value(i % Products)},
                                {QStringLiteral("IDSCLAD_"), warehouse},
                                {QStringLiteral("ISCREDIT_"), receipt ? QStringLiteral("0") : QStringLiteral("1")},
                                {QStringLiteral("DEBCOL_"), receipt ? quantity(i) : 0.0},
                                {QStringLiteral("CREDCOL_"), receipt ? 0.0 : 1.0},
                                {QStringLiteral("ISVNPER_"), QStringLiteral("0")},
                                {QStringLiteral("SUMSEB_"), 0.0},
                                {QStringLiteral("SUMEDSEB_"), 0.0}};
        }
        const QList<int> moves = Host->AddRows(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"), rows);
        if (goods.size() != Products || cards.size() != Products || receipts.size() != documents || items.size() != Receipts
            || moves.size() != Moves) {
            Error = QStringLiteral("the products, receipts and movements were not written");
            return;
        }
        // The month's costs of production.
        TTotalsBook book;
        Error = uCloseBench::ChartIntoBook(book);
        if (!Error.isEmpty())
            return;
        for (int d = 0; d < 20; ++d) {
            TBookEntry e;
            e.Date = QDate(2024, 12, 1 + d);
            e.Debit = QStringLiteral("20");
            e.Credit = QStringLiteral("83.09");
            e.DtAnl[0] = department;
            e.DtAnl[1] = item;
            e.DtAnl[2] = kind;
            e.Amount = MoneyOf(61728.39 + d * 17.11);
            e.LegalEntity = LegalEntity;
            book.Entries.push_back(e);
        }
        TBookkeepingTotals totals;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Error = book.Error;
            return;
        }
        auto table = [](const QString& key) { return TDnDataSet(nullptr, key).TableName; };
        MovesTable = table(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"));
        CardsTable = table(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"));
        ReceiptRowsTable = table(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ"));
        RowsTable = table(QStringLiteral("ДОК.ТАБЛИЦА.") + kKind);
    }

    // A new cost-of-output document of the month: output 43, production 20, products, without
    // departments; nothing written.
    std::unique_ptr<TDocument> NewDocument()
    {
        auto doc = std::make_unique<TDocument>(nullptr, kKind, 0, false, false);
        if (!doc->Loaded)
            return doc;
        uCloseBench::StartClose(*doc, LegalEntity, kDate);
        uCloseBench::StartHeader(*doc, {{QStringLiteral("_IDACCBS_"), cds::Value(AccountOf("43"))},
                                        {QStringLiteral("_IDACCKS_"), cds::Value(AccountOf("20"))},
                                        {QStringLiteral("_KIND_"), cds::Value(0)},
                                        {QStringLiteral("_ISCHKPODR_"), cds::Value(QStringLiteral("0"))},
                                        {QStringLiteral("_ISDEBPODR_"), cds::Value(QStringLiteral("0"))}});
        return doc;
    }

    // The receipts as they were before any fill: no cost; the document's rows (when there is one)
    // taken out.
    void Reset(int document = 0)
    {
        TFbTransaction tr(Host->FIBDatabase);
        tr.Start();
        FbExecute(tr, QStringLiteral("UPDATE %1 SET SUMSEB_ = 0, SUMEDSEB_ = 0 WHERE SUMSEB_ <> 0 OR SUMEDSEB_ <> 0").arg(MovesTable));
        FbExecute(tr, QStringLiteral("UPDATE %1 SET SUMSEB_ = 0, SUMEDSEB_ = 0 WHERE SUMSEB_ <> 0 OR SUMEDSEB_ <> 0").arg(ReceiptRowsTable));
        if (document != 0)
            FbExecute(tr, QStringLiteral("DELETE FROM %1 WHERE CONNECT_ = ?").arg(RowsTable), {document});
        tr.Commit();
    }

    // What the fill wrote to the receipts, as isql-fb's statements.
    void TakeUpdates()
    {
        Updates.clear();
        TFbTransaction tr(Host->FIBDatabase);
        tr.Start();
        for (const QString& t : {MovesTable, ReceiptRowsTable})
            for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("SELECT ID_, SUMSEB_, SUMEDSEB_ FROM %1 WHERE SUMSEB_ <> 0").arg(t)))
                Updates << QStringLiteral("UPDATE %1 SET SUMSEB_ = %2, SUMEDSEB_ = %3 WHERE ID_ = %4;")
                               .arg(t, QString::number(r.at(1).toDouble(), 'f', 2), QString::number(r.at(2).toDouble(), 'f', 6),
                                    QString::number(r.at(0).toLongLong()));
        tr.Commit();
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// "Анализировать": amounts, products of the month and the distribution into the document's tables.
void BM_Analyse_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int products = 0;
    uCloseBench::TimeAnalysisRuns<TDirectCostAnalysis>(state, w, [&](TDirectCostAnalysis& a) {
        products = a.ProductTable()->RecordCount();
    });
    state.counters["movements"] = double(w.Moves);
    state.counters["products"] = products;
}
BENCHMARK(BM_Analyse_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// isql-fb summing the month's receipts of the legal entity's cards per product.
void BM_IsqlReceiptsPerProduct(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString script = QStringLiteral("SET HEADING OFF;\n"
                                          "SELECT c.IDKBK_, c.IDNOM_, SUM(m.DEBCOL_) FROM %1 c JOIN %2 m ON m.CONNECT_ = c.ID_ "
                                          "WHERE c.IDURL_ = %3 AND m.DOCDATE_ BETWEEN '2024-12-01' AND '2024-12-31' "
                                          "AND m.ISVNPER_ <> '1' AND m.DEBCOL_ <> 0 AND m.IDDOC_ <> 0 GROUP BY c.IDKBK_, c.IDNOM_;\nQUIT;\n")
                               .arg(w.CardsTable, w.MovesTable)
                               .arg(w.LegalEntity);
    RunIsqlIterations(state, *w.Host, w.Db, script);
    state.counters["movements"] = double(w.Moves);
}
BENCHMARK(BM_IsqlReceiptsPerProduct)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Заполнить" after an analysis: the document rows and the re-costed receipts, written together.
void BM_Fill_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TDocument> doc = w.NewDocument();
        TDirectCostAnalysis a(doc.get());
        QString error;
        if (!a.Run(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        TDirectCostFill fill(a);
        state.ResumeTiming();
        if (!fill.Fill(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        rows = fill.RowsWritten;
        if (w.Updates.isEmpty())
            w.TakeUpdates();
        w.Reset(doc->ConnectId);
        state.ResumeTiming();
    }
    state.counters["receipts"] = double(w.Receipts);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Fill_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// isql-fb setting the same costs on the same movements and receipt rows in one transaction.
void BM_IsqlRecost(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    if (w.Updates.isEmpty()) {
        state.SkipWithError("nothing re-costed (run BM_Fill_Firebird first)");
        return;
    }
    const QString script = QStringLiteral("SET AUTODDL OFF;\n") + w.Updates.join(QLatin1Char('\n'))
                           + QStringLiteral("\nCOMMIT;\nQUIT;\n");
    RunIsqlIterations(state, *w.Host, w.Db, script, [&w] { w.Reset(); });
    state.counters["updates"] = double(w.Updates.size());
}
BENCHMARK(BM_IsqlRecost)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bDirectCosts

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Analyse_Firebird", "BM_IsqlReceiptsPerProduct", "the analysis against isql-fb summing the receipts per product");
        r.PrintRatio("BM_Fill_Firebird", "BM_IsqlRecost", "the fill against isql-fb updating the same rows");
    });
}
