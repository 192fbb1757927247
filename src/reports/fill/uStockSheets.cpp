/*
 * Keeps nested report groups with their running totals and prints the stock balance, turnover and
 * summary sheets with them. TStockGroups holds a text and a set of sums for each level; when a key
 * changes, the levels are closed from the deepest outwards, each printing its total and starting
 * again from zero. TStockSheet joins these groups to the report table for one run and handles
 * heading, sorting, grouping and item lines. The rows must be sorted by the group keys, outermost
 * first, or a group would be closed and opened again several times. Finish ends a run by closing
 * whatever is still open.
 */
#include "reports/fill/uStockSheets.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>
#include <QHash>

#include <array>
#include <iterator>
#include <limits>

// Both arrays have one place more than the deepest level, as index 0 is the total above all
// groups. Sums takes its size from the member Counters, the argument having been moved into it, so
// Counters must stay declared before Sums.
TStockGroups::TStockGroups(TDNReport& report, int deepest, QStringList counters, bool optionalTotals)
    : R(report), Book(*report.Book), Deepest(deepest), Counters(std::move(counters)), OptionalTotals(optionalTotals),
      Objects(size_t(deepest) + 1), Sums(size_t(Counters.size()), std::vector<double>(size_t(deepest) + 1, 0.0))
{
    // Blanks the group texts in the book at the start. Level 0 has no text and is passed over.
    for (int n = 1; n <= Deepest; ++n)
        Book.SetValue(QStringLiteral("Объект") + Suffix(n), cds::Value(QString()));
}

void TStockGroups::SetObject(int level, const QString& text)
{
    // The text is kept twice, here to compare with the next row and in the book to be printed, so
    // levels should be changed only through this method.
    Objects[level] = text;
    Book.SetValue(QStringLiteral("Объект") + Suffix(level), cds::Value(text));
}

QString TStockGroups::AccountText(const QString& code) const
{
    // The text comes back through the second argument.
    QString text;
    R.AccountCodeText(code, text);
    return text;
}

void TStockGroups::SetAccountObject(int level, const QString& code)
{
    SetObject(level, AccountText(code));
}

void TStockGroups::WriteCounters(int level)
{
    // A value's name is the counter's name with the level's suffix, so "ИтогКол" on level 2 is
    // written as "ИтогКол2".
    for (int c = 0; c < Counters.size(); ++c)
        Book.SetValue(Counters[c] + Suffix(level), cds::Value(Sums[c][level]));
}

void TStockGroups::WriteCounters()
{
    for (int n = 0; n <= Deepest; ++n)
        WriteCounters(n);
}

// Ends the groups from the deepest level up to the given one and leaves the levels above it
// running. With two levels, Close(1) deals with level 2, then level 1, and the sums of level 0 go
// on. Nothing is passed upwards here: a level's sums are simply cleared.
void TStockGroups::Close(int from)
{
    for (int n = Deepest; n >= from; --n) {
        const QString total = QStringLiteral("Итог") + Suffix(n);
        // A level without a text has no open group and prints no total, while level 0 has no text
        // to test. With optional totals a section missing from the template is skipped as well.
        if ((n == 0 || !Objects[n].isEmpty()) && (!OptionalTotals || Book.SectionExists(total))) {
            WriteCounters(n);
            // Runs after the counters are written and before the total goes out, so the caller can
            // add values of its own to the line.
            if (BeforeTotal)
                BeforeTotal();
            Book.OutputSectionRows(total);
        }
        // Cleared only after the total, which may still show the group's name. The empty text also
        // makes the next row count as a new group.
        if (n > 0)
            SetObject(n, QString());
        // Done even when no total was printed, so that amounts do not leak into the next group.
        for (auto& sums : Sums)
            sums[n] = 0;
        WriteCounters(n);
    }
}

void TStockGroups::Finish()
{
    // A stopped run gets no closing totals, as they would cover only part of the rows.
    if (!R.Broken)
        Close(0);
}

// Keeps an account on level parentLevel + 1 and its parent on parentLevel, and tells whether the
// account is new. Going from 10.1 to 10.2 under the same parent closes the account level only;
// going on to 60.1 under another parent closes both.
bool TStockGroups::AccountStep(int parentLevel, const QString& code, int accountId)
{
    const QString account = AccountText(code);
    if (Objects[parentLevel + 1] == account)
        return false;
    QString parentCode;
    R.ParentAccountCode(accountId, parentCode);
    const QString parent = AccountText(parentCode);
    if (Objects[parentLevel] != parent) {
        // The account level is tested too, since an account without a parent leaves the parent's
        // text empty while its own group is open.
        if (!Objects[parentLevel].isEmpty() || !Objects[parentLevel + 1].isEmpty())
            Close(parentLevel);
    } else if (!Objects[parentLevel + 1].isEmpty()) {
        Close(parentLevel + 1);
    }
    // The new texts are set after the closing, which would have wiped them, and the old ones were
    // needed for the totals.
    SetObject(parentLevel + 1, account);
    SetObject(parentLevel, parent);
    return true;
}

namespace uStockSheets {

// The amounts of the turnover sheets: the report-table column and its counter.
const std::pair<const char*, const char*> kTurnover[] = {
    {"_BCOL_", "ИтогКолН"},   {"_BSUMSEB_", "ИтогСумН"}, {"_ECOL_", "ИтогКолК"},  {"_ESUMSEB_", "ИтогСумК"},
    {"_DEBCOL_", "ИтогКолП"}, {"_DEBSUM_", "ИтогСумП"},  {"_CREDCOL_", "ИтогКолР"}, {"_CREDSUM_", "ИтогСумР"},
};

// Gives the names in the order of kTurnover, so a counter's index is also the index of its column
// in AmountKeys. They are read as UTF-8 because they are not Latin-1 like the field names.
QStringList TurnoverCounters()
{
    QStringList names;
    for (const auto& [field, counter] : kTurnover)
        names << QString::fromUtf8(counter);
    return names;
}

// One run of a stock sheet over the report table.
class TStockSheet
{
public:
    // Takes references through r.Book and r.MainDataSet, so the caller must have checked both. The
    // field keys are found once here and not by name on every row; Row is declared before them
    // because their initialisation uses it. Total sections are not optional in these sheets.
    TStockSheet(TDNReport& r, int deepest, const QStringList& counters)
        : R(r), Book(*r.Book), Set(*r.MainDataSet), Groups(r, deepest, counters, false), Row(*r.MainDataSet),
          PersonKey(Row.Key(QStringLiteral("_CODEMOL_"))), AccountKey(Row.Key(QStringLiteral("_CODEACC_"))),
          BudgetKey(Row.Key(QStringLiteral("_ISKBK_"))), ItemKey(Row.Key(QStringLiteral("_FULLNOMER_"))),
          DetailKey(Row.Key(QStringLiteral("_DETEIL_"))), DateKey(Row.Key(QStringLiteral("_POSTDATE_")))
    {
        for (size_t c = 0; c < AmountKeys.size(); ++c)
            AmountKeys[c] = Row.Key(QString::fromLatin1(kTurnover[c].first));
    }
    TDNReport& R;
    DnF1Book& Book;
    TDnDataSet& Set;
    TStockGroups Groups;
    QString Person;
    // The report table's fields read on every row.
    TDnFieldReader Row;
    TDnFieldReader::TKey PersonKey, AccountKey, BudgetKey, ItemKey, DetailKey, DateKey;
    std::array<TDnFieldReader::TKey, std::size(kTurnover)> AmountKeys;
    // The code of the account last stepped to and its group's text then.
    QString AccountCode, AccountObject;
    // The receipt date's text by day (as the value it is set as), and the day whose text the
    // book holds (kNoDay: none, an empty text).
    QHash<qint64, cds::Value> DateTexts;
    // The lowest 64-bit number, which no valid date has as its day number.
    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
    qint64 DateWritten = kNoDay;
    // Tells "nothing written yet" from "an empty date written", which DateWritten alone cannot do:
    // a first row without a date would otherwise leave the value unset.
    bool DateKnown = false;

    QString Field(const char* key) { return LedgerText(Row.Value(key)); }
    double Amount(const char* key) { return Row.Value(key).toDouble(); }
    // Only the text "1" means yes; an empty or other value means no.
    bool Param(const char* key) const
    {
        return LedgerText(R.DataSet2->GetFieldValue(QString::fromLatin1(key))) == QStringLiteral("1");
    }
    bool ByPerson() const { return R.DataSet2->GetFieldValue(QStringLiteral("_IDMOL1_")).toInt() != 0; }

    // Removes the batch-number and receipt-date columns the user did not ask for; the variant.
    void Head(bool withReceiptDate)
    {
        if (!Param("_ISNUM_"))
            Book.DeleteColumnSection(QString(), QStringLiteral("НомерПартии"));
        if (withReceiptDate && !Param("_ISDATE_"))
            Book.DeleteColumnSection(QString(), QStringLiteral("ДатаПоступления"));
        Book.SetValue(QStringLiteral("Вариант"), cds::Value(R.ReportText2));
    }
    void OutputHead(const QString& filter, bool printTitles)
    {
        Book.SetValue(QStringLiteral("Фильтр"), cds::Value(filter));
        Book.OutputSectionRows(QStringLiteral("Заголовок"));
        Book.OutputSectionRows(QStringLiteral("Шапка"), false, printTitles);
    }
    // Uses the current Person, so PersonBlock assigns it before putting out the heading.
    QString PersonFilter() const { return R.ReportText1 + QStringLiteral(" МОЛ: ") + Person + QLatin1Char(';'); }
    // A new responsible person closes the previous one's sheet and starts a page of its own.
    void PersonBlock()
    {
        // The rows of one person follow each other: the code is compared where the row keeps it.
        if (Row.TextIs(PersonKey, Person))
            return;
        // The raw text may differ from the kept code only by surrounding blanks, so the trimmed
        // text is compared before a new page is started.
        const QString person = LedgerText(Row.Value(PersonKey));
        if (person == Person)
            return;
        // There is nothing to close before the first person.
        if (!Person.isEmpty())
            Groups.Close(0);
        Book.AddPageBreak();
        Person = person;
        OutputHead(PersonFilter(), false);
    }
    void AccountGroup()
    {
        // The rows of one account follow each other: while the code is the one stepped to last
        // and its group still stands, the step would find the same account's text and change nothing.
        if (!AccountCode.isNull() && Row.TextIs(AccountKey, AccountCode) && Groups.Object(2) == AccountObject)
            return;
        const QString code = LedgerText(Row.Value(AccountKey));
        // Level 1 holds the parent account and level 2 the account itself.
        if (Groups.AccountStep(1, code, Row.Value("_IDACC_").toInt()))
            Book.OutputSectionRows(QStringLiteral("Объект2"));
        AccountCode = code;
        // Read back after the step, so that the test above compares with what the group really
        // holds.
        AccountObject = Groups.Object(2);
    }
    // The receipt date's text, made once for each day and written only when the day changes
    // (two days of the same text set it again as it stands).
    void ReceiptDate()
    {
        const QDate date = Row.Date(DateKey);
        const qint64 day = date.isValid() ? date.toJulianDay() : kNoDay;
        // Rows of the same day leave the book's value as it is.
        if (DateKnown && day == DateWritten)
            return;
        static const cds::Value kNoDate{QString()};
        const cds::Value* text = &kNoDate;
        if (date.isValid()) {
            auto known = DateTexts.constFind(day);
            if (known == DateTexts.constEnd())
                known = DateTexts.insert(day, cds::Value(FormatDateText(true, date)));
            // Points into the hash, where a later insertion may move the entries, so it is used
            // before this call ends and not kept.
            text = &*known;
        }
        DateWritten = day;
        DateKnown = true;
        Book.SetValue(QStringLiteral("ДатаПоступления"), *text);
    }
    // Sorts by the list (with the person first when grouping by person); the progress total.
    void Sort(const QString& list)
    {
        // The list is given without its leading underscore, which is put before whichever field
        // comes first: "_CODEACC_;..." or "_CODEMOL_;CODEACC_;...".
        StartLedgerWalk(R, QLatin1Char('_') + (ByPerson() ? QStringLiteral("CODEMOL_;") : QString()) + list);
    }
    // An item row below the top level of the item tree is printed but not totalled.
    bool TopLevel() { return !Row.Contains(ItemKey, QLatin1Char('\\')); }
    bool BudgetLine() { return Row.TextIs(BudgetKey, kOne); }
    inline static const QString kOne = QStringLiteral("1");
    // The groups of a row: its person's page and its account.
    void GroupRow()
    {
        // The person goes first: a change of person closes the account groups, and the account's
        // step then opens its group on the new page.
        PersonBlock();
        AccountGroup();
    }
    // Outputs an item row (a budget classification code's line in its own section); true when the
    // row's amounts join the totals.
    bool ItemRow()
    {
        // The date must be in the book before either item section goes out.
        ReceiptDate();
        // Such a line is printed but never summed.
        if (BudgetLine()) {
            Book.OutputSectionRows(QStringLiteral("Таблица_1"));
            return false;
        }
        Book.OutputSectionRows(QStringLiteral("Таблица"));
        return TopLevel();
    }
};

}  // namespace uStockSheets

using namespace uStockSheets;

// Prints closing quantities and amounts by account and, if asked, by person. Beside the group
// totals it keeps two sums for the whole sheet, which the groups cannot give because their level 0
// starts again with each person.
void FillStockBalanceSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    TStockSheet s(r, 2, {QStringLiteral("ИтогКол"), QStringLiteral("ИтогСум")});
    s.Head(true);
    const bool byPerson = s.ByPerson();
    s.Sort(QStringLiteral("CODEACC_;CODEKBK_;IDKBK_;FULLNOMER_;SUMSEB_"));
    // By person the heading is left to PersonBlock, which puts it out when the first person's code
    // appears.
    if (!byPerson)
        s.OutputHead(r.ReportText1, true);
    double sheetCol = 0, sheetSum = 0;   // "ИтогКол3", "ИтогСум3": the whole sheet, never reset
    // Refreshes the sheet's sums before each total line. With persons at 10 and 5, "ИтогКол" reads
    // 10 and then 5, while "ИтогКол3" reads 10 and then 15.
    s.Groups.BeforeTotal = [&] {
        r.Book->SetValue(QStringLiteral("ИтогКол3"), cds::Value(sheetCol));
        r.Book->SetValue(QStringLiteral("ИтогСум3"), cds::Value(sheetSum));
    };
    while (NextLedgerRow(r)) {
        s.GroupRow();
        if (!s.ItemRow())
            continue;
        const double col = s.Amount("_ECOL_"), sum = s.Amount("_ESUMSEB_");
        // Index 0 is the quantity and 1 the amount, as in the list given to the constructor.
        s.Groups.Add(0, col);
        s.Groups.Add(1, sum);
        sheetCol += col;
        sheetSum += sum;
    }
    s.Groups.Finish();
}

// Prints opening, receipt, issue and closing figures by account and, if asked, by person, with
// detail lines among the items. Only top-level item lines reach the totals.
void FillStockTurnoverSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    TStockSheet s(r, 2, TurnoverCounters());
    s.Head(true);
    const bool byPerson = s.ByPerson();
    s.Sort(QStringLiteral("CODEACC_;CODEKBK_;IDKBK_;FULLNOMER_;SUMSEB_;NPP_;DETEIL_;DOCNUM_"));
    if (!byPerson) {
        s.OutputHead(r.ReportText1, true);
    } else {
        // The first person's head without a page break before it.
        if (r.MainDataSet->Fetch(true))
            s.Person = s.Field("_CODEMOL_");
        r.MainDataSet->First();
        s.OutputHead(s.PersonFilter(), false);
    }
    while (NextLedgerRow(r)) {
        // Comes before the test for details, so a detail line also falls under the right person
        // and account.
        s.GroupRow();
        const int detail = int(s.Row.Integer(s.DetailKey));
        if (detail == 1) {
            // The corresponding account is shown only on details of the first kind, so it is set
            // just before their section.
            r.SetCellText(QStringLiteral("КорСчет"), s.Field("_CODEACCKS_"), false);
            r.Book->OutputSectionRows(QStringLiteral("Детализация1"));
            continue;
        }
        if (detail == 2) {
            r.Book->OutputSectionRows(QStringLiteral("Детализация2"));
            continue;
        }
        if (!s.ItemRow())
            continue;
        // The eight amounts of kTurnover: c picks the column and the counter of the same place.
        for (int c = 0; c < 8; ++c)
            s.Groups.Add(c, s.Row.Number(s.AmountKeys[size_t(c)]));
    }
    s.Groups.Finish();
}

// Groups by warehouse on level 1 and by person on level 2, and puts out no line for a single item:
// its rows only feed the totals. It sets the groups itself, without the account and person steps
// of the other two sheets.
void FillStockSummarySheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    TStockSheet s(r, 2, TurnoverCounters());
    r.Book->SetValue(QStringLiteral("Вариант"), cds::Value(r.ReportText2));
    s.OutputHead(r.ReportText1, true);
    // This list goes straight to the walk and not through Sort, so it carries its own leading
    // underscore and no person is put in front.
    StartLedgerWalk(r, QStringLiteral("_CODEKBK_;IDKBK_;CODESCLAD_;CODEMOL_;IDNOM_"));
    while (NextLedgerRow(r)) {
        if (s.BudgetLine()) {
            // The line of a budget classification code sorts before the code's items.
            if (!s.Groups.Object(1).isEmpty())
                s.Groups.Close(1);
            r.Book->OutputSectionRows(QStringLiteral("Итог3"));
            continue;
        }
        const QString store = s.Field("_CODESCLAD_");
        if (s.Groups.Object(1) != store) {
            // Closing level 1 empties level 2 as well, so the same person in the next warehouse is
            // a new group.
            if (!s.Groups.Object(1).isEmpty())
                s.Groups.Close(1);
            s.Groups.SetObject(1, store);
        }
        const QString person = s.Field("_CODEMOL_");
        if (s.Groups.Object(2) != person) {
            if (!s.Groups.Object(2).isEmpty())
                s.Groups.Close(2);
            s.Groups.SetObject(2, person);
        }
        // Every row other than a budget line is summed here, with no test for nested items.
        for (int c = 0; c < 8; ++c)
            s.Groups.Add(c, s.Row.Number(s.AmountKeys[size_t(c)]));
    }
    s.Groups.Finish();
}

// Registers the three routines with their sections, then the values each report may print. A
// section or value name changed in the code above has to be changed here too.
void RegisterStockSheets()
{
    const QStringList turnover = TurnoverCounters();
    QStringList counters;
    // Each counter is named for level 1, level 2 and the whole: "ИтогКолН1", "ИтогКолН2",
    // "ИтогКолН". The eight counters make 24 names.
    for (const QString& c : turnover)
        counters << c + QStringLiteral("1") << c + QStringLiteral("2") << c;
    // Here the two sums of the whole sheet are registered as values along with the routine, since
    // BeforeTotal sets them outside the groups' counters.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillStockBalanceSheet"), FillStockBalanceSheet,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Объект2"), QStringLiteral("Таблица"),
         QStringLiteral("Таблица_1"), QStringLiteral("Итог2"), QStringLiteral("Итог1"), QStringLiteral("Итог"),
         QStringLiteral("НомерПартии"), QStringLiteral("ДатаПоступления")},
        {QStringLiteral("ИтогКол3"), QStringLiteral("ИтогСум3")});
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillStockTurnoverSheet"), FillStockTurnoverSheet,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Объект2"), QStringLiteral("Детализация1"),
         QStringLiteral("Детализация2"), QStringLiteral("Таблица"), QStringLiteral("Таблица_1"), QStringLiteral("Итог2"),
         QStringLiteral("Итог1"), QStringLiteral("Итог"), QStringLiteral("НомерПартии"), QStringLiteral("ДатаПоступления")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStockSummarySheet"), FillStockSummarySheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Итог3"),
                                    QStringLiteral("Итог2"), QStringLiteral("Итог1"), QStringLiteral("Итог")});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ")},
        {QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Вариант"), QStringLiteral("Фильтр"),
         QStringLiteral("ДатаПоступления"), QStringLiteral("ИтогКол1"), QStringLiteral("ИтогКол2"), QStringLiteral("ИтогКол"),
         QStringLiteral("ИтогСум1"), QStringLiteral("ИтогСум2"), QStringLiteral("ИтогСум")});
    // Two report keys share one list of values.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"),
                                    QStringLiteral("ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ")},
                                   QStringList{QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Период"),
                                               QStringLiteral("КорСчет"), QStringLiteral("Вариант"), QStringLiteral("Фильтр"),
                                               QStringLiteral("ДатаПоступления")}
                                       + counters
                                       + QStringList{QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ")},
                                   QStringList{QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Период"),
                                               QStringLiteral("Вариант"), QStringLiteral("Фильтр")}
                                       + counters);
}
