// Payment control over the listed documents: the marks from the settlement balances the totals
// register holds (posted through the register's own posting of entries), the cycle of the payment
// filter, and the fixed-asset usage list and guard.

#include "tJournalDocFixture.h"

#include "accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "journals/uPaymentControl.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

using PaymentsFb = TJournalSuite<false>;


}  // namespace

TEST(PaymentControlRules, MarksOfSettlementBalances)
{
    // Activity "2" is paid from zero upwards, "1" from zero downwards, and "3" only at zero.
    // Amounts under half a kopeck count as zero, so 0.004 on "3" is paid while 0.01 on "1" is not.
    // Where no balance is found the mark is "0" whatever the amount: -5 on "1" is paid when found
    // and unpaid when not.
    const struct
    {
        bool Found;
        const char* Activity;
        double Balance;
        const char* Mark;
    } cases[] = {
        {true, "2", 0, "1"},      {true, "2", -0.01, "0"}, {true, "2", 5, "1"},   {true, "1", -5, "1"},
        {true, "1", 0.01, "0"},   {true, "1", 0, "1"},     {true, "3", -5, "0"},  {true, "3", 5, "0"},
        {true, "3", 0.004, "1"},  {false, "2", 0, "0"},    {false, "1", -5, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaymentMark(c.Found, QString::fromLatin1(c.Activity), c.Balance), QString::fromLatin1(c.Mark))
            << c.Activity << " " << c.Balance;
}

TEST(PaymentControlRules, ThePaymentFilterCyclesUnpaidPaidAll)
{
    // A filter without a payment clause, empty or not, counts as "all", so the next step is
    // unpaid.
    EXPECT_EQ(NextPaymentClause(QString()), QStringLiteral("(ISOPL_='0')"));
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(IDURL_=3)")), QStringLiteral("(ISOPL_='0')"));
    // Only the new payment clause comes back; the (IDURL_=3) part is not carried over, so the
    // caller has to join it again. An empty result, as after paid, means no payment condition.
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(ISOPL_='0') and (IDURL_=3)")), QStringLiteral("(ISOPL_='1')"));
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(ISOPL_='1') and (IDURL_=3)")), QString());
    // The joining " and " goes together with the clause, otherwise the remaining filter would not
    // parse.
    EXPECT_EQ(WithoutPaymentClause(QStringLiteral("(ISOPL_='1') and (IDURL_=3)")), QStringLiteral("(IDURL_=3)"));
}

// Every document except О-5 is stored with the mark opposite to the one expected, so a walk that
// skipped a row would show up in the checks.
TEST_F(PaymentsFb, PaymentControlMarksFromTheSettlementBalancesAndTheFilterCycles)
{
    const int entity = NewEntity(QStringLiteral("ЖДО-"));
    const int passive = AccountId(QStringLiteral("60.01"));
    const int active = AccountId(QStringLiteral("62.01"));
    ASSERT_NE(passive, 0);
    ASSERT_NE(active, 0);
    // Settled exactly; owing 0.01 on a passive account; overpaid on an active account.
    PostEntry(entity, passive, 9001, 8001, false, 100);
    PostEntry(entity, passive, 9001, 8001, true, 100);
    // 100 against 99.99 leaves 0.01, the smallest amount that must still count as a debt.
    PostEntry(entity, passive, 9002, 8002, false, 100);
    PostEntry(entity, passive, 9002, 8002, true, 99.99);
    // 100 against 150 goes 50 past zero to the paid side, so the mark must not demand an exact
    // zero.
    PostEntry(entity, active, 9003, 8003, true, 100);
    PostEntry(entity, active, 9003, 8003, false, 150);
    auto doc = [&](const char* number, int account, int party, int contract, const char* posted, const char* paid) {
        TStoredDoc s{kGoods, QString::fromUtf8(number), QDate::currentDate(), entity};
        s.Account = account;
        s.Party = party;
        s.Contract = contract;
        s.Posted = QString::fromLatin1(posted);
        s.Paid = QString::fromLatin1(paid);
        return Store(s);
    };
    const int settled = doc("О-1", passive, 9001, 8001, "1", "0");
    const int owing = doc("О-2", passive, 9002, 8002, "1", "1");
    const int overpaid = doc("О-3", active, 9003, 8003, "1", "0");
    // Shares the settled party and contract of О-1, so being unposted is the one reason for it to
    // lose its mark.
    const int notPosted = doc("О-4", passive, 9001, 8001, "0", "1");
    // Without a contract there is no settlement to look up, and the stored mark must survive.
    const int noContract = doc("О-5", passive, 9001, 0, "1", "1");
    // Party and contract are again the settled pair; only the account differs, and no entries were
    // posted to it, so a missing balance turns the mark to "0".
    const int noAccount = doc("О-6", 987654, 9001, 8001, "1", "1");
    const int owingToo = doc("О-7", passive, 9002, 8002, "1", "1");   // the same settlement as О-2
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    // Called directly, as the test does not wait for the event loop to go idle before reading the
    // command's state.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdCheckOplata->isEnabled());
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdCheckOplata->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Проанализировать оплату документов?"));
    }
    // О-1 would have become "1" had the walk run, so the old "0" shows that answering No stops it
    // before any mark is written.
    EXPECT_EQ(Stored(settled, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    // Stands on a row in the middle of the seven, so that the check of CurrentId after the walk
    // can tell a restored position from one left at either end.
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(overpaid)));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdCheckOplata->trigger();
    }
    EXPECT_EQ(Stored(settled, QStringLiteral("ISOPL_")), QStringLiteral("1"));
    EXPECT_EQ(Stored(owing, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    EXPECT_EQ(Stored(overpaid, QStringLiteral("ISOPL_")), QStringLiteral("1"));
    EXPECT_EQ(Stored(notPosted, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    EXPECT_EQ(Stored(noContract, QStringLiteral("ISOPL_")), QStringLiteral("1")) << "left as it was";
    EXPECT_EQ(Stored(noAccount, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    EXPECT_EQ(Stored(owingToo, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    // The marks must not stay behind as pending edits in the listed data set.
    EXPECT_FALSE(form->Journal->MainDataSet->HasChanges());
    EXPECT_EQ(form->CurrentId(), overpaid) << "the walk returns to the row it started on";

    // All → unpaid → paid → all; another kind in the combo drops the payment clause.
    form->cmdSetOplata->trigger();
    // The four documents now marked "0"; the three marked "1" follow on the next press, and
    // together they make the seven listed without the clause.
    EXPECT_EQ(ListedIds(form), (QList<int>{owing, notPosted, noAccount, owingToo}));
    form->cmdSetOplata->trigger();
    EXPECT_EQ(ListedIds(form), (QList<int>{settled, overpaid, noContract}));
    form->cmdSetOplata->trigger();
    EXPECT_EQ(ListedIds(form).size(), 7);
    // A fourth press starts the cycle over and leaves the unpaid clause in force, so the change of
    // kind below has something to drop.
    form->cmdSetOplata->trigger();
    EXPECT_EQ(ListedIds(form).size(), 4);
    form->ctComboBoxDoc->setCurrentIndex(0);
    // The handler is called by hand after the index is set, so the check does not depend on the
    // combo's signal.
    form->ctComboBoxDocChange();
    EXPECT_EQ(ListedIds(form).size(), 7);
    EXPECT_FALSE(form->Journal->MainDataSet->ctClientDataSet1->Filter().contains(QStringLiteral("ISOPL_")));
}

TEST_F(PaymentsFb, PaymentControlIsOfferedInItsJournalsOnly)
{
    const int entity = NewEntity(QStringLiteral("ЖДК-"));
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open(QStringLiteral("ЖУРНАЛ.КАССА"));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->cmdCheckOplata->isEnabled());
    EXPECT_FALSE(form->cmdSetOplata->isEnabled());
    EXPECT_FALSE(form->cmdCheckInDocument->isEnabled());
    form->close();
    // A read-only journal offers no payment control.
    Console().WriteRightHook = [](const QString& key) { return key != QStringLiteral("ЖУРНАЛ.ОБЩИЙ"); };
    form = Open();
    ASSERT_TRUE(form);
    // Payment control is already off before the first idle pass; the add and delete commands are
    // checked after one.
    EXPECT_FALSE(form->cmdCheckOplata->isEnabled());
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdAddElement->isEnabled());
    EXPECT_FALSE(form->cmdDelete->isEnabled());
}

// AnalyseAssetUsage(false) shows where the document's assets are used, while true acts as the
// guard before unposting, its result saying whether to go on.
TEST_F(PaymentsFb, AssetUsageListsLaterDocumentsAndGuardsUnposting)
{
    const int entity = NewEntity(QStringLiteral("ЖДС-"));
    const int doc = Store({kGoods, QStringLiteral("ОС-1"), {2024, 5, 10}, entity});
    const int later = Store({kGoods, QStringLiteral("ОС-2"), {2024, 5, 10}, entity});
    const int earlier = Store({kGoods, QStringLiteral("ОС-3"), {2024, 5, 9}, entity});
    const int alone = Store({kGoods, QStringLiteral("ОС-4"), {2024, 5, 9}, entity});
    auto turnover = [&](int document, int asset, const QDate& date, const char* time) {
        Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {{QStringLiteral("IDDOC_"), document},
                                                             {QStringLiteral("CONNECT_"), asset},
                                                             {QStringLiteral("DOCDATE_"), date},
                                                             {QStringLiteral("DOCTIME_"), QString::fromLatin1(time)}});
    };
    // The document holds assets 701 and 702. ОС-2 shares 701 an hour later, ОС-3 shares 702 the
    // day before, and ОС-4 has only 703, which nobody else uses.
    turnover(doc, 701, {2024, 5, 10}, "10:00:00");
    turnover(doc, 702, {2024, 5, 10}, "10:00:00");
    turnover(later, 701, {2024, 5, 10}, "11:00:00");   // same day, later time: later
    turnover(earlier, 702, {2024, 5, 9}, "12:00:00");
    turnover(alone, 703, {2024, 5, 9}, "12:00:00");
    // The journal record's time is what the usage compares against.
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET DOCTIME_ = '10:00:00' WHERE ID_ = %1").arg(doc));
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET DOCTIME_ = '11:00:00' WHERE ID_ = %1").arg(later));

    bool laterExists = false;
    // The list takes in the other documents sharing an asset, earlier ones too; only the flag
    // depends on date and time.
    const QStringList listed = AssetUsageDocuments(doc, {2024, 5, 10}, QStringLiteral("10:00:00"), &laterExists);
    EXPECT_TRUE(laterExists);
    // Ids are padded with zeros to nine digits, so 42 would be listed as "000000042". The
    // comparison also fixes the order.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1").arg(later, 9, 10, QLatin1Char('0')),
                                   QStringLiteral("%1").arg(earlier, 9, 10, QLatin1Char('0'))}));
    // The flag is still true from the call above, so this also checks that the function resets it.
    // Against 11:00:00 the turnover of ОС-2 is equal, not later.
    AssetUsageDocuments(doc, {2024, 5, 10}, QStringLiteral("11:00:00"), &laterExists);
    EXPECT_FALSE(laterExists) << "a turnover at the same time is not later";

    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(alone)));
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(form->AnalyseAssetUsage(false));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("ОС документа не числяться в других документах!"));
    }
    {
        // No answers are scripted, because the guard must let the document through without asking.
        TScriptedMessageBoxes boxes;
        EXPECT_TRUE(form->AnalyseAssetUsage(true)) << "nothing later: no question";
    }
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc)));
    EXPECT_TRUE(form->AnalyseAssetUsage(false));
    QTreeWidget* list = nullptr;
    // The list opens as a window of its own, so it is looked up by object name among the top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ItogListDialog"))
            list = w->findChild<QTreeWidget*>(QStringLiteral("ctItogList"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QStringList lines;
    // The "=" is put in here to join the two columns: the document's caption with its note, and
    // its date.
    for (int i = 0; i < 2; ++i)
        lines << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    EXPECT_TRUE(lines.contains(QStringLiteral("ОС-2") + KindCaptionText(Host().KindId(kGoods)) +
                               QStringLiteral("- проведен позднее!=10.05.2024")))
        << lines.join(QStringLiteral(" | ")).toStdString();
    // Unposting guard: refused for a user without full rights, asked of one with them.
    Console().FullRightsHook = [] { return false; };
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The single button only acknowledges the message; without full rights the guard refuses
        // whatever is pressed.
        EXPECT_FALSE(form->AnalyseAssetUsage(true));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Распроведение документа доступно только Администратору!")));
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Внимание! Имеются документы с более поздней датой")));
    }
    Console().FullRightsHook = [] { return true; };
    {
        // With full rights the same later document leads to a question, and the answer decides: No
        // keeps the document posted, Yes below lets the unposting go on.
        TScriptedMessageBoxes boxes({IDNO});
        EXPECT_FALSE(form->AnalyseAssetUsage(true));
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Продолжить операцию несмотря на это?")));
    }
    {
        TScriptedMessageBoxes boxes({IDYES});
        EXPECT_TRUE(form->AnalyseAssetUsage(true));
    }
}

