#pragma once
// The reconciliation of the stock and fixed-asset registers with the bookkeeping totals
// ("СВЕРКА_РЕГИСТРОВ_И_БИ"): at the document date the closing balances of the totals and the card
// states of the register are summed per key (legal entity, account, budget code, warehouse, item
// and kind of accounting), and every key where they differ by a kopeck or more becomes a document
// row holding register minus totals with both values.
//
// What is compared comes from the document: its header's account (the reference account, whose
// analytics decide the key and the register), the filter account of its business operation (the
// accounts reconciled), its legal entity, source of finance, currency and date. The rows of one
// fill are written together in one transaction; a fill that fails leaves the rows as they were.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <tuple>

class TDocument;

// The positions (1..5, 0 for none) of the reference account's analytics that make the key.
struct TReconciliationPositions
{
    int Kbk = 0, Sclad = 0, Goods = 0, Material = 0, Asset = 0;
    // The item position is found only through the book of its kinds: items are counted by kind.
    bool GoodsByKind = false, MaterialByKind = false, AssetByKind = false;
    // The position of the item in the key: assets first, then materials, then goods.
    int Item() const { return Asset ? Asset : Material ? Material : Goods; }
    bool ItemByKind() const { return Asset ? AssetByKind : Material ? MaterialByKind : GoodsByKind; }
    // The register the positions read: "РЕГИСТР.ОС", "РЕГИСТР.НОМЕНКЛАТУРА", "РЕГИСТР.МАТЕРИАЛЫ" or none.
    QString RegisterKey() const;
};

// A key of the comparison.
struct TReconciliationKey
{
    int LegalEntity = 0, Account = 0, Kbk = 0, Sclad = 0, Item = 0;
    QString Kind;
    bool operator<(const TReconciliationKey& o) const
    {
        return std::tie(LegalEntity, Account, Kbk, Sclad, Item, Kind) < std::tie(o.LegalEntity, o.Account, o.Kbk, o.Sclad, o.Item, o.Kind);
    }
};

// The register's and the totals' values of a key (ten-thousandths).
struct TReconciliationValues
{
    TMoney Sum = 0, Col = 0, SumBT = 0, ColBT = 0;
    // Register minus totals, rounded to kopecks (quantities too, as the comparison goes).
    double SumDifference() const;
    double ColDifference() const;
    bool Differs() const { return SumDifference() != 0 || ColDifference() != 0; }
};

class TRegisterReconciliation
{
public:
    explicit TRegisterReconciliation(TDocument* document);

    TDocument* Document = nullptr;
    // Progress texts ("[БИ] Выполнено - 40%"); none by default.
    std::function<void(const QString&)> Progress;

    // ---- what Prepare finds ----
    int ReferenceAccount = 0;
    int FilterAccount = 0;
    TReconciliationPositions Positions;
    bool Quantitative = false, OffBalance = false, TaxComparison = false, Depreciation = false;
    // The accounts reconciled (the filter, all under it, their tax accounts) and among them those
    // whose analytic at the item position is a book of the register's items or their kinds.
    QList<int> Accounts;
    QList<int> RegisterAccounts;
    // The working rows by key.
    std::map<TReconciliationKey, TReconciliationValues> Rows;

    // The reference account, its positions and flags, and the accounts; false with the message
    // "Не определен фильтр операции или не выбран счет для обработки!" when the document has no
    // reference account or its operation no filter.
    bool Prepare(QString* error);
    // The closing balances of the totals at the document date into the rows' totals side.
    bool CollectTotals(QString* error);
    // The card states of the register at the document date into the rows' register side.
    bool CollectRegister(QString* error);
    // Appends a document row per key that differs (numbered on from the document's last row) and
    // writes the rows in one transaction; false (the rows as they were) when the writing fails.
    // The number of rows written into *written.
    bool WriteDifferences(QString* error, int* written = nullptr);
    // Prepare, the totals, the register and the rows; false with the message of the failing step.
    bool Run(QString* error, int* written = nullptr);

    // The lines "Печать (в монитор)" adds for the document's rows: the title, an empty line and
    // one line per row.
    static QStringList MonitorLines(TDocument* document);
    static QString MonitorTitle();

private:
    QSet<int> FRegisterAccounts;
    TTotalsChart FChart;
    void Report(const QString& caption, int number, int count, int& shown);
    void AddTax(const TReconciliationKey& key, double value, double taxValue, double difference, TMoney quantity);
};

// The message of a reconciliation without its reference account or operation filter.
QString ReconciliationFilterMessage();
