// The print of a document: the template choice, the missing file and section, the fall-back to
// the title section, the common values only where declared, the performer line, the one-sheet
// book, the goods lines merged in memory only, a document deleted meanwhile.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uPrintDocument.h"
#include "platform/cds/uClientDataSet.h"

#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

namespace {

// A goods disposal with rows (item, unit price, unit, quantity, sum).
template <class Suite>
int GoodsDisposal(Suite& suite, const std::vector<std::tuple<int, double, int, double, double>>& rows)
{
    // The number 17 is fixed here because the goods test looks for it in the print: the
    // <J._DOCNUM_> field of kGoodsLayout has to come out as "Накладная № 17". The entity comes
    // through EntityIdOf, since a free function cannot count on direct access to the fixture's
    // member. Changing the number or the kind means changing that test too.
    auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 3, 5), QStringLiteral("17"), suite.EntityIdOf());
    // Counts the lines written so far. It is raised before use, so numbering starts at 1.
    int npp = 0;
    // Each tuple becomes one stored line, in the order given. Nothing is merged or checked here,
    // so equal lines stay separate in storage; an empty list writes a document without lines.
    for (const auto& [item, price, unit, quantity, sum] : rows) {
        TDnDataSet* r = doc->Rows;
        // Insert opens a new record and Post at the end of the pass stores it, so all the fields
        // have to be set between the two.
        r->Insert();
        // Ties the line to its document. The value is the document's own ConnectId, the same for
        // all the lines written here.
        r->SetFieldValue(QStringLiteral("_CONNECT_"), Value(doc->ConnectId));
        // Three lines are stored as 1, 2 and 3. After the merge the test expects 1 and 2, so the
        // line stored as 3 has to be renumbered and not just left in place.
        r->SetFieldValue(QStringLiteral("_NPP_"), Value(++npp));
        r->SetFieldValue(QStringLiteral("_IDNOM_"), Value(item));
        // The price decides which lines may join. In the goods test item 5 in unit 1 comes twice
        // at 10.0 and once at 12.0: the first two become one line, the third stays apart although
        // its item and unit are the same.
        r->SetFieldValue(QStringLiteral("_SUMED_"), Value(price));
        r->SetFieldValue(QStringLiteral("_IDEIZM_"), Value(unit));
        // Quantities add up when lines merge: 2 and 3 at the price 10.0 give the 5 the test
        // expects in the first line.
        r->SetFieldValue(QStringLiteral("_COL_"), Value(quantity));
        // The sum is stored as passed and is not worked out from price and quantity, so the caller
        // has to keep the three in step. In the goods test 20 + 30 gives 50 for the merged line
        // and 12 stays in the other.
        r->SetFieldValue(QStringLiteral("_SUM_"), Value(sum));
        r->Post();
    }
    // Only the id goes back. The tests load the document anew from it, so what they print or merge
    // is what was stored and not this object in memory.
    return suite.WriteDoc(*doc);
}

// A small template in the text form WriteTemplate takes: a key, a sheet, then sections whose rows
// start each cell with a tab. Names in angle brackets are replaced by document values, so the
// title row prints as "Накладная № 17". The goods test expects that row to be the whole print,
// which is why the line table and the performer section are here: either of them reaching the book
// would change the compared text. The text holds Cyrillic in a plain char array, so it has to be
// read with fromUtf8.
const char* const kGoodsLayout =
    "key НАКЛАДНАЯ\nsheet Лист1\nsection Заголовок\nrow\tНакладная № <J._DOCNUM_>\n"
    "section Таблица\nrow\t<_NPP_>\t<_IDNOM_>\t<_COL_>\t<_SUM_>\n"
    "section ДокИсполнитель\nrow\t&ДокИсполнитель&\n";

}  // namespace

// Passes the flag on to TPrintSuite and adds public access to two fixture members for
// GoodsDisposal. The aliases below are needed because TEST_F builds a class name out of the
// fixture's name, which works with a plain identifier but not with PrintEntry<false>. They also
// name a finished class, so the test bodies can use inherited members such as Choice or Print
// without this->.
template <bool Dbf>
class PrintEntry : public TPrintSuite<Dbf>
{
public:
    // The base depends on the template parameter, so its members are not found by name alone;
    // without this-> the line would not compile. The same holds for Write below.
    int EntityIdOf() const { return this->EntityId; }
    // Takes the document by plain reference, as Write does its work on the caller's object, and
    // hands back the id under which it can be opened again.
    int WriteDoc(TDocument& doc) { return this->Write(doc); }
};

using PrintEntryFb = PrintEntry<false>;
using PrintEntryDbf = PrintEntry<true>;

// One set of bodies for both suites. Notes inside have to be block comments: the backslashes join
// the lines, so a // would swallow the rest. In the goods test the merge works on a freshly loaded
// document, turning three lines into two, while a second load still finds three; printing is
// declared before doc and outlives it, so its Document is cleared first. The window test drops the
// show hook so that the print opens a real TTableEditorForm, which therefore has to be registered
// before, and deletes the editors itself since they have no parent. The id raised by 100000 plays
// a deleted document.
#define PRINT_TESTS(Suite)                                                                                             \
    TEST_F(Suite, AKindWithoutTemplateSaysSoAndShowsNothing)                                                           \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ФИНАНСИРОВАНИЕ"), QDate(2024, 3, 5), QStringLiteral("1"), EntityId);  \
        const int id = Write(*doc);                                                                                    \
        const TPrinted printed = Print(id, QStringLiteral("ФИНАНСИРОВАНИЕ"));                                       \
        EXPECT_FALSE(printed.Shown);                                                                                   \
        EXPECT_FALSE(printed.Book);                                                                                    \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Отсутствует шаблон документа")});              \
    }                                                                                                                  \
    TEST_F(Suite, AnUnknownKeyOutputsTheTitleOnlyAndTheGoodsLinesMergeInMemory)                                      \
    {                                                                                                                  \
        WriteTemplate(QStringLiteral("Т_НАКЛАДНАЯ"), QString::fromUtf8(kGoodsLayout));                               \
        AddDocumentTemplate(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("НАКЛАДНАЯ_ТЕСТ"),                      \
                            QStringLiteral("Т_НАКЛАДНАЯ"));                                                            \
        const int id = GoodsDisposal(*this, {{5, 10.0, 1, 2, 20}, {5, 10.0, 1, 3, 30}, {5, 12.0, 1, 1, 12}});          \
        SetOption("_ISSOPR_", Value(QStringLiteral("1")));                                                            \
        Choice = QStringLiteral("Т_НАКЛАДНАЯ");                                                                        \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                              \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join(QLatin1Char('\n')).toStdString();                           \
        EXPECT_EQ(printed.Caption, QStringLiteral("Выбытие товаров"));   /* the kind's name, not its key */          \
        EXPECT_EQ(printed.Text(), QStringLiteral("Накладная № 17"));                                                  \
        EXPECT_EQ(printed.Book->SheetName(1), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                     \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }                                 \
        /* The merged lines, as the book's rows see them, and the database unchanged. */                              \
        TDocumentPrinting printing;                                                                                    \
        std::unique_ptr<TDocument> doc(new TDocument(nullptr, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), id, true, false));   \
        printing.Document = doc.get();                                                                                 \
        printing.MergeGoodsLines();                                                                                    \
        TDnDataSet* rows = doc->MainDataSet;                                                                           \
        ASSERT_EQ(rows->RecordCount(), 2);                                                                             \
        rows->ctClientDataSet1->First();                                                                               \
        EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 1);                                            \
        EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 5);                                  \
        EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 50);                                 \
        rows->ctClientDataSet1->Next();                                                                                \
        EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_NPP_")).toInt(), 2);                                            \
        EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 12);                                 \
        printing.Document = nullptr;                                                                                   \
        std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), id, true, false)); \
        EXPECT_EQ(stored->MainDataSet->RecordCount(), 3);                                                              \
    }                                                                                                                  \
    TEST_F(Suite, SeveralTemplatesAskAndACancelledChoiceEndsQuietly)                                                   \
    {                                                                                                                  \
        WriteTemplate(QStringLiteral("Т_ОДИН"), QStringLiteral("key А\nsheet Лист1\nsection Заголовок\nrow\tОдин\n"));  \
        WriteTemplate(QStringLiteral("Т_ДВА"), QStringLiteral("key Б\nsheet Лист1\nsection Заголовок\nrow\tДва\n"));    \
        AddDocumentTemplate(QStringLiteral("РАЗАССИГНОВКИ"), QStringLiteral("А_ТЕСТ"), QStringLiteral("Т_ОДИН"));       \
        AddDocumentTemplate(QStringLiteral("РАЗАССИГНОВКИ"), QStringLiteral("Б_ТЕСТ"), QStringLiteral("Т_ДВА"));        \
        auto doc = NewDocument(QStringLiteral("РАЗАССИГНОВКИ"), QDate(2024, 3, 5), QStringLiteral("3"), EntityId);      \
        const int id = Write(*doc);                                                                                    \
        Choice.clear();                                                                                                \
        EXPECT_FALSE(Print(id, QStringLiteral("РАЗАССИГНОВКИ")).Shown);                                                \
        EXPECT_EQ(ChoiceLines, (QStringList{QStringLiteral("Тест Т_ОДИН=Т_ОДИН"), QStringLiteral("Тест Т_ДВА=Т_ДВА")}));\
        EXPECT_TRUE(TakeMessages().isEmpty());                                                                         \
        Choice = QStringLiteral("Т_ДВА");                                                                               \
        const TPrinted printed = Print(id, QStringLiteral("РАЗАССИГНОВКИ"));                                           \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        EXPECT_EQ(printed.Text(), QStringLiteral("Два"));                                                              \
    }                                                                                                                  \
    TEST_F(Suite, AMissingFileOrSectionIsReportedAndTheDeletedDocumentSaysSo)                                          \
    {                                                                                                                  \
        AddDocumentTemplate(QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"), QStringLiteral("В_ТЕСТ"), QStringLiteral("Т_НЕТ"));\
        auto doc = NewDocument(QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"), QDate(2024, 3, 5), QStringLiteral("4"), EntityId);\
        const int id = Write(*doc);                                                                                    \
        EXPECT_FALSE(Print(id, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ")).Shown);                                       \
        const QStringList missing = TakeMessages();                                                                    \
        ASSERT_EQ(missing.size(), 1);                                                                                  \
        EXPECT_TRUE(missing[0].contains(QStringLiteral("Не найден файл шаблона:"))) << missing[0].toStdString();      \
        /* A template without the title section: reported, the book still shown empty. */                            \
        WriteTemplate(QStringLiteral("Т_НЕТ"), QStringLiteral("key В\nsheet Лист1\nsection Другая\nrow\tx\n"));         \
        EXPECT_TRUE(Print(id, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ")).Shown);                                        \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Секция \"Заголовок\" отсутствует!")});         \
        /* Deleted meanwhile: a clear message and no window. */                                                       \
        EXPECT_FALSE(Print(id + 100000, QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ")).Shown);                              \
        const QStringList gone = TakeMessages();                                                                       \
        ASSERT_FALSE(gone.isEmpty());                                                                                  \
        EXPECT_TRUE(gone.last().contains(QStringLiteral("Документ не найден"))) << gone.join('\n').toStdString();    \
    }                                                                                                                  \
    TEST_F(Suite, TheFilledBookOpensInAnEditorWindowThatKeepsNothingOfThePrint)                                      \
    {                                                                                                                  \
        TTableEditorForm::Register();                                                                                  \
        WriteTemplate(QStringLiteral("Т_ОКНО"), QStringLiteral("key Г\nsheet Лист1\nsection Заголовок\nrow\tСчет № <J._DOCNUM_>\n")); \
        AddDocumentTemplate(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("Г_ТЕСТ"), QStringLiteral("Т_ОКНО"));  \
        auto doc = NewDocument(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QDate(2024, 3, 5), QStringLiteral("88"), EntityId); \
        const int id = Write(*doc);                                                                                    \
        TDocumentPrinting::SetShowHook(nullptr);                                                                       \
        Choice = QStringLiteral("Т_ОКНО");                                                                             \
        TPrintDocument entry;                                                                                          \
        EXPECT_TRUE(entry.Print(id, Host().KindId(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ")), 0));                          \
        QList<QPointer<TTableEditorForm>> editors;                                                                     \
        for (QWidget* w : QApplication::allWidgets())                                                                  \
            if (auto* editor = qobject_cast<TTableEditorForm*>(w))                                                     \
                editors << editor;                                                                                     \
        ASSERT_EQ(editors.size(), 1);                                                                                  \
        EXPECT_EQ(editors[0]->windowTitle(), QStringLiteral("Поступление МПЗ"));   /* the kind's name */     \
        EXPECT_EQ(editors[0]->Book().EntryRC(1, 1), QStringLiteral("Счет № 88"));                                      \
        EXPECT_EQ(editors[0]->parent(), nullptr);                                                                      \
        for (const auto& editor : editors)                                                                             \
            delete editor.data();                                                                                      \
    }

// Creates all the tests above for each value of the flag, so a test added to the macro runs in
// both suites. A whole expansion counts as one source line: a failed check reports the line of
// this call and not its place in the macro. The test name, the checked expression and the text
// streamed after << are what tells the checks apart, so new checks on printed text should stream
// that text as well.
PRINT_TESTS(PrintEntryFb)
PRINT_TESTS(PrintEntryDbf)
