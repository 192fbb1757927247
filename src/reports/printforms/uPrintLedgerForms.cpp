// The ledger's own maintenance documents: the entries of a balance reformation with the working
// account numbers of both sides, and the reconciliation of the stock and fixed-asset registers
// with the ledger, one line per row; the month close's calculation of the expenses accepted for
// the simplified tax per counterparty, contract and department, which writes nothing.

#include "reports/printforms/uDocumentPrinting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// Fills three ledger forms by one pattern: named values are set, then the workbook section showing
// them is output. The reformation and reconciliation forms walk the document's own rows; the
// reconciliation asks the chart of accounts which catalogue stands in an account's analytics slot.
// The tax calculation builds its lines from bookkeeping totals, attaches the month's entries to
// them and replays those entries by date to find the accepted expense. That order matters: totals
// create the lines, entries join existing lines, and the replay needs them sorted.
int TDocumentPrinting::AccountSlotBook(int accountId, int slot)
{
    // The slot number becomes part of the field name, so slot 2 reads _IDSC2_. Anything outside 1
    // to 5 gives 0, which the callers here treat as a slot without a catalogue.
    if (accountId == 0 || slot < 1 || slot > 5)
        return 0;
    const QString field = QStringLiteral("_IDSC%1_").arg(slot);
    TAppConsole* console = AppConsole();
    TDnDataSet* chart = console ? console->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) : nullptr;
    if (chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, cds::LocateDefault))
        return RefIdOf(chart->GetFieldValue(field));
    // An account added since the chart was cached.
    return ElementField(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId, field).toInt();
}

bool TDocumentPrinting::AccountInChart(int accountId)
{
    // An account counts as present when it has a non-empty code, so an id whose code comes back
    // blank is treated as absent too.
    return !AccountCode(accountId).isEmpty();
}

void TDocumentPrinting::FillReformationEntries()
{
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    SetValue(QStringLiteral("Содержание"), cds::Value(QStringLiteral("Реформация остатков баланса на счетах по учету средств от ПД")));
    // A document without rows still gets its title and footer, whereas the register reconciliation
    // stops after its heading.
    if (!HasRows()) {
        Output(QStringLiteral("Подвал"));
        return;
    }
    cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
    auto id = [this](const char* key) { return RefIdOf(RowField(QString::fromUtf8(key))); };
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // A zero sum moves nothing between the accounts, so the row gets no line. The test is
        // exact: 0.01 still prints.
        if (RowField(QStringLiteral("_SUM_")).toDouble() == 0)
            continue;
        // The working number is built from the account and its first two analytics; the remaining
        // slots do not enter it. Both sides must be set before the table section is output.
        SetValue(QStringLiteral("КСБУДебета"), cds::Value(BudgetAccountNumber(id("_IDACCBS_"), id("_IDANL1BS_"), id("_IDANL2BS_"))));
        SetValue(QStringLiteral("КСБУКредита"), cds::Value(BudgetAccountNumber(id("_IDACCKS_"), id("_IDANL1KS_"), id("_IDANL2KS_"))));
        Output(QStringLiteral("Таблица"));
    }
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillRegisterReconciliation()
{
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    const int kbkBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    // The item books and the cached sets that name their elements.
    const std::pair<int, QString> itemBooks[] = {
        {CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС")), QStringLiteral("OSDataSet")},
        {CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")), QStringLiteral("MatDataSet")},
        {CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")), QStringLiteral("NomDataSet")},
    };
    auto itemSet = [&](int book) -> QString {
        // Zero stands for a slot without a catalogue. It is turned away before the search, since
        // it would otherwise match an item book whose own id came back as 0.
        if (book == 0)
            return {};
        for (const auto& [id, set] : itemBooks)
            if (id == book)
                return set;
        return {};
    };
    if (!HasRows())
        return;
    // The rows go in the order of the header account's first item analytics, when it has one.
    const int headerAccount = RefIdOf(HeaderField(QStringLiteral("_IDACCBS_")));
    // If slot 2 of the header account is the first to hold an item book, the rows are indexed by
    // _IDANL2BS_, that is, by element id and not by code. With no such slot the set keeps the
    // order it already had.
    if (AccountInChart(headerAccount))
        for (int slot = 1; slot <= 5; ++slot)
            if (!itemSet(AccountSlotBook(headerAccount, slot)).isEmpty()) {
                Document->MainDataSet->SetIndexFields(QStringLiteral("_IDANL%1BS_").arg(slot));
                break;
            }
    cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Declared inside the loop so that a row without a known element prints blanks and not the
        // texts of the row before.
        QString kbk, code, name;
        // The slots are read through the row's own account, not the header's, because the same
        // slot number can mean different catalogues on different accounts.
        const int account = RefIdOf(RowField(QStringLiteral("_IDACCBS_")));
        if (AccountInChart(account))
            for (int slot = 1; slot <= 5; ++slot) {
                const int element = RefIdOf(RowField(QStringLiteral("_IDANL%1BS_").arg(slot)));
                const int book = AccountSlotBook(account, slot);
                if (book == 0 || element == 0)
                    continue;
                // The КБК has a column of its own, so its slot is settled here and does not go on
                // to the item lookup.
                if (book == kbkBook) {
                    kbk = KBKCode(element);
                    continue;
                }
                const QString set = itemSet(book);
                if (set.isEmpty())
                    continue;
                const QString found = CachedElementField(set, element, QStringLiteral("_CODE_"));
                const QString description = CachedElementField(set, element, QStringLiteral("_DESCR_"));
                // An element the cached set does not know leaves code and name as an earlier slot
                // filled them. When two slots both give an item, the later one is printed.
                if (!found.isEmpty() || !description.isEmpty()) {
                    code = found;
                    name = description;
                }
            }
        SetValue(QStringLiteral("КБК"), cds::Value(kbk));
        SetValue(QStringLiteral("Код"), cds::Value(code));
        SetValue(QStringLiteral("Наименование"), cds::Value(name));
        Output(QStringLiteral("Таблица"));
    }
}

// ---------------------------------------------------------------------------------------------
// The month close's calculation of the expenses accepted for the simplified tax

namespace {

// A line of the calculation: one counterparty, contract and department.
struct TTaxLineKey
{
    int Party = 0, Contract = 0, Department = 0;
    bool operator<(const TTaxLineKey& o) const
    {
        // Compares counterparty first, then contract, then department, so (5, 1, 9) comes before
        // (5, 2, 1). The map prints in this order, which keeps the lines of one counterparty
        // together, sorted by id and not by name.
        return std::tie(Party, Contract, Department) < std::tie(o.Party, o.Contract, o.Department);
    }
};

// The figures are summed from the totals rows and then stay unchanged; the replay of the entries
// works on local copies of them.
struct TTaxLine
{
    // At the start of the month: payments, awaiting acceptance, expenses of kind ПН, РП, НП, ЕН.
    double BPaid = 0, BAwait = 0, BPN = 0, BRP = 0, BNP = 0, BEN = 0;
    // The month's.
    double MPaid = 0, MAwait = 0, MPN = 0, MRP = 0, MNP = 0, MEN = 0;
    // Account 60.01: opening balance, debit and credit turnover, closing balance.
    double Open60 = 0, Debit60 = 0, Credit60 = 0, Close60 = 0;
    // Positions are kept instead of pointers because the entries vector is still growing when they
    // are recorded and may move its elements.
    std::vector<int> Entries;   // positions in the month's entries, in date order
    bool AnyNonZero() const
    {
        // Each figure is tested by itself, not their sum, so a line with 100 in one column and
        // -100 in another still counts as non-zero.
        for (double v : {BPaid, BAwait, BPN, BRP, BNP, BEN, MPaid, MAwait, MPN, MRP, MNP, MEN, Open60, Debit60, Credit60, Close60})
            if (v != 0)
                return true;
        return false;
    }
};

// Holds a copy of the fields the replay needs, so the journal data set can be released before
// printing starts. An empty CreditKind means the entry names no kind of expense.
struct TTaxEntry
{
    QDate Date;
    QString Number;
    int Kind = 0;
    int Debit = 0, Credit = 0;
    QString CreditKind;
    double Sum = 0;
};

QString Money(double v)
{
    return FormatNumberGrouped(2, v);
}

// The status line shows "<prefix>N%" while a pass runs; the guard clears it, also on an exception.
struct TTaxStatus
{
    // Not owned and may be null; showing and clearing the status then do nothing.
    TAppConsole* Console;
    int Shown = -1;
    void Show(const QString& prefix, int done, int total)
    {
        // Whole-number division: 1 of 3 gives 33. A total of zero counts as 100, which also avoids
        // dividing by zero.
        const int percent = total > 0 ? done * 100 / total : 100;
        // The text is sent again when the whole percentage changes, so a pass over 10000 rows
        // makes about a hundred updates instead of one per row.
        if (percent == Shown || !Console)
            return;
        Shown = percent;
        Console->ShowStatusText(prefix + QString::number(percent) + QLatin1Char('%'));
    }
    ~TTaxStatus()
    {
        if (Console)
            Console->ShowStatusText(QString());
    }
};

}  // namespace

void TDocumentPrinting::FillSimplifiedTaxExpenses()
{
    TAppConsole* console = AppConsole();
    TTaxStatus status{console};
    const cds::Value dateValue = JournalField(QStringLiteral("_DOCDATE_"));
    // Without a date both totals passes and the entry query are skipped, and the form comes out as
    // title, heading and footer with zero totals.
    const QDate date = dateValue.isNull() ? QDate() : dateValue.toDate();
    const QDate monthStart = FirstDayOfMonth(date), monthEnd = LastDayOfMonth(date);
    const int legalEntity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
    const int paidAccount = AccountIdByCode(QStringLiteral("У07.01"));
    const int awaitAccount = AccountIdByCode(QStringLiteral("У07.03"));
    // The part of shared expenses (РП) that is not accepted: with 0.25, three quarters are
    // accepted. Zero is treated as not set, and then no РП expense is accepted at all.
    const double k = HeaderField(QStringLiteral("_ENVDFCTR_")).toDouble();
    std::map<TTaxLineKey, TTaxLine> lines;

    std::unique_ptr<TBookkeepingTotals> totals(new TBookkeepingTotals(nullptr));
    // One totals object serves both calls, so its parameters are cleared first; otherwise the
    // settings of the first account could carry over into the second. The callback decides which
    // figures of a row go into which fields.
    auto calculate = [&](const QStringList& codes, const QString& prefix, const std::function<void(TDnDataSet*, TTaxLine&)>& add) {
        totals->ClearParams();
        totals->Quiet = true;
        totals->PeriodStart = monthStart;
        totals->PeriodEnd = monthEnd;
        totals->LegalEntityId = legalEntity;
        int account = 0;
        // The codes are alternatives: the first one that resolves to an account is used and the
        // others are not tried.
        for (const QString& code : codes)
            if ((account = totals->SetAccountByCode(code)) != 0)
                break;
        if (account == 0 || !date.isValid())
            return;
        totals->CalculateTotals(false, false);
        TDnDataSet* rows = totals->MainDataSet;
        if (!rows || !rows->ctClientDataSet1->Active())
            return;
        cds::ClientDataSet* c = rows->ctClientDataSet1;
        const int total = c->RecordCount();
        int done = 0;
        for (c->First(); !c->Eof(); c->Next()) {
            status.Show(prefix, ++done, total);
            const TTaxLineKey key{RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1_"))),
                                  RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2_"))),
                                  RefIdOf(rows->GetFieldValue(QStringLiteral("_IDUA_")))};
            // The map creates a zeroed line the first time a key appears, and further rows with
            // that key add to it. A line is created even if the callback ignores the row;
            // AnyNonZero later keeps an empty one off the print.
            add(rows, lines[key]);
        }
    };
    auto field = [](TDnDataSet* set, const char* key) { return set->GetFieldValue(QString::fromUtf8(key)).toDouble(); };
    // For payments and the expense kinds the opening debit balance is subtracted, so a balance of
    // -500 becomes 500 at the start of the month, and the month's figure is the credit turnover.
    // The amount awaiting acceptance keeps its sign and takes the debit turnover.
    calculate({QStringLiteral("У07")}, QStringLiteral("Счет У07 - "), [&](TDnDataSet* row, TTaxLine& line) {
        const int account = RefIdOf(row->GetFieldValue(QStringLiteral("_IDACC_")));
        if (account != 0 && account == paidAccount) {
            line.BPaid -= field(row, "_RSALDOBDT_");
            line.MPaid += field(row, "_ROBOROTCT_");
        } else if (account != 0 && account == awaitAccount) {
            const QString kind = TrimmedText(row->GetFieldValue(QStringLiteral("_VIDUCH_")));
            // On the awaiting account, rows without a kind carry what still awaits acceptance;
            // rows with a kind carry expenses.
            if (kind.isEmpty()) {
                line.BAwait += field(row, "_RSALDOBDT_");
                line.MAwait += field(row, "_ROBOROTDT_");
                return;
            }
            // The two pointers select the opening and monthly field of the kind. An unlisted kind
            // leaves them null and its row adds nothing.
            double* start = nullptr;
            double* month = nullptr;
            if (kind == QStringLiteral("ПН"))
                start = &line.BPN, month = &line.MPN;
            else if (kind == QStringLiteral("РП"))
                start = &line.BRP, month = &line.MRP;
            else if (kind == QStringLiteral("НП"))
                start = &line.BNP, month = &line.MNP;
            else if (kind == QStringLiteral("ЕН"))
                start = &line.BEN, month = &line.MEN;
            if (start) {
                *start -= field(row, "_RSALDOBDT_");
                *month += field(row, "_ROBOROTCT_");
            }
        }
    });
    // The code with a leading space is tried first and the plain one if that gives no account.
    // Keys found here but not on У07 also become lines, holding just the figures of account 60.01.
    calculate({QStringLiteral(" 60.01"), QStringLiteral("60.01")}, QStringLiteral("Счет 60 - "), [&](TDnDataSet* row, TTaxLine& line) {
        line.Open60 += field(row, "_RSALDOBCT_");
        line.Debit60 += field(row, "_ROBOROTDT_");
        line.Credit60 += field(row, "_ROBOROTCT_");
        line.Close60 += field(row, "_RSALDOECT_");
    });

    // The month's entries on the simplified-tax accounts, other than this document kind's.
    std::vector<TTaxEntry> entries;
    if (date.isValid() && (paidAccount != 0 || awaitAccount != 0)) {
        std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1));
        if (set->IsReady) {
            set->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
            set->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(monthStart), QStringLiteral(">="));
            set->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(monthEnd), QStringLiteral("<="));
            // Entries of the printed document's own kind are left out, so the results of a month
            // close do not feed back into its calculation.
            set->AddFieldCondition(QStringLiteral("_IDCODE_"), cds::Value(Document->KindId), QStringLiteral("<>"));
            // The second argument fills both places marked %2: the awaiting account is wanted on
            // either side of an entry, the payment account on the credit side alone.
            set->AddCondition(QStringLiteral("((IDACCCT_=%1) or (IDACCCT_=%2) or (IDACCDT_=%2))").arg(paidAccount).arg(awaitAccount));
            set->AddCondition(QStringLiteral("(SUM_ <> 0)"));
            set->Open();
            cds::ClientDataSet* c = set->ctClientDataSet1;
            auto id = [&](const char* key) { return RefIdOf(set->GetFieldValue(QString::fromUtf8(key))); };
            for (c->First(); !c->Eof(); c->Next()) {
                TTaxEntry e;
                const cds::Value day = set->GetFieldValue(QStringLiteral("_DOCDATE_"));
                e.Date = day.isNull() ? QDate() : day.toDate();
                e.Number = TrimmedText(set->GetFieldValue(QStringLiteral("_DOCNUM_")));
                e.Kind = id("_IDCODE_");
                e.Debit = id("_IDACCDT_");
                e.Credit = id("_IDACCCT_");
                e.CreditKind = TrimmedText(set->GetFieldValue(QStringLiteral("_VIDUCHCT_")));
                e.Sum = set->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
                const int position = int(entries.size());
                entries.push_back(e);
                // An entry belongs to the line of its credit analytics and to that of its debit
                // analytics, in the department of the entry.
                const int department = id("_IDUA_");
                const TTaxLineKey credit{id("_IDANL1CT_"), id("_IDANL2CT_"), department};
                const TTaxLineKey debit{id("_IDANL1DT_"), id("_IDANL2DT_"), department};
                for (const TTaxLineKey& key : {credit, debit}) {
                    // Looked up with find, not with [], so an entry cannot create a line. If its
                    // analytics did not occur in the totals, it does not appear on the form.
                    auto line = lines.find(key);
                    // When both sides have the same analytics the two keys are equal. The second
                    // round then finds this position already at the back and skips it, so the
                    // entry is not replayed twice on that line.
                    if (line != lines.end() && (line->second.Entries.empty() || line->second.Entries.back() != position))
                        line->second.Entries.push_back(position);
                }
            }
        }
    }
    // The replay below carries running balances from entry to entry, so its result depends on the
    // dates being in order. The stable sort keeps entries of one day in the order they were read.
    for (auto& [key, line] : lines)
        std::stable_sort(line.Entries.begin(), line.Entries.end(),
                         [&](int a, int b) { return entries[size_t(a)].Date < entries[size_t(b)].Date; });

    SetValue(QStringLiteral("ПериодРасчета"),
             cds::Value(date.isValid() ? MonthName(monthEnd.month(), true) + QLatin1Char(' ') + QString::number(monthEnd.year()) + QStringLiteral(" г.")
                                       : QString()));
    // A zero for the title; the real sum is known after the last line and is set under the same
    // name before the footer.
    SetValue(QStringLiteral("ИтогоПринято"), cds::Value(0));
    SetValue(QStringLiteral("Исполнитель"), cds::Value(console ? console->CurrentUserName : QString()));
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));

    auto kindText = [&](int kind) { return CachedElementField(QStringLiteral("DocDataSet"), kind, QStringLiteral("_DESCR_")); };
    // Tells the user which document stopped an amount from being worked out, and why. Printing
    // goes on, and without a console the message is dropped.
    auto report = [&](const TTaxEntry& e, const QString& reason) {
        if (!console)
            return;
        console->AddMonitorMessage(QStringLiteral("Невозможно определить сумму расходов (")
                                   + QString::number(e.Sum, 'f', 2) + QStringLiteral(" руб)") + QStringLiteral(" по документу ")
                                   + kindText(e.Kind) + QStringLiteral(" №") + e.Number + QStringLiteral(" от ")
                                   + FormatShortDate(e.Date) + QStringLiteral(" т.к. ") + reason);
        console->ShowMonitor();
    };
    // The amount that all three limits can cover, and never below zero: limits of 300, 200 and 500
    // give 200, while 300, -50 and 500 give 0.
    auto low = [](double a, double b, double c) { return std::max(0.0, std::min({a, b, c})); };
    auto cents = [](double v) { return RoundByFactor(100, v); };
    double accepted = 0, notDeductible = 0, imputed = 0, notAccepted = 0;
    int done = 0;
    const int total = int(lines.size());
    for (auto& [key, line] : lines) {
        status.Show(QStringLiteral("Печатная форма - "), ++done, total);
        const QString party = CachedElementField(QStringLiteral("KAGDataSet"), key.Party, QStringLiteral("_CODE_"));
        const QString partyName = CachedElementField(QStringLiteral("KAGDataSet"), key.Party, QStringLiteral("_DESCRPRNT_"));
        // The name is trusted when the cached set really holds the element; a zero or unknown id
        // prints the not-found text instead.
        const bool partyFound = key.Party != 0 && !CachedElementField(QStringLiteral("KAGDataSet"), key.Party, QStringLiteral("_ID_")).isEmpty();
        SetValue(QStringLiteral("Контрагент"), cds::Value(partyFound ? party + QLatin1Char(' ') + partyName : QStringLiteral("Не найден контрагент")));
        const QString contract = ElementField(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), key.Contract, QStringLiteral("_DESCR_"));
        const bool contractFound = key.Contract != 0 && !ElementField(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), key.Contract, QStringLiteral("_ID_")).isEmpty();
        SetValue(QStringLiteral("Договор"), cds::Value(contractFound ? contract : QStringLiteral("Не найден договор")));
        // The running balances of the replay. Waiting starts with the whole month's receipts
        // already in it: 200 at the start and 600 received give 800 before the first entry.
        // Payments and expenses start from the opening figures and grow as their entries come up.
        double paid = line.BPaid, waiting = line.BAwait + line.MAwait, pn = line.BPN, rp = line.BRP, a = 0;
        notDeductible += line.MNP;
        imputed += line.MEN;
        const std::pair<const char*, double> opening[] = {
            {"ОплатаНачМес", line.BPaid}, {"ОстатокНачМес", line.BAwait}, {"РасходНачМесПН", line.BPN},
            {"РасходНачМесРП", line.BRP}, {"РасходНачМесНП", line.BNP},   {"РасходНачМесЕН", line.BEN},
            {"ОплатаМес", line.MPaid},    {"ОстатокМес", line.MAwait},    {"РасходМесПН", line.MPN},
            {"РасходМесРП", line.MRP},    {"РасходМесНП", line.MNP},      {"РасходМесЕН", line.MEN}};
        for (const auto& [name, value] : opening)
            SetValue(QString::fromUtf8(name), cds::Value(value));
        QStringList description;
        for (int position : line.Entries) {
            const TTaxEntry& e = entries[size_t(position)];
            const QString head = FormatShortDate(e.Date);
            const QString document = kindText(e.Kind) + QStringLiteral(" №") + e.Number + QStringLiteral(" - ") + Money(e.Sum);
            // Without a kind the expense cannot be assigned, so the open expenses and the amount
            // accepted so far on this line are set back to zero. Entries that follow count on from
            // there.
            if (e.Credit == awaitAccount && e.CreditKind.isEmpty()) {
                report(e, QStringLiteral("не выбран вид учета. "));
                pn = rp = a = 0;
            } else if (e.Credit == paidAccount && e.Sum > 0) {
                paid += e.Sum;
                // Direct expenses (ПН) are served before shared ones. With waiting 800, pn 300, rp
                // 400 and a payment of 1000, g is 300: all of it is accepted, leaving waiting 500,
                // pn 0 and paid 700.
                double g = low(waiting, pn, paid);
                if (g != 0) {
                    a += g;
                    pn -= g;
                    waiting -= g;
                    paid -= g;
                    description << head + QStringLiteral(" Оплата - ") + document + QStringLiteral(" (Принято в расход - ") + Money(g) + QStringLiteral(") ПН");
                }
                // Works on what the ПН step left. Continuing the example, low(500, 400, 700) gives
                // 400; with k of 0.25 the share is 300, so a reaches 600, and waiting ends at 100
                // and paid at 300.
                g = low(waiting, rp, paid);
                if (k != 0 && g != 0) {
                    rp -= g;
                    waiting -= g;
                    paid -= g;
                    // The balances drop by the whole amount, but just the share outside k is
                    // accepted, rounded to kopecks.
                    const double share = cents((1 - k) * g);
                    a += share;
                    description << head + QStringLiteral(" Оплата - ") + document + QStringLiteral(" (Принято в расход - ") + Money(share) + QStringLiteral(") РП");
                } else if (k == 0 && g != 0) {
                    // Nothing is deducted here, so the shared expense stays in rp and ends up in
                    // the total of expenses not accepted.
                    report(e, QStringLiteral("не задан коэффициент распределения расходов. "));
                }
            } else if (e.Credit == awaitAccount && e.Sum > 0) {
                // Stays zero for kinds other than ПН and РП, and for РП when k is zero; the
                // description then shows 0 accepted.
                double shown = 0;
                if (e.CreditKind == QStringLiteral("ПН")) {
                    pn += e.Sum;
                    // An expense can follow its payment, so the limits are compared again after it
                    // is added. With waiting 800, paid 500 and a new expense of 200 on an empty
                    // pn, the full 200 is accepted at once.
                    const double g = low(waiting, pn, paid);
                    if (g != 0) {
                        a += g;
                        pn -= g;
                        waiting -= g;
                        paid -= g;
                    }
                    shown = g;
                } else if (e.CreditKind == QStringLiteral("РП")) {
                    rp += e.Sum;
                    if (k != 0 && rp != 0) {
                        const double g = low(waiting, rp, paid);
                        rp -= g;
                        waiting -= g;
                        paid -= g;
                        shown = cents((1 - k) * g);
                        a += shown;
                    }
                } else {
                    waiting -= cents(low(waiting, e.Sum, paid));
                }
                // An entry with the awaiting account on both sides is a receipt and an expense in
                // one, and is worded as such.
                description << head + (e.Debit != awaitAccount ? QStringLiteral(" Расход - ") : QStringLiteral(" Приход, расход - "))
                                   + document + QStringLiteral("  (Принято в расход - ") + Money(shown) + QStringLiteral(") ") + e.CreditKind;
            } else if (e.Debit == awaitAccount) {
                // Description only: the sum is already in waiting through the month's debit
                // turnover, and adding it here would count it twice.
                description << head + QStringLiteral(" Приход - ") + document;
            }
        }
        SetValue(QStringLiteral("Принято"), cds::Value(cents(a)));
        SetValue(QStringLiteral("Описание"), cds::Value(description.join(QStringLiteral("\r\n"))));
        // The unrounded amount is added; the printed line and the footer total are each rounded
        // separately.
        accepted += a;
        notAccepted += pn + rp;
        imputed += line.MRP + line.BRP - rp;
        // What the replay left over, beside the turnover of account 60.01 taken straight from the
        // totals. The НП and ЕН columns close at zero because nothing of them is carried into the
        // next month.
        const std::pair<const char*, double> closing[] = {
            {"ОплатаКонМес", paid},          {"ОстатокКонМес", waiting},       {"РасходКонМесПН", pn},
            {"РасходКонМесРП", rp},          {"РасходКонМесНП", 0},            {"РасходКонМесЕН", 0},
            {"Счет60НачМес", line.Open60},   {"Счет60ОбДт", line.Debit60},     {"Счет60ОбКт", line.Credit60},
            {"Счет60КонМес", line.Close60}};
        for (const auto& [name, value] : closing)
            SetValue(QString::fromUtf8(name), cds::Value(cents(value)));
        // An all-zero line is not printed. The description section follows its table row only if
        // at least one entry left a text.
        if (line.AnyNonZero()) {
            Output(QStringLiteral("Таблица"));
            if (!description.isEmpty())
                Output(QStringLiteral("Описание"));
        }
    }
    SetValue(QStringLiteral("ИтогоПринято"), cds::Value(cents(accepted)));
    SetValue(QStringLiteral("ИтогоНепринимаемых"), cds::Value(cents(notDeductible)));
    SetValue(QStringLiteral("ИтогоРасходовЕНВД"), cds::Value(cents(imputed)));
    SetValue(QStringLiteral("ИтогоНеПринято"), cds::Value(cents(notAccepted)));
    Output(QStringLiteral("Подвал"));
}
