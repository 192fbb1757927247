// The general journal of documents over more records than its first screen reads, on both
// storages: it opens on the last records of the user's legal entity having read only a screen of
// them, and the kind filter and its release list every record they did before.

#include "tJournalDocFixture.h"

#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"


using namespace tJournalDocFixture;

namespace {

template <bool Dbf>
class JournalDocFirstScreen : public TJournalSuite<Dbf>
{
public:
    // Records of two legal entities and two kinds in turn, three a day in a year after every other
    // record of the configuration.
    static constexpr int kRecords = 400;
    QList<int> Added;
    QList<int> Ours;       // the user's legal entity's, in the list's order
    QList<int> Payments;   // of them, the payment orders
    QPointer<TJournalDocForm> Form;

    void SetUp() override
    {
        TJournalSuite<Dbf>::SetUp();
        const int entity = this->NewEntity(QStringLiteral("ЖЭ1-"));
        const int other = this->NewEntity(QStringLiteral("ЖЭ2-"));
        const int goods = this->Host().KindId(kGoods);
        const int payment = this->Host().KindId(kPayment);
        ASSERT_GT(goods, 0);
        ASSERT_GT(payment, 0);
        QList<QVariantMap> rows;
        for (int i = 0; i < kRecords; ++i)
            rows << QVariantMap{{QStringLiteral("DOCDATE_"), QDate(2091, 1, 1).addDays(i / 3)},
                                {QStringLiteral("DOCNUM_"), QStringLiteral("Э-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("IDURL_"), i % 4 == 3 ? other : entity},
                                {QStringLiteral("IDCODE_"), i % 3 == 0 ? payment : goods},
                                {QStringLiteral("DOCSUM_"), 10.0 + i},
                                {QStringLiteral("ISPOST_"), QStringLiteral("0")},
                                {QStringLiteral("DEL_"), QStringLiteral("0")}};
        Added = this->Host().AddRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), rows);
        ASSERT_EQ(Added.size(), kRecords);
        for (int i = 0; i < kRecords; ++i)
            if (i % 4 != 3) {
                Ours << Added[i];
                if (i % 3 == 0)
                    Payments << Added[i];
            }
        this->Console().DefaultLegalEntityId = entity;
        Form = this->Open();
        ASSERT_TRUE(Form);
        Form->resize(1000, 600);
        Form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form.data();
        QApplication::processEvents();
        if (!Added.isEmpty())
            this->Host().Exec(QStringLiteral("DELETE FROM JURN0001 WHERE ID_ >= %1 AND ID_ <= %2")
                                  .arg(*std::min_element(Added.begin(), Added.end()))
                                  .arg(*std::max_element(Added.begin(), Added.end())));
        TJournalSuite<Dbf>::TearDown();
    }

    cds::ClientDataSet* Rows() { return Form->Journal->MainDataSet->ctClientDataSet1; }
    // The ids the window's list has read, in its order.
    QList<int> ReadIds()
    {
        QList<int> ids;
        for (int row = 0; row < Rows()->VisibleCount(); ++row)
            ids << RefIdOf(Rows()->FieldByName(u"ID_")->ValueOfRecord(Rows()->RecordIdAt(row)));
        return ids;
    }
};

template <typename Suite>
void OpensOnTheLastRecordsAndTheKindFilterListsEveryOne(Suite& s)
{
    EXPECT_TRUE(s.Rows()->ReadingFromEnd());
    const QList<int> read = s.ReadIds();
    EXPECT_LT(read.size(), s.Ours.size());
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read, s.Ours.mid(s.Ours.size() - read.size()));
    EXPECT_EQ(s.Form->CurrentId(), s.Ours.last());

    // The payment orders: every one of them, though most were not read yet.
    SelectKind(s.Form, KindTitleOf(s.Console(), kPayment));
    const QList<int> readPayments = s.ReadIds();
    ASSERT_FALSE(readPayments.isEmpty());
    EXPECT_EQ(readPayments, s.Payments.mid(s.Payments.size() - readPayments.size()));
    EXPECT_EQ(s.ListedIds(s.Form), s.Payments);
    SelectKind(s.Form, QStringLiteral("Все документы"));
    EXPECT_EQ(s.ListedIds(s.Form), s.Ours);
}

using DocsFb = JournalDocFirstScreen<false>;
using DocsDbf = JournalDocFirstScreen<true>;

}  // namespace

TEST_F(DocsFb, OpensOnTheLastRecordsAndTheKindFilterListsEveryOne) { OpensOnTheLastRecordsAndTheKindFilterListsEveryOne(*this); }
TEST_F(DocsDbf, OpensOnTheLastRecordsAndTheKindFilterListsEveryOne) { OpensOnTheLastRecordsAndTheKindFilterListsEveryOne(*this); }
