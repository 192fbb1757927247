/*
 * Walks a report's rows and turns them into named sections of its book, for three printed forms on
 * the revaluation of fixed assets. Each routine outputs its heading sections, starts the walk with
 * StartLedgerWalk, takes rows through NextLedgerRow until it returns false, and outputs the
 * closing sections unless the run was broken off. The totals of the sheet and the summary live as
 * named values in the book itself, so they are zeroed before the first row adds to them.
 * RegisterRevaluationReports hands the routines to TDNReport with the section names they use; a
 * section renamed in one place must be renamed in the other.
 */
#include "reports/fill/uRevaluationReports.h"

#include "core/data/uDnDataSet.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

namespace uRevaluationReports {

QString Text(TDnDataSet& set, const char* key)
{
    return LedgerText(set.GetFieldValue(QString::fromLatin1(key)));
}

// Reads one of the report's options from DataSet2 as text. The pointer is not tested here, so a
// caller must have checked it first, as FillRevaluationSheet does on entry.
QString Flag(TDNReport& r, const char* key)
{
    return LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key)));
}

// Adds the row's amounts to the totals after its section is output.
void AddTotals(DnF1Book& book, TDnDataSet& set, const std::initializer_list<std::pair<const char*, const char*>>& totals)
{
    // Each pair is the book's value name, then the row's field. The value names are Cyrillic and
    // need fromUtf8, while the field keys are plain ASCII; the "+" makes SetValue add to the
    // stored value instead of replacing it.
    for (const auto& [name, key] : totals)
        book.SetValue(QString::fromUtf8(name), set.GetFieldValue(QString::fromLatin1(key)), QStringLiteral("+"));
}

// Gives the running totals a numeric start, so that the later "+" has something to add to and a
// walk without rows leaves them at 0.
void ZeroValues(DnF1Book& book, const std::initializer_list<const char*>& names)
{
    for (const char* name : names)
        book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
}

}  // namespace uRevaluationReports

using namespace uRevaluationReports;

QString RevaluationActSection(const QString& accountCode)
{
    // Works on a copy, since remove changes the string in place. "104.11" gives "АМ10411" and
    // "101.11" gives "БС10111".
    const QString code = QString(accountCode).remove(QLatin1Char('.'));
    return (accountCode.startsWith(QStringLiteral("104")) ? QStringLiteral("АМ") : QStringLiteral("БС")) + code;
}

void FillRevaluationSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    ZeroValues(book, {"БалансоваяСтоимость", "СуммаАмортизации", "ВосстановительнаяСтоимость", "ВосстановительнаяАмортизации"});
    // The value is set even when the text is empty; the section of the same name is output further
    // down only when there is text to show.
    book.SetValue(QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
    book.SetValue(QStringLiteral("Дата"), cds::Value(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    // The first three fields name the account, code and group in the same nesting as the heading
    // breaks in the loop below. The chosen order only adds a last field after them; any other
    // value of _INDEX_ leaves the list at those three.
    QString index = QStringLiteral("_CODEACC_;CODEKBK_;GROUP_;");
    const QString order = Flag(r, "_INDEX_");
    if (order == QStringLiteral("Наименование"))
        index += QStringLiteral("NAME_");
    else if (order == QStringLiteral("Инв. номер"))
        index += QStringLiteral("INVNOM_");
    // Only "1" switches a heading level off; an empty or any other value keeps it.
    const bool byAccount = Flag(r, "_ISNOACC_") != QStringLiteral("1");
    const bool byCode = Flag(r, "_ISNOKBK_") != QStringLiteral("1");
    const bool byGroup = Flag(r, "_ISNOGROUP_") != QStringLiteral("1");
    book.OutputSection(QStringLiteral("Заголовок"));
    if (ShellServices() && ShellServices()->BudgetMode())
        book.OutputSection(QStringLiteral("Источник"));
    if (!r.ReportText1.isEmpty())
        book.OutputSection(QStringLiteral("Фильтр"));
    book.OutputSection(QStringLiteral("Заголовок1"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, index);
    int account = 0, code = 0, group = 0, n = 0;
    while (NextLedgerRow(r)) {
        const QString element = Text(set, "_ELEMENT_");
        // Detail rows are numbered through the whole sheet, as n is not reset at a heading. The
        // totals grow after the section is output, so they cover the rows before this one while
        // "Таблица" is being output.
        if (element == QStringLiteral("1")) {
            book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++n));
            book.OutputSection(QStringLiteral("Таблица"));
            AddTotals(book, set, {{"БалансоваяСтоимость", "_SUMBS_"}, {"СуммаАмортизации", "_SUMAM_"},
                                  {"ВосстановительнаяСтоимость", "_SUMBSVS_"}, {"ВосстановительнаяАмортизации", "_SUMAMVS_"}});
            continue;
        }
        // Rows marked "0" carry the headings; any other mark is passed over.
        if (element != QStringLiteral("0"))
            continue;
        const int rowAccount = set.GetFieldValue(QStringLiteral("_IDACC_")).toInt();
        const int rowCode = set.GetFieldValue(QStringLiteral("_IDKBK_")).toInt();
        const int rowGroup = set.GetFieldValue(QStringLiteral("_IDGROUP_")).toInt();
        // The ids kept start at 0, so the first row with a non-zero account opens a heading. A new
        // account also clears the code and group, so that an unchanged code is headed again under
        // it: with group 0, rows (account 5, code 7) and (6, 7) output "Объект1", "Объект2",
        // "Объект1", "Объект2".
        if (byAccount && rowAccount != account) {
            r.SetCellText(QStringLiteral("Счет"), Text(set, "_CODEACC_"), false);
            book.OutputSection(QStringLiteral("Объект1"));
            account = rowAccount;
            code = group = 0;
        }
        // The same reset one level down: after a new code a non-zero group gets its heading even
        // if its id has not changed.
        if (byCode && rowCode != code) {
            book.OutputSection(QStringLiteral("Объект2"));
            code = rowCode;
            group = 0;
        }
        if (byGroup && rowGroup != group) {
            book.OutputSection(QStringLiteral("Объект3"));
            group = rowGroup;
        }
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillRevaluationAct(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.OutputSection(QStringLiteral("Заголовок"));
    StartLedgerWalk(r, QString());
    // The point-free code of the last row that got its own account section; rows of kind "0" and
    // "2" go to fixed sections and leave it as it was.
    QString previous;
    while (NextLedgerRow(r)) {
        const QString kind = Text(set, "_VIDNFA_");
        if (kind == QStringLiteral("0")) {
            book.OutputSection(QStringLiteral("БС0"));
            continue;
        }
        if (kind == QStringLiteral("2")) {
            book.OutputSection(QStringLiteral("АМ2"));
            continue;
        }
        // Both codes without their points, so that the previous account is found in this one.
        const QString code = Text(set, "_CODEACC_");
        const QString plain = QString(code).remove(QLatin1Char('.'));
        // Any string contains an empty one, so the isEmpty test keeps the first account row out.
        // After "101" the row "101.11" gets "Секция_1" before its own section, because "10111"
        // contains "101"; a following "101.12" does not, because "10112" does not contain "10111".
        if (!previous.isEmpty() && plain.contains(previous))
            book.OutputSection(QStringLiteral("Секция_1"));
        book.OutputSection(RevaluationActSection(code));
        previous = plain;
    }
    if (r.Broken)
        return;
    const double copies = r.DataSet2->GetFieldValue(QStringLiteral("_COLV_")).toDouble();
    const double ownCopies = r.DataSet2->GetFieldValue(QStringLiteral("_COLSV_")).toDouble();
    book.OutputSection(QStringLiteral("Секция_6"));
    // "Секция_3" goes before either of the two sections below and is left out when both counts are
    // zero. With _COLV_ 2 and _COLSV_ 0 the act ends in "Секция_6", "Секция_3", "Секция_5",
    // "Подвал".
    if (copies != 0 || ownCopies != 0)
        book.OutputSection(QStringLiteral("Секция_3"));
    if (ownCopies != 0)
        book.OutputSection(QStringLiteral("Секция_4"));
    if (copies != 0)
        book.OutputSection(QStringLiteral("Секция_5"));
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillRevaluationSummary(TDNReport& r)
{
    // DataSet2 is not required here, since this form reads no options.
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    ZeroValues(book, {"ИтогБСБюджет", "ИтогБСВнеБюджет", "ИтогАмортизацияБюджет", "ИтогАмортизацияВнеБюджет"});
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        book.OutputSection(QStringLiteral("Таблица"));
        AddTotals(book, set, {{"ИтогБСБюджет", "_SUMBS_"}, {"ИтогБСВнеБюджет", "_SUMBSV_"}, {"ИтогАмортизацияБюджет", "_SUMAM_"},
                              {"ИтогАмортизацияВнеБюджет", "_SUMAMV_"}});
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterRevaluationReports()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillRevaluationSheet"), FillRevaluationSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Источник"), QStringLiteral("Фильтр"), QStringLiteral("Заголовок1"),
                                    QStringLiteral("Шапка"), QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Объект3"),
                                    QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    // The act's template holds a section per account that can appear (balance and depreciation accounts
    // of fixed assets).
    QStringList act = {QStringLiteral("Заголовок"), QStringLiteral("БС0"),      QStringLiteral("АМ2"),      QStringLiteral("Секция_1"),
                       QStringLiteral("Секция_6"),  QStringLiteral("Секция_3"), QStringLiteral("Секция_4"), QStringLiteral("Секция_5"),
                       QStringLiteral("Подвал")};
    // Adds 28 names per head: "БС101" itself, then "БС10110" to "БС10138" for kinds 1 to 3 and
    // items 0 to 8, and the same for "АМ104". Building them with RevaluationActSection keeps them
    // equal to what FillRevaluationAct outputs. An account outside these ranges needs its section
    // added here to be in the list.
    for (const char* head : {"101", "104"}) {
        act << RevaluationActSection(QString::fromLatin1(head));   // the synthetic account's row
        for (int kind = 1; kind <= 3; ++kind)
            for (int item = 0; item <= 8; ++item)
                act << RevaluationActSection(QStringLiteral("%1.%2%3").arg(QString::fromLatin1(head)).arg(kind).arg(item));
    }
    TDNReport::RegisterFillRoutine(QStringLiteral("FillRevaluationAct"), FillRevaluationAct, act);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillRevaluationSummary"), FillRevaluationSummary,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ")},
                                   {QStringLiteral("Источник"), QStringLiteral("Счет"), QStringLiteral("Номер_п_п"), QStringLiteral("Фильтр"),
                                    QStringLiteral("Дата"), QStringLiteral("БалансоваяСтоимость"), QStringLiteral("СуммаАмортизации"),
                                    QStringLiteral("ВосстановительнаяСтоимость"), QStringLiteral("Исполнитель"),
                                    QStringLiteral("ВосстановительнаяАмортизации")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ")},
                                   {QStringLiteral("Исполнитель"), QStringLiteral("ИтогБСБюджет"), QStringLiteral("ИтогБСВнеБюджет"),
                                    QStringLiteral("ИтогАмортизацияБюджет"), QStringLiteral("ИтогАмортизацияВнеБюджет")});
}
