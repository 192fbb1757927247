// The tax-return writer and its fillers: the values of a sheet, whole roubles, the file
// identifier, the edge cases of the property, land, transport, VAT and profit-tax returns as one
// table, the profit-tax template against the table of its filler, and the export of the seven returns
// from the journal of reporting forms on both storages.
// Every file written is checked by xmllint against a RELAX NG schema of its format and, for the
// journal's returns, by a python3 script against the values of the fixture workbooks.

#include "reports/vno/tVNOExportFixture.h"
#include "reports/vno/tVNOFixture.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uVNOUploadRun.h"
#include "reports/vno/uXMLFormat5.h"
#include "reports/vno/uXMLFormat5Profit.h"

#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tVNOExportTest;

namespace {

// The trailing slash matters: SchemaOf and the python3 check append a bare file name to this
// string. DN_SOURCE_DIR has to be a string literal from the build, since it is joined to the rest
// at compile time.
const QString kFixtures = QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/taxreturns/");

// The tables of the tests hold plain char literals so that they can be const arrays; this turns
// their UTF-8 bytes into a QString. Cyrillic tags and values have to pass through here, or through
// QStringLiteral, before they are compared.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A book of plain tags: per sheet its name and tag=value lines, one tag a row.
std::unique_ptr<TF1Book61> PlainBook(const QList<QPair<QString, QStringList>>& sheets)
{
    // The list counts from 0 and the book's sheets from 1, hence the s + 1 below. The sheets are
    // created first in one step and then named and filled in the order of the list, which matters
    // to fillers that look back at an earlier sheet, such as a continuation sheet looking for its
    // main one.
    auto book = std::make_unique<TF1Book61>();
    book->InitializeControl();
    book->SetSeparators(TF1Separators::Russian());
    book->SetNumSheets(int(sheets.size()));
    for (int s = 0; s < sheets.size(); ++s) {
        book->SetSheet(s + 1);
        book->SetSheetName(s + 1, sheets[s].first);
        int row = 0;
        for (const QString& line : sheets[s].second) {
            // Every line gets a row of its own, so a tag may be repeated and keeps its place. The
            // 5.01 cases depend on this: Срок, НалПУ, Срок in that order makes two payment lines,
            // the second a date without an amount.
            ++row;
            // Section 1 onward is everything after the first "=", so a value may itself contain
            // "=". A line such as "ИНН=7701234567" puts 7701234567 into column 2 and leaves ИНН
            // for the validation below.
            book->SetTextRC(row, 2, line.section(u'=', 1));
            // SetValidation takes no row or column, so the cell just written has to be selected
            // first; without this the tag would land on whatever cell was selected before.
            book->SetSelection(row, 2, row, 2);
            // The tag travels as the validation text of its cell, in square brackets:
            // "ИНН=7701234567" gives the text [ИНН]. The first argument, the rule, stays empty
            // because the cell only has to be labelled.
            book->SetValidation(QString(), u'[' + line.section(u'=', 0, 0) + u']');
        }
    }
    // Filling leaves the last sheet current; the book is handed over with its first sheet current
    // instead.
    book->SetSheet(1);
    return book;
}

QString SchemaOf(const QString& code)
{
    // The three editions of the profit-tax return have separate schemas, so the full format code
    // is the key here even though their files all start with NO_PRIB. A code without an entry
    // yields just ".rng" after the folder, so a new format needs its line here before Lint can
    // check it.
    static const QHash<QString, QString> ids = {
        {QStringLiteral("IMUD"), QStringLiteral("NO_IMUD_1_084_00_05_01_01")}, {QStringLiteral("ZEMA"), QStringLiteral("NO_ZEMA_1_074_00_05_01_01")},
        {QStringLiteral("ZEMND"), QStringLiteral("NO_ZEMND_1_075_00_05_01_01")}, {QStringLiteral("TRANA"), QStringLiteral("NO_TRANA_1_077_00_04_01_01")},
        {QStringLiteral("TRAND"), QStringLiteral("NO_TRAND_1_054_00_04_01_01")}, {QStringLiteral("NDS"), QStringLiteral("NO_NDS_1_003_00_05_01_01")},
        {QStringLiteral("PRIB"), QStringLiteral("NO_PRIB_1_002_00_05_01_03")}, {QStringLiteral("PRIB_02"), QStringLiteral("NO_PRIB_1_002_00_05_02_01")},
        {QStringLiteral("PRIB_03"), QStringLiteral("NO_PRIB_1_002_00_05_03_01")}};
    return kFixtures + ids.value(code) + QStringLiteral(".rng");
}

// xmllint's well-formedness and schema checks of a written return; "" when both pass.
QString Lint(const QString& path, const QString& code)
{
    // Well-formedness is tested on its own first, so that a broken file is reported as such and
    // not as a schema mismatch. Tool gives the exit code and the output as a pair; the output
    // becomes the failure text.
    const auto plain = Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (plain.first != 0)
        return plain.second;
    // The schema run is reached only with a well-formed file. Callers compare the result with an
    // empty string, so on failure the xmllint output appears directly in the test log.
    const auto schema = Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--relaxng"), SchemaOf(code), path});
    return schema.first == 0 ? QString() : schema.second;
}

// The file name of a return: the code, the office twice, INN (+KPP), the date, the GUID.
bool NamedByTheRule(const QString& path, const QString& code, const QString& innKpp)
{
    // Upper-case hexadecimal digits only, grouped 8-4-4-4-12: a GUID in lower case or in braces
    // does not match.
    static const QString guid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // The three arguments are put in by one arg call, in a single pass. Both anchors make it a
    // match of the whole name, so a prefix or a second extension fails. The date 20240410 is the
    // day that Writer and MakeRun both set; changing it in one place means changing it here too.
    const QRegularExpression re(QStringLiteral("^NO_%1_7701_7701_%2_20240410_%3\\.xml$").arg(code, innKpp, guid));
    return re.match(QFileInfo(path).fileName()).hasMatch();
}

TTaxReturnWriter Writer(const QString& folder)
{
    // A ten-digit INN with its KPP, and a fixed date, so that names and document dates are
    // predictable: 10 April 2024 appears as 20240410 in the identifier and as 10.04.2024 in
    // ДатаДок. Tests that need another taxpayer overwrite TaxINN afterwards.
    return TaxReturnWriter(folder, QStringLiteral("7701234567"), QStringLiteral("770101001"), QDate(2024, 4, 10));
}

}  // namespace

TEST(TaxReturnWriter, SheetValuesJoinedCleanedAndFirstWins)
{
    TTaxReturnWriter w;
    // The format code is set before the cells are loaded because the cleaning of values depends on
    // it, as the end of this test shows with П021803.
    w.TaxFormatCode = QStringLiteral("ZEMA");
    QList<TVNOCellValue> cells;
    // (tag, value in the cell)
    const char* const lines[][2] = {
        {"НПЮЛ_НаимОрг1", "ООО «Вектор-"}, {"ИНН", "7701234567--"}, {"НПЮЛ_НаимОрг2", "Трейд»"}, {"ИНН", "500100732259"},
        {"ДатаДок", "12.--"},              {"Доля", "12.5-"},         {"Пусто", "-"},            {"ДолСт", "1-/-2"},
        {"П021803", "0-.5"},              {"П022903", "0-.5"},      {"НаимДокПред", "Доверенность"}, {"НомКадастрЗУ1", "77:01:"},
        {"НомКадастрЗУ2", "0001001:1234"},
    };
    // The cells go in the order of the table. Numbered tags are joined under the name without the
    // number even when another tag stands between them: НПЮЛ_НаимОрг1 and НПЮЛ_НаимОрг2 become
    // НПЮЛ_НаимОрг, and the ИНН between them does not break the join.
    for (const auto& l : lines) {
        TVNOCellValue v;
        v.Name = U(l[0]);
        v.Value = U(l[1]);
        cells << v;
    }
    w.SetSheetValues(QStringLiteral("Титульный_Лист"), cells);
    // (tag asked for, value)
    const char* const expected[][2] = {
        {"НПЮЛ_НаимОрг", "ООО «Вектор-Трейд»"}, {"нпюл_наиморг", "ООО «Вектор-Трейд»"}, {"ИНН", "7701234567"}, {"ДатаДок", "12"},
        {"Доля", "12.5"},  {"Пусто", ""},  {"ДолСт", "1/2"},  {"П021803", "0.5"},  {"П022903", "0-.5"},
        // A representative's document is stored and found under its long name.
        {"НаимДокПред", "Доверенность"}, {"НомКадастрЗУ", "77:01:0001001:1234"},
    };
    // Filler dashes go and a dot left at the end goes with them: "12.--" reads as 12 and "1-/-2"
    // as 1/2. A name keeps its hyphen, as in Вектор-Трейд. Lookup ignores the case of the tag.
    // П021803 and П022903 hold the same text "0-.5", yet only the first is cleaned, so the rule
    // goes by tag and not by the look of the value.
    for (const auto& e : expected)
        EXPECT_EQ(w.GetSheetValue(U(e[0])), U(e[1])) << e[0];
    // The repeated ИНН is kept as a second line that is never read.
    EXPECT_EQ(w.SheetValues().size(), 10);
    // The same cells are loaded again under another format. П021803 now keeps its dash, so the
    // tags whose values are cleaned are chosen per format: "0-.5" was 0.5 under ZEMA and stays
    // 0-.5 under ZEMND.
    w.TaxFormatCode = QStringLiteral("ZEMND");
    w.SetSheetValues(QStringLiteral("Лист"), cells);
    EXPECT_EQ(w.GetSheetValue(QStringLiteral("П021803")), QStringLiteral("0-.5"));
}

TEST(TaxReturnWriter, WholeRoublesAndValuesTheFileCannotCarry)
{
    // One writer serves all cases of this test. Loading a sheet replaces the values of the one
    // before, but notes pile up, which is why the loop clears them.
    TTaxReturnWriter w;
    // (value, whole roubles, noted as rounded)
    const struct {
        const char* Value;
        qint64 Whole;
        // A note is due only when rounding changed the amount: 1234.00 becomes 1234 silently,
        // while 1234,49 becomes 1234 with a note. An empty value counts as 0 and is not noted.
        bool Noted;
    } cases[] = {{"", 0, false},          {"1234", 1234, false},    {"1234.00", 1234, false}, {"1234.50", 1235, true},
                 {"1234,49", 1234, true}, {"1 234 567", 1234567, false}, {"-7.5", -8, true},  {"0.00", 0, false},
                 {"12 345,67", 12346, true}};
    for (const auto& c : cases) {
        TVNOCellValue v;
        v.Name = QStringLiteral("НалБаза");
        v.Value = U(c.Value);
        // Cleared before each case, so that the size checked below counts the notes of this value
        // alone.
        w.Notes.clear();
        w.SetSheetValues(QStringLiteral("Разд_2"), {v});
        // Comma and point both serve as the decimal separator, and spaces between digits are
        // skipped. Halves go away from zero: 1234.50 gives 1235 and -7.5 gives -8.
        EXPECT_EQ(w.GetSheetInteger(QStringLiteral("НалБаза")), c.Whole) << c.Value;
        EXPECT_EQ(w.Notes.size(), c.Noted ? 1 : 0) << c.Value;
    }
    // This reads the note left by the last case of the table, so 12 345,67 has to stay the last
    // entry. The note quotes the value as it stood in the cell, space and comma included. value(0)
    // returns an empty string when there is no note, so a missing one shows as a mismatch and not
    // as a crash.
    EXPECT_EQ(w.Notes.value(0), QStringLiteral("Лист «Разд_2», показатель «НалБаза»: 12 345,67 округлено до 12346 руб."));
    // No number, or a character windows-1251 lacks: the sheet and the tag are named.
    const char* const refused[][3] = {{"НалБаза", "двенадцать", "не является числом"}, {"НалБаза", "1.2.3", "не является числом"},
                                      {"ОргНазв", "ООО ≠", "windows-1251"}};
    for (const auto& r : refused) {
        TVNOCellValue v;
        v.Name = U(r[0]);
        v.Value = U(r[1]);
        // Loading stands outside the try block on purpose of the check: the values must be
        // accepted here, and the refusal has to come from the reading below. An exception at this
        // point would fail the test.
        w.SetSheetValues(QStringLiteral("Разд_1"), {v});
        try {
            w.GetSheetInteger(U(r[0]));
            // Reached only when the reading returned normally, which is the failure here: each of
            // these values has to raise ETaxReturnError.
            ADD_FAILURE() << r[1];
        } catch (const ETaxReturnError& e) {
            // Both parts have to be in one message: the place, as sheet and tag, and the reason.
            // For "ООО ≠" the reason is the character set even though an integer was asked for, so
            // that check comes before the one for a number.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Лист «Разд_1», показатель «%1»").arg(U(r[0]))) && e.Message().contains(U(r[2])))
                << e.Message().toStdString();
        }
    }
}

TEST(TaxReturnWriter, FormatCodesOfWorkbooksAndNames)
{
    // (workbook name, edition of the form, format code)
    const struct {
        const char* Name;
        QDate Edition;
        const char* Code;
    } codes[] = {{"НАЛ_NIM_12", {}, "IMUD"},          {"nal_trnap_3", {}, "TRANA"},         {"НАЛ_TRND_4", {}, "TRAND"},
                 {"НАЛ_ZMLAP_5", {}, "ZEMA"},         {"НАЛ_ZMLND_6", {}, "ZEMND"},         {"НАЛ_NDS_7", {}, "NDS"},
                 {"PRB_1", QDate(2009, 12, 31), "PRIB"}, {"PRB_1", QDate(2010, 6, 1), "PRIB_02"}, {"PRB_1", QDate(2011, 1, 1), "PRIB_03"},
                 {"J_0503121_100", {}, ""}};
    // The form is found inside the workbook name regardless of case, with or without the НАЛ_
    // prefix. The edition date matters to the profit-tax form: the end of 2009 gives PRIB, June
    // 2010 PRIB_02 and the first day of 2011 PRIB_03. The other forms get their code even with a
    // null date, and a name of another kind gives an empty code.
    for (const auto& c : codes)
        EXPECT_EQ(TaxFormatCodeOfWorkbook(U(c.Name), c.Edition), U(c.Code)) << c.Name;
    EXPECT_TRUE(TTaxReturnWriter::Writes(QStringLiteral("PRIB")));
    // PRIB_04 looks like a further edition but has no filler. The later test of unknown formats
    // relies on the same code.
    EXPECT_FALSE(TTaxReturnWriter::Writes(QStringLiteral("PRIB_04")));
    EXPECT_TRUE(TTaxReturnWriter::Writes(QStringLiteral("ZEMND")));
    // (full name, surname|name|patronymic)
    const char* const names[][2] = {{"Петров  Петр Петрович", "Петров|Петр|Петрович"}, {"Оглы Али Ахмед оглы", "Оглы|Али|Ахмед оглы"},
                                    {"Иванов", "Иванов||"}, {"", "||"}};
    // The result has three parts whatever the input: an empty name gives three empty strings,
    // shown as "||". Repeated spaces count as one, and words beyond the second stay together in
    // the last part, so "Оглы Али Ахмед оглы" gives the patronymic "Ахмед оглы".
    for (const auto& n : names)
        EXPECT_EQ(SplitFullName(U(n[0])).join(u'|'), U(n[1])) << n[0];
}

// The edge cases of the fillers: a format, the sheets of a book and what the return then holds
// (texts of the file that must be there, that must not, or the fault's text) and the notes that
// name what the sheets left out.
TEST(TaxReturnWriter, EdgeCasesOfTheFillers)
{
    // The title tags shared by the transport cases. The string has no separator at its end, so
    // text added after it has to begin with "|" for another tag of the same sheet or ";" for the
    // next sheet.
    const QString title401 = QStringLiteral("ИНН=7701234567|КПП=770101001|ОргНазв=ООО Вектор|ОКВЭД=68.20|ГодПериодОтч=2024|ОргДиректор=Петров Петр");
    // Similar situations end differently by format, so a case cannot be carried over from one to
    // another. With both a sum to pay and a sum to reduce filled in, VAT section 1 turns 500 and
    // 300 into -300, PRIB 5.01 turns 1500 and 200 into 1300, and PRIB 5.02 turns the same 1500 and
    // 200 into -200.
    const struct {
        const char* Name;
        const char* Code;
        // The INN given to the writer, separate from the ИНН tag on a sheet. It goes into the file
        // identifier: ten digits are followed by the KPP, while the twelve digits of 500100732259
        // stand alone before the date.
        const char* Inn;
        // "sheet:tag=value|tag=value;sheet:…"
        QString Sheets;
        // Present holds literal pieces of the file, including attribute order, CRLF and
        // indentation, so a change of layout breaks them. Absent shows where reading stops: the
        // vehicles of the transport return end at the first missing number, so 01, 02, 03 and 05
        // leave out 05, while section 1.3 of PRIB 5.02 passes over an incomplete row 02 and still
        // takes row 03.
        QStringList Present, Absent;
        // Empty when the export must succeed. Otherwise the export must throw with this text in
        // its message, and Present, Absent and Notes are not looked at.
        const char* Fault;
        // The default lets cases without notes end at Fault. A note that is not listed here does
        // not fail a case, so an empty list does not claim that the writer kept silent.
        QStringList Notes = {};
    } cases[] = {
        {"no tags at all", "IMUD", "7701234567", QStringLiteral("Титул:"),
         {QStringLiteral("<Документ КНД=\"1152026\"/>")}, {QStringLiteral("СвНП")}, ""},
        {"12-digit INN, land return", "ZEMND", "500100732259",
         QStringLiteral("Титульный_Лист:ИНН=500100732259|Фамилия=Сидоров|Имя=Петр|Отчество=Ильич|ПрПодп=1"),
         {QStringLiteral("<НПФЛ ИННФЛ=\"500100732259\">"), QStringLiteral("НомКорр=\"0\""), QStringLiteral("_500100732259_20240410_")},
         {QStringLiteral("НПЮЛ"), QStringLiteral("СвПред")}, ""},
        {"correction 1, representative signs", "ZEMA", "7701234567",
         QStringLiteral("Титульный_Лист:ИНН=7701234567|НомКорр=1|ПрПодп=2|НаимДок=Доверенность"),
         {QStringLiteral("НомКорр=\"1\""), QStringLiteral("<СвПред НаимДок=\"Доверенность\"/>"), QStringLiteral("_77012345677701"),
          QStringLiteral("<НПЮЛ НаимОрг=\"\" ИННЮЛ=\"7701234567\" КПП=\"\"/>")},
         {QStringLiteral("<ФИО")}, ""},
        {"land section 2 before section 1, then twice the same code", "ZEMA", "7701234567",
         QStringLiteral("Разд_2:П020103=18210606011031000110|НомКадастрЗУ=77:01:1;Разд_1:КБК_1=18210606011031000110|ОКАТО_1=1|"
                        "КБК_2=18210606011031000110|ОКАТО_2=2;Разд_2 (2):П020103=18210606011031000110|НомКадастрЗУ=77:01:2|П020603=1"),
         {QStringLiteral("<СумПУ КБК=\"18210606011031000110\" ОКАТО=\"1\" НалПУ=\"0\">"), QStringLiteral("НомКадастрЗУ=\"77:01:2\"")},
         {QStringLiteral("77:01:1\""), QStringLiteral("ДоляЗУ")}, ""},
        {"property: block 3 alone, two section 1 sheets, section 2 by territory", "IMUD", "7701234567",
         QStringLiteral("Раздел_1:КБК3=18210602010021000110|ОКАТО3=111|НалПУ31=500|НалПУ32=200;"
                        "Раздел_1 (2):КБК1=18210602010021000110|ОКАТО1=222;"
                        "Раздел_2:ОКАТО=222|ВидИмущ=1|СтОст0101=10|СтЛьгИмущ0102=5|СтОст3112=7|СтЛьгИмущ312=2;"
                        "Раздел_2 (2):ОКАТО=222|ВидИмущ=2;Раздел_2 (3):ОКАТО=999|ВидИмущ=3"),
         {QStringLiteral("ОКАТО=\"111\" НалПУ=\"300\"/>"), QStringLiteral("<СумНалПУ КБК=\"18210602010021000110\" ОКАТО=\"222\">"),
          QStringLiteral("<ОстСтом0101 СтОст=\"10\"/>"), QStringLiteral("<ОстСтом3112 СтОст=\"7\" СтЛьгИмущ=\"2\"/>"),
          QStringLiteral("<РасОб ВидИмущ=\"2\"/>")},
         {QStringLiteral("ОстСтом0102"), QStringLiteral("ВидИмущ=\"3\"")}, ""},
        {"transport: a gap in the vehicles, kind 1, half-year", "TRANA", "7701234567",
         QStringLiteral("Титульный_лист:") + title401 + QStringLiteral("|ВидДок=1|ПериодОтч=6;Разд_1:КБК=1|ОКАТО=45;Разд_1 (2):КБК=2|ОКАТО=46;"
                                                           "Разд_2:ОКАТО=46|КодВидТС_01=a|КодВидТС_02=b|МаркаТС_02=М|ИдНомТС_02=VIN|"
                                                           "КодВидТС_03=c|КодВидТС_05=e"),
         {QStringLiteral("ВидДок=\"0\" ПериодОтч=\"22\""), QStringLiteral("<СвРукОрг Фамилия=\"Петров\" Имя=\"Петр\" Отчество=\"\"/>"),
          QStringLiteral("КодВидТС=\"c\""), QStringLiteral("<СумНалУпл КБК=\"1\" ОКАТО=\"45\" СумУплБюдж=\"0\"/>"),
          QStringLiteral("КодВидТС=\"b\" ИдНомТС=\"VIN\" МаркаТС=\"М\"")},
         {QStringLiteral("КодВидТС=\"e\""), QStringLiteral("ФИООтв")}, ""},
        {"transport: correction 2, a second title sheet starts a second document", "TRAND", "7701234567",
         QStringLiteral("Титульный_лист:") + title401 + QStringLiteral("|ВидДок=3|НомКоррект=2|ПериодОтч=6;Разд_1:КБК=1|ОКАТО=45;")
             + QStringLiteral("Титульный_лист (2):") + title401 + QStringLiteral("|ВидДок=2|УпПред=Орлов Олег|НаимДокПред=Доверенность;")
             + QStringLiteral("Разд_1 (2):КБК=3|ОКАТО=47;Разд_2:ОКАТО=45|КодВидТС_01=x;Разд_2 (2):ОКАТО=47|КодВидТС_01=y"),
         {QStringLiteral("ВидДок=\"2\""), QStringLiteral("<СвПред НаимДокПред=\"Доверенность\">"), QStringLiteral("КолДок=\"1\""),
          QStringLiteral("КодВидТС=\"y\"")},
         {QStringLiteral(" ПериодОтч="), QStringLiteral("КодВидТС=\"x\"")}, ""},
        {"transport: a section before the title sheet", "TRAND", "7701234567", QStringLiteral("Разд_1:КБК=1|ОКАТО=45"), {}, {},
         "Лист «Разд_1» стоит в книге раньше титульного листа"},
        {"property: kopecks and a character the file cannot carry", "IMUD", "7701234567",
         QStringLiteral("Титул:ИНН=7701234567|НПЮЛ_НаимОрг=ООО ≠"), {}, {}, "Лист «Титул», показатель «НПЮЛ_НаимОрг»"},
        {"VAT: a title sheet with the period only", "NDS", "7701234567", QStringLiteral("Титульный_лист:Период=21"),
         {QStringLiteral("Период=\"21\""), QStringLiteral("НомКорр=\"0\""), QStringLiteral("<НПФЛ ИННФЛ=\"\">"), QStringLiteral("<СвПред НаимДок=\"\"/>")},
         {QStringLiteral("НПЮЛ"), QStringLiteral("<НДС")}, ""},
        {"VAT: section 1 with both amounts", "NDS", "7701234567", QStringLiteral("Раздел_1:ОКАТО=1|КБК=2|П0104003=500|П0105003=300"),
         {QStringLiteral("<СумУплНП ОКАТО=\"1\" КБК=\"2\" СумПУ_173.1=\"-300\"/>")}, {}, "",
         {QStringLiteral("Лист «Раздел_1»: заполнены и сумма к уплате (П0104003), и сумма к возмещению (П0105003)")}},
        {"VAT: section 1 with the tax to pay only", "NDS", "7701234567", QStringLiteral("Раздел_1:ОКАТО=1|П0104003=500|СумПУ_173.5=0"),
         {QStringLiteral("<СумУплНП ОКАТО=\"1\" КБК=\"\" СумПУ_173.5=\"0\" СумПУ_173.1=\"500\"/>")}, {}, ""},
        {"VAT: section 1 with neither amount", "NDS", "7701234567", QStringLiteral("Раздел_1:ОКАТО=1"),
         {QStringLiteral("<СумУплНП ОКАТО=\"1\" КБК=\"\"/>")}, {QStringLiteral("СумПУ_173.1")}, ""},
        {"VAT: a seller of 10 digits, its name cleaned", "NDS", "7701234567",
         QStringLiteral("Раздел_2:Лист=1|НаимПрод1=ООО--Рога  и--|НаимПрод2=копыта|ИННПрод=7707083893|КБК=1|ОКАТО=2"),
         {QStringLiteral("<СумУплНА КБК=\"1\" ОКАТО=\"2\" СумИсчисл=\"0\" КодОпер=\"\">"),
          QStringLiteral("<СведПродЮЛ НаимПрод=\"ООО Рога и копыта\" ИННЮЛПрод=\"7707083893\"/>")},
         {QStringLiteral("СведПродФЛ"), QStringLiteral("КППИно")}, ""},
        {"VAT: a seller of 12 digits, two section 2 sheets, one without its sheet number", "NDS", "7701234567",
         QStringLiteral("Раздел_2:Лист=1|НаимПрод=Сидоров - Петр  Ильич Оглы|ИННПрод=500100732259|СумИсчислНА=7;Раздел_2 (2):ИННПрод=7707083893"),
         {QStringLiteral("<СведПродФЛ ИННФЛПрод=\"500100732259\">"), QStringLiteral("<ФИОПрод Фамилия=\"Сидоров\" Имя=\"Петр\" Отчество=\"Ильич Оглы\"/>"),
          QStringLiteral("СумИсчислНА=\"7\"")},
         {QStringLiteral("СведПродЮЛ")}, "", {QStringLiteral("Лист «Раздел_2 (2)»: не заполнен номер листа («Лист»), раздел 2 не выгружен")}},
        {"VAT: section 3 totals, a taxed line and kopecks", "NDS", "7701234567",
         QStringLiteral("Раздел_3:Лист=1|П0324005=70|П0301003=10;Раздел_3 (2):Лист=2|П0302005=12,50|СумНалСтав0=4|НалВычТамож=1|НалУплТО=3"),
         {QStringLiteral("НалПУ164=\"0\""), QStringLiteral("<РеалТов18 НалБаза=\"10\" СумНал=\"0\"/>"), QStringLiteral("<РеалТов10 НалБаза=\"0\" СумНал=\"13\"/>"),
          QStringLiteral("<СумНалВосст СумНалСтав0=\"4\"/>"), QStringLiteral("<НалВычТамож НалУплТО=\"3\"/>")},
         {QStringLiteral("НалПУ164=\"70\""), QStringLiteral("СумНалВыч ")}, "",
         {QStringLiteral("Лист «Раздел_3 (2)», показатель «П0302005»: 12,50 округлено до 13 руб.")}},
        {"VAT: section 3 to refund", "NDS", "7701234567", QStringLiteral("Раздел_3:Лист=1|П0324005=70"), {QStringLiteral("<СумУпл164 НалПУ164=\"70\"/>")}, {}, ""},
        {"VAT: appendix 1 with gaps in its years, a second one without its operation", "NDS", "7701234567",
         QStringLiteral("Приложение_1:КодОпНедв=1010801|ДатаВводОН=01.02.2020|ДатаНачАмОтч=01.03.2020|ГодОтч_02=2022|ГодОтч_10=2020|НалГод_10=7;"
                        "Приложение_1 (2):НаимНедв=Цех"),
         {QStringLiteral("<СумВосУпл НаимНедв=\"\" КодОпНедв=\"1010801\" ДатаВводОН=\"01.02.2020\" ДатаНачАмОтч=\"01.03.2020\" СтВводОН=\"0\" НалВычОН=\"0\">"),
          QStringLiteral("<АдрМННед КодРегион=\"\"/>"), QStringLiteral("<СведНалГод ГодОтч=\"2022\"/>"), QStringLiteral("<СведНалГод ГодОтч=\"2020\" НалГод=\"7\"/>")},
         {QStringLiteral("Цех")}, "", {QStringLiteral("Лист «Приложение_1 (2)»: не заполнен код операции")}},
        {"VAT: appendix 2, its last row", "NDS", "7701234567", QStringLiteral("Приложение_2:КППИнУч_23=770301001|СумНалИсч_23=5"),
         {QStringLiteral("<СумВычИн>"), QStringLiteral("<СведНалГодИ КППИнУч=\"770301001\" СумНалИсч=\"5\"/>")}, {}, ""},
        {"VAT: section 4 with row 17, then row 3, then no row", "NDS", "7701234567",
         QStringLiteral("Раздел_4:КодОпер_17=1010401|НалБаза_17=5|СумУменИтог=9;Раздел_4 (2):НалБаза_03=6|СумУменИтог=8;Раздел_4 (3):СумУменИтог=1"),
         {QStringLiteral("<НалПодтв0 СумУменИтог=\"8\">"), QStringLiteral("<СумОпер4 КодОпер=\"1010401\" НалБаза=\"5\"/>"),
          QStringLiteral("<СумОпер4 КодОпер=\"\" НалБаза=\"6\"/>")},
         {QStringLiteral("СумУменИтог=\"1\"")}, "", {QStringLiteral("Лист «Раздел_4 (3)»: не заполнена ни одна строка раздела 4")}},
        {"VAT: section 5 rows take their own tags", "NDS", "7701234567",
         QStringLiteral("Раздел_5:ОтчетГод=2023|Период=21|КодОпер_02=1010402|НалБазаНеПод_02=30|НалВычНеПод_02=5|НалВычПод_02=99|"
                        "НалБазаПод_05=40|КодОпер_05=1010403;Раздел_5 (2):Период=22"),
         {QStringLiteral("<НалВычПред0 ОтчетГод=\"2023\" Период=\"21\">"), QStringLiteral("<СумОпер5 КодОпер=\"1010402\" НалБазаНеПод=\"30\" НалВычНеПод=\"5\"/>"),
          QStringLiteral("<СумОпер5 КодОпер=\"1010403\" НалБазаПод=\"40\" НалВычПод=\"0\"/>")},
         {QStringLiteral("\"99\""), QStringLiteral("Период=\"22\"")}, "", {QStringLiteral("Лист «Раздел_5 (2)»: не заполнен отчетный год")}},
        {"VAT: section 6 takes the tax to pay before the tax to reduce", "NDS", "7701234567",
         QStringLiteral("Раздел_6:НалБазаИт=10|П0602004=3|П0603004=4|НалБаза_01=10|КодОпер_01=1010405"),
         {QStringLiteral("<НалНеПодтв0 НалБазаИт=\"10\" СумНал164Ит=\"0\" НалИсчислИт=\"3\">"),
          QStringLiteral("<СумОпер6 КодОпер=\"1010405\" НалБаза=\"10\" СумНал164=\"0\"/>")}, {}, ""},
        {"VAT: section 7 rows 01 and 02, a sheet naming no section", "NDS", "7701234567",
         QStringLiteral("Раздел_7:КодОпер_01=1010800|СтРеалТов_01=10|КодОпер_02=1010811|СтРеалТов_02=20;Пояснения:КодОпер_01=1"),
         {QStringLiteral("<СумОпер7 КодОпер=\"1010800\" СтРеалТов=\"10\" СтПриобТов=\"0\" НалНеВыч=\"0\"/>"),
          QStringLiteral("<СумОпер7 КодОпер=\"1010811\" СтРеалТов=\"20\" СтПриобТов=\"0\" НалНеВыч=\"0\"/>")},
         {QStringLiteral("ОплПостСв6Мес")}, "", {QStringLiteral("Лист «Пояснения»: в имени листа нет раздела декларации, лист не выгружен")}},
        {"VAT: appendix 1 without the dates of its object", "NDS", "7701234567", QStringLiteral("Приложение_1:КодОпНедв=1010801|ДатаНачАмОтч=01.03.2020"),
         {}, {}, "Не дата ДД.ММ.ГГГГ «»: Документ/НДС/СумУпл164/СумВосУпл[1], атрибут ДатаВводОН"},
        {"PRIB 5.01: a title sheet with the period only", "PRIB", "7701234567", QStringLiteral("Лист01:Период=21"),
         {QStringLiteral("<Документ КНД=\"1151006\" Период=\"21\">"), QStringLiteral("<Прибыль>\r\n      <НалПУ/>")},
         {QStringLiteral("НомКорр"), QStringLiteral("СвНП"), QStringLiteral("ДатаДок")}, ""},
        {"PRIB 5.02: a title sheet with the period only", "PRIB_02", "7701234567", QStringLiteral("Лист01:Период=21"),
         {QStringLiteral("ДатаДок=\"10.04.2024\" Период=\"21\" ОтчетГод=\"\" КодНО=\"\" НомКорр=\"\" ПоМесту=\"\""),
          QStringLiteral("<НПЮЛ НаимОрг=\"\" ИННЮЛ=\"\" КПП=\"\"/>"), QStringLiteral("<Подписант ПрПодп=\"\">"),
          QStringLiteral("<ФИО Фамилия=\"\" Имя=\"\" Отчество=\"\"/>")},
         {QStringLiteral("Тлф"), QStringLiteral("СвПред"), QStringLiteral("Прибыль")}, ""},
        {"PRIB 5.03: correction 1, a representative, a reorganisation", "PRIB_03", "7701234567",
         QStringLiteral("Лист01:НомКорр=1|ПрПодп=2|НаимДок=Доверенность|ФормРеорг=5|ИННР=7702000000|КППР=770201001"),
         {QStringLiteral("НомКорр=\"1\""), QStringLiteral("<СвПред НаимДок=\"Доверенность\"/>"),
          QStringLiteral("<СвРеоргЮЛ ФормРеорг=\"5\" ИННЮЛ=\"7702000000\" КПП=\"770201001\"/>")}, {}, ""},
        {"PRIB 5.03: head signs, reorganisation code 0", "PRIB_03", "7701234567", QStringLiteral("Лист01:ПрПодп=1|НаимДок=Доверенность|ФормРеорг=0|ИННР=1"),
         {QStringLiteral("<СвРеоргЮЛ ФормРеорг=\"0\"/>")}, {QStringLiteral("СвПред"), QStringLiteral("Доверенность")}, ""},
        {"PRIB 5.01: section 1.1, both amounts give their difference", "PRIB", "7701234567",
         QStringLiteral("Разд1_1_1:ТипНП=1|ФедБдж_КБК=182|ФедБдж_НалПУ1=1500|ФедБдж_НалПУ2=200|СубБдж_КБК=183;Разд1_1_1 (2):ОКАТО=1"),
         {QStringLiteral("<ФедБдж КБК=\"182\" НалПУ=\"1300\"/>"), QStringLiteral("<СубБдж КБК=\"183\"/>")}, {QStringLiteral("ОКАТО=\"1\"")}, "",
         {QStringLiteral("Лист «Разд1_1_1»: заполнены и сумма к уплате («ФедБдж_НалПУ1»), и сумма к уменьшению («ФедБдж_НалПУ2»)"),
          QStringLiteral("Лист «Разд1_1_1 (2)»: не заполнен показатель «ТипНП», лист не выгружен")}},
        {"PRIB 5.02: section 1.1, the sum to reduce stands; no amount, no budget", "PRIB_02", "7701234567",
         QStringLiteral("Разд_1_1_1:ТипНП=1|ФедБдж_КБК=182|ФедБдж_НалПУ1=1500|ФедБдж_НалПУ2=200|СубБдж_КБК=183|СубБдж_НалПУ2=50"),
         {QStringLiteral("<НалПУАв ТипНП=\"1\" ОКАТО=\"\">"), QStringLiteral("<ФедБдж КБК=\"182\" НалПУ=\"-200\"/>"),
          QStringLiteral("<СубБдж КБК=\"183\" НалПУ=\"-50\"/>")}, {}, ""},
        {"PRIB 5.03: section 1.1 without amounts writes no budget element", "PRIB_03", "7701234567",
         QStringLiteral("Разд_1_1_1:ТипНП=1|ФедБдж_КБК=182"), {QStringLiteral("<НалПУАв ТипНП=\"1\" ОКАТО=\"\"/>")}, {QStringLiteral("ФедБдж")}, ""},
        {"PRIB 5.02: section 1.3 rows with gaps; row 23 is never read", "PRIB_02", "7701234567",
         QStringLiteral("Разд_1_1_3:ВидПлат=1|Срок_01=28.04.2024|НалПУ_01=10|Срок_02=28.05.2024|Срок_03=28.06.2024|НалПУ_03=30|Срок_23=1|НалПУ_23=1"),
         {QStringLiteral("<УплСрок Срок=\"28.04.2024\" НалПУ=\"10\"/>"), QStringLiteral("<УплСрок Срок=\"28.06.2024\" НалПУ=\"30\"/>")},
         {QStringLiteral("28.05.2024"), QStringLiteral("НалПУ=\"1\"")}, ""},
        {"PRIB 5.01: section 1.3 scan, the last line a date alone", "PRIB", "7701234567",
         QStringLiteral("Разд1_1_3:ВидПлат=1|Срок=28.04.2024|НалПУ=10|Срок=28.05.2024"),
         {QStringLiteral("<УплСрок Срок=\"28.04.2024\" НалПУ=\"10\"/>"), QStringLiteral("<УплСрок Срок=\"28.05.2024\"/>")}, {}, ""},
        {"PRIB 5.01: appendices find their sheet 02 by its type; appendix 4 rows by scan", "PRIB", "7701234567",
         QStringLiteral("Лист02:ТипНП=1|НалБаза=10;Лист02 (2):ТипНП=2|НалБаза=20;Прил2_Л02:ТипНП=2|ПрямРасхРеал=5;Прил2_Л02 (2):ТипНП=3|ПрямРасхРеал=6;"
                        "Прил4_Л02:ТипНП=2|Год=2008|ОстУбыт=500|Год=2009|ОстУбыт=700"),
         {QStringLiteral("<РасчНал ТипНП=\"1\" НалБаза=\"10\"/>"),
          QStringLiteral("<РасчНал ТипНП=\"2\" НалБаза=\"20\">\r\n        <РасхРеалВнеРеал>\r\n          <РасхРеал ПрямРасхРеал=\"5\"/>"),
          QStringLiteral("<ОстУбытНачПерГод Год=\"2008\" ОстУбыт=\"500\"/>\r\n          <ОстУбытНачПерГод Год=\"2009\" ОстУбыт=\"700\"/>")},
         {QStringLiteral("ПрямРасхРеал=\"6\"")}, "", {QStringLiteral("Лист «Прил2_Л02 (2)»: нет листа 02 с типом налогоплательщика «3»")}},
        {"PRIB 5.02: a continuation sheet before its main sheet, then after it", "PRIB_02", "7701234567",
         QStringLiteral("А Лист02(прод):АвНачисл=7;Лист02:ТипНП=1|НалБаза=10|АвНачисл=99;Лист02(прод):АвНачисл=8"),
         {QStringLiteral("<РасчНал ТипНП=\"1\" НалБаза=\"10\" АвНачисл=\"8\"/>")}, {QStringLiteral("\"7\""), QStringLiteral("\"99\"")}, "",
         {QStringLiteral("Лист «А Лист02(прод)»: лист продолжения стоит раньше своего основного листа")}},
        {"PRIB 5.03: continuations of sheet 02 and appendix 2, the appendix of the second type", "PRIB_03", "7701234567",
         QStringLiteral("1 Лист02:ТипНП=1;2 Лист02:ТипНП=2;2 Лист02_прод:АвПлатУпл1Кв=4;Прил_2_Л02:ТипНП=2|ПрямРасхРеал=5;"
                        "Прил_2_Л02_1прод:ПриобРеалЦБ=6|МетодНачАморт=1;Прил_2_Л02_2прод:УбытПрошПер=7;Прил_5_Л02:ТипНП=2|ОбРасч=1|СумНалП1=3|КППОП=770101001"),
         {QStringLiteral("<РасчНал ТипНП=\"2\" АвПлатУпл1Кв=\"4\">"), QStringLiteral("<РасхРеал ПрямРасхРеал=\"5\" ПриобРеалЦБ=\"6\"/>"),
          QStringLiteral("<СумАморт МетодНачАморт=\"1\"/>"), QStringLiteral("<РасхВнеРеал/>"), QStringLiteral("<УбытПриравн УбытПрошПер=\"7\"/>"),
          QStringLiteral("<РаспрНалСубРФ ТипНП=\"2\" ОбРасч=\"1\" НаимОП=\"\" КППОП=\"770101001\" ОбязУплНалОП=\"\" СумНалП=\"3\"/>"),
          QStringLiteral("<РасхРеалВнеРеал ТипНП=\"2\">")},
         {}, ""},
        {"PRIB 5.02: a number that is no number gives 0 and a note; 12.50 is rounded", "PRIB_02", "7701234567",
         QStringLiteral("Лист02:ТипНП=1|НалБаза=много|ДохРеал=12.50"), {QStringLiteral("ДохРеал=\"13\" НалБаза=\"0\"")}, {}, "",
         {QStringLiteral("Лист «Лист02», показатель «НалБаза»: значение «много» не является числом, записан 0"),
          QStringLiteral("Лист «Лист02», показатель «ДохРеал»: 12.50 округлено до 13 руб.")}},
        {"PRIB 5.01: sheet 03 with dividends and income on securities on one sheet", "PRIB", "7701234567",
         QStringLiteral("Лист03:ВидДив=1|НалИсчисл=5|УвДивРО9=1-2|НалДохЦБ_ВидДоход=2|НалДохЦБ_НалБаза=7;Лист03 (2):НалИсчисл=1"),
         {QStringLiteral("<НалДохДив ВидДив=\"1\" НалИсчисл=\"5\">"), QStringLiteral("<РаспрДив УвДивРО9=\"12\"/>"),
          QStringLiteral("<НалДохЦБ ВидДоход=\"2\" НалБаза=\"7\"/>")},
         {}, "", {QStringLiteral("Лист «Лист03 (2)»: не заполнены показатели «ВидДив» и «НалДохЦБ_ВидДоход»")}},
        {"PRIB 5.02: sheet 03 sections А and В, the head of the recipient", "PRIB_02", "7701234567",
         QStringLiteral("Лист03(РазделА):ВидДив=1;Лист03(РазделВ):СумДив=10|ДатаПерДив=01.04.2024|НаимПолуч=ООО Р|Фамилия=Иванов|КодРегион=77"),
         {QStringLiteral("<НалДохДив ВидДив=\"1\" НалПер=\"\" ОтчетГод=\"\" ДивВсего=\"0\"/>"),
          QStringLiteral("<РеестрСумДив ДатаПерДив=\"01.04.2024\" СумДив=\"10\" СумНал=\"0\">"), QStringLiteral("<СвПолуч НаимПолуч=\"ООО Р\">"),
          QStringLiteral("<МНПолуч КодРегион=\"77\"/>"), QStringLiteral("<ФИОРук Фамилия=\"Иванов\" Имя=\"\"/>")},
         {QStringLiteral("Отчество")}, ""},
        {"PRIB 5.02: sheet 06 over its continuation sheets", "PRIB_02", "7701234567",
         QStringLiteral("А Лист06(прод1):П0601903=4;Лист06:П0601203=100|П0600103=1|П0601903=6;Лист06(прод1):П0601903=5|П0601203=999;"
                        "Лист06(прод2):П0605303=8|П0604903=3"),
         {QStringLiteral("<ДохРасНалБазаНПФ СумПенсРез=\"100\" НалБаза=\"8\">"), QStringLiteral("<ДоходНПФ ДоходНПФВс=\"1\"/>"),
          QStringLiteral("<ДоходНПФСтРеф ДоходНПФСтРефВс=\"0\"/>"), QStringLiteral("<Расход РасходВс=\"5\"/>"),
          QStringLiteral("<ОтчРазмРезУстав ОтчРазмРезУставВс=\"0\"/>"), QStringLiteral("<ДрИнвВлож НалБаза=\"3\"/>")},
         {QStringLiteral("999"), QStringLiteral("\"4\""), QStringLiteral("\"6\"")}, "",
         {QStringLiteral("Лист «А Лист06(прод1)»: лист продолжения стоит раньше своего основного листа")}},
        {"PRIB 5.03: sheet 06 without line 012 fills nothing, nor its continuation", "PRIB_03", "7701234567",
         QStringLiteral("Лист06:П0600103=1;Лист06_1прод:П0601703=2"), {}, {QStringLiteral("ДохРасНалБазаНПФ")}, "",
         {QStringLiteral("Лист «Лист06»: не заполнен показатель «П0601203»"), QStringLiteral("Лист «Лист06_1прод»: лист продолжения стоит раньше")}},
        {"PRIB 5.01: sheet 06 on one sheet, lines 049 and 053", "PRIB", "7701234567", QStringLiteral("Лист06:П0604903=3|П0605303=8|П0602303=1-5"),
         {QStringLiteral("<ДохРасНалБазаНПФ ПроцДохРазмРез=\"15\" НалБаза=\"8\">"), QStringLiteral("<ДрИнвВлож НалБаза=\"3\"/>")}, {}, ""},
        {"PRIB 5.01: two sheets 07, the later sheet's rows first", "PRIB", "7701234567",
         QStringLiteral("Лист07:КодВидПост=A|СтИмущСрд=1|КодВидПост=B|ДатаПост=01.02.2024|СумНеИсп=2;Лист07 (2):КодВидПост=C|СумИспНазн=3"),
         {QStringLiteral("<СвЦелСред КодВидПост=\"C\" СумИспНазн=\"3\"/>\r\n        <СвЦелСред КодВидПост=\"A\" СтИмущСрд=\"1\"/>\r\n"
                         "        <СвЦелСред КодВидПост=\"B\" ДатаПост=\"01.02.2024\" СумНеИсп=\"2\"/>")}, {}, ""},
        {"PRIB 5.02: sheet 07 rows 1 and 3; row 10 is never read; a sheet without its guard", "PRIB_02", "7701234567",
         QStringLiteral("Лист07:СтИмущСрдИт=9|КодВидПост_01=A|СтИмущСрд_01=4|КодВидПост_03=C|КодВидПост_10=J;Лист07 (2):КодВидПост_01=Z"),
         {QStringLiteral("<ЦелИспИмущ СтИмущСрдИт=\"9\">"), QStringLiteral("<СвЦелСред КодВидПост=\"A\" СтИмущСрд=\"4\"/>"),
          QStringLiteral("<СвЦелСред КодВидПост=\"C\"/>")},
         {QStringLiteral("\"J\""), QStringLiteral("\"Z\"")}, "", {QStringLiteral("Лист «Лист07 (2)»: не заполнен показатель «СтИмущСрдИт»")}},
        {"PRIB 5.03: the appendix to the return, an expense of row 5 and an income of row 2", "PRIB_03", "7701234567",
         QStringLiteral("Приложение:КодВидРасход_05=20|СумРасход_05=70|КодВидДоход_02=10"),
         {QStringLiteral("<СвЦелСред КодВидДоход=\"10\" СумДоход=\"0\"/>\r\n        <СвЦелСред КодВидРасход=\"20\" СумРасход=\"70\"/>")}, {}, ""},
        {"PRIB 5.02: sheet 05 writes its always amounts; sheet 04 without its guard fills nothing", "PRIB_02", "7701234567",
         QStringLiteral("Лист05:ВидОпер=1|ДохВыбытПогаш=100|Прибыль=40;Лист05 (2):ВидОпер=2|СумОтклРЦ=5;Лист04:НалБаза=3"),
         {QStringLiteral("<НалБазОпОсоб ВидОпер=\"1\" ДохВыбытПогаш=\"100\" Прибыль=\"40\" НалБаза=\"0\"/>"),
          QStringLiteral("<НалБазОпОсоб ВидОпер=\"2\" ДохВыбытПогаш=\"0\" СумОтклРЦ=\"5\" Прибыль=\"0\" НалБаза=\"0\"/>")},
         {QStringLiteral("НалДохСтав")}, "", {QStringLiteral("Лист «Лист04»: не заполнен показатель «ВидДоход», лист не выгружен")}},
        {"PRIB 5.03: sheet 05 reads the price deviation into its new attribute; sheet 04", "PRIB_03", "7701234567",
         QStringLiteral("Лист05:ВидОпер=1|СумОтклРЦ=5;Лист04:ВидДоход=2|СтавНал=9|НалНачислПосл=4"),
         {QStringLiteral("СумОтклМинЦ=\"5\""), QStringLiteral("<НалДохСтав ВидДоход=\"2\" НалБаза=\"0\" СтавНал=\"9\" НалИсчисл=\"0\" НалНачислПосл=\"4\"/>")},
         {QStringLiteral("СумОтклРЦ")}, ""},
        {"VAT: an amount that is no number", "NDS", "7701234567", QStringLiteral("Раздел_1:П0104003=пятьсот"), {}, {},
         "Лист «Раздел_1», показатель «П0104003»: значение «пятьсот» не является числом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for every case, deleted at the end of the iteration, so that the file
        // counts below concern this case alone.
        QTemporaryDir out;
        QList<QPair<QString, QStringList>> sheets;
        // Empty pieces are kept here, so a stray ";" at the end would add a sheet without a name;
        // among the tags of a sheet they are dropped. For "Разд_2:НомКадастрЗУ=77:01:1" the name
        // is the part before the first colon and the rest stays whole.
        for (const QString& sheet : c.Sheets.split(u';'))
            sheets.append({sheet.section(u':', 0, 0), sheet.section(u':', 1).split(u'|', Qt::SkipEmptyParts)});
        // Declared before the writer, because the writer holds a bare pointer to it and the book
        // has to live through the export.
        const auto book = PlainBook(sheets);
        TTaxReturnWriter w = Writer(out.path());
        w.TaxINN = U(c.Inn);
        w.TaxBook = book.get();
        try {
            // A false result here is fatal and leaves the whole test, so the cases after it do not
            // run; an exception is handled per case below.
            ASSERT_TRUE(w.ExportTaxReturnXML(U(c.Code)));
            // Reached only when nothing was thrown, so a case that expects a fault fails at this
            // point.
            EXPECT_STREQ(c.Fault, "");
        } catch (const EDnError& e) {
            // The test for a non-empty Fault is needed because every message contains the empty
            // string; without it an unexpected exception would pass in a case that should succeed.
            EXPECT_TRUE(*c.Fault && e.Message().contains(U(c.Fault))) << e.Message().toStdString();
            // A refused export must leave nothing behind. Hidden files are listed as well, so that
            // a half-written file under a dotted name would be noticed.
            EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            continue;
        }
        // A finished export lets go of the workbook, so a writer used again needs TaxBook set
        // anew.
        EXPECT_EQ(w.TaxBook, nullptr);
        ASSERT_TRUE(QFile::exists(w.FilePath));
        // Exactly one file, hidden ones counted, so no working copy stays beside the return.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_EQ(Lint(w.FilePath, U(c.Code)).toStdString(), "");
        // The file is decoded from windows-1251 before the search, so the expected pieces can be
        // written as ordinary Unicode strings. The whole text goes into the failure message.
        const QString text = Utf8(w.FilePath, "CP1251");
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n")));
        for (const QString& p : c.Present)
            EXPECT_TRUE(text.contains(p)) << "missing " << p.toStdString() << "\n" << text.toStdString();
        for (const QString& a : c.Absent)
            EXPECT_FALSE(text.contains(a)) << "present " << a.toStdString() << "\n" << text.toStdString();
        // The listed text may be just a part of the note, but exactly one note has to contain it:
        // none at all, or the same note twice, fails.
        for (const QString& n : c.Notes)
            EXPECT_TRUE(w.Notes.filter(n).size() == 1) << "no note " << n.toStdString() << "\n" << w.Notes.join(u'\n').toStdString();
    }
}

TEST(TaxReturnWriter, UnknownFormatsAndAMissingFolderWriteNothing)
{
    QTemporaryDir out;
    const auto book = PlainBook({{QStringLiteral("Титул"), {QStringLiteral("ИНН=7701234567")}}});
    TTaxReturnWriter w = Writer(out.path());
    // An empty INN is written as twelve zeros without a KPP after them, which the identifier below
    // shows.
    w.TaxINN.clear();
    w.TaxBook = book.get();
    // No filler of the code: false, the workbook left as given; the identifier already made.
    EXPECT_FALSE(w.ExportTaxReturnXML(QStringLiteral("PRIB_04")));
    EXPECT_EQ(w.TaxBook, book.get());
    // The identifier takes the format code up to its underscore, so PRIB_04 gives NO_PRIB. Only
    // the start is compared, since the GUID that follows differs with every run.
    EXPECT_TRUE(w.TaxFileId.startsWith(QStringLiteral("NO_PRIB_7701_7701_000000000000_20240410_"))) << w.TaxFileId.toStdString();
    w.TaxOutputFolder = out.filePath(QStringLiteral("нет"));
    // IMUD does have a filler, so this call gets further and fails on the folder, which does not
    // exist. The workbook is released on this path too, as the next check confirms.
    EXPECT_THROW(w.ExportTaxReturnXML(QStringLiteral("IMUD")), EDnError);
    EXPECT_EQ(w.TaxBook, nullptr);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(TaxReturnWriter, EveryTagOfTheProfitTemplateIsReadOnItsSheet)
{
    // The template of the 5.03 return: every sheet is routed, every tag of a sheet is read there,
    // and every tag the sheet is read by has its cell.
    const auto book = TaxReturnTemplate(QStringLiteral("PRB"));
    QStringList names;
    for (const auto& [sheet, tags] : TemplateTags(*book)) {
        SCOPED_TRACE(sheet.toStdString());
        names << sheet;
        // The 2 picks the table of the 5.03 edition; the check after the loop uses 0 for an
        // edition that has no sheet "Приложение".
        const QStringList read = ProfitSheetTags(2, sheet);
        // An empty list means that no filler is tied to a sheet of this name. The comparison below
        // would then report every tag as unread, so the test ends here instead.
        ASSERT_FALSE(read.isEmpty());
        QStringList unread, missing, twice;
        for (const QString& tag : tags) {
            if (!read.contains(tag))
                unread << tag;
            // Two cells with one tag count as a mistake of the template, since a plain lookup
            // takes the first and ignores the second. The second condition lists such a tag once.
            if (tags.count(tag) > 1 && !twice.contains(tag))
                twice << tag;
        }
        for (const QString& tag : read)
            if (!tags.contains(tag))
                missing << tag;
        EXPECT_TRUE(unread.isEmpty()) << "not read: " << unread.join(u' ').toStdString();
        EXPECT_TRUE(missing.isEmpty()) << "no cell: " << missing.join(u' ').toStdString();
        EXPECT_TRUE(twice.isEmpty()) << "two cells: " << twice.join(u' ').toStdString();
    }
    // A fixed count, because the loop passes just as well over a template that has lost a sheet.
    // Adding a sheet to the form means changing this number.
    EXPECT_EQ(names.size(), 24) << names.join(u' ').toStdString();
    // removeDuplicates returns how many entries it dropped, so 0 means that all the sheet names
    // differ.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_TRUE(ProfitSheetTags(0, QStringLiteral("Приложение")).isEmpty());

    // A template left empty gives the bare document, and a valid one.
    QTemporaryDir out;
    TTaxReturnWriter w = Writer(out.path());
    w.TaxBook = book.get();
    ASSERT_TRUE(w.ExportTaxReturnXML(QStringLiteral("PRIB_03")));
    EXPECT_EQ(Lint(w.FilePath, QStringLiteral("PRIB_03")).toStdString(), "");
    // The element closes itself and has no attribute but КНД, so sheets without values add nothing
    // to the return.
    EXPECT_TRUE(Utf8(w.FilePath, "CP1251").contains(QStringLiteral("<Документ КНД=\"1151006\"/>")));
    // A wholly empty sheet is passed over without a note. The notes about an unfilled guard tag in
    // the edge cases arise on sheets where other tags do have values.
    EXPECT_TRUE(w.Notes.isEmpty()) << w.Notes.join(u'\n').toStdString();
}

// Builds on a storage fixture T, so the same tests run against each storage in TVNOStorages. SetUp
// places one legal entity, seven forms and seven filled workbooks; MakeRun then assembles an
// upload over them. As the base depends on the template parameter, its members need T:: here and
// this-> in the tests.
template <class T>
class TaxReturnExport : public T
{
protected:
    // Forms holds the templates, Out the filled workbooks the journal refers to, and Target the
    // written returns. Keeping Target apart lets the tests count its files without meeting the
    // inputs.
    QTemporaryDir Forms, Out, Target;
    // Messages of the run in the order they came, each as "caption|text".
    QStringList Said;

    void SetUp() override
    {
        // The base opens the storage, so it has to go first; the lines below already use Db. A
        // failed ASSERT in SetUp keeps the test body from running.
        T::SetUp();
        // Only the returns are marked: the suite's own row has no workbook here.
        ASSERT_TRUE(T::Db->DeleteRows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")));
        ASSERT_TRUE(T::Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        // The id 1 is what the journal rows below carry in _IDURL_, and that ties every return to
        // this entity.
        ASSERT_TRUE(Entity(1, "7701234567", "770101001", "7701"));
        ASSERT_TRUE(InstallTemplates(Forms.path()));
        // The order of this table is the order of the results: the lists of names and codes in the
        // test of the seven returns repeat it, so a form added here has to be added there at the
        // same place.
        const char* const forms[][3] = {{"NIM", "Налог на имущество"}, {"ZMLAP", "Земельный налог, авансы"}, {"ZMLND", "Земельный налог"},
                                        {"TRNAP", "Транспортный налог, авансы"}, {"TRND", "Транспортный налог"},
                                        {"NDS", "Налог на добавленную стоимость"}, {"PRB", "Налог на прибыль организаций"}};
        int id = 20;
        for (const auto& f : forms) {
            // Form ids run from 21 to 27, and each journal row takes ten times its form's id, so
            // the two are easily told apart: property tax is form 21 with row 210.
            ++id;
            const QString name = U(f[0]);
            ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                         {{"_ID_", cds::Value(id)}, {"_CODE_", cds::Value(QStringLiteral("НАЛ_") + name)},
                                          {"_DESCR_", S(f[1])}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")},
                                          // The profit-tax form of the edition written as 5.03.
                                          {"_FORMDATE_", cds::Value(QDate(2011, 1, 1))}}));
            // This name is what the format code is worked out from, as in НАЛ_NIM_210 giving IMUD.
            // For НАЛ_PRB_270 the edition date of the form, 1 January 2011, decides as well and
            // gives PRIB_03.
            const QString file = QStringLiteral("НАЛ_%1_%2").arg(name).arg(id * 10);
            ASSERT_TRUE(T::Db->WriteJournalRow(id * 10, id, {{"_IDURL_", cds::Value(1)}, {"_FILENAME_", cds::Value(file)},
                                                             {"_ISOUT_", S("1")}, {"_IFIN_", S("БТ")}}));
            // The journal keeps the name without an extension; the file itself gets .VTS and goes
            // to the folder that MakeRun passes as FormsOutDir. Both have to be built from the
            // same string, or the run finds no workbook.
            TaxReturnBook(name)->WriteEx(QDir(Out.path()).filePath(file + QStringLiteral(".VTS")), F1::FileVTS);
        }
    }
    // Only the values the tests vary are parameters: INN, KPP and tax office. The result of the
    // insertion is returned so that the caller can assert on it, which a bool method cannot do
    // itself.
    bool Entity(int id, const char* inn, const char* kpp, const char* office)
    {
        return T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                {{"_ID_", cds::Value(id)}, {"_CODE_", S("U")}, {"_DESCR_", S("ООО Вектор-Трейд")}, {"_INN_", S(inn)},
                                 {"_KPP_", S(kpp)}, {"_OKPO_", S("12345678")}, {"_CODEVSO_", S("")}, {"_MNSCODE_", S(office)},
                                 {"_FIOBUH_", S("Сидорова Анна Сергеевна")}, {"_DLJBUH_", S("Главный бухгалтер")},
                                 {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    }
    std::unique_ptr<TVNOUploadRun> MakeRun()
    {
        auto run = std::make_unique<TVNOUploadRun>();
        run->OutputFolder = Target.path();
        run->FormsDir = Forms.path();
        run->FormsOutDir = Out.path();
        run->TaxFormat = QStringLiteral("5");
        run->DecimalSeparator = u',';
        // A fixed day in place of the clock; it ends up as 20240410 in the file names that
        // NamedByTheRule expects.
        run->Today = QDate(2024, 4, 10);
        // The rows are read at the time of this call, so anything a test changes in the storage
        // has to be changed before MakeRun.
        run->Rows = JournalRows();
        // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
        // value.
        EXPECT_FALSE(run->Rows.isEmpty());
        // The callback keeps a pointer to the fixture, so the run must not outlive it; the tests
        // hold it in a local variable.
        run->Message = [this](const QString& caption, const QString& text) { Said << caption + u'|' + text; };
        return run;
    }
};

TYPED_TEST_SUITE(TaxReturnExport, TVNOStorages);

TYPED_TEST(TaxReturnExport, SevenReturnsFromTheJournalMatchTheirWorkbooks)
{
    auto run = this->MakeRun();
    ASSERT_TRUE(run->Run()) << run->Failure.toStdString() << this->Said.join(u'\n').toStdString();
    // Comparing the joined text checks both the wording and the number of messages: an additional
    // warning would add a line and fail.
    EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Сообщение|Выгрузка завершена!"));
    // Each form: its return's "ОК" line, then that of the budget step, which writes nothing.
    const QStringList names = {QStringLiteral("Налог на имущество"), QStringLiteral("Земельный налог, авансы"), QStringLiteral("Земельный налог"),
                               QStringLiteral("Транспортный налог, авансы"), QStringLiteral("Транспортный налог"),
                               QStringLiteral("Налог на добавленную стоимость"), QStringLiteral("Налог на прибыль организаций")};
    QStringList protocol;
    for (const QString& n : names)
        protocol << QStringLiteral("ОК - 31.03.2024 - ") + n << QStringLiteral("ОК - 31.03.2024 - ") + n;
    EXPECT_EQ(run->Protocol, protocol);
    const char* const codes[][2] = {{"NIM", "IMUD"}, {"ZMLAP", "ZEMA"}, {"ZMLND", "ZEMND"}, {"TRNAP", "TRANA"}, {"TRND", "TRAND"}, {"NDS", "NDS"},
                                    {"PRB", "PRIB_03"}};
    // Fatal on purpose: the loop below reads Files by index and would run past the end of a
    // shorter list.
    ASSERT_EQ(run->Files.size(), 7) << run->Files.join(u'\n').toStdString();
    for (int i = 0; i < 7; ++i) {
        const QString path = run->Files[i];
        const QString code = U(codes[i][1]);
        SCOPED_TRACE(code.toStdString());
        // Every edition of the profit-tax return is named "NO_PRIB".
        EXPECT_TRUE(NamedByTheRule(path, code.section(u'_', 0, 0), QStringLiteral("7701234567770101001"))) << path.toStdString();
        EXPECT_EQ(Lint(path, code), QString());
        // The script gets the written return and the table of expected values, which is named
        // after the form and not after the format: NIM.tsv for IMUD and PRB.tsv for PRIB_03.
        const auto check = Tool(QStringLiteral("python3"), {kFixtures + QStringLiteral("check_return.py"), path,
                                                            kFixtures + U(codes[i][0]) + QStringLiteral(".tsv")});
        EXPECT_EQ(check.first, 0) << check.second.toStdString();
    }
    // Only the seven returns in the output folder: the budget file held only its header.
    EXPECT_EQ(QDir(this->Target.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

TYPED_TEST(TaxReturnExport, TheTaxFormatRefusesNumbersThatCannotNameAFile)
{
    // (INN, KPP, tax office, the message after "У юридического лица ")
    const char* const cases[][4] = {{"77012345678", "770101001", "7701", "не верно заполнен ИНН!"},
                                    {"500100732259", "7701010", "7701", "не верно заполнен КПП!"},
                                    {"7701234567", "770101001", "770", "не верно заполнен код налогового органа для сдачи отчетности"},
                                    {"7701234567", "770101001", "77a1", "не верно заполнен код налогового органа для сдачи отчетности"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[3]);
        // The entity is replaced under the same id 1, so the journal rows made in SetUp still
        // point to it.
        ASSERT_TRUE(this->Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        ASSERT_TRUE(this->Entity(1, c[0], c[1], c[2]));
        // Messages would otherwise carry over from the case before, as the fixture lives through
        // the whole loop.
        this->Said.clear();
        auto run = this->MakeRun();
        EXPECT_FALSE(run->Run());
        // One message and nothing else: the run stops at the refused number and does not go on to
        // announce a finished export.
        EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Ошибка|У юридического лица ") + U(c[3]));
        // Target is shared by the four cases, so a file written by any of them would also show in
        // those after it.
        EXPECT_TRUE(QDir(this->Target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
