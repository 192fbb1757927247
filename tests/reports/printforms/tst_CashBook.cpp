// The day's sheet of the cash book on posted cash entries: balances equal to the totals' and to
// hledger's, a document counted once, the pages with their carry-over lines and sheet numbers,
// and the write-back of the page count and the sheet number, refused without the right.
#include "tPrintFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <tuple>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// The tests build a cash day from ledger entries, print the cash book sheet for it and compare the
// text with sums worked out by hand. Entry stores a ledger row, posts it to the totals and adds
// the same amounts to Journal, which HledgerBalance hands to the hledger program as an independent
// check. Sheet writes the cash book document whose id is printed, and the entries of the day have
// to exist before that print. Stored and Stamps read back what printing saved. Budget tests call
// BudgetChart first and set Financing before each group of entries.
template <bool Dbf>
class CashBook : public TPrintSuite<Dbf>
{
protected:
    // A posted entry of a cash document, also in the totals; its id.
    int Entry(const QDate& date, const QString& kind, int document, const QString& number, int debit, int credit,
              double sum, const QString& text, int currency = 0, double sumCurrency = 0)
    {
        // The pair of kind and CONNECT_ says which document an entry belongs to. Two entries with
        // document 9002, of 500 and 200, are expected to count as one receipt order while the
        // day's receipts are 700. Most tests pass numbers for which they write no document; the
        // test of the comment options passes the id of a real order, because its payer and comment
        // must show up in the line. DOCTIME_ is the same for all entries, so the time gives no
        // order within a day.
        QVariantMap values{{QStringLiteral("DOCDATE_"), date},
                           {QStringLiteral("DOCNUM_"), number},
                           {QStringLiteral("DOCTIME_"), QStringLiteral("10:00:00")},
                           {QStringLiteral("CONNECT_"), document},
                           {QStringLiteral("IDCODE_"), this->Host().KindId(kind)},
                           {QStringLiteral("IDACCDT_"), debit},
                           {QStringLiteral("IDACCCT_"), credit},
                           {QStringLiteral("SUM_"), sum},
                           {QStringLiteral("IDURL_"), this->EntityId},
                           {QStringLiteral("DESCR_"), text},
                           {QStringLiteral("ISPOST_"), QStringLiteral("1")}};
        // With no source set the field is left out of the row altogether instead of being stored
        // empty. A test changes Financing between groups of entries, and each entry takes the
        // value that holds at the moment of the call.
        if (!Financing.isEmpty())
            values.insert(QStringLiteral("IFIN_"), Financing);
        // Currency 0 means an entry in the accounting currency, and sumCurrency is then ignored.
        // Otherwise the entry carries both amounts: the currency test passes 500 with 5 dollars,
        // and its sheet is expected to show 5.00 USD in the line and in the day's turnover, not
        // the 500.
        if (currency != 0) {
            values.insert(QStringLiteral("IDCUR_"), currency);
            // This amount goes to the ledger row alone. The journal for hledger gets sum in either
            // case, so a balance from there is in the accounting currency.
            values.insert(QStringLiteral("SUMCUR_"), sumCurrency);
        }
        // The row is stored before posting because its id is needed to select it again below, and
        // the caller gets the same id.
        const int id = this->Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), values);
        // PostEntryRecord takes a data set and not an id, so the new row is read back from the
        // journal and posted from there, in the form in which it was stored.
        TDnDataSet entry(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        // Narrowed to the one new row. Without the condition the set would not stand for this
        // entry alone, and amounts of earlier entries could be posted in its place.
        entry.AddFieldCondition(QStringLiteral("_ID_"), Value(id), QStringLiteral("="), QStringLiteral("and"), true);
        // A new totals object for each entry, so no setting or error text is carried over from the
        // entry before.
        TBookkeepingTotals totals;
        totals.Quiet = true;
        // Puts the entry into the totals, which the budget test later calculates and compares with
        // the printed balances. EXPECT is used because the method returns an id, and gtest's fatal
        // assertions work only in functions returning void; a failed posting is reported with
        // LastError and the test goes on.
        EXPECT_TRUE(totals.PostEntryRecord(&entry, true)) << totals.LastError.toStdString();
        // Decides the sign of the cash line in the hledger journal. An entry is a receipt when its
        // debit is 50.01 or one of the budget sub-accounts, and an expense otherwise. A test that
        // wants to ask hledger about receipts into another cash account has to make that account
        // known here first.
        const bool in = debit == Cash01 || BudgetCash.contains(debit);
        // The colon makes a sub-account in hledger. With the source "БТ" the amount goes to
        // cash:БТ, so the budget test can ask for the balance of each source separately; without a
        // source it goes to plain cash.
        const QString cash = Financing.isEmpty() ? QStringLiteral("cash") : QStringLiteral("cash:") + Financing;
        // One hledger transaction of two postings that add up to zero, as hledger demands. The
        // receipt of 500 on 2024-03-05 gives cash 500.00 and other -500.00; the expense of 300
        // gives cash -300.00 and other 300.00. The two spaces between account and amount are part
        // of hledger's format, and the empty line closes the transaction. The first arg call fills
        // the three texts together, and the next two fill the places left, lowest number first, so
        // their order matters.
        Journal << QStringLiteral("%1 %2\n    %3  %4\n    other  %5\n\n")
                       .arg(date.toString(Qt::ISODate), text, cash)
                       .arg(in ? sum : -sum, 0, 'f', 2)
                       .arg(in ? -sum : sum, 0, 'f', 2);
        // Most callers drop the id. The test of the operation account needs it to open the same
        // row again and set _IDACCOPER_ on it before the sheet is printed.
        return id;
    }
    // The cash book document of a day.
    // The last sheet of a month carries the month's pages before it.
    int Sheet(const QDate& date, const QString& number, int firstPage, bool lastDay = false, int pagesBefore = 0)
    {
        // The document holds only the settings of the sheet; no entry is handed to it. Printing
        // finds the entries by itself, so a test may call Entry and Sheet in either order as long
        // as both come before Print. Tests that need a field not offered here, such as _ISFOND_ or
        // the currency, build the document themselves in the same way.
        auto doc = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), date, number, this->EntityId);
        // The number printed on the first page; later pages count on from it. With 7 a sheet of
        // one page shows "Лист|7". With 30 and one carry-over the pages are 30 and 31, and 32 must
        // not appear.
        SetValue(doc->Header, "_FIRSTPAGE_", Value(firstPage));
        // Without lastDay neither field is set and pagesBefore has no effect. The month test
        // relies on this: its first case passes 4 pages but no last day, and expects no line with
        // a count of sheets.
        if (lastDay) {
            SetValue(doc->Header, "_ISLASTDAY_", Value(QStringLiteral("1")));
            // The pages of the month before this sheet, not counting its own. A sheet of one page
            // with 4 before it is expected to print 5 for the month, and the December case with 11
            // prints 12. The year's count in December does not come from here: it follows the
            // sheet number, 240 for a single page that starts at 240.
            SetValue(doc->Header, "_ALLPAGEM_", Value(pagesBefore));
        }
        // The sheet names account 50 while the entries lie on its sub-account 50.01, so the
        // expected balances hold only if printing takes in the sub-accounts. The budget test uses
        // the same value here although its entries are on 201.34.1 and 201.34.2.
        SetValue(doc->Header, "_IDACCBS_", Value(this->AccountId(QStringLiteral("50"))));
        // The id returned is what Print and Stored take, so a test keeps it in order to check the
        // write-back after printing.
        return this->Write(*doc);
    }
    // Reads a header field of a cash book document as text. The tests call it after Print to see
    // whether the page count was saved.
    QString Stored(int sheet, const char* field)
    {
        // The document is loaded anew by its id. The object that Sheet filled is gone by then and
        // would not show what printing stored later. The pointer owns the loaded document and
        // frees it on return.
        std::unique_ptr<TDocument> doc(new TDocument(nullptr, QStringLiteral("КАССОВАЯ_КНИГА"), sheet, true, false));
        // The value is compared as text, so one printed page is "1". A field never filled gives an
        // empty string, which equals the QString() expected after a print without the right to
        // change the document. Trimming keeps padding out of the comparison.
        return doc->Header->GetFieldValue(QString::fromUtf8(field)).toString().trimmed();
    }
    // Collects the sheet numbers written into the ledger entries of one day, one item per entry.
    // Three entries printed on sheet 15 give "15" three times, although two of them belong to the
    // same order.
    QStringList Stamps(const QDate& date)
    {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        // Limits the set to the legal entity of this test. Without it the entries of other tests
        // on the same date would be counted and the exact lists compared by the tests would not
        // match.
        entries.AddCondition(QStringLiteral("IDURL_ = ") + QString::number(this->EntityId), true);
        entries.Open();
        QStringList stamps;
        // The cursor is moved on the inner client data set while the values are read through
        // entries, which gives the field of the current row. The pointer is borrowed from entries
        // and must not outlive it.
        cds::ClientDataSet* c = entries.ctClientDataSet1;
        // The date is compared here and not in the query condition. An entry without a stamp still
        // adds an empty string: for the day before the printed one the test expects a list with
        // exactly one empty item, which shows that the entry exists and was left alone.
        for (c->First(); !c->Eof(); c->Next())
            if (entries.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate() == date)
                stamps << entries.GetFieldValue(QStringLiteral("_NUMKASSOT_")).toString().trimmed();
        // No sort order is asked for, so the position in the list tells nothing about which entry
        // it came from. The tests therefore compare lists of equal items or count them, as with
        // the 90 stamps of sheet 21.
        return stamps;
    }
    // hledger's balance of the cash account over the entries written so far, to the date.
    QString HledgerBalance(const QDate& to, const QString& account = QStringLiteral("cash"))
    {
        // hledger is optional. When the program is not on the path the result is empty, and the
        // callers skip the comparison then, so the suite also runs on a machine without it. A new
        // test has to make the same check before it looks at the balance.
        if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
            return {};
        // The directory out must exist already, because opening a QFile creates the file but not
        // its directory. The name is fixed, so each call replaces the journal of the call before.
        const QString file = QDir(this->Forms->path()).filePath(QStringLiteral("out/cash.journal"));
        QFile f(file);
        // Truncating matters because a test may ask several times: the whole journal is written
        // anew on each call, so entries added since then are included and none is there twice.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Each item already ends with an empty line, so the items are joined with nothing between
        // them. They need no sorting by date; the budget test adds an entry of the day before
        // after entries of the day itself. UTF-8 keeps the Cyrillic descriptions and account
        // names.
        f.write(Journal.join(QString()).toUtf8());
        // Closing writes out what is still in the buffer; hledger reads the file by its path and
        // has to find it complete.
        f.close();
        QProcess p;
        // The arguments go as a list and not through a shell, so a path with spaces or an account
        // like cash:БТ needs no quoting. The end date of -e is itself excluded, hence the added
        // day: for the balance of 2024-03-05 the argument is 2024-03-06. -N leaves out the total
        // line and --flat prints full account names in place of a tree, so the output for one
        // account is one line that begins with the amount.
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), file, QStringLiteral("balance"), account,
                                            QStringLiteral("-e"), to.addDays(1).toString(Qt::ISODate),
                                            QStringLiteral("-N"), QStringLiteral("--flat")});
        // Waits until the program has ended, for a minute at most, so that the output read next is
        // whole.
        p.waitForFinished(60000);
        // hledger pads the amounts on the left to align them; simplified() removes the padding, so
        // the callers can test the beginning of the string. In the first test 1000 + 500 + 200 -
        // 300 gives a text that starts with 1400. They compare only the beginning, since the
        // account name follows the amount.
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
    // Looks up the accounts the tests post to. The base class is set up first, because AccountId
    // belongs to it and EntityId is read by every entry and sheet written afterwards.
    void SetUp() override
    {
        TPrintSuite<Dbf>::SetUp();
        Cash = this->AccountId(QStringLiteral("50"));
        // The cash account of the ordinary entries: in debit for a receipt, in credit for an
        // expense. An id of 0 means there is no such account, which the first test rules out
        // before posting anything. Entry also compares with this id to find the direction, so it
        // has to be set before the first entry.
        Cash01 = this->AccountId(QStringLiteral("50.01"));
        // The other side of the receipts. Its code 62.01 is also what the tests expect in the
        // account column of a receipt line.
        Party = this->AccountId(QStringLiteral("62.01"));
        // The other side of the expenses: it stands in debit while the cash account is in credit,
        // so Entry takes such an entry as money going out.
        Holder = this->AccountId(QStringLiteral("71.01"));
        // Each test keeps to its own legal entity: the totals of other tests' entries stay apart.
    }
    // Only the mode of the host is put back here. Financing, Journal and BudgetCash need no reset,
    // as gtest builds a new fixture object for each test.
    void TearDown() override
    {
        this->Host().BudgetModeOn = false;   // a budget test's mode ends with it, failed or not
        // Comes last, since the line above still needs Host().
        TPrintSuite<Dbf>::TearDown();
    }
    // A budget institution's cash account 201.34 with its sub-accounts of budget ("БТ") and
    // non-budget ("ВБ") funds; the entries written after it carry the financing source Financing.
    void BudgetChart()
    {
        // The group account is made first because its id is the parent of the two below. It is
        // created without a financing source, and no entry is posted to it; the sources belong to
        // the sub-accounts.
        const int group = this->ChartAccount(QStringLiteral("201.34"), true, 0, QString());
        // The order is relied on: the budget test takes index 0 as the "БТ" account and index 1 as
        // the "ВБ" one. Both ids must be in the list before Entry is called, or a receipt on them
        // would go into the hledger journal as an expense. On the sheet the columns stand the
        // other way round, non-budget first: the opening balances 1000 for "БТ" and 400 for "ВБ"
        // print as 400.00||1000.00.
        BudgetCash = {this->ChartAccount(QStringLiteral("201.34.1"), false, group, QStringLiteral("БТ")),
                      this->ChartAccount(QStringLiteral("201.34.2"), false, group, QStringLiteral("ВБ"))};
    }
    // Empty in ordinary accounting, so that only Cash01 marks a receipt there. The test reads it
    // with value(), which gives 0 for an index that is not there, and checks for 0 before posting.
    QList<int> BudgetCash;
    // The source for the entries written next, empty for none. It goes into IFIN_ of the row and
    // into the account name for hledger, so it has to fit the account: "БТ" with 201.34.1 and "ВБ"
    // with 201.34.2. Otherwise the balances by source and by account would drift apart.
    QString Financing;
    // The same entries as text, one hledger transaction for each call of Entry in the order of the
    // calls. A row stored by any other way is missing from it, and the hledger check would then
    // differ from the sheet.
    QStringList Journal;
    int Cash = 0, Cash01 = 0, Party = 0, Holder = 0;
};

using CashBookFb = CashBook<false>;
using CashBookDbf = CashBook<true>;

// A macro, as TEST_F needs a plain class name. The paging test does not fix how many lines fit on
// a page: it counts the carry-over lines and derives the rest, with one page more than carry-overs
// and 10 per line above the first. In the budget test the closing sums are 1000 + 300 - 100 = 1200
// and 400 + 50 - 150 = 300, so the remainder is 1500.00. The write-right hook is set back to
// nullptr right after its print, with no fatal assertion in between, so a failure there cannot
// leave it on.
#define CASHBOOK_TESTS(Suite)                                                                                          \
    TEST_F(Suite, OnePageSheetWithBalancesOfTheTotalsAndHledgerAndItsWriteBack)                                       \
    {                                                                                                                  \
        ASSERT_NE(Cash01, 0);                                                                                          \
        const QDate day(2024, 3, 5);                                                                                   \
        Entry(day.addDays(-1), QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9001, QStringLiteral("1"), Cash01, Party, 1000, QStringLiteral("Выручка")); \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9002, QStringLiteral("2"), Cash01, Party, 500, QStringLiteral("Оплата")); \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9002, QStringLiteral("2"), Cash01, Party, 200, QStringLiteral("Оплата 2")); \
        Entry(day, QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9003, QStringLiteral("3"), Holder, Cash01, 300, QStringLiteral("Под отчет")); \
        const int sheet = Sheet(day, QStringLiteral("15"), 7);                                                         \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на начало дня||||1000.00"))) << text.toStdString();         \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на конец дня||||1400.00")));                                \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день||||700.00|300.00")));                                 \
        EXPECT_TRUE(text.contains(QStringLiteral("приходных 1|расходных 1")));                                         \
        EXPECT_TRUE(text.contains(QStringLiteral("Лист|7")));                                                          \
        EXPECT_FALSE(text.contains(QStringLiteral("Перенос")));                                                        \
        EXPECT_EQ(printed.FindRow(QStringLiteral("ПКО 2")) > 0, true) << text.toStdString();                          \
        const QString hledger = HledgerBalance(day);                                                                   \
        if (!hledger.isEmpty())                                                                                        \
            EXPECT_TRUE(hledger.startsWith(QStringLiteral("1400"))) << hledger.toStdString();                         \
        EXPECT_EQ(Stored(sheet, "_ALLPAGE_"), QStringLiteral("1"));                                                    \
        EXPECT_EQ(Stamps(day), (QStringList{QStringLiteral("15"), QStringLiteral("15"), QStringLiteral("15")}));       \
        EXPECT_EQ(Stamps(day.addDays(-1)), QStringList{QString()});                                                    \
        /* Without the right to change the document the sheet prints and nothing is stored. */                       \
        const int other = Sheet(day, QStringLiteral("16"), 8);                                                         \
        Host().WriteRightHook = [](const QString&) { return false; };                                                  \
        EXPECT_TRUE(Print(other, QStringLiteral("КАССОВАЯ_КНИГА")).Shown);                                             \
        Host().WriteRightHook = nullptr;                                                                               \
        const QStringList refused = TakeMessages();                                                                    \
        ASSERT_EQ(refused.size(), 1);                                                                                  \
        EXPECT_TRUE(refused[0].contains(QStringLiteral("не сохранены")));                                             \
        EXPECT_EQ(Stored(other, "_ALLPAGE_"), QString());                                                              \
        EXPECT_EQ(Stamps(day), (QStringList{QStringLiteral("15"), QStringLiteral("15"), QStringLiteral("15")}));       \
    }                                                                                                                  \
    TEST_F(Suite, OneLinePerDocumentSumsItsEntriesUnderTheOperationAccount)                                          \
    {                                                                                                                  \
        const QDate day(2024, 5, 6);                                                                                   \
        for (double sum : {100.0, 200.0, 300.0}) {                                                                     \
            const int entry = Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9201, QStringLiteral("7"), Cash01, Party, sum, \
                                    QStringLiteral("Оплата"));                                                         \
            TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));                                               \
            set.AddFieldCondition(QStringLiteral("_ID_"), Value(entry), QStringLiteral("="), QStringLiteral("and"), true); \
            set.Edit();                                                                                                \
            set.SetFieldValue(QStringLiteral("_IDACCOPER_"), Value(Party));                                           \
            set.Post();                                                                                                \
            ASSERT_TRUE(set.ApplyUpdates(false));                                                                      \
        }                                                                                                              \
        auto doc = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), day, QStringLiteral("30"), EntityId);                \
        SetValue(doc->Header, "_FIRSTPAGE_", Value(1));                                                                \
        SetValue(doc->Header, "_ISNOANLT_", Value(QStringLiteral("1")));                                                \
        const int sheet = Write(*doc);                                                                                 \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const int line = printed.FindRow(QStringLiteral("ПКО 7"));                                                     \
        ASSERT_NE(line, 0) << printed.Text().toStdString();                                                            \
        EXPECT_EQ(printed.Row(line).value(4), QStringLiteral("62.01"));                                                \
        EXPECT_EQ(printed.Row(line).value(5), QStringLiteral("600.00"));                                               \
        EXPECT_EQ(printed.FindRow(QStringLiteral("ПКО 7")), line);                                                     \
        EXPECT_EQ(printed.Text().count(QStringLiteral("ПКО 7")), 1);                                                   \
        EXPECT_TRUE(printed.Text().contains(QStringLiteral("приходных 1|расходных 0")));                               \
    }                                                                                                                  \
    TEST_F(Suite, ManyLinesRunOverPagesWithCarryOverAndSheetNumbers)                                                  \
    {                                                                                                                  \
        const QDate day(2024, 4, 2);                                                                                   \
        for (int n = 1; n <= 90; ++n)                                                                                  \
            Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9100 + n, QString::number(n), Cash01, Party, 10,   \
                  QStringLiteral("Приход %1").arg(n));                                                                 \
        const int sheet = Sheet(day, QStringLiteral("21"), 30);                                                        \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        const int carries = int(text.count(QStringLiteral("Перенос|")));                                              \
        ASSERT_GE(carries, 1) << text.toStdString();                                                                   \
        const QString pages = Stored(sheet, "_ALLPAGE_");                                                              \
        EXPECT_EQ(pages, QString::number(carries + 1));                                                                \
        EXPECT_TRUE(text.contains(QStringLiteral("Лист|30")));                                                         \
        EXPECT_FALSE(text.contains(QStringLiteral("Лист|") + QString::number(30 + carries + 1)));                     \
        EXPECT_EQ(int(text.count(QStringLiteral("№ п/п|"))), carries + 1);                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день||||900.00|0.00"))) << text.toStdString();            \
        /* The carry-over of the first page holds the lines above it. */                                             \
        const int first = printed.FindRow(QStringLiteral("Перенос|"));                                                 \
        const int lines = first - printed.FindRow(QStringLiteral("Приход 1|")) ;                                       \
        EXPECT_EQ(printed.Row(first).value(5), QString::number(lines * 10) + QStringLiteral(".00"));                  \
        /* The page breaks: one per carry-over, and the PDF has that many pages more. */                             \
        const QString pdf = RenderPdf(*printed.Book, QDir(Forms->path()).filePath(QStringLiteral("out")), QStringLiteral("kassa")); \
        if (!PdfText(pdf).isEmpty())                                                                                   \
            EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Pages: ") + QString::number(carries + 1)))              \
                << PdfInfo(pdf).toStdString();                                                                         \
        EXPECT_EQ(Stamps(day).count(QStringLiteral("21")), 90);                                                        \
    }                                                                                                                  \
    TEST_F(Suite, FundSheetHasItsOwnTitleAndCountsTheFundsOrders)                                                      \
    {                                                                                                                  \
        const QDate day(2024, 6, 3);                                                                                   \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"), 9301, QStringLiteral("4"), Cash01, Party, 250, QStringLiteral("Взнос")); \
        Entry(day, QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"), 9302, QStringLiteral("5"), Holder, Cash01, 50, QStringLiteral("Выдача")); \
        auto doc = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), day, QStringLiteral("40"), EntityId);                \
        SetValue(doc->Header, "_FIRSTPAGE_", Value(3));                                                                \
        SetValue(doc->Header, "_ISFOND_", Value(QStringLiteral("1")));                                                 \
        SetValue(doc->Header, "_IDACCBS_", Value(AccountId(QStringLiteral("50"))));                                    \
        const int sheet = Write(*doc);                                                                                 \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("КАССА (фондовая) за 03 июня 2024"))) << text.toStdString();        \
        EXPECT_FALSE(text.contains(QStringLiteral("|КАССА за")));                                                      \
        EXPECT_TRUE(text.contains(QStringLiteral("Лист|3")));                                                          \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день||||250.00|50.00"))) << text.toStdString();           \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на конец дня||||200.00")));                                 \
        EXPECT_TRUE(text.contains(QStringLiteral("приходных 1|расходных 1")));                                         \
    }                                                                                                                  \
    TEST_F(Suite, ForeignCurrencySheetPrintsItsCurrencySections)                                                       \
    {                                                                                                                  \
        const QDate day(2024, 6, 4);                                                                                   \
        const int usd = Currency(QStringLiteral("USD"), QStringLiteral("Доллар США"), QStringLiteral("840"));                            \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9401, QStringLiteral("6"), Cash01, Party, 500, QStringLiteral("Валюта"), \
              usd, 5);                                                                                                 \
        auto doc = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), day, QStringLiteral("41"), EntityId);                \
        SetValue(doc->Header, "_FIRSTPAGE_", Value(1));                                                                \
        SetValue(doc->Header, "_IDACCBS_", Value(AccountId(QStringLiteral("50"))));                                    \
        SetValue(doc->JournalRecord, "_IDCUR_", Value(usd));                                                           \
        const int sheet = Write(*doc);                                                                                 \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        EXPECT_TRUE(text.contains(QStringLiteral("Валюта: Доллар США|по ОКВ|840|Курс"))) << text.toStdString();      \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на начало дня (в валюте)")));                               \
        /* the line and the day's turnover in dollars, with the currency's code */                                   \
        EXPECT_TRUE(text.contains(QStringLiteral("1|ПКО 6| Валюта||62.01|5.00 USD|0.00 USD"))) << text.toStdString();  \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день (в валюте)||||5.00 USD|0.00 USD"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на конец дня (в валюте)")));                                \
        EXPECT_FALSE(text.contains(QStringLiteral("Остаток на начало дня||")));                                       \
        EXPECT_FALSE(text.contains(QStringLiteral("Итого за день||")));                                               \
        EXPECT_NE(printed.FindRow(QStringLiteral("ПКО 6")), 0) << text.toStdString();                                  \
    }                                                                                                                  \
    TEST_F(Suite, ForeignCurrencyBalancesComeFromTheCurrencyCashAccount)                                               \
    {                                                                                                                  \
        const QDate day(2024, 6, 10);                                                                                  \
        const int cash21 = AccountId(QStringLiteral("50.21"));                                                         \
        ASSERT_NE(cash21, 0);                                                                                          \
        const int usd = Currency(QStringLiteral("USD"), QStringLiteral("Доллар США"), QStringLiteral("840"));                            \
        Entry(day.addDays(-1), QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9601, QStringLiteral("1"), cash21, Party, 900, \
              QStringLiteral("Валюта"), usd, 10);                                                                      \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9602, QStringLiteral("2"), cash21, Party, 450,          \
              QStringLiteral("Валюта 2"), usd, 5);                                                                     \
        Entry(day, QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9603, QStringLiteral("3"), Holder, cash21, 270,         \
              QStringLiteral("Выдача"), usd, 3);                                                                       \
        auto doc = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), day, QStringLiteral("42"), EntityId);                \
        SetValue(doc->Header, "_FIRSTPAGE_", Value(1));                                                                \
        SetValue(doc->Header, "_IDACCBS_", Value(AccountId(QStringLiteral("50"))));                                    \
        SetValue(doc->JournalRecord, "_IDCUR_", Value(usd));                                                           \
        const int sheet = Write(*doc);                                                                                 \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        const QString text = printed.Text();                                                                           \
        /* opening 10, in 5, out 3, closing 12 dollars */                                                            \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на начало дня (в валюте)||||10.00 USD"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день (в валюте)||||5.00 USD|3.00 USD"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на конец дня (в валюте)||||12.00 USD"))) << text.toStdString(); \
    }                                                                                                                  \
    TEST_F(Suite, TheCommentOptionsChooseWhatALineSays)                                                              \
    {                                                                                                                  \
        const QDate day(2024, 6, 4);                                                                                   \
        auto order = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), day, QStringLiteral("31"), EntityId);    \
        SetValue(order->Header, "_OTKOGO_", Value(QStringLiteral("Иванов И.И.")));                                    \
        SetValue(order->JournalRecord, "_DESCR_", Value(QStringLiteral("Оплата по договору 7")));                     \
        const int connect = Write(*order);                                                                             \
        Entry(day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), connect, QStringLiteral("31"), Cash01, Party, 250,      \
              QStringLiteral("Выручка от продаж"));                                                                    \
        const int sheet = Sheet(day, QStringLiteral("19"), 1);                                                         \
        const QString basis = QStringLiteral("Выручка от продаж"), from = QStringLiteral("Иванов И.И."),              \
                      comment = QStringLiteral("Оплата по договору 7");                                                \
        /* options basis, comment, from: what the order's line holds and what it must not */                        \
        struct Case { const char* on[2]; QStringList has; QStringList hasNot; };                                       \
        const Case cases[] = {                                                                                         \
            {{nullptr, nullptr}, {basis}, {from, comment}},                                                            \
            {{"_ISOTKOGO_", nullptr}, {from}, {basis, comment}},                                                       \
            {{"_ISKKCOMM_", nullptr}, {comment}, {basis, from}},                                                       \
            {{"_ISOTKOGO_", "_ISKKOSN_"}, {from, basis}, {comment}},                                                   \
        };                                                                                                             \
        for (const Case& c : cases) {                                                                                  \
            for (const char* key : {"_ISKKOSN_", "_ISKKCOMM_", "_ISOTKOGO_", "_ISKKKAG_"})                              \
                SetOption(key, Value(QStringLiteral("0")));                                                            \
            for (const char* key : c.on)                                                                               \
                if (key)                                                                                               \
                    SetOption(key, Value(QStringLiteral("1")));                                                        \
            SCOPED_TRACE(c.has.join(',').toStdString());                                                               \
            TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                        \
            ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                      \
            TakeMessages();                                                                                            \
            QString line;                                                                                              \
            for (const QString& row : printed.Text().split('\n'))                                                      \
                if (row.contains(QStringLiteral("ПКО 31")))                                                            \
                    line = row;                                                                                        \
            ASSERT_FALSE(line.isEmpty()) << printed.Text().toStdString();                                              \
            for (const QString& text : c.has)                                                                          \
                EXPECT_TRUE(line.contains(text)) << line.toStdString();                                                \
            for (const QString& text : c.hasNot)                                                                       \
                EXPECT_FALSE(line.contains(text)) << line.toStdString();                                               \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, TheMonthsLastSheetCountsTheMonthsAndInDecemberTheYearsSheets)                                      \
    {                                                                                                                  \
        /* date, last day of the month, pages of the month before, first sheet: month and year lines */               \
        struct Case { QDate day; bool last; int before; int first; QString month; int monthCount; int yearCount; };   \
        const Case cases[] = {                                                                                         \
            {QDate(2024, 3, 28), false, 4, 30, QString(), 0, 0},                                                       \
            {QDate(2024, 3, 29), true, 4, 30, QStringLiteral("2024"), 5, 0},                                           \
            {QDate(2024, 12, 28), true, 11, 240, QStringLiteral("2024"), 12, 240},                                     \
        };                                                                                                             \
        int number = 40;                                                                                               \
        for (const Case& c : cases) {                                                                                  \
            SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());                                                   \
            Entry(c.day, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), 9100 + number, QString::number(number), Cash01, Party, 100, QStringLiteral("Выручка")); \
            const int sheet = Sheet(c.day, QString::number(number++), c.first, c.last, c.before);                      \
            TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                         \
            ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                      \
            TakeMessages();                                                                                            \
            const QString text = printed.Text();                                                                       \
            const int month = printed.FindRow(QStringLiteral("Количество листов кассовой книги за "));                  \
            const int year = printed.FindRow(QStringLiteral("Количество листов кассовой книги за год"));                \
            if (c.month.isEmpty()) {                                                                                   \
                EXPECT_EQ(month, 0) << text.toStdString();                                                             \
                continue;                                                                                              \
            }                                                                                                          \
            /* one page printed: the month's count is the pages before plus this one */                               \
            EXPECT_TRUE(text.contains(c.month + QStringLiteral("|") + QString::number(c.monthCount)))                   \
                << text.toStdString();                                                                                 \
            if (c.yearCount == 0) {                                                                                    \
                EXPECT_EQ(year, 0) << text.toStdString();                                                              \
            } else {                                                                                                   \
                ASSERT_GT(year, month);                                                                                \
                EXPECT_TRUE(text.contains(QStringLiteral("за год|") + QString::number(c.yearCount)))                    \
                    << text.toStdString();                                                                             \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, BudgetAccountingOffersTheTemplatesAndPrintsTheRemainder)                                             \
    {                                                                                                                  \
        Host().BudgetModeOn = true;                                                                                    \
        const int sheet = Sheet(QDate(2024, 9, 3), QStringLiteral("17"), 1);                                           \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        /* the remainder is a section of budget accounting only */                                                   \
        const int remainder = printed.FindRow(QStringLiteral("|Остаток||||"));                                         \
        ASSERT_NE(remainder, 0) << text.toStdString();                                                                 \
        EXPECT_GT(remainder, printed.FindRow(QStringLiteral("|Итого за день||||")));                                   \
        EXPECT_LT(remainder, printed.FindRow(QStringLiteral("|Кассир ________")));                                     \
        Host().BudgetModeOn = false;                                                                                   \
        const int plain = Sheet(QDate(2024, 9, 3), QStringLiteral("18"), 1);                                           \
        EXPECT_EQ(Print(plain, QStringLiteral("КАССОВАЯ_КНИГА")).FindRow(QStringLiteral("|Остаток||||")), 0);           \
    }                                                                                                                  \
    TEST_F(Suite, BudgetSheetSplitsBudgetAndNonBudgetFundsAsTheTotalsAndHledgerDo)                                     \
    {                                                                                                                  \
        Host().BudgetModeOn = true;                                                                                    \
        BudgetChart();                                                                                                 \
        const int bt = BudgetCash.value(0), vb = BudgetCash.value(1);                                                  \
        ASSERT_NE(bt, 0);                                                                                              \
        ASSERT_NE(vb, 0);                                                                                              \
        const QDate day(2024, 10, 8);                                                                                  \
        const QString in = QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), out = QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"); \
        Financing = QStringLiteral("БТ");                                                                              \
        Entry(day.addDays(-1), in, 9701, QStringLiteral("1"), bt, Party, 1000, QStringLiteral("Субсидия"));            \
        Entry(day, in, 9703, QStringLiteral("3"), bt, Party, 300, QStringLiteral("Возврат"));                          \
        Entry(day, out, 9704, QStringLiteral("4"), Holder, bt, 100, QStringLiteral("Под отчет"));                      \
        Financing = QStringLiteral("ВБ");                                                                              \
        Entry(day.addDays(-1), in, 9702, QStringLiteral("2"), vb, Party, 400, QStringLiteral("Платные услуги"));       \
        Entry(day, in, 9705, QStringLiteral("5"), vb, Party, 50, QStringLiteral("Родительская плата"));                \
        Entry(day, out, 9706, QStringLiteral("6"), Holder, vb, 150, QStringLiteral("Хозрасходы"));                     \
        Financing.clear();                                                                                             \
        const int sheet = Sheet(day, QStringLiteral("50"), 1);                                                         \
        TPrinted printed = Print(sheet, QStringLiteral("КАССОВАЯ_КНИГА"));                                            \
        ASSERT_TRUE(printed.Shown) << TakeMessages().join('\n').toStdString();                                         \
        { const QStringList m = TakeMessages(); EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString(); }             \
        const QString text = printed.Text();                                                                           \
        /* columns: non-budget receipt and expense, then budget receipt and expense */                               \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на начало дня||||400.00||1000.00"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Итого за день||||50.00|150.00|300.00|100.00"))) << text.toStdString(); \
        EXPECT_TRUE(text.contains(QStringLiteral("Остаток на конец дня||||300.00||1200.00"))) << text.toStdString();  \
        EXPECT_TRUE(text.contains(QStringLiteral("|Остаток||||1500.00"))) << text.toStdString();                      \
        EXPECT_TRUE(text.contains(QStringLiteral("приходных 2|расходных 2"))) << text.toStdString();                  \
        /* each line in its own pair of columns */                                                                    \
        struct TLineCase { const char* Words; QStringList Sums; };                                                     \
        const TLineCase lines[] = {                                                                                    \
            {"ПКО 3", {QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("300.00"), QStringLiteral("0.00")}}, \
            {"РКО 4", {QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("100.00")}}, \
            {"ПКО 5", {QStringLiteral("50.00"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}},  \
            {"РКО 6", {QStringLiteral("0.00"), QStringLiteral("150.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}}, \
        };                                                                                                             \
        for (const TLineCase& c : lines) {                                                                             \
            const int row = printed.FindRow(QString::fromUtf8(c.Words));                                               \
            ASSERT_NE(row, 0) << c.Words << "\n" << text.toStdString();                                                \
            EXPECT_EQ(printed.Row(row).mid(5, 4), c.Sums) << c.Words;                                                  \
        }                                                                                                              \
        /* the balances of the totals on the same entries, by sub-account */                                         \
        for (const auto& [account, opening, closing] : {std::tuple{bt, 1000.0, 1200.0}, std::tuple{vb, 400.0, 300.0}}) { \
            TBookkeepingTotals totals;                                                                                 \
            totals.Quiet = true;                                                                                       \
            totals.SetAccountById(account);                                                                            \
            totals.TotalsType.clear();                                                                                 \
            totals.PeriodStart = day;                                                                                  \
            totals.PeriodEnd = day;                                                                                    \
            totals.LegalEntityId = EntityId;                                                                           \
            totals.CalculateTotals(false, true);                                                                       \
            ASSERT_TRUE(totals.MainDataSet && totals.MainDataSet->ctClientDataSet1->Active());                         \
            double b = 0, e = 0;                                                                                       \
            cds::ClientDataSet* r = totals.MainDataSet->ctClientDataSet1;                                              \
            for (r->First(); !r->Eof(); r->Next())                                                                     \
                if (RefIdOf(totals.MainDataSet->GetFieldValue(QStringLiteral("_IDACC_"))) == account                   \
                    && totals.MainDataSet->GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QStringLiteral("С")) { \
                    b = totals.MainDataSet->GetFieldValue(QStringLiteral("_RSALDOBDT_")).toDouble()                     \
                        - totals.MainDataSet->GetFieldValue(QStringLiteral("_RSALDOBCT_")).toDouble();                  \
                    e = totals.MainDataSet->GetFieldValue(QStringLiteral("_RSALDOEDT_")).toDouble()                     \
                        - totals.MainDataSet->GetFieldValue(QStringLiteral("_RSALDOECT_")).toDouble();                  \
                }                                                                                                      \
            EXPECT_DOUBLE_EQ(b, opening) << account;                                                                   \
            EXPECT_DOUBLE_EQ(e, closing) << account;                                                                   \
        }                                                                                                              \
        const QString budgetFunds = HledgerBalance(day, QStringLiteral("cash:БТ"));                                   \
        if (!budgetFunds.isEmpty()) {                                                                                  \
            EXPECT_TRUE(budgetFunds.startsWith(QStringLiteral("1200"))) << budgetFunds.toStdString();                 \
            EXPECT_TRUE(HledgerBalance(day, QStringLiteral("cash:ВБ")).startsWith(QStringLiteral("300")));             \
            /* the opening balances: the day before */                                                              \
            EXPECT_TRUE(HledgerBalance(day.addDays(-1), QStringLiteral("cash:БТ")).startsWith(QStringLiteral("1000")));\
            EXPECT_TRUE(HledgerBalance(day.addDays(-1), QStringLiteral("cash:ВБ")).startsWith(QStringLiteral("400")));  \
        }                                                                                                              \
    }

// Both suites run the same bodies with the same document numbers and dates. Inside one suite dates
// are shared too: 2024-06-04 serves the currency test and the test of the comment options. What
// keeps their sums and stamps apart is the legal entity of each test, so a new test has to write
// its entries and its sheet with EntityId, as Entry and Sheet do.
CASHBOOK_TESTS(CashBookFb)
CASHBOOK_TESTS(CashBookDbf)
