// The materials and goods registers: cards found or made by the row key under each valuation
// method, transfers, goods differences, items put into use, unposting that restores every end
// column, bad rows, and a failure at any row leaving the registers as they were.

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uFbStorage.h"

#include "tRegisterFixture.h"

#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace {

// Runs every case twice, on embedded Firebird and on a dBASE folder, through one typed suite. A
// test writes documents, posts them through a register and checks the cards, which hold balances,
// and the movements, which hold one entry per change. Tests of undoing compare text dumps of the
// register tables taken before and after. The database object is shared by the tests of a suite
// and cleared before each one, and a test that depends on a particular valuation method sets it in
// the shared services before posting.
const QString kMat = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kGoodsReg = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
const QString kReceipt = QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
const QString kIssue = QStringLiteral("ВЫБЫТИЕ_МПЗ");

cds::Value V(const char* text) { return cds::Value(QString::fromUtf8(text)); }

// A stock row: item, quantity, cost (accounting and tax), at warehouse 1 / person 1 on account 10.
TValues Row(int item, double qty, double cost, const TValues& extra = {})
{
    // The unit cost is derived from the total: 4 pieces for 40 give 10 each, with NDS of 8. A zero
    // quantity gives a unit cost of 0 instead of a division by zero.
    TValues r{{QStringLiteral("IDNOM"), cds::Value(item)},
              {QStringLiteral("IDACCBS"), cds::Value(10)},
              {QStringLiteral("IDACCKS"), cds::Value(60)},
              {QStringLiteral("COL"), cds::Value(qty)},
              {QStringLiteral("SUMSEB"), cds::Value(cost)},
              {QStringLiteral("SUMEDSEB"), cds::Value(qty ? cost / qty : 0.0)},
              {QStringLiteral("SNUSEB"), cds::Value(cost)},
              {QStringLiteral("SNUEDSEB"), cds::Value(qty ? cost / qty : 0.0)},
              {QStringLiteral("SUMFREE"), cds::Value(cost)},
              {QStringLiteral("NDS"), cds::Value(cost * 0.2)},
              {QStringLiteral("IDSCLAD"), cds::Value(1)},
              {QStringLiteral("IDMOL"), cds::Value(1)}};
    // Extra values are appended, not merged, so a column named in both lists occurs twice. The
    // tests count on the later value winning, for example IDSCLAD 0 over the default 1.
    return r + extra;
}


// The base class chooses the storage. It is a template parameter, so its members are dependent
// names: Db needs the using declaration here, and the test bodies reach members through this->.
template <typename T>
class StockRegister : public T
{
protected:
    using T::Db;
    // Writes a document without posting it. With another kind it writes disposals and goods
    // documents too; the number goes to the journal's DOCNUM, and the header is warehouse 1 and
    // person 1.
    int Receipt(const QDate& date, const QString& number, const QList<TValues>& rows, const QString& kind = kReceipt)
    {
        return Db->AddDocument(kind, date, {{QStringLiteral("DOCNUM"), cds::Value(number)}}, kPlace, rows);
    }
    // Rows come in ID_ order, so the tests address cards by index in the order they were made.
    QList<std::map<QString, cds::Value>> Cards(const QString& key = kMat) { return Db->Rows(key); }
    QList<std::map<QString, cds::Value>> Moves(const QString& key = kMat)
    {
        // The movement table's key is the register's key plus a fixed suffix, so one helper serves
        // both registers.
        return Db->Rows(key + QStringLiteral("_ОБОРОТЫ"));
    }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
TYPED_TEST_SUITE(StockRegister, Suites);


// What can tell two receipts of the same item apart: unit cost, receipt date and document number.
struct TBatch
{
    double UnitCost;
    QDate Date;
    const char* Number;
};

// Two receipts posted one after the other under a method, and the number of cards they must leave.
struct TKeyCase
{
    const char* Method;
    TBatch First, Second;
    int Cards;
};

TYPED_TEST(StockRegister, TwoReceiptsMakeOneOrTwoCardsByTheValuationMethod)
{
    const QDate d1(2024, 3, 1), d2(2024, 3, 2);
    // Methods 0, 5, 6 and 7 put both receipts on one card despite different costs and dates.
    // Method 1 splits by cost and by date but not by number, method 2 splits by date, method 3
    // splits by cost but ignores date and number, and method 4 splits by number even when cost and
    // date agree.
    const TKeyCase cases[] = {
        {"0", {10, d1, "1"}, {12, d2, "2"}, 1}, {"5", {10, d1, "1"}, {12, d2, "2"}, 1},
        {"6", {10, d1, "1"}, {12, d2, "2"}, 1}, {"7", {10, d1, "1"}, {12, d2, "2"}, 1},
        {"1", {10, d1, "1"}, {12, d1, "2"}, 2}, {"1", {10, d1, "1"}, {10, d2, "2"}, 2},
        {"1", {10, d1, "1"}, {10, d1, "2"}, 1}, {"2", {10, d1, "1"}, {10, d2, "2"}, 2},
        {"3", {10, d1, "1"}, {10, d2, "2"}, 1}, {"3", {10, d1, "1"}, {12, d1, "1"}, 2},
        {"4", {10, d1, "1"}, {10, d1, "2"}, 2}, {"4", {10, d1, "1"}, {10, d1, "1"}, 1},
        // A unit cost that has no exact binary form still finds its batch.
        {"1", {3.33, d1, "1"}, {3.33, d1, "2"}, 1}, {"1", {0.07, d1, "1"}, {0.07, d1, "2"}, 1},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(std::string("method ") + c.Method + " second " + std::to_string(c.Second.UnitCost));
        this->Db->Clear();
        this->Db->Services.DefaultMethod = QString::fromLatin1(c.Method);
        int n = 0;
        for (const TBatch& b : {c.First, c.Second}) {
            // The quantities are 3 and then 4, so a shared card must end with 7, and the two
            // receipts cannot be mistaken for each other.
            const double qty = 3 + n;
            // The unit cost is given explicitly, overriding the one Row derives, because
            // multiplying by the quantity and dividing again could change the last bits of a value
            // such as 3.33.
            const int doc = this->Receipt(b.Date, QString::fromLatin1(b.Number),
                                          {Row(7, qty, qty * b.UnitCost, {{QStringLiteral("SUMEDSEB"), cds::Value(b.UnitCost)}})});
            ASSERT_TRUE(this->Db->Post(kMat, kReceipt, doc, {})) << this->Db->LastError.toStdString();
            ++n;
        }
        const auto cards = this->Cards();
        ASSERT_EQ(cards.size(), c.Cards);
        // Under these methods a shared card carries an average cost. Under the others a shared
        // card means equal unit costs, so the first receipt's cost must still stand.
        const bool recompute = QByteArray("0567").contains(c.Method[0]);
        if (c.Cards == 1) {
            const auto& card = cards[0];
            // Each receipt is rounded to hundredths before adding. For costs 10 and 12 this gives
            // 30 + 48 = 78, and the average 78 / 7 is expected as 11.142857, rounded to six
            // places.
            const double cost = RoundByFactor(100, 3 * c.First.UnitCost) + RoundByFactor(100, 4 * c.Second.UnitCost);
            EXPECT_DOUBLE_EQ(Num(card, "ECOL_"), 7);
            EXPECT_NEAR(Num(card, "ESUMSEB_"), cost, 1e-9);
            EXPECT_NEAR(Num(card, "ESUMEDSEB_"), recompute ? RoundByFactor(1000000, cost / 7) : RoundByFactor(1000000, c.First.UnitCost),
                        1e-9);
            // Only the batch-splitting methods keep the receipt date and number on the card.
            EXPECT_EQ(Text(card, "POSTNUM_"), QByteArray(c.Method) == "4" ? QStringLiteral("1") : QString());
        } else {
            // With two cards each has had a single receipt, so the closing unit cost must still
            // equal the opening one.
            for (const auto& card : cards)
                EXPECT_NEAR(Num(card, "ESUMEDSEB_"), Num(card, "BSUMEDSEB_"), 1e-9);
        }
        // Each receipt leaves its own movement, whether or not it shared a card.
        EXPECT_EQ(this->Moves().size(), 2);
    }
}

// Moves 4 of 10 pieces from one place to another and follows both sides: the source card falls to
// 6 pieces and 60, and a new card gets 4 pieces and 40. Unposting must then reverse both.
TYPED_TEST(StockRegister, ATransferTakesFromTheChosenCardAndAddsToTheDestinationPointingBack)
{
    this->Db->Services.DefaultMethod = QStringLiteral("1");
    const QDate d1(2024, 3, 1);
    const int receipt = this->Receipt(d1, QStringLiteral("П-1"), {Row(7, 10, 100)});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, receipt, {}));
    // The transfer row names this card in IDREG, so its id has to be read after the receipt is
    // posted.
    const int card = RefIdOf(this->Cards()[0].at(QStringLiteral("ID_")));
    const std::string before = this->Db->DumpText();
    // IDSCLAD and IDMOL are the source, IDNASCLAD and IDNAMOL the destination. Warehouse 2 and
    // person 3 differ from each other, so swapped columns would be noticed.
    const TValues header{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)},
                         {QStringLiteral("IDNASCLAD"), cds::Value(2)}, {QStringLiteral("IDNAMOL"), cds::Value(3)}};
    const int transfer = this->Db->AddDocument(
        kIssue, QDate(2024, 3, 5), {}, header,
        {Row(7, 4, 40, {{QStringLiteral("IDREG"), cds::Value(card)}, {QStringLiteral("POSTDATE"), cds::Value(d1)},
                        {QStringLiteral("POSTNUM"), cds::Value(QStringLiteral("П-1"))}})});
    // The two texts end up on different movements: KagName on the outgoing one and ScladText on
    // the incoming one.
    TPostFlags flags;
    flags.Credit = flags.Transfer = true;
    flags.KagName = QStringLiteral("ООО Ромашка");
    flags.ScladText = QStringLiteral("СКЛАД: Основной (Иванов)");
    ASSERT_TRUE(this->Db->Post(kMat, kIssue, transfer, flags)) << this->Db->LastError.toStdString();
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 6);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ESUMSEB_"), 60);
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 4);
    EXPECT_DOUBLE_EQ(Num(cards[1], "ESUMSEB_"), 40);
    EXPECT_EQ(RefIdOf(cards[1].at(QStringLiteral("IDSCLAD_"))), 2);
    EXPECT_EQ(RefIdOf(cards[1].at(QStringLiteral("IDMOL_"))), 3);
    EXPECT_EQ(cards[1].at(QStringLiteral("POSTDATE_")).toDate(), d1);   // the batch keeps its receipt date
    // In ID_ order these are the receipt, the outgoing side of the transfer and its incoming side.
    const auto moves = this->Moves();
    ASSERT_EQ(moves.size(), 3);
    EXPECT_EQ(Text(moves[1], "ISCREDIT_"), QStringLiteral("1"));
    EXPECT_EQ(Text(moves[1], "KAGNAME_"), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(Text(moves[2], "ISCREDIT_"), QStringLiteral("0"));
    EXPECT_EQ(Text(moves[2], "ISVNPER_"), QStringLiteral("1"));
    // The incoming movement keeps the id of the outgoing one, which ties the two halves of the
    // transfer together.
    EXPECT_EQ(RefIdOf(moves[2].at(QStringLiteral("IDVNRASH_"))), RefIdOf(moves[1].at(QStringLiteral("ID_"))));
    EXPECT_EQ(Text(moves[2], "KAGNAME_"), QStringLiteral("СКЛАД: Основной (Иванов)"));
    EXPECT_DOUBLE_EQ(Num(moves[1], "SUMED_"), 12);   // (40 + 8) / 4
    // Unposting gives everything back; the card made by the transfer stays, empty.
    ASSERT_TRUE(this->Db->Unpost(kMat, transfer)) << this->Db->LastError.toStdString();
    const auto after = this->Cards();
    ASSERT_EQ(after.size(), 2);
    EXPECT_DOUBLE_EQ(Num(after[0], "ECOL_"), 10);
    EXPECT_DOUBLE_EQ(Num(after[1], "ECOL_"), 0);
    EXPECT_EQ(this->Moves().size(), 1);
    // A joined text of n lines has n - 1 line breaks, so adding 1 gives the earlier number of
    // rows, and the second 1 is the emptied destination card. Here 1 + 2 = 3 rows: two cards and
    // the receipt's movement.
    EXPECT_EQ(this->Db->DumpRegisters().size(), QString::fromStdString(before).count(QLatin1Char('\n')) + 2);
}

TYPED_TEST(StockRegister, AChosenCardThatNoLongerMatchesIsNotUsed)
{
    this->Db->Services.DefaultMethod = QStringLiteral("5");
    const int r1 = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 10, 100)});
    // Both the header and the row name warehouse 2 and person 2, so the same item gets a second
    // card even under a method that averages batches.
    const int r2 = this->Db->AddDocument(kReceipt, QDate(2024, 3, 1), {},
                                         {{QStringLiteral("IDSCLAD"), cds::Value(2)}, {QStringLiteral("IDMOL"), cds::Value(2)}},
                                         {Row(7, 5, 50, {{QStringLiteral("IDSCLAD"), cds::Value(2)}, {QStringLiteral("IDMOL"), cds::Value(2)}})});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, r1, {}));
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, r2, {}));
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 2);
    const int atFirst = RefIdOf(cards[0].at(QStringLiteral("ID_")));
    const int atSecond = RefIdOf(cards[1].at(QStringLiteral("ID_")));
    TPostFlags credit;
    credit.Credit = true;
    // Chosen: the card at warehouse 2 while the row is at warehouse 1 → the row's own card.
    const int issue = this->Receipt(QDate(2024, 3, 3), QStringLiteral("2"),
                                    {Row(7, 2, 20, {{QStringLiteral("IDREG"), cds::Value(atSecond)}}),
                                     Row(7, 1, 10, {{QStringLiteral("IDREG"), cds::Value(atFirst)}})},
                                    kIssue);
    ASSERT_TRUE(this->Db->Post(kMat, kIssue, issue, credit)) << this->Db->LastError.toStdString();
    const auto after = this->Cards();
    ASSERT_EQ(after.size(), 2);
    // Both rows come off the first card, 10 - 2 - 1 = 7, although one of them named the other
    // card. The card at warehouse 2 keeps its 5.
    EXPECT_DOUBLE_EQ(Num(after[0], "ECOL_"), 7);
    EXPECT_DOUBLE_EQ(Num(after[1], "ECOL_"), 5);
}

TYPED_TEST(StockRegister, ACustomsDeclarationWithQuotesAndBracketsFindsItsOwnCard)
{
    // The apostrophe and the condition after it would change the meaning of a search text if
    // pasted in as they are. The declaration has to be compared as a plain value and stored
    // unchanged.
    const TValues gtd{{QStringLiteral("GTD"), cds::Value(QStringLiteral("10130010/010124/0001' or (1=1)"))}};
    const TValues other{{QStringLiteral("GTD"), cds::Value(QStringLiteral("10130010/010124/0002"))}};
    // Four receipts make three cards: the repeated declaration shares one, the other declaration
    // has its own, and the row with no declaration must not join either.
    for (const TValues& g : {gtd, gtd, other, TValues{}}) {
        const int doc = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 1, 10, g)});
        ASSERT_TRUE(this->Db->Post(kMat, kReceipt, doc, {})) << this->Db->LastError.toStdString();
    }
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 2);
    EXPECT_EQ(Text(cards[0], "GTD_"), QStringLiteral("10130010/010124/0001' or (1=1)"));
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 1);
    EXPECT_DOUBLE_EQ(Num(cards[2], "ECOL_"), 1);
}

TYPED_TEST(StockRegister, ItemsPutIntoUseAndGoodsDifferencesAreTakenBackExactly)
{
    this->Db->Services.DefaultMethod = QStringLiteral("5");
    // Taken before anything is posted, to show at the end that unposting does not remove cards.
    const std::string empty = this->Db->DumpText();
    // Materials put into use on receipt: tax cost 0, the period of use on the card, ESUMAM_ moved.
    const int inUse = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"),
                                    {Row(7, 3, 90, {{QStringLiteral("DEXPIN"), cds::Value(QDate(2024, 3, 1))},
                                                    {QStringLiteral("DEXPMONTH"), cds::Value(14)},
                                                    {QStringLiteral("IDACCDS"), cds::Value(20)},
                                                    {QStringLiteral("IDANL1DS"), cds::Value(5)},
                                                    {QStringLiteral("SUMSP"), cds::Value(30.0)},
                                                    {QStringLiteral("ISSPEXP"), cds::Value(QStringLiteral("1"))}})});
    TPostFlags inExp;
    inExp.InExp = true;
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, inUse, inExp)) << this->Db->LastError.toStdString();
    auto card = this->Cards()[0];
    // The end of use is the start plus DEXPMONTH: 1 March 2024 plus 14 months is 1 May 2025.
    EXPECT_EQ(card.at(QStringLiteral("DEXPOUT_")).toDate(), QDate(2025, 5, 1));
    // The account and first analytic come from the row's IDACCDS and IDANL1DS, not from its stock
    // account 10.
    EXPECT_EQ(RefIdOf(card.at(QStringLiteral("IDACCZT_"))), 20);
    EXPECT_EQ(RefIdOf(card.at(QStringLiteral("IDANL1ZT_"))), 5);
    // This is the row's SUMSP, not its cost of 90.
    EXPECT_DOUBLE_EQ(Num(card, "ESUMAM_"), 30);
    EXPECT_DOUBLE_EQ(Num(card, "ESNUSEB_"), 0);
    EXPECT_EQ(Text(this->Moves()[0], "ISINEXPL_"), QStringLiteral("1"));
    EXPECT_EQ(Text(this->Moves()[0], "ISAMFULL_"), QStringLiteral("1"));
    // Goods: a new card ends with the row's differences once.
    const int goods = this->Db->AddDocument(
        QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QDate(2024, 3, 2), {}, kPlace,
        {Row(8, 5, 50, {{QStringLiteral("SUMPR"), cds::Value(5.0)}, {QStringLiteral("SUMVR"), cds::Value(3.0)}})});
    ASSERT_TRUE(this->Db->Post(kGoodsReg, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), goods, {}));
    auto goodsCard = this->Cards(kGoodsReg)[0];
    EXPECT_DOUBLE_EQ(Num(goodsCard, "ESUMPR_"), 5);
    EXPECT_DOUBLE_EQ(Num(goodsCard, "ESUMVR_"), 3);
    // The snapshot also covers the materials card, so the sale and its unposting must leave the
    // other register alone.
    const std::string posted = this->Db->DumpText();
    const int sale = this->Db->AddDocument(
        QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 3, 3), {}, kPlace,
        {Row(8, 2, 20, {{QStringLiteral("SUMPR"), cds::Value(2.0)}, {QStringLiteral("SUMVR"), cds::Value(1.5)}})});
    TPostFlags credit;
    credit.Credit = true;
    ASSERT_TRUE(this->Db->Post(kGoodsReg, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), sale, credit));
    goodsCard = this->Cards(kGoodsReg)[0];
    // The sale's own differences are subtracted: 5 - 2 = 3 and 3 - 1.5 = 1.5. The unit cost stays
    // at 10, since (50 - 20) / (5 - 2) = 10.
    EXPECT_DOUBLE_EQ(Num(goodsCard, "ESUMPR_"), 3);
    EXPECT_DOUBLE_EQ(Num(goodsCard, "ESUMVR_"), 1.5);
    EXPECT_DOUBLE_EQ(Num(goodsCard, "ESUMEDSEB_"), 10);
    ASSERT_TRUE(this->Db->Unpost(kGoodsReg, sale));
    // The whole dump can be compared because the sale took from an existing card; had it made a
    // new one, that card would remain.
    EXPECT_EQ(this->Db->DumpText(), posted);
    // Unposting everything returns every end column; the cards remain with zero balances.
    ASSERT_TRUE(this->Db->Unpost(kGoodsReg, goods));
    ASSERT_TRUE(this->Db->Unpost(kMat, inUse));
    // The unit costs are checked along with the balances: once the quantity is back to 0 they must
    // be 0 too, not the last value calculated.
    for (const auto& c : this->Cards() + this->Cards(kGoodsReg))
        for (const char* col : {"ECOL_", "ESUMSEB_", "ESNUSEB_", "ESUMAM_", "ESUMEDSEB_", "ESNUEDSEB_"})
            EXPECT_DOUBLE_EQ(Num(c, col), 0) << col;
    EXPECT_DOUBLE_EQ(Num(this->Cards(kGoodsReg)[0], "ESUMPR_"), 0);
    EXPECT_TRUE(this->Moves().isEmpty());
    EXPECT_NE(this->Db->DumpText(), empty);   // the cards stay
}

// A sale whose rows debit the buyer (62) and credit the revenue (90) takes from the card the
// item's receipt made on its stock account (41): one card, holding what came in less what went
// out at its cost, whether the sale names that card or not. Unposting the sale gives it back.
TYPED_TEST(StockRegister, ASaleTakesFromTheCardOfTheItemsStockAccount)
{
    struct TCase
    {
        double Received, Sold;
        bool Chosen;
    };
    // A sale of 25 out of 25 empties the card, and 10 out of 30 leaves a remainder of 20 pieces
    // worth 180000. Each is tried without and with the card named in the row.
    const TCase cases[] = {{25, 25, false}, {30, 10, false}, {25, 25, true}, {30, 10, true}};
    const double unit = 9000;
    const QString receiptKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), saleKind = QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ");
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Received) + " in, " + std::to_string(c.Sold) + " out, card chosen " + std::to_string(c.Chosen));
        this->Db->Clear();
        this->Db->Services.DefaultMethod = QStringLiteral("5");
        const int receipt = this->Receipt(QDate(2024, 3, 1), QStringLiteral("П-1"),
                                          {Row(8, c.Received, c.Received * unit,
                                               {{QStringLiteral("IDACC"), cds::Value(41)}, {QStringLiteral("IDACCBS"), cds::Value(41)}})},
                                          receiptKind);
        ASSERT_TRUE(this->Db->Post(kGoodsReg, receiptKind, receipt, {})) << this->Db->LastError.toStdString();
        ASSERT_EQ(this->Cards(kGoodsReg).size(), 1);
        const int card = RefIdOf(this->Cards(kGoodsReg)[0].at(QStringLiteral("ID_")));
        // IDACC stays 41 while the posting accounts are 62 and 90. Looking for the card by
        // IDACCBS, which equals the stock account on the receipt, would miss it and produce a
        // second card.
        TValues sold{{QStringLiteral("IDACC"), cds::Value(41)},
                     {QStringLiteral("IDACCBS"), cds::Value(62)},
                     {QStringLiteral("IDACCKS"), cds::Value(90)}};
        if (c.Chosen)
            sold.append({QStringLiteral("IDREG"), cds::Value(card)});
        const int sale = this->Receipt(QDate(2024, 3, 2), QStringLiteral("Р-1"), {Row(8, c.Sold, c.Sold * unit, sold)}, saleKind);
        TPostFlags credit;
        credit.Credit = true;
        ASSERT_TRUE(this->Db->Post(kGoodsReg, saleKind, sale, credit)) << this->Db->LastError.toStdString();
        const auto cards = this->Cards(kGoodsReg);
        ASSERT_EQ(cards.size(), 1) << this->Db->DumpText();
        EXPECT_EQ(RefIdOf(cards[0].at(QStringLiteral("IDACC_"))), 41);
        EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), c.Received - c.Sold);
        EXPECT_DOUBLE_EQ(Num(cards[0], "ESUMSEB_"), (c.Received - c.Sold) * unit);
        // CONNECT_ on a movement holds the id of its card, so the receipt and the sale must both
        // point to the same one.
        for (const auto& m : this->Moves(kGoodsReg))
            EXPECT_EQ(RefIdOf(m.at(QStringLiteral("CONNECT_"))), card);
        ASSERT_TRUE(this->Db->Unpost(kGoodsReg, sale)) << this->Db->LastError.toStdString();
        EXPECT_DOUBLE_EQ(Num(this->Cards(kGoodsReg)[0], "ECOL_"), c.Received);
        EXPECT_DOUBLE_EQ(Num(this->Cards(kGoodsReg)[0], "ESUMSEB_"), c.Received * unit);
    }
}

TYPED_TEST(StockRegister, ARowWithoutItsKeyFailsNamingTheRowAndNothingStays)
{
    // A valid receipt goes first, so the comparison runs against registers that already hold a
    // card and a movement.
    const int good = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 1, 10)});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, good, {}));
    const std::string before = this->Db->DumpText();
    // Row 1 is valid and would add to the existing stock, so the failure at row 2 has to undo it
    // as well. The header is left empty, so the document names no warehouse or person for the bad
    // row.
    const int bad = this->Db->AddDocument(kReceipt, QDate(2024, 3, 1), {}, {},
                                          {Row(7, 1, 10), Row(7, 1, 10, {{QStringLiteral("IDSCLAD"), cds::Value(0)},
                                                                         {QStringLiteral("IDMOL"), cds::Value(0)}})});
    EXPECT_FALSE(this->Db->Post(kMat, kReceipt, bad, {}));
    // The message counts rows from 1 and lists every missing field together, so its exact text is
    // part of what is checked.
    EXPECT_EQ(this->Db->LastError.toStdString(), "Строка 2: не заполнено: склад, МОЛ");
    EXPECT_EQ(this->Db->DumpText(), before);
    // A row without an account is skipped; the document then posts nothing.
    const int skipped = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 1, 10, {{QStringLiteral("IDACCBS"), cds::Value(0)}})});
    EXPECT_TRUE(this->Db->Post(kMat, kReceipt, skipped, {}));
    EXPECT_EQ(this->Db->DumpText(), before);
}

TYPED_TEST(StockRegister, AFailureAtAnyRowOfPostingOrUnpostingLeavesTheRegistersAsTheyWere)
{
    this->Db->Services.DefaultMethod = QStringLiteral("1");
    // Item 9 comes as 4 pieces for 10, so its unit cost is 2.5; the transfer row below uses the
    // same cost for one piece.
    const int receipt = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 10, 100), Row(9, 4, 10)});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, receipt, {}));
    const TValues header{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)},
                         {QStringLiteral("IDNASCLAD"), cds::Value(2)}, {QStringLiteral("IDNAMOL"), cds::Value(2)}};
    // No card is named in these rows. Under method 1 a card is told apart by cost and receipt
    // date, so the rows carry the receipt's date to find their source cards.
    const TValues batch{{QStringLiteral("POSTDATE"), cds::Value(QDate(2024, 3, 1))}};
    const int transfer = this->Db->AddDocument(kIssue, QDate(2024, 3, 5), {}, header,
                                               {Row(7, 4, 40, batch), Row(9, 1, 2.5, batch), Row(7, 1, 10, batch)});
    TPostFlags flags;
    flags.Credit = flags.Transfer = true;
    const std::string before = this->Db->DumpText();
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE("post, fault at row " + std::to_string(at));
        // The hook is shared by all registers, so the previous one is put back after each pass;
        // otherwise it would also fire in the successful posting below.
        TRegister::TFaultHook previous = TRegister::SetFaultHook([at](int row) {
            if (row == at)
                throw std::runtime_error("injected");
        });
        // The exception must reach the caller after the rollback rather than turn into a false
        // result.
        EXPECT_THROW(this->Db->Post(kMat, kIssue, transfer, flags), std::runtime_error);
        TRegister::SetFaultHook(previous);
        EXPECT_EQ(this->Db->DumpText(), before);
    }
    ASSERT_TRUE(this->Db->Post(kMat, kIssue, transfer, flags));
    const std::string posted = this->Db->DumpText();
    // Three transferred rows make six movements, and unposting calls the hook once for each of
    // them.
    for (int at = 1; at <= 6; ++at) {
        SCOPED_TRACE("unpost, fault at movement " + std::to_string(at));
        TRegister::TFaultHook previous = TRegister::SetFaultHook([at](int row) {
            if (row == at)
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(this->Db->Unpost(kMat, transfer), std::runtime_error);
        TRegister::SetFaultHook(previous);
        EXPECT_EQ(this->Db->DumpText(), posted);
    }
    ASSERT_TRUE(this->Db->Unpost(kMat, transfer));
    // The cards made by the transfer stay; the receipt's cards are back to their balances.
    const auto cards = this->Cards();
    // Item 7 was taken from twice, 4 + 1 pieces, and item 9 once. Both are back to the received 10
    // and 4.
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 10);
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 4);
}

TYPED_TEST(StockRegister, AMovementWhoseCardIsGoneFailsTheUnposting)
{
    const int receipt = this->Receipt(QDate(2024, 3, 1), QStringLiteral("1"), {Row(7, 10, 100)});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, receipt, {}));
    {
        // The data set is created just to learn the real table name behind the register's key,
        // which the DELETE needs.
        TDnDataSet cards(nullptr, kMat);
        DnDataContext()->Storage()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0").arg(cards.TableName));
        // Ends the transaction if the DELETE left one open, so that the deletion is settled before
        // unposting begins its own.
        if (DnDataContext()->Storage()->InTransaction())
            DnDataContext()->Storage()->Commit();
    }
    // Taken after the cards are deleted, so it holds the orphaned movement. The failed unposting
    // must keep that movement rather than delete it.
    const std::string before = this->Db->DumpText();
    EXPECT_FALSE(this->Db->Unpost(kMat, receipt));
    EXPECT_TRUE(this->Db->LastError.contains(QStringLiteral("не найдена"))) << this->Db->LastError.toStdString();
    EXPECT_EQ(this->Db->DumpText(), before);
}

// A disposal takes each row from its chosen card. The cards are read by bound ids, so on the
// database a document of many rows prepares no more statements than one of a few; on both storages
// every card gives exactly its row's quantity.
TYPED_TEST(StockRegister, ADisposalOfManyRowsTakesEachRowFromItsChosenCard)
{
    this->Db->Services.DefaultMethod = QStringLiteral("5");
    // Null on the dBASE folder, where no statements are counted: both measurements are then 0, and
    // the balances alone decide the result.
    auto* fb = dynamic_cast<TFbDnStorage*>(DnDataContext()->Storage());
    // Keeps growing from one run to the next, so every run works with new items and new cards.
    int item = 100;
    std::map<int, double> left;   // by item
    TPostFlags credit;
    credit.Credit = true;
    // Receives the given number of items, issues part of each and returns how many statements the
    // issue's posting prepared. It uses EXPECT because the ASSERT macros need a function that
    // returns nothing.
    auto run = [&](int rows) {
        QList<TValues> in;
        const int first = item;
        for (int i = 0; i < rows; ++i, ++item) {
            in << Row(item, 10, 100);
            left[item] = 10;
        }
        const int receipt = this->Receipt(QDate(2024, 3, 1), QStringLiteral("П-%1").arg(first), in);
        EXPECT_TRUE(this->Db->Post(kMat, kReceipt, receipt, {})) << this->Db->LastError.toStdString();
        // Method 5 keeps one card for each item here, so the item id is enough to find the card to
        // name in the issue row.
        std::map<int, int> cardOf;
        for (const auto& c : this->Cards())
            cardOf[RefIdOf(c.at(QStringLiteral("IDNOM_")))] = RefIdOf(c.at(QStringLiteral("ID_")));
        QList<TValues> out;
        for (int i = 0; i < rows; ++i) {
            // Quantities repeat as 1, 2, 3, leaving 9, 8 and 7. A row applied to its neighbour's
            // card would therefore give wrong balances.
            const double qty = 1 + i % 3;
            out << Row(first + i, qty, 10 * qty, {{QStringLiteral("IDREG"), cds::Value(cardOf[first + i])}});
            left[first + i] -= qty;
        }
        const int issue = this->Receipt(QDate(2024, 3, 2), QStringLiteral("В-%1").arg(first), out, kIssue);
        // Read just before posting, so that writing the documents and reading the cards are not
        // counted.
        const int before = fb ? fb->Statements().Preparations() : 0;
        EXPECT_TRUE(this->Db->Post(kMat, kIssue, issue, credit)) << this->Db->LastError.toStdString();
        return fb ? fb->Statements().Preparations() - before : 0;
    };
    run(2);   // the register's statements are prepared by the first posting
    const int few = run(5);
    const int many = run(40);
    // Eight times as many rows must not cost a single extra preparation.
    EXPECT_EQ(many, few);
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), int(left.size()));
    for (const auto& c : cards)
        EXPECT_DOUBLE_EQ(Num(c, "ECOL_"), left.at(RefIdOf(c.at(QStringLiteral("IDNOM_")))));
    // The runs use 2 + 5 + 40 = 47 items, each with one receipt and one issue, which makes 94
    // movements.
    EXPECT_EQ(this->Moves().size(), 2 * int(left.size()));
}

// Rows that take one after another from the same card find it as the row before left it, and
// unposting gives every row back.
TYPED_TEST(StockRegister, RowsTakingFromOneCardInTurnEachSeeTheCardAsTheRowBeforeLeftIt)
{
    this->Db->Services.DefaultMethod = QStringLiteral("5");
    const int receipt = this->Receipt(QDate(2024, 3, 1), QStringLiteral("П-1"), {Row(7, 10, 100)});
    ASSERT_TRUE(this->Db->Post(kMat, kReceipt, receipt, {}));
    const int card = RefIdOf(this->Cards()[0].at(QStringLiteral("ID_")));
    const TValues chosen{{QStringLiteral("IDREG"), cds::Value(card)}};
    TPostFlags credit;
    credit.Credit = true;
    const int issue = this->Receipt(QDate(2024, 3, 2), QStringLiteral("В-1"),
                                    {Row(7, 2, 20, chosen), Row(7, 3, 30, chosen), Row(7, 1, 10, chosen)}, kIssue);
    ASSERT_TRUE(this->Db->Post(kMat, kIssue, issue, credit)) << this->Db->LastError.toStdString();
    auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 1);
    // 10 - 2 - 3 - 1 = 4 pieces, worth 40. If each row started from the balance before the
    // document, the last one would leave 9.
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 4);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ESUMSEB_"), 40);
    // The receipt's movement and one for each of the three issue rows, although they share a card.
    EXPECT_EQ(this->Moves().size(), 4);
    ASSERT_TRUE(this->Db->Unpost(kMat, issue)) << this->Db->LastError.toStdString();
    cards = this->Cards();
    ASSERT_EQ(cards.size(), 1);
    // All three quantities must return to the card, 4 + 2 + 3 + 1 = 10, so unposting has to build
    // on its own earlier changes too.
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 10);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ESUMSEB_"), 100);
    EXPECT_EQ(this->Moves().size(), 1);
}

}  // namespace
