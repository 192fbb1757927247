#pragma once
// A small accounting configuration for the console's services: a dictionary of the books the
// console caches plus a few of its own, a Firebird database made by the test with a chart of
// accounts with analytics, reference books with groups, currency rates and prices, and a console
// that has run its start (cached data sets, chart and snapshot).

#include "shell/console/uAppConsole.h"

#include "core/util/uMessageBox.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace tServicesFixture {

// Catalogue ids of the fixture's books.
enum TBookId : int {
    BookCatalogue = 1, BookChart = 2, BookTest = 3, BookCurrency = 4, BookKBK = 5, BookKOSGU = 6,
    BookNom = 7, BookMat = 8, BookKag = 9, BookPersons = 10, BookEmployees = 11, BookShared = 12,
    BookPriceTypes = 13, BookEntities = 14, BookFlat = 15, BookBanks = 16,
};

class TServicesConsole : public TAppConsole
{
public:
    using TAppConsole::TAppConsole;
};

class TConfiguration
{
public:
    // A configuration on "INTERBASE" (embedded Firebird) or "DBF" (a dBASE folder); shipped: with
    // the dictionary and seed rows of data/ and no tables (a restructuring makes them).
    explicit TConfiguration(const QString& kind = QStringLiteral("INTERBASE"), bool budget = false, bool shipped = false);
    ~TConfiguration();

    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TServicesConsole> Console;
    QString Failure;   // why the configuration could not be made

    QString UserFolder() const { return Dir.path() + QStringLiteral("/user/"); }
    // Runs statements against the configuration's database (Firebird) or folder (dBASE).
    void Exec(const QStringList& statements);
    // Fills the flat book SPR0015 with elements numbered 1..rows at the top ("Элемент номер N",
    // codes padded to six digits, ids from 10001).
    void FillFlatBook(int rows);
    // Starts the console: connects and runs its creation.
    bool Start();

private:
    void WriteDictionary();
    void CreateTables();
    void ExecDbf(const QStringList& statements);
    void FillRows(bool budget);
};

// A suite whose tests share one started configuration (non-budget or budget; Firebird or dBASE).
template <bool Budget, bool Dbf = false>
class TStartedSuite : public ::testing::Test
{
protected:
    static TConfiguration* Config;
    static bool Started;
    static void SetUpTestSuite()
    {
        Config = new TConfiguration(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE"), Budget);
        TScriptedMessageBoxes boxes;
        Started = Config->Start();
    }
    static void TearDownTestSuite()
    {
        delete Config;
        Config = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Config->Failure.isEmpty()) << Config->Failure.toStdString();
        ASSERT_TRUE(Started);
    }
    TAppConsole& Console() { return *Config->Console; }
};

template <bool Budget, bool Dbf> TConfiguration* TStartedSuite<Budget, Dbf>::Config = nullptr;
template <bool Budget, bool Dbf> bool TStartedSuite<Budget, Dbf>::Started = false;

}  // namespace tServicesFixture
