#pragma once
// A program folder for the start-up tests: the shipped data dictionary beside the program and the
// demo configuration, whose embedded Firebird database is created on demand.

#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/tConsoleFixture.h"

#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace tStartupFixture {

using TTestConsole = tConsoleFixture::TTestConsole;

class TStartupFolder
{
public:
    TStartupFolder();
    QTemporaryDir Dir;
    QString Path() const { return Dir.path(); }
    QString DbName() const;
    // A console on the demo configuration; with createDatabase the database is made first. The
    // console is connected and is the data layer's context.
    std::unique_ptr<TTestConsole> Console(const QStringList& params = {}, bool createDatabase = true);
    void Exec(const QStringList& statements) const;
    QVariant Value(const QString& sql) const;
};

// Inserts a user row (ELEMENT_ "1", DEL_ "0") with a stored password as given.
void AddUser(const TStartupFolder& folder, int id, const QString& code, const QString& name, const QString& storedPassword,
             bool admin = false);

}  // namespace tStartupFixture
