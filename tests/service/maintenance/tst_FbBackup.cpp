// The engine's backup and restore through its services: the output they report line by line,
// and a restore that does not reach its closing line.
#include "service/maintenance/tRestructFixture.h"

#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uFbBackup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tst_fbbackup {

using namespace tRestructFixture;

class FbBackupLines : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TFbConnectParams db;

    // A database whose backup and restore report some thousand lines.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = {dir.filePath(QStringLiteral("book.fdb")), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1};
        TFbCreateParams create;
        create.DatabaseName = db.DatabaseName;
        create.User = db.User;
        create.Password = db.Password;
        TFbDatabase::Create(create);
        QStringList ddl;
        for (int t = 0; t < 60; ++t)
            ddl << QStringLiteral("create table T%1 (ID_ integer, CODE_ varchar(10), DESCR_ varchar(40), SUM_ double precision, "
                                  "DOCDATE_ date, NOTE_ varchar(80))")
                       .arg(t);
        FbExec(db.DatabaseName, ddl);
        QStringList rows;
        for (int t = 0; t < 60; ++t)
            rows << QStringLiteral("insert into T%1 (ID_, DESCR_) values (%1, 'Строка')").arg(t);
        FbExec(db.DatabaseName, rows);
    }
};

TEST_F(FbBackupLines, EveryLineComesAloneAndBothRunsReachTheirClosingLine)
{
    const QString gbk = dir.filePath(QStringLiteral("book.gbk"));
    QStringList backup;
    FbServiceBackup(db, gbk, [&](const QString& line) { backup << line; });
    QStringList restore;
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    FbServiceRestore(db, gbk, restored, 0, false, [&](const QString& line) { restore << line; });
    for (const QStringList* lines : {&backup, &restore}) {
        qsizetype chars = 0;
        for (const QString& line : *lines) {
            EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
            EXPECT_TRUE(line.startsWith(QStringLiteral("gbak:"))) << line.toStdString();
            chars += line.size();
        }
        EXPECT_GT(chars, 40000);
    }
    EXPECT_TRUE(backup.constLast().contains(QStringLiteral("closing file, committing, and finishing"))) << backup.constLast().toStdString();
    EXPECT_EQ(restore.filter(QStringLiteral("finishing, closing, and going home")).size(), 1) << restore.join(QLatin1Char('\n')).toStdString();
    TFbConnectParams copy = db;
    copy.DatabaseName = restored;
    EXPECT_EQ(FbTableRowCounts(copy), FbTableRowCounts(db));
}

TEST_F(FbBackupLines, ARestoreOfACutBackupFailsWithoutItsClosingLine)
{
    const QString gbk = dir.filePath(QStringLiteral("book.gbk"));
    FbServiceBackup(db, gbk);
    QFile whole(gbk);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.gbk"));
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(whole.read(whole.size() * 3 / 4));
    half.close();
    QStringList lines;
    try {
        FbServiceRestore(db, cut, dir.filePath(QStringLiteral("cut.fdb")), 0, false, [&](const QString& line) { lines << line; });
        ADD_FAILURE() << "a cut backup restored";
    } catch (const EFirebirdError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("going home"))) << line.toStdString();
}

}  // namespace tst_fbbackup
