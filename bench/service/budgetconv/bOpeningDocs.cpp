// "Создание документов по вводу остатков материалов" over 10,000 cards of the materials register
// (embedded Firebird) against isql-fb inserting the same journal, header and row records in one
// transaction on a copy of the database taken before the stage. The cards stand in 20 warehouses,
// so the stage writes 20 documents of 500 rows.

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "service/budgetconv/uConvertPSBudjet.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bOpeningDocs {

constexpr int kCards = 10000;
// Must divide kCards evenly: 10,000 / 20 gives 500 materials, and each warehouse gets one card of
// each.
constexpr int kWarehouses = 20;

// Setup errors are kept in Error for the first benchmark to report. Inserts is filled after the
// stage has run and is what the isql benchmark replays.
struct TWorld
{
    QTemporaryDir Dir;
    QString File, Copy, Error;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QStringList Inserts;

    TWorld()
    {
        SetMessagesSuppressed(true);
        File = BenchLocation(Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("docs.gdb"));
        Copy = Dir.path() + QStringLiteral("/copy.gdb");
        Host = OpenBenchHost(QStringLiteral("INTERBASE"), File);
        if (!Host || !Host->SetBudgetMode(true)) {
            Error = QStringLiteral("configuration not made");
            return;
        }
        auto& host = *Host;
        const int operation = host.AddRowEntryOperation(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("Ввод остатков МЗ (00)"), QStringLiteral("ДОК.СУМ."));
        // The operation just added is completed directly in its table; the values bind to the
        // question marks by position, with the id last.
        host.Exec(QStringLiteral("update SET0009 set REGSCLAD_ = ?, TYPEOPER_ = ? where ID_ = ?"),
                  {QStringLiteral("Материалы"), QStringLiteral("ВВОДОСТМАТ"), operation});
        QList<QVariantMap> materials;
        for (int i = 0; i < kCards / kWarehouses; ++i)
            materials << QVariantMap{{"CODE_", QStringLiteral("М%1").arg(i)}, {"DESCR_", QStringLiteral("Материал %1").arg(i)}, {"ELEMENT_", "1"}, {"DEL_", "0"}};
        const QList<int> ids = host.AddRows(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), materials);
        // Besides detecting a failed write, this guarantees 500 ids, so the remainders and
        // divisions by ids.size() below cannot divide by zero.
        if (ids.size() != materials.size()) {
            Error = QStringLiteral("materials not written");
            return;
        }
        const int acc = host.BudgetAccount(QStringLiteral("105.36.2"));
        auto cards = OpenForAppending(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        for (int i = 0; i < kCards; ++i) {
            cards->Insert();
            // The material cycles fastest and the warehouse changes every 500 cards: card 499 is
            // the last material in warehouse 1, card 500 the first in warehouse 2, card 9,999 the
            // last in warehouse 20.
            const int material = ids[i % ids.size()];
            for (const auto& [key, value] : std::initializer_list<std::pair<const char*, cds::Value>>{
                     {"_IDNOM_", cds::Value(material)}, {"_IDACC_", cds::Value(acc)}, {"_IFIN_", cds::Value(QStringLiteral("ВБ"))},
                     {"_IDURL_", cds::Value(1)}, {"_IDSCLAD_", cds::Value(1 + i / ids.size())}, {"_IDMOL_", cds::Value(1)},
                     {"_BCOL_", cds::Value(double(1 + i % 7))}, {"_BSUMSEB_", cds::Value(double(10 + i % 97))},
                     {"_SHOTCODE_", cds::Value(QStringLiteral("М%1").arg(i % ids.size()))}})
                cards->SetFieldValue(QLatin1String(key), value);
            cards->Post();
            // Cards are applied in batches of 2,000, which divides 10,000 evenly; the check after
            // the loop covers anything still pending.
            if (cards->ChangeCount() >= 2000 && !cards->ApplyUpdates(false))
                break;
        }
        if (cards->ChangeCount() > 0 && !cards->ApplyUpdates(false)) {
            Error = QStringLiteral("register not written");
            return;
        }
        // Closed for the copying and reopened for the stage. The copy has the cards but none of
        // the documents, so the inserts can later be replayed on it.
        host.CloseDatabase();
        if (!QFile::copy(File, Copy))
            Error = QStringLiteral("copy not made");
        host.OpenDatabase();
    }

    // The INSERT statements of the rows of a table key that the condition selects, every column
    // written by the one quoting helper.
    void AddInserts(const QString& key, const QString& condition)
    {
        TDnDataSet set(nullptr, key);
        set.AddCondition(condition, true);
        // A table that cannot be opened adds nothing and raises no error here; it would show as a
        // lower records counter.
        if (!set.IsReady || !set.Open())
            return;
        QStringList names;
        // The cleaned names serve twice: as the column list of the statement and, with an
        // underscore in front, as the field names for reading. Walking the same list both times
        // keeps values and columns aligned.
        for (const auto& column : set.Columns)
            names << column.Field_Name.trimmed().toUpper();
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(set.PhysicalTableName(), names.join(QLatin1Char(',')));
        set.First();
        while (set.Fetch()) {
            QStringList values;
            for (const QString& name : names)
                values << SqlText::Value(set.GetFieldValue(QLatin1Char('_') + name));
            Inserts << head + values.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_MaterialsOpeningDocs_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty())
        return state.SkipWithError(w.Error.toUtf8().constData());
    for (auto _ : state) {
        TConvertPSBudjet run;
        run.DocumentsDate = QDate(2011, 1, 13);
        // Index 5 selects the stage here and reads its result below; the two must stay the same.
        run.Chosen[5] = true;
        if (!run.RunChosen() || run.Results[5] != TConvertPSBudjet::TStageResult::Done)
            return state.SkipWithError(("stage failed: " + run.Error).toUtf8().constData());
        // the records the stage wrote, for the reference run; not timed
        state.PauseTiming();
        const int kind = w.Host->KindId(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"));
        w.AddInserts(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("(IDCODE_ = %1)").arg(kind));
        // Header and row records carry no document kind in this condition; they are found through
        // CONNECT_, which holds the id of their journal record.
        const QString own = QStringLiteral("(CONNECT_ in (SELECT ID_ FROM JURN0001 WHERE IDCODE_ = %1))").arg(kind);
        w.AddInserts(QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_МПЗ"), own);
        w.AddInserts(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"), own);
        // Twenty documents of 500 rows, with one journal and one header record each, would make
        // 10,040.
        state.counters["records"] = double(w.Inserts.size());
        state.ResumeTiming();
    }
}

// Needs the records gathered by BM_MaterialsOpeningDocs_Firebird in the same process, and is
// skipped with an error when there are none.
void BM_IsqlSameInserts_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (w.Inserts.isEmpty())
        return state.SkipWithError("no records of the stage to insert");
    // Statements keep the order journal, headers, rows, and the one COMMIT after them makes a
    // single transaction.
    const QString script = w.Inserts.join(QStringLiteral(";\n")) + QStringLiteral(";\nCOMMIT;\nQUIT;\n");
    for (auto _ : state) {
        // The committed inserts stay in the copy, so a second pass would add the same records
        // again; hence the single iteration.
        const QString error = RunIsql(w.Copy, script);
        if (!error.isEmpty())
            return state.SkipWithError(error.left(300).toUtf8().constData());
    }
}

// Real time counts the waiting for isql, which runs as a separate process. Registered first
// because the next benchmark replays its records.
BENCHMARK(BM_MaterialsOpeningDocs_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlSameInserts_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bOpeningDocs

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // Both names are matched as text, so renaming a benchmark function means changing them
        // here too.
        reporter.PrintRatio("BM_MaterialsOpeningDocs_Firebird", "BM_IsqlSameInserts_Firebird",
                            "isql-fb inserting the same journal, header and row records in one transaction");
    });
}
