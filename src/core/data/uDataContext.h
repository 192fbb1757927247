#pragma once
// The data layer's view of the running configuration ("the connection"): what a data set
// needs to know about the database it works on, the switches of the console, the user's
// options, identifiers and the cached reference data sets. The console implements it; the
// data layer reaches it through DnDataContext().

#include <QDate>
#include <QString>
#include <QStringList>

class TDataDictionary;
class TDnDataSet;
class TDnStorage;

class TDnDataContext
{
public:
    virtual ~TDnDataContext() = default;

    // ---- the configuration's database ----
    // "INTERBASE" (a Firebird database) or "DBF" (a folder of dBASE tables).
    virtual QString DatabaseKind() const = 0;
    // Folders end with "/".
    virtual QString ProgramFolder() const = 0;
    virtual QString DataFolder() const = 0;
    virtual QString UserFolder() const = 0;

    // The configuration's database (its Firebird database or dBASE folder); none while not
    // connected.
    virtual TDnStorage* Storage() = 0;

    // The data dictionary loaded at start.
    virtual TDataDictionary& Dictionary() = 0;

    // ---- switches of the console ----
    virtual bool BudgetMode() const { return false; }
    virtual bool ChartSnapshotOn() const { return false; }
    virtual bool FileMode() const { return false; }
    virtual bool NoRestrictions() const { return false; }
    virtual bool TaxAccounting() const { return false; }
    virtual bool Exiting() const { return false; }

    // ---- options ----
    // A general option of the configuration ("_ISBT_", "_ISBU_", "_ISAU_", ...); empty when unset.
    virtual QString GeneralOption(const QString& name) const { Q_UNUSED(name); return {}; }
    // A date option of the current user ("_BDATEJUR_", "_EDATEJUR_"); a null date when unset.
    virtual QDate UserOptionDate(const QString& name) const { Q_UNUSED(name); return {}; }
    // The current user's default legal entity (user option "_IDDEFURL_").
    virtual int DefaultLegalEntity() const { return 0; }
    virtual int CurrentUserId() const { return 0; }
    virtual bool UsersLoaded() const { return false; }

    // ---- identifiers ----
    // The next identifier of the table's sequence (the generator of a Firebird database or
    // the counter of "COMMON.ID" in a dBASE folder). ok is cleared when none could be taken.
    virtual int NextTableId(int tableNumber, bool* ok) = 0;

    // ---- cached reference data sets ----
    // The console's cached data set handed out under a name ("СПРАВОЧНИК.СПРАВОЧНИКИ",
    // "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "NomDataSet", "KAGDataSet", ...); none when not loaded.
    virtual TDnDataSet* CachedDataSet(const QString& name) { Q_UNUSED(name); return nullptr; }
    // Refreshes of the console's copies after a saving changed their tables.
    virtual void RefreshChartOfAccounts() {}      // the chart, whole, and its snapshot file
    virtual void RefreshDocumentKinds() {}        // both cached sets of document kinds
    virtual void RebuildPriceTypes() {}           // the list of price types
    virtual void ReloadTaxAccountingReferences() {}
    virtual void RefreshTaxAnalytics(const QString& tableKey) { Q_UNUSED(tableKey); }

    // ---- the console's transaction (a run of savings that commit together) ----
    virtual bool InTransaction() const { return false; }
    // Starts the console transaction unless one runs: true when this call started it (the
    // caller then finishes it); FinishTransaction commits it, or rolls it back when a saving
    // inside it failed (false).
    virtual bool StartTransaction() { return false; }
    virtual bool FinishTransaction() { return true; }
    virtual void MarkTransactionFailed() {}
    virtual void RestartTransaction() {}

    // ---- messages ----
    // A line of the main window's message list.
    virtual void AddMessage(const QString& line) { Q_UNUSED(line); }
    // The status line ("" clears it).
    virtual void SetStatusText(const QString& text) { Q_UNUSED(text); }
    // A line of the error log.
    virtual void WriteErrorLog(const QString& line) { Q_UNUSED(line); }
};

// The context in use; none until the console (or a test) installs one.
TDnDataContext* DnDataContext();
void SetDnDataContext(TDnDataContext* context);
