// The goods and stock documents printed with the program's templates: TORG-12 on one page and
// over many pages (page headings, page totals that add up to the document's, the pages of the
// PDF), the item a sale prints under, the simple waybill and the transport waybill's two sheets,
// the receipt order and the requisition-waybill by document kind.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/xls/XlsTestUtil.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Builds goods and stock documents, prints them by template and compares the resulting book, and
// for some forms its xls and PDF output, with expected texts. The fixture adds catalogue items and
// document lines; Write stores the document and returns the id that Print needs, so lines come
// first, then Write, then Print, with the template named in Choice beforehand. Print gives a
// TPrinted, whose Shown is checked before its rows, text or Book are read. The test bodies live in
// three macros, each expanded for both values of Dbf. Choice and the list of messages carry over
// between the prints of one test.
template <bool Dbf>
class GoodsForms : public TPrintSuite<Dbf>
{
protected:
    // Adds one goods item to the catalogue and returns the id of the new row, which callers put
    // into a line as its item or its printed item. The code is not looked up first: two calls with
    // one code ask for two rows, so the tests give separate codes, such as A1 to A4 or B1 to B3,
    // while Sale counts T1, T2 and on. Materials and assets live in other catalogues, so the
    // waybill and issue sheet tests call AddRow themselves.
    int Item(const QString& code, const QString& name)
    {
        // Host comes from a base class that depends on Dbf, and a template does not search such a
        // base for a plain name, so without this-> the call would not compile. The test bodies
        // need no this->, because TEST_F derives them from GoodsFormsFb or GoodsFormsDbf, where
        // the base is already fixed. The values all go in as text, ELEMENT_ included: it is the
        // string "1", the same as in the rows that the tests add to the materials and asset
        // catalogues.
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"),
                                   {{QStringLiteral("CODE_"), code}, {QStringLiteral("DESCR_"), name},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // A goods line: quantity, price 10, VAT 20 % of the sum without VAT, a kilo and a box each.
    void Line(TDocument& doc, int npp, int item, double quantity, int printedItem = 0)
    {
        // Rows belongs to the document handed in, so r is a borrowed pointer and is not freed
        // here. Each call adds one row and leaves the journal record alone: _DOCSUM_ does not
        // follow from the lines. A test that needs this sum sets it itself, as the waybill test
        // does: its lines of 4 and 1 pieces come to 48 and 12, and it puts 60.0 into the journal
        // record before Write.
        TDnDataSet* r = doc.Rows;
        // Opens the new record that the assignments below fill and Post closes. A further field
        // has to be set between these two calls, and a return placed between them would leave the
        // record open. The tests use this method where a line has the usual price and VAT and its
        // item comes from a catalogue; where the name is stored in the row as _NOMNAME_, or where
        // the VAT fields vary, they call Row with a list of fields instead.
        r->Insert();
        // Ties the row to its document: the lines of one document carry the same ConnectId, taken
        // from the document passed in and not from a counter kept here. Two documents built side
        // by side therefore keep their rows apart, provided that the caller passes the right one.
        // The value is read before Write has run, so it does not depend on the id that Write
        // returns.
        r->SetFieldValue(QStringLiteral("_CONNECT_"), Value(doc.ConnectId));
        r->SetFieldValue(QStringLiteral("_NPP_"), Value(npp));
        // The id is stored without a check that such an item exists, and the waybill test relies
        // on this: it passes paper + 1000 and expects the line to print with code and name empty
        // but its quantity and amounts in place, as "2||1||||1|10.00|12.00". On the transport
        // waybill the same line is looked for as "2||1|1|1|10.00|12.00". An id that is found gives
        // both texts: the item added as A1 prints "Молоко" and "A1".
        r->SetFieldValue(QStringLiteral("_IDNOM_"), Value(item));
        if (printedItem != 0)
            r->SetFieldValue(QStringLiteral("_IDNOMFP_"), Value(printedItem));
        // The form adds the quantities up: lines of 2, 3 and 5 total 10, shown as "10" in the book
        // and as "10.00" in the row read back from the xls. The amounts below are multiples of
        // this value, so whole quantities keep them whole. That matters to the many-page test,
        // which adds up figures read from the printed text: a quantity of 0.333 would give a sum
        // of 3.996, which two printed decimals cannot show.
        r->SetFieldValue(QStringLiteral("_COL_"), Value(quantity));
        // The price is the one without VAT, since _SUMFREE_ is the quantity times 10. It is fixed,
        // not a parameter, and is built into the multipliers of the next three lines: a price of
        // 20 at the same rate would need 20, 4 and 24 there, and new expected texts in the tests.
        // It prints with two decimals, as "10.00", whatever the quantity.
        r->SetFieldValue(QStringLiteral("_SUMED_"), Value(10.0));
        // The sum without VAT prints in the column before the VAT rate: 2 pieces give 20.00. Over
        // lines of 2, 3 and 5 pieces it comes to 20 + 30 + 50 = 100, the "100.00" that stands
        // between two X marks in the total rows. Those marks fill the places of the price and the
        // rate, which are not summed.
        r->SetFieldValue(QStringLiteral("_SUMFREE_"), Value(quantity * 10));
        // VAT is stored as an amount, 2 for each piece, which is 20 % of the price of 10: 2 pieces
        // give 4.00, and the 10 pieces of the one-page sale 20.00. The rate field _STNDS_ is not
        // set here, so the form prints "0" as the rate beside a real amount of VAT, and the
        // expected row says so. The test of VAT on top and VAT included sets _STNDS_ to 20 through
        // Row and expects "20" in that column.
        r->SetFieldValue(QStringLiteral("_NDS_"), Value(quantity * 2));
        // Here the sum includes VAT, 10 + 2 for each piece, so 10 pieces make 120.00, the amount
        // that the form also spells out in words. A row may keep _SUM_ without VAT instead: the
        // VAT test stores 100 in one row and 120 in the other, with _SUMFREE_ 100 and _NDS_ 20 in
        // both, and expects 120.00 printed for each and 240.00 in total. The printed amount is
        // therefore not always a plain copy of this field.
        r->SetFieldValue(QStringLiteral("_SUM_"), Value(quantity * 12));
        // The weight is set per line and does not grow with the quantity: lines of 2, 3 and 5
        // pieces have 1 each and total 3, not 10. A row added through Row without this field and
        // the next adds nothing to those totals, so the VAT test, with two such rows of 2 pieces,
        // expects "0|0|4" after the label: no places, no weight and 4 pieces.
        r->SetFieldValue(QStringLiteral("_NETTO_"), Value(1.0));
        // One box per line makes the total of places equal to the number of lines, and the
        // many-page test uses that: the first figure after the label "Всего по накладной" has to
        // be 60 for 60 lines. Another constant, or a box count that followed the quantity, would
        // break that check and the "3" expected in the one-page totals.
        r->SetFieldValue(QStringLiteral("_BOX_"), Value(1.0));
        // Closes the record opened by Insert. Nothing here saves the document: that is left to
        // Write, which the caller runs once after the last line and which returns the id for
        // Print. A line added after Write would come too late for that call.
        r->Post();
    }
    // Makes a sale with the given number of lines, writes it and returns its id for Print. Line n
    // has quantity n, so a row lost or counted twice shifts the totals by its own number: 60 lines
    // give 60 * 61 / 2 = 1830 pieces and 12 * 1830 = 21960 with VAT, which the many-page test
    // compares with its added page totals. longName is a prefix with the line number put straight
    // after it, so the caller ends it with a space; left empty, the names are "Товар 1", "Товар 2"
    // and so on.
    int Sale(int lines, const QString& number, const QString& longName = QString())
    {
        // NewDocument is a free function and takes no this->, but EntityId is a member of the base
        // that depends on Dbf and does need it. Kind and date are fixed here; a caller that wants
        // another kind builds the document step by step, as the waybill test does. The number is
        // the caller's, and the headings of later pages are found by it: the many-page test counts
        // "товарной накладной № 102" in the printed text.
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 1), number, this->EntityId);
        for (int n = 1; n <= lines; ++n)
            Line(*doc, n, Item(QStringLiteral("T%1").arg(n), longName.isEmpty() ? QStringLiteral("Товар %1").arg(n)
                                                                                 : longName + QString::number(n)),
                 n);
        // Runs after the loop, so that all the lines are in the set when the document is stored;
        // Write, too, is reached through this-> as a member of the dependent base. Neither Choice
        // nor Print is touched here: the caller still has to name the template, since a sale can
        // have more than one linked to it, as the narrow template of another test shows.
        return this->Write(*doc);
    }
};

using GoodsFormsFb = GoodsForms<false>;
using GoodsFormsDbf = GoodsForms<true>;

// One set of bodies serves both suites. The backslashes join a macro into one line, so comments
// inside need the block form; a // would swallow the rest. Later pages carry a heading and the
// first has none, so the many-page test expects headings + 1 pages and as many total rows labelled
// "Итого"; rows with fewer than 9 cells from that label are passed over. The narrow template must
// still print its three rows, 1 + 2 + 3 = 6 pieces, and one footer. Checks on xls rows and PDF
// text are skipped when the helpers return nothing.
#define GOODS_FORM_TESTS(Suite)                                                                                        \
    TEST_F(Suite, Torg12WhoseRowsFitPrintsOnePageWithTotalsAndFooter)                                                  \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 1), QStringLiteral("101"), EntityId); \
        const int first = Item(QStringLiteral("A1"), QStringLiteral("Молоко"));                                        \
        const int stocked = Item(QStringLiteral("A2"), QStringLiteral("Сырье"));                                       \
        const int sold = Item(QStringLiteral("A3"), QStringLiteral("Сыр твердый"));                                    \
        Line(*doc, 1, first, 2);                                                                                       \
        Line(*doc, 2, stocked, 3, sold);                                                                               \
        Line(*doc, 3, Item(QStringLiteral("A4"), QStringLiteral("Масло")), 5);                                         \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ТОРГ_12");                                                                            \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("|Молоко|"))),                                             \
                  (QStringList{QStringLiteral("1"), QStringLiteral("Молоко"), QString(), QStringLiteral("A1"), QStringLiteral("1"), \
                               QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("20.00"), \
                               QStringLiteral("0"), QStringLiteral("4.00"), QStringLiteral("24.00")}))                           \
            << text.toStdString();                                                                                     \
        /* a sale prints the row under its printed item */                                                            \
        EXPECT_NE(printed.FindRow(QStringLiteral("2|Сыр твердый||A3")), 0) << text.toStdString();                    \
        EXPECT_FALSE(text.contains(QStringLiteral("Сырье")));                                                          \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого|3|3|10|X|100.00|X|20.00|120.00"))) << text.toStdString();     \
        EXPECT_EQ(printed.FromLabel(QStringLiteral("Всего по накладной")),                                               \
                  QStringLiteral("Всего по накладной|3|3|10|X|100.00|X|20.00|120.00")) << text.toStdString();          \
        EXPECT_TRUE(text.contains(QStringLiteral("Сто двадцать рублей 00 копеек")));                                   \
        EXPECT_FALSE(text.contains(QStringLiteral("Страница 2")));                                                     \
        EXPECT_EQ(text.count(QStringLiteral("Всего отпущено на сумму")), 1);                                            \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("torg12"));                              \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_EQ(XlsTestUtil::FromLabel(xls, QStringLiteral("Всего по накладной")),                                 \
                      QStringLiteral("Всего по накладной|3.00|3.00|10.00|X|100.00|X|20.00|120.00"))                     \
                << xls.join('\n').toStdString();                                                                       \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("torg12"));                                 \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("ТОВАРНАЯ НАКЛАДНАЯ")));                                       \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Сыр твердый")));                                              \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Всего по накладной")));                                       \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
            /* across the page, as the official form */                                                               \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("842 x 595 pts"))) << PdfInfo(pdf).toStdString();       \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, Torg12RowPrintsItsAmountWithVatWhetherTheVatIsOnTopOrIncluded)                                      \
    {                                                                                                                  \
        /* a row of VAT on top keeps its amount without VAT in _SUM_, a row of VAT included the amount with it */       \
        struct TCase { const char* Name; double Sum; };                                                                \
        const TCase cases[] = {{"Сверху", 100.0}, {"Включен", 120.0}};                                                  \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 1), QStringLiteral("105"), EntityId); \
        int npp = 0;                                                                                                   \
        for (const TCase& c : cases)                                                                                   \
            Row(*doc, ++npp, {{"_IDNOM_", Value(Item(QStringLiteral("V%1").arg(npp), QString::fromUtf8(c.Name)))},     \
                              {"_COL_", Value(2.0)}, {"_SUMED_", Value(c.Sum / 2)}, {"_SUMFREE_", Value(100.0)},         \
                              {"_STNDS_", Value(20.0)}, {"_NDS_", Value(20.0)}, {"_SUM_", Value(c.Sum)}});               \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ТОРГ_12");                                                                            \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        for (const TCase& c : cases) {                                                                                 \
            const QStringList row = printed.Row(printed.FindRow(QStringLiteral("|%1|").arg(QString::fromUtf8(c.Name)))); \
            ASSERT_EQ(row.size(), 12) << c.Name << ": " << printed.Text().toStdString();                               \
            EXPECT_EQ(row.mid(8), (QStringList{QStringLiteral("100.00"), QStringLiteral("20"), QStringLiteral("20.00"), \
                                               QStringLiteral("120.00")}))                                             \
                << c.Name;                                                                                             \
        }                                                                                                              \
        EXPECT_EQ(printed.FromLabel(QStringLiteral("Всего по накладной")),                                               \
                  QStringLiteral("Всего по накладной|0|0|4|X|200.00|X|40.00|240.00"))                                    \
            << printed.Text().toStdString();                                                                           \
    }                                                                                                                  \
    TEST_F(Suite, Torg12OverManyPagesHeadsEveryPageAndItsPageTotalsAddUpToTheDocuments)                               \
    {                                                                                                                  \
        const int lines = 60;                                                                                          \
        const int id = Sale(lines, QStringLiteral("102"),                                                              \
                            QStringLiteral("Изделие с очень длинным наименованием, которое не помещается в одну строку графы, номер ")); \
        Choice = QStringLiteral("ТОРГ_12");                                                                            \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        const int headings = int(text.count(QStringLiteral("товарной накладной № 102")));                              \
        ASSERT_GE(headings, 1) << text.toStdString();                                                                  \
        /* the page totals: one per page, their quantities add up to the whole document's */                          \
        double quantities = 0, sums = 0;                                                                               \
        int pageTotals = 0;                                                                                            \
        /* a total row read from its label: places, weight, quantity, price, sum without VAT, rate, VAT, sum */        \
        for (int r = 1; r <= printed.Book->LastRow(); ++r) {                                                           \
            const QStringList row =                                                                                    \
                XlsTestUtil::FromLabel({printed.Row(r).join('|')}, QStringLiteral("Итого")).split('|');                 \
            if (row.size() < 9)                                                                                        \
                continue;                                                                                              \
            ++pageTotals;                                                                                              \
            quantities += row.value(3).toDouble();                                                                     \
            sums += row.value(8).toDouble();                                                                           \
        }                                                                                                              \
        EXPECT_EQ(pageTotals, headings + 1);                                                                           \
        EXPECT_DOUBLE_EQ(quantities, lines * (lines + 1) / 2.0);                                                       \
        EXPECT_DOUBLE_EQ(sums, 12.0 * lines * (lines + 1) / 2.0);                                                      \
        const QStringList total = printed.FromLabel(QStringLiteral("Всего по накладной")).split('|');                  \
        ASSERT_EQ(total.size(), 9) << text.toStdString();                                                              \
        EXPECT_DOUBLE_EQ(total.value(3).toDouble(), quantities);                                                       \
        EXPECT_EQ(total.value(1), QString::number(lines));                                                             \
        /* the last row never stays behind: it shares the last page with the totals and the footer */                 \
        int lastHeading = 0;                                                                                           \
        for (int r = 1; r <= printed.Book->LastRow(); ++r)                                                             \
            if (printed.Row(r).join('|').contains(QStringLiteral("товарной накладной № 102")))                          \
                lastHeading = r;                                                                                       \
        EXPECT_GT(printed.FindRow(QStringLiteral("%1|Изделие").arg(lines)), lastHeading);                                \
        /* every row printed once, numbered in order */                                                               \
        for (int n : {1, lines / 2, lines})                                                                            \
            EXPECT_EQ(int(text.count(QRegularExpression(QStringLiteral("(^|\\n)%1\\|Изделие").arg(n)))), 1) << n;     \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("torg12-pages"));                           \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        if (PdfText(pdf).isEmpty())                                                                                    \
            return;                                                                                                    \
        EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: %1").arg(headings + 1))) << PdfInfo(pdf).toStdString(); \
        for (int page = 1; page <= headings + 1; ++page) {                                                             \
            const QString pageText = PdfPageText(pdf, page);                                                              \
            EXPECT_TRUE(pageText.contains(QStringLiteral("Итого"))) << page;                                           \
            EXPECT_EQ(pageText.contains(QStringLiteral("Страница %1 товарной накладной").arg(page)), page > 1) << page; \
        }                                                                                                              \
        EXPECT_TRUE(PdfPageText(pdf, headings + 1).contains(QStringLiteral("Всего отпущено на сумму")));                  \
    }                                                                                                                  \
    TEST_F(Suite, Torg12WithARowAsHighAsARowMayBePrintsEveryRowAndEnds)                                       \
    {                                                                                                                  \
        /* a name column so narrow that a long name wraps a letter a line: the row as high as a row may be */          \
        WriteTemplate(QStringLiteral("Т_ТОРГ_УЗКАЯ"),                                                                  \
                      QStringLiteral("key ТОРГ_12\nsheet Лист1\nwidth 1 400\nwidth 2 120\nwidth 3 120\nwidth 4 900\n"   \
                                     "section Заголовок\nrow\tНакладная\nsection ЗаголовокСтраницы\nrow\tСтраница &Страница&\n" \
                                     "section Шапка\nrow\t№\tТовар\nsection Таблица\nrow\t&Номер_пп&\t&Товар&\nmerge 2-3\nwrap 2-3\n" \
                                     "section ИтогоПоСтранице\nrow\tИтого\t\t\t&Количество&\n"                           \
                                     "section Всего\nrow\tВсего\t\t\t&КоличествоВсего&\nsection Подвал\nrow\tПодвал\n"));    \
        AddDocumentTemplate(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("ТОРГ_12"), QStringLiteral("Т_ТОРГ_УЗКАЯ")); \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 3), QStringLiteral("104"), EntityId); \
        Line(*doc, 1, Item(QStringLiteral("B1"), QStringLiteral("К")), 1);                                             \
        Line(*doc, 2, Item(QStringLiteral("B2"), QStringLiteral("Ж ").repeated(70)), 2);                              \
        Line(*doc, 3, Item(QStringLiteral("B3"), QStringLiteral("П")), 3);                                             \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("Т_ТОРГ_УЗКАЯ");                                                                       \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_NE(printed.FindRow(QStringLiteral("2|Ж Ж Ж")), 0) << text.toStdString();                                  \
        EXPECT_NE(printed.FindRow(QStringLiteral("3|П")), 0);                                                          \
        EXPECT_TRUE(text.contains(QStringLiteral("Всего|||6"))) << text.toStdString();                                 \
        EXPECT_EQ(text.count(QStringLiteral("Подвал")), 1);                                                            \
    }                                                                                                                  \
    TEST_F(Suite, WaybillAndTransportWaybillPrintTheirRowsAndSheets)                                                   \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QDate(2024, 7, 2), QStringLiteral("103"), EntityId);     \
        const int paper = Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"),                                       \
                                        {{QStringLiteral("CODE_"), QStringLiteral("M-7")},                             \
                                         {QStringLiteral("DESCR_"), QStringLiteral("Бумага офисная")},                 \
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                          \
        Line(*doc, 1, paper, 4);                                                                                       \
        Line(*doc, 2, paper + 1000, 1);                                                                                \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(60.0));                                                         \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("НАКЛАДНАЯ");                                                                          \
        TPrinted waybill = Print(id, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                                                   \
        ASSERT_TRUE(waybill.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = waybill.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("1|M-7|1|Бумага офисная|||4|10.00|48.00"))) << text.toStdString();   \
        /* an item that is not found prints empty texts */                                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("2||1||||1|10.00|12.00"))) << text.toStdString();                    \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого|60.00")));                                                     \
        Choice = QStringLiteral("ТТН");                                                                                \
        TPrinted transport = Print(id, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                                                 \
        ASSERT_TRUE(transport.Shown) << TakeMessages().join('\n').toStdString();                                       \
        EXPECT_EQ(transport.Book->NumSheets(), 2);                                                                     \
        const QString goods = transport.Text();                                                                        \
        EXPECT_TRUE(goods.contains(QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ НАКЛАДНАЯ № 103"))) << goods.toStdString();    \
        EXPECT_NE(transport.FindRow(QStringLiteral("2||1|1|1|10.00|12.00")), 0) << goods.toStdString();               \
        EXPECT_TRUE(goods.contains(QStringLiteral("г. Тверь, ул. Советская, 1"))) << goods.toStdString();  \
        transport.Book->SetSheet(2);                                                                                   \
        EXPECT_TRUE(transport.Book->TextRC(1, 1).startsWith(QStringLiteral("II. ТРАНСПОРТНЫЙ РАЗДЕЛ к накладной № 103"))) \
            << transport.Book->TextRC(1, 1).toStdString();                                                             \
        EXPECT_EQ(transport.Book->TextRC(5, 1), QStringLiteral("Грузоотправитель"));                                   \
    }

// Rows here carry their names in _NOMNAME_, so no catalogue item is added. The figures tell the
// sources of a total apart: an issue has sums of 9 + 11 = 20 and costs of 7 + 8 = 15, so the
// requisition and the act at cost must show 15.00 and the ordinary act 20.00. For assets,
// _ISINEXPL_ "1" and "2" count and "0" does not: 100 + 40 = 140, without the 200. Before the
// refused print TakeMessages is called with its result dropped, so that the exact comparison
// afterwards meets only that print's message.
#define STOCK_FORM_TESTS(Suite)                                                                                        \
    TEST_F(Suite, ReceiptOrderAndRequisitionBranchByDocumentKind)                                                      \
    {                                                                                                                  \
        auto receipt = NewDocument(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QDate(2024, 7, 4), QStringLiteral("201"), EntityId); \
        Row(*receipt, 1, {{"_NOMNAME_", Value(QStringLiteral("Бумага"))}, {"_COL_", Value(2.0)}, {"_SUMED_", Value(5.0)}, \
                          {"_SUMFREE_", Value(10.0)}, {"_SUM_", Value(12.0)}});                                          \
        SetValue(receipt->JournalRecord, "_DOCSUM_", Value(12.0));                                                     \
        const int receiptId = Write(*receipt);                                                                         \
        Choice = QStringLiteral("ПРИХОДНЫЙ_ОРДЕР_МПЗ"); /* other suites may link more templates to the kind */         \
        TPrinted order = Print(receiptId, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"));                                          \
        ASSERT_TRUE(order.Shown) << TakeMessages().join('\n').toStdString();                                           \
        EXPECT_TRUE(order.Text().contains(QStringLiteral("ПРИХОДНЫЙ ОРДЕР № 201"))) << order.Text().toStdString();     \
        EXPECT_NE(order.FindRow(QStringLiteral("1|Бумага|2|5.00||10.00|12.00")), 0) << order.Text().toStdString();    \
        EXPECT_TRUE(order.Text().contains(QStringLiteral("|Итого|||||12.00")));                                         \
        /* materials issued: the total is the cost of the rows, not the document's sum */                            \
        auto issue = NewDocument(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QDate(2024, 7, 4), QStringLiteral("202"), EntityId);   \
        Row(*issue, 1, {{"_NOMNAME_", Value(QStringLiteral("Клей"))}, {"_COL_", Value(1.0)}, {"_SUM_", Value(9.0)}, {"_SUMSEB_", Value(7.0)}}); \
        Row(*issue, 2, {{"_NOMNAME_", Value(QStringLiteral("Скрепки"))}, {"_COL_", Value(3.0)}, {"_SUM_", Value(11.0)}, {"_SUMSEB_", Value(8.0)}}); \
        SetValue(issue->JournalRecord, "_DOCSUM_", Value(20.0));                                                       \
        const int issueId = Write(*issue);                                                                             \
        Choice = QStringLiteral("ТРЕБОВАНИЕ_НАКЛАДНАЯ");                                                               \
        TPrinted requisition = Print(issueId, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                                          \
        ASSERT_TRUE(requisition.Shown) << TakeMessages().join('\n').toStdString();                                     \
        EXPECT_NE(requisition.FindRow(QStringLiteral("|Скрепки|3|")), 0) << requisition.Text().toStdString();          \
        EXPECT_TRUE(requisition.Text().contains(QStringLiteral("|Итого||||15.00"))) << requisition.Text().toStdString(); \
        /* assets put into service: without one a message and nothing shown; rows marked "0" left out */             \
        AddDocumentTemplate(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QStringLiteral("ТРЕБОВАНИЕ_НАКЛАДНАЯ"),             \
                            QStringLiteral("ТРЕБОВАНИЕ_НАКЛАДНАЯ"));                                                   \
        auto none = NewDocument(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QDate(2024, 7, 5), QStringLiteral("203"), EntityId); \
        Row(*none, 1, {{"_NOMNAME_", Value(QStringLiteral("Стол"))}, {"_ISINEXPL_", Value(QStringLiteral("0"))}, {"_SUM_", Value(100.0)}}); \
        const int noneId = Write(*none);                                                                               \
        TakeMessages();                                                                                                \
        TPrinted refused = Print(noneId, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"));                                       \
        EXPECT_FALSE(refused.Shown);                                                                                   \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Документ не имеет ОС вводимых в эксплуатацию")}); \
        auto service = NewDocument(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QDate(2024, 7, 5), QStringLiteral("204"), EntityId); \
        Row(*service, 1, {{"_NOMNAME_", Value(QStringLiteral("Стол"))}, {"_ISINEXPL_", Value(QStringLiteral("1"))}, {"_SUM_", Value(100.0)}}); \
        Row(*service, 2, {{"_NOMNAME_", Value(QStringLiteral("Шкаф"))}, {"_ISINEXPL_", Value(QStringLiteral("0"))}, {"_SUM_", Value(200.0)}}); \
        Row(*service, 3, {{"_NOMNAME_", Value(QStringLiteral("Стул"))}, {"_ISINEXPL_", Value(QStringLiteral("2"))}, {"_SUM_", Value(40.0)}}); \
        const int serviceId = Write(*service);                                                                         \
        TPrinted put = Print(serviceId, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"));                                        \
        ASSERT_TRUE(put.Shown) << TakeMessages().join('\n').toStdString();                                             \
        EXPECT_NE(put.FindRow(QStringLiteral("|Стол|")), 0);                                                            \
        EXPECT_EQ(put.FindRow(QStringLiteral("|Шкаф|")), 0);                                                            \
        EXPECT_NE(put.FindRow(QStringLiteral("|Стул|")), 0);                                                            \
        EXPECT_TRUE(put.Text().contains(QStringLiteral("|Итого||||140.00"))) << put.Text().toStdString();              \
    }                                                                                                                  \
    TEST_F(Suite, WriteOffActAtCostTotalsTheCostAndTheOrdinaryOneKeepsTheDocumentsSum)                                 \
    {                                                                                                                  \
        auto issue = NewDocument(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QDate(2024, 7, 8), QStringLiteral("205"), EntityId);   \
        Row(*issue, 1, {{"_NOMNAME_", Value(QStringLiteral("Клей"))}, {"_COL_", Value(1.0)}, {"_SUM_", Value(9.0)}, {"_SUMSEB_", Value(7.0)}}); \
        Row(*issue, 2, {{"_NOMNAME_", Value(QStringLiteral("Скрепки"))}, {"_COL_", Value(3.0)}, {"_SUM_", Value(11.0)}, {"_SUMSEB_", Value(8.0)}}); \
        SetValue(issue->JournalRecord, "_DOCSUM_", Value(20.0));                                                       \
        const int id = Write(*issue);                                                                                  \
        Choice = QStringLiteral("АКТ_СПИСАНИЯ_СЕБ");                                                                   \
        TPrinted atCost = Print(id, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                                                    \
        ASSERT_TRUE(atCost.Shown) << TakeMessages().join('\n').toStdString();                                          \
        const QString costText = atCost.Text();                                                                        \
        EXPECT_TRUE(costText.contains(QStringLiteral("от 08 июля 2024"))) << costText.toStdString();                   \
        EXPECT_NE(atCost.FindRow(QStringLiteral("1|||Клей|1|7.00")), 0) << costText.toStdString();                     \
        EXPECT_NE(atCost.FindRow(QStringLiteral("2|||Скрепки|3|8.00")), 0);                                            \
        EXPECT_TRUE(costText.contains(QStringLiteral("|||Итого||15.00"))) << costText.toStdString();                   \
        EXPECT_TRUE(costText.contains(QStringLiteral("Пятнадцать рублей 00 копеек")));                                 \
        Choice = QStringLiteral("АКТ_СПИСАНИЯ");                                                                       \
        TPrinted plain = Print(id, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                                                     \
        ASSERT_TRUE(plain.Shown) << TakeMessages().join('\n').toStdString();                                           \
        EXPECT_NE(plain.FindRow(QStringLiteral("1|||Клей|1|9.00")), 0) << plain.Text().toStdString();                  \
        EXPECT_TRUE(plain.Text().contains(QStringLiteral("|||Итого||20.00"))) << plain.Text().toStdString();           \
    }

// Of the six rows the third drops out by its AMSPOSOB_ "1", the fourth by its _ISINEXPL_ "0" and
// the sixth by an id that is not found. That leaves three assets and two account pairs, debit
// first: 26|01, shared by rows 1 and 2, and 20|10.01. On sheet 2 the assets start at column 3 and
// are padded to ten columns, so the signature is column 13; eleven assets fill columns 3 to 13 and
// push it to 14. Prices are 100 times the row number, hence 500.00 for row 5. SetSheet comes
// before reading a sheet.
#define ISSUE_SHEET_TESTS(Suite)                                                                                       \
    TEST_F(Suite, IssueSheetListsEachEntryPairOnceAndOneColumnPerAssetIssued)                                          \
    {                                                                                                                  \
        auto asset = [&](const QString& name, const char* method) {                                                   \
            return Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"),                                                      \
                                 {{QStringLiteral("DESCR_"), name}, {QStringLiteral("AMSPOSOB_"), QString::fromUtf8(method)}, \
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                                  \
        };                                                                                                             \
        const int fixed = AccountId(QStringLiteral("01"));                                                             \
        const int stock = AccountId(QStringLiteral("10.01"));                                                          \
        const int general = AccountId(QStringLiteral("26"));                                                           \
        const int production = AccountId(QStringLiteral("20"));                                                        \
        ASSERT_TRUE(fixed && stock && general && production);                                                          \
        auto line = [&](TDocument& doc, int npp, const QString& name, int item, const char* inService, int credit, int debit) { \
            Row(doc, npp, {{"_NOMNAME_", Value(name)}, {"_IDNOM_", Value(item)}, {"_ISINEXPL_", Value(QString::fromUtf8(inService))}, \
                           {"_IDACCBS_", Value(credit)}, {"_IDACCZT_", Value(debit)}, {"_COL_", Value(1.0)},             \
                           {"_SUMED_", Value(npp * 100.0)}, {"_SUM_", Value(npp * 100.0)}});                            \
        };                                                                                                             \
        auto doc = NewDocument(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QDate(2024, 7, 9), QStringLiteral("401"), EntityId); \
        line(*doc, 1, QStringLiteral("Стул"), asset(QStringLiteral("Стул"), "3"), "1", fixed, general);               \
        line(*doc, 2, QStringLiteral("Полка"), asset(QStringLiteral("Полка"), "3"), "1", fixed, general);             \
        line(*doc, 3, QStringLiteral("Станок"), asset(QStringLiteral("Станок"), "1"), "1", fixed, general);           \
        line(*doc, 4, QStringLiteral("Лампа"), asset(QStringLiteral("Лампа"), "3"), "0", fixed, general);             \
        line(*doc, 5, QStringLiteral("Ведро"), asset(QStringLiteral("Ведро"), "3"), "1", stock, production);          \
        line(*doc, 6, QStringLiteral("Неизвестно"), 987654, "1", stock, general);                                      \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ");                                                                   \
        TPrinted printed = Print(id, QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"));                                     \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        ASSERT_EQ(printed.Book->NumSheets(), 2);                                                                       \
        printed.Book->SetSheet(1);                                                                                     \
        const QString entries = printed.Text();                                                                        \
        EXPECT_TRUE(entries.contains(QStringLiteral("ВЕДОМОСТЬ № 401"))) << entries.toStdString();                     \
        /* two assets with the same accounts give one line; in order of first appearance */                          \
        const int pair = printed.FindRow(QStringLiteral("26|01|"));                                                    \
        ASSERT_NE(pair, 0) << entries.toStdString();                                                                   \
        EXPECT_EQ(printed.Row(pair + 1).value(0), QStringLiteral("20"));                                               \
        EXPECT_EQ(printed.Row(pair + 1).value(1), QStringLiteral("10.01"));                                            \
        EXPECT_EQ(entries.count(QStringLiteral("26|01|")), 1);                                                         \
        EXPECT_TRUE(printed.Row(pair + 2).join(QString()).isEmpty()) << entries.toStdString();                        \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("issue"));                               \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("20|10.01|"))) << xls.join('\n').toStdString();        \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("issue"));                                 \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("выдачи материальных ценностей"))) << pdfText.toStdString();  \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("10.01")));                                                    \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
        /* sheet 2: the three assets, blank columns up to the twelfth, the signature as the thirteenth */           \
        TF1Book61& book = *printed.Book;                                                                               \
        book.SetSheet(2);                                                                                              \
        QStringList numbers, names;                                                                                    \
        for (int c = 1; c <= 14; ++c) {                                                                                \
            numbers << book.TextRC(2, c);                                                                              \
            names << book.TextRC(3, c);                                                                                \
        }                                                                                                              \
        EXPECT_EQ(numbers.join('|').toStdString(), QStringLiteral("№|Графа|3|4|5|6|7|8|9|10|11|12|13|").toStdString()) << names.join('|').toStdString(); \
        EXPECT_EQ(names.join('|').toStdString(), QStringLiteral("1|Наименование|Стул|Полка|Ведро||||||||Расписка в получении|").toStdString());      \
        EXPECT_EQ(book.TextRC(6, 5), QStringLiteral("500.00"));                                                        \
        /* more than ten assets: no blank column, the signature right after them */                                  \
        auto many = NewDocument(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QDate(2024, 7, 9), QStringLiteral("402"), EntityId); \
        for (int n = 1; n <= 11; ++n)                                                                                  \
            line(*many, n, QStringLiteral("Предмет %1").arg(n), asset(QStringLiteral("Предмет %1").arg(n), "3"), "1", fixed, general); \
        const int manyId = Write(*many);                                                                               \
        TPrinted wide = Print(manyId, QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"));                                    \
        ASSERT_TRUE(wide.Shown) << TakeMessages().join('\n').toStdString();                                            \
        wide.Book->SetSheet(2);                                                                                        \
        EXPECT_EQ(wide.Book->TextRC(2, 13), QStringLiteral("13"));                                                     \
        EXPECT_EQ(wide.Book->TextRC(3, 13), QStringLiteral("Предмет 11"));                                             \
        EXPECT_EQ(wide.Book->TextRC(3, 14), QStringLiteral("Расписка в получении"));                                   \
        EXPECT_EQ(wide.Book->TextRC(2, 15), QString());                                                                \
        /* nothing written off when put into service: the message, no window */                                     \
        auto none = NewDocument(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QDate(2024, 7, 9), QStringLiteral("403"), EntityId); \
        line(*none, 1, QStringLiteral("Станок"), asset(QStringLiteral("Станок 2"), "1"), "1", fixed, general);        \
        const int noneId = Write(*none);                                                                               \
        TakeMessages();                                                                                                \
        TPrinted refused = Print(noneId, QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"));                                 \
        EXPECT_FALSE(refused.Shown);                                                                                   \
        EXPECT_EQ(TakeMessages(),                                                                                      \
                  QStringList{QStringLiteral("Ошибка: Документ не имеет ОС списываемых при вводе в эксплуатацию")});    \
    }

// TEST_F joins the suite and test names into one class name, so it needs a plain name and cannot
// take GoodsForms<false>; the two aliases supply it. A test added to one of the macros runs in
// both suites through these calls, and a new macro needs a pair of its own. A failed check reports
// the line of the call here, not the one inside the macro, so the text streamed after << helps to
// find it. Braced lists with commas need parentheses around them inside EXPECT_EQ, since braces do
// not shield commas from the preprocessor.
GOODS_FORM_TESTS(GoodsFormsFb)
GOODS_FORM_TESTS(GoodsFormsDbf)
STOCK_FORM_TESTS(GoodsFormsFb)
STOCK_FORM_TESTS(GoodsFormsDbf)
ISSUE_SHEET_TESTS(GoodsFormsFb)
ISSUE_SHEET_TESTS(GoodsFormsDbf)
