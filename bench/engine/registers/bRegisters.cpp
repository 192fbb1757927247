// Speed of the registers, side by side in one run:
// - posting and unposting a 1,000-row materials document and a 300-row fixed-asset document through the
//   register on embedded Firebird and on a dBASE folder, against isql-fb running the same inserts and
//   updates of cards and movements as one script;
// - CalcCardBalances in locate mode over the movements of many cards held in memory, against SQLite's
//   GROUP BY over the same rows and `hledger balance` over the same movements written as a journal.
// - RestoreCardState in open-history mode over every card of a fixed-asset register held in memory,
//   against SQLite selecting each card's last record up to the date over the same rows.
// Sizes of the balance run: BENCH_MOVES (1,000,000) movements of BENCH_CARDS (50,000) cards; of the
// history run: BENCH_HISTORY_CARDS (5,000) cards with BENCH_HISTORY_RECORDS (10) records each.

#include "bench/uBenchMain.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "engine/registers/uRegister.h"

#include "tRegisterFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

using namespace tRegisterFixture;

namespace {

// Qt gives 0 for a variable that is unset or not a number, so those cases, like zero and negative
// values, yield the fallback. With a positive fallback the result is positive, which Movements
// needs because it divides by the card count.
int Env(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Shared by the register rows and the isql-fb scripts, so both sides of a ratio handle the same
// number of rows. The benchmark names and ratio labels spell these numbers out and have to follow
// a change here.
constexpr int kStockRows = 1000;
constexpr int kAssetRows = 300;

// Each row has its own IDNOM, and COL cycles through 2 to 8 with i % 7. SUMSEB is COL times the 10
// held in SUMEDSEB: row 1 gets 3 and 30, the same figures IsqlScript writes for its rows, while
// row 7 gets 2 and 20.
QList<TValues> StockRows()
{
    QList<TValues> rows;
    for (int i = 1; i <= kStockRows; ++i)
        rows << TValues{{QStringLiteral("IDNOM"), cds::Value(i)},     {QStringLiteral("IDACCBS"), cds::Value(10)},
                        {QStringLiteral("IDACCKS"), cds::Value(60)},  {QStringLiteral("COL"), cds::Value(2.0 + i % 7)},
                        {QStringLiteral("SUMSEB"), cds::Value(10.0 * (2 + i % 7))}, {QStringLiteral("SUMEDSEB"), cds::Value(10.0)},
                        {QStringLiteral("SNUSEB"), cds::Value(10.0 * (2 + i % 7))}, {QStringLiteral("SUMFREE"), cds::Value(10.0)},
                        {QStringLiteral("IDSCLAD"), cds::Value(1)},   {QStringLiteral("IDMOL"), cds::Value(1)}};
    return rows;
}

// COL stays at 1 while SUMBS and SUMNUBS rise together from 101 in the first row to 400 in the
// last, so no two rows carry the same amount.
QList<TValues> AssetRows()
{
    QList<TValues> rows;
    for (int i = 1; i <= kAssetRows; ++i)
        rows << TValues{{QStringLiteral("IDNOM"), cds::Value(i)},    {QStringLiteral("IDACCBS"), cds::Value(1)},
                        {QStringLiteral("COL"), cds::Value(1.0)},    {QStringLiteral("ECOL"), cds::Value(1.0)},
                        {QStringLiteral("SUMBS"), cds::Value(100.0 + i)}, {QStringLiteral("SUMNUBS"), cds::Value(100.0 + i)},
                        {QStringLiteral("CONDITION"), cds::Value(QStringLiteral("1"))}};
    return rows;
}

// Each pass makes its own TRegisterDb and document with the timer paused, then posts and unposts
// that document once. The two counters split the work into its halves, which the single benchmark
// time cannot show.
void PostAndUnpost(benchmark::State& state, const QString& storage, bool assets)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRegisterDb db(storage);
        // SkipWithError marks the run as failed but does not leave the function, so the return is
        // needed to keep the steps below away from a database that was not made.
        if (!db.Failure.isEmpty()) {
            state.SkipWithError("database not made");
            return;
        }
        const QString kind = assets ? QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС") : QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
        const QString key = assets ? QStringLiteral("РЕГИСТР.ОС") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
        const int doc = db.AddDocument(kind, QDate(2024, 3, 5), {}, kPlace, assets ? AssetRows() : StockRows());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const bool posted = db.Post(key, kind, doc, {});
        // restart returns the milliseconds so far and sets the clock back to zero, so unpostMs
        // below covers the unposting alone.
        const qint64 postMs = clock.restart();
        // Called even when posting failed; the check below reports either failure with the text in
        // LastError.
        const bool unposted = db.Unpost(key, doc);
        const qint64 unpostMs = clock.elapsed();
        if (!posted || !unposted)
            state.SkipWithError(db.LastError.toStdString().c_str());
        state.counters["post_ms"] = double(postMs);
        state.counters["unpost_ms"] = double(unpostMs);
    }
}

void BM_Materials1000_Firebird(benchmark::State& s) { PostAndUnpost(s, QStringLiteral("INTERBASE"), false); }
void BM_Materials1000_Dbf(benchmark::State& s) { PostAndUnpost(s, QStringLiteral("DBF"), false); }
void BM_Assets300_Firebird(benchmark::State& s) { PostAndUnpost(s, QStringLiteral("INTERBASE"), true); }
void BM_Assets300_Dbf(benchmark::State& s) { PostAndUnpost(s, QStringLiteral("DBF"), true); }

// Runs a script file to its end and tells whether it succeeded. waitForFinished is false both when
// the program cannot be started and when it runs longer than 600,000 ms (10 minutes), so a machine
// without isql-fb gives false rather than a crash.
bool RunIsql(const QString& script)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script});
    return isql.waitForFinished(600000) && isql.exitCode() == 0;
}

// The same writes as the register's posting and unposting (a card inserted, a movement inserted and the
// card's end columns updated per row; then each card updated back and its movement deleted) as one script.
void IsqlScript(benchmark::State& state, int rows, int cardColumns)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString db = dir.path() + QStringLiteral("/i.fdb");
        // Extra columns that widen the rows of both tables: 40 gives V0 to V39, 0 gives none. The
        // inserts below do not name them, so they stay null and add to the width of the row rather
        // than to the text of the script.
        QString columns;
        for (int c = 0; c < cardColumns; ++c)
            columns += QStringLiteral(", V%1 NUMERIC(15,2)").arg(c);
        {
            // The inner block matters: the temporary stream flushes at the end of its statement
            // and the file closes at the end of the block, so make.sql is complete on disk before
            // isql-fb reads it.
            QFile f(dir.path() + QStringLiteral("/make.sql"));
            f.open(QIODevice::WriteOnly);
            QTextStream(&f) << "CREATE DATABASE '" << db << "' USER 'SYSDBA';\n"
                            << "CREATE TABLE C (ID_ INTEGER NOT NULL PRIMARY KEY, IDNOM_ INTEGER, ECOL_ NUMERIC(15,4), ESUMSEB_ "
                               "NUMERIC(15,2)"
                            << columns << ");\n"
                            << "CREATE TABLE M (ID_ INTEGER NOT NULL PRIMARY KEY, CONNECT_ INTEGER, IDDOC_ INTEGER, DEBCOL_ "
                               "NUMERIC(15,4), SUMSEB_ NUMERIC(15,2)"
                            << columns << ");\nCREATE INDEX M_DOC ON M (IDDOC_);\nCOMMIT;\n";
        }
        if (!RunIsql(dir.path() + QStringLiteral("/make.sql"))) {
            state.SkipWithError("isql-fb did not make the database");
            return;
        }
        QFile f(dir.path() + QStringLiteral("/run.sql"));
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        out << "CONNECT '" << db << "' USER 'SYSDBA';\n";
        // Card i gets exactly one movement, also numbered i, and the movements share document 1.
        // The card starts at 0 and 0 and the update brings it to 3 and 30, matching the movement's
        // quantity and sum.
        for (int i = 1; i <= rows; ++i) {
            out << "INSERT INTO C (ID_, IDNOM_, ECOL_, ESUMSEB_) VALUES (" << i << ", " << i << ", 0, 0);\n";
            out << "INSERT INTO M (ID_, CONNECT_, IDDOC_, DEBCOL_, SUMSEB_) VALUES (" << i << ", " << i << ", 1, 3, 30);\n";
            out << "UPDATE C SET ECOL_ = ECOL_ + 3, ESUMSEB_ = ESUMSEB_ + 30 WHERE ID_ = " << i << ";\n";
        }
        // Posting and unposting are committed separately, so the script pays for two transactions.
        out << "COMMIT;\n";
        // The reverse pass takes each card from 3 and 30 back to 0 and 0 and deletes its movement.
        // The cards themselves stay in the table.
        for (int i = 1; i <= rows; ++i) {
            out << "UPDATE C SET ECOL_ = ECOL_ - 3, ESUMSEB_ = ESUMSEB_ - 30 WHERE ID_ = " << i << ";\n";
            out << "DELETE FROM M WHERE ID_ = " << i << ";\n";
        }
        out << "COMMIT;\n";
        // Closing the file also flushes the text still buffered in the stream, which is alive
        // until the end of the pass. Without this, isql-fb could read a script cut short.
        f.close();
        // Writing the script is not timed, but starting isql-fb, connecting and parsing the
        // statements are, since they all happen inside RunIsql.
        state.ResumeTiming();
        if (!RunIsql(f.fileName()))
            state.SkipWithError("isql-fb failed");
    }
}

void BM_IsqlScript_Materials1000(benchmark::State& s) { IsqlScript(s, kStockRows, 0); }
void BM_IsqlScript_Assets300(benchmark::State& s) { IsqlScript(s, kAssetRows, 40); }

// ---------------------------------------------------------------------------------------------
// Card balances

struct TMove
{
    int Card;
    QDate Date;
    bool Credit;
    double Qty, Cost;
};

// Generates the movements from a fixed seed, so callers with the same environment get identical
// rows. The unsigned multiplication wraps at 32 bits, which the generator relies on. The first
// seed becomes 3554416254: with 50,000 cards that is card 16255, a credit, 26 June 2024, quantity
// 2, cost 69. Roughly a third of the rows are credits, quantities run from 1 to 5, costs from 10
// to 99, and dates from 1 January to 25 December 2024.
std::vector<TMove> Movements()
{
    const int moves = Env("BENCH_MOVES", 1000000), cards = Env("BENCH_CARDS", 50000);
    std::vector<TMove> all;
    all.reserve(moves);
    quint32 seed = 12345;
    for (int i = 0; i < moves; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int card = 1 + int(seed % quint32(cards));
        const bool credit = (seed >> 8) % 3 == 0;
        all.push_back({card, QDate(2024, 1, 1).addDays(int((seed >> 12) % 360)), credit, double(1 + (seed >> 16) % 5),
                       double(10 + (seed >> 20) % 90)});
    }
    return all;
}

// Fills a card set and a movement set by hand, then times one walk over the cards that
// recalculates each from its movements. The loading dominates the run but is kept out of the time
// by the paused timer.
void BM_CalcCardBalances_Locate(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRegisterDb db(QStringLiteral("DBF"));
        const std::vector<TMove> moves = Movements();
        const int cards = Env("BENCH_CARDS", 50000);
        TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        reg.Services = &db.Services;
        // The same day as the earliest date Movements can produce, so no generated movement lies
        // before the start of the balances.
        reg.StartBalanceDate = QDate(2024, 1, 1);
        TRegisterOb turnovers(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        TDnDataSet* m = turnovers.MainDataSet;
        // The register works on the very set filled below, which belongs to turnovers; turnovers
        // therefore has to live as long as reg uses it.
        reg.Movements = m;
        // The loops below number the rows themselves, which lets a movement's _CONNECT_ be simply
        // the card number.
        m->UseTableIds = false;
        reg.MainDataSet->UseTableIds = false;
        m->AddCondition(SqlText::Nothing(), true);
        reg.MainDataSet->AddCondition(SqlText::Nothing(), true);
        m->Open();
        reg.MainDataSet->Open();
        cds::ClientDataSet* mc = m->ctClientDataSet1;
        cds::ClientDataSet* cc = reg.MainDataSet->ctClientDataSet1;
        // Switched off before loading, so that the client sets do not keep a change record for
        // each of a million inserted rows. Nothing here is sent to storage afterwards, so the log
        // is not needed.
        mc->SetLogChanges(false);
        cc->SetLogChanges(false);
        int id = 0;
        for (const TMove& mv : moves) {
            m->Insert();
            m->SetFieldValue(QStringLiteral("_ID_"), cds::Value(++id));
            m->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(mv.Card));
            m->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(mv.Date));
            m->SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(mv.Credit ? QStringLiteral("1") : QStringLiteral("0")));
            // The quantity goes to the debit or the credit column according to the direction, and
            // the other column is left unset. The cost goes to _SUMSEB_ without a sign, so
            // _ISCREDIT_ is what tells its direction.
            m->SetFieldValue(mv.Credit ? QStringLiteral("_CREDCOL_") : QStringLiteral("_DEBCOL_"), cds::Value(mv.Qty));
            m->SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(mv.Cost));
            m->Post();
        }
        // Every card number gets a row, including those that no random movement happened to hit.
        for (int c = 1; c <= cards; ++c) {
            reg.MainDataSet->Insert();
            reg.MainDataSet->SetFieldValue(QStringLiteral("_ID_"), cds::Value(c));
            reg.MainDataSet->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c));
            reg.MainDataSet->Post();
        }
        // Set after loading and before the timer resumes, so neither keeping the order during the
        // inserts nor building it counts in the result. It brings the movements of one card
        // together.
        m->SetIndexFields(QStringLiteral("_CONNECT_"));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        int changed = 0;
        for (cc->First(); !cc->Eof(); cc->Next()) {
            // Has to come before CalcCardBalances for each card, as it finds the movements of the
            // card the walk now stands on.
            reg.FindCardMovements(true);
            changed += reg.CalcCardBalances(true, false, QDate(), QDate()) ? 1 : 0;
        }
        state.counters["cards_changed"] = changed;
        state.counters["ms"] = double(clock.elapsed());
    }
}

// Loads rows into the SQLite table made by `create` (not timed; `afterLoad` statements run after the
// import) and runs the query (timed); the query's output, empty after a failure.
QString SqliteQuery(benchmark::State& state, const std::function<void(QTextStream&)>& writeRows, const QString& create,
                    const QString& table, const QStringList& afterLoad, const QString& query)
{
    state.PauseTiming();
    QTemporaryDir dir;
    const QString csv = dir.path() + QStringLiteral("/rows.csv");
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        writeRows(out);
    }
    const QString db = dir.path() + QStringLiteral("/rows.db");
    QProcess load;
    // The sqlite3 shell carries out its arguments in order. The table has to exist before .import,
    // otherwise the shell would take the first row as column names; statements in afterLoad, such
    // as an index, then see the full table.
    load.start(QStringLiteral("sqlite3"),
               QStringList{db, create, QStringLiteral(".mode csv"), QStringLiteral(".import ") + csv + QLatin1Char(' ') + table} + afterLoad);
    load.waitForFinished(600000);
    state.ResumeTiming();
    QProcess run;
    // A new process on the finished file, so the time includes starting sqlite3 and opening the
    // database, but no import.
    run.start(QStringLiteral("sqlite3"), {db, query});
    run.waitForFinished(600000);
    if (run.exitCode() != 0) {
        state.SkipWithError("sqlite3 failed");
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

void BM_SqliteGroupBy(benchmark::State& state)
{
    for (auto _ : state)
        SqliteQuery(
            state,
            [](QTextStream& out) {
                // Credits are written with a minus, so one sum per card gives its balance. The
                // first movement becomes 16255,2024-06-26,-2,-69. The outer count(*) in the query
                // prints a single number instead of a line per card.
                for (const TMove& mv : Movements())
                    out << mv.Card << ',' << mv.Date.toString(Qt::ISODate) << ',' << (mv.Credit ? -mv.Qty : mv.Qty) << ','
                        << (mv.Credit ? -mv.Cost : mv.Cost) << '\n';
            },
            QStringLiteral("CREATE TABLE m(card INTEGER, d TEXT, q REAL, s REAL);"), QStringLiteral("m"), {},
            QStringLiteral("SELECT count(*) FROM (SELECT card, round(sum(q),4), round(sum(s),2) FROM m GROUP BY card);"));
}

void BM_HledgerBalance(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString journal = dir.path() + QStringLiteral("/m.journal");
        {
            QFile f(journal);
            f.open(QIODevice::WriteOnly);
            QTextStream out(&f);
            std::vector<TMove> moves = Movements();
            // The journal is written in date order; the stable sort keeps movements of the same
            // day in the order they were generated.
            std::stable_sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.Date < b.Date; });
            for (const TMove& mv : moves) {
                const double cost = mv.Credit ? -mv.Cost : mv.Cost;
                // Each movement is a transaction of its own. The equity line has no amount, so
                // hledger works out the balancing one. The two spaces after the account name are
                // required, as hledger allows single spaces inside names. The first generated
                // movement gives stock:c16255 with -69.00 RUB; quantities are left out.
                out << mv.Date.toString(Qt::ISODate) << " m\n    stock:c" << mv.Card << "  " << QString::number(cost, 'f', 2)
                    << " RUB\n    equity\n";
            }
        }
        state.ResumeTiming();
        QProcess run;
        // The query stock keeps the equity account out of the report. The time covers reading the
        // whole journal as well as summing it, with a limit of 30 minutes.
        run.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("stock"),
                                              QStringLiteral("--flat")});
        run.waitForFinished(1800000);
        if (run.exitCode() != 0)
            state.SkipWithError("hledger failed");
    }
}

// ---------------------------------------------------------------------------------------------
// Fixed-asset card states from an open history

struct THistoryRecord
{
    int Card;
    QDate Date;
    double BookValue;
};

// Round r places one record per card between day r * 36 and day r * 36 + 29, so a card's records
// are at least 7 days apart and no card has two on one date. The first record is card 1, 1 January
// 2024, value 2203.
std::vector<THistoryRecord> HistoryRecords()
{
    const int cards = Env("BENCH_HISTORY_CARDS", 5000), perCard = Env("BENCH_HISTORY_RECORDS", 10);
    std::vector<THistoryRecord> all;
    all.reserve(std::size_t(cards) * std::size_t(perCard));
    quint32 seed = 777;
    // In the order records are written: by date, cards interleaved.
    for (int r = 0; r < perCard; ++r)
        for (int c = 1; c <= cards; ++c) {
            seed = seed * 1103515245u + 12345u;
            all.push_back({c, QDate(2024, 1, 1).addDays(r * 36 + int((seed >> 16) % 30)), double(1000 + (seed >> 12) % 9000)});
        }
    return all;
}

// Day 181 counted from 1 January. Rounds 0 to 4 end by day 173 and round 5 starts at day 180, so
// with the default 10 records a card's last state comes from round 5 if its random offset is 0 or
// 1, otherwise from round 4.
const QDate kHistoryMoment(2024, 6, 30);

void BM_RestoreCardState_OpenHistory(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TRegisterDb db(QStringLiteral("DBF"));
        const std::vector<THistoryRecord> records = HistoryRecords();
        const int cards = Env("BENCH_HISTORY_CARDS", 5000);
        TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.ОС"));
        reg.Services = &db.Services;
        TRegisterOSOb history(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС"));
        TDnDataSet* h = history.MainDataSet;
        reg.History = h;
        // Both sets need the same preparation: conditions before Open, and the change log off
        // before the rows go in.
        for (TDnDataSet* set : {h, reg.MainDataSet}) {
            set->UseTableIds = false;
            set->AddCondition(SqlText::Nothing(), true);
            set->Open();
            set->ctClientDataSet1->SetLogChanges(false);
        }
        int id = 0;
        for (const THistoryRecord& r : records) {
            h->Insert();
            // Numbered in the order of generation, so a later record of a card also has the higher
            // id.
            h->SetFieldValue(QStringLiteral("_ID_"), cds::Value(++id));
            h->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(r.Card));
            h->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(r.Date));
            h->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("10:00:00")));
            h->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(r.Card));
            h->SetFieldValue(QStringLiteral("_SUMBS_"), cds::Value(r.BookValue));
            h->Post();
        }
        for (int c = 1; c <= cards; ++c) {
            reg.MainDataSet->Insert();
            reg.MainDataSet->SetFieldValue(QStringLiteral("_ID_"), cds::Value(c));
            reg.MainDataSet->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c));
            reg.MainDataSet->Post();
        }
        cds::ClientDataSet* cc = reg.MainDataSet->ctClientDataSet1;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        double total = 0;
        for (cc->First(); !cc->Eof(); cc->Next()) {
            // The restored state is read back from the current row of the card set. The cards were
            // loaded without _SUMBS_, so the total is made of restored values.
            reg.RestoreCardState(kHistoryMoment, QString(), true);
            total += reg.MainDataSet->GetFieldValue(QStringLiteral("_SUMBS_")).toDouble();
        }
        state.counters["book_value_total"] = total;
        state.counters["ms"] = double(clock.elapsed());
    }
}

void BM_SqliteLastState(benchmark::State& state)
{
    for (auto _ : state) {
        // The join picks one record per card because a card's dates do not repeat. Dates are ISO
        // text, whose alphabetical order is also date order, so max and <= work on them. The index
        // is built before the timed query.
        const QString total = SqliteQuery(
            state,
            [](QTextStream& out) {
                int id = 0;
                for (const THistoryRecord& r : HistoryRecords())
                    out << ++id << ',' << r.Card << ',' << r.Date.toString(Qt::ISODate) << ',' << r.BookValue << '\n';
            },
            QStringLiteral("CREATE TABLE h(id INTEGER, card INTEGER, d TEXT, v REAL);"), QStringLiteral("h"),
            {QStringLiteral("CREATE INDEX hk ON h(card, d, id);")},
            QStringLiteral("SELECT sum(v) FROM h JOIN (SELECT card AS c, max(d) AS md FROM h WHERE d <= '%1' GROUP BY card) "
                           "ON card = c AND d = md;")
                .arg(kHistoryMoment.toString(Qt::ISODate)));
        // Same counter name as in BM_RestoreCardState_OpenHistory, so the two totals can be
        // compared as a check that both found the same states. A failed query returns an empty
        // string, which turns into 0.
        state.counters["book_value_total"] = total.toDouble();
    }
}

// One iteration each, because the setup repeated in every pass is far longer than would be
// bearable many times over, and the counters hold the figures of a single pass.
BENCHMARK(BM_Materials1000_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Materials1000_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlScript_Materials1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Assets300_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Assets300_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlScript_Assets300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CalcCardBalances_Locate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HledgerBalance)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreCardState_OpenHistory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteLastState)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The strings repeat the function names registered above, so a renamed benchmark has to be
        // renamed here too. One isql-fb run serves as the yardstick for both Firebird and dBASE.
        reporter.PrintRatio("BM_Materials1000_Firebird", "BM_IsqlScript_Materials1000", "isql-fb script (1,000-row materials)");
        reporter.PrintRatio("BM_Materials1000_Dbf", "BM_IsqlScript_Materials1000", "isql-fb script (1,000-row materials)");
        reporter.PrintRatio("BM_Assets300_Firebird", "BM_IsqlScript_Assets300", "isql-fb script (300-row fixed assets)");
        reporter.PrintRatio("BM_Assets300_Dbf", "BM_IsqlScript_Assets300", "isql-fb script (300-row fixed assets)");
        reporter.PrintRatio("BM_CalcCardBalances_Locate", "BM_SqliteGroupBy", "SQLite GROUP BY");
        reporter.PrintRatio("BM_CalcCardBalances_Locate", "BM_HledgerBalance", "hledger balance");
        reporter.PrintRatio("BM_RestoreCardState_OpenHistory", "BM_SqliteLastState", "SQLite last state per card");
    });
}
