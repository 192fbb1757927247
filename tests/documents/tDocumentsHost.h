#pragma once
// A documents configuration without a screen: the program's own data dictionary and seed rows, an
// embedded Firebird database (or one on a test server) or a dBASE folder holding every table the
// documents use, and a console that has opened its cached data sets. Shared by the document tests,
// their helper process and the benchmarks.

#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QTemporaryDir>
#include <QVariant>

namespace tDocumentsHost {

class TDocumentsHost : public TAppConsole
{
public:
    // kind "INTERBASE" (location: a database file or a server's database name) or "DBF" (a folder).
    TDocumentsHost(const QString& kind, const QString& location);
    ~TDocumentsHost() override;

    // Connects (creating the database and its tables first when create is set) and opens the
    // cached data sets. False with the reason in Error.
    bool Open(bool create);
    QString Error;
    QString Kind;
    QString Location;

    // Runs a statement on the configuration's database through the data layer's storage
    // (committed at once).
    void Exec(const QString& statement, const QVariantList& params = {});
    // One row of a reference book or table by key, values by column name; the new ID_.
    int AddRow(const QString& tableKey, const QVariantMap& values);
    // The legal entity with its number prefix and suffix.
    int AddLegalEntity(const QString& prefix, const QString& suffix);
    // The id of a document kind by its text.
    int KindId(const QString& kind);
    // Every kind of the catalogue.
    QStringList Kinds();
    // A business operation of the kind with one entry template per row: the formula's sum from
    // the row's debit account (СчТЧ) to its credit account (КСчТЧ), described "По строке"; its id.
    int AddRowEntryOperation(const QString& kind, const QString& name, const QString& formula);


private:
    QTemporaryDir FProgramDir;
    bool CreateTables();
};

// The folder of the program's data dictionary and seed rows in the source tree.
QString DictionaryFolder();
QString SeedFolder();

}  // namespace tDocumentsHost
