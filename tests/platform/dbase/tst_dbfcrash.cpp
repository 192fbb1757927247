// A writer killed at random moments of its saves leaves the table readable, its header
// matching its records, every committed save whole and every other record unchanged.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

using namespace dbase;

namespace {

// Kills programs in the middle of saving and checks what the next opener of their tables finds.
// The writers are disabled tests of this same program, started as child processes that get their
// table or folder from an environment variable and save until they are killed. Every save raises a
// counter in record 1 and appends records carrying the new number, so the parent can work out from
// the record count alone what each record must hold. Further tests read while a writer is running,
// kill saves that span two tables, and check when a commit marker is removed.
constexpr int FixedRows = 10;
// More than one, so that a save written in part shows up as a record count that does not divide
// evenly.
constexpr int RowsPerSave = 3;

std::vector<TDbfFieldDef> CrashFields()
{
    return {TDbfFieldDef::Numeric("BATCH_", 10, 0), TDbfFieldDef::Char("TEXT_", 30), TDbfFieldDef::Memo("NOTE_")};
}

QString FixedText(int i) { return QStringLiteral("неизменная строка %1").arg(i); }

} // namespace

// A child program: saves forever. Each save sets the batch number of record 1 and appends
// RowsPerSave records of that batch, with memos.
TEST(DbfChild, DISABLED_Writer)
{
    const QString path = qEnvironmentVariable("DN_DBF_TABLE");
    ASSERT_FALSE(path.isEmpty());
    TDbfTable t(path);
    t.Open();
    for (;;) {
        TDbfTransaction tr(t);
        // Taken from the table and not kept in a variable, so a writer started after a kill
        // carries on from the last save that survived.
        const int batch = int(tr.Record(1).Number(0)) + 1;
        // The memo is 1 to 7 copies long, depending on the batch (batch 6 gives 7, batch 7 gives
        // 1), so the same record's memo both grows and shrinks between saves.
        tr.Update(1, {{0, batch}, {2, QStringLiteral("последняя партия %1").arg(batch).repeated(batch % 7 + 1)}});
        for (int k = 0; k < RowsPerSave; ++k)
            tr.Append({{0, batch}, {1, QStringLiteral("партия %1 строка %2").arg(batch).arg(k)},
                       {2, QStringLiteral("примечание ").repeated(k * 20 + 1)}});
        tr.Commit();
    }
}

namespace {

// Runs the child writer and, once it is saving (the file grows), kills it a random moment of
// up to maxDelayMs later.
void KillWhileSaving(const QString& child, const QMap<QString, QString>& env, const QString& growing, int maxDelayMs, bool& killed)
{
    // The outcome goes back through a reference because the ASSERT macros return without a value
    // and need a void function.
    std::unique_ptr<QProcess> p(dbftest::StartSelf(child, env));
    ASSERT_TRUE(p->waitForStarted(10000));
    const qint64 size = QFileInfo(growing).size();
    QElapsedTimer started;
    started.start();
    // Growth of the file shows that the child has got through starting up and is writing. After 20
    // seconds without any, the kill goes ahead all the same.
    while (QFileInfo(growing).size() == size && started.elapsed() < 20000)
        QThread::msleep(1);
    // The upper bound is excluded: 150 gives 0 to 149 ms.
    QThread::msleep(QRandomGenerator::global()->bounded(maxDelayMs));
    ::kill(pid_t(p->processId()), SIGKILL);
    ASSERT_TRUE(p->waitForFinished(10000));
    // Death by a signal counts as a crash exit. A child that ended by itself, say on a failed
    // assertion, does not count as killed.
    killed = p->exitStatus() == QProcess::CrashExit;
}

// Lays out what the checks rely on: record 1 is the counter, at 0, and records 2 to 11 are the
// fixed rows with batch -1, which no save touches.
void MakeCrashTable(const QString& path)
{
    TDbfTable::Create(path, CrashFields(), TDbfLevel::dBase4);
    {
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        tr.Append({{0, 0}, {1, QStringLiteral("счётчик")}});
        for (int i = 0; i < FixedRows; ++i)
            tr.Append({{0, -1}, {1, FixedText(i)}, {2, FixedText(i).repeated(30)}});
        tr.Commit();
        // The keys repeat, since the ten fixed rows share -1 and each save adds three rows of one
        // number, so the index must accept duplicates.
        t.AddIndex(QStringLiteral("BATCH_"), QStringLiteral("BATCH_"), false, false);
    }
}

} // namespace

TEST(DbfCrash, WriterKilledInTheMiddleOfSavesLeavesConsistentTables)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CRASH.DBF");
    MakeCrashTable(path);
    int lastBatch = 0;
    int kills = 0;
    int interrupted = 0;
    // The same table goes through all the rounds, so damage or a lost save in one round would
    // carry over to the next.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(KillWhileSaving(QStringLiteral("DbfChild.DISABLED_Writer"), {{QStringLiteral("DN_DBF_TABLE"), path}},
                                                path, 150, killed));
        kills += killed ? 1 : 0;

        TDbfTable t(path);
        // Has to be looked at before Open, which finishes the recovery and removes the journal.
        if (QFile::exists(t.CompanionPath("JNL")))
            ++interrupted;  // killed inside a save: the opener rolls it back
        ASSERT_NO_THROW(t.Open());
        EXPECT_FALSE(QFile::exists(t.CompanionPath("JNL")));
        const uint32_t count = t.RecordCount();
        // The extra byte is the end-of-file mark after the last record. Anything left over from an
        // append that was rolled back would make the file longer than this.
        EXPECT_EQ(QFileInfo(path).size(), t.HeaderLength() + qint64(count) * t.RecordLength() + 1);
        ASSERT_EQ((count - 1 - FixedRows) % RowsPerSave, 0u);
        // With 26 records, 15 remain after the counter and the fixed rows, which makes 5 saves.
        const int batches = int(count - 1 - FixedRows) / RowsPerSave;
        // May stay equal, as the kill can fall before a new save is complete, but a save found in
        // an earlier round must not disappear.
        EXPECT_GE(batches, lastBatch);
        lastBatch = batches;
        uint32_t n = 0;
        t.Scan([&](const TDbfRecord& r) {
            ++n;
            EXPECT_FALSE(r.Deleted());
            if (n == 1) {
                EXPECT_EQ(int(r.Number(0)), batches);
            } else if (n <= 1 + FixedRows) {
                // Records 2 to 11 hold the fixed texts 0 to 9.
                EXPECT_EQ(r.Text(1), FixedText(int(n) - 2));
                EXPECT_EQ(r.Value(2).toString(), FixedText(int(n) - 2).repeated(30));
            } else {
                // Record 12 gives batch 1 and k 0, record 14 batch 1 and k 2, record 15 batch 2
                // and k 0.
                const int batch = int(n - 2 - FixedRows) / RowsPerSave + 1;
                const int k = int(n - 2 - FixedRows) % RowsPerSave;
                EXPECT_EQ(int(r.Number(0)), batch);
                EXPECT_EQ(r.Text(1), QStringLiteral("партия %1 строка %2").arg(batch).arg(k));
                EXPECT_EQ(r.Value(2).toString(), QStringLiteral("примечание ").repeated(k * 20 + 1));
            }
            return true;
        });
        EXPECT_EQ(n, count);
        ASSERT_NE(t.Indexes(), nullptr);
        EXPECT_EQ(t.Indexes()->Tags().size(), 1u);
        if (HasFailure())
            break;
    }
    RecordProperty("batches", lastBatch);
    RecordProperty("kills", kills);
    RecordProperty("interrupted", interrupted);
    // Without a kill and at least one surviving save, the checks above would have proved nothing
    // about recovery.
    EXPECT_GT(kills, 0);
    EXPECT_GT(lastBatch, 0);
    // An independent reader agrees.
    const QString out = dbftest::RunPython(QStringLiteral("import sys, dbfread\nprint(len(list(dbfread.DBF(sys.argv[1], encoding='cp866'))))"), {path});
    EXPECT_EQ(out.trimmed().toInt(), 1 + FixedRows + RowsPerSave * lastBatch);
}

TEST(DbfCrash, ReaderInAnotherProgramNeverSeesHalfASave)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/SHARED.DBF");
    MakeCrashTable(path);
    std::unique_ptr<QProcess> child(dbftest::StartSelf(QStringLiteral("DbfChild.DISABLED_Writer"),
                                                       {{QStringLiteral("DN_DBF_TABLE"), path}}));
    ASSERT_TRUE(child->waitForStarted(10000));
    // One open table serves all the scans, so each scan has to notice the records the other
    // program has added since the last one.
    TDbfTable t(path);
    t.Open();
    QElapsedTimer timer;
    timer.start();
    int scans = 0;
    int lastBatch = 0;
    // Scans for at least 1.5 seconds, and for up to 20 if the child has not completed its first
    // save by then.
    while (timer.elapsed() < 1500 || (lastBatch == 0 && timer.elapsed() < 20000)) {
        int counter = -1;
        uint32_t n = 0;
        int maxBatch = 0;
        t.Scan([&](const TDbfRecord& r) {
            ++n;
            if (n == 1)
                counter = int(r.Number(0));
            else if (n > 1 + FixedRows)
                maxBatch = std::max(maxBatch, int(r.Number(0)));
            return true;
        });
        ASSERT_EQ((n - 1 - FixedRows) % RowsPerSave, 0u) << "a save seen in part";
        // Record 1 is read first and the appended rows last, so a save landing during the scan
        // would leave the counter behind the rows. With 23 records, the counter must be 4.
        ASSERT_EQ(counter, int(n - 1 - FixedRows) / RowsPerSave);
        ASSERT_EQ(maxBatch, counter);
        EXPECT_GE(counter, lastBatch);
        lastBatch = counter;
        ++scans;
    }
    ::kill(pid_t(child->processId()), SIGKILL);
    child->waitForFinished(10000);
    EXPECT_GT(lastBatch, 0);
    RecordProperty("scans", scans);
}

// ---- saves over two tables: the folder's transaction and its marker

namespace {

const QStringList PairTables{QStringLiteral("PAIRA"), QStringLiteral("PAIRB")};

QStringList MarkersIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("DN*.TXN")}, QDir::Files);
}

} // namespace

// A child program: saves forever, each save counting up record 1 of both tables and appending
// a record to each, committed together.
TEST(DbfChild, DISABLED_PairWriter)
{
    const QString folder = qEnvironmentVariable("DN_DBF_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    TDbfDatabase db(folder);
    for (;;) {
        ASSERT_TRUE(db.StartTransaction());
        for (const QString& name : PairTables) {
            // The transaction belongs to the database, so it is not committed here; db.Commit()
            // below completes both tables together.
            TDbfTransaction& tr = db.BeginTableTransaction(db.Table(name));
            // Each table counts from its own record 1. Once one of them lost a save, the two
            // counters would stay apart and the parent would see it.
            const int batch = int(tr.Record(1).Number(0)) + 1;
            tr.Update(1, {{0, batch}});
            tr.Append({{0, batch}, {1, QStringLiteral("сохранение %1").arg(batch).repeated(4)}});
        }
        db.Commit();
    }
}

// Killed at random moments of its two-table saves, the writer leaves both tables at the same
// save once they are opened again, and no marker outlives the recovery that finished with it.
TEST(DbfCrash, PairWriterKilledLeavesBothTablesAtOneSaveAndNoMarker)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const QString& name : PairTables) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".DBF");
        TDbfTable::Create(path, {TDbfFieldDef::Numeric("BATCH_", 10, 0), TDbfFieldDef::Char("TEXT_", 60)}, TDbfLevel::dBase4);
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        tr.Append({{0, 0}, {1, QStringLiteral("счётчик")}});
        tr.Commit();
    }
    const QString pathA = folder + QStringLiteral("/PAIRA.DBF");
    int kills = 0;
    int markersFound = 0;
    int lastBatch = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(KillWhileSaving(QStringLiteral("DbfChild.DISABLED_PairWriter"), {{QStringLiteral("DN_DBF_FOLDER"), folder}},
                                                pathA, 60, killed));
        kills += killed ? 1 : 0;
        // Counted before the database is opened, because opening it clears them away. The number
        // is only recorded: a kill between two commits leaves no marker.
        markersFound += int(MarkersIn(folder).size());

        TDbfDatabase db(folder);
        std::vector<int> counters;
        for (const QString& name : PairTables) {
            TDbfTable& t = db.Table(name);
            // No save writes -1, so a table that lost its first record cannot pass for one with no
            // saves.
            int counter = -1;
            uint32_t n = 0;
            int maxBatch = 0;
            t.Scan([&](const TDbfRecord& r) {
                ++n;
                if (n == 1)
                    counter = int(r.Number(0));
                else
                    maxBatch = std::max(maxBatch, int(r.Number(0)));
                return true;
            });
            // One record per save after the counter: a counter of 7 needs 8 records.
            EXPECT_EQ(int(n) - 1, counter) << name.toStdString();
            EXPECT_EQ(maxBatch, counter) << name.toStdString();
            counters.push_back(counter);
        }
        ASSERT_EQ(counters[0], counters[1]) << "one table kept a save the other lost";
        EXPECT_GE(counters[0], lastBatch);
        lastBatch = counters[0];
        // Checked after both tables have been read, when neither of them has any recovery left
        // that needs a marker or journal.
        EXPECT_EQ(MarkersIn(folder), QStringList());
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.JNL")}, QDir::Files), QStringList());
        if (HasFailure())
            break;
    }
    RecordProperty("kills", kills);
    RecordProperty("markersFound", markersFound);
    RecordProperty("batches", lastBatch);
    EXPECT_GT(kills, 0);
    EXPECT_GT(lastBatch, 0);
}

// A marker whose program still holds it belongs to a running commit and stays; once the lock
// is gone and no journal names it, the next opener of the folder removes it.
TEST(DbfCrash, HeldMarkerStaysAndAFinishedOneGoes)
{
    QTemporaryDir dir;
    const QString marker = dir.path() + QStringLiteral("/DN1_2_3.TXN");
    TDbfFile held;
    ASSERT_TRUE(held.Open(marker, TDbfFile::omCreateNew));
    // 0 means the lock was obtained. It stands in for a program that is still committing.
    ASSERT_EQ(held.TryLock(DbfMarkerLockOffset, 1, true), 0);
    { TDbfDatabase db(dir.path()); }
    // The database was only created and destroyed, with no table asked for, so opening the folder
    // is enough to trigger the check for old markers.
    EXPECT_TRUE(QFileInfo::exists(marker));
    // Closing the file gives up the lock, and with no journal in the folder nothing refers to the
    // marker any more.
    held.Close();
    { TDbfDatabase db(dir.path()); }
    EXPECT_FALSE(QFileInfo::exists(marker));
}
