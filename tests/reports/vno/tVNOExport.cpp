// The export of reporting forms to budget-report text files: the values a workbook carries, the
// .shb templates and their functions, tax-text files, and the run over the journal on both
// storages (files checked with iconv, tail and a grammar check of their own).

#include "reports/vno/tVNOFixture.h"
#include "reports/vno/uVNOExportValues.h"
#include "reports/vno/uVNOFixedForms.h"
#include "reports/vno/uVNOFormValues.h"
#include "reports/vno/uVNOTextExport.h"
#include "reports/vno/uVNOUploadRun.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "programs/pDnTotals/uTotalsHost.h"
#include "service/maintenance/uTableEngine.h"
#include "platform/workbook/uF1Book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tVNO;

#include "reports/vno/tVNOExportFixture.h"

namespace tVNOExportTest {

// Tests the export in its stages: values gathered from a workbook, templates filled from a value
// index, and whole runs that write files. The template tests need no database; they use an index
// made by Values and template files made by WriteTemplate. The VNOExport tests run once for each
// storage: SetUp provides legal entities, forms, templates and workbooks, then a test adds journal
// rows and perhaps form data, and MakeRun prepares a run over them. MakeRun reads the journal at
// once, so the rows must be there before it is called. Messages of a run gather in Said, and the
// files it writes are checked by outside tools and against expected text.
TVNOValueIndex Values(std::initializer_list<std::tuple<const char*, int, const char*>> rows)
{
    TVNOValueIndex v;
    for (const auto& [name, row, value] : rows)
        v.Add(QString::fromUtf8(name), row, QString::fromUtf8(value));
    return v;
}

// A template of body lines written into a folder.
QString WriteTemplate(const QString& dir, const QString& name, const QStringList& lines)
{
    // The local file object is destroyed on return, which writes the buffered text out, so the
    // caller can read the returned path straight away. The lines are encoded as windows-1251 with
    // CR LF endings, the last one included.
    QFile f(QDir(dir).filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(StrToWin1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return f.fileName();
}

}  // namespace tVNOExportTest

using namespace tVNOExportTest;

// A value of "0" counts as empty for FuncUpper and FuncCase, and FuncSymbol puts no sign before an
// empty value. FuncUpper turns a run of spaces into one underscore. An unknown function gives an
// empty string and no fault.
TEST(VNOTemplates, Functions)
{
    // Three states are needed: А has a value, Б is present but empty, and В is absent. FuncCase
    // must treat the last two alike.
    const TVNOValueIndex v = Values({{"А", 1, "x"}, {"Б", 1, ""}});
    const struct {
        const char* Kind;
        const char* Value;
        // For FuncCase these are two value names and three letters, which stand for neither, the
        // first, and the second having a value. For FuncCopy they are a start counted from 1 and a
        // length: "123456" with 2, 3 gives "234", and a start past the end gives nothing.
        const char* Parameters;
        const char* Result;
    } cases[] = {
        {"Func0", "X", "", "X"},
        {"FuncSymbol", "", "'+'", ""},
        {"FuncSymbol", "12", "'+'", "+12"},
        {"FuncUpper", "0", "", ""},
        {"FuncUpper", "школа  №   1", "'_'", "ШКОЛА_№_1"},
        {"FuncUpper", "abc", "", "ABC"},
        {"FuncCase", "1", "А, Б, ОБВ", "Б"},      // the first name has a value
        {"FuncCase", "1", "Б, А, ОБВ", "В"},      // only the second one has
        {"FuncCase", "1", "Б, В, ОБВ", "О"},      // neither
        {"FuncCase", "0", "А, Б, ОБВ", ""},
        {"FuncCopy", "123456", "2, 3", "234"},
        {"FuncCopy", "X", "2, 3", ""},
        {"FuncOther", "1", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateTemplateFunction(QString::fromUtf8(c.Kind), QString::fromUtf8(c.Value),
                                           QString::fromUtf8(c.Parameters), v),
                  QString::fromUtf8(c.Result))
            << c.Kind << "(" << c.Value << ", " << c.Parameters << ")";
}

TEST(VNOTemplates, PlainAndTableTemplatesAndFaultsNamingTheLine)
{
    QTemporaryDir dir;
    // Л!С has rows 2 and 3 but Л!К just row 3, so the table template can show which rows make a
    // block. Петля holds its own placeholder, which would loop for ever if replaced values were
    // scanned again.
    const TVNOValueIndex v = Values({{"Н", 0, "7"}, {"Ноль", 0, "0"}, {"Л!С", 2, "5"}, {"Л!С", 3, "0"}, {"Л!К", 3, "9"},
                                     {"Петля", 0, "<Петля>"}});
    // Nothing follows the percent sign in the first line, so this is a plain template; the one
    // further down names sheet Л there and becomes a table. The comment line "% c" must not reach
    // the output.
    const TVNOTemplate plain = ReadVNOTemplate(WriteTemplate(
        dir.path(), QStringLiteral("p.shb"),
        {QStringLiteral("t %"), QStringLiteral("% Версия 1.10"), QStringLiteral("% c"), QStringLiteral("A=<Н>"),
         QStringLiteral("B=[Ноль]"), QStringLiteral("C=[Нет]"), QStringLiteral("D=[Н]"), QStringLiteral("E=<Петля>")}));
    // The lines for C and B vanish because Нет is missing and Ноль is zero, while D stays with 7.
    EXPECT_FALSE(plain.IsTable());
    // A zero or missing square value drops the line; a value that brings its placeholder back is
    // written once.
    EXPECT_EQ(TemplateOutput(plain, v, {}, {}).join(u'|'), QStringLiteral("A=7|D=7|E=<Петля>"));

    const TVNOTemplate table = ReadVNOTemplate(WriteTemplate(
        dir.path(), QStringLiteral("t.shb"),
        {QStringLiteral("t %Л"), QStringLiteral("% Версия 1.10"), QStringLiteral("K={Л!К}"), QStringLiteral("S=[Л!С]")}));
    // The name in braces is the key of a block. It is kept without its sheet prefix.
    EXPECT_EQ(table.BlockNames, QStringList{QStringLiteral("К")});
    // Row 3 has К: its S is written with "0"; row 2 has no К, so it is not written at all.
    EXPECT_EQ(TemplateOutput(table, v, {QStringLiteral("Л")}, {QStringLiteral("5")}).join(u'|'), QStringLiteral("K=9|S=0"));
    // The same template gives nothing when the workbook has no sheet of the name it asks for.
    EXPECT_TRUE(TemplateOutput(table, v, {QStringLiteral("Другой")}, {QStringLiteral("5")}).isEmpty());

    const QString copy = WriteTemplate(dir.path(), QStringLiteral("c.shb"),
                                       {QStringLiteral("t %"), QStringLiteral("% Версия 1.10"), QStringLiteral("A=<Н>"),
                                        QStringLiteral("B=<FuncCopy(Н, один, 2)>")});
    const QString many = WriteTemplate(dir.path(), QStringLiteral("m.shb"),
                                       {QStringLiteral("t %"), QStringLiteral("B=<FuncSymbol(Н, 1, 2, 3, 4, 5, 6, 7, 8)>")});
    for (const QString& path : {copy, many}) {
        try {
            // Reading and filling share one try block, so the test does not fix which of them
            // finds the fault.
            TemplateOutput(ReadVNOTemplate(path), v, {}, {});
            ADD_FAILURE() << "no fault: " << path.toStdString();
        } catch (const EVNOExportError& e) {
            EXPECT_TRUE(e.Text.contains(path) && e.Text.contains(QStringLiteral("строка ") + (path == copy ? u'4' : u'2')))
                << e.Text.toStdString();
        }
    }
    EXPECT_THROW(ReadVNOTemplate(dir.filePath(QStringLiteral("нет.shb"))), EVNOExportError);
    EXPECT_THROW(VNOTextHeaderLines(dir.path(), {}), EVNOExportError);
    // A character windows-1251 lacks is named, never written as "?".
    try {
        // The euro sign exists in windows-1251 and the unequal sign does not, so the message has
        // to pick out the second one and also name the form.
        EncodeVNOLine(QStringLiteral("A=€≠"), false, QStringLiteral("форма Ф"));
        ADD_FAILURE() << "encoded";
    } catch (const EVNOExportError& e) {
        EXPECT_TRUE(e.Text.contains(QStringLiteral("«≠»")) && e.Text.contains(QStringLiteral("форма Ф"))) << e.Text.toStdString();
    }
}

TEST(VNOTemplates, TaxTextFileNamesAndFormCodes)
{
    // A ten-digit INN is followed by the KPP, cut here from ten characters to nine. Then come the
    // last two digits of the year and the number padded to six digits: 3 becomes 000003.
    EXPECT_EQ(VNOTaxTextFileName(QStringLiteral("7701234567"), QStringLiteral("770101001X"), QDate(2010, 12, 31), 3),
              QStringLiteral("О7701234567_770101001_10_000003.txt"));
    // A twelve-digit INN with no KPP leaves that part out, together with its underscore.
    EXPECT_EQ(VNOTaxTextFileName(QStringLiteral("500100732259"), QString(), QDate(2024, 3, 31), 12),
              QStringLiteral("О500100732259_24_000012.txt"));
    // The code is what lies between the first and the last underscore, so "J_A_B_1" gives A_B.
    // With a single underscore there is nothing between them and the result is empty.
    EXPECT_EQ(VNOFormCodeOfFileName(QStringLiteral("J_0503121_100")), QStringLiteral("0503121"));
    EXPECT_EQ(VNOFormCodeOfFileName(QStringLiteral("J_A_B_1")), QStringLiteral("A_B"));
    EXPECT_EQ(VNOFormCodeOfFileName(QStringLiteral("J_0503121")), QString());
}

// The base class is a template parameter, so inherited members have to be reached through T:: or
// this->, here and in the typed tests.
template <class T>
class VNOExport : public T
{
protected:
    // Forms holds the .shb templates, Out the calculated workbooks that journal rows refer to, and
    // Target the exported files. Being apart, they let a test list Target and see nothing but
    // results.
    QTemporaryDir Forms, Out, Target;

    void SetUp() override
    {
        T::SetUp();
        // Removes the entities already in the table, so that ids 1 and 2 mean the two added below.
        ASSERT_TRUE(T::Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        ASSERT_TRUE(InstallTemplates(Forms.path()));
        // The two entities differ in kind: the first has a ten-digit INN and a nine-digit KPP, the
        // second a twelve-digit INN and a KPP of one digit, which is accepted for that length.
        ASSERT_TRUE(Entity(1, "7701234567", "770101001", "12345678", "001"));
        ASSERT_TRUE(Entity(2, "500100732259", "7", "87654321", "002"));
        // The ids 10 to 13 are what Row expects as its form argument.
        ASSERT_TRUE(Form(10, "0503121", "Отчет о финансовых результатах"));
        ASSERT_TRUE(Form(11, "0503110", "Справка по заключению счетов"));
        ASSERT_TRUE(Form(12, "0503130", "Налог на имущество"));
        ASSERT_TRUE(Form(13, "125", "Ф.125 Справка о расчетах"));
        // The names follow the journal's file name plus .VTS. Form 125 gets no workbook, because
        // its text is made from the rows that FormRows adds.
        Book121()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503121_100.VTS")), F1::FileVTS);
        Book110()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503110_101.VTS")), F1::FileVTS);
        Book130()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503130_103.VTS")), F1::FileVTS);
    }
    // OKPO and the code of the higher body together make the budget file's name: "12345678" and
    // "001" give 12345678.001.
    bool Entity(int id, const char* inn, const char* kpp, const char* okpo, const char* vso)
    {
        return T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                {{"_ID_", cds::Value(id)}, {"_CODE_", S("U")}, {"_DESCR_", S("Учреждение")},
                                 {"_INN_", S(inn)}, {"_KPP_", S(kpp)}, {"_OKPO_", S(okpo)}, {"_CODEVSO_", S(vso)},
                                 {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    }
    bool Form(int id, const char* code, const char* descr)
    {
        return T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                {{"_ID_", cds::Value(id)}, {"_CODE_", S(code)}, {"_DESCR_", S(descr)},
                                 {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    }
    // The file name is given without its extension. A row is marked for export unless out is
    // false; form, entity and source together decide whether two rows are duplicates.
    bool Row(int id, int form, int url, const char* file, const char* ifin = "БТ", bool out = true)
    {
        return T::Db->WriteJournalRow(id, form, {{"_IDURL_", cds::Value(url)}, {"_FILENAME_", S(file)},
                                                 {"_ISOUT_", S(out ? "1" : "0")}, {"_IFIN_", S(ifin)},
                                                 {"_FORMDATE_", cds::Value(QDate(2024, 4, 5))},
                                                 {"_FORMTIME_", S("10:20:30")}});
    }
    // Fills a run with fixed settings, so its output does not depend on the day or on the machine.
    // Callers may still change a field before Run, as the test of the new configuration does with
    // FormsDir.
    std::unique_ptr<TVNOUploadRun> MakeRun(const char* version)
    {
        auto run = std::make_unique<TVNOUploadRun>();
        run->OutputFolder = Target.path();
        run->FormsDir = Forms.path();
        run->FormsOutDir = Out.path();
        run->BudgetFormat = QString::fromLatin1(version);
        run->DecimalSeparator = u',';
        // Appears in the files as ДатаИнф=10.04.2024.
        run->Today = QDate(2024, 4, 10);
        run->Rows = JournalRows();
        // ASSERT_FALSE cannot be used here, since it returns without a value and this function
        // returns a pointer. An empty list is reported and the run is still handed over.
        EXPECT_FALSE(run->Rows.isEmpty());
        // The callback holds the fixture's this pointer, so the run must not outlive the test.
        // Said keeps growing over several runs unless the test clears it.
        run->Message = [this](const QString& caption, const QString& text) { Said << caption + QLatin1Char('|') + text; };
        return run;
    }
    QStringList Said;
    // Form data rows of forms 125, 169 and 725 of a journal row: every section, the account kinds
    // and zero sums.
    void FormRows(int journalId)
    {
        // Static, so the ids go on rising from 901 over all calls. A test that fills two journal
        // rows gets fourteen different ids and no clash.
        static int id = 900;
        // Columns left out of a row are part of the case: some rows have one sum, some an explicit
        // 0.0, and the last one has no account. The golden files hold what each combination must
        // print.
        const std::initializer_list<TValues> rows = {
            {{"_FORMID_", S("125_1")}, {"_KVNR_", S("1")}, {"_IDKD_", cds::Value(Kbk501)}, {"_IDACCBS_", cds::Value(Acc30211)},
             {"_IDKOSGU_", cds::Value(Kosgu211)}, {"_SUMMDT_", cds::Value(1500.5)}, {"_SUMNMDT_", cds::Value(0.0)}},
            {{"_FORMID_", S("125_2")}, {"_KOREB_", S("E1")}, {"_IDACCBS_", cds::Value(Acc30221)}, {"_IDKOSGU_", cds::Value(Kosgu221)},
             {"_SUMMCT_", cds::Value(20.0)}, {"_SUMNMDT_", cds::Value(0.0)}, {"_SUMNMCT_", cds::Value(3.25)}},
            {{"_FORMID_", S("125_3")}, {"_IDKIF_", cds::Value(Kbk504)}, {"_IDACCBS_", cds::Value(Acc30404)},
             {"_IDKOSGU_", cds::Value(Kosgu290)}, {"_IDACCKS_", cds::Value(Acc30405)}, {"_SUMMDT_", cds::Value(7.0)}},
            {{"_FORMID_", S("725")}, {"_IDACCBS_", cds::Value(Acc30211)}, {"_IDKOSGU_", cds::Value(Kosgu211)},
             {"_IDACCKS_", cds::Value(Acc40120)}, {"_IDKORKOGU_", cds::Value(Kosgu221)}, {"_SUMMCT_", cds::Value(44.0)}},
            {{"_FORMID_", S("169_1")}, {"_IDKD_", cds::Value(Kbk501)}, {"_IDACCBS_", cds::Value(Acc30211)}, {"_YEAR_", cds::Value(2023)},
             {"_SUMZ_", cds::Value(100.0)}, {"_SUMPZ_", cds::Value(0.0)}, {"_KAGNAME_", S("ООО Поставщик")}, {"_REASON_", S("договор")}},
            {{"_FORMID_", S("169_2")}, {"_IDACCBS_", cds::Value(Acc30221)}, {"_IDKOSGU_", cds::Value(Kosgu221)},
             {"_SUMZ_", cds::Value(5.5)}, {"_SUMPZ_", cds::Value(1.0)}},
            {{"_FORMID_", S("169_2")}, {"_IDKIF_", cds::Value(Kbk504)}, {"_SUMZ_", cds::Value(9.0)}},
        };
        // Taken by value because the elements of an initializer list are const and two columns are
        // still to be added.
        for (TValues row : rows) {
            row["_ID_"] = cds::Value(++id);
            // Ties the row to its journal row. A run finds the data of a form through this number
            // together with _FORMID_.
            row["_CONNECT_"] = cds::Value(journalId);
            // A failed assertion leaves this function but not the calling test, which goes on with
            // fewer rows.
            ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), row));
        }
    }
    // The golden files have LF endings and the export writes CR LF, so the endings are changed
    // before comparing.
    static QString Golden(const QString& name)
    {
        QFile f(QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/golden/") + name + QStringLiteral(".txt"));
        // The text returned in place of a missing file matches no export, so the comparison fails
        // and shows which golden file was wanted.
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<no golden file ") + name + QLatin1Char('>');
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    }
};

TYPED_TEST_SUITE(VNOExport, TVNOStorages);

TYPED_TEST(VNOExport, CollectsHeaderRowsAndTaggedCells)
{
    std::unique_ptr<TDnDataSet> table = OpenVNOValueTable();
    ASSERT_TRUE(table);
    // The report date and the form date differ on purpose, so a mixed-up date shows in the result:
    // ДатаОтчетаНалог must be 20110120, from the form date.
    TVNOExportHeader h;
    h.EDate = QDate(2010, 12, 31);
    h.FormDate = QDate(2011, 1, 20);
    h.FormTime = QStringLiteral("09:05:07");
    h.Ifin = QStringLiteral("ВБ");
    QStringList names, counts;
    // Builds a new index from the table at each call. The table is captured by reference, so after
    // it is replaced the same lambda reads the new one. A name without a value prints as nothing
    // after its equals sign.
    auto lines = [&]() {
        QStringList out;
        const TVNOValueIndex v = TVNOValueIndex::FromTable(*table);
        for (const char* n : {"ДатаОтчета", "ДатаОтчетаНалог", "ВремяОтчетаНалог", "КВФ", "ДатаПодписи", "Учреждение",
                              "Итого", "Прочие", "Отчет!Расходы", "Отчет!Денежные", "Расходы", "Расшифровка!Сумма"})
            out << QString::fromUtf8(n) + QLatin1Char('=') + v.First(QString::fromUtf8(n));
        return out.join(u'|');
    };
    // Mode 0 adds the header values: ВБ becomes ВНЕБЮДЖЕТ and 09:05:07 becomes 090507. The names
    // of the other workbook must stay empty here.
    CollectWorkbookValues(*Book110(), 0, true, h, u',', *table, names, counts);
    EXPECT_EQ(lines(), QStringLiteral("ДатаОтчета=31.12.2010|ДатаОтчетаНалог=20110120|ВремяОтчетаНалог=090507|КВФ=ВНЕБЮДЖЕТ|"
                                      "ДатаПодписи=31.12.2010|Учреждение=Школа  №  1|Итого=500|Прочие=0|Отчет!Расходы=|"
                                      "Отчет!Денежные=|Расходы=|Расшифровка!Сумма="));
    // A new table, because values of the first workbook would otherwise still be found beside
    // those of the second.
    table = OpenVNOValueTable();
    QStringList progress;
    // The percentage is the share of cells finished before the row, rounded down. The sheets have
    // 6 + 10 = 16 cells, so row 2 starts at 2/16 = 12, row 3 at 4/16 = 25, and the last row at
    // 14/16 = 87. It does not reach 100.
    CollectWorkbookValues(*Book121(), 0, true, h, u',', *table, names, counts,
                          [&](int sheet, int row, int percent) { progress << QStringLiteral("%1:%2:%3").arg(sheet).arg(row).arg(percent); });
    // Every row of both sheets, the share of the cells walked rising: 3 rows × 2 columns, then 5 × 2.
    EXPECT_EQ(progress.join(u' '), QStringLiteral("1:1:0 1:2:12 1:3:25 2:1:37 2:2:50 2:3:62 2:4:75 2:5:87"));
    // The two lists run in parallel: the sheet Отчет has 3 rows and Расшифровка has 5.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Отчет"), QStringLiteral("Расшифровка")}));
    EXPECT_EQ(counts, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    // In this mode a value is found by its name with the sheet in front, and the plain Расходы
    // stays empty. The envelope's mode below reverses that.
    EXPECT_TRUE(lines().contains(QStringLiteral("Отчет!Расходы=1234.50|Отчет!Денежные=15|Расходы=|Расшифровка!Сумма=700")))
        << lines().toStdString();
    // The envelope's mode: no header rows, plain names, empty cells too (a numeric one "0").
    table = OpenVNOValueTable();
    CollectWorkbookValues(*Book121(), 1, true, h, u',', *table, names, counts);
    const TVNOValueIndex v = TVNOValueIndex::FromTable(*table);
    EXPECT_EQ(v.First(QStringLiteral("ДатаОтчета")), QString());
    EXPECT_EQ(v.First(QStringLiteral("Расходы")), QStringLiteral("1234.50"));
    EXPECT_EQ(v.At(QStringLiteral("Сумма"), 4), QStringLiteral("0"));
    // The empty text cell in row 4 is counted as a row of its own, with an empty value.
    EXPECT_EQ(v.Rows(QStringLiteral("Счет")).size(), 4);
    EXPECT_EQ(v.At(QStringLiteral("Счет"), 4), QString());
}

// Four marked rows of two entities go through workbooks, fixed text and tax text in one run. The
// same data is exported in both formats, which differ in the version line, in the golden text and
// in whether form 0503130 has a template.
TYPED_TEST(VNOExport, TextFilesOfTwoLegalEntitiesInBothFormats)
{
    ASSERT_TRUE(this->Row(100, 10, 1, "J_0503121_100"));
    ASSERT_TRUE(this->Row(101, 11, 1, "J_0503110_101"));
    ASSERT_TRUE(this->Row(102, 13, 1, "F125_102"));
    ASSERT_TRUE(this->Row(103, 12, 2, "J_0503130_103"));
    // Has no workbook of its own. If the mark were ignored, the protocol would gain a line.
    ASSERT_TRUE(this->Row(104, 11, 1, "J_0503110_104", "ВБ", false));  // not marked
    this->FormRows(102);
    const QString fileA = QDir(this->Target.path()).filePath(QStringLiteral("12345678.001"));
    const QString fileB = QDir(this->Target.path()).filePath(QStringLiteral("87654321.002"));
    // Both rounds write into the same folder. 1.10 goes first, while no tax-text file exists
    // there, so its count of one file holds; 1.11 then replaces the first entity's file.
    for (const char* version : {"1.10", "1.11"}) {
        SCOPED_TRACE(version);
        this->Said.clear();
        auto run = this->MakeRun(version);
        // Run returns true although one form is refused in 1.10. A refused form shows in the
        // protocol and in the closing message, not in the result.
        EXPECT_TRUE(run->Run()) << run->Failure.toStdString();
        const bool v111 = QByteArray(version) == "1.11";
        EXPECT_EQ(run->Protocol.join(u'\n'),
                  QStringLiteral("ОК - 31.03.2024 - Отчет о финансовых результатах\n"
                                 "ОК - 31.03.2024 - Справка по заключению счетов\n"
                                 "ОК - 31.03.2024 - Ф.125 Справка о расчетах\n")
                      + (v111 ? QStringLiteral("ОК - 31.03.2024 - Налог на имущество")
                              : QStringLiteral("ОШИБКА - 31.03.2024 - Налог на имущество - не выгружена, не найдены "
                                               "файлы шаблонов выгрузки")));
        EXPECT_EQ(this->Said.join(u'\n'), v111 ? QStringLiteral("Сообщение|Выгрузка завершена!")
                                                : QStringLiteral("Сообщение|Не все формы были выгружены"));
        // B's budget file held only its header: it is gone; its tax form gave a tax-text file.
        const QString tax = QDir(this->Target.path()).filePath(QStringLiteral("О500100732259_24_000003.txt"));
        // The list names the files kept at the end, so the second entity's budget file is absent
        // in both formats.
        EXPECT_EQ(run->Files, v111 ? (QStringList{fileA, tax}) : QStringList{fileA});
        EXPECT_FALSE(QFile::exists(fileB));
        EXPECT_EQ(QDir(this->Target.path()).entryList(QDir::Files).size(), v111 ? 2 : 1);
        // Every file: its code page, the end marker, the grammar, the indicator count.
        EXPECT_EQ(Tool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"),
                                                 QStringLiteral("UTF-8"), fileA}).first, 0);
        // The marker has to be the last three bytes, with no line end after it.
        EXPECT_EQ(Tool(QStringLiteral("tail"), {QStringLiteral("-c"), QStringLiteral("3"), fileA}).second, QStringLiteral("$$$"));
        const auto grammar = Tool(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/check_budget_text.py"),
                                                              QStringLiteral("budget"), fileA});
        EXPECT_EQ(grammar.first, 0) << grammar.second.toStdString();
        const QString text = Utf8(fileA, "CP1251");
        // The table sheet gives one block for each account. The account row left empty gives none,
        // while 20134 is written although its sum is 0. The lines Учреждение, Вид and Знак show
        // template functions at work: capitals with underscores, a letter chosen by which value is
        // filled, and a plus sign.
        const QString expected =
            QStringLiteral("ДатаИнф=10.04.2024\r\nОтчДата=31.03.2024\r\nКодОКПО=12345678\r\nКодУчр=001\r\nВерсФорм=%1\r\n"
                           "ИдФормы=0503121\r\nДатаОтчета=31.03.2024\r\nКВФ=БЮДЖЕТ\r\n###\r\nП01001=1234.50\r\nП01002=15\r\n@@@\r\n"
                           "ИдФормы=0503121_2\r\nСчет=20111\r\n###\r\nСумма=700\r\n@@@\r\n"
                           "ИдФормы=0503121_2\r\nСчет=20134\r\n###\r\nСумма=0\r\n@@@\r\n"
                           "ИдФормы=0503121_2\r\nСчет=30211\r\n###\r\nСумма=12.25\r\n@@@\r\n"
                           "ИдФормы=0503110\r\nДатаОтчета=31.03.2024\r\nДатаПодписи=31.12.2010\r\nУчреждение=ШКОЛА_№_1\r\n"
                           "Вид=О\r\nКод=1234\r\nЗнак=+500\r\n###\r\nП01001=500\r\n@@@\r\n")
                .arg(QString::fromLatin1(version));
        EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
        // Then the fixed text of form 125, as its golden file has it.
        EXPECT_EQ(text.mid(expected.size()), this->Golden(QStringLiteral("F125_%1").arg(QString::fromLatin1(version))) + QStringLiteral("$$$"));
        if (v111) {
            // Tax-text files are in code page 866, unlike the budget files.
            EXPECT_EQ(Tool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP866"), QStringLiteral("-t"),
                                                     QStringLiteral("UTF-8"), tax}).first, 0);
            const auto count = Tool(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/check_budget_text.py"),
                                                                QStringLiteral("tax"), tax});
            EXPECT_EQ(count.first, 0) << count.second.toStdString();
            // The count of 4 covers the lines on both sides of the ### separator, two and two, and
            // includes П000030001, which has no value.
            EXPECT_EQ(Utf8(tax, "CP866"), QStringLiteral("ИНН:\r\nПериод:31.03.2024\r\nКолПокФОтч:4\r\nП000010001:100\r\n"
                                                         "П000020001:20\r\n###\r\nП000020001:10\r\nП000030001:\r\n"));
        }
    }
}

TYPED_TEST(VNOExport, ANewConfigurationsFormsFolderHoldsTheExportTemplates)
{
    // A new configuration made beside a program folder that holds the templates as the build puts
    // them there: its creation fills its forms folder.
    QTemporaryDir forms, made;
    const QString program = QStringLiteral(DN_BINARY_DIR "/bin/templates");
    {
        // dBASE keeps its tables in a folder and Firebird in one file, so the path given to the
        // new host differs.
        const bool dbf = this->Db->Kind == QLatin1String("DBF");
        TTotalsHost fresh(this->Db->Kind, made.path() + (dbf ? QStringLiteral("/dbf") : QStringLiteral("/n.fdb")),
                          QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
        const QString installed = fresh.Config()->ProgramDir + QStringLiteral("/templates");
        // QFile::link does not replace an existing file, so a link left from an earlier run has to
        // go first.
        QFile::remove(installed);
        ASSERT_TRUE(QFile::link(program, installed));
        // Set before Open, because creating the configuration is what fills this folder.
        fresh.Config()->FormsDir = forms.path() + QLatin1Char('/');
        fresh.ExtraTableKeys = {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ")};
        // The result is kept and checked after the link is removed; a failing assertion here would
        // leave the link in the program folder.
        const bool opened = fresh.Open(true);
        QFile::remove(installed);
        ASSERT_TRUE(opened) << fresh.Error.toStdString();
    }
    // The suite's own books again.
    SetDnDataContext(this->Db->Host.get());
    SetReferenceServices(this->Db->Host.get());
    ASSERT_TRUE(this->Db->Host->Reload());
    EXPECT_TRUE(QFileInfo::exists(QDir(forms.path()).filePath(QStringLiteral("F125.vts"))));
    const QDir sources(QStringLiteral(DN_SOURCE_DIR "/data/templates/shb"));
    const QStringList names = sources.entryList({QStringLiteral("*.shb")}, QDir::Files);
    // An empty list would let the loop below pass without comparing a file.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile source(sources.filePath(name)), installed(QDir(forms.path()).filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        // In windows-1251, reading back as its source.
        const QByteArray bytes = installed.readAll();
        // The sources are UTF-8 and the installed copies windows-1251, so each is decoded in its
        // own way before the comparison.
        EXPECT_EQ(Win1251ToStr(bytes), QString::fromUtf8(source.readAll()));
        // Looks for the word in its windows-1251 bytes. A copy left in UTF-8 would not contain
        // them.
        EXPECT_NE(bytes.indexOf(StrToWin1251(QStringLiteral("Версия"))), -1);
    }
    // A template the configuration already has stays its own.
    {
        QFile own(QDir(forms.path()).filePath(QStringLiteral("0503110.shb")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The block ends here so that the file is closed, and its three bytes written, before the
        // installer looks at it.
        own.write("own");
    }
    // The creation above has already installed the templates, so this second call is expected to
    // return 0 and to leave the changed one as it is.
    EXPECT_EQ(TTableEngine::InstallTemplates(program, forms.path() + QLatin1Char('/')), 0);
    EXPECT_EQ(Utf8(QDir(forms.path()).filePath(QStringLiteral("0503110.shb")), "CP1251"), QStringLiteral("own"));

    // The tax-text form finds its template there.
    ASSERT_TRUE(this->Row(103, 12, 2, "J_0503130_103"));
    auto run = this->MakeRun("1.11");
    // Replaces the folder that MakeRun set, so the template has to come from the new
    // configuration.
    run->FormsDir = forms.path();
    EXPECT_TRUE(run->Run()) << run->Failure.toStdString();
    EXPECT_EQ(run->Protocol.join(u'\n'), QStringLiteral("ОК - 31.03.2024 - Налог на имущество"));
    const QString tax = QDir(this->Target.path()).filePath(QStringLiteral("О500100732259_24_000001.txt"));
    EXPECT_EQ(run->Files, QStringList{tax});
    EXPECT_TRUE(Utf8(tax, "CP866").startsWith(QStringLiteral("ИНН:\r\nПериод:31.03.2024\r\nКолПокФОтч:4\r\n")));
}

TYPED_TEST(VNOExport, RequisitesDuplicatesAndMissingWorkbooks)
{
    // A valid row for the entity's form, so that the refusals below come from the entity's details
    // and not from an empty journal.
    ASSERT_TRUE(this->Row(100, 10, 1, "J_0503121_100"));
    // (INN, KPP, OKPO, CODEVSO, the message)
    const struct {
        // Each case has one fault. The KPP may not be empty even with a twelve-digit INN, though
        // "7" is enough there. The last two values become part of a file name, so slashes in them
        // are refused.
        const char *Inn, *Kpp, *Okpo, *Vso, *Text;
    } cases[] = {
        {"", "770101001", "1", "1", "не заполнен ИНН!"},
        {"500100732259", "", "1", "1", "не заполнен КПП!"},
        {"770123456", "770101001", "1", "1", "не верно заполнен ИНН!"},
        {"7701234567", "7701", "1", "1", "не верно заполнен КПП!"},
        {"500100732259", "7", "", "1", "не заполнен код ОКПО!"},
        {"7701234567", "770101001", "1", "", "не заполнен код, присвоенный вышестоящим органом для сдачи отчетности"},
        {"7701234567", "770101001", "../x", "1", "не верно заполнен код ОКПО!"},
        {"7701234567", "770101001", "1", "1/2", "не верно заполнен код, присвоенный вышестоящим органом для сдачи отчетности"},
        {"770123456A", "770101001", "1", "1", "не верно заполнен ИНН!"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(this->Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        ASSERT_TRUE(this->Entity(1, c.Inn, c.Kpp, c.Okpo, c.Vso));
        this->Said.clear();
        auto run = this->MakeRun("1.11");
        // The entity is checked before any form is exported: the run returns false, one message
        // appears and the protocol stays empty.
        EXPECT_FALSE(run->Run());
        EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Ошибка|У юридического лица ") + QString::fromUtf8(c.Text));
        EXPECT_TRUE(run->Protocol.isEmpty());
    }
    ASSERT_TRUE(this->Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
    this->Said.clear();
    auto unknown = this->MakeRun("1.11");
    EXPECT_FALSE(unknown->Run());
    EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Ошибка|Не найдено юридическое лицо!"));
    // Puts the valid entity back for the rest of the test.
    ASSERT_TRUE(this->Entity(1, "7701234567", "770101001", "12345678", "001"));

    // Two rows of one form and source: both refused; a missing workbook; a name without two "_".
    ASSERT_TRUE(this->Row(101, 10, 1, "J_0503121_100"));
    ASSERT_TRUE(this->Row(102, 11, 1, "J_0503110_999"));
    // The source ВБ keeps this row from being a duplicate of row 102. Its name has no underscores
    // and so yields no form code.
    ASSERT_TRUE(this->Row(103, 11, 1, "J0503110", "ВБ"));
    // Gives row 103 an existing workbook, so the missing form code is what keeps it out. It gets
    // no line in the protocol.
    QFile::copy(QDir(this->Out.path()).filePath(QStringLiteral("J_0503110_101.VTS")),
                QDir(this->Out.path()).filePath(QStringLiteral("J0503110.VTS")));
    this->Said.clear();
    auto run = this->MakeRun("1.10");
    // True although no form was exported: the run went to its end, and the refusals are reported
    // in words.
    EXPECT_TRUE(run->Run());
    const QString same = QStringLiteral(" - не выгружена, т.к. в выгрузке присутствует такая же форма");
    EXPECT_EQ(run->Protocol, (QStringList{QStringLiteral("ОШИБКА - 31.03.2024 - Отчет о финансовых результатах") + same,
                                         QStringLiteral("ОШИБКА - 31.03.2024 - Отчет о финансовых результатах") + same,
                                         QStringLiteral("ОШИБКА - 31.03.2024 - Справка по заключению счетов - не выгружена "
                                                        "т.к. не найден файл отчета")}));
    EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Сообщение|Не все формы были выгружены"));
    EXPECT_TRUE(run->Files.isEmpty());
    // The budget file with nothing but its header was removed again.
    EXPECT_TRUE(QDir(this->Target.path()).entryList(QDir::Files).isEmpty());

    // Nothing marked: its own message only.
    ASSERT_TRUE(this->Db->DeleteRows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")));
    // The journal still has a row, as MakeRun requires, but none that is marked.
    ASSERT_TRUE(this->Row(100, 10, 1, "J_0503121_100", "БТ", false));
    this->Said.clear();
    auto none = this->MakeRun("1.11");
    EXPECT_FALSE(none->Run());
    EXPECT_EQ(this->Said.join(u'\n'), QStringLiteral("Контроль|Ни одна форма не помечена для выгрузки.\nВыберите нужные "
                                                     "формы в журнале регламентированной отчетности"));
}

TYPED_TEST(VNOExport, AFaultEndsTheRunWithoutAHalfWrittenFile)
{
    ASSERT_TRUE(this->Row(100, 10, 1, "J_0503121_100"));
    ASSERT_TRUE(this->Row(101, 11, 1, "J_0503110_101"));
    // The second form's template calls FuncCopy with a word.
    QFile f(QDir(this->Forms.path()).filePath(QStringLiteral("0503110.shb")));
    // WriteOnly empties the template that SetUp installed, so this one takes its place.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(StrToWin1251(QStringLiteral("Справка %\r\n% Версия 1.10\r\nИдФормы=0503110\r\nК=<FuncCopy(КодУчр, а, 2)>\r\n")));
    // Closed here so that the run reads the whole template from disk.
    f.close();
    auto run = this->MakeRun("1.10");
    // A fault in a template ends the run with false, unlike a refused form, after which the run
    // goes on.
    EXPECT_FALSE(run->Run());
    EXPECT_TRUE(run->Failure.contains(f.fileName() + QStringLiteral(", строка 4"))) << run->Failure.toStdString();
    // The first form was finished and keeps its OK line, yet its text is lost, because both forms
    // belong to the same file.
    EXPECT_EQ(run->Protocol.first(), QStringLiteral("ОК - 31.03.2024 - Отчет о финансовых результатах"));
    EXPECT_EQ(run->Protocol.last(), QStringLiteral("ОШИБКА - ") + run->Failure);
    EXPECT_EQ(this->Said.last(), QStringLiteral("Сообщение|Не все формы были выгружены"));
    EXPECT_TRUE(run->Files.isEmpty());
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_TRUE(QDir(this->Target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TYPED_TEST(VNOExport, FixedTextOfForms169And725InBothFormats)
{
    ASSERT_TRUE(this->Form(14, "169", "Ф.169 Сведения о задолженности"));
    ASSERT_TRUE(this->Form(15, "725", "Ф.725 Баланс по внутренним расчетам"));
    ASSERT_TRUE(this->Row(110, 14, 1, "F169R_110"));
    // Belongs to the second entity, so each form lands in a file of its own and can be compared
    // from its first line to the end marker.
    ASSERT_TRUE(this->Row(111, 15, 2, "F725_111"));
    // Both journal rows get the data of all three forms. Each export must pick its own by _FORMID_
    // and leave the rest.
    this->FormRows(110);
    this->FormRows(111);
    for (const char* version : {"1.10", "1.11"}) {
        SCOPED_TRACE(version);
        auto run = this->MakeRun(version);
        EXPECT_TRUE(run->Run()) << run->Failure.toStdString();
        // Stops on a wrong count, because both files are read by index below.
        ASSERT_EQ(run->Files.size(), 2);
        const QString header = QStringLiteral("ДатаИнф=10.04.2024\r\nОтчДата=31.03.2024\r\n");
        const QString a = Utf8(run->Files.at(0), "CP1251"), b = Utf8(run->Files.at(1), "CP1251");
        const QString v = QString::fromLatin1(version);
        // Skips the version line: 9 characters of "ВерсФорм=", 4 of the version and 2 of the line
        // end make 15. What follows must equal the golden text and the end marker.
        EXPECT_EQ(a.mid(a.indexOf(QStringLiteral("ВерсФорм=")) + 15), this->Golden(QStringLiteral("F169_") + v) + QStringLiteral("$$$"));
        EXPECT_EQ(b.mid(b.indexOf(QStringLiteral("ВерсФорм=")) + 15), this->Golden(QStringLiteral("F725_") + v) + QStringLiteral("$$$"));
        EXPECT_TRUE(a.startsWith(header) && b.startsWith(header));
        for (const QString& file : run->Files) {
            const auto grammar = Tool(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/check_budget_text.py"),
                                                                  QStringLiteral("budget"), file});
            EXPECT_EQ(grammar.first, 0) << grammar.second.toStdString();
            EXPECT_EQ(Tool(QStringLiteral("tail"), {QStringLiteral("-c"), QStringLiteral("3"), file}).second, QStringLiteral("$$$"));
        }
    }
    // The second and third numbers both have 401 after their first digit but get different
    // endings, so that group alone does not decide the kind.
    EXPECT_EQ(VNOAccountKindSuffix(QStringLiteral("130404211")), QStringLiteral("_вв"));
    EXPECT_EQ(VNOAccountKindSuffix(QStringLiteral("240110180")), QStringLiteral("_вв"));
    EXPECT_EQ(VNOAccountKindSuffix(QStringLiteral("140120241")), QStringLiteral("_вб"));
    EXPECT_EQ(VNOAccountKindSuffix(QStringLiteral("130211211")), QStringLiteral("_мб"));
}
