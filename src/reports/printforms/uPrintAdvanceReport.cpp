// The advance report in its two statutory layouts (70Н and 123Н): received advances, the entry
// pairs, the expense table and, in the 123Н layout, the totals by credit account.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <map>
#include <vector>

// Fills the advance report by walking the document's rows several times and printing a template
// section whenever its named values are ready. The first passes collect the received advances and
// the entry pairs, because the title prints them; then come the expense lines. In the 123Н layout
// the rows are also copied into a sorted list that yields totals and balances by credit account.
// The passes share one row cursor and reuse several value names, so the order of setting and
// printing must be kept.
void TDocumentPrinting::FillAdvanceReport()
{
    const bool is70 = PrintFormKey == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ_70Н");
    const bool is123 = PrintFormKey == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ_123Н");
    TDnDataSet* set = Document->MainDataSet;
    // Null when the document has no rows: the passes over the rows are skipped, while the title
    // and the closing sections still print.
    cds::ClientDataSet* rows = HasRows() ? set->ctClientDataSet1 : nullptr;
    // These helpers read the row the cursor stands on, so their results change with every Next().
    auto type = [&]() { return RowField(QStringLiteral("_TYPEOPER_")).toString().trimmed(); };
    auto num = [&](const char* k) { return RowField(QString::fromUtf8(k)).toDouble(); };
    auto text = [&](const char* k) {
        const cds::Value v = RowField(QString::fromUtf8(k));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    auto isExpense = [&]() { return type() == QLatin1String("1") || type() == QLatin1String("5"); };
    // The total is built with AddValue below, so it has to start from zero.
    SetValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(0));
    if (rows) {
        int n = 0;
        // The title has four places for received advances: the pass stops after the fourth row of
        // type "0", and later ones are left out.
        for (rows->First(); !rows->Eof() && n < 4; rows->Next()) {
            if (type() != QLatin1String("0"))
                continue;
            ++n;
            SetValue(QStringLiteral("ПолученоСумма%1").arg(n), cds::Value(num("_SUM_")));
            SetValue(QStringLiteral("Получено%1").arg(n), cds::Value(text("_SVDOCCOMM_") + QLatin1Char(' ') + text("_SVDOCNUM_")
                                                                    + QLatin1Char(' ')
                                                                    + DocumentDateText(QStringLiteral("SVDOCDATE"), true)));
        }
        // Maps "debit|credit" to the pair's number in the title, given in order of first
        // appearance. Two rows with the same accounts, each with _SUM_ 1180 and _NDS_ 180, give
        // Сумма1 = 2000 for the net pair and Сумма2 = 360 for the tax pair.
        std::map<QString, int> pairs;
        auto addPair = [&](const QString& debit, const QString& credit, double amount) {
            const QString key = debit + QLatin1Char('|') + credit;
            auto it = pairs.find(key);
            if (it != pairs.end()) {
                AddValue(QStringLiteral("Сумма%1").arg(it->second), cds::Value(amount));
                return;
            }
            // Taken before the insertion, while size() still counts only the earlier pairs; the
            // first pair gets number 1.
            const int k = int(pairs.size()) + 1;
            pairs[key] = k;
            SetValue(QStringLiteral("Сумма%1").arg(k), cds::Value(amount));
            SetValue(QStringLiteral("БухЗаписьДебет%1").arg(k), cds::Value(debit));
            SetValue(QStringLiteral("БухЗаписьКредит%1").arg(k), cds::Value(credit));
        };
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (!isExpense())
                continue;
            // The report total adds up _SUMIZR_, whereas the pairs are built from _SUM_ and _NDS_.
            AddValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(num("_SUMIZR_")));
            const QString credit = AccountText(2, true, true);
            // One row can feed two pairs with a common credit account: the sum without tax against
            // account side 1, and the tax, if any, against side 3.
            addPair(AccountText(1, true, true), credit, num("_SUM_") - num("_NDS_"));
            if (num("_NDS_") != 0)
                addPair(AccountText(3, true, true), credit, num("_NDS_"));
        }
    }
    if (TAppConsole* console = AppConsole()) {
        QString code, name;
        console->LegalEntityPPP(RefIdOf(JournalField(QStringLiteral("_IDURL_"))), code, name);
        SetValue(QStringLiteral("АдминистраторКод"), cds::Value(code));
        SetValue(QStringLiteral("АдминистраторНаименование"), cds::Value(name));
    }
    if (is70 && rows) {
        // Takes the first row of the wanted type and leaves the cursor there, which is harmless
        // since the later passes begin with First(). Both calls fill the same order number and
        // date, so a type "3" row found by the second call replaces those of the first.
        auto firstOf = [&](const char* wanted, const char* valueName) {
            for (rows->First(); !rows->Eof(); rows->Next())
                if (type() == QLatin1String(wanted)) {
                    SetValue(QString::fromUtf8(valueName), cds::Value(num("_SUM_")));
                    SetValue(QStringLiteral("НомерОрдера"), cds::Value(text("_SVDOCNUM_")));
                    SetValue(QStringLiteral("ДатаОрдера"), RowField(QStringLiteral("_SVDOCDATE_")));
                    return;
                }
        };
        if (HeaderField(QStringLiteral("_ESDEBET_")).toDouble() > 0)
            firstOf("2", "Внесено");
        if (HeaderField(QStringLiteral("_ESCREDIT_")).toDouble() > 0)
            firstOf("3", "Выдано");
    }
    // Everything the title shows has been set by now; from here on names such as Сумма1 are free
    // for other sections.
    Output(QStringLiteral("Заголовок"));
    if (is123) {
        if (rows) {
            // The outer loop puts the rows of type "2" before those of type "3", whatever their
            // order in the document.
            for (const char* wanted : {"2", "3"})
                for (rows->First(); !rows->Eof(); rows->Next())
                    if (type() == QLatin1String(wanted)) {
                        SetValue(QStringLiteral("БухЗаписьТаблицаДебет"), cds::Value(AccountText(2, true, true)));
                        Output(QString::fromUtf8(wanted) == QLatin1String("2") ? QStringLiteral("Таблица_внесено")
                                                                               : QStringLiteral("Таблица_выдано"));
                    }
        }
        Output(QStringLiteral("Подвал_1"));
        Book->AddPageBreak();
        Output(QStringLiteral("Заголовок_2"));
    }
    if (rows) {
        int counter = 1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (!isExpense())
                continue;
            SetValue(QStringLiteral("НомерПП"), cds::Value(counter));
            SetValue(QStringLiteral("БухЗаписьТаблицаДебет"), cds::Value(AccountText(1, true, true)));
            SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(AccountText(2, true, true)));
            // Held the first entry pair's sum in the title; now it carries the sum of the current
            // line without tax.
            SetValue(QStringLiteral("Сумма1"), cds::Value(num("_SUM_") - num("_NDS_")));
            Output(QStringLiteral("Таблица"));
            // The tax line follows its expense line and takes no number of its own, as the counter
            // moves once per expense row.
            if (is123 && num("_NDS_") != 0) {
                SetValue(QStringLiteral("БухЗаписьТаблицаДебет"), cds::Value(AccountText(3, true, true)));
                Output(QStringLiteral("Таблица_НДС"));
            }
            ++counter;
        }
    }
    if (is123) {
        // The rows ordered by the credit account and its first analytics; each keyed by the
        // credit account text with its last three characters zeroed.
        struct TLine
        {
            int Position;
            QString Type;
            QString Key;
            double Sum;
            int Account;
            int Analytic;
        };
        std::vector<TLine> lines;
        if (rows) {
            int pos = 0;
            // Rows of every type are copied, since the balances further down also need the
            // advances. The account texts must be read here, while the cursor is on the row; the
            // rest works from the list alone.
            for (rows->First(); !rows->Eof(); rows->Next(), ++pos)
                lines.push_back({pos, type(), ZeroLastThree(AccountText(2, true, true)), num("_SUM_"),
                                 RefIdOf(RowField(QStringLiteral("_IDACCBS_"))), RefIdOf(RowField(QStringLiteral("_IDANL1BS_")))});
        }
        // Groups are cut wherever Key changes between neighbouring lines, so this order decides
        // them. The stable sort keeps document order among lines of equal account and analytics.
        std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
            return a.Account != b.Account ? a.Account < b.Account : a.Analytic < b.Analytic;
        });
        const QString firstKey = lines.empty() ? QString() : lines.front().Key;
        Output(QStringLiteral("Итог"));
        QString current = firstKey;
        SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(current));
        double total = 0;
        // Итог has already printed the report total, so the name can now carry the running total
        // of one credit account.
        SetValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(0));
        for (const TLine& l : lines) {
            if (l.Type != QLatin1String("1") && l.Type != QLatin1String("5"))
                continue;
            // A change of key prints the finished group before its values are replaced. Expenses A
            // 100, A 50, B 30 print A with 150 here, and B with 30 after the loop.
            if (l.Key != current) {
                Output(QStringLiteral("Таблица_итог"));
                current = l.Key;
                SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(current));
                total = l.Sum;
            } else {
                total += l.Sum;
            }
            SetValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(total));
        }
        // No key change follows the last group, so it is printed here; a report without lines
        // prints one zero total.
        Output(QStringLiteral("Таблица_итог"));
        // Balances per group: positive (left over) and negative (overspent).
        std::vector<std::pair<QString, double>> groups;
        {
            QString key = firstKey;
            double balance = 0;
            bool any = false;
            for (const TLine& l : lines) {
                // Types "0" and "4" raise a group's balance and the expenses lower it; other types
                // are passed over. An advance of 1000 with expenses of 700 leaves 300, with
                // expenses of 1200 it gives -200.
                if (l.Type != QLatin1String("0") && l.Type != QLatin1String("1") && l.Type != QLatin1String("5")
                    && l.Type != QLatin1String("4"))
                    continue;
                if (l.Key != key) {
                    groups.emplace_back(key, balance);
                    balance = 0;
                    key = l.Key;
                }
                any = true;
                balance += (l.Type == QLatin1String("1") || l.Type == QLatin1String("5")) ? -l.Sum : l.Sum;
            }
            if (any || !lines.empty())
                groups.emplace_back(key, balance);
        }
        // Groups are not set off against each other: balances of 300 and -200 give 300 left over
        // and 200 overspent. A zero balance appears in neither list.
        double left = 0, over = 0;
        for (const auto& g : groups) {
            if (g.second > 0)
                left += g.second;
            else if (g.second < 0)
                over += -g.second;
        }
        SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(firstKey));
        SetValue(QStringLiteral("Сумма1"), cds::Value(left));
        SetValue(QStringLiteral("Сумма2"), cds::Value(over));
        Output(QStringLiteral("Итог_остаток"));
        if (left > 0)
            for (const auto& g : groups)
                if (g.second > 0) {
                    SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(g.first));
                    SetValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(g.second));
                    Output(QStringLiteral("Таблица_остаток"));
                }
        Output(QStringLiteral("Итог_перерасход"));
        if (over > 0)
            for (const auto& g : groups)
                if (g.second < 0) {
                    SetValue(QStringLiteral("БухЗаписьТаблицаКредит"), cds::Value(g.first));
                    // The sign is turned, as the overspending section shows a positive sum.
                    SetValue(QStringLiteral("ВсегоПоОтчету"), cds::Value(-g.second));
                    Output(QStringLiteral("Таблица_перерасход"));
                }
    }
    Output(QStringLiteral("Подвал"));
}
