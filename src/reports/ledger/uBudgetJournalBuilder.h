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
#include <functional>
#include <vector>

class TAccount;
class TBookkeepingTotals;
class TCustomReportForm;
class TDnDataSet;

// A column of a book by element id (the texts trimmed).
QHash<int, QString> BookColumn(const QString& tableKey, const QString& fieldKey);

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

    // ---- the rows, for the journals that place their own (by materially responsible person) ----
    // The report table opened afresh with the rows' index and the catalogue read; false when the
    // table cannot be opened.
    bool BeginRows();
    // The codes of the books the row keys show read from the catalogue.
    void ReadCatalogue();
    // The sides of a balance row: the account and its first analytic on the side of its balance.
    struct TBalanceSides
    {
        int AccDt = 0, AnlDt1 = 0, AccCt = 0, AnlCt1 = 0;
    };
    // The opening (type 0) and closing (type 2) balance of each rolled-up totals row `take` accepts,
    // given to `place` as the amount on the account's side; false when the run was broken.
    bool WalkBalanceRows(const std::function<bool(const TRegisterFields&)>& take,
                         const std::function<void(const TRegisterFields&, int, const TBalanceSides&, double)>& place);
    // The kept entries walked from now on (their columns bound); false when they cannot be.
    bool BindEntries(cds::ClientDataSet* entries);
    const TEntryFields& Entry() const { return FEntry; }
    // The side the codes and the detail of the next rows are written for ("", "DT", "CT").
    void SetSide(const QString& side) { FSide = side; }
    // Finds the row of the key and puts it into edit state; false when there is none.
    bool FindRow(int type, int document, const std::array<int, 6>& sides, const std::array<int, 3>& detail);
    // Adds the current entry's sums to the row in edit state and posts it.
    void AddEntrySums();
    // Inserts and posts the row of the current entry (person 0 in the key); with `documentKind` its
    // document kind is written; `caption` ("" none) goes to the row's analytic text.
    void InsertEntryRow(const QString& operation, bool documentKind, const QString& caption);
    // A balance or entry row's key without an entry side: the codes of both sides, `anl3` as given.
    void FillMolRowKey(int type, int accDt, int anlDt1, int anlDt2, int accCt, int anlCt1, int anlCt2, int anl3);
    // Adds an amount to the row's "_SUM_" and posts it (the row in insert or edit state).
    void AddToSum(double amount);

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
    void FillEntryRowKey(int type, int accDt, int anlDt1, int anlDt2, int accCt, int anlCt1, int anlCt2, int anl3);
    void FillSideCodes(bool debit, int type, int account, int anl1, int anl2);
    // The detail values of the current entry on a side account (for the folded row search).
    std::array<int, 3> EntryDetail(int sideAccount, bool debit);
    QString ValueText(int account, int level, int value, bool codeOnly);
    QString SideAnalyticText(bool debit);
    int BookOf(int account, int level) const;
};
