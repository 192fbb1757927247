/*
 * Fills three printed sheets from a report's main data set. Each routine sets named values in the
 * workbook and puts out its sections in reading order, because a section goes out with the values
 * set before it. The rows come from one StartLedgerWalk followed by NextLedgerRow until it returns
 * false, and the totals are summed here in the code. A walk that ended with Broken set gets no
 * footer. The registration at the end ties the routine names to the sections and values they use.
 */
#include "reports/uInstitutionSheets.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "reports/uDNReport.h"
#include "reports/uTurnoverBalanceSheets.h"
#include "shell/console/uAppConsoleCustom.h"
#include "workbook/uDnF1Book.h"

#include <array>

namespace {

// Gives an empty name when the data context is not a TAppConsoleCustom, so the footer still goes
// out without a user.
QString CurrentUserName()
{
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    return console ? console->CurrentUserName : QString();
}

// The key is read as Latin-1, which suits the plain ASCII column names used here. The Cyrillic
// value names must go through fromUtf8 or QStringLiteral instead.
double InstitutionAmount(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

void FillPurchaseRegister(TDNReport& r)
{
    // Without a book or a main data set nothing is put out at all. DataSet2 may be missing, so
    // each use of it below has its own test.
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    double total = 0, paid = 0;
    // Both totals are zeroed before the walk, so a register without rows still has 0 to show in
    // its footer.
    book.SetValue(QStringLiteral("Итого"), cds::Value(0.0));
    book.SetValue(QStringLiteral("Итого_Оплата"), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    // The counterparty and source sections appear only when the report's parameters name one: a
    // non-zero _IDKAG_, a non-empty _IFIN_.
    if (r.DataSet2 && r.DataSet2->GetFieldValue(QStringLiteral("_IDKAG_")).toInt() != 0)
        book.OutputSection(QStringLiteral("Контрагент"));
    if (r.DataSet2 && !LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_IFIN_"))).isEmpty())
        book.OutputSection(QStringLiteral("Источник"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    // The loop prints ProgressCount as the row number but does not advance it itself, so the
    // numbering relies on NextLedgerRow. The reset stands after StartLedgerWalk so that counting
    // begins with the first row.
    r.ProgressCount = 0;
    while (NextLedgerRow(r)) {
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(r.ProgressCount));
        book.OutputSection(QStringLiteral("Таблица"));
        // The row has already gone out when the totals move on. With amounts 100 and 50 the second
        // row is put out while the total is 100, and the footer then gets 150.
        book.SetValue(QStringLiteral("Итого"), cds::Value(total += InstitutionAmount(set, "_SUM_")));
        book.SetValue(QStringLiteral("Итого_Оплата"), cds::Value(paid += InstitutionAmount(set, "_SUMOPL_")));
    }
    if (r.Broken)
        return;
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(CurrentUserName()));
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillChildSettlementSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // Rows are printed only when _ISDETY_ is exactly "1". With any other text, or without
    // DataSet2, the sheet has its headings and footer but no rows.
    const bool detail = r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISDETY_"))) == QStringLiteral("1");
    book.SetValue(QStringLiteral("КБК"), cds::Value(r.ReportText1));
    QString account;
    r.FormatBudgetAccountCode(r.ReportText2, account);
    book.SetValue(QStringLiteral("Счет"), cds::Value(account));
    // Pairs each total's value name with the column it sums. The position in this list is also the
    // position in totals, so a new pair needs both array sizes raised.
    const std::array<std::pair<const char*, const char*>, 6> amounts = {{{"ИтогСальдоНДТ", "_BSALDODT_"}, {"ИтогСальдоНКТ", "_BSALDOCT_"},
                                                                        {"ИтогСальдоКДТ", "_ESALDODT_"}, {"ИтогСальдоККТ", "_ESALDOCT_"},
                                                                        {"ИтогНачислено", "_OBOROTDT_"}, {"ИтогУплачено", "_OBOROTCT_"}}};
    std::array<double, 6> totals{};
    for (const auto& [name, column] : amounts)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    // This count is the routine's own and does not depend on ProgressCount. It grows for each row
    // read, printed or not.
    int number = 0;
    while (NextLedgerRow(r)) {
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
        // Here the totals are updated before the row goes out, unlike in the purchase register:
        // amounts 200 and 300 show as 200 with the first row and 500 with the second. This must
        // stay outside the detail test, since the footer needs the sums even when no rows are
        // printed.
        for (size_t i = 0; i < amounts.size(); ++i)
            book.SetValue(QString::fromUtf8(amounts[i].first), cds::Value(totals[i] += InstitutionAmount(set, amounts[i].second)));
        if (detail)
            book.OutputSection(QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillImportedPaymentDocuments(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.SetValue(QStringLiteral("Заголовок_отчета"), cds::Value(r.ReportText1));
    book.OutputSection(QStringLiteral("Заголовок"));
    // The title text decides the heading. A title containing "Сводный" gets neither section; any
    // other gets the institution, and also the "ЛС" section if it contains an opening bracket. The
    // match is case-sensitive, so rewording a title can change the layout.
    if (!r.ReportText1.contains(QStringLiteral("Сводный"))) {
        book.OutputSection(QStringLiteral("Учреждение"));
        if (r.ReportText1.contains(QLatin1Char('(')))
            book.OutputSection(QStringLiteral("ЛС"));
    }
    // Without DataSet2 both dates are invalid QDate values, and FormatPeriodText receives them as
    // such.
    const QDate begin = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate() : QDate();
    const QDate end = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate() : QDate();
    book.SetValue(QStringLiteral("Период"), cds::Value(QStringLiteral("за ") + FormatPeriodText(begin, end)));
    book.OutputSection(QStringLiteral("Период"));
    book.OutputSection(QStringLiteral("Шапка"));
    // The report key picks the columns to sum: one amount for payment documents, four for the
    // other report that shares this routine.
    const bool payments = r.ReportKey == QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
    std::array<double, 4> sums{};
    // The order must match the list of value names after the walk, because sums links the two by
    // position alone.
    const std::array<const char*, 4> statement = {"_SUMPLAN_", "_SUMFIN_", "_SUMKR_", "_SUMKRVOST_"};
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        book.OutputSection(QStringLiteral("Строка"));
        if (payments)
            sums[0] += InstitutionAmount(set, "_PSUM_");
        else
            for (size_t i = 0; i < statement.size(); ++i)
                sums[i] += InstitutionAmount(set, statement[i]);
    }
    // every loop stops on Ctrl+C: no totals and no footer after a break
    if (r.Broken)
        return;
    // Only the totals of the layout in use are set. Payment documents use sums[0] and leave the
    // other three at zero.
    if (payments) {
        book.SetValue(QStringLiteral("ИтогСумма"), cds::Value(sums[0]));
    } else {
        const std::array<const char*, 4> names = {"ИтогПлан", "ИтогФинанс", "ИтогКР", "ИтогКРВ"};
        for (size_t i = 0; i < names.size(); ++i)
            book.SetValue(QString::fromUtf8(names[i]), cds::Value(sums[i]));
    }
    book.OutputSection(QStringLiteral("Итог"));
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(CurrentUserName()));
    book.OutputSection(QStringLiteral("Подвал"));
}

// The section and value names must be spelled as in the routines above, so a renamed section or
// value has to be changed in both places.
void RegisterInstitutionSheets()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPurchaseRegister"), FillPurchaseRegister,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Контрагент"), QStringLiteral("Источник"),
                                    QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillChildSettlementSheet"), FillChildSettlementSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    // The totals of this routine are declared with the routine itself, in the fourth argument,
    // which is why the entry for its two report keys below lists just the period and the user.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedPaymentDocuments"), FillImportedPaymentDocuments,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Учреждение"), QStringLiteral("ЛС"), QStringLiteral("Период"),
                                    QStringLiteral("Шапка"), QStringLiteral("Строка"), QStringLiteral("Итог"), QStringLiteral("Подвал")},
                                   {QStringLiteral("Заголовок_отчета"), QStringLiteral("ИтогСумма"), QStringLiteral("ИтогПлан"),
                                    QStringLiteral("ИтогФинанс"), QStringLiteral("ИтогКР"), QStringLiteral("ИтогКРВ")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.РЕЕСТР_ЗАКУПОК"), QStringLiteral("ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН")},
                                   {QStringLiteral("Номер_п_п"), QStringLiteral("Период"), QStringLiteral("Итого"),
                                    QStringLiteral("Итого_Оплата"), QStringLiteral("Источник"), QStringLiteral("Исполнитель")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ")},
                                   {QStringLiteral("Номер_п_п"), QStringLiteral("Период"), QStringLiteral("Исполнитель"),
                                    QStringLiteral("КБК"), QStringLiteral("Счет"), QStringLiteral("ИтогСальдоНДТ"),
                                    QStringLiteral("ИтогСальдоНКТ"), QStringLiteral("ИтогСальдоКДТ"), QStringLiteral("ИтогСальдоККТ"),
                                    QStringLiteral("ИтогНачислено"), QStringLiteral("ИтогУплачено")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), QStringLiteral("ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель")});
}
