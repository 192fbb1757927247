#pragma once
// The budget journal of operations of non-financial assets by materially responsible person, in the
// report table of the journal-order family and in the layout of the budget journals (so the same
// templates print it). The balances of fixed assets, materials and goods come from their registers:
// the opening and closing balance of each card goes to its account's row and to the row of its
// responsible person, captioned with the person and the place; the documents that moved a card in
// the period give the entry rows that carry the card's item, captioned with the persons and places.
// The settlements of accounts 106 and 107 follow from the totals and the entries of the period.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>

class TBookkeepingTotals;
class TBudgetJournalBuilder;
class TCustomReportForm;
class TDnDataSet;
class TJournalRowSelection;
class TRegister;

class TMolJournalBuilder
{
public:
    // `rows` writes the rows into the report table (its template key set by the caller); `totals`
    // holds the period's totals rolled up by account and analytics 1 and 2, with its posted entries kept.
    TMolJournalBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection, TBudgetJournalBuilder& rows,
                       TDnDataSet& table);

    // ---- the run's settings ----
    int LegalEntity = 0;
    QString IFin;
    QDate PeriodStart, PeriodEnd;
    bool Fold = false;

    // Fills the report table; false when the run was broken or the table could not be opened.
    bool Build();

    bool AddFixedAssetRegister();
    // The account a fixed-asset card (the register's current one) is reported on at the date; 0: none.
    int FixedAssetAccountAt(const QDate& date);
    void AddFixedAssetBalanceRows(int account, int type);
    void AddFixedAssetMovements();
    // Kind 1 materials, 2 goods.
    bool AddStockRegister(int kind);
    int StockCardAccount();
    void AddStockBalanceRows(int account);
    void AddStockMovements();
    // The entries of a document that carry the item; `people` = person, place, receiving person and
    // place; `kind` "OS", "MAT" or "NOM".
    void AddDocumentEntryRows(int documentId, int itemId, const std::array<int, 4>& people, const QString& kind);
    // The entry side on the account holds the current item (the account lies in the journal and keeps
    // the item's book, whose analytic is the item).
    bool IsItemEntrySide(int accountId, bool debit);
    bool AddSettlementRows();
    bool IsSettlementEntry(int debitId, int creditId);
    // The code ("KBK", "KOSGU") or the name (the other tags) of an element of the tag's book; "" for 0.
    QString ReferenceText(int id, const QString& tag);

private:
    TCustomReportForm& FForm;
    TBookkeepingTotals& FTotals;
    TJournalRowSelection& FSel;
    TBudgetJournalBuilder& FRows;
    TDnDataSet& FTable;
    TRegister* FReg = nullptr;        // the register walked
    TDnDataSet* FMoves = nullptr;     // its movements
    TDnDataSet* FEntries = nullptr;   // the kept entries, by document
    QString FKind;                    // "OS", "MAT", "NOM"
    int FItemBook = 0, FItem = 0;     // the book (catalogue id) and the item of the card at hand
    bool FCardPassed = false;         // the card passed the legal-entity and source tests
    QSet<int> FListed;                // entries already listed by the register parts
    QHash<QString, QHash<int, QString>> FTexts;
    QHash<int, QString> FAssetOffBalance, FAssetDepreciation;

    bool CardPasses();
    // Adds an amount to the balance row of the key (inserted when missing; `caption` on a new row).
    void AddBalanceRow(int type, int accDt, int anlDt1, int accCt, int anlCt1, int person, const QString& caption, double amount);
    QString PeopleText(const std::array<int, 4>& people);
    bool IsSettlementAccount(int accountId) const;
};
