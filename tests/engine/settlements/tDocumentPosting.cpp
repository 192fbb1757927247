// The register and the act follow the document engine: documents of the standard operation are
// posted, partly unposted and posted again through the document's own posting; then every row of
// the register equals hledger's balance of the same entries, the act of a counterparty equals
// hledger's balance and register, and an unposted document has no line in the act.

#include "tHledger.h"
#include "tSettlementsFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"

using namespace tSettlements;

namespace {

struct TBookDocument
{
    QDate Date;
    int Url = 1;
    std::vector<TDocumentRow> Rows;
};

// Sales, payments received, purchases, payments to suppliers and taxes of counterparties 1..4
// over the year, on two legal entities; some documents carry two rows.
std::vector<TBookDocument> DocumentBook()
{
    std::vector<TBookDocument> book;
    for (int n = 1; n <= 24; ++n) {
        TBookDocument d;
        d.Date = QDate(2024, 1, 2).addDays(n * 14);
        d.Url = n % 5 == 0 ? 2 : 1;
        const int kag = 1 + n % 4;
        const int dog = n % 3 == 0 ? 0 : 10 + kag;
        const double sum = double((5000 + n * 1733) * 4) / 100.0;   // halves and quarters stay whole kopecks
        switch (n % 5) {
        case 0: d.Rows.push_back({sum, Acc90, Acc68, {}, {Tax21, 0, 0, 0, 0}}); break;
        case 1: d.Rows.push_back({sum, Acc62, Acc90, KD(kag, dog), {}}); break;
        case 2: d.Rows.push_back({sum / 2, Acc51, Acc62, {}, KD(kag, dog)}); break;
        case 3:
            d.Rows.push_back({sum, Acc76, Acc6001, {}, KD(kag, dog)});
            d.Rows.push_back({sum / 4, Acc6001, Acc51, KD(kag, dog), {}});
            break;
        default: d.Rows.push_back({sum, Acc6001, Acc51, KD(kag, 10 + kag), {}}); break;
        }
        book.push_back(d);
    }
    return book;
}

// Posts (or unposts) the document through the document engine.
::testing::AssertionResult PostDocument(int id, bool post)
{
    TScriptedMessageBoxes boxes;
    TDocument doc(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id);
    if (!doc.Loaded)
        return ::testing::AssertionFailure() << "document " << id << " not loaded";
    if (!doc.Post(post)) {
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        return ::testing::AssertionFailure() << "document " << id << (post ? " not posted: " : " not unposted: ")
                                             << asked.join(QStringLiteral("; ")).toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

template <class T>
class DocumentPosting : public TSettlementsSuite<T::value>
{
protected:
    void SetUp() override
    {
        TSettlementsSuite<T::value>::SetUp();
        this->Db->ClearDocuments();
    }
};
TYPED_TEST_SUITE(DocumentPosting, Storages, StorageNames);

TYPED_TEST(DocumentPosting, RegisterAndActEqualHledgerAfterPostingUnpostingAndPostingAgain)
{
    auto* db = this->Db;
    const int operation = db->AddRowOperation();
    ASSERT_NE(operation, 0);
    const std::vector<TBookDocument> book = DocumentBook();
    std::vector<int> ids;
    for (size_t i = 0; i < book.size(); ++i) {
        const int id = db->AddDocument(operation, book[i].Date, QStringLiteral("ТО-%1").arg(i + 1), book[i].Url, book[i].Rows);
        ASSERT_NE(id, 0);
        ids.push_back(id);
        ASSERT_TRUE(PostDocument(id, true));
    }
    // Every third document unposted; every sixth posted again.
    QSet<int> unposted;
    for (size_t i = 2; i < ids.size(); i += 3) {
        ASSERT_TRUE(PostDocument(ids[i], false));
        if ((i + 1) % 6 == 0)
            ASSERT_TRUE(PostDocument(ids[i], true));
        else
            unposted.insert(ids[i]);
    }
    ASSERT_FALSE(unposted.isEmpty());
    std::vector<TEntry> effective;
    for (size_t i = 0; i < book.size(); ++i)
        if (!unposted.contains(ids[i]))
            for (const TDocumentRow& r : book[i].Rows) {
                TEntry e = Entry(book[i].Date, r.Debit, r.DtAnl, r.Credit, r.CtAnl, r.Sum, ids[i]);
                e.Url = book[i].Url;
                effective.push_back(e);
            }
    tHledger::TJournal journal(effective);
    ASSERT_TRUE(journal.Available()) << "hledger is not installed";

    for (const QDate& end : {QDate(2024, 5, 31), QDate(2024, 12, 31)}) {
        SCOPED_TRACE(end.toString(Qt::ISODate).toStdString());
        TRegisterKAG reg;
        reg.Filter.BDate = QDate(2024, 1, 1);
        reg.Filter.EDate = end;
        reg.Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
        ASSERT_TRUE(reg.Fill()) << reg.LastMessage.toStdString();
        const std::map<QString, TMoney> wanted = tHledger::SettlementBalances(journal.Balances(end.addDays(1)));
        EXPECT_EQ(tHledger::RowBalances(reg.Rows), wanted);
        EXPECT_FALSE(wanted.empty());
    }

    // The act of each counterparty over the spring and summer: its lines equal hledger's, and the
    // unposted documents have none.
    const QDate b(2024, 3, 1), e(2024, 8, 31);
    for (int kag = 1; kag <= 4; ++kag) {
        SCOPED_TRACE(kag);
        TRegisterKAGSverka act;
        act.Filter.BDate = b;
        act.Filter.EDate = e;
        act.Filter.IdKag = kag;
        act.Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
        ASSERT_TRUE(act.BuildAct()) << act.LastMessage.toStdString();
        EXPECT_TRUE(act.ControlMessage.isEmpty()) << act.ControlMessage.toStdString();
        const std::set<int> documents = tHledger::ExpectActEqualsJournal(act, journal, kag, b, e);
        for (int id : unposted)
            EXPECT_EQ(documents.count(id), 0u) << id;
        for (const TActLine& l : act.Lines)
            if (l.TypeRec == QLatin1Char('1'))
                EXPECT_TRUE(l.Descr.startsWith(QStringLiteral("Док.№ ТО-")) && l.Descr.contains(QStringLiteral("(Типовая операция)")))
                    << l.Descr.toStdString();
    }
}
