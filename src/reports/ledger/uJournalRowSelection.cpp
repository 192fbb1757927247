/*
 * Decides row by row whether an entry or a row of totals belongs to the chosen journal or account,
 * and on which side. LoadJournals first reads the journal tree and the accounts' journals; the
 * tests then combine the account check with the analytic filter and leave their answer in the
 * public result fields, where it holds until the next test. Journal answers are cached per account
 * and per pair of accounts, so JournalId must be set before the first question, and LoadJournals,
 * which empties the caches, must run again when it changes.
 */
#include "reports/ledger/uJournalRowSelection.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/ledger/uFoldedRowPlacement.h"

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// Only the two account columns and SUM_ are required. The other pointers may stay null after a
// successful bind, which is why IsEntrySelected checks SumCur before reading it.
bool TEntryFields::Bind(cds::ClientDataSet* set)
{
    if (!set)
        return false;
    auto f = [set](const char* name) { return set->FindField(QString::fromLatin1(name)); };
    IdAccDt = f("IDACCDT_");
    IdAccCt = f("IDACCCT_");
    Sum = f("SUM_");
    SumCur = f("SUMCUR_");
    IdCur = f("IDCUR_");
    DocDate = f("DOCDATE_");
    Connect = f("CONNECT_");
    Npp = f("NPP_");
    DocNum = f("DOCNUM_");
    IdCode = f("IDCODE_");
    IdUrl = f("IDURL_");
    Descr = f("DESCR_");
    for (int n = 1; n <= 5; ++n) {
        IdAnlDt[size_t(n - 1)] = set->FindField(QStringLiteral("IDANL%1DT_").arg(n));
        IdAnlCt[size_t(n - 1)] = set->FindField(QStringLiteral("IDANL%1CT_").arg(n));
    }
    return IdAccDt && IdAccCt && Sum;
}

std::array<int, 5> TEntryFields::Analytics(bool debit) const
{
    std::array<int, 5> a{};
    for (size_t i = 0; i < 5; ++i)
        a[i] = Int(debit ? IdAnlDt[i] : IdAnlCt[i]);
    return a;
}

TJournalRowSelection::TJournalRowSelection(TTotalsChart& chart) : FChart(chart)
{
    if (!FChart.Loaded())
        FChart.Load();
}

void TJournalRowSelection::LoadJournals()
{
    FJournals.clear();
    FAccountJournal.clear();
    FInJournal.clear();
    FEntryJournal.clear();
    TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), 0);
    if (journals.IsReady && journals.Open())
        for (journals.First(); !journals.ctClientDataSet1->Eof(); journals.Next())
            FJournals.insert(RefIdOf(journals.GetFieldValue(QStringLiteral("_ID_"))),
                             {RefIdOf(journals.GetFieldValue(QStringLiteral("_PARENT_"))),
                              journals.GetFieldValue(QStringLiteral("_PRIORITET_")).toString().trimmed().toInt()});
    // Without a chart of accounts, or with its set closed, FAccountJournal stays empty:
    // AccountJournal then answers 0 and no account lies in a journal.
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    TDnDataSet* set = chart ? chart->MainDataSet : nullptr;
    if (!set || !set->ctClientDataSet1->Active())
        return;
    // The chart's data set belongs to the reference service and is walked in place, so its current
    // record is put back afterwards.
    const int at = set->ctClientDataSet1->RecNo();
    for (set->First(); !set->ctClientDataSet1->Eof(); set->Next())
        FAccountJournal.insert(RefIdOf(set->GetFieldValue(QStringLiteral("_ID_"))), RefIdOf(set->GetFieldValue(QStringLiteral("_IDJE_"))));
    set->ctClientDataSet1->SetRecNo(at);
}

int TJournalRowSelection::AccountJournal(int accountId)
{
    return FAccountJournal.value(accountId, 0);
}

bool TJournalRowSelection::IsAccountInJournal(int accountId)
{
    const auto known = FInJournal.constFind(accountId);
    if (known != FInJournal.constEnd())
        return *known;
    bool in = false;
    if (JournalId != 0 && FChart.Find(accountId)) {
        // The account's journal or one of the groups above it.
        int journal = AccountJournal(accountId);
        // The limit of 64 steps ends the climb if the parents form a loop. With journal 12 under
        // group 3 and JournalId 3, an account of journal 12 matches on the second step.
        for (int guard = 0; journal != 0 && guard < 64; ++guard) {
            if (journal == JournalId) {
                in = true;
                break;
            }
            const auto it = FJournals.constFind(journal);
            if (it == FJournals.constEnd())
                break;
            journal = it->Parent;
        }
    }
    FInJournal.insert(accountId, in);
    return in;
}

bool TJournalRowSelection::IsAccountSelected(int accountId)
{
    // A chosen account takes precedence: while AccountId is set, JournalId is not consulted here.
    if (AccountId != 0)
        return accountId != 0 && FChart.IsUnder(accountId, AccountId);
    return JournalId != 0 && IsAccountInJournal(accountId);
}

int TJournalRowSelection::AnalitLevel(int accountId, int kind) const
{
    const TTotalsChartAccount* a = FChart.Find(accountId);
    if (!a || kind == 0)
        return 0;
    for (int level = 1; level <= 5; ++level)
        if (a->Kinds[size_t(level - 1)] == kind)
            return level;
    return 0;
}

bool TJournalRowSelection::MatchesAnalitFilter(int accountId, const std::array<int, 5>& values)
{
    // Every filtered book must hold: an account without the book is refused, a value is taken
    // when it is the filter element or lies in the filter group.
    for (const auto& [kind, element] : AnalitFilter) {
        if (kind == 0)
            continue;
        const int level = AnalitLevel(accountId, kind);
        if (level == 0)
            return false;
        const int value = values[size_t(level - 1)];
        // Equality is tested before the sign, so a filter element of 0 accepts a row whose level
        // is empty.
        if (value == element)
            continue;
        if (value <= 0 || !GroupAccount)
            return false;
        // The group test depends on the account, so the shared object is switched before it and
        // stays on the last account tested.
        GroupAccount->SetAccountId(accountId);
        if (!GroupAccount->IsSubcontoInGroup(level, value, element))
            return false;
    }
    return true;
}

int TJournalRowSelection::EntryJournal(int debitId, int creditId)
{
    // The debit id fills the upper 32 bits and the credit id the lower ones, so (5, 7) and (7, 5)
    // are different keys. The cast to quint32 keeps a negative credit id from spilling into the
    // debit half.
    const quint64 key = (quint64(quint32(debitId)) << 32) | quint32(creditId);
    const auto known = FEntryJournal.constFind(key);
    if (known != FEntryJournal.constEnd())
        return *known;
    const int journal = EntryJournalOf ? EntryJournalOf(debitId, creditId) : 0;
    FEntryJournal.insert(key, journal);
    return journal;
}

void TJournalRowSelection::SetEntryJournalFlag(int debitId, int creditId)
{
    JournalFlag = EntryJournal(debitId, creditId) == JournalId && JournalId != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

bool TJournalRowSelection::ResetResult()
{
    Selected = false;
    Side.clear();
    CreditMatched = DebitMatched = false;
    JournalFlag = QStringLiteral("0");
    return JournalId != 0 || AccountId != 0;
}

bool TJournalRowSelection::IsEntrySelected(const TEntryFields& e)
{
    if (!ResetResult())
        return false;
    if (InCurrency && e.SumCur && Money(e.SumCur) != 0) {
        // a currency amount takes the entry in a currency run
    } else if (Money(e.Sum) == 0) {
        return false;
    }
    const int debit = e.Account(true), credit = e.Account(false);
    // Credit is tested first: an entry that matches on both sides gets Side "CT" with both matched
    // flags set, unless CreditSideOnly ends the test before the debit side.
    if (IsAccountSelected(credit) && MatchesAnalitFilter(credit, e.Analytics(false))) {
        Selected = CreditMatched = true;
        Side = QStringLiteral("CT");
        if (AccountId != 0)
            JournalFlag = QStringLiteral("1");
        else
            SetEntryJournalFlag(debit, credit);
        if (CollectDebit)
            CollectDebit(debit);
        if (CreditSideOnly)
            return true;
    }
    if (IsAccountSelected(debit) && MatchesAnalitFilter(debit, e.Analytics(true))) {
        Selected = DebitMatched = true;
        if (Side.isEmpty())
            Side = QStringLiteral("DT");
        // With a chosen account the flag becomes "1" through the credit side alone; an entry
        // matched just by its debit keeps "0".
        if (AccountId == 0)
            SetEntryJournalFlag(debit, credit);
        if (CollectCredit)
            CollectCredit(credit);
    }
    return Selected;
}

bool TJournalRowSelection::IsTotalsRowSelected(const TRegisterFields& f)
{
    if (!ResetResult())
        return false;
    if (Text(f.Type) == QStringLiteral("К"))
        return false;
    if (FoldedRowIsEmpty(f))
        return false;
    const int account = Int(f.IdAcc);
    if (!IsAccountSelected(account))
        return false;
    std::array<int, 5> values{};
    for (size_t i = 0; i < 5; ++i)
        values[i] = Int(f.IdAnl[i]);
    // Side and the two matched flags keep their reset values for a row of totals; Selected is the
    // whole answer.
    Selected = MatchesAnalitFilter(account, values);
    return Selected;
}

int TJournalRowSelection::RootAccount(int accountId) const
{
    int root = accountId;
    // The climb stops at an account without a parent or whose parent is not in the chart. An
    // unknown account is returned as its own root.
    for (int guard = 0; guard < 64; ++guard) {
        const TTotalsChartAccount* a = FChart.Find(root);
        if (!a || a->ParentId == 0 || !FChart.Find(a->ParentId))
            return root;
        root = a->ParentId;
    }
    return root;
}

int TJournalRowSelection::Activity(int accountId) const
{
    const TTotalsChartAccount* a = FChart.Find(accountId);
    return a ? a->Activity : 0;
}

// A pair with a zero side is left as it is. Debit 100 and credit 30 become 70 and 0; equal sides
// both become 0. The subtraction is done in the money type, not in doubles.
void NetPair(double& debit, double& credit)
{
    if (debit == 0 || credit == 0)
        return;
    if (debit > credit) {
        debit = MoneyToDouble(MoneyOf(debit) - MoneyOf(credit));
        credit = 0;
    } else {
        credit = MoneyToDouble(MoneyOf(credit) - MoneyOf(debit));
        debit = 0;
    }
}
