// Tax-return files at the sizes of a large taxpayer: a VAT return with 20,000 operation rows in
// sections 4, 6 and 7 and a property-tax return with 2,000 objects, each built through the element
// classes and saved (checks, text, write), against xmllint parsing the same file and writing it
// again in windows-1251; the save's checks alone on the VAT return against xmllint validating the
// file with our schema. The same for a profit-tax return 5.03 with 2,000 regional shares of its
// sheet 02 and 1,000 dividend payments in its register.

#include "bench/uBenchMain.h"

#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlSample.h"
#include "reports/taxformats/uTaxXmlSave.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace TaxXml;

namespace {

// One temporary folder serves every case here. The function-local static creates it on the first
// call, and QTemporaryDir removes it with its contents when the program ends, so no path under it
// outlives the run.
QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// The requisites of a sample with its bulk sections emptied.
std::unique_ptr<TElement> Title(const QString& code)
{
    // The sample serves only as a source of texts: a new root is made under the same ИдФайл, and
    // just the attributes listed below are carried over. The sample tree is freed on return, while
    // the root passes to the caller.
    const TFormatInfo& info = FormatByCode(code);
    std::unique_ptr<TElement> sample = BuildSample(info);
    std::unique_ptr<TElement> root = NewReturn(info, sample->Text(QStringLiteral("ИдФайл")));
    TElement& doc = root->Child(QStringLiteral("Документ"));
    TElement& from = sample->Child(QStringLiteral("Документ"));
    // The attribute names are narrow UTF-8 literals, hence the fromUtf8 on both the read and the
    // write.
    for (const char* a : {"ДатаДок", "Период", "ОтчетГод", "КодНО", "НомКорр"})
        doc.SetText(QString::fromUtf8(a), from.Text(QString::fromUtf8(a)));
    TElement& ul = doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ"));
    for (const char* a : {"НаимОрг", "ИННЮЛ", "КПП"})
        ul.SetText(QString::fromUtf8(a), from.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ")).Text(QString::fromUtf8(a)));
    return root;
}

// Spreads the rows over three sections by i % 3, so 20,000 rows give 6,667 to НалПодтв0, 6,667 to
// НалНеПодтв0 and 6,666 to ОперНеНал. A count of zero leaves the title alone.
std::unique_ptr<TElement> VatReturn(int rows)
{
    std::unique_ptr<TElement> root = Title(QStringLiteral("NDS"));
    TElement& nds = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС"));
    TElement& s4 = nds.Child(QStringLiteral("НалПодтв0"));
    TElement& s6 = nds.Child(QStringLiteral("НалНеПодтв0"));
    TElement& s7 = nds.Child(QStringLiteral("ОперНеНал"));
    for (int i = 0; i < rows; ++i) {
        // The codes run from 1010401 (i = 0) to 1010490 (i = 89) and then repeat. As 90 is a
        // multiple of 3, a given code lands in one section only: 1010401 is met at i = 0, 90, 180,
        // each time in case 0.
        const QString code = QStringLiteral("10%1").arg(10401 + i % 90);
        switch (i % 3) {
        case 0: {
            TElement& r = s4.Add();
            r.SetText(QStringLiteral("КодОпер"), code);
            // Adding i to the amounts gives each row its own figures although the codes repeat.
            r.SetInt(QStringLiteral("НалБаза"), 1000000 + i);
            r.SetInt(QStringLiteral("НалВычПод"), 200000 + i);
            r.SetInt(QStringLiteral("НалНеПод"), i);
            r.SetInt(QStringLiteral("НалВосст"), 0);
            break;
        }
        case 1: {
            TElement& r = s6.Add();
            r.SetText(QStringLiteral("КодОпер"), code);
            r.SetInt(QStringLiteral("НалБаза"), 1000000 + i);
            r.SetInt(QStringLiteral("СумНал164"), 200000 + i);
            r.SetInt(QStringLiteral("НалВычНеПод"), i);
            break;
        }
        // The remainder 2 lands here, which keeps the switch complete for any non-negative i.
        default: {
            TElement& r = s7.Add();
            r.SetText(QStringLiteral("КодОпер"), code);
            r.SetInt(QStringLiteral("СтРеалТов"), 1000000 + i);
            r.SetInt(QStringLiteral("СтПриобТов"), 500000 + i);
            r.SetInt(QStringLiteral("НалНеВыч"), i);
        }
        }
    }
    return root;
}

// Puts all objects under a single ИмущНД block, so the size of the file grows through the items of
// РасОбДеятРФ and not through repeated blocks.
std::unique_ptr<TElement> PropertyReturn(int objects)
{
    std::unique_ptr<TElement> root = Title(QStringLiteral("IMUD"));
    TElement& pu = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("ИмущНД")).Add();
    pu.SetText(QStringLiteral("КБК"), QStringLiteral("18210602010021000110"));
    pu.SetText(QStringLiteral("ОКАТО"), QStringLiteral("45286585000"));
    TElement& rf = pu.Child(QStringLiteral("РасОбДеятРФ"));
    for (int i = 0; i < objects; ++i) {
        // Inserting at the current item count appends, so the objects stay in loop order.
        TElement& o = rf.Insert(rf.ItemCount());
        o.SetText(QStringLiteral("ВидИмущ"), QStringLiteral("1"));
        TElement& d = o.Child(QStringLiteral("ДанРас"));
        d.SetInt(QStringLiteral("СтИмущ"), 1000000 + i);
        d.SetText(QStringLiteral("НалСтав"), QStringLiteral("2.2"));
        TElement& months = d.Child(QStringLiteral("СтоимМес"));
        // The month is padded to two digits to form the element's name: m = 1 gives ОстСтом0101
        // and m = 12 gives ОстСтом0112. For object 0 the balance falls by 1,000 a month, from
        // 999000 to 988000.
        for (int m = 1; m <= 12; ++m)
            months.Child(QStringLiteral("ОстСтом01%1").arg(m, 2, 10, QLatin1Char('0'))).SetInt(QStringLiteral("СтОст"), 1000000 + i - m * 1000);
        // The year-end balance repeats the figure of m = 12, that is 1000000 + i - 12000.
        months.Child(QStringLiteral("ОстСтом3112")).SetInt(QStringLiteral("СтОст"), 988000 + i);
        TElement& tax = o.Child(QStringLiteral("НалПер"));
        tax.SetInt(QStringLiteral("НалБаза"), 994000 + i);
        // 22 / 1000 is the 2.2 rate set above, kept in integers; the division drops the fraction.
        // Object 0 gives 994000 * 22 / 1000 = 21868. Multiplying first matters, since 22 / 1000
        // alone would be 0.
        tax.SetInt(QStringLiteral("СумНалИсчисл"), (994000 + i) * 22 / 1000);
    }
    return root;
}

// Fills two independent lists: the regional shares under РасчНал, sized by shares, and the
// dividend register under НалУдНА, sized by payments. The share percentage divides by shares, but
// only inside the loop, so zero shares simply leave that list without rows.
std::unique_ptr<TElement> ProfitReturn(int shares, int payments)
{
    std::unique_ptr<TElement> root = Title(QStringLiteral("PRIB_03"));
    TElement& profit = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("Прибыль"));
    TElement& rasch = profit.List(QStringLiteral("РасчНал")).Add();
    rasch.SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
    // The cast widens before the multiplication. 2,000 shares give 2,000,000,000, which still fits
    // an int, but 2,148 shares would overflow it.
    rasch.SetInt(QStringLiteral("НалБаза"), qint64(shares) * 1000000);
    rasch.SetText(QStringLiteral("СтавНалСуб"), QStringLiteral("18.0"));
    TList regions = rasch.List(QStringLiteral("РаспрНалСубРФ"));
    for (int i = 0; i < shares; ++i) {
        TElement& r = regions.Add();
        r.SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
        r.SetText(QStringLiteral("ОбРасч"), QStringLiteral("3"));
        r.SetText(QStringLiteral("НаимОП"), QStringLiteral("Обособленное подразделение №%1").arg(i + 1));
        r.SetText(QStringLiteral("КППОП"), QStringLiteral("77%1001").arg(10 + i % 90));
        r.SetText(QStringLiteral("ОбязУплНалОП"), QStringLiteral("1"));
        r.SetInt(QStringLiteral("НалБазаОрг"), qint64(shares) * 1000000);
        // Equal shares in percent with six decimals: 2,000 shares give 100 / 2000 = 0.05, written
        // as 0.050000.
        r.SetText(QStringLiteral("ДоляНалБаз"), QStringLiteral("%1").arg(100.0 / shares, 0, 'f', 6));
        r.SetInt(QStringLiteral("НалБазаДоля"), 1000000 + i);
        r.SetText(QStringLiteral("СтавНалСубРФ"), QStringLiteral("18.0"));
        r.SetInt(QStringLiteral("СумНал"), 180000 + i);
        r.SetInt(QStringLiteral("НалНачислСубРФ"), 180000 + i);
        r.SetInt(QStringLiteral("СумНалП"), i);
    }
    // The trailing underscore is needed because register is a reserved word in C++.
    TList register_ = profit.Child(QStringLiteral("НалУдНА")).List(QStringLiteral("РеестрСумДив"));
    for (int i = 0; i < payments; ++i) {
        TElement& p = register_.Add();
        // The day cycles through 01 to 28, so the text is a real date for any i: i = 27 gives
        // 28.03.2025 and i = 28 starts again at 01.03.2025.
        p.SetText(QStringLiteral("ДатаПерДив"), QStringLiteral("%1.03.2025").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        p.SetInt(QStringLiteral("СумДив"), 100000 + i);
        p.SetInt(QStringLiteral("СумНал"), 9000 + i);
        TElement& to = p.Child(QStringLiteral("СвПолуч"));
        to.SetText(QStringLiteral("НаимПолуч"), QStringLiteral("ООО «Участник %1»").arg(i + 1));
        // The last four digits are i padded with zeros, so payment 0 ends in 0000 and payment 999
        // in 0999. This keeps the phone one length up to i = 9999.
        to.SetText(QStringLiteral("Тлф"), QStringLiteral("+7 495 100-%1").arg(i, 4, 10, QLatin1Char('0')));
        TElement& at = to.Child(QStringLiteral("МНПолуч"));
        at.SetText(QStringLiteral("Индекс"), QStringLiteral("125009"));
        at.SetText(QStringLiteral("КодРегион"), QStringLiteral("77"));
        at.SetText(QStringLiteral("Город"), QStringLiteral("Москва"));
        at.SetText(QStringLiteral("Улица"), QStringLiteral("Тверская"));
        at.SetText(QStringLiteral("Дом"), QString::number(1 + i % 40));
        TElement& head = to.Child(QStringLiteral("ФИОРук"));
        head.SetText(QStringLiteral("Фамилия"), QStringLiteral("Петров"));
        head.SetText(QStringLiteral("Имя"), QStringLiteral("Пётр"));
        head.SetText(QStringLiteral("Отчество"), QStringLiteral("Петрович"));
    }
    return root;
}

// The file of a return, saved once for the references.
QString SavedFile(const QString& name, const std::function<std::unique_ptr<TElement>()>& make)
{
    // Maps a return's name to the path of its saved file and lives for the whole run, so cases
    // that share a return also share one file.
    static std::map<QString, QString> files;
    auto it = files.find(name);
    if (it == files.end()) {
        // Each name gets its own folder, which keeps the reference files apart from one another
        // and from the folders the save cases write to.
        const QString folder = Dir().filePath(name);
        QDir().mkpath(folder);
        // The tree that make() returns is a temporary: it lives until the save has finished and is
        // then freed, so only the path is kept.
        it = files.emplace(name, SaveTaxFile(*make(), folder)).first;
    }
    return it->second;
}

// The row count must stay equal to the one in BM_VatReturnBuildAndSave and BM_VatSaveChecks, or
// the two sides of the ratio would work on different returns.
QString VatFile()
{
    return SavedFile(QStringLiteral("vat"), [] { return VatReturn(20000); });
}

QString PropertyFile()
{
    return SavedFile(QStringLiteral("property"), [] { return PropertyReturn(2000); });
}

QString ProfitFile()
{
    return SavedFile(QStringLiteral("profit"), [] { return ProfitReturn(2000, 1000); });
}

// Starts a new process in each iteration, so the measured time includes launching xmllint as well
// as its work. The child's processor time is not counted in the benchmark's own CPU time, so wall
// time is the figure that reflects it.
void Xmllint(benchmark::State& state, const QStringList& args)
{
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), args);
        // The wait returns false if the program can't start or runs past 600,000 ms, ten minutes.
        // A non-zero exit code also covers a file that doesn't match the schema in the validation
        // cases.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            // SkipWithError only marks the case as failed and doesn't leave the loop, hence the
            // return after it.
            state.SkipWithError(("xmllint: " + p.readAllStandardError()).constData());
            return;
        }
    }
}

void BM_VatReturnBuildAndSave(benchmark::State& state)
{
    // A folder separate from the one SavedFile uses, so the repeated saves leave the reference
    // file alone. It is made before the loop and isn't timed.
    const QString folder = Dir().filePath(QStringLiteral("vat-runs"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        // The tree is built and also freed inside the loop, so both count towards the time.
        std::unique_ptr<TElement> root = VatReturn(20000);
        benchmark::DoNotOptimize(SaveTaxFile(*root, folder));
    }
}

void BM_XmllintVatReencode(benchmark::State& state)
{
    // The arguments are evaluated before Xmllint begins its loop, so building and saving the
    // reference file on the first VatFile() call stays out of the measurement. The output has its
    // own name, which leaves the input unchanged for the schema case.
    Xmllint(state, {QStringLiteral("--encode"), QStringLiteral("windows-1251"), QStringLiteral("--output"), Dir().filePath(QStringLiteral("vat-again.xml")), VatFile()});
}

void BM_PropertyReturnBuildAndSave(benchmark::State& state)
{
    const QString folder = Dir().filePath(QStringLiteral("property-runs"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        std::unique_ptr<TElement> root = PropertyReturn(2000);
        benchmark::DoNotOptimize(SaveTaxFile(*root, folder));
    }
}

void BM_XmllintPropertyReencode(benchmark::State& state)
{
    Xmllint(state, {QStringLiteral("--encode"), QStringLiteral("windows-1251"), QStringLiteral("--output"), Dir().filePath(QStringLiteral("property-again.xml")),
                    PropertyFile()});
}

// The save's checks alone on a return built once.
void SaveChecks(benchmark::State& state, const TElement& root)
{
    for (auto _ : state) {
        // An empty list means the return passes. Otherwise the case is given up with the first
        // problem as its message, so a failing return can't yield a time.
        const QStringList problems = TaxFileProblems(root);
        if (!problems.isEmpty()) {
            state.SkipWithError(problems.first().toUtf8().constData());
            return;
        }
    }
}

void BM_VatSaveChecks(benchmark::State& state)
{
    // The return is a temporary that lives until SaveChecks comes back, so the reference stays
    // valid through the loop and the building isn't timed.
    SaveChecks(state, *VatReturn(20000));
}

void BM_XmllintVatSchema(benchmark::State& state)
{
    // With --noout xmllint doesn't print the parsed document, leaving parsing and validation to be
    // measured. The schema is found through the source directory fixed at build time, so the
    // source tree must be present when this runs.
    Xmllint(state, {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(DN_SOURCE_DIR "/tests/reports/taxformats/schemas/NO_NDS_1_003_00_05_01_01.xsd"),
                    VatFile()});
}

void BM_ProfitReturnBuildAndSave(benchmark::State& state)
{
    const QString folder = Dir().filePath(QStringLiteral("profit-runs"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        std::unique_ptr<TElement> root = ProfitReturn(2000, 1000);
        benchmark::DoNotOptimize(SaveTaxFile(*root, folder));
    }
}

void BM_XmllintProfitReencode(benchmark::State& state)
{
    Xmllint(state, {QStringLiteral("--encode"), QStringLiteral("windows-1251"), QStringLiteral("--output"), Dir().filePath(QStringLiteral("profit-again.xml")),
                    ProfitFile()});
}

void BM_ProfitSaveChecks(benchmark::State& state)
{
    // Takes the same sizes as ProfitFile, so that the checks and the xmllint validation cover the
    // same return.
    SaveChecks(state, *ProfitReturn(2000, 1000));
}

void BM_XmllintProfitSchema(benchmark::State& state)
{
    Xmllint(state, {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(DN_SOURCE_DIR "/tests/reports/taxformats/schemas/NO_PRIB_1_002_00_05_03_01.xsd"),
                    ProfitFile()});
}

}  // namespace

// A fixed count of five iterations replaces the library's own search for a suitable number, which
// bounds the length of these slow cases.
BENCHMARK(BM_VatReturnBuildAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintVatReencode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PropertyReturnBuildAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintPropertyReencode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VatSaveChecks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintVatSchema)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProfitReturnBuildAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintProfitReencode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProfitSaveChecks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintProfitSchema)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // The first two strings repeat the function names registered above, the save or check first
    // and its xmllint counterpart second. Renaming a case means changing its string here too, as
    // the compiler can't notice a mismatch.
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_VatReturnBuildAndSave", "BM_XmllintVatReencode", "xmllint parsing the VAT file and writing it in windows-1251");
        reporter.PrintRatio("BM_PropertyReturnBuildAndSave", "BM_XmllintPropertyReencode",
                            "xmllint parsing the property-tax file and writing it in windows-1251");
        reporter.PrintRatio("BM_VatSaveChecks", "BM_XmllintVatSchema", "xmllint validating the VAT file with our schema");
        reporter.PrintRatio("BM_ProfitReturnBuildAndSave", "BM_XmllintProfitReencode",
                            "xmllint parsing the profit-tax 5.03 file and writing it in windows-1251");
        reporter.PrintRatio("BM_ProfitSaveChecks", "BM_XmllintProfitSchema", "xmllint validating the profit-tax 5.03 file with our schema");
    });
}
