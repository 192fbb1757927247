// The month close's calculation of the expenses accepted for the simplified tax, printed from
// posted entries of a month: the start-of-month and month figures of each counterparty and
// contract as the totals give them and as hledger computes them from the same entries, the
// payments matched against the expenses awaiting acceptance, the distributed expenses shared by
// the document's coefficient, the messages for what cannot be judged, and nothing written.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

namespace {

// One side of an entry: the account, its counterparty and contract, the accounting kind.
struct TSide
{
    // Row id from the chart of accounts. Side compares it with the fixture's account ids to choose
    // the hledger name, so it has to be one of the ids SetUp has filled in.
    int Account = 0;
    // Row ids that go into the first and second analytic of the entry's side. They need not point
    // to existing rows: PostTheMonth uses 999999 and 888888 to get a line with an unknown
    // counterparty and contract.
    int Party = 0, Contract = 0;
    // Short code such as ПН or РП, written to the entry as it stands. Empty means that no kind was
    // chosen, which is what the receipts and the entry for 150 have on У07.03.
    QString Kind;
    QString Name;   // the account as hledger sees it
};

}  // namespace

// The fixture keeps two records of the same entries: Entry posts each one to the application and
// also appends it to Journal, so the printed figures can be compared with a sum that hledger makes
// independently. Members of the base are reached through this-> because the base depends on Dbf,
// and an unqualified name would not be looked up there. The test bodies need no such prefix, as
// they derive from a concrete instantiation.
template <bool Dbf>
class MonthClose : public TPrintSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // The base goes first: everything below uses its chart and its Host().
        TPrintSuite<Dbf>::SetUp();
        // The leaf accounts are given counterparties as the first analytic and contracts as the
        // second. Entry fills IDANL1 and IDANL2 in the same order, so the two places must be
        // changed together.
        const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
        // The simplified-tax accounts are active: a credit balance is a negative debit one.
        auto account = [&](const char* code, bool group, int parent) {
            // An id of 0 means the code is not in the chart yet. An account that is found is used
            // as it is, and the group, parent and analytics passed here are then ignored.
            const int known = this->AccountId(QString::fromUtf8(code));
            return known != 0 ? known
                              : this->ChartAccount(QString::fromUtf8(code), group, parent, QString(), group ? QString() : parties,
                                                   group ? QString() : contracts, QStringLiteral("1"));
        };
        // The group is made before its accounts because its id is their parent.
        const int group = account("У07", true, 0);
        Paid = account("У07.01", false, group);
        Other = account("У07.02", false, group);
        // This account holds both halves of an expense: receipts debit it without a kind, and
        // write-offs credit it, normally under a kind. A receipt of 600 and a write-off of 600 as
        // ПН therefore leave 600 without kind and -600 under ПН, two separate figures on the form
        // rather than one zero.
        Await = account("У07.03", false, group);
        // Only looked up, not created, so 60.01 has to be in the chart that the base fixture
        // provides.
        Suppliers = this->AccountId(QStringLiteral("60.01"));
        // The same name goes into both name fields, so the expected text does not depend on which
        // of them the form prints.
        auto party = [&](const char* code, const char* name) {
            return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                                                               {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                               {QStringLiteral("DESCRPRNT_"), QString::fromUtf8(name)},
                                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        };
        // The counterparties come before the contracts, since each contract row stores the id of
        // its owner.
        K1 = party("П1", "Поставщик один");
        K2 = party("П2", "Поставщик два");
        D1 = Contract(K1, QStringLiteral("Договор поставки 1"));
        D2 = Contract(K2, QStringLiteral("Договор поставки 2"));
        // Collects the lines the calculation reports, in the order they arrive. The tests compare
        // the text and the number of lines, so any additional message during a print makes them
        // fail. The hook captures this fixture by pointer, which is why TearDown has to remove it.
        this->Host().MonitorHook = [this](const QString& line) { Monitor << line; };
    }
    void TearDown() override
    {
        // Removed before the base is torn down, so that a late line cannot be appended to a
        // fixture that is going away.
        this->Host().MonitorHook = nullptr;
        TPrintSuite<Dbf>::TearDown();
    }
    // Adds a contract owned through IDKAG_ by the given counterparty and returns its row id. The
    // name is what the form prints at the start of the second row of the pair's line.
    int Contract(int party, const QString& name)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), name},
                                                                        {QStringLiteral("IDKAG_"), party},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
    // Builds one side of an entry together with its hledger account name, so that Entry and the
    // later Hledger queries use exactly the same spelling. The checks call it again with the same
    // arguments only to get that name.
    TSide Side(int account, int party, int contract, const QString& kind = QString())
    {
        // Anything that is not one of the three У07 accounts is named 60.01. A further account
        // needs its own branch here, or hledger would add its postings to those of the suppliers.
        const QString code = account == Paid ? QStringLiteral("У07.01") : account == Await ? QStringLiteral("У07.03")
                           : account == Other ? QStringLiteral("У07.02") : QStringLiteral("60.01");
        // The ids become parts of the name, so hledger keeps a separate balance for each pair:
        // counterparty 5 with contract 7 on У07.01 gives У07.01:k5:d7.
        QString name = code + QStringLiteral(":k%1:d%2").arg(party).arg(contract);
        // Only this account is split by kind. An empty kind becomes "none", since the receipts
        // need a name of their own: У07.03:k5:d7:none stands beside У07.03:k5:d7:ПН and can be
        // queried without it.
        if (account == Await)
            name += QLatin1Char(':') + (kind.isEmpty() ? QStringLiteral("none") : kind);
        // Aggregate initialisation goes by position, so the order here must follow the order of
        // the fields in TSide.
        return TSide{account, party, contract, kind, name};
    }
    // A posted entry, also in the totals and in the hledger journal.
    void Entry(const QDate& date, const QString& kind, const QString& number, const TSide& debit, const TSide& credit,
               double sum)
    {
        // The number must be decimal digits and differ between entries, because CONNECT_ is
        // derived from it: number 8 gives 9008. The kind is the key of a document kind and is
        // stored as the id that KindId returns for it. Each side carries its own accounting kind,
        // so a write-off can have one on the credit and none on the debit.
        this->PostedEntry({{QStringLiteral("DOCDATE_"), date},
                     {QStringLiteral("DOCNUM_"), number},
                     {QStringLiteral("CONNECT_"), 9000 + number.toInt()},
                     {QStringLiteral("IDCODE_"), this->Host().KindId(kind)},
                     {QStringLiteral("IDACCDT_"), debit.Account},
                     {QStringLiteral("IDANL1DT_"), debit.Party},
                     {QStringLiteral("IDANL2DT_"), debit.Contract},
                     {QStringLiteral("VIDUCHDT_"), debit.Kind},
                     {QStringLiteral("IDACCCT_"), credit.Account},
                     {QStringLiteral("IDANL1CT_"), credit.Party},
                     {QStringLiteral("IDANL2CT_"), credit.Contract},
                     {QStringLiteral("VIDUCHCT_"), credit.Kind},
                     {QStringLiteral("SUM_"), sum}});
        // The debit is written as a positive amount and the credit as the same amount negated, so
        // each transaction balances. At least two spaces must stand between account and amount,
        // because hledger allows single spaces inside account names. The first arg call fills %1
        // to %4 at once and each later one takes the lowest marker left, so the order of the calls
        // matters.
        Journal << QStringLiteral("%1 %2 %3\n    %4  %5\n    %6  %7\n\n")
                       .arg(date.toString(Qt::ISODate), kind, number, debit.Name)
                       .arg(sum, 0, 'f', 2)
                       .arg(credit.Name)
                       .arg(-sum, 0, 'f', 2);
    }
    // hledger's sum of the account's postings in the period (all, debits only or credits only).
    double Hledger(const QString& account, const QDate& from, const QDate& to, const QString& amounts, bool* ran)
    {
        // The name is escaped and anchored at both ends: the dot in 60.01 stays a plain dot, and a
        // query for d1 does not also take d12. The end date is exclusive in hledger, so 1 March as
        // the end gives the balance at the start of March, and 1 April takes in the whole of
        // March. -N drops the total line, leaving the account's own figure.
        QStringList args{QStringLiteral("balance"), QLatin1Char('^') + QRegularExpression::escape(account) + QLatin1Char('$'),
                         QStringLiteral("-N"), QStringLiteral("--flat"), QStringLiteral("-e"), to.toString(Qt::ISODate)};
        // An invalid start date means from the first entry on, which turns the turnover into an
        // opening balance. The start date itself is included.
        if (from.isValid())
            args << QStringLiteral("-b") << from.toString(Qt::ISODate);
        // The filter works on single postings, where debits are positive and credits negative. For
        // the supplier in March ">0" gives 200 + 100 = 300 and "<0" gives -1000, while without a
        // filter the result would be the net -700.
        if (!amounts.isEmpty())
            args << QStringLiteral("amt:") + amounts;
        // Hands over all entries collected so far, so the month has to be posted before the first
        // query. The caller must look at ran before using the number: the test leaves its hledger
        // checks when ran is false.
        return HledgerNumber(HledgerOutput(Journal, QDir(this->Forms->path()).filePath(QStringLiteral("out/month.journal")), args, ran));
    }
    // The month close document of March 2024 with its distribution coefficient.
    int Close(double coefficient, const QString& number)
    {
        // The document is dated on the last day of the month it closes, and the form's heading is
        // expected to name that month, March 2024.
        auto doc = NewDocument(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), QDate(2024, 3, 31), number, this->EntityId);
        // The coefficient is the share of a distributed (РП) expense that is not accepted: with
        // 0.3 an expense of 1000 is accepted for 1000 * (1 - 0.3) = 700. Zero counts as not set,
        // and such an expense is then reported and left waiting.
        SetValue(doc->Header, "_ENVDFCTR_", Value(coefficient));
        // The result is the document's id, which the tests pass on to Print.
        return this->Write(*doc);
    }
    // The fixture's month: a supplier paid in advance, expenses awaiting acceptance and accepted.
    void PostTheMonth()
    {
        // These are keys of document kinds, not the names that get printed; the tests obtain those
        // through KindName. The sums, dates and numbers below are repeated in the expected rows,
        // messages and hledger checks, so changing one entry means recalculating all of them.
        const QString pay = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), receipt = QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
                      operation = QStringLiteral("ОПЕРАЦИЯ");
        // A payment debits the supplier and credits У07.01. That account's balance becomes -2000,
        // and the form shows the amount paid as 2000.00, hence the sign of -1 in the matching
        // hledger check.
        Entry(QDate(2024, 2, 10), pay, QStringLiteral("1"), Side(Suppliers, K1, D1), Side(Paid, K1, D1), 2000);
        // With the payment above, the supplier stands at 2000 - 600 = 1400 in debit at the start
        // of March. The form shows it with the opposite sign, -1400.00.
        Entry(QDate(2024, 2, 12), receipt, QStringLiteral("2"), Side(Await, K1, D1), Side(Suppliers, K1, D1), 600);
        // The kind is put on the credit side only. The 600 is not matched in February here: it
        // enters March as an opening figure and is accepted in full against the first payment of
        // the month.
        Entry(QDate(2024, 2, 15), operation, QStringLiteral("3"), Side(Other, K1, D1), Side(Await, K1, D1, QStringLiteral("ПН")), 600);
        // On this day 2000 + 200 = 2200 has been paid and 600 of ПН is waiting, so 600 is accepted
        // and 1600 stays available. That is why a payment of 200 is printed with 600.00 accepted.
        Entry(QDate(2024, 3, 5), pay, QStringLiteral("4"), Side(Suppliers, K1, D1), Side(Paid, K1, D1), 200);
        Entry(QDate(2024, 3, 10), receipt, QStringLiteral("5"), Side(Await, K1, D1), Side(Suppliers, K1, D1), 1000);
        // The 1600 still available covers the whole 1000, which leaves 600. Of the 1000 only 700
        // is accepted at a coefficient of 0.3, yet the payment is used up by the full amount.
        Entry(QDate(2024, 3, 20), operation, QStringLiteral("6"), Side(Other, K1, D1), Side(Await, K1, D1, QStringLiteral("РП")), 1000);
        // Comes after the last expense, so at 0.3 it finds nothing to match, gets no detail line
        // and only raises the unused payment from 600 to 700. With a coefficient of 0 the РП
        // expense is still waiting on this day, and this payment is the one named in the message,
        // with its 100.00.
        Entry(QDate(2024, 3, 25), pay, QStringLiteral("7"), Side(Suppliers, K1, D1), Side(Paid, K1, D1), 100);
        // An expense without accounting kind, and a receipt from a counterparty and contract that are not in the books.
        Entry(QDate(2024, 3, 12), operation, QStringLiteral("8"), Side(Other, K2, D2), Side(Await, K2, D2), 150);
        // The 80 has no payment against it, so it is expected as still awaiting on the line whose
        // names are replaced by the "not found" texts.
        Entry(QDate(2024, 3, 14), receipt, QStringLiteral("9"), Side(Await, 999999, 888888), Side(Suppliers, 999999, 888888), 80);
    }
    // Takes a UTF-8 literal, so that the macro below can pass plain strings.
    QString KindName(const char* kind)
    {
        return this->CachedKindName(QString::fromUtf8(kind));
    }
    // Returns the printed name of a document kind, from which the tests build their expected lines
    // and messages instead of repeating the reference's wording. Each call searches the data set
    // again, and the result is empty when the data set or the kind is not found.
    QString CachedKindName(const QString& kind)
    {
        TDnDataSet* kinds = this->Host().DataSetByName(QStringLiteral("DocDataSet"));
        // The search goes by the numeric id behind the key and positions the data set on that row;
        // the name is then read from the current row, so the order of the two calls matters.
        if (!kinds || !kinds->LocateRecord(QStringLiteral("_ID_"), Value(this->Host().KindId(kind)), true, cds::LocateDefault))
            return {};
        // Surrounding spaces are cut off because the name is placed in the middle of expected
        // sentences.
        return kinds->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    }
    // The rows of the register of totals, to see that the print wrote nothing.
    int TotalsRows()
    {
        // A new data set is opened for each call, so the count after the print is read afresh and
        // not taken from the one made before it.
        TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
        set.Open();
        return set.RecordCount();
    }
    // Entry fills the first and the monitor hook the second. GoogleTest builds a new fixture
    // object for each test, so both start empty and nothing carries over between tests.
    QStringList Journal, Monitor;
    // All are row ids and stay 0 until SetUp has run, so Side and PostTheMonth can be used only
    // after it.
    int Paid = 0, Other = 0, Await = 0, Suppliers = 0, K1 = 0, K2 = 0, D1 = 0, D2 = 0;
};

using MonthCloseFb = MonthClose<false>;
using MonthCloseDbf = MonthClose<true>;

// The tests are a macro so that both suites run the same bodies. Each line ends in a backslash and
// is joined to the next, so comments inside must use the block form: a line comment would swallow
// the rest. In the first test the supplier ends with 600 + 700 = 1300 accepted and 2300 - 1600 =
// 700 of payments unused; without a coefficient it is 600 accepted and 2300 - 600 = 1700 unused.
// In the table of checks Row 0 is the line's first row and Row 1 its second, and Sign turns
// hledger's debit-positive balance into the form's sign.
#define MONTH_CLOSE_TESTS(Suite)                                                                                       \
    TEST_F(Suite, PaymentsMeetExpensesAwaitingAcceptanceAsTheTotalsAndHledgerCount)                                    \
    {                                                                                                                  \
        PostTheMonth();                                                                                                \
        const int id = Close(0.3, QStringLiteral("31"));                                                               \
        const int stored = TotalsRows();                                                                               \
        Choice = QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА");                                                                   \
        TPrinted printed = Print(id, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));                                              \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                        \
        EXPECT_EQ(TotalsRows(), stored);                                                                               \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("за Март 2024 г."))) << text.toStdString();                           \
        const int line = printed.FindRow(QStringLiteral("Поставщик один"));                                            \
        ASSERT_NE(line, 0) << text.toStdString();                                                                      \
        const QStringList start = printed.Row(line), end = printed.Row(line + 1);                                      \
        /* start of month: paid 2000, awaiting 600, ПН 600; the month: paid 300, awaiting 1000, РП 1000 */           \
        EXPECT_EQ(start.mid(1), (QStringList{QStringLiteral("2000.00"), QStringLiteral("600.00"), QStringLiteral("600.00"), \
                                             QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),  \
                                             QStringLiteral("300.00"), QStringLiteral("1000.00"), QStringLiteral("0.00"), \
                                             QStringLiteral("1000.00"), QStringLiteral("0.00"), QStringLiteral("0.00")})) \
            << text.toStdString();                                                                                     \
        /* accepted 600 (ПН) + 70 % of 1000 (РП); left: paid 700, nothing awaiting; account 60.01 */                  \
        EXPECT_EQ(end, (QStringList{QStringLiteral("Договор поставки 1"), QStringLiteral("1300.00"),                    \
                                    QStringLiteral("700.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),           \
                                    QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),             \
                                    QStringLiteral("-1400.00"), QStringLiteral("300.00"), QStringLiteral("1000.00"),   \
                                    QStringLiteral("-700.00")})) << text.toStdString();                              \
        const QString pay = KindName("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), receipt = KindName("ПОСТУПЛЕНИЕ_МПЗ"),                   \
                      operation = KindName("ОПЕРАЦИЯ");                                                                \
        EXPECT_EQ(printed.Row(line + 2).value(0).split(QRegularExpression(QStringLiteral("\r?\n"))),                  \
                  (QStringList{QStringLiteral("05.03.2024 Оплата - ") + pay + QStringLiteral(" №4 - 200.00 (Принято в расход - 600.00) ПН"), \
                               QStringLiteral("10.03.2024 Приход - ") + receipt + QStringLiteral(" №5 - 1 000.00"),   \
                               QStringLiteral("20.03.2024 Расход - ") + operation                                      \
                                   + QStringLiteral(" №6 - 1 000.00  (Принято в расход - 700.00) РП")}))              \
            << text.toStdString();                                                                                     \
        /* the unknown counterparty and contract; the line of the second supplier is all zero and not printed */     \
        const int unknown = printed.FindRow(QStringLiteral("Не найден контрагент"));                                   \
        ASSERT_NE(unknown, 0) << text.toStdString();                                                                   \
        EXPECT_EQ(printed.Row(unknown + 1).value(0), QStringLiteral("Не найден договор"));                             \
        EXPECT_EQ(printed.Row(unknown + 1).value(3), QStringLiteral("80.00"));                                          \
        EXPECT_EQ(printed.FindRow(QStringLiteral("Поставщик два")), 0);                                                \
        /* the expense without kind is reported and the calculation goes on */                                        \
        EXPECT_EQ(Monitor, QStringList{QStringLiteral("Невозможно определить сумму расходов (150.00 руб) по документу ") \
                                       + operation + QStringLiteral(" №8 от 12.03.2024 т.к. не выбран вид учета. ")});  \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого принято в расход||1300.00"))) << text.toStdString();          \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого расходов по ЕНВД||1000.00")));                                 \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого не принято||0.00")));                                          \
        /* hledger on the same entries: the start-of-month and month figures of the line */                          \
        bool ran = false;                                                                                              \
        const QDate march(2024, 3, 1), april(2024, 4, 1);                                                              \
        struct TCheck { QString Account; bool Month; QString Amounts; double Sign; int Row; int Column; };             \
        const TCheck checks[] = {                                                                                      \
            {Side(Paid, K1, D1).Name, false, QString(), -1, 0, 1},                                                     \
            {Side(Await, K1, D1).Name, false, QString(), 1, 0, 2},                                                     \
            {Side(Await, K1, D1, QStringLiteral("ПН")).Name, false, QString(), -1, 0, 3},                              \
            {Side(Paid, K1, D1).Name, true, QStringLiteral("<0"), -1, 0, 7},                                           \
            {Side(Await, K1, D1).Name, true, QStringLiteral(">0"), 1, 0, 8},                                           \
            {Side(Await, K1, D1, QStringLiteral("РП")).Name, true, QStringLiteral("<0"), -1, 0, 10},                   \
            {Side(Suppliers, K1, D1).Name, false, QString(), -1, 1, 8},                                                \
            {Side(Suppliers, K1, D1).Name, true, QStringLiteral(">0"), 1, 1, 9},                                       \
            {Side(Suppliers, K1, D1).Name, true, QStringLiteral("<0"), -1, 1, 10},                                     \
        };                                                                                                             \
        for (const TCheck& c : checks) {                                                                               \
            const double engine = c.Sign * Hledger(c.Account, c.Month ? march : QDate(), c.Month ? april : march, c.Amounts, &ran); \
            if (!ran)                                                                                                  \
                break;                                                                                                 \
            const QStringList& row = c.Row == 0 ? start : end;                                                         \
            EXPECT_EQ(row.value(c.Column), QString::number(engine, 'f', 2)) << c.Account.toStdString();               \
        }                                                                                                              \
        const QStringList xls = XlsRows(*printed.Book, Out(), QStringLiteral("monthclose"));                          \
        if (!xls.isEmpty())                                                                                            \
            EXPECT_TRUE(xls.join('\n').contains(QStringLiteral("Договор поставки 1|1300"))) << xls.join('\n').toStdString(); \
        const QString pdf = RenderPdf(*printed.Book, Out(), QStringLiteral("monthclose"));                             \
        ASSERT_FALSE(pdf.isEmpty());                                                                                   \
        const QString pdfText = PdfText(pdf);                                                                          \
        if (!pdfText.isEmpty()) {                                                                                      \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Поставщик один"))) << pdfText.toStdString();                  \
            EXPECT_TRUE(pdfText.contains(QStringLiteral("(Принято в расход - 700.00) РП")));                            \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("(A4)")));                                                \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, WithoutCoefficientADistributableExpenseIsReportedAndNotAccepted)                                     \
    {                                                                                                                  \
        PostTheMonth();                                                                                                \
        const int id = Close(0, QStringLiteral("32"));                                                                 \
        Choice = QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА");                                                                   \
        TPrinted printed = Print(id, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));                                              \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                        \
        const QString text = printed.Text();                                                                           \
        const int line = printed.FindRow(QStringLiteral("Поставщик один"));                                            \
        ASSERT_NE(line, 0) << text.toStdString();                                                                      \
        /* only the ПН part is accepted; the РП expense waits, as does the money paid for it */                      \
        EXPECT_EQ(printed.Row(line + 1).mid(1, 6), (QStringList{QStringLiteral("600.00"), QStringLiteral("1700.00"),   \
                                                                QStringLiteral("1000.00"), QStringLiteral("0.00"),     \
                                                                QStringLiteral("1000.00"), QStringLiteral("0.00")}))   \
            << text.toStdString();                                                                                     \
        const QString pay = KindName("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");                                                           \
        ASSERT_EQ(Monitor.size(), 2) << Monitor.join('\n').toStdString();                                              \
        EXPECT_EQ(Monitor.at(0), QStringLiteral("Невозможно определить сумму расходов (100.00 руб) по документу ") + pay \
                                     + QStringLiteral(" №7 от 25.03.2024 т.к. не задан коэффициент распределения расходов. ")); \
        EXPECT_TRUE(text.contains(QStringLiteral("(Принято в расход - 0.00) РП"))) << text.toStdString();              \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого принято в расход||600.00")));                                  \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого не принято||1000.00")));                                       \
    }                                                                                                                  \
    TEST_F(Suite, AMonthWithoutEntriesPrintsTheFrameOnly)                                                              \
    {                                                                                                                  \
        const int id = Close(0.3, QStringLiteral("33"));                                                               \
        Choice = QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА");                                                                   \
        TPrinted printed = Print(id, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));                                              \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                        \
        EXPECT_TRUE(TakeMessages().isEmpty());                                                                         \
        EXPECT_TRUE(Monitor.isEmpty());                                                                                \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("Итого принято в расход||0.00"))) << printed.Text().toStdString(); \
        EXPECT_EQ(printed.FindRow(QStringLiteral("Не найден")), 0);                                                    \
    }

// One expansion for each value of Dbf. A failure inside the macro is reported at the line of the
// expansion and not at the assertion, so the text streamed into the assertions is what helps to
// find the one that failed.
MONTH_CLOSE_TESTS(MonthCloseFb)
MONTH_CLOSE_TESTS(MonthCloseDbf)
