/*
 * Prints the stock movement sheets and the profit analysis in one pass over a sorted table. The
 * mode text in _OPTIONS_ chooses both the sort list and the group levels in use. The two must
 * agree, because a group ends simply when its key differs from the row before. TStockGroups holds
 * the text and the sums of levels 0 to 5; level 0 belongs to the whole sheet, or to one person's
 * when grouping by person. Unwanted columns are removed before the heading goes out, and the walk
 * starts after the sort.
 */
#include "reports/fill/uStockMovementSheets.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uStockSheets.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

namespace uStockMovementSheets {

// The modes are compared with the text of the _OPTIONS_ parameter, so these strings must equal the
// stored ones exactly.
const QString kByItem = QStringLiteral("По номенклатуре");
const QString kSummary = QStringLiteral("Сводная");
const QString kProfit = QStringLiteral("Анализ прибыли");
const QString kByDay = QStringLiteral("В разрезе дней");
const QString kAnalytic = QStringLiteral("Аналитическая");
const QString kByCorrespondent = QStringLiteral("В разрезе корр. счетов");

// The keys come in the order of the group levels, outermost first. The first field lacks its
// leading underscore because the caller puts one before the whole list: by day and by person it
// becomes "_CODEMOL_;DOCDATE_;CODEACC_;FULLNOMER_;SUMSEBWR_".
QString SortList(const QString& mode)
{
    if (mode == kByDay)
        return QStringLiteral("DOCDATE_;CODEACC_;FULLNOMER_;SUMSEBWR_");
    if (mode == kAnalytic)
        return QStringLiteral("CODEACC_;CODEACCKS_;KAG_;FULLNOMER_;SUMSEBWR_");
    if (mode == kByCorrespondent)
        return QStringLiteral("CODEACCKS_;CODEACC_;KAG_;FULLNOMER_;SUMSEBWR_");
    return QStringLiteral("CODEACC_;FULLNOMER_;SUMSEBWR_");
}

}  // namespace uStockMovementSheets

using namespace uStockMovementSheets;

void FillStockMovementSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    auto param = [&r](const char* key) { return LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key))); };
    auto field = [&set](const char* key) { return LedgerText(set.GetFieldValue(QString::fromLatin1(key))); };
    auto id = [&set](const char* key) { return set.GetFieldValue(QString::fromLatin1(key)).toInt(); };
    // The order of the counters fixes the indexes used with Add below: 0 quantity, 1 amount, 2
    // amount at warehouse prices. The last argument lets a template leave out total sections,
    // which are then skipped.
    TStockGroups groups(r, 5, {QStringLiteral("ИтогКол"), QStringLiteral("ИтогСум"), QStringLiteral("ИтогСумСклад")}, true);

    if (param("_ISNUM_") != QStringLiteral("1"))
        book.DeleteColumnSection(QString(), QStringLiteral("НомерПартии"));
    const QString mode = param("_OPTIONS_");
    const bool byPerson = r.DataSet2->GetFieldValue(QStringLiteral("_IDMOL1_")).toInt() != 0;
    const QString gtd = param("_ISGTD_");
    // The profit analysis keeps this column even when the parameter is "0".
    if (gtd == QStringLiteral("0") && mode != kProfit)
        book.DeleteColumnSection(QString(), QStringLiteral("ГТД"));
    if (r.ReportKey == QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ"))
        book.SetLandscape(gtd != QStringLiteral("0"));
    // The wish to see groups alone is heeded in these two modes and ignored in the others.
    const bool groupsOnly = (mode == kByCorrespondent || mode == kAnalytic) && param("_ISONLYGR_") == QStringLiteral("1");
    book.SetValue(QStringLiteral("Вариант"), cds::Value(r.ReportText2));
    QString person;
    auto head = [&](const QString& filter, bool printTitles) {
        book.SetValue(QStringLiteral("Фильтр"), cds::Value(filter));
        book.OutputSection(QStringLiteral("Заголовок"));
        book.OutputSection(QStringLiteral("Шапка"), false, printTitles);
    };
    // Reads person at the moment of the call, so the new code must be assigned before the heading
    // is put out.
    auto personFilter = [&] { return r.ReportText1 + QStringLiteral(" МОЛ: ") + person + QLatin1Char(';'); };
    if (!byPerson)
        head(r.ReportText1, true);
    StartLedgerWalk(r, QLatin1Char('_') + (byPerson ? QStringLiteral("CODEMOL_;") : QString()) + SortList(mode));
    // The first person's code is read ahead, so that the first heading goes out with no page break
    // before it; First then returns to the start so that the row is not lost. An empty table still
    // gets a heading.
    if (byPerson) {
        if (set.Fetch(true))
            person = field("_CODEMOL_");
        set.First();
        head(personFilter(), false);
    }
    const bool groupRows = book.SectionExists(QStringLiteral("Таблица_Группа"));
    while (NextLedgerRow(r)) {
        const QString rowPerson = field("_CODEMOL_");
        if (rowPerson != person) {
            // Closes all levels with the previous person's totals before the page break, so that
            // they stay on that person's pages.
            if (!person.isEmpty())
                groups.Close(0);
            book.AddPageBreak();
            person = rowPerson;
            head(personFilter(), false);
        }
        if (mode == kByDay) {
            const QDate date = set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
            // A zero date gives an empty text, and a level with an empty text gets no total of its
            // own.
            const QString day = IsZeroDate(date) ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
            if (groups.Object(1) != day) {
                if (!groups.Object(1).isEmpty())
                    groups.Close(1);
                groups.SetObject(1, day);
            }
        }
        if (mode != kByCorrespondent) {
            // Fills two levels at once, the parent account on 2 and the account on 3, and is true
            // only when the account has changed; the group line is then due. By corresponding
            // accounts the same levels hold the corresponding account instead.
            if (groups.AccountStep(2, field("_CODEACC_"), id("_IDACC_")))
                book.OutputSection(QStringLiteral("Объект3"));
        } else {
            if (groups.AccountStep(2, field("_CODEACCKS_"), id("_IDACCKS_")))
                book.OutputSection(QStringLiteral("Объект3"));
        }
        if (mode == kAnalytic || mode == kByCorrespondent) {
            // Level 4 takes the other account of the pair: the corresponding one in the analytic
            // mode, the stock one in the other.
            const QString level4 = groups.AccountText(field(mode == kAnalytic ? "_CODEACCKS_" : "_CODEACC_"));
            if (groups.Object(4) != level4) {
                if (!groups.Object(4).isEmpty())
                    groups.Close(4);
                groups.SetObject(4, level4);
            }
            const QString counterparty = field("_KAG_");
            if (groups.Object(5) != counterparty) {
                if (!groups.Object(5).isEmpty())
                    groups.Close(5);
                groups.SetObject(5, counterparty);
            }
        }
        // A backslash in the item's full number marks a row below the top level of the item tree.
        const bool nested = field("_FULLNOMER_").contains(QLatin1Char('\\'));
        if (groupsOnly && nested)
            continue;
        // By item, a row without a group is put out as a group line whether nested or not; in the
        // other cases the nesting decides.
        if (mode == kByItem && field("_GROUP_").isEmpty()) {
            if (groupRows)
                book.OutputSection(QStringLiteral("Таблица_Группа"), true);
        } else if (nested) {
            book.OutputSection(QStringLiteral("Таблица"));
        } else if (groupRows) {
            book.OutputSection(QStringLiteral("Таблица_Группа"));
        }
        // Only top-level rows are summed: with "A" at 10 and "A\B" at 4 the total is 10.
        if (nested)
            continue;
        groups.Add(0, set.GetFieldValue(QStringLiteral("_COL_")).toDouble());
        groups.Add(1, set.GetFieldValue(QStringLiteral("_SUM_")).toDouble());
        groups.Add(2, set.GetFieldValue(QStringLiteral("_SUMSC_")).toDouble());
    }
    // Puts out the totals still open, unless the run was stopped.
    groups.Finish();
}

void RegisterStockMovementSheets()
{
    QStringList sections = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Объект3"),
                            QStringLiteral("Таблица"), QStringLiteral("Таблица_Группа"), QStringLiteral("Итог"),
                            QStringLiteral("НомерПартии"), QStringLiteral("ГТД")};
    QStringList values;
    // Makes the numbered names for the five levels, "Итог1" to "Итог5" and the warehouse totals
    // likewise, which must follow the depth given to TStockGroups.
    for (int n = 1; n <= 5; ++n) {
        sections << QStringLiteral("Итог%1").arg(n);
        values << QStringLiteral("ИтогСумСклад%1").arg(n);
    }
    values << QStringLiteral("ИтогСумСклад") << QStringLiteral("Вариант") << QStringLiteral("Объект1")
           << QStringLiteral("Объект4") << QStringLiteral("Объект5") << QStringLiteral("ИтогКол1")
           << QStringLiteral("ИтогКол4") << QStringLiteral("ИтогКол5") << QStringLiteral("ИтогСум1")
           << QStringLiteral("ИтогСум4") << QStringLiteral("ИтогСум5");
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStockMovementSheet"), FillStockMovementSheet, sections, values);
    QStringList levels;
    for (int n = 1; n <= 5; ++n)
        levels << QStringLiteral("Объект%1").arg(n);
    QStringList quantities, amounts;
    for (int n = 1; n <= 5; ++n) {
        quantities << QStringLiteral("ИтогКол%1").arg(n);
        amounts << QStringLiteral("ИтогСум%1").arg(n);
    }
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ"),
                                    QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ"),
                                    QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ")},
                                   levels
                                       + QStringList{QStringLiteral("Период"), QStringLiteral("Вариант"), QStringLiteral("Фильтр")}
                                       + quantities + QStringList{QStringLiteral("ИтогКол")} + amounts
                                       + QStringList{QStringLiteral("ИтогСум")});
    // The profit analysis lists levels 2 and 3, the pair AccountStep fills, and the totals without
    // a number.
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ")},
        {QStringLiteral("Объект2"), QStringLiteral("Объект3"), QStringLiteral("Период"), QStringLiteral("Фильтр"),
         QStringLiteral("ИтогКол2"), QStringLiteral("ИтогКол3"), QStringLiteral("ИтогКол"), QStringLiteral("ИтогСум2"),
         QStringLiteral("ИтогСум3"), QStringLiteral("ИтогСум"), QStringLiteral("ИтогСумСклад2"),
         QStringLiteral("ИтогСумСклад3"), QStringLiteral("ИтогСумСклад")});
}
