#pragma once
// "Заполнить" of a direct-cost document: the production account's closing balances of the month,
// less the posted work in progress, are written off into the output account, each balance over
// the products of its key in proportion to what the analysis distributed to them (one document row
// per balance and product, the rounding remainder on the last product); the cost written off to
// each product then replaces the unit and total cost of its receipts of the month in the goods
// register and in the goods-receipt rows, the remainder on the last receipt.
//
// The document rows, the register movements and the receipt rows are written in one transaction
// under the posting lock: a failure leaves all of them as they were.

#include "engine/closing/uDirectCostAnalysis.h"

#include <QSet>
#include <QStringList>

class TDirectCostFill
{
public:
    explicit TDirectCostFill(TDirectCostAnalysis& analysis);

    // The positions, check boxes and accounts (the analysis's, and those of the third account).
    bool PrepareFill(QString* error);
    // The document rows and the re-costing, written together; false with the reason in `error`
    // (nothing is then written and the rows are as they were).
    bool Fill(QString* error);

    // One production balance of the month, rolled up.
    struct TBalance
    {
        int Account = 0;
        std::array<int, 5> Anl{};
        int Sector = 0;
        QString VidUch;
        double Saldo = 0;
    };
    QList<TBalance> Balances;
    // The receipts whose rows or movements the re-costing changed (journal ids).
    QSet<int> ChangedReceipts;
    int RowsWritten = 0;

    // The steps, in memory (Fill runs them and writes).
    void ReadBalances();
    void AddWorkInProgressToBalances();
    void FillCostRows();
    bool RecostProducts(QString* error);

private:
    TDirectCostAnalysis& A;
    bool FReceiptDepartmentsOn = false;
    int FSibling = 0;
    std::unique_ptr<TDnDataSet> FMoves, FReceipts;
    void AppendCostRow(int kbk, int podr, int kind, int sz, int nom, double quantity, double sum, const QString& vidUch);
    bool Write(QString* error);
    void LogReceipts();
};
