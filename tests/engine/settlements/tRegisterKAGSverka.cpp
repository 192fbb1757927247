// The reconciliation act: its balance and turnover lines against hledger, its document lines by
// document and contract with their texts, netting per document, the cross-check of entries
// against totals, the three checks before building and the tax subject.

#include "tHledger.h"
#include "tSettlementsFixture.h"

#include "platform/cds/uCdsTypes.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"

#include <QWidget>

using namespace tSettlements;

namespace {

// Gives an act with its filter filled but nothing built yet. The accounts are 62, 60.01 and 68, so
// the sides of entries on 51, 76 and 90 stay out of the act. A kag of 0 leaves the subject open
// for ChooseTax to fill.
std::unique_ptr<TRegisterKAGSverka> NewAct(int kag, const QDate& b = QDate(2024, 1, 1), const QDate& e = QDate(2024, 12, 31))
{
    auto act = std::make_unique<TRegisterKAGSverka>();
    act->Filter.BDate = b;
    act->Filter.EDate = e;
    act->Filter.IdKag = kag;
    act->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
    return act;
}

// Returns the first line that fits, or nullptr. The document is compared only for type '1',
// because turnover ('2') and closing balance ('3') lines belong to no document. A negative dog
// accepts any contract, while 0 looks for lines without one. The pointer leads into act.Lines, so
// it must not be used after the next BuildAct.
const TActLine* FindLine(const TRegisterKAGSverka& act, QChar type, int doc = 0, int dog = -1)
{
    for (const TActLine& l : act.Lines)
        if (l.TypeRec == type && (type != QLatin1Char('1') || l.IdDoc == doc) && (dog < 0 || l.IdDog == dog))
            return &l;
    return nullptr;
}

}  // namespace

// T::value picks the storage, true for dBASE and false for Firebird, so each test below runs once
// on either.
template <class T>
class ReconciliationAct : public TSettlementsSuite<T::value>
{
};
TYPED_TEST_SUITE(ReconciliationAct, Storages, StorageNames);

TYPED_TEST(ReconciliationAct, LinesEqualHledgerAndUnpostedDocumentsLeave)
{
    auto* db = this->Db;
    std::vector<TEntry> book;
    const int kag = 2;
    // Documents 1..40 over the year, alternating sales, payments and purchases of counterparty 2,
    // with documents of counterparty 3 in between.
    for (int doc = 1; doc <= 40; ++doc) {
        // Document 1 falls on 11 January and document 40 on 18 November, so the March to August
        // act has entries before, inside and after its period.
        const QDate d = QDate(2024, 1, 3).addDays(doc * 8);
        const int who = doc % 4 == 0 ? 3 : kag;
        // Both 10000 and 1336 divide by 8: document 2 gives 126.72, its half 63.36 and its quarter
        // 31.68, each in whole kopecks.
        const double sum = double(10000 + doc * 1336) / 100.0;   // even kopecks: halves and quarters stay exact
        switch (doc % 3) {
        case 0: book.push_back(Entry(d, Acc62, KD(who, 10 + who), Acc90, {}, sum, doc)); break;
        case 1: book.push_back(Entry(d, Acc51, {}, Acc62, KD(who, 0), sum / 2, doc, KindBank, QStringLiteral("[Платежное поручение] оплата"))); break;
        default:
            book.push_back(Entry(d, Acc76, {}, Acc6001, KD(who, 10 + who), sum, doc, KindReceipt));
            // This debit is a quarter of the sum: for document 2, 126.72 * 25 = 3168 kopecks, that
            // is 31.68. It shares document, account, counterparty and contract with the credit of
            // 126.72, so one act line gets both sides.
            book.push_back(Entry(d, Acc6001, KD(who, 10 + who), Acc51, {}, double(qRound(sum * 25)) / 100.0, doc, KindReceipt));
            break;
        }
    }
    ASSERT_TRUE(db->Post(book));
    // Document 7 is dated 28 February, before the act's period, so taking it out bears on the
    // opening balance. Document 10 of 23 March goes out and back in, and must count exactly once
    // afterwards.
    ASSERT_TRUE(db->Repost(7, false));
    ASSERT_TRUE(db->Repost(10, false));
    ASSERT_TRUE(db->Repost(10, true));
    // The plain entries carry no posting mark, so document 7 is left out of the hledger journal by
    // hand, while document 10 stays.
    std::vector<TEntry> effective;
    for (const TEntry& e : book)
        if (e.Doc != 7)
            effective.push_back(e);
    tHledger::TJournal journal(effective);
    ASSERT_TRUE(journal.Available()) << "hledger is not installed";

    const QDate b(2024, 3, 1), e(2024, 8, 31);
    auto act = NewAct(kag, b, e);
    ASSERT_TRUE(act->BuildAct()) << act->LastMessage.toStdString();
    EXPECT_TRUE(act->ControlMessage.isEmpty()) << act->ControlMessage.toStdString();
    const std::set<int> documents = tHledger::ExpectActEqualsJournal(*act, journal, kag, b, e);
    EXPECT_EQ(documents.count(7), 0u);
    EXPECT_EQ(documents.count(10), 1u);
}

TYPED_TEST(ReconciliationAct, DocumentLinesTextsAndNetting)
{
    auto* db = this->Db;
    const QDate d(2024, 3, 5);
    // The receipt's own row has id 1 and is tied to document 4 by _CONNECT_; its number and date
    // give the invoice text of that document's line.
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                    {{"_ID_", cds::Value(1)}, {"_CONNECT_", cds::Value(4)},
                                     {"_SFPNUM_", cds::Value(QStringLiteral("15"))}, {"_SFPDATE_", cds::Value(QDate(2024, 3, 1))}}));
    // Record 6 has an invoice number but no date, and no receipt row is connected to it, so the
    // number alone can come from here.
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                    {{"_ID_", cds::Value(6)}, {"_SFNUM_", cds::Value(QStringLiteral("77"))}}));
    ASSERT_TRUE(db->Post({
        Entry(d, Acc62, KD(1, 11), Acc51, {}, 100, 1),                 // one debit line
        Entry(d, Acc62, KD(1, 11), Acc6001, KD(1, 11), 40, 2),         // both sides of one line
        Entry(d, Acc62, KD(1, 11), Acc90, {}, 10, 3),                  // two contracts: two lines
        Entry(d, Acc62, KD(1, 0), Acc90, {}, 20, 3),
        Entry(d, Acc62, KD(1, 11), Acc90, {}, 5, 3),                   // summed into the first
        Entry(d, Acc76, {}, Acc6001, KD(1, 11), 50, 4, KindReceipt),   // receipt with its invoice
        Entry(d, Acc51, {}, Acc62, KD(1, 0), 30, 5, KindBank, QStringLiteral("[Платежное поручение] оплата счета")),
        Entry(d, Acc62, KD(1, 11), Acc90, {}, 50, 6, KindSale),        // 50 and 50: nets to nothing
        Entry(d, Acc90, {}, Acc62, KD(1, 11), 50, 6, KindSale),
    }));
    auto act = NewAct(1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(act->BuildAct()) << act->LastMessage.toStdString();
    EXPECT_TRUE(act->ControlMessage.isEmpty()) << act->ControlMessage.toStdString();

    const TActLine* l1 = FindLine(*act, QLatin1Char('1'), 1);
    ASSERT_TRUE(l1);
    EXPECT_EQ(l1->SumDt, Kop(10000));
    EXPECT_EQ(l1->SumCt, 0);
    EXPECT_EQ(l1->Descr, QStringLiteral("Док.№ 1 от 05.03.2024 (Реализация услуг)"));
    const TActLine* l2 = FindLine(*act, QLatin1Char('1'), 2);
    ASSERT_TRUE(l2);
    EXPECT_EQ(l2->SumDt, Kop(4000));
    EXPECT_EQ(l2->SumCt, Kop(4000));
    const TActLine* l3a = FindLine(*act, QLatin1Char('1'), 3, 11);
    const TActLine* l3b = FindLine(*act, QLatin1Char('1'), 3, 0);
    ASSERT_TRUE(l3a && l3b);
    // 10 and 5 under contract 11 make 15.00, while the 20 without a contract stays a line of its
    // own.
    EXPECT_EQ(l3a->SumDt, Kop(1500));
    EXPECT_EQ(l3b->SumDt, Kop(2000));
    EXPECT_LT(l3a->IdEntr, l3b->IdEntr);   // the first entry of the line is kept
    const TActLine* l4 = FindLine(*act, QLatin1Char('1'), 4);
    ASSERT_TRUE(l4);
    EXPECT_EQ(l4->SfDescr, QStringLiteral("СФ N 15 от 01.03.2024 г."));
    EXPECT_EQ(l4->Descr, QStringLiteral("Док.№ 4 от 05.03.2024 (Поступление товаров)"));
    const TActLine* l5 = FindLine(*act, QLatin1Char('1'), 5);
    ASSERT_TRUE(l5);
    EXPECT_EQ(act->Books.Item(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), KindBank)->Kind.toStdString(), "БАНКОВСКАЯ_ВЫПИСКА");
    // The bracketed title turns into "ПП:" and the blank after the bracket is kept, which makes
    // the two blanks before the payment text.
    EXPECT_EQ(l5->Descr.toStdString(), "Б.выписка 5 от 05.03.2024 ПП:  оплата счета");
    EXPECT_EQ(l5->SfDescr, QString());
    const TActLine* l6 = FindLine(*act, QLatin1Char('1'), 6);
    ASSERT_TRUE(l6);
    EXPECT_EQ(l6->SumDt, Kop(5000));
    EXPECT_EQ(l6->SumCt, Kop(5000));
    // The kind decides whether the number 77 of record 6 is used: a sale shows nothing, and a
    // receipt without a row of its own shows the number without a date. The unknown kind 999 shows
    // nothing even for document 4, which has an invoice.
    EXPECT_EQ(act->InvoiceText(KindSale, 6), QString());
    EXPECT_EQ(act->InvoiceText(KindReceipt, 6), QStringLiteral("СФ N 77"));
    EXPECT_EQ(act->InvoiceText(999, 4), QString());

    // Netting per document: 40/40 and 50/50 leave, the others keep their net on one side.
    act->Filter.IsSvOborot = true;
    ASSERT_TRUE(act->BuildAct());
    EXPECT_FALSE(FindLine(*act, QLatin1Char('1'), 2));
    EXPECT_FALSE(FindLine(*act, QLatin1Char('1'), 6));
    TMoney dt = 0, ct = 0;
    for (const TActLine& l : act->Lines)
        if (l.TypeRec == QLatin1Char('1')) {
            EXPECT_TRUE(l.SumDt == 0 || l.SumCt == 0) << l.Descr.toStdString();
            dt += l.SumDt;
            ct += l.SumCt;
        }
    const TActLine* turn = FindLine(*act, QLatin1Char('2'));
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->SumDt, dt);
    EXPECT_EQ(turn->SumCt, ct);
    // Debit is 100 of document 1 plus 15 and 20 of document 3; credit is 50 of document 4 and 30
    // of document 5.
    EXPECT_EQ(dt, Kop(10000 + 3500));
    EXPECT_EQ(ct, Kop(5000 + 3000));
}

TYPED_TEST(ReconciliationAct, ChecksCrossCheckAndTaxSubject)
{
    auto* db = this->Db;
    const QDate d(2024, 2, 10);
    ASSERT_TRUE(db->Post({
        Entry(d, Acc62, KD(1, 11), Acc90, {}, 100, 1),
        Entry(d, Acc90, {}, Acc68, {Tax21, 0, 0, 0, 0}, 18, 2),
        Entry(d, Acc90, {}, Acc69, {}, 7, 3),
        Entry(d.addDays(1), Acc90, {}, Acc69, {}, 3, 4),
    }));
    auto act = NewAct(1);
    ASSERT_TRUE(act->BuildAct());
    // Kept as a copy because the entry of document 1 is deleted further down, and the last checks
    // still need a document line.
    const std::vector<TActLine> builtLines = act->Lines;
    const size_t built = act->Lines.size();
    // Opening balance, document 1, turnover and closing balance; documents 2 to 4 do not touch
    // counterparty 1.
    ASSERT_EQ(built, 4u);

    struct TCase
    {
        const char* Name;
        std::function<void(TSettlementFilter&)> Set;
        QString Message;
    };
    const std::vector<TCase> cases = {
        {"no start", [](TSettlementFilter& f) { f.BDate = QDate(); }, QStringLiteral("Не заполнена дата начала периода!")},
        {"no end", [](TSettlementFilter& f) { f.EDate = QDate(); }, QStringLiteral("Не заполнена дата окончания периода!")},
        {"no subject", [](TSettlementFilter& f) { f.IdKag = 0; f.IdNalog = 0; }, QStringLiteral("Не заполнен реквизит 'контрагент'!")},
        {"start after end", [](TSettlementFilter& f) { f.BDate = QDate(2025, 2, 1); },
         QStringLiteral("Дата начала периода больше даты окончания!")},
    };
    for (const TCase& c : cases) {
        // Each case spoils a good filter in its own way, so the filter is put back before the next
        // one. A refused build must leave the lines of the last act in place.
        const TSettlementFilter saved = act->Filter;
        c.Set(act->Filter);
        EXPECT_FALSE(act->BuildAct()) << c.Name;
        EXPECT_EQ(act->LastMessage, c.Message) << c.Name;
        EXPECT_EQ(act->Lines.size(), built) << c.Name;
        act->Filter = saved;
    }

    // An entry gone from the journal without being taken out of the totals: one message with
    // every difference; the act stands as built.
    DnDataContext()->Storage()->ExecSQL(QStringLiteral("DELETE FROM JURN0002 WHERE CONNECT_ = 1"));
    if (DnDataContext()->Storage()->InTransaction())
        DnDataContext()->Storage()->Commit();
    ASSERT_TRUE(act->BuildAct());
    // A disagreement does not make BuildAct fail; it is told in ControlMessage. The deleted entry
    // touched the act's accounts only by its debit of 62, so credit is not mentioned.
    EXPECT_EQ(act->ControlMessage, QStringLiteral("Обороты по дебету не совпадают на: 100,00\r"));
    EXPECT_FALSE(FindLine(*act, QLatin1Char('1'), 1));

    // A tax with an analytic on its account: the act of that tax.
    auto tax = NewAct(0);
    tax->Books.Load();
    tax->ChooseTax(Tax21);
    EXPECT_TRUE(tax->Filter.IsFltrAcc);
    EXPECT_EQ(tax->Filter.IdAcc, Acc68);
    ASSERT_TRUE(tax->BuildAct()) << tax->LastMessage.toStdString();
    ASSERT_TRUE(FindLine(*tax, QLatin1Char('1'), 2));
    EXPECT_EQ(FindLine(*tax, QLatin1Char('3'))->SumCt, Kop(1800));
    // A tax whose own account keeps no tax analytic: the act of the whole account.
    auto whole = NewAct(0);
    whole->Books.Load();
    whole->ChooseTax(Tax22);
    ASSERT_TRUE(whole->BuildAct()) << whole->LastMessage.toStdString();
    EXPECT_TRUE(FindLine(*whole, QLatin1Char('1'), 3));
    EXPECT_TRUE(FindLine(*whole, QLatin1Char('1'), 4));
    EXPECT_EQ(FindLine(*whole, QLatin1Char('3'))->SumCt, Kop(1000));

    // A period without movement still has its three lines when the totals hold the subject.
    auto quiet = NewAct(1, QDate(2024, 6, 1), QDate(2024, 6, 30));
    ASSERT_TRUE(quiet->BuildAct());
    ASSERT_EQ(quiet->Lines.size(), 3u);
    EXPECT_EQ(quiet->Lines[0].SumDt, Kop(10000));
    EXPECT_EQ(quiet->Lines[1].SumDt, 0);
    EXPECT_EQ(quiet->Lines[2].SumDt, Kop(10000));

    // "В документ" only for a document line of an act opened by a document.
    QWidget caller;
    TRegisterKAGSverka chosen(&caller);
    chosen.Lines = builtLines;
    EXPECT_FALSE(chosen.CanSendToDocument(1));
    chosen.ChooseMode = true;
    int documentLine = -1, balanceLine = -1;
    for (size_t i = 0; i < chosen.Lines.size(); ++i)
        (chosen.Lines[i].IdDoc != 0 ? documentLine : balanceLine) = int(i);
    ASSERT_GE(documentLine, 0);
    EXPECT_TRUE(chosen.CanSendToDocument(documentLine));
    EXPECT_FALSE(chosen.CanSendToDocument(balanceLine));
    // Made without a caller, so ChooseMode alone must not be enough to send a document.
    TRegisterKAGSverka menu;
    menu.ChooseMode = true;
    menu.Lines = builtLines;
    EXPECT_FALSE(menu.CanSendToDocument(documentLine));
}
