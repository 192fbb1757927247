#pragma once
// A configuration for the registers: the three registers with their movement tables, the
// journal of documents, the headers and rows of the document kinds that move them and the books
// the register reads, on embedded Firebird or a dBASE folder; helpers that write documents, post
// them through a register inside the storage's transaction and dump the register tables.

#include "engine/registers/uRegister.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tRegisterFixture {

using TValues = QList<std::pair<QString, cds::Value>>;

// Options and valuation methods as a test states them.
class TTestServices : public TRegisterServices
{
public:
    std::map<QString, QString> Options;
    std::map<int, QString> Methods;   // by item id
    QString DefaultMethod = QStringLiteral("5");
    QString GeneralOption(const QString& key) override
    {
        const auto it = Options.find(key);
        return it == Options.end() ? QString() : it->second;
    }
    QString WriteOffMethod(int legalEntityId, int itemId, bool goods) override
    {
        Q_UNUSED(legalEntityId);
        Q_UNUSED(goods);
        const auto it = Methods.find(itemId);
        return it == Methods.end() ? DefaultMethod : it->second;
    }
};

// What a posting asks of the operation.
struct TPostFlags
{
    bool Credit = false, Transfer = false, InExp = false, OutExp = false;
    QString KagName, ScladText;
};

class TRegisterDb
{
public:
    // With a location an existing database or folder is opened (nothing is made).
    explicit TRegisterDb(const QString& kind, const QString& location = QString());
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TTotalsHost> Host;
    QString Failure;
    TTestServices Services;
    QDate StartBalance = QDate(2024, 1, 1);

    void Clear();
    // Inserts one row (columns without the leading "_"); its ID_.
    int Insert(const QString& tableKey, const TValues& values);
    // A document of the kind: journal, header and rows; the journal record's id.
    int AddDocument(const QString& kind, const QDate& date, const TValues& journal, const TValues& header,
                    const QList<TValues>& rows, const QString& time = QStringLiteral("10:00:00"));
    // Posts (or unposts) a document through a register of the key inside one transaction, committed
    // on success and rolled back on failure or exception; LastError holds the register's reason.
    bool Post(const QString& registerKey, const QString& kind, int documentId, const TPostFlags& flags);
    bool Unpost(const QString& registerKey, int documentId);
    QString LastError;
    // "<column>=<value>|..." lines of every row of a table, sorted; without identifiers when asked.
    QStringList Dump(const QString& tableKey, bool withoutIds = false);
    QStringList DumpRegisters();
    // The same as one text, one row a line (readable in failure messages).
    std::string DumpText() { return DumpRegisters().join(QLatin1Char('\n')).toStdString(); }
    // Rows of a table as column → value maps, in ID_ order.
    QList<std::map<QString, cds::Value>> Rows(const QString& tableKey, const QString& condition = QString());
};

template <bool Dbf>
class TRegisterSuite : public ::testing::Test
{
protected:
    static TRegisterDb* Db;
    static void SetUpTestSuite() { Db = new TRegisterDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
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

template <bool Dbf> TRegisterDb* TRegisterSuite<Dbf>::Db = nullptr;

extern const QStringList kDocumentKinds;
// Warehouse 1 and person 1 of a header.
extern const TValues kPlace;

// A column of a row read by Rows(): a number (-999999 when the column is missing) or a trimmed text.
double Num(const std::map<QString, cds::Value>& row, const char* column);
QString Text(const std::map<QString, cds::Value>& row, const char* column);

}  // namespace tRegisterFixture
