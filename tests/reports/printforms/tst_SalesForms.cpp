// The sales documents printed with the program's templates: the invoice (issued with its shipper
// and consignee rules, the advance without rows, a foreign currency, another document printed as
// an invoice at its rate), the corrective invoice against its base document (before, after,
// increase and decrease, totals recomputed from the printed lines), the bill, the act of services
// and the licence transfer act.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Stores sales documents with known rows, prints them by form name and compares the printed text,
// single rows and totals, in places also the exported sheet and the PDF. A test builds a document
// with Invoice or NewDocument, adds rows, calls Write for the id, sets Choice to the wanted form
// and then calls Print. A correction first needs its base written, because RowIds supplies the row
// ids its own lines refer to. Choice, the message list, the clock and the budget flag outlive a
// single Print, so each test sets, drains or restores what it uses.
template <bool Dbf>
class SalesForms : public TPrintSuite<Dbf>
{
protected:
    // Gives each test a counterparty of its own before the body runs. Google Test creates a new
    // fixture object for every test, so the id kept in Buyer belongs to the data of that test
    // alone, and a test may use it without checking it first.
    void SetUp() override
    {
        // The base set-up comes first because the row below is added through the host it provides.
        // The explicit qualification is needed as well: a bare SetUp() here would call this same
        // method again without end.
        TPrintSuite<Dbf>::SetUp();
        // Three different names are stored so that a printed text shows which one a form took. The
        // ordinary invoice prints DESCRPRNT_ with ADRFACT_ for the consignee, "АО "Покупатель" г.
        // Москва, а/я 5", while the correction prints DESCRFULL_ for the buyer. The same goes for
        // the director: Сидоров in a signature means that the counterparty signs as the seller, as
        // in the received correction, where the organisation's own invoice shows Иванов. Changing
        // a value here changes expectations in several tests.
        Buyer = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                    {{QStringLiteral("DESCR_"), QStringLiteral("Покупатель")},
                                     {QStringLiteral("DESCRPRNT_"), QStringLiteral("АО \"Покупатель\"")},
                                     {QStringLiteral("DESCRFULL_"), QStringLiteral("Акционерное общество \"Покупатель\"")},
                                     {QStringLiteral("ADRURL_"), QStringLiteral("г. Москва, ул. Тверская, 2")},
                                     {QStringLiteral("ADRFACT_"), QStringLiteral("г. Москва, а/я 5")},
                                     {QStringLiteral("INN_"), QStringLiteral("7701234567")},
                                     {QStringLiteral("KPP_"), QStringLiteral("770101001")},
                                     {QStringLiteral("FIODIR_"), QStringLiteral("Сидоров С.С.")},
                                     {QStringLiteral("FIOBUH_"), QStringLiteral("Козлова К.К.")},
                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // An invoice line: quantity, price, cost without tax, tax, cost with tax.
    void Line(TDocument& doc, int npp, const QString& name, double quantity, double price, double cost, double tax,
              int oldId = 0)
    {
        // The cost with tax is always computed, never passed: 10 + 2 stores 12, and the rate is
        // fixed at 20 whatever the tax amount is. In a corrective invoice the same columns hold
        // changes, not final values. The milk line of document 311 has quantity -2, cost -10 and
        // tax -2, so -12 is stored; set against the base row of 10, 50, 10 and 60 it prints 8, 40,
        // 8 and 48 after the change. The oldId argument names the base row to compare with, and
        // ordinary invoices leave it at 0.
        this->Row(doc, npp,
                  {{"_DESCR_", Value(name)}, {"_COL_", Value(quantity)}, {"_SUMED_", Value(price)}, {"_SUM_", Value(cost)},
                   {"_NDS_", Value(tax)}, {"_SUMFULL_", Value(cost + tax)}, {"_STNDS_", Value(20)}, {"_OLDID_", Value(oldId)}});
    }
    // Returns an issued invoice that exists only in memory. The caller adds header values and
    // lines and then calls Write, which yields the id that Print and RowIds work with. A change
    // made to the object after Write does not reach the printed form until it is written again,
    // which is why the service act test writes its document a second time after changing the VAT
    // flag.
    std::unique_ptr<TDocument> Invoice(const QString& number, const QDate& date)
    {
        // Number and date come back in the heading, as in "СЧЕТ-ФАКТУРА № 301 от 10.07.2024", and
        // for a correction also in the line that names its base, "№ 310 от 01.07.2024". EntityId
        // needs this-> because the base class depends on the template parameter, and the compiler
        // does not look into such a base for an unqualified name.
        auto doc = NewDocument(QStringLiteral("СФ_ВЫДАННЫЙ"), date, number, this->EntityId);
        // The counterparty is stored in the journal record and in the header alike, so that an
        // issued invoice has it in both places. Other tests fill just one of them: the goods
        // document printed as an invoice sets the journal record alone, and the received
        // correction sets the header alone. Keep both when changing this helper, as the forms
        // under test are not tied here to either one.
        SetValue(doc->JournalRecord, "_IDKAG_", Value(Buyer));
        SetValue(doc->Header, "_IDKAG_", Value(Buyer));
        // No lines and no totals are set. The goods invoice stores its header sums by hand, tax 2
        // + 4 = 6 and full cost 12 + 24 = 36, and they have to be kept in step with its two lines
        // when these change. An invoice without lines can be written as well: the currency cases
        // and the refused corrections use one, and the advance prints its own line of 500.00 from
        // the header sum.
        return doc;
    }
    // The _ID_ of the stored rows of a document, in order.
    std::vector<int> RowIds(int documentId)
    {
        // Opens the document anew by its id, so the ids come from storage and not from the object
        // that was written. The id must be the result of an earlier Write. The document is a local
        // object and is gone at the return, which is why the ids are copied out as plain numbers.
        TDocument doc(nullptr, QString(), documentId, false, false);
        // Keeps the order in which the dataset walks the rows, and the tests depend on it:
        // baseRows[0] is taken for the milk line and baseRows[1] for the cheese line of the base
        // invoice. If the order differed, each correction would be set against the wrong line.
        std::vector<int> ids;
        // Borrowed from the document and valid only as long as it lives. The loop moves this
        // cursor while the value is read through MainDataSet, which is given no row number, so the
        // reading follows the current row of this dataset.
        cds::ClientDataSet* c = doc.MainDataSet->ctClientDataSet1;
        // First sets the start whatever position loading has left, and Next must run in each
        // round, or Eof would never come. A document without rows is at its end at once and adds
        // nothing to the list.
        for (c->First(); !c->Eof(); c->Next())
            ids.push_back(RefIdOf(doc.MainDataSet->GetFieldValue(QStringLiteral("_ID_"))));
        // May be empty, so the callers assert the expected count before they index: 2 rows for the
        // invoice, 1 for the goods document. The ids go into _OLDID_ of the correction's lines.
        // The butter line uses 99999999 instead, an id that matches no base row: it prints 0 and
        // 0.00 before the change, and its own values, 1 at 7.00 with tax 1.40 and 8.40 in all,
        // after it.
        return ids;
    }
    // Zero until SetUp has added the row. Besides being the buyer it plays both freight roles. As
    // _IDGRP_ on the goods invoice it prints as the consignee, while the shipper, not set, prints
    // "он же". With an operation marked as a service and no shipper, both lines print "---" even
    // though _IDGRP_ is set. As _IDGRO_ on such a service it prints as the shipper with its
    // address. An _IDGRO_ that matches no row, 987654 in the advance, leaves the shipper's text
    // empty instead of "---".
    int Buyer = 0;
};

using SalesFormsFb = SalesForms<false>;
using SalesFormsDbf = SalesForms<true>;

// Sums the cells of one column over the printed rows whose second cell is the label.
static double ColumnSum(const TPrinted& printed, const QString& label, int column)
{
    // Recomputes a total from the printed cells, so the summary row is checked against what the
    // reader sees and not against the stored values. For the increase lines of document 311 the
    // cost column gives 0 + 100 + 7 = 107, the tax 0 + 20 + 1.4 = 21.4 and the cost with tax 0 +
    // 120 + 8.4 = 128.4. The decrease lines give 10, 2 and 12, since the milk line alone went
    // down.
    double sum = 0;
    // Sheet rows count from 1 and LastRow is included, whereas the cells of a row count from 0. In
    // the corrective form cell 0 is the name, 1 the label, 4 the cost without tax, 7 the tax and 8
    // the cost with tax, and these last three are the columns the test compares.
    for (int r = 1; r <= printed.Book->LastRow(); ++r) {
        // The cells arrive as text, just as printed, with two decimals. The sum is therefore one
        // of rounded amounts, which is what a reader adding up the paper form would get.
        const QStringList row = printed.Row(r);
        if (row.size() > column && row.value(1) == label)
            sum += row.value(column).toDouble();
    }
    // Zero when no row carries the label, so a mistyped label does not fail here. It shows up in
    // the comparison instead, because the printed increase and decrease totals of the test are not
    // zero.
    return sum;
}

// Seven tests written once for both storage kinds; the bodies need a backslash at each line end
// and block comments only. TakeMessages also empties the list, so it is called before a refusal is
// provoked and the comparison then sees that one message. Corrections and ordinary invoices refuse
// each other's form, and a correction without a base is refused too, whereas a base id that is not
// found still prints, with zeros before the change and one message. The budget flag is reset right
// after Print, before the expectations run.
#define SALES_FORM_TESTS(Suite)                                                                                        \
    TEST_F(Suite, IssuedInvoiceOfGoodsPrintsItsPartiesLinesAndTotals)                                                  \
    {                                                                                                                  \
        auto doc = Invoice(QStringLiteral("301"), QDate(2024, 7, 10));                                                 \
        SetValue(doc->Header, "_IDGRP_", Value(Buyer));                                                                \
        SetValue(doc->Header, "_PDNUM_", Value(QStringLiteral(" 15 ")));                                               \
        SetValue(doc->Header, "_PDDATE_", Value(QDate(2024, 7, 1)));                                                   \
        SetValue(doc->Header, "_NDS_", Value(6.0));                                                                    \
        SetValue(doc->Header, "_SUMFULL_", Value(36.0));                                                               \
        Line(*doc, 1, QStringLiteral("Молоко"), 2, 5, 10, 2);                                                          \
        Line(*doc, 2, QStringLiteral("Сыр"), 1, 20, 20, 4);                                                            \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("СФ_ВЫДАННЫЙ");                                                                        \
        TPrinted printed = Print(id, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                  \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("СЧЕТ-ФАКТУРА № 301 от 10.07.2024"))) << text.toStdString();          \
        EXPECT_TRUE(text.contains(QStringLiteral("ИСПРАВЛЕНИЕ № ---- от "))) << text.toStdString();                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("Грузоотправитель и его адрес: он же")));                             \
        EXPECT_TRUE(text.contains(QStringLiteral("Грузополучатель и его адрес: АО \"Покупатель\" г. Москва, а/я 5")))  \
            << text.toStdString();                                                                                     \
        EXPECT_TRUE(text.contains(QStringLiteral("К платежно-расчетному документу № 15 от 01.07.2024 г.")));           \
        EXPECT_TRUE(text.contains(QStringLiteral("ИНН/КПП покупателя: 7701234567/770101001"))) << text.toStdString();  \
        EXPECT_TRUE(text.contains(QStringLiteral("Валюта: наименование, код Российский рубль, 643")));                 \
        EXPECT_NE(printed.FindRow(QStringLiteral("Молоко|2|5.00|10.00|0.00|20%|2.00|12.00")), 0) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Всего к оплате|||30.00|X||6.00|36.00"))) << text.toStdString();      \
        EXPECT_TRUE(text.contains(QStringLiteral("|________|Иванов И.И.|")));                                          \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("invoice"));                             \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("Всего к оплате|||30.00|X||6.00|36.00")))               \
                << xls.join('\n').toStdString();                                                                       \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("invoice"));                               \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("СЧЕТ-ФАКТУРА № 301 от 10.07.2024"))) << pdfText.toStdString(); \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Молоко")));                                                   \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("36.00")));                                                    \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, InvoiceShipperAndCurrencyRulesAndTheAdvanceWithoutRows)                                              \
    {                                                                                                                  \
        /* a service: no shipper and no consignee unless a shipper is set */                                          \
        const int service = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),                                       \
                                          {{QStringLiteral("DESCR_"), QStringLiteral("Услуги")},                        \
                                           {QStringLiteral("ISUSLUGA_"), QStringLiteral("1")},                          \
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                         \
        auto doc = Invoice(QStringLiteral("302"), QDate(2024, 7, 11));                                                 \
        SetValue(doc->JournalRecord, "_IDHOPER_", Value(service));                                                     \
        SetValue(doc->Header, "_IDGRP_", Value(Buyer));                                                                \
        Line(*doc, 1, QStringLiteral("Ремонт"), 1, 100, 100, 20);                                                      \
        const int plain = Write(*doc);                                                                                 \
        Choice = QStringLiteral("СФ_ВЫДАННЫЙ");                                                                        \
        TPrinted printed = Print(plain, QStringLiteral("СФ_ВЫДАННЫЙ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("Грузоотправитель и его адрес: ---|")));                    \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("Грузополучатель и его адрес: ---|")))                      \
            << printed.Text().toStdString();                                                                           \
        auto shipped = Invoice(QStringLiteral("303"), QDate(2024, 7, 11));                                             \
        SetValue(shipped->JournalRecord, "_IDHOPER_", Value(service));                                                 \
        SetValue(shipped->Header, "_IDGRO_", Value(Buyer));                                                            \
        const int shippedId = Write(*shipped);                                                                         \
        printed = Print(shippedId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                    \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("Грузоотправитель и его адрес: АО \"Покупатель\" г. Москва, а/я 5"))) \
            << printed.Text().toStdString();                                                                           \
        /* an advance without rows prints its own line; a shipper that is not found prints empty */                  \
        auto advance = Invoice(QStringLiteral("304"), QDate(2024, 7, 12));                                             \
        SetValue(advance->Header, "_ISAVANS_", Value(QStringLiteral("1")));                                            \
        SetValue(advance->Header, "_IDGRO_", Value(987654));                                                           \
        SetValue(advance->Header, "_SUM_", Value(500.0));                                                              \
        const int advanceId = Write(*advance);                                                                         \
        printed = Print(advanceId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                    \
        const QString advanceText = printed.Text();                                                                    \
        EXPECT_TRUE(advanceText.contains(QStringLiteral("Предварительная оплата (аванс)|||500.00")))                   \
            << advanceText.toStdString();                                                                              \
        EXPECT_TRUE(advanceText.contains(QStringLiteral("Грузоотправитель и его адрес: |")));                          \
        EXPECT_TRUE(advanceText.contains(QStringLiteral("Грузополучатель и его адрес: ---|")));                        \
        /* a foreign currency prints its name and code, the classifier's rouble code the rouble */                   \
        const int usd = Currency(QStringLiteral("USD"), QStringLiteral("Доллар США"), QStringLiteral("840"));                            \
        const int oldRouble = Currency(QStringLiteral("RUR"), QStringLiteral("Рубль"), QStringLiteral("810"));                      \
        SetOption("_ISCUR_", Value(QStringLiteral("1")));                                                              \
        for (const auto& [currency, expected] :                                                                        \
             std::vector<std::pair<int, QString>>{{usd, QStringLiteral("Доллар США, 840")},                            \
                                                  {oldRouble, QStringLiteral("Российский рубль, 643")},                \
                                                  {0, QStringLiteral("Российский рубль, 643")}}) {                     \
            auto foreign = Invoice(QStringLiteral("305"), QDate(2024, 7, 12));                                         \
            SetValue(foreign->JournalRecord, "_IDCUR_", Value(currency));                                              \
            const int foreignId = Write(*foreign);                                                                     \
            printed = Print(foreignId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                \
            EXPECT_TRUE(printed.Text().contains(QStringLiteral("Валюта: наименование, код ") + expected))              \
                << currency << printed.Text().toStdString();                                                           \
        }                                                                                                              \
        /* a corrective invoice is refused by the ordinary form */                                                    \
        auto corrective = Invoice(QStringLiteral("306"), QDate(2024, 7, 12));                                          \
        SetValue(corrective->Header, "_ISCORECT_", Value(QStringLiteral("1")));                                        \
        const int correctiveId = Write(*corrective);                                                                   \
        TakeMessages();                                                                                                \
        Choice = QStringLiteral("СФ_ВЫДАННЫЙ");                                                                        \
        printed = Print(correctiveId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                 \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Данная счет-фактура является корректировочной")}); \
        EXPECT_FALSE(printed.Text().contains(QStringLiteral("СЧЕТ-ФАКТУРА")));                                         \
    }                                                                                                                  \
    TEST_F(Suite, SalesDocumentPrintedAsAnInvoiceConvertsItsLinesAtTheRate)                                            \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 15), QStringLiteral("307"), EntityId); \
        SetValue(doc->JournalRecord, "_IDKAG_", Value(Buyer));                                                         \
        SetValue(doc->JournalRecord, "_CURS_", Value(2.0));                                                            \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Гвозди"))}, {"_COL_", Value(2.0)}, {"_SUMEDFREE_", Value(10.0)}, \
                      {"_SUMFREE_", Value(20.0)}, {"_NDS_", Value(4.0)}, {"_SUM_", Value(24.0)}});                      \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Шурупы"))}, {"_COL_", Value(1.0)}, {"_SUMEDFREE_", Value(5.0)}, \
                      {"_SUMFREE_", Value(5.0)}, {"_NDS_", Value(1.0)}, {"_SUM_", Value(6.0)}});                        \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("СФ_ПО_ДОКУМЕНТУ");                                                                    \
        TPrinted printed = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_NE(printed.FindRow(QStringLiteral("Гвозди|2|20.00|40.00|без акциза|")), 0) << text.toStdString();      \
        EXPECT_NE(printed.FindRow(QStringLiteral("|8.00|48.00")), 0) << text.toStdString();                           \
        EXPECT_NE(printed.FindRow(QStringLiteral("Шурупы|1|10.00|10.00|без акциза|")), 0);                             \
        EXPECT_TRUE(text.contains(QStringLiteral("Всего к оплате|||50.00|X||10.00|60.00"))) << text.toStdString();     \
        EXPECT_TRUE(text.contains(QStringLiteral("СЧЕТ-ФАКТУРА № 307 от 15.07.2024")));                                \
    }                                                                                                                  \
    TEST_F(Suite, CorrectiveInvoiceShowsEachLineBeforeAfterAndItsChange)                                               \
    {                                                                                                                  \
        auto base = Invoice(QStringLiteral("310"), QDate(2024, 7, 1));                                                 \
        Line(*base, 1, QStringLiteral("Молоко"), 10, 5, 50, 10);                                                       \
        Line(*base, 2, QStringLiteral("Сыр"), 2, 100, 200, 40);                                                        \
        const int baseId = Write(*base);                                                                               \
        const std::vector<int> baseRows = RowIds(baseId);                                                              \
        ASSERT_EQ(baseRows.size(), 2u);                                                                                \
        auto doc = Invoice(QStringLiteral("311"), QDate(2024, 7, 20));                                                 \
        SetValue(doc->Header, "_ISCORECT_", Value(QStringLiteral("1")));                                               \
        SetValue(doc->Header, "_IDDOCOSN_", Value(baseId));                                                            \
        Line(*doc, 1, QStringLiteral("Молоко"), -2, 0, -10, -2, baseRows[0]);                                          \
        Line(*doc, 2, QStringLiteral("Сыр"), 1, 0, 100, 20, baseRows[1]);                                              \
        Line(*doc, 3, QStringLiteral("Масло"), 1, 7, 7, 1.4, 99999999);                                                \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ");                                                                \
        TPrinted printed = Print(id, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                  \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("КОРРЕКТИРОВОЧНЫЙ СЧЕТ-ФАКТУРА № 311 от 20.07.2024")));               \
        EXPECT_TRUE(text.contains(QStringLiteral("к счету-фактуре № 310 от 01.07.2024"))) << text.toStdString();       \
        EXPECT_TRUE(text.contains(QStringLiteral("Продавец:  (Общество \"Ромашка\")")));                              \
        EXPECT_TRUE(text.contains(QStringLiteral("Покупатель: Акционерное общество \"Покупатель\"")));                \
        EXPECT_TRUE(text.contains(QStringLiteral("ИНН/КПП покупателя: 7701234567 / 770101001")));                     \
        /* the decrease of the first line, the increase of the second */                                             \
        const int first = printed.FindRow(QStringLiteral("Молоко|А (до изменения)"));                                  \
        ASSERT_NE(first, 0) << text.toStdString();                                                                     \
        EXPECT_EQ(printed.Row(first).join('|').toStdString(), QStringLiteral("Молоко|А (до изменения)|10|5.00|50.00|0.00|20%|10.00|60.00").toStdString()); \
        EXPECT_EQ(printed.Row(first + 1).join('|').toStdString(), QStringLiteral("|Б (после изменения)|8|5.00|40.00|0.00|20%|8.00|48.00").toStdString()); \
        EXPECT_EQ(printed.Row(first + 2).join('|').toStdString(), QStringLiteral("|В (увеличение)|X|X|0.00|0.00|X|0.00|0.00").toStdString());      \
        EXPECT_EQ(printed.Row(first + 3).join('|').toStdString(), QStringLiteral("|Г (уменьшение)|X|X|10.00|0.00|X|2.00|12.00").toStdString());    \
        const int second = printed.FindRow(QStringLiteral("Сыр|А (до изменения)"));                                    \
        EXPECT_EQ(printed.Row(second + 1).join('|').toStdString(), QStringLiteral("|Б (после изменения)|3|100.00|300.00|0.00|20%|60.00|360.00").toStdString()); \
        EXPECT_EQ(printed.Row(second + 2).join('|').toStdString(), QStringLiteral("|В (увеличение)|X|X|100.00|0.00|X|20.00|120.00").toStdString()); \
        /* a base row that is gone: nothing before, the change after */                                              \
        const int gone = printed.FindRow(QStringLiteral("Масло|А (до изменения)"));                                    \
        EXPECT_EQ(printed.Row(gone).join('|').toStdString(), QStringLiteral("Масло|А (до изменения)|0|0.00|0.00|0.00|20%|0.00|0.00").toStdString()); \
        EXPECT_EQ(printed.Row(gone + 1).join('|').toStdString(), QStringLiteral("|Б (после изменения)|1|7.00|7.00|0.00|20%|1.40|8.40").toStdString()); \
        /* the totals equal the sums of the printed increase and decrease lines */                                   \
        const int increase = printed.FindRow(QStringLiteral("Всего увеличение (сумма строк В)"));                      \
        const int decrease = printed.FindRow(QStringLiteral("Всего уменьшение (сумма строк Г)"));                      \
        ASSERT_NE(increase, 0);                                                                                        \
        for (int column : {4, 7, 8}) {                                                                                 \
            EXPECT_DOUBLE_EQ(printed.Row(increase).value(column).toDouble(),                                           \
                             ColumnSum(printed, QStringLiteral("В (увеличение)"), column)) << column;                  \
            EXPECT_DOUBLE_EQ(printed.Row(decrease).value(column).toDouble(),                                           \
                             ColumnSum(printed, QStringLiteral("Г (уменьшение)"), column)) << column;                  \
        }                                                                                                              \
        EXPECT_EQ(printed.Row(increase).join('|').toStdString(), QStringLiteral("Всего увеличение (сумма строк В)||||107.00|X|X|21.40|128.40").toStdString()); \
        EXPECT_EQ(printed.Row(decrease).join('|').toStdString(), QStringLiteral("Всего уменьшение (сумма строк Г)||||10.00|X|X|2.00|12.00").toStdString()); \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("corrective"));                          \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("|Г (уменьшение)|X|X|10.00|0.00|X|2.00|12.00")))        \
                << xls.join('\n').toStdString();                                                                       \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("corrective"));                            \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("КОРРЕКТИРОВОЧНЫЙ СЧЕТ-ФАКТУРА № 311")));                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("128.40")));                                                   \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
        /* budget accounting prints the same correction */                                                           \
        Host().BudgetModeOn = true;                                                                                    \
        const TPrinted budget = Print(id, QStringLiteral("СФ_ВЫДАННЫЙ"));                                             \
        Host().BudgetModeOn = false;                                                                                   \
        EXPECT_TRUE(budget.Shown);                                                                                     \
        EXPECT_TRUE(TakeMessages().isEmpty());                                                                         \
        EXPECT_EQ(budget.Text(), text);                                                                                \
        /* the refusals: not corrective, no base document */                                                         \
        auto ordinary = Invoice(QStringLiteral("312"), QDate(2024, 7, 20));                                            \
        const int ordinaryId = Write(*ordinary);                                                                       \
        TakeMessages();                                                                                                \
        printed = Print(ordinaryId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                   \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Данная счет-фактура не является корректировочной")}); \
        auto orphan = Invoice(QStringLiteral("313"), QDate(2024, 7, 20));                                              \
        SetValue(orphan->Header, "_ISCORECT_", Value(QStringLiteral("1")));                                            \
        const int orphanId = Write(*orphan);                                                                           \
        printed = Print(orphanId, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                     \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Не выбран документ основание!")});               \
        EXPECT_FALSE(printed.Text().contains(QStringLiteral("КОРРЕКТИРОВОЧНЫЙ")));                                     \
    }                                                                                                                  \
    TEST_F(Suite, ReceivedCorrectionTakesTheCounterpartyAsTheSeller)                                                   \
    {                                                                                                                  \
        auto base = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 6, 3), QStringLiteral("320"), EntityId); \
        SetValue(base->JournalRecord, "_SFNUM_", Value(QStringLiteral("СФ-77")));                                      \
        SetValue(base->JournalRecord, "_SFDATE_", Value(QDate(2024, 6, 4)));                                           \
        Row(*base, 1, {{"_COL_", Value(4.0)}, {"_SUMEDFREE_", Value(3.0)}, {"_SUMFREE_", Value(12.0)}, {"_NDS_", Value(2.4)}, \
                       {"_SUM_", Value(12.0)}});                                                                       \
        const int baseId = Write(*base);                                                                               \
        const std::vector<int> baseRows = RowIds(baseId);                                                              \
        ASSERT_EQ(baseRows.size(), 1u);                                                                                \
        auto doc = NewDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QDate(2024, 7, 2), QStringLiteral("321"), EntityId);   \
        SetValue(doc->Header, "_ISCORECT_", Value(QStringLiteral("1")));                                               \
        SetValue(doc->Header, "_IDDOCOSN_", Value(baseId));                                                            \
        SetValue(doc->Header, "_IDKAG_", Value(Buyer));                                                                \
        Line(*doc, 1, QStringLiteral("Гвозди"), 1, 0, 3, 0.6, baseRows[0]);                                            \
        const int id = Write(*doc);                                                                                    \
        AddDocumentTemplate(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"),                    \
                            QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"));                                                     \
        Choice = QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ");                                                                \
        TPrinted printed = Print(id, QStringLiteral("СФ_ПОЛУЧЕННЫЙ"));                                                \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("к счету-фактуре № СФ-77 от 04.06.2024"))) << text.toStdString();     \
        EXPECT_TRUE(text.contains(QStringLiteral("Продавец: Акционерное общество \"Покупатель\" (АО \"Покупатель\")"))); \
        EXPECT_TRUE(text.contains(QStringLiteral("|________|Сидоров С.С.|"))) << text.toStdString();                  \
        /* the base is not an invoice: its price and cost without tax, no excise */                                  \
        const int line = printed.FindRow(QStringLiteral("Гвозди|А (до изменения)"));                                   \
        EXPECT_EQ(printed.Row(line).join('|').toStdString(), QStringLiteral("Гвозди|А (до изменения)|4|3.00|12.00|0.00|20%|2.40|14.40").toStdString()); \
        EXPECT_EQ(printed.Row(line + 1).join('|').toStdString(), QStringLiteral("|Б (после изменения)|5|3.00|15.00|0.00|20%|3.00|18.00").toStdString()); \
    }                                                                                                                  \
    TEST_F(Suite, CorrectiveInvoiceOfABaseThatIsGoneHasNothingBefore)                                                   \
    {                                                                                                                   \
        auto doc = Invoice(QStringLiteral("314"), QDate(2024, 7, 21));                                                  \
        SetValue(doc->Header, "_ISCORECT_", Value(QStringLiteral("1")));                                                \
        SetValue(doc->Header, "_IDDOCOSN_", Value(99999999));                                                           \
        Line(*doc, 1, QStringLiteral("Молоко"), 1, 5, 5, 1, 12345678);                                                  \
        const int id = Write(*doc);                                                                                     \
        Choice = QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ");                                                                 \
        TakeMessages();                                                                                                 \
        TPrinted printed = Print(id, QStringLiteral("СФ_ВЫДАННЫЙ"));                                                    \
        ASSERT_TRUE(printed.Shown);                                                                                     \
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Идентификатор документа не определен!: ")});              \
        const QString text = printed.Text();                                                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("КОРРЕКТИРОВОЧНЫЙ СЧЕТ-ФАКТУРА № 314 от 21.07.2024"))) << text.toStdString(); \
        const int line = printed.FindRow(QStringLiteral("Молоко|А (до изменения)"));                                    \
        ASSERT_NE(line, 0) << text.toStdString();                                                                       \
        EXPECT_EQ(printed.Row(line).join('|').toStdString(), QStringLiteral("Молоко|А (до изменения)|0|0.00|0.00|0.00|20%|0.00|0.00").toStdString()); \
        EXPECT_EQ(printed.Row(line + 1).join('|').toStdString(), QStringLiteral("|Б (после изменения)|1|5.00|5.00|0.00|20%|1.00|6.00").toStdString()); \
    }                                                                                                                   \
    TEST_F(Suite, BillServiceActAndLicenceActTotalTheirRows)                                                           \
    {                                                                                                                  \
        const int bank = Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"), QStringLiteral("30101810000000000700"), \
                              QStringLiteral("042809700"));                                                           \
        const int own = Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),                                  \
                                      {{QStringLiteral("STHET_"), QStringLiteral("40702810000000000001")},             \
                                       {QStringLiteral("IDBANK_"), bank}, {QStringLiteral("IDURL_"), EntityId},        \
                                       {QStringLiteral("KPP_"), QStringLiteral("690101001")},                          \
                                       {QStringLiteral("KPPINPP_"), QStringLiteral("1")},                              \
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                            \
        const int payerAccount = PartyAccount(0, bank, QStringLiteral("40702810000000000077"), QString(), QString());  \
        const int payer = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),                                      \
                                        {{QStringLiteral("DESCR_"), QStringLiteral("Плательщик")},                     \
                                         {QStringLiteral("DESCRPRNT_"), QStringLiteral("АО \"Покупатель\"")},           \
                                         {QStringLiteral("INN_"), QStringLiteral("7701234567")},                       \
                                         {QStringLiteral("ADRURL_"), QStringLiteral("г. Москва, ул. Тверская, 2")},    \
                                         {QStringLiteral("IDDEFLS_"), payerAccount},                                   \
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                          \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 8), QStringLiteral("330"), EntityId); \
        SetValue(doc->JournalRecord, "_IDKAG_", Value(payer));                                                         \
        SetValue(doc->Header, "_IDKAG_", Value(payer));                                                                \
        SetValue(doc->Header, "_IDLS_", Value(own));                                                                   \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("0")));                                        \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Программа"))}, {"_COL_", Value(2.0)}, {"_SUMEDFREE_", Value(500.0)}, \
                      {"_SUMFREE_", Value(1000.0)}, {"_NDS_", Value(200.0)}, {"_SUM_", Value(1000.0)}});                \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Настройка"))}, {"_COL_", Value(1.0)}, {"_SUMEDFREE_", Value(234.5)}, \
                      {"_SUMFREE_", Value(234.5)}, {"_NDS_", Value(46.9)}, {"_SUM_", Value(234.5)}});                   \
        const int id = Write(*doc);                                                                                    \
        /* the bill: valid to the end of the year of the computer's date, whatever the document's */                 \
        TDocumentPrinting::TClock clock = TDocumentPrinting::SetClock([] { return QDate(2023, 3, 15); });              \
        Choice = QStringLiteral("СЧЕТ_ВЫДАННЫЙ");                                                                      \
        TPrinted bill = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                                  \
        TDocumentPrinting::SetClock(clock);                                                                            \
        ASSERT_TRUE(bill.Shown) << TakeMessages().join('\n').toStdString();                                            \
        const QString billText = bill.Text();                                                                          \
        EXPECT_TRUE(billText.contains(QStringLiteral("Счет действителен до 31.12.2023 "))) << billText.toStdString();  \
        EXPECT_TRUE(billText.contains(QStringLiteral("БИК|042809700"))) << billText.toStdString();                    \
        EXPECT_TRUE(billText.contains(QStringLiteral("Сч. №|40702810000000000001")));                                  \
        EXPECT_TRUE(billText.contains(QStringLiteral("КПП 690101001"))) << billText.toStdString();                    \
        EXPECT_TRUE(billText.contains(QStringLiteral("40702810000000000077"))) << billText.toStdString();             \
        EXPECT_NE(bill.FindRow(QStringLiteral("2|Настройка|1|234.50|234.50|46.90")), 0) << billText.toStdString();    \
        EXPECT_TRUE(billText.contains(QStringLiteral("Итого:|1234.50")));                                              \
        EXPECT_TRUE(billText.contains(QStringLiteral("В том числе НДС:|246.90")));                                     \
        EXPECT_TRUE(billText.contains(QStringLiteral("Всего к оплате:|1481.40")));                                     \
        EXPECT_TRUE(billText.contains(QStringLiteral("Всего наименований 2, количество 3, на сумму 1481.40 руб.")))    \
            << billText.toStdString();                                                                                 \
        const QString billPdf = PdfText(RenderPdf(*bill.Book, Out(), QStringLiteral("bill")));                        \
        if (!billPdf.isEmpty())                                                                                        \
            EXPECT_TRUE(billPdf.contains(QStringLiteral("Счет на оплату № 330 от 08.07.2024"))) << billPdf.toStdString(); \
        /* the service act: VAT on top of net sums, not on top of sums with VAT */                                   \
        Choice = QStringLiteral("АКТ_УСЛУГ");                                                                          \
        TPrinted act = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                                   \
        ASSERT_TRUE(act.Shown) << TakeMessages().join('\n').toStdString();                                             \
        EXPECT_TRUE(act.Text().contains(QStringLiteral("Услуги оказаны по 31.07.2024"))) << act.Text().toStdString();  \
        EXPECT_TRUE(act.Text().contains(QStringLiteral("Всего с НДС:|1481.40"))) << act.Text().toStdString();          \
        EXPECT_TRUE(act.Text().contains(QStringLiteral("Без НДС:|1234.50")));                                          \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        Write(*doc);                                                                                                   \
        act = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                                            \
        EXPECT_TRUE(act.Text().contains(QStringLiteral("Всего с НДС:|1234.50"))) << act.Text().toStdString();          \
        EXPECT_TRUE(act.Text().contains(QStringLiteral("НДС:|246.90")));                                               \
        /* the licence act: the parent contract, the VAT text with the user's decimal separator */                  \
        const int parent = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),                                        \
                                         {{QStringLiteral("CODE_"), QStringLiteral("Д-1")},                             \
                                          {QStringLiteral("DOGDATE_"), QDate(2023, 1, 10)},                             \
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("0")}});                          \
        const int child = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),                                         \
                                        {{QStringLiteral("CODE_"), QStringLiteral("Д-1/5")},                            \
                                         {QStringLiteral("DOGDATE_"), QDate(2024, 2, 1)},                               \
                                         {QStringLiteral("PARENT_"), parent},                                           \
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                           \
        SetValue(doc->Header, "_IDDOG_", Value(child));                                                                \
        Write(*doc);                                                                                                   \
        Choice = QStringLiteral("АКТ_ЛИЦЕНЗИИ");                                                                       \
        TPrinted licence = Print(id, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                               \
        ASSERT_TRUE(licence.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString licenceText = licence.Text();                                                                    \
        EXPECT_TRUE(licenceText.contains(QStringLiteral("по договору № Д-1 от 10.01.2023"))) << licenceText.toStdString(); \
        EXPECT_TRUE(licenceText.contains(QStringLiteral("|Итого|3|1234.50|246.90"))) << licenceText.toStdString();     \
        const QString separator(DnF1Book::UserDecimalSeparator());                                                     \
        EXPECT_TRUE(licenceText.contains(QStringLiteral("в т.ч. НДС 246") + separator + QStringLiteral("90 руб.")))   \
            << licenceText.toStdString();                                                                              \
        auto free = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 7, 9), QStringLiteral("331"), EntityId); \
        SetValue(free->Header, "_IDDOG_", Value(parent));                                                              \
        Row(*free, 1, {{"_NOMNAME_", Value(QStringLiteral("Лицензия"))}, {"_COL_", Value(1.0)}, {"_SUM_", Value(1234567.5)}, \
                       {"_NDS_", Value(0.0)}});                                                                        \
        const int freeId = Write(*free);                                                                               \
        licence = Print(freeId, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));                                                    \
        EXPECT_TRUE(licence.Text().contains(QStringLiteral("НДС не облагается"))) << licence.Text().toStdString();     \
        EXPECT_TRUE(licence.Text().contains(QStringLiteral("по договору № Д-1 от 10.01.2023")));                        \
    }

// Worked sums behind the expected texts: at rate 2 the nails, 2 at 10 with tax 4, print as 20.00,
// 40.00, 8.00 and 48.00. The bill adds 1000 + 234.5 = 1234.50 and tax 200 + 46.9 = 246.90, in all
// 1481.40. With _ISVTCNDS_ at "1" the tax is already inside, so the act's total falls to 1234.50.
// The bill's clock is set to 2023 while the document is of 2024, which shows that "31.12.2023"
// follows the clock; it is put back before the first assertion, since a failed one leaves the test
// at once.
SALES_FORM_TESTS(SalesFormsFb)
SALES_FORM_TESTS(SalesFormsDbf)

TEST(SalesFormTexts, GroupedNumbersKeepTheirSignAndDecimals)
{
    // Digits are grouped by three from the right, so 999.99 has no gap, 100000 has one and
    // -1234567.5 has two, with the minus directly before the first digit. Two decimals are always
    // written, for zero as well. The expected texts have a point as the decimal mark, unlike the
    // VAT text of the licence act, which is compared using the separator from
    // UserDecimalSeparator.
    const std::pair<double, const char*> cases[] = {{0, "0.00"},          {1234.5, "1 234.50"},     {999.99, "999.99"},
                                                    {-1234567.5, "-1 234 567.50"}, {100000, "100 000.00"}};
    // The first argument is the number of decimals, here 2 throughout, which is why 1234.5 is
    // expected as 1 234.50. The value is streamed into the message because all cases share one
    // expectation, and a failure would otherwise not name its case as directly.
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FormatNumberGrouped(2, value), QString::fromUtf8(expected)) << value;
}
