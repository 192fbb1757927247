// Forms of a budget institution's own housekeeping: the estimate assignments under the title of
// their kind of classification, the strict-reporting forms' receipt order, requisition and
// write-off act, form 0503173 of the changes of balances by source of finance, and the menu
// requirement of a catering unit.

#include "reports/printforms/uDocumentPrinting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "shell/console/uAppConsole.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// Fills the workbook forms of an institution section by section: values are set by name, then the
// section that shows them is output, so a value has to be set before its Output call. The routines
// walk the rows of the document's main data set with one shared cursor, and RowField reads the row
// it stands on. Estimate and strict-reporting forms go through the rows in a single table, while
// form 0503173 and the menu requirement scan them several times and gather sums in between. Totals
// are kept as form values that are zeroed first and then added to.
QString WithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

void TDocumentPrinting::FillEstimateAssignments()
{
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // Emptied first, so that a document without rows prints no title or total caption left from
    // before.
    SetValue(QStringLiteral("Титул"), cds::Value(QString()));
    SetValue(QStringLiteral("Итог"), cds::Value(QString()));
    cds::ClientDataSet* rows = HasRows() ? Document->MainDataSet->ctClientDataSet1 : nullptr;
    if (rows) {
        rows->First();
        // One title serves the whole table: it is taken from the first row, and rows of another
        // kind further down do not change it.
        const int kbk = RefIdOf(RowField(QStringLiteral("_IDANL1BS_")));
        const QString kind = CachedElementField(QStringLiteral("KBKDataSet"), kbk, QStringLiteral("_VIDKLASS_"));
        QString title, total;
        // An element missing from the book gives an empty kind too, so its presence is tested by
        // its id; without it the title and the total caption stay empty.
        if (!CachedElementField(QStringLiteral("KBKDataSet"), kbk, QStringLiteral("_ID_")).isEmpty()) {
            if (kind == QLatin1String("0")) {
                title = QStringLiteral("РАСХОДЫ");
                total = QStringLiteral("Итого расходов");
            } else if (kind == QLatin1String("1")) {
                title = QStringLiteral("ДОХОДЫ");
                total = QStringLiteral("Итого доходов");
            } else {
                // Any kind but 0 and 1 leaves the choice to the first six characters of the
                // account code, so an account СМТ.ДП.01 counts as receipts. Other accounts get no
                // title.
                const QString account = AccountCode(RefIdOf(RowField(QStringLiteral("_IDACCBS_")))).left(6);
                if (account == QStringLiteral("СМТ.ДП")) {
                    title = QStringLiteral("ПОСТУПЛЕНИЯ");
                    total = QStringLiteral("Итого поступления");
                } else if (account == QStringLiteral("СМТ.РВ")) {
                    title = QStringLiteral("ВЫБЫТИЕ");
                    total = QStringLiteral("Итого выбытие");
                }
            }
        }
        SetValue(QStringLiteral("Титул"), cds::Value(title));
        SetValue(QStringLiteral("Итог"), cds::Value(total));
    }
    Output(QStringLiteral("Титул"));
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int kosgu = RefIdOf(RowField(QStringLiteral("_IDANL2BS_")));
            SetValue(QStringLiteral("КБК"), cds::Value(WithoutBlanks(KBKCode(RefIdOf(RowField(QStringLiteral("_IDANL1BS_")))))));
            SetValue(QStringLiteral("КОСГУ"), cds::Value(KOSGUCode(kosgu)));
            SetValue(QStringLiteral("Показатель"), cds::Value(CachedElementField(QStringLiteral("KOSGUDataSet"), kosgu, QStringLiteral("_DESCR_"))));
            Output(QStringLiteral("Таблица"));
        }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// Each row's section is output while the cursor stands on that row. The total and the footer are
// left to the caller.
void TDocumentPrinting::OutputTitleAndRows()
{
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next())
            Output(QStringLiteral("Таблица"));
    }
}

void TDocumentPrinting::FillStrictReportingForms()
{
    OutputTitleAndRows();
    // The write-off act goes straight from its rows to the footer.
    if (PrintFormKey != QStringLiteral("АКТ_СПИСАНИЯ_БСО"))
        Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// ---------------------------------------------------------------------------------------------
// Form 173: the changes of the balance sheet's balances

namespace {

// The class of an account in form 173: 0 for the financial result (401), 2 for settlements of
// payments to budgets and of liabilities (301 to 304), 1 for the rest.
int Form173Class(const QString& code)
{
    // An empty code, which AccountCode gives for an account it cannot find, falls into class 1.
    if (code.startsWith(QStringLiteral("401")))
        return 0;
    for (const char* prefix : {"301", "302", "303", "304"})
        if (code.startsWith(QString::fromUtf8(prefix)))
            return 2;
    return 1;
}

}  // namespace

// Builds the same pair of tables twice, for budget money and for other sources. A closing balance
// is not read but computed, as the year's opening balance plus the changes found in the document's
// rows.
void TDocumentPrinting::FillForm173()
{
    const cds::Value dateValue = JournalField(QStringLiteral("_DOCDATE_"));
    const QDate date = dateValue.isNull() ? QDate() : dateValue.toDate();
    // The opening balances of the year by account.
    std::map<int, double> opening;
    // Without a valid date the map stays empty and the opening balances print as 0.
    if (date.isValid() && !IsZeroDate(date)) {
        std::unique_ptr<TBookkeepingTotals> totals(new TBookkeepingTotals(nullptr));
        totals->ClearParams();
        totals->Quiet = true;
        totals->LegalEntityId = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
        // Only the opening balance is taken from the result, so it is the start on 1 January that
        // makes it the balance of the year's beginning.
        totals->PeriodStart = QDate(date.year(), 1, 1);
        totals->PeriodEnd = QDate(date.year(), 1, 31);
        totals->CalculateTotals(false, false);
        totals->RollUp(true, false, false, false, false, false, false);
        if (TDnDataSet* result = totals->RollUpResult; result && result->ctClientDataSet1->Active()) {
            cds::ClientDataSet* c = result->ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next())
                opening[RefIdOf(result->GetFieldValue(QStringLiteral("_IDACC_")))] += result->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble();
        }
    }
    // The part of a row: 1 for an account financed from the budget, 2 for another source, 0
    // when the chart lacks it.
    auto partOf = [this](int account) {
        // 0 matches neither part, so a row whose debit account is not in the chart is left out of
        // the form.
        if (!AccountInChart(account))
            return 0;
        return AccountSource(account) == QStringLiteral("БТ") ? 1 : 2;
    };
    // Prints one account and adds it to both totals. An account without a change gets no line,
    // which also covers the call for a financial result that did not come up. An opening balance
    // of 1000.00 and a change of -250.50 close at 749.50.
    auto accountLine = [&](int account, double change) {
        if (change == 0)
            return;
        const auto found = opening.find(account);
        const double b = found == opening.end() ? 0.0 : found->second;
        SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(account, 0, 0) + QStringLiteral(".000")));
        SetValue(QStringLiteral("СальдоНачало"), cds::Value(b));
        SetValue(QStringLiteral("СальдоКонец"), cds::Value(RoundByFactor(100, b + change)));
        Output(QStringLiteral("Таблица"));
        AddValue(QStringLiteral("ИтогоСальдоНачало"), cds::Value(b));
        AddValue(QStringLiteral("ИтогоСальдоКонец"), cds::Value(RoundByFactor(100, b + change)));
    };
    for (int part = 1; part <= 2; ++part) {
        if (part == 2)
            Book->AddPageBreak();
        // Both start afresh in each part, so the financial result of budget money does not run
        // into that of the other sources.
        int result = 0;
        double resultChange = 0;
        Output(QStringLiteral("Заголовок"));
        Book->OutputSection(QStringLiteral("Шапка"), false, true);
        for (int cls = 1; cls <= 2; ++cls) {
            // The accounts of the class in order of their first appearance, with their change.
            std::vector<std::pair<int, double>> list;
            Output(cls == 1 ? QStringLiteral("Шапка_1") : QStringLiteral("Шапка_2"));
            // Zeroed for each class, since Итог_1 and Итог_2 each close their own table.
            SetValue(QStringLiteral("ИтогоСальдоНачало"), cds::Value(0));
            SetValue(QStringLiteral("ИтогоСальдоКонец"), cds::Value(0));
            if (HasRows()) {
                cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    const int debit = RefIdOf(RowField(QStringLiteral("_IDACCBS_")));
                    const int credit = RefIdOf(RowField(QStringLiteral("_IDACCKS_")));
                    const double sum = RowField(QStringLiteral("_SUM_")).toDouble();
                    // The debit account alone decides the part, and the credit account follows it.
                    // A row lacking an account or a sum is skipped.
                    if (debit == 0 || credit == 0 || sum == 0 || partOf(debit) != part)
                        continue;
                    // Debit adds and credit takes away: 500 on debit 302 and credit 201 puts +500
                    // on 302 in class 2 and -500 on 201 in class 1.
                    for (const auto& [account, sign] : {std::pair{debit, 1.0}, std::pair{credit, -1.0}}) {
                        const int accountClass = Form173Class(AccountCode(account));
                        // Collected in the first pass only, or the second pass over the same rows
                        // would double it. One line serves the 401 accounts, under the account met
                        // last.
                        if (cls == 1 && accountClass == 0) {
                            resultChange += sign * sum;
                            result = account;
                        }
                        if (accountClass != cls)
                            continue;
                        // A linear search in a vector keeps the order of appearance, which a map
                        // keyed by id would lose.
                        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == account; });
                        if (it == list.end())
                            list.emplace_back(account, sign * sum);
                        else
                            it->second += sign * sum;
                    }
                }
            }
            // Rounding after the summing clears binary residue: 0.1 + 0.2 - 0.3 becomes a true 0,
            // and accountLine then skips the account.
            for (const auto& [account, change] : list)
                accountLine(account, RoundByFactor(100, change));
            if (cls == 1) {
                Output(QStringLiteral("Итог_1"));
            } else {
                // The financial result is printed after the class 2 accounts and before their
                // total, so that total includes it.
                accountLine(result, RoundByFactor(100, resultChange));
                Output(QStringLiteral("Итог_2"));
                Output(QStringLiteral("Подвал"));
            }
        }
    }
}

// Searches like AccountCode, first the cached chart and then the table, and moves the chart's
// current record too.
QString TDocumentPrinting::AccountSource(int accountId)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* chart = console ? console->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) : nullptr;
    if (chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, cds::LocateDefault))
        return TrimmedText(chart->GetFieldValue(QStringLiteral("_IFIN_")));
    return ElementField(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId, QStringLiteral("_IFIN_"));
}

// ---------------------------------------------------------------------------------------------
// The menu requirement of a catering unit

void TDocumentPrinting::FillMenuRequirement()
{
    // The categories of persons fed: whether a category is staff, and the planned cost of one
    // person's food.
    struct TCategory
    {
        bool Staff = false;
        double Cost = 0;
    };
    // Filled on demand and used by both tables, so a category is read from the reference once,
    // however many rows name it.
    std::map<int, TCategory> categories;
    auto category = [&](int id) -> TCategory {
        auto found = categories.find(id);
        if (found != categories.end())
            return found->second;
        TCategory c;
        // A category that is not found reads as empty texts, which makes it a non-staff one with a
        // cost of 0.
        c.Staff = ElementField(QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"), id, QStringLiteral("_ISPERSON_")) == QLatin1String("1");
        c.Cost = ElementField(QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ"), id, QStringLiteral("_SUMPIT_")).toDouble();
        categories[id] = c;
        return c;
    };
    for (const char* name : {"Сумма_Факт", "Сумма_СтоимостьНаВсех", "Сумма_Численность_персонала"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка_1"));
    cds::ClientDataSet* rows = HasRows() ? Document->MainDataSet->ctClientDataSet1 : nullptr;
    // The head count of each category from the extra table, with the cost of the month's food.
    if (TDnDataSet* heads = Document->Extra1; heads && heads->RecordCount() > 0) {
        cds::ClientDataSet* c = heads->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            const int id = RefIdOf(heads->GetFieldValue(QStringLiteral("_IDCATDOV_")));
            const double count = heads->GetFieldValue(QStringLiteral("_COL_")).toDouble();
            // A category fills either the columns of the persons fed or the staff one, so the five
            // are zeroed first to drop the previous category's numbers.
            for (const char* name : {"Стоимость_плановая", "Численность", "СтоимостьНаВсех", "Численность_персонала", "Факт"})
                SetValue(QString::fromUtf8(name), cds::Value(0));
            const TCategory cat = category(id);
            if (!cat.Staff) {
                SetValue(QStringLiteral("Стоимость_плановая"), cds::Value(cat.Cost));
                SetValue(QStringLiteral("Численность"), cds::Value(count));
                // 20 persons at 85.50 give 1710.00. The total adds the rounded product, so it
                // agrees with the printed column.
                SetValue(QStringLiteral("СтоимостьНаВсех"), cds::Value(RoundByFactor(100, cat.Cost * count)));
                AddValue(QStringLiteral("Сумма_СтоимостьНаВсех"), cds::Value(RoundByFactor(100, cat.Cost * count)));
            } else {
                SetValue(QStringLiteral("Численность_персонала"), cds::Value(count));
                AddValue(QStringLiteral("Сумма_Численность_персонала"), cds::Value(count));
            }
            // The main rows are scanned in full for each category, which moves their cursor; the
            // second table therefore starts again from the first row.
            double fact = 0;
            if (rows)
                for (rows->First(); !rows->Eof(); rows->Next())
                    if (RefIdOf(RowField(QStringLiteral("_IDCATDOV_"))) == id)
                        fact += RowField(QStringLiteral("_SUM_")).toDouble();
            SetValue(QStringLiteral("Факт"), cds::Value(RoundByFactor(100, fact)));
            AddValue(QStringLiteral("Сумма_Факт"), cds::Value(RoundByFactor(100, fact)));
            Output(QStringLiteral("Таблица_1"));
        }
    }
    Output(QStringLiteral("Подвал_1"));
    Output(QStringLiteral("Шапка_2"));
    // Without rows the second table stays a bare header.
    if (!rows)
        return;
    // One output row per food item: its own columns, then the quantities issued to the persons
    // fed and to the staff.
    const QString table = QStringLiteral("Таблица_2");
    // Sorting by item brings its rows together. The loop below compares neighbours only, so
    // unsorted rows would give one item several output rows.
    Document->MainDataSet->SetIndexFields(QStringLiteral("_IDNOM_"));
    // A row without an item has id 0, the same as the start value of item, so a separate flag
    // marks the first row.
    bool any = false;
    int item = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int current = RefIdOf(RowField(QStringLiteral("_IDNOM_")));
        if (!any || current != item) {
            // A change of item first closes the previous one, whose quantities are complete only
            // now; zeroing them earlier would lose them.
            if (any)
                Book->OutputColumnSection(table, QStringLiteral("Секция_2"), true, true, true);
            SetValue(QStringLiteral("Колличество"), cds::Value(0));
            SetValue(QStringLiteral("КолличествоНаПерсонал"), cds::Value(0));
            any = true;
            item = current;
            // Raised once per item, ahead of its first section; the second section goes out
            // without another step down.
            ++Book->CurrentRow;
            Book->OutputColumnSection(table, QStringLiteral("Секция_1"), true, true, true);
        }
        const double quantity = RowField(QStringLiteral("_COL_")).toDouble();
        // An item with rows of 2 and 3 for persons fed and 1 for staff ends with 5 and 1.
        AddValue(category(RefIdOf(RowField(QStringLiteral("_IDCATDOV_")))).Staff ? QStringLiteral("КолличествоНаПерсонал")
                                                                                : QStringLiteral("Колличество"),
                 cds::Value(quantity));
    }
    // The last item has no later row to close it, so its quantities go out here.
    if (any)
        Book->OutputColumnSection(table, QStringLiteral("Секция_2"), true, true, true);
}
