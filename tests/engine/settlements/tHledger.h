#pragma once
// The entries of a test book as an hledger journal, and the balances and registers that hledger
// computes from it. Accounts are named "u<legal entity>-<code>" and, for settlement accounts,
// "-k<counterparty>-d<contract>" or "-t<tax>" after it (no hierarchy).

#include "tSettlementsFixture.h"

#include <QTemporaryDir>
#include <map>
#include <set>

struct TKagRow;
class TRegisterKAGSverka;

namespace tHledger {

QString SettlementAccount(int url, const QString& code, int kag, int dog);
QString TaxAccount(int url, const QString& code, int tax);

class TJournal
{
public:
    explicit TJournal(const std::vector<tSettlements::TEntry>& entries);
    bool Available() const;
    // The balance of every account on the day before `endExclusive`.
    std::map<QString, TMoney> Balances(const QDate& endExclusive) const;
    // The balance of the accounts matching the regular expression before the date.
    TMoney Balance(const QString& accountRegex, const QDate& endExclusive) const;
    // The register of the matching accounts in [begin, endExclusive): the sums of the positive and
    // of the negative postings (the latter as a positive amount), per document code too.
    struct TTurnover
    {
        TMoney Debit = 0, Credit = 0;
        std::map<int, std::pair<TMoney, TMoney>> ByDocument;
    };
    TTurnover Register(const QString& accountRegex, const QDate& begin, const QDate& endExclusive) const;
    QString FileName;

private:
    QTemporaryDir FDir;
    QStringList Run(const QStringList& arguments) const;
};

// The register's rows as hledger's accounts with their net balances (debit minus credit); each
// row's confirmed debt and counterparty code checked on the way.
std::map<QString, TMoney> RowBalances(const std::vector<TKagRow>& rows);
// hledger's non-zero balances of the settlement accounts 62, 60.01 and 68.
std::map<QString, TMoney> SettlementBalances(const std::map<QString, TMoney>& balances);
// The act of counterparty `kag` for [begin, end] against the journal: the opening and closing lines
// equal the balances, the turnover line the register's sums, each document's lines its postings, in
// the order opening, documents by date, turnover, closing; the documents that have lines.
std::set<int> ExpectActEqualsJournal(const TRegisterKAGSverka& act, const TJournal& journal, int kag, const QDate& begin,
                                     const QDate& end);

}  // namespace tHledger
