/*
 * Fills four cash and account stocktaking reports from the data sets of a TDNReport and puts their
 * sections into its workbook. Each routine first checks the pointers it needs and returns with
 * nothing output if one is missing. DataSet2 supplies the parameters and MainDataSet the rows. The
 * three lists share one pattern: headings, StartLedgerWalk, a NextLedgerRow loop with one table
 * section per row, then a footer unless r.Broken is set. Values have to be set before the section
 * that shows them is output, so the totals are renewed ahead of each row.
 */
#include "reports/fill/uCashStocktaking.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

#include <cmath>

namespace uCashStocktaking {

// The amount in whole kopecks, rounded half to even.
qint64 Kopecks(double amount)
{
    // The sign is dropped here, so callers that need it take it from the amount itself. The
    // rounding comes before any split into roubles and kopecks: 1.999 becomes 200, which prints as
    // 2 and 00, not as 1 and 100.
    return qint64(std::nearbyint(std::fabs(amount) * 100));
}

// Reads a parameter as a number. DataSet2 is dereferenced without a test, so the caller has to
// check it first.
double Param(TDNReport& r, const QString& key)
{
    return r.DataSet2->GetFieldValue(key).toDouble();
}

}  // namespace uCashStocktaking

using namespace uCashStocktaking;

QString RoublesText(double amount)
{
    // Only an exact zero is left blank. An amount of 0.004 is not zero, rounds to 0 kopecks and
    // prints as "0" here and "00" in KopecksText.
    if (amount == 0)
        return QString();
    // Both texts must come from the same rounding or they could disagree. For -12.05 Kopecks gives
    // 1205, so this method returns "-12" and KopecksText returns "5".
    const qint64 k = Kopecks(amount);
    return (amount < 0 ? QStringLiteral("-") : QString()) + QString::number(k / 100);
}

QString KopecksText(double amount)
{
    if (amount == 0)
        return QString();
    // The sign is not shown in this part: -0.05 gives "-0" from RoublesText and "5" here.
    const qint64 k = Kopecks(amount) % 100;
    return k == 0 ? QStringLiteral("00") : QString::number(k);
}

// Sets all the values of the act first and outputs them at the end in one section. The balance by
// the books comes from MainDataSet and the counted amounts from DataSet2. Without a row in
// MainDataSet the books count as 0, so anything counted is then a surplus.
void FillCashStocktakingAct(TDNReport& r)
{
    if (!r.Book || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    auto put = [&book](const QString& name, const QString& text) { book.SetValue(name, cds::Value(text)); };
    const double books = r.MainDataSet && r.MainDataSet->RecordCount() > 0 ? r.MainDataSet->GetFieldValue(QStringLiteral("_SUM_")).toDouble() : 0;
    double actual = 0;
    for (int n = 1; n <= 5; ++n)
        actual += Param(r, QStringLiteral("_SUMVID%1_").arg(n));
    // The two numbers of the fund are shown only if this flag reads "1". Each text carries its own
    // leading comma, so an empty string leaves no stray punctuation after the order number.
    const bool numbers = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISDD_"))) == QStringLiteral("1");
    auto text = [&r](const QString& key) { return LedgerText(r.DataSet2->GetFieldValue(key)); };
    put(QStringLiteral("Номер_ПКО"), text(QStringLiteral("_NUMPKO_")));
    put(QStringLiteral("Номер_РКО"), text(QStringLiteral("_NUMRKO_")));
    put(QStringLiteral("Номер_Ф_ПКО"), numbers ? QStringLiteral(", приходного фонд. № ") + text(QStringLiteral("_NUMFPKO_")) : QString());
    put(QStringLiteral("Номер_Ф_РКО"), numbers ? QStringLiteral(", расходного фонд. № ") + text(QStringLiteral("_NUMFRKO_")) : QString());
    // The names of the valuables as the act's form gives them, the official ones where none is given.
    static const char* const names[] = {"наличных денег", "почтовых марок", "денежных документов", "прочих ценностей", "иных ценностей"};
    for (int n = 1; n <= 5; ++n) {
        QString name = text(QStringLiteral("_VID%1_").arg(n));
        if (name.isEmpty())
            name = QString::fromUtf8(names[n - 1]);
        put(QStringLiteral("Ценность%1").arg(n), QStringLiteral("%1. ").arg(n) + name);
    }
    // Each kind is rounded on its own, while the total below is rounded once from the unrounded
    // sum.
    for (int n = 1; n <= 5; ++n) {
        const double amount = Param(r, QStringLiteral("_SUMVID%1_").arg(n));
        put(QStringLiteral("СуммаЦенностейР%1").arg(n), RoublesText(amount));
        put(QStringLiteral("СуммаЦенностейК%1").arg(n), KopecksText(amount));
    }
    put(QStringLiteral("ИтогСуммаЦенностейР"), RoublesText(actual));
    put(QStringLiteral("ИтогСуммаЦенностейК"), KopecksText(actual));
    put(QStringLiteral("УчетСуммаЦенностейР"), RoublesText(books));
    put(QStringLiteral("УчетСуммаЦенностейК"), KopecksText(books));
    // Blanked first because at most one pair is filled below. When the books and the count agree,
    // all four stay empty.
    for (const char* name : {"ИзлишекР", "ИзлишекК", "НедостачаР", "НедостачаК"})
        put(QString::fromUtf8(name), QString());
    // The date is the day on which the report is filled, not one taken from the parameters.
    book.SetValue(QStringLiteral("Дата"), cds::Value(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    // Amounts compared in whole kopecks, so that a difference of a fraction of a kopeck is none.
    const qint64 difference = qint64(std::nearbyint(books * 100)) - qint64(std::nearbyint(actual * 100));
    // Books above the count mean a shortage. With 100.10 by the books and 100.00 counted the
    // difference is 10010 - 10000 = 10 kopecks, divided back to 0.1 and printed as "0" and "10".
    if (difference > 0) {
        put(QStringLiteral("НедостачаР"), RoublesText(difference / 100.0));
        put(QStringLiteral("НедостачаК"), KopecksText(difference / 100.0));
    } else if (difference < 0) {
        // The difference is negated so that a surplus prints without a minus; the cell it stands
        // in already tells the direction.
        put(QStringLiteral("ИзлишекР"), RoublesText(-difference / 100.0));
        put(QStringLiteral("ИзлишекК"), KopecksText(-difference / 100.0));
    }
    book.OutputSection(QStringLiteral("Заголовок"));
}

// Lists the cash rows with running totals in roubles and in currency, both summed here rather than
// read from the data.
void FillCashStocktakingList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    double roubles = 0, currency = 0;
    // Zeroed before any output, so that a list without rows still has totals of 0 in its footer.
    book.SetValue(QStringLiteral("Итог_Рубли"), cds::Value(0.0));
    book.SetValue(QStringLiteral("Итог_Валюта"), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        roubles += r.MainDataSet->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        currency += r.MainDataSet->GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble();
        // The totals are stored after every row because the footer takes them from the book: after
        // the last row they are the totals of the whole list.
        book.SetValue(QStringLiteral("Итог_Рубли"), cds::Value(roubles));
        book.SetValue(QStringLiteral("Итог_Валюта"), cds::Value(currency));
        book.OutputSection(QStringLiteral("Таблица"));
    }
    // A broken run ends without a footer, since the totals would cover only the rows reached so
    // far.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Puts out a title sheet and then one page per document, with the footer closing each document.
// The walk is flat: a document's start is recognised from its row, not from a separate query.
void FillStrictFormsStocktakingList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // The suffix picks between two variants of the МОЛ, Документ and Таблица sections. The other
    // sections are common to both, so a new variant needs those five names in the template and in
    // the registration.
    const QString v = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_DOCTYPE_"))) == QStringLiteral("Бланки строгой отчетности")
                          ? QStringLiteral("_БСО")
                          : QString();
    book.SetSheet(1);
    // The order of this list is the order on the title sheet: each heading is followed by its
    // block of the chosen variant, and the fourth heading closes the sheet.
    for (const QString& section : {QStringLiteral("Заголовок_1"), QStringLiteral("МОЛ_1") + v, QStringLiteral("Заголовок_2"),
                                   QStringLiteral("МОЛ_2") + v, QStringLiteral("Заголовок_3"), QStringLiteral("МОЛ_3") + v,
                                   QStringLiteral("Заголовок_4")})
        book.OutputSection(section);
    if (book.NumSheets() >= 2)
        book.SetSheet(2);
    // The output position is moved back to the top, because the title sections have already
    // advanced it.
    book.CurrentRow = 0;
    StartLedgerWalk(r, QString());
    // The title sheet counts as page 1. The number is raised before use, so the first document is
    // on page 2.
    int page = 1;
    bool first = true;
    double sum = 0, count = 0;
    while (NextLedgerRow(r)) {
        // A row with either id other than -1 opens a new document; a row with -1 in both belongs
        // to the document above it.
        if (set.GetFieldValue(QStringLiteral("_IDDOCBSO_")).toInt() != -1 || set.GetFieldValue(QStringLiteral("_IDDOC_")).toInt() != -1) {
            if (!first) {
                // The previous document's footer must go out before the sums are reset, or it
                // would print zeros. If document A has rows of 10 and 15 and document B follows,
                // the footer here shows 25 and B starts again from 0.
                book.OutputSection(QStringLiteral("Подвал"));
                book.AddPageBreak();
            }
            first = false;
            sum = count = 0;
            book.SetValue(QStringLiteral("Страница"), cds::Value(++page));
            book.OutputSection(QStringLiteral("Страница"));
            book.OutputSection(QStringLiteral("Документ") + v);
            book.OutputSection(QStringLiteral("Шапка"));
        }
        sum += set.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        count += set.GetFieldValue(QStringLiteral("_KOL_")).toDouble();
        book.SetValue(QStringLiteral("Итог_Сумма"), cds::Value(sum));
        book.SetValue(QStringLiteral("Итог_Количество"), cds::Value(count));
        book.OutputSection(QStringLiteral("Таблица") + v);
    }
    // Closes the last document, which has no following row to trigger its footer.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Numbers the rows of one account under its code. Nothing is output when no account is chosen or
// the chart lacks it.
void FillAccountStocktakingList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    const int id = r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    // The id is compared again after the search, so the code is read only when the chart really
    // stands on the requested account.
    if (id == 0 || !chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, 0)
        || chart->GetFieldValue(QStringLiteral("_ID_")).toInt() != id)
        return;
    QString code;
    r.FormatBudgetAccountCode(LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), code);
    book.SetValue(QStringLiteral("Счет"), cds::Value(code));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    int n = 0;
    while (NextLedgerRow(r)) {
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++n));
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Ties the routine names to the functions and declares the section and value names they use. A
// name changed in a routine has to be changed here too.
void RegisterCashStocktaking()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCashStocktakingAct"), FillCashStocktakingAct, {QStringLiteral("Заголовок")});
    const QStringList list = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")};
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCashStocktakingList"), FillCashStocktakingList, list);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountStocktakingList"), FillAccountStocktakingList, list);
    QStringList strict = {QStringLiteral("Заголовок_1"), QStringLiteral("Заголовок_2"), QStringLiteral("Заголовок_3"),
                          QStringLiteral("Заголовок_4"), QStringLiteral("Страница"), QStringLiteral("Шапка"), QStringLiteral("Подвал")};
    // Registers both variants of the suffixed sections, since the choice is made only when the
    // report is filled.
    for (const QString& v : {QString(), QStringLiteral("_БСО")})
        strict << QStringLiteral("МОЛ_1") + v << QStringLiteral("МОЛ_2") + v << QStringLiteral("МОЛ_3") + v << QStringLiteral("Документ") + v
               << QStringLiteral("Таблица") + v;
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStrictFormsStocktakingList"), FillStrictFormsStocktakingList, strict,
                                   {QStringLiteral("Страница")});
    QStringList act;
    for (int n = 1; n <= 5; ++n)
        act << QStringLiteral("СуммаЦенностейР%1").arg(n) << QStringLiteral("СуммаЦенностейК%1").arg(n);
    act << QStringLiteral("ИтогСуммаЦенностейР") << QStringLiteral("ИтогСуммаЦенностейК") << QStringLiteral("УчетСуммаЦенностейР")
        << QStringLiteral("УчетСуммаЦенностейК") << QStringLiteral("Дата") << QStringLiteral("ИзлишекР") << QStringLiteral("ИзлишекК")
        << QStringLiteral("НедостачаР") << QStringLiteral("НедостачаК") << QStringLiteral("Номер_Ф_ПКО") << QStringLiteral("Номер_Ф_РКО")
        << QStringLiteral("Номер_ПКО") << QStringLiteral("Номер_РКО");
    for (int n = 1; n <= 5; ++n)
        act << QStringLiteral("Ценность%1").arg(n);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС")}, act);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС")}, {QStringLiteral("Итог_Рубли"), QStringLiteral("Итог_Валюта")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО")},
                                   {QStringLiteral("Итог_Количество"), QStringLiteral("Итог_Сумма")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА")}, {QStringLiteral("Номер_п_п"), QStringLiteral("Счет")});
}
