// The demo's documents print filled: a cash receipt order, the first sale of the quarter and its
// invoice through their printed forms, with the organisation, the counterparty, the goods and the sums the
// sources give.

#include "programs/demo/uDemoBook.h"

#include "tPrintFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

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

}  // namespace tDemoPrint
