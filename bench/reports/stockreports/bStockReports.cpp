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
// - the stocktaking list 0504087 ("Инвентаризация", "Материалы") of the warehouse on 01.04.2025, the
//   balances of all 20,000 cards at the end of the day before summed per account, item and unit price,
//   against isql-fb computing the same balances with one grouped query, and against a plain pass over
//   the same movements in memory (the raw limit);
// - the movement statement "По номенклатуре" of the quarter's receipts (100,000 movements of 1,000
//   items), the form's whole run up to the report table, against isql-fb grouping the same movements
//   by item, document and price, and against a plain loop over the same rows in memory.
// A second database (built only when its benchmarks run) holds a month of issues to employees and a
// goods book:
// - the issue statement over 3,000 posted issue documents of 10 lines (300 materials, 50 employees),
//   the form's whole run up to the tables it hands over, against isql-fb summing the same lines by
//   material and employee;
// - the price list of 20,000 goods in a four-level tree (5 categories, 50 groups, 500 subgroups) with
//   "Использовать регистр" and "Анализ кол-ва" "> 0" over a card per item with two movements each,
//   against isql-fb computing the same end quantities per item.

#include "bStockBench.h"
#include "reports/stockreports/tIssueDocuments.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uR2030RepForm.h"
#include "reports/stockreports/uR2032RepForm.h"
#include "reports/stockreports/uR2033RepForm.h"
#include "reports/stockreports/uR2035RepForm.h"
#include "reports/stockreports/uR2037RepForm.h"
#include "reports/stockreports/uR2064RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <unordered_map>

#include <benchmark/benchmark.h>

namespace bStockReports {

// The count is read only while TWorld fills its tables. Document ids there are 1,000,000 plus the
// movement id, while the issue documents in Lists() start at 2,000,001, so the two ranges stay
// apart up to 100,000 cards (1,000,000 + 100,000 * 10 = 2,000,000).
int Cards()
{
    return BenchSize("DN_BENCH_STOCK_CARDS", 20000);
}

// Movements lie nine days apart, so the tenth falls on day 81, 23 March, still inside the quarter.
// An eleventh would fall on day 90, 1 April, and drop out of the periods queried. The end balance
// written on the cards also depends on this number.
constexpr int kMovesPerCard = 10;
// The period of the reconciliation ends on the day of the fifth movement, (5 - 1) * 9 = 36 days
// after the start, 6 February. The sixth movement, on 15 February, stays outside it.
constexpr int kCheckedPerCard = 5;   // the movements of the reconciliation's period
// The forms' date fields and the SQL texts below repeat the quarter's dates as literals, so moving
// this start means changing those as well.
const QDate kStart(2025, 1, 1);

// The statement writing a card of a stock register, its end quantity, cost and unit cost given
// (values or "?").
QString CardStatement(const char* key, const char* balance)
{
    // The balance text fills the last three value places before DEL_, so it must hold exactly
    // three comma-separated values. Each "?" in it adds a parameter after the five leading ones:
    // "5, 500, 100" leaves five to bind, "?, ?, 10" makes seven.
    return QStringLiteral("INSERT INTO %1 (ID_, IDNOM_, IDACC_, IDURL_, IDSCLAD_, IDMOL_, IDKBK_, IFIN_, BCOL_, BSUMSEB_, ECOL_, ESUMSEB_, "
                          "ESUMEDSEB_, DEL_) VALUES (?, ?, ?, ?, ?, 0, 0, '', 0, 0, %2, '0')")
        .arg(TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(), QString::fromLatin1(balance));
}

// The statement writing a movement of a stock register, its unit cost and corresponding account given.
QString MovementStatement(const char* key, const char* costAndAccount)
{
    // The text given fills two value places, SUMEDSEB_ and IDACCKS_, after nine bound parameters.
    // With "100, ?" the account is the tenth parameter; with "10, 0" nothing is added and nine are
    // bound.
    return QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDDOC_, DOCDATE_, DOCNUM_, ISCREDIT_, DEBCOL_, CREDCOL_, SUMSEB_, SUMEDSEB_, "
                          "IDACCKS_, ISINBT_, ISCORR_, ISVNPER_, IDVNRASH_, IDHOPER_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, %2, '0', '0', '0', 0, 0)")
        .arg(TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(), QString::fromLatin1(costAndAccount));
}

// A movement as the in-memory loops see it, holding the same quantities and cost as the row
// written to the database. The item is not kept: the loops recover its index as Card % 1000, the
// rule by which the constructor gives items to cards.
struct TMove
{
    int Card, Doc;
    bool Credit;
    double DebCol, CredCol, Sum;
};

// The database and its copy in memory, filled together so that the form, isql-fb and the plain
// loop work on the same movements. Entity and Store are kept because the stocktaking benchmarks
// select by them. When Error is set the tables may be empty or partly filled, so a benchmark has
// to look at it before it measures.
struct TWorld : TBenchHostWorld
{
    std::vector<TMove> Moves;
    int Entity = 0, Store = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("stock.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("СК-"), QString());
        QList<QVariantMap> items;
        // The number of items is fixed at 1,000 whatever the number of cards, and the loops in
        // memory rely on it in their Card % 1000. At 20,000 cards each item gets 20 cards.
        for (int i = 0; i < 1000; ++i)
            items << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("М-%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Материал %1").arg(i)},
                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        const QList<int> itemIds = Host->AddRows(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), items);
        const int store = Store = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("CODE_"), QStringLiteral("1")},
                                                                            {QStringLiteral("DESCR_"), QStringLiteral("Склад")}});
        const int stock = AccountIdByCode(QStringLiteral(" 10.01")), supplier = AccountIdByCode(QStringLiteral(" 60.01")),
                  expense = AccountIdByCode(QStringLiteral(" 20"));
        // A missing account would otherwise go into the rows as id 0, and the queries joining by
        // account would compare meaningless rows. Returning here leaves Moves empty.
        if (itemIds.size() != 1000 || stock == 0 || supplier == 0 || expense == 0) {
            Error = QStringLiteral("the books or the chart are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
        // The fixed end balance is what the ten movements add up to: five receipts of 2 less five
        // issues of 1 give 5 units, and 5 * 200 - 5 * 100 gives 500, or 100 a unit. Changing the
        // quantities, the sums or kMovesPerCard means changing these three values too.
        const QString cards = CardStatement("РЕГИСТР.МАТЕРИАЛЫ", "5, 500, 100");
        const QString moves = MovementStatement("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ", "100, ?");
        const QString entries = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, IDANL1DT_, "
                                               "IDANL1CT_, SUM_, COL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(table("ЖУРНАЛ.ПРОВОДКИ"));
        const QString documents = QStringLiteral("INSERT INTO %1 (ID_, IDURL_, DOCDATE_, DOCNUM_) VALUES (?, ?, ?, ?)")
                                      .arg(table("ЖУРНАЛ.ДОКУМЕНТЫ"));
        const int n = Cards();
        for (int c = 1; c <= n; ++c) {
            // Cards run from 1, so card 1 takes the item at index 1 and card 1000 the one at index
            // 0; card 1001 starts the round again.
            const int item = itemIds.at(c % 1000);
            storage->ExecSQLParams(cards, {QVariant(c), QVariant(item), QVariant(stock), QVariant(Entity), QVariant(store)});
            for (int j = 0; j < kMovesPerCard; ++j) {
                // Movement ids run on without gaps across the cards: card 1 has 1 to 10, card 2
                // has 11 to 20. The document id is derived from this one, so no two movements
                // share a document and grouping by card and document leaves one row per group.
                const int id = (c - 1) * kMovesPerCard + j + 1;
                const int doc = 1000000 + id;
                // Even steps receive 2 units for 200 and odd steps issue 1 unit for 100. The
                // receipt comes first, so the running quantity goes 2, 1, 3, 2, 4 and so on up to
                // 5 without falling below zero.
                const bool credit = j % 2 == 1;
                const QDate date = kStart.addDays(j * 9);
                const QString number = QString::number(doc);
                const double sum = credit ? 100.0 : 200.0;
                storage->ExecSQLParams(moves, {QVariant(id), QVariant(c), QVariant(doc), QVariant(date), QVariant(number),
                                               QVariant(credit ? QStringLiteral("1") : QStringLiteral("0")), QVariant(credit ? 0.0 : 2.0),
                                               QVariant(credit ? 1.0 : 0.0), QVariant(sum), QVariant(credit ? expense : supplier)});
                // The copy must carry the same values as the row just written; otherwise the loops
                // in memory would add up something other than what the form and isql-fb read.
                Moves.push_back({c, doc, credit, credit ? 0.0 : 2.0, credit ? 1.0 : 0.0, sum});
                // The later movements get neither a document nor an entry. They fall after the
                // reconciliation's period, so they don't turn up there as movements without an
                // entry.
                if (j >= kCheckedPerCard)
                    continue;
                // Every movement of the reconciliation's period has its document and its entry; one
                // entry in a thousand is off by a rouble.
                storage->ExecSQLParams(documents, {QVariant(doc), QVariant(Entity), QVariant(date), QVariant(number)});
                // The remainder is 1 for ids 1, 1001, 2001 and so on, which are the first
                // movements of cards 1, 101, 201. These are receipts inside the checked period, so
                // 20,000 cards give 200 entries of 201 against a movement of 200.
                const double posted = sum + (id % 1000 == 1 ? 1.0 : 0.0);
                // A receipt debits the stock account and credits the supplier, with the item on
                // the debit side; an issue debits the expense account and credits stock, with the
                // item on the credit side. The join in BM_Isql_ReconciliationJoin picks its
                // columns by the same rule, so both must change together.
                storage->ExecSQLParams(entries, {QVariant(id), QVariant(doc), QVariant(Entity), QVariant(date), QVariant(number),
                                                 QVariant(credit ? expense : stock), QVariant(credit ? stock : supplier),
                                                 QVariant(credit ? 0 : item), QVariant(credit ? item : 0), QVariant(posted),
                                                 QVariant(credit ? 1.0 : 2.0)});
            }
            // A batch of 2,000 cards is 42,000 rows: the cards, 20,000 movements, 10,000 documents
            // and 10,000 entries. With a count that isn't a multiple of 2,000 this loop doesn't
            // commit the last cards itself.
            if (c % 2000 == 0 && storage->InTransaction())
                storage->Commit();
        }
        FinishStockBenchWorld();
    }
};

// The benchmarks reach the data through this call, made before their timing loop starts, so
// filling the database isn't counted in their time.
TWorld& World()
{
    return BenchWorld<TWorld>();
}

// TForm has to be named at the call, because it can't be deduced from a lambda passed as
// std::function. The error comes as a parameter since the benchmarks over Lists() pass that
// structure's error instead of the world's.
template <typename TForm>
void RunForm(benchmark::State& state, int command, const char* counter, const std::function<void(TForm&)>& prepare,
             const QString& worldError)
{
    RunBenchForm<TForm>(state, worldError, command, counter, prepare);
}

void BM_TurnoverSheetByDocuments(benchmark::State& state)
{
    RunForm<TR2030RepForm>(state, 601, "rows", [](TR2030RepForm& form) {
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form.ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form.ctDBComboBoxOptions->setCurrentText(QStringLiteral("В разрезе документов движения"));
        form.IdleStep();
    }, World().Error);
    state.counters["movements"] = double(World().Moves.size());
}

// For queries that need only the world's tables. Those reading the issues or the goods book call
// RunIsqlOver with the error of Lists(), so that a failure in filling those tables is passed on
// too.
void RunIsqlScript(benchmark::State& state, const QString& query)
{
    RunIsqlOver(state, *World().Host, World().Error, query);
}

void BM_Isql_TurnoversByCardAndDocument(benchmark::State& state)
{
    const QString moves = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).PhysicalTableName();
    // The date condition lets all the world's movements through, as they end on 23 March. Since
    // each has its own document, the result has a row per movement, 200,000 at the default size.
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
            // Card goes into the upper 32 bits and document into the lower ones; the shift binds
            // tighter than the "|". The document id must not be negative, as widening it to 64
            // bits would then set the card's bits as well.
            TSum& s = sums[qint64(m.Card) << 32 | m.Doc];
            s.DebCol += m.DebCol;
            s.CredCol += m.CredCol;
            (m.Credit ? s.CredSum : s.DebSum) += m.Sum;
        }
        // The result is handed to the library so that the compiler can't drop the loop as having
        // no effect.
        benchmark::DoNotOptimize(sums.size());
    }
}

void BM_Reconciliation(benchmark::State& state)
{
    RunForm<TR2037RepForm>(state, 606, "findings", [](TR2037RepForm& form) {
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        // The end date is computed from the same constants as the movement dates, giving
        // 06.02.2025, so the period follows when kCheckedPerCard changes.
        form.ctDBEditEDate->setText(kStart.addDays((kCheckedPerCard - 1) * 9).toString(QStringLiteral("dd.MM.yyyy")));
    }, World().Error);
}

// Runs isql-fb in its own loop instead of through RunIsqlScript because it needs the output: the
// rows listed are counted and shown as "findings", to be set beside the counter of the same name
// from the form.
void BM_Isql_ReconciliationJoin(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty()) {
        state.SkipWithError(w.Error.toUtf8().constData());
        return;
    }
    const QString db = w.Host->Config()->DBName;
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // The LEFT JOIN keeps movements that have no entry; their sum is NULL, and comparing NULL with
    // 0.005 would drop them, hence the separate IS NULL test. The tolerance of half a kopeck hides
    // rounding in the sums but not the planted rouble. Headings are off because each line that
    // isn't empty is counted as a finding.
    const QString script =
        QStringLiteral("SET HEADING OFF;\n"
                       "SELECT M.ID_, M.IDDOC_, M.SUMSEB_, SUM(E.SUM_) FROM %1 M JOIN %2 C ON C.ID_ = M.CONNECT_ "
                       "LEFT JOIN %3 E ON E.CONNECT_ = M.IDDOC_ "
                       "AND E.IDACCDT_ = IIF(M.ISCREDIT_ = '1', M.IDACCKS_, C.IDACC_) AND E.IDACCCT_ = IIF(M.ISCREDIT_ = '1', C.IDACC_, M.IDACCKS_) "
                       "AND IIF(M.ISCREDIT_ = '1', E.IDANL1CT_, E.IDANL1DT_) = C.IDNOM_ WHERE M.DOCDATE_ BETWEEN '2025-01-01' AND '%4' "
                       "GROUP BY M.ID_, M.IDDOC_, M.SUMSEB_ HAVING SUM(E.SUM_) IS NULL OR ABS(SUM(E.SUM_) - M.SUMSEB_) >= 0.005;\nQUIT;\n")
            .arg(table("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"), table("РЕГИСТР.МАТЕРИАЛЫ"), table("ЖУРНАЛ.ПРОВОДКИ"),
                 kStart.addDays((kCheckedPerCard - 1) * 9).toString(Qt::ISODate));
    // The program's own connection is closed while isql-fb works on the file, and opened again
    // after the loop. A failed run leaves by break, not by return, so that the database is
    // reopened on that path as well and the next benchmarks find it open.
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

// The stocktaking list 0504087 of the world's warehouse on 01.04.2025: every card's balance at the end
// of 31.03, summed per account, item and unit price.
void BM_StocktakingList(benchmark::State& state)
{
    TWorld& w = World();
    RunForm<TR2064RepForm>(state, 1406, "rows", [&w](TR2064RepForm& form) {
        // The ids are those the world stored when it made the rows. The entity and the kind of
        // assets are set and given an IdleStep before the date and the warehouse are filled in.
        form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
        form.ctDBComboBoxVidNfa->setCurrentText(QStringLiteral("Материалы"));
        form.IdleStep();
        form.ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
        form.ctRefChoiceFrameScladTMC->TakeFoundElement(w.Store);
        form.ctDBCheckBoxNoPrintFact->setChecked(true);
        // click() is used instead of setChecked() because it also emits clicked, as a user's press
        // does. button(2) gives null when the group has no button of that id, and then the form
        // keeps the choice it has.
        if (QAbstractButton* list = form.FormTypButtons->button(2))
            list->click();
        form.IdleStep();
    }, w.Error);
    state.counters["movements"] = double(w.Moves.size());
}

void BM_Isql_StocktakingBalancesByAccountItemAndPrice(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // "Before 1 April" is the balance at the end of 31 March. Quantities have a column for each
    // side and are subtracted, while the cost has one column, so its sign comes from ISCREDIT_.
    // The two string arguments fill %1 and %2 in one call; the numbers then take %3 and %4 in
    // turn.
    RunIsqlScript(state, QStringLiteral("SELECT C.IDACC_, C.IDKBK_, C.IDNOM_, C.ESUMEDSEB_, SUM(M.DEBCOL_ - M.CREDCOL_), "
                                        "SUM(IIF(M.ISCREDIT_ = '0', M.SUMSEB_, -M.SUMSEB_)) FROM %1 C JOIN %2 M ON M.CONNECT_ = C.ID_ "
                                        "WHERE C.IDURL_ = %3 AND C.IDSCLAD_ = %4 AND M.DOCDATE_ < '2025-04-01' "
                                        "GROUP BY C.IDACC_, C.IDKBK_, C.IDNOM_, C.ESUMEDSEB_;")
                             .arg(table("РЕГИСТР.МАТЕРИАЛЫ"), table("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"))
                             .arg(World().Entity)
                             .arg(World().Store));
}

void BM_PlainPass_StocktakingBalances(benchmark::State& state)
{
    TWorld& w = World();
    struct TSum
    {
        double Col = 0, Sum = 0;
    };
    for (auto _ : state) {
        std::unordered_map<qint64, TSum> sums;
        // At 20,000 cards the map ends with 1,000 sums, one per item. Each collects 20 cards of 5
        // units and 500 roubles, so 100 units and 10,000 roubles. With so few groups compared to
        // the movements, no space is reserved beforehand.
        for (const TMove& m : w.Moves) {
            // item and the one unit price of the world, on the world's one account
            TSum& s = sums[qint64(m.Card % 1000) << 32 | 10000];
            s.Col += m.DebCol - m.CredCol;
            s.Sum += m.Credit ? -m.Sum : m.Sum;
        }
        benchmark::DoNotOptimize(sums.size());
    }
}

void BM_MovementStatementByItem(benchmark::State& state)
{
    RunForm<TR2035RepForm>(state, 603, "rows", [](TR2035RepForm& form) {
        // The three choices are made by clicks before the period and the option are filled in, so
        // whatever the form does on a click has run by the time the later fields are set.
        form.VariantButtons->button(0)->click();
        form.VidButtons->button(0)->click();
        form.TypCenaButtons->button(0)->click();
        form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form.ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form.ctDBComboBoxOptions->setCurrentText(QStringLiteral("По номенклатуре"));
        form.IdleStep();
    }, World().Error);
}

void BM_Isql_ReceiptsByItemDocumentAndPrice(benchmark::State& state)
{
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // The unit cost is 100 on all the world's movements and each has its own document, so the
    // grouping joins no rows: at the default size 100,000 receipts give 100,000 groups.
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
            // Only receipts are summed, as in the query above, which is half of the movements. The
            // space reserved for all of them is thus twice the number of groups, and the map
            // doesn't rehash while it fills.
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

// The issues to employees and the goods book, added to the world's database the first time their
// benchmarks run.
struct TLists
{
    QString Error;
    int Entity = 0, Warehouse = 0, Person = 0, Kind = 0;
    static constexpr int Documents = 3000, LinesPerDocument = 10, Materials = 300, Employees = 50;
    static constexpr int Categories = 5, GroupsPer = 10, SubgroupsPer = 10, ItemsPer = 40;   // 20,000 goods
};

TLists& Lists()
{
    // The static pointer makes the lambda run once, at the first call. A failure is kept too:
    // later calls return the same object with its Error and don't try again. The rows go into the
    // world's own database, under another legal entity and, for the goods, in another register.
    static TLists* lists = [] {
        auto* l = new TLists;
        TWorld& w = World();
        if (!w.Error.isEmpty()) {
            l->Error = w.Error;
            return l;
        }
        tDocumentsHost::TDocumentsHost& host = *w.Host;
        l->Entity = host.AddLegalEntity(QStringLiteral("ВД-"), QString());
        l->Warehouse = host.AddRow(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), {{QStringLiteral("CODE_"), QStringLiteral("2")},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Склад выдачи")},
                                                                       {QStringLiteral("IDURL_"), l->Entity}});
        l->Person = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {{QStringLiteral("CODE_"), QStringLiteral("01")},
                                                                            {QStringLiteral("DESCR_"), QStringLiteral("Кладовщик")},
                                                                            {QStringLiteral("IDSCLAD_"), l->Warehouse},
                                                                            {QStringLiteral("OWNER_"), l->Warehouse}});
        l->Kind = host.KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
        const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), l->Kind},
                                                                                {QStringLiteral("DESCR_"), QStringLiteral("Выдача на нужды")},
                                                                                {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                                {QStringLiteral("ISVIDANO_"), QStringLiteral("1")}});
        QList<QVariantMap> people;
        for (int i = 0; i < TLists::Employees; ++i)
            people << QVariantMap{{QStringLiteral("CODE_"), QString::number(100 + i)}, {QStringLiteral("DESCR_"), QStringLiteral("Сотрудник %1").arg(i)},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        const QList<int> employees = host.AddRows(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), people);
        TDnDataSet materials(nullptr, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
        QList<int> items;
        // The materials are the world's own, the first 300 the data set delivers. If it doesn't
        // open or holds fewer, the size check below reports it, so items.at() in the line loop
        // stays in range.
        if (materials.Open())
            for (materials.First(); !materials.ctClientDataSet1->Eof() && items.size() < TLists::Materials; materials.ctClientDataSet1->Next())
                items << materials.GetFieldValue(QStringLiteral("_ID_")).toInt();
        const int stock = AccountIdByCode(QStringLiteral(" 10.01")), expense = AccountIdByCode(QStringLiteral(" 20")),
                  goods = AccountIdByCode(QStringLiteral(" 41.01"));
        // Of the accounts only the goods one is tested, since the stock and expense codes are
        // those TWorld has already looked up, and its error would have ended this function
        // earlier.
        if (l->Entity == 0 || l->Person == 0 || l->Kind == 0 || operation == 0 || employees.size() != TLists::Employees
            || items.size() != TLists::Materials || goods == 0) {
            l->Error = QStringLiteral("the issues' books are not there");
            return l;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
        TIssueDocumentWriter issues;
        for (int d = 1; d <= TLists::Documents; ++d) {
            const int doc = 2000000 + d;
            // d % 30 runs from 0 to 29, so the dates cover 1 to 30 April with 100 documents a day.
            // The whole month lies after the first quarter, outside the periods of the other
            // reports.
            issues.Document(doc, l->Entity, QDate(2025, 4, 1 + d % 30), QStringLiteral("В-%1").arg(d), l->Kind, operation, l->Warehouse,
                            l->Person);
            for (int k = 0; k < TLists::LinesPerDocument; ++k) {
                const int line = (d - 1) * TLists::LinesPerDocument + k + 1;
                // The material index repeats every 300 lines, which is 30 documents, and the
                // employee index every 50 documents. Each material therefore meets five employees,
                // which makes 1,500 pairs of 20 lines each for the statement to sum.
                issues.Line(line, doc, k + 1, items.at(line % TLists::Materials), employees.at((d + k) % TLists::Employees), 2, 10 + line % 7,
                            stock, expense);
            }
            // 3,000 is a multiple of 500, so the last document is followed by a commit. Another
            // number of documents would need one more after the loop.
            if (d % 500 == 0)
                issues.Commit();
        }
        // The goods tree: categories, groups and subgroups, then the items, each with a card of the
        // register received on 10.01 and partly or wholly issued on 20.02.
        const QString book = QStringLiteral("INSERT INTO %1 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_, DEL_, NOINPLIST_, P_SUM1_) "
                                            "VALUES (?, ?, ?, ?, ?, ?, '0', '0', ?)")
                                 .arg(table("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
        const QString cards = CardStatement("РЕГИСТР.НОМЕНКЛАТУРА", "?, ?, 10");
        const QString moves = MovementStatement("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ", "10, 0");
        // One counter numbers all levels of the tree, and a parent is written before its children
        // because they carry its id. 5 + 50 + 500 + 20,000 rows end at 3,020,555, below the
        // documents of the goods movements, which start at 4,000,001.
        int id = 3000000, card = 0, move = 0;
        for (int c = 0; c < TLists::Categories; ++c) {
            const int category = ++id;
            storage->ExecSQLParams(book, {QVariant(category), QVariant(0), QVariant(QStringLiteral("К%1").arg(c)),
                                          QVariant(QStringLiteral("Категория %1").arg(c)), QVariant(QStringLiteral("0")), QVariant(1), QVariant(0.0)});
            for (int g = 0; g < TLists::GroupsPer; ++g) {
                const int group = ++id;
                const QString groupCode = QStringLiteral("К%1.%2").arg(c).arg(g);
                storage->ExecSQLParams(book, {QVariant(group), QVariant(category), QVariant(groupCode), QVariant(QStringLiteral("Группа ") + groupCode),
                                              QVariant(QStringLiteral("0")), QVariant(2), QVariant(0.0)});
                for (int sg = 0; sg < TLists::SubgroupsPer; ++sg) {
                    const int subgroup = ++id;
                    const QString code = groupCode + QLatin1Char('.') + QString::number(sg);
                    storage->ExecSQLParams(book, {QVariant(subgroup), QVariant(group), QVariant(code), QVariant(QStringLiteral("Подгруппа ") + code),
                                                  QVariant(QStringLiteral("0")), QVariant(3), QVariant(0.0)});
                    for (int i = 0; i < TLists::ItemsPer; ++i) {
                        const int item = ++id;
                        storage->ExecSQLParams(book, {QVariant(item), QVariant(subgroup), QVariant(code + QStringLiteral("-%1").arg(i)),
                                                      QVariant(QStringLiteral("Товар %1-%2").arg(code).arg(i)), QVariant(QStringLiteral("1")),
                                                      QVariant(4), QVariant(100.0 + i)});
                        // Every fourth item is issued in full and ends at zero, the others keep 6
                        // of 10 units. So 5,000 of the 20,000 goods fail the "> 0" condition and
                        // 15,000 pass it, which gives the filter something to remove.
                        const double issued = i % 4 == 0 ? 10 : 4;
                        // The end balance is written to agree with the two movements that follow:
                        // 10 received less the issue, at 10 roubles a unit. An item with 4 issued
                        // gets 6 units and 60 roubles.
                        storage->ExecSQLParams(cards, {QVariant(++card), QVariant(item), QVariant(goods), QVariant(l->Entity),
                                                       QVariant(l->Warehouse), QVariant(10 - issued), QVariant(10 * (10 - issued))});
                        // The increment comes first and the later values use the new number: the
                        // first receipt has id 1, document 4,000,001 and number П-1. This holds
                        // because a braced list is evaluated from left to right; plain function
                        // arguments would give no such order.
                        storage->ExecSQLParams(moves, {QVariant(++move), QVariant(card), QVariant(4000000 + move), QVariant(QDate(2025, 1, 10)),
                                                       QVariant(QStringLiteral("П-%1").arg(move)), QVariant(QStringLiteral("0")), QVariant(10.0),
                                                       QVariant(0.0), QVariant(100.0)});
                        storage->ExecSQLParams(moves, {QVariant(++move), QVariant(card), QVariant(4000000 + move), QVariant(QDate(2025, 2, 20)),
                                                       QVariant(QStringLiteral("Р-%1").arg(move)), QVariant(QStringLiteral("1")), QVariant(0.0),
                                                       QVariant(issued), QVariant(10 * issued)});
                    }
                    // One commit per subgroup keeps a transaction small: the subgroup, its 40
                    // items, 40 cards and 80 movements.
                    if (storage->InTransaction())
                        storage->Commit();
                }
            }
        }
        if (storage->InTransaction())
            storage->Commit();
        return l;
    }();
    return *lists;
}

void BM_IssueStatement(benchmark::State& state)
{
    TLists& l = Lists();
    RunForm<TR2033RepForm>(state, 605, "rows", [&l](TR2033RepForm& form) {
        form.ctRefChoiceFrameURL->TakeFoundElement(l.Entity);
        form.ctEditYear->setValue(2025);
        // The index counts from zero, so 3 is April, the month in which all the issue documents
        // are dated.
        form.ctComboBoxMonth->setCurrentIndex(3);
        form.ctRefChoiceFrameSclad->TakeFoundElement(l.Warehouse);
        form.IdleStep();
        // The person's row is owned by the warehouse, so the warehouse is set first and given an
        // IdleStep before the person is taken.
        form.ctRefChoiceFrameMOL->TakeFoundElement(l.Person);
        form.IdleStep();
    }, l.Error);
    state.counters["lines"] = TLists::Documents * TLists::LinesPerDocument;
}

void BM_Isql_IssuesByMaterialAndEmployee(benchmark::State& state)
{
    TLists& l = Lists();
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // The lines reach the journal and the document's header through the same document id. The
    // journal gives the entity, the kind, the posting and the date, the header the responsible
    // person, so the query selects by the same values as the form.
    RunIsqlOver(state, *World().Host, l.Error,
                  QStringLiteral("SELECT L.IDNOM_, L.IDLK_, SUM(L.COL_), SUM(L.SUMSEB_) FROM %1 L JOIN %2 J ON J.ID_ = L.CONNECT_ "
                                 "JOIN %3 H ON H.CONNECT_ = L.CONNECT_ WHERE J.IDURL_ = %4 AND J.IDCODE_ = %5 AND J.ISPOST_ = '1' "
                                 "AND J.DOCDATE_ BETWEEN '2025-04-01' AND '2025-04-30' AND H.IDMOL_ = %6 GROUP BY L.IDNOM_, L.IDLK_;")
                      .arg(table("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"), table("ЖУРНАЛ.ДОКУМЕНТЫ"), table("ДОКУМЕНТ.ВЫБЫТИЕ_МПЗ"))
                      .arg(l.Entity)
                      .arg(l.Kind)
                      .arg(l.Person));
}

void BM_PriceListWithQuantities(benchmark::State& state)
{
    TLists& l = Lists();
    RunForm<TR2032RepForm>(state, 604, "rows", [](TR2032RepForm& form) {
        form.RepTypeButtons->button(0)->click();
        // The form is given entity id 0, and the query it is compared with has no condition on the
        // entity either. All goods cards belong to one entity.
        form.ctRefChoiceFrameURL->TakeFoundElement(0);
        form.ctDBCheckBoxUseRegister->setChecked(true);
        form.ctDBComboBoxCost->setCurrentIndex(0);
        form.ctDBComboBoxCount->setCurrentIndex(3);   // "> 0"
        form.ctDBComboBoxCostType->setCurrentIndex(0);
        form.ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    }, l.Error);
    state.counters["items"] = TLists::Categories * TLists::GroupsPer * TLists::SubgroupsPer * TLists::ItemsPer;
}

void BM_Isql_EndQuantitiesByItem(benchmark::State& state)
{
    TLists& l = Lists();
    auto table = [](const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); };
    // Both movements of each card are dated before 31 March, so the sum is the card's end
    // quantity. HAVING removes the goods issued in full, which leaves 15,000 rows.
    RunIsqlOver(state, *World().Host, l.Error,
                  QStringLiteral("SELECT C.IDNOM_, SUM(M.DEBCOL_ - M.CREDCOL_) FROM %1 M JOIN %2 C ON C.ID_ = M.CONNECT_ "
                                 "WHERE M.DOCDATE_ <= '2025-03-31' GROUP BY C.IDNOM_ HAVING SUM(M.DEBCOL_ - M.CREDCOL_) > 0;")
                      .arg(table("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"), table("РЕГИСТР.НОМЕНКЛАТУРА")));
}

// The library runs benchmarks in the order of registration by default, so the four that call
// Lists() come last and the earlier ones meet a database without its rows. The fixed iteration
// counts keep it from adding repetitions to runs this long.
BENCHMARK(BM_TurnoverSheetByDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_TurnoversByCardAndDocument)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_TurnoversByCardAndDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reconciliation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ReconciliationJoin)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StocktakingList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_StocktakingBalancesByAccountItemAndPrice)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPass_StocktakingBalances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovementStatementByItem)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ReceiptsByItemDocumentAndPrice)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_ReceiptsByItemDocumentAndPrice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IssueStatement)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_IssuesByMaterialAndEmployee)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceListWithQuantities)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_EndQuantitiesByItem)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bStockReports

int main(int argc, char** argv)
{
    // The names are plain strings that the compiler doesn't check against the functions, so a
    // renamed benchmark must be renamed here too. The form comes first in each pair and its
    // reference second.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_TurnoverSheetByDocuments", "BM_Isql_TurnoversByCardAndDocument",
                     "isql-fb's grouped turnovers per card and document");
        r.PrintRatio("BM_TurnoverSheetByDocuments", "BM_PlainLoop_TurnoversByCardAndDocument", "a plain loop over the rows in memory");
        r.PrintRatio("BM_Reconciliation", "BM_Isql_ReconciliationJoin", "isql-fb joining movements and entries");
        r.PrintRatio("BM_StocktakingList", "BM_Isql_StocktakingBalancesByAccountItemAndPrice",
                     "isql-fb's balances per account, item and unit price");
        r.PrintRatio("BM_StocktakingList", "BM_PlainPass_StocktakingBalances", "a plain pass over the movements in memory");
        r.PrintRatio("BM_MovementStatementByItem", "BM_Isql_ReceiptsByItemDocumentAndPrice",
                     "isql-fb grouping the receipts by item, document and price");
        r.PrintRatio("BM_MovementStatementByItem", "BM_PlainLoop_ReceiptsByItemDocumentAndPrice", "a plain loop over the rows in memory");
        r.PrintRatio("BM_IssueStatement", "BM_Isql_IssuesByMaterialAndEmployee", "isql-fb summing the lines by material and employee");
        r.PrintRatio("BM_PriceListWithQuantities", "BM_Isql_EndQuantitiesByItem", "isql-fb computing the end quantities per item");
    });
}
