// Balances of a stock card at any dates on both sides of the start-balance date, corrections of
// the month left out, unit costs kept or recomputed by the valuation method, the locate mode over
// many cards, and merging of a redundant card.

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/registers/uRegister.h"

#include "tRegisterFixture.h"

#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace {

const QString kMaterials = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
const QString kMaterialMoves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");

template <typename T>
class CardBalances : public T
{
protected:
    using T::Db;
    // Adds a card with its begin balance and returns its id. One cost fills both cost columns, so
    // a test can expect the same figure in each, and the unit costs are derived: 100 for 10 units
    // gives 10. A zero quantity gives a unit cost of 0 instead of a division by zero.
    int Card(int item, double qty, double cost)
    {
        return Db->Insert(kMaterials, {{QStringLiteral("IDNOM"), cds::Value(item)},
                                 {QStringLiteral("IDURL"), cds::Value(1)},
                                 {QStringLiteral("BCOL"), cds::Value(qty)},
                                 {QStringLiteral("BSUMSEB"), cds::Value(cost)},
                                 {QStringLiteral("BSNUSEB"), cds::Value(cost)},
                                 {QStringLiteral("BSUMEDSEB"), cds::Value(qty ? cost / qty : 0.0)},
                                 {QStringLiteral("BSNUEDSEB"), cds::Value(qty ? cost / qty : 0.0)}});
    }
    // A movement: date, taking or adding, quantity, cost, written-off sum, correction.
    void Move(int card, const QDate& date, bool credit, double qty, double cost, double writtenOff = 0, bool correction = false)
    {
        // The quantity goes to CREDCOL or DEBCOL and the other column is left unset, so ISCREDIT
        // and the filled column always agree. The cost carries no sign; the direction comes from
        // ISCREDIT.
        Db->Insert(kMaterialMoves, {{QStringLiteral("CONNECT"), cds::Value(card)},
                            {QStringLiteral("DOCDATE"), cds::Value(date)},
                            {QStringLiteral("ISCREDIT"), cds::Value(credit ? QStringLiteral("1") : QStringLiteral("0"))},
                            {QStringLiteral("ISCORR"), cds::Value(correction ? QStringLiteral("1") : QStringLiteral("0"))},
                            {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                            {QStringLiteral("SUMSEB"), cds::Value(cost)},
                            {QStringLiteral("SNUSEB"), cds::Value(cost)},
                            {QStringLiteral("SUMAM"), cds::Value(writtenOff)}});
    }
    // Callers pass the name with its trailing underscore and only the leading one is added here:
    // "ECOL_" reads the field "_ECOL_" of the current card.
    static double Get(TRegister& reg, const char* column)
    {
        return reg.MainDataSet->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toDouble();
    }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
// Each TYPED_TEST below is instantiated twice, once for each TRegisterSuite variant, so a new test
// has to hold for both. Since the base class depends on T, inherited members must be reached
// through this->.
TYPED_TEST_SUITE(CardBalances, Suites);

// One row of the balance table: the dates and method to calculate with, then the expected results.
// A null QDate in Begin or End means that this side is not limited.
struct TBalanceCase
{
    const char* Name;
    QDate Begin, End;
    bool ExcludeCorrections;
    const char* Method;
    double EndQty, EndCost, EndWrittenOff, EndUnit, BeginQty, BeginCost;
};

TYPED_TEST(CardBalances, BalancesAtAnyDatesOnBothSidesOfTheStartBalanceDate)
{
    // Begin balances at 1 January 2024: 10 units for 100.
    const int card = this->Card(7, 10, 100);
    this->Move(card, QDate(2023, 12, 20), false, 2, 20);          // before the start: never in a later end
    // The only movement with a written-off sum, so ESUMAM_ is expected to be 7 when the end date
    // takes in 10 January, and 0 for the ends in December.
    this->Move(card, QDate(2024, 1, 10), false, 5, 50, 7);
    this->Move(card, QDate(2024, 2, 10), true, 3, 30);
    this->Move(card, QDate(2024, 2, 15), true, 0, 4, 0, true);    // a correction adds even when "taking"
    const QDate none;
    // With no end date the quantity is 10 + 5 - 3 = 12 and the cost 100 + 50 - 30 + 4 = 124. The
    // unit cost 124 / 12 must come out rounded to six places, because the comparison with
    // 10.333333 is nearly exact. Ends and begins before the start are counted backwards: without
    // the receipt of 20 December, 10 - 2 = 8 units for 80. Leaving out the February correction
    // gives 120 / 12 = 10. Under method "1" the unit cost stays 10 although the cost is 124.
    const TBalanceCase cases[] = {
        {"all movements", none, none, false, "5", 12, 124, 7, 10.333333, 10, 100},
        {"end in January", none, QDate(2024, 1, 31), false, "5", 15, 150, 7, 10, 10, 100},
        {"end the day before the start", none, QDate(2023, 12, 31), false, "5", 10, 100, 0, 10, 10, 100},
        {"end before the start", none, QDate(2023, 12, 10), false, "5", 8, 80, 0, 10, 10, 100},
        {"begin after the start", QDate(2024, 2, 1), none, false, "5", 12, 124, 7, 10.333333, 15, 150},
        {"begin before the start", QDate(2023, 12, 1), none, false, "5", 12, 124, 7, 10.333333, 8, 80},
        {"begin at the start", QDate(2024, 1, 1), none, false, "5", 12, 124, 7, 10.333333, 10, 100},
        {"corrections of the month left out", none, QDate(2024, 2, 29), true, "5", 12, 120, 7, 10, 10, 100},
        {"FIFO keeps its unit cost", none, none, false, "1", 12, 124, 7, 10, 10, 100},
        {"all taken", none, QDate(2024, 2, 10), false, "5", 12, 120, 7, 10, 10, 100},
    };
    for (const TBalanceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The method is set before the register calculates, since it decides whether the end unit
        // cost is recomputed ("5") or kept from the card ("1").
        this->Db->Services.DefaultMethod = QString::fromLatin1(c.Method);
        TRegister reg(nullptr, false, false, kMaterials);
        reg.Services = &this->Db->Services;
        reg.StartBalanceDate = QDate(2024, 1, 1);
        TRegisterOb moves(nullptr, false, false, -1, kMaterials);
        // The register works on the movement dataset of a separate object, so moves has to stay
        // alive for as long as reg uses Movements.
        reg.Movements = moves.MainDataSet;
        // No card is located after opening: the test has added just one, and the calculation works
        // on the current record.
        ASSERT_TRUE(reg.MainDataSet->Open());
        // The movements of the current card have to be found before the balances are calculated,
        // and both calls must be given the same mode flag, here false.
        ASSERT_TRUE(reg.FindCardMovements(false));
        reg.CalcCardBalances(false, c.ExcludeCorrections, c.Begin, c.End);
        EXPECT_DOUBLE_EQ(this->Get(reg, "ECOL_"), c.EndQty);
        EXPECT_DOUBLE_EQ(this->Get(reg, "ESUMSEB_"), c.EndCost);
        EXPECT_DOUBLE_EQ(this->Get(reg, "ESNUSEB_"), c.EndCost);
        EXPECT_DOUBLE_EQ(this->Get(reg, "ESUMAM_"), c.EndWrittenOff);
        EXPECT_DOUBLE_EQ(this->Get(reg, "ESUMEDSEB_"), c.EndUnit);
        EXPECT_DOUBLE_EQ(this->Get(reg, "BCOL_"), c.BeginQty);
        EXPECT_DOUBLE_EQ(this->Get(reg, "BSUMSEB_"), c.BeginCost);
        // Nothing is written to the database by the calculation.
        reg.MainDataSet->CancelUpdates();
    }
}

TYPED_TEST(CardBalances, LocateModeWalksOnlyTheCardsOwnMovementsAndACardWithoutMovementsKeepsItsBegin)
{
    this->Db->Services.DefaultMethod = QStringLiteral("5");
    const int first = this->Card(7, 1, 10);
    const int second = this->Card(8, 4, 20);
    const int third = this->Card(9, 3, 9);
    // The movements of the two cards are interleaved on purpose, so a walk that ran past its own
    // card would give wrong sums. The first card ends at 1 + 9 - 5 = 5 units for 10 + 90 - 50 =
    // 50, the second at 4 - 1 + 2 = 5 units for 20 - 5 + 11 = 26.
    this->Move(first, QDate(2024, 3, 1), false, 9, 90);
    this->Move(second, QDate(2024, 3, 2), true, 1, 5);
    this->Move(first, QDate(2024, 3, 3), true, 5, 50);
    this->Move(second, QDate(2024, 3, 4), false, 2, 11);
    TRegister reg(nullptr, false, false, kMaterials);
    reg.Services = &this->Db->Services;
    reg.StartBalanceDate = QDate(2024, 1, 1);
    TRegisterOb moves(nullptr, false, false, -1, kMaterials);
    reg.Movements = moves.MainDataSet;
    ASSERT_TRUE(reg.Movements->Open());
    // Locate mode uses one movement set opened in advance for all cards. Sorting it by card id
    // brings each card's movements together, though they were inserted in turns.
    reg.Movements->SetIndexFields(QStringLiteral("_CONNECT_"));
    ASSERT_TRUE(reg.MainDataSet->Open());
    reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
    std::map<int, std::pair<double, double>> result;
    cds::ClientDataSet* cards = reg.MainDataSet->ctClientDataSet1;
    for (cards->First(); !cards->Eof(); cards->Next()) {
        const int id = RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
        // False here means only that the card has no movements, which is right for the third one.
        // The calculation must still run and succeed for it, so that its end balance is filled
        // from the begin balance.
        EXPECT_EQ(reg.FindCardMovements(true), id != third);
        EXPECT_EQ(reg.CalcCardBalances(true, false, QDate(), QDate()), true);
        result[id] = {this->Get(reg, "ECOL_"), this->Get(reg, "ESUMSEB_")};
    }
    EXPECT_EQ(result[first], std::make_pair(5.0, 50.0));
    EXPECT_EQ(result[second], std::make_pair(5.0, 26.0));
    EXPECT_EQ(result[third], std::make_pair(3.0, 9.0));
    // The loop ends with the cursor still on the last card, which in id order is the third, so the
    // unit cost is 9 / 3 = 3.
    EXPECT_DOUBLE_EQ(this->Get(reg, "ESUMEDSEB_"), 3);
}

TYPED_TEST(CardBalances, MergingRepointsTheMovementsAndAddsTheBeginOnlyToTheCardBefore)
{
    const int target = this->Card(7, 10, 100);
    const int redundant = this->Card(7, 2, 20);
    const int other = this->Card(8, 1, 1);
    this->Move(redundant, QDate(2024, 3, 1), false, 1, 10);
    this->Move(redundant, QDate(2024, 3, 2), true, 1, 10);
    // Both passes use the same three cards. In id order the target stands directly before the
    // redundant card, while the card before the other one is the redundant card. So only the first
    // pass may add to the target's begin balance.
    for (const bool beforeIsTarget : {true, false}) {
        SCOPED_TRACE(beforeIsTarget ? "target before" : "another card before");
        TRegister reg(nullptr, false, false, kMaterials);
        reg.Services = &this->Db->Services;
        TRegisterOb moves(nullptr, false, false, -1, kMaterials);
        reg.Movements = moves.MainDataSet;
        ASSERT_TRUE(reg.MainDataSet->Open());
        reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
        const int current = beforeIsTarget ? redundant : other;
        ASSERT_TRUE(reg.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(current), true, cds::LocateDefault));
        // The other card has no movements, so a successful search is required only in the first
        // pass.
        ASSERT_TRUE(reg.FindCardMovements(false) || !beforeIsTarget);
        // The sums are passed in, not read from the current card. In the first pass they give 10 +
        // 2 = 12 units, 100 + 20 = 120 cost and 0 + 1.5 = 1.5 written off. In the second the call
        // also succeeds but leaves the target at 10 and 100.
        EXPECT_TRUE(reg.MergeIntoCard(target, 2, 20, 20, 1.5));
        // The merge must leave the cursor on the card it started from, because a caller walking
        // the cards would otherwise lose its place.
        EXPECT_EQ(RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_ID_"))), current);
        ASSERT_TRUE(reg.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(target), true, cds::LocateDefault));
        EXPECT_DOUBLE_EQ(this->Get(reg, "BCOL_"), beforeIsTarget ? 12 : 10);
        EXPECT_DOUBLE_EQ(this->Get(reg, "BSUMSEB_"), beforeIsTarget ? 120 : 100);
        EXPECT_DOUBLE_EQ(this->Get(reg, "BSUMAM_"), beforeIsTarget ? 1.5 : 0);
        if (beforeIsTarget) {
            // The new card id is only in the dataset until the updates are applied, and Rows reads
            // the table through a dataset of its own.
            ASSERT_TRUE(reg.Movements->ApplyUpdates(false));
            for (const auto& m : this->Db->Rows(kMaterialMoves))
                EXPECT_EQ(RefIdOf(m.at(QStringLiteral("CONNECT_"))), target);
        }
        // The changed begin balances are dropped, so the second pass again finds the target at 10
        // units for 100.
        reg.MainDataSet->CancelUpdates();
        if (DnDataContext()->Storage()->InTransaction())
            DnDataContext()->Storage()->Commit();
    }
}

}  // namespace

namespace {

// The configuration's own answers: the legal entity's method, "0" deferring to the item kind's.
TYPED_TEST(CardBalances, TheValuationMethodComesFromTheLegalEntityOrTheItemKind)
{
    // The fallback goes from the item through IDVIDNOM to its kind, whose METODSPIS holds the
    // method "1".
    const int fifo = this->Db->Insert(QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), {{QStringLiteral("METODSPIS"), cds::Value(QStringLiteral("1"))}});
    const int item = this->Db->Insert(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("IDVIDNOM"), cds::Value(fifo)}});
    const int deferring = this->Db->Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("METODTMC"), cds::Value(QStringLiteral("0"))},
                                                                             {QStringLiteral("METODTOV"), cds::Value(QStringLiteral("6"))}});
    const int average = this->Db->Insert(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("METODTMC"), cds::Value(QStringLiteral("5"))}});
    TRegister reg(nullptr, false, false, kMaterials);   // opens the books afresh
    // TRegisterServices itself is asked here, not the fixture's Services, whose DefaultMethod
    // would hide the lookup.
    TRegisterServices services;
    EXPECT_EQ(services.WriteOffMethod(deferring, item, false), QStringLiteral("1"));
    EXPECT_EQ(services.WriteOffMethod(average, item, false), QStringLiteral("5"));
    // The last argument selects the field of the legal entity: true reads METODTOV, here "6",
    // which needs no fallback; false reads METODTMC.
    EXPECT_EQ(services.WriteOffMethod(deferring, item, true), QStringLiteral("6"));
    // No item has this id, so there is no kind to defer to and the entity's own "0" comes back.
    EXPECT_EQ(services.WriteOffMethod(deferring, 987654, false), QStringLiteral("0"));
}

}  // namespace
