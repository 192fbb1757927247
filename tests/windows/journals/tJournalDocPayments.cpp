// Payment control over the listed documents: the marks from the settlement balances the totals
// register holds (posted through the register's own posting of entries), the cycle of the payment
// filter, and the fixed-asset usage list and guard.

#include "tJournalDocFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "windows/journals/uPaymentControl.h"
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

// A table of single calls to PaymentMark. Activity "2" is marked paid while the balance is not
// negative, "1" while it is not positive, and "3" when it is close to zero.
TEST(PaymentControlRules, MarksOfSettlementBalances)
{
    const struct
    {
        // False gives the mark "0" before the balance matters: the row {false, "2", 0} expects
        // "0", while the same activity and balance with true expects "1".
        bool Found;
        const char* Activity;
        // For activity "3" a remainder of 0.004 counts as zero, while 0.01 already leaves activity
        // "1" unpaid.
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

// NextPaymentClause reads the current state out of the whole filter text and returns just the next
// payment clause, without the other conditions, so the rest of the filter has to be joined to it
// separately.
TEST(PaymentControlRules, ThePaymentFilterCyclesUnpaidPaidAll)
{
    EXPECT_EQ(NextPaymentClause(QString()), QStringLiteral("(ISOPL_='0')"));
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(IDURL_=3)")), QStringLiteral("(ISOPL_='0')"));
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(ISOPL_='0') and (IDURL_=3)")), QStringLiteral("(ISOPL_='1')"));
    // After the paid state the result is empty, which stands for no payment condition at all.
    EXPECT_EQ(NextPaymentClause(QStringLiteral("(ISOPL_='1') and (IDURL_=3)")), QString());
    // The joining "and" goes together with the clause; otherwise the remaining text would begin
    // with an operator.
    EXPECT_EQ(WithoutPaymentClause(QStringLiteral("(ISOPL_='1') and (IDURL_=3)")), QStringLiteral("(IDURL_=3)"));
}

// Runs the check from the form's action over seven documents and then uses the marks it stored to
// test the filter. The second half therefore depends on the first: a wrong mark also changes the
// lists expected after it.
TEST_F(PaymentsFb, PaymentControlMarksFromTheSettlementBalancesAndTheFilterCycles)
{
    const int entity = NewEntity(QStringLiteral("ЖДО-"));
    const int passive = AccountId(QStringLiteral("60.01"));
    const int active = AccountId(QStringLiteral("62.01"));
    // An account that is not found would give the entries and documents an id of 0, so the test
    // stops here.
    ASSERT_NE(passive, 0);
    ASSERT_NE(active, 0);
    // Settled exactly; owing 0.01 on a passive account; overpaid on an active account.
    PostEntry(entity, passive, 9001, 8001, false, 100);
    // The boolean is the debit side. Credit 100 and debit 100 leave 0, the settled case.
    PostEntry(entity, passive, 9001, 8001, true, 100);
    PostEntry(entity, passive, 9002, 8002, false, 100);
    PostEntry(entity, passive, 9002, 8002, true, 99.99);
    PostEntry(entity, active, 9003, 8003, true, 100);
    // Debit 100 and credit 150 leave a credit of 50 on the active account, so more was received
    // than was due.
    PostEntry(entity, active, 9003, 8003, false, 150);
    // The last argument is the mark stored before the check. Except for О-5, it is the opposite of
    // the expected mark, or the check could pass without writing anything.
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
    // It shares party and contract with the settled О-1, so its "0" can come only from not being
    // posted.
    const int notPosted = doc("О-4", passive, 9001, 8001, "0", "1");
    // Without a contract there is no settlement to look up. The document is passed over and keeps
    // the mark it had, here "1".
    const int noContract = doc("О-5", passive, 9001, 0, "1", "1");
    // No entries are posted to this account here. The party and contract are those of the settled
    // pair, so the account alone makes the result "0".
    const int noAccount = doc("О-6", 987654, 9001, 8001, "1", "1");
    const int owingToo = doc("О-7", passive, 9002, 8002, "1", "1");   // the same settlement as О-2
    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    // The idle handler is called directly, so the state of the action does not depend on the event
    // loop getting to it.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdCheckOplata->isEnabled());
    {
        // The block limits the scripted answers to one run of the action; the second run below
        // gets a script of its own.
        TScriptedMessageBoxes boxes({IDNO});
        form->cmdCheckOplata->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Проанализировать оплату документов?"));
    }
    // Had the answer No been ignored, this settled document would already carry "1".
    EXPECT_EQ(Stored(settled, QStringLiteral("ISOPL_")), QStringLiteral("0"));
    // The cursor is put on a row in the middle of the list, so that a walk which stopped at either
    // end would be noticed by the CurrentId check below.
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
    // The new marks must not remain as pending edits in the client data set; Stored above already
    // finds them in the database.
    EXPECT_FALSE(form->Journal->MainDataSet->HasChanges());
    EXPECT_EQ(form->CurrentId(), overpaid) << "the walk returns to the row it started on";

    // All → unpaid → paid → all; another kind in the combo drops the payment clause.
    form->cmdSetOplata->trigger();
    // The unpaid state lists the four documents that now hold "0". QList equality also compares
    // order, so they must come in the order they were stored.
    EXPECT_EQ(ListedIds(form), (QList<int>{owing, notPosted, noAccount, owingToo}));
    form->cmdSetOplata->trigger();
    // О-5 is here because its old "1" was kept, not because a balance was found for it.
    EXPECT_EQ(ListedIds(form), (QList<int>{settled, overpaid, noContract}));
    form->cmdSetOplata->trigger();
    EXPECT_EQ(ListedIds(form).size(), 7);
    // A fourth step starts the cycle again, so that there is a payment clause for the change of
    // kind to remove.
    form->cmdSetOplata->trigger();
    EXPECT_EQ(ListedIds(form).size(), 4);
    form->ctComboBoxDoc->setCurrentIndex(0);
    // QComboBox sends no change signal when the index is already current, so the handler is called
    // explicitly.
    form->ctComboBoxDocChange();
    EXPECT_EQ(ListedIds(form).size(), 7);
    EXPECT_FALSE(form->Journal->MainDataSet->ctClientDataSet1->Filter().contains(QStringLiteral("ISOPL_")));
}

// The marks of many settlements from one calculation per account and group are the marks that a
// totals query of each settlement's own gives: accounts of every activity and a group account,
// two legal entities, a sector, another currency and accounting kind, budget mode.
TEST_F(PaymentsFb, GroupedSettlementMarksEqualTheQueryOfEachSettlement)
{
    // Both entities use the pair P1 and C1 on the passive account: the first has 100 against 100,
    // the second owes 70. A calculation that mixed the entities would give one of them the wrong
    // mark.
    const int e1 = NewEntity(QStringLiteral("ЖДГ-"));
    const int e2 = NewEntity(QStringLiteral("ЖДЕ-"));
    const int sector = NewSector(QStringLiteral("Участок расчетов"));
    const int passive = AccountId(QStringLiteral("60.01"));
    const int advances = AccountId(QStringLiteral("60.02"));
    const int group = AccountId(QStringLiteral("60"));
    const int active = AccountId(QStringLiteral("62.01"));
    const int both = AccountId(QStringLiteral("76.05"));
    for (int id : {passive, advances, group, active, both})
        ASSERT_NE(id, 0);
    // The enumerators count upwards, so P4 is 9104 and C4 is 8104.
    enum { P1 = 9101, P2, P3, P4 };
    enum { C1 = 8101, C2, C3, C4 };
    const struct
    {
        int Entity, Account, Party, Contract;
        bool Debit;
        double Sum;
        // Zero means no sector.
        int Sector;
    } entries[] = {
        {e1, passive, P1, C1, false, 100, 0},   {e1, passive, P1, C1, true, 100, 0},      // settled
        {e1, passive, P2, C2, false, 100, 0},   {e1, passive, P2, C2, true, 99.99, 0},    // owing 0.01
        {e1, active, P3, C3, true, 100, 0},     {e1, active, P3, C3, false, 150, 0},      // overpaid
        {e1, active, P1, C1, true, 40, 0},                                                 // owed to us
        {e2, passive, P1, C1, false, 70, 0},                                               // the other entity owes
        {e1, both, P4, C4, true, 10, 0},        {e1, both, P2, C2, true, 5, 0}, {e1, both, P2, C2, false, 5, 0},
        {e1, advances, P1, C1, true, 25, 0},                                               // the group is not settled
        {e1, passive, P2, C2, true, 30, sector}, {e1, passive, P4, C4, false, 30, sector}, // a sector of its own
    };
    for (const auto& e : entries)
        PostEntry(e.Entity, e.Account, e.Party, e.Contract, e.Debit, e.Sum, e.Sector);
    // Budget mode reads the counterparty and contract from analytics 3 and 4.
    PostEntryWith(e1, passive, {0, 0, P3, C3, 0}, false, 12, 0);
    // Debit and credit of 12 balance here, while the credit of 12 on the passive account stays
    // open, which gives budget mode a settled and an unsettled case.
    PostEntryWith(e1, active, {0, 0, P4, C4, 0}, true, 12, 0);
    PostEntryWith(e1, active, {0, 0, P4, C4, 0}, false, 12, 0);

    QList<TSettlement> settlements;
    // P1 never occurs with C2 in the entries, so the last pair tests a settlement that has no
    // balance row.
    const QList<QPair<int, int>> pairs = {{P1, C1}, {P2, C2}, {P3, C3}, {P4, C4}, {P1, C2}};
    for (int entity : {e1, e2})
        for (int account : {passive, group, active, both, 987654})
            for (const auto& [party, contract] : pairs) {
                TSettlement s;
                s.Account = account;
                s.Party = party;
                s.Contract = contract;
                s.LegalEntity = entity;
                settlements << s;
                // The three variants are added just for the first entity and its real accounts.
                // That makes 2 × 5 × 5 = 50 plain settlements and 4 × 5 × 3 = 60 variants, 110 in
                // all.
                if (entity != e1 || account == 987654)
                    continue;
                TSettlement inSector = s;
                inSector.Sector = sector;
                TSettlement inDollars = s;
                inDollars.Currency = 840;
                TSettlement taxKind = s;
                taxKind.Source = QStringLiteral("НУ");
                settlements << inSector << inDollars << taxKind;
            }
    auto compare = [&](const char* mode) {
        // Both calculators are created anew on each call, so no result of the ordinary mode can be
        // reused in budget mode.
        TBookkeepingTotals totals(nullptr, false, false);
        totals.Quiet = true;
        TSettlementMarks grouped;
        QStringList one, many;
        for (const TSettlement& s : settlements) {
            one << SettlementPaymentMark(totals, s);
            many << grouped.MarkOf(s);
        }
        // The lists are filled in the order of the settlements, so position i belongs to
        // settlement i; markOf below relies on that.
        EXPECT_EQ(many, one) << mode;
        // Two lists of nothing but "0" would be equal too, so both marks must occur.
        EXPECT_TRUE(one.contains(QStringLiteral("1")) && one.contains(QStringLiteral("0"))) << mode;
        // Four accounts of the first entity, each plain, in the sector, in dollars and of the tax
        // kind; four of the second: one calculation each, whatever the number of settlements.
        EXPECT_EQ(grouped.Calculations(), 20) << mode;
        return one;
    };
    const QStringList ordinary = compare("ordinary");
    // Known answers of the ordinary mode (entity 1, no sector, no currency, no kind).
    auto markOf = [&](int account, int party, int contract) {
        for (int i = 0; i < settlements.size(); ++i) {
            const TSettlement& s = settlements[i];
            // The variants share entity, account, party and contract with the plain settlement, so
            // the other three fields are needed to tell them apart.
            if (s.LegalEntity == e1 && s.Account == account && s.Party == party && s.Contract == contract && s.Sector == 0
                && s.Currency == 0 && s.Source.isEmpty())
                return ordinary[i];
        }
        // This equals neither mark, so a settlement missing from the list fails the expectation.
        return QStringLiteral("?");
    };
    EXPECT_EQ(markOf(passive, P1, C1), QStringLiteral("1"));
    // Without a sector in the settlement, entries of any sector count: debit 99.99 + 30 against
    // credit 100 leaves 29.99 on the debit side.
    EXPECT_EQ(markOf(passive, P2, C2), QStringLiteral("1")) << "the sector's debit of 30 covers the 0.01 owed";
    EXPECT_EQ(markOf(passive, P4, C4), QStringLiteral("0"));
    EXPECT_EQ(markOf(active, P3, C3), QStringLiteral("1"));
    EXPECT_EQ(markOf(active, P1, C1), QStringLiteral("0"));
    // The group adds up its accounts: 0 on 60.01 and a debit of 25 on 60.02 leave 25, although the
    // pair is settled on 60.01 itself.
    EXPECT_EQ(markOf(group, P1, C1), QStringLiteral("0"));
    EXPECT_EQ(markOf(both, P2, C2), QStringLiteral("1"));
    // A debit of 10 is left, and on this account a balance on either side means unpaid; the pair
    // above has 5 against 5.
    EXPECT_EQ(markOf(both, P4, C4), QStringLiteral("0"));
    EXPECT_EQ(markOf(987654, P1, C1), QStringLiteral("0"));
    Console().BudgetModeOn = true;
    compare("budget");
    // The console is shared state. Since compare uses EXPECT and not ASSERT, a mismatch does not
    // skip this reset.
    Console().BudgetModeOn = false;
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
    EXPECT_FALSE(form->cmdCheckOplata->isEnabled());
    // The idle handler recalculates nothing in favour of the user here: adding and deleting must
    // still be off after it has run.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdAddElement->isEnabled());
    EXPECT_FALSE(form->cmdDelete->isEnabled());
}

// Two documents are connected when they have turnovers of the same asset. The function is tested
// first with explicit dates and times, then through the form in both its listing and its guarding
// mode.
TEST_F(PaymentsFb, AssetUsageListsLaterDocumentsAndGuardsUnposting)
{
    const int entity = NewEntity(QStringLiteral("ЖДС-"));
    const int doc = Store({kGoods, QStringLiteral("ОС-1"), {2024, 5, 10}, entity});
    const int later = Store({kGoods, QStringLiteral("ОС-2"), {2024, 5, 10}, entity});
    const int earlier = Store({kGoods, QStringLiteral("ОС-3"), {2024, 5, 9}, entity});
    const int alone = Store({kGoods, QStringLiteral("ОС-4"), {2024, 5, 9}, entity});
    // CONNECT_ holds the asset, so equal values in two rows are what links their documents.
    auto turnover = [&](int document, int asset, const QDate& date, const char* time) {
        Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), {{QStringLiteral("IDDOC_"), document},
                                                             {QStringLiteral("CONNECT_"), asset},
                                                             {QStringLiteral("DOCDATE_"), date},
                                                             {QStringLiteral("DOCTIME_"), QString::fromLatin1(time)}});
    };
    turnover(doc, 701, {2024, 5, 10}, "10:00:00");
    // The document has two assets, each shared with a different document, so following just one of
    // them would miss a line of the list.
    turnover(doc, 702, {2024, 5, 10}, "10:00:00");
    turnover(later, 701, {2024, 5, 10}, "11:00:00");   // same day, later time: later
    turnover(earlier, 702, {2024, 5, 9}, "12:00:00");
    turnover(alone, 703, {2024, 5, 9}, "12:00:00");
    // The journal record's time is what the usage compares against.
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET DOCTIME_ = '10:00:00' WHERE ID_ = %1").arg(doc));
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET DOCTIME_ = '11:00:00' WHERE ID_ = %1").arg(later));

    bool laterExists = false;
    const QStringList listed = AssetUsageDocuments(doc, {2024, 5, 10}, QStringLiteral("10:00:00"), &laterExists);
    EXPECT_TRUE(laterExists);
    // Ids come back padded with zeros to nine digits, 42 as "000000042". The earlier document is
    // listed as well; it just does not set the flag. The document itself and the one with asset
    // 703 are absent.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1").arg(later, 9, 10, QLatin1Char('0')),
                                   QStringLiteral("%1").arg(earlier, 9, 10, QLatin1Char('0'))}));
    // The flag is still true from the call before, so the function has to clear it and not merely
    // set it.
    AssetUsageDocuments(doc, {2024, 5, 10}, QStringLiteral("11:00:00"), &laterExists);
    EXPECT_FALSE(laterExists) << "a turnover at the same time is not later";

    Console().DefaultLegalEntityId = entity;
    QPointer<TJournalDocForm> form = Open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(alone)));
    {
        TScriptedMessageBoxes boxes({IDOK});
        // With false the call lists the usage. Asset 703 occurs in no other document, so a message
        // takes the place of the list.
        EXPECT_TRUE(form->AnalyseAssetUsage(false));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("ОС документа не числяться в других документах!"));
    }
    {
        TScriptedMessageBoxes boxes;
        EXPECT_TRUE(form->AnalyseAssetUsage(true)) << "nothing later: no question";
    }
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc)));
    // The call runs inside the helper, which captures the list the form shows.
    const TShownList shown = ShownItogLines([&] { EXPECT_TRUE(form->AnalyseAssetUsage(false)); });
    EXPECT_EQ(shown.Caption, QStringLiteral("Документы использования ОС"));
    EXPECT_EQ(shown.Titles, (QStringList{QStringLiteral("Номер документа"), QStringLiteral("Дата документа")}));
    EXPECT_EQ(shown.ExtraFirstColumn, 300) << "300 pixels wider than the plain totals dialog";
    const QStringList& lines = shown.Lines;
    ASSERT_EQ(lines.size(), 2);
    // The "=" divides the two columns, so the remark about the later posting belongs to the number
    // column. It appears although the dates are equal, because 11:00 is later than 10:00.
    EXPECT_TRUE(lines.contains(QStringLiteral("ОС-2") + KindCaptionText(Host().KindId(kGoods)) +
                               QStringLiteral("- проведен позднее!=10.05.2024")))
        << lines.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("ОС-3") + KindCaptionText(Host().KindId(kGoods)) + QStringLiteral("=09.05.2024")))
        << lines.join(QStringLiteral(" | ")).toStdString();
    // Unposting guard: refused for a user without full rights, asked of one with them.
    Console().FullRightsHook = [] { return false; };
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The result tells whether unposting may go on. Without full rights the single box just
        // informs, and even IDOK leaves the result false.
        EXPECT_FALSE(form->AnalyseAssetUsage(true));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Распроведение документа доступно только Администратору!")));
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Внимание! Имеются документы с более поздней датой")));
    }
    Console().FullRightsHook = [] { return true; };
    {
        TScriptedMessageBoxes boxes({IDNO});
        // With full rights the same situation becomes a question, and the answer decides: No gives
        // false here, Yes gives true below.
        EXPECT_FALSE(form->AnalyseAssetUsage(true));
        EXPECT_TRUE(boxes.Asked()[0].Text.endsWith(QStringLiteral("Продолжить операцию несмотря на это?")));
    }
    {
        TScriptedMessageBoxes boxes({IDYES});
        EXPECT_TRUE(form->AnalyseAssetUsage(true));
    }
}

