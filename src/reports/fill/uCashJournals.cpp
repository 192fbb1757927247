/*
 * Prints the journal of operations on one account as two tables, debit and then credit, with a
 * column for each correspondent account. The report's two lists supply the accounts: the code of a
 * line becomes a column heading, its id names the data field and the running totals. For each side
 * ShapeSide fits the template to the list and zeroes the totals, the headings are output, and
 * WalkSide reads the whole report table, printing the rows that have an amount on that side. The
 * order is binding: a side is shaped before it is output, and the debit side is finished before
 * the credit side is shaped, because both accumulate under the same names.
 */
#include "reports/fill/uCashJournals.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

// Splits each line at its last equals sign into a code without spaces and a trimmed id: "201
// 34=57" gives "20134" and "57". A line without the sign is dropped, so the result can be shorter
// than the list, and column counts must be taken from the result. Order is kept and duplicates are
// not merged.
std::vector<std::pair<QString, QString>> CorrespondentLines(const QStringList& list)
{
    std::vector<std::pair<QString, QString>> lines;
    for (const QString& line : list) {
        const int eq = int(line.lastIndexOf(QLatin1Char('=')));
        if (eq < 0)
            continue;
        lines.emplace_back(line.left(eq).remove(QLatin1Char(' ')), line.mid(eq + 1).trimmed());
    }
    return lines;
}

namespace uCashJournals {

// This report key selects the form by personal accounts, which adds the account line to the
// heading and shows a date in place of the document in the rows.
const QString kPersonalKey = QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ");
// These three are column sections, while the names in TSide are row sections. A template cell is
// addressed by its position within one of each.
const QString kAccounts = QStringLiteral("Секция_1");
const QString kTotal = QStringLiteral("Секция_3");
const QString kLeading = QStringLiteral("Секция_4");

// One side of the journal: the debit table or the credit table.
struct TSide
{
    // Put before an account's id it gives the field of the amount: "D" and id 57 make "_D57".
    QString Prefix;                 // "D" or "C": the columns of the accounts
    // Names the field with the row's total over the side, read as "_DITOG" or "_CITOG".
    QString Total;                  // "DITOG" or "CITOG"
    QString Head1, Head2;           // the two heading sections
    // The first serves rows whose type is 0, the second rows in currency.
    QString Row, RowCur;            // the row sections
    QString Sum, SumCur;            // the total sections
    QStringList Lines;              // the report's list of correspondent accounts
    // A number printed in the heading, not a position in the template. The credit side continues
    // the count of the debit side.
    int FirstNumber = 3;            // the column number of the first account column
};

// A null list becomes an empty one, and the side is then laid out with ten account columns and no
// accounts in them.
QStringList ListOf(const QStringList* list)
{
    return list ? *list : QStringList();
}

// The totals grow by adding to a stored value, so each needs a zero to start from.
void Zero(DnF1Book& book, const QString& name)
{
    book.SetValue(name, cds::Value(0.0));
}

// Writes the account columns of a side into the template: codes, placeholders, totals.
void ShapeSide(TDNReport& r, const TSide& side, bool currency)
{
    DnF1Book& book = *r.Book;
    const auto lines = CorrespondentLines(side.Lines);
    // At least ten columns are laid out: 4 accounts leave six of them without an account, 13
    // accounts get 13. FillCashOperationsJournal repeats this minimum for its numbering, so the
    // two must change together.
    const int count = std::max(10, int(lines.size()));
    book.SetTemplateCellText(1, 1, QStringLiteral("<_") + side.Total + QLatin1Char('>'), side.Row, kTotal);
    if (currency)
        book.SetTemplateCellText(1, 1, QStringLiteral("<_") + side.Total + QLatin1Char('>'), side.RowCur, kTotal);
    // In the currency section the first line holds the rouble totals and the second the currency
    // totals.
    if (currency) {
        book.SetTemplateCellText(1, 1, QStringLiteral("&IITOG&"), side.SumCur, kTotal);
        book.SetTemplateCellText(2, 1, QStringLiteral("&IVITOG&"), side.SumCur, kTotal);
    } else {
        book.SetTemplateCellText(1, 1, QStringLiteral("&IITOG&"), side.Sum, kTotal);
    }
    Zero(book, QStringLiteral("IITOG"));
    if (currency)
        Zero(book, QStringLiteral("IVITOG"));
    QStringList rows = {side.Head1, side.Head2, side.Row};
    if (currency)
        rows << side.RowCur << side.SumCur;
    else
        rows << side.Sum;
    // Widening has to come before the loops below, which address columns up to count in these
    // sections.
    r.WidenColumnSection(rows, kAccounts, count);
    for (int i = 1; i <= count; ++i) {
        // Only the first column keeps its text in the upper heading, so a caption there stands
        // once for the whole group.
        if (i > 1) {
            book.SetTemplateCellText(1, i, QString(), side.Head1, kAccounts);
            book.SetTemplateCellText(2, i, QString(), side.Head1, kAccounts);
        }
        // Columns without an account are numbered too: with FirstNumber 3 and ten columns the
        // numbers run from 3 to 12.
        book.SetTemplateCellText(3, i, QString::number(side.FirstNumber + i - 1), side.Head2, kAccounts);
    }
    int k = 0;
    for (const auto& [code, id] : lines) {
        ++k;
        QString text;
        r.AccountCodeText(code, text);
        book.SetTemplateCellText(1, k, text, side.Head2, kAccounts);
        // Angle brackets name a field of the current row, such as "_D57", while ampersands name a
        // value accumulated in the book, such as "I57". That is why WalkSide sets the totals
        // itself but never the amounts in the row.
        const QString field = QStringLiteral("<_") + side.Prefix + id + QLatin1Char('>');
        book.SetTemplateCellText(1, k, field, side.Row, kAccounts);
        // Attaches the account's id to the amount cell, for example "IDACCKS_=57". The currency
        // row gets no such link.
        book.SetCellLinkValues(1, k, QStringLiteral("IDACCKS_=") + id, side.Row, kAccounts);
        if (currency) {
            book.SetTemplateCellText(1, k, field, side.RowCur, kAccounts);
            book.SetTemplateCellText(1, k, QStringLiteral("&I") + id + QLatin1Char('&'), side.SumCur, kAccounts);
            book.SetTemplateCellText(2, k, QStringLiteral("&IV") + id + QLatin1Char('&'), side.SumCur, kAccounts);
            Zero(book, QStringLiteral("IV") + id);
        } else {
            book.SetTemplateCellText(1, k, QStringLiteral("&I") + id + QLatin1Char('&'), side.Sum, kAccounts);
        }
        Zero(book, QStringLiteral("I") + id);
    }
}

// Walks the report table for one side; false when the run was broken.
bool WalkSide(TDNReport& r, const TSide& side, bool currency, bool personal)
{
    // Both sides read the same table from its start, and each picks out its own rows by the fields
    // of its accounts.
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TDnFieldReader fields(set);
    // Per correspondent account: its amount's field and the names of its totals in roubles and in
    // currency, all worked out once per side.
    struct TColumn
    {
        QString Field, Total, TotalCur;
    };
    std::vector<TColumn> columns;
    // For id 57 on the credit side this gives "_C57", "I57" and "IV57". The names of the totals do
    // not contain the side, so an account present in both lists uses the same ones twice, and
    // ShapeSide must zero them between the walks.
    for (const auto& [code, id] : CorrespondentLines(side.Lines))
        columns.push_back({QStringLiteral("_") + side.Prefix + id, QStringLiteral("I") + id, QStringLiteral("IV") + id});
    const QString totalField = QStringLiteral("_") + side.Total;
    const QString plus = QStringLiteral("+");
    int number = 1;
    bool any = false;
    set.First();
    while (set.Fetch()) {
        // Leaves before the total section is output, and the caller then prints nothing further.
        if (r.Broken)
            return false;
        const bool inCurrency = fields.Value("_TYPE").toInt() != 0;
        bool row = false;
        // A row is printed only if an account in this side's list has a non-zero amount. A row
        // with debit amounts alone is therefore passed over in the credit walk, and it uses up no
        // number.
        for (const TColumn& column : columns) {
            const double amount = fields.Value(column.Field).toDouble();
            if (amount == 0)
                continue;
            row = true;
            any = true;
            // The plus adds the amount to the stored total. Roubles and currency go to separate
            // names and are never mixed.
            book.SetValue(inCurrency ? column.TotalCur : column.Total, cds::Value(amount), plus);
        }
        if (!row)
            continue;
        book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(number));
        const QString date = fields.Value("_DOCDATE").toDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (personal)
            book.SetValue(QStringLiteral("Дата"), cds::Value(date));
        else
            book.SetValue(QStringLiteral("Документ"), cds::Value(date + QStringLiteral(" № ") + LedgerText(fields.Value("_DOCNUM"))));
        // The row's total is taken from the table and not summed from the columns above.
        const double total = fields.Value(totalField).toDouble();
        if (inCurrency) {
            book.SetValue(QStringLiteral("IVITOG"), cds::Value(total), QStringLiteral("+"));
            book.OutputSection(side.RowCur);
        } else {
            book.SetValue(QStringLiteral("IITOG"), cds::Value(total), QStringLiteral("+"));
            book.OutputSection(side.Row);
            // Only a rouble row advances the number. Rows in the order currency, rouble, rouble
            // are numbered 1, 1, 2, so a currency row placed before its rouble row shares its
            // number.
            ++number;
        }
    }
    // A side without any amount shows its plain total, also in a currency journal.
    book.OutputSection(currency && any ? side.SumCur : side.Sum);
    return true;
}

}  // namespace uCashJournals

using namespace uCashJournals;

// Sets the heading values first, then works out the column counts of both sides, since the numbers
// in the credit heading depend on the debit count. Only then are the tables shaped and printed one
// after the other.
void FillCashOperationsJournal(TDNReport& r)
{
    // The table is the parameter form's; none built, nothing to show.
    if (!r.Book || !r.MainDataSet || !r.DataSet2 || !r.MainDataSet->ctClientDataSet1->Active())
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& params = *r.DataSet2;
    const bool personal = r.ReportKey == kPersonalKey;
    SetLedgerPageHeader(r, r.PeriodText + QStringLiteral("          c\u0442\u0440. &P"));
    const int account = params.GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    // With no account chosen, no reference services or no matching record, the code, name and
    // source are left unset and the journal is still printed.
    if (account != 0 && chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0)) {
        r.SetCellText(QStringLiteral("Счет"), LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), false);
        book.SetValue(QStringLiteral("НаименованиеСчета"), cds::Value(LedgerText(chart->GetFieldValue(QStringLiteral("_DESCR_")))));
        r.SetSourceName(LedgerText(chart->GetFieldValue(QStringLiteral("_IFIN_"))));
    }
    if (personal && params.GetFieldValue(QStringLiteral("_IDLS_")).toInt() != 0) {
        QString line;
        r.AccountLineText(QStringLiteral("_IDLS_"), line);
        book.SetValue(QStringLiteral("ЛицевойСчет"), cds::Value(line));
    }
    const int currencyId = params.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
    r.SetCurrencyValues(currencyId);
    // The currency form needs a chosen currency that differs from the one in the general options.
    // If the option holds "1", ids 0 and 1 give the plain form and id 2 the currency form. The
    // option is text, hence the comparison of strings and the trimming.
    const bool currency =
        currencyId != 0 && QString::number(currencyId) != ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed();
    // The balances and turnovers are taken ready from the report object, not derived from the
    // rows, so they can be set before the table is read.
    const std::pair<const char*, double> amounts[] = {
        {"СальдоНачало", r.OpeningBalance}, {"СальдоНачало_В", r.OpeningBalanceCur}, {"СальдоКонец", r.ClosingBalance},
        {"СальдоКонец_В", r.ClosingBalanceCur}, {"Оборот", r.Turnover}, {"Оборот_В", r.TurnoverCur}};
    for (const auto& [name, value] : amounts)
        book.SetValue(QString::fromUtf8(name), cds::Value(value));

    // The same minimum of ten as in ShapeSide. If the two differed, the numbers of the total
    // columns would no longer follow on from the account columns.
    const int debitCount = std::max(10, int(CorrespondentLines(ListOf(r.ReportList1)).size()));
    const int creditCount = std::max(10, int(CorrespondentLines(ListOf(r.ReportList2)).size()));
    TSide debit{QStringLiteral("D"), QStringLiteral("DITOG"), QStringLiteral("Шапка_1"), QStringLiteral("Шапка_2"),
                QStringLiteral("Дебет"), QStringLiteral("Дебет_В"), QStringLiteral("ДИтог"), QStringLiteral("ДИтог_В"),
                ListOf(r.ReportList1), 3};
    // The numbering runs on through both tables. With ten columns a side, the debit accounts take
    // 3 to 12 and their total 13, the credit table's leading columns 14 and 15, its accounts 16 to
    // 25 and its total 26.
    TSide credit{QStringLiteral("C"), QStringLiteral("CITOG"), QStringLiteral("Шапка_3"), QStringLiteral("Шапка_4"),
                 QStringLiteral("Кредит"), QStringLiteral("Кредит_В"), QStringLiteral("КИтог"), QStringLiteral("КИтог_В"),
                 ListOf(r.ReportList2), debitCount + 6};

    // The debit table.
    book.SetTemplateCellText(3, 1, QString::number(debitCount + 3), debit.Head2, kTotal);
    ShapeSide(r, debit, currency);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(debit.Head1);
    book.OutputSection(debit.Head2);
    if (!WalkSide(r, debit, currency, personal))
        return;
    // This choice depends on the form alone, whereas the total of a side also depends on whether
    // the side had any amounts.
    book.OutputSection(currency ? QStringLiteral("Итог_В") : QStringLiteral("Итог"));

    // The credit table; its totals start again (the debit totals are printed).
    book.SetTemplateCellText(3, 1, QString::number(debitCount + 4), credit.Head2, kLeading);
    book.SetTemplateCellText(3, 2, QString::number(debitCount + 5), credit.Head2, kLeading);
    book.SetTemplateCellText(3, 1, QString::number(debitCount + creditCount + 6), credit.Head2, kTotal);
    // Must stay after the debit walk, because it zeroes totals that the debit total section still
    // had to print.
    ShapeSide(r, credit, currency);
    book.OutputSection(credit.Head1);
    book.OutputSection(credit.Head2);
    if (!WalkSide(r, credit, currency, personal))
        return;
    book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterCashJournals()
{
    // Of the running totals only the two overall ones can be named here. Those of the accounts
    // take their names from the ids in the lists of each run.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillCashOperationsJournal"), FillCashOperationsJournal,
        {QStringLiteral("Заголовок"), QStringLiteral("Шапка_1"), QStringLiteral("Шапка_2"), QStringLiteral("Дебет"),
         QStringLiteral("Дебет_В"), QStringLiteral("ДИтог"), QStringLiteral("ДИтог_В"), QStringLiteral("Итог"),
         QStringLiteral("Итог_В"), QStringLiteral("Шапка_3"), QStringLiteral("Шапка_4"), QStringLiteral("Кредит"),
         QStringLiteral("Кредит_В"), QStringLiteral("КИтог"), QStringLiteral("КИтог_В"), QStringLiteral("Подвал"),
         kAccounts, kTotal, kLeading},
        {QStringLiteral("IITOG"), QStringLiteral("IVITOG")});
    // The parts shared by both forms. What each form adds below follows the branches on the
    // personal key: the document for one, the account line and the date for the other.
    const QStringList common = {QStringLiteral("Период"), QStringLiteral("Счет"), QStringLiteral("НаименованиеСчета")};
    const QStringList tail = {QStringLiteral("Источник"), QStringLiteral("СимволВалюты"), QStringLiteral("Валюта"),
                              QStringLiteral("КлассификаторВалют"), QStringLiteral("КодВалюты"), QStringLiteral("СальдоНачало"),
                              QStringLiteral("СальдоНачало_В"), QStringLiteral("СальдоКонец"), QStringLiteral("СальдоКонец_В"),
                              QStringLiteral("Оборот"), QStringLiteral("Оборот_В"), QStringLiteral("Номер_п_п")};
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА")},
                                   common + tail + QStringList{QStringLiteral("Документ"), QStringLiteral("Исполнитель"),
                                                               QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({kPersonalKey}, common + QStringList{QStringLiteral("ЛицевойСчет")} + tail
                                                       + QStringList{QStringLiteral("Дата"), QStringLiteral("Исполнитель"),
                                                                     QStringLiteral("ИсполнительДолжность")});
}
