// 20,000 payment orders written by the export writers into a client-bank file (windows-1251) and
// as fixed-width bank lines (cp866), against the raw limit: a plain loop writing the same lines
// from memory in UTF-8, then iconv converting the file to the same code page.
// 10,000 cash-expense requests of three rows each in the Treasury format of 2015 and 1,000
// state-contract documents of one file each, against a plain loop writing the same bytes from
// memory into the same number of files.

#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uCashExpenseWriter.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uStateContractWriter.h"
#include "core/util/uTextUtils.h"
#include "reports/bankexport/tExportSamples.h"
#include "uBenchMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace BankExport;

namespace {

// The benchmarks come in pairs: one side formats and writes through TExportFile, the other writes
// lines formatted before its loop starts. Both sides of a pair build their input with the same
// helpers, so a change to a helper reaches both and the ratio stays meaningful.
constexpr int Orders = 20000;

// The samples are repeated in turn and only the number is changed: with three samples, order 4
// would be sample 0 again (3 % 3). The sample list must not be empty, because its size is the
// divisor.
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

// The period and creation time are constants, so output does not depend on the day of the run. The
// result is returned by value, which gives each caller its own Written count.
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

// Orders and payer are prepared before the loop. The timing covers opening the file, formatting
// and writing the orders, finishing and committing.
void Export(benchmark::State& state, const QString& format, const QString& codePage, const char* file)
{
    const std::vector<TExportPaymentOrder> orders = ManyOrders();
    const TExportPayer payer = ExportSamples::CommercialPayer();
    QTemporaryDir dir;
    for (auto _ : state) {
        // A new run for each iteration keeps the count from carrying over from the previous one.
        TExportRun run = Run(format, codePage);
        TExportFile out(codePage);
        // Open and Commit return a text, and an empty one is taken as success.
        if (!out.Open(dir.filePath(QString::fromLatin1(file))).isEmpty())
            state.SkipWithError("cannot open");
        for (const TExportPaymentOrder& order : orders) {
            // The count is raised before the call, so the writer sees the current order already
            // included. Raw counts in the same order to get the same lines.
            ++run.Written;
            WritePaymentOrder(run, payer, order, out);
        }
        // The closing part of the format has to be written before Commit completes the file.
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
    // Both formats use the same code page value here, since these lines are stored as UTF-8 and
    // the target page is the one handed to iconv.
    TExportRun run = Run(format, CodePageWindows);
    QStringList lines;
    // Only the client-bank format begins with a header; any other format takes the fixed-width
    // branch below.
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
    // Encoding and line ends are done here, so the timed loop writes finished bytes.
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
        // Closing flushes the buffered lines, so iconv reads the complete file.
        out.close();
        QProcess iconv;
        // The output goes straight to a file, so the converted bytes do not pass through this
        // process.
        iconv.setStandardOutputFile(converted);
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                              QString::fromLatin1(page), plain});
        // There is no time limit, and the wait belongs to the measurement: the baseline includes
        // starting iconv and the whole conversion.
        iconv.waitForFinished(-1);
    }
}

constexpr int Requests = 10000;
// The ratio text in main spells out 1,000 files, so it has to change together with this number.
constexpr int Contracts = 1000;
const QString Format2015 = QStringLiteral("УФК (2015.16.0)");

// Full requests of three rows each, numbered 1 to 10,000.
std::vector<TExportPaymentOrder> ManyRequests()
{
    TExportPaymentOrder sample = ExportSamples::CashExpenseRequests()[0];
    // This adds one row to those the sample brings, so three rows result from a sample with two.
    // The sample needs at least one row to copy.
    sample.Lines.push_back(sample.Lines[0]);
    std::vector<TExportPaymentOrder> requests(Requests, sample);
    for (int i = 0; i < Requests; ++i)
        requests[size_t(i)].Number = QString::number(i + 1);
    return requests;
}

// Both cash-expense benchmarks take their run from here, so the exported and the prepared records
// are made with the same format and flags.
TExportRun TreasuryRun()
{
    TExportRun run = Run(Format2015, CodePageWindows);
    run.Kind = KindCashExpense;
    run.Kazennoe = true;
    return run;
}

// All requests go into one file per iteration, so the cost of opening and committing is spread
// over 10,000 requests.
void BM_CashExpenseRequests2015(benchmark::State& state)
{
    const std::vector<TExportPaymentOrder> requests = ManyRequests();
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    QTemporaryDir dir;
    for (auto _ : state) {
        TExportRun run = TreasuryRun();
        TExportFile out(CodePageWindows);
        if (!out.Open(dir.filePath(QStringLiteral("01234101.ZRD"))).isEmpty())
            state.SkipWithError("cannot open");
        for (const TExportPaymentOrder& request : requests) {
            ++run.Written;
            WriteCashExpenseRequest(run, payer, request, out);
        }
        if (!out.Commit().isEmpty())
            state.SkipWithError("cannot commit");
    }
}

// The bytes of the lines, made outside the timing.
QByteArray Bytes(const QStringList& lines)
{
    // Unlike Raw, which leaves conversion to iconv inside the timing, this encodes to windows-1251
    // beforehand. Baselines built on it measure file writing alone.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += StrToWin1251(line) + "\r\n";
    return bytes;
}

void BM_RawCashExpenseLoop(benchmark::State& state)
{
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    TExportRun run = TreasuryRun();
    std::vector<QByteArray> lines;
    for (const TExportPaymentOrder& request : ManyRequests()) {
        bool gap = false;
        // The main record, basis records and row records of a request are joined into one block,
        // so the timed loop makes one write per request and not one per line.
        lines.push_back(Bytes(QStringList{CashExpenseRecord(run, payer, request)} + CashExpenseBasisRecords(run, request)
                              + CashExpenseLineRecords(run, request, gap)));
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile out(dir.filePath(QStringLiteral("plain.txt")));
        out.open(QIODevice::WriteOnly);
        for (const QByteArray& line : lines)
            out.write(line);
        out.close();
    }
}

// The same contract is written to 0.SK through 999.SK, so the cost of opening and committing many
// small files weighs heavily here. Later iterations use the same names again.
void BM_StateContractFiles(benchmark::State& state)
{
    const TExportStateContract contract = ExportSamples::StateContracts()[0];
    const TExportPayer payer = ExportSamples::TreasuryPayer();
    QTemporaryDir dir;
    for (auto _ : state) {
        for (int i = 0; i < Contracts; ++i) {
            TExportFile out(CodePageWindows);
            if (!out.Open(dir.filePath(QStringLiteral("%1.SK").arg(i))).isEmpty())
                state.SkipWithError("cannot open");
            // Each file starts with an empty list, so gaps noted for one document do not pile up
            // over the loop.
            QStringList gaps;
            for (const QString& line : ContractInformationLines(payer, contract, gaps))
                out.Line(line);
            if (!out.Commit().isEmpty())
                state.SkipWithError("cannot commit");
        }
    }
}

void BM_RawStateContractFiles(benchmark::State& state)
{
    QStringList gaps;
    // One block serves for all files because their content is identical; only the name differs in
    // the timed loop.
    const QByteArray bytes = Bytes(ContractInformationLines(ExportSamples::TreasuryPayer(), ExportSamples::StateContracts()[0], gaps));
    QTemporaryDir dir;
    for (auto _ : state) {
        for (int i = 0; i < Contracts; ++i) {
            QFile out(dir.filePath(QStringLiteral("%1.SK").arg(i)));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.close();
        }
    }
}

// Each export wrapper is followed by its baseline with the same format. The code page constant and
// the iconv page name must denote the same encoding, or the two would produce different bytes.
void BM_ClientBankFile(benchmark::State& state) { Export(state, FormatClientBank, CodePageWindows, "Client.txt"); }
void BM_RawClientBankLoopIconv(benchmark::State& state) { Raw(state, FormatClientBank, "CP1251"); }
void BM_FixedWidthCp866(benchmark::State& state) { Export(state, FormatSberbank, CodePageDos, "CLIENT.EDO"); }
void BM_RawFixedWidthLoopIconv(benchmark::State& state) { Raw(state, FormatSberbank, "CP866"); }

// Wall-clock time is used because iconv works in a child process, whose processor time would not
// show in this process's own. No iteration count is set, so the loop bodies must be repeatable.
BENCHMARK(BM_ClientBankFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawClientBankLoopIconv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FixedWidthCp866)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFixedWidthLoopIconv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CashExpenseRequests2015)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawCashExpenseLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StateContractFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawStateContractFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The first name is the measured export, the second its baseline, and the text describes
        // the baseline.
        reporter.PrintRatio("BM_ClientBankFile", "BM_RawClientBankLoopIconv",
                            "a plain loop writing the same client-bank lines followed by iconv");
        reporter.PrintRatio("BM_FixedWidthCp866", "BM_RawFixedWidthLoopIconv",
                            "a plain loop writing the same fixed-width lines followed by iconv");
        reporter.PrintRatio("BM_CashExpenseRequests2015", "BM_RawCashExpenseLoop",
                            "a plain loop writing the same request lines from memory");
        reporter.PrintRatio("BM_StateContractFiles", "BM_RawStateContractFiles",
                            "a plain loop writing the same 1,000 files from memory");
    });
}
