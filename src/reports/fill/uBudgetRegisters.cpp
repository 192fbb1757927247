/*
 * Fills three workbook reports, each in one forward pass over the rows of the report's main data
 * set. Each routine returns without output when the book or that set is absent. Otherwise it first
 * sets the values and template texts its heading needs, prints the heading and the column header,
 * and then lets the ledger walk hand it row after row, choosing a section by the row's own fields.
 * The registration at the end repeats the section and value names the routines use, so a renamed
 * section or value has to be changed in both places.
 */
#include "reports/fill/uBudgetRegisters.h"

#include "core/data/uDnDataSet.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uGeneralLedgers.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

namespace {

// A flag is on only when its field in the parameter set reads as the text "1". Without a parameter
// set it is off, so no column is deleted and the optional parts stay out.
bool RegisterFlag(TDNReport& r, const QString& key)
{
    return r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(key)) == QStringLiteral("1");
}

}  // namespace

void FillUnifiedChartTurnoverSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    // The columns the user left out go before anything is output.
    for (const auto& [flag, section] : {std::pair{"_ISNOKOSGU_", "КОСГУ"}, std::pair{"_ISNOSS_", "Субсчет"},
                                        std::pair{"_ISNOIFIN_", "ИФ"}, std::pair{"_ISNOKBK_", "КБК"}})
        if (RegisterFlag(r, QString::fromLatin1(flag)))
            book.DeleteColumnSection(QString(), QString::fromUtf8(section));
    book.SetPageHeaderFooter(QStringLiteral("&R ") + r.ReportText2 + QStringLiteral(" Оборотная ведомость по счетам ЕПС лист &P, листов &N"),
                             true, false);
    // Both captions are written into the template, so they have to be in place before the sections
    // that carry them are output.
    book.SetTemplateCellText(1, 2, QStringLiteral("Код"), QStringLiteral("Шапка"), QString());
    book.SetTemplateCellText(1, 2, QStringLiteral("ВСЕГО"), QStringLiteral("Итог"), QString());
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    TDnDataSet& set = *r.MainDataSet;
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        // Any non-zero type marks a total, which is printed even when all its amounts are zero. An
        // empty or non-numeric type becomes 0 through toInt, so such a row is treated as an
        // account row.
        if (LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt() != 0) {
            book.OutputSection(QStringLiteral("Итог"));
            continue;
        }
        // The six amounts are tested one by one and not added up, so a row with 50 in one field
        // and -50 in another is still printed. Only a row with six zeros is dropped.
        bool any = false;
        for (const char* field : {"_BSALDODT_", "_BSALDOCT_", "_ESALDODT_", "_ESALDOCT_", "_OBOROTDT_", "_OBOROTCT_"})
            any = any || set.GetFieldValue(QString::fromLatin1(field)).toDouble() != 0;
        if (any)
            book.OutputSection(QStringLiteral("Таблица"));
    }
}

void FillCashOrderJournal(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    book.SetValue(QStringLiteral("Ордер"), cds::Value(RegisterFlag(r, QStringLiteral("_VID_")) ? QStringLiteral("фондовые ордера") : QString()));
    // Called with the flag on or off, because an unwanted title sheet has to be deleted from the
    // book, not just left unprinted.
    OutputTitleSheet(r, RegisterFlag(r, QStringLiteral("_PRINTTIT_")));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r))
        book.OutputSection(QStringLiteral("Таблица"));
}

void FillPaymentOrderRegister(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    QString line;
    r.AccountLineText(QStringLiteral("_IDLS_"), line);
    book.SetValue(QStringLiteral("Лицевой_счет"), cds::Value(line));
    book.SetValue(QStringLiteral("Тип"), cds::Value(r.ReportText2));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    TDnDataSet& set = *r.MainDataSet;
    StartLedgerWalk(r, QStringLiteral("_DOCDATE_;DOCNUM_;CODEKEK_"));
    while (NextLedgerRow(r)) {
        // Two tests give four kinds of row. Number 15 without a code is a document, 15 with code
        // 211 is a line of its breakdown, "ИТОГ" with a code is the total of that code, and "ИТОГ"
        // without one is the overall total.
        const bool breakdown = !LedgerText(set.GetFieldValue(QStringLiteral("_CODEKEK_"))).isEmpty();
        if (LedgerText(set.GetFieldValue(QStringLiteral("_DOCNUM_"))) == QStringLiteral("ИТОГ")) {
            book.OutputSection(breakdown ? QStringLiteral("Итог_КЭК") : QStringLiteral("Итог"));
        } else if (breakdown) {
            book.OutputSection(QStringLiteral("Таблица_КЭК"));
        } else {
            // the purpose as one text: the parts' "$" markers and carriage returns removed
            QString purpose;
            // The parts are joined with no separator, so a word split between two fields closes up
            // again. Line feeds are left in, so a line break stored as a pair of characters still
            // breaks the line once.
            for (const char* part : {"_NAZNPL1_", "_NAZNPL2_", "_NAZNPL3_"})
                purpose += set.GetFieldValue(QString::fromLatin1(part)).toString();
            purpose.remove(QLatin1Char('$'));
            purpose.remove(QLatin1Char('\r'));
            book.SetValue(QStringLiteral("Назначение"), cds::Value(purpose));
            book.OutputSection(QStringLiteral("Таблица_Документ"));
        }
    }
    // The footer is withheld from a broken run, since it would make an incomplete register look
    // finished.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterBudgetRegisters()
{
    // The last four names are column sections. They are listed beside the row sections because the
    // routine deletes them by name.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillUnifiedChartTurnoverSheet"), FillUnifiedChartTurnoverSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"),
                                    QStringLiteral("Итог"), QStringLiteral("КОСГУ"), QStringLiteral("Субсчет"),
                                    QStringLiteral("ИФ"), QStringLiteral("КБК")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCashOrderJournal"), FillCashOrderJournal,
                                   {QStringLiteral("Титул"), QStringLiteral("Заголовок"), QStringLiteral("Шапка"),
                                    QStringLiteral("Таблица")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPaymentOrderRegister"), FillPaymentOrderRegister,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица_Документ"),
                                    QStringLiteral("Таблица_КЭК"), QStringLiteral("Итог"), QStringLiteral("Итог_КЭК"),
                                    QStringLiteral("Подвал")});
    // These lists are keyed by report and not by routine. They name the values set above, plus the
    // period, which no routine here sets.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС")}, {QStringLiteral("Период")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ")},
                                   {QStringLiteral("Период"), QStringLiteral("Ордер")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ")},
                                   {QStringLiteral("Период"), QStringLiteral("Назначение"), QStringLiteral("Лицевой_счет"),
                                    QStringLiteral("Тип")});
}
