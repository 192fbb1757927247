// A budget institution's contracts: the information on a state contract for the register of
// contracts (its placement, financing by year and classification, subjects) and on its execution,
// the breakdowns of a contract and of a request by classification, by months or quarters and by
// settlement account, and the information on a budget obligation and its change.

#include "reports/printforms/uDocumentPrinting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Appends a piece to a list of pieces separated by ", ".
void AppendPiece(QString& value, const QString& piece)
{
    if (!value.isEmpty())
        value += QStringLiteral(", ");
    value += piece;
}

// The basis of a contract: its date, "N " and number, and name, each when given.
QString BasisText(const cds::Value& date, const QString& number, const QString& name)
{
    // Absent parts leave no stray separator: without a date, number 17 and name "Поставка" give "N
    // 17, Поставка". With all three absent the result is empty.
    QString text;
    const QString day = ShortDateText(date);
    if (!day.isEmpty())
        AppendPiece(text, day);
    if (!number.isEmpty())
        AppendPiece(text, QStringLiteral("N ") + number);
    if (!name.isEmpty())
        AppendPiece(text, name);
    return text;
}

}  // namespace

// The comparison is exact, so callers trim the header text first. Any code other than "1" or "2",
// an empty one included, counts as budget funds.
QString FundsKindText(const QString& code)
{
    if (code == QLatin1String("1"))
        return QStringLiteral("Средства от приносящей доход деятельности");
    if (code == QLatin1String("2"))
        return QStringLiteral("Средства дополнительного бюджетного финансирования");
    return QStringLiteral("средства бюджета");
}

void TDocumentPrinting::FillContractExecution()
{
    SetValue(QStringLiteral("Основание"),
             cds::Value(BasisText(HeaderField(QStringLiteral("_DATEOS_")), HeaderText(QStringLiteral("_NUMOS_")).trimmed(),
                                  HeaderText(QStringLiteral("_DESCROS_")).trimmed())));
    // _TYPE_ counts from 0 and the template's sections from 1, so type 0 prints Шапка1 with
    // Таблица1. The template needs a matching pair of sections for each type that can occur.
    const int variant = HeaderField(QStringLiteral("_TYPE_")).toInt() + 1;
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка") + QString::number(variant));
    Output(QStringLiteral("Таблица") + QString::number(variant));
    Output(QStringLiteral("Подвал"));
}

// Prints the title and table header once, then one table line per document row. A document without
// rows still gets its title, header and footer.
void TDocumentPrinting::FillRequestBreakdown()
{
    SetValue(QStringLiteral("ВидСредств"), cds::Value(FundsKindText(HeaderText(QStringLiteral("_VIDSR_")).trimmed())));
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Here the КБК is printed with its blanks removed, unlike in FillObligationInfo, which
            // prints the code as KBKCode returns it.
            SetValue(QStringLiteral("КБК"), cds::Value(WithoutBlanks(KBKCode(RefIdOf(RowField(QStringLiteral("_IDANL1BS_")))))));
            SetValue(QStringLiteral("КОСГУ"), cds::Value(KOSGUCode(RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))))));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Подвал"));
}

// Sets КБК and КОСГУ for the row the cursor stands on, so the caller must position the rows first.
// Unlike the forms that call KBKCode and KOSGUCode directly, it resolves both values through the
// row's debit account, as that account's first and second analytics.
void TDocumentPrinting::SetContractRowClassification()
{
    const int account = RefIdOf(RowField(QStringLiteral("_IDACCBS_")));
    SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(account, 1, RefIdOf(RowField(QStringLiteral("_IDANL1BS_"))), true)));
    SetValue(QStringLiteral("КОСГУ"), cds::Value(SubcontoText(account, 2, RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))), false)));
}

// Maps a settlement account to one of the four account columns of the breakdown by periods. A
// number ending in 4 goes to column 4, while one ending in 7, 0 or a letter goes to column 2.
int SettlementAccountColumn(const QString& number)
{
    // The last digit of the account number picks the column 2 to 5; anything else goes to 2.
    const QString trimmed = number.trimmed();
    // The empty test has to come first, because back() must not be called on an empty string.
    if (trimmed.isEmpty() || !trimmed.back().isDigit())
        return 2;
    const int digit = trimmed.back().digitValue();
    return digit < 2 || digit > 5 ? 2 : digit;
}

// Prints one complete page per document row: title, header, table and footer. The row's sums go
// into the column chosen by its settlement account, split into twelve months or four quarters
// depending on the form key.
void TDocumentPrinting::FillContractBreakdownByPeriods()
{
    const bool byMonths = PrintFormKey == QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН");
    // Pads the month to two digits for the placeholder name, which is built as СУММА, period,
    // column. March in column 2 is СУММА032, while the first quarter in column 2 is СУММА12.
    auto month = [](int m) { return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')); };
    // Columns 2 to 5 are exactly those SettlementAccountColumn can return. Setting them all
    // beforehand gives the columns no row uses a zero sum and an empty account.
    for (int j = 2; j <= 5; ++j) {
        const QString column = QString::number(j);
        for (int p = 1; p <= (byMonths ? 12 : 4); ++p)
            SetValue(QStringLiteral("СУММА") + (byMonths ? month(p) : QString::number(p)) + column, cds::Value(0));
        SetValue(QStringLiteral("Счет") + column, cds::Value(QString()));
        SetValue(QStringLiteral("СУММА") + column, cds::Value(0));
    }
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        bool first = true;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The footer of a page is printed when the next row begins, and the last one after the
            // loop. Three rows thus give three footers and two page breaks, and a document without
            // rows prints the footer alone.
            if (!first) {
                Output(QStringLiteral("Подвал"));
                Book->AddPageBreak();
            }
            first = false;
            SetContractRowClassification();
            const QString number =
                ElementField(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), RefIdOf(RowField(QStringLiteral("_IDANL3BS_"))),
                                    QStringLiteral("_STHET_"));
            const QString column = QString::number(SettlementAccountColumn(number));
            SetValue(QStringLiteral("Счет") + column, cds::Value(number));
            SetValue(QStringLiteral("СУММА") + column, cds::Value(RowField(QStringLiteral("_SUM_")).toDouble()));
            // Months are always read one by one, even for the quarterly form. There (m + 2) / 3
            // gives the quarter: months 1 to 3 give 1, month 4 gives 2 and month 12 gives 4. Three
            // months share one placeholder, hence AddValue instead of SetValue.
            for (int m = 1; m <= 12; ++m) {
                const double sum = MonthSum(m);
                if (byMonths)
                    SetValue(QStringLiteral("СУММА") + month(m) + column, cds::Value(sum));
                else
                    AddValue(QStringLiteral("СУММА") + QString::number((m + 2) / 3) + column, cds::Value(sum));
            }
            Output(QStringLiteral("Заголовок"));
            Output(QStringLiteral("Шапка"));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Подвал"));
}

// Returns the sum of one month from the current row, or 0 when the table has neither column.
double TDocumentPrinting::MonthSum(int month)
{
    // The rows keep a month's sum under its two-digit name where the table has that column and
    // under the one-digit name otherwise ("_SUM01_", "_SUM3_", "_SUM12_").
    const QString twoDigits = QStringLiteral("_SUM%1_").arg(month, 2, 10, QLatin1Char('0'));
    // The column is checked before it is read, because tables differ in their naming. For month 3
    // the order is "_SUM03_", then "_SUM3_"; for months 10 to 12 both names are the same.
    if (RowsHaveColumn(twoDigits))
        return RowField(twoDigits).toDouble();
    const QString oneDigit = QStringLiteral("_SUM%1_").arg(month);
    return RowsHaveColumn(oneDigit) ? RowField(oneDigit).toDouble() : 0.0;
}

// Sets the header values shared by FillObligationInfo and FillObligationChange. It must run before
// the first section is output.
void TDocumentPrinting::SetObligationHeaderValues()
{
    if (Declared(QStringLiteral("БанкПолучатель")))
        SetValue(QStringLiteral("БанкПолучатель"), cds::Value(BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА"))));
    SetValue(QStringLiteral("ВидСредств"), cds::Value(FundsKindText(HeaderText(QStringLiteral("_VIDSR_")).trimmed())));
    const cds::Value basis = HeaderField(QStringLiteral("_DATDOCOSN_"));
    const QString start = ShortDateText(HeaderField(QStringLiteral("_BDATE_")));
    // A missing start date is replaced by the date of the basis document, and a missing end date
    // below by 31 December of that document's year. With a basis of 15 April 2024 and neither date
    // given, the period runs from 15 April to 31 December 2024.
    SetValue(QStringLiteral("ДатаНачала"), cds::Value(start.isEmpty() ? ShortDateText(basis) : start));
    QString end = ShortDateText(HeaderField(QStringLiteral("_EDATE_")));
    if (end.isEmpty()) {
        // The basis date may be null or the zero date that stands for "not set". In both cases the
        // end stays empty, so that no year is derived from it.
        const QDate day = basis.isNull() ? QDate() : basis.toDate();
        if (day.isValid() && !IsZeroDate(day))
            end = QDate(day.year(), 12, 31).toString(QStringLiteral("dd.MM.yyyy"));
    }
    SetValue(QStringLiteral("ДатаКонца"), cds::Value(end));
}

// Prints a budget obligation with one table line per row. The classification codes come straight
// from the row's debit analytics, without going through the account.
void TDocumentPrinting::FillObligationInfo()
{
    SetObligationHeaderValues();
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            SetValue(QStringLiteral("КБК"), cds::Value(KBKCode(RefIdOf(RowField(QStringLiteral("_IDANL1BS_"))))));
            SetValue(QStringLiteral("КОСГУ"), cds::Value(KOSGUCode(RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))))));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Подвал"));
}

// Prints the change of an obligation as three tables: payments already made, additional sums and
// row sums. The payments are collected first through a totals object, which must outlive the loop
// over its CollectedEntries further down.
void TDocumentPrinting::FillObligationChange()
{
    // 1. The payments made under the contract this year: the entries of account 304.05.1 on the
    // contract's analytics.
    std::unique_ptr<TBookkeepingTotals> totals(new TBookkeepingTotals(nullptr));
    // The parameters are cleared before any is set; calling this later would discard the account,
    // legal entity and contract filters assigned below.
    totals->ClearParams();
    totals->Quiet = true;
    const cds::Value dateValue = JournalField(QStringLiteral("_DOCDATE_"));
    const QDate date = dateValue.isNull() ? QDate() : dateValue.toDate();
    const int account = totals->SetAccountByCode(QStringLiteral("304.05.1"));
    totals->LegalEntityId = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
    totals->SectorId = RefIdOf(JournalField(QStringLiteral("_IDUA_")));
    const int contract = RefIdOf(HeaderField(QStringLiteral("_IDDOG_")));
    const int contractBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // Looks for the analytics slot of the account that refers to the contracts catalogue, since
    // the filter must be placed under that slot. Slots count from 1 and the lists from 0, so slot
    // 3 fills list 2; contract 57 is written as "[57]". The test of contractBook against 0 keeps
    // an unknown catalogue from matching an unused slot.
    for (int slot = 1; slot <= 5; ++slot)
        if (contractBook != 0 && AccountSlotBook(account, slot) == contractBook) {
            totals->AnalyticsIdLists[size_t(slot - 1)] = QLatin1Char('[') + QString::number(contract) + QLatin1Char(']');
            break;
        }
    // The period runs from 1 January to the document's own date, so a document of 14 May collects
    // payments from 1 January to 14 May. Without an account or a usable date nothing is
    // calculated.
    if (account != 0 && date.isValid() && !IsZeroDate(date)) {
        totals->PeriodStart = QDate(date.year(), 1, 1);
        totals->PeriodEnd = date;
        totals->CalculateTotals(false, true);
    }
    // 2. The basis document.
    const int basis = RefIdOf(JournalField(QStringLiteral("_IDDOCOSN_")));
    // The basis document is searched for by id in the same table that holds this document's
    // journal record, whose TableKey is reused.
    if (basis != 0 && Document->JournalRecord) {
        std::unique_ptr<TDnDataSet> record(new TDnDataSet(nullptr, Document->JournalRecord->TableKey, -1));
        // The comma operator makes the middle term true whatever AddFieldCondition yields. It is
        // there to add the id condition after the readiness check and before RecordCount is asked
        // for.
        if (record->IsReady
            && (record->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(basis), QStringLiteral("="), QStringLiteral("and"), true), true)
            && record->RecordCount() > 0) {
            SetValue(QStringLiteral("НомерОсн"), cds::Value(TrimmedText(record->GetFieldValue(QStringLiteral("_DOCNUM_")))));
            SetValue(QStringLiteral("ДатаОсн"), cds::Value(ShortDateText(record->GetFieldValue(QStringLiteral("_DOCDATE_")))));
        }
    }
    // 3-4. The header and the status.
    SetObligationHeaderValues();
    SetValue(QStringLiteral("Статус"), cds::Value(QString()));
    SetValue(QStringLiteral("НомерПД"), cds::Value(QString()));
    // These start at zero so that the payment line printed when there are no payments has values
    // to show, and so that СуммаВсего can be accumulated from zero.
    for (const char* name : {"НомерПП", "СуммаПД", "СуммаВсего"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    // A document sum of zero is how this form recognises a cancelled obligation; with any other
    // sum the status stays empty.
    if (JournalField(QStringLiteral("_DOCSUM_")).toDouble() == 0)
        SetValue(QStringLiteral("Статус"), cds::Value(QStringLiteral("анулирован (расторгнут)")));
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка_1"));
    // 6. The payments.
    int number = 1;
    // The number is set before its line is printed and raised afterwards. After two payments it
    // stands at 3, so a value still at 1 later means that no line was printed.
    SetValue(QStringLiteral("НомерПП"), cds::Value(number));
    TDnDataSet* entries = totals->CollectedEntries;
    // The data set may be absent or inactive when no totals were calculated, so both are checked
    // before the cursor is moved.
    if (entries && entries->ctClientDataSet1->Active()) {
        cds::ClientDataSet* c = entries->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            SetValue(QStringLiteral("НомерПД"), cds::Value(TrimmedText(entries->GetFieldValue(QStringLiteral("_DOCNUM_")))));
            const double sum = entries->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            SetValue(QStringLiteral("СуммаПД"), cds::Value(sum));
            // The running total is raised before the line is output, so each line shows the total
            // including its own payment.
            AddValue(QStringLiteral("СуммаВсего"), cds::Value(sum));
            Output(QStringLiteral("Таблица_1"));
            SetValue(QStringLiteral("НомерПП"), cds::Value(++number));
        }
    }
    // A table without payments still gets one line, numbered 1.
    if (number == 1)
        Output(QStringLiteral("Таблица_1"));
    // 7-8. The additional sums and the sums of the rows.
    const std::pair<const char*, int> tables[] = {{"_SUMDOP_", 2}, {"_SUM_", 3}};
    // Each pair ties a sum column to its section number: _SUMDOP_ fills Шапка_2 and Таблица_2,
    // _SUM_ fills Шапка_3 and Таблица_3. The same rows are walked once per table, with numbering
    // restarted.
    for (const auto& [column, n] : tables) {
        Output(QStringLiteral("Шапка_%1").arg(n));
        number = 1;
        SetValue(QStringLiteral("НомерПП"), cds::Value(number));
        if (HasRows()) {
            cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                // Rows with a zero in this column are left out before the number is raised, so the
                // printed numbers have no gaps.
                if (RowField(QString::fromUtf8(column)).toDouble() == 0)
                    continue;
                SetValue(QStringLiteral("КБК"), cds::Value(WithoutBlanks(KBKCode(RefIdOf(RowField(QStringLiteral("_IDANL1BS_")))))));
                SetValue(QStringLiteral("КОСГУ"), cds::Value(KOSGUCode(RefIdOf(RowField(QStringLiteral("_IDANL2BS_"))))));
                Output(QStringLiteral("Таблица_%1").arg(n));
                SetValue(QStringLiteral("НомерПП"), cds::Value(++number));
            }
        }
        if (number == 1)
            Output(QStringLiteral("Таблица_%1").arg(n));
    }
    Output(QStringLiteral("Подвал"));
}

// Builds the breakdown sideways: document rows become columns placed next to each other, first for
// the header part and then for the table part.
void TDocumentPrinting::FillContractBreakdown()
{
    // Each row is a column; at least three row columns are printed.
    Output(QStringLiteral("Заголовок"));
    const int rows = HasRows() ? Document->MainDataSet->ctClientDataSet1->RecordCount() : 0;
    // Outputs one horizontal band: the leading column Секция_2, then Секция_1 for each row, then
    // Секция_3 as filler. Both calls must produce the same number of columns, or the header would
    // not line up with the table.
    auto columns = [&](const QString& rowSection, bool classification) {
        Book->OutputColumnSection(rowSection, QStringLiteral("Секция_2"), false, true, true);
        if (rows > 0) {
            cds::ClientDataSet* c = Document->MainDataSet->ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next()) {
                // Only the table band needs the classification, and it has to be set for the
                // current row before that row's column is output.
                if (classification)
                    SetContractRowClassification();
                Book->OutputColumnSection(rowSection, QStringLiteral("Секция_1"), false, true, true);
            }
        }
        // One document row is followed by two filler columns, none by three, and three or more
        // rows by no filler.
        for (int n = rows; n < 3; ++n)
            Book->OutputColumnSection(rowSection, QStringLiteral("Секция_3"), false, true, true);
    };
    columns(QStringLiteral("Шапка"), false);
    // The table's rows are below the header's in the template; what follows starts on row 21.
    columns(QStringLiteral("Таблица"), true);
    Book->CurrentRow = 20;
    Output(QStringLiteral("Подвал"));
}

// ---------------------------------------------------------------------------------------------
// The information on a concluded state contract

namespace {

// One record of a contract's financing, copied out of the catalogue so that it can be grouped and
// sorted in memory. Kbk and Kosgu hold element ids, not printed codes; the codes are looked up
// when a line is built.
struct TContractFinancing
{
    QString Source;
    QString Year;
    int Kbk = 0, Kosgu = 0;
    double Sum = 0;
    bool Deleted = false;
};

// The order matters: a contract stores the method as a number from 1, and element method - 1 is
// printed. Adding an entry also means raising the upper bound checked in FillContractRegistration.
const char* const PlacementMethods[] = {"открытый конкурс",
                                        "открытый аукцион",
                                        "открытый аукцион в электронном виде",
                                        "торги на товарных биржах",
                                        "запрос котировок",
                                        "предварительный отбор и запрос котировок при чрезвычайных ситуациях",
                                        "единственный поставщик (исполнитель, подрядчик)",
                                        "изменение контракта"};

}  // namespace

// Prints a concluded contract in stages: its placement and basis, financing in up to two blocks,
// then its subjects. The contract's own data come from three catalogues, the last two filtered by
// the contract as owner. Both financing blocks reuse the same placeholders, so each resets them
// before printing.
void TDocumentPrinting::FillContractRegistration()
{
    const int contract = RefIdOf(HeaderField(QStringLiteral("_IDDOG_")));
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    // The placement method and the basis of the contract, from the contract's own columns.
    std::unique_ptr<TDnDataSet> own(new TDnDataSet(nullptr, contracts, -1));
    bool found = false;
    if (contract != 0 && own->IsReady) {
        own->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(contract), QStringLiteral("="), QStringLiteral("and"), true);
        found = own->RecordCount() > 0;
    }
    // Yields an empty value when the contract was not found, so the header is still printed,
    // without a basis and with method 0.
    auto contractField = [&](const char* key) { return found ? own->GetFieldValue(QString::fromUtf8(key)) : cds::Value(); };
    const int method = TrimmedText(contractField("_SPOSOBRAZ_")).toInt();
    SetValue(QStringLiteral("Основание_Контракта"),
             cds::Value(BasisText(contractField("_GKDATE_"), TrimmedText(contractField("_GKNUM_")), TrimmedText(contractField("_GKDESCR_")))));
    SetValue(QStringLiteral("Способ_Размещения_Код"), cds::Value(method));
    // The range check protects the array index. For a number outside 1 to 8 only the code is set,
    // not the wording.
    if (method >= 1 && method <= 8)
        SetValue(QStringLiteral("Способ_Размещения"), cds::Value(QString::fromUtf8(PlacementMethods[method - 1])));
    SetValue(QStringLiteral("Тип_сведений"),
             cds::Value(HeaderField(QStringLiteral("_TYPE_")).toInt() == 0 ? QStringLiteral("первичные") : QStringLiteral("измененные")));
    Output(QStringLiteral("Заголовок"));

    // The financing of the contract by year, budget and other sources.
    std::vector<TContractFinancing> financing;
    if (contract != 0) {
        std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"), -1));
        if (set->IsReady) {
            set->AddOwnerCondition(contract);
            set->Open();
            cds::ClientDataSet* c = set->ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next()) {
                TContractFinancing f;
                f.Source = TrimmedText(set->GetFieldValue(QStringLiteral("_IFIN_")));
                f.Year = TrimmedText(set->GetFieldValue(QStringLiteral("_CODE_")));
                f.Kbk = RefIdOf(set->GetFieldValue(QStringLiteral("_IDKBK_")));
                f.Kosgu = RefIdOf(set->GetFieldValue(QStringLiteral("_IDKOSGU_")));
                f.Sum = set->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
                f.Deleted = TrimmedText(set->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1");
                financing.push_back(f);
            }
        }
    }
    // The first two digits of the current year serve unused year columns: in 2025 they read "на
    // 20__ г.", leaving the rest to be filled in by hand.
    const QString century = QString::number(Today().year()).left(2);
    for (int block = 1; block <= 2; ++block) {
        std::vector<TContractFinancing> records;
        // Block 1 takes the records whose source is "БТ" and block 2 all the others, so every
        // record lands in exactly one block. A block without records prints nothing, not even its
        // header.
        for (const TContractFinancing& f : financing)
            if ((f.Source == QStringLiteral("БТ")) == (block == 1))
                records.push_back(f);
        if (records.empty())
            continue;
        for (int p = 1; p <= 6; ++p) {
            SetValue(QStringLiteral("Сумма%1").arg(p), cds::Value(0));
            SetValue(QStringLiteral("Год%1").arg(p), cds::Value(QStringLiteral("на ") + century + QStringLiteral("__ г.")));
            SetValue(QStringLiteral("Итог%1").arg(p), cds::Value(0));
        }
        // Up to six years, in order.
        QStringList years;
        // The years are gathered from a copy, because the records themselves are then sorted by
        // classification instead of by year.
        std::vector<TContractFinancing> byYear = records;
        std::stable_sort(byYear.begin(), byYear.end(), [](const auto& a, const auto& b) { return a.Year < b.Year; });
        // Comparing with the last year alone is enough to drop duplicates, since equal years are
        // adjacent after sorting. Records of 2024, 2024 and 2025 give two columns.
        for (const TContractFinancing& f : byYear)
            if ((years.isEmpty() || years.last() != f.Year) && years.size() < 6)
                years << f.Year;
        // Brings records with the same classification together, which the grouping below relies
        // on. Block 2 prints no КБК, so it is ordered by КОСГУ alone.
        std::stable_sort(records.begin(), records.end(), [block](const auto& a, const auto& b) {
            return block == 1 ? std::tie(a.Kbk, a.Kosgu) < std::tie(b.Kbk, b.Kosgu) : a.Kosgu < b.Kosgu;
        });
        for (int p = 1; p <= int(years.size()); ++p)
            SetValue(QStringLiteral("Год%1").arg(p), cds::Value(QStringLiteral("на ") + years[p - 1] + QStringLiteral(" г")));
        Output(QStringLiteral("Шапка%1").arg(block));
        QString indicator;
        for (const TContractFinancing& f : records) {
            if (f.Deleted)
                continue;
            QString kosgu = WithoutBlanks(KOSGUCode(f.Kosgu));
            // An unresolved code is replaced by zeros, so the indicator is never empty. The checks
            // below depend on this, as an empty indicator means that no group has been started.
            if (kosgu.isEmpty())
                kosgu = QStringLiteral("000");
            QString line = kosgu;
            if (block == 1) {
                QString kbk = WithoutBlanks(KBKCode(f.Kbk));
                if (kbk.isEmpty())
                    kbk = QStringLiteral("00000000000000000");
                line = kbk + kosgu;
            }
            // A line is printed only when the next group begins, once its sums are complete. For
            // groups A, A, B, line A is output on reaching B, and B after the loop. The yearly
            // sums restart with each group, whereas Итог keeps adding up over the block.
            if (indicator != line) {
                if (!indicator.isEmpty())
                    Output(QStringLiteral("Таблица%1").arg(block));
                indicator = line;
                SetValue(QStringLiteral("Показатель"), cds::Value(indicator));
                for (int p = 1; p <= 6; ++p)
                    SetValue(QStringLiteral("Сумма%1").arg(p), cds::Value(0));
            }
            for (int p = 1; p <= int(years.size()); ++p)
                if (years[p - 1] == f.Year) {
                    AddValue(QStringLiteral("Сумма%1").arg(p), cds::Value(f.Sum));
                    AddValue(QStringLiteral("Итог%1").arg(p), cds::Value(f.Sum));
                }
        }
        // The last group is still waiting here. If every record was marked deleted, no group was
        // started, and neither a line nor a total is printed.
        if (!indicator.isEmpty()) {
            Output(QStringLiteral("Таблица%1").arg(block));
            Output(QStringLiteral("Итог%1").arg(block));
        }
    }

    // The subjects of the contract.
    for (const char* name : {"Нрр", "Цена", "Кол", "Сумма", "Итог3"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    SetValue(QStringLiteral("Предмет"), cds::Value(QString()));
    Output(QStringLiteral("Шапка3"));
    std::unique_ptr<TDnDataSet> subjects(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"), -1));
    if (contract != 0 && subjects->IsReady) {
        subjects->AddOwnerCondition(contract);
        subjects->Open();
    }
    // RecordCount is asked last, so it is reached only for a set that was opened above. Without
    // subjects the table gets a single line numbered 1.
    if (!subjects->IsReady || contract == 0 || subjects->RecordCount() == 0) {
        SetValue(QStringLiteral("Нрр"), cds::Value(1));
        Output(QStringLiteral("Таблица3"));
    } else {
        cds::ClientDataSet* c = subjects->ctClientDataSet1;
        int number = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            // Deleted subjects are skipped before the counter is raised, so they use up no line
            // number.
            if (TrimmedText(subjects->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1"))
                continue;
            // The subject stores its unit as an element id; the text printed is that element's
            // _CODE_ from СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ.
            const int unit = RefIdOf(subjects->GetFieldValue(QStringLiteral("_IDEIZM_")));
            SetValue(QStringLiteral("Ед_изм"), cds::Value(ElementField(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), unit, QStringLiteral("_CODE_"))));
            SetValue(QStringLiteral("Нрр"), cds::Value(++number));
            SetValue(QStringLiteral("Предмет"), cds::Value(TrimmedText(subjects->GetFieldValue(QStringLiteral("_DESCR_")))));
            SetValue(QStringLiteral("Код_ОКП"), cds::Value(TrimmedText(subjects->GetFieldValue(QStringLiteral("_OKP_")))));
            SetValue(QStringLiteral("Цена"), cds::Value(subjects->GetFieldValue(QStringLiteral("_CENA_")).toDouble()));
            SetValue(QStringLiteral("Кол"), cds::Value(subjects->GetFieldValue(QStringLiteral("_COL_")).toDouble()));
            // The sum is read as stored, not computed from price and quantity, and the same value
            // feeds the total Итог3 printed after the loop.
            const double sum = subjects->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            SetValue(QStringLiteral("Сумма"), cds::Value(sum));
            Output(QStringLiteral("Таблица3"));
            AddValue(QStringLiteral("Итог3"), cds::Value(sum));
        }
    }
    Output(QStringLiteral("Итог3"));
    Output(QStringLiteral("Шапка4"));
    Output(QStringLiteral("Подвал"));
}
