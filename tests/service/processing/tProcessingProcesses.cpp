// Batch processings killed at any moment: a child process (this test program run again) reposts
// the documents of an operation, or deletes the marked ones, and is killed with SIGKILL at a step
// of its work, again and again; after each kill every document is either as it was or fully
// processed: posted with its entries and the totals agreeing with hledger, or deleted with all its
// tables. On a dBASE folder and on a Firebird database of a server of the test's own.

#include "tProcessingFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/documents/uDocumentPosting.h"
#include "service/processing/uBatchPosting.h"
#include "service/processing/uCheckBTotals.h"
#include "service/processing/uDeleteMarkObjects.h"
#include "service/processing/uNDSBookBuild.h"
#include "shell/console/tFbTestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace tProcessingFixture;

namespace tProcessingProcesses {

// The child half of the tests below. Google Test skips a DISABLED_ test unless told otherwise, so
// an ordinary run passes it by; RunChild starts the same executable with a filter for this one
// test and hands over its orders in DN_PROC_ environment variables. With no kill the process ends
// with code 0 only if every expectation here held.
TEST(ProcessingChild, DISABLED_Run)
{
    const QString kind = qEnvironmentVariable("DN_PROC_KIND");
    ASSERT_FALSE(kind.isEmpty()) << "run by the process tests only";
    tDocumentsHost::TDocumentsHost host(kind, qEnvironmentVariable("DN_PROC_DB"));
    {
        TScriptedMessageBoxes boxes;
        // Opened with false where SetUp passes true: the child works on the storage its parent has
        // already filled.
        ASSERT_TRUE(host.Open(false)) << host.Error.toStdString();
        boxes.DiscardPending();
    }
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    host.FullRightsHook = nullptr;
    // The parent works as ПЕРВЫЙ, so the two processes appear under different user names.
    host.CurrentUserName = QStringLiteral("ВТОРОЙ");
    // An unset or unreadable variable gives 0, and since the count is raised before it is
    // compared, 0 never matches: the child then runs to its end.
    const int killAt = qEnvironmentVariableIntValue("DN_PROC_KILL");
    int steps = 0;
    auto step = [&] {
        // With killAt 4 three steps pass and the fourth call ends the process. SIGKILL cannot be
        // caught, so no destructor, rollback or flush of this process runs after it, as in a power
        // cut of the program alone.
        if (++steps == killAt)
            std::raise(SIGKILL);
    };
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    if (qEnvironmentVariable("DN_PROC_MODE") == QLatin1String("repost")) {
        // The text the hook receives is ignored: each call counts as one step, whatever it
        // announces.
        SetPostingFaultHook([&](const QString&) { step(); });
        TBatchPosting posting;
        posting.FBeginDate = QDate(2024, 1, 1);
        posting.FEndDate = QDate(2024, 12, 31);
        posting.Action = TBatchPosting::actRepost;
        posting.OperationIds = {qEnvironmentVariable("DN_PROC_OPERATION")};
        EXPECT_EQ(posting.Run(), TProcessingOutcome::Done);
        EXPECT_EQ(posting.FNotModifiedCount, 0);
    } else if (qEnvironmentVariable("DN_PROC_MODE") == QLatin1String("books")) {
        TNDSBookBuild build;
        // February only, so January's invoice lies outside the period and can come into a book
        // only through the corrected invoice that names it.
        build.FBeginDate = QDate(2024, 2, 1);
        build.FEndDate = QDate(2024, 2, 29);
        TNDSBookBuild::StepHook = [&](int) { step(); };
        EXPECT_EQ(build.Run(), TProcessingOutcome::Done);
    } else if (qEnvironmentVariable("DN_PROC_MODE") == QLatin1String("rebuild")) {
        TCheckBTotals rebuild;
        rebuild.Begin = QDate(2024, 1, 1);
        rebuild.End = QDate(2024, 12, 31);
        rebuild.CheckRedundancy = true;
        rebuild.CollapseTurnoverAnalytics = true;
        TCheckBTotals::StepHook = [&](int) { step(); };
        EXPECT_TRUE(rebuild.Rebuild()) << rebuild.Error.toStdString();
    } else {
        // Every mode other than the three named above lands here; RunChild is given "delete" for
        // it.
        TDeleteMarkObjects deletion;
        deletion.FBeginDate = QDate(2024, 1, 1);
        deletion.FEndDate = QDate(2024, 12, 31);
        deletion.FDeleteDocuments = true;
        deletion.DocumentSentHook = [&](int) { step(); };
        EXPECT_EQ(deletion.Run(), TProcessingOutcome::Done);
    }
    boxes.DiscardPending();
}

class ProcessingProcesses : public ::testing::TestWithParam<const char*>
{
protected:
    // Members are destroyed in reverse order and TearDown drops Host even earlier, so the host is
    // gone before the server and the temporary folder are.
    tFbTestServer::TFbTestServer Server;
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;

    QString Kind() const { return QString::fromLatin1(GetParam()); }
    void SetUp() override
    {
        if (Kind() == QLatin1String("INTERBASE")) {
            QString error;
            // The parent keeps its host open while the child works in the same database. An
            // embedded Firebird database can be opened by one process at a time, so both connect
            // through a server.
            ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
            Location = Server.DatabaseName(QStringLiteral("PROC.GDB"));
        } else {
            Location = Dir.path() + QStringLiteral("/dbf");
        }
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(Kind(), Location);
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
        boxes.DiscardPending();
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Host->FullRightsHook = nullptr;
        Host->CurrentUserName = QStringLiteral("ПЕРВЫЙ");
    }
    void TearDown() override { Host.reset(); }

    // Runs the child to its end or its kill: whether it was killed.
    bool RunChild(const QString& mode, int killAt, int operation)
    {
        QProcess child;
        // Starts from the parent's own environment, so that library paths and the like still reach
        // the child, and adds the orders to it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_PROC_KIND"), Kind());
        env.insert(QStringLiteral("DN_PROC_DB"), Location);
        env.insert(QStringLiteral("DN_PROC_MODE"), mode);
        env.insert(QStringLiteral("DN_PROC_KILL"), QString::number(killAt));
        // Read by the repost mode only; deletion and rebuild take the whole of 2024 and the book
        // build takes February.
        env.insert(QStringLiteral("DN_PROC_OPERATION"), QString::number(operation));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // The child's error output goes straight to the parent's; its standard output, where
        // Google Test reports, is held back for the message below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ProcessingChild.DISABLED_Run"), QStringLiteral("--gtest_also_run_disabled_tests")});
        // After two minutes this fails but the method goes on; the destructor of QProcess then
        // kills a child that is still running.
        EXPECT_TRUE(child.waitForFinished(120000));
        // Qt reports a process ended by a signal as CrashExit. A failed expectation in the child
        // ends it normally with a non-zero code instead, and the check below turns that into a
        // failure here.
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed)
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return killed;
    }
};

TEST_P(ProcessingProcesses, AKilledRepostingOrDeletionLeavesEveryDocumentAsItWasOrDone)
{
    const int entity = Host->AddLegalEntity(QStringLiteral("КЛ-"), QString());
    const int op = Host->AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Перепроведение с остановом"), QStringLiteral("ДОК.СУМ."));
    QList<int> posted;
    QMap<int, QStringList> entries;
    for (int i = 1; i <= 3; ++i) {
        const int id = WriteDocument(entity, op, QStringLiteral("К%1").arg(i), QDate(2024, 2, i),
                                     {{10.0 * i, "10.01", "60.01"}, {1.5 * i, "41.01", "60.01"}});
        ASSERT_TRUE(PostDocument(id, true));
        posted << id;
        // The entries of the first posting are the measure for every later check. Reposting an
        // unchanged document must give the same entries again, so "as it was" and "done" look
        // alike and one comparison serves after a kill and after the full run.
        entries.insert(id, EntriesOf(id));
    }
    QTemporaryDir dir;
    // Killed at one step after another (the steps of the three unpostings and postings), then
    // run to its end.
    for (const int killAt : {1, 2, 4, 6, 9, 13, 17, 0}) {
        SCOPED_TRACE(killAt);
        const bool killed = RunChild(QStringLiteral("repost"), killAt, op);
        // This also guards the step numbers: each child counts from 1 again, so 17 is a kill only
        // if one run makes at least 17 steps. A run with fewer would end normally and fail here
        // instead of passing untested.
        EXPECT_EQ(killed, killAt != 0);
        for (int id : posted) {
            EXPECT_EQ(JournalState(id), QStringLiteral("1|0")) << id;
            EXPECT_EQ(EntriesOf(id), entries.value(id)) << id;
        }
        // Checked after each kill, not only at the end: entries written without their totals, or
        // totals without their entries, would show here.
        EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    }

    // Deletion: killed before the commit of the second document.
    const QString parts = QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kKind);
    QList<int> marked;
    for (int i = 1; i <= 3; ++i) {
        const int id = WriteDocument(entity, op, QStringLiteral("М%1").arg(i), QDate(2024, 3, i), {{5, "10.01", "60.01"}, {6, "10.01", "60.01"}});
        // These documents are not posted, so this is the single entry each of them has, and a
        // deletion has three tables to empty: the journal, the two rows and this entry.
        AddManualEntry(id, entity, "41.01", "10.01", 1);
        MarkDocument(id, true);
        marked << id;
    }
    for (const int killAt : {2, 1, 0}) {
        SCOPED_TRACE(killAt);
        // The result is not compared here: the check below accepts a document on either side of
        // the deletion, and the loop after the last run demands that all are gone.
        RunChild(QStringLiteral("delete"), killAt, op);
        for (int id : marked) {
            const QString state = QStringLiteral("%1/%2/%3").arg(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_"), id))
                                      .arg(CountRows(parts, QStringLiteral("CONNECT_"), id))
                                      .arg(CountRows(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), QStringLiteral("CONNECT_"), id));
            // Journal record, table rows and entries must go together. A mixture such as 0/2/1,
            // the journal record gone and the rest left behind, fails.
            EXPECT_TRUE(state == QLatin1String("1/2/1") || state == QLatin1String("0/0/0")) << id << " " << state.toStdString();
        }
    }
    for (int id : marked)
        EXPECT_EQ(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_"), id), 0);
    // The posted documents of February lie in the deletion's period too, but carry no mark, so
    // they must survive it.
    for (int id : posted)
        EXPECT_EQ(JournalState(id), QStringLiteral("1|0"));
}

TEST_P(ProcessingProcesses, AKilledTotalsRebuildLeavesTheRegisterAsItWasOrRebuiltWhole)
{
    const int entity = Host->AddLegalEntity(QStringLiteral("ИТ-"), QString());
    const int op = Host->AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Пересчет с остановом"), QStringLiteral("ДОК.СУМ."));
    for (int i = 1; i <= 3; ++i) {
        const int id = WriteDocument(entity, op, QStringLiteral("Т%1").arg(i), QDate(2024, i, 10),
                                     {{10.0 * i, "10.01", "60.01"}, {1.5 * i, "41.01", "60.01"}});
        ASSERT_TRUE(PostDocument(id, true));
    }
    QTemporaryDir dir;
    ASSERT_EQ(TotalsAgainstHledger(dir.path()), QString());
    // Two totals are made wrong so that the rebuild has something to change. Without them the old
    // and the rebuilt register would be equal, and a killed run that had already written part of
    // its work would go unnoticed.
    Spoil(Account("10.01"), 2024, 2, 55);
    Spoil(Account("41.01"), 2024, 3, -4);
    const QStringList spoilt = AllRows(2024);
    // Killed after each stage and before the commit: the register stays as it was.
    for (const int killAt : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(killAt);
        // Unlike reposting, which may leave some documents done, a rebuild is one unit for the
        // whole register: even at the fifth step nothing of it may be visible.
        EXPECT_TRUE(RunChild(QStringLiteral("rebuild"), killAt, op));
        EXPECT_EQ(AllRows(2024), spoilt);
    }
    EXPECT_FALSE(RunChild(QStringLiteral("rebuild"), 0, op));
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
}

// Every book of the purchase book's kind: "its DOCSUM_|the sum of its rows' SUM_|the sources of its
// rows (IDDOCOSN_, sorted)".
QStringList PurchaseBooks(tDocumentsHost::TDocumentsHost& host)
{
    QStringList books;
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(journal.IdTerm(QStringLiteral("IDCODE_"), host.KindId(QStringLiteral("КНИГА_ПОКУПОК"))), true);
    EXPECT_TRUE(journal.Open());
    for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.Next()) {
        const int id = int(journal.GetFieldValue(QStringLiteral("_ID_")).toInt());
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.КНИГА_ПОКУПОК"));
        rows.AddCondition(rows.IdTerm(QStringLiteral("CONNECT_"), id), true);
        EXPECT_TRUE(rows.Open());
        double sum = 0;
        QStringList sources;
        for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.Next()) {
            sum += rows.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            sources << QString::number(rows.GetFieldValue(QStringLiteral("_IDDOCOSN_")).toInt());
        }
        // The ids are sorted as text, "10" before "9". The test's own lists are sorted the same
        // way, and both must keep to one order because they are compared as strings.
        sources.sort();
        // Two decimals make the stored total and the added-up sum comparable as text, without the
        // noise of adding doubles.
        books << QStringLiteral("%1|%2|%3")
                     .arg(journal.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 0, 'f', 2)
                     .arg(sum, 0, 'f', 2)
                     .arg(sources.join(QLatin1Char(',')));
    }
    return books;
}

TEST_P(ProcessingProcesses, AKilledBookBuildLeavesEverySourceInItsBookWholeOrOut)
{
    const int entity = Host->AddLegalEntity(QStringLiteral("КП-"), QString());
    TDnDataSet* options = Host->DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    options->Edit();
    options->SetFieldValue(QStringLiteral("_BDATEITOG_"), cds::Value(QDate(2024, 1, 1)));
    options->SetFieldValue(QStringLiteral("_EDATEITOG_"), cds::Value(QDate(2024, 12, 31)));
    options->Post();
    // The child is another process with a host of its own and sees only what is stored, so the
    // period has to be written out before it starts.
    ASSERT_TRUE(options->ApplyUpdates(false));
    // Two invoices and a corrected one, whose unit writes the reversal of January's invoice too.
    auto invoice = [&](const QString& number, const QDate& date, double net, const tDocumentFixture::TFieldValues& header) {
        auto doc = tDocumentFixture::NewDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), date, number, entity);
        // The tax is 18 percent of the net, in step with the rate set on the next line: a net of
        // 100 gives 18.
        tDocumentFixture::AddRow(*doc, 1, net, 1, net * 0.18);
        tDocumentFixture::SetValue(doc->Rows, "_STNDS_", cds::Value(18.0));
        doc->RecalcDocSumFromRows(false);
        return tDocumentFixture::WritePostedDocument(
            *doc, {{QStringLiteral("_SFDATE_"), cds::Value(date)}, {QStringLiteral("_SFNUM_"), cds::Value(number)}}, header);
    };
    const int january = invoice(QStringLiteral("Я-1"), QDate(2024, 1, 15), 1000, {});
    const int first = invoice(QStringLiteral("Ф-1"), QDate(2024, 2, 5), 100, {});
    const int corrected = invoice(QStringLiteral("Ф-2"), QDate(2024, 2, 6), 1200,
                                  {{QStringLiteral("_ISISPRAV_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_IDDOCOSN_"), cds::Value(january)}});
    const int third = invoice(QStringLiteral("Ф-3"), QDate(2024, 2, 7), 300, {});
    // The sources a book may hold: the units in their order, each whole (sorted as PurchaseBooks gives them).
    auto sources = [](QStringList ids) {
        ids.sort();
        return ids.join(QLatin1Char(','));
    };
    const QString one = sources({QString::number(first)});
    // January's invoice and its correction come in together; a book with only one of them holds
    // half a unit and matches none of the three lists.
    const QString two = sources({QString::number(first), QString::number(january), QString::number(corrected)});
    const QString whole = sources({QString::number(first), QString::number(january), QString::number(corrected), QString::number(third)});
    // Killed inside each of the three units, before and after the book is written: every book left
    // holds whole units, its total equals its rows, and no book stays without rows.
    for (const int killAt : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(killAt);
        // Two steps fall in each unit: 1 and 2 in the first, 3 and 4 in the second, 5 and 6 in the
        // third.
        EXPECT_TRUE(RunChild(QStringLiteral("books"), killAt, 0));
        // No book at all is accepted after a kill, as the loop then has nothing to check. A book
        // without rows is not: its list of sources is empty and matches none of the three.
        for (const QString& book : PurchaseBooks(*Host)) {
            const QStringList parts = book.split(QLatin1Char('|'));
            EXPECT_EQ(parts.value(0), parts.value(1)) << book.toStdString();
            EXPECT_TRUE(QStringList({one, two, whole}).contains(parts.value(2))) << book.toStdString();
        }
    }
    EXPECT_FALSE(RunChild(QStringLiteral("books"), 0, 0));
    const QStringList books = PurchaseBooks(*Host);
    ASSERT_FALSE(books.isEmpty());
    // The last run's book holds every unit: 100 - 1000 + 1200 + 300.
    EXPECT_TRUE(books.contains(QStringLiteral("600.00|600.00|") + whole)) << books.join('\n').toStdString();
}

// Runs each test above once per storage. The string is what Kind returns and what the child gets
// in DN_PROC_KIND; SetUp takes any value but INTERBASE for a folder.
INSTANTIATE_TEST_SUITE_P(Storages, ProcessingProcesses, ::testing::Values("DBF", "INTERBASE"));

}  // namespace tProcessingProcesses
