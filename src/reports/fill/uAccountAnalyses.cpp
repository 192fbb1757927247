/*
 * Fills the sheets of two account analyses by walking a sorted data set once and printing named
 * sections of the workbook. FillAccountAnalysis compares each row with the keys of the last one
 * and opens a section where a key changes; FillAccountAnalysisByDates picks the section from the
 * type of the row alone. In both, cell values are set before the section that shows them is put
 * out, and the sort order decides the layout. RegisterAccountAnalyses makes both known to
 * TDNReport by name.
 */
#include "reports/fill/uAccountAnalyses.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

namespace uAccountAnalyses {

// What the last rows opened: a change starts a new group.
struct TGroupKeys
{
    // Zero or an empty text means that no group is open.
    int Account = 0;
    int Currency = 0;
    QString Analytic;
    int CorAccount = 0;
    QString CorAnalytic;

    // After a closing balance the next currency, analytic value and correspondent account start
    // anew; the account stays.
    void Reset()
    {
        // Without this a group equal to the last one would lose its heading: if two analytic
        // values in a row both have correspondent account 7, the second would show its turnover
        // with no section for 7.
        Currency = 0;
        Analytic.clear();
        CorAccount = 0;
        CorAnalytic.clear();
    }
};

}  // namespace uAccountAnalyses

using namespace uAccountAnalyses;

void FillAccountAnalysis(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    SetLedgerPageFrame(r, true);
    bool accountSection = true;
    // For this report the account section is printed only if the parameter text holds [1] or [4].
    // Other reports using the routine print it always and show the text as their filter.
    if (r.ReportKey == QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"))
        accountSection = r.ReportText1.contains(QStringLiteral("[1]")) || r.ReportText1.contains(QStringLiteral("[4]"));
    else
        book.SetValue(QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
    TGroupKeys last;
    r.SetCellText(QStringLiteral("СчетФильтр"), r.ReportText2, false);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    // Changes are detected against the previous row only, so the order is essential. TYPE_ follows
    // the account and its analytics, and the correspondent codes come after it, which gives
    // opening balance, turnover by correspondent, total turnover and closing balance within a
    // group.
    StartLedgerWalk(r, QStringLiteral("_IDCUR_;CODEACC_;CODEANL1_;CODEANL2_;CODEANL3_;CODEANL4_;CODEANL5_;TYPE_;IDCUR_;"
                                      "CODEACCK_;CODEANL1K_;CODEANL2K_;CODEANL3K_;CODEANL4K_;CODEANL5K_"));
    while (NextLedgerRow(r)) {
        // Both cells are filled for each row ahead of the tests, since any section below may be
        // the one that shows them.
        r.SetCellText(QStringLiteral("Счет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACC_"))), false);
        r.SetCellText(QStringLiteral("КорСчет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCK_"))), true);
        const int account = set.GetFieldValue(QStringLiteral("_IDACC_")).toInt();
        // A new account does not reset the inner keys; that happens only after a closing balance.
        if (account != last.Account) {
            if (accountSection)
                book.OutputSection(QStringLiteral("Счет"));
            last.Account = account;
        }
        const int currency = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        if (currency != last.Currency) {
            // Zero is remembered but prints nothing. For currencies 5, 0, 5 the section therefore
            // appears twice, as the second 5 counts as a change again. Empty analytic values work
            // the same way.
            if (currency != 0)
                book.OutputSection(QStringLiteral("Валюта"));
            last.Currency = currency;
        }
        const QString analytic = LedgerText(set.GetFieldValue(QStringLiteral("_CODEANL_")));
        if (analytic != last.Analytic) {
            if (!analytic.isEmpty())
                book.OutputSection(QStringLiteral("Аналитика"));
            last.Analytic = analytic;
        }
        switch (set.GetFieldValue(QStringLiteral("_TYPE_")).toInt()) {
        case 1:
            book.OutputSection(QStringLiteral("СальдоН"));
            break;
        case 2: {
            // A turnover row has no section of its own: the correspondent sections carry its amounts.
            const int cor = set.GetFieldValue(QStringLiteral("_IDACCK_")).toInt();
            if (cor != last.CorAccount) {
                if (cor != 0)
                    book.OutputSection(QStringLiteral("КорСчет"));
                last.CorAccount = cor;
            }
            const QString corAnalytic = LedgerText(set.GetFieldValue(QStringLiteral("_CODEANLK_")));
            if (corAnalytic != last.CorAnalytic) {
                if (!corAnalytic.isEmpty())
                    book.OutputSection(QStringLiteral("КорАналитика"));
                last.CorAnalytic = corAnalytic;
            }
            break;
        }
        case 3:
            book.OutputSection(QStringLiteral("Оборот"));
            break;
        case 4:
            book.OutputSection(QStringLiteral("СальдоК"));
            last.Reset();
            break;
        default:
            break;
        }
    }
}

// Prints one section per row, without group headings, in order of date, type and code.
void FillAccountAnalysisByDates(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    QString code;
    // The account code is optional: without the second data set, the chart of accounts or a
    // matching record it stays empty, and the report is filled all the same.
    const int account = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt() : 0;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (account != 0 && chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0))
        code = LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_")));
    r.SetCellText(QStringLiteral("СчетФильтр"), code, false);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    set.SetIndexFields(QStringLiteral("_DATE_;TYPE_;CODE_"));
    set.First();
    const int total = set.RecordCount();
    int done = 0;
    // Starts at -1 so that a first value of 0 percent is shown too.
    int shown = -1;
    static const char* const kSections[] = {"Секция_1", "Секция_2", "Секция_3", "Секция_4"};
    while (set.Fetch()) {
        ++done;
        // The product is taken in 64 bits because a large row count times 100 would overflow an
        // int. The status text changes only with the percentage: with 1000 rows it moves from 0 to
        // 1 at row 10, so there are 101 updates and not 1000.
        const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            if (TDnDataContext* context = DnDataContext())
                context->SetStatusText(QStringLiteral("Формирование отчёта - ") + QString::number(percent) + QStringLiteral("%"));
        }
        r.SetCellText(QStringLiteral("Счет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODE_"))), false);
        const int type = set.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
        // Type 0 prints "Секция_1" and type 3 "Секция_4". A row of another type prints nothing but
        // still counts towards the progress.
        if (type >= 0 && type <= 3)
            book.OutputSection(QString::fromUtf8(kSections[type]));
    }
}

void RegisterAccountAnalyses()
{
    // The lists name the sections that the routines pass to OutputSection, so a renamed or added
    // section has to be changed in both places.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountAnalysis"), FillAccountAnalysis,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Счет"),
                                    QStringLiteral("Валюта"), QStringLiteral("Аналитика"), QStringLiteral("СальдоН"),
                                    QStringLiteral("КорСчет"), QStringLiteral("КорАналитика"), QStringLiteral("Оборот"),
                                    QStringLiteral("СальдоК")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountAnalysisByDates"), FillAccountAnalysisByDates,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция_1"),
                                    QStringLiteral("Секция_2"), QStringLiteral("Секция_3"), QStringLiteral("Секция_4")});
    // The values listed per report key include the cell names set above, such as "СчетФильтр" and
    // "КорСчет"; keep the spelling the same.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ")},
                                   {QStringLiteral("Период"), QStringLiteral("СчетФильтр"), QStringLiteral("Счет"),
                                    QStringLiteral("КорСчет"), QStringLiteral("Фильтр")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ")},
                                   {QStringLiteral("Период"), QStringLiteral("СчетФильтр"), QStringLiteral("Источник"),
                                    QStringLiteral("Счет")});
}
