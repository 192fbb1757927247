// Fixed-asset documents: the write-off act (ОС-4), the internal transfer form (ОС-2), the
// acceptance and transfer acts of one asset (ОС-1) and of groups of assets (ОС-1б), and the
// revaluation sheet.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>

namespace {

// Fills the printed forms of fixed-asset documents: write-off, transfer, acceptance and
// revaluation. The routines share one pattern: set the named values of the current row, print its
// section, and let totals run in the workbook until the closing sections print them, so totals
// must be cleared before the rows. The single and the group acts both take their asset values from
// SetAssetRowValues, which reads the fixed-asset register for a transfer and the document's row
// for an acceptance. A date counts as set only when it is valid and not the zero date.
bool IsSetDate(const QDate& d)
{
    return d.isValid() && !IsZeroDate(d);
}

// The dates and sums of an asset's card in the fixed-asset register.
struct TAssetCard
{
    QDate InService, Repaired, WrittenOff;
    double Depreciation = 0, Residual = 0;
    bool Found = false;
};

// Looks the card up by its _ID_ in the register. With a zero id, a register that does not open or
// no matching record, it returns the default card with invalid dates and zero sums, so the caller
// can use the result without a check.
TAssetCard ReadAssetCard(int cardId)
{
    TAssetCard card;
    if (cardId == 0)
        return card;
    // The set has no owner object; the unique_ptr frees it on every return path.
    std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.ОС"), -1));
    // The order matters: the condition is added only to a ready set, and the records are counted
    // only once the condition holds.
    if (!set->IsReady
        || !set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(cardId), QStringLiteral("="), QStringLiteral("and"), true)
        || set->RecordCount() == 0)
        return card;
    card.Found = true;
    card.InService = set->GetFieldValue(QStringLiteral("_DOCDATE1_")).toDate();
    card.Repaired = set->GetFieldValue(QStringLiteral("_DOCDATE3_")).toDate();
    card.WrittenOff = set->GetFieldValue(QStringLiteral("_DOCDATE5_")).toDate();
    card.Depreciation = set->GetFieldValue(QStringLiteral("_SUMAM_")).toDouble();
    card.Residual = set->GetFieldValue(QStringLiteral("_SUMOS_")).toDouble();
    return card;
}

}  // namespace

void TDocumentPrinting::FillAssetWriteOffAct()
{
    // Sets both accounts from the current row: the credit from its BS fields, the debit from its
    // KS fields. The zero stands in the place of the КБК element, so none is passed.
    auto accounts = [&] {
        SetValue(QStringLiteral("СчетКредита"),
                 cds::Value(BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))), 0,
                                                RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))))));
        SetValue(QStringLiteral("СчетДебета"),
                 cds::Value(BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCKS_"))), 0,
                                                RefIdOf(RowField(QStringLiteral("_IDANL2KS_"))))));
    };
    // The line number is itself a running value: it starts at zero and AddValue raises it by one
    // before a row prints.
    SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
    ClearAssetTotals();
    cds::ClientDataSet* rows = HasRows() ? Document->MainDataSet->ctClientDataSet1 : nullptr;
    if (rows) {
        // The title prints before the row loop, so the accounts of the first row are set ahead for
        // it.
        rows->First();
        accounts();
    }
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            AddRowToAssetTotals();
            accounts();
            // The reason for the write-off is the fourth analytics element of the credit account,
            // taken as text and not as a code.
            const int credit = RefIdOf(RowField(QStringLiteral("_IDACCBS_")));
            SetValue(QStringLiteral("Причина"),
                     cds::Value(SubcontoText(credit, 4, RefIdOf(RowField(QStringLiteral("_IDANL4BS_"))), false)));
            SetValue(QStringLiteral("СрокЭксплуатации"),
                     cds::Value(ServiceLifeText(RowField(QStringLiteral("_DOCDATE1_")).toDate(),
                                                RowField(QStringLiteral("_DOCDATE5_")).toDate(),
                                                RowField(QStringLiteral("_DOCDATE7_")).toDate())));
            Output(QStringLiteral("Таблица"));
        }
    // Not every template of this act has these two sections, so they print only where they exist.
    for (const char* name : {"Итог", "Подвал_1"})
        if (Book->SectionExists(QString::fromUtf8(name)))
            Output(QString::fromUtf8(name));
    Output(QStringLiteral("Подвал"));
}

// The front page holds at least nine table lines, made up with blank ones. The second page repeats
// the column heads with one blank line and then closes with the totals gathered on the first.
void TDocumentPrinting::FillFormOS2()
{
    ClearAssetTotals();
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));
    int lines = 0;
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next(), ++lines) {
            SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))), 0,
                                                                            RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))))));
            AddRowToAssetTotals();
            Output(QStringLiteral("Таблица"));
        }
    }
    // Goes on from the count of printed rows: 3 rows are followed by 6 blank lines, 9 or more by
    // none.
    for (; lines < 9; ++lines)
        Output(QStringLiteral("Шаблон"));
    Book->AddPageBreak();
    for (const char* name : {"Заголовок_1", "Шапка", "Шаблон", "Итог", "Подвал"})
        Output(QString::fromUtf8(name));
}

// The totals of the asset tables are the rows' own: the book cost and the depreciation of every row.
void TDocumentPrinting::ClearAssetTotals()
{
    for (const char* name : {"Итого_стоимость", "Итого_амортизация", "Итого_ост"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
}

// Leaves Итого_ост untouched. The group act does not call this, because SetAssetRowValues already
// adds its depreciation, which would otherwise count twice.
void TDocumentPrinting::AddRowToAssetTotals()
{
    AddValue(QStringLiteral("Итого_стоимость"), cds::Value(RowField(QStringLiteral("_SUMBS_")).toDouble()));
    AddValue(QStringLiteral("Итого_амортизация"), cds::Value(RowField(QStringLiteral("_SUMAM_")).toDouble()));
}

void TDocumentPrinting::SetAssetRowValues(bool transfer, bool singleAct)
{
    // Every row starts from its own values: what it does not set prints empty.
    for (const char* name : {"Дата_ввода", "Дата_капремонта", "Дата_списания", "Срок_экс_Ф", "Норма", "Срок_экс"})
        if (Declared(QString::fromUtf8(name)))
            SetValue(QString::fromUtf8(name), cds::Value(QString()));
    for (const char* name : {"Амортизация", "Сумма_ост"})
        if (Declared(QString::fromUtf8(name)))
            SetValue(QString::fromUtf8(name), cds::Value(0));
    if (transfer) {
        const TAssetCard card = ReadAssetCard(RefIdOf(RowField(QStringLiteral("_IDREG_"))));
        if (IsSetDate(card.InService))
            SetValue(QStringLiteral("Дата_ввода"), cds::Value(ShortDateText(cds::Value(card.InService))));
        if (IsSetDate(card.Repaired))
            SetValue(QStringLiteral("Дата_капремонта"), cds::Value(ShortDateText(cds::Value(card.Repaired))));
        // The end of use is the register's write-off date, except in a single act printed from a
        // СПИСАНИЕ_ОС document, where the document's own date takes its place.
        QDate end = card.WrittenOff;
        if (singleAct && Document->Kind == QStringLiteral("СПИСАНИЕ_ОС"))
            end = JournalField(QStringLiteral("_DOCDATE_")).toDate();
        if (singleAct && IsSetDate(end))
            SetValue(QStringLiteral("Дата_списания"), cds::Value(ShortDateText(cds::Value(end))));
        SetValue(QStringLiteral("Амортизация"), cds::Value(card.Depreciation));
        // The actual term runs from putting into service to the end date; if either is missing the
        // field keeps the empty text set above. Here the term comes from two dates with zero
        // months, further down from months with empty dates.
        if (IsSetDate(card.InService) && IsSetDate(end))
            SetValue(QStringLiteral("Срок_экс_Ф"), cds::Value(FormatTermYearsMonths(0, card.InService, end)));
        SetValue(QStringLiteral("Сумма_ост"), cds::Value(card.Residual));
    } else {
        // An asset being accepted has no card yet: its state is the row's.
        SetValue(QStringLiteral("Амортизация"), cds::Value(RowField(QStringLiteral("_SUMAM_")).toDouble()));
        SetValue(QStringLiteral("Сумма_ост"), cds::Value(RowField(QStringLiteral("_SUMOS_")).toDouble()));
    }
    // Reads back what either branch has just set, so it must come after both; the group act's
    // totals then agree with the sums printed in its rows.
    if (!singleAct) {
        AddValue(QStringLiteral("Итого_амортизация"), cds::Value(Book->GetValue(QStringLiteral("Амортизация")).toDouble()));
        AddValue(QStringLiteral("Итого_ост"), cds::Value(Book->GetValue(QStringLiteral("Сумма_ост")).toDouble()));
    }
    const int asset = RefIdOf(RowField(QStringLiteral("_IDNOM_")));
    const QString method = CachedElementField(QStringLiteral("OSDataSet"), asset, QStringLiteral("_AMSPOSOB_"));
    // The default for any code other than "1" and "2", including an asset that is not found.
    QString methodText = QStringLiteral("Не начислять");
    if (method == QLatin1String("1"))
        methodText = QStringLiteral("Линейный");
    else if (method == QLatin1String("2"))
        methodText = QStringLiteral("100% при вводе в экспл.");
    SetValue(QStringLiteral("Способ_амортизации"), cds::Value(methodText));
    // The norm and the planned term belong to the single acts only.
    if (!singleAct)
        return;
    // An empty or non-numeric text converts to 0, which also keeps the division below from
    // dividing by zero.
    const int months = CachedElementField(QStringLiteral("OSDataSet"), asset, QStringLiteral("_SROKPI_")).toInt();
    if (months != 0) {
        // Per cent for one month of the term: 40 months give 2.5.
        SetValue(QStringLiteral("Норма"), cds::Value(100.0 / months));
        SetValue(QStringLiteral("Срок_экс"), cds::Value(FormatTermYearsMonths(months, QDate(), QDate())));
    }
}

// Prints one whole act per row; a document without rows prints nothing.
void TDocumentPrinting::FillAssetAct()
{
    SetValue(QStringLiteral("Расчетный_счет"), cds::Value(BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"))));
    if (!HasRows())
        return;
    const bool transfer = PrintFormKey == QStringLiteral("АКТ_ПЕРЕДАЧИ");
    cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
    bool first = true;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // The break comes before every act but the first, so no empty page follows the last one.
        if (!first)
            Book->AddPageBreak();
        first = false;
        SetAssetRowValues(transfer, true);
        SetValue(QStringLiteral("Счет"), cds::Value(AccountText(1, false, true)));
        Output(QStringLiteral("Документ"));
    }
}

// Prints two tables over the same rows and pads each with blank lines down to its footer. The
// space left is tracked in free, from which the heights returned by OutputSection are taken away.
void TDocumentPrinting::FillGroupAssetAct()
{
    SetValue(QStringLiteral("Расчетный_счет"), cds::Value(BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"))));
    // Must run before PrintableHeight is read on the next line.
    Book->CalcPrintableArea();
    const int page = Book->PrintableHeight;
    const bool transfer = PrintFormKey == QStringLiteral("АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ");
    // The blank lines fill the page up to its footer: the title already on the page counts too,
    // or the footer would be pushed onto a page of its own.
    const int title = Book->OutputSection(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка_1"));
    // The footer's height is set aside before any row prints. With a page of 1000, title 200, head
    // 100 and footer 150, 550 is left for rows; three rows of 100 leave 250.
    int free = page - title - Book->SectionHeight(QStringLiteral("Шапка_1")) - Book->SectionHeight(QStringLiteral("Подвал_1"));
    cds::ClientDataSet* rows = HasRows() ? Document->MainDataSet->ctClientDataSet1 : nullptr;
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next())
            free -= Book->OutputSection(QStringLiteral("Таблица_1"));
    // The blank lines fill what is left of the page; a blank section of no height ends them.
    auto fill = [&](const QString& blank) {
        const int height = Book->SectionHeight(blank);
        // A blank line must be lower than the space left, so 250 takes two blanks of 100 and stops
        // at 50. If the rows have used up the page, none is added. Taking off at least 1 makes the
        // loop end even if a printed section reports no height.
        while (height > 0 && height < free)
            free -= std::max(1, Book->OutputSection(blank));
    };
    fill(QStringLiteral("Таблица_1П"));
    Output(QStringLiteral("Подвал_1"));
    Output(QStringLiteral("Шапка_2"));
    // The count starts again from a whole page, with the heights of the three closing sections
    // reserved along with the table head.
    free = page - Book->SectionHeight(QStringLiteral("Шапка_2")) - Book->SectionHeight(QStringLiteral("Итог"))
           - Book->SectionHeight(QStringLiteral("Подвал_2")) - Book->SectionHeight(QStringLiteral("Подвал"));
    // Cleared just before the second table, whose rows add to the totals through
    // SetAssetRowValues; the first table adds nothing.
    ClearAssetTotals();
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            SetAssetRowValues(transfer, false);
            free -= Book->OutputSection(QStringLiteral("Таблица_2"));
        }
    fill(QStringLiteral("Таблица_2П"));
    for (const char* name : {"Итог", "Подвал_2", "Подвал"})
        Output(QString::fromUtf8(name));
}

void TDocumentPrinting::FillRevaluationSheet()
{
    const QDate date = JournalField(QStringLiteral("_DOCDATE_")).toDate();
    // The form shows the day after the document's date: a document of 31 December prints 1
    // January. Without a set date the value is left alone.
    if (IsSetDate(date))
        SetValue(QStringLiteral("ДатаПереоценки"), cds::Value(FormatDocumentDate(false, date.addDays(1))));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    for (const char* name : {"ИТОГ01", "ИТОГ02", "ИТОГ03", "ИТОГ04"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    int number = 0;
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The row keeps the cost before the revaluation in _SUM_ and the new one in _SUMBS_.
            const double before = RowField(QStringLiteral("_SUM_")).toDouble();
            const double after = RowField(QStringLiteral("_SUMBS_")).toDouble();
            // A row whose cost did not change is left out altogether: it takes no number and
            // enters no total, even if its depreciation differs.
            if (before == after)
                continue;
            SetValue(QStringLiteral("Номер"), cds::Value(++number));
            // The two coefficients of the row are multiplied: 1.2 and 1.5 print 1.8.
            SetValue(QStringLiteral("Коэффициент"), cds::Value(RowField(QStringLiteral("_KOEFFP_")).toDouble()
                                                               * RowField(QStringLiteral("_KOEFFPP_")).toDouble()));
            const double depreciation = RowField(QStringLiteral("_SUMAM_")).toDouble();
            const double depreciationBefore = RowField(QStringLiteral("_SUMAMB_")).toDouble();
            SetValue(QStringLiteral("Изменение_стоимости"), cds::Value(after - before));
            SetValue(QStringLiteral("Изменение_амортизации"), cds::Value(depreciation - depreciationBefore));
            // ИТОГ01 and ИТОГ02 add up the new cost and depreciation, ИТОГ03 and ИТОГ04 their
            // changes. A cost going from 1000 to 1200 with depreciation from 200 to 240 adds 1200,
            // 240, 200 and 40 in that order.
            AddValue(QStringLiteral("ИТОГ01"), cds::Value(after));
            AddValue(QStringLiteral("ИТОГ03"), cds::Value(after - before));
            AddValue(QStringLiteral("ИТОГ02"), cds::Value(depreciation));
            AddValue(QStringLiteral("ИТОГ04"), cds::Value(depreciation - depreciationBefore));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillAssetOperationTitle()
{
    // A modernisation's rows keep the cost before it in _SUM_: the operation is the sum added.
    double sum = JournalField(QStringLiteral("_DOCSUM_")).toDouble();
    if (Document->Kind == QStringLiteral("МОДЕРНИЗАЦИЯ_ОС")) {
        // The journal's sum is dropped for a modernisation and the total built from the rows
        // alone: _SUMMOD_ of 500 and 300 print 800, and a document without rows prints 0.
        sum = 0;
        if (HasRows()) {
            cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
            for (rows->First(); !rows->Eof(); rows->Next())
                sum += RowField(QStringLiteral("_SUMMOD_")).toDouble();
        }
    }
    // The title is the whole form, so the sum must be in place before it prints.
    SetValue(QStringLiteral("СуммаДокумента"), cds::Value(sum));
    Output(QStringLiteral("Заголовок"));
}
