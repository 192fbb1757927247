// The chessboard sheet and the account turnovers on both storages: credit accounts spread over the
// pages (nine on the first, ten on each further one, the debit-turnover total after the last), the
// debit column on every page, budget codes, the turnovers' columns shown, widened or deleted; the
// program's templates read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uChessboardSheets.h"

using namespace tReports;

namespace {

// The tests build in-memory tables whose amounts tell the row and column they belong to, run the
// fill routines and compare the printed sheet with rows worked out separately. Sheet registers the
// routines and creates the report; ChessTable supplies the chessboard's data, while the turnovers
// test builds its own. The reports hold bare pointers to the tests' local account lists, so a test
// sets the lists before BuildReport and clears the pointers before the lists go.
template <typename B>
class ChessboardSheets : public TLedgerSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Sheet(const QString& key, const QString& code)
    {
        // Registered again on each call, before the report is created, so a test does not rely on
        // an earlier one having done it.
        RegisterChessboardSheets();
        return this->Report(key, code);
    }
};
TYPED_TEST_SUITE(ChessboardSheets, LedgerStorages);

// The credit account codes of a chessboard of n columns.
QStringList CreditCodes(int n)
{
    QStringList codes;
    // Ten codes to a group: 0 gives 60.0, 9 gives 60.9, 10 gives 61.0 and 18 gives 61.8. The codes
    // are distinct and already in ascending order.
    for (int i = 0; i < n; ++i)
        codes << QString::number(60 + i / 10) + QLatin1Char('.') + QString::number(i % 10);
    return codes;
}

// The chessboard's in-memory table: a row per debit account and the credit-turnover row; the cell of
// debit row d and credit column k is k + 1 + d / 10.
TDnDataSet* ChessTable(TDNReport& report, const QStringList& debit, const QStringList& credit)
{
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), -1);
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("IDACC_"), cds::FieldType::Integer},
                           {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("ITOG_"), cds::FieldType::Float}};
    // One amount column per credit account. The name comes from ChessboardFieldName both here and
    // where values are written, so the two cannot drift apart.
    for (const QString& code : credit)
        defs.push_back({ChessboardFieldName(code), cds::FieldType::Float});
    // Definitions, then structure, then the table itself: rows can be inserted only after
    // CreateDataSet.
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    // Adds one row. The tenths of an amount name the row and the whole part the column: debit row
    // 1 in the third column is 3.1. _ITOG_ holds the sum over all credit columns, for two columns
    // and d = 1 that is 1.1 + 2.1 = 3.2.
    auto add = [&](int type, const QString& code, const QString& budget, int d) {
        set->Insert();
        set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
        set->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(code));
        set->SetFieldValue(QStringLiteral("_BCODEACC_"), cds::Value(budget));
        double total = 0;
        for (int k = 0; k < credit.size(); ++k) {
            const double v = k + 1 + d / 10.0;
            set->SetFieldValue(QLatin1Char('_') + ChessboardFieldName(credit[k]), cds::Value(v));
            total += v;
        }
        set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(total));
        set->Post();
    };
    // written out of order: the routine sorts debit accounts by code and puts the credit row last
    add(1, QString(), QStringLiteral("Кред.Обороты"), 9);
    // The last account goes in first, but each keeps the tenths of its place in the list: 26 is
    // written with .2, then 20 with .1.
    for (int d = int(debit.size()) - 1; d >= 0; --d)
        add(0, debit[d], QStringLiteral("Б") + debit[d], d + 1);
    return set;
}

// Two decimals, as the sheet prints amounts: 1.1 becomes 1.10.
QString Amount(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

TYPED_TEST(ChessboardSheets, CreditAccountsSpreadOverPagesWithTheTotalAfterTheLast)
{
    // The total takes a column too, so the cases lie around the page limits. Eight accounts leave
    // room for it on the first page, nine push it to a page of its own. Eighteen fill nine columns
    // of the second page and the total takes the tenth; nineteen fill that page and the total
    // moves to a third. With no accounts the total stands alone.
    const struct
    {
        int Accounts;
        std::vector<int> PerPage;   // accounts per page; the total follows on the last page
    } cases[] = {{0, {0}}, {8, {8}}, {9, {9, 0}}, {18, {9, 9}}, {19, {9, 10, 0}}};
    const QStringList debit = {QStringLiteral("20"), QStringLiteral("26")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Accounts);
        this->Db->Clear();
        auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА"));
        QStringList credit = CreditCodes(c.Accounts);
        report->ReportList1 = &credit;
        report->DataSet3 = ChessTable(*report, debit, credit);
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillChessboardSheet"));
        // After the build the book must no longer refer to a data set.
        EXPECT_EQ(report->Book->MainDataSet, nullptr);
        // The whole sheet, page by page.
        QStringList expected;
        // The index of the page's first credit account, moved on by the page's count at the end of
        // each pass; it links the columns of a page to the amounts in ChessTable.
        int k = 0;
        for (size_t page = 0; page < c.PerPage.size(); ++page) {
            // The first page starts with an empty column, hence the leading separator in its title
            // and rows. Continuation pages lack that column, and their title is marked as a
            // continuation.
            const bool first = page == 0;
            const bool last = page + 1 == c.PerPage.size();
            if (first)
                expected << QStringLiteral("|Шахматная ведомость за I Квартал 2024 г.") << QStringLiteral("|Страница 1");
            else
                expected << QStringLiteral("Шахматная ведомость за I Квартал 2024 г. (продолжение)")
                         << QStringLiteral("Страница ") + QString::number(page + 1);
            QStringList head = {QString(), QStringLiteral("Дебет \\ Кредит")};
            if (!first)
                head = {QStringLiteral("Дебет \\ Кредит")};
            for (int i = 0; i < c.PerPage[page]; ++i)
                head << credit[k + i];
            if (last)
                head << QStringLiteral("Деб.Обороты");
            while (!head.isEmpty() && head.last().isEmpty())
                head.removeLast();
            expected << head.join(QLatin1Char('|'));
            // One pass more than there are debit accounts: the last is the credit-turnover row,
            // which has no code in this test.
            for (int d = 0; d <= int(debit.size()); ++d) {
                const bool creditRow = d == int(debit.size());
                // The same tenths as ChessTable wrote: 0.1 and 0.2 for the debit accounts, 0.9 for
                // the credit row.
                const double shift = (creditRow ? 9 : d + 1) / 10.0;
                QStringList cells = {first ? QString() : (creditRow ? QString() : debit[d])};
                if (first)
                    cells << (creditRow ? QString() : debit[d]);
                // The total covers the accounts of all pages, not just those of the last one. With
                // nine accounts the row of 20 gives 45 + 0.9 = 45.90, although the page showing it
                // has no account columns.
                double total = 0;
                for (int i = 0; i < c.Accounts; ++i)
                    total += i + 1 + shift;
                for (int i = 0; i < c.PerPage[page]; ++i)
                    cells << Amount(k + i + 1 + shift);
                if (last)
                    cells << Amount(total);
                while (!cells.isEmpty() && cells.last().isEmpty())
                    cells.removeLast();
                expected << cells.join(QLatin1Char('|'));
            }
            k += c.PerPage[page];
        }
        // Eleven columns hold either kind of page: an empty one, the debit code and nine more on
        // the first, the debit code and ten more on the others.
        EXPECT_EQ(BookRows(*report->Book, 11), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 11), expected);
        // The local list is destroyed before the report, which was declared earlier, so the report
        // must not keep its address.
        report->ReportList1 = nullptr;
    }
}

TYPED_TEST(ChessboardSheets, BudgetCodesShowTheCreditTurnoverRowsName)
{
    for (const bool budget : {false, true}) {
        SCOPED_TRACE(budget);
        this->Db->Clear();
        // The shell's budget flag and the user's setting are switched together; the test does not
        // tell what either does alone.
        this->Shell.Budget = budget;
        this->Shell.User[QStringLiteral("_ISKSBU_")] = budget ? QStringLiteral("1") : QStringLiteral("0");
        auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА"));
        QStringList credit = {QStringLiteral("60.1")};
        report->ReportList1 = &credit;
        report->DataSet3 = ChessTable(*report, {QStringLiteral("20")}, credit);
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList rows = BookRows(*report->Book, 11);
        // Rows 3 and 4 follow the title, page and heading rows: the only debit account and the
        // credit turnovers. Their names are in the second field, after the first page's empty
        // column.
        ASSERT_GE(rows.size(), 5);
        EXPECT_EQ(rows[3].section(QLatin1Char('|'), 1, 1), budget ? QStringLiteral("Б20") : QStringLiteral("20"));
        EXPECT_EQ(rows[4].section(QLatin1Char('|'), 1, 1), budget ? QStringLiteral("Кред.Обороты") : QString());
        report->ReportList1 = nullptr;
    }
    // The loop ends with budget mode on, so the flag is put back.
    this->Shell.Budget = false;
}

TYPED_TEST(ChessboardSheets, ABreakEndsTheChessboardWithoutFurtherPages)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА"));
    // Twelve accounts would need a second page, nine columns on the first and three with the total
    // on the next, so its absence shows that the break ended the paging as well as the rows.
    QStringList credit = CreditCodes(12);
    report->ReportList1 = &credit;
    report->DataSet3 = ChessTable(*report, {QStringLiteral("20"), QStringLiteral("26"), QStringLiteral("41")}, credit);
    report->ProgressCaption = QStringLiteral("Шахматка");
    TDNReport* r = report.get();
    // The break comes in the middle of the walk: the status callback raises it once the progress
    // count reaches 2, with the third debit account and the credit row still to come.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList seen;
    // The real routine runs first and the book is read straight after it, inside the call, to
    // catch the sheet as the break left it.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillChessboardSheet"), [&](TDNReport& rep) {
        FillChessboardSheet(rep);
        seen = BookRows(*rep.Book, 11);
    });
    report->BuildReport(false);
    // The callback holds a bare pointer to the report and the wrapper a reference to a local list,
    // so both are removed before the test ends.
    this->Db->Host->OnStatusText = nullptr;
    RegisterChessboardSheets();
    // Title, page, heading and the two rows before the break; no second page.
    EXPECT_EQ(seen.size(), 5) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("продолжение")));
    report->ReportList1 = nullptr;
}

TYPED_TEST(ChessboardSheets, AccountTurnoversShowTheChosenColumnsByMonth)
{
    // With everything asked for, the sheet has twelve columns. With the balances and
    // correspondents off, it shrinks to the month, the two dates and the two totals, and the
    // amounts move left to close the gaps.
    const struct
    {
        bool Correspondents;   // the debit and credit correspondent columns asked for
        bool Balances;         // the four balance columns asked for
        QStringList Head, Rows;
    } cases[] = {
        {true, true,
         {QStringLiteral("Месяц|с|по|Сальдо на начало||Дебет|||Кредит||Сальдо на конец"),
          QStringLiteral("|||дебет|кредит||||||дебет|кредит"), QString(),
          QStringLiteral("|||||с кредита счетов||Итого по дебету|в дебет счетов|Итого по кредиту"),
          QStringLiteral("|||||51|60.1||71")},
         {QStringLiteral("Январь 2024|01.01.2024|31.01.2024|100.00|0.00|10.00|5.00|15.00|7.00|7.00|108.00|0.00"),
          QStringLiteral("Февраль 2024|01.02.2024|29.02.2024|108.00|0.00|1.00|2.00|3.00|0.00|0.00|111.00|0.00"),
          QStringLiteral("Итого|01.01.2024|31.03.2024|100.00|0.00|11.00|7.00|18.00|7.00|7.00|111.00|0.00")}},
        {false, false,
         {QStringLiteral("Месяц|с|по"), QString(), QString(), QStringLiteral("|||Итого по дебету|Итого по кредиту"), QString()},
         {QStringLiteral("Январь 2024|01.01.2024|31.01.2024|15.00|7.00"),
          QStringLiteral("Февраль 2024|01.02.2024|29.02.2024|3.00|0.00"),
          QStringLiteral("Итого|01.01.2024|31.03.2024|18.00|7.00")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Correspondents);
        this->Db->Clear();
        auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ОБОРОТЫ_СЧЕТА"), QStringLiteral("ОБОРОТЫ_СЧЕТА"));
        report->DataSet2->Edit();
        for (const char* key : {"_ISBSALDOD_", "_ISBSALDOC_", "_ISESALDOD_", "_ISESALDOC_"})
            report->DataSet2->SetFieldValue(QString::fromLatin1(key), cds::Value(c.Balances ? QStringLiteral("1") : QStringLiteral("0")));
        // The debit and credit totals stay on in both cases, so the second still has amounts to
        // show.
        for (const char* key : {"_ISOBOROTD_", "_ISOBOROTC_"})
            report->DataSet2->SetFieldValue(QString::fromLatin1(key), cds::Value(QStringLiteral("1")));
        // the credit correspondents asked for but their list left empty in the second case
        report->DataSet2->SetFieldValue(QStringLiteral("_ISACOBORD_"), cds::Value(c.Correspondents ? QStringLiteral("1") : QStringLiteral("0")));
        report->DataSet2->SetFieldValue(QStringLiteral("_ISACOBORC_"), cds::Value(QStringLiteral("1")));
        report->DataSet2->Post();
        // The debit list is full in both cases, so in the second one only the switched-off flag
        // hides its columns. The credit side is the reverse: the flag stays on and the empty list
        // leaves nothing to show.
        QStringList debit = {QStringLiteral("51"), QStringLiteral("60.1")};
        QStringList credit = c.Correspondents ? QStringList{QStringLiteral("71")} : QStringList();
        report->ReportList1 = &debit;
        report->ReportList2 = &credit;
        // The account the sheet is for: it appears in the title, and only its rows are expected
        // below.
        report->ReportText1 = QStringLiteral("20");
        auto* set = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), -1);
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                               {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                               {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20},
                               {QStringLiteral("YEAR_"), cds::FieldType::Integer},
                               {QStringLiteral("MONTH_"), cds::FieldType::Integer}};
        // The column names have the account code without its dot: D601_ belongs to 60.1. They must
        // match the lists set above.
        for (const char* column : {"BSALDOD_", "BSALDOC_", "D51_", "D601_", "ITOGD_", "C71_", "ITOGC_", "ESALDOD_", "ESALDOC_"})
            defs.push_back({QString::fromLatin1(column), cds::FieldType::Float});
        set->ctClientDataSet1->SetFieldDefs(defs);
        set->LoadStructureFromFieldDefs();
        set->ctClientDataSet1->CreateDataSet();
        // Adds a row for one month; the nine amounts follow the order of the keys below. Type 1
        // with month 0 is the total row, printed with the dates of the whole period.
        auto add = [&](const char* code, int type, int month, std::array<double, 9> a) {
            set->Insert();
            set->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(QString::fromLatin1(code)));
            set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
            set->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(2024));
            set->SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(month));
            const char* keys[9] = {"_BSALDOD_", "_BSALDOC_", "_D51_", "_D601_", "_ITOGD_", "_C71_", "_ITOGC_", "_ESALDOD_", "_ESALDOC_"};
            for (int i = 0; i < 9; ++i)
                set->SetFieldValue(QString::fromLatin1(keys[i]), cds::Value(a[size_t(i)]));
            set->Post();
        };
        // The amounts agree with each other: 10 + 5 = 15 debit, and 100 + 15 - 7 = 108 at the end
        // of January, which opens February; 108 + 3 = 111. The total row is written out, not
        // summed by the test: 100 + 18 - 7 = 111.
        add("20", 0, 1, {100, 0, 10, 5, 15, 7, 7, 108, 0});
        add("20", 0, 2, {108, 0, 1, 2, 3, 0, 0, 111, 0});
        add("20", 1, 0, {100, 0, 11, 7, 18, 7, 7, 111, 0});
        add("26", 0, 1, {1, 0, 0, 0, 0, 0, 0, 1, 0});   // the next account: not this sheet's
        // Inserting moved the cursor along, so it is set back to the first row before the report
        // gets the table.
        set->First();
        report->DataSet3 = set;
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillAccountTurnovers"));
        QStringList expected = {QStringLiteral("Обороты счета 20 за I Квартал 2024 г.")};
        for (QString line : c.Head) {
            while (line.endsWith(QLatin1Char('|')))
                line.chop(1);
            expected << line;
        }
        expected << c.Rows;
        EXPECT_EQ(BookRows(*report->Book, 12), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 12), expected);
        // Both lists are locals declared after the report and go before it, so its pointers are
        // cleared first.
        report->ReportList1 = nullptr;
        report->ReportList2 = nullptr;
    }
}
