#pragma once
// The budget journals of operations in the report table of the journal-order family: the journal of
// a numbered journal in form 0511802 (or 0504071), with the opening and closing balance rows of its
// accounts by budget classification code (and by the first analytic of the detail), and the journal
// of other operations; both list the entries of the period that touch the journal's accounts (or
// the chosen account), one row per entry or, folded, per document and accounts, with the budget
// account numbers, the classification and operation codes of each side, the text of the operation
// and whether the entry belongs to the journal by the journals' priorities.

#include "reports/ledger/uJournalRowSelection.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

class TAccount;
class TBookkeepingTotals;
class TCustomReportForm;
class TDnDataSet;

class TBudgetJournalBuilder
{
public:
    TBudgetJournalBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection, TAccount& account,
                          TDnDataSet& table);

    // ---- the run's settings ----
    QString TemplateKey;
    bool Fold = false;
    bool InCurrency = false;
    std::vector<TAnalitDetailLine> DetailLines;

    // The report table's index while the rows are written.
    static const QString kRowIndex;

    // Fills the report table; false when the run was broken.
    bool Build();
    // The text of an entry's operation (the side of the last row test is the entry's own side).
    QString OperationText();

private:
    TCustomReportForm& FForm;
    TBookkeepingTotals& FTotals;
    TJournalRowSelection& FSel;
    TAccount& FAccount;
    TDnDataSet& FTable;
    TEntryFields FEntry;
    QString FSide;   // the side of the last row test ("" on balance rows)
    int FKbk = 0, FKosgu = 0, FContracts = 0;   // catalogue ids of the books
    QHash<int, QString> FDocKinds;              // document kind -> its key
    bool FDocKindsRead = false;
    QHash<int, QString> FCurrencyCodes;         // currency -> its code
    QHash<qint64, QString> FTexts;

    bool AddBudgetBalanceRows();
    bool AddBudgetEntryRows();
    void AddBalance(int type, int accDt, int anlDt1, int accCt, int anlCt1, int anl3, double amount);
    bool FindRow(int type, int document, const std::array<int, 6>& sides, const std::array<int, 3>& detail);
    void FillEntryRowKey(int type, int accDt, int anlDt1, int anlDt2, int accCt, int anlCt1, int anlCt2, int anl3);
    void FillSideCodes(bool debit, int type, int account, int anl1, int anl2);
    // The detail values of the current entry on a side account (for the folded row search).
    std::array<int, 3> EntryDetail(int sideAccount, bool debit);
    QString ValueText(int account, int level, int value, bool codeOnly);
    QString SideAnalyticText(bool debit);
    int BookOf(int account, int level) const;
};
