// The account and analytics frame over the records of the test table: rows by the levels in use,
// analytics cleared when they no longer fit, typed codes, the analytic choice and, in budget
// mode, the KOSGU and KBK rules.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tReferencesFixture;

namespace {

// Holds one frame together with the record and account it works on. Members are destroyed in
// reverse order, so the window and its frame go while Account and Record still exist; Frame is
// just a pointer into the window.
struct TAnalitOwner
{
    std::unique_ptr<TDnDataSet> Record;
    std::unique_ptr<TAccount> Account;
    std::unique_ptr<QWidget> Window;   // goes first, with its frame
    TAnalitFrame* Frame = nullptr;

    TAnalitOwner(int row, int maxLevel = 5)
    {
        Window.reset(new QWidget);
        Window->setObjectName(QStringLiteral("TestAnalitOwner"));
        auto* layout = new QVBoxLayout(Window.get());
        Record.reset(new TDnDataSet(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1));
        // Narrows the set to the one test row before the frame receives it, so the frame's current
        // record is the row the test asked for.
        Record->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(row)), QStringLiteral("="), QStringLiteral("and"), true);
        Frame = new TAnalitFrame(Window.get());
        layout->addWidget(Frame);
        // A further field in the window gives the focus a place to go outside the frame.
        layout->addWidget(new QLineEdit(Window.get()));
        // The account book is named before the fields are bound, since the frame needs it to turn
        // the stored id into a code.
        Frame->ctAccountFrame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
        Frame->SetDataSource(Record.get(), QStringLiteral("IDACCDT_"),
                             {QStringLiteral("IDANL1DT_"), QStringLiteral("IDANL2DT_"), QStringLiteral("IDANL3DT_"),
                              QStringLiteral("IDANL4DT_"), QStringLiteral("IDANL5DT_")});
        Frame->MaxLevel = maxLevel;
        Window->show();
        Frame->Init();
        // Set again after Init so that the resize below lays out the number of levels the test
        // asked for, whatever Init leaves in the member.
        Frame->MaxLevel = maxLevel;
        Frame->FrameResize();
        Account.reset(new TAccount);
        // Bound last, when the frame already has its record; tests then ask this account for the
        // reference book of a level.
        Frame->BindAccount(Account.get());
    }
    // Reads the record and not the edit boxes, so the tests see what was stored. A cleared link is
    // expected as 0.
    int Value(const char* column) const { return int(Record->ctClientDataSet1->FieldByName(QString::fromLatin1(column))->AsInteger()); }
};

class AnalitFrame : public TReferencesSuite
{
};

class AnalitFrameBudget : public TBudgetReferencesSuite
{
};

}  // namespace

TEST_F(AnalitFrame, ShowsTheLevelsInUseAndEnablesThoseOfTheAccount)
{
    // Row 2 holds account 60.01 with two analytics. All five levels are in use and so visible, but
    // the account has two, so the buttons of the other three stay disabled.
    TAnalitOwner o(2);
    EXPECT_EQ(o.Frame->AccountID, 21);
    EXPECT_EQ(o.Frame->ctAccountFrame->ctDBEdit->text(), QStringLiteral("60.01"));
    EXPECT_EQ(o.Frame->ctDBEdit[0]->text(), QStringLiteral("Поставщик"));
    EXPECT_EQ(o.Frame->ctDBEdit[1]->text(), QStringLiteral("007 Элемент А"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(o.Frame->ctDBEdit[i]->isVisibleTo(o.Frame)) << i;
        EXPECT_EQ(o.Frame->ctSpeedButton[i]->isEnabled(), i < 2) << i;
        EXPECT_EQ(o.Frame->ctSpeedButtonRefElement[i]->isEnabled(), i < 2) << i;
    }
    const int fullHeight = o.Frame->height();
    // The same row with three levels in use: boxes 3 and 4 disappear and the frame shrinks, which
    // is compared with the height taken just above.
    TAnalitOwner three(2, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(three.Frame->ctDBEdit[i]->isVisibleTo(three.Frame), i < 3) << i;
    EXPECT_LT(three.Frame->height(), fullHeight);
    // The frame never shows the find box or the placeholder and its account is typed.
    EXPECT_FALSE(o.Frame->ctAccountFrame->FindEnabled);
    EXPECT_FALSE(o.Frame->ctAccountFrame->ctDBEdit->isReadOnly());
}

TEST_F(AnalitFrame, AnAccountChangeClearsTheAnalyticsThatNoLongerFit)
{
    struct TCase
    {
        QString Typed;
        int Account;
        int Level1, Level2;
    };
    // All cases start from account 21 with 1001 and 102 in its first two levels. An analytic
    // survives when the new account expects the same book at that level, and is set to 0
    // otherwise.
    const QList<TCase> cases = {
        {QStringLiteral("60.03"), 23, 1001, 0},      // counterparties stay, the test book goes
        {QStringLiteral("60.02"), 22, 0, 0},         // other books on both levels
        {QStringLiteral("А01"), 30, 0, 0},           // an account without analytics
        {QStringLiteral("60.01.."), 21, 1001, 102},  // the same account: nothing changes
        {QStringLiteral(" . ."), 0, 0, 0},           // only dots: the account is cleared
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // A new owner per case reads the row afresh, so the values cleared by one case do not
        // become the start of the next.
        TAnalitOwner o(2);
        o.Frame->TypeAccountCode(c.Typed);
        EXPECT_EQ(o.Value("IDACCDT_"), c.Account);
        EXPECT_EQ(o.Frame->AccountID, c.Account);
        EXPECT_EQ(o.Value("IDANL1DT_"), c.Level1);
        EXPECT_EQ(o.Value("IDANL2DT_"), c.Level2);
    }
}

TEST_F(AnalitFrame, ANewRecordKeepsItsAnalyticsAndAnUnknownCodeOpensTheChoice)
{
    TAnalitOwner o(2);
    o.Record->ctClientDataSet1->Append();
    o.Record->ctClientDataSet1->FieldByName(u"IDACCDT_")->SetValue(cds::Value(qint64(21)));
    o.Record->ctClientDataSet1->FieldByName(u"IDANL1DT_")->SetValue(cds::Value(qint64(1001)));
    o.Record->ctClientDataSet1->FieldByName(u"IDANL2DT_")->SetValue(cds::Value(qint64(104)));
    // The fields were filled directly in the record, past the frame, so it has to be told that the
    // account changed before a code is typed.
    o.Frame->AccountChanged();
    // On the stored record the same code clears both levels, as the cases above show. On an
    // appended one both values have to stay, even though they do not fit the account.
    o.Frame->TypeAccountCode(QStringLiteral("60.02"));
    EXPECT_EQ(o.Value("IDACCDT_"), 22);
    EXPECT_EQ(o.Value("IDANL1DT_"), 1001);
    EXPECT_EQ(o.Value("IDANL2DT_"), 104);
    // Drops the appended record, so it does not reach the table.
    o.Record->ctClientDataSet1->Cancel();

    TAnalitOwner typed(2);
    bool opened = false;
    // The handler has to be in place before the code is typed, because typing an unknown one opens
    // the choice. It closes the window without choosing, which leaves account and analytics empty.
    WhenChoiceOpen(typed.Frame->ctAccountFrame->Reference->WindowName, [&] {
        opened = true;
        FindForm(typed.Frame->ctAccountFrame->Reference->WindowName)->close();
    });
    typed.Frame->TypeAccountCode(QStringLiteral("99.99"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(typed.Value("IDACCDT_"), 0);
    EXPECT_EQ(typed.Value("IDANL1DT_"), 0);
}

TEST_F(AnalitFrame, SpaceOnAnAnalyticChoosesItAndDeleteClearsIt)
{
    TAnalitOwner o(2);
    // Levels count from 1 in the account and in SetAnalitValue, but the edit boxes from 0: level 1
    // here is ctDBEdit[0] below.
    TReference* book = o.Account->GetSubcontoReference(1);
    ASSERT_NE(book, nullptr);
    const QString name = book->WindowName;
    WhenChoiceOpen(name, [&] {
        auto* form = FindForm(name);
        ASSERT_NE(form, nullptr);
        // An ASSERT inside the handler ends the handler alone, so the choice is made only when the
        // record was found.
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(1000)), true));
        form->cmdChooseExecute();
    });
    o.Frame->ctDBEdit[0]->setFocus();
    QTest::keyClick(o.Frame->ctDBEdit[0], Qt::Key_Space);
    EXPECT_EQ(o.Value("IDANL1DT_"), 1000);
    EXPECT_EQ(o.Frame->ctDBEdit[0]->text(), QStringLiteral("Казначейство"));
    QTest::keyClick(o.Frame->ctDBEdit[0], Qt::Key_Delete);
    EXPECT_EQ(o.Value("IDANL1DT_"), 0);
    EXPECT_TRUE(o.Frame->ctDBEdit[0]->text().isEmpty());
    // The counterparty and its name through the frame.
    o.Frame->SetAnalitValue(1, 1001);
    QString counterparty;
    o.Frame->CounterpartyName(0, counterparty);
    EXPECT_EQ(counterparty, QStringLiteral("Поставщик"));
    EXPECT_EQ(o.Frame->AnalitLevelOf(QStringLiteral("СПРАВОЧНИК.ТЕСТ")), 2);
    // The second level still holds the 102 of the row: choosing, deleting and setting the first
    // level must leave it alone.
    EXPECT_EQ(o.Frame->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.ТЕСТ")), 102);
}

TEST_F(AnalitFrameBudget, KosguFollowsTheSideAndTheListAndKbkItsClasses)
{
    // Debit side: the settings' debit KOSGU on every account change.
    {
        TAnalitOwner o(3);
        // The side has to be known before the account is typed, since the change of account is
        // what puts the side's default code, here 400, into the second level.
        o.Frame->KOSGUSide = QStringLiteral("1");
        o.Frame->TypeAccountCode(QStringLiteral("101.11.1"));
        EXPECT_EQ(o.Value("IDANL2DT_"), 400);
        EXPECT_EQ(o.Frame->KOSGUFilterText(), QStringLiteral("ID_=400"));
        o.Frame->KOSGUSide = QStringLiteral("#");
        // With "#" for the side the filter admits the defaults of both sides, 400 and 401, where
        // the side "1" allowed 400 alone.
        EXPECT_EQ(o.Frame->KOSGUFilterText(), QStringLiteral("(ID_=400) or (ID_=401)"));
        EXPECT_EQ(o.Frame->KBKFilterText(), QStringLiteral("(VIDKLASS_=0) or (VIDKLASS_=2)"));
        // A KBK of an allowed class stays.
        o.Frame->SetAnalitValue(1, 301);
        o.Frame->UpdateKBK();
        EXPECT_EQ(o.Value("IDANL1DT_"), 301);
    }
    // The source "ВР": only the class of the income codes; the KBK of class 0 goes.
    {
        TAnalitOwner o(3);
        o.Frame->TypeAccountCode(QStringLiteral("101.11.3"));
        EXPECT_EQ(o.Frame->KBKFilterText(), QStringLiteral("(VIDKLASS_=1)"));
        // The value is put in past the filter and UpdateKBK then judges it. Class 0 is not among
        // the allowed classes, so 300 becomes 0, while 301 passed the wider filter of the block
        // above.
        o.Frame->SetAnalitValue(1, 300);
        o.Frame->UpdateKBK();
        EXPECT_EQ(o.Value("IDANL1DT_"), 0);
    }
    // No side and a list of codes: a KOSGU outside the list is cleared.
    {
        TAnalitOwner o(3);
        o.Frame->TypeAccountCode(QStringLiteral("60.02"));
        o.Frame->KOSGUSide = QStringLiteral("1");
        // For this account the text is a bracketed list of codes and not a condition on ID_: 211
        // is the code of record 400.
        EXPECT_EQ(o.Frame->KOSGUFilterText(), QStringLiteral("[211]"));
        o.Frame->KOSGUSide = QStringLiteral("#");
        o.Frame->SetAnalitValue(2, 401);   // code 212
        // The list still applies with the side set to "#": code 212 is outside it and is cleared,
        // while 211 below is kept. Both directions are tried, so clearing every value would not
        // pass.
        o.Frame->UpdateKOSGU();
        EXPECT_EQ(o.Value("IDANL2DT_"), 0);
        o.Frame->SetAnalitValue(2, 400);   // code 211
        o.Frame->UpdateKOSGU();
        EXPECT_EQ(o.Value("IDANL2DT_"), 400);
    }
}
