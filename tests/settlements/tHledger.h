#pragma once
// The entries of a test book as an hledger journal, and the balances and registers that hledger
// computes from it. Accounts are named "u<legal entity>-<code>" and, for settlement accounts,
// "-k<counterparty>-d<contract>" or "-t<tax>" after it (no hierarchy).

#include "tSettlementsFixture.h"

#include <QTemporaryDir>
#include <map>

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

}  // namespace tHledger
