/*
 * Gives the startup tests a temporary program folder with the demo configuration, and access to
 * its database. The constructor copies the dictionary and lays out the configuration, and
 * Console() then opens it, creates the database on request and connects. The remaining functions
 * reach the same database file through short connections of their own, so it has to exist before
 * they are called, and they see only committed data.
 */
#include "tStartupFixture.h"

#include "core/data/uDataContext.h"
#include "platform/firebird/uFbClient.h"
#include "shell/startup/uDemoConfiguration.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tStartupFixture {

TStartupFolder::TStartupFolder()
{
    const QDir dict(QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    for (const QString& f : dict.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(dict.filePath(f), Dir.filePath(f));
    uDemoConfiguration::CreateIfMissing(Dir.path());
}

QString TStartupFolder::DbName() const
{
    return Dir.path() + QStringLiteral("/demo/Data/CDebeton.gdb");
}

std::unique_ptr<TTestConsole> TStartupFolder::Console(const QStringList& params, bool createDatabase)
{
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(Dir.path(), params));
    EXPECT_TRUE(console->Config()->OpenConfiguration(uDemoConfiguration::SectionName()));
    // Creates only what is missing, so a test may ask for a second console on the same folder and
    // keep its data.
    if (createDatabase && uDemoConfiguration::DatabaseMissing(*console->Config()))
        EXPECT_TRUE(uDemoConfiguration::CreateDatabase(*console));
    EXPECT_TRUE(console->Connect());
    // The context receives a plain pointer while the caller owns the console, so the console must
    // outlive every use of the context.
    SetDnDataContext(console.get());
    return console;
}

void TStartupFolder::Exec(const QStringList& statements) const
{
    tConsoleFixture::ExecSql(DbName(), statements);
}

QVariant TStartupFolder::Value(const QString& sql) const
{
    TFbDatabase db;
    db.Attach({DbName(), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    const QVariant v = FbQueryValue(tr, sql);
    tr.Commit();
    return v;
}

void AddUser(const TStartupFolder& folder, int id, const QString& code, const QString& name, const QString& storedPassword,
             bool admin)
{
    TFbDatabase db;
    db.Attach({folder.DbName(), QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    // The values travel as parameters, so quotes in a name need no escaping. The password is
    // stored exactly as given, and admin becomes the text 1 or 0.
    FbExecute(tr,
              QStringLiteral("insert into SET0003 (ID_, CODE_, DESCR_, ELEMENT_, DEL_, PASSWORD_, ISADMIN_) values (?, ?, ?, '1', '0', ?, ?)"),
              {id, code, name, storedPassword, admin ? QStringLiteral("1") : QStringLiteral("0")});
    tr.Commit();
}

}  // namespace tStartupFixture
