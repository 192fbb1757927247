// The import of a sale of goods' rows from a ";" file (windows-1251) side by side with sqlite3
// importing the same file into a table (".import"), in one run. DN_BENCH_GOODS_LINES lines
// (20,000 by default) over 1,000 item codes: the first line of each code creates its item in the
// nomenclature, the others find it. Ours: "Импорт данных" of the goods form on embedded Firebird
// (questions answered, rows built in memory, the items written); the reference: sqlite3 reading
// the file into a table of ten columns.

#include "tDocumentsHost.h"

#include "bench/uBenchDocForm.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "docforms/goods/uGoodsFills.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace bGoodsImport {

// The database and the import file that both benchmarks share. The constructor does all the work
// and sets Ok as its last step, so any early return leaves the object marked unusable. Host is
// declared after Dir and is therefore destroyed before the folder is removed.
struct TSetUp
{
    // The header keeps a path of up to 50 characters.
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/gi-XXXXXX")};
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QString File;
    int Entity = 0, Lines = 0;
    bool Ok = false;

    TSetUp()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("g.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("ИМ-"), QString());
        Host->DefaultLegalEntityId = Entity;
        Lines = qEnvironmentVariableIntValue("DN_BENCH_GOODS_LINES");
        // Covers an unset or unreadable variable as well as zero and negative numbers.
        if (Lines <= 0)
            Lines = 20000;
        // The heading line names the ten columns; the sqlite3 script skips it and declares a table
        // of the same ten, so the three have to change together.
        QString text = QStringLiteral("Код;Наименование;Кол;Цена;Сумма;Ставка;НДС;Всего;ГТД;Страна\r\n");
        for (int i = 0; i < Lines; ++i) {
            // The code, and with it the name and price, repeats every 1,000 lines, while the
            // quantity follows the line. Line i = 1003 has code 3, quantity 3 and price 13.00, so
            // the sum is 39.00, the tax 7.80 and the total 46.80.
            const int code = i % 1000;
            const double col = 1 + i % 7, price = 10 + code % 50;
            // The first arg() fills all three places marked %1: the code, the name and the
            // declaration number.
            text += QStringLiteral("Т-%1;Товар [%1];%2;%3;%4;20;%5;%6;ГТД-%1;Россия\r\n")
                        .arg(code)
                        .arg(col)
                        .arg(price, 0, 'f', 2)
                        .arg(col * price, 0, 'f', 2)
                        .arg(col * price * 0.2, 0, 'f', 2)
                        .arg(col * price * 1.2, 0, 'f', 2);
        }
        File = Dir.filePath(QStringLiteral("s.txt"));
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QStringEncoder encode("windows-1251");
        f.write(encode(text));
        // Closed before the benchmarks start, so both importers find the complete file.
        f.close();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterGoodsForms();
        Ok = true;
    }
};

// Built on the first call and kept until the process ends. Both benchmarks call it before their
// loops, so the building is never timed.
TSetUp& SetUp()
{
    static TSetUp s;
    return s;
}

void BM_GoodsImport(benchmark::State& state)
{
    if (!SetUp().Ok) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD1301DocForm> form = uBenchDocForm::NewDocumentForm<TD1301DocForm>(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        // The import takes its file from the header's _PTHIMPORT_, so the path and the legal
        // entity are put into the document before it starts.
        for (auto [set, key, value] : {std::tuple{form->Document->JournalRecord, "_IDURL_", cds::Value(SetUp().Entity)},
                                       std::tuple{form->Document->Header, "_PTHIMPORT_", cds::Value(SetUp().File)}}) {
            set->Edit();
            set->SetFieldValue(QString::fromLatin1(key), value);
            set->Post();
        }
        // The replies are queued in the order in which the import asks its questions, and must be
        // in place before ImportGrid is called.
        TScriptedMessageBoxes answers({IDYES, IDYES, IDOK});
        state.ResumeTiming();
        GoodsFills::ImportGrid(form);
        state.PauseTiming();
        // Read before the form is deleted, because the document is reached through it.
        rows = form->Document->Rows->RecordCount();
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_Sqlite_Import(benchmark::State& state)
{
    if (!SetUp().Ok) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        // A new folder for each iteration, so CREATE TABLE never meets the table of the run
        // before. This benchmark has no paused part: starting sqlite3 counts too.
        QTemporaryDir dir;
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {dir.filePath(QStringLiteral("t.db"))});
        if (!sqlite.waitForStarted()) {
            state.SkipWithError("sqlite3 missing");
            return;
        }
        // The separator has to be set before .import reads the file, and --skip 1 drops the
        // heading line. The closing count gives the process something to print once the rows are
        // in.
        sqlite.write(QStringLiteral("CREATE TABLE t(code, name, col, price, sum, rate, vat, full, gtd, country);\n"
                                    ".separator ;\n.import --skip 1 %1 t\nSELECT count(*) FROM t;\n")
                         .arg(SetUp().File)
                         .toUtf8());
        // Closing its input tells sqlite3 that no more commands follow. Without this it would keep
        // waiting for them, and the unlimited wait below would not end.
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
        benchmark::DoNotOptimize(sqlite.readAllStandardOutput().size());
    }
}

// A single iteration, since the database is shared: a second one would find all the items already
// created and measure a different job. sqlite3 starts from an empty table each time and can be
// repeated.
BENCHMARK(BM_GoodsImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sqlite_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bGoodsImport

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_GoodsImport", "BM_Sqlite_Import", "sqlite3 .import of the same file");
    });
}
