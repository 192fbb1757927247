// The budget-report envelope "2.00" of twelve forms with 5,000 resources each: built by the export
// and written, against xmllint re-serialising the same file in windows-1251, and against a plain
// loop writing the same lines (the raw limit).

#include "bench/uBenchMain.h"
#include "bench/uBenchRatios.h"

#include "core/util/uTextUtils.h"
#include "reports/vno/uVNOBudgetXml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bVNOBudgetXml {

// The target count for one form. The row-shaped forms divide it by a number of cells per row, so
// their actual cell counts differ from 5,000.
constexpr int kResources = 5000;

// The input shared by the three cases: the entity, the twelve forms with their cells, and the path
// they are exported to. All of it is built in the constructor, so the measured loops only read it.
struct TEnvelopeCase
{
    QTemporaryDir Dir;
    QList<std::pair<TVNOEnvelopeForm, TVNOEnvelopeValues>> Forms;
    TVNOEnvelopeEntity Entity;
    QString File;

    TEnvelopeCase()
    {
        Entity.Found = true;
        Entity.Id = 1;
        Entity.Inn = QStringLiteral("7701234567");
        Entity.Kpp = QStringLiteral("770101001");
        Entity.Descr = QStringLiteral("Учреждение");
        File = Dir.filePath(QStringLiteral("envelope.xml"));
        // Twelve forms of the bodies that take any number of cells, 5,000 resources each.
        const char* codes[] = {"0503721", "0503737", "0503730", "0503768", "0503710", "0521298",
                               "0503779", "0503766", "0503738", "0503721", "0503737", "0503730"};
        // Nine distinct codes; 0503721, 0503737 and 0503730 come twice, with the same file name
        // and the same cells each time.
        for (const char* code : codes) {
            TVNOEnvelopeForm form;
            form.BDate = QDate(2024, 1, 1);
            form.EDate = QDate(2024, 3, 31);
            form.Ifin = QStringLiteral("БТ");
            form.FileName = QStringLiteral("J_") + QString::fromLatin1(code) + QStringLiteral("_1");
            // Wrapping the code in a QByteArray makes the comparisons in Values compare the
            // characters and not the pointers.
            Forms.append({form, Values(QByteArray(code))});
        }
    }
    // Two decimals with a point whatever the locale: i = 3 gives 3.75.
    static QString Number(int i) { return QString::number(i * 1.25, 'f', 2); }
    // Picks the cell names by form code and fills them with generated values. A code that matches
    // no branch yields an empty set, so a form added to the list above needs a branch here.
    static TVNOEnvelopeValues Values(const QByteArray& code)
    {
        TVNOEnvelopeValues v;
        if (code == "0503721" || code == "0503737") {
            // Ten columns to a line: i = 0 gives стр100_гр3 and i = 4999 gives стр599_гр12, 500
            // lines in all.
            for (int i = 0; i < kResources; ++i)
                v.Add(QStringLiteral("стр%1_гр%2").arg(100 + i / 10).arg(3 + i % 10), 10 + i / 10, Number(i));
        } else if (code == "0503730" || code == "0503768") {
            // The same grid with a two-digit column: i = 0 gives П110003 and i = 4999 gives
            // П159912.
            for (int i = 0; i < kResources; ++i)
                v.Add(QStringLiteral("П1%1%2").arg(100 + i / 10).arg(3 + i % 10, 2, 10, QLatin1Char('0')), 10 + i / 10, Number(i));
        } else if (code == "0503710") {
            // 5000 / 12 rounds down to 416 rows, each with two text cells and the twelve numbers
            // гр2 to гр13, so 5,824 cells.
            for (int r = 0; r < kResources / 12; ++r) {
                v.Add(QStringLiteral("Счет"), 10 + r, QStringLiteral("1201111"));
                v.Add(QStringLiteral("КОСГУ"), 10 + r, QStringLiteral("211"));
                for (int n = 2; n <= 13; ++n)
                    v.Add(QStringLiteral("гр%1").arg(n), 10 + r, Number(r + n));
            }
        } else if (code == "0521298") {
            // 833 rows of one text cell and six numbers, 5,831 cells.
            for (int r = 0; r < kResources / 6; ++r) {
                v.Add(QStringLiteral("КОСГУ"), 10 + r, QStringLiteral("211"));
                for (int n = 2; n <= 7; ++n)
                    v.Add(QStringLiteral("П02020%1").arg(n), 10 + r, Number(r + n));
            }
        } else if (code == "0503779") {
            // 1,250 rows, each with its own account text and four numbers, 6,250 cells.
            for (int r = 0; r < kResources / 4; ++r) {
                v.Add(QStringLiteral("ЛицевойСчет1"), 10 + r, QStringLiteral("20746Х%1").arg(r));
                for (int n = 3; n <= 6; ++n)
                    v.Add(QStringLiteral("П010%1").arg(n), 10 + r, Number(r + n));
            }
        } else if (code == "0503766") {
            // Only П04 holds a number; the other five cells of a row are text such as т0.
            for (int r = 0; r < kResources / 4; ++r)
                for (const char* t : {"П01", "П02", "П03", "П04", "П05", "П06"})
                    v.Add(QString::fromUtf8(t), 10 + r, QString::fromUtf8(t) == QStringLiteral("П04") ? Number(r) : QStringLiteral("т%1").arg(r));
        } else if (code == "0503738") {
            // 555 rows of two text cells and the eight numbers 04 to 11, 5,550 cells.
            for (int r = 0; r < kResources / 9; ++r) {
                v.Add(QStringLiteral("КОСГУ"), 10 + r, QStringLiteral("211"));
                v.Add(QStringLiteral("01"), 10 + r, QStringLiteral("т"));
                for (int n = 4; n <= 11; ++n)
                    v.Add(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), 10 + r, Number(r + n));
            }
        }
        // Sorted once after the last Add, while the shared input is built, so this ordering isn't
        // part of any measured loop.
        v.Sort();
        return v;
    }
    // The whole export of the envelope: the report groups of the twelve forms, the file written.
    int Export() const
    {
        TVNOBudgetEnvelopes run;
        // A fixed moment, so that nothing taken from Now differs between iterations.
        run.Now = QDateTime(QDate(2024, 4, 10), QTime(12, 0));
        for (const auto& [form, values] : Forms) {
            // Switch selects the file, entity and form before the body of that form is written, so
            // the two calls stay in pairs.
            run.Switch(File, Entity, form);
            run.WriteBody(form, values);
        }
        // The count is read while the run still holds the file's reports, before Close.
        const int reports = run.ReportCount(File);
        run.Close();
        return reports;
    }
};

TEnvelopeCase& Case()
{
    // Built on the first call, which each case makes ahead of its loop, so generating the cells is
    // never timed.
    static TEnvelopeCase c;
    return c;
}

void BM_VNO_BudgetEnvelope(benchmark::State& state)
{
    TEnvelopeCase& c = Case();
    int reports = 0;
    // The assignment inside DoNotOptimize keeps the last count for the counter below.
    for (auto _ : state)
        benchmark::DoNotOptimize(reports = c.Export());
    state.counters["reports"] = reports;
    state.counters["bytes"] = double(QFile(c.File).size());
}

void BM_XmllintFormatEncodeWindows1251(benchmark::State& state)
{
    TEnvelopeCase& c = Case();
    // Writes the input here too, so this case also works when it is the only one selected.
    c.Export();
    const QString out = c.Dir.filePath(QStringLiteral("xmllint.xml"));
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), QStringLiteral("--encode"), QStringLiteral("windows-1251"),
                                            QStringLiteral("-o"), out, c.File});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("xmllint failed");
            // Leaving by break and not by return still sets the bytes counter after the loop.
            break;
        }
    }
    state.counters["bytes"] = double(QFile(out).size());
}

void BM_PlainLoopWritingTheLines(benchmark::State& state)
{
    TEnvelopeCase& c = Case();
    TVNOBudgetEnvelopes run;
    for (const auto& [form, values] : c.Forms) {
        run.Switch(c.File, c.Entity, form);
        run.WriteBody(form, values);
    }
    // The lines are prepared once by the export's own code, so the loop below measures only
    // encoding, joining and writing them.
    const QStringList lines = run.ClosedLines(c.File);
    const QString out = c.Dir.filePath(QStringLiteral("plain.xml"));
    for (auto _ : state) {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += StrToWin1251(line) + "\r\n";
        QFile f(out);
        // WriteOnly truncates, so each iteration writes the file from the start. The QFile closes
        // at the end of the iteration, inside the measured time.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    state.counters["bytes"] = double(QFile(out).size());
}

BENCHMARK(BM_VNO_BudgetEnvelope)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintFormatEncodeWindows1251)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopWritingTheLines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bVNOBudgetXml

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The export is set against two references. The names must match the registered functions
        // letter for letter.
        r.PrintRatio("BM_VNO_BudgetEnvelope", "BM_XmllintFormatEncodeWindows1251",
                     "xmllint --format --encode windows-1251 re-serialising the same file");
        r.PrintRatio("BM_VNO_BudgetEnvelope", "BM_PlainLoopWritingTheLines", "a plain loop writing the same lines");
    });
}
