// The engine's backup and restore through its services: the output they report line by line,
// and a restore that does not reach its closing line.
#include "service/maintenance/tRestructFixture.h"

#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uFbBackup.h"

#include <ibase.h>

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

// The answers of the service manager as it sends them: a line, then the marks after it. An empty
// line while the action still runs (a busy engine answers before the next line is written) is no
// end of the output: taking it for one failed a sound restore as "не завершено".
TEST(FbServiceLines, AnEmptyLineEndsTheOutputOnlyWhenNothingSaysTheActionStillRuns)
{
    auto reply = [](const QByteArray& text, std::initializer_list<char> after) {
        QByteArray r;
        r.append(static_cast<char>(isc_info_svc_line));
        r.append(static_cast<char>(text.size() & 0xFF));
        r.append(static_cast<char>(text.size() >> 8));
        r.append(text);
        for (char c : after)
            r.append(c);
        return r;
    };
    const QByteArray longLine(300, 'x');
    const struct {
        const char* Name;
        QByteArray Reply;
        TFbServiceLine::TState State;
        QString Text;
        bool Cut = false;   // the answer ends where its bytes end (no rest of the buffer)
    } cases[] = {
        {"a line", reply("gbak: restoring table T1", {isc_info_end}), TFbServiceLine::Line, QStringLiteral("gbak: restoring table T1")},
        {"a line of Cyrillic text", reply("строка", {isc_info_end}), TFbServiceLine::Line, QStringLiteral("строка")},
        {"a line past 255 bytes", reply(longLine, {isc_info_end}), TFbServiceLine::Line, QString::fromLatin1(longLine)},
        {"an empty line at the end", reply("", {isc_info_end}), TFbServiceLine::Finished, QString()},
        {"an empty line, data not ready", reply("", {isc_info_data_not_ready, isc_info_end}), TFbServiceLine::NotYet, QString()},
        {"an empty line, timeout", reply("", {isc_info_svc_timeout, isc_info_end}), TFbServiceLine::NotYet, QString()},
        {"no line item", QByteArray(1, static_cast<char>(isc_info_end)), TFbServiceLine::Finished, QString()},
        {"a length past the answer", reply("abc", {}).left(4), TFbServiceLine::Finished, QString(), true},
    };
    for (const auto& c : cases) {
        QByteArray buffer = c.Reply;
        if (!c.Cut)
            buffer.append(QByteArray(64, '\0'));   // the rest of the query's buffer
        const TFbServiceLine line = FbServiceLineOf(buffer.constData(), size_t(buffer.size()));
        EXPECT_EQ(line.State, c.State) << c.Name;
        EXPECT_EQ(line.Text, c.Text) << c.Name;
    }
}

}  // namespace tst_fbbackup
