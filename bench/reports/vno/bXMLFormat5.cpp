// The tax-return writer at the size of a large fleet: a transport-tax return of 2,000 vehicles over
// 20 section sheets (100 vehicles each, 13 tagged cells a vehicle) written from its workbook, against
// xmllint re-serialising the same file in windows-1251 and against a plain in-memory loop building
// the same text from the values (the raw limit); and the tags of a 30-sheet return workbook
// collected, against a plain loop over its cells in memory. The profit-tax return 5.03 of 200
// appendix 5 sheets (the tax of each region) against xmllint re-serialising the same file, and the
// VAT return of 2,000 section 2 sheets (tax withheld by an agent) against a plain in-memory loop
// building the same text.

#include "bench/uBenchMain.h"
#include "bench/uBenchRatios.h"

#include "core/util/uTextUtils.h"
#include "platform/workbook/uF1Book.h"
#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/taxformats/uTaxXmlSave.h"
#include "reports/vno/bTagLoop.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uXMLFormat5.h"
#include "reports/vno/uXMLFormat5Vat.h"

#include <QFile>
#include <QFileInfo>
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

// xmllint re-serialising a written return in windows-1251.
void XmllintFormatEncode(benchmark::State& state, const QString& file)
{
    if (file.isEmpty()) {
        state.SkipWithError("no return written");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), QStringLiteral("--encode"), QStringLiteral("windows-1251"),
                                            QStringLiteral("--output"), Dir().filePath(QStringLiteral("again.xml")), file});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("xmllint failed");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}

void BM_XmllintFormatEncode(benchmark::State& state)
{
    XmllintFormatEncode(state, FleetFile());
}

// A return written from its workbook into the runs folder; its file kept for the reference.
void WriteReturn(benchmark::State& state, TF1Book61& book, const QString& code, QString& file)
{
    const QString folder = Dir().filePath(QStringLiteral("runs"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        TTaxReturnWriter w;
        w.TaxINN = QStringLiteral("7701234567");
        w.TaxKPP = QStringLiteral("770101001");
        w.TaxOfficeCode = QStringLiteral("7701");
        w.TaxOutputFolder = folder;
        w.TaxAccountantName = QStringLiteral("Сидорова Анна Сергеевна");
        w.TaxBook = &book;
        if (!w.ExportTaxReturnXML(code)) {
            state.SkipWithError("no return written");
            return;
        }
        file = w.FilePath;
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}

void BM_TransportReturn2000Vehicles(benchmark::State& state)
{
    WriteReturn(state, Fleet().Book, QStringLiteral("TRAND"), FleetFile());
}

// The bytes of a return's text encoded for its file, as the raw loops finish.
qsizetype EncodedSize(const QString& text)
{
    const qsizetype bytes = StrToWin1251(text).size();
    benchmark::DoNotOptimize(bytes);
    return bytes;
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
        bytes = EncodedSize(text);
    }
    state.counters["bytes"] = double(bytes);
}

// A workbook of plain tagged sheets: each sheet's name and its tags with their values, one a row.
using TSheetCells = std::vector<std::pair<QString, QString>>;

using TSheets = std::vector<std::pair<QString, TSheetCells>>;

// A return's workbook, and the file its last export wrote.
struct TSheetsBook
{
    TF1Book61 Book;
    QString File;

    explicit TSheetsBook(const TSheets& sheets)
    {
        Book.InitializeControl();
        Book.SetSeparators(TF1Separators::Russian());
        Book.SetNumSheets(int(sheets.size()));
        for (int s = 0; s < int(sheets.size()); ++s) {
            Book.SetSheet(s + 1);
            Book.SetSheetName(s + 1, sheets[std::size_t(s)].first);
            int row = 0;
            for (const auto& [tag, value] : sheets[std::size_t(s)].second)
                Tagged(Book, ++row, 2, tag, value);
        }
        Book.SetSheet(1);
    }
};

TSheetCells CellsOf(std::initializer_list<std::pair<const char*, QString>> cells)
{
    TSheetCells out;
    for (const auto& [tag, value] : cells)
        out.emplace_back(QString::fromUtf8(tag), value);
    return out;
}

// The title sheet of a first-quarter return signed by the head.
TSheetCells TitleCells(const QString& place)
{
    return CellsOf({{"ИНН", QStringLiteral("7701234567")}, {"КПП", QStringLiteral("770101001")}, {"НПЮЛ_НаимОрг", QStringLiteral("ООО «Вектор»")},
                    {"ОКВЭД", QStringLiteral("46.90")}, {"Период", QStringLiteral("21")}, {"ОтчетГод", QStringLiteral("2024")},
                    {"КодНО", QStringLiteral("7701")}, {"НомКорр", QStringLiteral("0")}, {"ПоМесту", place}, {"ПрПодп", QStringLiteral("1")},
                    {"Фамилия", QStringLiteral("Петров")}, {"Имя", QStringLiteral("Петр")}, {"Отчество", QStringLiteral("Петрович")}});
}

constexpr int kRegions = 200;

// The profit-tax return 5.03 of an organisation with a separate subdivision in each of 200
// regions: the title sheet, sheet 02 and one appendix 5 sheet per region.
TSheetsBook& ProfitReturn()
{
    static TSheetsBook book([] {
        TSheets sheets;
        sheets.emplace_back(QStringLiteral("Лист01"), TitleCells(QStringLiteral("214")));
        sheets.emplace_back(QStringLiteral("Лист02"),
                            CellsOf({{"ТипНП", QStringLiteral("1")}, {"ДохРеал", QStringLiteral("90000000")},
                                     {"РасхУмРеал", QStringLiteral("60000000")}, {"НалБаза", QStringLiteral("30000000")},
                                     {"СтавНалВсего", QStringLiteral("20")}, {"НалИсчисл", QStringLiteral("6000000")}}));
        for (int k = 1; k <= kRegions; ++k)
            sheets.emplace_back(
                QStringLiteral("Прил_5_Л02 (%1)").arg(k),
                CellsOf({{"ТипНП", QStringLiteral("1")}, {"ОбРасч", QStringLiteral("1")},
                         {"НаимОП", QStringLiteral("Обособленное подразделение № %1").arg(k)},
                         {"КППОП", QStringLiteral("77%1").arg(k * 1000 + 1, 7, 10, QLatin1Char('0'))}, {"ОбязУплНалОП", QStringLiteral("1")},
                         {"НалБазаОрг", QStringLiteral("30000000")}, {"ДоляНалБаз", QStringLiteral("0.5")},
                         {"НалБазаДоля", QString::number(150000 + k)}, {"СтавНалСубРФ", QStringLiteral("18")},
                         {"СумНал", QString::number(27000 + k)}, {"НалНачислСубРФ", QString::number(20000 + k)},
                         {"СумНалП1", QString::number(7000 + k)}, {"МесАвПлат", QString::number(9000 + k)}}));
        return sheets;
    }());
    return book;
}

void BM_ProfitReturn503Of200Regions(benchmark::State& state)
{
    WriteReturn(state, ProfitReturn().Book, QStringLiteral("PRIB_03"), ProfitReturn().File);
}

void BM_XmllintProfitReturn(benchmark::State& state)
{
    XmllintFormatEncode(state, ProfitReturn().File);
}

constexpr int kAgentItems = 2000;

// One section 2 item: the tax an agent withheld for a foreign seller, every fourth a person.
struct TAgentItem
{
    QString Kpp, Okato, Sum, Code, Shipped, Paid, Name, Inn;
    bool Person() const { return Inn.size() != 10; }
};

TAgentItem AgentItem(int k)
{
    const bool person = k % 4 == 0;
    return {QStringLiteral("77%1").arg(k * 1000 + 1, 7, 10, QLatin1Char('0')), QStringLiteral("45286555000"), QString::number(1800 + k),
            QStringLiteral("1011703"), QString::number(1000 + k), QString::number(800),
            person ? QStringLiteral("Сидоров Петр Ильич") : QStringLiteral("Иностранная компания %1").arg(k),
            person ? QStringLiteral("5001%1").arg(k, 8, 10, QLatin1Char('0')) : QStringLiteral("99%1").arg(k, 8, 10, QLatin1Char('0'))};
}

// The VAT return 5.01 of a tax agent: the title sheet, section 1 and a section 2 sheet per item.
TSheets VatSheets(int items)
{
    TSheets sheets;
    sheets.emplace_back(QStringLiteral("Титульный_лист"), TitleCells(QStringLiteral("116")));
    sheets.emplace_back(QStringLiteral("Раздел_1"), CellsOf({{"ОКАТО", QStringLiteral("45286555000")},
                                                             {"КБК", QStringLiteral("18210301000011000110")},
                                                             {"П0104003", QStringLiteral("35260")}}));
    for (int k = 1; k <= items; ++k) {
        const TAgentItem a = AgentItem(k);
        sheets.emplace_back(QStringLiteral("Раздел_2 (%1)").arg(k),
                            CellsOf({{"Лист", QString::number(k)}, {"КППИно", a.Kpp}, {"НаимПрод", a.Name}, {"ИННПрод", a.Inn},
                                     {"КБК", QStringLiteral("18210301000011000110")}, {"ОКАТО", a.Okato}, {"СумИсчисл", a.Sum},
                                     {"КодОпер", a.Code}, {"СумИсчислОтгр", a.Shipped}, {"СумИсчислОпл", a.Paid}}));
    }
    return sheets;
}

// A workbook holds at most MaxSheets sheets: the title, section 1 and 253 section 2 sheets.
constexpr int kAgentItemsOfABook = F1::MaxSheets - 2;

void BM_VatReturnFromAFullBook(benchmark::State& state)
{
    static TSheetsBook book(VatSheets(kAgentItemsOfABook));
    WriteReturn(state, book.Book, QStringLiteral("NDS"), book.File);
}

// 2,000 items are more sheets than a workbook holds: the writer takes each sheet's tagged values as
// the export reads them from a workbook, fills the return and saves it as the export does.
void BM_VatReturn2000AgentItems(benchmark::State& state)
{
    std::vector<std::pair<QString, QList<TVNOCellValue>>> sheets;
    for (const auto& [name, cells] : VatSheets(kAgentItems)) {
        QList<TVNOCellValue> values;
        for (const auto& [tag, value] : cells) {
            TVNOCellValue v;
            v.Sheet = int(sheets.size()) + 1;
            v.SheetName = name;
            v.Row = int(values.size()) + 1;
            v.Col = 2;
            v.Name = v.Kind = tag;
            v.Value = value;
            values.append(v);
        }
        sheets.emplace_back(name, values);
    }
    const QString folder = Dir().filePath(QStringLiteral("runs"));
    QDir().mkpath(folder);
    QString file;
    for (auto _ : state) {
        TTaxReturnWriter w;
        const QString id = TaxXml::BuildTaxFileId(QStringLiteral("NDS"), QStringLiteral("7701"), QStringLiteral("7701234567"),
                                                  QStringLiteral("770101001"), w.Today);
        const std::unique_ptr<TaxXml::TElement> root = TaxXml::NewReturn(TaxXml::FormatByCode(QStringLiteral("NDS")), id, QStringLiteral("Дебетон Плюс"), false);
        for (const auto& [name, values] : sheets) {
            w.SetSheetValues(name, values);
            FillNDS(w, w.SheetName(), *root);
        }
        file = TaxXml::SaveTaxFile(*root, folder, {}, TaxXml::TTaxFileChecks::FileAndValues);
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}

// The raw limit: the section 2 items appended as text from their values in memory, then encoded.
void BM_PlainLoopVatText(benchmark::State& state)
{
    std::vector<TAgentItem> items;
    for (int k = 1; k <= int(state.range(0)); ++k)
        items.push_back(AgentItem(k));
    const auto attribute = [](QString& text, const char* name, const QString& value) {
        text += u' ' + QString::fromUtf8(name) + QStringLiteral("=\"") + value + u'"';
    };
    qsizetype bytes = 0;
    for (auto _ : state) {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл>\r\n  <Документ>\r\n    <НДС>\r\n");
        for (const TAgentItem& a : items) {
            text += QStringLiteral("      <СумУплНА");
            attribute(text, "КППИно", a.Kpp);
            attribute(text, "КБК", QStringLiteral("18210301000011000110"));
            attribute(text, "ОКАТО", a.Okato);
            attribute(text, "СумИсчисл", a.Sum);
            attribute(text, "КодОпер", a.Code);
            attribute(text, "СумИсчислОтгр", a.Shipped);
            attribute(text, "СумИсчислОпл", a.Paid);
            text += QStringLiteral(">\r\n");
            if (a.Person()) {
                text += QStringLiteral("        <СведПродФЛ");
                attribute(text, "ИННФЛПрод", a.Inn);
                text += QStringLiteral(">\r\n          <ФИОПрод");
                const QStringList words = a.Name.split(u' ');
                attribute(text, "Фамилия", words.value(0));
                attribute(text, "Имя", words.value(1));
                attribute(text, "Отчество", words.value(2));
                text += QStringLiteral("/>\r\n        </СведПродФЛ>\r\n");
            } else {
                text += QStringLiteral("        <СведПродЮЛ");
                attribute(text, "НаимПрод", a.Name);
                attribute(text, "ИННЮЛПрод", a.Inn);
                text += QStringLiteral("/>\r\n");
            }
            text += QStringLiteral("      </СумУплНА>\r\n");
        }
        text += QStringLiteral("    </НДС>\r\n  </Документ>\r\n</Файл>\r\n");
        bytes = EncodedSize(text);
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
BENCHMARK(BM_ProfitReturn503Of200Regions)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmllintProfitReturn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VatReturn2000AgentItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VatReturnFromAFullBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoopVatText)->Arg(kAgentItems)->Arg(kAgentItemsOfABook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollectTagsOf30Sheets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOver30SheetCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bXMLFormat5

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_TransportReturn2000Vehicles", "BM_XmllintFormatEncode", "xmllint --format --encode windows-1251 of the same file");
        r.PrintRatio("BM_TransportReturn2000Vehicles", "BM_PlainLoopReturnText", "a plain in-memory loop building the same text");
        r.PrintRatio("BM_ProfitReturn503Of200Regions", "BM_XmllintProfitReturn", "xmllint --format --encode windows-1251 of the same file");
        r.PrintRatio("BM_VatReturn2000AgentItems", "BM_PlainLoopVatText/2000", "a plain in-memory loop building the same text");
        r.PrintRatio("BM_VatReturnFromAFullBook", "BM_PlainLoopVatText/253", "a plain in-memory loop building the same text");
        r.PrintRatio("BM_CollectTagsOf30Sheets", "BM_PlainLoopOver30SheetCells", "a plain loop over the same cells in memory");
    });
}
