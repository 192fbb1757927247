// The grand totals of the turnover-balance sheet and the journal of other operations against hledger: a seeded book of entries is
// posted into the bookkeeping totals, the sheet's report table is written from those totals as its
// form does (one row per top-level account), and the sheet's opening balances, turnovers and closing
// balances equal hledger's sums over the same entries written as a journal, to the kopeck, for
// several periods and with "." and "," as the user's decimal separator.

#include "tLedgerSheets.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/references/uRefValues.h"
#include "reports/fill/uChessboardSheets.h"
#include "programs/pDnTotals/uTotalsBook.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

using namespace tReports;

namespace {

// B is a compile-time flag type whose value picks the storage that the base suite sets up. The
// test body also reads it, as B(), to choose how the entries are posted.
template <typename B>
class LedgerAgainstHledger : public TLedgerSuite<B::value>
{
};
// Every test of the fixture runs once for each storage type in LedgerStorages, so the expectations
// must hold whatever the storage is.
TYPED_TEST_SUITE(LedgerAgainstHledger, LedgerStorages);

// Rounding matters because a product such as 0.29 * 100 comes out just under 29 in binary floating
// point, and a plain cast would lose a kopeck. Working in whole kopecks lets the sums below be
// added and compared exactly.
qint64 Cents(double v)
{
    return qRound64(v * 100);
}

// QString::number ignores the user's locale, so the separator is a dot here: 150 gives "1.50" and
// -5 gives "-0.05". Both the journal for hledger and the expected texts rely on that; the user's
// separator is put in afterwards.
QString Money(qint64 cents)
{
    return QString::number(double(cents) / 100, 'f', 2);
}

// hledger splits account levels at colons, so "20.01.01" becomes "A20:01:01" and its postings can
// be summed under "A20". The code is copied first because replace() changes the string in place.
QString AccountName(const QString& code)
{
    return QStringLiteral("A") + QString(code).replace(QLatin1Char('.'), QLatin1Char(':'));
}

// hledger's sums per top-level account of the postings dated begin <= d < end (no begin: all
// before end), of one side when asked.
std::map<QString, qint64> HledgerSums(const QString& journal, const QDate& begin, const QDate& end, const QString& side)
{
    // The end date is exclusive in hledger. With no begin date the register covers everything
    // before the end, so the sums are balances; with one they are the turnovers of the period.
    QStringList args = {QStringLiteral("-f"), journal, QStringLiteral("register"), QStringLiteral("-e"), end.toString(Qt::ISODate)};
    if (begin.isValid())
        args << QStringLiteral("-b") << begin.toString(Qt::ISODate);
    // The tag comes from the "side:dt" and "side:ct" comments written on the postings. Without
    // this filter both sides are summed and the result is the net, debit minus credit.
    if (!side.isEmpty())
        args << QStringLiteral("tag:side=") + side;
    std::map<QString, qint64> sums;
    for (const QStringList& cells : HledgerCsv(args)) {
        // The account is read from the fifth cell and the amount from the sixth, so a shorter row
        // can't be used.
        if (cells.size() < 6)
            continue;
        QString account = cells[4];
        // The one-sided entries are written as "(A01)", and hledger repeats the brackets in its
        // output. Without stripping them, the account would get a key of its own, different from
        // "A01".
        account.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        // Sub-accounts fold into the first level: "A20:01:01" adds to "A20". A key seen for the
        // first time starts from zero.
        sums[account.section(QLatin1Char(':'), 0, 0)] += HledgerCents(cells[5]);
    }
    return sums;
}

// hledger's turnovers of one account by the top-level correspondent account, from the postings
// of the other side of its transactions dated begin <= d < end: {debit, credit} of the account.
// The account is a pattern of hledger's account names.
std::map<QString, std::pair<qint64, qint64>> HledgerCorrespondents(const QString& journal, const QString& account,
                                                                   const QDate& begin, const QDate& end)
{
    std::map<QString, std::pair<qint64, qint64>> sums;
    // With --related hledger lists the other postings of the matching transactions instead of the
    // account's own. The pattern ends in (:|$) so that A51 takes in its sub-accounts but not an
    // account such as A510.
    for (const QStringList& cells :
         HledgerCsv({QStringLiteral("-f"), journal, QStringLiteral("register"), QStringLiteral("--related"), QStringLiteral("-b"),
                     begin.toString(Qt::ISODate), QStringLiteral("-e"), end.toString(Qt::ISODate),
                     QStringLiteral("acct:^") + account + QStringLiteral("(:|$)")})) {
        if (cells.size() < 6)
            continue;
        // The leading "A" is dropped here, so "A20:01:01" gives "20" and the keys match the
        // chart's codes. The keys of HledgerSums keep the letter.
        const QString other = cells[4].section(QLatin1Char(':'), 0, 0).mid(1);
        // Both halves of the pair end up non-negative: a related posting of -500 on A20 adds 500
        // to the debit half under "20", and one of +500 adds 500 to the credit half.
        const qint64 amount = HledgerCents(cells[5]);
        // The other side credited: the account was debited, and the other way round.
        if (amount < 0)
            sums[other].first -= amount;
        else
            sums[other].second += amount;
    }
    return sums;
}

}  // namespace

// One random book goes two ways: as a text journal to hledger, and through StoreAndPost into the
// bookkeeping totals. For each period the test then builds the turnover sheet, the journal of
// other operations, the analysis of account 51, its cash journal and the chessboard, and compares
// each with hledger. The sums in sheet and the hledger maps are computed once per period and
// shared by the later reports, so the order of the blocks matters.
TYPED_TEST(LedgerAgainstHledger, TheTurnoverSheetsGrandTotalsEqualHledgers)
{
    using B = TypeParam;
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    // A seeded book: entries between the balance accounts (a sub-account of 20, 10111, 51) and
    // one-sided entries of the off-balance account 01, from November 2023 to December 2024.
    TTotalsBook book;
    ASSERT_TRUE(book.ReadChart(this->Db->Dir.path() + QStringLiteral("/chart.csv"))) << book.Error.toStdString();
    // The fixed seed gives the same entries on every run and for each storage, so a failure can be
    // repeated. Adding or reordering calls to random changes the whole book.
    QRandomGenerator random(20240101);
    const QStringList balance = {QStringLiteral("20.01.01"), QStringLiteral("10111"), QStringLiteral("51")};
    QString journal;
    QTextStream out(&journal);
    for (int i = 0; i < 400; ++i) {
        TBookEntry e;
        // bounded(426) gives 0 to 425, so the dates run from 1 November 2023 to 30 December 2024.
        // The earliest period starts in February 2024, which leaves entries before it to form
        // opening balances.
        e.Date = QDate(2023, 11, 1).addDays(random.bounded(426));
        // From 0.01 to 50000.00 roubles; adding 1 keeps a zero amount out of the book.
        const qint64 cents = 1 + random.bounded(5000000);
        e.Amount = MoneyOf(double(cents) / 100);
        out << e.Date.toString(Qt::ISODate) << " e" << i << '\n';
        // About one entry in ten is one-sided. Its Credit stays empty, and the loops further down
        // use that to leave such entries out.
        if (random.bounded(10) == 0) {
            e.Debit = QStringLiteral("01");
            // Round brackets make this an unbalanced virtual posting, which hledger accepts
            // without a second side. A plain single posting would be rejected as an unbalanced
            // transaction.
            out << "    (" << AccountName(e.Debit) << ")  " << Money(cents) << " RUB ; side:dt\n";
        } else {
            const int d = random.bounded(3);
            e.Debit = balance[d];
            // Adding 1 or 2 modulo 3 picks one of the two other accounts: for d = 2 the index is 0
            // or 1. No entry therefore has the same account on both sides, which would count it
            // twice in the analysis of account 51.
            e.Credit = balance[(d + 1 + random.bounded(2)) % 3];
            // The credit is written as a negative amount so that the transaction sums to zero, as
            // hledger requires. The side tags let the turnovers be asked for separately later.
            out << "    " << AccountName(e.Debit) << "  " << Money(cents) << " RUB ; side:dt\n"
                << "    " << AccountName(e.Credit) << "  " << Money(-cents) << " RUB ; side:ct\n";
        }
        // The blank line separates this transaction from the next one.
        out << '\n';
        book.Entries.push_back(e);
    }
    out.flush();
    const QString journalFile = this->Forms.path() + QStringLiteral("/book.journal");
    {
        // The inner block closes the file before hledger, a separate process, reads it; data still
        // held in the buffer would be missing from its sums.
        QFile f(journalFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal.toUtf8());
    }
    TDnStorage* storage = DnDataContext()->Storage();
    for (const char* table : {"ЖУРНАЛ.ПРОВОДКИ", "РЕГИСТР.БУХИТОГИ"}) {
        // The data set is created just to learn the table's name in the storage, which the DELETE
        // below needs.
        TDnDataSet set(nullptr, QString::fromUtf8(table), -1);
        // Rows from elsewhere would enter the totals but not the journal, so both tables are
        // emptied first. The condition holds for every row with a non-null ID_, whatever its sign.
        storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
    }
    // The deletions are committed before the posting starts, if they left a transaction open.
    if (storage->InTransaction())
        storage->Commit();
    TBookkeepingTotals totals;
    totals.Quiet = true;
    // The dBASE folder posts through working sets, Firebird through statements.
    const QString road = B() ? QStringLiteral("standalone") : QStringLiteral("statements");
    ASSERT_TRUE(book.StoreAndPost(totals, road)) << book.Error.toStdString();

    // The top-level account of every account of the chart.
    std::map<QString, QString> top;
    // The totals and the entries name accounts at their own level, while the reports and hledger's
    // sums are compared at the top level. This map takes each code there by following Parent.
    for (const TBookAccount& a : book.Accounts) {
        QString code = a.Code;
        for (;;) {
            const auto it = std::find_if(book.Accounts.begin(), book.Accounts.end(),
                                         [&](const TBookAccount& b) { return b.Code == code; });
            // The climb ends at an account without a parent, or at a code the chart doesn't hold,
            // which then stands as its own top. It relies on the parents not forming a loop.
            if (it == book.Accounts.end() || it->Parent.isEmpty())
                break;
            code = it->Parent;
        }
        top[a.Code] = code;
    }
    // Keyed by top-level code. The lookups below use at(), which throws for a missing key, so an
    // account added to the random book needs its top-level code here too.
    const std::map<QString, int> ids = {{QStringLiteral("20"), Acc20}, {QStringLiteral("10111"), Acc10111},
                                        {QStringLiteral("51"), Acc51}, {QStringLiteral("01"), Acc01}};
    // The periods cover whole months, a start and end in mid-month, and a span inside a single
    // month. End is the last day included. The middle one uses the comma.
    const struct
    {
        QDate Begin, End;
        QChar Separator;
    } periods[] = {
        {QDate(2024, 2, 1), QDate(2024, 4, 30), u'.'},
        {QDate(2024, 2, 10), QDate(2024, 11, 20), u','},
        {QDate(2024, 7, 5), QDate(2024, 7, 25), u'.'},
    };
    for (const auto& period : periods) {
        SCOPED_TRACE((period.Begin.toString(Qt::ISODate) + QLatin1Char(' ') + period.Separator).toStdString());
        // The totals of the period per top-level account, as the sheet's form writes them.
        totals.ClearParams();
        totals.LegalEntityId = 0;
        totals.PeriodStart = period.Begin;
        totals.PeriodEnd = period.End;
        totals.TotalsType = QStringLiteral("С");
        totals.CalculateTotals(false, false);
        // Kopecks by top-level account, in the order opening debit and credit, turnover debit and
        // credit, closing debit and credit. The arrays cols, keys, want and names follow the same
        // order and must change together.
        std::map<QString, std::array<qint64, 6>> sheet;
        cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
        // The fields are bound once before the loop; as the cursor moves, the same pointers give
        // the values of the current row.
        TRegisterFields f;
        ASSERT_TRUE(rows->Active() && f.Bind(rows));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The totals may hold rows of other types, and adding them in would distort the sums.
            // This is the same type as was asked for in TotalsType.
            if (f.Type->AsValue().toString().trimmed() != QStringLiteral("С"))
                continue;
            const TTotalsChartAccount* a = totals.Chart().Find(RefIdOf(f.IdAcc->AsValue()));
            ASSERT_NE(a, nullptr);
            const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
            // Rows of sub-accounts add up under their top-level account, and a new key starts with
            // six zeros. Debit and credit balances stay in separate columns and aren't netted.
            auto& s = sheet[top[a->Code]];
            // Each cell is rounded to kopecks before it is added, so floating-point error doesn't
            // build up over the rows.
            for (int i = 0; i < 6; ++i)
                s[size_t(i)] += Cents(cols[i]->AsValue().toDouble());
        }
        this->Db->Clear();
        // The current environment is copied and just the separator replaced. The scope object
        // lives to the end of this pass, so all the reports of the period are built and read under
        // the same separator.
        TDnF1BookEnvironment e = TDnF1BookEnvironment::Current();
        e.DecimalSeparator = [sep = period.Separator] { return sep; };
        TDnF1BookEnvironmentScope separator(e);
        auto report = this->Report(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(period.Begin));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(period.End));
        report->DataSet2->Post();
        for (const auto& [code, s] : sheet) {
            const char* keys[6] = {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"};
            TFields row = {{QStringLiteral("_CODEACC_"), cds::Value(code)},
                           {QStringLiteral("_IDACC_"), cds::Value(ids.at(code))},
                           {QStringLiteral("_LVL_"), cds::Value(1)},
                           {QStringLiteral("_IDCUR_"), cds::Value(0)},
                           {QStringLiteral("_ISCUR_"), cds::Value(QStringLiteral("0"))}};
            for (int i = 0; i < 6; ++i)
                row.push_back({QString::fromLatin1(keys[i]), cds::Value(double(s[size_t(i)]) / 100)});
            AddRows(*report, {row});
        }
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);

        // hledger on the same entries: the balance accounts' net before the period and at its
        // end, and the period's postings by side.
        const QDate stop = period.End.addDays(1);
        const auto opening = HledgerSums(journalFile, QDate(), period.Begin, QString());
        const auto closing = HledgerSums(journalFile, QDate(), stop, QString());
        const auto debit = HledgerSums(journalFile, period.Begin, stop, QStringLiteral("dt"));
        const auto credit = HledgerSums(journalFile, period.Begin, stop, QStringLiteral("ct"));
        // The lookups below take a missing account as zero, so an empty answer from hledger would
        // otherwise pass for a book without balances.
        ASSERT_FALSE(closing.empty()) << "hledger gave nothing";
        // Every balance account is active: its balance stands on the debit side.
        std::array<qint64, 6> want{};
        // A01 is left out although the book posts to it: the grand total is expected to cover the
        // balance accounts alone. Every two-sided entry stays within these three, so their opening
        // and closing nets each sum to zero and the debit turnover equals the credit turnover. The
        // credit balance slots, 1 and 5, stay at zero.
        for (const char* name : {"A20", "A10111", "A51"}) {
            const QString n = QString::fromLatin1(name);
            want[0] += opening.count(n) ? opening.at(n) : 0;
            want[2] += debit.count(n) ? debit.at(n) : 0;
            // hledger gives credits as negative numbers, so subtracting them yields a positive
            // turnover.
            want[3] -= credit.count(n) ? credit.at(n) : 0;
            want[4] += closing.count(n) ? closing.at(n) : 0;
        }
        EXPECT_NE(want[2], 0);   // the period has entries
        const char* names[6] = {"СальдоНачалоДебет", "СальдоНачалоКредит", "ОборотДебет", "ОборотКредит", "СальдоКонецДебет",
                                "СальдоКонецКредит"};
        QStringList total = {QStringLiteral("Итого")};
        for (int i = 0; i < 6; ++i) {
            // The named cells are compared as numbers in kopecks, which doesn't depend on the
            // separator; the text of the row is checked separately below.
            EXPECT_EQ(Cents(report->Book->GetValue(QString::fromUtf8(names[i])).toDouble()), want[size_t(i)]) << names[i];
            total << Money(want[size_t(i)]);
        }
        // The total row as the user sees it, also through the .xls.
        const QStringList shown = BookRows(*report->Book);
        ASSERT_FALSE(shown.isEmpty());
        QString expected = total.join(QLatin1Char('|'));
        // The separator is swapped on a copy, because the rows read back from the .xls are
        // compared with the dotted text whichever separator the user has.
        EXPECT_EQ(shown.last(), QString(expected).replace(QLatin1Char('.'), period.Separator));
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path()).last(), expected);

        // The journal of other operations over the period's balance entries: its grand total is
        // hledger's debit turnover of the balance accounts.
        auto journalReport = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
        for (const TBookEntry& e : book.Entries) {
            // Both ends of the period are included, matching the range hledger gets with stop. The
            // empty Credit drops the one-sided entries of account 01.
            if (e.Date < period.Begin || e.Date > period.End || e.Credit.isEmpty())
                continue;
            AddRows(*journalReport, {{{QStringLiteral("_DOCDATE_"), cds::Value(e.Date)},
                                      {QStringLiteral("_CODEACCDT_"), cds::Value(e.Debit)},
                                      {QStringLiteral("_CODEACCCT_"), cds::Value(e.Credit)},
                                      {QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(e.Amount))},
                                      {QStringLiteral("_FORJE_"), cds::Value(QStringLiteral("1"))}}});
        }
        ASSERT_TRUE(journalReport->BuildReport(false));
        const QStringList journalRows = BookRows(*journalReport->Book, 9);
        // The label is in the first cell and the amount in the ninth, hence the width of 9 asked
        // of BookRows. Each entry appears once in the journal, so its total is the debit turnover
        // and not the sum of both sides.
        const QString journalTotal = QStringLiteral("Итого по журналу||||||||") + Money(want[2]);
        EXPECT_TRUE(journalRows.contains(QString(journalTotal).replace(QLatin1Char('.'), period.Separator)))
            << journalTotal.toStdString();
        EXPECT_TRUE(XlrdRows(*journalReport->Book, this->Forms.path(), 9).contains(journalTotal));

        // The analysis of account 51: its balances and turnovers from the bookkeeping totals, its
        // correspondent accounts from the period's entries, as the analysis's form writes them; every
        // amount shown equals hledger's over the same entries.
        auto analysis = this->Report(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА"));
        analysis->ReportText1 = QStringLiteral("[1]");
        analysis->ReportText2 = QStringLiteral("51");
        // Built from the book's own entries as input for the report. The expected figures come
        // separately from HledgerCorrespondents, so the two can disagree.
        std::map<QString, std::pair<qint64, qint64>> byCorrespondent;
        for (const TBookEntry& e : book.Entries) {
            if (e.Date < period.Begin || e.Date > period.End || e.Credit.isEmpty())
                continue;
            const qint64 cents = Cents(MoneyToDouble(e.Amount));
            // The entry is filed under the top-level account of the other side: a debit of 51
            // against 20.01.01 adds to the debit half under "20".
            if (e.Debit == QStringLiteral("51"))
                byCorrespondent[top[e.Credit]].first += cents;
            if (e.Credit == QStringLiteral("51"))
                byCorrespondent[top[e.Debit]].second += cents;
        }
        const auto& own = sheet[QStringLiteral("51")];
        // Type 1 is the opening balance, 2 a correspondent account, 3 the turnover and 4 the
        // closing balance. Rows without a correspondent get id 0, since ids.at() would throw on an
        // empty code.
        auto analysisRow = [&](int type, const QString& cor, qint64 dt, qint64 ct) {
            AddRows(*analysis, {{{QStringLiteral("_IDACC_"), cds::Value(int(Acc51))},
                                 {QStringLiteral("_CODEACC_"), cds::Value(QStringLiteral("51"))},
                                 {QStringLiteral("_IDCUR_"), cds::Value(0)},
                                 {QStringLiteral("_TYPE_"), cds::Value(type)},
                                 {QStringLiteral("_IDACCK_"), cds::Value(cor.isEmpty() ? 0 : ids.at(cor))},
                                 {QStringLiteral("_CODEACCK_"), cds::Value(cor)},
                                 {QStringLiteral("_SUMDT_"), cds::Value(double(dt) / 100)},
                                 {QStringLiteral("_SUMCT_"), cds::Value(double(ct) / 100)}}});
        };
        analysisRow(1, QString(), own[0], own[1]);
        // The map yields its codes in string order, "10111" before "20". The map from hledger is
        // ordered the same way, so the expected lines line up with the report's rows.
        for (const auto& [cor, sums] : byCorrespondent)
            analysisRow(2, cor, sums.first, sums.second);
        analysisRow(3, QString(), own[2], own[3]);
        analysisRow(4, QString(), own[4], own[5]);
        ASSERT_TRUE(analysis->BuildReport(false));
        const auto related = HledgerCorrespondents(journalFile, QStringLiteral("A51"), period.Begin, stop);
        ASSERT_FALSE(related.empty());
        const qint64 opening51 = opening.count(QStringLiteral("A51")) ? opening.at(QStringLiteral("A51")) : 0;
        const qint64 closing51 = closing.count(QStringLiteral("A51")) ? closing.at(QStringLiteral("A51")) : 0;
        const qint64 debit51 = debit.count(QStringLiteral("A51")) ? debit.at(QStringLiteral("A51")) : 0;
        // The sign is turned because the report shows the credit turnover as a positive amount.
        const qint64 credit51 = credit.count(QStringLiteral("A51")) ? -credit.at(QStringLiteral("A51")) : 0;
        // The whole net is expected in the debit column, with 0.00 as credit, even if the net is
        // negative.
        QStringList want51 = {QStringLiteral("Сальдо на начало|") + Money(opening51) + QStringLiteral("|0.00")};
        for (const auto& [cor, sums] : related)
            want51 << cor + QLatin1Char('|') + Money(sums.first) + QLatin1Char('|') + Money(sums.second);
        want51 << QStringLiteral("Оборот|") + Money(debit51) + QLatin1Char('|') + Money(credit51)
               << QStringLiteral("Сальдо на конец|") + Money(closing51) + QStringLiteral("|0.00");
        // What the user sees: the first three columns of every row after the heading and the account.
        auto amounts = [](const QStringList& rows) {
            QStringList cut;
            for (int i = 3; i < rows.size(); ++i)
                cut << rows[i].section(QLatin1Char('|'), 0, 2).trimmed();
            return cut;
        };
        // The replacement works on a copy, as the next check needs the dots. It is enough to
        // replace every dot because the labels and account codes here contain none.
        EXPECT_EQ(amounts(BookRows(*analysis->Book, 3)), QStringList(want51).replaceInStrings(QStringLiteral("."), QString(period.Separator)));
        EXPECT_EQ(amounts(XlrdRows(*analysis->Book, this->Forms.path(), 3)), want51);

        // The journal of the cash account 51: a row per document of the period with a column per
        // correspondent account, its balances from the bookkeeping totals; the totals of every column
        // and of each side, and the balances, equal hledger's.
        auto cash = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("ЖУРНАЛ_КАССА"));
        cash->DataSet2->Edit();
        cash->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc51)));
        cash->DataSet2->SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(0));
        cash->DataSet2->Post();
        const QStringList correspondents = {QStringLiteral("20"), QStringLiteral("10111")};
        QStringList lines;
        // Each line pairs an account code with its id, in the form code, three spaces, equals
        // sign, id. The same ids name the D and C columns defined below.
        for (const QString& code : correspondents)
            lines << code + QStringLiteral("   =") + QString::number(ids.at(code));
        cash->ReportList1 = &lines;
        cash->ReportList2 = &lines;
        // The report takes a single net balance, debit minus credit, so a credit balance would be
        // negative.
        cash->OpeningBalance = double(own[0] - own[1]) / 100;
        cash->Turnover = double(own[2]) / 100;
        cash->ClosingBalance = double(own[4] - own[5]) / 100;
        cds::FieldDefs defs = {{QStringLiteral("DOCDATE"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM"), cds::FieldType::String, 12},
                               {QStringLiteral("TYPE"), cds::FieldType::Integer},
                               {QStringLiteral("DITOG"), cds::FieldType::Float},
                               {QStringLiteral("CITOG"), cds::FieldType::Float}};
        // Every correspondent gets two amount columns named by side and id, one for debits of
        // account 51 and one for credits. They are defined without the leading underscore that the
        // rows below use to address them.
        for (const QString& code : correspondents)
            for (const char* side : {"D", "C"})
                defs.push_back({QString::fromLatin1(side) + QString::number(ids.at(code)), cds::FieldType::Float});
        // The definitions have to be set, and the structure loaded from them, before the data set
        // is created; rows can be added only after that.
        cash->MainDataSet->ctClientDataSet1->SetFieldDefs(defs);
        cash->MainDataSet->LoadStructureFromFieldDefs();
        cash->MainDataSet->ctClientDataSet1->CreateDataSet();
        int number = 0;
        for (const TBookEntry& e : book.Entries) {
            if (e.Date < period.Begin || e.Date > period.End || e.Credit.isEmpty()
                || (e.Debit != QStringLiteral("51") && e.Credit != QStringLiteral("51")))
                continue;
            // True when the entry debits 51. It decides which side total gets the amount and which
            // of the two accounts is the correspondent.
            const bool in = e.Debit == QStringLiteral("51");
            const QString cor = QString::number(ids.at(top[in ? e.Credit : e.Debit]));
            const double amount = MoneyToDouble(e.Amount);
            TFields row = {{QStringLiteral("_DOCDATE"), cds::Value(e.Date)},
                           {QStringLiteral("_DOCNUM"), cds::Value(QString::number(++number))},
                           {QStringLiteral("_TYPE"), cds::Value(0)},
                           {QStringLiteral("_DITOG"), cds::Value(in ? amount : 0.0)},
                           {QStringLiteral("_CITOG"), cds::Value(in ? 0.0 : amount)}};
            for (const QString& code : correspondents)
                for (const char* side : {"D", "C"}) {
                    const QString column = QString::fromLatin1(side) + QString::number(ids.at(code));
                    // Of the four amount columns one is filled per row, the one matching both
                    // correspondent and side. A debit of 51 against 20.01.01 goes to D followed by
                    // the id of 20, and the other three get zero.
                    const bool here = QString::number(ids.at(code)) == cor && (side[0] == 'D') == in;
                    row.push_back({QLatin1Char('_') + column, cds::Value(here ? amount : 0.0)});
                }
            AddRows(*cash, {row});
        }
        ASSERT_TRUE(cash->BuildReport(false));
        // The report holds plain pointers to lines, which is declared after cash and so destroyed
        // before it. They are cleared once the report is built to avoid leaving them dangling.
        cash->ReportList1 = nullptr;
        cash->ReportList2 = nullptr;
        QStringList debitTotal = {QString(), QStringLiteral("Итого по дебету")};
        QStringList creditTotal = {QString(), QStringLiteral("Итого по кредиту")};
        for (const QString& code : correspondents) {
            // A correspondent without entries in the period is absent from hledger's map, yet its
            // column still shows a zero total.
            const auto it = related.find(code);
            debitTotal << Money(it == related.end() ? 0 : it->second.first);
            creditTotal << Money(it == related.end() ? 0 : it->second.second);
        }
        // After the empty cell, the label and two amounts, eight blank cells put the side's total
        // in the thirteenth cell.
        for (int i = 0; i < 8; ++i) {
            debitTotal << QString();
            creditTotal << QString();
        }
        debitTotal << Money(debit51);
        creditTotal << Money(credit51);
        // The same expected rows are checked twice: as shown, with the user's separator, and as
        // read from the .xls, with a dot.
        const std::pair<QStringList, QChar> views[] = {{BookRows(*cash->Book, 26), period.Separator},
                                                       {XlrdRows(*cash->Book, this->Forms.path(), 26), u'.'}};
        for (const auto& [shown, separatorShown] : views) {
            const QChar sep = separatorShown;
            auto local = [sep](QStringList cells) { return cells.join(QLatin1Char('|')).replace(QLatin1Char('.'), sep); };
            EXPECT_TRUE(shown.contains(local(debitTotal))) << local(debitTotal).toStdString();
            EXPECT_TRUE(shown.contains(local(creditTotal))) << local(creditTotal).toStdString();
            EXPECT_TRUE(shown.contains(local({QStringLiteral("Остаток на начало периода"), QString(), QString(), Money(opening51)})));
            EXPECT_TRUE(shown.contains(local({QStringLiteral("Остаток на конец периода"), QString(), QString(), Money(closing51)})));
        }

        // The chessboard of the period's balance entries: every cell of a debit and a credit account,
        // the debit turnover of every row and the credit turnover of every column equal hledger's.
        RegisterChessboardSheets();
        auto chess = this->Report(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА"));
        // This order sets the rows and columns of the matrix as well as the expected heading, so
        // it must stay in step with the text of wantChess.
        QStringList accounts = {QStringLiteral("10111"), QStringLiteral("20"), QStringLiteral("51")};
        // Keyed by debit account, then credit account, both at the top level. The book has no
        // entry within one account, so the diagonal has no keys and reads as zero.
        std::map<std::pair<QString, QString>, qint64> cells;
        for (const TBookEntry& e : book.Entries)
            if (e.Date >= period.Begin && e.Date <= period.End && !e.Credit.isEmpty())
                cells[{top[e.Debit], top[e.Credit]}] += Cents(MoneyToDouble(e.Amount));
        auto* matrix = new TDnDataSet(chess.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), -1);
        cds::FieldDefs chessDefs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                                    {QStringLiteral("IDACC_"), cds::FieldType::Integer},
                                    {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                                    {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20},
                                    {QStringLiteral("ITOG_"), cds::FieldType::Float}};
        // One amount column per credit account; the report finds the matrix through DataSet3 and
        // the account list through ReportList1, both set before it is built.
        for (const QString& code : accounts)
            chessDefs.push_back({ChessboardFieldName(code), cds::FieldType::Float});
        matrix->ctClientDataSet1->SetFieldDefs(chessDefs);
        matrix->LoadStructureFromFieldDefs();
        matrix->ctClientDataSet1->CreateDataSet();
        const QStringList matrixRows = QStringList(accounts) << QString();   // the credit-turnover row last
        for (const QString& dt : matrixRows) {
            matrix->Insert();
            // Type 1 with an empty code marks the credit-turnover row; rows of debit accounts have
            // type 0.
            matrix->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(dt.isEmpty() ? 1 : 0));
            matrix->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(dt));
            qint64 total = 0;
            for (const QString& ct : accounts) {
                qint64 v = 0;
                // For a debit account one cell is taken; for the empty code the whole column is
                // summed, which gives the credit turnover of ct.
                for (const QString& d : accounts)
                    if (dt.isEmpty() || d == dt)
                        v += cells.count({d, ct}) ? cells.at({d, ct}) : 0;
                matrix->SetFieldValue(QLatin1Char('_') + ChessboardFieldName(ct), cds::Value(double(v) / 100));
                total += v;
            }
            matrix->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(double(total) / 100));
            matrix->Post();
        }
        chess->DataSet3 = matrix;
        chess->ReportList1 = &accounts;
        ASSERT_TRUE(chess->BuildReport(false));
        // As with the cash journal, the list is destroyed before the report, so the pointer is
        // cleared.
        chess->ReportList1 = nullptr;
        QStringList wantChess = {QStringLiteral("|Дебет \\ Кредит|10111|20|51|Деб.Обороты")};
        std::map<QString, qint64> columnTotals;
        qint64 grand = 0;
        for (const QString& dt : accounts) {
            const auto byCredit = HledgerCorrespondents(journalFile, QStringLiteral("A") + dt, period.Begin, stop);
            QStringList row = {QString(), dt};
            qint64 total = 0;
            for (const QString& ct : accounts) {
                // The row's account is the one debited, so the debit half of the pair is the cell
                // where dt meets ct.
                const qint64 v = byCredit.count(ct) ? byCredit.at(ct).first : 0;
                row << Money(v);
                total += v;
                columnTotals[ct] += v;
            }
            grand += total;
            wantChess << row.join(QLatin1Char('|')) + QLatin1Char('|') + Money(total);
        }
        QStringList creditRow = {QString(), QString()};
        for (const QString& ct : accounts)
            creditRow << Money(columnTotals[ct]);
        wantChess << creditRow.join(QLatin1Char('|')) + QLatin1Char('|') + Money(grand);
        // Two separate hledger queries must agree: the related postings summed over all cells, and
        // the postings tagged as debit.
        EXPECT_EQ(grand, want[2]);
        const QStringList chessShown = BookRows(*chess->Book, 11);
        ASSERT_GE(chessShown.size(), 6);
        // Two rows above the table are skipped; the five taken are the heading, three accounts and
        // the credit turnovers. Swapping every dot for a comma also turns the heading
        // "Деб.Обороты" into "Деб,Обороты", so the second replacement restores it.
        EXPECT_EQ(chessShown.mid(2, 5), QStringList(wantChess)
                                             .replaceInStrings(QStringLiteral("."), QString(period.Separator))
                                             .replaceInStrings(QStringLiteral("Деб") + period.Separator + QStringLiteral("Обороты"),
                                                               QStringLiteral("Деб.Обороты")));
        EXPECT_EQ(XlrdRows(*chess->Book, this->Forms.path(), 11).mid(2, 5), wantChess);
    }
}
