#pragma once
// A configuration per suite for the settlements: an embedded Firebird database or a dBASE folder
// with the totals tables, the books the register reads (counterparties with a group, contracts,
// taxes, settlement accounts, document kinds), a small chart whose settlement accounts keep the
// counterparty and contract (or the tax) in their analytics, and helpers that write entries of
// documents, post them into the totals and unpost them again.

#include "engine/accounting/tTotalsFixture.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tSettlements {

// Catalogue ids of the books the analytics hold.
enum : int { KindKag = 501, KindDog = 502, KindTax = 610 };
// Account ids (file order of the chart).
enum : int { Acc51 = 1, Acc60 = 2, Acc6001 = 3, Acc62 = 4, Acc68 = 5, Acc90 = 6, Acc76 = 7, Acc69 = 8 };
// Budget accounts: КБК at analytic 1, counterparty and contract at 3 and 4.
enum : int { Acc20521 = 9, Acc304051 = 10 };
// Counterparties 1..6 (group 100 holds 1..3), contracts 11..16 (contract 10+k belongs to k),
// taxes 21 (its own account 68, kept in the analytic) and 22 (account 69 without analytics).
enum : int { KagGroup = 100, DogGroup = 200, Tax21 = 21, Tax22 = 22 };
// Document kinds: 1 receipt of goods, 2 bank statement, 3 sale, 4 the standard operation.
enum : int { KindReceipt = 1, KindBank = 2, KindSale = 3, KindOperation = 4 };
// Employees: 31 and 32 of legal entity 1, 33 of legal entity 2 (the employees' book 611).
enum : int { KindEmployee = 611, Emp31 = 31, Emp32 = 32, Emp33 = 33 };

struct TEntry
{
    QDate Date;
    QString Time = QStringLiteral("10:00:00");
    int Debit = 0, Credit = 0;
    std::array<int, 5> DtAnl{}, CtAnl{};
    double Sum = 0;
    int Doc = 0, Kind = KindSale;
    QString Number, Descr;
    int Url = 1;
};

using TSettlementsHost = TDocumentKindsHost;

// A document of the standard operation: one row per entry (sum, accounts and their analytics).
struct TDocumentRow
{
    double Sum = 0;
    int Debit = 0, Credit = 0;
    std::array<int, 5> DtAnl{}, CtAnl{};
};

class TSettlementsDb
{
public:
    // A configuration of its own in a temporary folder, or the one at `location` (a server's
    // database): made there when `create`, else opened as another program finds it.
    explicit TSettlementsDb(const QString& kind, const QString& location = QString(), bool create = true);
    ~TSettlementsDb();
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TSettlementsHost> Host;
    QString Failure;

    // Removes every entry, register row and filter record.
    void Clear();
    // Writes the entries and posts each into the totals.
    bool Post(const std::vector<TEntry>& entries);
    // Unposts (post = false) or posts again every entry of a document.
    bool Repost(int document, bool post);
    // Inserts a row of a table (columns by name without the underscores' leading one: "_ID_").
    bool InsertRow(const QString& tableKey, const std::map<QString, cds::Value>& values);
    int CountRows(const QString& tableKey);

    // ---- documents of the document engine ----
    // Removes the documents, their operations and the journal of documents.
    void ClearDocuments();
    // The standard operation whose one template makes an entry of every row ("ДОК.СУМ." from the
    // row's debit side to its credit side); its id.
    int AddRowOperation();
    // A document of the standard operation, not posted; the journal record's id.
    int AddDocument(int operationId, const QDate& date, const QString& number, int url, const std::vector<TDocumentRow>& rows);
};

template <bool Dbf>
using TSettlementsSuite = tTotalsFixture::TSharedDbSuite<TSettlementsDb, Dbf>;

// The two storages of the typed suites.
using Storages = ::testing::Types<std::false_type, std::true_type>;
class StorageNames
{
public:
    template <class T>
    static std::string GetName(int) { return T::value ? "dBASE" : "Firebird"; }
};

// Side analytics of a settlement account: counterparty and contract.
inline std::array<int, 5> KD(int kag, int dog)
{
    return {kag, dog, 0, 0, 0};
}

// An entry of a document between two accounts with their analytics.
inline TEntry Entry(const QDate& d, int debit, std::array<int, 5> da, int credit, std::array<int, 5> ca, double sum, int doc,
                    int kind = KindSale, const QString& descr = QString())
{
    TEntry e;
    e.Date = d;
    e.Debit = debit, e.DtAnl = da, e.Credit = credit, e.CtAnl = ca, e.Sum = sum, e.Doc = doc, e.Kind = kind;
    e.Descr = descr;
    return e;
}

// Ten-thousandths of a whole amount in kopecks.
inline TMoney Kop(qint64 kopecks)
{
    return kopecks * 100;
}

}  // namespace tSettlements
