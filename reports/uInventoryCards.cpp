/*
 * Prints group inventory cards from the rows of a stock ledger. Whenever one of five ids changes,
 * the current card is closed and a new one begins with its own account code, balance and
 * revaluations. Within a card the row type decides whether a row sets, raises or lowers the
 * running balance, is kept as a revaluation, or is passed over. Book values stay until they are
 * overwritten, so the small helpers blank them before each line and each card. DataSet2 supplies
 * the asset and its useful life for the whole run.
 */
#include "reports/uInventoryCards.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/uDNReport.h"
#include "reports/uStockCards.h"
#include "reports/uTurnoverBalanceSheets.h"
#include "workbook/uDnF1Book.h"

#include <QDate>

#include <array>

namespace uInventoryCards {

// Gives an empty text for an invalid date and for 30.12.1899 or earlier, that being day zero of
// the OLE date count and so an unset date. The shift is made on the calendar: 31.12 with addDays 1
// becomes 01.01 of the next year.
QString DateText(const cds::Value& value, int addDays = 0)
{
    const QDate date = value.toDate();
    return date.isValid() && date > QDate(1899, 12, 30) ? date.addDays(addDays).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void Empty(DnF1Book& book, const QString& name)
{
    book.SetValue(name, cds::Value(QString()));
}

// The values of one line of the card.
void ClearLineValues(DnF1Book& book)
{
    // A line fills either the receipt side or the disposal side. Without this clearing, a disposal
    // would still show the figures of the receipt before it.
    for (const char* name : {"ПоступилоДата", "ПоступилоКол", "ПоступилоСумма", "ВыбылоДата", "ВыбылоКол", "ВыбылоСумма", "ОстатокКол",
                             "ОстатокСумма"})
        Empty(book, QString::fromUtf8(name));
}

// The revaluations of a group.
void ClearRevaluationValues(DnF1Book& book)
{
    for (int n = 0; n <= 3; ++n) {
        Empty(book, QStringLiteral("ДатаПер%1").arg(n));
        Empty(book, QStringLiteral("СуммаПер%1").arg(n));
    }
}

}  // namespace uInventoryCards

using namespace uInventoryCards;

void FillGroupInventoryCard(TDNReport& r)
{
    // DataSet2 is required here, because the asset id and the useful life are read from it.
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, true);
    TBookLookup codes(QStringLiteral("СПРАВОЧНИК.КБК"), -1, true);
    // The chart of accounts may be missing; the cards are then printed without an account code
    // from it and with an empty source name.
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    ClearLineValues(book);
    ClearRevaluationValues(book);
    const int asset = r.DataSet2->GetFieldValue(QStringLiteral("_IDNOM_")).toInt();
    // Text is read only after Locate has found the asset, so the order of the two conditions
    // matters.
    book.SetValue(QStringLiteral("ПоследнееНачисление"),
                  cds::Value(assets.Locate(asset) && assets.Text(QStringLiteral("_AMSPOSOB_")) == QStringLiteral("2")
                                 ? QStringLiteral("100 % при вводе в эксплуатацию")
                                 : QString()));
    // The norms from the useful life; the monthly and yearly amounts from the group's amount (none for a
    // useful life of 0 months).
    const int months = r.DataSet2->GetFieldValue(QStringLiteral("_SROKPI_")).toInt();
    // Spreads an amount evenly over the useful life. With 60 months and an amount of 12000 the
    // month gets 200 and the year 2400.
    auto setAmounts = [&book, months](double amount) {
        book.SetValue(QStringLiteral("СуммаМесяц"), months != 0 ? cds::Value(amount / months) : cds::Value(QString()));
        book.SetValue(QStringLiteral("СуммаГод"), months != 0 ? cds::Value(amount * 12 / months) : cds::Value(QString()));
    };
    // The norms are percentages of the full value: 60 months give about 1.67 a month and 20 a
    // year. They depend on the useful life alone, so they are set once for all cards.
    book.SetValue(QStringLiteral("НормаМесяц"), months != 0 ? cds::Value(100.0 / months) : cds::Value(QString()));
    book.SetValue(QStringLiteral("НормаГод"), months != 0 ? cds::Value(1200.0 / months) : cds::Value(QString()));
    setAmounts(0);
    double sum = 0, quantity = 0;
    int revaluations = 0;
    bool first = true;
    std::array<int, 5> group{};
    StartLedgerWalk(r, QStringLiteral("_IDURL_;IDACC_;IDSCLAD_;IDMOL_;MARKER_;DOCDATE_;TYPE_"));
    while (NextLedgerRow(r)) {
        // All five ids must match for a row to stay on the current card. Only the previous group
        // is remembered, so rows of one group have to follow each other; a group that came back
        // later would get a second card.
        const std::array<int, 5> rowGroup = {set.GetFieldValue(QStringLiteral("_IDURL_")).toInt(), set.GetFieldValue(QStringLiteral("_IDACC_")).toInt(),
                                             set.GetFieldValue(QStringLiteral("_IDKBK_")).toInt(), set.GetFieldValue(QStringLiteral("_IDSCLAD_")).toInt(),
                                             set.GetFieldValue(QStringLiteral("_IDMOL_")).toInt()};
        const int type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
        // A new group closes the previous one and starts its amounts and revaluations again.
        if (first || rowGroup != group) {
            // The footer belongs to the group just finished, so it is put out before any value is
            // reset. A group whose _IDMOL_ is 0 gets no footer and no page break, and the test
            // after the walk repeats this for the last group.
            if (!first && group[4] != 0) {
                book.OutputSection(QStringLiteral("Подвал"));
                book.AddPageBreak();
            }
            first = false;
            group = rowGroup;
            sum = quantity = 0;
            revaluations = 0;
            ClearRevaluationValues(book);
            setAmounts(0);
            // The id is compared again after the search, so that a chart record other than the one
            // asked for is not taken.
            const bool account = chart && group[1] != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(group[1]), true, 0)
                                 && chart->GetFieldValue(QStringLiteral("_ID_")).toInt() == group[1];
            QString code;
            r.FormatBudgetAccountCode(account ? LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))) : QString(), code);
            // With A as the code found by the lookup and B as the formatted account, the card
            // shows A.B.000. When the lookup finds nothing, B stands alone.
            if (codes.Locate(group[2]))
                code = codes.Text(QStringLiteral("_CODE_")) + QLatin1Char('.') + code + QStringLiteral(".000");
            book.SetValue(QStringLiteral("Счет"), cds::Value(code));
            r.SetSourceName(account ? LedgerText(chart->GetFieldValue(QStringLiteral("_IFIN_"))) : QString());
            ClearLineValues(book);
            // When a group opens with a type -2 row, its date goes into the heading. For other
            // types the receipt date is blank there.
            if (type == -2)
                book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")))));
            book.OutputSection(QStringLiteral("Заголовок"));
        }
        const double rowSum = set.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        const double rowQuantity = set.GetFieldValue(QStringLiteral("_COL_")).toDouble();
        const QString date = DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")));
        // A revaluation prints no line and leaves the running balance alone. A fourth one is
        // counted but not shown.
        if (type == 0) {
            // The form has room for three revaluations of a group; the date shown is the day after the document.
            if (++revaluations <= 3) {
                book.SetValue(QStringLiteral("ДатаПер%1").arg(revaluations),
                              cds::Value(DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")), 1)));
                book.SetValue(QStringLiteral("СуммаПер%1").arg(revaluations), cds::Value(rowSum));
            }
            continue;
        }
        // Rows of other types, -2 among them, can open a card but add no line to it.
        if (type != 1 && type != 4 && type != 2 && type != 3)
            continue;
        ClearLineValues(book);
        // Types 1 and 4 replace the balance, type 2 adds to it, and the remaining type 3 takes
        // from it. Sums of 1000 (type 1), 500 (type 2) and 300 (type 3) leave balances of 1000,
        // 1500 and 1200. An opening row shows its date and balance but no received quantity or
        // sum.
        if (type == 1 || type == 4) {
            sum = rowSum;
            quantity = rowQuantity;
            book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(date));
        } else if (type == 2) {
            sum += rowSum;
            quantity += rowQuantity;
            book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(date));
            book.SetValue(QStringLiteral("ПоступилоКол"), cds::Value(rowQuantity));
            book.SetValue(QStringLiteral("ПоступилоСумма"), cds::Value(rowSum));
        } else {
            sum -= rowSum;
            quantity -= rowQuantity;
            book.SetValue(QStringLiteral("ВыбылоДата"), cds::Value(date));
            book.SetValue(QStringLiteral("ВыбылоКол"), cds::Value(rowQuantity));
            book.SetValue(QStringLiteral("ВыбылоСумма"), cds::Value(rowSum));
        }
        book.SetValue(QStringLiteral("ОстатокКол"), cds::Value(quantity));
        book.SetValue(QStringLiteral("ОстатокСумма"), cds::Value(sum));
        // The monthly and yearly amounts follow the balance after each movement, so this must come
        // after the sum is updated and before the line goes out.
        setAmounts(sum);
        book.OutputSection(QStringLiteral("Таблица"));
    }
    // The last card has no following group to close it. With no rows at all, first is still true
    // and nothing is printed.
    if (!r.Broken && !first && group[4] != 0)
        book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterInventoryCards()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillGroupInventoryCard"), FillGroupInventoryCard,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    // The revaluation names are written out for numbers 1 to 3, so room for another one means
    // changing this list, the limit in the routine and the clearing loop together.
    QStringList group;
    for (const char* name : {"Источник", "Счет", "ДатаПоступления", "СрокЭксплуатации", "Стоимость", "НормаМесяц", "НормаГод", "СуммаМесяц",
                             "СуммаГод", "ПоследнееНачисление", "ДатаВыбытия", "НомерВыбытия", "ПоступилоДата", "ПоступилоКол",
                             "ПоступилоСумма", "ВыбылоДата", "ВыбылоКол", "ВыбылоСумма", "ОстатокКол", "ОстатокСумма", "ДатаПер1", "СуммаПер1",
                             "ДатаПер2", "СуммаПер2", "ДатаПер3", "СуммаПер3", "Исполнитель", "ИсполнительДолжность"})
        group << QString::fromUtf8(name);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032")}, group);
}
