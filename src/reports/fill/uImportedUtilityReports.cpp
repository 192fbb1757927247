/*
 * Fills workbook templates for the utility reports: debts, limits, limit usage, calculation and
 * consumption by months. The simpler reports hand a sort order and a table of row kinds to
 * FillByKind, which walks the data set once and prints one section per row. The consumption report
 * and the limits by item first multiply a template column section per month or per item, and only
 * then print rows, because the printed sections must already have their final columns. The
 * routines share the report's book, its main data set and the Broken flag, which ends the filling
 * early. RegisterImportedUtilityReports makes the entry points known to the report engine by name.
 */
#include "reports/fill/uImportedUtilityReports.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uTextUtils.h"
#include "platform/workbook/uF1Format.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uImportedReports.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace uImportedUtilityReports {

// Reads the field through LedgerText, and QString::toInt yields 0 for empty or non-numeric text. A
// missing number is therefore the same as 0 here, which matters where 0 is tested as a case of its
// own: the institution number, the limit group and the row kind.
int UtilityInt(TDnDataSet& set, const char* key)
{
    return LedgerText(set.GetFieldValue(QString::fromLatin1(key))).toInt();
}

double UtilityAmount(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

// An empty mode replaces the value of the name; the callers that keep running sums pass "+"
// instead.
void PutUtilityValue(DnF1Book& book, const QString& name, const cds::Value& value, const QString& mode = QString())
{
    book.SetValue(name, value, mode);
}

// One section per report row by its kind: kinds From..To output Section.
struct TKindSection
{
    // Both ends are included, so a single kind is written with From equal to To, as in {1, 1,
    // ...}.
    int From, To;
    // UTF-8 text, decoded with fromUtf8 before it is used as a section name.
    const char* Section;
};

// The years around the parameters' end date and the caption of the chosen institution.
void SetUtilityValues(TDNReport& r)
{
    const int year = ImportedReportYear(r);
    PutUtilityValue(*r.Book, QStringLiteral("Год"), cds::Value(year));
    PutUtilityValue(*r.Book, QStringLiteral("ГодПред"), cds::Value(year - 1));
    PutUtilityValue(*r.Book, QStringLiteral("ГодСлед"), cds::Value(year + 1));
    SetSubordinateCaption(r, false);
}

// Walks the rows in the given order and prints, for each, the section of the first range in the
// table that holds its kind; a kind outside the ranges prints nothing. The order of the printed
// lines thus comes from the sort order alone, not from the order of the table. With
// consolidatedBold set, "Таблица_" lines whose institution number is 0 are printed bold.
void FillByKind(TDNReport& r, const QString& order, const QString& title, const QString& header,
                const std::vector<TKindSection>& sections, bool consolidatedBold = false)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    SetUtilityValues(r);
    r.ProgressCount = 0;
    // Some callers end the order with a semicolon; it is cut off so that the index has no empty
    // last field.
    QString index = order;
    while (index.endsWith(u';'))
        index.chop(1);
    StartLedgerWalk(r, index);
    book.OutputSection(title, false, false);
    book.OutputSection(header, false, false);
    while (NextLedgerRow(r)) {
        const int kind = UtilityInt(set, "_TYPE_");
        for (const TKindSection& s : sections) {
            if (kind < s.From || kind > s.To)
                continue;
            const QString section = QString::fromUtf8(s.Section);
            const bool bold = consolidatedBold && section.startsWith(QStringLiteral("Таблица_"))
                              && UtilityInt(set, "_IDPODVUCH_") == 0;
            book.OutputSection(section, bold, false);
            // One row gives at most one section, so where ranges overlap the earlier entry wins.
            break;
        }
    }
    // An interrupted walk leaves the report without its footer.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"), false, false);
}

// ---- the consumption by months ----

// The shading of alternate institutions: the template's cells (18, 3) and (19, 3).
struct TShading
{
    // The zero defaults are what ShadeRows receives when the book has no template to read the
    // patterns from.
    int Style = 0;
    uint32_t Foreground = 0, Background = 0;
};

// Reads the two patterns from the template itself, so changing the look of the alternating blocks
// means changing those two template cells. Index 0 serves the first institution, index 1 the
// second, then they take turns.
std::array<TShading, 2> RememberShadingPatterns(DnF1Book& book)
{
    std::array<TShading, 2> shadings{};
    TF1Book61* t = book.Template();
    if (!t)
        return shadings;
    for (int i = 0; i < 2; ++i) {
        const TF1Format& f = t->CellFormat(t->Sheet(), 18 + i, 3);
        shadings[size_t(i)] = {f.PatternStyle, f.PatternFG, f.PatternBG};
    }
    return shadings;
}

// The line key of a report row: target article, institution, kind of limit, supplier, source.
QString UtilityRowKey(TDnDataSet& set)
{
    return LedgerText(set.GetFieldValue(QStringLiteral("_KCSR_"))) + QString::number(UtilityInt(set, "_IDPODVUCH_"))
           + QString::number(UtilityInt(set, "_IDLIMKIND_")) + QString::number(UtilityInt(set, "_IDKAG_"))
           + LedgerText(set.GetFieldValue(QStringLiteral("_IFIN_")));
}

// The sum of a column over the three lines below a group line (4, 8 and 12 rows down).
QString GroupSumFormula(int col, int row)
{
    const QString letters = SpreadsheetColumnName(col);
    return letters + QString::number(row + 4) + u'+' + letters + QString::number(row + 8) + u'+' + letters
           + QString::number(row + 12);
}

// An empty block, such as first 12 and last 11, is skipped. The selection covers the full width of
// the sheet, and at least one column when LastCol gives 0.
void ShadeRows(DnF1Book& book, int first, int last, const TShading& shading)
{
    if (first > last || first < 1)
        return;
    book.SetSelection(first, 1, last, std::max(1, book.LastCol()));
    book.SetPattern(shading.Style, shading.Foreground, shading.Background);
}

// Trimming lets indexOf find a month later by exact text. The sort compares text, which is date
// order as long as the day numbers have the same number of digits.
QStringList SortedDays(const QStringList& days)
{
    QStringList sorted = days;
    for (QString& d : sorted)
        d = d.trimmed();
    sorted.sort();
    return sorted;
}

// Prints one line per row key and spreads the months over column pairs. The caller has checked the
// book and the main data set. The column copies come first, then the walk that prints lines and
// enters amounts, and last the formulas of the total lines, which need row numbers known only
// after the walk.
void FillConsumptionByMonths(TDNReport& r)
{
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    r.ProgressCount = 0;
    r.ProgressTotal = set.RecordCount();
    r.ProgressCaption = QStringLiteral("Печатная форма");
    SetUtilityValues(r);
    const QStringList rowSections = {QStringLiteral("Шапка"),     QStringLiteral("Группа_0"), QStringLiteral("Группа_1"),
                                     QStringLiteral("Группа_2"),  QStringLiteral("Таблица_1"), QStringLiteral("Итого"),
                                     QStringLiteral("Итого_гр1"), QStringLiteral("Итого_гр2")};
    // The position of a month in these lists is its column pair, both when the headings are copied
    // and when the amounts are entered, so the lists must not be reordered in between.
    const QStringList planned = SortedDays(r.ExtraObjectList);
    const QStringList actual = SortedDays(r.ExtraNumberList);
    const QDate forecast = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_BDATEP_")).toDate() : QDate();
    CopyColumnSectionPerItem(book, QStringLiteral("МесяцПлан"), rowSections, int(planned.size()), [&](int j) {
        const QDate month = DateOfDayNumber(planned.at(j));
        // Counts months from the start of the forecast, beginning with 1. For a start in November
        // 2023, January 2024 gives 1 * 12 + 1 - 11 + 1 = 3.
        const int number = (month.year() - forecast.year()) * 12 + month.month() - forecast.month() + 1;
        PutUtilityValue(book, QStringLiteral("Месяц"),
                 cds::Value(QStringLiteral("Прогноз потребления на ") + QString::number(number)
                            + QStringLiteral(" месяц прогнозируемого периода")));
    });
    CopyColumnSectionPerItem(book, QStringLiteral("МесяцФакт"), rowSections, int(actual.size()), [&](int j) {
        const QDate month = DateOfDayNumber(actual.at(j));
        // a handed-over text that is no day number leaves the heading empty
        PutUtilityValue(book, QStringLiteral("Месяц"),
                 cds::Value(month.isValid() ? MonthName(month.month(), true) + u' ' + QString::number(month.year()) : QString()));
    });
    const int p = int(planned.size());
    // First column of the planned months. The actual pairs start at column 14, and three columns
    // stand between them and the planned ones. With 3 actual months the pairs take 14 to 19,
    // columns 20 to 22 lie between, and c0 is 2 * 3 + 17 = 23.
    const int c0 = 2 * int(actual.size()) + 17;
    StartLedgerWalk(r, QStringLiteral("_KCSR_;IDPODVUCH_;IDLIMGRP_;IDLIMKIND_;IDKAG_;IFIN_;TYPE_;MONTH_"));
    // Without records just the footer is printed, with no heading and no shading.
    if (r.ProgressTotal == 0) {
        book.OutputSection(QStringLiteral("Подвал"), false, false);
        return;
    }
    // Read before any line is shaded, and kept for the whole walk.
    const std::array<TShading, 2> shadings = RememberShadingPatterns(book);
    int shading = 0;
    int institution = 0;
    int blockStart = book.CurrentRow + 1;
    book.OutputSection(QStringLiteral("Заголовок"), false, false);
    book.OutputSection(QStringLiteral("Шапка"), false, false);
    // the "Итого" and "Итого_гр1" rows: the source of finance and the row number
    std::vector<std::pair<QString, int>> sourceTotals, groupTotals;
    QString lastKey;
    bool first = true;
    while (NextLedgerRow(r)) {
        // The kind carries two facts: its range chooses the section of the line, and its remainder
        // by 3 tells what the amount is. Kinds 18 to 20 open "Таблица_1"; of these 19 is an actual
        // amount, 20 a planned one, and 18 prints the line without entering an amount.
        const int kind = UtilityInt(set, "_TYPE_");
        if (kind > 35)
            continue;
        const QString ifin = LedgerText(set.GetFieldValue(QStringLiteral("_IFIN_")));
        // A new key starts a new line, and its section comes from the kind of the first row with
        // that key. Later rows of the key only add cells to the current row, which is why rows of
        // one line must come next to each other in the walk.
        if (const QString key = UtilityRowKey(set); first || key != lastKey) {
            first = false;
            lastKey = key;
            // Set before the branches below, since each of them outputs a section that may show
            // these values.
            PutUtilityValue(book, QStringLiteral("ИФ"), cds::Value(ifin));
            QString group = book.ReadFieldValue(QStringLiteral("ГРУППАВИДЛИМИТА")).toString().trimmed();
            if (group == QStringLiteral("Вода"))
                group = QStringLiteral("Вода и стоки");
            PutUtilityValue(book, QStringLiteral("ГруппаЛимитов"), cds::Value(group));
            if (kind <= 11) {
                const bool grouped = UtilityInt(set, "_IDLIMGRP_") != 0;
                book.OutputSection(grouped ? QStringLiteral("Группа_1") : QStringLiteral("Группа_0"), false, false);
                // The column after the last planned pair. With 3 actual and 2 planned months, c0
                // is 23 and the column is 2 * 2 + 23 + 1 = 28. The formula can only be placed once
                // the section is output, because CurrentRow then is the line's own row.
                if (!grouped && p > 0)
                    book.SetFormulaRC(book.CurrentRow, 2 * p + c0 + 1, GroupSumFormula(2 * p + c0 + 1, book.CurrentRow));
            } else if (kind <= 17) {
                book.OutputSection(QStringLiteral("Группа_2"), false, false);
            } else if (kind <= 20) {
                book.OutputSection(QStringLiteral("Таблица_1"), false, false);
            } else if (kind <= 26) {
                book.OutputSection(QStringLiteral("Итого"), false, false);
                // Remembered by source of finance so that the total can be linked to its group
                // rows after the walk.
                sourceTotals.emplace_back(ifin, book.CurrentRow);
            } else if (kind <= 32) {
                book.OutputSection(QStringLiteral("Итого_гр1"), false, false);
                groupTotals.emplace_back(ifin, book.CurrentRow);
            } else {
                book.OutputSection(QStringLiteral("Итого_гр2"), false, false);
            }
            // The line just printed already belongs to the new institution, so the finished block
            // ends one row above it. If institution 7 began in row 20 and institution 9 prints row
            // 32, rows 20 to 31 are shaded and the pattern switches. Lines with institution 0
            // close a block but are not shaded themselves.
            if (const int id = UtilityInt(set, "_IDPODVUCH_"); id != institution) {
                if (institution != 0) {
                    ShadeRows(book, blockStart, book.CurrentRow - 1, shadings[size_t(shading)]);
                    shading = 1 - shading;
                }
                institution = id;
                blockStart = book.CurrentRow;
            }
        }
        const QString month = QString::number(UtilityInt(set, "_MONTH_"));
        // Kinds 1, 4, 7 and so on hold actual amounts. A month that is not in the list is passed
        // over, though its line has been printed.
        if ((kind - 1) % 3 == 0) {
            if (const int j = int(actual.indexOf(month)); j >= 0) {
                // Month j takes two neighbouring columns: 14 and 15 for the first, 18 and 19 for
                // the third.
                EnterAmount(book, book.CurrentRow, 2 * j + 14, UtilityAmount(set, "_SUMFNAT_"));
                EnterAmount(book, book.CurrentRow, 2 * j + 15, UtilityAmount(set, "_SUMFRUB_"));
            }
        } else if ((kind - 2) % 3 == 0) {
            if (const int j = int(planned.indexOf(month)); j >= 0) {
                EnterAmount(book, book.CurrentRow, 2 * j + c0, UtilityAmount(set, "_SUMFNAT_"));
                // A line with a target article but no limit group takes the right cell as a sum of
                // the three lines below it, so it follows later edits of those lines.
                if (UtilityInt(set, "_IDLIMGRP_") == 0 && !LedgerText(set.GetFieldValue(QStringLiteral("_KCSR_"))).isEmpty())
                    book.SetFormulaRC(book.CurrentRow, 2 * j + c0 + 1, GroupSumFormula(2 * j + c0 + 1, book.CurrentRow));
            }
        }
    }
    if (r.Broken)
        return;
    // The last block has no following institution to close it, so it is shaded here, including the
    // current row.
    if (institution != 0)
        ShadeRows(book, blockStart, book.CurrentRow, shadings[size_t(shading)]);
    // Each "Итого" line adds up the "Итого_гр1" lines of the same source of finance. If those
    // stand in rows 40 and 52, the formula adds the cells of the same column in these two rows.
    // The step j = p reaches the column after the last planned pair.
    for (const auto& [source, row] : sourceTotals)
        for (int j = 0; j <= p; ++j) {
            const int col = 2 * j + c0 + 1;
            QStringList cells;
            for (const auto& [groupSource, groupRow] : groupTotals)
                if (groupSource == source)
                    cells << SpreadsheetColumnName(col) + QString::number(groupRow);
            book.SetFormulaRC(row, col, cells.join(u'+'));
        }
}

}  // namespace uImportedUtilityReports

using namespace uImportedUtilityReports;

// The check here also covers FillConsumptionByMonths, which dereferences both pointers. Report
// kinds 1 and 2 share one section table and differ in the sort order and the bold consolidated
// lines; any other kind gives the consumption by months.
void FillImportedUtilityDebts(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    const std::vector<TKindSection> sections = {
        {0, 0, "Группа_1"}, {1, 1, "Таблица_1"}, {2, 2, "Группа_2"}, {3, 3, "Таблица_2"}, {4, 4, "Итого"}};
    switch (ImportedReportKind(r)) {
    case 1:
        FillByKind(r, QStringLiteral("_IDLIMKIND_;TYPE_;IFIN_;DESCRKAG_;"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
                   sections);
        break;
    case 2:
        FillByKind(r, QStringLiteral("_IDLIMKIND_;TYPE_;IFIN_;IDKAG_;IDPODVUCH_"), QStringLiteral("Заголовок"),
                   QStringLiteral("Шапка"), sections, true);
        break;
    default:
        FillConsumptionByMonths(r);
        break;
    }
}

// Sorting by kind first keeps the lines of one kind together. Section numbers do not follow the
// kinds: 2 prints "Таблица_3", 3 prints "Таблица_4", and 4 prints "Таблица_2". Kinds above 8 print
// nothing.
void FillImportedEnergyLimits(TDNReport& r)
{
    FillByKind(r, QStringLiteral("_TYPE_;IDLIMKIND_;DESCR_"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
               {{1, 1, "Таблица_1"}, {7, 7, "Таблица_1"}, {2, 2, "Таблица_3"}, {3, 3, "Таблица_4"}, {4, 4, "Таблица_2"},
                {8, 8, "Таблица_2"}, {0, 0, "Группа"}, {5, 6, "Группа"}});
}

// The kind follows the supplier in the sort order, so each supplier gets its group line, then its
// table lines, then its total.
void FillImportedLimitsBySupplier(TDNReport& r)
{
    FillByKind(r, QStringLiteral("_IDKAG_;TYPE_;IDPODVUCH_"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
               {{0, 0, "Группа"}, {1, 1, "Таблица"}, {2, 2, "Итого"}});
}

// The kinds 0 to 10 each have one section, and several kinds share a look. In kind order, 0, 1, 2
// and 3 print "Группа_0", "Группа_1", "Группа_2" and "Итого", and kind 4 starts with "Группа_0"
// again.
void FillImportedLimitUsage(TDNReport& r)
{
    FillByKind(r, QStringLiteral("_TYPE_"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
               {{0, 0, "Группа_0"}, {4, 4, "Группа_0"}, {1, 1, "Группа_1"}, {5, 5, "Группа_1"}, {9, 9, "Группа_1"},
                {2, 2, "Группа_2"}, {8, 8, "Группа_2"}, {3, 3, "Итого"}, {10, 10, "Итого"}, {6, 6, "Таблица_1"},
                {7, 7, "Таблица_2"}});
}

// Kind 0 is the lowest, so the "Итого" line stands above the details of its kind of limit, not
// below them.
void FillImportedInstitutionDebts(TDNReport& r)
{
    FillByKind(r, QStringLiteral("_IDLIMKIND_;TYPE_;DESCRKAG_;"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
               {{0, 0, "Итого"}, {1, 1, "Группа_1"}, {2, 2, "Таблица_1"}, {3, 3, "Таблица_2"}});
}

// The report kind is part of the heading names, so kind 2 uses "Заголовок_2" and "Шапка_2". That
// form has no sections for row kinds 2 and 3, and the detail rows are left out of it.
void FillImportedUtilityCalculation(TDNReport& r)
{
    if (!r.Book)
        return;
    const int kind = ImportedReportKind(r);
    const QString k = QString::number(kind);
    if (kind == 1)
        FillByKind(r, QStringLiteral("_TYPE_;IDLIMKIND_;DESCRKAG_;"), QStringLiteral("Заголовок_") + k, QStringLiteral("Шапка_") + k,
                   {{1, 1, "Группа_1"}, {2, 2, "Таблица_1"}, {3, 3, "Таблица_2"}, {4, 4, "Группа_2"}, {5, 5, "Итого_1"}});
    else
        FillByKind(r, QStringLiteral("_TYPE_;IDLIMKIND_;DESCRKAG_;"), QStringLiteral("Заголовок_") + k, QStringLiteral("Шапка_") + k,
                   {{1, 1, "Группа_3"}, {4, 4, "Группа_4"}, {5, 5, "Итого_2"}});
}

// Works in two walks: the first gathers the item codes, which decide the columns, and the second
// sums the amounts and prints one line per supplier. A supplier's line is printed when the next
// supplier begins, since its sums are complete only then.
void FillImportedLimitsByItem(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // Section output takes row fields from this data set at its current position, which is why the
    // cursor is moved around some outputs below.
    book.MainDataSet = r.MainDataSet;
    SetUtilityValues(r);
    // no unit is chosen for the whole report: the column stays empty
    PutUtilityValue(book, QStringLiteral("ЕдИзм"), cds::Value(QString()));
    StartLedgerWalk(r, QStringLiteral("_TYPE_;IDKAG_;CODEST_"));
    // Many rows share an item, and the set keeps each code once, giving one column section per
    // item.
    std::set<QString> distinct;
    while (NextLedgerRow(r))
        distinct.insert(LedgerText(set.GetFieldValue(QStringLiteral("_CODEST_"))));
    if (r.Broken)
        return;
    QStringList codes(distinct.begin(), distinct.end());
    codes.sort();
    CopyColumnSectionPerItem(book, QStringLiteral("СтатьяВерт"),
                             {QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Итого")}, int(codes.size()),
                             [&](int i) {
                                 const QString& code = codes.at(i);
                                 PutUtilityValue(book, QStringLiteral("СтатьяКод"), cds::Value(code));
                                 // Puts a placeholder with the item's own name into the copied
                                 // column. For code 12 the text is "&СтатьяНат12&", and the value
                                 // СтатьяНат12 is summed during the second walk and filled in when
                                 // the line is output.
                                 PutUtilityValue(book, QStringLiteral("СтатьяНат"), cds::Value(QStringLiteral("&СтатьяНат") + code + u'&'));
                                 PutUtilityValue(book, QStringLiteral("СтатьяРуб"), cds::Value(QStringLiteral("&СтатьяРуб") + code + u'&'));
                                 // Gives 2, 4, 6 for the first three items.
                                 PutUtilityValue(book, QStringLiteral("Номер"), cds::Value(2 * i + 2));
                             });
    book.OutputSection(QStringLiteral("Заголовок"), false, false);
    book.OutputSection(QStringLiteral("Шапка"), false, false);
    // Without this, an item that the next supplier does not have would show the previous
    // supplier's sum. The overall sums ИтогоРуб and ИтогоНат are left alone, as they run through
    // all rows.
    const auto resetSupplier = [&] {
        for (const QString& code : codes) {
            PutUtilityValue(book, QStringLiteral("СтатьяНат") + code, cds::Value(QStringLiteral("0")));
            PutUtilityValue(book, QStringLiteral("СтатьяРуб") + code, cds::Value(QStringLiteral("0")));
        }
        PutUtilityValue(book, QStringLiteral("ИтогоКагРуб"), cds::Value(0.0));
        PutUtilityValue(book, QStringLiteral("ИтогоКагНат"), cds::Value(0.0));
    };
    // Gives the names a starting value before the first row adds to them.
    resetSupplier();
    PutUtilityValue(book, QStringLiteral("ИтогоРуб"), cds::Value(0.0));
    PutUtilityValue(book, QStringLiteral("ИтогоНат"), cds::Value(0.0));
    // Starts again from the top: the first walk has used up the rows and the columns are now in
    // place.
    StartLedgerWalk(r, QString());
    bool first = true, any = false;
    int supplier = 0, lastKind = 0;
    const QString plus = QStringLiteral("+");
    while (NextLedgerRow(r)) {
        any = true;
        const int id = UtilityInt(set, "_IDKAG_");
        if (first) {
            first = false;
            supplier = id;
        } else if (id != supplier) {
            // the supplier's line reads the fields of its last row
            set.Prior();
            book.OutputSection(QStringLiteral("Таблица"), false, false);
            set.Next();
            resetSupplier();
            supplier = id;
        }
        const QString code = LedgerText(set.GetFieldValue(QStringLiteral("_CODEST_")));
        const double quantity = UtilityAmount(set, "_SUMLIMN_"), amount = UtilityAmount(set, "_SUMLIMR_");
        PutUtilityValue(book, QStringLiteral("СтатьяНат") + code, cds::Value(quantity), plus);
        PutUtilityValue(book, QStringLiteral("СтатьяРуб") + code, cds::Value(amount), plus);
        PutUtilityValue(book, QStringLiteral("ИтогоКагРуб"), cds::Value(amount), plus);
        PutUtilityValue(book, QStringLiteral("ИтогоРуб"), cds::Value(amount), plus);
        PutUtilityValue(book, QStringLiteral("ИтогоКагНат"), cds::Value(quantity), plus);
        PutUtilityValue(book, QStringLiteral("ИтогоНат"), cds::Value(quantity), plus);
        lastKind = UtilityInt(set, "_TYPE_");
    }
    // With no rows the report consists of its headings.
    if (r.Broken || !any)
        return;
    // the closing rows (kind 2) lead to the total; without them the last supplier is printed
    if (lastKind == 2)
        book.OutputSection(QStringLiteral("Итого"), false, false);
    else {
        // The walk has run past the last row, so the cursor is put back on it for the fields of
        // the last supplier's line.
        set.Last();
        book.OutputSection(QStringLiteral("Таблица"), false, false);
    }
}

// Each entry lists the sections and the values its routine uses, so a section added to a kind
// table belongs in the matching list as well. The names built from item codes are not listed,
// because they depend on the data.
void RegisterImportedUtilityReports()
{
    // The names set by SetUtilityValues, which each of these routines calls directly or through
    // FillByKind.
    const QStringList common = ImportedNames({"ПодвУч", "Год", "ГодПред", "ГодСлед"});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedUtilityDebts"), FillImportedUtilityDebts,
                                   ImportedNames({"Заголовок", "Шапка", "Группа_0", "Группа_1", "Группа_2", "Таблица_1", "Таблица_2", "Итого",
                                          "Итого_гр1", "Итого_гр2", "Подвал", "МесяцПлан", "МесяцФакт"}),
                                   common + ImportedNames({"Месяц", "ИФ", "ГруппаЛимитов"}));
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedEnergyLimits"), FillImportedEnergyLimits,
                                   ImportedNames({"Заголовок", "Шапка", "Группа", "Таблица_1", "Таблица_2", "Таблица_3", "Таблица_4", "Подвал"}),
                                   common);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedLimitsBySupplier"), FillImportedLimitsBySupplier,
                                   ImportedNames({"Заголовок", "Шапка", "Группа", "Таблица", "Итого", "Подвал"}), common);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedLimitUsage"), FillImportedLimitUsage,
                                   ImportedNames({"Заголовок", "Шапка", "Группа_0", "Группа_1", "Группа_2", "Таблица_1", "Таблица_2", "Итого",
                                          "Подвал"}),
                                   common);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedLimitsByItem"), FillImportedLimitsByItem,
                                   ImportedNames({"Заголовок", "Шапка", "Таблица", "Итого", "СтатьяВерт"}),
                                   common + ImportedNames({"ЕдИзм", "СтатьяКод", "СтатьяНат", "СтатьяРуб", "Номер", "ИтогоКагРуб", "ИтогоКагНат",
                                                   "ИтогоРуб", "ИтогоНат"}));
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedInstitutionDebts"), FillImportedInstitutionDebts,
                                   ImportedNames({"Заголовок", "Шапка", "Итого", "Группа_1", "Таблица_1", "Таблица_2", "Подвал"}), common);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedUtilityCalculation"), FillImportedUtilityCalculation,
                                   ImportedNames({"Заголовок_1", "Заголовок_2", "Шапка_1", "Шапка_2", "Группа_1", "Группа_2", "Группа_3",
                                          "Группа_4", "Таблица_1", "Таблица_2", "Итого_1", "Итого_2", "Подвал"}),
                                   common);
}
