/*
 * Fills the counterparty register, the settlements inventory and the reconciliation act from the
 * rows of MainDataSet. Ready guards all three, so the helpers use the book and the open client
 * data set without testing them again. The rows are walked through ctClientDataSet1, whose current
 * row feeds both the field reads and the table sections. Grand totals are kept in the book by
 * setting values with "+", so they must be zeroed before a walk. A broken run returns at once,
 * without the closing sections.
 */
#include "reports/fill/uCounterpartyRegisters.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

#include <cmath>
#include <vector>

namespace uCounterpartyRegisters {

// Used both for registering the form's values and for choosing its layout in
// FillSettlementsInventory, so the two cannot drift apart.
const QString kInventory0504089 = QStringLiteral("РЕГИСТР.ФОРМА_0504089");

double Amount(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

// Reads a key column as a number; the code here takes 0 to mean that nothing is chosen or linked.
int Id(TDnDataSet& set, const char* key)
{
    return int(set.GetFieldValue(QString::fromLatin1(key)).toInt());
}

// The name of the employee a column of the parameter record names (the commission and the act's
// signer); empty when none is chosen or the record has no such column.
QString EmployeeName(const TDNReport& r, const char* key)
{
    TDnDataSet* params = r.DataSet2;
    const QString column = QString::fromLatin1(key);
    // The client data set knows the column without its leading underscore: "_IDLK0_" is looked up
    // as "IDLK0_". The test comes before the read because not every parameter record has to carry
    // these columns.
    if (!params || !params->ctClientDataSet1 || !params->ctClientDataSet1->FindField(column.mid(1, column.size() - 1))
        || Id(*params, key) == 0)
        return QString();
    // The column holds an id; its display value gives the text to print.
    return LedgerText(params->GetDisplayValue(column));
}

// The position in this list is the digit in the parameter's name: entry 0 is filled from "_IDLK0_"
// and entry 3 from "_IDLK3_". Reordering the list would put people in the wrong places.
const QStringList kCommission = {QStringLiteral("Председатель"), QStringLiteral("ЧленКомиссии1"),
                                 QStringLiteral("ЧленКомиссии2"), QStringLiteral("ЧленКомиссии3")};

// Gives the totals a numeric start, since later calls add to whatever the book holds under these
// names.
void Zero(DnF1Book& book, const QStringList& names)
{
    for (const QString& name : names)
        book.SetValue(name, cds::Value(0.0));
}

// The keys and amounts of a register row that the group lines add up.
struct TGroupRow
{
    // The three ids mark the levels of grouping from the outside in: counterparty, contract, tax.
    int Kag = 0, Dog = 0, Nalog = 0;
    double Debit = 0, Credit = 0;
};

// The rows of the data set in their order (the walk then moves the data set alongside).
std::vector<TGroupRow> ReadGroupRows(TDnDataSet& set)
{
    std::vector<TGroupRow> rows;
    // Moving this client data set moves the row that the reads through the outer set see, which is
    // why Id and Amount can be called on set inside the loop.
    cds::ClientDataSet& c = *set.ctClientDataSet1;
    rows.reserve(size_t(c.RecordCount()));
    for (c.First(); !c.Eof(); c.Next())
        rows.push_back({Id(set, "_IDKAG_"), Id(set, "_IDDOG_"), Id(set, "_IDNALOG_"), Amount(set, "_SUMDT_"),
                        Amount(set, "_SUMCT_")});
    // Goes back to the first row, so that the caller's walk and the vector start together.
    c.First();
    return rows;
}

// The group line of a level (1 counterparty, 2 contract, 3 tax) at row i: the net balance of the
// rows that follow while the level's key keeps row i's value.
void OutputGroupLine(DnF1Book& book, const std::vector<TGroupRow>& rows, size_t i, int level)
{
    // Picks the key of the requested level. The scan starts at row i itself, so i must be a valid
    // index and the run has at least one row.
    auto key = [level](const TGroupRow& r) { return level == 1 ? r.Kag : level == 2 ? r.Dog : r.Nalog; };
    double debit = 0, credit = 0;
    for (size_t j = i; j < rows.size() && key(rows[j]) == key(rows[i]); ++j) {
        debit += rows[j].Debit;
        credit += rows[j].Credit;
    }
    // The sums are netted and shown on one side only. Rows of 100 debit, 30 credit and 90 credit
    // give 100 against 120, so the line shows 0 debit and 20 credit. Equal sums count as debit and
    // show 0 on both sides.
    const bool debtor = debit >= credit;
    book.SetValue(QStringLiteral("Сумма_Дебет"), cds::Value(debtor ? debit - credit : 0.0));
    book.SetValue(QStringLiteral("Сумма_Кредит"), cds::Value(debtor ? 0.0 : credit - debit));
    static const QString sections[] = {QStringLiteral("Контрагент"), QStringLiteral("Договор"), QStringLiteral("Налог")};
    // The level is used as an index into the three names, so it has to be 1, 2 or 3.
    book.OutputSection(sections[level - 1]);
}

// A register is the balance at the end of its period; without a start date the heading says the
// date of the balance ("на 31.03.2024") instead of a period from the zero date.
void BalanceDateHeading(TDNReport& r)
{
    // Without a start date column in the parameters the period text already prepared is left
    // alone.
    if (!r.DataSet2 || !r.DataSet2->ctClientDataSet1 || !r.DataSet2->ctClientDataSet1->FindField(QStringLiteral("BDATE_")))
        return;
    const QDate start = r.DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    if (!IsZeroDate(start))
        return;
    // The new text is kept in the report as well as in the book. The call has to come before the
    // heading section is output, or the heading would show the old period.
    r.PeriodText = QStringLiteral("на ") + FormatShortDate(r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate());
    r.Book->SetValue(QStringLiteral("Период"), cds::Value(r.PeriodText));
}

// The tests are in order of dependence: each pointer is checked before the next expression goes
// through it.
bool Ready(TDNReport& r)
{
    return r.Book && r.MainDataSet && r.MainDataSet->ctClientDataSet1 && r.MainDataSet->ctClientDataSet1->Active();
}

// One pass of the inventory over the rows: the debtors (debit side) or the creditors. False when
// the run was broken.
bool InventoryPass(TDNReport& r, bool debit)
{
    // Called twice over the same rows, once per side. It changes neither the sheet nor the totals'
    // starting values; the caller prepares both.
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    cds::ClientDataSet& c = *set.ctClientDataSet1;
    for (c.First(); !c.Eof(); c.Next()) {
        r.StepProgress();
        if (r.Broken)
            return false;
        r.SetCellText(QStringLiteral("Счет"), set.GetDisplayValue(QStringLiteral("СЧЕТРАСЧЕТОВ[КОД]")).toString().trimmed(),
                      false);
        const double dt = Amount(set, "_SUMDT_"), ct = Amount(set, "_SUMCT_");
        // The balance is taken from the side asked for. A row of 500 debit and 620 credit gives
        // -120 in the debtors' pass and is skipped, then 120 in the creditors' pass. A settled row
        // appears in neither, so no row is listed twice.
        const double amount = debit ? dt - ct : ct - dt;
        if (!(amount > 0))
            continue;
        // The row's own amount replaces the previous one, while the four values after it are added
        // up. Skipped rows never get here and so do not enter the totals.
        book.SetValue(QStringLiteral("Сумма"), cds::Value(amount));
        book.SetValue(QStringLiteral("Сумма_Итого"), cds::Value(amount), QStringLiteral("+"));
        book.SetValue(QStringLiteral("Подтвержденная_Итог"), cds::Value(Amount(set, "_SUMPOD_")), QStringLiteral("+"));
        book.SetValue(QStringLiteral("Неподтвержденная_Итого"), cds::Value(Amount(set, "_SUMNPOD_")), QStringLiteral("+"));
        book.SetValue(QStringLiteral("Просроченная_Итого"), cds::Value(Amount(set, "_SUMPROSR_")), QStringLiteral("+"));
        // A row without a counterparty is a settlement of taxes and has its own table section.
        book.OutputSection(Id(set, "_IDKAG_") != 0 ? QStringLiteral("Таблица") : QStringLiteral("Таблица_Налог"));
    }
    return true;
}

// The same four names that InventoryPass adds to. A total added there must be listed here too, or
// it would carry over from the first sheet to the second.
const QStringList kInventoryTotals = {QStringLiteral("Сумма_Итого"), QStringLiteral("Подтвержденная_Итог"),
                                      QStringLiteral("Неподтвержденная_Итого"), QStringLiteral("Просроченная_Итого")};

}  // namespace uCounterpartyRegisters

using namespace uCounterpartyRegisters;

// Outputs group lines for counterparty, contract and tax above the rows they cover, then the grand
// totals. A group line stands before its rows, so its balance has to be known ahead of the walk.
void FillCounterpartyRegister(TDNReport& r)
{
    if (!Ready(r))
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    Zero(book, {QStringLiteral("Итог_Сумма_Дебет"), QStringLiteral("Итог_Сумма_Кредит")});
    BalanceDateHeading(r);
    book.OutputSection(QStringLiteral("Заголовок"));
    if (ShellServices()->BudgetMode())
        book.OutputSection(QStringLiteral("Заголовок_Бюджет"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    // Read in advance because OutputGroupLine sums rows that the walk has not reached yet. Looking
    // ahead in the data set itself would lose the current row that the table section needs.
    const std::vector<TGroupRow> rows = ReadGroupRows(set);
    r.ProgressTotal = int(rows.size());
    // Starting from 0 means that rows without a counterparty, contract or tax at the beginning
    // produce no group line for that level.
    int kag = 0, dog = 0, nalog = 0;
    cds::ClientDataSet& c = *set.ctClientDataSet1;
    c.First();
    // The index and the data set advance together: rows[i] gives the keys and amounts, and the
    // data set's current row gives the table section its fields. A step of one without the other
    // would mix up two records.
    for (size_t i = 0; i < rows.size() && !c.Eof(); ++i, c.Next()) {
        r.StepProgress();
        if (r.Broken)
            return;
        const TGroupRow& row = rows[i];
        // A new counterparty also forgets the contract, so its first contract gets a line even if
        // the id equals the one before. For pairs 5/1, 5/1, 6/1 the contract line appears at the
        // first and third rows.
        if (row.Kag != kag) {
            OutputGroupLine(book, rows, i, 1);
            kag = row.Kag;
            dog = 0;
        }
        if (row.Dog != dog) {
            OutputGroupLine(book, rows, i, 2);
            dog = row.Dog;
        }
        // The remembered tax is kept across counterparties and contracts.
        if (row.Nalog != nalog) {
            OutputGroupLine(book, rows, i, 3);
            nalog = row.Nalog;
        }
        // A row with neither of these ids gets no line of its own, but its amounts still count in
        // the group lines and the totals.
        if (Id(set, "_IDACC_") != 0 || Id(set, "_IDKBK_") != 0)
            book.OutputSection(QStringLiteral("Таблица"));
        // The totals add both sides without netting. Rows of 100 debit and 30 credit under one
        // counterparty give a group line of 70 debit, but totals of 100 and 30.
        book.SetValue(QStringLiteral("Итог_Сумма_Дебет"), cds::Value(row.Debit), QStringLiteral("+"));
        book.SetValue(QStringLiteral("Итог_Сумма_Кредит"), cds::Value(row.Credit), QStringLiteral("+"));
    }
    book.OutputSection(QStringLiteral("Итог"));
}

// Makes two passes over the same rows, debtors on the first sheet and creditors on the second,
// each with its own totals.
void FillSettlementsInventory(TDNReport& r)
{
    if (!Ready(r))
        return;
    DnF1Book& book = *r.Book;
    // This form differs in two places below: it has no separate heading on the credit sheet and no
    // footer with the commission.
    const bool form0504089 = r.ReportKey == kInventory0504089;
    Zero(book, kInventoryTotals);
    BalanceDateHeading(r);
    // The creditors go on a second sheet laid out like the template's.
    book.AddSheet(1);
    book.SetSheetName(1, QStringLiteral("Дебет"));
    book.SetSheetName(2, QStringLiteral("Кредит"));
    book.SetSheet(1);
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Заголовок_Дебет"));
    book.OutputSection(QStringLiteral("Шапка_Дебет"), false, true);
    r.ProgressTotal = r.MainDataSet->RecordCount();
    if (!InventoryPass(r, true))
        return;
    book.OutputSection(QStringLiteral("Итого"));
    // The debit totals have just been printed; clearing them now lets the credit sheet begin from
    // 0.
    Zero(book, kInventoryTotals);
    book.SetSheet(2);
    // Without this the second sheet would go on from the row where the first one ended.
    book.CurrentRow = 0;
    if (!form0504089)
        book.OutputSection(QStringLiteral("Заголовок_Кредит"));
    book.OutputSection(QStringLiteral("Шапка_Кредит"), false, true);
    // The second pass visits all the rows again, so the counter restarts while the total stays the
    // same.
    r.ProgressCount = 0;
    if (!InventoryPass(r, false))
        return;
    book.OutputSection(QStringLiteral("Итого"));
    if (!form0504089) {
        // The commission chosen in the register's window signs the footer.
        for (int i = 0; i < kCommission.size(); ++i)
            book.SetValue(kCommission[i], cds::Value(EmployeeName(r, QStringLiteral("_IDLK%1_").arg(i).toLatin1().constData())));
        book.OutputSection(QStringLiteral("Подвал"));
    }
}

// Words the outcome of the act: no debt, or a debt in favour of one party with the difference. A
// larger debit favours ownName, a larger credit the counterparty.
QString ReconciliationDebtText(const QDate& end, double debit, double credit, const QString& ownName,
                               const QString& counterpartyName)
{
    QString text = QStringLiteral("На ") + end.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г. задолженность");
    // Comparing whole kopecks keeps the noise of floating-point sums from appearing as a debt: 0.1
    // + 0.2 and 0.3 both become 30. Debit 1500.50 and credit 1000.00 give 150050 and 100000, so
    // 50050 kopecks are owed to ownName.
    const qint64 d = std::llround(debit * 100), c = std::llround(credit * 100);
    if (d == c)
        return text + QStringLiteral(" отсутствует");
    if (d > c)
        return text + QStringLiteral(" в пользу ") + ownName + QLatin1Char(' ') + GroupedKopecksText(d - c)
               + QStringLiteral(" руб.");
    return text + QStringLiteral(" в пользу ") + counterpartyName + QLatin1Char(' ') + GroupedKopecksText(c - d)
           + QStringLiteral(" руб.");
}

// Sets the parties and signers, outputs the operations, and words the debt from the last row. The
// parameters in DataSet2 are required here, unlike in the other two reports, which can do without
// them.
void FillReconciliationAct(TDNReport& r)
{
    if (!Ready(r) || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TDnDataSet& params = *r.DataSet2;
    const bool agreed = LedgerText(params.GetFieldValue(QStringLiteral("_ISSOGL_"))) == QStringLiteral("1");
    // The name passed in the report's text is used only if an organisation is chosen; the
    // counterparty below is treated the same way.
    const QString own = Id(params, "_IDURL_") != 0 ? r.ReportText1 : QString();
    const bool withCounterparty = Id(params, "_IDKAG_") != 0;
    const QString counterparty = withCounterparty ? r.ReportText2 : QString();
    // Stands in for a missing name or post, leaving a ruled line to write on.
    const QString blank = QString(17, QLatin1Char('_'));
    // The row number is kept in the book and raised by 1 before each row, so the first row is
    // number 1.
    book.SetValue(QStringLiteral("Номер"), cds::Value(0));
    const QString fio = LedgerText(params.GetFieldValue(QStringLiteral("_OTKAGFIO_")));
    const QString post = LedgerText(params.GetFieldValue(QStringLiteral("_OTKAGDLJ_")));
    book.SetValue(QStringLiteral("ПредставительКАГ"), cds::Value(fio.isEmpty() ? blank : fio));
    book.SetValue(QStringLiteral("ПредставительКАГ_Должность"), cds::Value(post.isEmpty() ? blank : post));
    // The organisation's signer chosen on the commission panel, else the executor; the place and
    // date of signing under the signatures.
    const QString signer = EmployeeName(r, "_IDLK0_");
    // The executor is read back from the book, so that value has to be in place before this
    // routine runs.
    book.SetValue(QStringLiteral("ПредставительОрг"),
                  cds::Value(!signer.isEmpty() ? signer : LedgerText(book.GetValue(QStringLiteral("Исполнитель")))));
    const QDate signedOn = params.GetFieldValue(QStringLiteral("_AKTDATE_")).toDate();
    QStringList signing;
    if (const QString place = LedgerText(params.GetFieldValue(QStringLiteral("_AKTPLACE_"))); !place.isEmpty())
        signing << place;
    // Early years are taken as no date at all. Place and date are joined by a comma only if both
    // are there; with neither, the text is empty.
    if (signedOn.isValid() && signedOn.year() > 1900)
        signing << signedOn.toString(QStringLiteral("dd.MM.yyyy"));
    book.SetValue(QStringLiteral("ПодписаниеАкта"), cds::Value(signing.join(QStringLiteral(", "))));
    // The parties of the heading.
    book.SetValue(QStringLiteral("Организация"), cds::Value(own));
    book.SetValue(QStringLiteral("КонтрагентАкта"), cds::Value(counterparty));
    // An act without a counterparty has a different heading section, and its counterparty name
    // stays empty.
    book.OutputSection(withCounterparty ? QStringLiteral("Заголовок") : QStringLiteral("Заголовок_Налог"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    r.ProgressTotal = set.RecordCount();
    double debit = 0, credit = 0;
    cds::ClientDataSet& c = *set.ctClientDataSet1;
    for (c.First(); !c.Eof(); c.Next()) {
        r.StepProgress();
        if (r.Broken)
            return;
        book.SetValue(QStringLiteral("Номер"), cds::Value(1), QStringLiteral("+"));
        // Assigned, not added: after the loop the two variables hold the amounts of the last row,
        // and the debt is worded from them. The rows must therefore end with the closing balance.
        // With no rows both stay 0 and the text says there is no debt.
        debit = Amount(set, "_SUMDT_");
        credit = Amount(set, "_SUMCT_");
        // When the act is marked as agreed, the counterparty's columns repeat the number,
        // description and amounts of the organisation's own row, on the same sides.
        if (agreed) {
            book.SetValue(QStringLiteral("НомерКАГ"), book.GetValue(QStringLiteral("Номер")));
            book.SetValue(QStringLiteral("ОперацияКАГ"), cds::Value(LedgerText(set.GetFieldValue(QStringLiteral("_DESCR_")))));
            book.SetValue(QStringLiteral("ДебетКАГ"), cds::Value(debit));
            book.SetValue(QStringLiteral("КредитКАГ"), cds::Value(credit));
        }
        book.OutputSection(QStringLiteral("Таблица"));
    }
    const QString debt = ReconciliationDebtText(params.GetFieldValue(QStringLiteral("_EDATE_")).toDate(), debit, credit,
                                                own, counterparty);
    book.SetValue(QStringLiteral("Задолженность"), cds::Value(debt));
    // The counterparty's statement is the very same text, so the two halves of an agreed act
    // cannot differ.
    if (agreed)
        book.SetValue(QStringLiteral("ЗадолженностьКАГ"), cds::Value(debt));
    book.OutputSection(QStringLiteral("Подвал"));
}

// Prepares a set with the columns of a table for rows that are added in memory. The caller owns
// the result and has to test it, since null is returned if the set is not ready or does not open.
std::unique_ptr<TDnDataSet> OpenRowsInMemory(const QString& tableKey)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey, -1);
    if (!set->IsReady)
        return nullptr;
    // Asks for the id -1, so the query brings the structure of the table without its ordinary
    // records.
    set->AddCondition(QStringLiteral("ID_ = -1"), true);
    if (!set->Open() || !set->ctClientDataSet1)
        return nullptr;
    // With the change log off, rows added later are not recorded as changes waiting to be applied.
    set->ctClientDataSet1->SetLogChanges(false);
    return set;
}

// Names the sections and values of the three routines. The report keys are listed separately,
// because several forms can share one routine.
void RegisterCounterpartyRegisters()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillCounterpartyRegister"), FillCounterpartyRegister,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Заголовок_Бюджет"), QStringLiteral("Шапка"),
                                    QStringLiteral("Контрагент"), QStringLiteral("Договор"), QStringLiteral("Налог"),
                                    QStringLiteral("Таблица"), QStringLiteral("Итог")});
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillSettlementsInventory"), FillSettlementsInventory,
        {QStringLiteral("Заголовок"), QStringLiteral("Заголовок_Дебет"), QStringLiteral("Шапка_Дебет"),
         QStringLiteral("Заголовок_Кредит"), QStringLiteral("Шапка_Кредит"), QStringLiteral("Таблица"),
         QStringLiteral("Таблица_Налог"), QStringLiteral("Итого"), QStringLiteral("Подвал")},
        kCommission);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillReconciliationAct"), FillReconciliationAct,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Заголовок_Налог"), QStringLiteral("Шапка"),
                                    QStringLiteral("Таблица"), QStringLiteral("Подвал")},
                                   {QStringLiteral("Организация"), QStringLiteral("КонтрагентАкта"),
                                    QStringLiteral("ПредставительОрг"), QStringLiteral("ПодписаниеАкта")});
    // Values that all the registers below have in common, appended to each of their lists.
    const QStringList common = {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")};
    TDNReport::RegisterPrintValues({QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")},
                                   QStringList{QStringLiteral("Счет"), QStringLiteral("Источник"), QStringLiteral("КБК"),
                                               QStringLiteral("Сумма_Дебет"), QStringLiteral("Сумма_Кредит"),
                                               QStringLiteral("Итог_Сумма_Дебет"), QStringLiteral("Итог_Сумма_Кредит")}
                                       + common);
    // Three forms share these values, all of them set by InventoryPass; the constant stands among
    // the literal keys because the fill routine compares with it.
    TDNReport::RegisterPrintValues({QStringLiteral("РЕГИСТР.ФОРМА_511838"), kInventory0504089,
                                    QStringLiteral("РЕГИСТР.ФОРМА_ИНВ_17")},
                                   QStringList{QStringLiteral("Счет"), QStringLiteral("Сумма"), QStringLiteral("Сумма_Итого"),
                                               QStringLiteral("Подтвержденная_Итог"), QStringLiteral("Неподтвержденная_Итого"),
                                               QStringLiteral("Просроченная_Итого")}
                                       + common);
    TDNReport::RegisterPrintValues({QStringLiteral("РЕГИСТР.АКТ_СВЕРКИ")},
                                   QStringList{QStringLiteral("Номер"), QStringLiteral("НомерКАГ"), QStringLiteral("ДебетКАГ"),
                                               QStringLiteral("КредитКАГ"), QStringLiteral("ОперацияКАГ"),
                                               QStringLiteral("ПредставительКАГ"), QStringLiteral("ПредставительКАГ_Должность"),
                                               QStringLiteral("Задолженность"), QStringLiteral("ЗадолженностьКАГ")}
                                       + common);
}
