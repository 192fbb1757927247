// The tax-return writer at the size of a large fleet: a transport-tax return of 2,000 vehicles over
// 20 section sheets (100 vehicles each, 13 tagged cells a vehicle) written from its workbook, against
// xmllint re-serialising the same file in windows-1251 and against a plain in-memory loop building
// the same text from the values (the raw limit); and the tags of a 30-sheet return workbook
// collected, against a plain loop over its cells in memory.

#include "bench/uBenchMain.h"
#include "bench/uBenchRatios.h"

#include "core/util/uTextUtils.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/bTagLoop.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uXMLFormat5.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bXMLFormat5 {

constexpr int kVehicles = 100;
const char* const kVehicleTags[] = {"КодВидТС", "ИдНомТС", "МаркаТС", "РегЗнакТС", "НалБаза", "ОКЕИНалБаза", "СрокИспольз",
                                    "Коэф3623", "НалСтавка", "СумИсчисл", "КодНалЛьг", "СумНалЛьг", "СумИсчислУпл"};

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void Tagged(TF1Book61& book, int row, int col, const QString& tag, const QString& text)
{
    book.SetTextRC(row, col, text);
    book.SetSelection(row, col, row, col);
    book.SetValidation(QString(), u'[' + tag + u']');
}

QString VehicleValue(int sheet, int k, int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("510%1").arg(k % 10);
    case 1: return QStringLiteral("XTA2109904%1%2").arg(sheet, 3, 10, QLatin1Char('0')).arg(k, 4, 10, QLatin1Char('0'));
    case 2: return QStringLiteral("ЛАДА 2109%1").arg(k);
    case 3: return QStringLiteral("А%1ВС77").arg(k, 3, 10, QLatin1Char('0'));
    case 5: return QStringLiteral("251");
    case 10: return QString();
    default: return QString::number(100 + k);
    }
}

// A return workbook: its title sheet, one section 1 sheet per territory and the section 2 sheet of
// each territory with its vehicles.
struct TReturnBook
{
    TF1Book61 Book;
    std::vector<std::pair<QString, QString>> Cells;

    // The book of that many territories, cut to its first sheets when a count is given.
    explicit TReturnBook(int territories, int sheets = 0)
    {
        Book.InitializeControl();
        Book.SetSeparators(TF1Separators::Russian());
        Book.SetNumSheets(1 + 2 * territories);
        Book.SetSheet(1);
        Book.SetSheetName(1, QStringLiteral("Титульный_лист"));
        int row = 0;
        for (const auto& [tag, value] : {std::pair{"ИНН", "7701234567"}, {"КПП", "770101001"}, {"ОргНазв", "ООО Вектор"},
                                         {"ОКВЭД", "49.41"}, {"ГодПериодОтч", "2024"}, {"ОргДиректор", "Петров Петр Петрович"}})
            Tagged(Book, ++row, 2, QString::fromUtf8(tag), QString::fromUtf8(value));
        for (int t = 1; t <= territories; ++t) {
            const QString okato = QStringLiteral("45%1").arg(t, 9, 10, QLatin1Char('0'));
            Book.SetSheet(2 * t);
            Book.SetSheetName(2 * t, QStringLiteral("Разд_1 (%1)").arg(t));
            Tagged(Book, 1, 2, QStringLiteral("КБК"), QStringLiteral("18210604011021000110"));
            Tagged(Book, 2, 2, QStringLiteral("ОКАТО"), okato);
            Tagged(Book, 3, 2, QStringLiteral("СуммаНалог"), QStringLiteral("250000"));
            Book.SetSheet(2 * t + 1);
            Book.SetSheetName(2 * t + 1, QStringLiteral("Разд_2 (%1)").arg(t));
            Tagged(Book, 1, 2, QStringLiteral("ОКАТО"), okato);
            for (int k = 1; k <= kVehicles; ++k)
                for (int c = 0; c < 13; ++c)
                    Tagged(Book, k + 2, c + 2, QStringLiteral("%1_%2").arg(QString::fromUtf8(kVehicleTags[c])).arg(k, 2, 10, QLatin1Char('0')),
                           VehicleValue(t, k, c));
        }
        Book.SetSheet(1);
        if (sheets > 0)
            Book.SetNumSheets(sheets);
        Snapshot();
    }
    // Every cell's tag and displayed text, for the plain loop.
    void Snapshot()
    {
        Cells.clear();
        for (int s = 1; s <= Book.NumSheets(); ++s)
            for (int r = 1; r <= Book.SheetData(s).LastRow(); ++r)
                for (int c = 1; c <= Book.SheetData(s).LastCol(); ++c)
                    Cells.emplace_back(Book.CellFormat(s, r, c).ValidationText, Book.DisplayText(s, r, c));
    }
};

TReturnBook& Fleet()
{
    static TReturnBook book(20);
    return book;
}

QString& FleetFile()
{
    static QString path;
    return path;
}

void BM_TransportReturn2000Vehicles(benchmark::State& state)
{
    const QString folder = Dir().filePath(QStringLiteral("runs"));
    QDir().mkpath(folder);
    TReturnBook& fleet = Fleet();
    for (auto _ : state) {
        TTaxReturnWriter w;
        w.TaxINN = QStringLiteral("7701234567");
        w.TaxKPP = QStringLiteral("770101001");
        w.TaxOfficeCode = QStringLiteral("7701");
        w.TaxOutputFolder = folder;
        w.TaxAccountantName = QStringLiteral("Сидорова Анна Сергеевна");
        w.TaxBook = &fleet.Book;
        w.ExportTaxReturnXML(QStringLiteral("TRAND"));
        FleetFile() = w.FilePath;
    }
}

void BM_XmllintFormatEncode(benchmark::State& state)
{
    if (FleetFile().isEmpty()) {
        state.SkipWithError("no return written");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), QStringLiteral("--encode"), QStringLiteral("windows-1251"),
                                            QStringLiteral("--output"), Dir().filePath(QStringLiteral("again.xml")), FleetFile()});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("xmllint failed");
            return;
        }
    }
}

// The raw limit: the same elements and attributes appended as text from the values in memory, then
// encoded once.
void BM_PlainLoopReturnText(benchmark::State& state)
{
    std::vector<std::vector<QString>> vehicles;
    for (int t = 1; t <= 20; ++t)
        for (int k = 1; k <= kVehicles; ++k) {
            std::vector<QString> v;
            for (int c = 0; c < 13; ++c)
                v.push_back(VehicleValue(t, k, c));
            vehicles.push_back(v);
        }
    qsizetype bytes = 0;
    for (auto _ : state) {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл>\r\n  <Документ>\r\n    <СодПерСвед>\r\n");
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            if (i % kVehicles == 0) {
                if (i)
                    text += QStringLiteral("      </СумНалУпл>\r\n");
                text += QStringLiteral("      <СумНалУпл КБК=\"18210604011021000110\" ОКАТО=\"45\" Исчислено=\"250000\">\r\n");
            }
            text += QStringLiteral("        <РасчНалТС");
            for (int c = 0; c < 13; ++c)
                text += u' ' + QString::fromUtf8(kVehicleTags[c]) + QStringLiteral("=\"") + vehicles[i][std::size_t(c)] + u'"';
            text += QStringLiteral("/>\r\n");
        }
        text += QStringLiteral("      </СумНалУпл>\r\n    </СодПерСвед>\r\n  </Документ>\r\n</Файл>\r\n");
        const QByteArray encoded = StrToWin1251(text);
        bytes = encoded.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// The title, 15 section 1 and 14 section 2 sheets (the last section 2 sheet dropped).
TReturnBook& ThirtySheets()
{
    static TReturnBook book(15, 30);
    return book;
}

void BM_CollectTagsOf30Sheets(benchmark::State& state)
{
    TReturnBook& b = ThirtySheets();
    TVNOTagReadOptions options;
    options.QualifyBySheet = false;
    int values = 0;
    for (auto _ : state) {
        values = int(ReadTaggedCellValues(b.Book, u',', options).size());
        benchmark::DoNotOptimize(values);
    }
    state.counters["values"] = values;
}

void BM_PlainLoopOver30SheetCells(benchmark::State& state)
{
    TReturnBook& b = ThirtySheets();
    int values = 0;
    for (auto _ : state)
        values = PlainLoopOverTaggedCells(b.Cells);
    state.counters["values"] = values;
}

BENCHMARK(BM_TransportReturn2000Vehicles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmllintFormatEncode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoopReturnText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollectTagsOf30Sheets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOver30SheetCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bXMLFormat5

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_TransportReturn2000Vehicles", "BM_XmllintFormatEncode", "xmllint --format --encode windows-1251 of the same file");
        r.PrintRatio("BM_TransportReturn2000Vehicles", "BM_PlainLoopReturnText", "a plain in-memory loop building the same text");
        r.PrintRatio("BM_CollectTagsOf30Sheets", "BM_PlainLoopOver30SheetCells", "a plain loop over the same cells in memory");
    });
}
