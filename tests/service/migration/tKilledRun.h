#pragma once
// The scaffolding of the kill tests: a configuration of its own on a Firebird server of the
// test's own or in a dBASE folder, a child process running a disabled test of the same program
// over it (told the storage by MIGR_KIND and MIGR_DB), and the child's own opening of it.

#include "tMigrationFixture.h"

#include "../../shell/console/tFbTestServer.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace tMigration {

// The child's configuration, opened, its rights hooks off; null (the test failed) when it does
// not open or the test was not started by a kill test.
std::unique_ptr<tDocumentsHost::TDocumentsHost> OpenChildHost();

// A run of the migration that reports nothing (the child's and the continued run's).
std::unique_ptr<TUpgrade> NewUpgrade();

class TKilledSuite : public ::testing::TestWithParam<const char*>
{
protected:
    tFbTestServer::TFbTestServer Server;
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;

    QString Kind() const { return QString::fromLatin1(GetParam()); }
    // Makes and opens the configuration (the database of that name on Firebird).
    void OpenStorage(const QString& databaseName);
    void TearDown() override { Host.reset(); }
    // Runs the disabled test with the variables given (the database closed meanwhile on
    // Firebird); true when the child was killed.
    bool RunChild(const QString& test, const QProcessEnvironment& variables);
};

}  // namespace tMigration
