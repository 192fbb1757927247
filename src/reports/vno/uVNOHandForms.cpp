/*
 * Prints the hand-entered rows of one journal form into the sections of a workbook, in one of two
 * layouts: a sheet per account and КОСГУ, or one sheet each for payable and receivable debts. Both
 * public paths begin with ReadRows, which fills the shared row list and the column lookups that
 * the text helpers depend on. The sheet methods then work with pointers into that list, so it must
 * not be reordered or refilled while a sheet is being written. Values are set in the book first
 * and a section is output afterwards, so the order of these calls decides what is printed. Sums
 * are kept in whole cents and become fractions again only when handed to the book.
 */
#include "uVNOHandForms.h"

#include "reports/vno/uVNOCalculation.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kHandFormRows = QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ");

// The order of the first part, and the columns the other parts group by.
const QStringList kPart1Order = {"IDPPP_",   "IDFKR_",    "IDKCSR_",  "IDKVR_",   "IDKOSGU_",
                                 "IDKAG_",   "IDKD_",     "IDKIF_",   "IDKORPPP_", "KOROKATO_",
                                 "KOREB_",   "IDACCBS_",  "IDACCKS_", "IDKORKOGU_", "KVNR_"};
// These columns must stay at the front of any order used for grouping, because the group test
// compares a leading run of columns.
const QStringList kGroupOrder = {"IDPPP_",    "IDFKR_",    "IDKCSR_", "IDKVR_",  "IDKOSGU_", "IDKD_",
                                 "IDKIF_",    "IDKORPPP_", "KOROKATO_", "KOREB_", "IDACCBS_"};

// Rounds instead of truncating: 0.29 * 100 is 28.999999999999996 in a double, which must give 29
// and not 28. Adding integers then keeps long sums free of drift.
qint64 Cents(const cds::Value& v)
{
    return std::llround(v.toDouble() * 100.0);
}

cds::Value Amount(qint64 cents)
{
    return cds::Value(double(cents) / 100.0);
}

// Values of one column compared as the index orders them: numbers by value, texts as texts.
int Compare(const cds::Value& a, const cds::Value& b)
{
    // One numeric side is enough to compare both as numbers, so a mixed pair is not ordered by its
    // text.
    if (a.isNumber() || b.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Padding is ignored, otherwise equal codes with different trailing blanks would split a
    // group.
    return a.toString().trimmed().compare(b.toString().trimmed());
}

// Looks at no more than the first count columns and returns the first difference; 0 means the rows
// agree on all of them. This serves both full sorting and the group test on a shorter prefix.
int CompareBy(const TVNOHandFormOutput::TRow& a, const TVNOHandFormOutput::TRow& b, const QStringList& columns, int count)
{
    for (int i = 0; i < count && i < columns.size(); ++i)
        if (const int c = Compare(a.value(columns[i]), b.value(columns[i])))
            return c;
    return 0;
}

}  // namespace

TVNOHandFormOutput::TVNOHandFormOutput(TVNOCalculation& calc, DnF1Book& book) : FCalc(calc), FBook(book) {}

int TVNOHandFormOutput::Int(const TRow& row, const char* column) const
{
    return int(row.value(QString::fromLatin1(column)).toDouble());
}

// Loads the rows tied to the current journal row through _CONNECT_. The old rows are dropped
// first, so after a failure the list is empty and holds nothing from an earlier form.
bool TVNOHandFormOutput::ReadRows()
{
    FRows.clear();
    TDnDataSet set(nullptr, kHandFormRows);
    if (!set.IsReady)
        return false;
    set.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(qint64(FCalc.Journal.Id)));
    if (!set.Open())
        return false;
    // Remembers for each column its kind, later matched with the value names of a section, and for
    // reference columns the book that turns an id into text.
    for (const TStructureTableCollectionItem& c : set.Columns) {
        FKinds.insert(c.Field_Name, c.KIND.trimmed());
        if (c.TypeTXT.trimmed().startsWith(QStringLiteral("СПРАВОЧНИК.")))
            FBooks.insert(c.Field_Name, c.TypeTXT.trimmed());
    }
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TRow row;
        // The data set is asked for the field with a leading underscore, but the row is keyed
        // without it: "_IDPPP_" is read and stored as "IDPPP_". All lookups below use the short
        // form.
        for (const TStructureTableCollectionItem& c : set.Columns)
            row.insert(c.Field_Name, set.GetFieldValue(QLatin1Char('_') + c.Field_Name));
        FRows << row;
    }
    // In the order the rows were entered: the database hands them over in whatever order it keeps
    // them, and rows equal in a form's order keys would otherwise change places from run to run.
    std::stable_sort(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) {
        return a.value(QStringLiteral("ID_")).toInt() < b.value(QStringLiteral("ID_")).toInt();
    });
    return true;
}

// Gives an empty text for an id that is not in the chart. In budget mode the dots go, so "304.04"
// becomes "30404".
QString TVNOHandFormOutput::AccountNumber(int id)
{
    const TTotalsChartAccount* a = FCalc.Totals().Chart().Find(id);
    if (!a)
        return {};
    QString code = a->Code.trimmed();
    if (FCalc.BudgetMode)
        code.remove(QLatin1Char('.'));
    return code;
}

// Null covers four cases: id 0, a column with no reference book, a book that cannot be obtained
// and an id the book does not hold. Callers must test the result.
const TVNOBook::TRow* TVNOHandFormOutput::BookRow(const QString& column, int id)
{
    if (id == 0 || !FBooks.contains(column))
        return nullptr;
    const TVNOBook* book = FCalc.Books().ByKey(FBooks.value(column));
    return book ? book->Find(id) : nullptr;
}

QString TVNOHandFormOutput::BookText(const QString& column, int id, bool description)
{
    if (id == 0)
        return {};
    // An id with no book row still shows up in a code column as its own number, for example 57,
    // while a description stays blank.
    const TVNOBook::TRow* row = BookRow(column, id);
    if (!row)
        return description ? QString() : QString::number(id);
    return description ? row->Descr : row->Code;
}

QString TVNOHandFormOutput::ColumnText(const TRow& row, const QString& column)
{
    const cds::Value v = row.value(column);
    // Columns outside the ID group are printed as they are, numbers with two decimals (12.5 gives
    // "12.50") and texts trimmed.
    if (!column.startsWith(QStringLiteral("ID"))) {
        if (v.isNumber())
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString().trimmed();
    }
    const int id = int(v.toDouble());
    // IDKAG_ shows the description where other reference columns show the code. Account columns
    // take their number from the chart of accounts and not from a book.
    if (column == QLatin1String("IDKAG_"))
        return BookText(column, id, true);
    if (column.startsWith(QStringLiteral("IDACC")))
        return AccountNumber(id);
    return BookText(column, id, false);
}

// Sorts the rows, adds up the debit and credit columns and outputs one line per group; with
// groupColumns 0 every row is its own line. Rows of 10.00, 5.50 and 3.00 where the first two share
// the grouping columns give lines of 15.50 and 3.00. The grouping columns must be the first ones
// in order, since that is what puts equal rows side by side. An empty list outputs nothing.
void TVNOHandFormOutput::OutputPart(const QList<const TRow*>& rows, const QStringList& order, int groupColumns,
                                    const QStringList& debit, const QStringList& credit, const QString& section,
                                    const QHash<QString, QString>& map)
{
    QList<const TRow*> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const TRow* a, const TRow* b) {
        return CompareBy(*a, *b, order, int(order.size())) < 0;
    });
    qint64 dt = 0, ct = 0;
    for (int i = 0; i < sorted.size(); ++i) {
        const TRow& row = *sorted[i];
        for (const QString& c : debit)
            dt += Cents(row.value(c));
        for (const QString& c : credit)
            ct += Cents(row.value(c));
        // A group ends at the last row or where the next differs in the grouping columns.
        const bool last = i + 1 == sorted.size();
        if (!last && groupColumns > 0 && CompareBy(row, *sorted[i + 1], order, groupColumns) == 0)
            continue;
        // The texts come from the last row of the group, so a mapped column outside the grouping
        // columns shows that row's value.
        for (auto it = map.begin(); it != map.end(); ++it)
            FBook.SetValue(it.key(), cds::Value(ColumnText(row, it.value())));
        FBook.SetValue(QStringLiteral("СуммаДТ"), Amount(dt));
        FBook.SetValue(QStringLiteral("СуммаКТ"), Amount(ct));
        FBook.OutputSection(section, false, false, false, true);
        // The sums restart for the next group, and the book's values return to zero so that a
        // later section does not pick up the last line's amounts.
        dt = ct = 0;
        FBook.SetValue(QStringLiteral("СуммаДТ"), cds::Value(QStringLiteral("0")));
        FBook.SetValue(QStringLiteral("СуммаКТ"), cds::Value(QStringLiteral("0")));
    }
}

// Collects the distinct account and КОСГУ pairs in the order they first occur and gives each a
// sheet. Returning false after a cancel leaves the sheets already written in the book.
bool TVNOHandFormOutput::OutputAccountKosguSheets()
{
    if (!ReadRows())
        return false;
    // The accounts of "304.04" keep their КОСГУ on one sheet.
    auto settlement = [this](int account) {
        const TTotalsChartAccount* a = FCalc.Totals().Chart().Find(account);
        return a && a->Code.trimmed().startsWith(QStringLiteral("304.04"));
    };
    QList<std::pair<int, int>> pairs;
    for (const TRow& r : FRows) {
        const int account = Int(r, "IDACCBS_");
        // A КОСГУ of 0 means all of them in OutputAccountKosguSheet. Two "304.04" rows with КОСГУ
        // ids 5 and 7 therefore give the same pair and share one sheet.
        const std::pair<int, int> p{account, settlement(account) ? 0 : Int(r, "IDKOSGU_")};
        if (!pairs.contains(p))
            pairs << p;
    }
    // With no rows at all one sheet is still printed, with its fixed sections and zero totals.
    if (pairs.isEmpty()) {
        OutputAccountKosguSheet(-1, -1);
        return true;
    }
    for (int n = 0; n < pairs.size(); ++n) {
        if (FCalc.Cancelled)
            return false;
        // The first pair uses the sheet the book already stands on. Later pairs get a new sheet,
        // and the row position goes back to 0 so that output does not continue from where the
        // previous sheet ended.
        if (n > 0) {
            FBook.SetSheet(1);
            FBook.AddSheet(0);
            FBook.CurrentRow = 0;
        }
        const auto [account, kosgu] = pairs[n];
        QString title = AccountNumber(account);
        if (!title.isEmpty()) {
            const TVNOBook::TRow* k = BookRow(QStringLiteral("IDKOSGU_"), kosgu);
            // Without a КОСГУ row the title ends in "000": account "304.04" in budget mode gives
            // "30404000".
            title += k ? k->Code : QStringLiteral("000");
            // Sheet names are unique in a book: a repeated title gets the pair's number.
            QString sheetName = title;
            for (int i = 1; i <= FBook.NumSheets(); ++i)
                if (i != FBook.Sheet() && FBook.SheetName(i) == sheetName)
                    sheetName = title + QStringLiteral(" (%1)").arg(n + 1);
            FBook.SetSheetName(FBook.Sheet(), sheetName);
            // The printed account keeps the plain title; the number in brackets belongs to the
            // sheet name alone.
            FBook.SetValue(QStringLiteral("Счет"), cds::Value(title));
        }
        OutputAccountKosguSheet(account, kosgu);
        if (OnStatus)
            OnStatus(QStringLiteral("Печатная форма - %1%").arg((n + 1) * 100 / pairs.size()));
    }
    return true;
}

// Prints the same set of rows four times with different grouping and amount columns, separated by
// total sections. The totals are taken from all rows of the sheet and not from the lines just
// printed.
void TVNOHandFormOutput::OutputAccountKosguSheet(int account, int kosgu)
{
    QList<const TRow*> rows;
    for (const TRow& r : FRows)
        if (Int(r, "IDACCBS_") == account && (kosgu == 0 || Int(r, "IDKOSGU_") == kosgu))
            rows << &r;
    FBook.OutputSection(QStringLiteral("Секция_01"), false, false, false, true);
    // The value names of the line map to the data columns of their kind.
    QStringList names;
    FBook.ListSectionValueNames(QStringLiteral("Секция_02"), names);
    // Links a value name to the column whose kind is that name in angle brackets, ignoring case;
    // "КОГУ" is also accepted for "<КОСГУ>". The names are read from "Секция_02" alone and the map
    // serves the later parts too, so a name found only in another section would not be filled.
    QHash<QString, QString> map;
    for (const QString& name : names)
        for (auto it = FKinds.begin(); it != FKinds.end(); ++it)
            if (it.value().compare(QLatin1Char('<') + name + QLatin1Char('>'), Qt::CaseInsensitive) == 0 ||
                (name == QStringLiteral("КОГУ") && it.value() == QStringLiteral("<КОСГУ>")))
                map.insert(name, it.key());
    for (const char* n : {"СуммаДТ", "СуммаКТ", "ИтогДТ", "ИтогКТ"})
        FBook.SetValue(QString::fromUtf8(n), cds::Value(QStringLiteral("0")));
    auto total = [&rows](const QStringList& columns) {
        qint64 sum = 0;
        for (const TRow* r : rows)
            for (const QString& c : columns)
                sum += Cents(r->value(c));
        return sum;
    };
    auto totals = [&](const QStringList& debit, const QStringList& credit, const char* section) {
        FBook.SetValue(QStringLiteral("ИтогДТ"), Amount(total(debit)));
        FBook.SetValue(QStringLiteral("ИтогКТ"), Amount(total(credit)));
        FBook.OutputSection(QString::fromUtf8(section), false, false, false, true);
    };
    // Keeps a row when either side is non-zero after rounding to cents, so 0.004 on both sides
    // counts as nothing.
    auto nonZero = [&rows](const char* debit, const char* credit) {
        QList<const TRow*> some;
        for (const TRow* r : rows)
            if (Cents(r->value(QString::fromLatin1(debit))) != 0 || Cents(r->value(QString::fromLatin1(credit))) != 0)
                some << r;
        return some;
    };
    // The two added columns only order rows inside a group, as the group test stops after the
    // kGroupOrder columns. They still matter, because the group's last row supplies the printed
    // texts.
    const QStringList partOrder = kGroupOrder + QStringList{QStringLiteral("IDACCKS_"), QStringLiteral("IDKORKOGU_")};
    // Part 1: every row with its whole amounts.
    OutputPart(rows, kPart1Order, 0, {"SUMMDT_", "SUMNMDT_"}, {"SUMMCT_", "SUMNMCT_"}, QStringLiteral("Секция_02"), map);
    totals({"SUMMDT_", "SUMNMDT_"}, {"SUMMCT_", "SUMNMCT_"}, "Секция_03");
    // Part 2: by classification, the whole amounts.
    OutputPart(rows, kGroupOrder, int(kGroupOrder.size()), {"SUMMDT_", "SUMNMDT_"}, {"SUMMCT_", "SUMNMCT_"},
               QStringLiteral("Секция_04"), map);
    totals({"SUMMDT_"}, {"SUMMCT_"}, "Секция_05");
    // Part 3: the monetary amounts.
    OutputPart(nonZero("SUMMDT_", "SUMMCT_"), partOrder, int(kGroupOrder.size()), {"SUMMDT_"}, {"SUMMCT_"},
               QStringLiteral("Секция_06"), map);
    totals({"SUMNMDT_"}, {"SUMNMCT_"}, "Секция_07");
    // Part 4: the non-monetary amounts.
    OutputPart(nonZero("SUMNMDT_", "SUMNMCT_"), partOrder, int(kGroupOrder.size()), {"SUMNMDT_"}, {"SUMNMCT_"},
               QStringLiteral("Секция_08"), map);
    FBook.OutputSection(QStringLiteral("Секция_09"), false, false, false, true);
}

// Sorts all rows once and then prints two sheets from them. The filter in OutputDebtSheet keeps
// this order, so neither sheet sorts again.
bool TVNOHandFormOutput::OutputDebtsForm()
{
    if (!ReadRows())
        return false;
    const QStringList order = {"IDACCBS_", "IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDKD_", "IDKIF_", "IDKOSGU_"};
    std::stable_sort(FRows.begin(), FRows.end(),
                     [&order](const TRow& a, const TRow& b) { return CompareBy(a, b, order, int(order.size())) < 0; });
    OutputDebtSheet(QStringLiteral("КРЕДИТОРСКАЯ"), QStringLiteral("169_2"));
    // OutputDebtSheet returns no result when it is cancelled, so the flag has to be tested here
    // before a second sheet is added.
    if (FCalc.Cancelled)
        return false;
    FBook.SetSheet(1);
    FBook.AddSheet(0);
    FBook.CurrentRow = 0;
    OutputDebtSheet(QStringLiteral("ДЕБИТОРСКАЯ"), QStringLiteral("169_1"));
    if (OnStatus)
        OnStatus(QString());
    return !FCalc.Cancelled;
}

// Prints the heading, one line per row of the given FORMID_, a subtotal at each change of account
// or КОСГУ, and the closing totals. A cancel stops it between rows, without the closing sections.
void TVNOHandFormOutput::OutputDebtSheet(const QString& kind, const QString& part)
{
    QList<const TRow*> rows;
    for (const TRow& r : FRows)
        if (r.value(QStringLiteral("FORMID_")).toString().trimmed() == part)
            rows << &r;
    FBook.SetValue(QStringLiteral("ВидЗадолженности"), cds::Value(kind));
    FBook.SetSheetName(FBook.Sheet(), kind);
    FBook.OutputSection(QStringLiteral("Заголовок"), false, false, false, true);
    FBook.OutputSection(QStringLiteral("Шапка"), false, false, false, true);
    qint64 byAccount = 0, byAccountOverdue = 0, total = 0, totalOverdue = 0;
    auto setSums = [&] {
        FBook.SetValue(QStringLiteral("СуммаЗадПоСчету"), Amount(byAccount));
        FBook.SetValue(QStringLiteral("СуммаЗадПросрПоСчету"), Amount(byAccountOverdue));
        FBook.SetValue(QStringLiteral("ИтогоСуммаЗад"), Amount(total));
        FBook.SetValue(QStringLiteral("ИтогоСуммаЗадПроср"), Amount(totalOverdue));
    };
    // Puts zeros in place before the first row, so a sheet without rows still prints its totals as
    // 0.
    setSums();
    std::pair<int, int> group{-1, -1};
    for (int i = 0; i < rows.size(); ++i) {
        if (FCalc.Cancelled)
            return;
        const TRow& r = *rows[i];
        if (OnStatus)
            OnStatus(QStringLiteral("%1% ").arg((i + 1) * 100 / rows.size()) + kind);
        const std::pair<int, int> key{Int(r, "IDACCBS_"), Int(r, "IDKOSGU_")};
        // The subtotal must go out before the new row's values are set, while the book still holds
        // the finished group's sums. After 100.00 and 50.00 in one group, a row of 20.00 in the
        // next first prints a subtotal of 150.00, then starts again at 20.00 with the total at
        // 170.00.
        if (i > 0 && key != group) {
            FBook.OutputSection(QStringLiteral("Подитог"), false, false, false, true);
            byAccount = byAccountOverdue = 0;
        }
        group = key;
        FBook.SetValue(QStringLiteral("Год"), cds::Value(QString::number(Int(r, "YEAR_"))));
        FBook.SetValue(QStringLiteral("ДебиторКредитор"), cds::Value(r.value(QStringLiteral("KAGNAME_")).toString().trimmed()));
        FBook.SetValue(QStringLiteral("Причина"), cds::Value(r.value(QStringLiteral("REASON_")).toString().trimmed()));
        // The classification: income, else expense, else financing source; then КОСГУ.
        const QString ppp = BookText(QStringLiteral("IDPPP_"), Int(r, "IDPPP_"), false);
        QString analytic1, name1;
        // The first filled classification wins, so a row with IDKD_ ignores the rest. Expense
        // codes are joined without blanks, skipping empty ones: "001", "0702" and "244" give "001
        // 0702244", and no name is set for them. If none is filled, both texts stay empty.
        if (Int(r, "IDKD_") != 0) {
            analytic1 = ppp + QLatin1Char(' ') + BookText(QStringLiteral("IDKD_"), Int(r, "IDKD_"), false);
            name1 = BookText(QStringLiteral("IDKD_"), Int(r, "IDKD_"), true);
        } else if (Int(r, "IDFKR_") != 0 || Int(r, "IDKCSR_") != 0 || Int(r, "IDKVR_") != 0) {
            analytic1 = ppp + QLatin1Char(' ');
            for (const char* c : {"IDFKR_", "IDKCSR_", "IDKVR_"})
                if (Int(r, c) != 0)
                    analytic1 += BookText(QString::fromLatin1(c), Int(r, c), false);
        } else if (Int(r, "IDKIF_") != 0) {
            analytic1 = ppp + QLatin1Char(' ') + BookText(QStringLiteral("IDKIF_"), Int(r, "IDKIF_"), false);
            name1 = BookText(QStringLiteral("IDKIF_"), Int(r, "IDKIF_"), true);
        }
        FBook.SetValue(QStringLiteral("Аналитика1"), cds::Value(analytic1));
        FBook.SetValue(QStringLiteral("Анл1_Наименование"), cds::Value(name1));
        // A КОСГУ id of 0 leaves both the code and the name blank.
        FBook.SetValue(QStringLiteral("Аналитика2"), cds::Value(BookText(QStringLiteral("IDKOSGU_"), key.second, false)));
        FBook.SetValue(QStringLiteral("Анл2_Наименование"), cds::Value(BookText(QStringLiteral("IDKOSGU_"), key.second, true)));
        FBook.SetValue(QStringLiteral("Счет"), cds::Value(AccountNumber(key.first)));
        const qint64 debt = Cents(r.value(QStringLiteral("SUMZ_"))), overdue = Cents(r.value(QStringLiteral("SUMPZ_")));
        FBook.SetValue(QStringLiteral("СуммаЗад"), Amount(debt));
        FBook.SetValue(QStringLiteral("СуммаЗадПроср"), Amount(overdue));
        byAccount += debt;
        total += debt;
        byAccountOverdue += overdue;
        totalOverdue += overdue;
        // The subtotal of the account and the totals are those after the row.
        setSums();
        FBook.OutputSection(QStringLiteral("Таблица"), false, false, false, true);
    }
    // No following row triggers the subtotal of the last group, so it is output here; with no rows
    // there is no group to close.
    if (!rows.isEmpty())
        FBook.OutputSection(QStringLiteral("Подитог"), false, false, false, true);
    FBook.OutputSection(QStringLiteral("Итог"), false, false, false, true);
    FBook.OutputSection(QStringLiteral("Подвал"), false, false, false, true);
}
