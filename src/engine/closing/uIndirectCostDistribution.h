#pragma once
// The distribution of an indirect-cost allocation document: every amounts row of the analysis is
// spread over its linked base rows, by the base or by the coefficients entered, and written as
// document rows (debit: the distribution account with the analytics of the cost object; credit:
// the indirect-cost account with the analytics of the amounts row). The rows of one amounts row
// add up to it, the rounding remainder on the last row written; each base row records what it
// received. The rows are written in one saving at the end: a failure leaves the rows as before.

#include "engine/closing/uIndirectCostAnalysis.h"

#include <QHash>
#include <QStringList>
#include <array>

class TIndirectCostDistribution
{
public:
    explicit TIndirectCostDistribution(TIndirectCostAnalysis& analysis);

    // 0: by the base ("Базе распределения"), 1: by the coefficients ("Коэффициентам").
    int Mode = 0;
    // What could not be distributed, one line each (also sent to the main window's message list).
    QStringList Messages;

    // The positions of the distribution account and of the indirect-cost account.
    void PrepareDistribution();
    // The distribution; false with the reason in `error` (nothing is then written).
    bool DistributeCosts(QString* error);
    // The account of the document's source of finance in budget mode; otherwise the account.
    int AccountForDocFinancingSource(int accountId) const;

private:
    TIndirectCostAnalysis& A;
    struct TPositions
    {
        int Kbk = 0, Kosgu = 0, Podr = 0, VNom = 0, Nom = 0, Sz = 0, Gvr = 0;
    };
    TPositions FDebit, FCredit;
    int FCreditSpzPos = 0;
    QString FSpzBook;
    // The amounts row and base row the next document row is made of.
    const TCostSumRow* FSum = nullptr;
    const TCostBaseRow* FBase = nullptr;
    qint64 FLastRow = -1;   // the record of the last document row written for the amounts row
    double FLastSum = 0;
    double FUnplaced = 0;   // the shares of the amounts row that no row could take, reported
    int FNextNpp = 1;       // the number of the next document row
    void Message(const QString& line);
    void DebitPositionsOf(int accountId);
    // Appends one document row (nothing for 0); the amount actually written.
    double AddDistributionRow(bool toSecond, bool creditOnly, double amount);
};
