// The rebuild of a materials register damaged on purpose, on embedded Firebird and on a dBASE
// folder: duplicate cards merged into the kept one (movements, begin balances, correcting records
// of one date and time folded), movements without their card, document or operation or posted by
// an operation of the goods register deleted (correcting records and the ones marked kept), the
// balances recomputed — afterwards every card's end equals its begin plus its movements, worked
// out again here from the rows read back; a failed merge leaves both cards as they were.

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uCheckSCardRegister.h"

#include "tRegisterFixture.h"
#include "tStockCards.h"
#include "tStockChecks.h"

#include <gtest/gtest.h>

namespace tCheckSCard {

using namespace tRegisterFixture;

const QString kMat = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kMoves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");

template <typename T>
class CheckSCard : public T
{
protected:
    using T::Db;
    int Kept = 0, Duplicate = 0, Fifo1 = 0, Fifo2 = 0, Empty = 0;
    int LostCard = 0, LostDocument = 0, OtherRegister = 0, KeptCorrection = 0, KeptMarked = 0, Good = 0;

    void SetUp() override
    {
        T::SetUp();
        Db->Services.Methods = {{1, QStringLiteral("5")}, {2, QStringLiteral("1")}};
        const int ownOp = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("REGSCLAD"), cds::Value(QStringLiteral("Материалы"))}});
        const int goodsOp = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("REGSCLAD"), cds::Value(QStringLiteral("Товары"))}});
        const int doc = Db->Insert(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDHOPER"), cds::Value(ownOp)}});
        const int goodsDoc = Db->Insert(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDHOPER"), cds::Value(goodsOp)}});
        // Item 1 ("5"): two cards that differ only in their begin unit cost, the second repeating the first.
        Kept = AddCard(1, 10, 100, 10, /*wrong end*/ 999);
        Duplicate = AddCard(1, 5, 60, 12, 60);
        Good = AddMove(Kept, doc, false, 4, 40);
        AddMove(Duplicate, doc, true, 3, 36);
        // Correcting records of one date and time on both cards: they cancel out after the merge.
        AddCorrection(Kept, 2.5);
        AddCorrection(Duplicate, -2.5);
        // Item 2 (FIFO): cards of different unit costs stay apart.
        Fifo1 = AddCard(2, 1, 10, 10, 10);
        Fifo2 = AddCard(2, 1, 12, 12, 12);
        // An empty card without movements.
        Empty = AddCard(3, 0, 0, 0, 0);
        // The damage: a movement without its card, one whose document is gone, one posted by an
        // operation of the goods register; a correcting record and a movement marked ISINBT_ stay.
        LostCard = AddMove(999999, doc, false, 1, 1);
        LostDocument = AddMove(Fifo1, 888888, false, 1, 1);
        OtherRegister = AddMove(Fifo1, goodsDoc, false, 1, 1);
        KeptMarked = Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(Fifo2)},
                                         {QStringLiteral("ISINBT"), cds::Value(QStringLiteral("1"))},
                                         {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 2, 1))},
                                         {QStringLiteral("DEBCOL"), cds::Value(2.0)},
                                         {QStringLiteral("SUMSEB"), cds::Value(30.0)}});
        KeptCorrection = AddCorrection(Fifo2, 1.25, QDate(2024, 2, 29));
    }
    int AddCard(int item, double qty, double sum, double unit, double endSum)
    {
        return tStockCards::AddMaterialsCard(*Db, item, qty, sum,
                                             {{QStringLiteral("BSUMEDSEB"), cds::Value(unit)}, {QStringLiteral("ESUMSEB"), cds::Value(endSum)}});
    }
    int AddMove(int card, int doc, bool credit, double qty, double sum)
    {
        return Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                   {QStringLiteral("IDDOC"), cds::Value(doc)},
                                   {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 2, 10))},
                                   {QStringLiteral("ISCREDIT"), cds::Value(QString::fromLatin1(credit ? "1" : "0"))},
                                   {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                                   {QStringLiteral("SUMSEB"), cds::Value(sum)},
                                   {QStringLiteral("SNUSEB"), cds::Value(sum)}});
    }
    int AddCorrection(int card, double sum, const QDate& date = QDate(2024, 3, 31))
    {
        return Db->Insert(kMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                                   {QStringLiteral("ISCORR"), cds::Value(QStringLiteral("1"))},
                                   {QStringLiteral("DOCDATE"), cds::Value(date)},
                                   {QStringLiteral("DOCTIME"), cds::Value(QStringLiteral("23:59:59"))},
                                   {QStringLiteral("SUMSEB"), cds::Value(sum)},
                                   {QStringLiteral("SNUSEB"), cds::Value(sum)}});
    }
    TProcessingOutcome Run(TCheckSCardRegister& run)
    {
        run.Services = &Db->Services;
        TScriptedMessageBoxes boxes({IDOK});
        const TProcessingOutcome outcome = run.Run();
        boxes.DiscardPending();
        return outcome;
    }
    QList<int> Ids(const QString& key, const QString& condition = QString())
    {
        QList<int> ids;
        for (const auto& row : Db->Rows(key, condition))
            ids << int(Num(row, "ID_"));
        return ids;
    }
    // Every card whose end is not its begin plus its movements, worked out from the rows read back.
    QStringList Mismatches()
    {
        std::map<int, std::tuple<double, double>> totals;
        for (const auto& m : Db->Rows(kMoves)) {
            auto& [q, s] = totals[int(Num(m, "CONNECT_"))];
            const bool corr = Text(m, "ISCORR_") == QLatin1String("1"), credit = Text(m, "ISCREDIT_") == QLatin1String("1");
            q += corr ? 0 : credit ? -Num(m, "CREDCOL_") : Num(m, "DEBCOL_");
            s += corr || !credit ? Num(m, "SUMSEB_") : -Num(m, "SUMSEB_");
        }
        QStringList bad;
        for (const auto& c : Db->Rows(kMat)) {
            const auto [q, s] = totals[int(Num(c, "ID_"))];
            if (std::fabs(Num(c, "BCOL_") + q - Num(c, "ECOL_")) > 1e-6 || std::fabs(Num(c, "BSUMSEB_") + s - Num(c, "ESUMSEB_")) > 0.005)
                bad << QStringLiteral("card %1").arg(Num(c, "ID_"));
        }
        return bad;
    }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
TYPED_TEST_SUITE(CheckSCard, Suites);

TYPED_TEST(CheckSCard, ADamagedRegisterIsRepairedAndItsCardsAddUp)
{
    ASSERT_FALSE(this->Mismatches().isEmpty());
    EXPECT_FALSE(tStockChecks::ReadBack(*this->Db).Mismatches.isEmpty());
    TCheckSCardRegister run;
    run.CheckRedundancy = true;
    run.DeleteEmptyCards = true;
    ASSERT_EQ(this->Run(run), TProcessingOutcome::Done);
    EXPECT_EQ(run.MergedCards, 1);
    EXPECT_EQ(run.DeletedMovements, 3);
    EXPECT_EQ(run.DeletedCards, 1);
    // The duplicate is gone, its movement and begin balances are the kept card's, the two
    // correcting records cancelled out; the FIFO cards stay apart; the empty card is gone.
    EXPECT_EQ(this->Ids(kMat), (QList<int>{this->Kept, this->Fifo1, this->Fifo2}));
    const auto kept = this->Db->Rows(kMat, QStringLiteral("(ID_ = %1)").arg(this->Kept)).front();
    EXPECT_DOUBLE_EQ(Num(kept, "BCOL_"), 15);
    EXPECT_DOUBLE_EQ(Num(kept, "BSUMSEB_"), 160);
    // 15 + 4 - 3 = 16 for 160 + 40 - 36 = 164.
    EXPECT_DOUBLE_EQ(Num(kept, "ECOL_"), 16);
    EXPECT_DOUBLE_EQ(Num(kept, "ESUMSEB_"), 164);
    EXPECT_EQ(this->Ids(kMoves, QStringLiteral("(CONNECT_ = %1)").arg(this->Kept)).size(), 2);
    EXPECT_TRUE(this->Ids(kMoves, QStringLiteral("(CONNECT_ = %1)and(ISCORR_ = '1')").arg(this->Kept)).isEmpty());
    // The damaged movements are gone, the correcting record and the marked one kept.
    const QList<int> moves = this->Ids(kMoves);
    for (int id : {this->LostCard, this->LostDocument, this->OtherRegister})
        EXPECT_FALSE(moves.contains(id)) << id;
    for (int id : {this->KeptCorrection, this->KeptMarked, this->Good})
        EXPECT_TRUE(moves.contains(id)) << id;
    EXPECT_EQ(this->Mismatches(), QStringList());
    // The same read back without the program.
    const tStockChecks::TReadBack read = tStockChecks::ReadBack(*this->Db);
    ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Mismatches, QStringList());

    // A second run finds nothing more to do.
    const QStringList after = this->Db->DumpRegisters();
    TCheckSCardRegister again;
    again.CheckRedundancy = true;
    again.DeleteEmptyCards = true;
    ASSERT_EQ(this->Run(again), TProcessingOutcome::Done);
    EXPECT_EQ(again.FModifiedCount, 0);
    EXPECT_EQ(this->Db->DumpRegisters(), after);
}

TYPED_TEST(CheckSCard, WithoutTheOptionsNoCardIsMergedOrDeleted)
{
    TCheckSCardRegister run;
    ASSERT_EQ(this->Run(run), TProcessingOutcome::Done);
    EXPECT_EQ(run.MergedCards, 0);
    EXPECT_EQ(run.DeletedCards, 0);
    EXPECT_EQ(this->Ids(kMat).size(), 5);
    EXPECT_EQ(this->Mismatches(), QStringList());
}

TYPED_TEST(CheckSCard, AFailedMergeLeavesBothCardsAsTheyWere)
{
    const QStringList before = this->Db->DumpRegisters();
    auto previous = TCheckSCardRegister::SetUnitHook([this](int id) {
        if (id == this->Duplicate)
            throw std::runtime_error("disk");
    });
    TCheckSCardRegister run;
    run.CheckRedundancy = true;
    EXPECT_THROW(this->Run(run), std::runtime_error);
    TCheckSCardRegister::SetUnitHook(previous);
    EXPECT_EQ(run.LastOutcome, TProcessingOutcome::Failed);
    EXPECT_EQ(this->Db->DumpRegisters(), before);
}

}  // namespace tCheckSCard
