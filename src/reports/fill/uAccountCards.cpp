/*
 * Fills four printed account cards: settlement funds with running balances, the entry-by-entry
 * card, and two wide cards whose columns are built at run time from caption lists. Each fill
 * routine returns at once when the book or a data set it needs is absent, prints titles and heads,
 * then walks a table and lets the row's type number choose the section to output. Values are put
 * into the book by name before the section that shows them, so the order of those calls matters.
 * The wide cards reshape the template's cells before they output the sections concerned.
 */
#include "reports/fill/uAccountCards.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uRowValues.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QHash>
#include <QStringBuilder>

#include <map>
#include <vector>

// Works in place and compares the kind as exact text. An active account's net may fall below zero:
// with kind "1", debit 10 and credit 30 become -20 and 0. Kind "3" picks the side by the sign, so
// the same pair becomes 0 and 20. A zero difference counts as debit and leaves both at 0. The net
// must be taken before the other side is cleared.
void NetBalanceByActivity(const QString& kind, double& debit, double& credit)
{
    if (kind == QStringLiteral("1")) {
        debit -= credit;
        credit = 0;
    } else if (kind == QStringLiteral("2")) {
        credit -= debit;
        debit = 0;
    } else if (kind == QStringLiteral("3")) {
        if (debit - credit >= 0) {
            debit -= credit;
            credit = 0;
        } else {
            credit -= debit;
            debit = 0;
        }
    }
}

namespace uAccountCards {

void Put(DnF1Book& book, const QString& name, const cds::Value& value)
{
    book.SetValue(name, value);
}

}  // namespace uAccountCards

using namespace uAccountCards;

// Takes the title from the chart of accounts, then makes one pass over the main data set. Row type
// 0 is an opening balance, 1 a movement, 2 a turnover and 3 a closing balance; a non-zero currency
// selects the currency sections. Balances are worked out here for movements only.
void FillSettlementFunds(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    const int account = r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    // An account missing from the chart gives an empty book.
    if (account == 0 || !chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0))
        return;
    const QString kind = LedgerText(chart->GetFieldValue(QStringLiteral("_ACTIVITY_")));
    r.SetCellText(QStringLiteral("Счет"), LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), false);
    Put(book, QStringLiteral("Наименование"), cds::Value(LedgerText(chart->GetFieldValue(QStringLiteral("_DESCR_")))));
    Put(book, QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
    Put(book, QStringLiteral("Дата"), cds::Value(r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate()));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    // The running balances by currency; a currency without an opening row starts from zero.
    std::map<int, double> debits, credits;
    StartLedgerWalk(r, QStringLiteral("_TYPE_;DOCDATE_;ISKR_;DOCNUM_;CONNECT_;IDCUR_"));
    while (NextLedgerRow(r)) {
        const int cur = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        const double dt = set.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble();
        const double ct = set.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble();
        const QString type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_")));
        if (type == QStringLiteral("0")) {
            book.OutputSection(cur != 0 ? QStringLiteral("Сальдо_Валюта") : QStringLiteral("Сальдо_Начало"));
            // An opening row replaces the running pair of its currency instead of adding to it, so
            // it has to come ahead of that currency's movements; arriving later it would wipe out
            // what they had built up.
            debits[cur] = dt;
            credits[cur] = ct;
        } else if (type == QStringLiteral("2")) {
            book.OutputSection(cur != 0 ? QStringLiteral("Оборот_Валюта") : QStringLiteral("Оборот"));
        } else if (type == QStringLiteral("3")) {
            book.OutputSection(cur != 0 ? QStringLiteral("Сальдо_Валюта") : QStringLiteral("Сальдо_Конец"));
        } else if (type == QStringLiteral("1")) {
            // Traced for kind "1" with an opening debit of 100: a row crediting 30 gives d = 100
            // and c = 30, netted to 70 and 0. The netted pair is stored back, so a following row
            // debiting 5 starts from 70 and shows 75.
            double d = debits[cur] + dt;
            double c = credits[cur] + ct;
            NetBalanceByActivity(kind, d, c);
            Put(book, QStringLiteral("Сальдо_Дебет"), cds::Value(d));
            Put(book, QStringLiteral("Сальдо_Кредит"), cds::Value(c));
            debits[cur] = d;
            credits[cur] = c;
            if (cur != 0) {
                book.OutputSection(QStringLiteral("Таблица_Валюта"));
                continue;
            }
            r.SetCellText(QStringLiteral("Счет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCK_"))), false);
            book.OutputSection(QStringLiteral("Таблица"));
            // The two suffixes give the field names _CODEANL1_ to _CODEANL5_ and then _CODEANL1K_
            // to _CODEANL5K_. A movement without a currency is thus followed by zero to ten
            // analytic lines, one for each non-empty code.
            for (const char* suffix : {"_", "K_"}) {
                for (int n = 1; n <= 5; ++n) {
                    const QString value = LedgerText(
                        set.GetFieldValue(QStringLiteral("_CODEANL") + QString::number(n) + QString::fromLatin1(suffix)));
                    if (value.isEmpty())
                        continue;
                    Put(book, QStringLiteral("Аналитика"), cds::Value(value));
                    book.OutputSection(QStringLiteral("Аналитика"));
                }
            }
        }
    }
    book.OutputSection(QStringLiteral("Подвал"));
}

// Unlike FillSettlementFunds it needs no second data set: the account code and filter come from
// the report's texts, and an entry's balance is read from _SALDO_ instead of being accumulated.
// The filter is printed as one text, and its section is left out when that is empty.
void FillAccountCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    QString account;
    r.FormatBudgetAccountCode(r.ReportText2, account);
    SetLedgerPageHeader(r, QStringLiteral(" ") + account + QStringLiteral(" (") + r.PeriodText + QStringLiteral(") Страница &P"));
    SetLedgerPageFooter(r);
    Put(book, QStringLiteral("Счет"), cds::Value(account));
    book.OutputSection(QStringLiteral("Заголовок1"));
    if (!r.ReportText1.isEmpty()) {
        Put(book, QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
        book.OutputSection(QStringLiteral("Фильтр"));
    }
    book.OutputSection(QStringLiteral("Заголовок2"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    TDnFieldReader fields(set);
    TRowValues values(book);
    // The correspondents' codes as the card shows them, each worked out once per run.
    QHash<QString, QString> shownCodes;
    // Looks the code up before formatting it, so a correspondent that recurs on many entries costs
    // one FormatBudgetAccountCode call. An empty code is cached like any other.
    const auto shownCode = [&r, &shownCodes](const QString& code) {
        auto found = shownCodes.constFind(code);
        if (found == shownCodes.constEnd()) {
            QString text;
            r.FormatBudgetAccountCode(code, text);
            found = shownCodes.insert(code, text);
        }
        // The deduced return type drops the reference, so the caller gets a QString of its own
        // that a later insert into the hash cannot invalidate.
        return *found;
    };
    // The analytic levels of the two sides: the value's id and its code.
    static const char* const kAnalytics[][2] = {
        {"_IDANL1DT_", "_CODANL1DT_"}, {"_IDANL2DT_", "_CODANL2DT_"}, {"_IDANL3DT_", "_CODANL3DT_"},
        {"_IDANL4DT_", "_CODANL4DT_"}, {"_IDANL5DT_", "_CODANL5DT_"}, {"_IDANL1CT_", "_CODANL1CT_"},
        {"_IDANL2CT_", "_CODANL2CT_"}, {"_IDANL3CT_", "_CODANL3CT_"}, {"_IDANL4CT_", "_CODANL4CT_"},
        {"_IDANL5CT_", "_CODANL5CT_"}};
    const QString debitSide = QStringLiteral("Д"), creditSide = QStringLiteral("К");
    while (NextLedgerRow(r)) {
        // Types 0 and 4 print a balance, 2 the turnover captioned with the row's date, 3 the
        // turnover captioned as the whole period, and 1 an entry. A row of another type prints
        // nothing and the walk goes on.
        switch (fields.Value("_TYP_").toInt()) {
        case 0:
        case 4:
            book.OutputSectionRows(QStringLiteral("Сальдо"));
            break;
        case 2:
            values.Set(QStringLiteral("Оборот"),
                cds::Value(fields.Value("_DOCDATE_").toDate().toString(QStringLiteral("dd.MM.yyyy"))));
            book.OutputSectionRows(QStringLiteral("Оборот"));
            break;
        case 3:
            values.Set(QStringLiteral("Оборот"), cds::Value(QStringLiteral("период")));
            book.OutputSectionRows(QStringLiteral("Оборот"));
            break;
        case 1: {
            values.Set(QStringLiteral("Счет_Дебет"), cds::Value(shownCode(LedgerText(fields.Value("_CODEACCDT_")))));
            values.Set(QStringLiteral("Счет_Кредит"), cds::Value(shownCode(LedgerText(fields.Value("_CODEACCCT_")))));
            // The sign is shown as a letter and the amount without it: -250 gives "К" and 250, 250
            // gives "Д" and 250, and zero leaves the side blank.
            const double saldo = fields.Value("_SALDO_").toDouble();
            values.Set(QStringLiteral("Тип_Сальдо"), cds::Value(saldo > 0 ? debitSide : saldo < 0 ? creditSide : QString()));
            values.Set(QStringLiteral("Сальдо"), cds::Value(saldo < 0 ? -saldo : saldo));
            // Each analytic code joined to the text in one allocation (appending to the text
            // read, which its value shares, would copy it first).
            QString text = LedgerText(fields.Value("_DESCR_"));
            // The id decides whether a level is used; a zero id skips it even if its code field
            // holds text. The five debit levels come before the five credit ones. A description
            // with two codes, 01 and 07, gives three lines; an empty description makes the text
            // start at 01 with no blank line above.
            for (const auto& [id, code] : kAnalytics) {
                if (fields.Value(id).toInt() == 0)
                    continue;
                const QString shown = LedgerText(fields.Value(code));
                text = text.isEmpty() ? QString(shown) : QString(text % QLatin1Char('\n') % shown);
            }
            values.Set(QStringLiteral("Содержание"), cds::Value(text));
            book.OutputSectionRows(QStringLiteral("Таблица"));
            break;
        }
        default:
            break;
        }
    }
}

namespace uAccountCards {

// The filter entries "kind|name|code|%...": one "Фильтр" section each; the text is consumed. The
// summed height of the sections output.
int OutputFilterEntries(TDNReport& r)
{
    // The text "a|b|c%d|e|f" gives two sections and leaves ReportText1 empty, so a second call
    // outputs nothing and returns 0. A trailing "%" adds no entry, because the remainder is then
    // empty. Missing parts read as empty strings. The caller must have checked that the book is
    // there.
    int height = 0;
    while (!r.ReportText1.isEmpty()) {
        const int end = int(r.ReportText1.indexOf(QLatin1Char('%')));
        const QString entry = end < 0 ? r.ReportText1 : r.ReportText1.left(end);
        r.ReportText1 = end < 0 ? QString() : r.ReportText1.mid(end + 1);
        const QStringList parts = entry.split(QLatin1Char('|'));
        r.Book->SetValue(QStringLiteral("Фильтр"), cds::Value(parts.value(0)));
        r.Book->SetValue(QStringLiteral("Фильтр_Имя"), cds::Value(parts.value(1)));
        r.Book->SetValue(QStringLiteral("Фильтр_Код"), cds::Value(parts.value(2)));
        height += r.Book->OutputSection(QStringLiteral("Фильтр"));
    }
    return height;
}

// The row sections whose columns are widened or deleted together. One missing from this list would
// keep its old width while its neighbours changed, and the sheet's columns would no longer line
// up.
const QStringList kCardRows = {QStringLiteral("Шапка_1"), QStringLiteral("Шапка_2"), QStringLiteral("Таблица"),
                               QStringLiteral("Оборот"), QStringLiteral("Сальдо")};

// The lines "caption=suffix" of a card's list: the caption trimmed and the suffix.
std::vector<std::pair<QString, QString>> CaptionLines(const QStringList* list)
{
    // A null list gives no lines. The split is at the last "=", so a caption may hold one itself:
    // "A = B=302_15" yields the caption "A = B" and the suffix 302_15. A line without "=" is
    // dropped, so the column count is that of the result, not of the list.
    std::vector<std::pair<QString, QString>> lines;
    for (const QString& l : list ? *list : QStringList()) {
        const int eq = int(l.lastIndexOf(QLatin1Char('=')));
        if (eq >= 0)
            lines.emplace_back(l.left(eq).trimmed(), l.mid(eq + 1).trimmed());
    }
    return lines;
}

// The columns of one side of the 0512026 card: captions, placeholders with their links, totals.
void ShapeCardSide(TDNReport& r, const QString& section, const QStringList* list, const QString& prefix)
{
    DnF1Book& book = *r.Book;
    const auto lines = CaptionLines(list);
    // The side is widened to one column per caption before the loop addresses those columns by
    // number. Only lines that CaptionLines accepted are counted, so no blank column is left for a
    // dropped one.
    r.WidenColumnSection(kCardRows, section, int(lines.size()));
    int k = 0;
    for (const auto& [caption, suffix] : lines) {
        ++k;
        if (k > 1)
            book.SetTemplateCellText(1, k, QString(), QStringLiteral("Шапка_1"), section);
        book.SetTemplateCellText(1, k, caption, QStringLiteral("Шапка_2"), section);
        // The names in a column are built from its suffix. For prefix "D" and suffix 302_15 the
        // row cell is <_D302_15>, the turnover cell &ID302_15&, and the running total ID302_15,
        // the name FillCard0512026 adds to after an entry.
        book.SetTemplateCellText(1, k, QStringLiteral("<_") + prefix + suffix + QLatin1Char('>'), QStringLiteral("Таблица"),
                                 section);
        // The suffix is cut at its first underscore: 302_15 becomes IDACCKS_=302|IDANL2KS_=15.
        // Further underscores stay in the second part, which is limited to 100 characters.
        book.SetCellLinkValues(1, k,
                               QStringLiteral("IDACCKS_=") + suffix.section(QLatin1Char('_'), 0, 0)
                                   + QStringLiteral("|IDANL2KS_=") + suffix.section(QLatin1Char('_'), 1).left(100),
                               QStringLiteral("Таблица"), section);
        book.SetTemplateCellText(1, k, QStringLiteral("&I") + prefix + suffix + QLatin1Char('&'), QStringLiteral("Оборот"),
                                 section);
        book.SetValue(QStringLiteral("I") + prefix + suffix, cds::Value(0.0));
    }
}

}  // namespace uAccountCards

// Shapes both column sides, prints the title and heads, then walks the third data set. Type 0
// prints the opening balance, type 2 the turnover followed by the closing balance, and any other
// type an entry. The columns must be final before the first section goes out, so shaping and the
// deletion of Проводка come first.
void FillCard0512026(TDNReport& r)
{
    if (!r.Book || !r.DataSet3 || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    SetLedgerPageHeader(r, QStringLiteral(" ") + r.PeriodText + QStringLiteral("     c\u0442\u0440. &P"));
    SetLedgerPageFooter(r);
    Put(book, QStringLiteral("КСБУСчет"), cds::Value(QString(r.ReportText2).replace(QLatin1Char('/'), QLatin1Char('.'))));
    const int slash = int(r.ReportText2.indexOf(QLatin1Char('/')));
    Put(book, QStringLiteral("Счет"), cds::Value(slash < 0 ? r.ReportText2 : r.ReportText2.mid(slash + 1)));
    const QDate begin = r.DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    Put(book, QStringLiteral("Дата"), cds::Value(end.addDays(1)));
    Put(book, QStringLiteral("ICITOG"), cds::Value(0.0));
    Put(book, QStringLiteral("IDITOG"), cds::Value(0.0));
    // The credit side first: widening the debit side then moves what was written right of it.
    ShapeCardSide(r, QStringLiteral("Кредит"), r.ReportList2, QStringLiteral("C"));
    ShapeCardSide(r, QStringLiteral("Дебет"), r.ReportList1, QStringLiteral("D"));
    if (LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_DETAIL_"))) == QStringLiteral("Дата"))
        for (const QString& row : kCardRows)
            book.DeleteColumnSection(row, QStringLiteral("Проводка"));
    book.OutputSection(QStringLiteral("Заголовок"));
    if (!r.ReportText1.isEmpty())
        OutputFilterEntries(r);
    book.OutputSection(QStringLiteral("Шапка_1"));
    book.OutputSection(QStringLiteral("Шапка_2"));
    // The lists are parsed again for their suffixes, so the totals added below match, name for
    // name, those ShapeCardSide set to zero.
    const auto debit = CaptionLines(r.ReportList1);
    const auto credit = CaptionLines(r.ReportList2);
    TDnDataSet& set = *r.DataSet3;
    book.MainDataSet = &set;
    const QString format = QStringLiteral("dd.MM.yyyy");
    set.First();
    r.ProgressTotal = set.RecordCount();
    while (NextLedgerRowOf(r, set)) {
        const int type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
        if (type == 0) {
            Put(book, QStringLiteral("Текст"), cds::Value(QStringLiteral("Остаток на ") + begin.toString(format) + QStringLiteral(" г.")));
            book.OutputSection(QStringLiteral("Сальдо"));
        } else if (type == 2) {
            Put(book, QStringLiteral("Текст"),
                cds::Value(QStringLiteral("Итого ") + book.GetValue(QStringLiteral("Период")).toString()));
            book.OutputSection(QStringLiteral("Оборот"));
            Put(book, QStringLiteral("Текст"), cds::Value(QStringLiteral("Остаток на ") + end.toString(format) + QStringLiteral(" г.")));
            book.OutputSection(QStringLiteral("Сальдо"));
        } else {
            book.OutputSection(QStringLiteral("Таблица"));
            // The entry goes out first and is added to the totals afterwards; they are wanted by
            // the turnover section, which a later row of type 2 prints.
            book.SetValue(QStringLiteral("IDITOG"), set.GetFieldValue(QStringLiteral("_DITOG_")), QStringLiteral("+"));
            book.SetValue(QStringLiteral("ICITOG"), set.GetFieldValue(QStringLiteral("_CITOG_")), QStringLiteral("+"));
            for (const auto& [caption, suffix] : debit)
                book.SetValue(QStringLiteral("ID") + suffix, set.GetFieldValue(QStringLiteral("_D") + suffix), QStringLiteral("+"));
            for (const auto& [caption, suffix] : credit)
                book.SetValue(QStringLiteral("IC") + suffix, set.GetFieldValue(QStringLiteral("_C") + suffix), QStringLiteral("+"));
        }
    }
}

namespace uAccountCards {

// Writes one text into row 1 of a column of the row, turnover and balance sections of a page.
void SetCardColumnCells(DnF1Book& book, const QString& page, int col, const QString& text)
{
    for (const char* row : {"Таблица_", "Оборот_", "Сальдо_"})
        book.SetTemplateCellText(1, col, text, QString::fromUtf8(row) + page, QString());
}

}  // namespace uAccountCards

// Prints the table once per page of columns: each turn of the outer loop writes one page's
// captions and placeholders into the template and then walks the whole third data set again.
// Within a page the debit half comes first, and row type 30 switches to the credit half. The loop
// ends because a page that is not the last takes 8 or 12 columns off the remainder.
void FillCard0504054(TDNReport& r)
{
    if (!r.Book || !r.DataSet3 || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.DataSet3;
    book.MainDataSet = &set;
    QString level;
    // The first of the flags _ISDETAIL2_ to _ISDETAIL5_ that equals "1" fixes the analytic level
    // used in the cell links; later flags are not read.
    for (int n = 2; n <= 5 && level.isEmpty(); ++n)
        if (LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISDETAIL") + QString::number(n) + QLatin1Char('_')))
            == QStringLiteral("1"))
            level = QString::number(n);
    // The heights of the first page's rows, one per row position, given to the same rows of the
    // further pages.
    std::vector<int> heights;
    SetLedgerPageHeader(r, QStringLiteral(" ") + r.PeriodText + QStringLiteral("     c\u0442\u0440. &P"));
    SetLedgerPageFooter(r);
    Put(book, QStringLiteral("КСБУСчет"), cds::Value(QString(r.ReportText2).replace(QLatin1Char('/'), QLatin1Char('.'))));
    Put(book, QStringLiteral("Дата"), cds::Value(r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate().addDays(1)));
    const int slash = int(r.ReportText2.indexOf(QLatin1Char('/')));
    const QString account = slash < 0 ? r.ReportText2 : r.ReportText2.mid(slash + 1);
    const QStringList list = r.ReportList1 ? *r.ReportList1 : QStringList();
    const auto columns = CaptionLines(&list);
    const int count = int(columns.size());
    const QString link = QStringLiteral("IDANL") + level + QStringLiteral("_=");
    int p = 0;
    // Column numbers run on across the further pages: the second page gets 13 to 25, the third 26
    // to 38.
    int number = 12;
    for (bool first = true;; first = false) {
        const QString page = first ? QStringLiteral("1") : QStringLiteral("2");
        const QString head = QStringLiteral("Шапка_") + page;
        const QString rows = QStringLiteral("Таблица_") + page;
        int w = first ? 8 : 12;
        const int firstCol = first ? 6 : 2;
        if (first) {
            // Measured once from the whole list and given to both heads before either is output,
            // so the captions of further pages get the same row height as those of the first.
            const int captions = book.MeasureListHeight(QStringLiteral("Шапка_1"), 2, 6, list);
            if (captions > 0) {
                book.SetTemplateRowHeight(QStringLiteral("Шапка_1"), 2, captions);
                book.SetTemplateRowHeight(QStringLiteral("Шапка_2"), 2, captions);
            }
            int title = book.OutputSection(QStringLiteral("Заголовок_1_1"));
            if (!r.ReportText1.isEmpty())
                title += OutputFilterEntries(r);
            title += book.OutputSection(QStringLiteral("Заголовок_1_2"));
            // The title block of every further page is as tall as the first page's.
            if (title > 0)
                book.SetTemplateRowHeight(QStringLiteral("Заголовок_2"), 1, title);
        } else {
            book.OutputSection(QStringLiteral("Заголовок_2"));
            // One template serves all the further pages, so what the previous page wrote in
            // columns 2 to 13 is blanked first. Otherwise a shorter last page would repeat old
            // captions and amounts beside its own.
            for (int c = 1; c <= 13; ++c) {
                book.SetTemplateCellText(3, c, QString::number(++number), head, QString());
                if (c >= 2) {
                    book.SetTemplateCellText(2, c, QString(), head, QString());
                    SetCardColumnCells(book, page, c, QString());
                }
            }
        }
        const int remaining = count - p;
        // Strictly less, because the total needs column 13 free. With 15 columns the first page
        // takes 8 and the second the other 7, in columns 2 to 8, plus the total. With exactly 8
        // the first page is full, so a second page follows with the total alone.
        const bool last = remaining < w;
        if (last) {
            w = remaining;
            book.SetTemplateCellText(2, 13, QStringLiteral("Итого"), head, QString());
            SetCardColumnCells(book, page, 13, QStringLiteral("<_ITOG_>"));
            book.SetCellLinkValues(1, 13, link + QStringLiteral(" <_IDANL") + level + QStringLiteral("_>"), rows, QString());
        }
        for (int i = 0; i < w; ++i) {
            const auto& [caption, id] = columns[size_t(p + i)];
            const int c = firstCol + i;
            book.SetTemplateCellText(2, c, caption, head, QString());
            SetCardColumnCells(book, page, c, QStringLiteral("<_F") + id + QLatin1Char('>'));
            book.SetCellLinkValues(1, c, link + id, rows, QString());
        }
        Put(book, QStringLiteral("Текст"), cds::Value(QStringLiteral("Дебет счета ") + account));
        book.OutputSection(head);
        Put(book, QStringLiteral("Статус"), cds::Value(QStringLiteral("DT")));
        // The table is read from the start for each page. The progress count restarts with it,
        // because Номер_п_п is taken from it and would otherwise run on from the page before.
        set.First();
        r.ProgressCount = 0;
        if (first)
            r.ProgressTotal = set.RecordCount();
        size_t position = 0;
        while (NextLedgerRowOf(r, set)) {
            Put(book, QStringLiteral("Номер_п_п"), cds::Value(r.ProgressCount));
            const int type = set.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
            int height = 0;
            switch (type) {
            case 11:
            case 12:
            case 61:
            case 62:
                book.OutputSection(QStringLiteral("Сальдо_") + page);
                break;
            // The end of the debit half: its turnover, a page break, and the same head again for
            // the credit. Текст has to change between the turnover and that head, which is the one
            // it captions.
            case 30:
                book.OutputSection(QStringLiteral("Оборот_") + page);
                book.AddPageBreak();
                Put(book, QStringLiteral("Текст"), cds::Value(QStringLiteral("Кредит счета ") + account));
                book.OutputSection(head);
                Put(book, QStringLiteral("Статус"), cds::Value(QStringLiteral("CT")));
                break;
            case 50:
                book.OutputSection(QStringLiteral("Оборот_") + page);
                break;
            case 20:
            case 40:
                // The first page keeps the height OutputSection returns for the row; a further
                // page sets that height on the template row before output, so the same row is
                // equally tall on both.
                if (first) {
                    height = book.OutputSection(rows);
                } else {
                    if (position < heights.size() && heights[position] > 0)
                        book.SetTemplateRowHeight(rows, 1, heights[position]);
                    book.OutputSection(rows);
                }
                break;
            default:
                continue;
            }
            // Other sections store 0 here, and unknown types skip this step on each page, so
            // positions match. First-page rows 11, 20, 20, 30 with row heights 300 and 450 give 0,
            // 300, 450, 0, and on the next page positions 1 and 2 find 300 and 450.
            if (first)
                heights.push_back(height);
            ++position;
        }
        if (r.Broken)
            return;
        if (first)
            book.OutputSection(QStringLiteral("Подвал"));
        book.AddPageBreak();
        p += w;
        if (last)
            break;
    }
}

void RegisterAccountCards()
{
    // The section lists repeat the names the routines pass to OutputSection, here with both page
    // suffixes, so renaming a section means changing it here and in the routine.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillCard0504054"), FillCard0504054,
        {QStringLiteral("Заголовок_1_1"), QStringLiteral("Фильтр"), QStringLiteral("Заголовок_1_2"), QStringLiteral("Шапка_1"),
         QStringLiteral("Таблица_1"), QStringLiteral("Оборот_1"), QStringLiteral("Сальдо_1"), QStringLiteral("Подвал"),
         QStringLiteral("Заголовок_2"), QStringLiteral("Шапка_2"), QStringLiteral("Таблица_2"), QStringLiteral("Оборот_2"),
         QStringLiteral("Сальдо_2")});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054")},
        {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Текст"), QStringLiteral("Статус"),
         QStringLiteral("КСБУСчет"), QStringLiteral("Дата"), QStringLiteral("Фильтр"), QStringLiteral("Фильтр_Имя"),
         QStringLiteral("Фильтр_Код"), QStringLiteral("Номер_п_п"), QStringLiteral("ИсполнительДолжность")});

    // Дебет, Кредит and Проводка are column sections, widened or deleted rather than output. The
    // two values named are the grand totals; the totals per column depend on the caption lists and
    // are known only when the card is filled.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCard0512026"), FillCard0512026,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Фильтр"), QStringLiteral("Шапка_1"),
                                    QStringLiteral("Шапка_2"), QStringLiteral("Сальдо"), QStringLiteral("Оборот"),
                                    QStringLiteral("Таблица"), QStringLiteral("Дебет"), QStringLiteral("Кредит"),
                                    QStringLiteral("Проводка")},
                                   {QStringLiteral("IDITOG"), QStringLiteral("ICITOG")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КАРТОЧКА_0512026")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Текст"),
                                    QStringLiteral("Счет"), QStringLiteral("КСБУСчет"), QStringLiteral("Дата"),
                                    QStringLiteral("Фильтр"), QStringLiteral("Фильтр_Имя"), QStringLiteral("Фильтр_Код")});
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillSettlementFunds"), FillSettlementFunds,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Сальдо_Начало"), QStringLiteral("Сальдо_Валюта"),
         QStringLiteral("Оборот"), QStringLiteral("Оборот_Валюта"), QStringLiteral("Сальдо_Конец"), QStringLiteral("Таблица"),
         QStringLiteral("Таблица_Валюта"), QStringLiteral("Аналитика"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountCard"), FillAccountCard,
                                   {QStringLiteral("Заголовок1"), QStringLiteral("Фильтр"), QStringLiteral("Заголовок2"),
                                    QStringLiteral("Шапка"), QStringLiteral("Сальдо"), QStringLiteral("Оборот"),
                                    QStringLiteral("Таблица")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Счет"),
                                    QStringLiteral("Аналитика"), QStringLiteral("Фильтр"), QStringLiteral("Наименование"),
                                    QStringLiteral("Сальдо_Дебет"), QStringLiteral("Сальдо_Кредит"), QStringLiteral("Дата"),
                                    QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Счет"),
                                    QStringLiteral("Фильтр"), QStringLiteral("Содержание"), QStringLiteral("Счет_Дебет"),
                                    QStringLiteral("Счет_Кредит"), QStringLiteral("Тип_Сальдо"), QStringLiteral("Сальдо"),
                                    QStringLiteral("Оборот")});
}
