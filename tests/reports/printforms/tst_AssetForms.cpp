// The fixed-asset documents printed with the program's templates: the revaluation sheet leaving
// out unchanged rows, OS-2 padded to nine lines, the single acts one per page with each row's own
// values, the group act filling its page with blank lines, and the write-off act.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/sheetview/uSheetPrint.h"


using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Both storage kinds share these helpers, and Dbf picks the one the base suite opens. The static
// Forms folder of the base belongs to one instantiation, so AssetForms<false> and AssetForms<true>
// do not share it. The base depends on a template parameter, so inherited members need this->
// inside this class. The test bodies further down derive from the concrete aliases and can name
// Row, Write, Print, EntityId and Choice directly. The two helpers return ids that the tests put
// into a document row as _IDNOM_ (asset) and _IDREG_ (card); a row of its own creates neither.
template <bool Dbf>
class AssetForms : public TPrintSuite<Dbf>
{
protected:
    // Adds an asset to the catalogue and returns its id for a row's _IDNOM_. The method is a code,
    // and the acts print its words: "1" with 60 months is expected as "5 лет" and "Линейный" with
    // a monthly rate of 100 / 60, about 1.67 percent, while "2" with 0 months is expected as "100%
    // при вводе в экспл.". A row with no asset behind it, such as the one with id 987654, is
    // expected to print "Не начислять", so a test that needs another method must create its asset
    // first.
    int Asset(const QString& name, const char* method, int months)
    {
        // The column names here end in an underscore but do not begin with one, unlike the field
        // keys of document rows such as _IDNOM_. The method comes in as a narrow string and is
        // converted from UTF-8, so it is stored as text and not as a number. The term is stored in
        // months, and the act turns it into years: 60 is expected as "5 лет". ELEMENT_ is the same
        // for each asset made here, so two assets differ just in name, method and term.
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"),
                                   {{QStringLiteral("DESCR_"), name}, {QStringLiteral("AMSPOSOB_"), QString::fromUtf8(method)},
                                    {QStringLiteral("SROKPI_"), months}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // Adds a register card of an asset and returns its id for a row's _IDREG_. An invalid date,
    // passed as QDate(), means that the card has no such date; the two sums are always written.
    // The dates decide the printed term of service: a card in service from 15.01.2020 and written
    // off on 15.01.2024 is expected as "3 года 11 мес.", although the document itself is dated
    // 02.08.2024. The expected terms are exact texts, so changing a date in a test means working
    // out its term again.
    int Card(const QDate& inService, const QDate& repaired, const QDate& writtenOff, double depreciation, double residual)
    {
        // The sums go in unconditionally, so a residual of 0 is stored as a zero and not left out,
        // as with the card of the write-off case (100 and 0). The transfer act shows them side by
        // side: 500 and 700 are expected as "Сумма начисленной амортизации|500.00|Остаточная
        // стоимость|700.00". The dates are added afterwards, each under its own test, because a
        // column missing from the map stands for a date that is not set.
        QVariantMap values{{QStringLiteral("SUMAM_"), depreciation}, {QStringLiteral("SUMOS_"), residual}};
        if (inService.isValid())
            values.insert(QStringLiteral("DOCDATE1_"), inService);
        // The repair date is the cell after the date of entry into service on the line "на дату
        // передачи". With 01.03.2022 the line reads "15.01.2020|01.03.2022|3 года 11 мес."; with
        // no repair the cell stays empty and the line reads "02.08.2021||2 года 11 мес.". The
        // doubled bar in that expected text is this left-out value, so the column must not get a
        // substitute date.
        if (repaired.isValid())
            values.insert(QStringLiteral("DOCDATE3_"), repaired);
        // The write-off date closes the term of service. When the card has one, the act is
        // expected to print it, as in "Дата списания|15.01.2024". When it is left out, a write-off
        // document supplies its own date: the card opened on 02.08.2021 and the document of
        // 02.08.2024 give "Дата списания|02.08.2024" and a term that ends there. That case works
        // just because this column is absent from the card.
        if (writtenOff.isValid())
            values.insert(QStringLiteral("DOCDATE5_"), writtenOff);
        // The map is keyed by column name, so the order of the inserts above does not matter. The
        // card holds no reference to its asset; the two meet in the document row, which carries
        // both ids. A row may also have _IDREG_ 0, as the second asset of the transfer act does,
        // and then nothing of the first asset's card may show in its act: "15.01.2020" must occur
        // once in the whole text.
        return this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС"), values);
    }
};

using AssetFormsFb = AssetForms<false>;
using AssetFormsDbf = AssetForms<true>;

#define ASSET_FORM_TESTS(Suite)                                                                                        \
    TEST_F(Suite, RevaluationSheetLeavesOutUnchangedRowsWithoutNumberingThem)                                          \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ПЕРЕОЦЕНКА_ОС"), QDate(2024, 12, 31), QStringLiteral("501"), EntityId); \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Здание"))}, {"_SUMBS_", Value(1000.0)}, {"_SUM_", Value(1200.0)}, \
                      {"_SUMAM_", Value(100.0)}, {"_SUMAMB_", Value(80.0)}, {"_KOEFFP_", Value(1.2)}, {"_KOEFFPP_", Value(1.0)}}); \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Гараж"))}, {"_SUMBS_", Value(500.0)}, {"_SUM_", Value(500.0)},  \
                      {"_SUMAM_", Value(50.0)}, {"_KOEFFP_", Value(1.0)}, {"_KOEFFPP_", Value(1.0)}});                   \
        Row(*doc, 3, {{"_NOMNAME_", Value(QStringLiteral("Склад"))}, {"_SUMBS_", Value(300.0)}, {"_SUM_", Value(240.0)},  \
                      {"_SUMAM_", Value(30.0)}, {"_SUMAMB_", Value(24.0)}, {"_KOEFFP_", Value(0.5)}, {"_KOEFFPP_", Value(1.6)}}); \
        const int id = Write(*doc);                                                                                    \
        TPrinted printed = Print(id, QStringLiteral("ПЕРЕОЦЕНКА_ОС"));                                                 \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("по состоянию на 01 января 2025"))) << text.toStdString();             \
        const QStringList first = printed.Row(printed.FindRow(QStringLiteral("|Здание|")));                           \
        ASSERT_FALSE(first.isEmpty()) << text.toStdString();                                                           \
        EXPECT_EQ(first.value(0), QStringLiteral("1"));                                                                \
        /* before (_SUM_, _SUMAMB_), the coefficient, after (_SUMBS_, _SUMAM_), the changes */                        \
        EXPECT_EQ(first.mid(2, 2), (QStringList{QStringLiteral("1200.00"), QStringLiteral("80.00")}));                 \
        EXPECT_DOUBLE_EQ(first.value(4).replace(u',', u'.').toDouble(), 1.2);                                          \
        EXPECT_EQ(first.mid(5), (QStringList{QStringLiteral("1000.00"), QStringLiteral("100.00"), QStringLiteral("-200.00"), \
                                             QStringLiteral("20.00")}));                                                \
        EXPECT_EQ(printed.FindRow(QStringLiteral("|Гараж|")), 0) << text.toStdString();                                \
        const QStringList third = printed.Row(printed.FindRow(QStringLiteral("|Склад|")));                            \
        EXPECT_EQ(third.value(0), QStringLiteral("2"));                                                                \
        EXPECT_NEAR(third.value(4).replace(u',', u'.').toDouble(), 0.8, 1e-9);                                          \
        EXPECT_TRUE(text.contains(QStringLiteral("|Итого||||1300.00|130.00|-140.00|26.00"))) << text.toStdString();   \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("revaluation"));                         \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("|Итого||||1300.00|130.00|-140.00|26.00")))            \
                << xls.join('\n').toStdString();                                                                       \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("revaluation"));                           \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Склад")));                                                    \
            EXPECT_FALSE(pdfText.contains(QStringLiteral("Гараж")));                                                   \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1")));                                            \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, FormOS2PadsItsTableToNineLines)                                                                      \
    {                                                                                                                  \
        for (const int rows : {0, 3, 12}) {                                                                            \
            auto doc = NewDocument(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QDate(2024, 8, 1), QStringLiteral("510"), EntityId); \
            for (int n = 1; n <= rows; ++n)                                                                            \
                Row(*doc, n, {{"_NOMNAME_", Value(QStringLiteral("Объект %1").arg(n))}, {"_COL_", Value(1.0)},         \
                              {"_SUMBS_", Value(100.0)}, {"_SUMAM_", Value(10.0 * n)},                                 \
                              {"_IDACCBS_", Value(AccountId(QStringLiteral("01")))}});                                  \
            const int id = Write(*doc);                                                                                \
            Choice = QStringLiteral("ОС-2");                                                                           \
            TPrinted printed = Print(id, QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"));                                 \
            ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                     \
            const int head = printed.FindRow(QStringLiteral("№|Наименование объекта|"));                               \
            const int back = printed.FindRow(QStringLiteral("Оборотная сторона формы № ОС-2"));                        \
            ASSERT_NE(head, 0);                                                                                        \
            EXPECT_EQ(back - head - 1, std::max(rows, 9)) << rows << printed.Text().toStdString();                     \
            const int second = back + 1;                                                                               \
            EXPECT_TRUE(printed.Row(second).join('|').startsWith(QStringLiteral("№|Наименование объекта|")));          \
            /* each row its account; the totals are the rows' */                                                     \
            if (rows)                                                                                                  \
                EXPECT_NE(printed.FindRow(QStringLiteral("|Объект 1|1|01|100.00|10.00")), 0) << printed.Text().toStdString(); \
            EXPECT_EQ(printed.Row(second + 2).join('|'),                                                               \
                      QStringLiteral("|Итого|||%1|%2").arg(100.0 * rows, 0, 'f', 2).arg(5.0 * rows * (rows + 1), 0, 'f', 2)); \
            EXPECT_EQ(uSheetPrint::TSheetPrinter(*printed.Book, 1).PageCount(), 2) << rows;                            \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, TransferActsPrintEachAssetOnItsOwnPageWithItsOwnValues)                                              \
    {                                                                                                                  \
        const int lathe = Asset(QStringLiteral("Станок"), "1", 60);                                                    \
        const int card = Card(QDate(2020, 1, 15), QDate(2022, 3, 1), QDate(2024, 1, 15), 500, 700);                    \
        auto doc = NewDocument(QStringLiteral("РЕАЛИЗАЦИЯ_ОС"), QDate(2024, 8, 2), QStringLiteral("520"), EntityId);   \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Станок"))}, {"_IDNOM_", Value(lathe)}, {"_IDREG_", Value(card)}}); \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Пропавший"))}, {"_IDNOM_", Value(987654)}, {"_IDREG_", Value(0)}}); \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("АКТ_ПЕРЕДАЧИ");                                                                       \
        TPrinted printed = Print(id, QStringLiteral("РЕАЛИЗАЦИЯ_ОС"));                                                 \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        const int first = printed.FindRow(QStringLiteral("на дату передачи|15.01.2020|01.03.2022|3 года 11 мес."));    \
        EXPECT_NE(first, 0) << text.toStdString();                                                                     \
        EXPECT_NE(printed.FindRow(QStringLiteral("Сумма начисленной амортизации|500.00|Остаточная стоимость|700.00")), 0); \
        EXPECT_NE(printed.FindRow(QStringLiteral("Дата списания|15.01.2024")), 0);                                     \
        const int method = printed.FindRow(QStringLiteral("|5 лет|Линейный|"));                                        \
        ASSERT_NE(method, 0) << text.toStdString();                                                                    \
        EXPECT_NEAR(printed.Row(method).value(3).replace(u',', u'.').toDouble(), 100.0 / 60, 0.005);                    \
        /* the second asset sets nothing: its act shows no value of the first */                                      \
        const int second = printed.FindRow(QStringLiteral("Объект|Пропавший"));                                        \
        ASSERT_GT(second, first);                                                                                      \
        EXPECT_EQ(text.count(QStringLiteral("15.01.2020")), 1);                                                        \
        EXPECT_EQ(text.count(QStringLiteral("|5 лет|")), 1);                                                           \
        EXPECT_NE(printed.FindRow(QStringLiteral("||Не начислять")), 0) << text.toStdString();                         \
        EXPECT_EQ(uSheetPrint::TSheetPrinter(*printed.Book, 1).PageCount(), 2);                                        \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("transfer"));                              \
        if (!PdfText(pdf).isEmpty()) {                                                                                 \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 2"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfPageText(pdf, 1).contains(QStringLiteral("Станок")));                                          \
            EXPECT_TRUE(PdfPageText(pdf, 2).contains(QStringLiteral("Пропавший")));                                       \
        }                                                                                                              \
        /* a write-off document ends the service on its own date */                                                  \
        const int open = Card(QDate(2021, 8, 2), QDate(), QDate(), 100, 0);                                            \
        auto off = NewDocument(QStringLiteral("СПИСАНИЕ_ОС"), QDate(2024, 8, 2), QStringLiteral("521"), EntityId);     \
        Row(*off, 1, {{"_NOMNAME_", Value(QStringLiteral("Станок"))}, {"_IDNOM_", Value(lathe)}, {"_IDREG_", Value(open)}}); \
        const int offId = Write(*off);                                                                                 \
        Choice = QStringLiteral("АКТ_ПЕРЕДАЧИ");                                                                       \
        printed = Print(offId, QStringLiteral("СПИСАНИЕ_ОС"));                                                         \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        EXPECT_NE(printed.FindRow(QStringLiteral("Дата списания|02.08.2024")), 0) << printed.Text().toStdString();     \
        EXPECT_NE(printed.FindRow(QStringLiteral("на дату передачи|02.08.2021||2 года 11 мес.")), 0) << printed.Text().toStdString(); \
    }                                                                                                                  \
    TEST_F(Suite, GroupActFillsTheRestOfEachPageWithBlankLines)                                                        \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), QDate(2024, 8, 5), QStringLiteral("530"), EntityId); \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Стол"))}, {"_IDNOM_", Value(Asset(QStringLiteral("Стол"), "2", 0))}, \
                      {"_COL_", Value(2.0)}, {"_SUMBS_", Value(100.0)}, {"_SUMAM_", Value(100.0)}});                    \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Шкаф"))}, {"_COL_", Value(1.0)}, {"_SUMBS_", Value(300.0)},   \
                      {"_SUMAM_", Value(30.0)}, {"_SUMOS_", Value(270.0)}});                                           \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("АКТ_ПРИЕМА_ГРУППОВОЙ");                                                               \
        TPrinted printed = Print(id, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"));                                           \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(printed.Row(printed.FindRow(QStringLiteral("|Стол||||"))).join('|').contains(QStringLiteral("100% при вводе в экспл."))) \
            << text.toStdString();                                                                                     \
        EXPECT_TRUE(printed.Row(printed.FindRow(QStringLiteral("|Шкаф||||"))).join('|').contains(QStringLiteral("Не начислять"))); \
        /* an accepted asset's state is its row's; the totals are the rows' */                                       \
        EXPECT_NE(printed.FindRow(QStringLiteral("|Шкаф||||30.00|270.00")), 0) << text.toStdString();                  \
        EXPECT_NE(printed.FindRow(QStringLiteral("|Итого||||130.00|270.00")), 0) << text.toStdString();                \
        /* the first table and its blank lines take page 1 with its footer; the second table page 2 */               \
        const int footer = printed.FindRow(QStringLiteral("Сдал|________||Принял"));                                   \
        const int shkaf = printed.FindRow(QStringLiteral("|Шкаф|1|300.00"));                                           \
        ASSERT_NE(footer, 0);                                                                                          \
        EXPECT_GT(footer - shkaf, 10) << text.toStdString();                                                           \
        const int pages = uSheetPrint::TSheetPrinter(*printed.Book, 1).PageCount();                                    \
        EXPECT_EQ(pages, 2);                                                                                           \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("group"));                                 \
        if (!PdfText(pdf).isEmpty()) {                                                                                 \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 2"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfPageText(pdf, 1).contains(QStringLiteral("Сдал")));                                            \
            EXPECT_FALSE(PdfPageText(pdf, 1).contains(QStringLiteral("Фактический")));                               \
            EXPECT_TRUE(PdfPageText(pdf, 2).contains(QStringLiteral("Фактический"))) << PdfPageText(pdf, 2).toStdString();   \
            EXPECT_TRUE(PdfPageText(pdf, 2).contains(QStringLiteral("Главный бухгалтер")));                               \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, AssetWriteOffActPrintsAccountsAndTheTermOfService)                                                   \
    {                                                                                                                  \
        const int fixed = AccountId(QStringLiteral("01"));                                                             \
        const int other = AccountId(QStringLiteral("20"));                                                             \
        auto doc = NewDocument(QStringLiteral("СПИСАНИЕ_ОС"), QDate(2024, 8, 6), QStringLiteral("540"), EntityId);     \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Станок"))}, {"_IDACCBS_", Value(fixed)}, {"_IDACCKS_", Value(other)}, \
                      {"_DOCDATE1_", Value(QDate(2020, 8, 6))}, {"_SUMBS_", Value(1000.0)}, {"_SUMAM_", Value(400.0)}}); \
        Row(*doc, 2, {{"_NOMNAME_", Value(QStringLiteral("Стул"))}, {"_IDACCBS_", Value(fixed)}, {"_IDACCKS_", Value(other)}, \
                      {"_DOCDATE1_", Value(QDate(2023, 8, 6))}, {"_DOCDATE5_", Value(QDate(2024, 2, 6))},             \
                      {"_SUMBS_", Value(50.0)}});                                                                      \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("АКТ_СПИСАНИЯ_ОС");                                                                    \
        TPrinted printed = Print(id, QStringLiteral("СПИСАНИЕ_ОС"));                                                   \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("Счет дебета||20|Счет кредита||01"))) << text.toStdString();          \
        EXPECT_NE(printed.FindRow(QStringLiteral("1|Станок|20|01||3 года 11 мес.|1000.00|400.00")), 0) << text.toStdString(); \
        EXPECT_NE(printed.FindRow(QStringLiteral("2|Стул|20|01||6 мес.|50.00|0.00")), 0) << text.toStdString();        \
        EXPECT_NE(printed.FindRow(QStringLiteral("|Итого|||||1050.00|400.00")), 0) << text.toStdString();             \
        EXPECT_NE(printed.FindRow(QStringLiteral("Заключение комиссии")), 0);                                          \
    }

// TEST_F needs the name of a concrete class, so the five tests are expanded once for each storage
// kind and registered under the alias names. A failed check reports the line of this expansion and
// not its place in the macro body, which is why the checks stream the sheet text or the row count:
// that output tells which one failed. Checks through .xls and PDF are passed over when their
// reader returns nothing, so on a machine without those tools the cell texts and TSheetPrinter's
// page count carry the tests. A new form test added to the macro runs on both kinds.
ASSET_FORM_TESTS(AssetFormsFb)
ASSET_FORM_TESTS(AssetFormsDbf)
