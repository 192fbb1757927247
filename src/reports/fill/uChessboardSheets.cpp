/*
 * Builds two account turnover sheets by rewriting the template's cells before any row is output.
 * Correspondent accounts come as code lists in ReportList1 and ReportList2. For each code a
 * heading, a field placeholder and a drill-down link are written into a column section, and the
 * rows of DataSet3 are then output through those placeholders. The chessboard repeats this page by
 * page over the same rows, while the account sheet shapes its columns once and reads on until the
 * account changes. Reshaping must therefore come before the output that depends on it.
 */
#include "reports/fill/uChessboardSheets.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

// The result must match the column name in the table exactly, because FillChessboardSheet puts it
// into a placeholder: "60.01" gives "C6001_" and the cell text "<_C6001_>".
QString ChessboardFieldName(const QString& code)
{
    return QStringLiteral("C") + QString(code).remove(QLatin1Char('.')) + QLatin1Char('_');
}

namespace uChessboardSheets {

// Sections are numbered from 1 to 10, the number of columns on a chessboard page.
QString Section(int n)
{
    return QStringLiteral("Секция_") + QString::number(n);
}

// The drill-down of an account column: the account's id from the chart; nothing for a code the
// chart does not have.
void SetAccountLink(DnF1Book& book, const QString& code, int col, const QString& rowSection, const QString& colSection)
{
    const int id = ChartAccountId(code);
    if (id == 0)
        return;
    // The link goes to row 1 of the section. For an account with id 57 its values are
    // "IDACCKS_=57".
    book.SetCellLinkValues(1, col, QStringLiteral("IDACCKS_=") + QString::number(id), rowSection, colSection);
}

}  // namespace uChessboardSheets

// Searches the chart and thereby moves its current record. 0 doubles as "not found", which
// SetAccountLink takes as a reason to set no link.
int ChartAccountId(const QString& code)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    // The code found is compared with the one asked for, so a search that stops at another account
    // counts as not found.
    if (!chart || code.isEmpty() || !chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0)
        || LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))) != code)
        return 0;
    return chart->GetFieldValue(QStringLiteral("_ID_")).toInt();
}

using namespace uChessboardSheets;

// Spreads the credit accounts over as many pages as they need. Each page walks all the rows again,
// with its own set of columns.
void FillChessboardSheet(TDNReport& r)
{
    if (!r.Book || !r.DataSet3)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.DataSet3;
    // Orders the rows by type first and by account code within a type; every page relies on the
    // same order so that its rows line up with those of the other pages.
    set.SetIndexFields(QStringLiteral("_TYPE_;CODEACC_"));
    // The placeholders are filled from this table while the pages are output. The pointer is
    // cleared at the end, also after a broken run, because the break leaves only the loop.
    book.MainDataSet = &set;
    const QString debit = r.UseBudgetAccountCodes ? QStringLiteral("<_BCODEACC_>") : QStringLiteral("<_CODEACC_>");
    book.SetTemplateCellText(1, 1, debit, QStringLiteral("Таблица1"), Section(1));
    // The continuation pages repeat the debit account in the column left of their sections.
    book.SetTemplateCellText(1, 1, debit, QStringLiteral("Таблица2"), QStringLiteral("Счет"));
    const QStringList accounts = r.ReportList1 ? *r.ReportList1 : QStringList();
    int position = 0;
    bool total = false;
    // Runs until the total column has been placed, not until the accounts run out. With 8 accounts
    // they take sections 2 to 9 and the total takes 10. With 9 the first page is full, so a second
    // page holds the total alone. An empty list gives one page with the total in section 2.
    for (int page = 1; !total; ++page) {
        const bool first = page == 1;
        // Page 1 has its own heading, header and table sections. All later pages share the second
        // set, which is rewritten each time, so a page must be fully output before the next is
        // shaped.
        const QString block = first ? QStringLiteral("1") : QStringLiteral("2");
        const QString head = QStringLiteral("Шапка") + block;
        const QString rows = QStringLiteral("Таблица") + block;
        book.SetValue(QStringLiteral("Страница"), cds::Value(page));
        // On the first page section 1 holds the debit account, leaving nine sections for credit
        // accounts; later pages have all ten.
        int s = first ? 2 : 1;
        for (; s <= 10 && position < accounts.size(); ++s, ++position) {
            const QString code = accounts[position].trimmed();
            QString text;
            r.AccountCodeText(code, text);
            book.SetTemplateCellText(1, 1, text, head, Section(s));
            book.SetTemplateCellText(1, 1, QStringLiteral("<_") + ChessboardFieldName(code) + QLatin1Char('>'), rows, Section(s));
            SetAccountLink(book, code, 1, rows, Section(s));
        }
        // The total needs a free section after the last account. If s has reached 11 it waits for
        // the next page.
        if (position >= accounts.size() && s <= 10) {
            book.SetTemplateCellText(1, 1, QStringLiteral("Деб.Обороты"), head, Section(s));
            book.SetTemplateCellText(1, 1, QStringLiteral("<_ITOG_>"), rows, Section(s));
            // The total belongs to no single account, so its link carries the id 0.
            book.SetCellLinkValues(1, 1, QStringLiteral("IDACCKS_=0"), rows, Section(s));
            total = true;
            ++s;
        }
        // A continuation page inherits the cells and links of the one before. With 20 accounts the
        // pages take 9, 10 and 1; on the third the total is in section 2, and sections 3 to 10
        // still hold old accounts until they are cleared here.
        for (int n = s; n <= 10; ++n) {
            book.SetTemplateCellText(1, 1, QString(), QStringLiteral("Шапка2"), Section(n));
            book.SetTemplateCellText(1, 1, QString(), QStringLiteral("Таблица2"), Section(n));
            book.ClearCellLink(1, 1, QStringLiteral("Таблица2"), Section(n));
        }
        book.OutputSectionRows(QStringLiteral("Заголовок") + block);
        book.OutputSectionRows(head);
        // Progress starts over on each page because the whole table is walked again.
        r.ProgressCount = 0;
        r.ProgressTotal = set.RecordCount();
        set.First();
        // No row's height is asked for: the rows are put out without measuring them.
        while (NextLedgerRowOf(r, set))
            book.OutputSectionRows(rows);
        if (r.Broken)
            break;
        book.AddPageBreak();
    }
    book.MainDataSet = nullptr;
}

// Shows one account, named by ReportText1, month by month. Columns switched off in the parameters
// are removed, and the two correspondent columns are widened to one column per account.
void FillAccountTurnovers(TDNReport& r)
{
    if (!r.Book || !r.DataSet3 || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.DataSet3;
    auto flag = [&](const char* key) {
        return LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key))) == QStringLiteral("1");
    };
    const QStringList debit = r.ReportList1 ? *r.ReportList1 : QStringList();
    const QStringList credit = r.ReportList2 ? *r.ReportList2 : QStringList();
    book.SetValue(QStringLiteral("Счет"), cds::Value(r.ReportText1));
    // One entry per column section. A null List means a single column with a fixed placeholder;
    // otherwise the columns come from the list and Prefix tells debit fields from credit ones.
    // List columns count as shown only if the list has entries, so a section is never widened to
    // zero columns.
    const struct
    {
        const char* Section;
        bool Shown;
        const char* Placeholder;
        const QStringList* List;
        const char* Prefix;
    } columns[] = {
        {"СальдоКК", flag("_ISESALDOC_"), "<_ESALDOC_>", nullptr, ""},
        {"СальдоДК", flag("_ISESALDOD_"), "<_ESALDOD_>", nullptr, ""},
        {"КредитИтог", flag("_ISOBOROTC_"), "<_ITOGC_>", nullptr, ""},
        {"Кредит", flag("_ISACOBORC_") && !credit.isEmpty(), "", &credit, "C"},
        {"ДебетИтог", flag("_ISOBOROTD_"), "<_ITOGD_>", nullptr, ""},
        {"Дебет", flag("_ISACOBORD_") && !debit.isEmpty(), "", &debit, "D"},
        {"СальдоКН", flag("_ISBSALDOC_"), "<_BSALDOC_>", nullptr, ""},
        {"СальдоДН", flag("_ISBSALDOD_"), "<_BSALDOD_>", nullptr, ""},
    };
    const QStringList shaped = {QStringLiteral("Шапка"), QStringLiteral("Таблица")};
    for (const auto& c : columns) {
        const QString section = QString::fromUtf8(c.Section);
        if (!c.Shown) {
            // The column is deleted from the header and the table alike, or the headings would no
            // longer stand over their amounts.
            for (const QString& row : shaped)
                book.DeleteColumnSection(row, section);
        } else if (!c.List) {
            book.SetTemplateCellText(1, 1, QString::fromLatin1(c.Placeholder), QStringLiteral("Таблица"), section);
        } else {
            // Widening comes first because the loop below addresses columns 1 to k inside the
            // section. Both rows of sections are widened together.
            r.WidenColumnSection(shaped, section, int(c.List->size()));
            int k = 0;
            for (const QString& line : *c.List) {
                ++k;
                const QString code = line.trimmed();
                // The text in row 4 is kept in the first column and blanked in the others, so it
                // appears once over the whole group.
                if (k > 1)
                    book.SetTemplateCellText(4, k, QString(), QStringLiteral("Шапка"), section);
                QString text;
                r.AccountCodeText(code, text);
                book.SetTemplateCellText(5, k, text, QStringLiteral("Шапка"), section);
                // The prefix keeps the two sides apart for the same account: "60.01" reads
                // "<_D6001_>" under debit and "<_C6001_>" under credit.
                book.SetTemplateCellText(1, k,
                                         QStringLiteral("<_") + QString::fromLatin1(c.Prefix) + QString(code).remove(QLatin1Char('.'))
                                             + QStringLiteral("_>"),
                                         QStringLiteral("Таблица"), section);
                SetAccountLink(book, code, k, QStringLiteral("Таблица"), section);
            }
        }
    }
    book.MainDataSet = &set;
    // The heading is output only into a newly created book; a run that adds to an existing one
    // begins with the table header.
    if (r.BookCreatedNow)
        book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    // ReportText1 is compared with the same kind of code that the report displays, budget or
    // plain.
    const QString codeKey = r.UseBudgetAccountCodes ? QStringLiteral("_BCODEACC_") : QStringLiteral("_CODEACC_");
    const QDate begin = r.DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // The form stands the table at the account's first row: the first fetch stays there.
    for (bool stay = true; !r.Broken && set.Fetch(stay); stay = false) {
        // Stops at the first row of another account, so the rows of one account have to be
        // adjacent in the table.
        if (LedgerText(set.GetFieldValue(codeKey)) != r.ReportText1)
            break;
        // Type 0 is a month's row, dated from the first to the last day of that month. Other types
        // are labelled as the total and take the dates of the whole period.
        if (set.GetFieldValue(QStringLiteral("_TYPE_")).toInt() == 0) {
            const QDate month(set.GetFieldValue(QStringLiteral("_YEAR_")).toInt(),
                              set.GetFieldValue(QStringLiteral("_MONTH_")).toInt(), 1);
            // A month number outside 1 to 12 makes the date invalid; m is then 0 and the label has
            // the year without a month name.
            const int m = month.isValid() ? month.month() : 0;
            book.SetValue(QStringLiteral("Месяц"),
                          cds::Value((m >= 1 ? MonthName(m, true) : QString()) + QLatin1Char(' ')
                                     + LedgerText(set.GetFieldValue(QStringLiteral("_YEAR_")))));
            book.SetValue(QStringLiteral("НачалоП"), cds::Value(month.toString(DnShortDateFormat)));
            book.SetValue(QStringLiteral("КонецП"), cds::Value(LastDayOfMonth(month).toString(DnShortDateFormat)));
        } else {
            book.SetValue(QStringLiteral("Месяц"), cds::Value(QStringLiteral("Итого")));
            book.SetValue(QStringLiteral("НачалоП"), cds::Value(begin.toString(DnShortDateFormat)));
            book.SetValue(QStringLiteral("КонецП"), cds::Value(end.toString(DnShortDateFormat)));
        }
        book.OutputSection(QStringLiteral("Таблица"));
    }
}

// Lists the names used by the two routines. "Счет" is a section on the chessboard but a value on
// the account sheet, so the two registrations differ in where they name it.
void RegisterChessboardSheets()
{
    QStringList sections = {QStringLiteral("Заголовок1"), QStringLiteral("Шапка1"), QStringLiteral("Таблица1"),
                            QStringLiteral("Заголовок2"), QStringLiteral("Шапка2"), QStringLiteral("Таблица2"),
                            QStringLiteral("Счет")};
    // The upper bound has to agree with the ten sections per page in FillChessboardSheet.
    for (int n = 1; n <= 10; ++n)
        sections << Section(n);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillChessboardSheet"), FillChessboardSheet, sections,
                                   {QStringLiteral("Страница")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ШАХМАТКА")}, {QStringLiteral("Период")});
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillAccountTurnovers"), FillAccountTurnovers,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("СальдоДН"),
         QStringLiteral("СальдоКН"), QStringLiteral("Дебет"), QStringLiteral("ДебетИтог"), QStringLiteral("Кредит"),
         QStringLiteral("КредитИтог"), QStringLiteral("СальдоДК"), QStringLiteral("СальдоКК")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ОБОРОТЫ_СЧЕТА")},
                                   {QStringLiteral("Период"), QStringLiteral("Счет"), QStringLiteral("Месяц"),
                                    QStringLiteral("НачалоП"), QStringLiteral("КонецП")});
}
