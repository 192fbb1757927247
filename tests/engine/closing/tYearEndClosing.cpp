// The year-end closing of a budget institution without a window, on embedded Firebird and on a
// dBASE folder: the rows of each kind over a year of posted entries against rows worked out by
// hand, the monitor lines of what cannot be closed, the numbers after rows kept, the refusals, and a
// failed write that leaves the rows as they were.

#include "engine/closing/uYearEndClosing.h"

#include "tYearEndWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tYearEndClosing {

using namespace tMonthCloseFixture;
using namespace tYearEndWorld;
using tDocumentFixture::TDocumentsSuite;

template <typename T>
class YearEndClosing : public TYearEndSuite<T>
{
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(YearEndClosing, Suites);

// The rows of the document as read back from the database.
QStringList StoredRows(TMonth& m, int id)
{
    TDocument stored(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), id);
    EXPECT_TRUE(stored.Loaded);
    return m.Rows(stored);
}

}  // namespace tYearEndClosing

using namespace tYearEndClosing;

TEST(YearEndClosingRules, TargetsBySourceOfFinance)
{
    const struct
    {
        const char* Source;
        int Before2011, Since2011;   // without and with the option of the sources "ПД"/"ЦС"
    } cases[] = {{"", 1, 1}, {"БТ", 1, 1}, {"ВБ", 2, 0}, {"ВР", 3, 0}, {"СГ", 4, 0}, {"СИ", 5, 0}, {"БИ", 6, 0}, {"МС", 7, 0},
                 {"ПД", 0, 2}, {"ЦС", 0, 3}, {"НО", 0, 0}, {"XX", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TYearEndClosing::TargetOfSource(QString::fromUtf8(c.Source), false), c.Before2011) << c.Source;
        EXPECT_EQ(TYearEndClosing::TargetOfSource(QString::fromUtf8(c.Source), true), c.Since2011) << c.Source;
    }
}

TEST(YearEndClosingRules, PreviousStages)
{
    const struct
    {
        const char* Code;
        const char* Previous;   // empty: " 00"; "-": none
    } cases[] = {{"501.13", ""}, {"501.10.2", ""}, {"501.20", "501.10"}, {"502.30.2", "502.20.2"}, {"504.41", "504.31"},
                 {"506.90", "-"}, {"507.00", "-"}, {"50", "-"}, {" 501.20 ", "501.10"}};
    for (const auto& c : cases)
        EXPECT_EQ(TYearEndClosing::PreviousStageCode(QString::fromLatin1(c.Code)), QString::fromLatin1(c.Previous)) << c.Code;
    EXPECT_EQ(TYearEndClosing::KindCaptions().size(), 6);
    EXPECT_EQ(TYearEndClosing::KindCodes(0).size(), 5);
    EXPECT_EQ(TYearEndClosing::KindCodes(1).size(), 7);
    EXPECT_TRUE(TYearEndClosing::KindCodes(4).isEmpty());
}

TYPED_TEST(YearEndClosing, EachKindWritesTheBalancesAtTheDateWorkedOutByHand)
{
    TYearEnd& w = this->W();
    for (int kind = 0; kind <= 5; ++kind) {
        TMonth& m = kind >= 4 ? *w.All : *w.Results;
        auto doc = w.Closing(m, kind);
        ASSERT_TRUE(doc);
        TMessages messages(this->Host());
        TYearEndClosing fill(doc.get());
        EXPECT_EQ(fill.Kind, kind);
        int progress = 0;
        fill.Progress = [&progress](int done, int count) {
            EXPECT_LE(done, count);
            progress = done;
        };
        ASSERT_TRUE(fill.Run()) << kind << ": " << fill.Error.toStdString();
        EXPECT_GT(progress, 0) << kind;
        EXPECT_EQ(TYearEnd::Sorted(m.Rows(*doc)).join('\n').toStdString(), TYearEnd::Expected(kind).join('\n').toStdString()) << kind;
        // Written as the fill made them.
        EXPECT_EQ(TYearEnd::Sorted(StoredRows(m, doc->ConnectId)).join('\n').toStdString(),
                  TYearEnd::Expected(kind).join('\n').toStdString())
            << kind;
        const QStringList notes = TYearEnd::ExpectedNotes(kind);
        EXPECT_EQ(messages.Lines.size(), notes.size()) << kind << "\n" << messages.Lines.join('\n').toStdString();
        for (const QString& note : notes)
            EXPECT_TRUE(messages.Lines.filter(note).size() == 1) << kind << ": " << note.toStdString() << "\n"
                                                                  << messages.Lines.join('\n').toStdString();
        EXPECT_EQ(fill.Messages, messages.Lines);
    }
}

TYPED_TEST(YearEndClosing, RowsKeptAreFollowedByTheNextNumbers)
{
    TYearEnd& w = this->W();
    auto doc = w.Closing(*w.Results, TYearEndClosing::OffBalance);
    ASSERT_TRUE(doc);
    // A row typed before the fill, numbered 1.
    TDnDataSet* rows = doc->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(5.0));
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(w.Header));
    rows->Post();
    ASSERT_TRUE(doc->ApplyDocument());
    for (int pass = 0; pass < 2; ++pass) {
        TYearEndClosing fill(doc.get());
        ASSERT_TRUE(fill.Run()) << fill.Error.toStdString();
        ASSERT_EQ(fill.Rows.size(), 2);
        EXPECT_EQ(fill.Rows.at(0).Npp, 2 + 2 * pass);
        EXPECT_EQ(fill.Rows.at(1).Npp, 3 + 2 * pass);
    }
    // Numbered one after another (checked by Rows), the typed row first.
    const QStringList stored = StoredRows(*w.Results, doc->ConnectId);
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored.at(0).toStdString(), TMonth::Line(SideOf("999"), SideOf("-"), 5, QString()).toStdString());
}

TYPED_TEST(YearEndClosing, RefusalsComeBeforeAnythingIsWritten)
{
    TYearEnd& w = this->W();
    {
        auto doc = w.Closing(*w.All, TYearEndClosing::AllAccounts, false);
        ASSERT_TRUE(doc);
        TYearEndClosing fill(doc.get());
        EXPECT_EQ(fill.Refusal().toStdString(), "Заполните счет списания в заголовочной части документа");
        EXPECT_FALSE(fill.Run());
        EXPECT_EQ(doc->Rows->RecordCount(), 0);
    }
    {
        auto doc = w.Closing(*w.Results, TYearEndClosing::YearResults);
        ASSERT_TRUE(doc);
        tDocumentFixture::SetValue(doc->Header, "_VID_", cds::Value(QString()));
        TYearEndClosing fill(doc.get());
        EXPECT_EQ(fill.Kind, -1);
        EXPECT_FALSE(fill.Refusal().isEmpty());
    }
    // Without " 00" the kinds that close to it stop with a message; the others go on.
    TAccountCodeForAWhile zero(QStringLiteral("00"), QStringLiteral("00-"));
    ASSERT_TRUE(zero.Ok);
    for (int kind : {1, 2}) {
        auto doc = w.Closing(*w.Results, kind);
        ASSERT_TRUE(doc);
        TYearEndClosing fill(doc.get());
        EXPECT_FALSE(fill.Run()) << kind;
        EXPECT_TRUE(fill.Error.contains(QStringLiteral("нет забалансового счета 00"))) << fill.Error.toStdString();
        EXPECT_EQ(doc->Rows->RecordCount(), 0) << kind;
    }
    auto estimate = w.Closing(*w.Results, TYearEndClosing::Estimate);
    TYearEndClosing fill(estimate.get());
    EXPECT_TRUE(fill.Refusal().isEmpty());
}

TYPED_TEST(YearEndClosing, AFailedWriteLeavesTheRowsAsTheyWere)
{
    TYearEnd& w = this->W();
    auto doc = w.Closing(*w.Results, TYearEndClosing::YearResults);
    ASSERT_TRUE(doc);
    {
        TYearEndClosing first(doc.get());
        ASSERT_TRUE(first.Run()) << first.Error.toStdString();
    }
    // The rows cleared, as "Очистить табличную часть?" answered Yes does, then a fill whose write
    // fails: the cleared rows come back, in memory and in the database.
    cds::ClientDataSet* rows = doc->Rows->ctClientDataSet1;
    for (rows->First(); !rows->Eof();)
        rows->Delete();
    TYearEndClosing::BeforeWriteHook() = [] { throw std::runtime_error("сбой записи"); };
    TYearEndClosing failing(doc.get());
    bool done = true;
    {
        // The rolled-back transaction is reported by the console as every failed write is.
        TScriptedMessageBoxes boxes{IDOK};
        done = failing.Run();
        boxes.DiscardPending();
    }
    TYearEndClosing::BeforeWriteHook() = nullptr;
    EXPECT_FALSE(done);
    EXPECT_TRUE(failing.Error.contains(QStringLiteral("сбой записи"))) << failing.Error.toStdString();
    EXPECT_TRUE(failing.Rows.isEmpty());
    EXPECT_EQ(TYearEnd::Sorted(w.Results->Rows(*doc)).join('\n').toStdString(), TYearEnd::Expected(0).join('\n').toStdString());
    EXPECT_EQ(TYearEnd::Sorted(StoredRows(*w.Results, doc->ConnectId)).join('\n').toStdString(),
              TYearEnd::Expected(0).join('\n').toStdString());
}

TYPED_TEST(YearEndClosing, TheOptionsOfTheSourcesAndOfTheAutonomousInstitution)
{
    TYearEnd& w = this->W();
    auto L = [](const char* dt, const char* dtAnl, const char* kt, const char* ktAnl, double sum) {
        return TMonth::Line(SideOf(dt, dtAnl), SideOf(kt, ktAnl), sum, QString());
    };
    {
        // The sources since 2011: the income-bearing "ВБ" has no target of its own any more.
        TGeneralOptionForAWhile sources(this->Host(), QStringLiteral("_ISIFIN05_"), QStringLiteral("1"));
        ASSERT_TRUE(sources.Ok);
        auto doc = w.Closing(*w.Results, TYearEndClosing::YearResults);
        ASSERT_TRUE(doc);
        TMessages messages(this->Host());
        TYearEndClosing fill(doc.get());
        ASSERT_TRUE(fill.Run()) << fill.Error.toStdString();
        EXPECT_EQ(w.Results->Rows(*doc), QStringList{L("401.10.1", "I,130", "401.30.1", "K0,000", 700)});
        for (const char* account : {"401.10.2", "401.20.2", "210.02.2", "304.04.2"})
            EXPECT_FALSE(messages.Lines.filter(QStringLiteral("счет %1: для источника финансирования \"ВБ\"").arg(QLatin1String(account))).isEmpty())
                << account << "\n" << messages.Lines.join('\n').toStdString();
        EXPECT_EQ(messages.Lines.size(), 8) << messages.Lines.join('\n').toStdString();
    }
    {
        // An autonomous institution forms the balances of an account keeping КОСГУ in turnovers
        // only with the КОСГУ "000".
        TGeneralOptionForAWhile autonomous(this->Host(), QStringLiteral("_ISAU_"), QStringLiteral("1"));
        ASSERT_TRUE(autonomous.Ok);
        auto doc = w.Closing(*w.All, TYearEndClosing::OpeningBalances);
        ASSERT_TRUE(doc);
        TYearEndClosing fill(doc.get());
        ASSERT_TRUE(fill.Run()) << fill.Error.toStdString();
        QStringList expected = TYearEnd::Expected(TYearEndClosing::OpeningBalances);
        expected.replace(expected.indexOf(L("303.04.1", "E,830", "999", "E,226", 100)), L("303.04.1", "E,000", "999", "E,226", 100));
        EXPECT_EQ(TYearEnd::Sorted(w.All->Rows(*doc)).join('\n').toStdString(), TYearEnd::Sorted(expected).join('\n').toStdString());
    }
}
