// The demo's documents print filled: a cash receipt order, the first sale of the quarter and its
// invoice through their printed forms, with the organisation, the counterparty, the goods and the sums the
// sources give. The cash receipt order printed as PDF shows its headings and labels whole, the
// accounts of its row in the debit and corresponding account cells, and its receipt within the page.

#include "programs/demo/uDemoBook.h"

#include "tPrintFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tDemoPrint {

class DemoPrint : public tPrintFixture::TPrintSuite<false>
{
protected:
    void SetUp() override
    {
        TPrintSuite<false>::SetUp();
        static bool built = false;
        if (!built) {
            TDemoBook book(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
            ASSERT_TRUE(book.Build()) << book.Error.toStdString();
            built = true;
        }
    }

public:
    // The journal record of the demo's document of the kind and number.
    int DocumentId(const QString& kind, const QString& number)
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        if (!journal.Open())
            return 0;
        const int kindId = Host().KindId(kind);
        cds::ClientDataSet* c = journal.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            if (RefIdOf(journal.GetFieldValue(QStringLiteral("_IDCODE_"))) == kindId
                && DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed() == number)
                return RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
        return 0;
    }
};

struct TPrintCase
{
    const char* Kind;
    const char* Number;
    const char* Choice;  // the printed form chosen among several
    QStringList Shown;   // what the filled book must show
};

TEST_F(DemoPrint, DocumentsOfTheQuarterPrintFilled)
{
    const TPrintCase cases[] = {
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "2", "ПКО", {QStringLiteral("ООО «Вектор-Трейд»"), QStringLiteral("Сидоров Павел Андреевич"),
                                           QStringLiteral("Авансовый отчет № 1"), QStringLiteral("2500")}},
        {"ВЫБЫТИЕ_ТОВАРОВ", "1", "ТОРГ_12", {QStringLiteral("ООО «Вектор-Трейд»"), QStringLiteral("ООО «Альфа-Торг»"),
                                             QStringLiteral("МФУ лазерное А4"), QStringLiteral("Принтер лазерный А4")}},
        {"СФ_ВЫДАННЫЙ", "1", "СФ_ВЫДАННЫЙ", {QStringLiteral("ООО «Вектор-Трейд»"), QStringLiteral("7714123456/771401001"),
                                             QStringLiteral("ООО «Альфа-Торг»"), QStringLiteral("МФУ лазерное А4"),
                                             QStringLiteral("Всего к оплате|||382500.00|X||76500.00|459000.00")}},
    };
    for (const TPrintCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const int id = DocumentId(QString::fromUtf8(c.Kind), QString::fromUtf8(c.Number));
        ASSERT_GT(id, 0);
        Choice = QString::fromUtf8(c.Choice);
        const tPrintFixture::TPrinted printed = Print(id, QString::fromUtf8(c.Kind));
        ASSERT_TRUE(printed.Shown) << TakeMessages().join(QLatin1Char('\n')).toStdString() << "\n"
                                   << ChoiceLines.join(QLatin1Char('\n')).toStdString();
        const QString text = printed.Text();
        for (const QString& shown : c.Shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    }
}

// The receipt order of 27.01 from the advance holder: its row takes the cash into 50.01 from 71.01.
// The PDF of the printed КО-1 read by pdftotext: every heading and label whole, the accounts in
// their cells.
TEST_F(DemoPrint, CashReceiptOrderPrintsItsAccountsAndWholeLabels)
{
    const int id = DocumentId(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("2"));
    ASSERT_GT(id, 0);
    Choice = QStringLiteral("ПКО");
    const tPrintFixture::TPrinted printed = Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
    ASSERT_TRUE(printed.Shown) << TakeMessages().join(QLatin1Char('\n')).toStdString();
    const int codes = printed.FindRow(QStringLiteral("субсчет"));
    ASSERT_GT(codes, 0) << printed.Text().toStdString();
    const QStringList accounts = printed.Row(codes + 1);
    ASSERT_GE(accounts.size(), 3) << printed.Text().toStdString();
    EXPECT_EQ(accounts[0], QStringLiteral("50.01")) << "debit";
    EXPECT_EQ(accounts[2], QStringLiteral("71.01")) << "corresponding account";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = tPrintFixture::RenderPdf(*printed.Book, folder.path(), QStringLiteral("ko1"));
    ASSERT_FALSE(pdf.isEmpty());
    // Kept where the closing note's pictures are made from, when asked.
    if (const QString keep = qEnvironmentVariable("DN_DEMO_KO1_PDF"); !keep.isEmpty())
        QFile::copy(pdf, keep);
    const QString text = tPrintFixture::PdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "poppler-utils are missing";
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    for (const char* whole : {"Унифицированная", "КО-1", "Номер", "документа", "Дата", "составления", "корреспонди-", "рующий",
                              "субсчет", "аналитического", "структурного", "Главный", "бухгалтер", "Получил", "кассир",
                              "Приложение", "КВИТАНЦИЯ", "50.01", "71.01"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(whole))) << whole << "\n" << text.toStdString();
    // The receipt beside the order keeps its payer, basis and sum in words within the page.
    const QStringList past = tPrintFixture::WordsPastTheRightMargin(pdf, printed.Book->GetPageSetup().RightMargin);
    EXPECT_TRUE(past.isEmpty()) << past.join(QLatin1Char('\n')).toStdString();
}

}  // namespace tDemoPrint
