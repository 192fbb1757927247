// 20,000 payment orders written by the export writers into a client-bank file (windows-1251) and
// as fixed-width bank lines (cp866), against the raw limit: a plain loop writing the same lines
// from memory in UTF-8, then iconv converting the file to the same code page.

#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/tExportSamples.h"
#include "uBenchMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace BankExport;

namespace {

constexpr int Orders = 20000;

std::vector<TExportPaymentOrder> ManyOrders()
{
    const std::vector<TExportPaymentOrder> samples = ExportSamples::PaymentOrders();
    std::vector<TExportPaymentOrder> orders;
    orders.reserve(Orders);
    for (int i = 0; i < Orders; ++i) {
        TExportPaymentOrder order = samples[size_t(i) % samples.size()];
        order.Number = QString::number(i + 1);
        orders.push_back(order);
    }
    return orders;
}

TExportRun Run(const QString& format, const QString& codePage)
{
    TExportRun run;
    run.Format = format;
    run.CodePage = codePage;
    run.BeginDate = QDate(2013, 1, 1);
    run.EndDate = QDate(2014, 12, 31);
    run.Created = QDateTime(QDate(2014, 2, 3), QTime(9, 0));
    return run;
}

void Export(benchmark::State& state, const QString& format, const QString& codePage, const char* file)
{
    const std::vector<TExportPaymentOrder> orders = ManyOrders();
    const TExportPayer payer = ExportSamples::CommercialPayer();
    QTemporaryDir dir;
    for (auto _ : state) {
        TExportRun run = Run(format, codePage);
        TExportFile out(codePage);
        if (!out.Open(dir.filePath(QString::fromLatin1(file))).isEmpty())
            state.SkipWithError("cannot open");
        for (const TExportPaymentOrder& order : orders) {
            ++run.Written;
            WritePaymentOrder(run, payer, order, out);
        }
        FinishPaymentOrderFile(run, out);
        if (!out.Commit().isEmpty())
            state.SkipWithError("cannot commit");
    }
}

// The same lines made once, outside the timing; the loop writes them and iconv converts the file.
void Raw(benchmark::State& state, const QString& format, const char* page)
{
    const std::vector<TExportPaymentOrder> orders = ManyOrders();
    const TExportPayer payer = ExportSamples::CommercialPayer();
    TExportRun run = Run(format, CodePageWindows);
    QStringList lines;
    if (format == FormatClientBank)
        lines << ClientBankHeader(run, payer);
    for (const TExportPaymentOrder& order : orders) {
        ++run.Written;
        if (format == FormatClientBank)
            lines << ClientBankSection(payer, order);
        else
            lines << SberbankLine(run, payer, order);
    }
    std::vector<QByteArray> utf8;
    for (const QString& line : lines)
        utf8.push_back(line.toUtf8() + "\r\n");
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    const QString converted = dir.filePath(QStringLiteral("converted.txt"));
    for (auto _ : state) {
        QFile out(plain);
        out.open(QIODevice::WriteOnly);
        for (const QByteArray& line : utf8)
            out.write(line);
        out.close();
        QProcess iconv;
        iconv.setStandardOutputFile(converted);
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                              QString::fromLatin1(page), plain});
        iconv.waitForFinished(-1);
    }
}

void BM_ClientBankFile(benchmark::State& state) { Export(state, FormatClientBank, CodePageWindows, "Client.txt"); }
void BM_RawClientBankLoopIconv(benchmark::State& state) { Raw(state, FormatClientBank, "CP1251"); }
void BM_FixedWidthCp866(benchmark::State& state) { Export(state, FormatSberbank, CodePageDos, "CLIENT.EDO"); }
void BM_RawFixedWidthLoopIconv(benchmark::State& state) { Raw(state, FormatSberbank, "CP866"); }

BENCHMARK(BM_ClientBankFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawClientBankLoopIconv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FixedWidthCp866)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFixedWidthLoopIconv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ClientBankFile", "BM_RawClientBankLoopIconv",
                            "a plain loop writing the same client-bank lines followed by iconv");
        reporter.PrintRatio("BM_FixedWidthCp866", "BM_RawFixedWidthLoopIconv",
                            "a plain loop writing the same fixed-width lines followed by iconv");
    });
}
