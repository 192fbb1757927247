// The register of settlements filled from the totals: its rows against hledger's balances of the
// same entries, the selection and folding rules, refusals and data-layer failures, the stored
// tables left alone and the filter records kept per user.

#include "tSettlementsFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uCdsTypes.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "tHledger.h"

#include <QRandomGenerator>

using namespace tSettlements;

namespace {

// The caller owns the returned register. The defaults are the whole of 2024 with accounts 62,
// 60.01 and 68 checked, so a test sets only what differs.
template <class Suite>
TRegisterKAG* NewRegister(const QString& fltrType = QStringLiteral("0"))
{
    auto* r = new TRegisterKAG();
    r->FltrType = fltrType;
    // The type is held both by the register and by its filter, and the two are kept equal here.
    r->Filter.FltrType = fltrType;
    r->Filter.BDate = QDate(2024, 1, 1);
    r->Filter.EDate = QDate(2024, 12, 31);
    r->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
    return r;
}

// A seeded book: sales, payments, purchases and taxes of six counterparties and two legal
// entities, one to three entries per document.
std::vector<TEntry> Book(int documents, quint32 seed)
{
    // A fixed seed gives the same book on each run. The draws are taken in sequence, so adding or
    // moving one changes everything generated after it.
    QRandomGenerator rnd(seed);
    std::vector<TEntry> book;
    for (int doc = 1; doc <= documents; ++doc) {
        // Offsets run from 0 to 299 days, so the last possible date is 26 October 2024. A period
        // ending on 30 June can thus cut the book, and one ending on 31 December takes it whole.
        const QDate date = QDate(2024, 1, 1).addDays(int(rnd.bounded(300)));
        // Date, counterparty and legal entity are drawn once per document, so its entries share
        // them; sum, contract and kind of operation are drawn anew for each entry.
        const int kag = 1 + int(rnd.bounded(6));
        const int url = 1 + int(rnd.bounded(2));
        const int lines = 1 + int(rnd.bounded(3));
        for (int i = 0; i < lines; ++i) {
            TEntry e;
            e.Date = date;
            e.Doc = doc;
            e.Url = url;
            // Sums run from 0.01 to 1000.00 in whole kopecks and are never zero.
            e.Sum = double(1 + rnd.bounded(100000)) / 100.0;
            // About one entry in three has no contract (0). Otherwise the contract follows from
            // the counterparty: 3 gives 13.
            const int dog = rnd.bounded(3) == 0 ? 0 : 10 + kag;
            switch (rnd.bounded(5)) {
            case 0:   // sale
                e.Debit = Acc62, e.DtAnl = KD(kag, dog), e.Credit = Acc90, e.Kind = KindSale;
                break;
            case 1:   // payment received
                e.Debit = Acc51, e.Credit = Acc62, e.CtAnl = KD(kag, dog), e.Kind = KindBank;
                e.Descr = QStringLiteral("[Платежное поручение] оплата");
                break;
            case 2:   // purchase
                e.Debit = Acc76, e.Credit = Acc6001, e.CtAnl = KD(kag, dog), e.Kind = KindReceipt;
                break;
            case 3:   // payment to a supplier
                e.Debit = Acc6001, e.DtAnl = KD(kag, dog), e.Credit = Acc51, e.Kind = KindBank;
                break;
            default:  // a tax charged
                // The tax takes analytic 0, the place where the other kinds hold the counterparty,
                // so the drawn counterparty and contract do not apply to this entry.
                e.Debit = Acc90, e.Credit = Acc68, e.CtAnl = {Tax21, 0, 0, 0, 0}, e.Kind = KindSale;
                break;
            }
            book.push_back(e);
        }
    }
    return book;
}

}  // namespace

// Adds nothing to the suite: T::value is handed to the base class, so that the same tests run for
// each type in Storages. The base depends on T, which is why the tests reach the database through
// this->Db.
template <class T>
class RegisterKAG : public TSettlementsSuite<T::value>
{
};
TYPED_TEST_SUITE(RegisterKAG, Storages, StorageNames);

// The totals go through posting, unposting and posting again, while hledger gets only the entries
// that are in force at the end. Anything left behind by an unposted document, or counted twice by
// a repeated posting, makes the maps differ.
TYPED_TEST(RegisterKAG, RowsEqualHledgerBalancesAfterPostingUnpostingAndPostingAgain)
{
    auto* db = this->Db;
    const std::vector<TEntry> book = Book(60, 43);
    ASSERT_TRUE(db->Post(book));
    // Every fifth document unposted, every tenth posted again.
    QSet<int> unposted;
    // Documents 10, 20 and so on up to 60 come back, while 5, 15, 25, 35, 45 and 55 stay out,
    // which leaves 54 of the 60 in force.
    for (int doc = 5; doc <= 60; doc += 5) {
        ASSERT_TRUE(db->Repost(doc, false));
        if (doc % 10 == 0)
            ASSERT_TRUE(db->Repost(doc, true));
        else
            unposted.insert(doc);
    }
    std::vector<TEntry> effective;
    for (const TEntry& e : book)
        if (!unposted.contains(e.Doc))
            effective.push_back(e);
    tHledger::TJournal journal(effective);
    // A missing hledger fails the test instead of skipping it, since there would be nothing to
    // compare with.
    ASSERT_TRUE(journal.Available()) << "hledger is not installed";

    // The first date ends inside the range of generated dates, so later entries must be left out;
    // the second covers them all.
    for (const QDate& end : {QDate(2024, 6, 30), QDate(2024, 12, 31)}) {
        std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
        reg->Filter.EDate = end;
        ASSERT_TRUE(reg->Fill()) << reg->LastMessage.toStdString();
        const std::map<QString, TMoney> ours = tHledger::RowBalances(reg->Rows);
        // The filter's end date is inclusive and hledger's is exclusive, hence the extra day.
        const std::map<QString, TMoney> wanted = tHledger::SettlementBalances(journal.Balances(end.addDays(1)));
        EXPECT_EQ(ours, wanted) << end.toString(Qt::ISODate).toStdString();
        // Two empty maps would also be equal, so this makes sure that something was compared.
        EXPECT_FALSE(wanted.empty());
    }
}

// One small set of postings is read through different filters. Counterparties 1 and 2 have
// opposite balances on two accounts, which shows whether folding keeps debit and credit apart and
// nets them only in the confirmed debt.
TYPED_TEST(RegisterKAG, FoldingSelectionAndConfirmedDebt)
{
    auto* db = this->Db;
    const QDate d(2024, 3, 5);
    // The date is the same for all entries, so the cases differ by filter and not by time of
    // posting.
    auto entry = [&d](int debit, std::array<int, 5> da, int credit, std::array<int, 5> ca, double sum, int doc) {
        return Entry(d, debit, da, credit, ca, sum, doc);
    };
    ASSERT_TRUE(db->Post({
        entry(Acc62, KD(1, 11), Acc90, {}, 100, 1),          // counterparty 1: debit 100 on 62
        entry(Acc76, {}, Acc6001, KD(1, 11), 30, 2),         // and credit 30 on 60.01
        entry(Acc6001, KD(2, 12), Acc51, {}, 30, 3),         // counterparty 2: debit 30 on 60.01
        entry(Acc90, {}, Acc62, KD(2, 0), 100, 4),           // and credit 100 on 62 without contract
        entry(Acc90, {}, Acc68, {Tax21, 0, 0, 0, 0}, 7, 5),  // two taxes on one account
        entry(Acc90, {}, Acc68, {Tax22, 0, 0, 0, 0}, 8, 6),
        entry(Acc62, KD(4, 14), Acc90, {}, 40, 7),           // counterparty 4, outside the group
    }));

    // Set changes the default filter of a new register, and Rows lists what Fill must then
    // produce, in any order.
    struct TCase
    {
        const char* Name;
        std::function<void(TSettlementFilter&)> Set;
        std::vector<std::tuple<QString, QString, TMoney, TMoney, TMoney>> Rows;   // KAGDESCR_, ACCDESCR_, dt, ct, pod
    };
    // Kop takes kopecks, so 100 is written as 10000. With accounts folded, counterparty 1 keeps
    // debit 100 and credit 30 side by side, and only the last column holds the net 70. The taxes 7
    // and 8 form one row of 15 even when accounts are kept apart, as their counterparty text is
    // the same.
    const std::vector<TCase> cases = {
        {"accounts and contracts kept",
         [](TSettlementFilter&) {},
         {{"K1", "60.01", 0, Kop(3000), Kop(3000)}, {"K2", "60.01", Kop(3000), 0, Kop(3000)},
          {"K1", "62", Kop(10000), 0, Kop(10000)}, {"K2", "62", 0, Kop(10000), Kop(10000)},
          {"K4", "62", Kop(4000), 0, Kop(4000)}, {"налог", "68", 0, Kop(1500), Kop(1500)}}},
        {"every dimension folded: net 100 - 30 and 30 - 100 both confirm 70",
         [](TSettlementFilter& f) { f.ChkAcc = f.ChkDog = f.ChkKbk = f.ChkUa = false; },
         {{"налог", "", 0, Kop(1500), Kop(1500)}, {"K1", "", Kop(10000), Kop(3000), Kop(7000)},
          {"K2", "", Kop(3000), Kop(10000), Kop(7000)}, {"K4", "", Kop(4000), 0, Kop(4000)}}},
        {"a group of counterparties lists its members; tax rows are left out",
         [](TSettlementFilter& f) { f.IdKag = KagGroup; f.ChkAcc = false; f.ChkDog = false; },
         {{"K1", "", Kop(10000), Kop(3000), Kop(7000)}, {"K2", "", Kop(3000), Kop(10000), Kop(7000)}}},
        {"one counterparty on one account",
         [](TSettlementFilter& f) { f.IdKag = 2; f.IsFltrAcc = true; f.IdAcc = Acc62; },
         {{"K2", "62", 0, Kop(10000), Kop(10000)}}},
        {"a contract group selects its contracts",
         [](TSettlementFilter& f) { f.IdDog = DogGroup; },
         {{"K1", "60.01", 0, Kop(3000), Kop(3000)}, {"K1", "62", Kop(10000), 0, Kop(10000)}}},
        {"an account without counterparty or tax gives an empty text",
         [](TSettlementFilter& f) { f.IsFltrAcc = true; f.IdAcc = Acc76; },
         {{"", "76", Kop(3000), 0, Kop(3000)}}},
        {"no account checked: nothing", [](TSettlementFilter& f) { f.StrAcc = QStringLiteral("_"); }, {}},
        {"a period ending before the entries: nothing", [](TSettlementFilter& f) { f.EDate = QDate(2024, 3, 4); }, {}},
    };
    // A new register for each case keeps one case's filter from reaching the next.
    for (const TCase& c : cases) {
        std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
        c.Set(reg->Filter);
        // Fill must succeed in the cases without rows too: an empty selection is a result and not
        // a refusal.
        ASSERT_TRUE(reg->Fill()) << c.Name << ": " << reg->LastMessage.toStdString();
        std::vector<std::tuple<QString, QString, TMoney, TMoney, TMoney>> rows;
        for (const TKagRow& r : reg->Rows)
            rows.emplace_back(r.KagDescr, r.AccDescr, r.SumDt, r.SumCt, r.SumPod);
        // Both sides are sorted because the order of rows is not what is tested here; duplicates
        // still count, as vectors are compared.
        std::sort(rows.begin(), rows.end());
        auto wanted = c.Rows;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(rows, wanted) << c.Name;
    }
    // The two tax rows fall into one that keeps the tax of the first.
    std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
    // IsFltrAcc together with IdAcc narrows the selection to a single account.
    reg->Filter.IsFltrAcc = true;
    reg->Filter.IdAcc = Acc68;
    ASSERT_TRUE(reg->Fill());
    ASSERT_EQ(reg->Rows.size(), 1u);
    EXPECT_EQ(reg->Rows[0].IdNalog, Tax21);
    // A tax row must not show its tax as a counterparty, although both are kept in analytic 0
    // outside budget mode.
    EXPECT_EQ(reg->Rows[0].IdKag, 0);
}

// Rows of one group come from the totals in no fixed order: whichever tax was posted first, the
// folded row keeps the lowest tax and its analytics.
TYPED_TEST(RegisterKAG, FoldedTaxRowsKeepTheLowestTaxWhateverTheOrderOfPosting)
{
    auto* db = this->Db;
    const QDate d(2024, 3, 5);
    // Tax22 is posted both before and after Tax21, so a row that kept simply the first or the last
    // tax posted would fail.
    ASSERT_TRUE(db->Post({
        Entry(d, Acc90, {}, Acc68, {Tax22, 0, 0, 0, 0}, 8, 1),
        Entry(d, Acc90, {}, Acc68, {Tax21, 0, 0, 0, 0}, 7, 2),
        Entry(d.addDays(1), Acc90, {}, Acc68, {Tax22, 0, 0, 0, 0}, 5, 3),
    }));
    std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
    reg->Filter.IsFltrAcc = true;
    reg->Filter.IdAcc = Acc68;
    ASSERT_TRUE(reg->Fill()) << reg->LastMessage.toStdString();
    ASSERT_EQ(reg->Rows.size(), 1u);
    EXPECT_EQ(reg->Rows[0].IdNalog, Tax21);
    // The whole array is compared, so the analytics must belong to the same tax as IdNalog.
    EXPECT_EQ(reg->Rows[0].Anl, (std::array<int, 5>{Tax21, 0, 0, 0, 0}));
    EXPECT_EQ(reg->Rows[0].KagDescr, QStringLiteral("налог"));
    // 8 + 7 + 5 = 20, all three postings in one row.
    EXPECT_EQ(reg->Rows[0].SumCt, Kop(2000));
}

// Budget mode: the КБК is analytic 1, the counterparty and contract are analytics 3 and 4, analytic 2
// is folded, and the account "304.05.1" never shows, even when it is the account chosen.
TYPED_TEST(RegisterKAG, BudgetModeTakesTheKbkAndTheCounterpartyAtThirdAnalytic)
{
    auto* db = this->Db;
    // Changes the flag in the stored options and then reloads the host, so the registers filled
    // afterwards work in the chosen mode.
    auto setBudget = [db](const char* on) {
        TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
        ASSERT_TRUE(options.Open());
        options.First();
        options.Edit();
        options.SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(QString::fromLatin1(on)));
        // ApplyUpdates is reached only if Post succeeded, and the reload below comes after both so
        // that it finds the changed value.
        ASSERT_TRUE(options.Post() && options.ApplyUpdates(false));
        ASSERT_TRUE(db->Host->Reload());
    };
    setBudget("1");
    // A failed ASSERT returns from the test at once, so the flag is put back by a destructor. The
    // object is declared after setBudget and is destroyed before it, which keeps the captured
    // reference valid.
    struct TRestore
    {
        std::function<void()> Undo;
        ~TRestore() { Undo(); }
    } restore{[&setBudget] { setBudget("0"); }};
    const QDate d(2024, 4, 2);
    auto entry = [&d](int debit, std::array<int, 5> da, int credit, std::array<int, 5> ca, double sum, int doc) {
        return Entry(d, debit, da, credit, ca, sum, doc);
    };
    const int kbk77 = 77, kbk78 = 78;
    // Within one account and the same analytics, debit and credit are netted: 1000 charged less
    // 400 paid leaves debit 600 and credit 0.
    ASSERT_TRUE(db->Post({
        entry(Acc20521, {kbk77, 0, 1, 11, 0}, Acc90, {}, 1000, 1),   // income of counterparty 1 under КБК 77
        entry(Acc51, {}, Acc20521, {kbk77, 0, 1, 11, 0}, 400, 2),    // partly paid
        entry(Acc20521, {kbk78, 5, 1, 11, 0}, Acc90, {}, 50, 3),     // another КБК, analytic 2 set
        entry(Acc20521, {kbk77, 6, 2, 0, 0}, Acc90, {}, 20, 4),      // counterparty 2 without contract
        entry(Acc90, {}, Acc304051, {kbk77, 0, 2, 12, 0}, 300, 5),   // 304.05.1: never shown
    }));
    struct TCase
    {
        const char* Name;
        std::function<void(TSettlementFilter&)> Set;
        std::vector<std::tuple<int, int, int, TMoney, TMoney>> Rows;   // КБК, counterparty, contract, dt, ct
    };
    // Folding КБК joins 600 and 50 of counterparty 1 into 650 and sets the КБК to 0. The values 5
    // and 6 in analytic 2 appear in no expected row, because that analytic is folded.
    const std::vector<TCase> cases = {
        {"КБК kept apart",
         [](TSettlementFilter& f) { f.ChkKbk = true; },
         {{kbk77, 1, 11, Kop(60000), 0}, {kbk78, 1, 11, Kop(5000), 0}, {kbk77, 2, 0, Kop(2000), 0}}},
        {"КБК folded", [](TSettlementFilter& f) { f.ChkKbk = false; }, {{0, 1, 11, Kop(65000), 0}, {0, 2, 0, Kop(2000), 0}}},
        {"one КБК chosen", [kbk78](TSettlementFilter& f) { f.ChkKbk = true; f.IdKbk = kbk78; }, {{kbk78, 1, 11, Kop(5000), 0}}},
        {"one counterparty chosen", [](TSettlementFilter& f) { f.ChkKbk = true; f.IdKag = 2; }, {{kbk77, 2, 0, Kop(2000), 0}}},
        {"304.05.1 chosen itself", [](TSettlementFilter& f) { f.IdAcc = Acc304051; }, {}},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
        // The account is chosen before the case's own change, so that the last case can replace it
        // with 304.05.1.
        reg->Filter.IsFltrAcc = true;
        reg->Filter.IdAcc = Acc20521;
        c.Set(reg->Filter);
        ASSERT_TRUE(reg->Fill()) << c.Name << ": " << reg->LastMessage.toStdString();
        // Confirms that the flag really reached the register, so that the rows below are judged in
        // the intended mode.
        EXPECT_TRUE(reg->Books.BudgetMode);
        std::vector<std::tuple<int, int, int, TMoney, TMoney>> rows;
        for (const TKagRow& r : reg->Rows) {
            EXPECT_EQ(r.IdAcc, Acc20521) << c.Name;
            rows.emplace_back(r.IdKbk, r.IdKag, r.IdDog, r.SumDt, r.SumCt);
        }
        std::sort(rows.begin(), rows.end());
        auto wanted = c.Rows;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(rows, wanted) << c.Name;
    }
}

// After one successful Fill the same register is made to fail in three ways. Each time Fill must
// return false, give its message and leave the earlier row as it was.
TYPED_TEST(RegisterKAG, RefusalsAndFailuresLeaveTheRowsAndTheStoredTables)
{
    auto* db = this->Db;
    TEntry e;
    e.Date = QDate(2024, 2, 1);
    e.Debit = Acc62, e.DtAnl = KD(1, 11), e.Credit = Acc90, e.Sum = 12.5, e.Doc = 1;
    ASSERT_TRUE(db->Post({e}));
    // A row of some other origin in each stored table.
    ASSERT_TRUE(db->InsertRow(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"), {{"_ID_", cds::Value(1)}, {"_IDKAG_", cds::Value(5)}}));
    ASSERT_TRUE(db->InsertRow(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"), {{"_ID_", cds::Value(1)}}));

    std::unique_ptr<TRegisterKAG> reg(NewRegister<void>());
    ASSERT_TRUE(reg->Fill());
    ASSERT_EQ(reg->Rows.size(), 1u);
    // The entry's 12.5 is 1250 kopecks, the value that must survive each failed Fill below.
    EXPECT_EQ(reg->Rows[0].SumDt, Kop(1250));

    struct TCase
    {
        const char* Name;
        std::function<void(TRegisterKAG&)> Set;
        QString Message;
    };
    // The first two cases break the period: an empty end, and a start of 1 January 2025 after the
    // end of 31 December 2024. The third throws from FaultHook, and Fill must turn the exception
    // into a message instead of letting it out.
    const std::vector<TCase> cases = {
        {"empty period end", [](TRegisterKAG& r) { r.Filter.EDate = QDate(); },
         QStringLiteral("Не заполнена дата окончания периода!")},
        {"start after end", [](TRegisterKAG& r) { r.Filter.BDate = QDate(2025, 1, 1); },
         QStringLiteral("Дата начала периода больше даты окончания!")},
        {"data-layer error", [](TRegisterKAG& r) { r.FaultHook = [] { throw cds::Error(QStringLiteral("Ошибка чтения таблицы")); }; },
         QStringLiteral("Ошибка чтения таблицы")},
    };
    for (const TCase& c : cases) {
        // All cases share one register, so the filter is saved here and put back at the end of the
        // step together with an empty hook. Otherwise an earlier refusal could hide the next one.
        TSettlementFilter saved = reg->Filter;
        c.Set(*reg);
        EXPECT_FALSE(reg->Fill()) << c.Name;
        EXPECT_EQ(reg->LastMessage, c.Message) << c.Name;
        // The size is asserted before Rows[0] is read, since a cleared list would make that access
        // invalid.
        ASSERT_EQ(reg->Rows.size(), 1u) << c.Name;
        EXPECT_EQ(reg->Rows[0].SumDt, Kop(1250)) << c.Name;
        reg->Filter = saved;
        reg->FaultHook = nullptr;
    }
    // One successful and three failed fills later the foreign row is still alone in each table:
    // Fill neither adds to them nor empties them.
    EXPECT_EQ(db->CountRows(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")), 1);
    EXPECT_EQ(db->CountRows(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА")), 1);
}

// Follows a register of type "1" from the document's parameters through Fill to the payment
// totals, then checks which columns may be edited in each type.
TYPED_TEST(RegisterKAG, PayModeTotalsAndEditableColumns)
{
    auto* db = this->Db;
    TEntry a, b;
    a.Date = b.Date = QDate(2024, 2, 1);
    // Two debts of one counterparty, 500 under contract 13 and 250 without a contract, give two
    // rows as long as contracts are not folded.
    a.Debit = Acc62, a.DtAnl = KD(3, 13), a.Credit = Acc90, a.Sum = 500, a.Doc = 1;
    b.Debit = Acc62, b.DtAnl = KD(3, 0), b.Credit = Acc90, b.Sum = 250, b.Doc = 2;
    ASSERT_TRUE(db->Post({a, b}));
    std::unique_ptr<TRegisterKAG> reg(NewRegister<void>(QStringLiteral("1")));
    // The document's parameters (message 1127): the folding flags do not apply outside "Анализ".
    reg->IdKag = 3;
    reg->EDate = QDate(2024, 2, 1);
    reg->ETime = QStringLiteral("23:00:00");
    reg->ChooseMode = true;
    // Cleared on purpose: the two rows expected after Fill show that this flag has no effect in
    // this type.
    reg->Filter.ChkDog = false;
    // Carries the document's counterparty over to the filter and leaves the filter without a
    // single chosen account.
    reg->TakeParameters();
    EXPECT_EQ(reg->Filter.IdKag, 3);
    EXPECT_FALSE(reg->Filter.IsFltrAcc);
    reg->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
    ASSERT_TRUE(reg->Fill()) << reg->LastMessage.toStdString();
    ASSERT_EQ(reg->Rows.size(), 2u);
    // Either row may come first; the totals are sums over all rows, so the result is the same.
    reg->Rows[0].SumPay = Kop(20000);
    // The argument is the amount available, 600. Debit is 500 + 250 = 750, to pay is the 200
    // entered above, and the remainder is 600 - 200 = 400, not reduced by the unpaid debt.
    const TKagTotals t = reg->CountTotals(Kop(60000));
    EXPECT_EQ(t.Debit, Kop(75000));
    EXPECT_EQ(t.Credit, 0);
    EXPECT_EQ(t.Balance, Kop(75000));
    EXPECT_EQ(t.ToPay, Kop(20000));
    EXPECT_EQ(t.Remainder, Kop(40000));
    // Only the row with an amount entered counts; the other has no SumPay and is left out.
    ASSERT_EQ(reg->RowsToPay().size(), 1u);
    // The argument is in kopecks: the last two digits follow the comma, the rest is grouped by
    // threes, and the minus sign stays in front.
    EXPECT_EQ(GroupedAmountText(Kop(-123456789)), QStringLiteral("-1 234 567,89"));

    // The same column changes its answer with the type: SUMPAY_ is closed in "0" and open in "1"
    // and "2", while SUMPOD_ is open in "0" and closed in "1".
    const std::vector<std::tuple<const char*, const char*, bool>> columns = {
        {"0", "SUMPOD_", true}, {"0", "SUMNPOD_", true}, {"0", "SUMPROSR_", true}, {"0", "SUMPAY_", false},
        {"1", "SUMPAY_", true}, {"2", "SUMPAY_", true}, {"1", "SUMPOD_", false}, {"2", "SUMDT_", false}};
    for (const auto& [type, column, editable] : columns)
        EXPECT_EQ(TRegisterKAG::ColumnEditable(QString::fromLatin1(type), QString::fromLatin1(column)), editable)
            << type << " " << column;
}

// A record is identified by user and filter type together, so saving one must not disturb a record
// that shares only the user or only the type.
TYPED_TEST(RegisterKAG, FilterRecordsAreKeptPerUserAndType)
{
    // Starts from a new filter each time, so the saved records differ only in user, type and
    // counterparty.
    auto save = [](int user, const QString& type, int kag) {
        TSettlementFilter f;
        f.FltrType = type;
        f.IdKag = kag;
        f.StrAcc = TSettlementFilter::CheckedText({12, 1});
        return f.Save(QString::fromUtf8(TRegisterKAG::kFilterTable), user);
    };
    ASSERT_TRUE(save(1, QStringLiteral("0"), 4));
    ASSERT_TRUE(save(2, QStringLiteral("0"), 5));
    ASSERT_TRUE(save(1, QStringLiteral("1"), 6));
    ASSERT_TRUE(save(1, QStringLiteral("0"), 7));   // overwrites only user 1's analysis record
    // The type is set before Load because it is part of the key by which the record is found.
    // EXPECT is used since the lambda returns a value, which a fatal assertion does not allow.
    auto load = [](int user, const QString& type) {
        TSettlementFilter f;
        f.FltrType = type;
        EXPECT_TRUE(f.Load(QString::fromUtf8(TRegisterKAG::kFilterTable), user));
        return f;
    };
    EXPECT_EQ(load(1, QStringLiteral("0")).IdKag, 7);
    EXPECT_EQ(load(2, QStringLiteral("0")).IdKag, 5);
    EXPECT_EQ(load(1, QStringLiteral("1")).IdKag, 6);
    // Four saves but three keys: the last save reused the record of user 1 and type "0".
    EXPECT_EQ(this->Db->CountRows(QString::fromUtf8(TRegisterKAG::kFilterTable)), 3);
    // A new user gets a record of their own with the defaults.
    const TSettlementFilter fresh = load(3, QStringLiteral("2"));
    EXPECT_EQ(fresh.IdKag, 0);
    EXPECT_EQ(this->Db->CountRows(QString::fromUtf8(TRegisterKAG::kFilterTable)), 4);
    // "1" beside "12": only whole ids count as checked.
    const TSettlementFilter f = load(1, QStringLiteral("0"));
    EXPECT_TRUE(f.AccountChecked(12));
    EXPECT_TRUE(f.AccountChecked(1));
    // The digit 2 occurs in the stored text only as part of 12, so a plain search for it would
    // wrongly succeed.
    EXPECT_FALSE(f.AccountChecked(2));
    TSettlementFilter g;
    // The same check at the front of an id: 1 begins 12 but is not in the list.
    g.StrAcc = QStringLiteral("_12_");
    EXPECT_FALSE(g.AccountChecked(1));
}

// Many checked accounts: a list far longer than the old 50 characters is kept whole in both filter
// tables; a list longer than the column can hold is refused, never cut short, and the record keeps
// what it had.
TYPED_TEST(RegisterKAG, LongListsOfCheckedAccountsAreKeptWholeOrRefused)
{
    // Ids start at 100000, so they all have six digits and the length of the list depends only on
    // the count.
    auto ids = [](int count) {
        QList<int> list;
        for (int i = 0; i < count; ++i)
            list << 100000 + i;
        return list;
    };
    // Six digits and a separator for each id, plus one more separator: 80 * 7 + 1 = 561, and 200 *
    // 7 + 1 = 1401 below.
    const QString many = TSettlementFilter::CheckedText(ids(80));        // 561 characters
    const QString tooMany = TSettlementFilter::CheckedText(ids(200));    // 1401 characters
    // These guards stop the test if a change of the text format makes the lists too short to test
    // the limits.
    ASSERT_GT(many.size(), 500);
    ASSERT_GT(tooMany.size(), 1000);
    // The register and the act keep their filters in separate tables, so the column has to be wide
    // enough in both.
    for (const char* table : {TRegisterKAG::kFilterTable, TRegisterKAGSverka::kFilterTable}) {
        SCOPED_TRACE(table);
        TSettlementFilter f;
        f.StrAcc = many;
        ASSERT_TRUE(f.Save(QString::fromUtf8(table), 1));
        // A new object is read into, so the list compared can only come from the table.
        TSettlementFilter back;
        ASSERT_TRUE(back.Load(QString::fromUtf8(table), 1));
        EXPECT_EQ(back.StrAcc, many);
        // 100079 is the last of the 80 ids, the first to be lost if the text were cut at its end.
        EXPECT_TRUE(back.AccountChecked(100079));
        f.StrAcc = tooMany;
        EXPECT_FALSE(f.Save(QString::fromUtf8(table), 1));
        ASSERT_TRUE(back.Load(QString::fromUtf8(table), 1));
        EXPECT_EQ(back.StrAcc, many);
    }
}
