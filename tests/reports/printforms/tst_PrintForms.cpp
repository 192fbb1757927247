// The cash, bank, Treasury and advance report forms printed with the program's own templates on
// stored documents: the filled cells, the .xls export read by xlrd and the pages read from PDF.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Adds nothing to TPrintSuite; it exists to give the form tests a fixture of their own, so their
// suites carry names apart from those of other print tests. The flag goes straight to the base. As
// above any fixture used with TEST_F, a plain name is needed, which the two aliases provide, and
// through them the bodies reach Bank, Party, Row and the other inherited helpers directly.
template <bool Dbf>
class PrintForms : public TPrintSuite<Dbf>
{
};

using FormsFb = PrintForms<false>;
using FormsDbf = PrintForms<true>;

#define FORM_TESTS(Suite)                                                                                              \
    TEST_F(Suite, ReceiptCashOrderFillsItsCellsXlsAndOneA4Page)                                                       \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("0042"), EntityId); \
        SetValue(doc->Header, "_OTKOGO_", Value(QStringLiteral("Смирнов Олег Петрович")));                            \
        SetValue(doc->Header, "_OSNOVAN_", Value(QStringLiteral("Возврат подотчетной суммы")));                      \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(1180.0));                                                       \
        SetValue(doc->JournalRecord, "_DOCNDS_", Value(180.0));                                                        \
        SetValue(doc->JournalRecord, "_STNDS_", Value(18.0));                                                          \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ПКО");                                                                                \
        TPrinted printed = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                                      \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        EXPECT_EQ(ChoiceLines.size(), 2) << ChoiceLines.join('\n').toStdString();                                      \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР|||42|05.03.2024"))) << text.toStdString();  \
        EXPECT_TRUE(text.contains(QStringLiteral("Принято от|Смирнов Олег Петрович")));                                \
        EXPECT_TRUE(text.contains(QStringLiteral("В том числе|НДС (18.00%) 180руб.00коп.")));                          \
        EXPECT_TRUE(text.contains(QStringLiteral("Одна тысяча сто восемьдесят рублей 00 копеек"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("1180.00")));                                                         \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("pko"));                                \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("Принято от|Смирнов Олег Петрович")))                 \
                << xls.join('\n').toStdString();                                                                       \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("pko"));                                    \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР")));                                 \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("05.03.2024")));                                               \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Смирнов Олег Петрович")));                                    \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("1180.00")));                                                  \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: 1"))) << PdfInfo(pdf).toStdString();             \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)"))) << PdfInfo(pdf).toStdString();                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, StatementOfAdvanceHoldersPrintsARowPerHolderAndTheRoubleClassifier)                                \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 6), QStringLiteral("7"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(300.0));                                                        \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        Row(*doc, 1, {{"_SUM_", Value(100.0)}});                                                                       \
        Row(*doc, 2, {{"_SUM_", Value(200.0)}});                                                                       \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ВЕДОМОСТЬ_ПОДОТЧ");                                                                   \
        TPrinted printed = Print(id, QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                                      \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        EXPECT_EQ(ChoiceLines.size(), 3);                                                                              \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("по ОКЕИ|383"))) << text.toStdString();                             \
        const int first = printed.FindRow(QStringLiteral("|100.00"));                                                  \
        ASSERT_NE(first, 0) << text.toStdString();                                                                     \
        EXPECT_EQ(printed.Row(first).value(0), QStringLiteral("1"));                                                   \
        EXPECT_EQ(printed.Row(first + 1).value(0), QStringLiteral("2"));                                               \
        EXPECT_EQ(printed.Row(first + 1).value(2), QStringLiteral("200.00"));                                          \
        EXPECT_EQ(printed.Row(first + 2), (QStringList{QStringLiteral("Итого"), QString(), QStringLiteral("300.00")})); \
    }                                                                                                                  \
    TEST_F(Suite, PaymentOrderInBothLayoutsWithItsClassificationTable)                                                \
    {                                                                                                                  \
        const int bank = Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"), QStringLiteral("30101810000000000700"), \
                              QStringLiteral("042809700"));                                                            \
        const int own = OwnAccount(bank, QStringLiteral("40702810000000000001"), QStringLiteral("6900000001"), QString()); \
        const int party = Party(QStringLiteral("АО \"Поставщик\""), QStringLiteral("7700000002"), QStringLiteral("770201001")); \
        const int partyAccount = PartyAccount(party, bank, QStringLiteral("40702810000000000002"), QString(), QString()); \
        const int kbk = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("07507020000000000130")}, \
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 3, 7), QStringLiteral("315"), EntityId); \
        SetValue(doc->Header, "_IDLS_", Value(own));                                                                   \
        SetValue(doc->Header, "_IDKAG_", Value(party));                                                                \
        SetValue(doc->Header, "_IDKAGLS_", Value(partyAccount));                                                       \
        SetValue(doc->Header, "_VIDPL_", Value(QStringLiteral("0")));                                                  \
        SetValue(doc->Header, "_NAZNPL01_", Value(QStringLiteral("Оплата по счету $12 ")));                            \
        SetValue(doc->Header, "_NAZNPL02_", Value(QStringLiteral("от 01.03.2024")));                                   \
        SetValue(doc->Header, "_VIDOSN_", Value(QStringLiteral("3")));                                                 \
        SetValue(doc->Header, "_KODISTKBK_", Value(QStringLiteral("2")));                                              \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(25000.5));                                                      \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        Row(*doc, 1, {{"_IDANL1BS_", Value(kbk)}, {"_NOTE_", Value(QStringLiteral("первая"))}, {"_SUM_", Value(20000.5)}}); \
        Row(*doc, 2, {{"_ADDKLASSP_", Value(QStringLiteral("доп"))}, {"_NOTE_", Value(QStringLiteral("вторая"))}, {"_SUM_", Value(5000.0)}}); \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ПП_0401060");                                                                         \
        TPrinted old = Print(id, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                              \
        ASSERT_TRUE(old.Shown) << TakeMessages().join('\n').toStdString();                                             \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString oldText = old.Text();                                                                            \
        EXPECT_TRUE(oldText.contains(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 315||05 марта 2024|Электронно")) ||        \
                    oldText.contains(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 315||07 марта 2024|Электронно")))           \
            << oldText.toStdString();                                                                                  \
        EXPECT_TRUE(oldText.contains(QStringLiteral("Оплата по счету 12"))) << oldText.toStdString();    \
        EXPECT_FALSE(oldText.contains(QLatin1Char('$')));                             \
        EXPECT_TRUE(oldText.contains(QStringLiteral("25000-50")));                                                     \
        EXPECT_TRUE(oldText.contains(QStringLiteral("Двадцать пять тысяч рублей 50 копеек"))) << oldText.toStdString(); \
        EXPECT_TRUE(oldText.contains(QStringLiteral("ИНН 6900000001")));                                               \
        EXPECT_TRUE(oldText.contains(QStringLiteral("ПАО Банк г. Тверь|||БИК|042809700")));                           \
        EXPECT_TRUE(oldText.contains(QStringLiteral("ИНН 7700000002|КПП |")));                                         \
        EXPECT_TRUE(oldText.contains(QStringLiteral("Сч. №|40702810000000000002")));                                  \
        EXPECT_EQ(old.FindRow(QStringLiteral("первая")), 0);                                                           \
        Choice = QStringLiteral("ПП_0401060_2");                                                                       \
        TPrinted newer = Print(id, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                            \
        ASSERT_TRUE(newer.Shown);                                                                                      \
        const int firstLine = newer.FindRow(QStringLiteral("первая"));                                                 \
        ASSERT_NE(firstLine, 0) << newer.Text().toStdString();                                                         \
        EXPECT_EQ(newer.Row(firstLine), (QStringList{QStringLiteral("07507020000000000130"), QString(),                \
                                                     QStringLiteral("первая"), QStringLiteral("20000.50")}));          \
        EXPECT_EQ(newer.Row(firstLine + 1).value(2), QStringLiteral("(доп) вторая"));                                  \
        EXPECT_TRUE(newer.Text().contains(QStringLiteral("Источник средств|средства от приносящей доход деятельности|Аванс|Нет"))); \
        EXPECT_TRUE(newer.Text().contains(QStringLiteral("Документ-основание|счет")));                                 \
        const QString pdf = RenderPdf(*newer.Book, Out(), QStringLiteral("pp"));                                       \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 315")));                                \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Двадцать пять тысяч рублей 50 копеек")));                     \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("АО \"Поставщик\"")));                                          \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
    }                                                                                                                  \
    /* Prints of one document again and again, in one layout and the other: each reads its document's */                           \
    /* sets as the prints before left them (the columns they asked for read at the opening, the others */                          \
    /* when first needed), and every print of a layout stores the same file as its first. */                                       \
    TEST_F(Suite, PaymentOrderPrintedAgainInEitherLayoutStoresTheSameFile)                                                         \
    {                                                                                                                              \
        const int bank = Bank(QStringLiteral("ПАО Банк"), QStringLiteral("г. Тверь"), QStringLiteral("30101810000000000700"),      \
                              QStringLiteral("042809700"));                                                                        \
        const int own = OwnAccount(bank, QStringLiteral("40702810000000000001"), QStringLiteral("6900000001"), QString());         \
        const int party = Party(QStringLiteral("АО \"Поставщик\""), QStringLiteral("7700000002"), QStringLiteral("770201001"));    \
        auto doc = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 3, 7), QStringLiteral("316"), EntityId);         \
        SetValue(doc->Header, "_IDLS_", Value(own));                                                                               \
        SetValue(doc->Header, "_IDKAG_", Value(party));                                                                            \
        SetValue(doc->Header, "_NAZNPL01_", Value(QStringLiteral("Оплата по договору")));                                          \
        SetValue(doc->Header, "_VIDOSN_", Value(QStringLiteral("3")));                                                             \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(1200.0));                                                                   \
        Row(*doc, 1, {{"_NOTE_", Value(QStringLiteral("строка"))}, {"_SUM_", Value(1200.0)}});                                     \
        const int id = Write(*doc);                                                                                                \
        auto stored = [](const TPrinted& printed) {                                                                                \
            QFile file(printed.VtsFile);                                                                                           \
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();                                                 \
        };                                                                                                                         \
        QByteArray first[2];                                                                                                       \
        const char* const layouts[] = {"ПП_0401060_2", "ПП_0401060"};                                                              \
        for (int round = 0; round < 3; ++round)                                                                                    \
            for (int layout = 0; layout < 2; ++layout) {                                                                           \
                SCOPED_TRACE(round * 2 + layout);                                                                                  \
                Choice = QString::fromUtf8(layouts[layout]);                                                                       \
                TPrinted printed = Print(id, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));                                               \
                ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                             \
                EXPECT_TRUE(printed.Text().contains(QStringLiteral("Оплата по договору")));                                        \
                const QByteArray file = stored(printed);                                                                           \
                ASSERT_FALSE(file.isEmpty());                                                                                      \
                if (round == 0)                                                                                                    \
                    first[layout] = file;                                                                                          \
                else                                                                                                               \
                    EXPECT_EQ(file, first[layout]);                                                                                \
            }                                                                                                                      \
    }                                                                                                                              \
    TEST_F(Suite, TreasuryApplicationSumsItsCashSymbolsAndTheAnnouncementItsFour)                                     \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ЗАЯВКА_В_ОФК"), QDate(2024, 3, 8), QStringLiteral("9"), EntityId);     \
        Row(*doc, 1, {{"_CHECKKAS_", Value(QStringLiteral("40"))}, {"_SUM_", Value(100.0)}});                           \
        Row(*doc, 2, {{"_CHECKKAS_", Value(QStringLiteral("50"))}, {"_SUM_", Value(20.0)}});                            \
        Row(*doc, 3, {{"_CHECKKAS_", Value(QStringLiteral("40"))}, {"_SUM_", Value(5.5)}, {"_KODIST_", Value(QStringLiteral("1"))}}); \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ЗАЯВКА_ОФК");                                                                         \
        TPrinted printed = Print(id, QStringLiteral("ЗАЯВКА_В_ОФК"));                                                  \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const int symbols = printed.FindRow(QStringLiteral("1|40|105.50"));                                                  \
        ASSERT_NE(symbols, 0) << printed.Text().toStdString();                                                         \
        EXPECT_EQ(printed.Row(symbols), (QStringList{QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("105.50")})); \
        EXPECT_EQ(printed.Row(symbols + 1), (QStringList{QStringLiteral("2"), QStringLiteral("50"), QStringLiteral("20.00")})); \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("средства бюджета")));                                       \
        auto notice = NewDocument(QStringLiteral("ОБЪЯВЛЕНИЕ_В_БАНК"), QDate(2024, 3, 8), QStringLiteral("3"), EntityId); \
        SetValue(notice->JournalRecord, "_DOCSUM_", Value(1500.0));                                                    \
        SetValue(notice->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                     \
        SetValue(notice->Header, "_SIMVOL_", Value(QStringLiteral("02")));                                             \
        const int noticeId = Write(*notice);                                                                           \
        TPrinted announcement = Print(noticeId, QStringLiteral("ОБЪЯВЛЕНИЕ_В_БАНК"));                                  \
        ASSERT_TRUE(announcement.Shown);                                                                               \
        EXPECT_TRUE(announcement.Text().contains(QStringLiteral("02|1500.00============"))) << announcement.Text().toStdString(); \
        EXPECT_TRUE(announcement.Text().contains(QStringLiteral("Одна тысяча пятьсот рублей 00 копеек")));            \
    }                                                                                                                  \
    TEST_F(Suite, RequestTermsAcceptanceRefusalAndTheClarificationPassport)                                          \
    {                                                                                                                  \
        auto request = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), QDate(2024, 3, 11), QStringLiteral("5"), EntityId); \
        SetValue(request->Header, "_ACCEPT_", Value(QStringLiteral("0")));                                             \
        SetValue(request->Header, "_USLOPL_", Value(QStringLiteral("по факту отгрузки")));                            \
        SetValue(request->Header, "_ACCEPTSR_", Value(5.0));                                                           \
        const int requestId = Write(*request);                                                                         \
        TPrinted terms = Print(requestId, QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"));                                     \
        ASSERT_TRUE(terms.Shown) << TakeMessages().join('\n').toStdString();                                           \
        const int row = terms.FindRow(QStringLiteral("Условия оплаты"));                                               \
        ASSERT_NE(row, 0);                                                                                             \
        EXPECT_EQ(terms.Row(row).value(1), QStringLiteral("Без акцепта\nпо факту отгрузки"));                          \
        EXPECT_EQ(terms.Row(row).value(4), QString());                                                                 \
        auto accept = NewDocument(QStringLiteral("АКЦЕПТ"), QDate(2024, 3, 12), QStringLiteral("6"), EntityId);       \
        SetValue(accept->Header, "_ISACCEPT_", Value(QStringLiteral("1")));                                            \
        SetValue(accept->Header, "_NOSUM_", Value(250.0));                                                             \
        const int acceptId = Write(*accept);                                                                           \
        TPrinted refusal = Print(acceptId, QStringLiteral("АКЦЕПТ"));                                                  \
        ASSERT_TRUE(refusal.Shown);                                                                                    \
        EXPECT_TRUE(refusal.Text().contains(QStringLiteral("Отказываемся от акцепта суммы|250.00")));                 \
        EXPECT_FALSE(refusal.Text().contains(QStringLiteral("Акцептуем")));                                             \
        const int person = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"),                                \
                                         {{QStringLiteral("DESCR_"), QStringLiteral("Смирнов О.П.")},                  \
                                          {QStringLiteral("ULSER_"), QStringLiteral("4501")},                          \
                                          {QStringLiteral("ULNOM_"), QStringLiteral("123456")},                        \
                                          {QStringLiteral("ULUVD_"), QStringLiteral("ОВД района")},                    \
                                          {QStringLiteral("ULDATE_"), QDate(2003, 2, 1)},                              \
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                         \
        const int party = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),                                     \
                                        {{QStringLiteral("DESCR_"), QStringLiteral("Смирнов О.П.")},                   \
                                         {QStringLiteral("TYPEKAG_"), 4}, {QStringLiteral("IDFIZL_"), person},          \
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});                          \
        auto notice = NewDocument(QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), QDate(2024, 3, 13), QStringLiteral("8"), EntityId); \
        SetValue(notice->Header, "_ISDEBET_", Value(QStringLiteral("1")));                                             \
        SetValue(notice->Header, "_IDKAG_", Value(party));                                                             \
        const int noticeId = Write(*notice);                                                                           \
        TPrinted clarified = Print(noticeId, QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"));                                     \
        ASSERT_TRUE(clarified.Shown) << TakeMessages().join('\n').toStdString();                                       \
        EXPECT_TRUE(clarified.Text().contains(QStringLiteral("Паспорт получателя|4501 123456 выдан 01.02.2003 г. ОВД района"))) \
            << clarified.Text().toStdString();                                                                         \
        EXPECT_TRUE(clarified.Text().contains(QStringLiteral("Платеж по дебету")));                                    \
    }                                                                                                                  \
    TEST_F(Suite, NegativeAmountsPrintNoWordsAndTwelveDigitsPrintInWords)                                                            \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("43"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(-5.0));                                                         \
        SetValue(doc->JournalRecord, "_ISVTCNDS_", Value(QStringLiteral("1")));                                        \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ПКО");                                                                                \
        TPrinted negative = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                                     \
        ASSERT_TRUE(negative.Shown);                                                                                   \
        const int sum = negative.FindRow(QStringLiteral("Сумма|"));                                                    \
        ASSERT_NE(sum, 0);                                                                                             \
        EXPECT_EQ(negative.Row(sum).value(1), QString()) << negative.Text().toStdString();                             \
        { const QStringList n = TakeMessages(); EXPECT_TRUE(n.isEmpty()) << n.join('\n').toStdString(); }             \
        auto huge = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("44"), EntityId); \
        SetValue(huge->JournalRecord, "_DOCSUM_", Value(999999999999.0));                                              \
        const int hugeId = Write(*huge);                                                                               \
        TPrinted big = Print(hugeId, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));                                      \
        ASSERT_TRUE(big.Shown);                                                                                        \
        EXPECT_TRUE(big.Text().contains(QStringLiteral("Девятьсот девяносто девять миллиардов"))) << big.Text().toStdString(); \
        const QStringList m = TakeMessages();                                                                          \
        EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString();                                                        \
    }                                                                                                                  \
    TEST_F(Suite, AdvanceReport70nTakesTheOrderOfTheOverspendingAndNoTotals)                                          \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), QDate(2024, 3, 9), QStringLiteral("5"), EntityId);  \
        SetValue(doc->Header, "_ESDEBET_", Value(10.0));                                                               \
        SetValue(doc->Header, "_ESCREDIT_", Value(20.0));                                                              \
        Row(*doc, 1, {{"_TYPEOPER_", Value(QStringLiteral("2"))}, {"_SUM_", Value(10.0)}, {"_SVDOCNUM_", Value(QStringLiteral("П-1"))}}); \
        Row(*doc, 2, {{"_TYPEOPER_", Value(QStringLiteral("3"))}, {"_SUM_", Value(20.0)}, {"_SVDOCNUM_", Value(QStringLiteral("Р-2"))}, \
                      {"_SVDOCDATE_", Value(QDate(2024, 3, 10))}});                                                    \
        Row(*doc, 3, {{"_TYPEOPER_", Value(QStringLiteral("1"))}, {"_SUM_", Value(118.0)}, {"_NDS_", Value(18.0)}}); \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ_70Н");                                                               \
        TPrinted printed = Print(id, QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток внесен|10.00|Перерасход выдан|20.00"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("по кассовому ордеру №|Р-2|от|10.03.2024")));                          \
        EXPECT_FALSE(text.contains(QStringLiteral("НДС")));                                                             \
        EXPECT_FALSE(text.contains(QStringLiteral("Итоги по кредиту")));                                                \
    }                                                                                                                  \
    TEST_F(Suite, AdvanceReportGroupsItsEntryPairsAndTotalsByCreditAccount)                                           \
    {                                                                                                                  \
        auto doc = NewDocument(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), QDate(2024, 3, 9), QStringLiteral("4"), EntityId);  \
        for (int n = 1; n <= 5; ++n)                                                                                   \
            Row(*doc, n, {{"_TYPEOPER_", Value(QStringLiteral("0"))}, {"_SUM_", Value(100.0 * n)},                    \
                          {"_SVDOCCOMM_", Value(QStringLiteral("РКО"))}, {"_SVDOCNUM_", Value(QString::number(n))}});   \
        Row(*doc, 6, {{"_TYPEOPER_", Value(QStringLiteral("1"))}, {"_SUM_", Value(118.0)}, {"_NDS_", Value(18.0)},    \
                      {"_SUMIZR_", Value(118.0)}});                                                                    \
        Row(*doc, 7, {{"_TYPEOPER_", Value(QStringLiteral("5"))}, {"_SUM_", Value(50.0)}, {"_SUMIZR_", Value(50.0)}});  \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ_123Н");                                                              \
        TPrinted printed = Print(id, QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"));                                               \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("РКО 4 |400.00"))) << text.toStdString();                            \
        EXPECT_FALSE(text.contains(QStringLiteral("РКО 5 ")));                                                          \
        EXPECT_TRUE(text.contains(QStringLiteral("Израсходовано|168.00")));                                             \
        /* Without accounts every amount, VAT included, falls into one entry pair; the VAT line apart. */               \
        EXPECT_TRUE(text.contains(QStringLiteral("|||168.00"))) << text.toStdString();                                 \
        EXPECT_TRUE(text.contains(QStringLiteral("|||18.00|НДС")));                                                    \
        EXPECT_TRUE(text.contains(QStringLiteral("НДС")));                                                             \
        /* Received 1500 against 168 spent: one group with a positive balance of 1332. */                            \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток|1332.00|Перерасход|0.00"))) << text.toStdString();          \
        EXPECT_TRUE(text.contains(QStringLiteral("остаток|1332.00")));                                                 \
        EXPECT_FALSE(text.contains(QStringLiteral("перерасход|")));                                                    \
        EXPECT_EQ(printed.Book->NextRowPageBreak(0) > 0, true);                                                        \
    }                                                                                                                  \
    TEST_F(Suite, AmountInWordsTakesTheCurrencyAsItIsAtEachPrint)                                                       \
    {                                                                                                                   \
        auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("0043"), EntityId); \
        SetValue(doc->JournalRecord, "_DOCSUM_", Value(1180.0));                                                        \
        const int id = Write(*doc);                                                                                     \
        Choice = QStringLiteral("ПКО");                                                                                 \
        const QString before = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).Text();                            \
        EXPECT_TRUE(before.contains(QStringLiteral("Одна тысяча сто восемьдесят рублей 00 копеек"))) << before.toStdString(); \
        /* the currency's words changed between two prints show in the second */                                        \
        const int rouble = RefIdOf(Host().OptionByKey(QStringLiteral("_IDCUR_")));                                      \
        QString storedCode;                                                                                             \
        const auto setColumn = [&](const QString& key, const QString& value) {                                          \
            TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), -1);                                           \
            if (!set.AddFieldCondition(QStringLiteral("_ID_"), Value(rouble), QStringLiteral("="), QStringLiteral("and"), true)) \
                return false;                                                                                           \
            if (storedCode.isEmpty())                                                                                   \
                storedCode = set.GetFieldValue(QStringLiteral("_CODE_")).toString();                                    \
            return set.Edit() && set.SetFieldValue(key, Value(value)) && set.Post() && set.ApplyUpdates(false);          \
        };                                                                                                              \
        ASSERT_TRUE(setColumn(QStringLiteral("_OE5_"), QStringLiteral("целковых")));                                    \
        const QString after = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).Text();                             \
        EXPECT_TRUE(setColumn(QStringLiteral("_OE5_"), QStringLiteral("рублей")));                                      \
        EXPECT_TRUE(after.contains(QStringLiteral("Одна тысяча сто восемьдесят целковых 00 копеек"))) << after.toStdString(); \
        /* so does the default currency's code, and the print is as before once the code is back */                     \
        ASSERT_TRUE(setColumn(QStringLiteral("_CODE_"), QStringLiteral("USD")));                                        \
        const QString usd = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).Text();                               \
        ASSERT_TRUE(setColumn(QStringLiteral("_CODE_"), storedCode));                                                   \
        const QString back = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).Text();                              \
        EXPECT_FALSE(before.contains(QStringLiteral("USD"))) << before.toStdString();                                   \
        EXPECT_TRUE(usd.contains(QStringLiteral("1180-00 USD"))) << usd.toStdString();                                  \
        EXPECT_EQ(back, before);                                                                                        \
    }

// Runs the form tests for both values of the flag. Two of them depend on order. The repeated
// payment order makes six prints, switching layout each time: round 0 keeps the file of each
// layout, rounds 1 and 2 compare with it byte for byte, and the trace number round * 2 + layout, 0
// to 5, names the print that failed. The currency test reads the stored code before its first
// edit, so it still has the old value after USD is written; word and code are both put back before
// the last print, which must equal the first.
FORM_TESTS(FormsFb)
FORM_TESTS(FormsDbf)
