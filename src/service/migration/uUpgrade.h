#pragma once
// TUpgrade: what the migration window keeps and its stages share, without a screen. The settings
// rows of the window and the copy rules in "РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ", the chart mapping table
// and the operation mapping table, the run values (source format, folders, dates, legal entity),
// the cache of old tables, the ids that copied old rows received (kept in a table of our own
// database, never in the old files), the translation of an old account with its analytics, the
// default analytics element of an account, the progress and the message list.

#include "service/migration/uOldTables.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

class TDnDataSet;
class TReferenceCustom;

// The new account and the analytics ids of positions 1..5 (4 and 5 stay 0).
using TNewAccountKey = std::array<int, 6>;

class TUpgrade : public QObject
{
    Q_OBJECT
public:
    static const QString ChartMapKey;      // "РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ПС"
    static const QString OperationMapKey;  // "РАБОЧАЯ.ПЕРЕХОД_НА_КОНФ_ОП"
    static const QString SettingsKey;      // "РАБОЧАЯ.ЛОКАЛЬНЫЕ_ПАРАМЕТРЫ"
    static const QString IdMapKey;         // "ТАБЛИЦА.ПЕРЕХОД_ИДЕНТИФИКАТОРЫ"
    static const QString IdColumnName;     // "DNID"
    static constexpr int AnalyticsPositions = 3;

    explicit TUpgrade(QObject* owner = nullptr);
    ~TUpgrade() override;

    TDnDataSet* ChartMap = nullptr;       // the chart mapping table (the window's main data set)
    TDnDataSet* OperationMap = nullptr;   // Windows format only
    TDnDataSet* Settings = nullptr;
    bool IsReady() const;

    // ---- settings rows ----
    // (INTVALUE_, STRVALUE_) of the row of that name; (0, "") when there is none.
    QPair<int, QString> ReadSetting(const QString& name);
    // Writes the row (inserting it when missing) at once.
    bool WriteSetting(const QString& name, int intValue, const QString& text, int objectId = 0);

    // ---- run values ----
    bool IsDos = false;
    QString OldFolder;
    QString RegFolder;
    QDate BeginDate, EndDate;
    int LegalEntity = 0;
    QString LegalEntityName;
    int EconomicUnit = 0;
    int DefaultCurrency = 0;
    QDate BalancePeriod;
    QDateTime RunStart;
    bool StopFlag = false;
    int NewBookId = 0;
    // DOS format: the typical operation's document kind, journal, operation and its account.
    int DocumentKind = 0, Journal = 0, Operation = 0, OperationAccount = 0;

    // Switches the format: Windows opens the operation mapping table anew, DOS closes it.
    void SetSourceFormat(bool dos);
    // Makes the folder the old data folder; true when it changed.
    bool SetOldDataFolder(const QString& folder);
    // The order of the chart mapping table: by old account and subaccount (DOS) or old code.
    void OrderChartMap();
    void LookUpTypicalOperation();

    // "dd.MM.yy" of the window's masked edits: two-digit years are 1950-2049; invalid when the
    // text is not a date.
    static QDate MaskDate(const QString& text);
    // The first day of the year of the day after the begin date.
    static QDate BalancePeriodOf(const QDate& beginDate);

    // ---- old tables ----
    TOldTables OldTables;
    // The cached or newly read table of the old data folder; null when missing or unreadable
    // (the reason in LastError).
    TOldTable* OpenOldTable(const QString& file);
    void FreeOldTables() { OldTables.Free(); }
    QString LastError;

    // Ctrl+T of the window: the special depreciation coefficient of every fixed asset from the old
    // fixed-asset tables "DBMN0010.DBF" (then "DBAR0010.DBF") of the folder, the asset found by
    // its additional code in "invnom"; the number of assets filled, -1 (LastError) when neither
    // table could be read or the assets could not be written.
    int FillSpecialCoefficients(const QString& folder);

    // ---- ids of copied old rows ----
    // The id the old row received, 0 when it was not copied.
    int CopiedId(const QString& file, uint32_t recNo);
    // Every kept id of a file: record number -> (new id, book key).
    QHash<uint32_t, QPair<int, QString>> CopiedIds(const QString& file);
    // Keeps ids in the pending changes of the id table (written with WriteIds, inside the
    // caller's transaction).
    void KeepId(const QString& file, uint32_t recNo, int newId, const QString& bookKey);
    bool WriteIds();
    // Writes the pending changes of the sets in their order and then the kept ids, all in one
    // transaction (its own when none runs): a failure leaves none of them written and drops
    // the pending ids. afterSets runs between the sets and the ids (a seam for tests).
    bool CommitWithIds(const QList<TDnDataSet*>& sets, const std::function<void()>& afterSets = {});
    // True when the row of the table with that id exists and is not marked deleted (or is,
    // when markedLives: a document that came over marked deleted).
    static bool RowLives(const QString& tableKey, int id, bool markedLives = false);
    // Forgets every id kept for the book.
    bool ForgetIdsOfBook(const QString& bookKey);
    // Drops what was read of the id table (after a write that failed).
    void ForgetCachedIds() { FIds.clear(); }
    TDnDataSet* IdMap = nullptr;

    // ---- the translation of an old account ----
    // DOS: account, subaccount, analytics codes of levels 1..3; Windows: account id and old
    // analytics ids 1..5; either: the account alone. True when the old account has a row in
    // the chart mapping table (as filtered); that row stays current.
    bool TranslateOldAccount(const QVariantList& oldKey, TNewAccountKey& key);
    // The account's default element of the analytics kind (a book id of the catalogue): the
    // stored one, an element coded "0", "00"... or a new "Не определено"; 0 when none.
    int DefaultAnalyticsValue(int account, int position, int kind);
    void StoreDefaultAnalytics(int account, int position, int value);

    // ---- the catalogue of books ----
    // The table key of a catalogue book id (СПРАВОЧНИК.СПРАВОЧНИКИ), empty when none.
    static QString BookKeyOfKind(int kindId);
    // The data dictionary's table id of a key and back.
    static int DictionaryTableId(const QString& tableKey);
    static QString DictionaryTableKey(int tableId);

    // ---- progress and messages ----
    void StartProgress(int total, const QString& caption);
    void StepProgress(bool withTimes = true);
    void EndProgress() { StartProgress(0, QString()); }
    int ProgressTotal = 0, ProgressCount = 0;
    QString ProgressCaption;
    QDateTime ProgressStart;
    QString StatusText;        // "<caption>NN%"
    QString TimesText;         // "hh:mm:ss / hh:mm:ss (n / total)"
    // Seams: the status line and the message list of the main window (defaults: the console's).
    std::function<void(const QString&)> OnStatus;
    std::function<void(const QString&)> OnTimes;
    std::function<void(const QString&)> OnMessage;
    QStringList Messages;
    void MonitorMessage(const QString& text);
    // The timer's texts: elapsed since the run start, and the remaining time of copied / total.
    static QString ElapsedText(const QDateTime& start, const QDateTime& now);
    static QString RemainingText(const QDateTime& start, const QDateTime& now, int copied, int total);

    // A verified copy of the data before anything is removed from a book; false with the reason.
    // The default is the maintenance's copy; tests replace it.
    static std::function<bool(QString& error)>& VerifiedCopyHook();

private:
    TDnDataSet* FDefaults = nullptr;   // СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ, opened once
    QHash<QString, QHash<uint32_t, QPair<int, QString>>> FIds;
    bool TranslatePosition(int i, const QVariantList& oldKey, int account, int& id);
};

// A column of the current row as a whole number, and as trimmed text.
int MigrationInt(TDnDataSet* set, const QString& key);
QString MigrationText(TDnDataSet* set, const QString& key);

// The kind of an old name: "НП" (not accepted), "ЕН" (imputed tax) or "ПН".
QString KindOfOldName(const QString& name);
