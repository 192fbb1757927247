// The yearly debts workbook of suppliers (written by python3-xlwt) loaded on an embedded Firebird
// database and a dBASE folder into one new document per month that has amounts, written together
// in one transaction; the stored rows read back with isql-fb and python3-dbfread.

#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/interchange/uSupplierDebtsReader.h"
#include "shell/console/uAppConsole.h"

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

// ArticleDetailCode needs both the article and a word of the text after it: "ремонт" gives "005"
// under article 225 and an empty code under 226. A bare "Вода" under 223 has no detail either,
// while "вода и тепло" gets the same "001" as heat alone. SupplierName is held to two rules: outer
// spaces go, and a leading "ЧП" becomes "ИП".
TEST(SupplierDebtsLines, DetailsByWordAndSuppliersByName)
{
    // Rest is what follows the article number in the cell text, with its leading space kept, so
    // the matching has to cope with untrimmed text. An empty Detail means that no detail code is
    // expected, which is a normal result and not an error.
    struct TCase { const char* Article; const char* Rest; const char* Detail; };
    // The rows come in contrasting pairs. In "вода и тепло" the word for heat decides although
    // water stands first, and in "Работы (ремонт)" the word in brackets decides, giving "005"
    // where "прочие работы" gives "004". A new word rule needs a row here for its article and, as
    // with 226, one for an article it must not touch.
    const TCase cases[] = {{"223", " Коммунальные услуги (тепло)", "001"}, {"223", " электроэнергия", "002"},
                           {"223", " вода и тепло", "001"},                   {"223", " Вода", ""},
                           {"225", " Работы (ремонт)", "005"},               {"225", " прочие работы", "004"},
                           {"226", " ремонт", ""}};
    // The literals hold Cyrillic as UTF-8 bytes, so they go through fromUtf8; a Latin-1 conversion
    // would make two wrong characters of each letter. The article and text are streamed out
    // because a failure inside a loop does not otherwise tell which row it was.
    for (const TCase& c : cases)
        EXPECT_EQ(Interchange::ArticleDetailCode(QString::fromUtf8(c.Article), QString::fromUtf8(c.Rest)), QString::fromUtf8(c.Detail))
            << c.Article << c.Rest;
    // Two changes are checked at once: the spaces on both sides are dropped, and the abbreviation
    // in front is replaced so that the name can match the form "ИП Иванов".
    EXPECT_EQ(Interchange::SupplierName(QStringLiteral(" ЧП Иванов ")), QStringLiteral("ИП Иванов"));
    // The same letters at the end of a name stay as they are, so the replacement has to be tied to
    // the start and cannot be a plain replace over the whole string.
    EXPECT_EQ(Interchange::SupplierName(QStringLiteral("ООО ЧП")), QStringLiteral("ООО ЧП"));
}

// The flag picks the database: false is the Firebird suite and true the dBASE one, as the aliases
// below show. Because the base class depends on this parameter, inherited members must be reached
// through this-> or the qualified base name; a bare Host() would not be looked up in the base.
template <bool Dbf>
class SupplierDebtsLoad : public TInterchangeSuite<Dbf>
{
public:
    // The framework runs this before each test on a fresh fixture object, so the ids kept in B
    // belong to the database of the test that is about to run.
    void SetUp() override
    {
        // The base goes first, since the next line already takes the host from it.
        TInterchangeSuite<Dbf>::SetUp();
        B = PrepareDebtBooks(this->Host());
    }

    // Ids of the book entries the tests expect to find in stored rows: articles, details and
    // suppliers. They are turned into text at run time when the expected rows are built, so no
    // test depends on a fixed id.
    TDebtBooks B;
    // Joins the name to the folder of statement files without checking that the file is there; a
    // wrong name shows up later as a failed load.
    QString Xls(const char* name) { return StatementFiles().filePath(QString::fromUtf8(name)); }
    // Gives one string per stored row of the document, its columns joined by "|". January's first
    // row reads "1|article|detail|supplier|1000.00|0.00|200.00|500.00|300.00|1000.00|2205", with
    // ids in place of the three words. An article, detail or supplier that was not found is stored
    // as 0.
    QStringList StoredDebtRows(int id)
    {
        // The order of these names is the order of the fields in the expected strings, so adding,
        // removing or moving a column means changing each expected row in the macro below as well.
        return StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2205"), id,
                             {"NPP_", "IDKOSGU_", "IDDKOSGU_", "IDKAG_", "SUMJANPST_", "SUMJANDEC_", "SUMJAN1_", "SUMMESPRE_",
                              "SUMMESOPL_", "SUM_", "FORMID_"});
    }
    // Counts over the whole table and not for one document id, so rows left behind by a failed
    // load are noticed even when no journal entry points to them.
    int AllDebtRows() { return this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QString()); }
};

using SupplierDebtsLoadFb = SupplierDebtsLoad<false>;
using SupplierDebtsLoadDbf = SupplierDebtsLoad<true>;

}  // namespace

// The balance runs on per line of the sheet, from one month to the next. The first heat line
// closes January at 1000.00 and March adds 1000.50, giving 2000.50, while the second heat line
// keeps its own 50.00. A line closing January at 7.00 and paid 3.00 in December ends at 4.00; a
// payment of 4.00 with nothing owed gives -4.00. Months without amounts make no document, hence
// five dates, each the last day of its month. The scripted No leaves one supplier at 0 and lets
// the questions go on; Cancel ends them, yet the remaining lines are still loaded.
#define SUPPLIER_DEBTS_TESTS(Suite)                                                                                    \
    TEST_F(Suite, EachMonthWithAmountsBecomesADocumentWithTheRunningBalance)                                          \
    {                                                                                                                  \
        const int before = this->Documents(kDebts);                                                                    \
        TLoadDocument loader;                                                                                          \
        loader.DocumentsYear = 2023;                                                                                   \
        TScriptedMessageBoxes boxes({IDNO, IDCANCEL});                                                                 \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->Xls("debts.xls"), kDebts)) << loader.LastError.toStdString();  \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkSupplierDebts);                                                    \
        /* asked for the first two unknown suppliers; Cancel asks no more */                                          \
        ASSERT_EQ(boxes.Asked().size(), 2u);                                                                           \
        EXPECT_EQ(boxes.Asked()[0].Text, "Контрагент \"Неизвестный поставщик\" не найден, найти вручную?");             \
        EXPECT_EQ(boxes.Asked()[0].Caption, "Не найден контрагент");                                                    \
        EXPECT_EQ(boxes.Asked()[1].Text, "Контрагент \"Другой неизвестный\" не найден, найти вручную?");                \
        ASSERT_EQ(loader.LoadedDocumentIds.size(), 5);                                                                 \
        EXPECT_EQ(this->Documents(kDebts), before + 5);                                                                \
        const QStringList dates = {"31.01.2023", "28.02.2023", "31.03.2023", "30.04.2023", "31.12.2023"};              \
        for (int i = 0; i < 5; ++i)                                                                                    \
            EXPECT_TRUE(this->JournalRow(loader.LoadedDocumentIds[i]).value("DOCDATE_").startsWith(dates[i]))         \
                << this->JournalRow(loader.LoadedDocumentIds[i]).value("DOCDATE_").toStdString();                     \
        const QString a = QString::number(this->B.A223) + '|' + QString::number(this->B.D001) + '|';                  \
        const QString b = QString::number(this->B.A225) + '|' + QString::number(this->B.D005) + '|';                  \
        const QString heat = QString::number(this->B.Heat), ivanov = QString::number(this->B.Ivanov);                 \
        const QList<QStringList> expected = {                                                                          \
            {"1|" + a + heat + "|1000.00|0.00|200.00|500.00|300.00|1000.00|2205",                                     \
             "2|" + a + heat + "|50.00|0.00|0.00|0.00|0.00|50.00|2205",                                               \
             "3|" + b + "0|0.00|0.00|0.00|7.00|0.00|7.00|2205",                                                       \
             "4|" + b + "0|0.00|0.00|0.00|1.00|0.00|1.00|2205",                                                       \
             "5|" + b + "0|0.00|0.00|0.00|2.00|0.00|2.00|2205"},                                                      \
            {"1|" + a + ivanov + "|0.00|0.00|0.00|10.00|0.00|10.00|2205"},                                             \
            {"1|" + a + heat + "|0.00|0.00|0.00|1000.50|0.00|2000.50|2205"},                                           \
            {"1|0|0|" + heat + "|0.00|0.00|0.00|0.00|4.00|-4.00|2205"},                                                \
            {"1|" + b + "0|0.00|0.00|0.00|0.00|3.00|4.00|2205",                                                       \
             "2|0|0|" + ivanov + "|0.00|0.00|0.00|100.00|0.00|100.00|2205"}};                                          \
        for (int i = 0; i < 5; ++i)                                                                                    \
            EXPECT_EQ(this->StoredDebtRows(loader.LoadedDocumentIds[i]), expected[i]) << "month document " << i;     \
        const QString monitor = this->Messages.join('\n');                                                             \
        EXPECT_TRUE(monitor.contains("строка 15: лист \"Задолженность\": статья \"999\" не найдена")) << monitor.toStdString(); \
        EXPECT_TRUE(monitor.contains("строка 16: лист \"Задолженность\", графа 12: сумма \"abc\" не является числом")) \
            << monitor.toStdString();                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AWorkbookWithoutAmountsAStopOrADamagedFileMakeNoDocument)                                           \
    {                                                                                                                  \
        const int before = this->Documents(kDebts);                                                                    \
        const int rows = this->AllDebtRows();                                                                          \
        const struct { const char* File; const char* Error; } cases[] = {                                             \
            {"no_debts.xls", "Файл \"no_debts.xls\", лист \"Задолженность\": в нем нет сумм задолженности"},           \
            {"damaged.xls", "Файл \"damaged.xls\" не удается прочитать как книгу"}};                                   \
        for (const auto& c : cases) {                                                                                  \
            TLoadDocument loader;                                                                                      \
            loader.DocumentsYear = 2023;                                                                               \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls(c.File), kDebts)) << c.File;                           \
            EXPECT_TRUE(loader.LastError.startsWith(QString::fromUtf8(c.Error))) << loader.LastError.toStdString();    \
        }                                                                                                              \
        TLoadDocument loader;                                                                                          \
        loader.DocumentsYear = 2023;                                                                                   \
        loader.RequestStop();                                                                                          \
        EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls("debts.xls"), kDebts));                                   \
        EXPECT_EQ(loader.LastError, "Процесс прерван пользователем!");                                                 \
        EXPECT_EQ(this->Documents(kDebts), before);                                                                    \
        EXPECT_EQ(this->AllDebtRows(), rows);                                                                          \
    }

// The same test bodies are expanded for each database, so both must store identical rows. A
// failure inside the macro is reported at the line of this expansion, which is why the checks
// stream out the file name or month index. In the failure test the counts are taken before the
// loads and compared once at the end, so one leftover from any of the three attempts fails it.
// RequestStop is called before LoadFromFile, so the load must not clear a stop that is already
// set.
SUPPLIER_DEBTS_TESTS(SupplierDebtsLoadFb)
SUPPLIER_DEBTS_TESTS(SupplierDebtsLoadDbf)
