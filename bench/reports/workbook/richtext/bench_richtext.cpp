// The rich-text editor over a 5 MB RTF (mixed styles, Cyrillic as \u escapes with windows-1251
// bytes): the window opening the file (reading it into the editor) and laying it out on A4 pages
// for the preview, beside LibreOffice's headless converter turning the same file into PDF (which
// reads, lays out and writes the pages).
#include "bench/BenchLibreOffice.h"

#include "core/util/uMessageBox.h"
#include "reports/workbook/uRtfText.h"
#include "reports/workbook/uTextEditorForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kBytes = 5 * 1024 * 1024;

struct TWorld {
    QTemporaryDir Dir;
    QString Rtf;
    qsizetype Size = 0;
    TWorld()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat plain, bold, italic;
        bold.setFontWeight(QFont::Bold);
        italic.setFontItalic(true);
        italic.setForeground(QColor(160, 0, 0));
        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        // Paragraphs until the written RTF passes 5 MB (about 9 bytes of RTF per Cyrillic letter).
        int n = 0;
        QByteArray rtf;
        while (true) {
            for (int i = 0; i < 2000; ++i, ++n) {
                c.insertBlock(n % 10 == 0 ? centre : QTextBlockFormat());
                c.insertText(QStringLiteral("Пункт %1. ").arg(n), bold);
                c.insertText(QStringLiteral("Поставщик обязуется передать товар в срок, "), plain);
                c.insertText(QStringLiteral("а покупатель — принять и оплатить его"), italic);
                c.insertText(QStringLiteral(" (sum %1.00 RUB)").arg(n * 17), plain);
            }
            rtf = uRtfText::WriteRtf(doc);
            if (rtf.size() >= kBytes)
                break;
        }
        Rtf = Dir.filePath(QStringLiteral("text.rtf"));
        QFile f(Rtf);
        if (f.open(QIODevice::WriteOnly))
            f.write(rtf);
        Size = rtf.size();
    }
};

TWorld& World()
{
    static TWorld w;
    return w;
}

void BM_EditorLoadAndPaginateRtf(benchmark::State& state)
{
    TWorld& w = World();
    TMessagesSuppressor quiet;
    for (auto _ : state) {
        TMDIFormParams params;
        params.Caption = QStringLiteral("Текст");
        params.WindowName = QStringLiteral("T1");
        params.FileName = w.Rtf;
        params.Tag = 3;
        TTextEditorForm window(params);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const int pages = window.RenderPage(nullptr, QRect(0, 0, 794, 1123), 794 / 21000.0, 1);
        state.counters["pages"] = pages;
        if (window.LoadFailed || pages < 2)
            state.SkipWithError("the text was not read");
    }
    state.counters["MB"] = double(w.Size) / (1024 * 1024);
}
BENCHMARK(BM_EditorLoadAndPaginateRtf)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibreOfficeRtfToPdf(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    TWorld& w = World();
    QTemporaryDir out;
    for (auto _ : state) {
        if (!BenchLibreOffice::Convert(soffice, w.Rtf, out.path(), QStringLiteral("pdf"), 1800000)
            || !QFile::exists(out.filePath(QStringLiteral("text.pdf")))) {
            state.SkipWithError("soffice failed (is LibreOffice Writer installed?)");
            return;
        }
    }
}
BENCHMARK(BM_LibreOfficeRtfToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
