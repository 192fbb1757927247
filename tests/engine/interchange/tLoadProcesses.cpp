// A load from the journal's road killed on its way, on an embedded Firebird database and a dBASE
// folder: a child process (this test program run again) loads a Treasury payment file that makes a
// document of two payment documents and adds a recipient, and is killed with SIGKILL when the file
// has been read, when the recipient has been written inside the load's transaction, when the
// document and its rows have been written but the transaction is still open, and after the commit.
// The journal, the rows and the recipients' book are read back with isql-fb or python3-dbfread
// after each kill: before the commit they are exactly as they were, after it the document is there
// whole.

#include "tInterchangeFixture.h"

#include "core/data/uDataContext.h"
#include "core/references/uReferenceServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TLoadDocument;

namespace {

const QString kDebtsKind = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");

// The child: opens the configuration it is told to and loads the file, dying at the step it is
// told to.
TEST(LoadChild, DISABLED_Run)
{
    const QString location = qEnvironmentVariable("DN_LOAD_LOCATION");
    ASSERT_FALSE(location.isEmpty()) << "run by the process tests only";
    tDocumentsHost::TDocumentsHost host(qEnvironmentVariable("DN_LOAD_KIND"), location);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
    // The data layer works on this configuration (the console made itself the program's one).
    SetDnDataContext(&host);
    SetReferenceServices(&host);
    const QString killAt = qEnvironmentVariable("DN_LOAD_KILL_AT");
    TLoadDocument::StepHook() = [killAt](const QString& step) {
        if (step == killAt)
            std::raise(SIGKILL);
    };
    TLoadDocument loader;
    // A debts workbook makes a document per month: the year given, the unknown suppliers not asked for.
    const bool debts = qEnvironmentVariable("DN_LOAD_WHAT") == QLatin1String("debts");
    if (debts) {
        loader.DocumentsYear = 2023;
        boxes.Queue(IDCANCEL);
    }
    const bool ok = debts ? loader.LoadFromFile(nullptr, StatementFiles().filePath(QStringLiteral("debts.xls")), kDebtsKind)
                          : loader.LoadFromFile(nullptr, qEnvironmentVariable("DN_LOAD_FILE"), kPayments);
    TLoadDocument::StepHook() = nullptr;
    EXPECT_TRUE(ok) << loader.LastError.toStdString();
    boxes.DiscardPending();
}

template <bool Dbf>
class LoadProcesses : public TInterchangeSuite<Dbf>
{
public:
    // Runs the child to its end or its kill: whether it was killed. The embedded database is left
    // to the child meanwhile.
    bool RunChild(const QString& killAt, const QString& what = QString())
    {
        auto& host = this->Host();
        const bool embedded = !Dbf;
        if (embedded)
            host.CloseDatabase();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_LOAD_KIND"), host.Kind);
        env.insert(QStringLiteral("DN_LOAD_LOCATION"), this->Db->Location());
        env.insert(QStringLiteral("DN_LOAD_FILE"), this->File("killed.txt"));
        env.insert(QStringLiteral("DN_LOAD_KILL_AT"), killAt);
        env.insert(QStringLiteral("DN_LOAD_WHAT"), what);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LoadChild.DISABLED_Run"), QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(child.waitForFinished(120000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed)
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        if (embedded)
            host.OpenDatabase();
        return killed;
    }

    // "T|document|row number|amount" from "document|row number|amount" as a reader gives it.
    static QString RowLine(const QString& r)
    {
        return QStringLiteral("T|%1|%2|%3")
            .arg(qint64(r.section(u'|', 0, 0).toDouble()))
            .arg(qint64(r.section(u'|', 1, 1).toDouble()))
            .arg(QString::number(r.section(u'|', 2, 2).toDouble(), 'f', 2));
    }

    // What the independent reader finds: the journal records of the kind (id, number), every row
    // of the payment documents (document, row number, amount) and the recipients (id, code).
    QStringList Stored(const QString& kindName = kPayments)
    {
        auto& host = this->Host();
        const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
        const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kindName).PhysicalTableName();
        const QString recipients = TDnDataSet(nullptr, kRecipients).PhysicalTableName();
        const int kind = host.KindId(kindName);
        QStringList out;
        if (!Dbf) {
            for (const QString& r : IsqlRows(host, QStringLiteral("SELECT 'R|' || 'J|' || ID_ || '|' || TRIM(DOCNUM_) FROM %1 WHERE IDCODE_ = %2")
                                                       .arg(journal)
                                                       .arg(kind)))
                out << QStringLiteral("J|") + r.section(u'|', 1);
            for (const QString& r : IsqlRows(host, QStringLiteral("SELECT 'R|' || CONNECT_ || '|' || NPP_ || '|' || SUM_ FROM %1").arg(rows)))
                out << RowLine(r);
            for (const QString& r : IsqlRows(host, QStringLiteral("SELECT 'R|' || 'P|' || ID_ || '|' || TRIM(CODE_) FROM %1").arg(recipients)))
                out << QStringLiteral("P|") + r.section(u'|', 1);
        } else {
            const QDir dir(this->Db->Location());
            for (const QString& r : DbfRows(dir.filePath(journal + QStringLiteral(".DBF")), {"IDCODE_", "ID_", "DOCNUM_"}))
                if (int(r.section(u'|', 0, 0).toDouble()) == kind)
                    out << QStringLiteral("J|%1|%2").arg(qint64(r.section(u'|', 1, 1).toDouble())).arg(r.section(u'|', 2).trimmed());
            for (const QString& r : DbfRows(dir.filePath(rows + QStringLiteral(".DBF")), {"CONNECT_", "NPP_", "SUM_"}))
                out << RowLine(r);
            for (const QString& r : DbfRows(dir.filePath(recipients + QStringLiteral(".DBF")), {"ID_", "CODE_"}))
                out << QStringLiteral("P|%1|%2").arg(qint64(r.section(u'|', 0, 0).toDouble())).arg(r.section(u'|', 1).trimmed());
        }
        out.sort();
        return out;
    }
};

using LoadProcessesFb = LoadProcesses<false>;
using LoadProcessesDbf = LoadProcesses<true>;

}  // namespace

#define LOAD_PROCESS_TESTS(Suite)                                                                                      \
    TEST_F(Suite, AKilledLoadLeavesNothingBeforeItsCommitAndTheWholeDocumentAfter)                                     \
    {                                                                                                                  \
        const QStringList before = this->Stored();                                                                     \
        ASSERT_FALSE(before.filter(QStringLiteral("P|")).isEmpty()) << "the recipients are read";                     \
        ASSERT_TRUE(before.filter(QStringLiteral("|5000000077")).isEmpty());                                          \
        for (const QString& step : {QStringLiteral("read"), QStringLiteral("elements"), QStringLiteral("document")}) { \
            SCOPED_TRACE(step.toStdString());                                                                          \
            EXPECT_TRUE(this->RunChild(step));                                                                         \
            EXPECT_EQ(this->Stored(), before);                                                                         \
        }                                                                                                              \
        EXPECT_TRUE(this->RunChild(QStringLiteral("committed")));                                                      \
        QStringList added = this->Stored();                                                                            \
        for (const QString& line : before)                                                                             \
            EXPECT_TRUE(added.removeOne(line)) << line.toStdString() << " was lost";                                  \
        /* one journal record, its three rows, the recipient */                                                       \
        const QStringList journal = added.filter(QRegularExpression(QStringLiteral("^J\\|")));                        \
        ASSERT_EQ(journal.size(), 1) << added.join(u' ').toStdString();                                               \
        const QString id = journal[0].section(u'|', 1, 1);                                                             \
        EXPECT_EQ(added.filter(QRegularExpression(QStringLiteral("^T\\|"))),                                          \
                  (QStringList{"T|" + id + "|1|7.00", "T|" + id + "|2|8.00", "T|" + id + "|3|9.00"}));              \
        const QStringList recipient = added.filter(QRegularExpression(QStringLiteral("^P\\|")));                      \
        ASSERT_EQ(recipient.size(), 1);                                                                                \
        EXPECT_TRUE(recipient[0].endsWith(QStringLiteral("|5000000077")));                                             \
        /* the next load of this process numbers its document after the one the killed process wrote */             \
        TLoadDocument next;                                                                                            \
        ASSERT_TRUE(next.LoadFromFile(nullptr, this->File("one_row.txt"), kPayments)) << next.LastError.toStdString(); \
        const QString number = journal[0].section(u'|', 2);                                                            \
        EXPECT_NE(this->JournalRow(next.LoadedDocumentId).value("DOCNUM_").trimmed(), number);                         \
    }                                                                                                                  \
                                                                                                                       \
    TEST_F(Suite, AKilledDebtsLoadLeavesNoMonthDocumentBeforeItsCommitAndAllOfThemAfter)                              \
    {                                                                                                                  \
        const QStringList before = this->Stored(kDebtsKind);                                                           \
        EXPECT_TRUE(this->RunChild(QStringLiteral("document"), QStringLiteral("debts")));                              \
        EXPECT_EQ(this->Stored(kDebtsKind), before) << "five documents written, none committed";                      \
        EXPECT_TRUE(this->RunChild(QStringLiteral("committed"), QStringLiteral("debts")));                             \
        QStringList added = this->Stored(kDebtsKind);                                                                  \
        for (const QString& line : before)                                                                             \
            EXPECT_TRUE(added.removeOne(line)) << line.toStdString() << " was lost";                                  \
        EXPECT_EQ(added.filter(QRegularExpression(QStringLiteral("^J\\|"))).size(), 5) << added.join(u' ').toStdString(); \
        EXPECT_EQ(added.filter(QRegularExpression(QStringLiteral("^T\\|"))).size(), 10) << added.join(u' ').toStdString(); \
    }

LOAD_PROCESS_TESTS(LoadProcessesFb)
LOAD_PROCESS_TESTS(LoadProcessesDbf)
