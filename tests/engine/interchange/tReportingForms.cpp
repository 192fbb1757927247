// The reporting-forms file of an institution loaded on an embedded Firebird database and a dBASE
// folder: the forms folder holds two small forms (one with repeated sections) whose ".vts"
// templates our workbook engine makes and whose ".shb" text templates the test writes; the
// documents made per report date and form, and the rows loaded into a given document, read back
// with isql-fb and python3-dbfread.

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uReportingFormsReader.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

// These names are matched at run time against the kinds and books of the loaded configuration, so
// they must be spelled letter for letter as there; the compiler cannot notice a wrong letter.
const QString kReports = QStringLiteral("ДИ_ВНО");
// SetUp() adds its form rows to this book, and the loader matches the ИДФОРМЫ and РЕДАКЦИЯ lines
// of a forms file against them. Form 999 gets no row here, which is why the first load test
// expects it to be reported as not found.
const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");

// Needs no database, so it is a plain TEST outside the suite below. Each number is converted on
// its own and compared with the dotted code as text, so a misplaced dot fails as surely as a wrong
// digit.
TEST(ReportingForms, BudgetAccountNumbersGiveChartCodes)
{
    struct TCase { const char* Number; const char* Code; };
    // Three or four digits come back unchanged. Longer numbers are cut into groups, and the first
    // group starts at the second digit: 120111 gives 201.11.1. When a fourth group appears it is
    // the pair just before the last digit: 13 in 12011134, and 40 in 1302113400.
    const TCase cases[] = {{"201", "201"}, {"1105", "1105"}, {"120111", "201.11.1"}, {"12011134", "201.11.1.13"},
                           {"1302113400", "302.11.1.40"}};
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it; the number
    // streamed at the end tells which case failed.
    for (const TCase& c : cases)
        EXPECT_EQ(Interchange::AccountCodeOfBudgetNumber(QString::fromLatin1(c.Number)), QString::fromUtf8(c.Code)) << c.Number;
}

// ASSERT_TRUE returns from the function it stands in and therefore needs a void one. Keeping it
// here lets FormsFolder(), whose lambda returns a pointer, use the helper too. A failed open ends
// only this call: the caller goes on, with the test already marked as failed.
void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    // WriteOnly empties a file that already exists. Without the Text flag Qt leaves line ends
    // alone, so the "\r\n" written out in the texts reaches the file as it stands.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte per character, Cyrillic included. The names and values expected in the stored rows
    // are Cyrillic, so the tests also cover how the loader decodes its text files.
    QStringEncoder encoder("windows-1251");
    // The file is closed when f goes out of scope, so by the time a caller hands the path to a
    // loader the bytes are on disk and no longer in Qt's buffer.
    f.write(encoder.encode(text));
}

// A template cell: the value name shown between "&", the tag in the cell's tag text.
void TagCell(TF1Book61& book, int row, int col, const QString& valueName, const QString& tag)
{
    // The name between the marks is what ends up in PARAMNAME_: a cell showing "&СтрокаДоходы&" is
    // expected as a row named СтрокаДоходы, without the marks.
    book.SetTextRC(row, col, QLatin1Char('&') + valueName + QLatin1Char('&'));
    // SetValidation() takes no cell and works on the selection, so the cell has to be selected
    // first; otherwise the tag would land wherever the selection was left.
    book.SetSelection(row, col, row, col);
    // The tag is stored in square brackets, "[t1]", for both forms. The ".shb" text points at it
    // as Лист1![t1] in form 737, but with braces, Раздел!{s1}, in the form with repeated sections.
    book.SetValidation(QString(), QLatin1Char('[') + tag + QLatin1Char(']'));
}

// The forms folder: form 737 (plain, one sheet) and 738 (repeated sections in two named ranges).
QString FormsFolder()
{
    // The lambda runs on the first call only, and later calls of either suite get the same folder,
    // so tests must not change its files. The object is held through a pointer that is not
    // deleted, because the destructor of QTemporaryDir would remove the folder while a later test
    // may still need it.
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        TF1Book61 plain;
        plain.SetSheetName(1, QStringLiteral("Лист1"));
        // The way of one value: П01=1500.50 in the forms file, П01=Лист1![t1] in f737.shb, tag t1
        // in this cell, and so a row СтрокаДоходы with the sum 1500.50.
        TagCell(plain, 2, 2, QStringLiteral("СтрокаДоходы"), QStringLiteral("t1"));
        TagCell(plain, 3, 2, QStringLiteral("СтрокаРасходы"), QStringLiteral("t2"));
        // The value sent here is words, not a number: the expected row keeps 0.00 in SUM_ and puts
        // the text into PARAMVAL_.
        TagCell(plain, 4, 2, QStringLiteral("Примечание"), QStringLiteral("t3"));
        // The forms files written by the tests carry no П09, so this cell adds no row of its own;
        // a second СтрокаДоходы row out of the single П01 would break the expected lists.
        TagCell(plain, 5, 2, QStringLiteral("СтрокаДоходы"), QStringLiteral("t9"));   // a second cell of a name
        // The file name has to agree with the part after the underscore in the form's CODE_: the
        // row "737_f737" leads to f737.vts and f737.shb.
        plain.WriteEx(QDir(d->path()).filePath(QStringLiteral("f737.vts")), F1::FileVTS);
        TF1Book61 sections;
        // The same sheet name is used in the two range definitions below and in f738.shb, so
        // renaming the sheet means changing all of them together.
        sections.SetSheetName(1, QStringLiteral("Раздел"));
        TagCell(sections, 1, 1, QStringLiteral("Сумма1"), QStringLiteral("s1"));
        // Row 5 lies in the second range, rows 4 to 6, and row 1 of the cell above in the first,
        // rows 1 to 3. That is how С1=10 is expected with section number 1 and С2=20 with section
        // number 2.
        TagCell(sections, 5, 1, QStringLiteral("Сумма2"), QStringLiteral("s2"));
        sections.SetDefinedName(QStringLiteral("Секция_1"), QStringLiteral("Раздел!$1:$3"));
        sections.SetDefinedName(QStringLiteral("Секция_2"), QStringLiteral("Раздел!$4:$6"));
        sections.WriteEx(QDir(d->path()).filePath(QStringLiteral("f738.vts")), F1::FileVTS);
        // A title, then "%" with the sheet, the form number, and one line for each value pointing
        // at a tagged cell. There is no line for П99, so the П99=7 of the forms file leaves no row
        // in the document.
        WriteText(QDir(d->path()).filePath(QStringLiteral("f737.shb")),
                  QStringLiteral("Форма 737\r\n%Лист1\r\nИдФормы=737\r\nП01=Лист1![t1]\r\nП02=Лист1![t2]\r\nП03=Лист1![t3]\r\n"
                                 "П09=Лист1![t9]\r\n"));
        // Differs from the plain form by the line "Цикл по строкам" and by braces around the tags.
        // The rows expected from this form carry a section number and a key such as [298], which
        // the rows of form 737 leave empty.
        WriteText(QDir(d->path()).filePath(QStringLiteral("f738.shb")),
                  QStringLiteral("Форма 738\r\n%Раздел\r\nЦикл по строкам\r\nИдФормы=738\r\nС1=Раздел!{s1}\r\nС2=Раздел!{s2}\r\n"));
        return d;
    }();
    return dir->path();
}

// The flag selects the Firebird or the dBASE variant of the base suite. As the base depends on the
// template parameter, its members are not found by their bare names, hence "this->" throughout the
// class.
template <bool Dbf>
class ReportingFormsLoad : public TInterchangeSuite<Dbf>
{
public:
    void SetUp() override
    {
        // Has to come first, because everything below works through Host(), which belongs to the
        // base suite.
        TInterchangeSuite<Dbf>::SetUp();
        // The form rows are added once for each host kind and their ids kept for later tests,
        // which relies on the rows staying in the host's storage between tests. Adding them in
        // every SetUp() would give several rows with the same code and date.
        static QMap<QString, QList<int>> prepared;
        if (!prepared.contains(this->Host().Kind)) {
            QList<int> ids;
            // The order of the codes fixes the indexes used by the tests: Forms[0] is 737,
            // Forms[1] is 738 and Forms[2] is 125. FORMDATE_ is the same day as
            // РЕДАКЦИЯ=01.01.2024 in the files. Form 125 has no template in FormsFolder() and is
            // expected to load without one.
            for (const char* code : {"737_f737", "738_f738", "125_f125"})
                ids << this->Host().AddRow(kForms, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(code)},
                                                    {"FORMDATE_", QDate(2024, 1, 1)}, {"ELEMENT_", "1"}});
            prepared.insert(this->Host().Kind, ids);
        }
        // The fixture object is new for each test, so the ids are copied from the static map every
        // time, also when no rows had to be added.
        Forms = prepared.value(this->Host().Kind);
        // Six form blocks make four documents. The first and third share form 737 and 01.04.2024,
        // so they become one document of 3 + 1 rows; 738 has no ДАТАОТЧЕТА, yet its document is
        // expected on 01.04.2024, the date of the block before it; 737 for 01.07.2024 and 125_3
        // get their own; 999 is only reported. Of the two values of 125_3, П01001016 gives a row
        // with section number 3, and П01001099 gives none.
        WriteText(QDir(Files.path()).filePath(QStringLiteral("forms.txt")),
                  QStringLiteral("Файл отчетности\r\nВЕРСИЯ=%1\r\n&&&\r\n"
                                 "ИДФОРМЫ=737\r\nРЕДАКЦИЯ=01.01.2024\r\nДАТАОТЧЕТА=01.04.2024\r\nКВФ=Бюджетная деятельность\r\n"
                                 "КОДЕИ=383\r\nКОСГУ=298\r\n###\r\nП01=1500.50\r\nП02=300\r\nП03=текст примечания\r\nП99=7\r\n@@@\r\n"
                                 "ИДФОРМЫ=738\r\nРЕДАКЦИЯ=01.01.2024\r\nКВФ=Внебюджетная деятельность\r\nКОСГУ=298\r\n###\r\n"
                                 "С1=10\r\nС2=20\r\n@@@\r\n"
                                 "ИДФОРМЫ=737\r\nРЕДАКЦИЯ=01.01.2024\r\nДАТАОТЧЕТА=01.04.2024\r\n###\r\nП02=5\r\n@@@\r\n"
                                 "ИДФОРМЫ=737\r\nРЕДАКЦИЯ=01.01.2024\r\nДАТАОТЧЕТА=01.07.2024\r\n###\r\nП01=1\r\n@@@\r\n"
                                 "ИДФОРМЫ=125_3\r\nРЕДАКЦИЯ=01.01.2024\r\nДАТАОТЧЕТА=01.04.2024\r\n###\r\nП01001016=16\r\nП01001099=99\r\n@@@\r\n"
                                 "ИДФОРМЫ=999\r\nРЕДАКЦИЯ=01.01.2024\r\n###\r\nX=1\r\n@@@\r\n$$$\r\n")
                      .arg(OwnProgramVersion()));
    }
    void TearDown() override
    {
        // The route is shared by the whole process, and the first test puts a lambda there that
        // refers to its local list of calls. That list is gone once the test body ends, so the
        // route must be emptied before anything else can load a document.
        TLoadDocument::CheckRatiosRoute() = nullptr;
        TInterchangeSuite<Dbf>::TearDown();
    }

    QList<int> Forms;
    // Belongs to the fixture object, so each test writes its input into a fresh folder that is
    // removed with the object, unlike the shared folder of templates.
    QTemporaryDir Files;
    // A column of the document's rows taken as the form attribute of the kind, on the reference.
    static void AttributeColumn(TDocument& doc, const char* column, const char* kind, const char* reference)
    {
        // The column is changed in the open document's own structure, so this must be called
        // before the load that is meant to fill the column.
        TStructureTableCollectionItem* item = doc.Rows->Columns.FindByName(QString::fromLatin1(column));
        // Stops only this helper, before the null item would be used; the calling test runs on,
        // already marked as failed.
        ASSERT_NE(item, nullptr) << column;
        // The kind is the word left of "=" among a form's attributes. With ВДНФА set on IDANL1BS_,
        // the line ВДНФА=2 is expected to fill that column with the id of the value whose code is
        // 2.
        item->KIND = QString::fromUtf8(kind);
        ASSERT_TRUE(doc.Rows->SetFieldReference(QString::fromLatin1(column), QString::fromUtf8(reference)));
    }
    // The id of an enumeration's value by code, as the independent readers find it in the stored
    // catalogue of books and the enumerations' table; empty when there is none.
    QString EnumerationValueId(const char* enumeration, const char* code)
    {
        QString owner;
        // Each row arrives as "ID_|KIND_", so field 1 is compared with the enumeration's name and
        // field 0 kept as its id. The loop has no break: if a name occurred twice, the later row
        // would win.
        for (const QString& row : StoredColumns(this->Host(), *this->Db, QStringLiteral("SET0001"), 0, {"ID_", "KIND_"}))
            if (row.section(QLatin1Char('|'), 1) == QString::fromUtf8(enumeration))
                owner = row.section(QLatin1Char('|'), 0, 0);
        // An empty owner would become 0 in toInt() below and start a search under an owner that
        // was never found.
        if (owner.isEmpty())
            return QString();
        // The search is limited to the rows of one owner because codes repeat between
        // enumerations: the test checks that code 2 of ВИДЫ_ДВИЖЕНИЙ_НФА and code 2 of ТИПЫ_ЦЕН
        // have different ids.
        for (const QString& row : StoredColumns(this->Host(), *this->Db, QStringLiteral("SET0004"), owner.toInt(), {"ID_", "CODE_"}))
            if (row.section(QLatin1Char('|'), 1) == QString::fromUtf8(code))
                return row.section(QLatin1Char('|'), 0, 0);
        return QString();
    }
    QString FormsFile() { return QDir(Files.path()).filePath(QStringLiteral("forms.txt")); }
    QStringList StoredReportRows(int id)
    {
        // The expected strings follow this column order, so a column added or moved here changes
        // every one of them. "2|<738>|ВБ|Сумма2|2|20.00||[298]|<298>" reads as row 2 of form 738,
        // section 2, sum 20.00, no text value, key [298] and the id of code 298.
        return StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2203"), id,
                             {"NPP_", "IDFORM_", "IFIN_", "PARAMNAME_", "NUMSECT_", "SUM_", "PARAMVAL_", "PARAMKEY_", "IDKOSGU_"});
    }
};

using ReportingFormsLoadFb = ReportingFormsLoad<false>;
using ReportingFormsLoadDbf = ReportingFormsLoad<true>;

}  // namespace

#define REPORTING_FORMS_TESTS(Suite)                                                                                   \
    TEST_F(Suite, EachReportDateAndFormBecomesADocumentAndTheRatiosAreCheckedUnattended)                              \
    {                                                                                                                  \
        struct TCall { int First, Second; bool Quiet; };                                                               \
        std::vector<TCall> calls;                                                                                      \
        TLoadDocument::CheckRatiosRoute() = [&calls](int first, int second, TDocument*, TDocument*, int) {            \
            calls.push_back({first, second, MessagesSuppressed()});                                                    \
        };                                                                                                             \
        const int before = this->Documents(kReports);                                                                  \
        TLoadDocument loader;                                                                                          \
        loader.FormsFolder = FormsFolder();                                                                            \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->FormsFile(), kReports)) << loader.LastError.toStdString();     \
        EXPECT_FALSE(MessagesSuppressed());                                                                            \
        ASSERT_EQ(loader.LoadedDocumentIds.size(), 4) << this->Messages.join(QLatin1Char(10)).toStdString();          \
        EXPECT_EQ(this->Documents(kReports), before + 4);                                                              \
        const QString f737 = QString::number(this->Forms[0]), f738 = QString::number(this->Forms[1]);                 \
        const QString f125 = QString::number(this->Forms[2]), kosgu = QString::number(this->Code(kEkr, "298"));       \
        /* the same date and form twice: one document; the repeated sections carry their number and key */          \
        EXPECT_EQ(this->StoredReportRows(loader.LoadedDocumentIds[0]),                                                 \
                  QStringList({"1|" + f737 + "|БТ|СтрокаДоходы||1500.50|||" + kosgu,                                  \
                               "2|" + f737 + "|БТ|СтрокаРасходы||300.00|||" + kosgu,                                  \
                               "3|" + f737 + "|БТ|Примечание||0.00|текст примечания||" + kosgu,                       \
                               "4|" + f737 + "||СтрокаРасходы||5.00|||0"}));                                           \
        EXPECT_EQ(this->StoredReportRows(loader.LoadedDocumentIds[1]),                                                 \
                  QStringList({"1|" + f738 + "|ВБ|Сумма1|1|10.00||[298]|" + kosgu,                                     \
                               "2|" + f738 + "|ВБ|Сумма2|2|20.00||[298]|" + kosgu}));                                  \
        EXPECT_EQ(this->StoredReportRows(loader.LoadedDocumentIds[2]), QStringList({"1|" + f737 + "||СтрокаДоходы||1.00|||0"})); \
        EXPECT_EQ(this->StoredReportRows(loader.LoadedDocumentIds[3]), QStringList({"1|" + f125 + "||П01001016|3|16.00|||0"})); \
        const QStringList dates = {"01.04.2024", "01.04.2024", "01.07.2024", "01.04.2024"};                            \
        for (int i = 0; i < 4; ++i)                                                                                    \
            EXPECT_TRUE(this->JournalRow(loader.LoadedDocumentIds[i]).value("DOCDATE_").startsWith(dates[i])) << i;   \
        EXPECT_TRUE(this->Messages.contains("Не найдена форма код 999, редакция от 01.01.2024"))                      \
            << this->Messages.join('\n').toStdString();                                                                \
        ASSERT_EQ(calls.size(), 3u);                                                                                   \
        for (const TCall& c : calls) {                                                                                 \
            EXPECT_EQ(c.First, this->Forms[0]);                                                                        \
            EXPECT_TRUE(c.Quiet) << "message boxes of the check are answered unseen";                                 \
        }                                                                                                              \
        EXPECT_EQ(calls[0].Second, this->Forms[1]);                                                                    \
        EXPECT_EQ(calls[2].Second, this->Forms[2]);                                                                    \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WithADocumentGivenEveryFormGoesIntoItAndMissingTemplatesAreNamed)                                   \
    {                                                                                                                  \
        auto doc = NewDocument(kReports, QDate(2024, 4, 1), QStringLiteral("В-1"), 0);                                \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                           \
        const int before = this->Documents(kReports);                                                                  \
        TLoadDocument loader;                                                                                          \
        loader.FormsFolder = FormsFolder();                                                                            \
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), this->FormsFile(), QString())) << loader.LastError.toStdString();  \
        EXPECT_EQ(this->Documents(kReports), before);                                                                  \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const QStringList rows = this->StoredReportRows(id);                                                           \
        ASSERT_EQ(rows.size(), 8);                                                                                     \
        EXPECT_TRUE(rows[7].startsWith("8|" + QString::number(this->Forms[2]) + "||П01001016|3|16.00")) << rows[7].toStdString(); \
        /* an empty forms folder: every form is named on the monitor and nothing is loaded */                        \
        QTemporaryDir empty;                                                                                           \
        this->Messages.clear();                                                                                        \
        TLoadDocument none;                                                                                            \
        none.FormsFolder = empty.path();                                                                               \
        ASSERT_TRUE(none.LoadFromFile(nullptr, this->FormsFile(), kReports)) << none.LastError.toStdString();         \
        EXPECT_TRUE(this->Messages.join('\n').contains("не найден текстовый шаблон \"f737*.shb\"")) << this->Messages.join('\n').toStdString(); \
        EXPECT_EQ(none.LoadedDocumentIds.size(), 1) << "form 125 needs no template";                                   \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AnAttributeColumnOfAnEnumerationTakesTheValueOfItsOwnEnumeration)                                   \
    {                                                                                                                  \
        auto doc = NewDocument(kReports, QDate(2024, 4, 1), QStringLiteral("В-2"), 0);                                \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                           \
        /* attribute columns as a configuration adds them: one on an enumeration whose codes other */               \
        /* enumerations share, one on an enumeration the catalogue of books does not know */                         \
        this->AttributeColumn(*doc, "IDANL1BS_", "ВДНФА", "ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА");                         \
        this->AttributeColumn(*doc, "IDANL2BS_", "ВИДНЕТ", "ПЕРЕЧИСЛЕНИЕ.НЕТ_ТАКОГО_ПЕРЕЧИСЛЕНИЯ");                    \
        const QString file = QDir(this->Files.path()).filePath(QStringLiteral("enum.txt"));                          \
        WriteText(file, QStringLiteral("Файл отчетности\r\nВЕРСИЯ=%1\r\n&&&\r\n"                                     \
                                       "ИДФОРМЫ=738\r\nРЕДАКЦИЯ=01.01.2024\r\nВДНФА=2\r\nВИДНЕТ=2\r\nКОСГУ=298\r\n###\r\n" \
                                       "С1=10\r\n@@@\r\n"                                                                \
                                       "ИДФОРМЫ=737\r\nРЕДАКЦИЯ=01.01.2024\r\nВДНФА=3\r\n###\r\nП02=5\r\n@@@\r\n"      \
                                       "ИДФОРМЫ=737\r\nРЕДАКЦИЯ=01.01.2024\r\nВДНФА=9\r\n###\r\nП01=1\r\n@@@\r\n$$$\r\n") \
                            .arg(OwnProgramVersion()));                                                                \
        TLoadDocument loader;                                                                                          \
        loader.FormsFolder = FormsFolder();                                                                            \
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), file, QString())) << loader.LastError.toStdString();               \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const QString disposal = this->EnumerationValueId("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА", "2");                       \
        const QString transfer = this->EnumerationValueId("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА", "3");                    \
        ASSERT_FALSE(disposal.isEmpty());                                                                                 \
        EXPECT_NE(disposal, this->EnumerationValueId("ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН", "2")) << "the code must be shared";       \
        /* the section key carries the code as the file has it; an unknown code and an unknown */                    \
        /* enumeration leave the column empty */                                                                       \
        EXPECT_EQ(StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2203"), id,                              \
                                {"NPP_", "PARAMNAME_", "PARAMKEY_", "IDANL1BS_", "IDANL2BS_"}),                       \
                  QStringList({"1|Сумма1|[2][2][298]|" + disposal + "|0", "2|СтрокаРасходы||" + transfer + "|0",         \
                               "3|СтрокаДоходы||0|0"}));                                                               \
    }

// With a document given, all known forms go into it: 3 + 2 + 1 + 1 + 1 = 8 rows, form 125 last,
// stored only when the test calls ApplyDocument() again. In the enumeration test the key
// [2][2][298] repeats the codes of ВДНФА, ВИДНЕТ and КОСГУ as the file has them, even though
// ВИДНЕТ names an unknown enumeration and leaves its column at 0; code 9, which is not in the
// enumeration, also gives 0.
REPORTING_FORMS_TESTS(ReportingFormsLoadFb)
REPORTING_FORMS_TESTS(ReportingFormsLoadDbf)
