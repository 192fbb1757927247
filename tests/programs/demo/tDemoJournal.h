#pragma once
// The posted entries of the open configuration as an hledger journal: accounts "A" + code; with pair
// tags every posting also names its own top-level account ("own") and the top-level account on the
// other side ("corr") and both ("pair", "own_corr"), so that hledger's balance pivoted by "pair" gives
// every pair of accounts: the postings of one tagged with the other, less the reverse; besides its
// side ("dt", "ct") and the id of its first analytic value ("a1").

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <QDate>
#include <QString>

namespace tDemoJournal {

inline QString Code(int accountId)
{
    return AccountCodeById(accountId).trimmed();
}

// The code of the top-level account above an account.
inline QString TopCode(int accountId)
{
    TAccount account;
    account.SetAccountId(accountId);
    for (int guard = 0; account.ParentId != 0 && guard < 20; ++guard)
        account.SetAccountId(account.ParentId);
    return account.Code.trimmed();
}

// The journal text; `posted` counts its entries.
inline QString PostedEntriesJournal(bool pairTags, int* posted = nullptr)
{
    QString journal;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.Open();
    cds::ClientDataSet* c = set.ctClientDataSet1;
    int count = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        if (v("ISPOST_").toString().trimmed() != QLatin1String("1"))
            continue;
        ++count;
        const int debit = RefIdOf(v("IDACCDT_")), credit = RefIdOf(v("IDACCCT_"));
        const QString sum = QString::number(v("SUM_").toDouble(), 'f', 2);
        QString debitTags, creditTags;
        if (pairTags) {
            const QString d = TopCode(debit), k = TopCode(credit);
            debitTags = QStringLiteral("  ; own:%1, corr:%2, pair:%1_%2, side:dt, a1:%3")
                            .arg(d, k, QString::number(RefIdOf(v("IDANL1DT_"))));
            creditTags = QStringLiteral("  ; own:%1, corr:%2, pair:%1_%2, side:ct, a1:%3")
                             .arg(k, d, QString::number(RefIdOf(v("IDANL1CT_"))));
        }
        journal += QStringLiteral("%1 entry %2\n    A%3    %4%6\n    A%5    -%4%7\n\n")
                       .arg(v("DOCDATE_").toDate().toString(Qt::ISODate))
                       .arg(v("ID_").toInt())
                       .arg(Code(debit), sum, Code(credit), debitTags, creditTags);
    }
    if (posted)
        *posted = count;
    return journal;
}

}  // namespace tDemoJournal
