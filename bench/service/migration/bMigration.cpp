// The migration from the older file-based program, side by side with its references in one run:
// reading a 200,000-row old account file whole (every field of every row decoded) against the minimal C decoder of the same file;
// loading a 10,000-account DOS chart into the chart mapping table against isql-fb inserting the
// same rows in one transaction; copying 50,000 old rows into a reference book by a rule against
// isql-fb inserting them in one transaction; the stock transfer of 20,000 balance rows with their
// books and the fixed-asset transfer of 5,000 assets with kit and history against isql-fb inserting
// the same book and register rows in one transaction. The old files are written by our dBASE layer.

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfTable.h"
#include "service/migration/uChartMapping.h"
#include "service/migration/uCopyRules.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uRegisterTransfer.h"
#include "service/migration/uUpgrade.h"

#include "../../platform/dbase/uBenchCDecoder.h"
#include "../processing/uBenchProcessingHost.h"
#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bMigration {

// Also the count both readers must return, so a file read in part is not accepted as a result.
constexpr int kAccountRows = 200000;
// At 10,000 rows the old account numbers run from 100 to 199. The field for them is three
// characters wide, so there is room for at most 90,000 rows under the same formula.
constexpr int kChartRows = 10000;
constexpr int kCopyRows = 50000;

// One folder for all old files, made on first use and removed when the program ends.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString OldFile(const QString& name)
{
    return Folder().path() + QLatin1Char('/') + name;
}

// Creates an old table and fills it from row(i), which returns pairs of field position and value.
// A file that already exists is left as it is, so benchmarks can ask for it repeatedly at no cost.
// The folder must end in a slash. With zero rows the result is an empty table and row is not
// called.
void WriteOldIn(const QString& folder, const QString& name, const std::vector<dbase::TDbfFieldDef>& fields, int rows,
                const std::function<std::vector<std::pair<int, QVariant>>(int)>& row)
{
    const QString path = folder + name;
    if (QFile::exists(path))
        return;
    dbase::TDbfTable::Create(path, fields, dbase::TDbfLevel::dBase4);
    dbase::TDbfTable table(path);
    dbase::TDbfOpenOptions options;
    options.ReadWrite = true;
    table.Open(options);
    // One transaction holds all the rows, and they are committed together.
    dbase::TDbfTransaction tr(table);
    for (int i = 0; i < rows; ++i)
        tr.Append(row(i));
    tr.Commit();
}

// The same for the common folder, where the account file, the chart and the book to copy are kept.
void WriteOld(const QString& name, const std::vector<dbase::TDbfFieldDef>& fields, int rows,
              const std::function<std::vector<std::pair<int, QVariant>>(int)>& row)
{
    WriteOldIn(Folder().path() + QLatin1Char('/'), name, fields, rows, row);
}

// An account file: date, sum, three analytics codes, a comment.
void EnsureAccountFile()
{
    using F = dbase::TDbfFieldDef;
    // Changing these fields or the row count affects both readers alike, since the C decoder is
    // given the same file.
    WriteOld(QStringLiteral("BS#60##1.DBF"),
             {F::Date(QStringLiteral("DATE")), F::Numeric(QStringLiteral("SUMMA"), 15, 2), F::Char(QStringLiteral("CODE1"), 7),
              F::Char(QStringLiteral("CODE2"), 7), F::Char(QStringLiteral("CODE3"), 7), F::Char(QStringLiteral("NOTE"), 40)},
             kAccountRows, [](int i) {
                 // Codes are padded with spaces on the left to the full width of 7, so row 42 has
                 // 42 after five spaces. Sums are multiples of 1.25 up to 12,507.50 and so fit two
                 // decimals exactly. The third code stays empty.
                 return std::vector<std::pair<int, QVariant>>{{0, QDate(2006, 1, 1).addDays(i % 365)},
                                                              {1, (i % 10007) * 1.25},
                                                              {2, QString::number(i % 500).rightJustified(7)},
                                                              {3, QString::number(i % 70).rightJustified(7)},
                                                              {4, QString()},
                                                              {5, QStringLiteral("Проводка номер %1").arg(i)}};
             });
}

void BM_ReadOldAccountFile(benchmark::State& state)
{
    // Written before the loop, so making the file is not timed.
    EnsureAccountFile();
    for (auto _ : state) {
        QString error;
        auto table = TOldTable::Read(OldFile(QStringLiteral("BS#60##1.DBF")), &error);
        // The file is read again in each iteration; a missing table or a wrong number of records
        // ends the benchmark.
        if (!table || table->RecordCount() != kAccountRows) {
            state.SkipWithError("not read");
            return;
        }
        // Every field of every row decoded, as the reference does.
        qint64 values = 0;
        const int fields = int(table->FieldNames().size());
        // First and Next return whether there is a current row, so an empty table would skip the
        // loop.
        for (bool more = table->First(); more; more = table->Next())
            for (int f = 0; f < fields; ++f) {
                const QVariant v = table->Raw(f);
                // Counts the valid values; together with DoNotOptimize it keeps the compiler from
                // dropping the decoding.
                values += v.isValid();
                benchmark::DoNotOptimize(v);
            }
        benchmark::DoNotOptimize(values);
    }
    // Gives the report a figure in rows per second, with both sides of the pair counting the same
    // rows.
    state.SetItemsProcessed(int64_t(state.iterations()) * kAccountRows);
}

void BM_CDecoderAccountFile(benchmark::State& state)
{
    EnsureAccountFile();
    // The C function takes a file name as bytes, so the path is converted to the encoding of the
    // file system.
    const QByteArray path = QFile::encodeName(OldFile(QStringLiteral("BS#60##1.DBF")));
    for (auto _ : state)
        if (CDecodeTable(path) != kAccountRows) {
            state.SkipWithError("not read");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAccountRows);
}

// The documents configuration on Firebird, made once.
struct THost
{
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
};

// The database is made on the first call and shared by all Firebird benchmarks, which therefore
// clear the rows of earlier runs themselves. Host inside the result may be null when the database
// could not be made, so every user tests it first.
THost& Host()
{
    static THost* host = [] {
        auto* h = new THost;
        h->File = BenchLocation(h->Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("m.gdb"));
        // In force while the database is being made; whatever is still pending is dropped before
        // the object ends with the lambda.
        TScriptedMessageBoxes boxes;
        h->Host = OpenBenchHost(QStringLiteral("INTERBASE"), h->File);
        boxes.DiscardPending();
        return h;
    }();
    return *host;
}

void EnsureChart()
{
    using F = dbase::TDbfFieldDef;
    // The isql benchmark for the chart repeats these formulas in its own lambda, so a change here
    // belongs there too.
    WriteOld(QStringLiteral("CHART.DBF"),
             {F::Char(QStringLiteral("BAL_SH"), 3), F::Char(QStringLiteral("SUB_SH"), 3), F::Char(QStringLiteral("NAME"), 40),
              F::Char(QStringLiteral("CONNECT"), 6), F::Char(QStringLiteral("CONNECT2"), 6), F::Char(QStringLiteral("CONNECT3"), 6),
              F::Logical(QStringLiteral("FLAG"))},
             kChartRows, [](int i) {
                 // Row 1234 becomes account 112 with sub-account 34, the connection code 0034 from
                 // 1234 % 40, and a true flag, because 1234 is not divisible by 3.
                 return std::vector<std::pair<int, QVariant>>{{0, QString::number(100 + i / 100)},
                                                              {1, QString::number(i % 100)},
                                                              {2, QStringLiteral("Счет %1").arg(i)},
                                                              {3, QStringLiteral("%1").arg(i % 40, 4, 10, QLatin1Char('0'))},
                                                              {4, QString()},
                                                              {5, QString()},
                                                              {6, i % 3 != 0}};
             });
}

void BM_LoadDosChart_Firebird(benchmark::State& state)
{
    EnsureChart();
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A new upgrade object for each iteration, with a status handler that does nothing so that
        // no progress text is produced.
        TUpgrade up;
        up.OnStatus = [](const QString&) {};
        // The mapping is emptied with the timer stopped, so every iteration loads the chart into
        // an empty table.
        ChartMapping::Clear(up.ChartMap);
        state.ResumeTiming();
        QString error;
        // Every row of the chart must be loaded; any other count ends the benchmark with the error
        // text.
        if (ChartMapping::LoadChart(up, OldFile(QStringLiteral("CHART.DBF")), error) != kChartRows) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChartRows);
}

// Rows inserted by isql-fb in one transaction (the rows of an earlier run deleted first), timed.
void IsqlInserts(benchmark::State& state, const QString& table, int rows, const std::function<QString(int)>& values)
{
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    // The whole script is built as text while the timer is stopped, so only the tool's side of the
    // work is handed to RunIsqlTimed.
    for (auto _ : state) {
        state.PauseTiming();
        // An empty table: the values name their tables, whose rows of an earlier run go first.
        QString script = QStringLiteral("SET AUTODDL OFF;\n");
        // The list joins the tables of the stock and asset scripts. Rows are removed by id from
        // 90,000,000 upwards, the range these scripts use for their own rows, so rows with lower
        // ids stay.
        for (const QString& t : table.isEmpty() ? QStringList{QStringLiteral("SET0132"), QStringLiteral("SET0071"), QStringLiteral("SET0201"),
                                                               QStringLiteral("REG0004"), QStringLiteral("SET0097"), QStringLiteral("SET0070"),
                                                               QStringLiteral("SET0102"), QStringLiteral("SET0065"), QStringLiteral("REG0006"),
                                                               QStringLiteral("REGO0006")}
                                                : QStringList{table})
            script += QStringLiteral("DELETE FROM %1 WHERE ID_ >= 90000000;\n").arg(t);
        // With a table given, values(i) supplies the column list and values after the name;
        // without one it must begin with the table name itself.
        for (int i = 0; i < rows; ++i)
            script += QStringLiteral("INSERT INTO ") + (table.isEmpty() ? QString() : table) + values(i) + QStringLiteral(";\n");
        // The single COMMIT stands at the very end, so the deletions and all inserts form one
        // transaction.
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        const QString error = RunIsqlTimed(state, *Host().Host, Host().File, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}

void BM_IsqlInsertChart_Firebird(benchmark::State& state)
{
    // Row for row the same data as the old chart file: row 1234 has account 112, sub-account 34,
    // connection code 0034 and the flag 1. The text begins with a space because it is joined
    // directly to the table name.
    IsqlInserts(state, QStringLiteral("WORK0008"), kChartRows, [](int i) {
        return QStringLiteral(" (ID_, OLDACC_, OLDACCSS_, OLDDESCR_, OLDSC1_, ISENTRIES_, ISTRANSL_) "
                              "VALUES (%1, '%2', '%3', 'Счет %4', '%5', '%6', '0')")
            .arg(90000000 + i)
            .arg(100 + i / 100)
            .arg(i % 100)
            .arg(i)
            .arg(i % 40, 4, 10, QLatin1Char('0'))
            .arg(i % 3 != 0 ? 1 : 0);
    });
}

void EnsureCopyTable()
{
    using F = dbase::TDbfFieldDef;
    // All rows carry the connection code 0001, the value under which the rule is saved and the
    // copy is called; the three must agree or nothing would match.
    WriteOld(QStringLiteral("DBBS0020.DBF"),
             {F::Char(QStringLiteral("CONNECT"), 6), F::Char(QStringLiteral("CODE"), 7), F::Char(QStringLiteral("NAME"), 40)},
             kCopyRows, [](int i) {
                 return std::vector<std::pair<int, QVariant>>{{0, QStringLiteral("0001")},
                                                              {1, QString::number(i + 1).rightJustified(7)},
                                                              {2, QStringLiteral("Контрагент %1").arg(i + 1)}};
             });
}

void BM_CopyByRule_Firebird(benchmark::State& state)
{
    EnsureCopyTable();
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    const QString book = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    for (auto _ : state) {
        state.PauseTiming();
        // Prepared with the timer stopped. The old folder is given with its closing slash, and
        // both handlers are empty so that messages go nowhere.
        TUpgrade up;
        up.IsDos = true;
        up.OldFolder = Folder().path() + QLatin1Char('/');
        up.OnStatus = [](const QString&) {};
        up.OnMessage = [](const QString&) {};
        // The two lists belong together by position: CODE goes to CODE_ and NAME to DESCR_.
        CopyRules::SaveRule(up, CopyRules::RuleKey(QStringLiteral("DBBS0020.DBF"), QStringLiteral("0001"), true),
                            TUpgrade::DictionaryTableId(book), {QStringLiteral("CODE"), QStringLiteral("NAME")},
                            {QStringLiteral("CODE_"), QStringLiteral("DESCR_")});
        // Ids remembered for the book are dropped together with its rows, which are deleted next.
        // Otherwise a later iteration could refer to rows that are gone.
        up.ForgetIdsOfBook(book);
        Host().Host->Exec(QStringLiteral("DELETE FROM SET0066"));
        state.ResumeTiming();
        const auto result = CopyRules::CopyReferenceBook(up, QStringLiteral("DBBS0020.DBF"), QStringLiteral("0001"), false, false, 7);
        // All 50,000 rows must be copied. A lower count without an error text is reported as not
        // copied.
        if (result.Copied != kCopyRows) {
            state.SkipWithError(result.Error.isEmpty() ? "not copied" : result.Error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCopyRows);
}

void BM_IsqlInsertBook_Firebird(benchmark::State& state)
{
    // Ids start at 90,000,000, so IsqlInserts can find and delete them on another run. The code is
    // i + 1 padded with zeros to seven places, such as 0000001 for the first row.
    IsqlInserts(state, QStringLiteral("SET0066"), kCopyRows, [](int i) {
        return QStringLiteral(" (ID_, CODE_, DESCR_, PARENT_, ELEMENT_, DEL_) VALUES (%1, '%2', 'Контрагент %3', 0, '1', '0')")
            .arg(90000000 + i)
            .arg(i + 1, 7, 10, QLatin1Char('0'))
            .arg(i + 1);
    });
}

// ---- the register tab ----------------------------------------------------------------------

constexpr int kStockRows = 20000, kItems = 2000, kItemGroups = 50, kWarehouses = 20, kPersons = 40;
// These counts and those of the stock shape the old files and also the id arithmetic of the isql
// scripts, so a change moves both sides together.
constexpr int kAssets = 5000, kAssetGroups = 20, kSubdivisions = 10, kAssetPersons = 20;

// Stock and assets need folders of their own because they use the same file names, such as
// DBMN0010.DBF, with different fields. In one folder the second set would find the files present
// and not be written. The result ends in a slash, as WriteOldIn requires.
QString RegisterFolder(const char* name)
{
    const QString folder = Folder().path() + QLatin1Char('/') + QString::fromLatin1(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

// Pads with zeros on the left: Code(7, 2) is 07. A longer number is not cut, so Code(123, 2) is
// 123 and the width must suit the largest index.
QString Code(int i, int width)
{
    return QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
}

// Writes the four books and then the balances that refer to them by code. The codes are computed
// from the row number in each table, so the widths and divisors must match between a book and its
// references.
void EnsureStockFiles()
{
    using F = dbase::TDbfFieldDef;
    using R = std::vector<std::pair<int, QVariant>>;
    const QString f = RegisterFolder("stock");
    auto write = [&](const char* name, const std::vector<F>& fields, int rows, const std::function<R(int)>& row) {
        WriteOldIn(f, QString::fromLatin1(name), fields, rows, row);
    };
    write("DBSP0110.DBF", {F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("CODE"), 4), F::Logical(QStringLiteral("SEB01"))},
          kWarehouses, [](int i) { return R{{0, QStringLiteral("Склад %1").arg(i)}, {1, Code(i, 2)}, {2, false}}; });
    // Two persons for each warehouse: person 5 has code 1 in warehouse 02. A person's code is
    // therefore unique only together with the warehouse.
    write("DBSP0120.DBF", {F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("CODE"), 4), F::Char(QStringLiteral("SCODE"), 4)},
          kPersons, [](int i) { return R{{0, QStringLiteral("МОЛ %1").arg(i)}, {1, Code(i % 2, 1)}, {2, Code(i / 2, 2)}}; });
    write("DBSP0100.DBF",
          {F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("COD"), 4), F::Numeric(QStringLiteral("NDS"), 5, 2),
           F::Char(QStringLiteral("BAL_SH"), 3), F::Char(QStringLiteral("SUB_SH"), 3)},
          kItemGroups, [](int i) { return R{{0, QStringLiteral("Группа %1").arg(i)}, {1, Code(i, 2)}, {2, 20}, {3, QStringLiteral("10")}, {4, QStringLiteral("1")}}; });
    // Item 1234 belongs to group 34, since 1234 % 50 is 34. The group code is written with two
    // digits, as in the table of groups.
    write("DBSP0130.DBF",
          {F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("COD"), 6), F::Char(QStringLiteral("GCOD"), 4), F::Char(QStringLiteral("EDIZM"), 10)},
          kItems, [](int i) { return R{{0, QStringLiteral("Материал %1").arg(i)}, {1, Code(i, 4)}, {2, Code(i % kItemGroups, 2)}, {3, QStringLiteral("шт")}}; });
    write("DBMN0010.DBF",
          {F::Char(QStringLiteral("BAL_SH"), 3), F::Char(QStringLiteral("SUB_SH"), 3), F::Char(QStringLiteral("MCOD"), 6), F::Char(QStringLiteral("GCOD"), 4),
           F::Char(QStringLiteral("SCODE"), 4), F::Char(QStringLiteral("CODEMOL"), 4), F::Numeric(QStringLiteral("MCOL_ALL"), 15, 3),
           F::Numeric(QStringLiteral("MSUM_SEB"), 15, 2), F::Date(QStringLiteral("DATE_P")), F::Numeric(QStringLiteral("ANALIT"), 4, 0),
           F::Date(QStringLiteral("DATE_E")), F::Numeric(QStringLiteral("EXPL"), 4, 0), F::Date(QStringLiteral("DATE_V"))},
          kStockRows, [](int i) {
              // Balance 2345 is item 0345 of group 45 in warehouse 05 with person 1. Its quantity
              // is 1 + 2345 % 17 = 17 and its MSUM_SEB 2.5 + 45 = 47.5. With 20,000 balances over
              // 2,000 items, every item occurs ten times.
              const int item = i % kItems;
              return R{{0, QStringLiteral("10")}, {1, QStringLiteral("1")}, {2, Code(item, 4)}, {3, Code(item % kItemGroups, 2)},
                       {4, Code(i % kWarehouses, 2)}, {5, Code(i % 2, 1)}, {6, 1 + i % 17}, {7, 2.5 + i % 100},
                       {8, QDate(2006, 1, 1).addDays(i % 300)}, {9, 0}, {10, QVariant()}, {11, 0}, {12, QVariant()}};
          });
}

// Writes the books of subdivisions, persons and groups, then the assets and their kits. Unlike the
// stock books, the subdivisions and persons have numeric codes that start at 1.
void EnsureAssetFiles()
{
    using F = dbase::TDbfFieldDef;
    using R = std::vector<std::pair<int, QVariant>>;
    const QString f = RegisterFolder("assets");
    auto write = [&](const char* name, const std::vector<F>& fields, int rows, const std::function<R(int)>& row) {
        WriteOldIn(f, QString::fromLatin1(name), fields, rows, row);
    };
    write("DBSP0110.DBF", {F::Char(QStringLiteral("NAME"), 40), F::Numeric(QStringLiteral("CODE"), 4, 0)}, kSubdivisions,
          [](int i) { return R{{0, QStringLiteral("Подразделение %1").arg(i)}, {1, i + 1}}; });
    write("DBSP0120.DBF", {F::Char(QStringLiteral("NAME"), 40), F::Numeric(QStringLiteral("CODE"), 4, 0)}, kAssetPersons,
          [](int i) { return R{{0, QStringLiteral("МОЛ %1").arg(i)}, {1, i + 1}}; });
    write("DBSP0100.DBF", {F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("COD"), 4)}, kAssetGroups,
          [](int i) { return R{{0, QStringLiteral("Группа %1").arg(i)}, {1, Code(i, 2)}}; });
    // One field list serves both DBMN0010 and DBAR0010, so the positions used in the row function
    // hold for either table.
    const std::vector<F> assets{
        F::Numeric(QStringLiteral("CODUCH"), 4, 0), F::Numeric(QStringLiteral("CODMOL"), 4, 0), F::Char(QStringLiteral("BAL_SH"), 3),
        F::Char(QStringLiteral("SUB_SH"), 3), F::Char(QStringLiteral("CT_BAL_IZ"), 3), F::Char(QStringLiteral("CT_SUB_IZ"), 3),
        F::Numeric(QStringLiteral("PRISP"), 1, 0), F::Date(QStringLiteral("DATEVVOD")), F::Char(QStringLiteral("DOCVVOD"), 10),
        F::Numeric(QStringLiteral("NORMG"), 6, 2), F::Numeric(QStringLiteral("KOEFUSK"), 6, 2), F::Numeric(QStringLiteral("KOL_VO"), 10, 0),
        F::Numeric(QStringLiteral("SUM1"), 15, 2), F::Numeric(QStringLiteral("SUM1N"), 15, 2), F::Numeric(QStringLiteral("SUM3"), 15, 2),
        F::Numeric(QStringLiteral("SUM3N"), 15, 2), F::Char(QStringLiteral("INVNOM"), 10), F::Char(QStringLiteral("CODGRUP"), 4),
        F::Char(QStringLiteral("NAME"), 40), F::Char(QStringLiteral("CODOKOF"), 12), F::Numeric(QStringLiteral("SUMPOST"), 15, 2)};
    write("DBMN0010.DBF", assets, kAssets, [](int i) {
        // Asset 123 gets subdivision 4, person 4, inventory number 000123, group 03 and the sum
        // 1,123. The added 1 matches the numbering of the two books.
        return R{{0, 1 + i % kSubdivisions}, {1, 1 + i % kAssetPersons}, {2, QStringLiteral("01")}, {3, QStringLiteral("1")},
                 {4, QStringLiteral("91")}, {5, QStringLiteral("9")}, {6, 1}, {7, QDate(2004, 1, 1).addDays(i % 700)},
                 {8, QStringLiteral("В-%1").arg(i)}, {9, 10}, {10, 1}, {11, 1}, {12, 1000 + i}, {13, 1000 + i}, {14, 100}, {15, 100},
                 {16, Code(i, 6)}, {17, Code(i % kAssetGroups, 2)}, {18, QStringLiteral("Основное средство %1").arg(i)}, {19, QString()},
                 {20, 1000 + i}};
    });
    // Created with the full set of fields but no rows, like DBAR0180 below.
    write("DBAR0010.DBF", assets, 0, [](int) { return R{}; });
    const std::vector<F> kit{F::Char(QStringLiteral("INVNOM"), 10), F::Char(QStringLiteral("NAME"), 40), F::Date(QStringLiteral("DATA")),
                             F::Numeric(QStringLiteral("SUM"), 12, 2)};
    // One kit row per asset with the sum 10, tied to it by the inventory number, which must be
    // formed with the same width as in the asset table.
    write("DBMN0180.DBF", kit, kAssets, [](int i) {
        return R{{0, Code(i, 6)}, {1, QStringLiteral("Комплект %1").arg(i)}, {2, QDate(2004, 1, 1)}, {3, 10}};
    });
    write("DBAR0180.DBF", kit, 0, [](int) { return R{}; });
}

// The mapping rows of the benchmarks' old accounts, written once.
void EnsureRegisterMapping(TUpgrade& up)
{
    up.SetSourceFormat(true);
    // The mapping belongs to the upgrade object that is passed in, while its rows are stored in
    // the shared database, so they outlast that object.
    TDnDataSet* map = up.ChartMap;
    map->First();
    // Account 91 serves as the mark that the rows are there, since all three are saved in one
    // step. The loaded DOS chart cannot be mistaken for it, because its accounts run from 100 to
    // 199.
    while (map->Fetch())
        if (MigrationText(map, QStringLiteral("_OLDACC_")) == QLatin1String("91"))
            return;
    // Old account, old sub-account and new code. The stock balances use 10 with 1; the assets use
    // 01 with 1 and, as the counter account, 91 with 9.
    for (const auto& [acc, sub, code] : {std::tuple{"10", "1", "10.01"}, std::tuple{"01", "1", "01.01"}, std::tuple{"91", "9", "91.09"}}) {
        map->Insert();
        map->SetFieldValue(QStringLiteral("_OLDACC_"), cds::Value(QString::fromLatin1(acc)), true);
        map->SetFieldValue(QStringLiteral("_OLDACCSS_"), cds::Value(QString::fromLatin1(sub)), true);
        // The mapping stores the id of the new account, so the code is looked up first.
        map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(TRegisterTransfer::AccountByCode(QString::fromLatin1(code))), true);
        map->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")), true);
        map->Post();
    }
    map->ApplyUpdates(false);
}

// The common body of the stock and asset transfers. Kind 2 takes the asset files and any other
// kind the stock files; rows is the least number of written rows that counts as success and is
// also the number used for the speed.
void RunRegisterTransfer(benchmark::State& state, int kind, const QStringList& tables, int rows)
{
    kind == 2 ? EnsureAssetFiles() : EnsureStockFiles();
    if (!Host().Host) {
        state.SkipWithError("database not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The target tables are emptied with the timer stopped, so an iteration does not meet
        // books or balances of an earlier one. TABL0004 is emptied for both kinds.
        for (const QString& t : tables + QStringList{QStringLiteral("TABL0004")})
            Host().Host->Exec(QStringLiteral("DELETE FROM ") + t);
        TUpgrade up;
        up.OnStatus = [](const QString&) {};
        up.OnMessage = [](const QString&) {};
        // Called for every new upgrade object, but it adds rows only when the mapping does not
        // have them yet.
        EnsureRegisterMapping(up);
        up.RegFolder = RegisterFolder(kind == 2 ? "assets" : "stock");
        // The history rows in the isql script for the assets are dated 30 December 2006, the day
        // before this date.
        up.BeginDate = QDate(2006, 12, 31);
        TRegisterChoices c;
        c.TriggerAccount = TRegisterTransfer::AccountByCode(QStringLiteral("41.01"));
        c.CostAccount = TRegisterTransfer::AccountByCode(QStringLiteral("91.09"));
        // The id 1 is used for all three; the stock script likewise writes 1 as counterparty,
        // contract and unit.
        c.Counterparty = c.Contract = c.Unit = 1;
        TRegisterOptions o;
        o.Kind = kind;
        state.ResumeTiming();
        QString error;
        int written = 0;
        // The leading colons select the global function; without them the name would mean the
        // function of this namespace. More rows than asked for are accepted, fewer are not.
        if (!::RunRegisterTransfer(up, o, c, error, &written) || written < rows) {
            state.SkipWithError(error.isEmpty() ? "not transferred" : error.toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}

void BM_StockTransfer_Firebird(benchmark::State& state)
{
    // The books and the register that the transfer fills, listed so that they are emptied before
    // each iteration.
    RunRegisterTransfer(state, 0, {QStringLiteral("SET0132"), QStringLiteral("SET0071"), QStringLiteral("SET0201"), QStringLiteral("REG0004")},
                        kStockRows);
}

// The same rows: one warehouse group, the warehouses, persons, item groups, items and balances.
void BM_IsqlInsertStock_Firebird(benchmark::State& state)
{
    // 1 + 20 + 40 + 50 + 2,000 = 2,111 book rows, followed by 20,000 balances. The library's speed
    // figure here counts all 22,111 rows, while the transfer's counts the balances alone.
    const int books = 1 + kWarehouses + kPersons + kItemGroups + kItems;
    IsqlInserts(state, QString(), books + kStockRows, [](int i) {
        // Ids follow the row number, so a parent's id can be computed without a query: the
        // warehouse group is 90000000, the warehouses 90000001 to 90000020, persons from 90000021,
        // item groups from 90000061, items from 90000111 and balances from 90002111.
        const int id = 90000000 + i;
        int n = i;
        // Row 0 is the group, with level 1 and no parent; the rows after it are warehouses at
        // level 2 below it. After each section its size is taken off n, so n always counts from 0
        // within the section being tested.
        if (n < 1 + kWarehouses)
            return QStringLiteral("SET0132 (ID_, CODE_, DESCR_, ELEMENT_, PARENT_, LVL_, ISVNUSRED_, CONNECT_) VALUES (%1, '%2', 'Склад %3', '%4', %5, %6, '0', 0)")
                .arg(id).arg(Code(n, 2)).arg(n).arg(n ? 1 : 0).arg(n ? 90000000 : 0).arg(n ? 2 : 1);
        n -= 1 + kWarehouses;
        // The owner is the warehouse: person 5 belongs to 90000001 + 2 = 90000003.
        if (n < kPersons)
            return QStringLiteral("SET0071 (ID_, CODE_, DESCR_, ELEMENT_, OWNER_, CONNECT_) VALUES (%1, '%2', 'МОЛ %3', '1', %4, 0)")
                .arg(id).arg(n % 2).arg(n).arg(90000001 + n / 2);
        n -= kPersons;
        if (n < kItemGroups)
            return QStringLiteral("SET0201 (ID_, CODE_, DESCR_, ELEMENT_, LVL_, STNDS_, IDACCNOM_, CONNECT_) VALUES (%1, '%2', 'Группа %3', '0', 1, 20, 1, 0)")
                .arg(id).arg(Code(n, 2)).arg(n);
        n -= kItemGroups;
        // The parent is the item group: item 345 goes under 90000061 + 45 = 90000106. Items share
        // the table of their groups and differ from them by ELEMENT_ and LVL_.
        if (n < kItems)
            return QStringLiteral("SET0201 (ID_, CODE_, DESCR_, ELEMENT_, LVL_, IDEIZM_, PARENT_, STNDS_, IDACCNOM_, CONNECT_) "
                                  "VALUES (%1, '%2', 'Материал %3', '1', 2, 1, %4, 20, 1, 0)")
                .arg(id).arg(Code(n, 4)).arg(n).arg(90000000 + 1 + kWarehouses + kPersons + n % kItemGroups);
        n -= kItems;
        // Balance 345 has the quantity 1 + 345 % 17 = 6 and the price 47.5, so its sum is 285. The
        // same numbers are written as opening and closing balance, which is why the placeholders
        // repeat.
        const double q = 1 + n % 17, price = 2.5 + n % 100;
        return QStringLiteral("REG0004 (ID_, IDURL_, IDKAGIN_, IDDOGIN_, POSTDATE_, BCOL_, BSUMSEB_, BSUMEDSEB_, BSNUSEB_, BSNUEDSEB_, "
                              "IDNOM_, IDGROUP_, SHOTCODE_, SHOTDESCR_, IDSCLAD_, IDMOL_, IDACC_, VIDUCH_, BSUMAM_, ECOL_, ESUMSEB_, "
                              "ESUMEDSEB_, ESNUSEB_, ESNUEDSEB_, ESUMAM_) VALUES (%1, 0, 1, 1, '2006-01-01', %2, %3, %4, %3, %4, %5, %6, "
                              "'%7', 'Материал', %8, %9, 1, 'ПН', 0, %2, %3, %4, %3, %4, 0)")
            .arg(id).arg(q).arg(q * price).arg(price).arg(90000000 + 1 + kWarehouses + kPersons + kItemGroups + n % kItems)
            .arg(90000000 + 1 + kWarehouses + kPersons + n % kItemGroups).arg(Code(n % kItems, 4))
            .arg(90000001 + n % kWarehouses).arg(90000001 + kWarehouses + n % kPersons);
    });
}

void BM_AssetTransfer_Firebird(benchmark::State& state)
{
    // Kind 2 selects the asset files. The tables are the books, the register REG0006 and its
    // history REGO0006.
    RunRegisterTransfer(state, 2,
                        {QStringLiteral("SET0097"), QStringLiteral("SET0070"), QStringLiteral("SET0102"), QStringLiteral("SET0065"),
                         QStringLiteral("REG0006"), QStringLiteral("REGO0006")},
                        kAssets);
}

// The same rows: subdivisions, persons, groups, and per asset its card, kit row, register row and
// history row.
void BM_IsqlInsertAssets_Firebird(benchmark::State& state)
{
    // 10 + 20 + 20 = 50 book rows, then four rows for each of the 5,000 assets, 20,050 in all.
    const int books = kSubdivisions + kAssetPersons + kAssetGroups;
    IsqlInserts(state, QString(), books + 4 * kAssets, [](int i) {
        const int id = 90000000 + i;
        int n = i;
        if (n < kSubdivisions)
            return QStringLiteral("SET0097 (ID_, CODE_, DESCR_, ELEMENT_, OWNER_, CONNECT_) VALUES (%1, '%2', 'Подразделение %2', '1', 0, 0)")
                .arg(id).arg(n + 1);
        n -= kSubdivisions;
        // Persons are spread over the subdivisions in turn: person 13 is owned by 90000003.
        if (n < kAssetPersons)
            return QStringLiteral("SET0070 (ID_, CODE_, DESCR_, ELEMENT_, OWNER_, CONNECT_) VALUES (%1, '%2', 'МОЛ %2', '1', %3, 0)")
                .arg(id).arg(n + 1).arg(90000000 + n % kSubdivisions);
        n -= kAssetPersons;
        // Groups go into the same table as the asset cards; ELEMENT_ 0 and level 1 mark them as
        // groups.
        if (n < kAssetGroups)
            return QStringLiteral("SET0102 (ID_, CODE_, DESCR_, ELEMENT_, LVL_, TYPENFA_, CONNECT_) VALUES (%1, '%2', 'Группа %2', '0', 1, 'ОС', 0)")
                .arg(id).arg(Code(n, 2));
        n -= kAssetGroups;
        // Four consecutive rows describe one asset, so n = 7 is the last row of asset 1.
        const int asset = n / 4;
        // Cards, register rows, kits and history rows have id ranges of their own, a million
        // apart, so a row can name the others by asset number alone. All lie above 90,000,000 and
        // are covered by the deletion in IsqlInserts.
        const int card = 91000000 + asset, reg = 92000000 + asset;
        switch (n % 4) {
        case 0:
            // The parent is the asset group, whose ids start at 90000030 after the 10 subdivisions
            // and 20 persons. Asset 123 goes under 90000033 with the sum 1,123.
            return QStringLiteral("SET0102 (ID_, TYPENFA_, CODE_, CODEDOP_, DESCR_, FULLDESCR_, PARENT_, ELEMENT_, LVL_, IDACCNOM_, IDACCAM_, "
                                  "SROKPI_, AMSPOSOB_, NAMSPOSOB_, NSPECKF_, COLPS_, SUMPS_, SUMNUPS_, SUMEDPS_, SUMNUEDPS_, CONNECT_) "
                                  "VALUES (%1, 'ОС', '%2', '%2', 'Основное средство %3', 'Основное средство %3', %4, '1', 2, 1, 2, 120, "
                                  "'1', '1', '1', 1, %5, %5, %5, %5, 0)")
                .arg(card).arg(Code(asset, 6)).arg(asset).arg(90000000 + kSubdivisions + kAssetPersons + asset % kAssetGroups).arg(1000 + asset);
        case 1:
            // The kit row is owned by the card inserted just before it.
            return QStringLiteral("SET0065 (ID_, OWNER_, DESCR_, BDATE_, SUM_, ELEMENT_, CONNECT_) VALUES (%1, %2, 'Комплект %3', '2004-01-01', 10, '1', 0)")
                .arg(93000000 + asset).arg(card).arg(asset);
        case 2:
            // The register row refers to the card as its item and to the group, subdivision and
            // person by computed ids. Asset 123 has the cost 1,123, the depreciation 100 and the
            // remainder 900 + 123 = 1,023.
            return QStringLiteral("REG0006 (ID_, TYPENFA_, IDURL_, VIDUCH_, IDSCLAD_, IDMOL_, IDACC_, IDACCZT_, CONDITION_, DOCDATE1_, DOCCODE1_, "
                                  "SROKPI_, ISNONAMOR_, ECOL_, SUMBS_, SUMNUBS_, SUMSE_, SUMNUSE_, SUMAM_, SUMNUAM_, SUMOS_, SUMNUOS_, "
                                  "IDNOM_, IDGROUP_, SHOTDESCR_, SHOTCODE_) VALUES (%1, 'ОС', 0, 'ПН', %2, %3, 1, 2, '1', '2004-01-01', "
                                  "'В-%4', 120, '0', 1, %5, %5, %5, %5, 100, 100, %6, %6, %7, %8, 'Основное средство %4', '%9')")
                .arg(reg).arg(90000000 + asset % kSubdivisions).arg(90000000 + kSubdivisions + asset % kAssetPersons).arg(asset)
                .arg(1000 + asset).arg(900 + asset).arg(card).arg(90000000 + kSubdivisions + kAssetPersons + asset % kAssetGroups)
                .arg(Code(asset, 6));
        default:
            // The history row is tied to the register row through CONNECT_ and repeats its
            // amounts, place and person.
            return QStringLiteral("REGO0006 (ID_, CONNECT_, DOCDATE_, IDSCLAD_, IDMOL_, CONDITION_, CONDDESCR_, DOCCODE1_, DOCDATE1_, SROKPI_, "
                                  "IDACCZT_, ECOL_, SUMBS_, SUMNUBS_, SUMSE_, SUMNUSE_, SUMAM_, SUMNUAM_, SUMOS_, SUMNUOS_) VALUES "
                                  "(%1, %2, '2006-12-30', %3, %4, '1', 'В ЭКСПЛУАТАЦИИ', 'В-%5', '2004-01-01', 120, 2, 1, %6, %6, %6, %6, "
                                  "100, 100, %7, %7)")
                .arg(94000000 + asset).arg(reg).arg(90000000 + asset % kSubdivisions).arg(90000000 + kSubdivisions + asset % kAssetPersons)
                .arg(asset).arg(1000 + asset).arg(900 + asset);
        }
    });
}

// The file readers run twice; the database benchmarks run once, as clearing and filling the tables
// takes long.
BENCHMARK(BM_ReadOldAccountFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CDecoderAccountFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadDosChart_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertChart_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyByRule_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertBook_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockTransfer_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertStock_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AssetTransfer_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertAssets_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bMigration

// Each pair sets the program's own work against its reference, and the ratios are printed after
// all benchmarks have run. The names are given as text, so renaming a benchmark function means
// changing its line here as well.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ReadOldAccountFile", "BM_CDecoderAccountFile", "the minimal C decoder of the same file");
    reporter.PrintRatio("BM_LoadDosChart_Firebird", "BM_IsqlInsertChart_Firebird", "isql-fb inserting the same rows");
    reporter.PrintRatio("BM_CopyByRule_Firebird", "BM_IsqlInsertBook_Firebird", "isql-fb inserting the same rows");
    reporter.PrintRatio("BM_StockTransfer_Firebird", "BM_IsqlInsertStock_Firebird", "isql-fb inserting the same book and register rows");
    reporter.PrintRatio("BM_AssetTransfer_Firebird", "BM_IsqlInsertAssets_Firebird", "isql-fb inserting the same book and register rows");
    benchmark::Shutdown();
    return 0;
}
