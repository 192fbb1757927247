#pragma once
// The business operations, opening balances and documents of a Windows data set, whose tables
// carry the physical names of ours. An operation comes over with its entry templates, a balance
// row of the old totals is added into the totals of the balance period, a document comes over with
// its journal row, header, rows and additional tables. Each of them is written in one transaction
// together with the id of its old row, so a run started again skips what came over; the old files
// are only read.

#include "service/migration/uDosTransfer.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

class TDnDataSet;
class TOldTable;

class TWinTransfer
{
public:
    explicit TWinTransfer(TUpgrade& upgrade);
    ~TWinTransfer();

    // The rows of the operation mapping table to copy; the number of operations and
    // sub-operations copied.
    int TransferOperations();
    // Copies the old operation of the current operation mapping row; false when nothing was copied.
    bool CopyOldOperation();
    // The old balances of the balance period into "РЕГИСТР.БУХИТОГИ"; the old rows added.
    int TransferBalances();
    // Adds the amount into the totals row of the key (made when missing), in the pending changes.
    bool AddOpeningBalance(const TNewAccountKey& key, const QString& kind, double amount);
    // The old documents within the dates; the documents copied.
    int TransferDocuments();

    QString Error;
    static const QString Totals;   // "РЕГИСТР.БУХИТОГИ"

private:
    TUpgrade& U;
    std::unique_ptr<TDnDataSet> FTotals;
    std::map<QString, std::unique_ptr<TDnDataSet>> FSets;   // by table key
    // The new set of a table key and the old table of its physical name, filtered to the rows
    // of the old document; false when either is missing or the old document has no rows there.
    bool OpenOldDocumentTable(const QString& tableKey, int oldDocument, TDnDataSet*& set, TOldTable*& old);
    QString ChartKind(int oldAccount);
};
