// The general ledger on both storages: the synthetic ledger's accounts spread over pages (four on
// the first, five on each further one), every page repeating the whole list of rows for its
// accounts, the sections a page leaves free cleared, the by-day rows, a break; the per-account
// turnovers and closing balances it shows against hledger's over the same entries; the ledger forms
// with their numbering and running totals. Read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uGeneralLedgers.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>
#include "programs/pDnTotals/uTotalsBook.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

// Key of the synthetic ledger, shared by the tests that build it and by the menu test.
const QString kSynthetic = QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ");

template <typename B>
class GeneralLedgers : public TLedgerSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Ledger(const QString& key, const QString& code)
    {
        // Registered before every report, so the report finds its fill routine even if an earlier
        // test put another one under the same name.
        RegisterGeneralLedgers();
        return this->Report(key, code);
    }
};
TYPED_TEST_SUITE(GeneralLedgers, LedgerStorages);

// A line of the synthetic ledger's result table; Amount(i) gives the debit and credit of account i.
struct TLine
{
    // 0 is the opening balance, 1 a journal's or a day's line, 2 the period's turnovers, 3 the
    // closing balance. It comes first in the printed order.
    int Type;
    // Invalid for lines that belong to no day; the table's date field is then left unset.
    QDate Date;
    // 1 marks the total of a day among the lines of type 1 and sorts it behind that day's
    // journals; otherwise 0.
    int Typer;
    QString Journal;
    // The line's own total, printed on the first page only.
    double Total;
    // Takes an index into the suffix list, so the same lines serve a ledger of any number of
    // accounts.
    std::function<std::pair<double, double>(int)> Amount;
};

TDnDataSet* ResultTable(TDNReport& report, const QStringList& suffixes, const std::vector<TLine>& lines)
{
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.ГЛАВНАЯ_КНИГА"), -1);
    // Fields are defined without the leading underscore that SetFieldValue takes: TYPE_ here is
    // _TYPE_ below, and D01 is _D01.
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("TYPER_"), cds::FieldType::Integer},
                           {QStringLiteral("IDJE_"), cds::FieldType::Integer},
                           {QStringLiteral("CODEJE_"), cds::FieldType::String, 10},
                           {QStringLiteral("ITOG_"), cds::FieldType::Float}};
    // Two columns per account, debit and credit: suffixes 01 and 02 give D01, C01, D02, C02.
    for (const QString& s : suffixes) {
        defs.push_back({QStringLiteral("D") + s, cds::FieldType::Float});
        defs.push_back({QStringLiteral("C") + s, cds::FieldType::Float});
    }
    // The definitions must be complete by now, with every account's columns added, because the
    // data set is created from them before the first insert.
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    // Rows go in as the caller orders them, which lets a test hand over a shuffled table and see
    // whether the routine sorts it.
    for (const TLine& l : lines) {
        set->Insert();
        set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(l.Type));
        // An invalid QDate is not written at all, so lines without a day differ from dated ones by
        // an unset field.
        if (l.Date.isValid())
            set->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(l.Date));
        set->SetFieldValue(QStringLiteral("_TYPER_"), cds::Value(l.Typer));
        set->SetFieldValue(QStringLiteral("_CODEJE_"), cds::Value(l.Journal));
        set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(l.Total));
        for (int i = 0; i < suffixes.size(); ++i) {
            const auto [d, c] = l.Amount(i);
            set->SetFieldValue(QStringLiteral("_D") + suffixes[i], cds::Value(d));
            set->SetFieldValue(QStringLiteral("_C") + suffixes[i], cds::Value(c));
        }
        set->Post();
    }
    return set;
}

QString Money2(double v)
{
    // QString::number ignores the locale, so the decimal separator is a point on any machine.
    return QString::number(v, 'f', 2);
}

QStringList TrimmedCells(QStringList cells)
{
    // Drops empty cells at the end only. Those between filled cells stay, since they keep the
    // later columns in place.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// The account list: the code padded to 20 characters = the column suffix.
QStringList AccountList(const QStringList& codes, const QStringList& suffixes)
{
    QStringList list;
    // Code "51" with suffix "01" becomes "51", 18 spaces and "=01". The padding is a minimum: a
    // code longer than 20 characters would not be cut.
    for (int i = 0; i < codes.size(); ++i)
        list << codes[i].leftJustified(20) + QLatin1Char('=') + suffixes[i];
    return list;
}

// The whole synthetic ledger as it should read: pages of the given account indexes; each line
// (in the routine's order) gives its label and, on the first page, its label columns.
QStringList ExpectedLedger(const QStringList& suffixes, const std::vector<std::vector<int>>& pages, const std::vector<TLine>& lines,
                           bool byDay)
{
    QStringList rows;
    // With no pages the loop does not run and the expected ledger is empty, as for a ledger
    // without accounts.
    for (size_t p = 0; p < pages.size(); ++p) {
        const bool first = p == 0;
        const std::vector<int>& acc = pages[p];
        // On the first page section 1 holds date, journal and total, so accounts start at section
        // 2 and only four fit; further pages use all five. On a page with accounts 4 to 8, at(1)
        // is 4 and at(5) is 8.
        const int firstSection = first ? 2 : 1;
        // the account of section k (1..5), -1 for none
        auto at = [&](int k) { return k - firstSection < int(acc.size()) && k >= firstSection ? acc[size_t(k - firstSection)] : -1; };
        if (first) {
            rows << QStringLiteral("Главная книга за I Квартал 2024 г.") << QStringLiteral("Страница 1")
                 << QStringLiteral("Дата|Журнал|Всего|Счет||Счет||Счет||Счет");
        } else {
            rows << QStringLiteral("Главная книга за I Квартал 2024 г. (продолжение)")
                 << QStringLiteral("Страница ") + QString::number(p + 1) << QStringLiteral("Счет|||Счет||Счет||Счет||Счет");
        }
        // The first section is three columns wide on both kinds of page. suffixes[at(1)] is
        // evaluated on further pages only; on the first page at(1) is -1 and would be out of
        // range.
        QStringList accounts = {first ? QString() : suffixes[at(1)], QString(), QString()};
        // A section without an account gets an empty heading. The fixed words "Счет", "Дебет" and
        // "Кредит" around it stay on the page even then.
        for (int k = 2; k <= 5; ++k)
            accounts << (at(k) >= 0 ? suffixes[at(k)] : QString()) << QString();
        rows << TrimmedCells(accounts).join(QLatin1Char('|'));
        rows << (first ? QStringLiteral("|||Дебет|Кредит|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит")
                       : QStringLiteral("Дебет|Журнал|Кредит|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит"));
        // Every page goes through all lines again, each time with the amounts of its own accounts.
        for (const TLine& l : lines) {
            QStringList cells;
            const QString day = l.Date.toString(QStringLiteral("dd.MM.yyyy"));
            QString label;
            // The first page has room for full labels, a further page uses short ones between
            // debit and credit. In a ledger by day a journal's line shows its date there instead
            // of the journal, and a day's total shows "Итого" with the date.
            if (l.Type == 0)
                label = first ? QStringLiteral("Сальдо на начало") : QStringLiteral("Сальдо");
            else if (l.Type == 3)
                label = first ? QStringLiteral("Сальдо на конец") : QStringLiteral("Сальдо");
            else if (l.Type == 2)
                label = first ? QStringLiteral("Обороты за период") : QStringLiteral("Обороты");
            else if (l.Typer == 1)
                label = first ? QStringLiteral("Итого за день") : QStringLiteral("Итого ") + day;
            else
                label = first || !byDay ? l.Journal : day;
            // A day's total fills both label columns with the date and "Итого за день". Journal
            // lines show the date only in a ledger by day. Balances and turnovers put their label
            // in the first column and leave the second empty.
            if (first) {
                if (l.Type == 1 && l.Typer == 1)
                    cells << day << label;
                else if (l.Type == 1)
                    cells << (byDay ? day : QString()) << l.Journal;
                else
                    cells << label << QString();
                cells << Money2(l.Total);
            } else {
                // On further pages the label stands between the first account's debit and credit,
                // not in front of them.
                const auto [d, c] = l.Amount(at(1));
                cells << Money2(d) << label << Money2(c);
            }
            for (int k = 2; k <= 5; ++k) {
                // The free section still takes its two cells; they vanish from the compared row
                // only because nothing follows them and TrimmedCells drops them.
                if (at(k) < 0) {
                    cells << QString() << QString();
                    continue;
                }
                const auto [d, c] = l.Amount(at(k));
                cells << Money2(d) << Money2(c);
            }
            rows << TrimmedCells(cells).join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The five lines of a period without days: opening balances, two journals, totals, closing
// balances, written out of order (the routine sorts them). Amounts tell line and account apart.
std::vector<TLine> PeriodLines()
{
    std::vector<TLine> lines;
    const char* journals[] = {"", "ЖО-1", "ЖО-2", "", ""};
    // Types in printed order, matching the journals above by position: only the two lines of type
    // 1 have a journal.
    const int types[] = {0, 1, 1, 2, 3};
    // Line j = 2 and account i = 3 give debit 203.25, credit 203.50 and a line total of 3000.75,
    // so an amount in the wrong row, column or side shows. j is captured by value because the
    // function is called after the loop has ended.
    for (int j = 0; j < 5; ++j)
        lines.push_back({types[j], QDate(), 0, QString::fromUtf8(journals[j]), 1000.0 * (j + 1) + 0.75, [j](int i) {
                             return std::pair<double, double>{100.0 * j + i + 0.25, 100.0 * j + i + 0.5};
                         }});
    return lines;
}

}  // namespace

TYPED_TEST(GeneralLedgers, AccountsSpreadOverPagesOfFourThenFive)
{
    // Account counts around the page limits: 4 just fills the first page, 9 fills two, 10 puts a
    // single account on a third. With 0 accounts no page is expected, not even an empty one.
    const struct
    {
        int Accounts;
        std::vector<std::vector<int>> Pages;
    } cases[] = {
        {0, {}},
        {3, {{0, 1, 2}}},
        {4, {{0, 1, 2, 3}}},
        {9, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}}},
        {10, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}, {9}}},
        {13, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}, {9, 10, 11, 12}}},
    };
    const std::vector<TLine> lines = PeriodLines();
    // Reversed, the closing balances come first and the opening ones last, so the expected order
    // can only come from sorting.
    std::vector<TLine> shuffled(lines.rbegin(), lines.rend());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Accounts);
        this->Db->Clear();
        auto report = this->Ledger(kSynthetic, QStringLiteral("ГЛАВНАЯ_КНИГА"));
        QStringList codes, suffixes;
        for (int i = 0; i < c.Accounts; ++i) {
            // Codes such as 51, 61 and 62 differ from the suffixes 01, 02 and 03, which shows that
            // the page headings take the suffix and not the code.
            codes << (i == 0 ? QStringLiteral("51") : QString::number(60 + i));
            suffixes << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        }
        QStringList list = AccountList(codes, suffixes);
        // The report keeps a plain pointer to this local list. The list is declared after the
        // report and so dies before it, which is why the pointer is cleared at the end of the
        // pass.
        report->ReportList1 = &list;
        report->DataSet3 = ResultTable(*report, suffixes, shuffled);
        ASSERT_TRUE(report->BuildReport(false));
        // A book has to exist even with no accounts, since it is read below in that case too.
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillGeneralLedger"));
        // A ledger filled to its end leaves no data set attached to the book; after a break it is
        // different, as a later test checks.
        EXPECT_EQ(report->Book->MainDataSet, nullptr);
        const QStringList expected = ExpectedLedger(suffixes, c.Pages, lines, false);
        // Eleven columns: three for the first section and two for each of the other four.
        EXPECT_EQ(BookRows(*report->Book, 11), expected);
        // A ledger without rows is checked in the book only and not through the .xls.
        if (!expected.isEmpty())
            EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 11), expected);
        // each account in the columns of exactly one page
        const QStringList shown = BookRows(*report->Book, 11);
        // Counts whole cells equal to the suffix. Amounts have two decimals and so cannot be
        // mistaken for it. A count of 0 means an account was lost, 2 that it was repeated on
        // another page.
        for (const QString& s : suffixes) {
            int heads = 0;
            for (const QString& row : shown)
                heads += row.split(QLatin1Char('|')).count(s);
            EXPECT_EQ(heads, 1) << s.toStdString();
        }
        report->ReportList1 = nullptr;
    }
}

TYPED_TEST(GeneralLedgers, TurnoversByDayWithTheDaysTotals)
{
    this->Db->Clear();
    auto report = this->Ledger(kSynthetic, QStringLiteral("ГЛАВНАЯ_КНИГА"));
    // The parameter row has to be in edit mode before the field is set, and posted before the
    // report reads it. _ISDATE_ "1" asks for lines by day.
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_ISDATE_"), cds::Value(QStringLiteral("1")));
    report->DataSet2->Post();
    const QDate d1(2024, 1, 15), d2(2024, 2, 3);
    auto amounts = [](int j) {
        return [j](int i) { return std::pair<double, double>{10.0 * j + i + 0.1, 10.0 * j + i + 0.2}; };
    };
    // In the routine's order: type, day, day total after the day's journals.
    const std::vector<TLine> lines = {
        {0, QDate(), 0, QString(), 1.5, amounts(0)},          {1, d1, 0, QStringLiteral("01"), 2.5, amounts(1)},
        {1, d1, 0, QStringLiteral("02"), 3.5, amounts(2)},    {1, d1, 1, QString(), 4.5, amounts(3)},
        {1, d2, 0, QStringLiteral("01"), 5.5, amounts(4)},    {1, d2, 1, QString(), 6.5, amounts(5)},
        {2, QDate(), 0, QString(), 7.5, amounts(6)},          {3, QDate(), 0, QString(), 8.5, amounts(7)},
    };
    const std::vector<TLine> shuffled(lines.rbegin(), lines.rend());
    // Six accounts, one of them outside the chart: pages of four and two.
    const QStringList codes = {QStringLiteral("51"), QStringLiteral("20"), QStringLiteral("10111"), QStringLiteral("99"),
                               QStringLiteral("01"), QStringLiteral("20.01")};
    // Suffixes equal the codes except for 20.01, which loses its point: the suffix is part of a
    // column name and is what the heading shows.
    const QStringList suffixes = {QStringLiteral("51"), QStringLiteral("20"), QStringLiteral("10111"), QStringLiteral("99"),
                                  QStringLiteral("01"), QStringLiteral("2001")};
    QStringList list = AccountList(codes, suffixes);
    report->ReportList1 = &list;
    report->DataSet3 = ResultTable(*report, suffixes, shuffled);
    ASSERT_TRUE(report->BuildReport(false));
    // The second page holds two accounts, so its last three sections must be empty in every row.
    EXPECT_EQ(BookRows(*report->Book, 11), ExpectedLedger(suffixes, {{0, 1, 2, 3}, {4, 5}}, lines, true));
    report->ReportList1 = nullptr;
}

TYPED_TEST(GeneralLedgers, ABreakEndsTheLedgerWithoutFurtherPages)
{
    this->Db->Clear();
    auto report = this->Ledger(kSynthetic, QStringLiteral("ГЛАВНАЯ_КНИГА"));
    // Five accounts need a second page, so a ledger not broken off would have two pages of ten
    // rows each.
    QStringList suffixes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    QStringList list = AccountList(suffixes, suffixes);
    report->ReportList1 = &list;
    const std::vector<TLine> lines = PeriodLines();
    report->DataSet3 = ResultTable(*report, suffixes, lines);
    report->ProgressCaption = QStringLiteral("Главная книга");
    // The handler below needs a copyable pointer; it is valid only as long as the report lives, so
    // the handler is removed before the test ends.
    TDNReport* r = report.get();
    // The status text is used as the moment to interrupt: once two rows are counted, the report is
    // marked broken, as if the user had stopped it.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList seen;
    TDnDataSet* left = nullptr;
    // Wraps the real routine to record the rows and the attached data set exactly as it leaves
    // them, before BuildReport goes on after the break.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillGeneralLedger"), [&](TDNReport& rep) {
        FillGeneralLedger(rep);
        seen = BookRows(*rep.Book, 11);
        left = rep.Book->MainDataSet;
    });
    report->BuildReport(false);
    // The host belongs to the suite's database and not to this report, so a handler left in place
    // would use the report after its end.
    this->Db->Host->OnStatusText = nullptr;
    // Puts the real routine back. The wrapper holds references to local variables of this test,
    // and a later call would use them after they are gone.
    RegisterGeneralLedgers();
    // Title, page, three heading rows and the two rows before the break; no second page.
    EXPECT_EQ(seen.size(), 7) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("продолжение")));
    // In contrast to a finished ledger, the break leaves the book attached to the result table.
    EXPECT_EQ(left, report->DataSet3);
    // The list goes out of scope before the report does, so the report must not keep its address.
    report->ReportList1 = nullptr;
}

// The turnovers and closing balances the synthetic ledger shows for every account equal hledger's
// over the same entries: the result table is built from the entries as the ledger's form does
// (opening balances, a line per journal, the period's turnovers, the closing balances).
TYPED_TEST(GeneralLedgers, TurnoversAndBalancesEqualHledgers)
{
    // The comparison needs the external program on the path; without it the test counts as
    // skipped, not as passed.
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const QStringList codes = {QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("26"),
                               QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("60"), QStringLiteral("62"),
                               QStringLiteral("68"), QStringLiteral("70")};
    const QStringList journals = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QDate begin(2024, 1, 1), end(2024, 3, 31);
    // The fixed seed gives the same 500 entries on every run, so a difference found once can be
    // found again.
    QRandomGenerator random(33);
    QString text;
    // cents per account: opening net, per journal debit/credit, closing net
    std::map<int, qint64> opening;
    // Keyed by journal and account index; the value holds debit and credit turnover.
    std::map<std::pair<int, int>, std::pair<qint64, qint64>> byJournal;
    for (int n = 0; n < 500; ++n) {
        // Offsets 0 to 181 run from 1 October 2023 to 30 March 2024. The first 92 days lie before
        // the period and feed the opening balances.
        const QDate date = QDate(2023, 10, 1).addDays(random.bounded(182));
        const int d = random.bounded(codes.size());
        // Adds 1 to 9 and wraps around ten accounts, so the credit account never equals the debit
        // one. With d = 8 and a draw of 3, c is 12 % 10 = 2.
        const int c = (d + 1 + random.bounded(codes.size() - 1)) % codes.size();
        const int j = random.bounded(journals.size());
        // From 0.01 to 90000.00, never zero, so every entry changes both of its accounts.
        const qint64 cents = 1 + random.bounded(9000000);
        const QString money = QString::number(double(cents) / 100, 'f', 2);
        // One hledger entry with two postings, the credit one negative. The side tags let the
        // queries below fetch debits and credits apart, which a plain balance would net. The
        // letter A before the code marks account lines in the output.
        text += date.toString(Qt::ISODate) + QStringLiteral(" e%1\n    A%2  %3 RUB ; side:dt\n    A%4  -%3 RUB ; side:ct\n\n")
                                                .arg(n)
                                                .arg(codes[d], money, codes[c]);
        // An entry before the period changes the opening balance only; one inside it goes into its
        // journal's turnovers.
        if (date < begin) {
            opening[d] += cents;
            opening[c] -= cents;
        } else if (date <= end) {
            byJournal[{j, d}].first += cents;
            byJournal[{j, c}].second += cents;
        }
    }
    const QString journalFile = this->Forms.path() + QStringLiteral("/ledger.journal");
    {
        // The block ends the file object's life, which flushes and closes the file before hledger
        // reads it.
        QFile f(journalFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Splits a net into debit and credit columns: -1250 cents become 0 and 12.50, and zero leaves
    // both at 0.
    auto side = [](qint64 net) { return std::pair<double, double>{net > 0 ? net / 100.0 : 0, net < 0 ? -net / 100.0 : 0}; };
    std::vector<TLine> lines;
    // The functions read the maps by reference when the result table is built further down, so the
    // maps must still be unchanged then. An account without entries reads as 0. The line totals
    // stay 0, as this test does not check them.
    lines.push_back({0, QDate(), 0, QString(), 0, [&](int i) { return side(opening[i]); }});
    for (int j = 0; j < journals.size(); ++j)
        lines.push_back({1, QDate(), 0, journals[j], 0, [&, j](int i) {
                             const auto t = byJournal[{j, i}];
                             return std::pair<double, double>{t.first / 100.0, t.second / 100.0};
                         }});
    // Adds up the journals in cents; the division by 100 comes only at the end, so no rounding
    // piles up.
    auto turnover = [&](int i) {
        qint64 dt = 0, ct = 0;
        for (int j = 0; j < journals.size(); ++j) {
            dt += byJournal[{j, i}].first;
            ct += byJournal[{j, i}].second;
        }
        return std::pair<qint64, qint64>{dt, ct};
    };
    lines.push_back({2, QDate(), 0, QString(), 0, [&](int i) {
                         const auto t = turnover(i);
                         return std::pair<double, double>{t.first / 100.0, t.second / 100.0};
                     }});
    lines.push_back({3, QDate(), 0, QString(), 0, [&](int i) {
                         const auto t = turnover(i);
                         // Closing net is opening plus debit minus credit: 500 + 300 - 1000 = -200
                         // cents shows as 2.00 in the credit column.
                         return side(opening[i] + t.first - t.second);
                     }});
    this->Db->Clear();
    auto report = this->Ledger(kSynthetic, QStringLiteral("ГЛАВНАЯ_КНИГА"));
    // The codes serve as their own suffixes, so a page heading can be looked up directly in
    // hledger's results. Ten accounts make pages of four, five and one.
    QStringList list = AccountList(codes, codes);
    report->ReportList1 = &list;
    report->DataSet3 = ResultTable(*report, codes, lines);
    ASSERT_TRUE(report->BuildReport(false));
    report->ReportList1 = nullptr;

    // hledger: the period's debits and credits per account, and the balances at its end.
    auto sums = [&](const QStringList& extra) {
        QProcess p;
        // Flat output gives one line per account and CSV makes it easy to split: the account name,
        // then its balance.
        p.start(QStringLiteral("hledger"), QStringList{QStringLiteral("-f"), journalFile, QStringLiteral("balance"), QStringLiteral("--flat"),
                                                       QStringLiteral("-O"), QStringLiteral("csv")}
                                               + extra);
        // Waits a minute at most. A run that fails or gives nothing yields an empty map, which the
        // assertion below catches for the debits.
        p.waitForFinished(60000);
        std::map<QString, qint64> result;
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Starts at 1 to pass over the CSV heading line.
        for (int i = 1; i < out.size(); ++i) {
            const QStringList cells = SplitCsvLine(out[i]);
            // Only names with the A in front are accounts, so the closing total line is left out.
            // "-1,234.50 RUB" loses its currency and comma and becomes -123450 cents.
            if (cells.size() >= 2 && cells[0].startsWith(QLatin1Char('A')))
                result[cells[0].mid(1)] = qRound64(QString(cells[1]).remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).trimmed().toDouble() * 100);
        }
        return result;
    };
    // hledger's end date is exclusive, so the day after the period is passed; with 31 March
    // itself, entries of that day would be missing.
    const QString from = begin.toString(Qt::ISODate), to = end.addDays(1).toString(Qt::ISODate);
    std::map<QString, qint64> debit = sums({QStringLiteral("-b"), from, QStringLiteral("-e"), to, QStringLiteral("tag:side=dt")});
    std::map<QString, qint64> credit = sums({QStringLiteral("-b"), from, QStringLiteral("-e"), to, QStringLiteral("tag:side=ct")});
    // No begin date here, so the balances include the entries before the period, as the ledger's
    // closing line does.
    std::map<QString, qint64> closing = sums({QStringLiteral("-e"), to});
    ASSERT_FALSE(debit.empty());

    // Every page: the accounts of its heading, its turnover row and its closing row (the last row
    // of the page), read from the book and from the .xls.
    for (const QStringList& shown : {BookRows(*report->Book, 11), XlrdRows(*report->Book, this->Forms.path(), 11)}) {
        // Guards against a loop that finds no page and so compares nothing.
        int checked = 0;
        // Counted from the page line: r + 2 the accounts, r + 4 the opening balances, r + 5 to r +
        // 7 the three journals, r + 8 the turnovers, r + 9 the closing balances. Another journal
        // would shift the last two.
        for (int r = 0; r + 9 < shown.size(); ++r) {
            if (!shown[r].startsWith(QStringLiteral("Страница")))
                continue;
            const bool first = shown[r] == QStringLiteral("Страница 1");
            const QStringList heads = shown[r + 2].split(QLatin1Char('|'));
            const QStringList totals = shown[r + 8].split(QLatin1Char('|'));
            const QStringList ends = shown[r + 9].split(QLatin1Char('|'));
            // Makes sure the right row was picked: the label is in the first column on page one
            // and in the second, behind the debit, on the others.
            EXPECT_EQ(totals.value(first ? 0 : 1), first ? QStringLiteral("Обороты за период") : QStringLiteral("Обороты"));
            for (int col = 0; col < heads.size(); ++col) {
                const QString code = heads[col];
                if (code.isEmpty())
                    continue;
                // The first account of a further page has its label between the two amounts, so
                // its credit is in column 2; elsewhere the credit follows the debit directly.
                const int creditCol = !first && col == 0 ? 2 : col + 1;
                SCOPED_TRACE(code.toStdString());
                // An account hledger does not list reads as 0 from the map, which is what the
                // ledger must show for it.
                EXPECT_EQ(qRound64(totals.value(col).toDouble() * 100), debit[code]);
                // Credit postings were written as negative amounts, so hledger's sum is negated
                // before the comparison.
                EXPECT_EQ(qRound64(totals.value(creditCol).toDouble() * 100), -credit[code]);
                // The ledger shows a balance on one side only; debit minus credit turns it back
                // into hledger's signed balance.
                const qint64 net = qRound64(ends.value(col).toDouble() * 100) - qRound64(ends.value(creditCol).toDouble() * 100);
                EXPECT_EQ(net, closing[code]);
                ++checked;
            }
        }
        // Every account must have been compared exactly once per source, ten in all, over the
        // three pages.
        EXPECT_EQ(checked, codes.size());
    }
}

// The ledger forms: rows without amounts are neither numbered nor output, line type 4 is numbered
// but not output, the account lines add up into the totals that the total line shows (once more at
// the end for form 0504072 only); the title sheet is printed on the flag or deleted.
TYPED_TEST(GeneralLedgers, TheLedgerFormsNumberTheirLinesAndAddUpTheAccountLines)
{
    // Ten amounts counting up from the base: 10 gives 10 to 19, so two columns that are swapped
    // show different figures.
    auto amounts = [](double base) {
        TFields f;
        const char* keys[] = {"_SALDODTY_", "_SALDOCTY_", "_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_",
                              "_OBOROTCT_", "_OBOROTDTY_", "_OBOROTCTY_", "_ESALDODT_", "_ESALDOCT_"};
        for (int i = 0; i < 10; ++i)
            f.push_back({QString::fromLatin1(keys[i]), cds::Value(base + i)});
        return f;
    };
    // Starts from the same ten keys and sets each to zero, which makes a row that has its fields
    // but no amounts.
    TFields zero = amounts(0);
    for (auto& [key, value] : zero)
        value = cds::Value(0.0);
    auto line = [](const char* account, int type, const char* journal) {
        return TFields{{QStringLiteral("_CODEACC1_"), cds::Value(QString::fromUtf8(account))},
                       {QStringLiteral("_TYPE_"), cds::Value(type)},
                       {QStringLiteral("_CODEJE_"), cds::Value(QString::fromUtf8(journal))}};
    };
    // The row as printed: the five leading cells come ready in head, the ten amounts follow with
    // two decimals.
    auto cells = [](const QString& head, double base) {
        QStringList c = {head};
        for (int i = 0; i < 10; ++i)
            c << QString::number(base + i, 'f', 2);
        return c.join(QLatin1Char('|'));
    };
    const struct
    {
        QString Key, Code;
        // Value of the title flag; form 0504072 runs with both values, so the printed and the
        // deleted title sheet are each covered.
        bool Title;
        // True when the total is expected a second time at the end of the form.
        bool FinalTotal;
    } cases[] = {
        {QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"), QStringLiteral("ГК_0504072"), false, true},
        {QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"), QStringLiteral("ГК_0504072"), true, true},
        {QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811"), QStringLiteral("ГК_0511811"), true, false},
        {QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА_АН"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Key + QLatin1Char(' ') + QString::number(c.Title)).toStdString());
        this->Db->Clear();
        auto report = this->Ledger(c.Key, c.Code);
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_PRINTTIT_"), cds::Value(c.Title ? QStringLiteral("1") : QStringLiteral("0")));
        report->DataSet2->Post();
        // written out of order: the routine sorts by account, budget codes, line type and journal
        AddRows(*report, {With(line("99", 5, ""), amounts(0.5)), With(line("41", 0, ""), amounts(100)),
                          With(line("26", 4, ""), amounts(7)), With(line("26", 0, ""), zero),
                          With(line("20", 1, "07"), amounts(20)), With(line("20", 0, ""), amounts(10))});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillGeneralLedgerForm"));
        DnF1Book& book = *report->Book;
        // The analytic ledger has no title sheet, so for it the flag has nothing to print or
        // delete.
        const bool hasTitleSheet = c.Code != QStringLiteral("ГЛАВНАЯ_КНИГА_АН");
        if (hasTitleSheet && c.Title) {
            ASSERT_EQ(book.NumSheets(), 2);
            EXPECT_EQ(book.SheetName(1), QStringLiteral("ТИТУЛ"));
            // BookRows reads the current sheet, so the title sheet is selected first and the
            // ledger sheet again afterwards. Sheets count from 1.
            book.SetSheet(1);
            const QStringList title = BookRows(book, 2);
            // The title gives the day after the quarter's end, 1 April for a period that ends on
            // 31 March.
            EXPECT_TRUE(title.contains(QStringLiteral("на 01.04.2024"))) << title.join(QLatin1Char('\n')).toStdString();
            book.SetSheet(2);
        } else {
            // With the title sheet gone, the ledger itself is sheet 1 and already current.
            EXPECT_EQ(book.NumSheets(), 1);
            EXPECT_NE(book.SheetName(1), QStringLiteral("ТИТУЛ"));
        }
        QStringList rows = BookRows(book, 15);
        // the heading rows: the title (with the form's code) and two heading rows
        const int head = c.Code == QStringLiteral("ГЛАВНАЯ_КНИГА_АН") ? 3 : 4;
        // Stops the test before the first row is read from a list that may be too short.
        ASSERT_GE(rows.size(), head);
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("ГЛАВНАЯ КНИГА"))) << rows[0].toStdString();
        QStringList expected = {cells(QStringLiteral("1|20|||"), 10), cells(QStringLiteral("2||||07"), 20),
                                cells(QStringLiteral("4|41|||"), 100)};
        // the total line: the two account lines added up
        QStringList total = {QStringLiteral("|Итого|||")};
        // Accounts 20 and 41 add up to 110, 112 and so on to 128. Journal 07, account 26 and the
        // 0.5 stored in the total line's own row must not be in it.
        for (int i = 0; i < 10; ++i)
            total << QString::number(10 + i + 100 + i, 'f', 2);
        expected << total.join(QLatin1Char('|'));
        if (c.FinalTotal)
            expected << total.join(QLatin1Char('|'));
        // All rows below the headings are compared, so a stray line of account 26 or a total too
        // many fails.
        EXPECT_EQ(rows.mid(head), expected);
        // The .xls is compared only in the cases where the ledger is the book's single sheet.
        if (!c.Title)
            EXPECT_EQ(XlrdRows(book, this->Forms.path(), 15).mid(head), expected);
    }
}

// The menu's general ledger commands open their reports in the parameter form base.
TYPED_TEST(GeneralLedgers, TheMenuCommandsOpenTheLedgers)
{
    RegisterReports();
    // Command numbers with the key of the report each must open.
    for (const auto& [command, key] : {std::pair{905, kSynthetic},
                                       std::pair{906, QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ")}}) {
        SCOPED_TRACE(command);
        RunReportByNumber(nullptr, command, 0, false);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TCustomReportForm* form = nullptr;
        // The opened form is not handed back, so it is searched among all widgets by its type and
        // its report's key. A form without a report is passed over before the key is read.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TCustomReportForm*>(w); f && f->Report && f->Report->ReportKey == key)
                form = f;
        ASSERT_NE(form, nullptr);
        // Deleted only after the search, because the list being looped over would otherwise hold a
        // pointer to a destroyed widget.
        delete form;
    }
    // Clears the form factory's fallback and the TDNReport kind again, so that tests running later
    // do not open forms through what this one registered.
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}
