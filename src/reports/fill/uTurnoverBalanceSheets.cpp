/*
 * Holds the walk that other ledger reports call as well, and three reports built on it. Each
 * report sets the page frame, outputs the head, starts the walk and then picks one section for
 * each row from its currency, its analytic codes and its level. Sums are not kept in local
 * variables here: they accumulate in the book's own values through the "+" mode, so ResetTotals
 * has to run before the first row is added. The chart of accounts is consulted by id and may be
 * absent, in which case the reports still print, with less detail.
 */
#include "reports/fill/uTurnoverBalanceSheets.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDateTime>

// Trimming matters for comparisons such as == "0" and for account codes, which may be stored with
// a leading blank.
QString LedgerText(const cds::Value& v)
{
    return v.toString().trimmed();
}

namespace uTurnoverBalanceSheets {

// The six totals and the report-table columns they add up.
const std::pair<const char*, const char*> kTotals[] = {
    {"СальдоНачалоДебет", "_BSALDODT_"}, {"СальдоНачалоКредит", "_BSALDOCT_"},
    {"ОборотДебет", "_OBOROTDT_"},       {"ОборотКредит", "_OBOROTCT_"},
    {"СальдоКонецДебет", "_ESALDODT_"},  {"СальдоКонецКредит", "_ESALDOCT_"},
};

void ResetTotals(DnF1Book& book)
{
    // Setting without a mode replaces the value, so a sum left in the book can't leak into this
    // run.
    for (const auto& [name, field] : kTotals)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
}

void AddRowToTotals(TDNReport& r)
{
    for (const auto& [name, field] : kTotals)
        r.Book->SetValue(QString::fromUtf8(name),
                         cds::Value(r.MainDataSet->GetFieldValue(QString::fromUtf8(field)).toDouble()),
                         QStringLiteral("+"));
}

}  // namespace uTurnoverBalanceSheets

void SetLedgerPageHeader(TDNReport& r, const QString& text)
{
    // The second argument picks the header (true) or the footer (false, as in
    // SetLedgerPageFooter).
    r.Book->SetPageHeaderFooter(text, true, true);
}

void SetLedgerPageFooter(TDNReport& r)
{
    QString user;
    // The user's name is known only to a console context. With any other context, or none, the
    // cast gives null and the name stays empty.
    if (auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext()))
        user = console->CurrentUserName;
    // Read once, so that the date and the time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    r.Book->SetPageHeaderFooter(QStringLiteral(" ") + now.toString(QStringLiteral("dd.MM.yyyy"))
                                    + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm:ss"))
                                    + QStringLiteral(" Пользователь: ") + user,
                                false, true);
}

void SetLedgerPageFrame(TDNReport& r, bool withReportText)
{
    // With the text "X" and the period "май" the header gets " X (май) Страница &P", without the
    // text " (май) Страница &P". &P is the page-number code and must reach the sheet as it stands.
    SetLedgerPageHeader(r, (withReportText ? QStringLiteral(" ") + r.ReportText2 : QString()) + QStringLiteral(" (")
                               + r.PeriodText + QStringLiteral(") Страница &P"));
    SetLedgerPageFooter(r);
}

namespace uTurnoverBalanceSheets {

void OutputHead(TDNReport& r, bool sourceRow)
{
    r.Book->OutputSection(QStringLiteral("Заголовок"));
    // The extra line needs both the caller's consent and budget mode; the summary of entries
    // passes false and doesn't declare the section either.
    if (sourceRow && ShellServices()->BudgetMode())
        r.Book->OutputSection(QStringLiteral("ИФИН"));
    r.Book->OutputSection(QStringLiteral("Шапка"), false, true);
}

}  // namespace uTurnoverBalanceSheets

void StartLedgerWalk(TDNReport& r, const QString& index)
{
    // With an empty list the order already set on the table is left alone, which suits reports
    // whose rows were written in printing order.
    if (!index.isEmpty())
        r.MainDataSet->SetIndexFields(index);
    r.MainDataSet->First();
    // One step per row is taken in NextLedgerRowOf, so the total is the record count. It is read
    // after the index is set.
    r.ProgressTotal = r.MainDataSet->RecordCount();
}

bool NextLedgerRow(TDNReport& r)
{
    return NextLedgerRowOf(r, *r.MainDataSet);
}

bool NextLedgerRowOf(TDNReport& r, TDnDataSet& set)
{
    // Broken is tested before Fetch, so an interrupted run doesn't move on. False means either the
    // end of the rows or an interruption: callers that print something after the loop have to test
    // Broken themselves.
    if (r.Broken || !set.Fetch())
        return false;
    r.StepProgress();
    return true;
}

namespace uTurnoverBalanceSheets {

// A row of an analytic value: its code is given, or all five levels are set.
bool IsAnalyticRow(TDnDataSet& set)
{
    // A code alone is enough. Without one, ids 4, 7, 0, 0, 0 make an account row, because a single
    // zero among the five levels is enough to refuse.
    if (!LedgerText(set.GetFieldValue(QStringLiteral("_CODEANL_"))).isEmpty())
        return true;
    for (int n = 1; n <= 5; ++n)
        if (set.GetFieldValue(QStringLiteral("_IDANL") + QString::number(n) + QStringLiteral("_")).toInt() == 0)
            return false;
    return true;
}

QString CurrencySection(TDnDataSet& set, const char* inBase, const char* inCurrency)
{
    // Only the text "0" selects the first section; any other value, an empty one too, selects the
    // second.
    return LedgerText(set.GetFieldValue(QStringLiteral("_ISCUR_"))) == QStringLiteral("0") ? QString::fromUtf8(inBase)
                                                                                     : QString::fromUtf8(inCurrency);
}

TReference* Chart()
{
    // Null when there are no reference services, so callers test the result before locating a
    // record.
    return ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
}

// The first key has no underscore here because callers put the beginning in front: "_" gives
// "_CODEACC_;CODEANL1_;...", and "_ISITOG_;" puts another key first. Currency keys come last,
// which keeps the currency rows of one account and analytic value together.
const QString kIndexFields = QStringLiteral("CODEACC_;CODEANL1_;CODEANL2_;CODEANL3_;CODEANL4_;CODEANL5_;IDCUR_;ISCUR_");

}  // namespace uTurnoverBalanceSheets

using namespace uTurnoverBalanceSheets;

void FillTurnoverBalanceSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TReference* chart = Chart();
    SetLedgerPageFrame(r, false);
    OutputHead(r, true);
    ResetTotals(book);
    StartLedgerWalk(r, QStringLiteral("_") + kIndexFields);
    while (NextLedgerRow(r)) {
        const QString code = LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_")));
        // Only the own rows of top-level balance accounts add up: the sub-accounts are inside them.
        // The account is found by its id: the codes of the chart are stored with their leading blank.
        // The sheet names each account by its code and its name in the chart.
        bool balance = false, topLevel = false;
        QString account = code;
        if (chart && chart->LocateRecord(QStringLiteral("_ID_"), set.GetFieldValue(QStringLiteral("_IDACC_")), true, 0)) {
            balance = LedgerText(chart->GetFieldValue(QStringLiteral("_NOBALANCE_"))) == QStringLiteral("0");
            topLevel = chart->GetFieldValue(QStringLiteral("_PARENT_")).toInt() == 0;
            const QString name = LedgerText(chart->GetFieldValue(QStringLiteral("_DESCR_")));
            if (!name.isEmpty())
                account += QLatin1Char(' ') + name;
        }
        r.SetCellText(QStringLiteral("Счет"), account, false);
        const int currency = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        // The analytic test comes first, so such a row never reaches the level test or the totals,
        // whatever its level is.
        if (IsAnalyticRow(set)) {
            book.OutputSection(currency == 0 ? QStringLiteral("Субконто") : CurrencySection(set, "Валюта1", "Валюта2"));
            continue;
        }
        const bool top = set.GetFieldValue(QStringLiteral("_LVL_")).toInt() == 1;
        // Currency rows are printed and passed over, because their amounts would otherwise be
        // added on top of the account's own row.
        if (currency != 0) {
            book.OutputSection(top ? CurrencySection(set, "Группа2", "Группа3") : CurrencySection(set, "Валюта1", "Валюта2"));
            continue;
        }
        book.OutputSection(top ? QStringLiteral("Группа1") : QStringLiteral("Счет"));
        // If account 10 has a debit turnover of 500 and its sub-account 10.1 the same 500, only
        // the first is added and the total is 500, not 1000.
        if (balance && topLevel)
            AddRowToTotals(r);
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Итог"));
}

void FillAccountTurnoverBalanceSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.SetValue(QStringLiteral("Параметры"), cds::Value(r.ReportText1));
    // Stays empty when no account was chosen or the chart doesn't have it. It is still written to
    // the cell, so no earlier text remains there.
    QString filterCode;
    const int account = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt() : 0;
    TReference* chart = Chart();
    if (account != 0 && chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0))
        filterCode = LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_")));
    r.SetCellText(QStringLiteral("СчетФильтр"), filterCode, false);
    const bool quantities =
        r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISSUMVIS_"))) == QStringLiteral("1");
    SetLedgerPageFrame(r, true);
    OutputHead(r, true);
    ResetTotals(book);
    // ISITOG_ leads the order so that the total rows are kept apart from the account rows.
    StartLedgerWalk(r, QStringLiteral("_ISITOG_;") + kIndexFields);
    // The totals are rows of the table itself, so nothing is output after the loop and Broken
    // needs no further test.
    while (NextLedgerRow(r)) {
        const QString code = LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_")));
        r.SetCellText(QStringLiteral("Счет"), code, false);
        const QString kind = LedgerText(set.GetFieldValue(QStringLiteral("_ISCUR_")));
        // A row of kind "2" gets a quantity section only if the parameter form asked for
        // quantities; otherwise it is printed through the ordinary section.
        const bool quantityRow = kind == QStringLiteral("2") && quantities;
        const int currency = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        if (IsAnalyticRow(set)) {
            if (currency != 0)
                book.OutputSection(CurrencySection(set, "Валюта1", "Валюта2"));
            else
                book.OutputSection(quantityRow ? QStringLiteral("Количество") : QStringLiteral("Субконто"));
        } else if (code != QStringLiteral("Итого")) {
            if (currency != 0)
                book.OutputSection(CurrencySection(set, "Группа2", "Группа3"));
            else
                book.OutputSection(quantityRow ? QStringLiteral("Группа4") : QStringLiteral("Группа1"));
        } else if (currency == 0) {
            // The total rows carry the sheet's totals; a total section shows the sums before it.
            if (kind == QStringLiteral("2"))
                book.OutputSection(QStringLiteral("ИтогКоличество"));
            else
                book.OutputSection(QStringLiteral("Итог"));
            AddRowToTotals(r);
        }
    }
}

void FillSummaryEntries(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // The value has a leading blank even when the text is empty, which is why the choice of
    // section below tests ReportText2 itself.
    book.SetValue(QStringLiteral("Валюта"), cds::Value(QStringLiteral(" ") + r.ReportText2));
    SetLedgerPageFrame(r, true);
    OutputHead(r, false);
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        r.SetCellText(QStringLiteral("СчетДебет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCDT_"))), false);
        r.SetCellText(QStringLiteral("СчетКредит"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCCT_"))), false);
        // A currency row takes Секция_3 whatever the report text is. For the others an empty text
        // selects Секция_1 and a given one Секция_2.
        if (set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt() != 0)
            book.OutputSection(QStringLiteral("Секция_3"));
        else
            book.OutputSection(r.ReportText2.isEmpty() ? QStringLiteral("Секция_1") : QStringLiteral("Секция_2"));
    }
}

void RegisterTurnoverBalanceSheets()
{
    // The same six names as in kTotals; a total added there has to be declared here too.
    const QStringList totals = {QStringLiteral("СальдоНачалоДебет"), QStringLiteral("СальдоНачалоКредит"),
                                QStringLiteral("ОборотДебет"),       QStringLiteral("ОборотКредит"),
                                QStringLiteral("СальдоКонецДебет"),  QStringLiteral("СальдоКонецКредит")};
    const QStringList head = {QStringLiteral("Заголовок"), QStringLiteral("ИФИН"), QStringLiteral("Шапка")};
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), FillTurnoverBalanceSheet,
                                   head + QStringList{QStringLiteral("Группа1"), QStringLiteral("Группа2"),
                                                      QStringLiteral("Группа3"), QStringLiteral("Счет"),
                                                      QStringLiteral("Валюта1"), QStringLiteral("Валюта2"),
                                                      QStringLiteral("Субконто"), QStringLiteral("Итог")},
                                   totals);
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillAccountTurnoverBalanceSheet"), FillAccountTurnoverBalanceSheet,
        head + QStringList{QStringLiteral("Группа1"), QStringLiteral("Группа2"), QStringLiteral("Группа3"),
                           QStringLiteral("Группа4"), QStringLiteral("Субконто"), QStringLiteral("Количество"),
                           QStringLiteral("Валюта1"), QStringLiteral("Валюта2"), QStringLiteral("Итог"),
                           QStringLiteral("ИтогКоличество")},
        totals);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillSummaryEntries"), FillSummaryEntries,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция_1"),
                                    QStringLiteral("Секция_2"), QStringLiteral("Секция_3")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ")},
                                   {QStringLiteral("Счет"), QStringLiteral("Источник"), QStringLiteral("СчетФильтр"),
                                    QStringLiteral("Период"), QStringLiteral("Параметры")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ")},
                                   {QStringLiteral("СчетДебет"), QStringLiteral("СчетКредит"), QStringLiteral("Период"),
                                    QStringLiteral("Валюта")});
}
