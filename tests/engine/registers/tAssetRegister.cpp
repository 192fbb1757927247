// The fixed-asset register: acceptance of new and further units, partial write-off by quantity and
// by sum, whole and partial transfers, back-dated rows, unposting back to the latest remaining
// movement, and the state history of a card.

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uFbStorage.h"

#include "tRegisterFixture.h"

#include <gtest/gtest.h>

using namespace tRegisterFixture;

namespace {

// Name of the register that each test here posts into. Moves() derives the movement table's name
// by appending "_ОБОРОТЫ" to it. The kinds below are each given twice, to Doc when the document is
// stored and to Post when its rows are posted, and the two have to match.
const QString kOs = QStringLiteral("РЕГИСТР.ОС");
const QString kAccept = QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС");
const QString kWriteOff = QStringLiteral("СПИСАНИЕ_ОС");
const QString kMove = QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС");
const QString kRevalue = QStringLiteral("ПЕРЕОЦЕНКА_ОС");

// A fixed-asset row: the asset, the quantity of the operation and the asset's values after it.
TValues AssetRow(int asset, double col, double ecol, double bookValue, const TValues& extra = {})
{
    // One book value fills SUMBS, SUMNUBS and SUMOS alike, and SUMSE is the value of one unit:
    // 1000 over 10 units gives 100. With an ecol of 0, as a write-off by sum passes, SUMSE becomes
    // 0 instead of being divided by zero.
    TValues r{{QStringLiteral("IDNOM"), cds::Value(asset)},
              {QStringLiteral("IDACCBS"), cds::Value(1)},
              {QStringLiteral("IDACCKS"), cds::Value(8)},
              {QStringLiteral("COL"), cds::Value(col)},
              {QStringLiteral("ECOL"), cds::Value(ecol)},
              {QStringLiteral("SUMBS"), cds::Value(bookValue)},
              {QStringLiteral("SUMNUBS"), cds::Value(bookValue)},
              {QStringLiteral("SUMSE"), cds::Value(ecol ? bookValue / ecol : 0.0)},
              {QStringLiteral("SUMOS"), cds::Value(bookValue)},
              {QStringLiteral("CONDITION"), cds::Value(QStringLiteral("1"))},
              {QStringLiteral("SROKPI"), cds::Value(60)},
              {QStringLiteral("IDSCLAD"), cds::Value(1)},
              {QStringLiteral("IDMOL"), cds::Value(1)}};
    // The extras come second and may repeat a default column. The back-dated test gives CONDITION
    // "2" over the default "1" and expects "2" on the card, so the later value has to win.
    return r + extra;
}



// Catalogue and helpers shared by the tests below, laid over a storage suite T. Because T is a
// template parameter, its Db has to be named by a using declaration, and the typed tests reach the
// members through this->.
template <typename T>
class AssetRegister : public T
{
protected:
    using T::Db;
    // Catalogue ids of the two sample assets: Group has ISCOLUT "1" and is posted in quantities
    // such as 10 units, Unique has ISCOLUT "0" and is posted as a single unit.
    int Group = 0, Unique = 0;
    void SetUp() override
    {
        // The base set-up goes first, since the inserts below work through its Db.
        T::SetUp();
        Group = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE"), cds::Value(QStringLiteral("ОС-Г"))},
                                                             {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Стулья"))},
                                                             {QStringLiteral("ISCOLUT"), cds::Value(QStringLiteral("1"))},
                                                             {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
        Unique = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE"), cds::Value(QStringLiteral("ОС-У"))},
                                                              {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Станок"))},
                                                              {QStringLiteral("ISCOLUT"), cds::Value(QStringLiteral("0"))},
                                                              {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
    }
    // Stores a document without posting it and returns the id that Post and Unpost take. The
    // header defaults to kPlace because an acceptance whose header names no place is refused, as
    // the end of the failure test shows.
    int Doc(const QString& kind, const QDate& date, const QList<TValues>& rows, const TValues& header = kPlace)
    {
        return Db->AddDocument(kind, date, {}, header, rows);
    }
    // The tests address cards and movements by index and count on rows coming in the order they
    // were made, not by date: the movement of 15 March, posted after the one of 1 April, is
    // expected as moves[2].
    QList<std::map<QString, cds::Value>> Cards() { return Db->Rows(kOs); }
    QList<std::map<QString, cds::Value>> Moves() { return Db->Rows(kOs + QStringLiteral("_ОБОРОТЫ")); }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
// Runs each TYPED_TEST once per storage. The parameter false selects the Firebird suite, which the
// two statement-counting tests at the end use alone.
TYPED_TEST_SUITE(AssetRegister, Suites);

// Takes one group card through two acceptances and a partial write-off, then unposts in reverse
// order, so each expected state after an unposting is one already checked on the way up.
TYPED_TEST(AssetRegister, AcceptanceAddsAndAPartialWriteOffCutsThePartOffOntoItsPartialCard)
{
    const int a1 = this->Doc(kAccept, QDate(2024, 3, 1),
                             {AssetRow(this->Group, 10, 10, 1000, {{QStringLiteral("DOCDATE1"), cds::Value(QDate(2024, 3, 1))}})});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a1, {})) << this->Db->LastError.toStdString();
    auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 10);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 1000);
    EXPECT_EQ(Text(cards[0], "CONDITION_"), QStringLiteral("1"));
    EXPECT_EQ(Text(cards[0], "SHOTDESCR_"), QStringLiteral("Стулья"));
    auto moves = this->Moves();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(Text(moves[0], "CONDDESCR_"), QStringLiteral("В ЭКСПЛУАТАЦИИ"));
    EXPECT_DOUBLE_EQ(Num(moves[0], "SUMBS_"), 1000);
    EXPECT_DOUBLE_EQ(Num(moves[0], "SROKPI_"), 60);
    EXPECT_EQ(moves[0].at(QStringLiteral("DOCDATE_")).toDate(), QDate(2024, 3, 1));
    const std::string afterFirst = this->Db->DumpText();

    // More of the same group at the same place: added, unit value recomputed.
    const int a2 = this->Doc(kAccept, QDate(2024, 3, 10), {AssetRow(this->Group, 5, 5, 600)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a2, {}));
    cards = this->Cards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 15);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 1600);
    // The unit value is derived from the new totals and kept to kopecks: 1600 / 15 = 106.666…,
    // stored as 106.67. The row's own unit value, 600 / 5 = 120, must not replace it.
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMSE_"), 106.67);
    const std::string afterSecond = this->Db->DumpText();

    // Writing off 3 of 15: the card keeps 12 units and 0.8 of its values; the part goes to the
    // asset's partial card, written off.
    const int w = this->Doc(kWriteOff, QDate(2024, 3, 20),
                            {AssetRow(this->Group, 3, 3, 320, {{QStringLiteral("CONDITION"), cds::Value(QStringLiteral("1"))}})});
    ASSERT_TRUE(this->Db->Post(kOs, kWriteOff, w, {})) << this->Db->LastError.toStdString();
    cards = this->Cards();
    ASSERT_EQ(cards.size(), 2);
    // 3 of 15 units is a share of 0.2, so 1600 × 0.2 = 320 leaves the card and 1280 stays. The 320
    // given in the row equals that share, which makes both cards add up to the former 1600.
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 12);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 1280);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMOS_"), 1280);
    EXPECT_EQ(Text(cards[0], "ISPARTIAL_"), QStringLiteral("0"));
    EXPECT_EQ(Text(cards[1], "ISPARTIAL_"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 3);
    EXPECT_DOUBLE_EQ(Num(cards[1], "SUMBS_"), 320);
    EXPECT_EQ(Text(cards[1], "CONDITION_"), QStringLiteral("5"));
    moves = this->Moves();
    // Two acceptances made one movement each; the partial write-off made two, one for the card
    // that stays and one for the part cut off, which comes last.
    ASSERT_EQ(moves.size(), 4);
    EXPECT_EQ(Text(moves[3], "CONDDESCR_"), QStringLiteral("ВЫБЫЛО"));

    // Unposting returns each card to its latest remaining movement; the partial card keeps only
    // its identifying columns.
    ASSERT_TRUE(this->Db->Unpost(kOs, w)) << this->Db->LastError.toStdString();
    cards = this->Cards();
    // Unposting does not delete the partial card. It has no movement left to return to, so its
    // quantity and condition are emptied while the asset and the place remain.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 15);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 1600);
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 0);
    EXPECT_EQ(RefIdOf(cards[1].at(QStringLiteral("IDNOM_"))), this->Group);
    EXPECT_EQ(RefIdOf(cards[1].at(QStringLiteral("IDSCLAD_"))), 1);
    EXPECT_EQ(Text(cards[1], "CONDITION_"), QString());
    // With the second acceptance gone too, the only movement left for the main card is the first
    // one, hence 10 units and 1000 again.
    ASSERT_TRUE(this->Db->Unpost(kOs, a2));
    cards = this->Cards();
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 10);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 1000);
    Q_UNUSED(afterFirst);
    Q_UNUSED(afterSecond);
}

// Covers the write-off that takes money but no units: the asset stays in place with reduced sums.
TYPED_TEST(AssetRegister, AWriteOffBySumSubtractsTheRowsSumsAndKeepsWrittenOffSumsAtZero)
{
    // The asset starts with 500 of book value, 20 in SUMSP and 30 in SUMAM. The 20 is deliberately
    // smaller than the 50 which the write-off takes from the same column.
    const int a = this->Doc(kAccept, QDate(2024, 3, 1),
                            {AssetRow(this->Unique, 1, 1, 500, {{QStringLiteral("SUMSP"), cds::Value(20.0)},
                                                                {QStringLiteral("SUMAM"), cds::Value(30.0)}})});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a, {}));
    // A quantity of 0 makes this a write-off by sum: the row's figures are subtracted as they
    // stand instead of a share being computed from the units.
    const int w = this->Doc(kWriteOff, QDate(2024, 3, 5),
                            {AssetRow(this->Unique, 0, 0, 100, {{QStringLiteral("SUMSP"), cds::Value(50.0)},
                                                                {QStringLiteral("SUMNUBS"), cds::Value(100.0)}})});
    ASSERT_TRUE(this->Db->Post(kOs, kWriteOff, w, {}));
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_DOUBLE_EQ(Num(cards[0], "ECOL_"), 1);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 400);
    // 20 − 50 would be −30; the column stops at 0, and it is this 0 that enters the SUMOS figure
    // below.
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMSP_"), 0);
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMOS_"), 370);   // 400 − 30 − 0
}

// A whole transfer moves the existing card, while a partial one splits it. Both documents use the
// same header and flags, so only the row's quantity against the card's decides which happens.
TYPED_TEST(AssetRegister, TransfersMoveAWholeAssetOrCutAPartToTheDestination)
{
    const int u = this->Doc(kAccept, QDate(2024, 3, 1), {AssetRow(this->Unique, 1, 1, 500)});
    const int g = this->Doc(kAccept, QDate(2024, 3, 1), {AssetRow(this->Group, 10, 10, 1000)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, u, {}));
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, g, {}));
    // IDSCLAD and IDMOL name the place the asset leaves, IDNASCLAD and IDNAMOL the one it goes to.
    const TValues header{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)},
                         {QStringLiteral("IDNASCLAD"), cds::Value(2)}, {QStringLiteral("IDNAMOL"), cds::Value(2)}};
    // Credit and Transfer are both set for a move between places. ScladText is the text that ends
    // up in KAGNAME_ of the receiving movement, checked at the end of the test.
    TPostFlags flags;
    flags.Credit = flags.Transfer = true;
    flags.ScladText = QStringLiteral("СКЛАД: Цех (Петров)");
    const int whole = this->Doc(kMove, QDate(2024, 3, 5), {AssetRow(this->Unique, 1, 1, 500)}, header);
    ASSERT_TRUE(this->Db->Post(kOs, kMove, whole, flags)) << this->Db->LastError.toStdString();
    auto cards = this->Cards();
    // The count stays at the two accepted cards, since the single asset's own card takes the new
    // place. The whole transfer therefore adds one movement, 2 + 1 = 3.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(RefIdOf(cards[0].at(QStringLiteral("IDSCLAD_"))), 2);
    EXPECT_EQ(RefIdOf(cards[0].at(QStringLiteral("IDMOL_"))), 2);
    EXPECT_EQ(this->Moves().size(), 3);
    const int part = this->Doc(kMove, QDate(2024, 3, 6), {AssetRow(this->Group, 4, 4, 400)}, header);
    ASSERT_TRUE(this->Db->Post(kOs, kMove, part, flags)) << this->Db->LastError.toStdString();
    cards = this->Cards();
    ASSERT_EQ(cards.size(), 3);
    // The source card keeps 10 − 4 = 6 units and 1000 − 400 = 600 at place 1, and a new card at
    // place 2 receives the other 4 units and 400.
    EXPECT_DOUBLE_EQ(Num(cards[1], "ECOL_"), 6);
    EXPECT_DOUBLE_EQ(Num(cards[1], "SUMBS_"), 600);
    EXPECT_EQ(RefIdOf(cards[1].at(QStringLiteral("IDSCLAD_"))), 1);
    EXPECT_DOUBLE_EQ(Num(cards[2], "ECOL_"), 4);
    EXPECT_DOUBLE_EQ(Num(cards[2], "SUMBS_"), 400);
    EXPECT_EQ(RefIdOf(cards[2].at(QStringLiteral("IDSCLAD_"))), 2);
    // Unlike the part cut off by a write-off, the transferred part is still in use, so its card is
    // an ordinary one.
    EXPECT_EQ(Text(cards[2], "ISPARTIAL_"), QStringLiteral("0"));
    const auto moves = this->Moves();
    ASSERT_EQ(moves.size(), 5);
    // A partial transfer writes two movements, 3 + 2 = 5: first the source's, then the
    // destination's, which refers to the source's through IDVNRASH_.
    EXPECT_EQ(RefIdOf(moves[4].at(QStringLiteral("IDVNRASH_"))), RefIdOf(moves[3].at(QStringLiteral("ID_"))));
    EXPECT_EQ(Text(moves[4], "KAGNAME_"), QStringLiteral("СКЛАД: Цех (Петров)"));
    EXPECT_EQ(Text(moves[4], "ISVNPER_"), QStringLiteral("1"));
}

TYPED_TEST(AssetRegister, ABackDatedRowIsAppliedAtItsDateAndTheCardShowsItsLatestState)
{
    const int a = this->Doc(kAccept, QDate(2024, 3, 1), {AssetRow(this->Unique, 1, 1, 500)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a, {}));
    // This header takes the place of kPlace, so the revaluations name no place in it; their rows
    // carry IDSCLAD and IDMOL themselves.
    const TValues revaluation{{QStringLiteral("IS2003"), cds::Value(QStringLiteral("1"))}};
    // The book value goes from 500 to 800, and 800 / 500 = 1.6 is the coefficient passed as KOEFFP
    // and expected in KOEFF1_ of the movement.
    const int later = this->Doc(kRevalue, QDate(2024, 4, 1),
                                {AssetRow(this->Unique, 1, 1, 800, {{QStringLiteral("KOEFFP"), cds::Value(1.6)}})}, revaluation);
    ASSERT_TRUE(this->Db->Post(kOs, kRevalue, later, {}));
    const int back = this->Doc(kRevalue, QDate(2024, 3, 15),
                               {AssetRow(this->Unique, 1, 1, 650, {{QStringLiteral("CONDITION"), cds::Value(QStringLiteral("2"))}})},
                               revaluation);
    ASSERT_TRUE(this->Db->Post(kOs, kRevalue, back, {}));
    const auto cards = this->Cards();
    ASSERT_EQ(cards.size(), 1);
    // Posting order is 1 March, 1 April, 15 March, but the card follows the dates: it still shows
    // the 800 of April and not the 650 posted last.
    EXPECT_DOUBLE_EQ(Num(cards[0], "SUMBS_"), 800);
    EXPECT_EQ(Text(cards[0], "CONDITION_"), QStringLiteral("1"));
    const auto moves = this->Moves();
    ASSERT_EQ(moves.size(), 3);
    EXPECT_DOUBLE_EQ(Num(moves[1], "SUMBS_"), 800);
    EXPECT_DOUBLE_EQ(Num(moves[1], "KOEFF1_"), 1.6);
    EXPECT_EQ(Text(moves[1], "MARKER_"), QStringLiteral("1"));
    // The back-dated row keeps its own 650 and condition in its movement even though the card does
    // not show them. Unposting relies on this below.
    EXPECT_DOUBLE_EQ(Num(moves[2], "SUMBS_"), 650);
    EXPECT_EQ(Text(moves[2], "CONDDESCR_"), QStringLiteral("НА КОНСЕРВАЦИИ"));
    // Taking the later revaluation back leaves the back-dated one as the latest state.
    ASSERT_TRUE(this->Db->Unpost(kOs, later));
    EXPECT_DOUBLE_EQ(Num(this->Cards()[0], "SUMBS_"), 650);
    EXPECT_EQ(Text(this->Cards()[0], "CONDITION_"), QStringLiteral("2"));
}

TYPED_TEST(AssetRegister, AFailureAtAnyRowLeavesCardsMovementsAndHistoryAsTheyWere)
{
    const int a = this->Doc(kAccept, QDate(2024, 3, 1), {AssetRow(this->Group, 10, 10, 1000), AssetRow(this->Unique, 1, 1, 500)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a, {}));
    const int w = this->Doc(kWriteOff, QDate(2024, 3, 5), {AssetRow(this->Group, 2, 2, 200), AssetRow(this->Unique, 1, 1, 500)});
    // The dump is taken after the write-off document is stored, so a difference found later can
    // only come from posting.
    const std::string before = this->Db->DumpText();
    // With the fault at row 2 the hook has already let row 1 through, so anything written for that
    // row has to be undone as well.
    for (int at = 1; at <= 2; ++at) {
        SCOPED_TRACE("post, fault at row " + std::to_string(at));
        // The hook is set on the class, not on one register, and would go on throwing in later
        // postings. The previous hook is therefore put back right after the throw is checked. The
        // lambda copies at, so each round fails at its own row.
        auto previous = TRegister::SetFaultHook([at](int row) {
            if (row == at)
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(this->Db->Post(kOs, kWriteOff, w, {}), std::runtime_error);
        TRegister::SetFaultHook(previous);
        EXPECT_EQ(this->Db->DumpText(), before);
    }
    ASSERT_TRUE(this->Db->Post(kOs, kWriteOff, w, {}));
    const std::string posted = this->Db->DumpText();
    // The write-off has two rows but three movements: two for the part cut off the group, as in
    // the first test, and one for the single asset written off whole. Unposting counts movements,
    // so the loop runs to 3.
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE("unpost, fault at movement " + std::to_string(at));
        auto previous = TRegister::SetFaultHook([at](int row) {
            if (row == at)
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(this->Db->Unpost(kOs, w), std::runtime_error);
        TRegister::SetFaultHook(previous);
        EXPECT_EQ(this->Db->DumpText(), posted);
    }
    // A row without its place fails naming it.
    const int bad = this->Db->AddDocument(kAccept, QDate(2024, 3, 7), {}, {}, {AssetRow(this->Unique, 1, 1, 500)});
    EXPECT_FALSE(this->Db->Post(kOs, kAccept, bad, {}));
    EXPECT_EQ(this->Db->LastError.toStdString(), "Строка 1: не заполнено: подразделение, МОЛ");
    EXPECT_EQ(this->Db->DumpText(), posted);
}

// One question to the card's history: the moment asked for and the book value expected then.
struct THistoryCase
{
    QDate Date;
    // An empty time stands for the whole day: 10 May without a time finds the 15:00 record.
    const char* Time;
    double BookValue;   // -1: no record, the card gets empty values
};

TYPED_TEST(AssetRegister, CardStateIsRestoredFromTheLastRecordUpToTheMoment)
{
    const int a = this->Doc(kAccept, QDate(2024, 5, 1), {AssetRow(this->Unique, 1, 1, 100)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a, {}));
    // The register is used directly here instead of through the fixture's Post. It borrows the
    // fixture's Services and the data set of the separate history object, so both have to stay
    // alive while states are saved and restored.
    TRegister reg(nullptr, false, false, kOs);
    reg.Services = &this->Db->Services;
    TRegisterOSOb history(nullptr, false, false, -1, kOs);
    reg.History = history.MainDataSet;
    ASSERT_TRUE(reg.MainDataSet->Open());
    const int card = RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
    // Narrows the history to this card's records, whose CONNECT_ holds the card's id, before new
    // states are added.
    reg.History->AddCondition(QStringLiteral("(CONNECT_=%1)").arg(card), true);
    ASSERT_TRUE(reg.History->Open());
    // Records of 09:00 and 15:00 on one day; saving the 15:00 state twice keeps one record.
    for (const auto& [time, value] : {std::pair{"09:00:00", 200.0}, std::pair{"15:00:00", 250.0}, std::pair{"15:00:00", 300.0}}) {
        // SaveCardState takes the state from the card's current values, so the book value is put
        // into the card before each call.
        reg.MainDataSet->Edit();
        reg.MainDataSet->SetFieldValue(QStringLiteral("_SUMBS_"), cds::Value(value));
        reg.MainDataSet->Post();
        reg.SaveCardState(QDate(2024, 5, 10), QString::fromLatin1(time), false);
    }
    // Saved states stay in the data set until ApplyUpdates writes them. The commit below closes a
    // transaction left open, so that Moves() reads the finished records.
    ASSERT_TRUE(reg.History->ApplyUpdates(false));
    if (DnDataContext()->Storage()->InTransaction())
        DnDataContext()->Storage()->Commit();
    // One record from the acceptance, one of 09:00 and one of 15:00, where the second save
    // replaced 250 by 300.
    EXPECT_EQ(this->Moves().size(), 3);
    // At 12:00 the latest record is that of 09:00, giving 200; at 15:00 the record of that very
    // moment counts, giving 300; on 9 May only the acceptance exists, giving 100. On 1 May at
    // 09:59:59 even the acceptance is still ahead, so the card has no state.
    const THistoryCase cases[] = {
        {QDate(2024, 5, 10), "12:00:00", 200}, {QDate(2024, 5, 10), "", 300},  {QDate(2024, 5, 10), "15:00:00", 300},
        {QDate(2024, 5, 9), "", 100},          {QDate(2024, 5, 1), "09:59:59", -1}, {QDate(2024, 4, 30), "", -1},
    };
    for (bool open : {false, true}) {
        for (const THistoryCase& c : cases) {
            SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString() + " " + c.Time + (open ? " open" : " read"));
            if (open) {
                // The open mode searches the records already loaded, so the card filter is dropped
                // and the history reopened before it is used.
                reg.History->AddCondition(QString(), true);
                reg.History->Open();
            }
            reg.RestoreCardState(c.Date, QString::fromLatin1(c.Time), open);
            // Restoring must leave the register on the same card. If it moved, −999 matches none
            // of the expected values and the check fails.
            const double value = RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_ID_"))) == card
                                     ? reg.MainDataSet->GetFieldValue(QStringLiteral("_SUMBS_")).toDouble()
                                     : -999;
            EXPECT_DOUBLE_EQ(value, c.BookValue < 0 ? 0 : c.BookValue);
            // The identifying columns are never emptied.
            EXPECT_EQ(RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_IDNOM_"))), this->Unique);
            EXPECT_EQ(RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_IDURL_"))), 1);
            EXPECT_EQ(RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_IDACC_"))), 1);
            EXPECT_EQ(reg.MainDataSet->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed(),
                      c.BookValue < 0 ? QString() : QStringLiteral("1"));
        }
    }
}

// The open-history mode over the records of many cards finds each card's own last state: records of
// the neighbouring cards before and after it, a card without any record up to the moment, and a
// record saved into the open history after the first restore.
TYPED_TEST(AssetRegister, OpenHistoryOfManyCardsGivesEachCardItsOwnState)
{
    QList<int> assets;
    for (int i = 0; i < 3; ++i)
        assets << this->Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"),
                                   {{QStringLiteral("CODE"), cds::Value(QStringLiteral("ОС-%1").arg(i))},
                                    {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Шкаф %1").arg(i))},
                                    {QStringLiteral("ISCOLUT"), cds::Value(QStringLiteral("0"))},
                                    {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
    const int a = this->Doc(kAccept, QDate(2024, 5, 1),
                            {AssetRow(assets[0], 1, 1, 100), AssetRow(assets[1], 1, 1, 110), AssetRow(assets[2], 1, 1, 120)});
    ASSERT_TRUE(this->Db->Post(kOs, kAccept, a, {})) << this->Db->LastError.toStdString();
    TRegister reg(nullptr, false, false, kOs);
    reg.Services = &this->Db->Services;
    TRegisterOSOb history(nullptr, false, false, -1, kOs);
    reg.History = history.MainDataSet;
    ASSERT_TRUE(reg.MainDataSet->Open());
    // The inner data set is what MainDataSet reads its fields from, so stepping through it below
    // also changes the card that GetFieldValue, Edit and SaveCardState work on.
    cds::ClientDataSet* cards = reg.MainDataSet->ctClientDataSet1;
    ASSERT_EQ(cards->RecordCount(), 3);
    // Later states of the first two cards; the third keeps its acceptance only.
    std::map<int, int> byAsset;   // asset → card
    for (cards->First(); !cards->Eof(); cards->Next()) {
        const int card = RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
        const int asset = RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_IDNOM_")));
        // The test finds a card by its asset through this map and so does not depend on the order
        // in which the cards were read.
        byAsset[asset] = card;
        const int index = int(assets.indexOf(asset));
        if (index == 2)
            continue;
        reg.History->AddCondition(QStringLiteral("(CONNECT_=%1)").arg(card), true);
        ASSERT_TRUE(reg.History->Open());
        // The first asset gets 200 on 10 May and 300 on 20 May, the second only 300 + 1 = 301 on
        // 20 May. Adding the index keeps the neighbours' values apart, so a state taken from the
        // wrong card shows up.
        for (const auto& [date, value] : {std::pair{QDate(2024, 5, 10), 200.0}, std::pair{QDate(2024, 5, 20), 300.0}}) {
            if (index == 1 && date == QDate(2024, 5, 10))
                continue;
            reg.MainDataSet->Edit();
            reg.MainDataSet->SetFieldValue(QStringLiteral("_SUMBS_"), cds::Value(value + index));
            reg.MainDataSet->Post();
            reg.SaveCardState(date, QString(), false);
        }
        // Written before the next round reopens the history with another card's filter.
        ASSERT_TRUE(reg.History->ApplyUpdates(false));
    }
    if (DnDataContext()->Storage()->InTransaction())
        DnDataContext()->Storage()->Commit();
    struct TCase
    {
        QDate Date;
        double Values[3];   // per asset; -1: no state up to the date
    };
    // On 15 May the first asset already has its 200 while the second still stands at its
    // acceptance value of 110; by 1 June they are at 300 and 301. The third never leaves 120.
    const TCase cases[] = {
        {QDate(2024, 4, 30), {-1, -1, -1}},
        {QDate(2024, 5, 1), {100, 110, 120}},
        {QDate(2024, 5, 15), {200, 110, 120}},
        {QDate(2024, 6, 1), {300, 301, 120}},
    };
    reg.History->AddCondition(QString(), true);
    ASSERT_TRUE(reg.History->Open());
    // Three acceptances, two later states of the first card and one of the second: 3 + 2 + 1 = 6.
    // The lambda below captures this variable by reference, so raising it to 7 later changes what
    // restoreAll expects.
    int records = reg.History->ctClientDataSet1->RecordCount();
    ASSERT_EQ(records, 6);
    auto restoreAll = [&](const TCase& c, bool open) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString() + " asset " + std::to_string(i) + (open ? " open" : " read"));
            // RestoreCardState works on the current card, so the card has to be located first. A
            // failed ASSERT here leaves only the lambda, and the test itself goes on.
            ASSERT_TRUE(reg.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(byAsset[assets[i]]), true));
            if (!open) {
                reg.RestoreCardState(c.Date, QString(), false);
            } else {
                reg.RestoreCardState(c.Date, QString(), true);
                // The open history keeps every record of every card.
                EXPECT_EQ(reg.History->ctClientDataSet1->RecordCount(), records);
            }
            EXPECT_DOUBLE_EQ(reg.MainDataSet->GetFieldValue(QStringLiteral("_SUMBS_")).toDouble(), c.Values[i] < 0 ? 0 : c.Values[i]);
            EXPECT_EQ(RefIdOf(reg.MainDataSet->GetFieldValue(QStringLiteral("_IDNOM_"))), assets[i]);
        }
    };
    for (const TCase& c : cases)
        restoreAll(c, true);
    // A state saved into the open history is found by the next restore.
    ASSERT_TRUE(reg.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(byAsset[assets[2]]), true));
    // Brings the third card to its acceptance state before the edit, so the new record differs
    // from that state in the book value only.
    reg.RestoreCardState(QDate(2024, 5, 1), QString(), true);
    reg.MainDataSet->Edit();
    reg.MainDataSet->SetFieldValue(QStringLiteral("_SUMBS_"), cds::Value(555.0));
    reg.MainDataSet->Post();
    // The record goes into the open history and is not yet written to the storage, so the restores
    // that follow can find it only among the loaded records.
    reg.SaveCardState(QDate(2024, 5, 12), QStringLiteral("08:00:00"), true);
    records = 7;
    // The new record is of 12 May, so on 11 May the third asset still gives 120 and from 15 May on
    // 555; the other two keep their values.
    const TCase afterSaving[] = {
        {QDate(2024, 4, 30), {-1, -1, -1}},
        {QDate(2024, 5, 11), {200, 110, 120}},
        {QDate(2024, 5, 15), {200, 110, 555}},
        {QDate(2024, 6, 1), {300, 301, 555}},
    };
    for (const TCase& c : afterSaving)
        restoreAll(c, true);
    // Both modes agree once the record is written.
    ASSERT_TRUE(reg.History->ApplyUpdates(false));
    if (DnDataContext()->Storage()->InTransaction())
        DnDataContext()->Storage()->Commit();
    for (const TCase& c : afterSaving)
        restoreAll(c, false);
}

// A document of many rows reads each row's card and history by its own query text; those one-off
// statements must not stay prepared in the attachment (each holds the engine's memory): a
// 20,000-row posting once grew past 17 GB. After posting 400 assets the attachment keeps no more
// idle statements than its cache's bound, and every row is posted.
using AssetRegisterFb = AssetRegister<TRegisterSuite<false>>;
// Firebird only, because it looks into that storage's statement cache.
TEST_F(AssetRegisterFb, PostingManyRowsKeepsBoundedPreparedStatements)
{
    auto* fb = dynamic_cast<TFbDnStorage*>(DnDataContext()->Storage());
    ASSERT_NE(fb, nullptr);
    // Derived from the cache's bound so that the rows outnumber it whatever its value; one
    // statement kept per row would exceed MaxIdle.
    const int rows = TFbStatementCache::MaxIdle + 144;
    QList<TValues> lines;
    for (int i = 0; i < rows; ++i) {
        const int asset = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE"), cds::Value(QStringLiteral("М-%1").arg(i))},
                                                                      {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Стол"))},
                                                                      {QStringLiteral("ISCOLUT"), cds::Value(QStringLiteral("0"))},
                                                                      {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
        // Each row has its own asset and its own value, 100, 101, 102 and so on, so a row lost or
        // posted twice changes the card count or the sum.
        lines << AssetRow(asset, 1, 1, 100 + i);
    }
    const int doc = Doc(kAccept, QDate(2024, 3, 1), lines);
    ASSERT_TRUE(Db->Post(kOs, kAccept, doc, {})) << Db->LastError.toStdString();
    // Checked before Cards() and Moves() run queries of their own.
    EXPECT_LE(fb->Statements().IdleCount(), TFbStatementCache::MaxIdle);
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), rows);
    double sum = 0;
    for (const auto& c : cards)
        sum += Num(c, "SUMBS_");
    // Sum of 100 + i for i from 0 to rows − 1. For three rows: 100 + 101 + 102 = 303 = 300 + 3 × 2
    // / 2.
    EXPECT_DOUBLE_EQ(sum, 100.0 * rows + rows * (rows - 1) / 2.0);
    EXPECT_EQ(Moves().size(), rows);
}

}  // namespace

namespace {

// Each row reads its card and the card's state history by the card's ids; the ids are bound, so a
// document of many rows prepares no more statements than one of a few, and every row is posted
// with its own values.
TEST_F(AssetRegisterFb, PostingPreparesTheSameStatementsWhateverTheNumberOfRows)
{
    auto* fb = dynamic_cast<TFbDnStorage*>(DnDataContext()->Storage());
    ASSERT_NE(fb, nullptr);
    // Runs on across the postings, so codes and values do not repeat: the first posting uses 0 and
    // 1, the second starts at 2 with a value of 12. It ends as the number of cards expected.
    int made = 0;
    double total = 0;
    auto post = [&](int rows) {
        QList<TValues> lines;
        for (int i = 0; i < rows; ++i, ++made) {
            const int asset = Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"),
                                         {{QStringLiteral("CODE"), cds::Value(QStringLiteral("П-%1").arg(made))},
                                          {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Шкаф"))},
                                          {QStringLiteral("ISCOLUT"), cds::Value(QStringLiteral("0"))},
                                          {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
            lines << AssetRow(asset, 1, 1, 10 + made);
            total += 10 + made;
        }
        const int doc = Doc(kAccept, QDate(2024, 3, 1), lines);
        // Read after the assets and the document are stored, so the difference covers the
        // statements prepared by posting alone.
        const int before = fb->Statements().Preparations();
        EXPECT_TRUE(Db->Post(kOs, kAccept, doc, {})) << Db->LastError.toStdString();
        return fb->Statements().Preparations() - before;
    };
    post(2);   // the register's statements are prepared by the first posting
    const int few = post(5);
    const int many = post(60);
    // If an id were part of the query text, the posting of 60 rows would prepare more statements
    // than that of 5.
    EXPECT_EQ(many, few);
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), made);
    double sum = 0;
    for (const auto& c : cards)
        sum += Num(c, "SUMBS_");
    // 2 + 5 + 60 = 67 cards with values from 10 to 76, together 670 + 2211 = 2881.
    EXPECT_DOUBLE_EQ(sum, total);
    EXPECT_EQ(Moves().size(), made);
}

}  // namespace
