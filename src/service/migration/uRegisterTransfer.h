#pragma once
// What the two transfers of the tab "Регистры" share: the values chosen on the tab in place of
// rows a database of our own would not know (the account that draws a cost account, the cost
// account and its analytics, the counterparty and contract of receipt, the unit of an item
// without one), the old tables of the register folder (only read), the rows of the chart mapping
// table by old account, the ids of copied old rows kept per register kind, and the message list
// lines of rows left out.

#include "service/migration/uUpgrade.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

#include "platform/cds/uCdsTypes.h"

class TDnDataSet;
class TOldTable;

// The values of the tab, kept with the window's settings ("REG…").
struct TRegisterChoices
{
    int TriggerAccount = 0;                 // the account whose rows draw the cost account
    int CostAccount = 0;                    // the cost account (by default " 20")
    std::array<int, 3> CostAnalytics{};     // its analytics elements 1..3
    int Counterparty = 0, Contract = 0;     // of every receipt of a stock balance
    int Unit = 0;                           // of an item whose unit text is empty

    // The stored choices; the cost account defaults to " 20".
    static TRegisterChoices Read(TUpgrade& upgrade);
    void Write(TUpgrade& upgrade) const;
    // The analytics kinds (catalogue ids) of the cost account's positions 1..3.
    std::array<int, 3> CostKinds() const;
    // The text that names what is missing of the cost account and its analytics, empty when all
    // is chosen.
    QString MissingCost() const;
};

// The options of a run of the tab.
struct TRegisterOptions
{
    int Kind = 0;               // 0 materials, 1 nomenclature, 2 fixed assets
    bool CopyRegister = true;
    bool CopyBooks = true;
};

class TRegisterTransfer
{
public:
    TRegisterTransfer(TUpgrade& upgrade, const TRegisterOptions& options, const TRegisterChoices& choices);
    virtual ~TRegisterTransfer() = default;

    // Runs the transfer; false with Error when it stopped (what was written before stays whole).
    virtual bool Run() = 0;
    QString Error;
    int Written = 0;                  // book and register rows written by this run
    // A seam for the tests: runs after the sets of a batch are written, before their ids.
    std::function<void()> AfterSets;
    // Rows in one transaction with their ids.
    static constexpr int BatchRows = 50;

    // The account of the chart by its code (a leading blank or none).
    static int AccountByCode(const QString& code);
    // A text the database's code page keeps: characters windows-1251 lacks become "?"; changed
    // tells whether any did.
    static QString StorableText(const QString& text, bool* changed = nullptr);

protected:
    TUpgrade& U;
    TRegisterOptions O;
    TRegisterChoices C;

    // The start date of the run (the day the balances stand at).
    QDate Start;
    bool CheckStart();
    // The register folder and its files, each named when missing; the tables read.
    bool OpenFiles(const QStringList& files);
    TOldTable* Old(const QString& file) const;
    // The key under which the ids of an old file's rows are kept for this register.
    QString MapKey(const QString& file) const;
    // The new row of an old row copied earlier that still exists, 0 when none.
    int LivingCopy(const QString& file, uint32_t recNo, const QString& tableKey);
    // The id of a copy kept by this run (not yet checked against the book).
    void Keep(const QString& file, uint32_t recNo, int id, const QString& tableKey);
    // Stops the run when a book the register needs was not copied: every row of the file must
    // have a living copy in the book.
    bool CheckCopied(const QString& file, const QString& tableKey, const QString& bookName);

    // The current old row: text of a field made storable (a row with characters windows-1251
    // lacks is named once), a number, a date; a null reads as empty, 0, an invalid date.
    QString OldText(TOldTable& t, const QString& field);
    double OldNumber(TOldTable& t, const QString& field) const;
    bool OldIsNull(TOldTable& t, const QString& field) const;
    QDate OldDate(TOldTable& t, const QString& field) const;

    // The chart mapping row of an old account and subaccount: (new account, kind of accounting).
    bool MappedAccount(const QString& account, const QString& subaccount, int& newAccount, QString& kind);

    // Writes the sets' pending rows and the kept ids in one transaction.
    bool Commit(const QList<TDnDataSet*>& sets);

    // What a copy loop does with an old row before its new row is started.
    enum class TRowStep { Copy, Skip, Stop };
    // Copies every row of an old file that has no living copy into the set's book, one new row
    // each, and keeps its id: check decides on the row first (null: every row is copied), fill puts
    // the new row's columns (false stops the run). Rows go with their ids BatchRows at a time.
    bool CopyOldRows(TDnDataSet& set, const QString& file, const QString& tableKey, const QString& caption,
                     const std::function<TRowStep(TOldTable&)>& check, const std::function<bool(TOldTable&)>& fill);

private:
    QHash<QString, QPair<int, QString>> FMapping;
    bool FMappingRead = false;
    QHash<QString, QSet<int>> FLiving;
    QSet<QString> FNamedRows;
};

// Runs the transfer of the register kind; false with the error text.
bool RunRegisterTransfer(TUpgrade& upgrade, const TRegisterOptions& options, const TRegisterChoices& choices,
                         QString& error, int* written = nullptr);

// The small pieces both transfers write and read rows with.
namespace RegisterRows {

// A set of the table for writing, opened on no rows; null when it cannot be.
std::unique_ptr<TDnDataSet> WriteSet(const QString& tableKey);
// Writes a value, also an empty one.
void Put(TDnDataSet& set, const QString& key, const cds::Value& value);
void Put(TDnDataSet& set, const char* key, const cds::Value& value);
// A field of the current old row as trimmed text.
QString Trimmed(TOldTable& t, const QString& field);
// The first row of every value of the fields (joined by "|"): record number by key.
QHash<QString, uint32_t> FirstRows(TOldTable* t, const QStringList& fields);

}  // namespace RegisterRows
