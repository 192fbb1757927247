// Speed of the register list's actual-quantity fill, side by side in one run: FCOL_ of every card of a
// materials register on a dBASE folder from its movements up to the day before a date, against SQLite
// summing the same movements per card with GROUP BY. Sizes: BENCH_FILL_CARDS (20,000) cards and
// BENCH_FILL_MOVES (500,000) movements.

#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "platform/cds/uClientDataSet.h"
#include "regforms/uRegisterActualQuantity.h"
#include "registers/uRegister.h"
#include "registers/uRegisterOb.h"

#include "tRegisterFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tRegisterFixture;

namespace {

// The register key ties the steps together: Load writes cards and movements under it, and the
// timed benchmark then opens a new list under the same key. Both benchmarks take their movements
// from Rows, so the dBASE fill and the SQLite sum work on equal data.
const QString kKey = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
// The bound is exclusive. Movement dates run from 2024-01-01 to 2024-12-25, so 182 of the 360
// possible days fall before it.
const QDate kFillDate(2024, 7, 1);

// An unset or non-numeric variable reads as 0, so it takes the fallback just as a zero or negative
// size does. Callers can therefore divide by the result.
int Size(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Qty keeps its sign in the CSV, where SUM nets it. Load splits it into a credit flag and a
// positive amount.
struct TRow
{
    int Card;
    QDate Date;
    double Qty;   // negative: taken
};

// The seed is fixed, so repeated calls with the same sizes return identical rows. Load and the
// SQLite benchmark rely on this, as each calls it separately.
std::vector<TRow> Rows()
{
    const int moves = Size("BENCH_FILL_MOVES", 500000), cards = Size("BENCH_FILL_CARDS", 20000);
    std::vector<TRow> rows;
    rows.reserve(moves);
    quint32 seed = 777;
    for (int i = 0; i < moves; ++i) {
        // The unsigned arithmetic wraps at 32 bits by design of the generator. The first step
        // gives 2307240148, which with 20,000 cards becomes card 149, day offset 56 (2024-02-26)
        // and quantity +7, since 137 % 4 is 1 and not 0.
        seed = seed * 1664525u + 1013904223u;
        const double qty = double(1 + (seed >> 16) % 9);
        rows.push_back({1 + int(seed % quint32(cards)), QDate(2024, 1, 1).addDays(int((seed >> 8) % 360)),
                        (seed >> 24) % 4 == 0 ? -qty : qty});
    }
    return rows;
}

// Cards and movements written into the register's dBASE tables through the data layer.
bool Load(TRegisterDb& db)
{
    const int cards = Size("BENCH_FILL_CARDS", 20000);
    TRegister reg(nullptr, false, false, kKey);
    reg.Services = &db.Services;
    TDnDataSet* c = reg.MainDataSet;
    // The loop below writes _ID_ itself, 1 to the number of cards, because the movements refer to
    // cards by these numbers.
    c->UseTableIds = false;
    c->AddCondition(SqlText::Nothing(), true);
    c->Open();
    for (int i = 1; i <= cards; ++i) {
        c->Insert();
        c->SetFieldValue(QStringLiteral("_ID_"), cds::Value(i));
        c->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(i));
        c->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(1));
        c->Post();
    }
    // Cards are applied before any movement is made, and a failure here ends the load.
    if (!c->ApplyUpdates())
        return false;
    TRegisterOb ob(nullptr, false, false, -1, kKey);
    TDnDataSet* m = ob.MainDataSet;
    m->UseTableIds = false;
    m->AddCondition(SqlText::Nothing(), true);
    m->Open();
    int id = 0;
    for (const TRow& r : Rows()) {
        m->Insert();
        m->SetFieldValue(QStringLiteral("_ID_"), cds::Value(++id));
        m->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(r.Card));
        m->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(r.Date));
        // A row of -7 is stored as _ISCREDIT_ "1" with 7 in _CREDCOL_; a row of +7 as "0" with 7
        // in _DEBCOL_.
        m->SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(r.Qty < 0 ? QStringLiteral("1") : QStringLiteral("0")));
        m->SetFieldValue(QStringLiteral("_ISCORR_"), cds::Value(QStringLiteral("0")));
        m->SetFieldValue(r.Qty < 0 ? QStringLiteral("_CREDCOL_") : QStringLiteral("_DEBCOL_"), cds::Value(std::abs(r.Qty)));
        m->Post();
    }
    return m->ApplyUpdates();
}

// Creating the database, loading it and opening the list happen while the clock is paused, so
// FillActualQuantity is the work being measured.
void BM_ActualQuantityFill_Dbf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRegisterDb db(QStringLiteral("DBF"));
        if (!db.Failure.isEmpty() || !Load(db)) {
            state.SkipWithError("register not loaded");
            return;
        }
        TRegister list(nullptr, false, false, kKey);
        list.Services = &db.Services;
        list.Open();
        state.ResumeTiming();
        if (!FillActualQuantity(&list, kFillDate))
            state.SkipWithError("fill failed");
        state.PauseTiming();
        // The cards the fill gave a quantity (all but those whose movements net out or come later).
        int filled = 0;
        cds::ClientDataSet* rows = list.MainDataSet->ctClientDataSet1;
        // The loop moves the inner data set's cursor, while the value is read through MainDataSet,
        // so the count relies on both standing on the same row.
        for (rows->First(); !rows->Eof(); rows->Next())
            filled += list.MainDataSet->GetFieldValue(QStringLiteral("_FCOL_")).toDouble() != 0 ? 1 : 0;
        state.counters["cards_filled"] = filled;
        state.ResumeTiming();
    }
}

// The import is kept out of the timing, but the start of the sqlite3 process and the delivery of
// its output are in it.
void BM_SqliteGroupBy_Fill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("m.csv")));
        csv.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the stream before the file is closed, which flushes its
            // buffered text to the file.
            QTextStream out(&csv);
            for (const TRow& r : Rows())
                out << r.Card << ',' << r.Date.toString(Qt::ISODate) << ',' << r.Qty << '\n';
        }
        csv.close();
        const QString file = dir.filePath(QStringLiteral("m.db"));
        // Creating the table first gives q a numeric type and makes the import treat each CSV line
        // as data, not the first one as column names.
        QProcess::execute(QStringLiteral("sqlite3"), {file, QStringLiteral("CREATE TABLE m (card INTEGER, d TEXT, q REAL);"),
                                                      QStringLiteral(".mode csv"), QStringLiteral(".import ") + csv.fileName() + QStringLiteral(" m")});
        state.ResumeTiming();
        // ISO dates sort as text in calendar order, so the string comparison works: 2024-06-30 is
        // counted and 2024-07-01 is not.
        const QString sql = QStringLiteral("SELECT card, SUM(q) FROM m WHERE d < '%1' GROUP BY card;").arg(kFillDate.toString(Qt::ISODate));
        QProcess q;
        q.start(QStringLiteral("sqlite3"), {file, sql});
        // The wait is limited to ten minutes; a timeout or a failed start also makes it return
        // false.
        if (!q.waitForFinished(600000) || q.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
        q.readAllStandardOutput();
    }
}

// A single iteration is enough to measure and avoids repeating the long untimed load.
BENCHMARK(BM_ActualQuantityFill_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteGroupBy_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ActualQuantityFill_Dbf", "BM_SqliteGroupBy_Fill", "SQLite GROUP BY (actual-quantity fill)");
    });
}
