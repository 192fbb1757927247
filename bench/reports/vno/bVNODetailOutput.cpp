// The workbook output of a reporting form's detail section of 5,000 lines, side by side with
// LibreOffice headless converting the same filled book (as .xls), in one run.
//
// The calculation's results are made in memory (a variable with 5,000 detail rows of section 7 and
// the algorithm that reads them), so only the output is measured: the template's sections, one
// detail line per key with its algorithm evaluated for the key, and the book written as .xls.
// LibreOffice reads that book and writes it again as .xls; without it installed that case is
// skipped.

#include "bench/uBenchMain.h"

#include "programs/pDnTotals/uTotalsHost.h"
#include "reports/vno/uVNOCalculation.h"
#include "reports/vno/uVNOOutput.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bVNOOut {

constexpr int kLines = 5000;

struct TFolders
{
    QTemporaryDir Forms, Output, Data;
    // The data context a calculation object asks for (a dBASE folder with nothing in it).
    std::unique_ptr<TTotalsHost> Host;
    TDnF1BookEnvironment Environment;
    std::unique_ptr<TDnF1BookEnvironmentScope> Scope;
    bool Ok = false;
    QString Xls;

    TFolders()
    {
        Host = std::make_unique<TTotalsHost>(QStringLiteral("DBF"), Data.path(), QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
        TTemplateLayout layout;
        Ok = Host->Open(true) && layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/F121.layout"),
                                  Forms.filePath(QStringLiteral("F121.vts")));
        Environment.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        Environment.HandOverDir = [this] { return Forms.path(); };
        Scope = std::make_unique<TDnF1BookEnvironmentScope>(Environment);
        Xls = Output.filePath(QStringLiteral("B_OUT.xls"));
    }
};

TFolders& Folders()
{
    return BenchWorld<TFolders>();
}

// A computed form: its heading, three algorithms and 5,000 detail rows of one variable.
void MakeResults(TVNOCalculation& calc)
{
    calc.Form.Code = QStringLiteral("0503_F121");
    calc.FormKind = QStringLiteral("121");
    calc.Journal.Id = 100;
    calc.Journal.FileName = QStringLiteral("B_OUT");
    calc.Journal.BDate = QDate(2024, 1, 1);
    calc.Journal.EDate = QDate(2024, 12, 31);
    TVNOVariable v;
    v.Id = 1;
    v.Code = QStringLiteral("T_DET");
    v.NumSect = 7;
    calc.Variables << v;
    for (const char* code : {"R_CASH", "R_EXP", "R_DET"}) {
        TVNOAlgorithm a;
        a.Code = QString::fromLatin1(code);
        a.Text = QStringLiteral("[T_DET]");
        a.NumSect = a.Code == QLatin1String("R_DET") ? 7 : 0;
        calc.Algorithms << a;
    }
    calc.RegisterDetailSection(7);
    for (int i = 0; i < kLines; ++i) {
        std::array<int, 14> key{};
        key[0] = 7;
        key[1] = 1;
        key[2] = 1000 + i;
        TVNODetailRow& row = calc.Details[key];
        row.NumSect = 7;
        row.IdVar = 1;
        row.Dim[0] = 1000 + i;
        row.Codes[0] = QStringLiteral("302.%1").arg(i, 5, 10, QLatin1Char('0'));
        row.Sum = TMoney(i + 1) * 10000 + 2500;
    }
}

void BM_VNO_DetailOutput(benchmark::State& state)
{
    if (!Folders().Ok) {
        state.SkipWithError("template not written");
        return;
    }
    for (auto _ : state) {
        TVNOCalculation calc;
        MakeResults(calc);
        TVNOWorkbookOutput output(calc);
        output.OutputDir = Folders().Output.path() + QLatin1Char('/');
        if (!output.OutputPass(0)) {
            state.SkipWithError(output.Error.toUtf8().constData());
            return;
        }
        output.Book->FileName = Folders().Xls;
        output.Book->SaveToFile();
    }
    TF1Book61 check;
    check.Read(Folders().Xls);
    check.SetSheet(2);
    state.counters["lines"] = check.LastRow();
}

void BM_LibreOffice_ConvertXls(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || !QFile::exists(Folders().Xls)) {
        state.SkipWithError("LibreOffice is not installed (or the book was not written)");
        return;
    }
    QTemporaryDir out, profile;
    for (auto _ : state) {
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), out.path(),
                          Folders().Xls});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("LibreOffice failed");
            return;
        }
    }
}

BENCHMARK(BM_VNO_DetailOutput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibreOffice_ConvertXls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNOOut

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VNO_DetailOutput", "BM_LibreOffice_ConvertXls",
                     "LibreOffice headless converting the same filled book as .xls");
    });
}
