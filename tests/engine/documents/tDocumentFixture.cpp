/*
 * Builds one documents configuration per storage kind on first request, keeps it for the whole run
 * and points the data layer's globals at the one whose suite is starting. Documents are filled in
 * their data sets first and reach storage only through ApplyDocument. Stored rows can then be read
 * by outside programs; for these an embedded Firebird attachment is closed and opened again
 * afterwards. Because suites share a configuration, temporary changes to it are held by objects
 * whose destructors undo them.
 */
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"

#include <map>
#include "core/references/uRefValues.h"
#include "platform/firebird/uFbClient.h"
#include "engine/accounting/export/uLedgerJournalExport.h"

#include <QFile>
#include <QProcess>

// The console that AppConsole() answers (the console's own unit keeps it).
namespace uAppConsole {
extern TAppConsole* gConsole;
}

namespace tDocumentFixture {

namespace {

// The bool exists for its initializer, which runs during static initialization and so routes
// failures of the scripted message boxes to Google Test before a test starts.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

// A function-local map is built on first use, so it does not depend on the order in which static
// objects are initialized.
std::map<QString, std::unique_ptr<TDocumentsDb>>& Shared()
{
    static std::map<QString, std::unique_ptr<TDocumentsDb>> dbs;
    return dbs;
}

// Google Test calls TearDown after the last test and before main returns, so the configurations
// are freed there and not during static destruction.
class TSharedDbs : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // The Firebird configuration goes last: its console is the data layer's context until then.
        Shared().clear();
    }
};

// Registration has to come before RUN_ALL_TESTS, hence the initializer. Google Test takes
// ownership of the environment, so nothing here deletes it.
const bool kEnvironment = [] {
    ::testing::AddGlobalTestEnvironment(new TSharedDbs);
    return true;
}();

}  // namespace

TDocumentsDb* SharedDb(const QString& kind)
{
    // The slot is null at the first request for a kind. A configuration that failed to open is
    // kept as well and not tried again; its Failure text then stops each test in SetUp.
    std::unique_ptr<TDocumentsDb>& db = Shared()[kind];
    if (!db)
        db = std::make_unique<TDocumentsDb>(kind);
    // The data layer works on the configuration of the suite that runs.
    SetDnDataContext(db->Host.get());
    // Set on every call, not just after building: when the run returns to a kind that is already
    // built, the globals still point at the other kind's host.
    SetReferenceServices(db->Host.get());
    uAppConsole::gConsole = db->Host.get();
    return db.get();
}

TDocumentsDb::TDocumentsDb(const QString& kind) : Kind(kind)
{
    // Location() needs Dir and Kind, which are ready by now. Dir is declared before Host and so
    // destroyed after it, which keeps the folder in place until the host is gone.
    Host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, Location());
    TScriptedMessageBoxes boxes;
    if (!Host->Open(true))
        Failure = Host->Error.isEmpty() ? QStringLiteral("the configuration did not open") : Host->Error;
    boxes.DiscardPending();
}

QString TDocumentsDb::Location() const
{
    return Dir.path() + (Kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/docs.fdb"));
}

TBudgetMode::TBudgetMode(tDocumentsHost::TDocumentsHost& host) : FHost(host)
{
    TScriptedMessageBoxes none;
    // EXPECT and Ok do the work of an ASSERT, which cannot be used in a constructor. The test has
    // to look at Ok before it goes on.
    Ok = FHost.SetBudgetMode(true);
    EXPECT_TRUE(Ok) << FHost.Error.toStdString();
}

TBudgetMode::~TBudgetMode()
{
    TScriptedMessageBoxes none;
    // Switches back even when the constructor did not succeed, since the host is shared with later
    // suites.
    EXPECT_TRUE(FHost.SetBudgetMode(false)) << FHost.Error.toStdString();
}

TAccountAnalyticForAWhile::TAccountAnalyticForAWhile(int account, int level, const QString& book)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    // FChart stays null on this exit, which is how the destructor knows that there is nothing to
    // cancel.
    if (!chart || !chart->MainDataSet ||
        !chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), false, cds::LocateDefault))
        return;
    FChart = chart->MainDataSet;
    FChart->Edit();
    FChart->SetFieldValue(QStringLiteral("_IDSC%1_").arg(level), cds::Value(CatalogueIdOfKey(book)));
    FChart->Post();
    // Asks through AccountSubcontoKind, so Ok says that the lookup sees the change and not just
    // that it was posted.
    Ok = AccountSubcontoKind(account, level) == CatalogueIdOfKey(book);
}

TAccountAnalyticForAWhile::~TAccountAnalyticForAWhile()
{
    // CancelUpdates works on the set and not on one record, so do not keep other unsaved chart
    // edits while such an object lives.
    if (FChart)
        FChart->ctClientDataSet1->CancelUpdates();
}

std::unique_ptr<TDocument> NewDocument(const QString& kind, const QDate& date, const QString& number, int legalEntity)
{
    auto doc = std::make_unique<TDocument>(nullptr, kind, 0, false, false);
    if (!doc->Loaded)
        return doc;
    TDnDataSet* j = doc->JournalRecord;
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->KindJournalId));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    j->Post();
    // The journal record is posted first because its id links everything else. Nothing here sets
    // _ID_, so it is read back and copied to ConnectId, the header's _CONNECT_ and the row sets.
    const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    doc->ConnectId = id;
    doc->Header->Insert();
    doc->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    doc->Header->Post();
    // Which of these sets exist depends on the kind, so null ones are skipped.
    for (TDnDataSet* set : {doc->Rows, doc->Extra1, doc->Extra2, doc->Extra3})
        if (set)
            set->ConnectId = id;
    return doc;
}

void SetValue(TDnDataSet* set, const char* key, const cds::Value& value)
{
    set->Edit();
    set->SetFieldValue(QString::fromLatin1(key), value);
    set->Post();
}

int WritePostedDocument(TDocument& doc, const TFieldValues& journal, const TFieldValues& header)
{
    // These two are defaults: a journal value under the same key replaces them, so _ISPOST_ given
    // as 0 writes an unposted document. The map then applies the fields in key order, not in the
    // order the caller listed them.
    TFieldValues j{{QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1"))}};
    for (const auto& [k, v] : journal)
        j[k] = v;
    for (const auto& [k, v] : j)
        SetValue(doc.JournalRecord, k.toLatin1().constData(), v);
    for (const auto& [k, v] : header)
        SetValue(doc.Header, k.toLatin1().constData(), v);
    if (!doc.ApplyDocument()) {
        ADD_FAILURE() << "the document " << DataLayer::ValueText(doc.JournalValue(QStringLiteral("_DOCNUM_"))).toStdString()
                      << " is not written";
        return 0;
    }
    return doc.ConnectId;
}

void AddRow(TDocument& doc, int npp, double sum, double quantity, double vat)
{
    TDnDataSet* rows = doc.Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    auto set = [rows](const char* column, const cds::Value& v) {
        // Columns are known as NPP_ and fields as _NPP_, hence the added underscore. Rows without
        // the column just keep the other values.
        if (rows->Columns.FindByName(QString::fromLatin1(column)))
            rows->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), v);
    };
    set("NPP_", cds::Value(npp));
    set("SUM_", cds::Value(sum));
    set("COL_", cds::Value(quantity));
    set("NDS_", cds::Value(vat));
    rows->Post();
}

int StoredCount(const QString& key, const QString& condition)
{
    TDnDataSet set(nullptr, key);
    set.AddCondition(condition, true);
    EXPECT_TRUE(set.Open());
    return set.RecordCount();
}

namespace {

// The host's attachment to an embedded Firebird database closed for the life of the object (the
// embedded engine lets one process open the file), opened again at its end; a server database or
// a dBASE folder stays open.
class TAttachmentLent
{
public:
    // A colon in the name marks a server database, as in host:/path/file, and leaves FOn false.
    // The answer is kept in FOn so that the destructor reopens just what the constructor closed.
    explicit TAttachmentLent(tDocumentsHost::TDocumentsHost& host)
        : FHost(host), FOn(host.Kind != QLatin1String("DBF") && !host.Config()->DBName.contains(QLatin1Char(':')))
    {
        if (FOn)
            FHost.CloseDatabase();
    }
    ~TAttachmentLent()
    {
        if (FOn)
            FHost.OpenDatabase();
    }
    TAttachmentLent(const TAttachmentLent&) = delete;
    TAttachmentLent& operator=(const TAttachmentLent&) = delete;

private:
    tDocumentsHost::TDocumentsHost& FHost;
    bool FOn;
};

}  // namespace

QStringList IsqlRows(tDocumentsHost::TDocumentsHost& host, const QString& select)
{
    const QString database = host.Config()->DBName;
    // Declared before the process and so destroyed after it: isql-fb is gone when the host opens
    // the file again, on the early return too.
    TAttachmentLent lent(host);
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-user"), QStringLiteral("DNUSER01"), database});
    if (!isql.waitForStarted(10000)) {
        ADD_FAILURE() << "isql-fb is missing";
        return {};
    }
    // One text column per row, marked so that headings and blank lines are told apart.
    isql.write(("SET HEADING OFF;\n" + select + ";\nQUIT;\n").toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    const QString out = QString::fromUtf8(isql.readAllStandardOutput());
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    QStringList rows;
    // The select has to build lines that start with R|. A line R|12|5 comes back as 12|5, and
    // whatever else isql-fb prints is left out.
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("R|")))
            rows << line.trimmed().mid(2).trimmed();
    return rows;
}

QStringList DbfRows(const QString& file, const QStringList& columns)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes Python print UTF-8 whatever the locale, which is how the output is decoded below.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "cols = sys.argv[2].split(',')\n"
        "for r in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='replace'):\n"
        "    print('|'.join(str(r[c]).strip() if r[c] is not None else '' for c in cols))\n");
    p.start(python, {QStringLiteral("-c"), script, file, columns.join(QLatin1Char(','))});
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // Skipping empty parts removes the piece after the last line break, and with it a row whose
    // only column is empty.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ExportJournal(tDocumentsHost::TDocumentsHost& host, const QString& file)
{
    if (host.Kind == QLatin1String("DBF"))
        return ExportJournalByTool(host, file);
    TLedgerJournalExport exporter;
    if (!exporter.WriteFile(file))
        return exporter.Error;
    // Zero entries count as a failure, so an empty answer also tells the caller that entries were
    // written.
    return exporter.Written > 0 ? QString() : QStringLiteral("no entries were exported");
}

QString ExportJournalByTool(tDocumentsHost::TDocumentsHost& host, const QString& file)
{
    // The tool the build puts beside the test programs (a test that calls this depends on it).
    const QString program = QStringLiteral(DN_BINARY_DIR "/bin/pDnTotals");
    if (!QFile::exists(program))
        return QStringLiteral("the totals tool is not built: ") + program;
    const bool dbf = host.Kind == QLatin1String("DBF");
    const QStringList storage = dbf ? QStringList{QStringLiteral("--dbf"), host.Location}
                                    : QStringList{QStringLiteral("--firebird"), host.Config()->DBName};
    // Does nothing for dBASE. For an embedded database it must live until the tool has ended, as
    // the tool opens the same file.
    TAttachmentLent lent(host);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dbf)
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    tool.setProcessEnvironment(env);
    tool.start(program, storage + QStringList{QStringLiteral("--export"), file});
    // Also taken when the tool did not start or ran over two minutes; the process object is then
    // destroyed before the attachment is opened again.
    if (!tool.waitForFinished(120000))
        return tool.errorString();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString::fromUtf8(tool.readAllStandardError()) + tool.errorString();
    return QString();
}

}  // namespace tDocumentFixture
