/*
 * Prints the two stocktaking reports from the report's prepared tables: the paged list of counted
 * items, and the sheet that sets book figures against actual ones. DataSet2 gives the settings of
 * the whole document, such as the asset kind, and MainDataSet gives its rows. The kind decides
 * both the section prefix and the sort field. A row's figures first go into the book's named
 * values, then a section is output, so the value writes have to come before the output that shows
 * them. Both walks start with StartLedgerWalk, step with NextLedgerRow and leave out the closing
 * totals when the run was broken. The registration at the end makes the routines known under the
 * names of their functions.
 */
#include "reports/fill/uStocktakingLists.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/references/uAccount.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QHash>

#include <memory>

namespace uStocktakingLists {

// Picks the "ТМС" sections of the template. Any other kind, an empty one included, falls to the
// "ОС" sections, so a new stock kind has to be added here to print as stock.
bool IsStock(const QString& kind)
{
    return kind == QStringLiteral("Материалы") || kind == QStringLiteral("Запасные части к транспорту")
           || kind == QStringLiteral("Готовая продукция");
}

// The field the ledger walk is sorted by. The two fixed asset kinds go by _NUMNOM_, and everything
// else, an unknown kind included, goes by _CODENOM_.
QString SortOf(const QString& kind)
{
    return kind == QStringLiteral("Основные средства") || kind == QStringLiteral("Основные средства (забаланс)")
               ? QStringLiteral("_NUMNOM_")
               : QStringLiteral("_CODENOM_");
}

// The characteristics of the fixed assets by id: the console's cached book, or the book read once
// for the run when the console keeps none.
class TAssetCharacteristics
{
public:
    // Moves the cursor of the set it searches, which may be the cached one. The id is compared
    // again after the search, so a record with another id never lends its text; id 0, a missing
    // asset and a book that did not open all give an empty string.
    QString Of(int assetId)
    {
        TDnDataSet* set = Set();
        if (!set || assetId == 0 || !set->LocateRecord(QStringLiteral("_ID_"), cds::Value(assetId), true, 0)
            || set->GetFieldValue(QStringLiteral("_ID_")).toInt() != assetId)
            return QString();
        return LedgerText(set->GetFieldValue(QStringLiteral("_CHARACT_")));
    }

private:
    std::unique_ptr<TDnDataSet> Own;
    // Set before the opening is tried, so a book that fails to open is not tried again for each
    // row.
    bool Tried = false;
    // The cached set is asked for on each call and goes before the own copy; null means that
    // neither is at hand.
    TDnDataSet* Set()
    {
        if (TDnDataContext* ctx = DnDataContext())
            if (TDnDataSet* cached = ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ОС")))
                return cached;
        if (!Tried) {
            Tried = true;
            // The set is handed to Own only once it is open. A failed one is freed at the end of
            // this block and Own stays null.
            auto set = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"), -1);
            if (set->IsReady && set->Open())
                Own = std::move(set);
        }
        return Own.get();
    }
};

}  // namespace uStocktakingLists

using namespace uStocktakingLists;

// Fills the list in one pass: head sheet, sheets of rows with their own totals, then the closing
// sheet. Page breaks are worked out here from section heights, so the heights must be known before
// the first row. Without a book or either data set nothing is output.
void FillStocktakingList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const QString kind = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_VIDNFA_")));
    const QString p = IsStock(kind) ? QStringLiteral("ТМС_") : QStringLiteral("ОС_");
    // The suffix picks the second variant of the table, total and footer sections. The header
    // "Шапка" and the last "Подвал" have no variant and serve both.
    const QString s = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_NOPRINTF_"))) == QStringLiteral("1")
                          ? QStringLiteral("_1")
                          : QString();
    // The act is made of fixed sections only: it walks no rows and needs no totals, so it leaves
    // before the page geometry.
    if (r.ReportKey == QStringLiteral("ОТЧЕТ.АКТ_0504835")) {
        for (const QString& section : {QStringLiteral("Заголовок"), p + QStringLiteral("1"), QStringLiteral("Секция_1"),
                                       p + QStringLiteral("2"), QStringLiteral("Секция_2")})
            book.OutputSectionRows(section);
        return;
    }
    const QString table = QStringLiteral("Таблица") + s, sheetTotal = QStringLiteral("Итог_Лист") + s,
                  total = QStringLiteral("Итог") + s, sheetFooter = QStringLiteral("Подвал_Лист") + s;
    // Page geometry in twips: the room of a sheet's rows keeps its header, its totals and footer and
    // the grand total free.
    book.CalcPrintableArea();
    // For example, with a printable height of 15000, a header of 1500, totals of 400 and 400 and a
    // footer of 700, 12000 twips remain. Rows of 500 then fit 24 times; at the 25th the room is 0
    // and a new sheet starts.
    const int sheetRoom = book.PrintableHeight - book.SectionHeight(QStringLiteral("Шапка")) - book.SectionHeight(sheetTotal)
                          - book.SectionHeight(total) - book.SectionHeight(sheetFooter);
    const int rowHeight = book.SectionHeight(table);
    const QStringList zeros = {QStringLiteral("Количество_Лист"), QStringLiteral("Сумма_Лист"),  QStringLiteral("Количество_Итог"),
                               QStringLiteral("Сумма_Итог"),      QStringLiteral("КоличествоФ_Лист"), QStringLiteral("СуммаФ_Лист"),
                               QStringLiteral("КоличествоФ_Итог"), QStringLiteral("СуммаФ_Итог"), QStringLiteral("Номер_п_п")};
    // The values are cleared before the first section is output, so a heading that shows one of
    // them prints zero, and a list without rows closes with zero totals.
    for (const QString& name : zeros)
        book.SetValue(name, cds::Value(0.0));
    book.SetValue(QStringLiteral("Лист"), cds::Value(2));
    book.SetValue(QStringLiteral("Номер_Лист"), cds::Value(0));
    // An item whose asset is missing from the book shows no characteristic (never the previous row's).
    book.SetValue(QStringLiteral("Характеристика"), cds::Value(QString()));
    TAccount account;
    QString number;
    // The head sections show the number of the document's own account; the rows replace it when
    // theirs differs.
    account.GetBudgetAccountNumber(r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt(), 0, 0, false, number);
    book.SetValue(QStringLiteral("Счет_Бюджет"), cds::Value(number));
    // What "Счет_Бюджет" holds: the rows of a list mostly share their account, and only a row of
    // another account writes it again.
    QString bookedAccount = number;

    // The title and the head blocks are the list's first sheet; the sheets of rows are numbered from 2,
    // each on a page of its own, and the closing totals and signatures take the sheet after the last.
    int room = sheetRoom;
    book.OutputSectionRows(QStringLiteral("Заголовок"));
    if (r.DataSet2->GetFieldValue(QStringLiteral("_FORMTYP_")).toInt() != 0)
        for (int i = 1; i <= 3; ++i) {
            book.OutputSectionRows(p + QString::number(i));
            book.OutputSectionRows(QStringLiteral("Заголовок") + QString::number(i));
        }
    book.AddPageBreak();
    book.OutputSectionRows(QStringLiteral("Шапка"));
    StartLedgerWalk(r, SortOf(kind));
    TAssetCharacteristics characteristics;
    const bool assets = p == QStringLiteral("ОС_");
    const bool budget = ShellServices() && ShellServices()->BudgetMode();
    // The first array restarts with each sheet, the second runs through the whole list. The order
    // of the four matches the name arrays and the field keys below, so all of them must be changed
    // together.
    double sheet[4] = {}, all[4] = {};   // quantity, amount, actual quantity, actual amount
    // In turn: the running number over the whole list, the count of rows on the current sheet, and
    // the printed sheet number.
    int rowNumber = 0, sheetNumber = 0, sheetNo = 2;
    // The names made once: the book finds a name it met before by its characters' address.
    const QString sheetNames[4] = {QStringLiteral("Количество_Лист"), QStringLiteral("Сумма_Лист"), QStringLiteral("КоличествоФ_Лист"),
                                   QStringLiteral("СуммаФ_Лист")};
    const QString allNames[4] = {QStringLiteral("Количество_Итог"), QStringLiteral("Сумма_Итог"), QStringLiteral("КоличествоФ_Итог"),
                                 QStringLiteral("СуммаФ_Итог")};
    // The count of a sheet's rows is written with the sheet's totals, on every row only where the
    // row section itself shows it.
    QStringList tableNames;
    // The template itself decides: the section's value names are searched without regard to case.
    book.ListSectionValueNames(table, tableNames);
    const bool rowsShowCount = tableNames.contains(QStringLiteral("Номер_Лист"), Qt::CaseInsensitive);
    // Shared by the sheet change and the end of the list. The grand totals written at a sheet
    // change cover the rows printed so far.
    auto writeTotals = [&] {
        if (!rowsShowCount)
            book.SetValue(QStringLiteral("Номер_Лист"), cds::Value(sheetNumber));
        for (int k = 0; k < 4; ++k) {
            book.SetValue(sheetNames[k], cds::Value(sheet[k]));
            book.SetValue(allNames[k], cds::Value(all[k]));
        }
    };
    // The field keys are resolved once before the loop, so reading a row needs no search by field
    // name.
    TDnFieldReader row(set);
    const TDnFieldReader::TKey fields[4] = {row.Key(QStringLiteral("_ECOL_")), row.Key(QStringLiteral("_SUM_")),
                                            row.Key(QStringLiteral("_FCOL_")), row.Key(QStringLiteral("_FSUM_"))};
    const TDnFieldReader::TKey accountKey = row.Key(QStringLiteral("_IDACC_"));
    QHash<int, QString> accountNumbers;
    while (NextLedgerRow(r)) {
        // Tested before the current row is added to the sums, so the closing sheet's totals hold
        // only rows printed on it. It is tested once per row, so a row taller than the whole room
        // is still printed, after a fresh header.
        if (room < rowHeight) {
            // The row does not fit: the sheet ends with its totals and footer, the next one starts on a
            // page of its own with the header.
            writeTotals();
            book.OutputSectionRows(sheetTotal);
            book.OutputSectionRows(sheetFooter);
            book.AddPageBreak();
            // Raised after the old sheet's footer and before the new header, so each shows its own
            // sheet's number.
            book.SetValue(QStringLiteral("Лист"), cds::Value(++sheetNo));
            for (double& v : sheet)
                v = 0;
            sheetNumber = 0;
            book.OutputSectionRows(QStringLiteral("Шапка"));
            room = sheetRoom;
        }
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++rowNumber));
        ++sheetNumber;
        if (rowsShowCount)
            book.SetValue(QStringLiteral("Номер_Лист"), cds::Value(sheetNumber));
        for (int k = 0; k < 4; ++k) {
            const double v = row.Number(fields[k]);
            sheet[k] += v;
            all[k] += v;
        }
        // The rows of a list share a few accounts: each account's number is looked up once.
        const int accountId = int(row.Integer(accountKey));
        auto numbered = accountNumbers.constFind(accountId);
        if (numbered == accountNumbers.constEnd()) {
            QString number;
            account.GetBudgetAccountNumber(accountId, 0, 0, false, number);
            numbered = accountNumbers.insert(accountId, number);
        }
        // A copy, so that the prefix added below stays out of the numbers kept by account: rows of
        // one account may carry different codes.
        QString a = *numbered;
        // The budget classification code joins the number only in the budget mode.
        if (budget) {
            // Spaces are dropped from the code first. Code "01 02" with number "10134" gives
            // "0102.10134.000"; an empty code leaves the plain number.
            const QString kbk = LedgerText(row.Value("_CODEKBK_")).remove(QLatin1Char(' '));
            if (!kbk.isEmpty())
                a = kbk + QLatin1Char('.') + a + QStringLiteral(".000");
        }
        // The comparison takes the full text, prefix included, so a change of the code alone also
        // rewrites the value.
        if (a != bookedAccount) {
            book.SetValue(QStringLiteral("Счет_Бюджет"), cds::Value(a));
            bookedAccount = a;
        }
        // Written for each asset row even when empty, which clears the text of the row before.
        if (assets)
            book.SetValue(QStringLiteral("Характеристика"),
                          cds::Value(characteristics.Of(row.Value("_IDNOM_").toInt())));
        book.OutputSectionRows(table, false, false, false);
        room -= rowHeight;
    }
    // Also reached by a broken run, which returns before writeTotals and would otherwise leave the
    // count of an earlier sheet.
    if (!rowsShowCount)
        book.SetValue(QStringLiteral("Номер_Лист"), cds::Value(sheetNumber));
    // A broken run keeps the rows output so far and gets no totals, which would cover only part of
    // the list.
    if (r.Broken)
        return;
    writeTotals();
    // The last sheet closes with the grand total between its own total and footer; the room kept
    // free in sheetRoom includes that section.
    book.OutputSectionRows(sheetTotal);
    book.OutputSectionRows(total);
    book.OutputSectionRows(sheetFooter);
    // With rows on sheets 2 and 3, the closing sheet becomes number 4.
    book.SetValue(QStringLiteral("Лист"), cds::Value(++sheetNo));
    book.AddPageBreak();
    book.OutputSectionRows(QStringLiteral("Подвал1") + s);
    book.OutputSectionRows(QStringLiteral("Подвал"));
}

// Prints only the items whose count or amount differs from the books, splitting each difference
// into surplus and shortage. The headings go to the first sheet of the workbook and the table to
// the second where there is one.
void FillCollationSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const QString kind = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_VIDNFA_")));
    // Here the prefix has no underscore, unlike in the list, because the section names end with
    // it.
    const QString p = IsStock(kind) ? QStringLiteral("ТМС") : QStringLiteral("ОС");
    double totals[4] = {};   // surplus quantity, surplus amount, shortage quantity, shortage amount
    const QString totalNames[4] = {QStringLiteral("Итого_Излишек_Кол"), QStringLiteral("Итого_Излишек_Сумма"),
                                   QStringLiteral("Итого_Недостача_Кол"), QStringLiteral("Итого_Недостача_Сумма")};
    const QString rowNames[4] = {QStringLiteral("Излишек_Кол"), QStringLiteral("Излишек_Сумма"), QStringLiteral("Недостача_Кол"),
                                 QStringLiteral("Недостача_Сумма")};
    // Zeroed first, so the totals hold no earlier figures while the headings and rows are output;
    // the sums follow after the walk.
    for (const QString& name : totalNames)
        book.SetValue(name, cds::Value(0.0));
    book.SetSheet(1);
    // Output starts from the top row of the chosen sheet, so the row is set back again after the
    // sheet is changed.
    book.CurrentRow = 0;
    for (const QString& section : {QStringLiteral("Заголовок"), QStringLiteral("Секция_1_") + p, QStringLiteral("Заголовок_1"),
                                   QStringLiteral("Секция_2_") + p, QStringLiteral("Заголовок_2")})
        book.OutputSectionRows(section);
    if (book.NumSheets() >= 2)
        book.SetSheet(2);
    book.CurrentRow = 0;
    book.OutputSectionRows(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, SortOf(kind));
    while (NextLedgerRow(r)) {
        const double b = set.GetFieldValue(QStringLiteral("_ECOL_")).toDouble(), c = set.GetFieldValue(QStringLiteral("_FCOL_")).toDouble(),
                     d = set.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), e = set.GetFieldValue(QStringLiteral("_FSUM_")).toDouble();
        // The row is skipped only when both quantity and amount agree; the comparison is exact,
        // with no tolerance.
        if (b == c && d == e)
            continue;
        // Starts at zero for each row, so the side without a difference prints 0 and not the
        // figure of the row before.
        double row[4] = {};
        // Quantity and amount are judged apart, and each difference is stored as a positive
        // number. Book 10 for 500 against actual 12 for 450 gives a surplus quantity of 2 and a
        // shortage amount of 50 in the same row; equal values give a surplus of 0.
        if (b > c)
            row[2] = b - c;
        else
            row[0] = c - b;
        if (d > e)
            row[3] = d - e;
        else
            row[1] = e - d;
        for (int k = 0; k < 4; ++k) {
            totals[k] += row[k];
            book.SetValue(rowNames[k], cds::Value(row[k]));
        }
        book.OutputSectionRows(QStringLiteral("Таблица"));
    }
    // A broken walk ends here, with the total values still at zero and no total or footer output.
    if (r.Broken)
        return;
    for (int k = 0; k < 4; ++k)
        book.SetValue(totalNames[k], cds::Value(totals[k]));
    book.OutputSectionRows(QStringLiteral("Итог"));
    book.OutputSectionRows(QStringLiteral("Подвал_") + p);
}

// Tells the report engine which sections each routine outputs and which values each report prints.
// The section names repeat those put together in the routines, so a section renamed or added there
// has to be changed here as well.
void RegisterStocktakingLists()
{
    QStringList sections = {QStringLiteral("Заголовок"),  QStringLiteral("Заголовок1"), QStringLiteral("Заголовок2"),
                            QStringLiteral("Заголовок3"), QStringLiteral("Шапка"),      QStringLiteral("Подвал"),
                            QStringLiteral("Секция_1"),   QStringLiteral("Секция_2")};
    // Gives the six names "ОС_1" to "ОС_3" and "ТМС_1" to "ТМС_3". The act uses the first two of a
    // prefix, the list all three.
    for (const QString& p : {QStringLiteral("ОС_"), QStringLiteral("ТМС_")})
        for (int i = 1; i <= 3; ++i)
            sections << p + QString::number(i);
    // Both variants of the five suffixed sections, ten names in all, for example "Итог" and
    // "Итог_1".
    for (const QString& s : {QString(), QStringLiteral("_1")})
        for (const char* name : {"Таблица", "Итог_Лист", "Итог", "Подвал_Лист", "Подвал1"})
            sections << QString::fromUtf8(name) + s;
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStocktakingList"), FillStocktakingList, sections);
    QStringList collation = {QStringLiteral("Заголовок"), QStringLiteral("Заголовок_1"), QStringLiteral("Заголовок_2"),
                             QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Итог")};
    for (const QString& p : {QStringLiteral("ОС"), QStringLiteral("ТМС")})
        collation << QStringLiteral("Секция_1_") + p << QStringLiteral("Секция_2_") + p << QStringLiteral("Подвал_") + p;
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCollationSheet"), FillCollationSheet, collation);
    // The five list reports share one set of values, the same names FillStocktakingList writes.
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС"), QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС"), QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА"),
         QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"), QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834")},
        {QStringLiteral("Количество_Лист"), QStringLiteral("Сумма_Лист"), QStringLiteral("КоличествоФ_Лист"),
         QStringLiteral("СуммаФ_Лист"), QStringLiteral("Номер_п_п"), QStringLiteral("Лист"), QStringLiteral("Количество_Итог"),
         QStringLiteral("Сумма_Итог"), QStringLiteral("КоличествоФ_Итог"), QStringLiteral("СуммаФ_Итог"),
         QStringLiteral("Номер_Лист"), QStringLiteral("Счет_Бюджет"), QStringLiteral("Характеристика")});
    // The act's branch sets no values of its own, so its list is empty.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.АКТ_0504835")}, {});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ИНВ_19")},
        {QStringLiteral("Исполнитель"), QStringLiteral("Излишек_Кол"), QStringLiteral("Излишек_Сумма"),
         QStringLiteral("Недостача_Кол"), QStringLiteral("Недостача_Сумма"), QStringLiteral("Итого_Излишек_Кол"),
         QStringLiteral("Итого_Излишек_Сумма"), QStringLiteral("Итого_Недостача_Кол"), QStringLiteral("Итого_Недостача_Сумма")});
}
