// Speed of the register windows, side by side in one run.
// - The actual-quantity fill: FCOL_ of every card of a materials register from its movements up to
//   the day before a date, on a dBASE folder and on embedded Firebird, against SQLite summing the
//   same movements per card with GROUP BY. Sizes: BENCH_FILL_CARDS (20,000) cards and
//   BENCH_FILL_MOVES (500,000) movements.
// - The list window over a materials register of BENCH_LIST_CARDS (100,000) cards on embedded
//   Firebird: its first paint, the scroll to the last row, and one filter applied by both paths (re-read
//   from the database, and the client filter over the cards read once), against isql-fb selecting the
//   same cards with the same condition.
// The registers are filled by a bulk loader (prepared inserts on Firebird, appends in saves of 2,000 on
// dBASE), not row by row through the data layer; what is timed goes through the program's own paths.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchWindow.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "windows/registers/uRegisterActualQuantity.h"
#include "windows/registers/uRegisterFilter.h"
#include "windows/registers/uRegisterForm.h"
#include "engine/registers/uRegister.h"
#include "shell/mdi/uDnDBGrid.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include "tRegisterFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>

using namespace tRegisterFixture;
using uBenchWindow::TPaintWatch;

namespace {

const QString kKey = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kMoves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
const QDate kFillDate(2024, 7, 1);
constexpr int kWarehouses = 10;
constexpr int kFilteredWarehouse = 3;

int Size(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

struct TRow
{
    int Card;
    QDate Date;
    double Qty;   // negative: taken
};

std::vector<TRow> Rows(int cards, int moves)
{
    std::vector<TRow> rows;
    rows.reserve(size_t(moves));
    quint32 seed = 777;
    for (int i = 0; i < moves; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double qty = double(1 + (seed >> 16) % 9);
        rows.push_back({1 + int(seed % quint32(cards)), QDate(2024, 1, 1).addDays(int((seed >> 8) % 360)),
                        (seed >> 24) % 4 == 0 ? -qty : qty});
    }
    return rows;
}

// The columns of one card: every card has an item, a warehouse, a name and a balance; one card in
// seven has none left (the list shows it only with "С нулевыми остатками").
std::vector<std::pair<QString, QVariant>> CardColumns(int id)
{
    return {{QStringLiteral("ID_"), id},
            {QStringLiteral("IDNOM_"), id},
            {QStringLiteral("IDMAT_"), id},
            {QStringLiteral("IDURL_"), 1},
            {QStringLiteral("IDSCLAD_"), 1 + id % kWarehouses},
            {QStringLiteral("SHOTDESCR_"), QStringLiteral("Материал %1").arg(id, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("SHOTCODE_"), QString::number(id)},
            {QStringLiteral("ECOL_"), double(id % 7)},
            {QStringLiteral("ESUMEDSEB_"), 10.5},
            {QStringLiteral("ESUMSEB_"), 10.5 * (id % 7)},
            {QStringLiteral("DEL_"), QStringLiteral("0")}};
}

std::vector<std::pair<QString, QVariant>> MoveColumns(int id, const TRow& r)
{
    return {{QStringLiteral("ID_"), id},
            {QStringLiteral("CONNECT_"), r.Card},
            {QStringLiteral("DOCDATE_"), r.Date},
            {QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00")},
            {QStringLiteral("ISCREDIT_"), r.Qty < 0 ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("ISCORR_"), QStringLiteral("0")},
            {r.Qty < 0 ? QStringLiteral("CREDCOL_") : QStringLiteral("DEBCOL_"), std::abs(r.Qty)},
            {QStringLiteral("SUMSEB_"), 0.0},
            {QStringLiteral("SNUSEB_"), 0.0}};
}

// Writes `count` rows of a table in bulk; false with the reason in `error`.
bool BulkLoad(TRegisterDb& db, const QString& tableKey, int count,
              const std::function<std::vector<std::pair<QString, QVariant>>(int)>& row, QString& error)
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
    const QString table = TDnDataSet(nullptr, tableKey).TableName;
    try {
        if (db.Kind == QLatin1String("INTERBASE")) {
            TFbDatabase& fb = db.Host->FIBDatabase;
            TFbTransaction tr(fb);
            tr.Start();
            // One statement a column set (a movement takes or adds: two sets).
            std::map<QString, std::unique_ptr<TFbStatement>> statements;
            for (int i = 1; i <= count; ++i) {
                const auto values = row(i);
                QStringList columns;
                QVariantList params;
                for (const auto& [name, value] : values) {
                    columns << name;
                    params << value;
                }
                const QString key = columns.join(QLatin1Char(','));
                auto& st = statements[key];
                if (!st) {
                    st = std::make_unique<TFbStatement>(fb, tr);
                    st->Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, key, QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
                }
                st->SetParams(params);
                st->Execute();
            }
            statements.clear();
            tr.Commit();
            // The identifiers of the table go on after the loaded rows.
            TFbTransaction gen(fb);
            gen.Start();
            TDnDataSet set(nullptr, tableKey);
            FbExecute(gen, QStringLiteral("SET GENERATOR DN_TABLEID_%1 TO %2").arg(set.TableNumber).arg(count + 1));
            gen.Commit();
            return true;
        }
        dbase::TDbfDatabase& folder = *db.Host->DtbsCommon;
        dbase::TDbfTable& t = folder.Table(table);
        // Each append is checked against the keys staged in its save: small saves keep that short.
        constexpr int kSave = 2000;
        for (int from = 1; from <= count; from += kSave) {
            dbase::TDbfTransaction tr(t);
            for (int i = from; i < from + kSave && i <= count; ++i) {
                std::vector<std::pair<int, QVariant>> values;
                for (const auto& [name, value] : row(i))
                    values.emplace_back(t.FieldIndex(name), value);
                tr.Append(values);
            }
            tr.Commit();
        }
        folder.CloseTables();
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return false;
}

// A register database of `cards` cards and `moves` movements, made once per storage and size.
struct TWorld
{
    std::unique_ptr<TRegisterDb> Db;
    std::vector<TRow> Moves;
    QString Error;
    int Cards = 0;
};

TWorld& World(const QString& kind, int cards, int moves)
{
    static std::map<QString, std::unique_ptr<TWorld>> worlds;
    auto& slot = worlds[QStringLiteral("%1/%2/%3").arg(kind).arg(cards).arg(moves)];
    if (slot)
        return *slot;
    slot = std::make_unique<TWorld>();
    TWorld& w = *slot;
    w.Cards = cards;
    w.Db = std::make_unique<TRegisterDb>(kind);
    if (!w.Db->Failure.isEmpty()) {
        w.Error = w.Db->Failure;
        return w;
    }
    // The work tables and books of the list window.
    if (!w.Db->Host->CreateDictionaryTables({QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ"), QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"),
                                             QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
                                             QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                             QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                             QStringLiteral("СПРАВОЧНИК.СКЛАДЫ")})) {
        w.Error = w.Db->Host->Error;
        return w;
    }
    w.Moves = Rows(cards, moves);
    QElapsedTimer t;
    t.start();
    if (!BulkLoad(*w.Db, kKey, cards, CardColumns, w.Error))
        return w;
    if (moves > 0 && !BulkLoad(*w.Db, kMoves, moves, [&w](int i) { return MoveColumns(i, w.Moves[size_t(i - 1)]); }, w.Error))
        return w;
    fprintf(stderr, "%s: %d cards and %d movements loaded in %lld ms\n", qPrintable(kind), cards, moves, t.elapsed());
    return w;
}

// The actual quantities the fill must give: the movements before the date, summed per card.
std::map<int, double> ExpectedQuantities(const std::vector<TRow>& moves)
{
    std::map<int, double> sums;
    for (const TRow& r : moves)
        if (r.Date < kFillDate)
            sums[r.Card] += r.Qty;
    return sums;
}

void Fill(benchmark::State& state, const QString& kind)
{
    TWorld& w = World(kind, Size("BENCH_FILL_CARDS", 20000), Size("BENCH_FILL_MOVES", 500000));
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.left(300).toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TRegister list(nullptr, false, false, kKey);
        list.Services = &w.Db->Services;
        list.StartBalanceDate = QDate(2024, 1, 1);
        list.Open();
        state.ResumeTiming();
        if (!FillActualQuantity(&list, kFillDate))
            state.SkipWithError("fill failed");
        state.PauseTiming();
        // Every card's quantity against the sums of its movements.
        const std::map<int, double> expected = ExpectedQuantities(w.Moves);
        int filled = 0, wrong = 0;
        cds::ClientDataSet* rows = list.MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const double q = list.MainDataSet->GetFieldValue(QStringLiteral("_FCOL_")).toDouble();
            const auto it = expected.find(int(list.MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt()));
            filled += q != 0 ? 1 : 0;
            wrong += std::abs(q - (it == expected.end() ? 0.0 : it->second)) > 1e-6 ? 1 : 0;
        }
        state.counters["cards"] = rows->RecordCount();
        state.counters["cards_filled"] = filled;
        state.counters["cards_wrong"] = wrong;
        if (wrong != 0)
            state.SkipWithError("the fill disagrees with the movements");
        state.ResumeTiming();
    }
}

void BM_ActualQuantityFill_Dbf(benchmark::State& state) { Fill(state, QStringLiteral("DBF")); }
void BM_ActualQuantityFill_Fb(benchmark::State& state) { Fill(state, QStringLiteral("INTERBASE")); }

void BM_SqliteGroupBy_Fill(benchmark::State& state)
{
    const std::vector<TRow> moves = Rows(Size("BENCH_FILL_CARDS", 20000), Size("BENCH_FILL_MOVES", 500000));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("m.csv")));
        csv.open(QIODevice::WriteOnly);
        {
            QTextStream out(&csv);
            for (const TRow& r : moves)
                out << r.Card << ',' << r.Date.toString(Qt::ISODate) << ',' << r.Qty << '\n';
        }
        csv.close();
        const QString file = dir.filePath(QStringLiteral("m.db"));
        QProcess::execute(QStringLiteral("sqlite3"), {file, QStringLiteral("CREATE TABLE m (card INTEGER, d TEXT, q REAL);"),
                                                      QStringLiteral(".mode csv"), QStringLiteral(".import ") + csv.fileName() + QStringLiteral(" m")});
        state.ResumeTiming();
        const QString sql = QStringLiteral("SELECT card, SUM(q) FROM m WHERE d < '%1' GROUP BY card;").arg(kFillDate.toString(Qt::ISODate));
        QProcess q;
        q.start(QStringLiteral("sqlite3"), {file, sql});
        if (!q.waitForFinished(600000) || q.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
        state.counters["cards"] = double(q.readAllStandardOutput().count('\n'));
    }
}

// ---- the list window on Firebird ----

TWorld& ListWorld()
{
    return World(QStringLiteral("INTERBASE"), Size("BENCH_LIST_CARDS", 100000), 0);
}

// Waits for the grid's next paint.
void WaitForPaint(TRegisterForm* form)
{
    TPaintWatch watch;
    form->ctDBGrid->viewport()->installEventFilter(&watch);
    form->ctDBGrid->viewport()->update();
    while (!watch.Painted)
        QApplication::processEvents();
    form->ctDBGrid->viewport()->removeEventFilter(&watch);
}

// The list window as the main menu opens it; the filter row is the user's and kept between runs.
TRegisterForm* OpenList(TWorld& w)
{
    auto* reg = new TRegister(nullptr, true, false, kKey);
    reg->Services = &w.Db->Services;
    auto* form = new TRegisterForm(reg, QStringLiteral("Регистр материалов"), 0, QStringLiteral("REGISTER_MN01_"),
                                   QStringLiteral("REGISTER_MN01"));
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1000, 640);
    return form;
}

void SetFilter(TRegisterForm* form, int warehouse, bool reread)
{
    TDnDataSet* row = form->Filter->FilterDataSet;
    if (row->ctClientDataSet1->State() == cds::DataSetState::Browse)
        row->Edit();
    row->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(warehouse));
    row->Post();
    form->Filter->SetFlag("_ISREFRESH_", reread);
    row->ApplyUpdates();
}

void BM_RegisterList_FirstPaint(benchmark::State& state)
{
    TWorld& w = ListWorld();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.left(300).toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TPaintWatch watch;
        TRegisterForm* form = OpenList(w);
        form->ctDBGrid->viewport()->installEventFilter(&watch);
        form->show();
        while (!watch.Painted)
            QApplication::processEvents();
        state.PauseTiming();
        rows = form->GridDataSet->ctClientDataSet1->RecordCount();
        form->ctDBGrid->viewport()->removeEventFilter(&watch);
        delete form;
        state.ResumeTiming();
    }
    state.counters["cards"] = rows;
}

// The list window shown and painted once; null (the benchmark skipped) without the register.
TRegisterForm* ShownList(benchmark::State& state)
{
    TWorld& w = ListWorld();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.left(300).toUtf8().constData());
        return nullptr;
    }
    TRegisterForm* form = OpenList(w);
    form->show();
    WaitForPaint(form);
    return form;
}

void BM_RegisterList_ScrollToEnd(benchmark::State& state)
{
    TRegisterForm* form = ShownList(state);
    if (!form)
        return;
    cds::ClientDataSet* cards = form->GridDataSet->ctClientDataSet1;
    QString last;
    for (auto _ : state) {
        state.PauseTiming();
        cards->First();
        form->ctDBGrid->scrollToTop();
        WaitForPaint(form);
        state.ResumeTiming();
        cards->Last();
        form->ctDBGrid->SyncFromDataSet();
        form->ctDBGrid->scrollToBottom();
        WaitForPaint(form);
        state.PauseTiming();
        last = form->GridDataSet->GetFieldValue(QStringLiteral("_SHOTDESCR_")).toString().trimmed();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards->RecordCount();
    if (!last.startsWith(QStringLiteral("Материал")))
        state.SkipWithError("the last row is not a card");
    delete form;
}

// "Фильтр" with one warehouse, by either path; the list is reset to all cards between runs.
void FilterList(benchmark::State& state, bool reread)
{
    TRegisterForm* form = ShownList(state);
    if (!form)
        return;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetFilter(form, 0, reread);
        form->ApplyFormFilter(false);
        QApplication::processEvents();
        SetFilter(form, kFilteredWarehouse, reread);
        WaitForPaint(form);
        state.ResumeTiming();
        form->ApplyFormFilter(false);
        // Outside the database re-read the window's short timer finishes the client filter.
        while (form->ctTimer1->isActive())
            QApplication::processEvents();
        WaitForPaint(form);
        state.PauseTiming();
        shown = 0;
        cds::ClientDataSet* cards = form->GridDataSet->ctClientDataSet1;
        for (cards->First(); !cards->Eof(); cards->Next())
            ++shown;
        state.ResumeTiming();
    }
    state.counters["cards"] = shown;
    SetFilter(form, 0, true);
    delete form;
}

void BM_RegisterList_Filter_Reread(benchmark::State& state) { FilterList(state, true); }
void BM_RegisterList_Filter_Client(benchmark::State& state) { FilterList(state, false); }

// isql-fb: the cards the window shows (those with a balance, by name), all or of one warehouse.
void IsqlCards(benchmark::State& state, const QString& condition)
{
    TWorld& w = ListWorld();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.left(300).toUtf8().constData());
        return;
    }
    const QString db = w.Db->Dir.path() + QStringLiteral("/r.fdb");
    const QString table = TDnDataSet(nullptr, kKey).TableName;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Db->Host->CloseDatabase();
        state.ResumeTiming();
        QString out;
        const QString error = RunIsql(
            db, QStringLiteral("SET HEADING OFF;\nSELECT * FROM %1 WHERE %2 ORDER BY SHOTDESCR_;\nQUIT;\n").arg(table, condition), &out);
        state.PauseTiming();
        w.Db->Host->OpenDatabase();
        rows = int(out.count(QStringLiteral("Материал ")));
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["cards"] = rows;
}

void BM_Isql_AllCards(benchmark::State& state) { IsqlCards(state, QStringLiteral("ECOL_ <> 0")); }
void BM_Isql_FilteredCards(benchmark::State& state)
{
    IsqlCards(state, QStringLiteral("ECOL_ <> 0 AND IDSCLAD_ = %1").arg(kFilteredWarehouse));
}

BENCHMARK(BM_ActualQuantityFill_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ActualQuantityFill_Fb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteGroupBy_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RegisterList_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegisterList_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegisterList_Filter_Reread)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegisterList_Filter_Client)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Isql_AllCards)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Isql_FilteredCards)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ActualQuantityFill_Dbf", "BM_SqliteGroupBy_Fill", "SQLite GROUP BY (actual-quantity fill, dBASE)");
        reporter.PrintRatio("BM_ActualQuantityFill_Fb", "BM_SqliteGroupBy_Fill", "SQLite GROUP BY (actual-quantity fill, Firebird)");
        reporter.PrintRatio("BM_RegisterList_FirstPaint", "BM_Isql_AllCards", "isql-fb (list window: first paint)");
        reporter.PrintRatio("BM_RegisterList_ScrollToEnd", "BM_Isql_AllCards", "isql-fb (list window: scroll to the end)");
        reporter.PrintRatio("BM_RegisterList_Filter_Reread", "BM_Isql_FilteredCards", "isql-fb (filter, re-read)");
        reporter.PrintRatio("BM_RegisterList_Filter_Client", "BM_Isql_FilteredCards", "isql-fb (filter, client)");
    }, [] {
        // No message waits for a click in a benchmark.
        SetMessagesSuppressed(true);
    });
}
