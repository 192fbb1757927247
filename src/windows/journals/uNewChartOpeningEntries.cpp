/*
 * Turns the 2009 balances of a bookkeeping totals object into a workbook of entries.
 * FillNewChartOpeningEntries opens the lookup books, rolls the register rows up under a temporary
 * filter, then walks the resulting groups and writes two table lines per balance, each against a
 * fixed counter account. Groups whose account is unknown, flagged or without a new code are
 * skipped, while a missing required book or setting ends the run with null.
 * BuildNewChartOpeningEntries shows the finished workbook and then disposes of it.
 */
#include "windows/journals/uNewChartOpeningEntries.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "windows/journals/uPrintEntries.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>

namespace uNewChartOpeningEntries {

// Opens a reference book without its deleted records, ordered by the given index field. Null means
// the book is not ready or did not open, so the result must be tested before use.
std::unique_ptr<TDnDataSet> OpenBook(const QString& key, const QString& index)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, key);
    if (!set->IsReady)
        return nullptr;
    set->AddCondition(QStringLiteral("(DEL_='0')"), true);
    set->SetIndexFields(index);
    if (!set->Open())
        return nullptr;
    return set;
}

// Removes inner spaces as well as outer ones, so "1 302 01" becomes "130201"; the account numbers
// below are put together from such texts.
QString NoBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

}  // namespace uNewChartOpeningEntries

using namespace uNewChartOpeningEntries;

// The caller owns the returned workbook and must run Cleanup on it before deleting it. Null also
// comes back when there are no totals or when a required book could not be opened.
DnF1Book* FillNewChartOpeningEntries(TBookkeepingTotals* totals)
{
    if (!totals || !totals->MainDataSet)
        return nullptr;
    TAppConsole* console = AppConsole();
    std::unique_ptr<DnF1Book> book(DnF1Book::Create1(totals, QStringLiteral("JURENT30"), totals, true, false));
    if (!book->Created) {
        DnF1Book::Cleanup(book.get());
        return nullptr;
    }
    std::unique_ptr<TDnDataSet> correspondence =
        OpenBook(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"), QStringLiteral("_IDACCDT_"));
    std::unique_ptr<TDnDataSet> settings = OpenBook(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), QStringLiteral("_CODE_"));
    std::unique_ptr<TDnDataSet> kosgu = OpenBook(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_ID_"));
    // The chart and the КБК book are borrowed from the console and must not be freed here, unlike
    // the three books opened above.
    TReference* chartBook = console ? console->ChartOfAccounts() : nullptr;
    TDnDataSet* chart = chartBook ? chartBook->MainDataSet : nullptr;
    TDnDataSet* kbk = console ? console->DataSetByName(QStringLiteral("СПРАВОЧНИК.КБК")) : nullptr;

    // The balances of 2009 folded without analytics kept for turnovers only.
    cds::ClientDataSet* rows = totals->MainDataSet->ctClientDataSet1;
    // The filter text and the handler belong to the caller's totals object, so both are kept here
    // and put back once the roll-up is done.
    const QString savedFilter = totals->MainDataSet->Filter;
    auto savedHandler = rows->OnFilterRecord;
    // Filtering is off while the handler is exchanged and goes on again only after the filter text
    // is cleared, so the roll-up sees just the rows this handler admits.
    rows->SetFiltered(false);
    rows->OnFilterRecord = [](const cds::ClientDataSet& set) {
        cds::Field* type = set.FindField(u"TYPE_");
        cds::Field* saldo = set.FindField(u"SALDOB_");
        cds::Field* period = set.FindField(u"PERIOD_");
        // A row passes only as type "С", with a non-zero balance and a 2009 period; a row set
        // lacking one of these fields gives no rows.
        return type && saldo && period && type->AsString().trimmed() == QStringLiteral("С") && MoneyOf(saldo->AsValue()) != 0 &&
               period->AsDate().year() == 2009;
    };
    totals->MainDataSet->SetFilter(QString());
    rows->SetFiltered(true);
    totals->RollUpTotalsNoAnalytics();
    rows->SetFiltered(false);
    rows->OnFilterRecord = savedHandler;
    totals->MainDataSet->SetFilter(savedFilter);

    book->OutputSection(QStringLiteral("Заголовок"));
    book->OutputSection(QStringLiteral("Шапка"));
    TDnDataSet* groups = totals->RollUpResult;
    // Only these four are required. Without the КБК book no old code is looked up, and without the
    // КОСГУ book the operation part of the number stays empty.
    if (!groups || !correspondence || !settings || !chart) {
        DnF1Book::Cleanup(book.get());
        return nullptr;
    }
    cds::ClientDataSet* g = groups->ctClientDataSet1;
    // At least 1, so that the percentage below never divides by zero.
    const int count = std::max(1, groups->RecordCount());
    int number = 0, line = 0;
    TAccount account;
    for (g->First(); !g->Eof(); g->Next()) {
        ++number;
        if (console)
            console->ShowStatusText(QStringLiteral("Обработка журнала - %1%").arg(int(double(number) / count * 100)));
        int accountId = 0;
        std::array<int, 5> analytics{};
        // The key of a group unpacks into the account id and five analytics ids, where 0 stands
        // for an analytic that is not set.
        ParseTotalsKey(groups->GetFieldValue(QStringLiteral("_KEYNOOBAN_")).toString(), accountId, analytics);
        // LocateRecord also leaves the chart on this account, and the reads of _NOBALANCE_,
        // _IFIN_, _PARENT_ and _CODE_ below depend on that position.
        if (accountId == 0 || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId)))
            continue;
        if (chart->GetFieldValue(QStringLiteral("_NOBALANCE_")).toString().trimmed() == QLatin1String("1"))
            continue;
        const QString ifin = chart->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed();
        const int parent = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
        const QString ownCode = chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        QString newCode;
        if (correspondence->LocateRecord(QStringLiteral("_IDACCDT_"), cds::Value(accountId)))
            newCode = correspondence->GetFieldValue(QStringLiteral("_ACCSR_")).toString().trimmed();
        QString oldCode;
        if (kbk && analytics[0] != 0) {
            const QString stored =
                kbk->LookupFieldValue(QStringLiteral("_OLDCODE_"), QStringLiteral("_ID_"), cds::Value(analytics[0])).toString();
            // A stored old code overrides the correspondence table: the account keeps its own
            // code, and the old code later takes the place of the first analytic's text.
            if (!stored.trimmed().isEmpty()) {
                oldCode = NoBlanks(stored);
                newCode = ownCode;
            }
        }
        if (newCode.isEmpty())
            continue;
        // The first setting in code order of the account or of its group.
        bool found = false;
        cds::ClientDataSet* st = settings->ctClientDataSet1;
        for (st->First(); !st->Eof() && !found; st->Next()) {
            const int owner = RefIdOf(settings->GetFieldValue(QStringLiteral("_IDACC_")));
            // The loop breaks before Next, so the settings stay on the matching record and the two
            // operation codes can be read from it below.
            found = owner == accountId || owner == parent;
            if (found)
                break;
        }
        if (!found) {
            // An account without an operation-code setting stops the whole journal.
            DnF1Book::Cleanup(book.get());
            if (console)
                console->ShowStatusText(QString());
            return nullptr;
        }
        int debitCode = RefIdOf(settings->GetFieldValue(QStringLiteral("_IDDTKOSGU_")));
        int creditCode = RefIdOf(settings->GetFieldValue(QStringLiteral("_IDCTKOSGU_")));
        // The console's fixed code replaces only codes that are set; a side whose code is 0 keeps
        // 0.
        if (console && console->FixedKosguId != 0) {
            if (debitCode != 0)
                debitCode = console->FixedKosguId;
            if (creditCode != 0)
                creditCode = console->FixedKosguId;
        }
        account.SetAccountId(accountId);
        account.CreateSubcontoReferences(accountId);
        std::array<QString, 3> texts;
        // The ids are counted from 0 and the analytics from 1: i = 0 reads analytics[2], asks for
        // analytic 3 and fills texts[0].
        for (int i = 0; i < 3; ++i)
            if (analytics[size_t(i + 2)] != 0)
                account.GetSubcontoText(accountId, i + 3, analytics[size_t(i + 2)], false, false, false, false, 0, texts[size_t(i)]);
        const double balance = groups->GetFieldValue(QStringLiteral("_SALDOB_")).toDouble();
        // The sign picks the side for both lines; a group that nets to zero counts as a debit
        // balance.
        const bool debitBalance = MoneyOf(balance) >= 0;
        QString working;
        // The working number takes the code of the side opposite to the balance, while the
        // composed number below takes the code of the balance's own side.
        account.GetBudgetAccountNumber(accountId, analytics[0], debitBalance ? creditCode : debitCode, false, working);
        QString text1;
        if (analytics[0] != 0)
            account.GetSubcontoText(accountId, 1, analytics[0], false, false, false, false, 0, text1);
        const int operation = debitBalance ? debitCode : creditCode;
        const QString operationText =
            kosgu ? kosgu->LookupFieldValue(QStringLiteral("_CODE_"), QStringLiteral("_ID_"), cds::Value(operation)).toString().trimmed()
                  : QString();
        QString composed = NoBlanks(text1) + QLatin1Char('.') + newCode + QLatin1Char('.') + operationText;
        // With text "111", new code "222" and operation "333" the number is "111.222.333"; an old
        // code "999" makes it "999.222.333". The test for an empty text matters because
        // QString::replace with an empty search string would insert the old code between all
        // characters.
        if (!oldCode.isEmpty() && !NoBlanks(text1).isEmpty())
            composed.replace(NoBlanks(text1), oldCode);
        const QString counter = ifin == QStringLiteral("БТ") ? QStringLiteral("00000000000000000.1.40103.000")
                                                            : QStringLiteral("00000000000000000.2.40103.000");
        // Writes the number and all three analytics of one side. Both sides are set before each
        // table line, so no value of the previous line remains in the workbook; the counter
        // account passes empty texts for the same reason.
        auto side = [&book](const QString& suffix, const QString& number, const std::array<QString, 3>& values) {
            book->SetValue(QStringLiteral("КСБУ") + suffix, cds::Value(number));
            for (int i = 0; i < 3; ++i)
                book->SetValue(QStringLiteral("Аналитика%1").arg(i + 1) + suffix, cds::Value(values[size_t(i)]));
        };
        const std::array<QString, 3> none;
        book->SetValue(QStringLiteral("Сумма"), cds::Value(debitBalance ? balance : -balance));
        // A balance of -500 gives the amount 500 and two lines: debit composed number with credit
        // counter account, then credit working number with debit counter account. A positive
        // balance swaps the sides in both lines.
        if (debitBalance) {
            side(QStringLiteral("Кредита"), composed, texts);
            side(QStringLiteral("Дебета"), counter, none);
        } else {
            side(QStringLiteral("Дебета"), composed, texts);
            side(QStringLiteral("Кредита"), counter, none);
        }
        book->SetValue(QStringLiteral("НомерП/П"), cds::Value(++line));
        book->OutputSection(QStringLiteral("Таблица"));
        if (debitBalance) {
            side(QStringLiteral("Дебета"), working, texts);
            side(QStringLiteral("Кредита"), counter, none);
        } else {
            side(QStringLiteral("Кредита"), working, texts);
            side(QStringLiteral("Дебета"), counter, none);
        }
        book->SetValue(QStringLiteral("НомерП/П"), cds::Value(++line));
        book->OutputSection(QStringLiteral("Таблица"));
    }
    book->OutputSection(QStringLiteral("Подвал"));
    totals->MainDataSet->First();
    if (console)
        console->ShowStatusText(QString());
    return book.release();
}

// Owns the workbook from the fill to the delete; a null result ends the command without opening
// the editor.
void BuildNewChartOpeningEntries(TBookkeepingTotals* totals)
{
    DnF1Book* book = FillNewChartOpeningEntries(totals);
    if (!book)
        return;
    ShowBookInEditor(totals, *book, QStringLiteral("Журнал проводок"));
    DnF1Book::Cleanup(book);
    delete book;
}
