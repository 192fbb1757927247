// The rebuild of the fixed-asset register, on embedded Firebird and on a dBASE folder: every card
// restored to its state at the end date from its history, its attributes refreshed from the asset's
// book (the account and budget code only when asked), on a month's first day the residual values
// recomputed and the month's depreciation kept only for a straight-line asset in use with a residual
// value and a useful life, that state recorded at "00:00:01"; lost movements of the period deleted,
// empty cards without history deleted; a second run changes nothing; a failed write changes nothing.

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uCheckSCardRegister.h"

#include "tRegisterFixture.h"
#include "tStockChecks.h"

#include <gtest/gtest.h>

namespace tCheckSCardAssets {

using namespace tRegisterFixture;

const QString kOs = QStringLiteral("РЕГИСТР.ОС");
const QString kMoves = QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ");
const QDate kEnd(2024, 5, 1);

// The values of a straight-line asset worth 1,200 for twelve months, in use, as some moment left it.
TValues AssetState(double depreciated, double month, const TValues& extra = {})
{
    TValues v{{QStringLiteral("ECOL"), cds::Value(1.0)},
              {QStringLiteral("SUMBS"), cds::Value(1200.0)},
              {QStringLiteral("SUMAM"), cds::Value(depreciated)},
              {QStringLiteral("SUMOS"), cds::Value(1200.0 - depreciated)},
              {QStringLiteral("SUMAMM"), cds::Value(month)},
              {QStringLiteral("SUMNUBS"), cds::Value(1200.0)},
              {QStringLiteral("SUMNUAM"), cds::Value(depreciated)},
              {QStringLiteral("SUMNUOS"), cds::Value(1200.0 - depreciated)},
              {QStringLiteral("SUMNUAMM"), cds::Value(month)},
              {QStringLiteral("SROKPI"), cds::Value(12)},
              {QStringLiteral("NSROKPI"), cds::Value(12)},
              {QStringLiteral("CONDITION"), cds::Value(QStringLiteral("1"))}};
    for (const auto& [key, value] : extra) {
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.first == key; });
        if (it == v.end())
            v << std::pair{key, value};
        else
            it->second = value;
    }
    return v;
}

template <typename T>
class CheckSCardAssets : public T
{
protected:
    using T::Db;
    int Lathe = 0, Printer = 0, Car = 0, Empty = 0, LostInPeriod = 0, LostBefore = 0;

    void SetUp() override
    {
        T::SetUp();
        const int lathe = Book("ОС-1", "Станок токарно-винторезный", "1", 11);
        const int printer = Book("ОС-2", "Принтер", "1", 10);
        const int car = Book("ОС-3", "Автомобиль", "2", 10);
        // The lathe: accepted in March, depreciated for April (its residual value left at 1,200 by
        // that record), depreciated further in June; the card stands as June left it, with a name
        // cut short.
        const TValues latheCard = Attributes(lathe, "ОС-1", "Станок", "1");
        Lathe = Card(latheCard + AssetState(300, 100));
        History(Lathe, latheCard + AssetState(0, 0), QDate(2024, 3, 1));
        History(Lathe, latheCard + AssetState(100, 100, {{QStringLiteral("SUMOS"), cds::Value(1200.0)}, {QStringLiteral("SUMNUOS"), cds::Value(1200.0)}}),
                QDate(2024, 4, 30));
        History(Lathe, latheCard + AssetState(300, 100), QDate(2024, 6, 30));
        // The printer is depreciated in full: its month's depreciation goes.
        const TValues printerState = Attributes(printer, "ОС-2", "Принтер", "1") + AssetState(1200, 50);
        Printer = Card(printerState + Moment(QDate(2024, 4, 30)));
        History(Printer, printerState, QDate(2024, 4, 30));
        // The car (not straight-line) with no month's depreciation and right residual values.
        const TValues carState = Attributes(car, "ОС-3", "Автомобиль", "2") + AssetState(400, 0);
        Car = Card(carState + Moment(QDate(2024, 2, 1)));
        History(Car, carState, QDate(2024, 2, 1));
        // An empty card without history, and movements whose card is gone.
        Empty = Card(Attributes(car, "ОС-3", "Автомобиль", "2"));
        LostInPeriod = History(999999, Attributes(car, "ОС-3", "Автомобиль", "2"), QDate(2024, 4, 10));
        LostBefore = History(999998, Attributes(car, "ОС-3", "Автомобиль", "2"), QDate(2023, 12, 1));
    }
    int Book(const char* code, const char* name, const char* method, int account)
    {
        return Db->Insert(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE"), cds::Value(QString::fromUtf8(code))},
                                                           {QStringLiteral("DESCR"), cds::Value(QString::fromUtf8(name))},
                                                           {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                                                           {QStringLiteral("AMSPOSOB"), cds::Value(QString::fromLatin1(method))},
                                                           {QStringLiteral("NAMSPOSOB"), cds::Value(QString::fromLatin1(method))},
                                                           {QStringLiteral("IDACCNOM"), cds::Value(account)},
                                                           {QStringLiteral("IDKBK"), cds::Value(account == 11 ? 7 : 0)}});
    }
    // What a card of the asset copies from the book, as a card and each of its records keep it.
    static TValues Attributes(int asset, const char* code, const char* shortName, const char* method)
    {
        return {{QStringLiteral("IDNOM"), cds::Value(asset)},
                {QStringLiteral("IDURL"), cds::Value(1)},
                {QStringLiteral("SHOTCODE"), cds::Value(QString::fromUtf8(code))},
                {QStringLiteral("SHOTDESCR"), cds::Value(QString::fromUtf8(shortName))},
                {QStringLiteral("AMSPOSOB"), cds::Value(QString::fromLatin1(method))},
                {QStringLiteral("NAMSPOSOB"), cds::Value(QString::fromLatin1(method))}};
    }
    static TValues Moment(const QDate& date)
    {
        return {{QStringLiteral("DOCDATE"), cds::Value(date)}, {QStringLiteral("DOCTIME"), cds::Value(QStringLiteral("10:00:00"))}};
    }
    int Card(const TValues& values) { return Db->Insert(kOs, TValues{{QStringLiteral("IDACC"), cds::Value(10)}} + values); }
    int History(int card, const TValues& state, const QDate& date)
    {
        return Db->Insert(kMoves, TValues{{QStringLiteral("CONNECT"), cds::Value(card)}} + state + Moment(date));
    }
    TProcessingOutcome Run(TCheckSCardRegister& run, const QDate& end = kEnd)
    {
        run.RegisterType = 2;
        run.FBeginDate = QDate(2024, 1, 1);
        run.FEndDate = end;
        run.Services = &Db->Services;
        TScriptedMessageBoxes boxes({IDOK});
        const TProcessingOutcome outcome = run.Run();
        boxes.DiscardPending();
        return outcome;
    }
    std::map<QString, cds::Value> CardRow(int id) { return Db->Rows(kOs, QStringLiteral("(ID_ = %1)").arg(id)).value(0); }
    QList<std::map<QString, cds::Value>> States(int id)
    {
        return Db->Rows(kMoves, QStringLiteral("(CONNECT_ = %1)and(DOCTIME_ = '00:00:01')").arg(id));
    }
};

using Suites = ::testing::Types<TRegisterSuite<false>, TRegisterSuite<true>>;
TYPED_TEST_SUITE(CheckSCardAssets, Suites);

TYPED_TEST(CheckSCardAssets, CardsTakeTheirStateAtTheEndDateAndTheMonthsDepreciationIsSet)
{
    TCheckSCardRegister run;
    run.ZeroMonthDepreciation = true;
    run.DeleteEmptyCards = true;
    ASSERT_EQ(this->Run(run), TProcessingOutcome::Done) << this->Db->DumpText();
    EXPECT_EQ(run.DeletedMovements, 1);
    EXPECT_EQ(run.DeletedCards, 1);
    EXPECT_EQ(run.RestoredCards, 2);

    // The lathe as April left it: depreciated 100, residual 1,100 in both accountings; straight-line,
    // in use, with a residual value and a useful life, so April's 100 stays. Its name is the
    // book's whole name, the account stays without the account check.
    const auto lathe = this->CardRow(this->Lathe);
    EXPECT_DOUBLE_EQ(Num(lathe, "SUMAM_"), 100);
    EXPECT_DOUBLE_EQ(Num(lathe, "SUMOS_"), 1100);
    EXPECT_DOUBLE_EQ(Num(lathe, "SUMNUOS_"), 1100);
    EXPECT_DOUBLE_EQ(Num(lathe, "SUMAMM_"), 100);
    EXPECT_DOUBLE_EQ(Num(lathe, "SUMNUAMM_"), 100);
    EXPECT_EQ(Text(lathe, "SHOTDESCR_"), QStringLiteral("Станок токарно-винторезный"));
    EXPECT_DOUBLE_EQ(Num(lathe, "IDACC_"), 10);
    EXPECT_DOUBLE_EQ(Num(lathe, "IDKBK_"), 0);
    auto states = this->States(this->Lathe);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0].at(QStringLiteral("DOCDATE_")).toDate(), kEnd);
    EXPECT_DOUBLE_EQ(Num(states[0], "SUMOS_"), 1100);
    EXPECT_DOUBLE_EQ(Num(states[0], "SUMAM_"), 100);
    // The June record is kept: only the card went back.
    EXPECT_EQ(this->Db->Rows(kMoves, QStringLiteral("(CONNECT_ = %1)").arg(this->Lathe)).size(), 4);

    // The printer has no residual value: its month's depreciation goes in both accountings.
    const auto printer = this->CardRow(this->Printer);
    EXPECT_DOUBLE_EQ(Num(printer, "SUMAMM_"), 0);
    EXPECT_DOUBLE_EQ(Num(printer, "SUMNUAMM_"), 0);
    states = this->States(this->Printer);
    ASSERT_EQ(states.size(), 1);
    EXPECT_DOUBLE_EQ(Num(states[0], "SUMAMM_"), 0);

    // The car needed nothing: no state record.
    EXPECT_TRUE(this->States(this->Car).isEmpty());
    EXPECT_DOUBLE_EQ(Num(this->CardRow(this->Car), "SUMOS_"), 800);

    // The empty card and the period's lost movement are gone; the one before the period stays.
    EXPECT_TRUE(this->Db->Rows(kOs, QStringLiteral("(ID_ = %1)").arg(this->Empty)).isEmpty());
    EXPECT_TRUE(this->Db->Rows(kMoves, QStringLiteral("(ID_ = %1)").arg(this->LostInPeriod)).isEmpty());
    EXPECT_EQ(this->Db->Rows(kMoves, QStringLiteral("(ID_ = %1)").arg(this->LostBefore)).size(), 1);

    // A second run finds nothing more to do.
    const QStringList after = this->Db->DumpRegisters();
    TCheckSCardRegister again;
    again.ZeroMonthDepreciation = true;
    again.DeleteEmptyCards = true;
    ASSERT_EQ(this->Run(again), TProcessingOutcome::Done);
    EXPECT_EQ(again.FModifiedCount, 0);
    EXPECT_EQ(this->Db->DumpText(), after.join(QLatin1Char('\n')).toStdString());
}

TYPED_TEST(CheckSCardAssets, TheAccountAndBudgetCodeFollowTheBookOnlyWhenAsked)
{
    for (const bool asked : {false, true}) {
        TCheckSCardRegister run;
        run.CheckAccountKbk = asked;
        ASSERT_EQ(this->Run(run), TProcessingOutcome::Done);
        const auto lathe = this->CardRow(this->Lathe);
        EXPECT_DOUBLE_EQ(Num(lathe, "IDACC_"), asked ? 11 : 10) << asked;
        EXPECT_DOUBLE_EQ(Num(lathe, "IDKBK_"), asked ? 7 : 0) << asked;
        // Without the month's option no residual value is recomputed and no state is recorded.
        EXPECT_DOUBLE_EQ(Num(lathe, "SUMOS_"), 1200) << asked;
        EXPECT_TRUE(this->States(this->Lathe).isEmpty());
        // Without the option the empty card stays.
        EXPECT_EQ(this->Db->Rows(kOs, QStringLiteral("(ID_ = %1)").arg(this->Empty)).size(), 1);
    }
    // The history still holds the short name and the old account; a card refreshed from the book
    // again is no change.
    TCheckSCardRegister again;
    again.CheckAccountKbk = true;
    ASSERT_EQ(this->Run(again), TProcessingOutcome::Done);
    EXPECT_EQ(again.FModifiedCount, 0);
}

TYPED_TEST(CheckSCardAssets, AFailedWriteLeavesEveryCardAndItsHistoryAsTheyWere)
{
    const QStringList before = this->Db->DumpRegisters();
    TCheckSCardRegister run;
    run.ZeroMonthDepreciation = true;
    // The cards' stage fails on writing.
    auto previous = TCheckSCardRegister::SetUnitHook([&run](int) {
        if (run.FStage == 2)
            throw std::runtime_error("disk");
    });
    EXPECT_THROW(this->Run(run), std::runtime_error);
    TCheckSCardRegister::SetUnitHook(previous);
    EXPECT_EQ(run.LastOutcome, TProcessingOutcome::Failed);
    // Only the lost movement, a unit of its own, went before the failure.
    QStringList expected = before;
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const QString& line) { return line.split(QLatin1Char('|')).contains(QStringLiteral("CONNECT_=999999.000000")); }),
                   expected.end());
    EXPECT_EQ(this->Db->DumpText(), expected.join(QLatin1Char('\n')).toStdString());
}

TYPED_TEST(CheckSCardAssets, TheLatestMovementDateIsAskedOnEveryStorage)
{
    QDate latest;
    ASSERT_TRUE(TCheckSCardRegister::LatestAssetMovementDate(latest));
    EXPECT_EQ(latest, QDate(2024, 6, 30));
}

TYPED_TEST(CheckSCardAssets, WithoutAnEndDateNothingIsTouched)
{
    const QStringList before = this->Db->DumpRegisters();
    TCheckSCardRegister run;
    run.RegisterType = 2;
    run.Services = &this->Db->Services;
    TScriptedMessageBoxes boxes({IDOK, IDOK});
    EXPECT_EQ(run.Run(), TProcessingOutcome::Failed);
    ASSERT_FALSE(boxes.Asked().empty());
    EXPECT_EQ(boxes.Asked().front().Text, QStringLiteral("Не указана дата окончания периода пересчета!"));
    EXPECT_EQ(this->Db->DumpText(), before.join(QLatin1Char('\n')).toStdString());
}

// Rebuilt at a date after every record, each card holds its latest record, as a reader of the stored
// tables finds it; the printer's card, damaged, did not before.
TYPED_TEST(CheckSCardAssets, AtTheLatestDateEveryCardIsItsLatestRecordForAnIndependentReader)
{
    TDnDataSet cards(nullptr, kOs);
    cards.AddCondition(QStringLiteral("(ID_ = %1)").arg(this->Printer), true);
    ASSERT_TRUE(cards.Open());
    cards.Edit();
    cards.SetFieldValue(QStringLiteral("_SUMAM_"), cds::Value(1000.0));
    cards.Post();
    ASSERT_TRUE(cards.ApplyUpdates(false));
    tStockChecks::TReadBack read = tStockChecks::ReadBack(*this->Db);
    ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Mismatches.filter(QStringLiteral("SUMAM_")).size(), 1) << read.Mismatches.join(QLatin1Char('\n')).toStdString();

    TCheckSCardRegister run;
    ASSERT_EQ(this->Run(run, QDate(2024, 12, 31)), TProcessingOutcome::Done);
    read = tStockChecks::ReadBack(*this->Db);
    ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Mismatches, QStringList());
}

}  // namespace tCheckSCardAssets
