#pragma once
// Marks and cross-checks over the listed documents of a journal of documents: the payment control
// (the payment mark ISOPL_ of every listed document from the settlement balance of its account with
// its counterparty and contract), the cycle of the payment filter, and the fixed-asset usage of a
// document (the other documents that moved the same fixed assets), both as a list and as the
// guard before a fixed-asset document is unposted.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class TJournalDoc;
class TBookkeepingTotals;

// The payment mark of a settlement balance (debit − credit): "1" paid, "0" unpaid. accountFound:
// the account is in the chart; activity "1" active, "2" passive, other values active-passive.
QString PaymentMark(bool accountFound, const QString& activity, double balance);

// The settlement of a posted document: its settlement account with the counterparty and contract,
// within the source of finance (or accounting kind), legal entity, sector and currency (0: the
// default currency).
struct TSettlement
{
    int Account = 0, Party = 0, Contract = 0;
    QString Source;
    int LegalEntity = 0, Sector = 0, Currency = 0;
};

// The payment mark of one settlement from a totals query of its own.
QString SettlementPaymentMark(TBookkeepingTotals& totals, const TSettlement& settlement);

// The payment marks of many settlements: the totals are calculated once per account, source,
// legal entity, sector and currency, and the closing balances of that calculation, grouped by the
// counterparty and contract analytics, answer every settlement of the group.
class TSettlementMarks
{
public:
    TSettlementMarks();
    ~TSettlementMarks();
    QString MarkOf(const TSettlement& settlement);
    // Totals calculations made so far.
    int Calculations() const { return FCalculations; }

private:
    // Closing debit and credit sums (ten-thousandths) by counterparty and contract.
    using TBalances = QHash<QPair<int, int>, QPair<qint64, qint64>>;
    std::unique_ptr<TBookkeepingTotals> FTotals;
    QHash<QString, TBalances> FGroups;
    bool FBudget = false;
    int FDefaultCurrency = 0;
    int FCalculations = 0;
};

// Walks every listed record of the journal and writes its payment mark; writes in batches of 31
// pending changes and at the end. The journal's position is kept.
void RunPaymentControl(TJournalDoc& journal);

// The payment clause that follows the one in the filter text: none → unpaid → paid → none.
QString NextPaymentClause(const QString& filter);
// The filter text without its payment clause (and the joiner that went with it).
QString WithoutPaymentClause(const QString& filter);

// The fixed-asset usage of the journal's current document. Warning mode: true when the operation
// may go on (asked of a user with full rights, refused for others when a later document uses the
// same assets). List mode: shows the documents that use the assets, or says there are none.
bool AnalyseAssetUsageOf(TJournalDoc& journal, bool warnMode);
// The journal ids (sorted, left-padded to 9 characters) of the other documents that moved the
// assets of the document, and whether one of them is later than (date, time).
QStringList AssetUsageDocuments(int documentId, const QDate& date, const QString& time, bool* laterExists);
// " (<kind's title>) " or empty when the kind is not in the catalogue.
QString KindCaptionText(int kindId);

