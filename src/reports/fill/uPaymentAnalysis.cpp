/*
 * Builds the payment analysis in the report's book by one walk over the main data set, guided by
 * flags in the parameter data set. The flags for employee, counterparty, contract and item decide
 * which headings, row sections and subtotals go out. Each row adds its amounts to running totals,
 * which are copied into named book values before the section that follows them. A group's total is
 * therefore printed when the next group begins or after the walk ends.
 */
#include "reports/fill/uPaymentAnalysis.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <array>

namespace {

// A flag counts as ticked only when its text is "1"; an empty field or "0" reads as unticked.
bool PaymentParamTicked(TDnDataSet& params, const char* key)
{
    return LedgerText(params.GetFieldValue(QString::fromLatin1(key))) == QStringLiteral("1");
}

// The four amounts: the report-table column and the names of the employee's, the counterparty's and
// the whole report's totals.
struct TPaymentAmount
{
    const char* Column;
    const char* Employee;
    const char* Counterparty;
    const char* Whole;
};
// The position in this table is also the index into the three running arrays of
// FillPaymentAnalysis, so their sizes must stay equal.
const std::array<TPaymentAmount, 4> kAmounts = {{{"_BSALDO_", "СНЛК", "СНКАГ", "СН"},
                                                 {"_DOBOROT_", "ОДЛК", "ОДКАГ", "ОД"},
                                                 {"_KOBOROT_", "ОКЛК", "ОККАГ", "ОК"},
                                                 {"_ESALDO_", "СКЛК", "СККАГ", "СК"}}};

}  // namespace

void FillPaymentAnalysis(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& params = *r.DataSet2;
    TDnDataSet& set = *r.MainDataSet;
    const bool byEmployee = PaymentParamTicked(params, "_ISLK_"), byCounterparty = PaymentParamTicked(params, "_ISKAG_");
    const bool byContract = PaymentParamTicked(params, "_ISDOG_"), byItem = PaymentParamTicked(params, "_ISNOM_");
    // An employee heading and total are used only if something finer is listed beneath. With the
    // employee flag alone, each row goes out directly as Таблица_ЛК.
    const bool employeeGroups = byEmployee && (byCounterparty || byContract || byItem);
    const bool counterpartyGroups = byCounterparty && (byContract || byItem);
    // Under an employee the counterparty gets a heading but no total of its own: with employee,
    // counterparty and contract ticked, Итог is printed and Итог_КАГ is not.
    const bool counterpartyTotals = counterpartyGroups && !byEmployee;

    book.SetValue(QStringLiteral("Период"), cds::Value(FormatPeriodText(params.GetFieldValue(QStringLiteral("_BDATE_")).toDate(),
                                                                        params.GetFieldValue(QStringLiteral("_EDATE_")).toDate())));
    book.OutputSection(QStringLiteral("Заголовок"));
    QStringList kinds;
    const std::array<std::pair<const char*, const char*>, 6> activities = {{{"_ISNO_", "Неопределено"}, {"_ISPROD_", "Продажа"},
                                                                           {"_ISVNEDR_", "Внедрение"}, {"_ISITS_", "ИТС"},
                                                                           {"_ISSOPR_", "Сопровождение"}, {"_ISDC_", "Доп. часы"}}};
    // The names are joined in table order: _ISPROD_ and _ISITS_ ticked give "Продажа, ИТС". With
    // none ticked the value is empty, yet the section is still output.
    for (const auto& [key, name] : activities)
        if (PaymentParamTicked(params, key))
            kinds << QString::fromUtf8(name);
    book.SetValue(QStringLiteral("ВидДеятельности"), cds::Value(kinds.join(QStringLiteral(", "))));
    book.OutputSection(QStringLiteral("ВидДеятельности"));
    // Zero means that no sector was chosen. If the lookup by id cannot be opened or finds nothing,
    // the heading goes without this section.
    if (const int sector = params.GetFieldValue(QStringLiteral("_IDUA_")).toInt(); sector != 0) {
        TDnDataSet sectors(nullptr, QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), -1);
        sectors.AddCondition(QStringLiteral("ID_ = ") + QString::number(sector), true);
        if (sectors.IsReady && sectors.Open() && sectors.RecordCount() > 0) {
            sectors.First();
            book.SetValue(QStringLiteral("Сектор"), cds::Value(LedgerText(sectors.GetFieldValue(QStringLiteral("_DESCR_")))));
            book.OutputSection(QStringLiteral("Сектор"));
        }
    }
    book.OutputSection(byItem ? QStringLiteral("Шапка") : QStringLiteral("Шапка_1"), false, true);

    std::array<double, 4> employee{}, counterparty{}, whole{};
    const auto put = [&book](const char* name, double v) { book.SetValue(QString::fromUtf8(name), cds::Value(v)); };
    // All the totals start as zeros in the book, so a walk without rows still leaves numbers for
    // the footer.
    for (size_t i = 0; i < kAmounts.size(); ++i) {
        put(kAmounts[i].Whole, 0);
        put(kAmounts[i].Employee, 0);
        put(kAmounts[i].Counterparty, 0);
    }
    // -1 stands for "no group yet". It differs from 0, which an empty id converts to, so rows
    // without an employee or counterparty still open a group.
    int currentEmployee = -1, currentCounterparty = -1;
    // A group change is found by comparing a row with the one before, so rows of one employee, and
    // within it of one counterparty, have to come together; otherwise a group would be headed more
    // than once.
    StartLedgerWalk(r, QStringLiteral("_LKFIO_;IDLK_;KAGCODE_;IDKAG_;IDDOG_;IDNOM_"));
    r.ProgressCount = 0;
    while (NextLedgerRow(r)) {
        const int employeeId = set.GetFieldValue(QStringLiteral("_IDLK_")).toInt();
        if (employeeGroups && employeeId != currentEmployee) {
            // The total goes out before the reset below, while the book values still hold the
            // finished employee's sums.
            if (currentEmployee != -1)
                book.OutputSection(QStringLiteral("Итог"));
            currentEmployee = employeeId;
            // Forgetting the counterparty forces a new КАГ heading even if the next employee
            // starts with the same one. No Итог_КАГ is lost, since that total is off whenever
            // employees are ticked.
            currentCounterparty = -1;
            employee.fill(0);
            for (const TPaymentAmount& a : kAmounts)
                put(a.Employee, 0);
            book.SetValue(QStringLiteral("ФИО"), cds::Value(LedgerText(set.GetFieldValue(QStringLiteral("_LKFIO_")))));
            book.OutputSection(QStringLiteral("Сотрудник"));
        }
        const int counterpartyId = set.GetFieldValue(QStringLiteral("_IDKAG_")).toInt();
        if (counterpartyGroups && counterpartyId != currentCounterparty) {
            if (counterpartyTotals && currentCounterparty != -1)
                book.OutputSection(QStringLiteral("Итог_КАГ"));
            currentCounterparty = counterpartyId;
            counterparty.fill(0);
            for (const TPaymentAmount& a : kAmounts)
                put(a.Counterparty, 0);
            book.SetValue(QStringLiteral("КАГ"), cds::Value(LedgerText(set.GetFieldValue(QStringLiteral("_KAGCODE_")))));
            book.OutputSection(QStringLiteral("КАГ"));
        }
        // With employee groups on, rows of 100 and 50 leave 100 and then 150 in the employee's
        // value; if the next employee starts with 30, the value becomes 30 while the whole
        // report's is 180.
        for (size_t i = 0; i < kAmounts.size(); ++i) {
            const double v = set.GetFieldValue(QString::fromLatin1(kAmounts[i].Column)).toDouble();
            put(kAmounts[i].Employee, employee[i] += v);
            put(kAmounts[i].Counterparty, counterparty[i] += v);
            put(kAmounts[i].Whole, whole[i] += v);
        }
        if (byContract)
            book.OutputSection(byItem ? QStringLiteral("Таблица") : QStringLiteral("Таблица_Дог"));
        else if (byCounterparty)
            book.OutputSection(QStringLiteral("Таблица_КАГ"));
        else if (byEmployee)
            book.OutputSection(QStringLiteral("Таблица_ЛК"));
    }
    // The sums of an interrupted walk are incomplete, so the closing totals and the footer are
    // left out.
    if (r.Broken)
        return;
    // The last group has no following row to close it. The check against -1 keeps an empty walk
    // from printing a group total.
    if (employeeGroups && currentEmployee != -1)
        book.OutputSection(QStringLiteral("Итог"));
    if (counterpartyTotals && currentCounterparty != -1)
        book.OutputSection(QStringLiteral("Итог_КАГ"));
    book.OutputSection(QStringLiteral("Подвал"));
}

// The section and value names repeat those used in FillPaymentAnalysis, so a name changed in one
// place needs the same change in the other.
void RegisterPaymentAnalysis()
{
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillPaymentAnalysis"), FillPaymentAnalysis,
        {QStringLiteral("Заголовок"), QStringLiteral("ВидДеятельности"), QStringLiteral("Сектор"), QStringLiteral("Шапка"),
         QStringLiteral("Шапка_1"), QStringLiteral("Сотрудник"), QStringLiteral("КАГ"), QStringLiteral("Таблица"),
         QStringLiteral("Таблица_Дог"), QStringLiteral("Таблица_КАГ"), QStringLiteral("Таблица_ЛК"), QStringLiteral("Итог"),
         QStringLiteral("Итог_КАГ"), QStringLiteral("Подвал")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ")},
                                   {QStringLiteral("Период"), QStringLiteral("СНЛК"), QStringLiteral("ОДЛК"), QStringLiteral("ОКЛК"),
                                    QStringLiteral("СКЛК"), QStringLiteral("СН"), QStringLiteral("ОД"), QStringLiteral("ОК"),
                                    QStringLiteral("СК"), QStringLiteral("СНКАГ"), QStringLiteral("ОДКАГ"), QStringLiteral("ОККАГ"),
                                    QStringLiteral("СККАГ"), QStringLiteral("ФИО"), QStringLiteral("КАГ"), QStringLiteral("Сектор"),
                                    QStringLiteral("ВидДеятельности")});
}
