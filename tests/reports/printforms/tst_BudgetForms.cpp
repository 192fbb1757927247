// The budget institution's forms on stored documents: the application for cash expense in the
// payment order's place (its supporting document and the first row's classification), the schools'
// cash orders with the КОСГУ codes of their rows in budget mode (none outside it), the older
// layout of the Treasury cash application, and the frames and merged cells of the program's forms
// in the filled book, its .xls file and its PDF page.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Sheet.h"
#include "platform/xls/XlsTestUtil.h"
#include "platform/xls/uXlsBinding.h"

#include <QDir>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Fixture shared by both instantiations of the tests below; the flag is only handed on to
// TPrintSuite, so nothing in this class depends on its value. Because the base is a dependent
// type, its members must be reached through this-> here: an unqualified Print or Host would not be
// found when the template is parsed. The test bodies can call Code, PrintIn and Print without it,
// since they derive from a concrete instantiation and not from a template parameter.
template <bool Dbf>
class BudgetForms : public TPrintSuite<Dbf>
{
protected:
    // Adds one row to the named reference book and returns the number AddRow gives for it. The
    // tests store that number in a document field such as _IDANL1BS_ or _IDDOPCODE_, and then
    // expect the printed form to show the code, so a document refers to a code by number and never
    // by its text. The books must be filled before the document that points to them is built,
    // because the number is not known earlier.
    int Code(const char* book, const QString& code)
    {
        // The book name arrives as a narrow literal with Cyrillic letters and has to be decoded as
        // UTF-8, while the code is already a QString. Every row is written with ELEMENT_ equal to
        // 1, whatever the book, so no test here covers a row with another value in that field.
        return this->Host().AddRow(QString::fromUtf8(book), {{QStringLiteral("CODE_"), code}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // The document printed with budget mode on or off (off again afterwards).
    TPrinted PrintIn(bool budget, int id, const QString& kind)
    {
        // The mode is a flag on the shared host, so it has to be set before Print runs. The result
        // is kept in a local variable so that the flag can be cleared before returning. It is set
        // to false and not to its earlier value: a test that turned the mode on itself would find
        // it off after this call. Prints made directly through Print, as in the other tests, do
        // not touch the flag.
        this->Host().BudgetModeOn = budget;
        TPrinted printed = this->Print(id, kind);
        this->Host().BudgetModeOn = false;
        return printed;
    }
};

using BudgetFormsFb = BudgetForms<false>;
using BudgetFormsDbf = BudgetForms<true>;

#define BUDGET_FORM_TESTS(Suite)                                                                                       \
    TEST_F(Suite, CrsApplicationNamesItsSupportingDocumentAndTheFirstRowsClassification)                               \
    {                                                                                                                  \
        const int kbk1 = Code("СПРАВОЧНИК.КБК", QStringLiteral("07507020000000000111"));                              \
        const int kbk2 = Code("СПРАВОЧНИК.КБК", QStringLiteral("07507020000000000222"));                              \
        const int kosgu = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("225"));                                            \
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 4, 9), QStringLiteral("41"), EntityId); \
        SetValue(doc->Header, "_UIN_", Value(QStringLiteral("18210101012345678901")));                               \
        SetValue(doc->Header, "_VIDOSN_", Value(QStringLiteral("3")));                                                 \
        SetValue(doc->Header, "_NOMOSN_", Value(QStringLiteral("77")));                                                \
        SetValue(doc->Header, "_KODISTKBK_", Value(QStringLiteral("1")));                                              \
        SetValue(doc->Header, "_NAZNPL01_", Value(QStringLiteral("Ремонт $кровли")));                                  \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(3000.0));                                                       \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        Row(*doc, 1, {{"_IDANL1BS_", Value(kbk1)}, {"_IDANL2BS_", Value(kosgu)}, {"_ADDKLASSP_", Value(QStringLiteral("доп"))}, \
                      {"_NOTE_", Value(QStringLiteral("первая"))}, {"_SUM_", Value(1000.0)}});                          \
        Row(*doc, 2, {{"_IDANL1BS_", Value(kbk2)}, {"_NOTE_", Value(QStringLiteral("вторая"))}, {"_SUM_", Value(1000.0)}}); \
        Row(*doc, 3, {{"_IDANL1BS_", Value(kbk2)}, {"_SUM_", Value(1000.0)}});                                         \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ЗАЯВКА_КРС");                                                                         \
        TPrinted printed = Print(id, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                           \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        EXPECT_TRUE(ChoiceLines.join('\n').contains(QStringLiteral("ЗАЯВКА_КРС"))) << ChoiceLines.join('\n').toStdString(); \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("ЗАЯВКА НА КАССОВЫЙ РАСХОД № 41"))) << text.toStdString();           \
        /* the classification of the first row only, its note with the additional code */                            \
        const int line = printed.FindRow(QStringLiteral("07507020000000000111"));                                      \
        ASSERT_NE(line, 0) << text.toStdString();                                                                      \
        EXPECT_EQ(printed.Row(line), (QStringList{QStringLiteral("07507020000000000111"), QStringLiteral("225"),        \
                                                  QStringLiteral("(доп) первая"), QString(), QStringLiteral("3000.00"), \
                                                  QStringLiteral("Нет")}));                                              \
        EXPECT_FALSE(text.contains(QStringLiteral("07507020000000000222")));                                           \
        EXPECT_FALSE(text.contains(QStringLiteral("вторая")));                                                         \
        EXPECT_TRUE(text.contains(QStringLiteral("Назначение платежа|Ремонт кровли")));                                \
        EXPECT_TRUE(text.contains(QStringLiteral("Источник средств|средства бюджета")));                               \
        /* with a УИН: "УИН" and the УИН as the number, the contract line empty */                                     \
        const int basis = printed.FindRow(QStringLiteral("Документ-основание|Вид|Номер|Дата"));                        \
        ASSERT_NE(basis, 0);                                                                                           \
        EXPECT_EQ(printed.Row(basis + 1), (QStringList{QString(), QStringLiteral("УИН"), QStringLiteral("18210101012345678901")})); \
        EXPECT_EQ(printed.Row(basis + 2), QStringList{});                                                              \
        /* without a УИН an invoice is the document of the first line, with its number and date */                    \
        auto invoice = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 4, 10), QStringLiteral("42"), EntityId); \
        SetValue(invoice->Header, "_VIDOSN_", Value(QStringLiteral("3")));                                             \
        SetValue(invoice->Header, "_NOMOSN_", Value(QStringLiteral("77")));                                            \
        SetValue(invoice->Header, "_DATEOSN_", Value(QDate(2024, 4, 1)));                                              \
        SetValue(invoice->Header, "_IDANL1BS_", Value(kbk2));                                                          \
        SetValue(invoice->JournalRecord, "_DOCSUM_", Value(150.0));                                                    \
        const int invoiceId = Write(*invoice);                                                                         \
        TPrinted second = Print(invoiceId, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                     \
        ASSERT_TRUE(second.Shown) << TakeMessages().join('\n').toStdString();                                          \
        const int basis2 = second.FindRow(QStringLiteral("Документ-основание|Вид|Номер|Дата"));                        \
        ASSERT_NE(basis2, 0);                                                                                          \
        EXPECT_EQ(second.Row(basis2 + 1), (QStringList{QString(), QStringLiteral("счет"), QStringLiteral("77"), QStringLiteral("01.04.2024")})); \
        EXPECT_NE(second.FindRow(QStringLiteral("07507020000000000222")), 0) << second.Text().toStdString();          \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("crs"));                                 \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("|УИН|18210101012345678901"))) << xls.join('\n').toStdString(); \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("crs"));                                    \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("ЗАЯВКА НА КАССОВЫЙ РАСХОД"))) << pdfText.toStdString();       \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("18210101012345678901")));                                     \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Три тысячи рублей 00 копеек")));                              \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, SchoolOrdersListTheDistinctKosguCodesOfTheirRowsInBudgetModeOnly)                                    \
    {                                                                                                                  \
        const int k211 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("211"));                                              \
        const int k213 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("213"));                                              \
        const int k226 = Code("СПРАВОЧНИК.КОСГУ", QStringLiteral("226"));                                              \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 4, 11), QStringLiteral("8"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(600.0));                                                        \
        for (int n : {1, 2, 3, 4})                                                                                     \
            Row(*doc, n, {{"_IDANL2DS_", Value(n == 2 ? k213 : n == 4 ? k226 + 1000 : k211)}, {"_SUM_", Value(150.0)}}); \
        const int id = Write(*doc);                                                                                    \
        /* an expense order without rows takes the code of its header */                                               \
        auto expense = NewDocument(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 4, 11), QStringLiteral("9"), EntityId); \
        SetValue(expense->JournalRecord, "_DOCSUM_", Value(70.0));                                                     \
        SetValue(expense->Header, "_IDANL2DS_", Value(k226));                                                          \
        const int expenseId = Write(*expense);                                                                         \
        /* outside budget mode the second analytics is no КОСГУ element: the codes print empty */                      \
        struct TCase { bool Budget; const char* Receipt; const char* Expense; };                                       \
        for (const TCase& c : {TCase{true, "211, 213", "226"}, TCase{false, "", ""}}) {                                \
            SCOPED_TRACE(c.Budget ? "budget mode" : "ordinary accounting");                                            \
            Choice = QStringLiteral("ПКО_ШКОЛЫ");                                                                      \
            TPrinted school = PrintIn(c.Budget, id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                       \
            ASSERT_TRUE(school.Shown) << TakeMessages().join('\n').toStdString();                                      \
            const int codes = school.FindRow(QStringLiteral("|600.00|"));                                             \
            ASSERT_NE(codes, 0) << school.Text().toStdString();                                                        \
            EXPECT_EQ(school.Row(codes).value(5), QString::fromUtf8(c.Receipt)) << school.Text().toStdString();        \
            EXPECT_TRUE(school.Text().contains(QStringLiteral("Сумма, руб. коп.|КОСГУ")));                             \
            /* the ordinary order of the same document leaves the code empty */                                        \
            Choice = QStringLiteral("ПКО");                                                                            \
            TPrinted plain = PrintIn(c.Budget, id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                        \
            ASSERT_TRUE(plain.Shown);                                                                                  \
            const int plainCodes = plain.FindRow(QStringLiteral("|600.00|"));                                         \
            ASSERT_NE(plainCodes, 0);                                                                                  \
            EXPECT_EQ(plain.Row(plainCodes).value(5), QString());                                                      \
            Choice = QStringLiteral("РКО_ШКОЛЫ");                                                                      \
            TPrinted schoolExpense = PrintIn(c.Budget, expenseId, QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));         \
            ASSERT_TRUE(schoolExpense.Shown) << TakeMessages().join('\n').toStdString();                               \
            const int expenseCodes = schoolExpense.FindRow(QStringLiteral("||70.00"));                                 \
            ASSERT_NE(expenseCodes, 0) << schoolExpense.Text().toStdString();                                          \
            EXPECT_EQ(schoolExpense.Row(expenseCodes).value(5), QString::fromUtf8(c.Expense));                         \
            EXPECT_EQ(ChoiceLines.size(), 3) << ChoiceLines.join('\n').toStdString();                                  \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, OlderTreasuryLayoutPrintsALinePerRowWithItsDetailCode)                                               \
    {                                                                                                                  \
        WriteTemplate(QStringLiteral("ОФК_СТАРАЯ"),                                                                    \
                      QStringLiteral("key ЗАЯВКА_В_ОФК\nsheet Лист1\nsection Заголовок\nrow\tЗАЯВКА {<J._DOCNUM_>,НОМЕР}\n" \
                                     "section Таблица\nrow\tстрока\t&Администратор&\t&Раздел&\t&ЦелеваяСтатья&\t&ВидРасходов&\t&КОСГУ&\n" \
                                     "section Таблица_1\nrow\tдетализация\t&Администратор&\t&ДорКОСГУ&\nformat 3 @\n" \
                                     "section Подвал\nrow\tподвал\n"));                                               \
        AddDocumentTemplate(QStringLiteral("ЗАЯВКА_В_ОФК"), QStringLiteral("ЗАЯВКА_В_ОФК"), QStringLiteral("ОФК_СТАРАЯ")); \
        const int detail = Code("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ", QStringLiteral("0012"));                               \
        auto doc = NewDocument(QStringLiteral("ЗАЯВКА_В_ОФК"), QDate(2024, 4, 12), QStringLiteral("12"), EntityId);    \
        Row(*doc, 1, {{"_SUM_", Value(10.0)}});                                                                        \
        Row(*doc, 2, {{"_IDDOPCODE_", Value(detail)}, {"_SUM_", Value(20.0)}});                                        \
        Row(*doc, 3, {{"_IDDOPCODE_", Value(detail + 1000)}, {"_SUM_", Value(30.0)}});                                 \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ОФК_СТАРАЯ");                                                                         \
        TPrinted printed = Print(id, QStringLiteral("ЗАЯВКА_В_ОФК"));                                                  \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        EXPECT_EQ(printed.Text(), QStringLiteral("ЗАЯВКА 12\nстрока\nдетализация||0012\nстрока\nподвал"))              \
            << printed.Text().toStdString();                                                                           \
    }                                                                                                                  \
    TEST_F(Suite, FramesAndMergedCellsOfTheFormsReachTheFilledBookAndItsXls)                                           \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("45"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(10.0));                                                         \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ПКО");                                                                                \
        TPrinted printed = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                                      \
        ASSERT_TRUE(printed.Shown);                                                                                    \
        const int title = printed.FindRow(QStringLiteral("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР|"));                                \
        ASSERT_NE(title, 0);                                                                                           \
        bool titleMerged = false;                                                                                      \
        for (const TF1Range& m : printed.Book->SheetData(1).Merges)                                                    \
            titleMerged = titleMerged || (m.Row1 == title && m.Row2 == title && m.Col1 == 1 && m.Col2 == 3);           \
        EXPECT_TRUE(titleMerged);                                                                                      \
        /* the number's box is thick, the table's cells thin on every side */                                         \
        EXPECT_EQ(printed.Book->CellFormat(1, title, 4).Borders[F1::BorderTop].Style, F1::BorderMedium);               \
        const int sum = printed.FindRow(QStringLiteral("|10.00|"));                                                    \
        ASSERT_NE(sum, 0);                                                                                             \
        for (int side : {F1::BorderLeft, F1::BorderRight, F1::BorderTop, F1::BorderBottom})                            \
            EXPECT_NE(printed.Book->CellFormat(1, sum, 1).Borders[size_t(side)].Style, F1::BorderNone) << side;       \
        const QString py = XlsTestUtil::PythonWithXlrd();                                                              \
        if (py.isEmpty())                                                                                              \
            return;                                                                                                    \
        const QString xls = QDir(Out()).filePath(QStringLiteral("framed-pko.xls"));                                    \
        uXlsBinding::WriteBookFile(*printed.Book, xls, F1::FileExcel97);                                               \
        const QString out = XlsTestUtil::RunPython(py, QStringLiteral(                                                 \
            "import sys, xlrd\n"                                                                                       \
            "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"                                              \
            "s = b.sheet_by_index(0)\n"                                                                                \
            "r = int(sys.argv[2]) - 1\n"                                                                               \
            "print('title', (r, r + 1, 0, 3) in s.merged_cells)\n"                                                     \
            "bd = b.xf_list[s.cell_xf_index(int(sys.argv[3]) - 1, 0)].border\n"                                         \
            "print('cell', bd.left_line_style, bd.right_line_style, bd.top_line_style, bd.bottom_line_style)\n"),     \
            {xls, QString::number(title), QString::number(sum)});                                                      \
        EXPECT_TRUE(out.contains(QStringLiteral("title True"))) << out.toStdString();                                  \
        EXPECT_TRUE(out.contains(QStringLiteral("cell 1 1 1 1"))) << out.toStdString();                                \
    }

// TEST_F pastes the suite name into the name of a generated class, so it needs a single
// identifier; that is why the aliases are passed and not BudgetForms<false> itself. The two names
// must also differ, or the second expansion would define the same test classes again. A test added
// to the macro runs in both suites without further changes here.
BUDGET_FORM_TESTS(BudgetFormsFb)
BUDGET_FORM_TESTS(BudgetFormsDbf)
