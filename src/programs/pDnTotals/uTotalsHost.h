#pragma once

#include <functional>
// The headless console of the totals tool: opens (or creates with the tables it needs) an
// embedded Firebird database or a dBASE folder described by the program's data dictionary,
// without config.ini and without a screen, and gives the data layer and the totals register
// what they need: the storage and its transaction, identifiers, the general options and the
// chart of accounts.

#include "shell/console/uAppConsoleCustom.h"
#include "core/references/uReferenceServices.h"

#include <QDate>
#include <QTemporaryDir>
#include <memory>

class TReference;

class TTotalsHost : public TAppConsoleCustom, public TReferenceServices
{
    Q_OBJECT
public:
    // kind "INTERBASE" (location: the database file) or "DBF" (location: the folder);
    // dictionaryDir holds Sys0001.cds .. Sys0003.cds.
    TTotalsHost(const QString& kind, const QString& location, const QString& dictionaryDir);
    ~TTotalsHost() override;

    void LogSessionEnd() override {}
    void InitProductInfo() override {}

    // Connects; with create, makes the database or folder and the tables the register needs
    // (options, chart of accounts, entries, register). False with the reason in Error.
    bool Open(bool create);
    QString Error;

    // The options record: the default currency and the end of the totals period.
    bool WriteOptions(int defaultCurrency, const QDate& totalsEnd);
    // Reads the options and the chart of accounts again.
    bool Reload();

    // ---- what the data layer and the books ask ----
    QString GeneralOption(const QString& name) const override;
    TReference* ChartOfAccounts() override { return FChart; }
    // A budget institution's books keep their accounts in the budget chart, as the program reads them:
    // with FollowBooksMode the host takes the books' mode ("_ISBUDJET_") when it reads the options;
    // without it (hosts over a chart of their own) it always reads the ordinary chart.
    bool BudgetMode() const override { return FBudgetMode; }
    bool FollowBooksMode = false;
    TDnDataSet* CachedDataSet(const QString& name) override;
    // The status line: kept (the last texts) for whoever reads them; nothing is shown.
    void SetStatusText(const QString& text) override;
    QStringList StatusTexts;
    // Called with every status text (tests break a run from it).
    std::function<void(const QString&)> OnStatusText;

    static QStringList TableKeys();
    // Further tables a creation makes beside those of the register (set before Open).
    QStringList ExtraTableKeys;
    // Makes the tables of the dictionary keys (and their identifier generators); false with Error.
    bool CreateDictionaryTables(const QStringList& keys);

private:
    QString FKind, FLocation;
    // "pDnTotals-<pid>-XXXXXX" in the temporary location: what a killed run leaves, the next
    // start removes (RunFolders).
    QTemporaryDir FProgramDir;
    TReference* FChart = nullptr;
    TDnDataSet* FOptions = nullptr;
    TDnDataSet* FCatalogue = nullptr;
    bool FBudgetMode = false;
    bool CreateTables();
};
