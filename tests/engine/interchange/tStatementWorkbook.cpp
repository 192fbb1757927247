// The personal-account statement workbooks: the account, the table and the combined receipts code
// found as the reader walks a sheet, and the statements loaded end to end on an embedded Firebird
// database and a dBASE folder (".xls" fixtures written by python3-xlwt, the ".vts" one by our
// workbook engine), the stored rows read back with isql-fb and python3-dbfread; workbooks that
// cannot be loaded, of the statement and of the other workbook loads.

#include "tInterchangeFixture.h"

#include "engine/documents/uDocument.h"
#include "engine/interchange/uStatementWorkbookReader.h"
#include "engine/interchange/uWorkbookCells.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"

#include <QFile>

#include <optional>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

// ParseAmount() reports through two channels, the returned value and the flag, and both are
// checked: an empty text and a refused one give 0 alike, and only the flag tells them apart.
TEST(StatementCells, AmountsReadWithEitherSeparatorAndDigitGroups)
{
    struct TCase { const char* Text; double Value; bool Ok; };
    const TCase cases[] = {
        {"1 234,56", 1234.56, true}, {"1234.5", 1234.5, true}, {"-7,25", -7.25, true}, {"", 0, true},
        {"1\xC2\xA0" "000", 1000, true}, {"12,5,0", 0, false}, {"abc", 0, false}, {"1e5", 0, false},
        {"-", 0, false}, {"inf", 0, false}};
    for (const TCase& c : cases) {
        // Starts as false, so an accepted text passes only if ParseAmount() really sets the flag.
        bool ok = false;
        // fromUtf8() matters for the no-break space, which is two bytes in the literal but must
        // reach the parser as one character.
        const double v = Interchange::ParseAmount(QString::fromUtf8(c.Text), &ok);
        EXPECT_EQ(ok, c.Ok) << c.Text;
        // Checked for the refused texts too: they must return exactly 0 and not the part read
        // before the bad character, such as 12.5 for "12,5,0".
        EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    }
}

// The same sheet is read under both settings of the flag, so a difference in the result comes from
// the cleaning rule and not from where the account was found.
TEST(StatementCells, TheAccountIsCleanedByTheFileKind)
{
    struct TCase { const char* Text; bool Vts; const char* Account; };
    // Without the flag all digits of the text are joined: "счет 0312 от 01.01" gives 03120101.
    // With it the digits of the date stay out and 0312 is left. The long text begins with "от" as
    // part of a word, and its number must still be found; a text without digits gives an empty
    // account.
    const TCase cases[] = {
        {"л/с 0312-45", false, "031245"},
        {"счет 0312 от 01.01", true, "0312"},
        {"счет 0312 от 01.01", false, "03120101"},
        {"открытый в органе казначейства по месту нахождения, номер 20366", true, "20366"},
        {"не указан", true, ""}};
    for (const TCase& c : cases) {
        // A new book for each case, so no text or merge of the case before can be picked up.
        TF1Book61 book;
        book.SetTextRC(2, 1, QStringLiteral("Лицевой счет"));
        // SetCellFormat() takes no cell and acts on the selection, so the two cells to be merged
        // are selected first.
        book.SetSelection(2, 2, 2, 3);
        TF1CellFormat merged;
        // The account sits in a merged area, columns 2 and 3 of row 2, so the reader has to treat
        // the two as one cell next to the label.
        merged.SetMergeCells(true);
        book.SetCellFormat(merged);
        book.SetTextRC(2, 2, QString::fromUtf8(c.Text));
        // A decoy right after the merged area. If the reader took the rest of the row, "не указан"
        // would give 999 instead of an empty account.
        book.SetTextRC(2, 4, QStringLiteral("лишнее 999"));
        Interchange::TWorkbookCells cells(book);
        EXPECT_EQ(Interchange::FindPersonalAccount(cells, c.Vts), QString::fromUtf8(c.Account)) << c.Text;
    }
}

// The pieces are cut by position, not by separators, so the cases are mostly about what a blank
// does to the positions.
TEST(StatementCells, TheReceiptsCodeIsCutIntoFivePieces)
{
    struct TCase { const char* Code; const char* Pieces; };
    // The widths are 3, 4, 7, 3 and 3, twenty characters in all. Blanks at the 18th place, one or
    // two, are skipped. A blank elsewhere keeps its place in the count: "182 1010" is cut into
    // "182", " 101" and "0", and the second piece is then trimmed to 101. Letters in the last
    // piece leave it empty.
    const TCase cases[] = {
        {"18210102010011000110", "182|1010|2010011|000|110"},
        {"18210102010011000 110", "182|1010|2010011|000|110"},     // a blank at the 18th place
        {"18210102010011000  110", "182|1010|2010011|000|110"},
        {"18210102010011000ABC", "182|1010|2010011|000|"},
        {"182 1010", "182|101|0||"},
        {"", "||||"}};
    for (const TCase& c : cases) {
        // Declared inside the loop, so a piece that the function leaves unset shows up as empty
        // and not as the value of the case before.
        QString pieces[5];
        Interchange::SplitReceiptsCode(QString::fromUtf8(c.Code), pieces);
        QStringList joined;
        for (const QString& p : pieces)
            joined << p;
        // Joining with "|" keeps empty pieces visible: an empty code must give four separators and
        // nothing between them, and a value that slid into a neighbouring piece changes the text.
        EXPECT_EQ(joined.join('|'), QString::fromUtf8(c.Pieces)) << c.Code;
    }
}

// Our sheet checker beside the program for the life of the object.
class TCheckerBesideTheProgram
{
public:
    // The tests use the link to choose between two refusals. While it stands, garbage.xls is
    // refused as not having passed the check and one message box appears; without it, the same
    // file gets as far as the workbook engine and fails there as an unknown format, with no box.
    explicit TCheckerBesideTheProgram(const QString& programFolder) : FPath(QDir(programFolder).filePath(QStringLiteral("SheetProbe")))
    {
        // QFile::link() does not overwrite, so a link left by an interrupted run would make the
        // next line fail.
        QFile::remove(FPath);
        // The path is put together from adjacent string literals, so the build must define
        // DN_BINARY_DIR as a quoted string. A constructor cannot return a result, so the outcome
        // is kept in Ok, and the caller has to test it before loading. It says that the link was
        // made, not that the target exists.
        Ok = QFile::link(QStringLiteral(DN_BINARY_DIR "/bin/SheetProbe"), FPath);
    }
    // Takes away the link only, not the checker it points to. The test holds the object in an
    // optional declared inside its loop, so the link goes at the end of each turn and the cases
    // meant to run without a checker do not find one. Two objects for one folder must not live at
    // once, as both use the same path.
    ~TCheckerBesideTheProgram() { QFile::remove(FPath); }
    bool Ok = false;

private:
    QString FPath;
};

// As in the reporting-forms tests, the flag picks the database of the base suite, and "this->" is
// needed because that base depends on the template parameter.
template <bool Dbf>
class StatementLoad : public TInterchangeSuite<Dbf>
{
public:
    // Serves every fixture workbook despite its name: the ".vts" statement is taken through it
    // too. For missing.xls it only builds a path, and the load is then expected to say that the
    // file cannot be opened.
    QString Xls(const char* name) { return StatementFiles().filePath(QString::fromUtf8(name)); }
    QStringList StoredStatementRows(int id)
    {
        // Number, account, five code ids, four amounts; the expected strings depend on this order.
        // The ids come in the order in which Ids() joins them, so its result fits in as one block.
        // The receipts statement fills only the last two amounts, for example
        // 0.00|0.00|121.00|26.00.
        return StoredColumns(this->Host(), *this->Db, QStringLiteral("DOCT2201"), id,
                             {"NPP_", "LS_", "IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDEKR_", "SUM_", "SUMFIN_", "SUMKR_", "SUMKRVOST_"});
    }
    // Counts the whole table and not the rows of one document, so rows written by a failed load
    // are noticed even if no document was made for them.
    int AllStatementRows() { return this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), QString()); }
    // "<ППП>|<ФКР>|<КЦСР>|<КВР>|<ЭКР>" ids of the codes; an empty code gives 0.
    QString Ids(const char* ppp, const char* fkr, const char* kcsr, const char* kvr, const char* ekr)
    {
        // The books stand in the order of the id columns read by StoredStatementRows() and in step
        // with the codes array below; changing one order alone would look codes up in the wrong
        // book.
        const QString books[5] = {kPpp, kFkr, kKcsr, kKvr, kEkr};
        const char* codes[5] = {ppp, fkr, kcsr, kvr, ekr};
        QStringList ids;
        // An empty code gives 0 without a lookup, as the stored row has 0 where the sheet had no
        // code or an unknown one: Ids("975", "0709", "", "", "298") gives two ids, then 0|0, then
        // the last id. For the full set of codes the first test asserts that the leading ids are
        // not 0, so that two failed lookups cannot pass as equal.
        for (int k = 0; k < 5; ++k)
            ids << QString::number(*codes[k] ? this->Code(books[k], codes[k]) : 0);
        return ids.join('|');
    }
    // Everything a workbook load could write: its documents, their rows and the accounts book.
    QList<int> Stored()
    {
        // Seven counts compared as one list before and after the refused loads. The rows are
        // counted besides the documents, and the accounts book is included because a load could
        // add an account before it fails. The comparison comes after the whole loop, so a
        // difference does not tell which file caused it. Being counts, they show rows added or
        // removed, not a row changed in place.
        return {this->Documents(kStatement), this->Documents(kAppropriations), this->Documents(kDebts),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), QString()),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_АССИГНОВАНИЯ"), QString()),
                this->CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QString()), this->BookCount(kAccounts)};
    }
};

using StatementLoadFb = StatementLoad<false>;
using StatementLoadDbf = StatementLoad<true>;

}  // namespace

// Expanded once for each database. In the first test sheet row 9 has the unknown code 297: the row
// is kept with 0 for that code and a message is given. Row 11 has the amount "12,5,0": the whole
// row is dropped, again with a message, and the stored rows are still numbered 1 to 3 without a
// gap. Without a target document the loader writes a new one itself; with one it only fills it, so
// nothing is stored until the test calls ApplyDocument(). A stop requested before the load ends it
// with an error and no writes.
#define STATEMENT_LOAD_TESTS(Suite)                                                                                    \
    TEST_F(Suite, AnXlsStatementBecomesADocumentWithItsAccountCodesAndAmounts)                                        \
    {                                                                                                                  \
        const int before = this->Documents(kStatement);                                                                \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->Xls("statement.xls"), kStatement)) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkStatementXls);                                                     \
        ASSERT_GT(loader.LoadedDocumentId, 0);                                                                         \
        EXPECT_EQ(this->Documents(kStatement), before + 1);                                                            \
        const QString all = this->Ids("975", "0709", "4529901", "011", "298");                                         \
        ASSERT_FALSE(all.contains("|0|") || all.startsWith("0|")) << all.toStdString();                               \
        /* read below the "всего" and column-number rows; the merged article cell is one cell; the total row and   \
           the row of a bad amount are left out; more than 20 rows without codes end the table */                  \
        const QStringList expected = {                                                                                 \
            "1|031245|" + all + "|1000.50|900.00|350.25|50.00",                                                        \
            "2|031245|" + this->Ids("975", "0709", "4529901", "011", "") + "|1234.56|1234.50|10.10|0.00",              \
            "3|031245|" + this->Ids("975", "0709", "", "", "298") + "|-7.25|0.00|0.00|0.00"};                          \
        EXPECT_EQ(this->StoredStatementRows(loader.LoadedDocumentId), expected);                                       \
        EXPECT_EQ(this->Messages.size(), 2) << this->Messages.join('\n').toStdString();                              \
        EXPECT_TRUE(this->Messages.value(0).contains("\"statement.xls\", строка 9: код \"297\" не найден в справочнике \"СПРАВОЧНИК.КОСГУ\"")) \
            << this->Messages.join('\n').toStdString();                                                                \
        EXPECT_TRUE(this->Messages.value(1).contains("\"statement.xls\", строка 11: лист \"Справка\": сумма \"12,5,0\" не является числом")) \
            << this->Messages.join('\n').toStdString();                                                                \
        const auto journal = this->JournalRow(loader.LoadedDocumentId);                                                \
        EXPECT_EQ(journal.value("IDCODE_").toInt(), this->Host().KindId(kStatement));                                  \
        EXPECT_EQ(journal.value("DOCDESCR_"), "Загружен из файла statement.xls");                                       \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AReceiptsStatementIsReadByItsCombinedCodeIntoTheGivenDocument)                                      \
    {                                                                                                                  \
        auto doc = NewDocument(kStatement, QDate(2024, 3, 1), QStringLiteral("С-1"), 0);                              \
        ASSERT_TRUE(doc->Loaded);                                                                                      \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));                                           \
        const int documents = this->Documents(kStatement);                                                             \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), this->Xls("receipts.xls"), QString())) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkStatementReceipts);                                                \
        EXPECT_EQ(this->Documents(kStatement), documents) << "no new document on the target's road";                  \
        EXPECT_TRUE(this->StoredStatementRows(id).isEmpty()) << "the caller writes";                                  \
        ASSERT_TRUE(doc->ApplyDocument(false));                                                                        \
        const QString all = this->Ids("182", "1010", "2010011", "000", "110");                                         \
        /* the unit column without a number is gone: the amounts are the numbered columns */                          \
        const QStringList expected = {                                                                                 \
            "1|0412356|" + all + "|0.00|0.00|121.00|26.00",                                                            \
            "2|0412356|" + all + "|0.00|0.00|1002.50|2.50",                                                            \
            "3|0412356|" + this->Ids("182", "1010", "2010011", "000", "") + "|0.00|0.00|3.00|3.00"};                   \
        EXPECT_EQ(this->StoredStatementRows(id), expected);                                                            \
        EXPECT_TRUE(this->Messages.isEmpty()) << this->Messages.join('\n').toStdString();                            \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AVtsStatementOfOurWorkbookEngineTakesItsAmountsFromTheFourthCell)                                   \
    {                                                                                                                  \
        TLoadDocument loader;                                                                                          \
        ASSERT_TRUE(loader.LoadFromFile(nullptr, this->Xls("statement.vts"), kStatement)) << loader.LastError.toStdString(); \
        EXPECT_EQ(loader.ReaderKind, Interchange::rkStatementVts);                                                     \
        const QString all = this->Ids("975", "0709", "4529901", "011", "298");                                         \
        const QStringList expected = {"1|0312|" + all + "|400.50|500.00|600.00|700.00",                               \
                                      "2|0312|" + all + "|1000.25|0.75|0.00|0.00"};                                   \
        EXPECT_EQ(this->StoredStatementRows(loader.LoadedDocumentId), expected);                                       \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, WorkbooksThatCannotBeReadOrHaveNoTableLoadNothing)                                                   \
    {                                                                                                                  \
        const struct { const char* File; const char* Error; } cases[] = {                                             \
            {"no_table.xls", "Файл \"no_table.xls\", лист \"Лист1\": не найдена таблица справки"},                     \
            {"damaged.xls", "Файл \"damaged.xls\" не удается прочитать как книгу"},                                    \
            {"missing.xls", "Файл \"missing.xls\" не удается открыть"}};                                               \
        const int before = this->Documents(kStatement);                                                                \
        const int rows = this->AllStatementRows();                                                                     \
        for (const auto& c : cases) {                                                                                  \
            TLoadDocument loader;                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls(c.File), kStatement)) << c.File;                       \
            EXPECT_TRUE(loader.LastError.startsWith(QString::fromUtf8(c.Error))) << c.File << ": " << loader.LastError.toStdString(); \
        }                                                                                                              \
        {                                                                                                              \
            TLoadDocument loader;                                                                                      \
            loader.RequestStop();                                                                                      \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls("statement.xls"), kStatement));                       \
            EXPECT_EQ(loader.LastError, "Процесс прерван пользователем!");                                             \
        }                                                                                                              \
        EXPECT_EQ(this->Documents(kStatement), before);                                                                \
        EXPECT_EQ(this->AllStatementRows(), rows);                                                                     \
    }                                                                                                                  \
                                                                                                                       \
    /* refused by the sheet checker (ours, put beside the program), encrypted with a password to */                 \
    /* open, cut short or no workbook at all: a statement, an appropriations or a debts load */                      \
    /* names the file and writes no document, row or account */                                                      \
    TEST_F(Suite, AWorkbookRefusedByTheCheckerEncryptedOrDamagedIsNamedAndWritesNothing)                              \
    {                                                                                                                  \
        const QString refused = QStringLiteral("не прошел проверку книг и не загружается");                          \
        const QString unreadable = QStringLiteral("не удается прочитать как книгу: ");                                \
        const struct { const char* File; const QString& Kind; bool Checker; const QString& Error; const char* Reason; } cases[] = { \
            {"garbage.xls", kStatement, true, refused, ""},                                                           \
            {"encrypted.xls", kAppropriations, true, refused, ""},                                                    \
            {"truncated.xls", kDebts, true, refused, ""},                                                             \
            {"encrypted.xls", kStatement, false, unreadable, "Книга Excel зашифрована (защищена паролем на открытие)"}, \
            {"truncated.xls", kAppropriations, false, unreadable, ""},                                                \
            {"garbage.xls", kDebts, false, unreadable, "Неизвестный формат файла"}};                                \
        const QList<int> before = this->Stored();                                                                      \
        for (const auto& c : cases) {                                                                                  \
            const std::string what = std::string(c.File) + " as " + c.Kind.toStdString() + (c.Checker ? " (checker)" : ""); \
            std::optional<TCheckerBesideTheProgram> checker;                                                           \
            if (c.Checker) {                                                                                           \
                checker.emplace(this->Host().ProgramFolder());                                                         \
                ASSERT_TRUE(checker->Ok) << what;                                                                      \
            }                                                                                                          \
            /* the checker's refusal is shown as its box; nothing else is asked */                                    \
            TScriptedMessageBoxes boxes;                                                                               \
            if (c.Checker)                                                                                             \
                boxes.Queue(IDOK);                                                                                     \
            TLoadDocument loader;                                                                                      \
            loader.DocumentsYear = 2023;                                                                               \
            EXPECT_FALSE(loader.LoadFromFile(nullptr, this->Xls(c.File), c.Kind)) << what;                             \
            const QString expected = QStringLiteral("Файл \"%1\" ").arg(QString::fromUtf8(c.File)) + c.Error + QString::fromUtf8(c.Reason); \
            EXPECT_TRUE(loader.LastError.startsWith(expected)) << what << ": " << loader.LastError.toStdString();     \
            EXPECT_EQ(loader.LoadedDocumentIds.size(), 0) << what;                                                     \
            if (c.Checker) {                                                                                           \
                ASSERT_EQ(boxes.Asked().size(), 1u) << what;                                                           \
                EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Код ошибки 1 - "))) << what;            \
                EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка открытия файла")) << what;                 \
            } else {                                                                                                   \
                EXPECT_TRUE(boxes.Asked().empty()) << what;                                                            \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_EQ(this->Stored(), before);                                                                             \
    }

STATEMENT_LOAD_TESTS(StatementLoadFb)
STATEMENT_LOAD_TESTS(StatementLoadDbf)
