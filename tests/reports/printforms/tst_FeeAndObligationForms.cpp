// The parental fee's charge statement, compensation and receipts, and the change of a budget
// obligation, on posted entries in budget accounting: each child's paid, billed and balance as
// the totals give them and as hledger computes them from the same entries, receipts rounded to
// whole roubles and none for a child with nothing due; the payments already made under the
// contract of an obligation.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"

#include <tuple>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Fixture for the fee and obligation print tests, built once per value of Dbf. SetUp creates the
// accounts, the payer and three children, Entry records each fee movement twice, in the accounting
// data and in a text journal, and Hledger computes sums from that journal, so the figures on a
// printed form can be held against an independent calculation. PostTheMonths builds the common
// scenario from these parts. Base members are reached through this-> because the base depends on
// the template parameter and unqualified names would not be looked up there.
template <bool Dbf>
class FeeForms : public TPrintSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TPrintSuite<Dbf>::SetUp();
        // Switched on before any reference row, account or entry is created, so the whole scenario
        // is built and printed in budget mode; TearDown switches it off.
        this->Host().BudgetModeOn = true;
        const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                      children = QStringLiteral("СПРАВОЧНИК.ДЕТИ"), payers = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
        // The row id kept here is the first analytic of all three accounts and goes on both sides
        // of each entry made by Entry. The charge statement and the receipts are expected to show
        // the code itself, all twenty digits.
        Kbk = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("07507010000000000130")},
                                                                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The settlements with the parents: a debit balance is what they owe.
        auto account = [&](const char* code, const QString& first, const QString& second, const QString& activity,
                           const QStringList& more) {
            // An id of 0 counts as "no such account": only then is the account created, otherwise
            // the existing one is used as it stands. In that case the analytics passed here are
            // ignored, so an account already in the chart must have its analytics in the same
            // order as listed below, or Entry fills the wrong slots.
            const int known = this->AccountId(QString::fromUtf8(code));
            return known != 0 ? known
                              : this->ChartAccount(QString::fromUtf8(code), false, 0, QStringLiteral("ВБ"), first, second, activity, more);
        };
        // The settlements with the parents: a debit balance is what they owe.
        Settlement = account("205.81", kbkBook, kosgu, QStringLiteral("1"), {children, payers});
        // The child is the second analytic here but the third on the settlement account, where the
        // КОСГУ comes before it; the payer moves from fourth to third in the same way. Entry
        // repeats these positions by number, so changing the order here means changing it there
        // too.
        Receipts = account("ВКВ.02", kbkBook, children, QStringLiteral("1"), {payers});
        // The other side of each entry in the fee scenario. It has no child or payer analytic, so
        // what a child owes or has paid can be read only from the other two accounts.
        Income = account("401.10", kbkBook, kosgu, QString(), {});
        // One payer serves all three children, so the payer analytic cannot tell them apart: a
        // form that grouped by payer instead of by child would mix their sums.
        Payer = this->Party(QStringLiteral("Родители"), QString(), QString());
        // The order matters: the tests address the children as Children[0] to Children[2], and the
        // arrays of payments, rates and charges are matched to them by index. Only the first has a
        // compensation percentage, 20, which makes 240.00 of the 1200.00 charge; the other two
        // have 0 and the compensation total stays at 240.00.
        for (const auto& [name, percent] : {std::pair{"Аня", 20}, std::pair{"Боря", 0}, std::pair{"Вера", 0}})
            Children << this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                              {QStringLiteral("PRKOMP_"), percent},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    void TearDown() override
    {
        // Reset before the base class tears down, while the host is still there to be reached.
        this->Host().BudgetModeOn = false;   // a budget test's mode ends with it, failed or not
        TPrintSuite<Dbf>::TearDown();
    }
    // An entry of the child's settlement: debit or credit of the account with the child's analytics.
    void Entry(const QDate& date, int number, int debit, int credit, int child, double sum)
    {
        // Fills one side of the entry. The side is spliced into the field names, so "DT" gives
        // IDACCDT_, IDANL1DT_ and so on, and "CT" the matching credit fields. It compares the
        // account with the ids set in SetUp, so it works only after SetUp has run.
        auto analytics = [&](int account, const char* side, QVariantMap& values) {
            const QString s = QString::fromUtf8(side);
            values.insert(QStringLiteral("IDACC") + s + QLatin1Char('_'), account);
            values.insert(QStringLiteral("IDANL1") + s + QLatin1Char('_'), Kbk);
            // The second analytic, the КОСГУ, is left out of the entry on purpose of position
            // only: the child still goes to slot 3 and the payer to slot 4, not to the first free
            // ones.
            if (account == Settlement) {
                values.insert(QStringLiteral("IDANL3") + s + QLatin1Char('_'), child);
                values.insert(QStringLiteral("IDANL4") + s + QLatin1Char('_'), Payer);
            } else if (account == Receipts) {
                values.insert(QStringLiteral("IDANL2") + s + QLatin1Char('_'), child);
                values.insert(QStringLiteral("IDANL3") + s + QLatin1Char('_'), Payer);
            }
        };
        // The number makes both the document number and CONNECT_, so entries must be given
        // different numbers within a test: 1 to 9 become 9501 to 9509. The obligation test starts
        // its own at 9701, outside this range. The sum is passed positive; the side it stands on
        // gives its direction.
        QVariantMap values{{QStringLiteral("DOCDATE_"), date},
                           {QStringLiteral("DOCNUM_"), QString::number(number)},
                           {QStringLiteral("CONNECT_"), 9500 + number},
                           {QStringLiteral("IDCODE_"), this->Host().KindId(QStringLiteral("ОПЕРАЦИЯ"))},
                           {QStringLiteral("IFIN_"), QStringLiteral("ВБ")},
                           {QStringLiteral("SUM_"), sum}};
        analytics(debit, "DT", values);
        analytics(credit, "CT", values);
        this->PostedEntry(values);
        // Journal accounts are named per child: s for the settlements, r for the receipts, x for
        // anything else, followed by the child's row id. With id 5 a payment moves between x:c5
        // and s:c5. The income side carries the child here too, although the posted entry has no
        // such analytic for it.
        auto name = [&](int account) {
            return (account == Settlement ? QStringLiteral("s") : account == Receipts ? QStringLiteral("r") : QStringLiteral("x"))
                   + QStringLiteral(":c%1").arg(child);
        };
        // One hledger transaction: the debit is written as a positive amount and the credit as the
        // same amount negated, so the two postings balance to zero. The two spaces before the
        // amount are required, since hledger allows single spaces inside account names, and the
        // empty line ends the transaction. The payment of 400 on 10 March becomes 400.00 on the x
        // account and -400.00 on the s account.
        Journal << QStringLiteral("%1 entry %2\n    %3  %4\n    %5  %6\n\n")
                       .arg(date.toString(Qt::ISODate))
                       .arg(number)
                       .arg(name(debit))
                       .arg(sum, 0, 'f', 2)
                       .arg(name(credit))
                       .arg(-sum, 0, 'f', 2);
    }
    // hledger's sum of the postings of the account in the period (credits only when asked).
    QString Hledger(const QString& account, const QDate& from, const QDate& to, bool credits, bool* ran)
    {
        // The account is matched as an anchored regular expression, so c1 does not also pick up
        // c12. -N drops the total line, leaving the account's own line to be read as the number,
        // and -E keeps an account whose balance is zero in the output. The end date is exclusive:
        // to include 31 March the caller passes 1 April.
        QStringList args{QStringLiteral("balance"), QLatin1Char('^') + account + QLatin1Char('$'), QStringLiteral("-N"),
                         QStringLiteral("--flat"), QStringLiteral("-E"), QStringLiteral("-e"), to.toString(Qt::ISODate)};
        // An invalid date means no lower limit, so the result is the balance from the first entry
        // up to the end date rather than the turnover of a period. The tests pass QDate() for
        // balances and 1 March for March's movements.
        if (from.isValid())
            args << QStringLiteral("-b") << from.toString(Qt::ISODate);
        // Keeps only postings with a negative amount, which are the credits in this journal. The
        // sum therefore comes back negative: March's payment by the first child is -400.00, not
        // 400.00.
        if (credits)
            args << QStringLiteral("amt:<0");
        // Runs on all entries recorded so far, so it must be called after the last Entry. The ran
        // flag is filled by the call, and callers look at it before trusting the number, since a
        // result without a run says nothing about the balance.
        return QString::number(HledgerNumber(HledgerOutput(Journal, QDir(this->Forms->path()).filePath(QStringLiteral("out/fee.journal")), args, ran)), 'f', 2);
    }
    // February's charges and payments, March's payment and receipt billing; the March document.
    int PostTheMonths()
    {
        const QDate feb(2024, 2, 5), mar(2024, 3, 10);
        // Counts through the whole scenario, not per month, which keeps the entry numbers unique
        // from 1 to 9.
        int n = 0;
        // Every child starts with the same debt of 1000 on the settlement account, so the
        // differences later come from the payments alone.
        for (int child : Children)
            Entry(feb, ++n, Settlement, Income, child, 1000);
        // Paid on 15 February against a charge of 1000 each, these give the three cases the forms
        // must tell apart at the start of March: settled (0), 500 still owed, and 2000 overpaid.
        const double paid[] = {1000, 500, 3000};
        for (int i = 0; i < 3; ++i)
            Entry(feb.addDays(10), ++n, Income, Settlement, Children[i], paid[i]);
        // The first child pays 400 in March with nothing owed from February, so the settlement
        // balance becomes -400. With the March charge of 1200 added, 800 is due, which both the
        // statement and the receipt show.
        Entry(mar, ++n, Income, Settlement, Children[0], 400);
        // The amount billed by receipt runs through its own account and does not touch the
        // settlement balance. Its debit of 1200 is the statement's billed column; the other
        // children have no such entry and show 0.00 there.
        Entry(mar, ++n, Receipts, Income, Children[0], 1200);
        // Dated 12 March, two days after the settlement payment, so the two dates can be told
        // apart: the statement is expected to print 12.03.2024, the date of this entry. It also
        // lowers the receipts account to 800, which is why the test adds 400 back to hledger's net
        // figure to get the billed 1200.
        Entry(mar.addDays(2), ++n, Income, Receipts, Children[0], 400);
        // Dated on the last day of March, the document makes the forms speak of March 2024, and
        // all nine entries fall before it.
        auto doc = NewDocument(QStringLiteral("НАЧИСЛЕНИЕ_РП"), QDate(2024, 3, 31), QStringLiteral("3"), this->EntityId);
        SetValue(doc->JournalRecord, "_IFIN_", Value(QStringLiteral("ВБ")));
        // The header names the same account and КБК that the entries were posted with, and the
        // rows below carry the child and payer in slots 3 and 4, as that account has them. This is
        // what ties a row of the document to the child's earlier entries.
        SetValue(doc->Header, "_IDACCBS_", Value(Settlement));
        SetValue(doc->Header, "_IDANL1BS_", Value(Kbk));
        SetValue(doc->Header, "_ISRUB_", Value(QStringLiteral("1")));
        // The second rate differs from that row's charge of 1000, so it shows which one a form
        // uses. The receipt goes by the rate: 500 owed plus 1000.50 is 1500.50, printed as
        // 1501.00, a half that rounding down or to even would turn into 1500. The statement goes
        // by the charge and shows 1500.00. The third child has 1000 against 2000 overpaid, so no
        // receipt is made.
        const double rates[] = {1200, 1000.5, 1000};
        for (int i = 0; i < 3; ++i)
            this->Row(*doc, i + 1, {{"_IDDETI_", Value(Children[i])}, {"_IDANL3BS_", Value(Children[i])}, {"_IDANL4BS_", Value(Payer)},
                                    {"_STAVKAOPL_", Value(rates[i])}, {"_SUM_", Value(i == 0 ? 1200.0 : 1000.0)},
                                    {"_COLDAY_", Value(20.0)}});
        // The document is written but not posted, so its charge is in neither the posted entries
        // nor the journal. The tests therefore add 1200, 1000 and 1000 to hledger's balances of
        // -400, 500 and -2000 to reach the expected 800, 1500 and -1000.
        return this->Write(*doc);
    }
    // The transactions as text, added by Entry next to each posted entry. An entry posted without
    // Entry does not reach it, as with the payments of the obligation test, which makes no hledger
    // comparison.
    QStringList Journal;
    QList<int> Children;
    // Row and account ids, valid once SetUp has filled them.
    int Kbk = 0, Settlement = 0, Receipts = 0, Income = 0, Payer = 0;
};

using FeeFormsFb = FeeForms<false>;
using FeeFormsDbf = FeeForms<true>;

// The test bodies as a macro, so both fixtures run the same ones. Comments inside must stay in the
// block form: a line comment would swallow everything after it, because the backslashes join the
// lines first. In the obligation test 300 and 200 count towards the 500.00 paid, while 999 belongs
// to another contract and 50 to the previous year. It prints the change twice, with a total of
// 1000 and with 0; the zero one has no rows and must carry the cancellation wording and one empty
// line of sums.
#define FEE_FORM_TESTS(Suite)                                                                                          \
    TEST_F(Suite, ChargeStatementShowsPaidBilledAndBalanceOfEachChildAsTheTotalsAndHledger)                            \
    {                                                                                                                  \
        const int id = PostTheMonths();                                                                                \
        Choice = QStringLiteral("НАЧИСЛЕНИЕ_РП");                                                                      \
        TPrinted printed = Print(id, QStringLiteral("НАЧИСЛЕНИЕ_РП"));                                                 \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                        \
        EXPECT_TRUE(TakeMessages().isEmpty());                                                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("за Март 2024 г."))) << text.toStdString();                           \
        EXPECT_TRUE(text.contains(QStringLiteral("КБК 07507010000000000130"))) << text.toStdString();                  \
        /* unposted: the debt includes this month's charge */                                                         \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("|Аня|"))),                                               \
                  (QStringList{QStringLiteral("1"), QStringLiteral("Аня"), QStringLiteral("20"), QStringLiteral("1200.00"), \
                               QStringLiteral("1200.00"), QStringLiteral("400.00"), QStringLiteral("12.03.2024"),     \
                               QStringLiteral("800.00"), QStringLiteral("0.00")})) << text.toStdString();             \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("|Боря|"))).mid(3),                                       \
                  (QStringList{QStringLiteral("1000.00"), QStringLiteral("0.00"), QStringLiteral("0.00"), QString(),    \
                               QStringLiteral("1500.00"), QStringLiteral("0.00")}));                                   \
        EXPECT_EQ(printed.Row(printed.FindRow(QStringLiteral("|Вера|"))).mid(7),                                       \
                  (QStringList{QStringLiteral("0.00"), QStringLiteral("1000.00")}));                                   \
        EXPECT_TRUE(text.contains(QStringLiteral("|Итого||3200.00|1200.00|400.00||2300.00|1000.00"))) << text.toStdString(); \
        /* hledger on the same entries: March's payments and the balance at the month's end */                       \
        bool ran = false;                                                                                              \
        const QString paid = Hledger(QStringLiteral("s:c%1").arg(Children[0]), QDate(2024, 3, 1), QDate(2024, 4, 1), true, &ran); \
        if (ran) {                                                                                                     \
            EXPECT_EQ(paid.toDouble(), -400.0);                                                                        \
            const double charged[] = {1200, 1000, 1000};                                                               \
            const char* expected[] = {"800.00", "1500.00", "-1000.00"};                                                \
            for (int i = 0; i < 3; ++i) {                                                                              \
                const double balance = Hledger(QStringLiteral("s:c%1").arg(Children[i]), QDate(), QDate(2024, 4, 1), false, &ran).toDouble(); \
                EXPECT_EQ(QString::number(balance + charged[i], 'f', 2), QString::fromUtf8(expected[i]));              \
            }                                                                                                          \
            EXPECT_EQ(Hledger(QStringLiteral("r:c%1").arg(Children[0]), QDate(2024, 3, 1), QDate(2024, 4, 1), false, &ran).toDouble() \
                          + 400.0, 1200.0);                                                                            \
        }                                                                                                              \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("fee"));                                 \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("12.03.2024"))) << xls.join('\n').toStdString();        \
    }                                                                                                                  \
    TEST_F(Suite, ReceiptsRoundToWholeRoublesAndLeaveOutAChildWithNothingDue)                                          \
    {                                                                                                                  \
        const int id = PostTheMonths();                                                                                \
        Choice = QStringLiteral("РП_КВИТАНЦИИ");                                                                       \
        TPrinted printed = Print(id, QStringLiteral("НАЧИСЛЕНИЕ_РП"));                                                 \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                        \
        const QString text = printed.Text();                                                                           \
        QStringList due;                                                                                               \
        for (const QString& line : text.split('\n'))                                                                   \
            if (line.contains(QStringLiteral("Сумма к оплате")))                                                       \
                due << line.section('|', 2, 2);                                                                        \
        /* Аня: -400 overpaid + 1200; Боря: 500 owed + 1000.50 → 1501; Вера: 2000 overpaid, no receipt */             \
        EXPECT_EQ(due, (QStringList{QStringLiteral("800.00"), QStringLiteral("1501.00")})) << text.toStdString();      \
        EXPECT_FALSE(text.contains(QStringLiteral("|Вера"))) << text.toStdString();                                    \
        EXPECT_TRUE(text.contains(QStringLiteral("Всего по квитанциям|2301.00"))) << text.toStdString();               \
        EXPECT_TRUE(text.contains(QStringLiteral("Переплата|400.00")));                                                \
        EXPECT_TRUE(text.contains(QStringLiteral("КБК 07507010000000000130")));                                       \
        EXPECT_TRUE(text.contains(QStringLiteral("Общество \"Ромашка\""))) << text.toStdString();                      \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("receipts"));                               \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("1501.00"))) << pdfText.toStdString();                        \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
        /* the compensation: 20 % of Аня's rate and charge */                                                          \
        Choice = QStringLiteral("РП_КОМПЕНСАЦИЯ");                                                                     \
        TPrinted compensation = Print(id, QStringLiteral("НАЧИСЛЕНИЕ_РП"));                                            \
        ASSERT_TRUE(compensation.Shown);                                                                               \
        EXPECT_EQ(compensation.Row(compensation.FindRow(QStringLiteral("|Аня|"))),                                     \
                  (QStringList{QStringLiteral("1"), QStringLiteral("Аня"), QStringLiteral("1200.00"), QStringLiteral("1200.00"), \
                               QStringLiteral("20"), QStringLiteral("240.00"), QStringLiteral("240.00")}))             \
            << compensation.Text().toStdString();                                                                      \
        EXPECT_TRUE(compensation.Text().contains(QStringLiteral("|Итого||||240.00|240.00")));                         \
    }                                                                                                                  \
    TEST_F(Suite, ObligationChangeListsThePaymentsUnderItsContract)                                                    \
    {                                                                                                                  \
        const int party = Party(QStringLiteral("Подрядчик"), QString(), QString());                                    \
        const int contract = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Ремонт")}, \
                                                                                 {QStringLiteral("IDKAG_"), party},    \
                                                                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        const int other = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Другой")}, \
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        int liabilities = AccountId(QStringLiteral("304.05.1"));                                                       \
        if (liabilities == 0)                                                                                          \
            liabilities = ChartAccount(QStringLiteral("304.05.1"), false, 0, QStringLiteral("БТ"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), \
                                       QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("2"));                    \
        int cash = AccountId(QStringLiteral("201.11"));                                                                \
        if (cash == 0)                                                                                                 \
            cash = ChartAccount(QStringLiteral("201.11"), false, 0, QStringLiteral("БТ"));                             \
        int n = 0;                                                                                                     \
        for (const auto& [date, which, sum] : {std::tuple{QDate(2024, 2, 1), contract, 300.0},                        \
                                              std::tuple{QDate(2024, 3, 1), contract, 200.0},                          \
                                              std::tuple{QDate(2024, 3, 2), other, 999.0},                             \
                                              std::tuple{QDate(2023, 12, 1), contract, 50.0}}) {                       \
            PostedEntry({{QStringLiteral("DOCDATE_"), date}, {QStringLiteral("DOCNUM_"), QStringLiteral("ПП-%1").arg(++n)}, \
                         {QStringLiteral("CONNECT_"), 9700 + n}, {QStringLiteral("IDCODE_"), Host().KindId(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))}, \
                         {QStringLiteral("IFIN_"), QStringLiteral("БТ")}, {QStringLiteral("IDACCDT_"), liabilities},   \
                         {QStringLiteral("IDANL1DT_"), party}, {QStringLiteral("IDANL2DT_"), which},                   \
                         {QStringLiteral("IDACCCT_"), cash}, {QStringLiteral("SUM_"), sum}});                          \
        }                                                                                                              \
        const int kbk = Host().AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), QStringLiteral("075 07020000000 225")}, \
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto basis = NewDocument(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QDate(2024, 1, 10), QStringLiteral("Б-1"), EntityId); \
        const int basisId = Write(*basis);                                                                             \
        for (const double total : {1000.0, 0.0}) {                                                                     \
            SCOPED_TRACE(total);                                                                                       \
            auto doc = NewDocument(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), QDate(2024, 3, 15), QStringLiteral("Б-2"), EntityId); \
            SetValue(doc->Header, "_IDDOG_", Value(contract));                                                         \
            SetValue(doc->JournalRecord, "_IDDOCOSN_", Value(basisId));                                                \
            SetValue(doc->JournalRecord, "_DOCSUM_", Value(total));                                                    \
            if (total != 0)                                                                                            \
                Row(*doc, 1, {{"_IDANL1BS_", Value(kbk)}, {"_SUM_", Value(total)}});                                   \
            const int id = Write(*doc);                                                                                \
            Choice = QStringLiteral("ИЗМЕНЕНИЕ_БО");                                                                   \
            TPrinted printed = Print(id, QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"));                                   \
            ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                    \
            const QString text = printed.Text();                                                                       \
            /* this year's payments under the contract only, numbered, and their total */                            \
            const int payments = printed.FindRow(QStringLiteral("Номер платежного документа"));                        \
            ASSERT_NE(payments, 0) << text.toStdString();                                                              \
            EXPECT_EQ(printed.Row(payments + 1), (QStringList{QStringLiteral("1"), QStringLiteral("ПП-1"), QString(), QString(), QStringLiteral("300.00")})) \
                << text.toStdString();                                                                                 \
            EXPECT_EQ(printed.Row(payments + 2), (QStringList{QStringLiteral("2"), QStringLiteral("ПП-2"), QString(), QString(), QStringLiteral("200.00")})); \
            EXPECT_EQ(printed.Row(payments + 3), (QStringList{QStringLiteral("Всего оплачено"), QString(), QString(), QString(), QStringLiteral("500.00")})); \
            EXPECT_TRUE(text.contains(QStringLiteral("№ Б-1 от 10.01.2024"))) << text.toStdString();                   \
            EXPECT_EQ(text.contains(QStringLiteral("анулирован (расторгнут)")), total == 0);                          \
            /* no additional sums: one empty line; the sums: the КБК without blanks, or one empty line */            \
            const int additional = printed.FindRow(QStringLiteral("2. Дополнительные суммы"));                         \
            EXPECT_EQ(printed.Row(additional + 2).value(0), QStringLiteral("1"));                                      \
            EXPECT_EQ(printed.Row(additional + 2).value(1), QString());                                                \
            EXPECT_EQ(printed.Row(additional + 3).value(0), QStringLiteral("3. Суммы бюджетного обязательства"));       \
            const int sums = printed.FindRow(QStringLiteral("3. Суммы бюджетного обязательства"));                     \
            EXPECT_EQ(printed.Row(sums + 2).value(0), QStringLiteral("1"));                                            \
            EXPECT_EQ(printed.Row(sums + 2).value(1), total != 0 ? QStringLiteral("07507020000000225") : QString()) \
                << text.toStdString();                                                                                 \
        }                                                                                                              \
    }

// Each use defines three tests, and the same names can repeat because the suite differs. The
// hledger, XLS and PDF text comparisons are skipped when their tool gives no output, so a passing
// run does not by itself show that they were made; the checks on the printed rows are made in any
// case.
FEE_FORM_TESTS(FeeFormsFb)
FEE_FORM_TESTS(FeeFormsDbf)
