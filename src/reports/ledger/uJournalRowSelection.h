#pragma once
// The questions every journal of the journal-order form asks of a row: does an entry (or a row of
// the calculated totals) belong to the chosen journal of entries or account, does it pass the
// analytic filter, on which side does it belong, and is the entry attributed to the chosen journal
// by the journals' priorities. Also the per-run inputs these rest on (the analytic filter list and
// the analytic detail list, both built from the parameter record), and the small account helpers
// the journals share: the root account, the account's activity and the netting of balances.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TAccount;
class TDnDataSet;

// The column positions of a kept entry of the journal of entries.
struct TEntryFields
{
    cds::Field *IdAccDt = nullptr, *IdAccCt = nullptr, *Sum = nullptr, *SumCur = nullptr, *IdCur = nullptr,
               *DocDate = nullptr, *Connect = nullptr, *Npp = nullptr, *DocNum = nullptr, *IdCode = nullptr,
               *IdUrl = nullptr, *Descr = nullptr;
    std::array<cds::Field*, 5> IdAnlDt{}, IdAnlCt{};
    bool Bind(cds::ClientDataSet* set);
    int Account(bool debit) const { return TotalsFields::Int(debit ? IdAccDt : IdAccCt); }
    std::array<int, 5> Analytics(bool debit) const;
};

// One line of the analytic detail list: the book (catalogue id) of a detail position and its mode.
struct TAnalitDetailLine
{
    int Kind = 0;
    QString Mode;   // "", "WITHGRUP" or "ONLYGRUP"
};

class TJournalRowSelection
{
public:
    explicit TJournalRowSelection(TTotalsChart& chart);

    // ---- the choice of the run ----
    int JournalId = 0;
    int AccountId = 0;
    bool InCurrency = false;
    // The filtered levels: (book, element or group).
    std::vector<std::pair<int, int>> AnalitFilter;
    // The correspondent lists of a journal-order's collecting pass (none outside that pass):
    // `CollectCredit` receives the credit account of each entry selected on its debit side,
    // `CollectDebit` the debit account of each entry selected on its credit side.
    std::function<void(int account)> CollectCredit, CollectDebit;
    // Budget journals count an entry once, by its credit side when both match.
    bool CreditSideOnly = false;
    // The account object used for the group tests of filter values (set to the side's account).
    TAccount* GroupAccount = nullptr;
    // The journal an entry belongs to by the priorities of its accounts' journals (the report
    // form's rule), asked once per pair of accounts.
    std::function<int(int debitId, int creditId)> EntryJournalOf;

    // ---- the result of the last test ----
    bool Selected = false;
    QString Side;   // "", "CT" or "DT": the first side that matched
    bool CreditMatched = false, DebitMatched = false;
    QString JournalFlag = QStringLiteral("0");

    // Loads the journals of entries (their parents and priorities) and the accounts' journals.
    void LoadJournals();
    // The test of an entry of the kept journal of entries.
    bool IsEntrySelected(const TEntryFields& e);
    // The test of a row of the calculated totals (quantity rows and rows without amounts refused).
    bool IsTotalsRowSelected(const TRegisterFields& f);

    bool IsAccountSelected(int accountId);
    bool IsAccountInJournal(int accountId);
    bool MatchesAnalitFilter(int accountId, const std::array<int, 5>& values);
    // The journal an entry belongs to by the priorities of its two accounts' journals.
    int EntryJournal(int debitId, int creditId);
    void SetEntryJournalFlag(int debitId, int creditId);

    // The level of a book on an account (0: the account does not keep it).
    int AnalitLevel(int accountId, int kind) const;
    int RootAccount(int accountId) const;
    // "2": the account keeps its balance on the credit side.
    int Activity(int accountId) const;
    // The account's journal of entries (0: none or no such account).
    int AccountJournal(int accountId);
    TTotalsChart& Chart() { return FChart; }

private:
    struct TJournal
    {
        int Parent = 0;
        int Priority = 0;
    };
    TTotalsChart& FChart;
    QHash<int, TJournal> FJournals;
    QHash<int, int> FAccountJournal;     // account -> its journal
    QHash<quint64, int> FEntryJournal;
    // Clears the result of the last test; false when neither a journal nor an account is chosen.
    bool ResetResult();   // (debit, credit) -> the entry's journal
    QHash<int, bool> FInJournal;         // account -> lies in the chosen journal
};

// Nets an opening or closing pair: the larger side keeps the difference, the other becomes 0.
void NetPair(double& debit, double& credit);
