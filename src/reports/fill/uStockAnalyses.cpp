/*
 * Fills two printed stock forms by walking the report's rows: a comparison of document amounts
 * with register amounts, subtotalled by item and account, and a write-off list with its overall
 * cost and quantity. Both add up in local variables and put a sum into the book just before the
 * section that follows it is output. A run that was broken off returns before the closing totals
 * and the footer. RegisterStockAnalyses makes both routines known to TDNReport with the sections
 * and values they use, so a name changed in a routine must be changed there too.
 */
#include "reports/fill/uStockAnalyses.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/console/uAppConsoleCustom.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

namespace uStockAnalyses {

QString UserName()
{
    // The cast gives null when there is no data context or it is of another console type; the name
    // is then empty and the form is still finished.
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    return console ? console->CurrentUserName : QString();
}

}  // namespace uStockAnalyses

using namespace uStockAnalyses;

void FillRegisterEntriesReconciliation(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    r.ProgressCount = 0;
    r.ProgressCaption = QStringLiteral("Печатная форма");
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QStringLiteral("_CODEACC_;NOMNOMER_;DOCNUM_;DOCDATE_;INPDATE_"));
    double itemSum = 0, accountSum = 0, grandSum = 0;
    QString account, itemNumber;
    int item = 0;
    // Looks at the first row ahead of the walk to learn its account and item. Without this the
    // first row would differ from the empty start values and print subtotals for a group that does
    // not exist. First then goes back, so that the walk begins with this row.
    if (set.Fetch()) {
        account = LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_")));
        item = set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt();
        itemNumber = LedgerText(set.GetFieldValue(QStringLiteral("_NOMNOMER_")));
    }
    set.First();
    // Closes a group when the set already stands on the first row of the next one. The caption
    // therefore comes from the saved account or item number, and only afterwards are these
    // reloaded from the current row. Each level passes its sum up and clears it: item into
    // account, account into grand total.
    auto subtotal = [&](int level) {
        if (level == 0) {
            book.SetValue(QStringLiteral("ГруппаОписание"), cds::Value(QStringLiteral("Итого по ") + itemNumber));
            book.SetValue(QStringLiteral("Контроль"), cds::Value(itemSum));
            book.OutputSection(QStringLiteral("Группа"));
            accountSum += itemSum;
            itemSum = 0;
            item = set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt();
            itemNumber = LedgerText(set.GetFieldValue(QStringLiteral("_NOMNOMER_")));
        } else {
            book.SetValue(QStringLiteral("ГруппаОписание"), cds::Value(QStringLiteral("Итого по ") + account));
            book.SetValue(QStringLiteral("Контроль"), cds::Value(accountSum));
            book.OutputSection(QStringLiteral("Группа"), true);
            grandSum += accountSum;
            accountSum = 0;
            account = LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_")));
        }
    };
    bool any = false;
    while (NextLedgerRow(r)) {
        any = true;
        const QString rowAccount = LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_")));
        // The account is compared too, because the same item can go on under the next account and
        // must still be closed there. The item is closed before the account, since accountSum
        // receives the last item's sum only in subtotal(0).
        if (set.GetFieldValue(QStringLiteral("_IDNOM_")).toInt() != item || rowAccount != account)
            subtotal(0);
        if (rowAccount != account)
            subtotal(1);
        book.OutputSection(QStringLiteral("Таблица"));
        // The difference in hundredths before it is added.
        const double difference = set.GetFieldValue(QStringLiteral("_SUMDOC_")).toDouble() - set.GetFieldValue(QStringLiteral("_SUMREG_")).toDouble();
        // Both roundings remove binary remainders: 0.3 - 0.1 comes out slightly below 0.2 and is
        // brought back to it. Differences keep their sign, so rows of 10 and -2.5 give an item sum
        // of 7.5.
        itemSum = RoundByFactor(100, itemSum + RoundByFactor(100, difference));
    }
    // A run stopped by Ctrl+C ends without the totals.
    if (r.Broken)
        return;
    // The last item and account have no following row to close them, so it is done here. With no
    // rows at all there is nothing to close, and the grand total below is output as 0.
    if (any) {
        subtotal(0);
        subtotal(1);
    }
    book.SetValue(QStringLiteral("ГруппаОписание"), cds::Value(QStringLiteral("ВСЕГО РАСХОЖДЕНИЙ")));
    book.SetValue(QStringLiteral("Контроль"), cds::Value(grandSum));
    book.OutputSection(QStringLiteral("Группа"));
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(UserName()));
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillWriteOffAnalysis(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    r.ProgressCount = 0;
    r.ProgressCaption = QStringLiteral("Печатная форма");
    // An invalid or empty date leaves the words of the caption with nothing between them. The
    // value is set before "Заголовок" is output, so that the heading can already show it.
    const QDate date = r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    book.SetValue(QStringLiteral("Период"),
                  cds::Value(QStringLiteral("на ") + (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString()) + QStringLiteral(" г.")));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QStringLiteral("_IDSCLAD_;IDMOL_;ROWTYPE_;CODE_;DESCR_;IDEDIZM_;COL_"));
    double cost = 0, quantity = 0;
    while (NextLedgerRow(r)) {
        // Rows of any type but "1" are output as group lines and their amounts are not added. A
        // group line followed by rows of cost 100 and 50 with quantities 2 and 1 ends in totals of
        // 150 and 3.
        if (LedgerText(set.GetFieldValue(QStringLiteral("_ROWTYPE_"))) != QStringLiteral("1")) {
            book.OutputSection(QStringLiteral("Группа"));
            continue;
        }
        book.OutputSection(QStringLiteral("Таблица"));
        cost += set.GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble();
        quantity += set.GetFieldValue(QStringLiteral("_COL_")).toDouble();
    }
    if (r.Broken)
        return;
    // The totals reach the book once, after the walk, so a section output during the walk cannot
    // show them as running sums.
    book.SetValue(QStringLiteral("ИтогСум"), cds::Value(cost));
    book.SetValue(QStringLiteral("ИтогКол"), cds::Value(quantity));
    book.OutputSection(QStringLiteral("Итог"));
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(UserName()));
    book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterStockAnalyses()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillRegisterEntriesReconciliation"), FillRegisterEntriesReconciliation,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Группа"),
                                    QStringLiteral("Подвал")},
                                   {QStringLiteral("ГруппаОписание"), QStringLiteral("Контроль")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillWriteOffAnalysis"), FillWriteOffAnalysis,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Группа"), QStringLiteral("Таблица"),
                                    QStringLiteral("Итог"), QStringLiteral("Подвал")},
                                   {QStringLiteral("Период"), QStringLiteral("ИтогСум"), QStringLiteral("ИтогКол"), QStringLiteral("Исполнитель")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК")}, {QStringLiteral("Период"), QStringLiteral("Исполнитель")});
}
