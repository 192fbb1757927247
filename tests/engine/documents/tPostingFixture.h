#pragma once
// A configuration for posting: the totals tables, the journal of documents, the catalogue of
// document kinds, the business operations with their entry templates, the tables of the kind
// "ТИПОВАЯ_ОПЕРАЦИЯ" and the posting lock, on embedded Firebird or a dBASE folder; helpers that
// write documents and templates, and dumps of the tables posting changes.

#include "engine/documents/uEntryBuilder.h"
#include "engine/accounting/tTotalsFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TDnDataSet;

namespace tPostingFixture {

// Account ids of the chart (in file order).
enum : int { Acc10 = 1, Acc50 = 2, Acc60 = 3, Acc6001 = 4, Acc90 = 5, Acc001 = 6, Acc41 = 7, Acc01 = 8 };
constexpr const char* kKind = "ТИПОВАЯ_ОПЕРАЦИЯ";

using TPostingHost = TDocumentKindsHost;

class TPostingDb
{
public:
    // Made in a temporary folder when no location is given; an existing one is opened, unless
    // `create` asks for a new database there (a database of a test server).
    explicit TPostingDb(const QString& kind, const QString& location = QString(), bool create = false);
    ~TPostingDb();
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TPostingHost> Host;
    QString Failure;
    // Rows written with a description of their own ("Строка N"), so that their entries stay apart.
    bool RowDescriptions = false;

    // Empties documents, entries and register.
    void Clear();
    // An operation with templates (formula, debit side code, credit side code[, level]); its id.
    int AddOperation(const QList<QStringList>& templates, const QString& registerName = QString(), bool storno = false,
                     const QStringList& flags = {});
    // A document of the kind: its rows (sum, debit account, credit account); the journal record id.
    int AddDocument(int operationId, const QList<std::tuple<double, int, int>>& rows, const QDate& date = QDate(2024, 3, 5));
    // A materials receipt ("ПОСТУПЛЕНИЕ_МПЗ") of the operation at warehouse 1 / person 1: rows of
    // (item, quantity, cost) on accounts 10 / 60.01; the journal record id.
    int AddStockReceipt(int operationId, const QList<std::tuple<int, double, double>>& rows);
    // A document of any kind with its header and rows (columns without the leading "_"); the
    // journal record id.
    using TValues = QList<std::pair<QString, cds::Value>>;
    int AddKindDocument(const QString& kind, int operationId, const QString& number, const QDate& date,
                        const QString& time, const TValues& header, const QList<TValues>& rows);
    // Inserts one row of a table; its ID_.
    int Insert(const QString& tableKey, const TValues& values);
    // The journal record of a document of the kind; its id.
    int InsertJournalRecord(const QString& kind, int operationId, const QString& number, const QDate& date, double total);
    // A manual entry of the document.
    int AddManualEntry(int documentId, int debit, int credit, double sum, bool posted);
    // "<column>=<value>|..." lines of every row of a table, sorted.
    QStringList Dump(const QString& tableKey);
    // The register's turnovers by account: debit minus credit of every month, ten-thousandths.
    std::map<int, qint64> NetTurnovers(const QString& type = QStringLiteral("С"));
    // Entries of a document: (debit, credit, sum, posted, hand).
    QString Entries(int documentId);
};

// Entries of a document: (debit, credit, sum, posted, hand), sorted.
QString EntriesText(int documentId);

// The totals register's turnovers by account: debit minus credit of every month, ten-thousandths
// (accounts whose turnovers cancel out are left out).
std::map<int, qint64> RegisterNetTurnovers(const QString& type = QStringLiteral("С"));

// The posted entries written as an hledger journal into the folder (accounts "A<id>", debit
// positive); the file's path.
QString WritePostedJournal(const QString& folder);
// hledger's balance of every account over the posted entries written into the folder (accounts
// "A<id>"), ten-thousandths; empty with `error` set when hledger cannot be run.
std::map<int, qint64> HledgerBalances(const QString& folder, QString* error);

template <bool Dbf>
class TPostingSuite : public ::testing::Test
{
protected:
    static TPostingDb* Db;
    static void SetUpTestSuite() { Db = new TPostingDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
    static void TearDownTestSuite()
    {
        delete Db;
        Db = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
        Db->Clear();
    }
};

template <bool Dbf> TPostingDb* TPostingSuite<Dbf>::Db = nullptr;

}  // namespace tPostingFixture
