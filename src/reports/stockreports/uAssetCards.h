#pragma once
// The fixed-asset register as the fixed-asset statements read it: every card of "РЕГИСТР.ОС" with
// its dated history "РЕГИСТР.ОС_ОБОРОТЫ", each read once into memory, and a card restored to its
// state at the end of a day (the last history record dated up to it, as the register restores a
// card; without one the card's identifying columns stay and everything else is empty). And the
// books the statements look texts and accounts up in, each read once.

#include "reports/stockreports/uAssetHistoryRecord.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// The state a card is in from a history record on (or the card's own columns).
struct TAssetCardState
{
    QString State;                    // CONDITION_
    double Quantity = 0;              // ECOL_
    double BookValue = 0;             // SUMBS_
    double Depreciation = 0;          // SUMAM_
    double Residual = 0;              // SUMOS_
    double MonthDepreciation = 0;     // SUMAMM_
    double Replacement = 0;           // SUMVS_
    int UsefulLife = 0;               // SROKPI_, months
    int DisposalReason = 0;           // IDVDNFA_
    QDate Stocked, InService, Disposed, OffBalance;   // DOCDATE0_, DOCDATE1_, DOCDATE5_, DOCDATE7_
    int LegalEntity = 0, Kbk = 0, Department = 0, Person = 0;
    QString Ifin;
};

struct TAssetCard
{
    int Id = 0;
    int Asset = 0;            // IDNOM_
    int Account = 0;          // IDACC_ (a restore never changes it)
    bool Partial = false;     // ISPARTIAL_ is "1": kept for a partial disposal
    TAssetCardState Current;  // the card as stored
    // The history in the order of date, time and id, each record with the state it gives.
    std::vector<TAssetHistoryRecord> History;
    std::vector<TAssetCardState> States;

    // The card's state at the end of the day.
    TAssetCardState StateAt(const QDate& date) const;
    // The last record up to the day that disposed of the card or put it off balance; null when none.
    const TAssetHistoryRecord* DisposalUpTo(const QDate& date) const;
    // The history records dated up to the day (the restore's bound).
    std::vector<TAssetHistoryRecord> HistoryUpTo(const QDate& date) const;
};

// Every card of the register in the order of ids; `isDepreciationOperation` marks the records made
// by depreciation documents. Fails with a message when the register does not open.
std::vector<TAssetCard> ReadAssetCards(const std::function<bool(int operation)>& isDepreciationOperation);

// The text shown for what a book does not hold.
QString AssetUnknownText();

// The books of the statements.
class TAssetBooks
{
public:
    struct TAsset
    {
        QString Code, Descr;
        int Parent = 0, Okof = 0, DepreciationAccount = 0, OffBalance = 0, AccountNom = 0;
        int DepreciationGroup = 0;
        QString InventoryNumber; // INVNOM_
        QString CardNumber;      // CODEDOP_: the number of the inventory card
        QString Method;          // AMSPOSOB_: "0" none, "3" written off when put into service
    };
    struct TAccountRow
    {
        QString Code;
        bool OffBalance = false;
    };

    TAssetBooks();

    const TAsset* Asset(int id) const;
    // The asset's off-balance account (its own, else its account) when the chart marks it off
    // balance, else 0.
    int OffBalanceAccountOf(int asset) const;
    // The asset's depreciation account; 0 when the asset is not in the book.
    int DepreciationAccountOf(int asset) const;
    // The top group of a classifier code (the last id reached going up).
    int RootOkofGroup(int id) const;
    // The asset is the filter or lies under it (every asset without a filter; never asset 0).
    bool AssetInFilter(int asset, int filter) const;
    // The same for a classifier code.
    bool OkofInFilter(int okof, int filter) const;
    // The operation belongs to a document kind "АМОРТИЗАЦИЯ_ОС".
    bool IsDepreciationOperation(int operation) const;
    // The document kind of an operation; empty when not found.
    QString OperationKind(int operation) const;

    // Display texts; `unknown` for an id not found.
    QString AccountCode(int id, const QString& unknown = AssetUnknownText()) const;
    bool AccountOffBalance(int id) const;
    QString KbkCode(int id, const QString& unknown = AssetUnknownText()) const;
    QString DepartmentName(int id, const QString& unknown = AssetUnknownText()) const;
    QString PersonName(int id, const QString& unknown = AssetUnknownText()) const;
    // The classifier code; -1 "не определено", an id not found empty.
    QString OkofCode(int id) const;

private:
    QHash<int, TAsset> FAssets;
    QHash<int, TAccountRow> FAccounts;
    QHash<int, QString> FKbk, FDepartments, FPersons, FOperationKinds;
    QHash<int, std::pair<int, QString>> FOkof;   // parent, code
    static bool InTree(int id, int filter, const std::function<int(int, bool&)>& parentOf);
};


// The departments of the fixed assets with their legal entities, and the persons of each
// department with their codes, read once.
class TAssetPlaces
{
public:
    TAssetPlaces();
    int DepartmentOwner(int department) const { return FDepartmentOwners.value(department); }
    int PersonOwner(int person) const { return FPersons.value(person).first; }
    QString PersonCode(int person) const { return FPersons.value(person).second; }
    // The persons of the department from the first to the last by code, both included; none when
    // the last comes before the first.
    QSet<int> PersonsInRange(int department, int first, int last) const;

private:
    QHash<int, int> FDepartmentOwners;
    QHash<int, std::pair<int, QString>> FPersons;   // owner, code
};
