/*
 * Fills three shapes of register from one report table, choosing the template section for each row
 * by its _ROWTYPE_. The list register and the stores register make a single pass with the shared
 * ledger walk and keep their sums in local variables until the closing section; the asset register
 * rereads the table once for each of its seven blocks. Optional columns are looked up before the
 * walk, so one routine serves tables with different sets of amounts. Rows of the list and asset
 * registers also get a drill-down link right after they are output.
 */
#include "reports/fill/uTaxRegisters.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <vector>

namespace {

// The column is named here without a leading underscore ("COL_"), while GetFieldValue takes the
// same column as "_COL_". A set without a client data set has no columns.
bool TableHasColumn(TDnDataSet& set, const QString& column)
{
    return set.ctClientDataSet1 && set.ctClientDataSet1->FindField(column) != nullptr;
}

// The further amount columns "SUM<n>_" (n from 1 to 9) that the table has, in order; gaps allowed.
std::vector<int> AmountColumns(TDnDataSet& set, int last)
{
    // A table with SUM1_ and SUM3_ gives {1, 3}. The numbers themselves are returned, so a gap
    // doesn't shift a later column to another total.
    std::vector<int> numbers;
    for (int n = 1; n <= last; ++n)
        if (TableHasColumn(set, QStringLiteral("SUM") + QString::number(n) + QLatin1Char('_')))
            numbers.push_back(n);
    return numbers;
}

double RegisterAmount(TDnDataSet& set, const QString& column)
{
    return set.GetFieldValue(QLatin1Char('_') + column).toDouble();
}

// Empty or non-numeric text gives 0, which the list register prints as a plain table row and the
// stores register as a group heading.
int RegisterRowKind(TDnDataSet& set)
{
    return LedgerText(set.GetFieldValue(QStringLiteral("_ROWTYPE_"))).toInt();
}

// The cells of the rows a section just put out (after row `before`) carry the row's drill-down
// link: the rule of its FORMPARAM_ ("IDDOC", "IDREF=" or "IDREG=" and a table key) with the id of
// its FORMVALUE_, which the sheet's drill-down opens.
void LinkOutputRows(DnF1Book& book, TDnDataSet& set, int before)
{
    // Both columns are optional; a table without either of them gets no links.
    if (!TableHasColumn(set, QStringLiteral("FORMPARAM_")) || !TableHasColumn(set, QStringLiteral("FORMVALUE_")))
        return;
    const QString rule = LedgerText(set.GetFieldValue(QStringLiteral("_FORMPARAM_"))).trimmed();
    const qint64 id = set.GetFieldValue(QStringLiteral("_FORMVALUE_")).toInt();
    if (rule.isEmpty() || id <= 0)
        return;
    // CurrentRow is the last row put out: with before = 10 and a section of two rows it is 12, and
    // rows 11 and 12 get the link. If nothing was output the loop doesn't run.
    for (int row = before + 1; row <= book.CurrentRow; ++row) {
        const int last = book.LastColForRow(row);
        // A row without cells offers no column range to select.
        if (last < 1)
            continue;
        book.SetSelection(row, 1, row, last);
        book.SetValidation(rule, QString::number(id));
    }
}

}  // namespace

QStringList TaxRegisterKeys()
{
    QStringList keys;
    // These endings form report keys and have to match them letter for letter, abbreviations
    // included. They are Cyrillic narrow literals, hence fromUtf8.
    for (const char* name :
         {"ПОСТУПЛЕНИЕ_ИМУЩЕСТВА", "ВЫБЫТИЕ_ИМУЩЕСТВА", "ПОСТУПЛЕНИЕ_ДС", "ВЫБЫТИЕ_ДС", "ОПЛАТА_ТРУДА",
          "ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА", "АМОРТИЗАЦИЯ_НМА", "ДОГОВОРЫ_ДОБР_СТРАХ", "РАСХОДЫ_ДОБР_СТРАХ", "РАСХОДЫ_СТРАХ_РАБ",
          "ОСТАТКИ_НЗП", "ИНФОРМАЦИЯ_ОС", "ИНФОРМАЦИЯ_НМА", "ДВИЖЕНИЕ_МПЗ", "СПИСАННЫЕ_МПЗ", "РБП", "ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ",
          "АМОРТИЗАЦИЯ_ОС", "АМОРТИЗАЦИОННАЯ_ПРЕМИЯ", "ПРОЧИЕ_РАСХОДЫ", "ТРАСПОРТНЫЕ_РАСХОДЫ", "ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ",
          "ФИНРЕЗ_ОТ_РЕАЛИЗ_АМ_ИМУЩЕСТВА", "ДОХОДЫ"})
        keys << QStringLiteral("ОТЧЕТ.НР_") + QString::fromUtf8(name);
    return keys;
}

void FillTaxRegister(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // The template decides whether there are totals: without this section nothing is summed and no
    // total value is set.
    const bool totals = book.SectionExists(QStringLiteral("Итого"));
    const std::vector<int> columns = AmountColumns(set, 9);
    const bool withQuantity = TableHasColumn(set, QStringLiteral("COL_"));
    double quantity = 0, amount = 0;
    // Parallel to columns: with columns {1, 3}, further[1] holds the sum of SUM3_ and is printed
    // as ИтогоСумма3.
    std::vector<double> further(columns.size(), 0.0);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        const int kind = RegisterRowKind(set);
        // Taken before the output, because LinkOutputRows tells the new rows from the old ones by
        // it.
        const int before = book.CurrentRow;
        book.OutputSection(kind == 0 ? QStringLiteral("Таблица") : QStringLiteral("Строка") + QString::number(kind));
        LinkOutputRows(book, set, before);
        if (!totals)
            continue;
        // COL_ is read only when the table has it; otherwise the quantity total stays 0. Rows of
        // every kind add to the totals, not just those of kind 0.
        if (withQuantity)
            quantity += RegisterAmount(set, QStringLiteral("COL_"));
        amount += RegisterAmount(set, QStringLiteral("SUM_"));
        for (size_t i = 0; i < columns.size(); ++i)
            further[i] += RegisterAmount(set, QStringLiteral("SUM") + QString::number(columns[i]) + QLatin1Char('_'));
    }
    if (r.Broken)
        return;
    if (totals) {
        // the quantity under its declared name and under the short one templates may use
        book.SetValue(QStringLiteral("ИтогоКоличество"), cds::Value(quantity));
        book.SetValue(QStringLiteral("ИтогоКолво"), cds::Value(quantity));
        book.SetValue(QStringLiteral("ИтогоСумма"), cds::Value(amount));
        for (size_t i = 0; i < columns.size(); ++i)
            book.SetValue(QStringLiteral("ИтогоСумма") + QString::number(columns[i]), cds::Value(further[i]));
        book.OutputSection(QStringLiteral("Итого"));
    }
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillTaxAssetInformation(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.OutputSection(QStringLiteral("Заголовок"));
    // Progress counts the seven blocks, not the rows, so the loop below calls Fetch directly:
    // NextLedgerRow would take a step for each row.
    r.ProgressTotal = 7;
    r.ProgressCount = 0;
    for (int kind = 1; kind <= 7; ++kind) {
        if (r.Broken)
            return;
        r.StepProgress();
        const QString header = QStringLiteral("Шапка") + QString::number(kind);
        const QString row = QStringLiteral("Строка") + QString::number(kind);
        // The heading is output even if no row of its kind follows.
        if (book.SectionExists(header))
            book.OutputSection(header);
        if (!book.SectionExists(row))
            continue;
        // Each block starts again from the first row and picks out its own kind, so the table
        // needs no sorting. Rows of a kind outside 1 to 7 are not printed.
        set.First();
        while (!r.Broken && set.Fetch())
            if (RegisterRowKind(set) == kind) {
                const int before = book.CurrentRow;
                book.OutputSection(row);
                LinkOutputRows(book, set, before);
            }
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillTaxStoresMovement(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // The variant number becomes the ending of every section name but the title's and the
    // footer's; without a parameter set it is 0.
    const QString variant = r.DataSet2 ? QString::number(r.DataSet2->GetFieldValue(QStringLiteral("_REPTYPE_")).toInt()) : QStringLiteral("0");
    const std::vector<int> columns = AmountColumns(set, 4);
    double first = 0;
    // Indexed by the column number itself, with element 0 unused. The limit of 4 given to
    // AmountColumns keeps the index inside the array.
    double further[5] = {};
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка") + variant);
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        // A group heading is printed but not summed, so its amounts don't count on top of its
        // rows.
        if (RegisterRowKind(set) == 0) {
            book.OutputSection(QStringLiteral("Группа") + variant);
            continue;
        }
        first += RegisterAmount(set, QStringLiteral("SUM_"));
        for (int n : columns)
            further[n] += RegisterAmount(set, QStringLiteral("SUM") + QString::number(n) + QLatin1Char('_'));
        book.OutputSection(QStringLiteral("Строка") + variant);
    }
    if (r.Broken)
        return;
    book.SetValue(QStringLiteral("Итог"), cds::Value(first));
    // All four values are set, with 0 for a column the table lacks, unlike the list register,
    // which sets only the totals of columns it found.
    for (int n = 1; n <= 4; ++n)
        book.SetValue(QStringLiteral("Итог") + QString::number(n), cds::Value(further[n]));
    // Sections and values are named apart: for variant 1 this outputs the section Итог1, while the
    // value Итог1 holds the sum of SUM1_.
    book.OutputSection(QStringLiteral("Итог") + variant);
    book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterTaxRegisters()
{
    QStringList listSections = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"),
                                QStringLiteral("Итого"), QStringLiteral("Подвал")};
    // ИтогоСумма and ИтогоКоличество are declared for all the keys at the end, so only the short
    // name and the numbered totals are listed here.
    QStringList listValues = {QStringLiteral("ИтогоКолво")};
    QStringList assetSections = {QStringLiteral("Заголовок"), QStringLiteral("Подвал")};
    QStringList storesSections = {QStringLiteral("Заголовок"), QStringLiteral("Подвал")};
    QStringList storesValues = {QStringLiteral("Итог")};
    // The upper bounds repeat those of the fill routines: 9 further amounts, 7 asset blocks and 4
    // further stores totals. Raising one there means raising it here.
    for (int n = 1; n <= 9; ++n) {
        const QString k = QString::number(n);
        listSections << QStringLiteral("Строка") + k;
        listValues << QStringLiteral("ИтогоСумма") + k;
        if (n <= 7)
            assetSections << QStringLiteral("Шапка") + k << QStringLiteral("Строка") + k;
        if (n <= 4)
            storesValues << QStringLiteral("Итог") + k;
    }
    // Variants of one digit are declared, 0 included, since that is the one used without a
    // parameter set.
    for (int t = 0; t <= 9; ++t) {
        const QString k = QString::number(t);
        storesSections << QStringLiteral("Шапка") + k << QStringLiteral("Группа") + k << QStringLiteral("Строка") + k
                       << QStringLiteral("Итог") + k;
    }
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTaxRegister"), FillTaxRegister, listSections, listValues);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTaxAssetInformation"), FillTaxAssetInformation, assetSections);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTaxStoresMovement"), FillTaxStoresMovement, storesSections, storesValues);
    // every key of the four parameter sets declares the same three names
    TDNReport::RegisterPrintValues(TaxRegisterKeys(), {QStringLiteral("Исполнитель"), QStringLiteral("ИтогоСумма"), QStringLiteral("ИтогоКоличество")});
}
