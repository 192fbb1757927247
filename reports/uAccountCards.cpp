/*
 * Fills two ledger reports, the settlement funds sheet and the account card, by walking the rows
 * of the main data set and printing a book section according to each row's type. Values are put
 * into named cells before the section that shows them is output, so that order must be kept. The
 * settlement report carries running balances from row to row, while the account card takes its
 * balance ready from each row. The registration at the end makes both routines known to the report
 * class by name, together with their sections and print values.
 */
#include "reports/uAccountCards.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/uDNReport.h"
#include "reports/uTurnoverBalanceSheets.h"
#include "workbook/uDnF1Book.h"

#include <map>

// Reduces a debit and credit pair to one side according to the account's kind. Kind "1" keeps the
// net on debit and "2" on credit, where it may be negative; "3" puts it on the larger side. With
// debit 100 and credit 130 they give debit -30, credit 30 and credit 30. Another kind leaves both
// sides as they are.
void NetBalanceByActivity(const QString& kind, double& debit, double& credit)
{
    if (kind == QStringLiteral("1")) {
        debit -= credit;
        credit = 0;
    } else if (kind == QStringLiteral("2")) {
        credit -= debit;
        debit = 0;
    } else if (kind == QStringLiteral("3")) {
        // Equal sides go through this branch and end as zero on both.
        if (debit - credit >= 0) {
            debit -= credit;
            credit = 0;
        } else {
            credit -= debit;
            debit = 0;
        }
    }
}

namespace uAccountCards {

void Put(DnF1Book& book, const QString& name, const cds::Value& value)
{
    book.SetValue(name, value);
}

}  // namespace uAccountCards

using namespace uAccountCards;

// Needs the second data set as well as the main one, since the account id and the date come from
// it. The chart of accounts supplies the code, the name and the kind that governs how balances are
// netted.
void FillSettlementFunds(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    const int account = r.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    // An account missing from the chart gives an empty book.
    if (account == 0 || !chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0))
        return;
    const QString kind = LedgerText(chart->GetFieldValue(QStringLiteral("_ACTIVITY_")));
    r.SetCellText(QStringLiteral("Счет"), LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), false);
    Put(book, QStringLiteral("Наименование"), cds::Value(LedgerText(chart->GetFieldValue(QStringLiteral("_DESCR_")))));
    Put(book, QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
    Put(book, QStringLiteral("Дата"), cds::Value(r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate()));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    // The running balances by currency; a currency without an opening row starts from zero.
    std::map<int, double> debits, credits;
    // The key list starts with the row type because opening rows (type 0) have to seed the
    // balances before the movements (type 1) add to them.
    StartLedgerWalk(r, QStringLiteral("_TYPE_;DOCDATE_;ISKR_;DOCNUM_;CONNECT_;IDCUR_"));
    while (NextLedgerRow(r)) {
        const int cur = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        const double dt = set.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble();
        const double ct = set.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble();
        const QString type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_")));
        if (type == QStringLiteral("0")) {
            book.OutputSection(cur != 0 ? QStringLiteral("Сальдо_Валюта") : QStringLiteral("Сальдо_Начало"));
            // The opening row replaces the balance of its currency as it stands, without netting.
            debits[cur] = dt;
            credits[cur] = ct;
        } else if (type == QStringLiteral("2")) {
            // Turnover and closing rows only print; they neither use nor change the running
            // balances.
            book.OutputSection(cur != 0 ? QStringLiteral("Оборот_Валюта") : QStringLiteral("Оборот"));
        } else if (type == QStringLiteral("3")) {
            book.OutputSection(cur != 0 ? QStringLiteral("Сальдо_Валюта") : QStringLiteral("Сальдо_Конец"));
        } else if (type == QStringLiteral("1")) {
            // For kind "3", an opening debit of 100 and a movement of 50 debit and 200 credit make
            // 150 and 200, netted to credit 50. The netted pair is stored, so the next row of that
            // currency starts from 0 and 50.
            double d = debits[cur] + dt;
            double c = credits[cur] + ct;
            NetBalanceByActivity(kind, d, c);
            Put(book, QStringLiteral("Сальдо_Дебет"), cds::Value(d));
            Put(book, QStringLiteral("Сальдо_Кредит"), cds::Value(c));
            debits[cur] = d;
            credits[cur] = c;
            if (cur != 0) {
                book.OutputSection(QStringLiteral("Таблица_Валюта"));
                // A currency row prints its balance only; the corresponding account and the
                // analytics belong to rows with currency 0.
                continue;
            }
            r.SetCellText(QStringLiteral("Счет"), LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCK_"))), false);
            book.OutputSection(QStringLiteral("Таблица"));
            // The two suffixes form _CODEANL1_ to _CODEANL5_ and then _CODEANL1K_ to _CODEANL5K_.
            // Each nonempty code gets a section of its own below the movement.
            for (const char* suffix : {"_", "K_"}) {
                for (int n = 1; n <= 5; ++n) {
                    const QString value = LedgerText(
                        set.GetFieldValue(QStringLiteral("_CODEANL") + QString::number(n) + QString::fromLatin1(suffix)));
                    if (value.isEmpty())
                        continue;
                    Put(book, QStringLiteral("Аналитика"), cds::Value(value));
                    book.OutputSection(QStringLiteral("Аналитика"));
                }
            }
        }
    }
    book.OutputSection(QStringLiteral("Подвал"));
}

// Prints the headings, then one section per row of a known type. The account code and filter come
// from the report texts, so no chart lookup is needed here.
void FillAccountCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    QString account;
    r.FormatBudgetAccountCode(r.ReportText2, account);
    SetLedgerPageHeader(r, QStringLiteral(" ") + account + QStringLiteral(" (") + r.PeriodText + QStringLiteral(") Страница &P"));
    SetLedgerPageFooter(r);
    Put(book, QStringLiteral("Счет"), cds::Value(account));
    book.OutputSection(QStringLiteral("Заголовок1"));
    // The filter section is left out entirely when there is no filter text, so no blank band
    // appears.
    if (!r.ReportText1.isEmpty()) {
        Put(book, QStringLiteral("Фильтр"), cds::Value(r.ReportText1));
        book.OutputSection(QStringLiteral("Фильтр"));
    }
    book.OutputSection(QStringLiteral("Заголовок2"));
    book.OutputSection(QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        switch (set.GetFieldValue(QStringLiteral("_TYP_")).toInt()) {
        case 0:
        case 4:
            book.OutputSection(QStringLiteral("Сальдо"));
            break;
        case 2:
            // Types 2 and 3 share one section and differ in its label: the row's date for type 2,
            // the word for the whole period for type 3.
            Put(book, QStringLiteral("Оборот"),
                cds::Value(set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy"))));
            book.OutputSection(QStringLiteral("Оборот"));
            break;
        case 3:
            Put(book, QStringLiteral("Оборот"), cds::Value(QStringLiteral("период")));
            book.OutputSection(QStringLiteral("Оборот"));
            break;
        case 1: {
            // One string serves both sides, so the debit code must be put into the book before the
            // credit code overwrites it.
            QString code;
            r.FormatBudgetAccountCode(LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCDT_"))), code);
            Put(book, QStringLiteral("Счет_Дебет"), cds::Value(code));
            r.FormatBudgetAccountCode(LedgerText(set.GetFieldValue(QStringLiteral("_CODEACCCT_"))), code);
            Put(book, QStringLiteral("Счет_Кредит"), cds::Value(code));
            const double saldo = set.GetFieldValue(QStringLiteral("_SALDO_")).toDouble();
            // The signed balance is split into a letter and an absolute amount: -250 prints as "К"
            // and 250, while zero prints no letter.
            Put(book, QStringLiteral("Тип_Сальдо"),
                cds::Value(saldo > 0 ? QStringLiteral("Д") : saldo < 0 ? QStringLiteral("К") : QString()));
            Put(book, QStringLiteral("Сальдо"), cds::Value(saldo < 0 ? -saldo : saldo));
            QString text = LedgerText(set.GetFieldValue(QStringLiteral("_DESCR_")));
            // Appends the analytics of the debit side, then of the credit side, to the
            // description. Level 1 of the debit side reads _IDANL1DT_ and _CODANL1DT_; an id of 0
            // means the level is skipped.
            for (const char* side : {"DT_", "CT_"}) {
                for (int n = 1; n <= 5; ++n) {
                    const QString level = QString::number(n) + QString::fromLatin1(side);
                    if (set.GetFieldValue(QStringLiteral("_IDANL") + level).toInt() == 0)
                        continue;
                    // The line break goes in only after existing text, so an empty description
                    // doesn't leave a blank first line.
                    if (!text.isEmpty())
                        text += QLatin1Char('\n');
                    text += LedgerText(set.GetFieldValue(QStringLiteral("_CODANL") + level));
                }
            }
            Put(book, QStringLiteral("Содержание"), cds::Value(text));
            book.OutputSection(QStringLiteral("Таблица"));
            break;
        }
        default:
            break;
        }
    }
}

// Has to run before the reports are filled by routine name. The section lists repeat the names
// that the fill routines output, and the value lists include the cells they set, so a renamed
// section or cell must be changed in both places.
void RegisterAccountCards()
{
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillSettlementFunds"), FillSettlementFunds,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Сальдо_Начало"), QStringLiteral("Сальдо_Валюта"),
         QStringLiteral("Оборот"), QStringLiteral("Оборот_Валюта"), QStringLiteral("Сальдо_Конец"), QStringLiteral("Таблица"),
         QStringLiteral("Таблица_Валюта"), QStringLiteral("Аналитика"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillAccountCard"), FillAccountCard,
                                   {QStringLiteral("Заголовок1"), QStringLiteral("Фильтр"), QStringLiteral("Заголовок2"),
                                    QStringLiteral("Шапка"), QStringLiteral("Сальдо"), QStringLiteral("Оборот"),
                                    QStringLiteral("Таблица")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Счет"),
                                    QStringLiteral("Аналитика"), QStringLiteral("Фильтр"), QStringLiteral("Наименование"),
                                    QStringLiteral("Сальдо_Дебет"), QStringLiteral("Сальдо_Кредит"), QStringLiteral("Дата"),
                                    QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА")},
                                   {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("Счет"),
                                    QStringLiteral("Фильтр"), QStringLiteral("Содержание"), QStringLiteral("Счет_Дебет"),
                                    QStringLiteral("Счет_Кредит"), QStringLiteral("Тип_Сальдо"), QStringLiteral("Сальдо"),
                                    QStringLiteral("Оборот")});
}
