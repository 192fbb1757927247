#pragma once
// A suite sharing one documents configuration of a storage kind, and helpers that make documents
// in code and read stored rows back with the independent readers (isql-fb, python3-dbfread).

#include "engine/documents/uDocument.h"
#include "tDocumentsHost.h"

#include "core/data/uDataLayerCommon.h"
#include "core/util/uMessageBox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tDocumentFixture {

class TDocumentsDb
{
public:
    explicit TDocumentsDb(const QString& kind);
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QString Failure;
    // Where the database lives: the database file or the dBASE folder.
    QString Location() const;
};

// A new document of the kind with its journal record and header inserted (not written): the
// journal record's date, number and legal entity set, header and rows linked by CONNECT_.
std::unique_ptr<TDocument> NewDocument(const QString& kind, const QDate& date, const QString& number, int legalEntity);
// Edits the current record: one value by field key ("_DOCSUM_"), posted.
void SetValue(TDnDataSet* set, const char* key, const cds::Value& value);
// A new document's journal record marked posted and counting VAT, then the journal and header
// values given (over those two), and the document written; its id, 0 (with a failure) when it
// was not written. The books of VAT read such documents without their entries.
using TFieldValues = std::map<QString, cds::Value>;
int WritePostedDocument(TDocument& doc, const TFieldValues& journal, const TFieldValues& header);
// Appends a row with its number, sum, quantity and VAT (where the rows have those columns).
void AddRow(TDocument& doc, int npp, double sum, double quantity, double vat);
// The stored records of a table under a condition, read by a set of their own.
int StoredCount(const QString& key, const QString& condition);

// The rows of a statement as read by isql-fb from the database file (one line per row, the
// columns separated by "|", trimmed).
// The host's own attachment is closed meanwhile (the embedded engine allows one process).
QStringList IsqlRows(tDocumentsHost::TDocumentsHost& host, const QString& select);
// The rows of a dBASE table read by python3-dbfread: per row the named columns joined by "|".
QStringList DbfRows(const QString& file, const QStringList& columns);

// Budget mode of the configuration for the life of the object, with the budget chart, КБК, КОСГУ
// and КОСГУ settings that TDocumentsHost::SetBudgetMode makes (look its accounts up with
// BudgetAccount); switched back to the ordinary chart at the end, whatever the test does. A message
// box asked while switching fails the test instead of waiting for an answer.
class TBudgetMode
{
public:
    explicit TBudgetMode(tDocumentsHost::TDocumentsHost& host);
    ~TBudgetMode();
    TBudgetMode(const TBudgetMode&) = delete;
    TBudgetMode& operator=(const TBudgetMode&) = delete;
    // False when the mode or its configuration could not be made (the test has failed then).
    bool Ok = false;

private:
    tDocumentsHost::TDocumentsHost& FHost;
};

// An account of the console's chart keeping the book as its analytic of the level for the life of
// the object (the chart's change cancelled at the end); Ok false when the account is not in the chart.
class TAccountAnalyticForAWhile
{
public:
    TAccountAnalyticForAWhile(int account, int level, const QString& book);
    ~TAccountAnalyticForAWhile();
    TAccountAnalyticForAWhile(const TAccountAnalyticForAWhile&) = delete;
    TAccountAnalyticForAWhile& operator=(const TAccountAnalyticForAWhile&) = delete;
    bool Ok = false;

private:
    TDnDataSet* FChart = nullptr;
};

// The posted entries as an hledger journal into the file: a dBASE folder through the totals tool
// the build puts beside the test programs, as a user runs it; an embedded Firebird database, which
// this process holds, by the same export in the process. The reason when it fails, else empty.
QString ExportJournal(tDocumentsHost::TDocumentsHost& host, const QString& file);
// The same journal written by the totals tool the build puts beside the test programs, on either
// storage, as a user runs it; the host's attachment to an embedded database is closed while the
// tool holds the file.
QString ExportJournalByTool(tDocumentsHost::TDocumentsHost& host, const QString& file);

// The configuration of a storage kind shared by every suite of the program (built once, freed at
// the end of the run).
TDocumentsDb* SharedDb(const QString& kind);

template <bool Dbf>
class TDocumentsSuite : public ::testing::Test
{
protected:
    static TDocumentsDb* Db;
    static void SetUpTestSuite() { Db = SharedDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
    void SetUp() override { ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString(); }

public:
    tDocumentsHost::TDocumentsHost& Host() { return *Db->Host; }
};

template <bool Dbf> TDocumentsDb* TDocumentsSuite<Dbf>::Db = nullptr;

}  // namespace tDocumentFixture
