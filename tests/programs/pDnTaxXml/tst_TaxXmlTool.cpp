// The tax-return tool run as a user runs it: a format's sample, a return built from lines of
// values and saved as the writer saves it, and bad input stopped with the line and the field,
// exit code 2 and nothing written.

#include "tTaxXmlFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tTaxXmlFiles;

namespace {

// The arguments go over as a list, so a path or a value with blanks needs no quoting. The result
// holds the exit code, stdout and stderr, which the tests below check separately: on success the
// tool prints the saved file's path to stdout, on bad input it explains itself on stderr.
TRun Tool(const QStringList& args)
{
    return Run(QStringLiteral(DN_TAXXML_TOOL), args);
}

// The file name is fixed, so a second call on the same folder replaces the first values, and the
// tests that list the folder afterwards know which name to expect.
QString WriteValues(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("values.tsv"));
    QFile f(path);
    // Opened without the Text flag, so the bytes land as given: the "\r\n" ending in kVatValues
    // and the "\xff\xfe" of a bad-input case must reach the tool unchanged.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    // Leaving the function destroys the QFile, which flushes and closes it, so the tool started
    // afterwards reads the whole text.
    return path;
}

// A VAT return of an organisation: its requisites, two payments of a tax agent and a section 7 row.
const char* const kVatValues =
    "# path\tattribute\tvalue\n"
    "Документ\tДатаДок\t20.04.2025\n"
    "Документ\tПериод\t21\n"
    "Документ\tОтчетГод\t2025\n"
    "Документ\tКодНО\t7714\n"
    "Документ/СвНП\tОКВЭД\t46.66\n"
    "Документ/СвНП/НПЮЛ\tНаимОрг\tООО «Вектор-Трейд»\n"
    "Документ/СвНП/НПЮЛ\tИННЮЛ\t7714123456\n"
    "Документ/СвНП/НПЮЛ\tКПП\t771401001\n"
    "Документ/Подписант\tПрПодп\t1\n"
    "Документ/Подписант/ФИО\tФамилия\tОрлов\n"
    "Документ/НДС/СумУплНА[1]\tКБК\t18210301000011000110\n"
    "Документ/НДС/СумУплНА[1]\tСумИсчисл\t5000000000\n"
    "Документ/НДС/СумУплНА[2]\tКБК\t18210301000011000110\r\n"
    "Документ/НДС/СумУплНА[2]/СведПродЮЛ\tНаимПрод\tООО \"Иностранец\" & Ко\n"
    "Документ/НДС/СумУплНА[1]\tКодОпер\t1011703\n"
    "Документ/НДС/ОперНеНал/СумОпер7[1]\tСтРеалТов\t120000\n"
    "\n";

}  // namespace

TEST(TaxXmlTool, SampleIsWrittenAndValid)
{
    QTemporaryDir dir;
    const TRun r = Tool({QStringLiteral("--sample"), QStringLiteral("TRANA"), dir.path()});
    // A failed run stops the test here, since the path checked below comes from the tool's stdout.
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString file = r.Out.trimmed();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("NO_TRANA_"))) << file.toStdString();
    // A sample needs no values file, so the saved return must be the only file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    const TRun v = Validate(QStringLiteral("NO_TRANA_1_077_00_04_01_01"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    EXPECT_EQ(XPathValue(file, {QStringLiteral("Файл")}, QStringLiteral("ТипИнф")), QStringLiteral("ТРАНА"));
}

// Takes kVatValues through the tool and reads the saved return back: the name, the schema, what
// the lines do not give (the form version and "КНД"), and the values most easily damaged on the
// way.
TEST(TaxXmlTool, ReturnFromLinesOfValues)
{
    QTemporaryDir dir;
    const TRun r = Tool({QStringLiteral("NDS"), WriteValues(dir, kVatValues), dir.path()});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString file = r.Out.trimmed();
    const QString name = QFileInfo(file).fileName();
    // The name is the prefix, the tax office code twice, the INN and the KPP run together
    // (7714123456 and 771401001 give 7714123456771401001) and today's date. What follows the last
    // underscore is left unchecked.
    EXPECT_TRUE(name.startsWith(QStringLiteral("NO_NDS_7714_7714_7714123456771401001_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_'))
        << name.toStdString();
    const TRun v = Validate(QStringLiteral("NO_NDS_1_003_00_05_01_01"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    EXPECT_EQ(XPathValue(file, {QStringLiteral("Файл")}, QStringLiteral("ВерсФорм")), QStringLiteral("5.01"));
    EXPECT_EQ(XPathValue(file, {QStringLiteral("Документ")}, QStringLiteral("КНД")), QStringLiteral("1151001"));
    EXPECT_EQ(XPathValue(file, {QStringLiteral("НПЮЛ")}, QStringLiteral("НаимОрг")), QStringLiteral("ООО «Вектор-Трейд»"));
    // 5000000000 is above 2147483647, so a 32-bit integer anywhere on the way would spoil it.
    EXPECT_EQ(XPathValue(file, {QStringLiteral("СумУплНА")}, QStringLiteral("СумИсчисл")), QStringLiteral("5000000000"));
    // The ampersand cannot stand bare in XML, so this holds only if the writer escapes it and the
    // reader gets the same text back.
    EXPECT_EQ(XPathValue(file, {QStringLiteral("СведПродЮЛ")}, QStringLiteral("НаимПрод")), QStringLiteral("ООО \"Иностранец\" & Ко"));
    // Lines for "СумУплНА[1]" come before and after those for "[2]"; a count of 2 shows that going
    // back to a number reuses its element and adds none. Run is qualified because inside a TEST
    // body the plain name finds the private testing::Test::Run first.
    EXPECT_EQ(tTaxXmlFiles::Run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//*[local-name()='СумУплНА'])"), file}).Out.trimmed(),
              QStringLiteral("2"));
}

// A profit-tax return 5.03 from lines: its file is named "NO_PRIB…" like every version's, the text
// rate keeps its fraction, and a fraction given to the integer "СтавНал" stops the tool.
TEST(TaxXmlTool, ProfitReturnFromLines)
{
    const QByteArray lines =
        "Документ\tОтчетГод\t2024\n"
        "Документ\tКодНО\t7714\n"
        "Документ/СвНП/НПЮЛ\tИННЮЛ\t7714123456\n"
        "Документ/СвНП/НПЮЛ\tКПП\t771401001\n"
        "Документ/Прибыль/РасчНал[1]\tТипНП\t1\n"
        "Документ/Прибыль/РасчНал[1]\tСтавНалСуб\t13.5\n"
        "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]\tКППОП\t771402001\n"
        "Документ/Прибыль/РаспрНалСубРФ[1]\tТипНП\t2\n"
        "Документ/Прибыль/НалУдНА/НалДохЦБ[1]\tСтавНал\t9\n";
    QTemporaryDir dir;
    const TRun r = Tool({QStringLiteral("PRIB_03"), WriteValues(dir, lines), dir.path()});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QString file = r.Out.trimmed();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("NO_PRIB_7714_7714_7714123456771401001_"))) << file.toStdString();
    const TRun v = Validate(QStringLiteral("NO_PRIB_1_002_00_05_03_01"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    EXPECT_EQ(XPathValue(file, {QStringLiteral("Файл")}, QStringLiteral("ВерсФорм")), QStringLiteral("5.03"));
    EXPECT_EQ(XPathValue(file, {QStringLiteral("РасчНал")}, QStringLiteral("СтавНалСуб")), QStringLiteral("13.5"));
    // "РаспрНалСубРФ" stands both inside "РасчНал" and directly under "Прибыль", so the path names
    // the parent; only the nested one is given a "КППОП".
    EXPECT_EQ(XPathValue(file, {QStringLiteral("РасчНал"), QStringLiteral("РаспрНалСубРФ")}, QStringLiteral("КППОП")), QStringLiteral("771402001"));

    // A second folder, because the first already holds the saved return and the listing below must
    // show the values file alone.
    QTemporaryDir bad;
    const TRun b = Tool({QStringLiteral("PRIB_03"), WriteValues(bad, lines + "Документ/Прибыль/НалУдНА/НалДохЦБ[1]\tСтавНал\t9.5\n"), bad.path()});
    EXPECT_EQ(b.Code, 2);
    EXPECT_TRUE(b.Err.contains(QStringLiteral("Строка 10, поле 3 (значение): Не целое число (до 19 цифр) «9.5»: Документ/Прибыль/НалУдНА/НалДохЦБ[1], атрибут СтавНал"))) << b.Err.toStdString();
    EXPECT_EQ(QDir(bad.path()).entryList(QDir::Files), QStringList{QStringLiteral("values.tsv")});
}

// Each bad input: exit code 2, the line and the field (or the whole story), and nothing written.
TEST(TaxXmlTool, BadInputStopsWithLineAndFieldAndWritesNothing)
{
    // One run of the tool: its arguments, the bytes of its values file and a fragment that stderr
    // must contain. Values are bytes, not a QString, because one case is deliberately not UTF-8.
    struct TCase
    {
        QStringList Args;     // "{values}" and "{dir}" stand for the values file and the folder
        QByteArray Values;
        QString Says;
    };
    const QByteArray good = kVatValues;
    const std::vector<TCase> cases = {
        {{"NDS", "{values}", "{dir}"}, good + "Документ/НДС\tСумУплНП\n", QStringLiteral("Строка 19, поле 3 (значение): нужны три поля")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/НДС/СумУплНХ[1]\tКБК\t1\n", QStringLiteral("Строка 19, поле 1 (путь элемента): у элемента Документ/НДС нет дочернего элемента СумУплНХ")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/НДС/СумУплНА\tКБК\t1\n", QStringLiteral("Строка 19, поле 1 (путь элемента): у повторяющегося элемента СумУплНА нужен номер")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/НДС/НалВычПред0[2]\tПериод\t21\n", QStringLiteral("Строка 19, поле 1 (путь элемента): номер НалВычПред0[2] пропускает элементы: их 0")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/СвНП[1]\tТлф\t1\n", QStringLiteral("Строка 19, поле 1 (путь элемента): элемент СвНП не повторяется")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/СвНП/НПЮЛ\tИНН\t1\n", QStringLiteral("Строка 19, поле 2 (атрибут): у элемента Документ/СвНП/НПЮЛ нет атрибута ИНН")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/НДС/СумУплНА[1]\tСумИсчислНА\t12,5\n", QStringLiteral("Строка 19, поле 3 (значение): Не целое число (до 19 цифр) «12,5»")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ\tДатаДок\t2025-04-20\n", QStringLiteral("Строка 19, поле 3 (значение): Не дата ДД.ММ.ГГГГ «2025-04-20»")},
        {{"NDS", "{values}", "{dir}"}, good + "Документ/Подписант/ФИО\tИмя\tΑλέξανδρος\n", QStringLiteral("Строка 19, поле 3 (значение): Символ «Α» (U+0391) не входит в кодировку windows-1251")},
        {{"NDS", "{values}", "{dir}"}, QByteArray(kVatValues).replace("771401001", ""), QStringLiteral("Не заполнен КПП налогоплательщика: Документ/СвНП/НПЮЛ, атрибут КПП")},
        {{"NDS", "{values}", "{dir}"}, good + "Файл\tИдФайл\t../NO_NDS\n", QStringLiteral("содержит разделитель папок или «..»: Файл, атрибут ИдФайл")},
        {{"NDS", "{values}", "{dir}"}, QByteArray("Документ\tКодНО\t\xff\xfe\n"), QStringLiteral("не в кодировке UTF-8")},
        {{"PRIB_09", "{values}", "{dir}"}, good, QStringLiteral("Неизвестный код формата налоговой отчетности «PRIB_09»")},
        {{"--sample", "XYZ", "{dir}"}, good, QStringLiteral("Неизвестный код формата налоговой отчетности «XYZ»")},
        {{"NDS", "{dir}/нет.tsv", "{dir}"}, good, QStringLiteral("Не удалось прочитать файл значений")},
        {{"NDS", "{values}", "{dir}/нет"}, good, QStringLiteral("не найдена. Файл налоговой отчетности не записан.")},
        {{"NDS", "{values}"}, good, QStringLiteral("Использование:")},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        // Written even for the cases that never name it, so the folder listing at the end is the
        // same for every case.
        const QString values = WriteValues(dir, c.Values);
        QStringList args;
        // Taken by value, since replace() changes the string in place and the case is const.
        for (QString a : c.Args)
            args << a.replace(QStringLiteral("{values}"), values).replace(QStringLiteral("{dir}"), dir.path());
        const TRun r = Tool(args);
        EXPECT_EQ(r.Code, 2) << c.Says.toStdString();
        EXPECT_TRUE(r.Err.contains(c.Says)) << r.Err.toStdString() << " / " << c.Says.toStdString();
        // A printed path would mean a saved return, so stdout must stay empty.
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
        // Folders are listed too, so a missing output folder ("{dir}/нет") that the tool created
        // itself would also fail the case.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("values.tsv")}) << c.Says.toStdString();
    }
}
