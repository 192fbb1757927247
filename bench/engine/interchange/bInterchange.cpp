// The interchange loader on embedded Firebird, side by side in one run:
// - a Treasury payment file "2006.01" of DN_BENCH_TREASURY_DOCS payment documents (50,000) with
//   three lines each (150,000 rows, 200,001 lines), loaded from the journal's road into one new
//   document (read, checked, every code resolved, written in one transaction), against isql-fb
//   inserting the same 150,000 rows into the rows table in one transaction;
// - an institution exchange file of DN_BENCH_EXCHANGE_BLOCKS row blocks (100,000) of an estimate,
//   loaded the same way, against isql-fb inserting the same rows in one transaction.
// The files are written from the formats once, before the first benchmark; isql-fb reads a script
// of one INSERT per row followed by COMMIT.

#include "bench/uBenchIsql.h"
#include "bench/uBenchWorld.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uFileUtils.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace bInterchange {

int TreasuryDocs() { return BenchSize("DN_BENCH_TREASURY_DOCS", 50000); }
int ExchangeBlocks() { return BenchSize("DN_BENCH_EXCHANGE_BLOCKS", 100000); }
constexpr int kLinesPerDoc = 3;

const QString kPayments = QStringLiteral("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
const QString kEstimate = QStringLiteral("ДИ_ФР_СМЕТА");

struct TWorld : TBenchHostWorld
{
    QString TreasuryFile, ExchangeFile;
    QString TreasuryScript, ExchangeScript;
    int Ppp = 0, Fkr = 0, Kcsr = 0, Kvr = 0, Ekr = 0, Recipient = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("interchange.fdb")))
            return;
        auto code = [this](const char* book, const char* code, const char* name) {
            return Host->AddRow(QString::fromUtf8(book), {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                                           {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        };
        Ppp = code("СПРАВОЧНИК.ППП", "975", "Главный распорядитель");
        Fkr = code("СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0709", "Другие вопросы образования");
        Kcsr = code("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "4529901", "Школы");
        Kvr = code("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "011", "Выполнение функций");
        Ekr = code("СПРАВОЧНИК.КОСГУ", "298", "Прочие расходы");
        Recipient = code("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ", "7712345678", "АО Поставщик");
        code("СПРАВОЧНИК.КОНТРАГЕНТЫ", "УЧР7", "Учреждение 7");
        if (!Ppp || !Fkr || !Kcsr || !Kvr || !Ekr || !Recipient) {
            Error = QStringLiteral("the classification books were not written");
            return;
        }
        WriteTreasury();
        WriteExchange();
    }

    static QString Table(const char* key) { return TDnDataSet(nullptr, QString::fromUtf8(key)).PhysicalTableName(); }

    // The script ended by its commit; the file's lines written in windows-1251 with CR LF.
    void Finish(QTextStream& sql, const QString& name, const QStringList& lines, QString& file)
    {
        sql << "COMMIT;\nQUIT;\n";
        sql.flush();
        file = Dir.filePath(name);
        QFile f(file);
        QString text;
        for (const QString& l : lines)
            text += l + QStringLiteral("\r\n");
        if (!f.open(QIODevice::WriteOnly) || f.write(StrToWin1251(text)) < 0)
            Error = QStringLiteral("the file %1 was not written").arg(name);
    }

    // "PP" with number, date, payer's account, recipient's code and name; "PPST" with the
    // classification and the amount in kopecks; the same rows as INSERTs of the rows table.
    void WriteTreasury()
    {
        QStringList lines{QStringLiteral("FK|2006.01||||")};
        QString script;
        QTextStream sql(&script);
        const QString table = Table("ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
        const int docs = TreasuryDocs();
        int id = 900000000;
        for (int d = 0; d < docs; ++d) {
            const QDate date = QDate(2007, 1, 1).addDays(d % 365);
            QStringList pp(30);
            pp[0] = QStringLiteral("PP");
            pp[1] = QString::number(d + 1);
            pp[2] = date.toString(QStringLiteral("dd.MM.yyyy"));
            pp[3] = QStringLiteral("3");
            pp[10] = QStringLiteral("20366Ц12340");
            pp[19] = QStringLiteral("7712345678");
            pp[21] = QStringLiteral("АО Поставщик");
            lines << pp.join(u'|') + u'|';
            for (int k = 0; k < kLinesPerDoc; ++k) {
                const qint64 kopecks = 100000 + d * 7 + k;
                QStringList st(14);
                st[0] = QStringLiteral("PPST");
                st[1] = QStringLiteral("975");
                st[2] = QStringLiteral("0709");
                st[3] = QStringLiteral("4529901");
                st[4] = QStringLiteral("011");
                st[6] = QStringLiteral("298");
                st[12] = QString::number(kopecks);
                lines << st.join(u'|') + u'|';
                ++id;
                sql << "INSERT INTO " << table
                    << " (ID_, CONNECT_, NPP_, PNUM_, PDATE_, LS_, IDPOLUCH_, SUM_, IDPPP_, IDFKR_, IDKCSR_, IDKVR_, IDEKR_) VALUES ("
                    << id << ", 900000000, " << (d * kLinesPerDoc + k + 1) << ", '" << d + 1 << "', '"
                    << date.toString(Qt::ISODate) << "', '20366Ц12340', " << Recipient << ", "
                    << QString::number(double(kopecks) / 100, 'f', 2) << ", " << Ppp << ", " << Fkr << ", " << Kcsr << ", "
                    << Kvr << ", " << Ekr << ");\n";
            }
        }
        Finish(sql, QStringLiteral("treasury.txt"), lines, TreasuryFile);
        TreasuryScript = script;
    }

    // Header up to "&&&"; per block the form, КОСГУ, ППП and source of finance, "###", the amount
    // and the extra-budget amount, "@@@"; "$$$" at the end.
    void WriteExchange()
    {
        TDnDataSet* kinds = DocumentKinds();
        const QString form = kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kEstimate), false, cds::LocateDefault)
                                 ? DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                                 : QString();
        const QString version = Host->ProgramVersion.trimmed().isEmpty() ? ProgramVersionText() : Host->ProgramVersion.trimmed();
        QStringList lines{QStringLiteral("ТипФорм=Дебетон+"), QStringLiteral("Версия=") + version, QStringLiteral("ВерсФорм=1.00"),
                          QStringLiteral("ДатаИнф=02.04.2024"), QStringLiteral("ОтчДата=31.03.2024"),
                          QStringLiteral("Пользователь=Иванова"), QStringLiteral("КодУчр=УЧР7"), QStringLiteral("&&&")};
        QString script;
        QTextStream sql(&script);
        const QString table = Table("ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА");
        const int blocks = ExchangeBlocks();
        for (int b = 0; b < blocks; ++b) {
            const QString sum = QString::number(1000 + b * 0.25, 'f', 2);
            const QString vb = QString::number(b % 100);
            lines << QStringLiteral("ИДФОРМЫ=") + form << QStringLiteral("КОСГУ=298") << QStringLiteral("ППП=975")
                  << QStringLiteral("ИФ=БТ") << QStringLiteral("###") << QStringLiteral("СУММА=") + sum << QStringLiteral("SUMVB=") + vb
                  << QStringLiteral("@@@");
            sql << "INSERT INTO " << table << " (ID_, CONNECT_, NPP_, FORMID_, IDKOSGU_, IDPPP_, IFIN_, SUM_, SUMVB_) VALUES ("
                << 900000000 + b + 1 << ", 900000000, " << b + 1 << ", '" << form << "', " << Ekr << ", " << Ppp << ", 'БТ', " << sum
                << ", " << vb << ");\n";
        }
        lines << QStringLiteral("$$$");
        Finish(sql, QStringLiteral("FR240331.УЧР7"), lines, ExchangeFile);
        ExchangeScript = script;
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

int CountRows(const char* table, int document)
{
    TDnDataSet set(nullptr, QString::fromUtf8(table));
    set.AddCondition(QStringLiteral("CONNECT_ = %1").arg(document), true);
    return set.IsReady && set.Open() ? set.RecordCount() : -1;
}

// One load from the journal's road per iteration; the rows the new document got as a counter.
void RunLoad(benchmark::State& state, const QString& file, const QString& kind, const char* rowsTable, int expected)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int rows = 0;
    for (auto _ : state) {
        Interchange::TLoadDocument loader;
        if (!loader.LoadFromFile(nullptr, file, kind)) {
            state.SkipWithError(loader.LastError.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        rows = CountRows(rowsTable, loader.LoadedDocumentId);
        state.ResumeTiming();
    }
    if (rows != expected)
        state.SkipWithError(QStringLiteral("%1 rows written, %2 expected").arg(rows).arg(expected).toUtf8().constData());
    state.counters["rows"] = rows;
}

void RunInsert(benchmark::State& state, const QString& script)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    RunIsqlScript(state, *w.Host, w.Host->Config()->DBName, script);
}

void BM_LoadTreasuryFile(benchmark::State& state)
{
    RunLoad(state, World().TreasuryFile, kPayments, "ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", TreasuryDocs() * kLinesPerDoc);
}

void BM_Isql_InsertTreasuryRows(benchmark::State& state)
{
    RunInsert(state, World().TreasuryScript);
}

void BM_LoadExchangeFile(benchmark::State& state)
{
    RunLoad(state, World().ExchangeFile, kEstimate, "ДОК.ТАБЛИЦА.ДИ_ФР_СМЕТА", ExchangeBlocks());
}

void BM_Isql_InsertExchangeRows(benchmark::State& state)
{
    RunInsert(state, World().ExchangeScript);
}

BENCHMARK(BM_LoadTreasuryFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_InsertTreasuryRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_InsertExchangeRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bInterchange

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_LoadTreasuryFile", "BM_Isql_InsertTreasuryRows", "isql-fb inserting the same rows in one transaction");
        r.PrintRatio("BM_LoadExchangeFile", "BM_Isql_InsertExchangeRows", "isql-fb inserting the same rows in one transaction");
    });
}
