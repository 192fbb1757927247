#pragma once
// A documents configuration without a screen: the program's own data dictionary and seed rows, an
// embedded Firebird database (or one on a test server) or a dBASE folder holding every table the
// documents use, and a console that has opened its cached data sets. Shared by the document tests,
// their helper process and the benchmarks.

#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QHash>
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
    // Rows of one table written together and the cached sets refreshed once; their ids in order
    // (empty when the table cannot be opened or the rows were not saved). An ID_ among the values
    // is kept.
    QList<int> AddRows(const QString& tableKey, const QList<QVariantMap>& rows);
    // The legal entity with its number prefix and suffix.
    int AddLegalEntity(const QString& prefix, const QString& suffix);
    // The id of a document kind by its text.
    int KindId(const QString& kind);
    // Every kind of the catalogue.
    QStringList Kinds();
    // A business operation of the kind with one entry template per row: the formula's sum from
    // the row's debit account (СчТЧ) to its credit account (КСчТЧ), described "По строке"; an
    // operation of the mode the configuration is in. Its id.
    int AddRowEntryOperation(const QString& kind, const QString& name, const QString& formula);

    // Budget mode switched on or off as a start of the program in that mode finds it: the general
    // option (in the console's copy), the console's flag, the cached business operations of the
    // mode, and the mode's chart of accounts read from the database and its copy in the user's
    // folder written anew. The first time on, the
    // budget configuration is made: a budget chart (groups "105", "105.36", ... and their accounts
    // by source of finance "105.36.1" БТ, "105.36.2" ВБ, ...; КБК and КОСГУ the first two
    // analytics, counterparty and contract next on the settlement accounts), budget codes, the
    // КОСГУ articles and the КОСГУ settings of the account groups. False with Error set when
    // something of it could not be made.
    bool SetBudgetMode(bool on);
    // An account of the budget chart by its code ("302.34.2"); 0 when there is none.
    int BudgetAccount(const QString& code) const;
    // A budget classification code of the configuration ("КБК") or a КОСГУ article ("340").
    int BudgetCode(const QString& code) const;
    int BudgetArticle(const QString& code) const;
    // The expense code and the income code of the configuration.
    static QString ExpenseCode();
    static QString IncomeCode();


private:
    QTemporaryDir FProgramDir;
    QHash<QString, int> FBudgetAccounts, FBudgetCodes, FBudgetArticles;
    bool CreateTables();
    // Makes the pristine database under key at the file of a server of this machine (the file
    // itself left absent for the copy); false with Error set when it cannot be made.
    bool MakePristine(const QString& file, const QString& key);
    bool MakeBudgetConfiguration();
};

// A value of a test's row as the data layer takes it (a date, a number, else a text).
cds::Value CdsValue(const QVariant& value);

// The folder of the program's data dictionary and seed rows in the source tree.
QString DictionaryFolder();
QString SeedFolder();

}  // namespace tDocumentsHost
