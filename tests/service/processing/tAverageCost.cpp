// The average cost of a month over the materials register, on embedded Firebird and on a dBASE
// folder: unit costs, issue sums, disposal rows and correcting records against figures worked out
// by hand; a FIFO item left untouched; a second run changing nothing; a failed write leaving its
// item as it was; a month outside the totals range and a year that makes no date refused.

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uAverageCost.h"

#include "tRegisterFixture.h"
#include "tStockCards.h"
#include "tStockChecks.h"

#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace {

const QString kMat = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kMoves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
const QString kRows = QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ");

// Options, methods and books as the test states them.
class TCostServices : public TTestServices
{
public:
    std::map<std::pair<QString, int>, std::map<QString, cds::Value>> Books;
    cds::Value BookValue(const QString& tableKey, int id, const QString& key) override
    {
        const auto row = Books.find({tableKey, id});
        if (row == Books.end())
            return {};
        const auto value = row->second.find(key);
        return value == row->second.end() ? cds::Value() : value->second;
    }
};

template <typename T>
class AverageCost : public T
{
protected:
    using T::Db;
    TCostServices Services;
    int Card1 = 0, Card2 = 0, Card3 = 0, Card4 = 0;
    int Issue = 0, IssueRow = 0, FifoIssue = 0, MovingIssue = 0;

    void SetUp() override
    {
        T::SetUp();
        Services.Options[QStringLiteral("_BDATEITOG_")] = QStringLiteral("01.01.2024");
        Services.Options[QStringLiteral("_EDATEITOG_")] = QStringLiteral("31.03.2024");
        Services.Methods = {{1, QStringLiteral("5")}, {2, QStringLiteral("1")}, {3, QStringLiteral("6")}};
        Services.Books[{QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), 1}] = {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("М01"))},
                                                                       {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Краска"))}};
        // Item 1 ("5"): two cards of one basket, 10 for 90 and 10 for 130; 10 received for 140 on
        // card 1 on the 10th, 4 issued from card 2 on the 5th by a disposal row.
        Card1 = AddCard(1, 10, 90);
        Card2 = AddCard(1, 10, 130);
        IssueRow = Db->Insert(kRows, {{QStringLiteral("CONNECT"), cds::Value(500)},
                                      {QStringLiteral("SUMSEB"), cds::Value(40.0)},
                                      {QStringLiteral("SUMEDSEB"), cds::Value(10.0)},
                                      {QStringLiteral("SNUSEB"), cds::Value(40.0)},
                                      {QStringLiteral("SNUEDSEB"), cds::Value(10.0)}});
        AddMove(Card1, QDate(2024, 3, 10), "10:00:00", false, 10, 140);
        Issue = AddMove(Card2, QDate(2024, 3, 5), "10:00:00", true, 4, 40, 500, IssueRow);
        // Item 2 (FIFO): must stay as it is; 5 for 50, 2 issued for 17, ending at 3 for 33.
        Card3 = tStockCards::AddMaterialsCard(*Db, 2, 5, 50,
                                              {{QStringLiteral("ECOL"), cds::Value(3.0)},
                                               {QStringLiteral("ESUMSEB"), cds::Value(33.0)},
                                               {QStringLiteral("ESNUSEB"), cds::Value(33.0)}});
        FifoIssue = AddMove(Card3, QDate(2024, 3, 5), "10:00:00", true, 2, 17);
        // Item 3 ("6"): 10 for 100; an issue of 5 at 09:00 and 10 received for 400 at 15:00.
        Card4 = AddCard(3, 10, 100);
        MovingIssue = AddMove(Card4, QDate(2024, 3, 5), "09:00:00", true, 5, 0);
        AddMove(Card4, QDate(2024, 3, 5), "15:00:00", false, 10, 400);
    }

    int AddCard(int item, double qty, double sum)
    {
        return tStockCards::AddMaterialsCard(*Db, item, qty, sum,
                                             {{QStringLiteral("ESUMSEB"), cds::Value(sum)}, {QStringLiteral("ESNUSEB"), cds::Value(sum)}});
    }
    int AddMove(int card, const QDate& date, const char* time, bool credit, double qty, double sum, int doc = 0, int row = 0)
    {
        return Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                   {QStringLiteral("DOCDATE"), cds::Value(date)},
                                   {QStringLiteral("DOCTIME"), cds::Value(QString::fromLatin1(time))},
                                   {QStringLiteral("ISCREDIT"), cds::Value(QString::fromLatin1(credit ? "1" : "0"))},
                                   {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                                   {QStringLiteral("SUMSEB"), cds::Value(sum)},
                                   {QStringLiteral("SNUSEB"), cds::Value(sum)},
                                   {QStringLiteral("IDDOC"), cds::Value(doc)},
                                   {QStringLiteral("IDDOCITEM"), cds::Value(row)}});
    }

    TProcessingOutcome Run(TAverageCost& run, int month = 3, int year = 2024)
    {
        run.Services = &Services;
        run.Month = month;
        run.Year = year;
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        const TProcessingOutcome outcome = run.Run();
        boxes.DiscardPending();
        return outcome;
    }
    std::map<QString, cds::Value> Row(const QString& key, int id)
    {
        const auto rows = Db->Rows(key, QStringLiteral("(ID_ = %1)").arg(id));
        return rows.isEmpty() ? std::map<QString, cds::Value>{} : rows.front();
    }
    QList<std::map<QString, cds::Value>> Corrections(int card)
    {
        return Db->Rows(kMoves, QStringLiteral("(CONNECT_ = %1)and(ISCORR_ = '1')").arg(card));
    }
    QStringList All() { return Db->Dump(kMat) + Db->Dump(kMoves) + Db->Dump(kRows); }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
TYPED_TEST_SUITE(AverageCost, Suites);

TYPED_TEST(AverageCost, AMonthIsRepricedCorrectedAndWrittenBackItemByItem)
{
    const QStringList fifoBefore = this->Db->Dump(kMat, false).filter(QStringLiteral("IDNOM_=2.0"));
    TAverageCost run;
    ASSERT_EQ(this->Run(run), TProcessingOutcome::Done) << run.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.FModifiedCount, 2);
    EXPECT_EQ(run.FNotModifiedCount, 1);
    // Item 1: (90 + 130 + 140) / 30 = 12; the issue of 4 costs 48, and so does its disposal row.
    auto issue = this->Row(kMoves, this->Issue);
    EXPECT_DOUBLE_EQ(Num(issue, "SUMSEB_"), 48);
    EXPECT_DOUBLE_EQ(Num(issue, "SUMEDSEB_"), 12);
    auto row = this->Row(kRows, this->IssueRow);
    EXPECT_DOUBLE_EQ(Num(row, "SUMSEB_"), 48);
    EXPECT_DOUBLE_EQ(Num(row, "SUMEDSEB_"), 12);
    EXPECT_DOUBLE_EQ(Num(row, "SNUSEB_"), 48);
    // One correcting record per card at the month's last day, 23:59:59: +10 and -10.
    for (const auto& [card, sum] : {std::pair{this->Card1, 10.0}, std::pair{this->Card2, -10.0}}) {
        const auto corr = this->Corrections(card);
        ASSERT_EQ(corr.size(), 1) << card;
        EXPECT_DOUBLE_EQ(Num(corr[0], "SUMSEB_"), sum);
        EXPECT_DOUBLE_EQ(Num(corr[0], "SNUSEB_"), sum);
        EXPECT_EQ(corr[0].at(QStringLiteral("DOCDATE_")).toDate(), QDate(2024, 3, 31));
        EXPECT_EQ(Text(corr[0], "DOCTIME_"), QStringLiteral("23:59:59"));
        EXPECT_EQ(Text(corr[0], "DOCNUM_"), QStringLiteral("Б/Н"));
    }
    // Cards end at the unit cost; the month closes the totals range, so the averages are kept.
    auto card1 = this->Row(kMat, this->Card1), card2 = this->Row(kMat, this->Card2);
    EXPECT_DOUBLE_EQ(Num(card1, "ECOL_"), 20);
    EXPECT_DOUBLE_EQ(Num(card1, "ESUMSEB_"), 240);
    EXPECT_DOUBLE_EQ(Num(card2, "ESUMSEB_"), 72);
    EXPECT_DOUBLE_EQ(Num(card2, "ESUMEDSEB_"), 12);
    EXPECT_DOUBLE_EQ(Num(card2, "SRSUMED_"), 12);
    // Item 3 (moving): the issue at 09:00 before the receipt at 15:00 costs 5 × 10 = 50.
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->MovingIssue), "SUMSEB_"), 50);
    EXPECT_DOUBLE_EQ(Num(this->Row(kMat, this->Card4), "ESUMSEB_"), 450);
    // The FIFO item is untouched.
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->FifoIssue), "SUMSEB_"), 17);
    EXPECT_EQ(this->Db->Dump(kMat, false).filter(QStringLiteral("IDNOM_=2.0")), fifoBefore);
    EXPECT_TRUE(this->Corrections(this->Card3).isEmpty());

    // Read back without the program, every card is its begin plus its movements and correcting
    // records; account 10 holds 240 + 72 + 33 + 450 = 795 for 20 + 6 + 3 + 15 = 44 units.
    const tStockChecks::TReadBack read = tStockChecks::ReadBack(*this->Db);
    ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Mismatches, QStringList());
    EXPECT_EQ(read.Accounts.value(10), QStringLiteral("795.00 44.0000"));

    // A second run of the same month changes nothing.
    const QStringList after = this->All();
    TAverageCost again;
    ASSERT_EQ(this->Run(again), TProcessingOutcome::Done);
    EXPECT_EQ(again.FModifiedCount, 0);
    EXPECT_EQ(this->All(), after);
}

TYPED_TEST(AverageCost, AFailedWriteLeavesTheItemAsItWasAndNamesIt)
{
    const QStringList before = this->All();
    auto previous = TAverageCost::SetWriteHook([](int item) {
        if (item == 1)
            throw std::runtime_error("disk");
        return true;
    });
    TAverageCost run;
    this->Run(run);
    TAverageCost::SetWriteHook(previous);
    EXPECT_EQ(run.FailedItems, QList<int>{1});
    EXPECT_EQ(run.FModifiedCount, 1);
    EXPECT_TRUE(run.Messages.contains(QStringLiteral("Средняя цена не записана: \"М01 Краска\"; позиция оставлена без изменений.")))
        << run.Messages.join(QLatin1Char('\n')).toStdString();
    // Item 1 as it was (its issue, disposal row, cards and no correcting record), item 3 written.
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->Issue), "SUMSEB_"), 40);
    EXPECT_DOUBLE_EQ(Num(this->Row(kRows, this->IssueRow), "SUMSEB_"), 40);
    EXPECT_DOUBLE_EQ(Num(this->Row(kMat, this->Card1), "ESUMSEB_"), 90);
    EXPECT_TRUE(this->Corrections(this->Card1).isEmpty());
    EXPECT_TRUE(this->Corrections(this->Card2).isEmpty());
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->MovingIssue), "SUMSEB_"), 50);
    EXPECT_NE(this->All(), before);
}

TYPED_TEST(AverageCost, ABreakStopsAfterTheCurrentItemAndKeepsIt)
{
    TAverageCost run;
    auto previous = TAverageCost::SetWriteHook([&run](int) {
        run.RequestBreak();
        return true;
    });
    EXPECT_EQ(this->Run(run), TProcessingOutcome::Broken);
    TAverageCost::SetWriteHook(previous);
    // Item 1 is written whole; item 3 is not begun.
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->Issue), "SUMSEB_"), 48);
    EXPECT_EQ(this->Corrections(this->Card1).size(), 1);
    EXPECT_DOUBLE_EQ(Num(this->Row(kMoves, this->MovingIssue), "SUMSEB_"), 0);
}

TYPED_TEST(AverageCost, AMonthOutsideTheTotalsOrAYearWithoutADateIsRefusedUntouched)
{
    const QStringList before = this->All();
    struct TCase
    {
        int Month, Year;
        bool RangeMessage;
    };
    for (const TCase& k : {TCase{4, 2024, true}, TCase{12, 2023, true}, TCase{3, 0, false}}) {
        TAverageCost run;
        run.Services = &this->Services;
        run.Month = k.Month;
        run.Year = k.Year;
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        EXPECT_EQ(run.Run(), TProcessingOutcome::Failed) << k.Month << "." << k.Year;
        boxes.DiscardPending();
        const bool said = !boxes.Asked().empty()
                          && boxes.Asked().front().Text
                                 == QStringLiteral("Период расчета должен лежать в диапазоне 01.01.2024 - 31.03.2024");
        EXPECT_EQ(said, k.RangeMessage) << k.Month << "." << k.Year;
        EXPECT_EQ(this->All(), before);
    }
}

// Goods outside budget accounting carry their extra sums "ПР" and "ВР" into the issue, its
// disposal row and the cards; in budget accounting they stay as they are.
TYPED_TEST(AverageCost, GoodsCarryTheirExtraSumsIntoTheIssueItsRowAndTheCards)
{
    const QString goods = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), moves = goods + QStringLiteral("_ОБОРОТЫ");
    const QString rows = QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_ТОВАРОВ");
    for (const bool budget : {true, false}) {
        this->Db->Clear();
        this->Services.Options[QStringLiteral("_ISBUDJET_")] = QString::fromLatin1(budget ? "1" : "0");
        // 10 for 100 with ПР 30 and ВР 10; 10 received for 200 with ПР 20 and ВР 5; 4 issued.
        const int card = this->Db->Insert(goods, {{QStringLiteral("IDNOM"), cds::Value(1)},  {QStringLiteral("IDURL"), cds::Value(1)},
                                                  {QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)},
                                                  {QStringLiteral("IDACC"), cds::Value(41)},  {QStringLiteral("BCOL"), cds::Value(10.0)},
                                                  {QStringLiteral("BSUMSEB"), cds::Value(100.0)}, {QStringLiteral("BSUMPR"), cds::Value(30.0)},
                                                  {QStringLiteral("BSUMVR"), cds::Value(10.0)}});
        const int row = this->Db->Insert(rows, {{QStringLiteral("CONNECT"), cds::Value(700)}, {QStringLiteral("SUMSEB"), cds::Value(1.0)}});
        auto move = [&](bool credit, double qty, double sum, double pr, double vr, int doc, int docRow) {
            return this->Db->Insert(moves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                            {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 3, credit ? 20 : 10))},
                                            {QStringLiteral("ISCREDIT"), cds::Value(QString::fromLatin1(credit ? "1" : "0"))},
                                            {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                                            {QStringLiteral("SUMSEB"), cds::Value(sum)},
                                            {QStringLiteral("SUMPR"), cds::Value(pr)},
                                            {QStringLiteral("SUMVR"), cds::Value(vr)},
                                            {QStringLiteral("IDDOC"), cds::Value(doc)},
                                            {QStringLiteral("IDDOCITEM"), cds::Value(docRow)}});
        };
        move(false, 10, 200, 20, 5, 0, 0);
        const int issue = move(true, 4, 1, 1, 1, 700, row);
        TAverageCost run;
        run.RegisterType = 1;
        ASSERT_EQ(this->Run(run), TProcessingOutcome::Done) << budget;
        // 300 / 20 × 4 = 60; ПР 50 / 20 × 4 = 10, ВР 15 / 20 × 4 = 3.
        const auto m = this->Row(moves, issue), r = this->Row(rows, row), c = this->Row(goods, card);
        EXPECT_DOUBLE_EQ(Num(m, "SUMSEB_"), 60) << budget;
        EXPECT_DOUBLE_EQ(Num(r, "SUMSEB_"), 60) << budget;
        EXPECT_DOUBLE_EQ(Num(m, "SUMPR_"), budget ? 1 : 10) << budget;
        EXPECT_DOUBLE_EQ(Num(m, "SUMVR_"), budget ? 1 : 3) << budget;
        EXPECT_DOUBLE_EQ(Num(r, "SUMPR_"), budget ? 0 : 10) << budget;
        EXPECT_DOUBLE_EQ(Num(r, "SUMVR_"), budget ? 0 : 3) << budget;
        // The card: 16 units, ПР 30 + 20 - 10 = 40, ВР 10 + 5 - 3 = 12.
        EXPECT_DOUBLE_EQ(Num(c, "ESUMPR_"), budget ? 0 : 40) << budget;
        EXPECT_DOUBLE_EQ(Num(c, "ESUMVR_"), budget ? 0 : 12) << budget;
        EXPECT_DOUBLE_EQ(Num(c, "ECOL_"), 16) << budget;
    }
}

}  // namespace
