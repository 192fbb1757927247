#pragma once
// A configuration for the protocol and list-window tests: a dictionary built in code with the
// protocol, its archive, the filter work table and a small reference book, over an embedded
// Firebird database made by the test, and a data context with the console's switches.

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnCustomAggregate.h"
#include "platform/firebird/uFbClient.h"

#include <QHash>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

class TDnStorage;

namespace tProtocolFixture {

class TProtocolContext : public TDnDataContext
{
public:
    TProtocolContext();
    ~TProtocolContext() override;

    QTemporaryDir Dir;
    TDataDictionary Dict;
    TFbConnectParams Params;
    TFbDatabase Db;
    std::unique_ptr<TFbTransaction> Tr;
    std::unique_ptr<TDnStorage> Store;
    QHash<QString, QString> Options;
    QHash<int, int> Ids;
    QStringList ErrorLog;
    QString Failure;
    int UserId = 5;

    QString DatabaseKind() const override { return QStringLiteral("INTERBASE"); }
    QString ProgramFolder() const override { return Dir.path() + QStringLiteral("/"); }
    QString DataFolder() const override { return Dir.path() + QStringLiteral("/"); }
    QString UserFolder() const override { return Dir.path() + QStringLiteral("/"); }
    TDnStorage* Storage() override { return Store.get(); }
    TDataDictionary& Dictionary() override { return Dict; }
    QString GeneralOption(const QString& name) const override { return Options.value(name); }
    int CurrentUserId() const override { return UserId; }
    int NextTableId(int tableNumber, bool* ok) override;
    void WriteErrorLog(const QString& line) override { ErrorLog << line; }

    // Runs statements in a transaction of their own (committed).
    void Exec(const QStringList& statements, const QVariantList& params = {});
    // One value of a query.
    QVariant Query(const QString& sql);
    int Count(const QString& table, const QString& condition = QString());
};

// A reference book aggregate over "СПРАВОЧНИК.ТЕСТ" (SPR0101).
class TTestBook : public TCustomAggregate
{
public:
    explicit TTestBook(QObject* owner = nullptr);
    void DefinePrintValues(const QString&) override {}
};

// Installs the context, the Firebird archiver of its database and scripted message boxes for a test.
class TProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TProtocolContext> Ctx;
};

} // namespace tProtocolFixture
