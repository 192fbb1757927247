/*
 * Fills two ledger printouts into a report book by setting named values and outputting named
 * sections. FillGeneralLedger rewrites the template cells for each page's accounts and then walks
 * DataSet3 again from its start, so a page goes in the order templates, headings, rows.
 * FillGeneralLedgerForm walks MainDataSet once and keeps its running totals as values in the book.
 * Both call HandleTitleSheet before their first output, because it decides which sheet the rows
 * land on. RegisterGeneralLedgers declares the routines with their section and value names, which
 * have to match the names used while filling.
 */
#include "reports/fill/uGeneralLedgers.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <iterator>

namespace uGeneralLedgers {

// Column sections are numbered from 1, so LedgerSection(3) gives «Секция_3». The page loop and the
// registration both count to five; a sixth column section would need a change in both.
QString LedgerSection(int n)
{
    return QStringLiteral("Секция_") + QString::number(n);
}

// A book whose first sheet is the title sheet: without "print the title" the sheet goes; with it
// the title is output there and the rows start at the top of the second sheet.
void HandleTitleSheet(TDNReport& r)
{
    DnF1Book& book = *r.Book;
    // A book without a title sheet is left as it is. The name is compared in upper case, so a
    // sheet called «Титул» counts too.
    if (book.NumSheets() < 1 || book.SheetName(1).toUpper() != QStringLiteral("ТИТУЛ"))
        return;
    const bool print = r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_PRINTTIT_"))) == QStringLiteral("1");
    if (print) {
        // The title carries the day after the period's end: an end of 31 March gives 1 April. The
        // value has to be set before OutputTitleSheet, which outputs the title section at once.
        const QDate end = r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
        book.SetValue(QStringLiteral("Дата"), cds::Value(end.isValid() ? end.addDays(1) : end));
    }
    OutputTitleSheet(r, print);
}

// One account of the synthetic ledger, taken from a line of ReportList1. The suffix ties the
// account to the data set: suffix 5 selects the amount fields _D5 and _C5, and the same text goes
// into the column heading.
struct TLedgerAccount
{
    QString Code;     // the list name, trimmed
    QString Suffix;   // the column suffix of its amounts
};

// Each line is split at its first equals sign: «201=5» gives code 201 and suffix 5. A line without
// the sign becomes an account with an empty suffix. The order of the list is the order of the
// columns, and a null list gives no accounts, on which FillGeneralLedger stops.
std::vector<TLedgerAccount> LedgerAccounts(const QStringList* list)
{
    std::vector<TLedgerAccount> accounts;
    if (!list)
        return accounts;
    for (const QString& line : *list) {
        const int eq = line.indexOf(QLatin1Char('='));
        accounts.push_back({line.left(eq < 0 ? line.size() : eq).trimmed(), eq < 0 ? QString() : line.mid(eq + 1).trimmed()});
    }
    return accounts;
}

// The row sections of either page whose cells carry the amounts.
const QStringList& FirstPageRows()
{
    static const QStringList rows = {QStringLiteral("Начало"), QStringLiteral("Таблица"), QStringLiteral("Таблица_по_дням"),
                                     QStringLiteral("Итого_по_дням"), QStringLiteral("Итого"), QStringLiteral("Конец")};
    return rows;
}
const QStringList& FirstPageLinked()
{
    // The rows whose amounts also get a link to the account: balances and totals. The journal
    // lines «Таблица» and «Таблица_по_дням» carry amounts without one.
    static const QStringList rows = {QStringLiteral("Начало"), QStringLiteral("Итого_по_дням"), QStringLiteral("Итого"),
                                     QStringLiteral("Конец")};
    return rows;
}
const QStringList& FurtherPageRows()
{
    // There is no counterpart of «Конец» here, because the further pages output opening and
    // closing balances through the same section «Начало2».
    static const QStringList rows = {QStringLiteral("Таблица2"), QStringLiteral("Начало2"), QStringLiteral("Итого2"),
                                     QStringLiteral("Таблица_по_дням2"), QStringLiteral("Итого_по_дням2")};
    return rows;
}
const QStringList& FurtherPageLinked()
{
    // The page loop reads this list twice, to set links and to clear them in unused column
    // sections. The clearing goes through FurtherPageRows, so a name put here but not there would
    // keep a stale link.
    static const QStringList rows = {QStringLiteral("Начало2"), QStringLiteral("Итого2"), QStringLiteral("Итого_по_дням2")};
    return rows;
}

}  // namespace uGeneralLedgers

using namespace uGeneralLedgers;

void OutputTitleSheet(TDNReport& r, bool print)
{
    DnF1Book& book = *r.Book;
    if (!print) {
        // After the deletion the former second sheet is sheet 1; the sheet numbers below hold for
        // the printing case.
        book.DeleteSheets(1, 1);
        return;
    }
    book.SetSheet(1);
    book.OutputSection(QStringLiteral("Титул"));
    book.SetSheet(2);
    // The output position is kept in CurrentRow. Without the reset the rows on the second sheet
    // would start below the height of the title.
    book.CurrentRow = 0;
}

void FillGeneralLedger(TDNReport& r)
{
    if (!r.Book || !r.DataSet3)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.DataSet3;
    // The type leads the order: opening balances (0), days and journals (1), turnovers (2),
    // closing balances (3). The page loop outputs rows as they come and does no sorting of its
    // own.
    set.SetIndexFields(QStringLiteral("_TYPE_;DATE_;TYPER_;CODEJE_"));
    HandleTitleSheet(r);
    book.MainDataSet = &set;
    const bool byDay = r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISDATE_"))) == QStringLiteral("1");
    const std::vector<TLedgerAccount> accounts = LedgerAccounts(r.ReportList1);
    // Without accounts there is no page to build. The title sheet has been dealt with by then, and
    // the data set is detached from the book before leaving.
    if (accounts.empty()) {
        book.MainDataSet = nullptr;
        return;
    }
    // The fixed cells of the first page's first column section: journal, date and line total.
    const QString total = QStringLiteral("<_ITOG_>");
    const QString first = LedgerSection(1);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Начало"), first);
    book.SetTemplateCellText(1, 2, QStringLiteral("<_CODEJE_>"), QStringLiteral("Таблица"), first);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Таблица"), first);
    book.SetTemplateCellText(1, 1, QStringLiteral("<_DATE_>"), QStringLiteral("Таблица_по_дням"), first);
    book.SetTemplateCellText(1, 2, QStringLiteral("<_CODEJE_>"), QStringLiteral("Таблица_по_дням"), first);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Таблица_по_дням"), first);
    book.SetTemplateCellText(1, 1, QStringLiteral("<_DATE_>"), QStringLiteral("Итого_по_дням"), first);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Итого_по_дням"), first);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Итого"), first);
    book.SetTemplateCellText(1, 3, total, QStringLiteral("Конец"), first);

    // Four accounts on the first page, five on each further one.
    size_t from = 0;
    size_t to = std::min<size_t>(4, accounts.size());
    for (int page = 1;; ++page) {
        const bool firstPage = page == 1;
        book.SetValue(QStringLiteral("Страница"), cds::Value(page));
        // Section 1 of the first page is taken by the journal, date and line total, so its
        // accounts use sections 2 to 5. Further pages have no such cells and use sections 1 to 5.
        int k = firstPage ? 2 : 1;
        for (size_t i = from; i < to; ++i, ++k) {
            const TLedgerAccount& a = accounts[i];
            // The link names the account by its id in the chart, looked up from the code, and the
            // debit and credit cells share it.
            const QString link = QStringLiteral("IDACC_=") + QString::number(ChartAccountId(a.Code));
            const QString debit = QStringLiteral("<_D") + a.Suffix + QLatin1Char('>');
            const QString credit = QStringLiteral("<_C") + a.Suffix + QLatin1Char('>');
            // The credit cell is the second column of a section, except in section 1 of a further
            // page, where it is the third.
            const int c = !firstPage && k == 1 ? 3 : 2;
            book.SetTemplateCellText(2, 1, a.Suffix, firstPage ? QStringLiteral("Шапка1") : QStringLiteral("Шапка2"), LedgerSection(k));
            for (const QString& rows : firstPage ? FirstPageRows() : FurtherPageRows()) {
                book.SetTemplateCellText(1, 1, debit, rows, LedgerSection(k));
                book.SetTemplateCellText(1, c, credit, rows, LedgerSection(k));
            }
            for (const QString& rows : firstPage ? FirstPageLinked() : FurtherPageLinked()) {
                book.SetCellLinkValues(1, 1, link, rows, LedgerSection(k));
                book.SetCellLinkValues(1, c, link, rows, LedgerSection(k));
            }
        }
        // The further pages' sections this page leaves free show nothing of the page before.
        for (; k <= 5; ++k) {
            // Template texts and links last from one page to the next. With 12 accounts the third
            // page fills sections 1 to 3, and sections 4 and 5 would still show accounts 8 and 9.
            // Columns 1 and 2 are enough to clear: section 1, with its credit in column 3, is
            // filled on each further page, as such a page has at least one account.
            book.SetTemplateCellText(2, 1, QString(), QStringLiteral("Шапка2"), LedgerSection(k));
            for (const QString& rows : FurtherPageRows())
                for (int col : {1, 2}) {
                    book.SetTemplateCellText(1, col, QString(), rows, LedgerSection(k));
                    if (FurtherPageLinked().contains(rows))
                        book.ClearCellLink(1, col, rows, LedgerSection(k));
                }
        }
        book.OutputSection(firstPage ? QStringLiteral("Заголовок1") : QStringLiteral("Заголовок2"));
        book.OutputSection(firstPage ? QStringLiteral("Шапка1") : QStringLiteral("Шапка2"));
        // The page's row sections: opening balances, closing balances, the period's turnovers, a
        // day's total line and a journal's line.
        const QString suffix = firstPage ? QString() : QStringLiteral("2");
        const QString opening = firstPage ? QStringLiteral("Начало") : QStringLiteral("Начало2");
        const QString closing = firstPage ? QStringLiteral("Конец") : QStringLiteral("Начало2");
        const QString turnovers = QStringLiteral("Итого") + suffix;
        const QString dayTotal = QStringLiteral("Итого_по_дням") + suffix;
        // The by-day setting changes just the layout of a journal's line; a day's total is output
        // wherever the data set has a row for it.
        const QString line = (byDay ? QStringLiteral("Таблица_по_дням") : QStringLiteral("Таблица")) + suffix;
        TDnFieldReader fields(set);
        r.ProgressCount = 0;
        r.ProgressTotal = set.RecordCount();
        // Each page goes through the same records again, since one record holds a separate pair of
        // amount fields for each account and a page shows at most five of them.
        set.First();
        while (NextLedgerRowOf(r, set)) {
            // Type 1 covers two kinds of row: with _TYPER_ 1 it is a day's total, otherwise a
            // journal's line. A row of an unknown type leaves section null and is passed over.
            const int type = fields.Value("_TYPE_").toInt();
            const QString* section = nullptr;
            if (type == 0)
                section = &opening;
            else if (type == 3)
                section = &closing;
            else if (type == 2)
                section = &turnovers;
            else if (type == 1 && fields.Value("_TYPER_").toInt() == 1)
                section = &dayTotal;
            else if (type == 1)
                section = &line;
            if (section)
                book.OutputSectionRows(*section);
        }
        if (r.Broken)
            return;   // the result table stays the book's data set, as a break leaves it
        book.AddPageBreak();
        if (to >= accounts.size())
            break;
        from = to;
        // Here page is still the number of the page just finished: after page 1 the limit is 5 * 1
        // + 4 = 9, after page 2 it is 14. Twelve accounts are thus spread as 4, 5 and 3.
        to = std::min<size_t>(size_t(5 * page + 4), accounts.size());
    }
    book.MainDataSet = nullptr;
}

void FillGeneralLedgerForm(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    const bool form0511811 = r.ReportKey == QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811");
    const bool form0504072 = r.ReportKey == QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072");
    StartLedgerWalk(r, QStringLiteral("_CODEACC1_;CODEKBK_;CODEKOSGU_;TYPE_;CODEJE_"));
    // &P and &N are the spreadsheet header codes for the page number and the page count. The other
    // forms build the header from the value «Период», which therefore has to be in the book
    // already.
    if (form0511811)
        SetLedgerPageHeader(r, r.ReportText2 + QStringLiteral(" Лист &P листов &N"));
    else
        SetLedgerPageHeader(r, QStringLiteral("Главная книга ") + LedgerText(book.GetValue(QStringLiteral("Период")))
                                   + QStringLiteral(" стр. &P"));
    HandleTitleSheet(r);
    // Pairs a field of the row with the book value that totals it. The value names are repeated
    // letter for letter in RegisterGeneralLedgers, so a rename has to be made in both places.
    static const char* const kAmounts[][2] = {
        {"_SALDODTY_", "ИтогоДебетНаНачалоГода"}, {"_SALDOCTY_", "ИтогоКредитНаНачалоГода"},
        {"_BSALDODT_", "ИтогоДебетНаНачало"},     {"_BSALDOCT_", "ИтогоКредитНаНачало"},
        {"_OBOROTDT_", "ИтгоОборотовПоДебету"},   {"_OBOROTCT_", "ИтгоОборотовПоКредиту"},
        {"_OBOROTDTY_", "ГодовойОборотПоДебету"}, {"_OBOROTCTY_", "ГодовойОборотПоКредиту"},
        {"_ESALDODT_", "ИтогоДебетНаКонец"},      {"_ESALDOCT_", "ИтогоКредитНаКонец"},
    };
    QString totals[std::size(kAmounts)];
    for (size_t i = 0; i < std::size(kAmounts); ++i) {
        totals[i] = QString::fromUtf8(kAmounts[i][1]);
        // The totals are raised with the mode "+", which adds to what the value holds, so they
        // have to start from zero.
        book.SetValue(totals[i], cds::Value(0.0));
    }
    book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(0));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    TDnFieldReader fields(*r.MainDataSet);
    const QString plus = QStringLiteral("+");
    while (NextLedgerRow(r)) {
        bool any = false;
        // A row whose ten amounts are all zero is dropped before it is numbered, which keeps the
        // line numbers free of gaps.
        for (const auto& a : kAmounts)
            any = any || fields.Value(a[0]).toDouble() != 0;
        if (!any)
            continue;
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(1), plus);
        const int type = fields.Value("_TYPE_").toInt();
        if (type == 1)
            book.OutputSection(QStringLiteral("Таблица2"));
        else if (type == 2)
            book.OutputSection(QStringLiteral("Таблица3"));
        else if (type == 3)
            book.OutputSection(QStringLiteral("Таблица4"));
        else if (type == 5)
            book.OutputSection(QStringLiteral("Итог"));
        // Just the rows of type 0 enter the totals; the other types are output with their own
        // figures and add nothing. The totals are raised after «Таблица1» is output, so they do
        // not yet include the row while it is being written.
        if (type != 0)
            continue;
        book.OutputSection(QStringLiteral("Таблица1"));
        for (size_t i = 0; i < std::size(kAmounts); ++i)
            book.SetValue(totals[i], fields.Value(kAmounts[i][0]), plus);
    }
    // Form 0504072 closes with an «Итог» taken from the running totals, independent of rows of
    // type 5. After a break the totals are incomplete and the section is left out.
    if (!r.Broken && form0504072)
        book.OutputSection(QStringLiteral("Итог"));
}

void RegisterGeneralLedgers()
{
    QStringList sections = {QStringLiteral("Титул"),         QStringLiteral("Заголовок1"),      QStringLiteral("Шапка1"),
                            QStringLiteral("Начало"),        QStringLiteral("Таблица"),         QStringLiteral("Таблица_по_дням"),
                            QStringLiteral("Итого_по_дням"), QStringLiteral("Итого"),           QStringLiteral("Конец"),
                            QStringLiteral("Заголовок2"),    QStringLiteral("Шапка2"),          QStringLiteral("Начало2"),
                            QStringLiteral("Таблица2"),      QStringLiteral("Таблица_по_дням2"), QStringLiteral("Итого_по_дням2"),
                            QStringLiteral("Итого2")};
    // The column sections are declared in the same list as the row sections.
    for (int n = 1; n <= 5; ++n)
        sections << LedgerSection(n);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillGeneralLedger"), FillGeneralLedger, sections);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ")},
                                   {QStringLiteral("Период"), QStringLiteral("Дата"), QStringLiteral("Источник"),
                                    QStringLiteral("Страница")});
    const QStringList totals = {QStringLiteral("ИтогоДебетНаНачалоГода"), QStringLiteral("ИтогоКредитНаНачалоГода"),
                                QStringLiteral("ИтогоДебетНаНачало"),     QStringLiteral("ИтогоКредитНаНачало"),
                                QStringLiteral("ИтгоОборотовПоДебету"),   QStringLiteral("ИтгоОборотовПоКредиту"),
                                QStringLiteral("ГодовойОборотПоДебету"),  QStringLiteral("ГодовойОборотПоКредиту"),
                                QStringLiteral("ИтогоДебетНаКонец"),      QStringLiteral("ИтогоКредитНаКонец")};
    // The analytic ledger's value list has no totals: the routine sets them.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillGeneralLedgerForm"), FillGeneralLedgerForm,
                                   {QStringLiteral("Титул"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
                                    QStringLiteral("Таблица1"), QStringLiteral("Таблица2"), QStringLiteral("Таблица3"),
                                    QStringLiteral("Таблица4"), QStringLiteral("Итог")},
                                   totals);
    const QStringList common = {QStringLiteral("Период"), QStringLiteral("Дата"), QStringLiteral("Источник"),
                                QStringLiteral("Номер_п_п")};
    // The two numbered forms share one value list that includes the ten totals.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811"), QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072")},
                                   common + QStringList{QStringLiteral("Исполнитель")} + totals
                                       + QStringList{QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ")}, common);
}
