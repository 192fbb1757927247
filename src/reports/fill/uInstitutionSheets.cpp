/*
 * Fills workbook reports on purchases, contracts, children's records and imported payments. Each
 * routine does nothing without a workbook and a main data set; otherwise it outputs the heading
 * sections, walks the rows once and closes with totals or a footer. Named values in the workbook
 * carry the data to the template, so they must be set before the section that shows them. A break
 * during the walk keeps the rows already printed and skips the closing sections. The registration
 * at the end makes the routines, their sections and their values known to the report engine.
 */
#include "reports/fill/uInstitutionSheets.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <array>

namespace {

// The cast gives null both for a missing data context and for one that is not the console; the
// name is then empty.
QString CurrentUserName()
{
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    return console ? console->CurrentUserName : QString();
}

// Reads the row the set stands on, so its result changes with each step of the walk.
double InstitutionAmount(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

// Lists the purchases and totals their sums and payments. The counterparty and source sections
// come out only when the parameters name one.
void FillPurchaseRegister(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    double total = 0, paid = 0;
    // Zeroed first, so that a register without rows closes with zeros.
    book.SetValue(QStringLiteral("Итого"), cds::Value(0.0));
    book.SetValue(QStringLiteral("Итого_Оплата"), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    if (r.DataSet2 && r.DataSet2->GetFieldValue(QStringLiteral("_IDKAG_")).toInt() != 0)
        book.OutputSection(QStringLiteral("Контрагент"));
    if (r.DataSet2 && !LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_IFIN_"))).isEmpty())
        book.OutputSection(QStringLiteral("Источник"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    // The counter supplies the row numbers in the loop, so it starts from zero right before the
    // walk.
    r.ProgressCount = 0;
    while (NextLedgerRow(r)) {
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(r.ProgressCount));
        book.OutputSection(QStringLiteral("Таблица"));
        // Raised after the row is output: with rows of 100 and 50 the value stands at 150 when the
        // footer is reached.
        book.SetValue(QStringLiteral("Итого"), cds::Value(total += InstitutionAmount(set, "_SUM_")));
        book.SetValue(QStringLiteral("Итого_Оплата"), cds::Value(paid += InstitutionAmount(set, "_SUMOPL_")));
    }
    if (r.Broken)
        return;
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(CurrentUserName()));
    book.OutputSection(QStringLiteral("Подвал"));
}

// Prints a section whenever a group value changes, down to five levels. A section takes its
// amounts from the row on which its value first appears, not from a sum over the rows below, so
// that row has to carry the figures of the group. Объект1 to Объект5 in the workbook remember the
// groups now open.
void FillContractExecution(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // Without a parameter set the flag is empty, which is not "0", so no level is included and the
    // totals stay zero.
    const auto flag = [&r](const char* key) {
        return r.DataSet2 ? LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key))) : QString();
    };
    // the grouping levels: a level is included when its flag is "0"; the budget codes only in budget mode
    const bool budget = ShellServices() && ShellServices()->BudgetMode();
    const std::array<std::pair<const char*, const char*>, 5> candidates = {
        {{"_NAME1_", "_KAGVIS_"}, {"_NAME2_", "_DOGVIS_"}, {"_NAME3_", "_ISPERIOD_"}, {"_NAME4_", "_KBKVIS_"}, {"_NAME5_", "_KOSGUVIS_"}}};
    // Included levels are packed together: with only the first and third flags at "0" the list
    // holds _NAME1_ and _NAME3_, and the latter is printed as Секция_2 with its text in Объект2.
    QStringList levels;
    for (size_t i = 0; i < candidates.size(); ++i)
        if ((i < 3 || budget) && flag(candidates[i].second) == QStringLiteral("0"))
            levels << QString::fromLatin1(candidates[i].first);
    const auto object = [](int level) { return QStringLiteral("Объект") + QString::number(level); };
    // Starts with no group open. An empty group value equals this blank and so prints no section.
    for (int k = 1; k <= 5; ++k)
        book.SetValue(object(k), cds::Value(QString()));
    const char* totals[] = {"Итого_Контракт", "Выполнено_на_начало", "Выполнено_за_период", "Касса_на_начало", "Касса_за_период",
                            "Итого_Сальдо_ДТ", "Итого_Сальдо_КТ"};
    for (const char* name : totals)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
    book.SetValue(QStringLiteral("Расшифровка"), cds::Value(r.ReportText2));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    // Rows of a group must come together, since a value is compared only with the one before it; a
    // group met again later would be printed and added twice.
    StartLedgerWalk(r, QStringLiteral("_NAME1_;NAME2_;NAME3_;NAME4_;NAME5_"));
    const QString plus = QStringLiteral("+");
    while (NextLedgerRow(r)) {
        for (int k = 1; k <= int(levels.size()); ++k) {
            const QString value = LedgerText(set.GetFieldValue(levels.at(k - 1)));
            if (LedgerText(book.GetValue(object(k))) == value)
                continue;
            // Clearing the deeper levels makes them print again under the new group even when
            // their text is the same: contract 1 of counterparty B gets its own section right
            // after contract 1 of counterparty A.
            for (int below = k; below <= 5; ++below)
                book.SetValue(object(below), cds::Value(QString()));
            book.SetValue(object(k), cds::Value(value));
            // the balance of obligations fulfilled against cash paid; the totals take level 1 only
            const double x = InstitutionAmount(set, "_BSUMOBJZ_") + InstitutionAmount(set, "_SUMOBJZ_")
                             - InstitutionAmount(set, "_BSUMKASS_") - InstitutionAmount(set, "_SUMKASS_");
            // Obligations of 100 and 50 against cash of 20 and 80 leave x = 50, shown as Сальдо_КТ
            // 50 and Сальдо_ДТ 0. A negative x goes to the other side without its sign.
            book.SetValue(QStringLiteral("Сальдо_ДТ"), cds::Value(x > 0 ? 0.0 : -x));
            book.SetValue(QStringLiteral("Сальдо_КТ"), cds::Value(x > 0 ? x : 0.0));
            // The "+" adds to the stored value instead of replacing it. Level 1 means the first
            // included level, which need not be _NAME1_; adding the deeper ones would count the
            // same money again.
            if (k == 1)
                book.SetValue(x > 0 ? QStringLiteral("Итого_Сальдо_КТ") : QStringLiteral("Итого_Сальдо_ДТ"), cds::Value(x > 0 ? x : -x), plus);
            book.OutputSection(QStringLiteral("Секция_") + QString::number(k));
            if (k == 1) {
                const std::array<std::pair<const char*, const char*>, 5> added = {{{"Итого_Контракт", "_SUMPLAN_"},
                                                                                  {"Выполнено_на_начало", "_BSUMOBJZ_"},
                                                                                  {"Выполнено_за_период", "_SUMOBJZ_"},
                                                                                  {"Касса_на_начало", "_BSUMKASS_"},
                                                                                  {"Касса_за_период", "_SUMKASS_"}}};
                for (const auto& [name, column] : added)
                    book.SetValue(QString::fromUtf8(name), cds::Value(InstitutionAmount(set, column)), plus);
            }
        }
    }
    if (r.Broken)
        return;
    // This section goes out while the two balance totals are still gross. They are then replaced
    // by their difference on one side, so 300 against 120 becomes 180 and 0 for the last section;
    // the two outputs cannot change places.
    book.OutputSection(QStringLiteral("Итог_Р"));
    const double debit = book.GetValue(QStringLiteral("Итого_Сальдо_ДТ")).toDouble();
    const double credit = book.GetValue(QStringLiteral("Итого_Сальдо_КТ")).toDouble();
    book.SetValue(QStringLiteral("Итого_Сальдо_ДТ"), cds::Value(debit > credit ? debit - credit : 0.0));
    book.SetValue(QStringLiteral("Итого_Сальдо_КТ"), cds::Value(debit > credit ? 0.0 : credit - debit));
    book.OutputSection(QStringLiteral("Итог"));
}

void FillChildAttendanceSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    // Counts printed children only, so the rows skipped below leave no gaps in the numbering.
    int number = 0;
    while (NextLedgerRow(r)) {
        // groups of children are left out, and so are children marked deleted
        if (LedgerText(set.GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0")
            || LedgerText(set.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1"))
            continue;
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Prints balances, charges and payments of the children. Rows are output only with the detail
// flag, but they are walked in either case because the totals are built from them.
void FillChildSettlementSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const bool detail = r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISDETY_"))) == QStringLiteral("1");
    book.SetValue(QStringLiteral("КБК"), cds::Value(r.ReportText1));
    QString account;
    // The formatted account code comes back through the second argument.
    r.FormatBudgetAccountCode(r.ReportText2, account);
    book.SetValue(QStringLiteral("Счет"), cds::Value(account));
    const std::array<std::pair<const char*, const char*>, 6> amounts = {{{"ИтогСальдоНДТ", "_BSALDODT_"}, {"ИтогСальдоНКТ", "_BSALDOCT_"},
                                                                        {"ИтогСальдоКДТ", "_ESALDODT_"}, {"ИтогСальдоККТ", "_ESALDOCT_"},
                                                                        {"ИтогНачислено", "_OBOROTDT_"}, {"ИтогУплачено", "_OBOROTCT_"}}};
    std::array<double, 6> totals{};
    for (const auto& [name, column] : amounts)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    int number = 0;
    while (NextLedgerRow(r)) {
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
        // Set before the row is output, so the values include the current row; after the last one
        // they are the totals for the footer.
        for (size_t i = 0; i < amounts.size(); ++i)
            book.SetValue(QString::fromUtf8(amounts[i].first), cds::Value(totals[i] += InstitutionAmount(set, amounts[i].second)));
        if (detail)
            book.OutputSection(QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Serves two reports told apart by the report key: one adds up a single payment column, the other
// four columns of the account statement.
void FillImportedPaymentDocuments(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.SetValue(QStringLiteral("Заголовок_отчета"), cds::Value(r.ReportText1));
    book.OutputSection(QStringLiteral("Заголовок"));
    // The heading text decides the sections: without "Сводный" the institution is printed, and a
    // bracket in the text adds ЛС. In a consolidated heading the bracket is not looked at.
    if (!r.ReportText1.contains(QStringLiteral("Сводный"))) {
        book.OutputSection(QStringLiteral("Учреждение"));
        if (r.ReportText1.contains(QLatin1Char('(')))
            book.OutputSection(QStringLiteral("ЛС"));
    }
    // Without parameters both dates are null dates and go to the period text as such.
    const QDate begin = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate() : QDate();
    const QDate end = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate() : QDate();
    book.SetValue(QStringLiteral("Период"), cds::Value(QStringLiteral("за ") + FormatPeriodText(begin, end)));
    book.OutputSection(QStringLiteral("Период"));
    book.OutputSection(QStringLiteral("Шапка"));
    const bool payments = r.ReportKey == QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
    // The payments report uses the first element only.
    std::array<double, 4> sums{};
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
    // The totals have different names in the two reports, so only those belonging to the current
    // key are set.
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

// Sections are declared with the routine, while most values are declared by report key. The
// section names must match those the routines output, Секция_1 to Секция_5 included, as that name
// is put together from the level number.
void RegisterInstitutionSheets()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillContractExecution"), FillContractExecution,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция_1"), QStringLiteral("Секция_2"),
                                    QStringLiteral("Секция_3"), QStringLiteral("Секция_4"), QStringLiteral("Секция_5"), QStringLiteral("Итог_Р"),
                                    QStringLiteral("Итог")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillChildAttendanceSheet"), FillChildAttendanceSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ")},
                                   {QStringLiteral("Период"), QStringLiteral("Расшифровка"), QStringLiteral("Объект1"), QStringLiteral("Объект2"),
                                    QStringLiteral("Объект3"), QStringLiteral("Объект4"), QStringLiteral("Объект5"),
                                    QStringLiteral("Итого_Контракт"), QStringLiteral("Выполнено_на_начало"),
                                    QStringLiteral("Выполнено_за_период"), QStringLiteral("Касса_на_начало"), QStringLiteral("Касса_за_период"),
                                    QStringLiteral("Сальдо_ДТ"), QStringLiteral("Сальдо_КТ"), QStringLiteral("Итого_Сальдо_ДТ"),
                                    QStringLiteral("Итого_Сальдо_КТ")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ")}, {QStringLiteral("Номер_п_п"), QStringLiteral("Период")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPurchaseRegister"), FillPurchaseRegister,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Контрагент"), QStringLiteral("Источник"),
                                    QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillChildSettlementSheet"), FillChildSettlementSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    // The totals of both imported reports are declared with the routine they share; the period and
    // the preparer's name follow by report key at the end.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedPaymentDocuments"), FillImportedPaymentDocuments,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Учреждение"), QStringLiteral("ЛС"), QStringLiteral("Период"),
                                    QStringLiteral("Шапка"), QStringLiteral("Строка"), QStringLiteral("Итог"), QStringLiteral("Подвал")},
                                   {QStringLiteral("Заголовок_отчета"), QStringLiteral("ИтогСумма"), QStringLiteral("ИтогПлан"),
                                    QStringLiteral("ИтогФинанс"), QStringLiteral("ИтогКР"), QStringLiteral("ИтогКРВ")});
    // Two report keys take the same set of register values, so a value added for one reaches the
    // other too.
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
