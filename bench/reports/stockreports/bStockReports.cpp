// The stock report forms on embedded Firebird over a register of materials of DN_BENCH_STOCK_CARDS
// cards (20,000) with ten movements each (200,000) in the first quarter of 2025, side by side in one
// run:
// - "Оборотная ведомость" "В разрезе документов движения" of the quarter, the form's whole run up to
//   the report table (no sheet is built), against isql-fb computing the same turnovers per card and
//   document with one grouped query, and against a plain loop over the same rows held in memory
//   (the raw limit);
// - the reconciliation of the register with the entries over the first five movements of every card
//   (100,000, each with its entry and its document, one entry in a thousand off by a rouble),
//   against isql-fb joining the movements and the entries by document, account and item and listing
//   the differences;
// - the movement statement "По номенклатуре" of the quarter's receipts (100,000 movements of 1,000
//   items), the form's whole run up to the report table, against isql-fb grouping the same movements
//   by item, document and price, and against a plain loop over the same rows in memory.

#include "bStockBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uR2030RepForm.h"
#include "reports/stockreports/uR2035RepForm.h"
#include "reports/stockreports/uR2037RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <unordered_map>

#include <benchmark/benchmark.h>

namespace bStockReports {

int Cards()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_STOCK_CARDS");
    return n > 0 ? n : 20000;
}

constexpr int kMovesPerCard = 10;
constexpr int kCheckedPerCard = 5;   // the movements of the reconciliation's period
const QDate kStart(2025, 1, 1);

struct TMove
{
    int Card, Doc;
    bool Credit;
    double DebCol, CredCol, Sum;
};

struct TWorld
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QString Error;
    std::vector<TMove> Moves;
    int Entity = 0;

    TWorld()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("stock.fdb")));
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        Entity = Host->AddLegalEntity(QStringLiteral("СК-"), QString());
        QList<QVariantMap> items;
        for (int i = 0; i < 1000; ++i)
            items << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("М-%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Материал %1").arg(i)},
                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        const QList<int> itemIds = Host->AddRows(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), items);
        const int store = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("CODE_"), QStringLiteral("1")},
                                                                            {QStringLiteral("DESCR_"), QStringLiteral("Склад")}});
        const int stock = AccountIdByCode(QStringLiteral(" 10.01")), supplier = AccountIdByCode(QStringLiteral(" 60.01")),
                  expense = AccountIdByCode(QStringLiteral(" 20"));
        if (itemIds.size() != 1000 || stock == 0 || supplier == 0 || expense == 0) {
            Error = QStringLiteral("the books or the chart are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
        const QString cards = QStringLiteral("INSERT INTO %1 (ID_, IDNOM_, IDACC_, IDURL_, IDSCLAD_, IDMOL_, IDKBK_, IFIN_, BCOL_, BSUMSEB_, "
                                             "ECOL_, ESUMSEB_, ESUMEDSEB_, DEL_) VALUES (?, ?, ?, ?, ?, 0, 0, '', 0, 0, 5, 500, 100, '0')")
                                  .arg(table("РЕГИСТР.МАТЕРИАЛЫ"));
        const QString moves = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDDOC_, DOCDATE_, DOCNUM_, ISCREDIT_, DEBCOL_, CREDCOL_, SUMSEB_, "
                                             "SUMEDSEB_, IDACCKS_, ISINBT_, ISCORR_, ISVNPER_, IDVNRASH_, IDHOPER_) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 100, ?, '0', '0', '0', 0, 0)")
                                  .arg(table("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"));
        const QString entries = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, IDANL1DT_, "
                                               "IDANL1CT_, SUM_, COL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(table("ЖУРНАЛ.ПРОВОДКИ"));
        const QString documents = QStringLiteral("INSERT INTO %1 (ID_, IDURL_, DOCDATE_, DOCNUM_) VALUES (?, ?, ?, ?)")
                                      .arg(table("ЖУРНАЛ.ДОКУМЕНТЫ"));
        const int n = Cards();
        for (int c = 1; c <= n; ++c) {
            const int item = itemIds.at(c % 1000);
            storage->ExecSQLParams(cards, {QVariant(c), QVariant(item), QVariant(stock), QVariant(Entity), QVariant(store)});
            for (int j = 0; j < kMovesPerCard; ++j) {
                const int id = (c - 1) * kMovesPerCard + j + 1;
                const int doc = 1000000 + id;
                const bool credit = j % 2 == 1;
                const QDate date = kStart.addDays(j * 9);
                const QString number = QString::number(doc);
                const double sum = credit ? 100.0 : 200.0;
                storage->ExecSQLParams(moves, {QVariant(id), QVariant(c), QVariant(doc), QVariant(date), QVariant(number),
                                               QVariant(credit ? QStringLiteral("1") : QStringLiteral("0")), QVariant(credit ? 0.0 : 2.0),
                                               QVariant(credit ? 1.0 : 0.0), QVariant(sum), QVariant(credit ? expense : supplier)});
                Moves.push_back({c, doc, credit, credit ? 0.0 : 2.0, credit ? 1.0 : 0.0, sum});
                if (j >= kCheckedPerCard)
                    continue;
                // Every movement of the reconciliation's period has its document and its entry; one
                // entry in a thousand is off by a rouble.
                storage->ExecSQLParams(documents, {QVariant(doc), QVariant(Entity), QVariant(date), QVariant(number)});
                const double posted = sum + (id % 1000 == 1 ? 1.0 : 0.0);
                storage->ExecSQLParams(entries, {QVariant(id), QVariant(doc), QVariant(Entity), QVariant(date), QVariant(number),
                                                 QVariant(credit ? expense : stock), QVariant(credit ? stock : supplier),
                                                 QVariant(credit ? 0 : item), QVariant(credit ? item : 0), QVariant(posted),
                                                 QVariant(credit ? 1.0 : 2.0)});
            }
            if (c % 2000 == 0 && storage->InTransaction())
                storage->Commit();
        }
        FinishStockBenchWorld();
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

template <typename TForm>
void RunForm(benchmark::State& state, int command, const char* counter, const std::function<void(TForm&)>& prepare)
{
    RunBenchForm<TForm>(state, World().Error, command, counter, prepare);
}

void BM_TurnoverSheetByDocuments(benchmark::State& state)
{
    RunForm<TR2030RepForm>(state, 601, "rows", [](TR2030RepForm& form) {
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form.ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form.ctDBComboBoxOptions->setCurrentText(QStringLiteral("В разрезе документов движения"));
        form.IdleStep();
    });
    state.counters["movements"] = double(World().Moves.size());
}

// Times isql-fb running the script over the world's database (closed meanwhile), its output thrown away.
void RunIsqlScript(benchmark::State& state, const QString& query)
{
    RunIsqlOver(state, *World().Host, World().Error, query);
}

void BM_Isql_TurnoversByCardAndDocument(benchmark::State& state)
{
    const QString moves = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).PhysicalTableName();
    RunIsqlScript(state, QStringLiteral("SELECT CONNECT_, IDDOC_, SUM(DEBCOL_), SUM(IIF(ISCREDIT_ = '0', SUMSEB_, 0)), SUM(CREDCOL_), "
                                        "SUM(IIF(ISCREDIT_ = '1', SUMSEB_, 0)) FROM %1 WHERE DOCDATE_ BETWEEN '2025-01-01' AND '2025-03-31' "
                                        "GROUP BY CONNECT_, IDDOC_;")
                             .arg(moves));
}

void BM_PlainLoop_TurnoversByCardAndDocument(benchmark::State& state)
{
    TWorld& w = World();
    struct TSum
    {
        double DebCol = 0, DebSum = 0, CredCol = 0, CredSum = 0;
    };
    for (auto _ : state) {
        std::unordered_map<qint64, TSum> sums;
        sums.reserve(w.Moves.size());
        for (const TMove& m : w.Moves) {
            TSum& s = sums[qint64(m.Card) << 32 | m.Doc];
            s.DebCol += m.DebCol;
            s.CredCol += m.CredCol;
            (m.Credit ? s.CredSum : s.DebSum) += m.Sum;
        }
        benchmark::DoNotOptimize(sums.size());
    }
}

void BM_Reconciliation(benchmark::State& state)
{
    RunForm<TR2037RepForm>(state, 606, "findings", [](TR2037RepForm& form) {
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form.ctDBEditEDate->setText(kStart.addDays((kCheckedPerCard - 1) * 9).toString(QStringLiteral("dd.MM.yyyy")));
    });
}

void BM_Isql_ReconciliationJoin(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    const QString db = w.Host->Config()->DBName;
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    const QString script =
        QStringLiteral("SET HEADING OFF;\n"
                       "SELECT M.ID_, M.IDDOC_, M.SUMSEB_, SUM(E.SUM_) FROM %1 M JOIN %2 C ON C.ID_ = M.CONNECT_ "
                       "LEFT JOIN %3 E ON E.CONNECT_ = M.IDDOC_ "
                       "AND E.IDACCDT_ = IIF(M.ISCREDIT_ = '1', M.IDACCKS_, C.IDACC_) AND E.IDACCCT_ = IIF(M.ISCREDIT_ = '1', C.IDACC_, M.IDACCKS_) "
                       "AND IIF(M.ISCREDIT_ = '1', E.IDANL1CT_, E.IDANL1DT_) = C.IDNOM_ WHERE M.DOCDATE_ BETWEEN '2025-01-01' AND '%4' "
                       "GROUP BY M.ID_, M.IDDOC_, M.SUMSEB_ HAVING SUM(E.SUM_) IS NULL OR ABS(SUM(E.SUM_) - M.SUMSEB_) >= 0.005;\nQUIT;\n")
            .arg(table("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"), table("РЕГИСТР.МАТЕРИАЛЫ"), table("ЖУРНАЛ.ПРОВОДКИ"),
                 kStart.addDays((kCheckedPerCard - 1) * 9).toString(Qt::ISODate));
    w.Host->CloseDatabase();
    int listed = 0;
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        listed = int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }
    state.counters["findings"] = listed;
    w.Host->OpenDatabase();
}

void BM_MovementStatementByItem(benchmark::State& state)
{
    RunForm<TR2035RepForm>(state, 603, "rows", [](TR2035RepForm& form) {
        form.VariantButtons->button(0)->click();
        form.VidButtons->button(0)->click();
        form.TypCenaButtons->button(0)->click();
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form.ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form.ctDBComboBoxOptions->setCurrentText(QStringLiteral("По номенклатуре"));
        form.IdleStep();
    });
}

void BM_Isql_ReceiptsByItemDocumentAndPrice(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    RunIsqlScript(state, QStringLiteral("SELECT C.IDNOM_, M.IDDOC_, M.SUMEDSEB_, SUM(M.DEBCOL_), SUM(M.SUMSEB_) FROM %1 M JOIN %2 C "
                                        "ON C.ID_ = M.CONNECT_ WHERE M.ISCREDIT_ = '0' AND M.DOCDATE_ BETWEEN '2025-01-01' AND '2025-03-31' "
                                        "GROUP BY C.IDNOM_, M.IDDOC_, M.SUMEDSEB_;")
                             .arg(table("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"), table("РЕГИСТР.МАТЕРИАЛЫ")));
}

void BM_PlainLoop_ReceiptsByItemDocumentAndPrice(benchmark::State& state)
{
    TWorld& w = World();
    struct TSum
    {
        double Col = 0, Sum = 0;
    };
    for (auto _ : state) {
        std::unordered_map<qint64, TSum> sums;
        sums.reserve(w.Moves.size());
        for (const TMove& m : w.Moves) {
            if (m.Credit)
                continue;
            // item, document and the one unit price of the world
            TSum& s = sums[qint64(m.Card % 1000) << 32 | m.Doc];
            s.Col += m.DebCol;
            s.Sum += m.Sum;
        }
        benchmark::DoNotOptimize(sums.size());
    }
}

BENCHMARK(BM_TurnoverSheetByDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_TurnoversByCardAndDocument)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_TurnoversByCardAndDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reconciliation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ReconciliationJoin)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MovementStatementByItem)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ReceiptsByItemDocumentAndPrice)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_ReceiptsByItemDocumentAndPrice)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bStockReports

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_TurnoverSheetByDocuments", "BM_Isql_TurnoversByCardAndDocument",
                     "isql-fb's grouped turnovers per card and document");
        r.PrintRatio("BM_TurnoverSheetByDocuments", "BM_PlainLoop_TurnoversByCardAndDocument", "a plain loop over the rows in memory");
        r.PrintRatio("BM_Reconciliation", "BM_Isql_ReconciliationJoin", "isql-fb joining movements and entries");
        r.PrintRatio("BM_MovementStatementByItem", "BM_Isql_ReceiptsByItemDocumentAndPrice",
                     "isql-fb grouping the receipts by item, document and price");
        r.PrintRatio("BM_MovementStatementByItem", "BM_PlainLoop_ReceiptsByItemDocumentAndPrice", "a plain loop over the rows in memory");
    });
}
