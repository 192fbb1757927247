/*
 * Prints journals of operations from a report's ledger tables into its workbook: one grouped by
 * three levels of analytic objects, one with opening and closing balances, and one by
 * counterparty, preceded by a summary in a separate book. Each routine sorts the main data set,
 * walks it, sets named values and outputs template sections as codes change. It then filters the
 * same set and walks it again for a summary of entries, one line per combination of codes.
 * Grouping relies on the sort order, and totals must be zeroed before a walk adds to them. A
 * broken run skips the closing sections.
 */
#include "reports/fill/uOperationsJournals.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/data/uSqlText.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uRunningTotals.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <array>
#include <functional>

namespace uOperationsJournals {

// The ReportKey that switches FillOtherOperationsJournal to its currency variant. The same
// constant registers that variant's extra print values, the ones with "В" in their total names.
const QString kOtherCurrencyKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА");
// One of the two keys whose print values are registered for the form with balances. A match
// changes which totals take the balances that have no analytics.
const QString kForm0511802Key = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802");

// The filter of the summary of entries; removed whichever way the routine leaves.
class TSummaryFilter
{
public:
    // The filter takes effect on construction, so the set has to be repositioned and its record
    // count read after this object is created.
    TSummaryFilter(TDnDataSet& set, const QString& filter) : FSet(set) { FSet.SetFilter(filter); }
    ~TSummaryFilter() { Remove(); }
    void Remove()
    {
        // The flag makes a second call do nothing: the routines call Remove() themselves before
        // the footer, and the destructor calls it again at the end of the scope.
        if (FActive)
            FSet.SetFilter(QString());
        FActive = false;
    }

private:
    // Held by reference, so the data set has to outlive the filter object.
    TDnDataSet& FSet;
    bool FActive = true;
};

// "<column> = <value>" with the value quoted when the column holds text.
QString Equals(TDnDataSet& set, const QString& column, const QString& value)
{
    // Takes the bare column name, without the leading underscore the field readers use: FORJE_
    // here, _FORJE_ in Key(). A column that is not found counts as text, which also avoids calling
    // DataType() on null. For the value 1, a text column compares with a quoted 1 and a numeric
    // one with a plain 1.
    const cds::Field* field = set.ctClientDataSet1->FindField(column);
    const bool text = !field || cds::IsTextType(field->DataType());
    return column + QStringLiteral(" = ") + (text ? SqlText::Quote(value) : value);
}

// An entry line's codes: debit account, its budget classification code and kind of operation,
// then the same of the credit side.
struct TEntryCodes
{
    // Positions 0 to 2 are the debit side and 3 to 5 the credit side, with the account first on
    // each. Fields(), Names() and the position lists passed to Put() all depend on this order, so
    // a change to one has to be made in all of them.
    std::array<QString, 6> Codes;
    static const std::array<const char*, 6>& Fields()
    {
        static const std::array<const char*, 6> fields = {"_CODEACCDT_", "_CODANLDT1_", "_CODANLDT2_",
                                                          "_CODEACCCT_", "_CODANLCT1_", "_CODANLCT2_"};
        return fields;
    }
    static const std::array<const char*, 6>& Names()
    {
        static const std::array<const char*, 6> names = {"СчетДебета",  "КБКДебета",  "КОСГУДебета",
                                                         "СчетКредита", "КБККредита", "КОСГУКредита"};
        return names;
    }
    // The reader's keys of the six fields.
    using TKeys = std::array<TDnFieldReader::TKey, 6>;
    // Looks the six field names up once per walk, so that the comparison made for each row works
    // with ready keys.
    static TKeys KeysOf(TDnFieldReader& fields)
    {
        TKeys keys;
        for (size_t i = 0; i < 6; ++i)
            keys[i] = fields.Key(QString::fromLatin1(Fields()[i]));
        return keys;
    }
    // Copies the codes out of the current row, so the line being summed keeps its codes after the
    // set has moved on to the next row.
    static TEntryCodes Of(TDnFieldReader& fields, const TKeys& keys)
    {
        TEntryCodes c;
        for (size_t i = 0; i < 6; ++i)
            c.Codes[i] = LedgerText(fields.Value(keys[i]));
        return c;
    }
    // Whether the current row holds these codes (compared where the row keeps them).
    bool Are(TDnFieldReader& fields, const TKeys& keys) const
    {
        // Stops at the first code that differs; the line continues only if all six match.
        for (size_t i = 0; i < 6; ++i)
            if (!fields.TextIs(keys[i], Codes[i]))
                return false;
        return true;
    }
    // Writes the codes at the given positions into the book's values.
    void Put(DnF1Book& book, std::initializer_list<size_t> positions) const
    {
        // Positions left out keep their old value in the book. FillOtherOperationsJournal uses
        // this to hold back position 3, the credit account, until that account's subtotal has been
        // printed.
        for (size_t i : positions)
            book.SetValue(QString::fromUtf8(Names()[i]), cds::Value(Codes[i]));
    }
};

void Zero(DnF1Book& book, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
}

void Add(DnF1Book& book, const char* name, double amount)
{
    // The "+" adds the amount to the value already in the book instead of replacing it, so callers
    // zero a total before the first Add().
    book.SetValue(QString::fromUtf8(name), cds::Value(amount), QStringLiteral("+"));
}

// The lines of a summary of entries over the filtered report table: one per combination of the
// six codes, its sum in "СуммаПроводки", every sum added to "Итог"; outputLine prints the line whose
// values are set, the last one too. False when the run was broken.
bool WalkEntryLines(TDNReport& r, const std::function<void()>& outputLine)
{
    // Callers check that the filtered set has rows, because the last line is output without a
    // further check. They also zero "Итог", which is not reset here. With rows of 100 and 50 under
    // one combination and 30 under the next, the lines are 150 and 30, and "Итог" grows by 180.
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TDnFieldReader fields(set);
    const TEntryCodes::TKeys codeKeys = TEntryCodes::KeysOf(fields);
    const TDnFieldReader::TKey sumKey = fields.Key(QStringLiteral("_SUM_"));
    // Sorting by all six codes puts equal combinations next to each other; otherwise one
    // combination would be split over several lines. Index lists in these routines carry the
    // leading underscore once, before the first name.
    StartLedgerWalk(r, QStringLiteral("_CODEACCCT_;CODANLCT1_;CODANLCT2_;CODEACCDT_;CODANLDT1_;CODANLDT2_"));
    Zero(book, {"СуммаПроводки"});
    // Read before the first NextLedgerRow(), so this relies on StartLedgerWalk() leaving the set
    // on its first row. The loop then finds the first row equal to the line and prints nothing for
    // it.
    TEntryCodes line = TEntryCodes::Of(fields, codeKeys);
    line.Put(book, {0, 1, 2, 3, 4, 5});
    while (NextLedgerRow(r)) {
        if (!line.Are(fields, codeKeys)) {
            // The finished line is printed while its codes and sum are still in the book; the new
            // codes and the zero come afterwards. The current row is added below, so it counts in
            // the new line.
            outputLine();
            line = TEntryCodes::Of(fields, codeKeys);
            line.Put(book, {0, 1, 2, 3, 4, 5});
            Zero(book, {"СуммаПроводки"});
        }
        const double sum = fields.Number(sumKey);
        Add(book, "Итог", sum);
        Add(book, "СуммаПроводки", sum);
    }
    if (r.Broken)
        return false;
    // No change of codes follows the last line, so the loop cannot print it.
    outputLine();
    return true;
}

// The page header: the report's text, the period and the page.
void SetJournalPageHeader(TDNReport& r)
{
    // "&P" is the spreadsheet's header code for the page number and has to reach the page setup
    // unchanged.
    SetLedgerPageHeader(r, r.ReportText2.trimmed() + QStringLiteral("   ") + r.PeriodText
                               + QStringLiteral("    c\u0442\u0440. &P"));
}

// The groups of the journal of other operations: three levels of analytic objects; the levels'
// totals run in the routine's totals.
class TObjectGroups
{
public:
    TObjectGroups(DnF1Book& book, TRunningTotals& totals, bool currency) : FBook(book), FTotals(totals), FCurrency(currency)
    {
        // Blanks the three headings in the book as well, so nothing left there from before can
        // appear in a section.
        for (int level = 1; level <= 3; ++level)
            SetObject(level, QString());
    }
    // Indexed by level, 1 to 3; element 0 is not used. An empty string means that no group is open
    // at that level.
    QString Object[4];

    // Closes a level: its total when a group is open; the level's total is reset.
    void Close(int level, bool clearObject)
    {
        // With no group open there is no total row, but the total is still reset. Pass clearObject
        // as true when an outer level closes too: the same inner code under the next outer object
        // must count as a new group. Pass false when Open() for the same level follows and sets
        // the code itself.
        if (!Object[level].isEmpty())
            FTotals.OutputSection(QStringLiteral("ИтогОбъекта") + QString::number(level));
        ResetTotal(level);
        if (clearObject)
            SetObject(level, QString());
    }
    // A group's total counts its own rows only (rows of no group before it are not its own).
    void Open(int level, const QString& code)
    {
        // The code is set before the section is output, because the heading row shows the new
        // object.
        SetObject(level, code);
        ResetTotal(level);
        FTotals.OutputSection(QStringLiteral("Объект") + QString::number(level));
    }
    void ResetTotal(int level)
    {
        // The names are built as "Итог1" or "ИтогВ1" and must match those in levelTotals and
        // levelTotalsCur, through which the row loop adds.
        FTotals.Set(QStringLiteral("Итог") + QString::number(level), 0.0);
        if (FCurrency)
            FTotals.Set(QStringLiteral("ИтогВ") + QString::number(level), 0.0);
    }

private:
    void SetObject(int level, const QString& code)
    {
        // Keeps the stored code and the book's value equal: changes of group are detected on the
        // first and printed from the second.
        Object[level] = code;
        FBook.SetValue(QStringLiteral("Объект") + QString::number(level), cds::Value(code));
    }
    DnF1Book& FBook;
    TRunningTotals& FTotals;
    bool FCurrency;
};

}  // namespace uOperationsJournals

using namespace uOperationsJournals;

void FillOtherOperationsJournal(TDNReport& r)
{
    // Without a book or a main data set there is nothing to fill, and the routine leaves silently.
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TDnFieldReader fields(set);
    using TKey = TDnFieldReader::TKey;
    // The array counts from 0 and the group levels from 1: objectKeys[0] belongs to Object[1],
    // objectKeys[2] to Object[3].
    const TKey objectKeys[] = {fields.Key(QStringLiteral("_CODEANL3_")), fields.Key(QStringLiteral("_CODEANL4_")),
                               fields.Key(QStringLiteral("_CODEANL5_"))};
    const TKey forJournalKey = fields.Key(QStringLiteral("_FORJE_")), sumKey = fields.Key(QStringLiteral("_SUM_"));
    const TKey sumCurKey = fields.Key(QStringLiteral("_SUMCUR_")), symbolKey = fields.Key(QStringLiteral("_CODECUR_"));
    const TEntryCodes::TKeys codeKeys = TEntryCodes::KeysOf(fields);
    const QString one = QStringLiteral("1");
    const bool currency = r.ReportKey == kOtherCurrencyKey;
    SetJournalPageHeader(r);
    TRunningTotals totals(book);
    TObjectGroups groups(book, totals, currency);
    const QString total = QStringLiteral("Итог"), entryTotal = QStringLiteral("СуммаПроводки");
    const QString totalCur = QStringLiteral("ИтогВ"), entryTotalCur = QStringLiteral("СуммаПроводкиВ");
    // Element 0 is the journal's grand total and 1 to 3 are the group levels, so a single loop
    // adds a row's amount to all four.
    const QString levelTotals[] = {total, QStringLiteral("Итог1"), QStringLiteral("Итог2"), QStringLiteral("Итог3")};
    const QString levelTotalsCur[] = {totalCur, QStringLiteral("ИтогВ1"), QStringLiteral("ИтогВ2"), QStringLiteral("ИтогВ3")};
    for (const QString& name : {levelTotals[1], levelTotals[2], levelTotals[3], total})
        totals.Set(name, 0.0);
    if (currency)
        for (const QString& name : levelTotalsCur)
            totals.Set(name, 0.0);
    totals.OutputSection(QStringLiteral("Заголовок"));
    totals.OutputSection(QStringLiteral("Шапка"));
    // The refs are taken once, after the totals have been set, so the row loop adds without
    // looking names up. The currency refs are filled in both variants but used only when currency
    // is true.
    TRunningTotals::TRef levelRefs[4], levelRefsCur[4];
    for (int level = 0; level < 4; ++level) {
        levelRefs[level] = totals.Ref(levelTotals[level]);
        levelRefsCur[level] = totals.Ref(levelTotalsCur[level]);
    }
    const QString journalOrder = QStringLiteral("_IDANL3_;IDANL4_;IDANL5_;DOCDATE_;DOCNUM_;IDDOC_;CODEACCCT_;CODANLCT1_;"
                                                "CODANLCT2_;CODEACCDT_;CODANLDT1_;CODANLDT2_");
    // The three objects lead the order, so each group's rows lie together; within a group the
    // documents run by date, number and id.
    StartLedgerWalk(r, journalOrder);
    while (NextLedgerRow(r)) {
        // the objects' codes are read only where they change
        if (!fields.TextIs(objectKeys[0], groups.Object[1])) {
            // A change of the outer object closes the inner levels first, so totals print from the
            // inside out. Levels 2 and 3 are cleared, so the checks below reopen them even if
            // their codes repeat: after A/X comes B/X, and X gets a new heading and a new total
            // under B.
            if (!groups.Object[1].isEmpty()) {
                groups.Close(3, true);
                groups.Close(2, true);
                groups.Close(1, false);
            }
            groups.Open(1, LedgerText(fields.Value(objectKeys[0])));
        }
        // Comes after the level 1 check, which may have just cleared Object[2]. In that case there
        // is nothing left to close here, and a non-empty code opens the group directly.
        if (!fields.TextIs(objectKeys[1], groups.Object[2])) {
            if (!groups.Object[2].isEmpty()) {
                groups.Close(3, true);
                groups.Close(2, false);
            }
            groups.Open(2, LedgerText(fields.Value(objectKeys[1])));
        }
        if (!fields.TextIs(objectKeys[2], groups.Object[3])) {
            if (!groups.Object[3].isEmpty())
                groups.Close(3, false);
            groups.Open(3, LedgerText(fields.Value(objectKeys[2])));
        }
        // A row without the mark "1" is still printed in the table below, but its rouble amount
        // enters none of the four totals.
        if (fields.TextIs(forJournalKey, one)) {
            const double sum = fields.Number(sumKey);
            for (TRunningTotals::TRef level : levelRefs)
                totals.Add(level, sum);
        }
        if (currency) {
            const double sum = fields.Number(sumCurKey);
            for (TRunningTotals::TRef level : levelRefsCur)
                totals.Add(level, sum);
        }
        // Output after the totals have taken this row, so any total a section shows already
        // includes it.
        totals.OutputSection(QStringLiteral("Таблица"));
    }
    if (r.Broken)
        return;
    // The loop closes a group only when a later row changes it, so the groups still open are
    // closed here, innermost first.
    for (int level = 3; level >= 1; --level)
        if (!groups.Object[level].isEmpty())
            totals.OutputSection(QStringLiteral("ИтогОбъекта") + QString::number(level));
    totals.OutputSection(QStringLiteral("Итог"));
    // The summary of entries accumulates under the same name, so the journal's total is cleared
    // once it has been printed.
    totals.Set(total, 0.0);

    // The summary of entries: one line per entry combination, a total per credit account. The
    // journal's order is dropped before the filter, so that filtering does not sort the rows by it
    // once more before the summary's own order sorts them.
    set.ctClientDataSet1->SetIndexFieldNames(QString());
    // The same mark that let a row into the rouble total above, so the summary's lines break down
    // that total.
    TSummaryFilter filter(set, Equals(set, QStringLiteral("FORJE_"), QStringLiteral("1")));
    set.First();
    if (set.RecordCount() == 0) {
        // The order was dropped above and no summary follows to set another, so the journal's
        // order is put back. The filter goes when its object leaves the scope.
        set.SetIndexFields(journalOrder);
        totals.OutputSection(QStringLiteral("Подвал"));
        return;
    }
    totals.OutputSection(QStringLiteral("ШапкаПроводок"));
    // The currency leads the order, then the credit account, so a subtotal covers one credit
    // account in one currency.
    StartLedgerWalk(r, QStringLiteral("_CODECUR_;CODEACCCT_;CODANLCT1_;CODANLCT2_;CODEACCDT_;CODANLDT1_;CODANLDT2_"));
    totals.Set(total, 0.0);
    totals.Set(entryTotal, 0.0);
    if (currency) {
        totals.Set(totalCur, 0.0);
        totals.Set(entryTotalCur, 0.0);
    }
    // The first row supplies the line's codes and the currency before the loop starts, as in
    // WalkEntryLines(), so it does not look like a change.
    TEntryCodes line = TEntryCodes::Of(fields, codeKeys);
    QString symbol = LedgerText(fields.Value(symbolKey));
    line.Put(book, {0, 1, 2, 3, 4, 5});
    book.SetValue(QStringLiteral("СимволВалюты"), cds::Value(symbol));
    // Counts the lines already printed for the current credit account; the line still being summed
    // is not included.
    int lines = 0;
    const TRunningTotals::TRef totalRef = totals.Ref(total), entryRef = totals.Ref(entryTotal);
    const TRunningTotals::TRef totalCurRef = totals.Ref(totalCur), entryCurRef = totals.Ref(entryTotalCur);
    // Adds the current row to both the entry line and the credit account's subtotal. It has to run
    // after a change has been handled, or the row would land in the previous line's sums.
    const auto addEntrySums = [&] {
        const double sum = fields.Number(sumKey);
        totals.Add(totalRef, sum);
        totals.Add(entryRef, sum);
        if (currency) {
            const double cur = fields.Number(sumCurKey);
            totals.Add(totalCurRef, cur);
            totals.Add(entryCurRef, cur);
        }
    };
    while (NextLedgerRow(r)) {
        // the codes are read only where the line changes
        if (fields.TextIs(symbolKey, symbol) && line.Are(fields, codeKeys)) {
            addEntrySums();
            continue;
        }
        // The full codes are read only when the quick check fails, and are then compared once more
        // as text. If they turn out equal, neither block below runs and the row simply joins the
        // current line.
        const TEntryCodes row = TEntryCodes::Of(fields, codeKeys);
        const QString rowSymbol = LedgerText(fields.Value(symbolKey));
        if (row.Codes != line.Codes || rowSymbol != symbol) {
            totals.OutputSection(QStringLiteral("Проводка"));
            // Position 3 is left out, since the old credit account must stay in the book and in
            // line.Codes until the block below has compared it and printed its subtotal.
            for (size_t i : {0, 1, 2, 4, 5})
                line.Codes[i] = row.Codes[i];
            line.Put(book, {0, 1, 2, 4, 5});
            totals.Set(entryTotal, 0.0);
            if (currency)
                totals.Set(entryTotalCur, 0.0);
            ++lines;
        }
        // This block must follow the one above: the last line of the old account has to be printed
        // and counted before the account's subtotal.
        if (row.Codes[3] != line.Codes[3] || rowSymbol != symbol) {
            // An account with a single line gets no subtotal, as it would repeat that line. With
            // two lines, lines is 1 after the first change and 2 when the account changes, so the
            // subtotal prints.
            if (lines > 1)
                totals.OutputSection(QStringLiteral("ИтогПроводок"));
            totals.Set(total, 0.0);
            if (currency)
                totals.Set(totalCur, 0.0);
            symbol = rowSymbol;
            book.SetValue(QStringLiteral("СимволВалюты"), cds::Value(symbol));
            line.Codes[3] = row.Codes[3];
            line.Put(book, {3});
            lines = 0;
        }
        addEntrySums();
    }
    if (r.Broken)
        return;
    // The last line and its account are closed here, since no further row triggers it.
    totals.OutputSection(QStringLiteral("Проводка"));
    // The line just printed has not been counted in lines, hence the + 1. With one earlier line, 1
    // + 1 > 1 prints the subtotal; with none, 0 + 1 > 1 is false and it is skipped.
    if (lines + 1 > 1)
        totals.OutputSection(QStringLiteral("ИтогПроводок"));
    filter.Remove();
    totals.OutputSection(QStringLiteral("Подвал"));
}

void FillOperationsJournalForm(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const bool form0511802 = r.ReportKey == kForm0511802Key;
    SetLedgerPageHeader(r, r.ReportText2.trimmed());
    if (r.DataSet2) {
        // DataSet2 is optional; without it the administrator values and the date are not set here.
        r.SetAdministratorValues(r.DataSet2->GetFieldValue(QStringLiteral("_IDURL_")).toInt());
        // The date shown is the day after the stored one: an _EDATE_ of 31 March gives 1 April.
        book.SetValue(QStringLiteral("Дата"), cds::Value(r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate().addDays(1)));
    }
    book.SetValue(QStringLiteral("Разделитель"), cds::Value(r.ReportText1));
    Zero(book, {"Итог", "ИтогНСальдоДТ", "ИтогНСальдоКТ", "ИтогКСальдоДТ", "ИтогКСальдоКТ"});
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    // The row type leads the order, so the opening balances (0) come first, then the operations
    // (1), then the closing balances (2), as the sections have to follow each other on the form.
    StartLedgerWalk(r, QStringLiteral("_TYPE_;DOCDATE_;DOCNUM_;IDDOC_;CODEACCCT_;CODANLCT1_;CODANLCT2_;CODEACCDT_;CODANLDT1_;"
                                      "CODANLDT2_;CODEANL3_"));
    while (NextLedgerRow(r)) {
        const double sum = set.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        // Rows with a zero amount are left out whatever their type, so neither an operation nor a
        // balance of 0 gets a printed row.
        if (sum == 0)
            continue;
        // A balance row fills one side at most, so both are zeroed for each row; otherwise the
        // previous row's amount would remain in the other column.
        Zero(book, {"СальдоКТ", "СальдоДТ"});
        const int type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
        // True for a balance row that has no analytic object. Outside form 0511802 such a row is
        // both printed and added to the balance totals, while a balance with an object is only
        // printed.
        const bool ownBalance = set.GetFieldValue(QStringLiteral("_IDANL3_")).toInt() == 0;
        const bool debit = set.GetFieldValue(QStringLiteral("_IDACCDT_")).toInt() != 0;
        if (type == 1) {
            Add(book, "Итог", sum);
            book.OutputSection(QStringLiteral("Таблица"));
        } else if (type == 0 || type == 2) {
            const bool opening = type == 0;
            // Here the row's own two balance values stay at zero and only the total changes. An
            // opening 500 without an object adds 500 to "ИтогНСальдоДТ" even when the row has no
            // debit account; in the other form that row would go to "СальдоКТ" and
            // "ИтогНСальдоКТ".
            if (form0511802 && ownBalance) {
                // The form's balances without analytics go to the debit total of their side of the period.
                Add(book, opening ? "ИтогНСальдоДТ" : "ИтогКСальдоДТ", sum);
            } else {
                book.SetValue(debit ? QStringLiteral("СальдоДТ") : QStringLiteral("СальдоКТ"), cds::Value(sum));
                if (ownBalance)
                    Add(book, opening ? (debit ? "ИтогНСальдоДТ" : "ИтогНСальдоКТ") : (debit ? "ИтогКСальдоДТ" : "ИтогКСальдоКТ"),
                        sum);
            }
            book.OutputSection(opening ? QStringLiteral("СальдоНачало") : QStringLiteral("СальдоКонец"));
        }
    }
    if (r.Broken)
        return;
    book.OutputSection(QStringLiteral("Итог"));
    // WalkEntryLines() adds to "Итог" again, so the total just printed must not remain in it.
    Zero(book, {"Итог"});

    // The summary of entries: the first line and the further lines have sections of their own.
    TSummaryFilter filter(set, Equals(set, QStringLiteral("TYPE_"), QStringLiteral("1")) + QStringLiteral(" and ")
                                   + Equals(set, QStringLiteral("FORJE_"), QStringLiteral("1")));
    set.First();
    if (set.RecordCount() == 0) {
        book.OutputSection(QStringLiteral("Подвал"));
        return;
    }
    bool printed = false;
    // The flag is captured by reference and set after the first output, so the first call prints
    // "Проводка" and the later ones "Проводка_1".
    const bool done = WalkEntryLines(r, [&] {
        book.OutputSection(printed ? QStringLiteral("Проводка_1") : QStringLiteral("Проводка"));
        printed = true;
    });
    // On a break the filter is removed by the destructor; the explicit Remove() below serves the
    // normal path, before the footer.
    if (!done)
        return;
    filter.Remove();
    book.OutputSection(QStringLiteral("Подвал"));
}

namespace uOperationsJournals {

// The row sections that the side columns cross. Widening or deleting has to cover all five, or the
// header, data and total rows would no longer line up.
const QString kSummaryRows[] = {QStringLiteral("Шапка"), QStringLiteral("Объект"), QStringLiteral("Объект1"),
                                QStringLiteral("Таблица"), QStringLiteral("Итог")};

// The placeholders of a summary row section: opening balance, turnover totals, closing balance.
void SetSummaryRowCells(DnF1Book& book, const QString& row, bool withAccount)
{
    // Only the detail rows carry an account. In the placeholders, <_X_> names a field of the
    // book's data set, while &X& names a value set with SetValue().
    if (withAccount)
        book.SetTemplateCellText(1, 1, QStringLiteral("<_CODEACC_>"), row, QStringLiteral("Начало"));
    book.SetTemplateCellText(1, 2, QStringLiteral("<_BSALDOD_>"), row, QStringLiteral("Начало"));
    book.SetTemplateCellText(1, 3, QStringLiteral("<_BSALDOC_>"), row, QStringLiteral("Начало"));
    book.SetTemplateCellText(1, 1, QStringLiteral("<_DITOG_>"), row, QStringLiteral("ДебетИтог"));
    book.SetTemplateCellText(1, 1, QStringLiteral("<_CITOG_>"), row, QStringLiteral("КредитИтог"));
    // The closing balance has no column section of its own: it takes columns 2 and 3 of
    // "КредитИтог", beside the credit turnover in column 1.
    book.SetTemplateCellText(1, 2, QStringLiteral("<_ESALDOD_>"), row, QStringLiteral("КредитИтог"));
    book.SetTemplateCellText(1, 3, QStringLiteral("<_ESALDOC_>"), row, QStringLiteral("КредитИтог"));
}

// One side of the summary: a column per correspondent account, or none at all.
void ShapeSummarySide(TDNReport& r, DnF1Book& book, const QString& section, const QStringList* list,
                      const QString& prefix)
{
    // A null list is treated like an empty one, so a side the user left without accounts
    // disappears from every row section.
    const auto lines = CorrespondentLines(list ? *list : QStringList());
    const QStringList rows(std::begin(kSummaryRows), std::end(kSummaryRows));
    if (lines.empty()) {
        for (const QString& row : rows)
            book.DeleteColumnSection(row, section);
        return;
    }
    // Widened before the cells are written, because the loop addresses columns 1 to lines.size()
    // inside the section.
    r.WidenColumnSection(rows, section, int(lines.size()), &book);
    int k = 0;
    for (const auto& [code, id] : lines) {
        ++k;
        // For prefix D and id 12 the column gets the account's code in the header, <_D12> in the
        // detail row and &ID12& in the total row. The value ID12 starts at zero here and is
        // accumulated under the same name by FillCounterpartySummary().
        book.SetTemplateCellText(2, k, code, QStringLiteral("Шапка"), section);
        book.SetTemplateCellText(1, k, QStringLiteral("<_") + prefix + id + QLatin1Char('>'), QStringLiteral("Таблица"), section);
        book.SetTemplateCellText(1, k, QStringLiteral("&I") + prefix + id + QLatin1Char('&'), QStringLiteral("Итог"), section);
        book.SetValue(QStringLiteral("I") + prefix + id, cds::Value(0.0));
    }
}

// The summary of operations by budget classification code, section, contract and account, in a book
// of its own shown in its own window. False when the run was broken.
bool FillCounterpartySummary(TDNReport& r)
{
    // The summary's template is the catalogue's for the summary key; without one the book reports
    // the missing template and each section it is asked for.
    QString code;
    // The hook may be unset or leave the code empty; the summary key then serves as the template
    // code.
    if (TDNReportCustom::ChooseTemplateHook)
        TDNReportCustom::ChooseTemplateHook(kCounterpartySummaryKey, code);
    // The report owns the book until it is shown, so a break leaves nothing behind.
    DnF1Book* book = DnF1Book::Create1(&r, code.isEmpty() ? kCounterpartySummaryKey : code, &r, true, false);
    // The summary reads DataSet3, so its sorting and walking do not disturb the main data set,
    // which the journal uses afterwards.
    book->MainDataSet = r.DataSet3;
    for (const QString& row : {QStringLiteral("Объект"), QStringLiteral("Объект1"), QStringLiteral("Таблица")})
        SetSummaryRowCells(*book, row, row == QStringLiteral("Таблица"));
    book->SetTemplateCellText(1, 1, QStringLiteral("&IDITOG&"), QStringLiteral("Итог"), QStringLiteral("ДебетИтог"));
    book->SetTemplateCellText(1, 1, QStringLiteral("&ICITOG&"), QStringLiteral("Итог"), QStringLiteral("КредитИтог"));
    Zero(*book, {"IDITOG", "ICITOG"});
    ShapeSummarySide(r, *book, QStringLiteral("Кредит"), r.ReportList2, QStringLiteral("C"));
    ShapeSummarySide(r, *book, QStringLiteral("Дебет"), r.ReportList1, QStringLiteral("D"));
    // Built from the same lists as the columns, so the ids used for adding match the placeholders
    // written by ShapeSummarySide().
    const auto debit = CorrespondentLines(r.ReportList1 ? *r.ReportList1 : QStringList());
    const auto credit = CorrespondentLines(r.ReportList2 ? *r.ReportList2 : QStringList());
    book->OutputSection(QStringLiteral("Заголовок"));
    book->OutputSection(QStringLiteral("Шапка"));
    for (const char* name : {"КБК", "Объект", "Объект1"})
        book->SetValue(QString::fromUtf8(name), cds::Value(QString()));
    QString kbk, section, contract;
    // True while a section has been opened and its total row is still to be printed.
    bool open = false;
    if (TDnDataSet* set = r.DataSet3) {
        // This walk is set up by hand, as StartLedgerWalk() takes no data set: order, first row
        // and progress total, then NextLedgerRowOf() with the set named.
        set->SetIndexFields(QStringLiteral("_CODEKBK_;CODERAZDEL_;CODEDOG_;CODEACC_"));
        set->First();
        r.ProgressTotal = set->RecordCount();
        while (NextLedgerRowOf(r, *set)) {
            const QString rowKbk = LedgerText(set->GetFieldValue(QStringLiteral("_CODEKBK_")));
            const QString rowSection = LedgerText(set->GetFieldValue(QStringLiteral("_CODERAZDEL_")));
            const QString rowContract = LedgerText(set->GetFieldValue(QStringLiteral("_CODEDOG_")));
            if (rowKbk != kbk) {
                if (open)
                    book->OutputSection(QStringLiteral("Итог"));
                kbk = rowKbk;
                book->SetValue(QStringLiteral("КБК"), cds::Value(kbk));
                book->OutputSection(QStringLiteral("КБК"));
                // Section and contract are cleared so that the same codes under a new "КБК" open
                // their groups again.
                section.clear();
                contract.clear();
                book->SetValue(QStringLiteral("Объект"), cds::Value(QString()));
                book->SetValue(QStringLiteral("Объект1"), cds::Value(QString()));
                // The total of the old section has just been printed; without this the section
                // check below would print it a second time.
                open = false;
            }
            if (rowSection != section) {
                if (open)
                    book->OutputSection(QStringLiteral("Итог"));
                section = rowSection;
                book->SetValue(QStringLiteral("Объект"), cds::Value(section));
                book->OutputSection(QStringLiteral("Объект"));
                contract.clear();
                book->SetValue(QStringLiteral("Объект1"), cds::Value(QString()));
                // Totals run per section, not per contract, so they are zeroed where a section
                // opens, together with the values of all correspondent columns.
                Zero(*book, {"IDITOG", "ICITOG"});
                for (const auto& [code, id] : debit)
                    book->SetValue(QStringLiteral("ID") + id, cds::Value(0.0));
                for (const auto& [code, id] : credit)
                    book->SetValue(QStringLiteral("IC") + id, cds::Value(0.0));
                open = true;
            }
            // A new contract only prints a heading; it closes nothing, as contracts have no total
            // row.
            if (rowContract != contract) {
                contract = rowContract;
                book->SetValue(QStringLiteral("Объект1"), cds::Value(contract));
                book->OutputSection(QStringLiteral("Объект1"));
            }
            // Heading rows open their groups and add nothing.
            if (set->GetFieldValue(QStringLiteral("_IDACC_")).toInt() == 0)
                continue;
            Add(*book, "IDITOG", set->GetFieldValue(QStringLiteral("_DITOG_")).toDouble());
            Add(*book, "ICITOG", set->GetFieldValue(QStringLiteral("_CITOG_")).toDouble());
            // Each amount goes from the field _D or _C plus the id into the total ID or IC plus
            // the same id, which the "Итог" row prints.
            for (const auto& [code, id] : debit)
                book->SetValue(QStringLiteral("ID") + id, set->GetFieldValue(QStringLiteral("_D") + id), QStringLiteral("+"));
            for (const auto& [code, id] : credit)
                book->SetValue(QStringLiteral("IC") + id, set->GetFieldValue(QStringLiteral("_C") + id), QStringLiteral("+"));
            book->OutputSection(QStringLiteral("Таблица"));
        }
    }
    if (r.Broken)
        return false;
    // Closes the last section. With an empty or null DataSet3 the row is still printed, with the
    // zeros set before the walk.
    book->OutputSection(QStringLiteral("Итог"));
    book->OutputSection(QStringLiteral("Подвал"));
    // Works on a copy of the title, because replace() changes the string in place and the report's
    // own title has to stay as it is. A title without the phrase is used unchanged.
    r.ShowBook(QString(r.Title).replace(QStringLiteral("Журнал операций расчетов"), QStringLiteral("Свод операций по расчетам")),
               book);
    // Only this path deletes the book by hand; after a break it is left to the report that owns
    // it.
    DnF1Book::Cleanup(book);
    delete book;
    return true;
}

}  // namespace uOperationsJournals

void FillCounterpartyOperationsJournal(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    Zero(book, {"Итог", "ИтогЖурнала"});
    if (!r.ReportText1.isEmpty())
        book.SetValue(QStringLiteral("Разделитель"), cds::Value(QStringLiteral("(Отбор по КБК ") + r.ReportText1 + QLatin1Char(')')));
    book.SetValue(QStringLiteral("СубСчета"), cds::Value(r.ReportText2));
    static const char* const titles[][2] = {
        {"Журнал операций расчетов с поставщиками и подрядчиками", "Свод операций по расчетам с поставщиками и подрядчиками"},
        {"Журнал операций расчетов с дебиторами по доходам", "Свод операций по расчетам с дебиторами по доходам"},
        {"Журнал взаиморасчетов", "Журнал взаиморасчетов"},
    };
    // Without DataSet2 the variant is -1, so the range check below fails and no title is set. The
    // check also guards the index into titles, which has three rows.
    const int variant = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_VARIANT_")).toInt() : -1;
    if (variant >= 0 && variant <= 2) {
        book.SetValue(QStringLiteral("ЗаголовокОтчета"), cds::Value(QString::fromUtf8(titles[variant][0])));
        book.SetValue(QStringLiteral("ЗаголовокОтчета1"), cds::Value(QString::fromUtf8(titles[variant][1])));
    }
    // The summary runs first, in its own book; if it is broken, the journal is not started.
    if (!FillCounterpartySummary(r))
        return;

    // The journal: operations grouped by counterparty.
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    QString counterparty;
    book.SetValue(QStringLiteral("Объект"), cds::Value(counterparty));
    // The counterparty leads the order, so its operations form one group, listed by document
    // inside it.
    StartLedgerWalk(r, QStringLiteral("_CODEKAG_;DOCDATE_;DOCNUM_;IDDOC_;CODEACCCT_;CODANLCT1_;CODANLCT2_;CODEACCDT_;"
                                      "CODANLDT1_;CODANLDT2_"));
    while (NextLedgerRow(r)) {
        const QString code = LedgerText(set.GetFieldValue(QStringLiteral("_CODEKAG_")));
        if (code != counterparty) {
            // The first counterparty has no group before it to close, so the total row is printed
            // only from the second heading on.
            if (!counterparty.isEmpty()) {
                book.OutputSection(QStringLiteral("ИтогОбъекта"));
                Zero(book, {"Итог"});
            }
            counterparty = code;
            book.SetValue(QStringLiteral("Объект"), cds::Value(counterparty));
            book.OutputSection(QStringLiteral("Объект"));
        }
        // An unmarked operation is printed in the table but counts neither in the counterparty's
        // total nor in the journal's.
        if (LedgerText(set.GetFieldValue(QStringLiteral("_FORJE_"))) == QStringLiteral("1")) {
            const double sum = set.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            Add(book, "Итог", sum);
            Add(book, "ИтогЖурнала", sum);
        }
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (r.Broken)
        return;
    // Closes the last counterparty before the journal's total, since no later row does so.
    book.OutputSection(QStringLiteral("ИтогОбъекта"));
    book.OutputSection(QStringLiteral("ИтогЖурнала"));
    // Only "Итог" is cleared, as the entry summary adds to it again; "ИтогЖурнала" is not touched
    // by that walk.
    Zero(book, {"Итог"});

    // The summary of entries: one line per combination of accounts and codes, no subtotals.
    TSummaryFilter filter(set, Equals(set, QStringLiteral("FORJE_"), QStringLiteral("1")));
    set.First();
    if (set.RecordCount() == 0) {
        book.OutputSection(QStringLiteral("Подвал"));
        return;
    }
    if (!WalkEntryLines(r, [&] { book.OutputSection(QStringLiteral("ТаблицаПроводок")); }))
        return;
    filter.Remove();
    book.OutputSection(QStringLiteral("ИтогПроводок"));
    book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterOperationsJournals()
{
    // The lists repeat the section and value names that the routines use as literals, so a name
    // changed in a routine or in its template has to be changed here as well.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillCounterpartyOperationsJournal"), FillCounterpartyOperationsJournal,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Объект"), QStringLiteral("Таблица"),
         QStringLiteral("ИтогОбъекта"), QStringLiteral("ИтогЖурнала"), QStringLiteral("ТаблицаПроводок"),
         QStringLiteral("ИтогПроводок"), QStringLiteral("Подвал"),
         // the summary book's own
         QStringLiteral("КБК"), QStringLiteral("Объект1"), QStringLiteral("Итог"), QStringLiteral("Начало"),
         QStringLiteral("Дебет"), QStringLiteral("Кредит"), QStringLiteral("ДебетИтог"), QStringLiteral("КредитИтог")},
        {QStringLiteral("IDITOG"), QStringLiteral("ICITOG")});
    // One registration covers both the journal's key and the summary's, so values that only one of
    // the two books uses stand in the same list.
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"), kCounterpartySummaryKey},
        {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Итог"), QStringLiteral("СуммаПроводки"),
         QStringLiteral("СчетДебета"), QStringLiteral("КБКДебета"), QStringLiteral("КОСГУДебета"), QStringLiteral("СчетКредита"),
         QStringLiteral("КБККредита"), QStringLiteral("КОСГУКредита"), QStringLiteral("Объект"), QStringLiteral("Объект1"),
         QStringLiteral("ЗаголовокОтчета"), QStringLiteral("ЗаголовокОтчета1"), QStringLiteral("СубСчета"),
         QStringLiteral("ИтогЖурнала"), QStringLiteral("Разделитель"), QStringLiteral("КБК")});

    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillOtherOperationsJournal"), FillOtherOperationsJournal,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Объект1"), QStringLiteral("Объект2"),
         QStringLiteral("Объект3"), QStringLiteral("Таблица"), QStringLiteral("ИтогОбъекта1"), QStringLiteral("ИтогОбъекта2"),
         QStringLiteral("ИтогОбъекта3"), QStringLiteral("Итог"), QStringLiteral("ШапкаПроводок"), QStringLiteral("Проводка"),
         QStringLiteral("ИтогПроводок"), QStringLiteral("Подвал")},
        {QStringLiteral("СимволВалюты")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillOperationsJournalForm"), FillOperationsJournalForm,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("СальдоНачало"),
                                    QStringLiteral("Таблица"), QStringLiteral("СальдоКонец"), QStringLiteral("Итог"),
                                    QStringLiteral("Проводка"), QStringLiteral("Проводка_1"), QStringLiteral("Подвал")});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ")},
        {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Итог"), QStringLiteral("Итог1"),
         QStringLiteral("Итог2"), QStringLiteral("Итог3"), QStringLiteral("СуммаПроводки"), QStringLiteral("СчетДебета"),
         QStringLiteral("КБКДебета"), QStringLiteral("КОСГУДебета"), QStringLiteral("СчетКредита"), QStringLiteral("КБККредита"),
         QStringLiteral("КОСГУКредита"), QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Объект3"),
         QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")});
    // The currency variant shares its routine with the plain journal but has its own key and list,
    // which adds the "В" totals and the currency symbol.
    TDNReport::RegisterPrintValues(
        {kOtherCurrencyKey},
        {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Итог"), QStringLiteral("Итог1"),
         QStringLiteral("Итог2"), QStringLiteral("Итог3"), QStringLiteral("ИтогВ"), QStringLiteral("ИтогВ1"),
         QStringLiteral("ИтогВ2"), QStringLiteral("ИтогВ3"), QStringLiteral("Объект1"), QStringLiteral("Объект2"),
         QStringLiteral("Объект3"), QStringLiteral("СуммаПроводки"), QStringLiteral("СуммаПроводкиВ"),
         QStringLiteral("СимволВалюты"), QStringLiteral("СчетДебета"), QStringLiteral("КБКДебета"),
         QStringLiteral("КОСГУДебета"), QStringLiteral("СчетКредита"), QStringLiteral("КБККредита"),
         QStringLiteral("КОСГУКредита")});
    // Two forms share this list and one routine; the routine tells them apart by comparing
    // ReportKey with kForm0511802Key.
    TDNReport::RegisterPrintValues(
        {kForm0511802Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072")},
        {QStringLiteral("Период"), QStringLiteral("ИтогНСальдоДТ"), QStringLiteral("ИтогНСальдоКТ"),
         QStringLiteral("ИтогКСальдоДТ"), QStringLiteral("ИтогКСальдоКТ"), QStringLiteral("Итог"),
         QStringLiteral("СуммаПроводки"), QStringLiteral("АдминистраторКод"), QStringLiteral("Дата"),
         QStringLiteral("АдминистраторНаименование"), QStringLiteral("Разделитель"), QStringLiteral("СчетДебета"),
         QStringLiteral("КБКДебета"), QStringLiteral("КОСГУДебета"), QStringLiteral("СчетКредита"),
         QStringLiteral("КБККредита"), QStringLiteral("КОСГУКредита"), QStringLiteral("Исполнитель"),
         QStringLiteral("СальдоДТ"), QStringLiteral("СальдоКТ"), QStringLiteral("ИсполнительДолжность")});
}
