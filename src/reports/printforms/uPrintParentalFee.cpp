// The parental fee for children's attendance: the month's charge statement with what each child's
// parents paid, were billed and owe or overpaid by the bookkeeping totals, the compensation of
// part of the fee, and the payment receipts (none for a child with nothing due).

#include "reports/printforms/uDocumentPrinting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>

// Prints the parental fee forms from one set of rows, with the form key choosing between the
// charge statement, the receipts and, for other keys, the compensation. For the first two it
// calculates the month's bookkeeping totals before the rows are walked, then reads each child's
// figures from them by analytics. The printed values are reset first, since row values are set
// only in some branches and the totals are built up by adding. The charge statement also needs the
// collected entries sorted before FeePaymentDate searches them.
void TDocumentPrinting::FillParentalFee()
{
    const bool charge = PrintFormKey == QStringLiteral("НАЧИСЛЕНИЕ_РП");
    const bool receipts = PrintFormKey == QStringLiteral("РП_КВИТАНЦИИ");
    const cds::Value dateValue = JournalField(QStringLiteral("_DOCDATE_"));
    const QDate date = dateValue.isNull() ? QDate() : dateValue.toDate();
    const QDate monthStart = FirstDayOfMonth(date), monthEnd = LastDayOfMonth(date);
    const QString source = TrimmedText(JournalField(QStringLiteral("_IFIN_")));
    // Whether the document is posted decides if its own charge is already part of the balances
    // read below; the charge statement and the receipts correct for it in opposite directions.
    const bool posted = TrimmedText(JournalField(QStringLiteral("_ISPOST_"))) == QLatin1String("1");
    const int headerAccount = RefIdOf(HeaderField(QStringLiteral("_IDACCBS_")));
    const int kbk = RefIdOf(HeaderField(QStringLiteral("_IDANL1BS_")));
    const bool wholeRoubles = HeaderText(QStringLiteral("_ISRUB_")).trimmed() == QLatin1String("1");
    const bool ownBank = HeaderText(QStringLiteral("_ISBANK_")).trimmed() == QLatin1String("1");

    // 1. The receipts account and the totals of the month.
    std::unique_ptr<TBookkeepingTotals> totals;
    int receiptsAccount = 0;
    const QString headerCode = AccountCode(headerAccount);
    QString receiptsCode;
    if (charge || receipts) {
        // The source БТ gives ВКВ.01, and any other source gives ВКВ.02.
        receiptsCode = QStringLiteral("ВКВ.0") + (source == QStringLiteral("БТ") ? QStringLiteral("1") : QStringLiteral("2"));
        receiptsAccount = AccountIdByCode(receiptsCode);
        totals.reset(new TBookkeepingTotals(nullptr));
        totals->ClearParams();
        totals->Quiet = true;
        totals->PeriodStart = monthStart;
        totals->PeriodEnd = monthEnd;
        totals->SetIFinFilter(source);
        totals->LegalEntityId = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
        totals->SectorId = RefIdOf(JournalField(QStringLiteral("_IDUA_")));
        // Limits the first analytics to the header's КБК. Without one the list stays as
        // ClearParams left it.
        if (kbk != 0)
            totals->AnalyticsIdLists[0] = QLatin1Char('[') + QString::number(kbk) + QLatin1Char(']');
        if (date.isValid() && headerAccount != 0) {
            // Receipts need just the balance of the header account. The charge statement needs the
            // receipts account as well, and the single entries behind the totals, from which the
            // payment date is taken.
            if (receipts) {
                totals->SetAccountById(headerAccount);
                totals->CalculateTotals(false, false);
            } else {
                totals->ExtraCondition = QStringLiteral(" and (IDACC_ in (") + QString::number(headerAccount)
                                         + (receiptsAccount != 0 ? QLatin1Char(',') + QString::number(receiptsAccount) : QString())
                                         + QStringLiteral("))");
                totals->CalculateTotals(false, true);
                // FeePaymentDate stops at the end of the first matching run, so entries with the
                // same account and analytics must stand next to each other. Changing these index
                // fields means changing the comparison there too.
                if (totals->CollectedEntries && totals->CollectedEntries->ctClientDataSet1->Active())
                    totals->CollectedEntries->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("IDACCCT_;IDANL1CT_;IDANL2CT_;IDANL3CT_"));
            }
        }
    }

    // 2. The values.
    for (const char* name : {"Счет", "КБК", "КПП", "НазваниеОрганизации", "РССчет", "Банк", "БИК", "КССчет"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    // The totals among these are built with AddValue, row by row, so they have to start from zero.
    for (const char* name : {"СуммаКвитанции", "ИтогоСуммаКвитанции", "ИтогоНачислено", "Оплачено", "ИтогоПоступило",
                             "Недоимка", "ИтогоНедоимка", "Переплата", "ИтогоПереплата", "ПроцентКомпенсации",
                             "КомпенсацияСтавка", "ИтогоКомпенсацияСтавка", "КомпенсацияНачислено",
                             "ИтогоКомпенсацияНачислено", "ИтогоСуммаПоКвитанции"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    SetValue(QStringLiteral("Период"), cds::Value(date.isValid() ? FormatPeriodText(monthStart, monthEnd) : QString()));
    SetValue(QStringLiteral("Дата"), cds::Value(date.isValid() ? FormatShortDate(monthEnd) : QString()));
    // 3. The settlement account and its КБК.
    if (!headerCode.isEmpty())
        SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(headerAccount, 0, 0)));
    if (!CachedElementField(QStringLiteral("KBKDataSet"), kbk, QStringLiteral("_ID_")).isEmpty())
        SetValue(QStringLiteral("КБК"), cds::Value(KBKCode(kbk)));
    // 4. The title.
    if (Book->SectionExists(QStringLiteral("Заголовок")))
        Output(QStringLiteral("Заголовок"));
    if (Book->SectionExists(QStringLiteral("Шапка")))
        Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // 5. The recipient of a receipt.
    const bool receiptSection = Book->SectionExists(QStringLiteral("Квитанция"));
    if (receiptSection) {
        // With this flag the recipient, bank and КПП come from the header's personal account.
        // Otherwise the organisation's name is used and bank and КПП keep the blanks set above.
        // The ИНН is the organisation's in both cases.
        if (ownBank) {
            SetValue(QStringLiteral("НазваниеОрганизации"), cds::Value(PathText(Document->Header, QStringLiteral("ЛИЦЕВОЙСЧЕТ[БЛОКПОЛУЧАТЕЛЯ]"))));
            SetValue(QStringLiteral("Банк"), cds::Value(BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"))));
            const QString kpp = KPPText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"), QString(), false, true);
            // The label is joined to the code here so that a missing КПП leaves no lone label on
            // the receipt.
            SetValue(QStringLiteral("КПП"), cds::Value(kpp.isEmpty() ? QString() : QStringLiteral("КПП ") + kpp));
        } else {
            // The organisation's name for print (the official name in this dictionary).
            QString name = PathText(Document->JournalRecord, QStringLiteral("ЮРЛИЦОДОКУМЕНТА[НАИМЕНОВАНИЕДЛЯПЕЧАТИ]"));
            if (name.isEmpty())
                name = PathText(Document->JournalRecord, QStringLiteral("ЮРЛИЦОДОКУМЕНТА[НАИМЕНОВАНИЕОФИЦИАЛЬНОЕ]"));
            SetValue(QStringLiteral("НазваниеОрганизации"), cds::Value(name));
        }
        SetValue(QStringLiteral("ИНН"), cds::Value(PathText(Document->JournalRecord, QStringLiteral("ЮРЛИЦОДОКУМЕНТА[ИНН]"))));
    }

    // 6. The children.
    auto value = [&](const QString& indicator, const QString& code, const QList<int>& analytics) {
        return totals && !code.isEmpty() ? totals->ValueByIndicator(indicator, {code}, analytics, false, 0, QString()) : 0.0;
    };
    // Splits one signed balance into two columns: 300 is a debt of 300, and -250 an overpayment of
    // 250. The other column is set to zero each time, or the previous child's figure would remain
    // in it.
    auto debtValues = [&](double debt) {
        if (debt > 0) {
            SetValue(QStringLiteral("Недоимка"), cds::Value(debt));
            SetValue(QStringLiteral("Переплата"), cds::Value(0));
            AddValue(QStringLiteral("ИтогоНедоимка"), cds::Value(debt));
        } else {
            SetValue(QStringLiteral("Недоимка"), cds::Value(0));
            SetValue(QStringLiteral("Переплата"), cds::Value(-debt));
            AddValue(QStringLiteral("ИтогоПереплата"), cds::Value(-debt));
        }
    };
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int child = RefIdOf(RowField(QStringLiteral("_IDANL3BS_")));
            const int further = RefIdOf(RowField(QStringLiteral("_IDANL4BS_")));
            const double sum = RowField(QStringLiteral("_SUM_")).toDouble();
            // On the header account the child stands in the third place and the second is left at
            // 0. The receipts account has no such gap, so its list below is КБК, child, further.
            const QList<int> analytics{kbk, 0, child, further};
            if (charge) {
                AddValue(QStringLiteral("ИтогоНачислено"), cds::Value(sum));
                const double paid = value(QStringLiteral("ОБКТ"), headerCode, analytics);
                SetValue(QStringLiteral("Оплачено"), cds::Value(paid));
                AddValue(QStringLiteral("ИтогоПоступило"), cds::Value(paid));
                // If the receipts account was not found, an empty code is passed and the billed
                // amount becomes 0.
                const double billed = value(QStringLiteral("ОБДТ"), receiptsAccount != 0 ? receiptsCode : QString(), {kbk, child, further});
                SetValue(QStringLiteral("СуммаКвитанции"), cds::Value(billed));
                AddValue(QStringLiteral("ИтогоСуммаКвитанции"), cds::Value(billed));
                double debt = value(QStringLiteral("СКД"), headerCode, analytics);
                // The totals do not yet contain an unposted charge, so it is added: a balance of
                // 300 and a charge of 1200 show a debt of 1500.
                if (!posted)
                    debt += sum;
                debtValues(debt);
                SetValue(QStringLiteral("ДатаОплаты"), cds::Value(FeePaymentDate(totals.get(), receiptsAccount, kbk, child, further)));
            } else if (receipts) {
                const double forDays = RowField(QStringLiteral("_COLDAY_")).toDouble() * RowField(QStringLiteral("_DAYSTAVKA_")).toDouble();
                SetValue(QStringLiteral("СуммаЗаДни"), cds::Value(forDays));
                double debt = value(QStringLiteral("СКД"), headerCode, analytics);
                // The receipt wants the debt before this charge, because the fee is added again
                // from the row below. With a posted charge of 1200 in a balance of 1500, the debt
                // is 300.
                if (posted)
                    debt -= sum;
                debtValues(debt);
                // An overpayment is negative and lowers the amount due. A debt of 300 with 20 days
                // at 60 gives 1500; an overpayment of 2000 against the same 1200 gives -800, which
                // becomes 0.
                double due = debt + forDays + RowField(QStringLiteral("_STAVKAOPL_")).toDouble()
                             + RowField(QStringLiteral("_FIXSTAVKA_")).toDouble();
                // Rounded before the zero test, so that 0.40 turns into 0 and produces no receipt.
                if (wholeRoubles)
                    due = RoundByFactor(1, due);
                if (due < 0)
                    due = 0;
                // Skips the table row as well as the receipt. The child's debt or overpayment has
                // already been added to the totals by debtValues. Without a receipt section the
                // child is still listed, with 0 due.
                if (due == 0 && receiptSection)
                    continue;
                SetValue(QStringLiteral("СуммаПоКвитанции"), cds::Value(due));
                AddValue(QStringLiteral("ИтогоСуммаПоКвитанции"), cds::Value(due));
            } else {
                // The child's compensation percentage, from the child book of the row.
                const double percent =
                    ElementField(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), RefIdOf(RowField(QStringLiteral("_IDDETI_"))), QStringLiteral("_PRKOMP_"))
                        .toDouble();
                SetValue(QStringLiteral("ПроцентКомпенсации"), cds::Value(percent));
                // A percentage of the row's rate: 150 at 20 percent gives 30. The charged sum
                // below is treated the same way, and neither is rounded here.
                const double rate = RowField(QStringLiteral("_STAVKAOPL_")).toDouble() * percent / 100;
                SetValue(QStringLiteral("КомпенсацияСтавка"), cds::Value(rate));
                AddValue(QStringLiteral("ИтогоКомпенсацияСтавка"), cds::Value(rate));
                const double charged = sum * percent / 100;
                SetValue(QStringLiteral("КомпенсацияНачислено"), cds::Value(charged));
                AddValue(QStringLiteral("ИтогоКомпенсацияНачислено"), cds::Value(charged));
            }
            // Tested separately from the receipt section, so a template that has both prints a
            // table row and a receipt for the child.
            if (Book->SectionExists(QStringLiteral("Таблица")))
                Output(QStringLiteral("Таблица"));
            if (receiptSection)
                Output(QStringLiteral("Квитанция"));
        }
    }
    if (Book->SectionExists(QStringLiteral("Подвал")))
        Output(QStringLiteral("Подвал"));
}

// Finds the date of a child's entry on the credit of the receipts account by walking the sorted
// entries. It gives an empty text when there are no collected entries, no receipts account or no
// match.
QString TDocumentPrinting::FeePaymentDate(TBookkeepingTotals* totals, int receiptsAccount, int kbk, int child, int further)
{
    TDnDataSet* entries = totals ? totals->CollectedEntries : nullptr;
    if (!entries || receiptsAccount == 0 || !entries->ctClientDataSet1->Active())
        return {};
    // The collected entries are ordered by the receipts account's credit analytics: the last of
    // the matching run gives the date.
    QString found;
    cds::ClientDataSet* c = entries->ctClientDataSet1;
    bool inRun = false;
    for (c->First(); !c->Eof(); c->Next()) {
        // All four ids must be equal, in the same order as the index fields, so that the matches
        // form one unbroken run.
        const bool match = RefIdOf(entries->GetFieldValue(QStringLiteral("_IDACCCT_"))) == receiptsAccount
                           && RefIdOf(entries->GetFieldValue(QStringLiteral("_IDANL1CT_"))) == kbk
                           && RefIdOf(entries->GetFieldValue(QStringLiteral("_IDANL2CT_"))) == child
                           && RefIdOf(entries->GetFieldValue(QStringLiteral("_IDANL3CT_"))) == further;
        if (match) {
            // Overwritten on each match, so the value left at the end of the run belongs to its
            // last entry.
            found = ShortDateText(entries->GetFieldValue(QStringLiteral("_DOCDATE_")));
            inRun = true;
        } else if (inRun) {
            // The first entry after the run ends the search, because the sort order rules out
            // further matches.
            break;
        }
    }
    return found;
}
