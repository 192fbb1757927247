/*
 * Fills the fixed asset statements: the inventory card list, the movement sheet, the balance sheet
 * and the depreciation sheet. Each fill routine reads its options from the parameter record in
 * DataSet2, starts an ordered walk over MainDataSet, then sets named values in the book and
 * outputs template sections row by row. Group headings come from comparing a row with the group
 * values remembered from earlier rows, so the sort order has to list the group columns in the same
 * order as the comparison. The two sheets with a closing total keep their sums in the routine and
 * write them into the book just before the total section. RegisterFixedAssetStatements has to run
 * before a report can reach these routines by name.
 */
#include "reports/fill/uFixedAssetStatements.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <cmath>

namespace uFixedAssetStatements {

// DataSet2 is used unchecked here, so a fill routine tests it for null before its first call,
// including the indirect calls through TLevels::Read and FilterAccount. Flags are compared as the
// texts "0" and "1".
QString Param(TDNReport& r, const char* key)
{
    return LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key)));
}

// Reads the row the set stands on, so inside a walk the result changes with each NextLedgerRow.
QString Field(TDnDataSet& set, const char* key)
{
    return LedgerText(set.GetFieldValue(QString::fromLatin1(key)));
}

// The five group levels of the grouped statements: their heading sections and the filter flags.
struct TLevels
{
    bool Filter[5] = {};   // account, budget code, classifier, warehouse, person

    // A level counts as filtered only when its filter flag is "1" and its "no" flag is "0", that
    // is, when the level also takes part in the statement. A filter on a level left out of the
    // statement therefore prints no filter section.
    void Read(TDNReport& r)
    {
        static const char* const filters[5] = {"_ISFLTRACC_", "_ISFLTRKBK_", "_ISFLTROKO_", "_ISFLTRSCL_", "_ISFLTRMOL_"};
        static const char* const shown[5] = {"_ISNOACC_", "_ISNOKBK_", "_ISNOOKOF_", "_ISNOSCLAD_", "_ISNOMOL_"};
        for (int k = 0; k < 5; ++k)
            Filter[k] = Param(r, filters[k]) == QStringLiteral("1") && Param(r, shown[k]) == QStringLiteral("0");
    }
};

// These two arrays, TLevels::Filter and the column arrays of the grouped sheets share one index
// order. A level moved or added in one of them has to be moved or added in the others, or headings
// would print for the wrong column.
const char* const kHeadings[5] = {"Счет", "КБК", "ОКОФ", "Склад", "МОЛ"};
const char* const kFilterSections[5] = {"Фильтр_Счет", "Фильтр_КБК", "Фильтр_ОКОФ", "Фильтр_Склад", "Фильтр_МОЛ"};

// The code of the parameter's account in the chart; empty (and not a leaf) when the chart has none.
QString FilterAccount(TDNReport& r, bool* leaf)
{
    const int id = r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    // Set before the early return, so the caller's flag is defined even when no account is found.
    if (leaf)
        *leaf = false;
    // The id is read back after the search, so a record with another id is not taken for the
    // parameter's account. An id of 0 means no account was chosen.
    if (id == 0 || !chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, 0)
        || chart->GetFieldValue(QStringLiteral("_ID_")).toInt() != id)
        return QString();
    if (leaf)
        *leaf = LedgerText(chart->GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("1");
    return LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_")));
}

// Running totals kept in the routine and written into the book's named values before "Итог".
struct TTotals
{
    // Sums runs parallel to Names: the sum at index k belongs to the column and the book value at
    // index k.
    std::vector<std::pair<QString, QString>> Names;   // value, column
    std::vector<double> Sums;
    TTotals(std::initializer_list<std::pair<const char*, const char*>> names)
    {
        for (const auto& [value, column] : names)
            Names.emplace_back(QString::fromUtf8(value), QString::fromLatin1(column));
        Sums.assign(Names.size(), 0.0);
    }
    void Add(TDnDataSet& set)
    {
        for (size_t k = 0; k < Names.size(); ++k)
            Sums[k] += set.GetFieldValue(Names[k].second).toDouble();
    }
    // Writes the running sums as they stand and does not reset them. Called before the first Add
    // it puts zeros into the book, so the names hold a number from the start.
    void Write(DnF1Book& book) const
    {
        for (size_t k = 0; k < Names.size(); ++k)
            book.SetValue(Names[k].first, cds::Value(Sums[k]));
    }
};

}  // namespace uFixedAssetStatements

using namespace uFixedAssetStatements;

// Formats an amount with spaces between thousands and two decimals: 1234567.891 becomes 123456789
// cents and then "1 234 567,89" with a comma as separator.
QString GroupedAmountText(double amount, QChar decimalSeparator)
{
    // The sign is taken off first and put back at the end. Left in the digits it would count as
    // one of them, and -123 would be grouped as "- 123".
    const bool negative = amount < 0;
    // Rounding to whole cents before the split lets a carry reach the whole part: 1.999 gives 200
    // cents and prints as 2.00, not as 1 with 100 cents.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    QString whole = QString::number(cents / 100);
    // Works from the right, so an insertion does not shift the positions still to come. For
    // "1234567" the spaces go in at 4 and then at 1.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + decimalSeparator
           + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Serves two report keys. The asset list is one continuous table in code order, while the card
// list can be ordered by choice and starts a new page for each person.
void FillInventoryCardList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const bool assetList = r.ReportKey == QStringLiteral("ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА");
    bool byPerson = false;
    QString sort = QStringLiteral("CODE_");
    if (!assetList) {
        // Either of the two person parameters being set is enough to split the list by person.
        byPerson = r.DataSet2->GetFieldValue(QStringLiteral("_IDMOL1_")).toInt() != 0
                   || r.DataSet2->GetFieldValue(QStringLiteral("_IDMOL2_")).toInt() != 0;
        const QString order = Param(r, "_SORT_");
        // An order that matches none of the three names falls through to CODEDOP_.
        sort = order == QStringLiteral("ОКОФ")                  ? QStringLiteral("OKOF_;CODE_")
               : order == QStringLiteral("Наименованию")        ? QStringLiteral("DESCR_")
               : order == QStringLiteral("Инвентарному номеру") ? QStringLiteral("CODE_")
                                                                 : QStringLiteral("CODEDOP_");
        // The person goes first in the order so that the rows of one person are adjacent.
        // Otherwise the loop would start a new page at every change back and forth.
        if (byPerson)
            sort = QStringLiteral("IDMOL_;") + sort;
    }
    // The key lists above are built without the leading underscore, which is added once in front
    // of the whole list: "OKOF_;CODE_" becomes "_OKOF_;CODE_".
    StartLedgerWalk(r, QLatin1Char('_') + sort);
    int person = 0;
    // Looks at the first row to learn its person before the headings are printed, then returns to
    // the start so the walk still prints that row. With the person already known, the loop sees no
    // change on the first row and adds no empty page.
    if (byPerson && set.Fetch(true)) {
        person = set.GetFieldValue(QStringLiteral("_IDMOL_")).toInt();
        set.First();
    }
    book.OutputSection(QStringLiteral("Заголовок"));
    if (!assetList) {
        if (byPerson && person != 0)
            book.OutputSection(QStringLiteral("МОЛ"));
        book.OutputSection(QStringLiteral("Подразделение"));
    }
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    // The rows are numbered in the order they are printed, each person's page from 1: the table's
    // own numbers follow the cards' order, not the one chosen.
    int number = 0;
    while (NextLedgerRow(r)) {
        const int rowPerson = set.GetFieldValue(QStringLiteral("_IDMOL_")).toInt();
        // A change of person closes the current page with its footer and repeats the whole heading
        // block on a new one. The last person's footer is printed after the loop.
        if (!assetList && rowPerson != person) {
            book.OutputSection(QStringLiteral("Подвал"));
            book.AddPageBreak();
            book.OutputSection(QStringLiteral("Заголовок"));
            book.OutputSection(QStringLiteral("МОЛ"));
            book.OutputSection(QStringLiteral("Подразделение"));
            book.OutputSection(QStringLiteral("Шапка"), false, true);
            person = rowPerson;
            number = 0;
        }
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
        book.OutputSection(QStringLiteral("Таблица"));
    }
    // An interrupted walk gets no closing footer.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillFixedAssetMovementSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // Only "0" selects receipts; any other value labels the sheet as issues.
    book.SetValue(QStringLiteral("Вид_движения"),
                  cds::Value(Param(r, "_VID_") == QStringLiteral("0") ? QStringLiteral("Приход") : QStringLiteral("Расход")));
    // The list ends with a semicolon so that the optional date and the last key can simply be
    // appended. By days and by code it becomes
    // "_CODEACC_;CODEKBK_;CODESCLAD_;CODEMOL_;DOCDATE_;CODENOM_".
    QString sort = QStringLiteral("_CODEACC_;CODEKBK_;CODESCLAD_;CODEMOL_;");
    if (Param(r, "_OPTIONS_") == QStringLiteral("в разрезе дней"))
        sort += QStringLiteral("DOCDATE_;");
    sort += Param(r, "_SORT_") != QStringLiteral("0") ? QStringLiteral("CODENOM_") : QStringLiteral("DESCRNOM_");
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, sort);
    QString current[4];   // account, budget code, warehouse, person
    static const char* const columns[4] = {"_CODEACC_", "_CODEKBK_", "_CODESCLAD_", "_CODEMOL_"};
    static const char* const sections[4] = {"Счет", "КБК", "Склад", "МОЛ"};
    // The walk also stops on Ctrl+C.
    while (NextLedgerRow(r)) {
        bool heading = false;
        // Stops at the first level that differs, so a row prints one heading or one table line,
        // not both. After a row with account A and no budget code, a row with A and K1 prints the
        // budget code heading, and a following asset row with A and K1 prints a table line.
        for (int k = 0; k < 4 && !heading; ++k) {
            const QString value = Field(set, columns[k]);
            if (value == current[k])
                continue;
            book.OutputSection(QString::fromUtf8(sections[k]));
            current[k] = value;
            // Forgetting the deeper levels makes the same budget code, warehouse or person get its
            // heading again under a new parent.
            for (int deeper = k + 1; deeper < 4; ++deeper)
                current[deeper].clear();
            heading = true;
        }
        if (!heading && set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt() != 0)
            book.OutputSection(QStringLiteral("Таблица"));
    }
}

void FillFixedAssetBalanceSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TTotals totals = {{"СальдоНК", "_BSALDOK_"}, {"СальдоНС", "_BSALDOS_"}, {"ОборотДК", "_DTOBORK_"}, {"ОборотДС", "_DTOBORS_"},
                      {"ОборотКК", "_CTOBORK_"}, {"ОборотКС", "_CTOBORS_"}, {"СальдоКК", "_ESALDOK_"}, {"СальдоКС", "_ESALDOS_"},
                      {"СальдоАМ", "_SUMAM_"},   {"СальдоОС", "_SUMOS_"}};
    totals.Write(book);
    int number = 0;
    book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(0));
    bool leaf = false;
    const QString filterAccount = FilterAccount(r, &leaf);
    TLevels levels;
    levels.Read(r);
    // Picks the deepest level present in the statement as the only one that feeds the totals, so
    // amounts repeated on group rows and asset rows are not counted twice. 6 stands for the asset
    // rows, 1 to 5 for the group level with index one less: with assets and persons left out and
    // warehouses kept, it is 4, matching k = 3 in the loop.
    int totalling = 1;
    if (Param(r, "_ISNOOS_") == QStringLiteral("0"))
        totalling = 6;
    else if (Param(r, "_ISNOMOL_") == QStringLiteral("0"))
        totalling = 5;
    else if (Param(r, "_ISNOSCLAD_") == QStringLiteral("0"))
        totalling = 4;
    else if (Param(r, "_ISNOOKOF_") == QStringLiteral("0"))
        totalling = 3;
    else if (Param(r, "_ISNOKBK_") == QStringLiteral("0"))
        totalling = 2;
    book.OutputSection(QStringLiteral("Заголовок"));
    if (ShellServices() && ShellServices()->BudgetMode())
        book.OutputSection(QStringLiteral("ИФИН"));
    if (levels.Filter[0]) {
        r.SetCellText(QStringLiteral("СчетФильтр"), filterAccount, false);
        book.OutputSection(QStringLiteral("Фильтр_Счет"));
        // A filter on an account with sub-accounts keeps the sub-account headings.
        levels.Filter[0] = leaf;
    }
    for (int k = 1; k < 5; ++k)
        if (levels.Filter[k])
            book.OutputSection(QString::fromUtf8(kFilterSections[k]));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QStringLiteral("_CODEACC_;CODEKBK_;CODEOKOF_;CODESCLAD_;CODEMOL_;INVNOM_"));
    QString current[5];
    static const char* const columns[5] = {"_CODEACC_", "_CODEKBK_", "_CODEOKOF_", "_CODESCLAD_", "_CODEMOL_"};
    while (NextLedgerRow(r)) {
        // Unlike the movement sheet, one row can open several headings here, from the account down
        // to the person. An empty column equals a cleared level and opens nothing.
        for (int k = 0; k < 5; ++k) {
            const QString value = Field(set, columns[k]);
            if (value == current[k])
                continue;
            // A filtered level is already named above the table, so its heading is skipped, but
            // its value is still remembered and still feeds the totals.
            if (!levels.Filter[k]) {
                if (k == 0)
                    r.SetCellText(QStringLiteral("Счет"), value, false);
                book.OutputSection(QString::fromUtf8(kHeadings[k]));
            }
            current[k] = value;
            // A group is added once, from the row where its value first appears. With totalling 2,
            // the rows (A, empty), (A, K1) and an asset under (A, K1) add only the second.
            if (totalling == k + 1)
                totals.Add(set);
            // Without this, K1 under account B would look unchanged after K1 under account A, and
            // both its heading and its share of the total would be lost.
            for (int deeper = k + 1; deeper < 5; ++deeper)
                current[deeper].clear();
        }
        // Rows with a zero _IDNOM_ carry group data only; they take no number and print no asset
        // line.
        if (set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt() != 0) {
            book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
            book.OutputSection(QStringLiteral("ОС"));
            if (totalling == 6)
                totals.Add(set);
        }
    }
    // Leaves before the totals are written, so partial sums are not printed as the result of the
    // whole statement.
    if (r.Broken)
        return;
    totals.Write(book);
    book.OutputSection(QStringLiteral("Итог"));
}

void FillDepreciationSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const TDnF1BookEnvironment& environment = TDnF1BookEnvironment::Current();
    // The separator callback is optional; a comma is used when it is not set.
    const QChar separator = environment.DecimalSeparator ? environment.DecimalSeparator() : QLatin1Char(',');
    TTotals totals = {{"Бал_стоимось", "_SUMBS_"}, {"Нач_Износ", "_SUMAMM_"}, {"Износ_Всего", "_SUMAMP_"}, {"Остаток", "_SUMOS_"}};
    totals.Write(book);
    int number = 0;
    book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(0));
    TLevels levels;
    levels.Read(r);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(Param(r, "_ISFULL_") == QStringLiteral("1") ? QStringLiteral("Заголовок1") : QStringLiteral("Заголовок2"));
    book.OutputSection(QStringLiteral("Заголовок3"));
    if (levels.Filter[0]) {
        r.SetCellText(QStringLiteral("СчетФильтр"), FilterAccount(r, nullptr), false);
        book.OutputSection(QStringLiteral("Фильтр_Счет"));
    }
    for (int k = 1; k < 5; ++k)
        if (levels.Filter[k])
            book.OutputSection(QString::fromUtf8(kFilterSections[k]));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QStringLiteral("_CODEACC_;CODEKBK_;CODEOKOF_;CODESCLAD_;CODEMOL_;CODENOM_"));
    int current[5] = {};
    static const char* const ids[5] = {"_IDACC_", "_IDKBK_", "_IDOKOF_", "_IDSCLAD_", "_IDMOL_"};
    while (NextLedgerRow(r)) {
        if (set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt() != 0) {
            book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
            const double value = set.GetFieldValue(QStringLiteral("_SUMBS_")).toDouble();
            const double second = set.GetFieldValue(QStringLiteral("_SUMVS_")).toDouble();
            // Both amounts share one cell, so they go in as text. 1500 with a second amount of
            // 200.5 gives "1 500,00" and, on a new line, "(200,50)".
            QString text = GroupedAmountText(value, separator);
            if (second != 0)
                text += QStringLiteral("\n(") + GroupedAmountText(second, separator) + QLatin1Char(')');
            book.SetValue(QStringLiteral("Стоимость"), cds::Value(text));
            // Every asset shows its own wear: none for a book value of 0.
            book.SetValue(QStringLiteral("Степень_Износа"),
                          value != 0 ? cds::Value(set.GetFieldValue(QStringLiteral("_SUMAMP_")).toDouble() / value * 100)
                                     : cds::Value(QString()));
            book.OutputSection(QStringLiteral("ОС"));
            // Only asset rows are summed here, whatever group levels are shown, so no totalling
            // level is needed.
            totals.Add(set);
        }
        // Groups are compared by id rather than by code, with 0 as the cleared state, so a row
        // without a level prints no heading for it. A filter on the account hides the account
        // headings here even when the account has sub-accounts.
        for (int k = 0; k < 5; ++k) {
            const int id = set.GetFieldValue(QString::fromLatin1(ids[k])).toInt();
            if (id == current[k])
                continue;
            if (!levels.Filter[k]) {
                if (k == 0)
                    r.SetCellText(QStringLiteral("Счет"), Field(set, "_CODEACC_"), false);
                book.OutputSection(QString::fromUtf8(kHeadings[k]));
            }
            current[k] = id;
            for (int deeper = k + 1; deeper < 5; ++deeper)
                current[deeper] = 0;
        }
    }
    if (r.Broken)
        return;
    totals.Write(book);
    book.OutputSection(QStringLiteral("Итог"));
}

// The section lists have to name every section a routine outputs, since the check of stored
// templates allows only those. A section added to a routine has to be added here too.
void RegisterFixedAssetStatements()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillInventoryCardList"), FillInventoryCardList,
                                   {QStringLiteral("Заголовок"), QStringLiteral("МОЛ"), QStringLiteral("Подразделение"),
                                    QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillFixedAssetMovementSheet"), FillFixedAssetMovementSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Счет"), QStringLiteral("КБК"),
                                    QStringLiteral("Склад"), QStringLiteral("МОЛ"), QStringLiteral("Таблица")});
    // The heading and filter sections common to both grouped sheets; each sheet then adds the
    // sections only it outputs.
    QStringList grouped = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Итог"), QStringLiteral("ОС")};
    for (int k = 0; k < 5; ++k)
        grouped << QString::fromUtf8(kHeadings[k]) << QString::fromUtf8(kFilterSections[k]);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillFixedAssetBalanceSheet"), FillFixedAssetBalanceSheet,
                                   grouped + QStringList{QStringLiteral("ИФИН")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillDepreciationSheet"), FillDepreciationSheet,
                                   grouped + QStringList{QStringLiteral("Заголовок1"), QStringLiteral("Заголовок2"),
                                                         QStringLiteral("Заголовок3")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"), QStringLiteral("ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА")},
                                   {QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность"), QStringLiteral("Номер_п_п")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС")},
                                   {QStringLiteral("Исполнитель"), QStringLiteral("Период"), QStringLiteral("Вид_движения")});
    // Both keys share one list, which covers the ten totals, the row number and the account texts
    // set while filling, along with the common values.
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС"), QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС")},
        {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Счет"), QStringLiteral("СчетФильтр"),
         QStringLiteral("Номер_п_п"), QStringLiteral("СальдоАМ"), QStringLiteral("СальдоОС"), QStringLiteral("СальдоНК"),
         QStringLiteral("СальдоНС"), QStringLiteral("ОборотДК"), QStringLiteral("ОборотДС"), QStringLiteral("ОборотКК"),
         QStringLiteral("ОборотКС"), QStringLiteral("СальдоКК"), QStringLiteral("СальдоКС"), QStringLiteral("Исполнитель"),
         QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС")},
        {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Номер_п_п"), QStringLiteral("Счет"),
         QStringLiteral("СчетФильтр"), QStringLiteral("Бал_стоимось"), QStringLiteral("Нач_Износ"), QStringLiteral("Износ_Всего"),
         QStringLiteral("Остаток"), QStringLiteral("Степень_Износа"), QStringLiteral("Стоимость")});
}
