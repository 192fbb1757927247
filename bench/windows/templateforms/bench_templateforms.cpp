// "Просмотр" of the print-form template form over a book of 10,000 elements in 100 groups: the
// book read, output as a tree under its template and rendered to PDF; side by side, LibreOffice's
// headless converter turning the same filled book (written as .xls) into PDF. And the copy of
// 5,000 variables and 5,000 algorithms from one reporting form to another, against isql-fb running
// INSERT … SELECT for the same rows of a database of its own.
#include "core/util/uMessageBox.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "windows/templateforms/uR0012RefForm.h"
#include "windows/templateforms/uR0020RefForm.h"
#include "shell/console_services/tServicesFixture.h"
#include "reports/workbook/uDnF1Book.h"

#include "bench/BenchLibreOffice.h"
#include "bench/uBenchMain.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace bench_templateforms {

// The elements number 100 * 100 = 10,000. Groups take ids 100000 to 100099 and elements 200000 to
// 209999 in the same table, so the group count must stay below 100,000 for the two ranges not to
// meet.
constexpr int kGroups = 100;
constexpr int kPerGroup = 100;
// Variables get ids 300000 to 304999 and algorithms 400000 to 404999, all below the 1,000,000 at
// which both generators are set, so numbers drawn from the generators cannot meet the seeded rows.
constexpr int kCopied = 5000;

// Shared by the preview and the copy benchmarks. Ready stays false when the configuration reports
// a failure or does not start, and both benchmarks test it before doing any work.
struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    bool Ready = false;
};

TContext& Context()
{
    static TContext ctx;
    // A set Config marks that the setup was already tried, whether or not it succeeded. A failed
    // setup is therefore not repeated by the second benchmark, which sees Ready still false.
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty())
        return ctx;
    // 100 groups of 100 elements in the test book; 5,000 variables and algorithms of a form 9001.
    ctx.Config->Exec({QStringLiteral(
                          "EXECUTE BLOCK AS DECLARE g INTEGER = 0; DECLARE e INTEGER; BEGIN "
                          "WHILE (g < %1) DO BEGIN "
                          "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (100000 + :g, 0, 'G' || :g, 'Группа ' || :g, '0', 1); "
                          "e = 0; WHILE (e < %2) DO BEGIN "
                          "INSERT INTO SPR0003 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (200000 + :g * %2 + :e, 100000 + :g, "
                          "'E' || (:g * %2 + :e), 'Элемент ' || (:g * %2 + :e), '1', 2); e = e + 1; END "
                          "g = g + 1; END END")
                          .arg(kGroups)
                          .arg(kPerGroup),
                      QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                     "INSERT INTO SET0022 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDACCBS_, TYPE_, PARAMETR_) VALUES "
                                     "(300000 + :i, 9001, 'P' || :i, 'Переменная ' || :i, '1', 21, 'Оборот', 'Дебет'); "
                                     "INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ALGORITM_) VALUES "
                                     "(400000 + :i, 9001, 'A' || :i, 'Алгоритм ' || :i, '1', '[P' || :i || '] + [P1]'); "
                                     "i = i + 1; END END")
                          .arg(kCopied),
                      QStringLiteral("CREATE GENERATOR DN_TABLEID_21"), QStringLiteral("SET GENERATOR DN_TABLEID_21 TO 1000000"),
                      QStringLiteral("CREATE GENERATOR DN_TABLEID_22"), QStringLiteral("SET GENERATOR DN_TABLEID_22 TO 1000000")});
    ctx.Ready = ctx.Config->Start();
    if (ctx.Ready) {
        // The book's template: title, heading and a row of code and name.
        TF1Book61 book;
        // The sheet name is the one the defined names below refer to, so the two must change
        // together.
        book.SetSheetName(1, QStringLiteral("Книга"));
        book.SetTextRC(1, 1, QStringLiteral("&Заголовок&"));
        book.SetTextRC(3, 1, QStringLiteral("Код"));
        book.SetTextRC(3, 2, QStringLiteral("Наименование"));
        book.SetTextRC(5, 1, QStringLiteral("<#_CODE_>"));
        book.SetTextRC(5, 2, QStringLiteral("<_DESCR_>"));
        // The three names mark row bands of the template: rows 1 to 2 for the title, row 3 for the
        // heading and row 5 for the row holding the field marks. Moving a cell to another row
        // means moving its band as well.
        book.SetDefinedName(QStringLiteral("Заголовок"), QStringLiteral("Книга!$1:$2"));
        book.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("Книга!$3:$3"));
        book.SetDefinedName(QStringLiteral("Секция"), QStringLiteral("Книга!$5:$5"));
        // The file's base name is what BM_Preview_TreeAndPdf passes to PreviewBook, so renaming
        // one calls for renaming the other.
        book.WriteEx(ctx.Config->Dir.path() + QStringLiteral("/forms/BenchBook.vts"), F1::FileVTS);
    }
    return ctx;
}

void BM_Preview_TreeAndPdf(benchmark::State& state)
{
    // Called ahead of the loop, so seeding the rows and starting the configuration stay out of the
    // measured time.
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    QTemporaryDir dir;
    int rows = 0;
    for (auto _ : state) {
        // The timed part begins here and covers both building the filled book and printing its
        // first sheet to PDF.
        std::unique_ptr<DnF1Book> book(TR0012RefForm::PreviewBook(nullptr, QStringLiteral("BenchBook"), QStringLiteral("СПРАВОЧНИК.ТЕСТ"),
                                                                   QStringLiteral("Тестовый справочник")));
        if (!book) {
            state.SkipWithError("no preview");
            return;
        }
        // The counter reports the last row of the filled book, so heading and group rows can make
        // it differ from the 10,000 elements.
        rows = book->LastRow();
        if (!uSheetPrint::TSheetPrinter(*book, 1).PrintToPdf(dir.filePath(QStringLiteral("preview.pdf"))))
            state.SkipWithError("no pdf");
        // The filled book kept for the converter's run.
        state.PauseTiming();
        uXlsBinding::RegisterFileFormats();
        book->WriteEx(dir.filePath(QStringLiteral("filled.xls")), F1::FileExcel97);
        // The copy goes to the system's temporary folder because dir and its contents are removed
        // when this function returns, while BM_LibreOffice_XlsToPdf runs later and looks for the
        // file under this fixed name.
        QFile::copy(dir.filePath(QStringLiteral("filled.xls")), QDir::temp().filePath(QStringLiteral("bench_templateforms_filled.xls")));
        // Cleanup runs while the timer is paused, but the book itself is destroyed at the end of
        // the iteration, after the timer has resumed.
        DnF1Book::Cleanup(book.get());
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
// This registration has to stay ahead of the LibreOffice one: benchmarks run in the order they are
// registered, and the converter's input is made here.
BENCHMARK(BM_Preview_TreeAndPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibreOffice_XlsToPdf(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    const QString xls = QDir::temp().filePath(QStringLiteral("bench_templateforms_filled.xls"));
    // The input exists only if the preview benchmark ran first, so running this one alone through
    // a filter ends in the skip below.
    if (soffice.isEmpty() || !QFile::exists(xls)) {
        state.SkipWithError("no soffice or no filled book");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, xls, dir.path(), QStringLiteral("pdf")))
            state.SkipWithError("the converter failed");
    // QFile::copy does not overwrite an existing file, so the name has to be free again before the
    // next run's preview benchmark puts its book there.
    QFile::remove(xls);
}
BENCHMARK(BM_LibreOffice_XlsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Copy_VariablesAndAlgorithms(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    int target = 9100, copied = 0;
    for (auto _ : state) {
        // Each iteration copies into a form number not used before, starting with 9101, so the
        // rows of one iteration do not pile up on the form of another.
        ++target;
        // Two calls are needed because variables and algorithms live in separate tables. Their
        // results are added, and the sum becomes the rows counter.
        copied = TR0020RefForm::CopyFromTemplateForm(9001, target, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"))
                 + TR0020RefForm::CopyFromTemplateForm(9001, target, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"));
    }
    state.counters["rows"] = copied;
}
BENCHMARK(BM_Copy_VariablesAndAlgorithms)->Unit(benchmark::kMillisecond)->Iterations(1);

bool RunIsql(const QString& script)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script});
    // The wait is limited to ten minutes. It also returns false when the program could not be
    // started, and the exit code is read only after a finished run.
    return isql.waitForFinished(600000) && isql.exitCode() == 0;
}

// The same rows copied by INSERT … SELECT in a database of isql-fb's own.
void BM_Isql_InsertSelect(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the database and writing both scripts is left out of the time. What is measured
        // is one isql-fb run: process start, connection, the two inserts and the commit.
        state.PauseTiming();
        // A new folder for each iteration lets CREATE DATABASE and the fixed ids work every time
        // without removing anything first.
        QTemporaryDir dir;
        const QString db = dir.path() + QStringLiteral("/i.fdb");
        {
            // The inner block matters: at its end the stream is destroyed first and flushes into
            // the file, then the file closes, so isql-fb finds the complete script.
            QFile f(dir.path() + QStringLiteral("/make.sql"));
            f.open(QIODevice::WriteOnly);
            QTextStream out(&f);
            out << "CREATE DATABASE '" << db << "' USER 'SYSDBA';\n";
            for (const char* t : {"V", "A"})
                out << "CREATE TABLE " << t
                    << " (ID_ INTEGER NOT NULL PRIMARY KEY, OWNER_ INTEGER, CODE_ VARCHAR(20), DESCR_ VARCHAR(150), ELEMENT_ CHAR(1), "
                       "TXT_ VARCHAR(250));\n";
            // The terminator is switched to ^ because the block's body contains semicolons, at
            // which isql would otherwise cut the statement. Seeded ids run from 1 to 5000 and the
            // generator is set to 100000, so the first copied row gets 100001 and does not break
            // the primary key.
            out << "CREATE GENERATOR G;\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " << kCopied
                << ") DO BEGIN INSERT INTO V VALUES (:i + 1, 9001, 'P' || :i, 'Переменная', '1', 'Оборот'); "
                   "INSERT INTO A VALUES (:i + 1, 9001, 'A' || :i, 'Алгоритм', '1', '[P1]'); i = i + 1; END END^\nSET TERM ;^\n"
                   "SET GENERATOR G TO 100000;\nCOMMIT;\n";
        }
        if (!RunIsql(dir.path() + QStringLiteral("/make.sql"))) {
            state.SkipWithError("isql-fb did not make the database");
            return;
        }
        QFile f(dir.path() + QStringLiteral("/run.sql"));
        f.open(QIODevice::WriteOnly);
        // The stream is a temporary that flushes into f at the end of this statement. The close
        // that follows then writes the file out before isql-fb opens it.
        QTextStream(&f) << "CONNECT '" << db << "' USER 'SYSDBA';\n"
                        << "INSERT INTO V SELECT GEN_ID(G, 1), 9101, CODE_, DESCR_, ELEMENT_, TXT_ FROM V WHERE OWNER_ = 9001;\n"
                        << "INSERT INTO A SELECT GEN_ID(G, 1), 9101, CODE_, DESCR_, ELEMENT_, TXT_ FROM A WHERE OWNER_ = 9001;\nCOMMIT;\n";
        f.close();
        state.ResumeTiming();
        if (!RunIsql(f.fileName()))
            state.SkipWithError("isql-fb failed");
    }
}
BENCHMARK(BM_Isql_InsertSelect)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bench_templateforms

int main(int argc, char** argv)
{
    // In each pair the first name is this program's own work and the second the outside tool's.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_Preview_TreeAndPdf", "BM_LibreOffice_XlsToPdf", "LibreOffice converting the filled book to PDF");
        reporter.PrintRatio("BM_Copy_VariablesAndAlgorithms", "BM_Isql_InsertSelect", "isql-fb INSERT ... SELECT of the same rows");
    });
}
