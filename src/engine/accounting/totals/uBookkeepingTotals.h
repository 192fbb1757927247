#pragma once
// The bookkeeping totals register ("РЕГИСТР.БУХИТОГИ", table REG0001): one row per account,
// analytics values, legal entity, sector, accounting kind, row type, currency and year, with the
// opening balance of the year and the debit and credit turnovers of its twelve months.
//
// TBookkeepingTotals owns the register's data sets and the query parameters. Posting adds the
// amounts of entries to the rows (one entry through its own working sets, a bulk rebuild over
// rows held in memory, or statements on the table); the calculation turns the yearly rows into
// balances and turnovers of any period; roll-ups fold the calculated rows and the report
// queries answer questions by account codes.
//
// Every sum is added in fixed point (integer ten-thousandths, TMoney), so that a year of entries
// agrees to the kopeck with an independent ledger engine; the data sets hold doubles, which are
// exact at four decimals.

#include "core/data/uDnCustomAggregate.h"
#include "core/references/uAccount.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TReference;

// Amounts in ten-thousandths.
using TMoney = qint64;
TMoney MoneyOf(const cds::Value& value);
TMoney MoneyOf(double value);
double MoneyToDouble(TMoney value);
// "-12.3456", "0.5", "100": the exact decimal text of an amount, "." as the separator, no
// trailing zeros (decimals: at least that many places are kept).
QString MoneyText(TMoney value, int decimals = 0);

// A field of the register's or a report's rows read as an amount, an id (0 for none) or trimmed
// text; a field the set lacks (null) reads as 0 or empty.
namespace TotalsFields {
TMoney Money(const cds::Field* f);
int Int(const cds::Field* f);
QString Text(const cds::Field* f);
// Writes an amount into a field (none: nothing written).
void SetMoney(cds::Field* f, TMoney value);
}  // namespace TotalsFields

// One account of the chart as the register needs it.
struct TTotalsChartAccount
{
    int Id = 0;
    int ParentId = 0;
    int ConnectId = 0;
    QString Code;
    bool Element = true;
    bool Quantity = false;
    bool Currency = false;
    int Activity = 0;
    QString IFin;
    std::array<int, 5> Kinds{};
    std::array<bool, 5> TurnoverOnly{};
};

// A snapshot of the console's chart of accounts, read when a totals object first needs it.
class TTotalsChart
{
public:
    void Load();
    bool Loaded() const { return FLoaded; }
    const TTotalsChartAccount* Find(int id) const;
    // The account of a code as stored, else of the code without its blanks.
    int IdByCode(const QString& code) const;
    // The element accounts under a group at any depth (the account itself when it is an element).
    QList<int> ElementsUnder(int id) const;
    // True when `id` is `ancestor` or lies under it.
    bool IsUnder(int id, int ancestor) const;
    // Every account of the chart, groups included, in the chart's order.
    const QList<int>& Ids() const { return FOrder; }

private:
    void LoadFrom(cds::ClientDataSet* set);

    bool FLoaded = false;
    QHash<int, TTotalsChartAccount> FAccounts;
    QHash<QString, int> FByCode;
    QHash<QString, int> FByTrimmedCode;
    QHash<int, QList<int>> FChildren;
    QList<int> FOrder;
};

// The column positions of a register row in one client data set.
struct TRegisterFields
{
    cds::Field *Id = nullptr, *IdUrl = nullptr, *IdUa = nullptr, *VidUch = nullptr, *Period = nullptr, *Type = nullptr,
               *IdCur = nullptr, *IdAcc = nullptr, *Connect = nullptr, *MdxKey = nullptr, *KeyNoOban = nullptr,
               *IsOborot = nullptr, *SaldoB = nullptr;
    std::array<cds::Field*, 5> IdSc{}, IdAnl{};
    std::array<cds::Field*, 12> ObDt{}, ObCt{};
    cds::Field *RSaldoBDt = nullptr, *RSaldoBCt = nullptr, *RSaldoEDt = nullptr, *RSaldoECt = nullptr,
               *ROborotDt = nullptr, *ROborotCt = nullptr;
    bool Bind(cds::ClientDataSet* set);
};

// The values of one side of an entry.
struct TEntrySide
{
    int AccountId = 0;
    std::array<int, 5> Analytics{};
    int LegalEntity = 0;
    int Sector = 0;
    QString Kind;
    int EntryCurrency = 0;
    QDate Date;
    TMoney Sum = 0, SumCur = 0, Quantity = 0;
};

class TBookkeepingTotals : public TCustomAggregate
{
    Q_OBJECT
public:
    // The owner is not used: the object is owned by the given parent or by its creator.
    explicit TBookkeepingTotals(QObject* owner = nullptr, bool gridLookups = false, bool allLookups = false);
    ~TBookkeepingTotals() override;

    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }

    // ---- query parameters ----
    TAccount* Account = nullptr;
    QString IFinFilter;
    int LegalEntityId = 0;
    int SectorId = 0;
    QString AccountingKind;
    QString TotalsType = QStringLiteral("С");
    int CurrencyId = 0;
    QDate PeriodStart;          // null: 1 January of PeriodEnd's year
    QDate PeriodEnd;            // null: nothing is calculated
    QString StartTime, EndTime;
    QString ExtraCondition;
    std::array<QString, 5> AnalyticsIdLists;
    // The columns of the entries a calculation keeps (CollectedEntries), comma-separated; empty:
    // every column of the journal. A report that reads a few of them names these, so that the
    // period's entries are read from the database with those and the calculation's own alone.
    QString KeptEntryColumns;
    // The caller reads the kept entries only as sums by the kept columns: it adds up their SUM_,
    // SUMCUR_ and COL_ where the other kept columns agree and tells entries apart by nothing else.
    // Then, on a database storage, a calculation of amount rows over a period within one year and
    // without times, whose rows answer every posted entry of the whole months before the last,
    // keeps those entries as one row per group of entries alike in the kept columns and in the
    // signs of their three amounts: its ID_ the least of the group's, its amounts summed (so that
    // a group's amount is nought only where each of its entries has none).
    bool KeptEntrySums = false;
    bool Quiet = false;
    bool Cancelled = false;

    // ---- the eighteen result sums ----
    double SumSaldoBDt = 0, SumSaldoBCt = 0, SumSaldoEDt = 0, SumSaldoECt = 0, SumTurnDt = 0, SumTurnCt = 0;
    double CurSaldoBDt = 0, CurSaldoBCt = 0, CurSaldoEDt = 0, CurSaldoECt = 0, CurTurnDt = 0, CurTurnCt = 0;
    double QtySaldoBDt = 0, QtySaldoBCt = 0, QtySaldoEDt = 0, QtySaldoECt = 0, QtyTurnDt = 0, QtyTurnCt = 0;

    // ---- further attributes ----
    int RegisterTableId = 0;
    int DefaultCurrencyId = 0;
    int LegalEntityFilter = -1;
    int SectorFilter = -1;
    bool StandalonePosting = false;
    TDnDataSet* PostDebitSet = nullptr;
    TDnDataSet* PostCreditSet = nullptr;
    TDnDataSet* CollectedEntries = nullptr;
    TDnDataSet* BalanceWorkSet = nullptr;
    TDnDataSet* RollUpResult = nullptr;
    bool RollUpShared = false;
    TDnDataSet* TurnoverEntries = nullptr;
    TDnDataSet* CurrentResult = nullptr;
    QString AccountIds, CorrAccountIds;
    // The last message of a refused operation (also shown where the operation shows one).
    QString LastError;

    // ---- parameters ----
    void ClearParams();
    int SetAccountById(int accountId);
    int SetAccountByCode(const QString& code);
    void SetAnalytics(int id1, int id2, int id3, int id4, int id5);
    void SetIFinFilter(const QString& code);

    // ---- posting ----
    // Every road that writes register rows holds the installation-wide posting lock until the
    // transaction of the write ends: two programs adding to a row that is not there yet would
    // each insert it (the register's unique key then refuses the second). A road called while
    // this program holds the lock writes at once; called inside a transaction it takes the lock
    // until that transaction ends; called outside one it takes the lock (waiting its turn) and a
    // transaction of its own for the write. A lock that cannot be had refuses the write.
    bool PostEntryRecord(TDnDataSet* entries, bool post);
    bool PostEntrySide(TDnDataSet* entries, bool post, bool debitSide);
    bool PostEntrySideDirect(TDnDataSet* entries, bool post, bool debitSide);
    // Bulk mode: the main data set holds the rows of the years `from`..`to` (all rows when both
    // are null) indexed for the row search, and serves as both working sets until EndBulkPosting,
    // which saves it (unless asked not to) and unassigns them.
    bool BeginBulkPosting(const QDate& from = QDate(), const QDate& to = QDate());
    // When entries of a year before the totals year were posted, EndBulkPosting first carries the
    // closing balances of each year from that one on into the opening balances of the next, up to
    // the totals year (only years whose rows were read), as the entry-by-entry roads do.
    bool EndBulkPosting(bool save = true);
    // Bulk mode: the opening balances of the rows of the years `fromYear`..`toYear` become the
    // closing balances of the matching rows of the year before (rows made where a balance has none
    // to go to). A group of rows that differ only in the analytics the account totals for turnovers
    // only carries nothing when its balances cancel out. The rows of both years must have been read.
    bool CarryBulkBalances(int fromYear, int toYear);
    // The year start of the totals period: 1 January of the year of the option "_EDATEITOG_"
    // (the current year when it is not set).
    QDate TotalsYearStart() const;

    // ---- calculation, roll-ups, report queries ----
    void CalculateTotals(bool summarize, bool collectEntries);
    void RollUp(bool byAccount, bool byAnl1, bool byAnl2, bool byAnl3, bool byAnl4, bool byAnl5, bool collapse);
    void RollUpTotalsNoAnalytics();
    void RollUpShownAnalytics(TReference* settings, bool useSettings);
    // The closing balances of the account set, with the filters set, at the end of `date` (up to
    // `endTime` on that day when given), counted from the first entry: by account and by the
    // analytics levels kept apart, the other levels summed. The rows (RollUpResult), or null when
    // nothing was calculated. A row's balance is ClosingBalance (debit less credit).
    TDnDataSet* ClosingBalances(const QDate& date, const std::array<bool, 5>& apart, const QString& endTime = QString());
    static double ClosingBalance(TDnDataSet& row);
    void ExpandedBalance(int accountId, int currencyId, const QString& type, bool byAccount, bool byAnl1, bool byAnl2,
                         bool byAnl3, bool byAnl4, bool byAnl5, double& openingDebit, double& openingCredit,
                         double& closingDebit, double& closingCredit);
    void AccountCodesToIds(const QStringList& codes, QString& idList);
    int GroupTotals(const QStringList& codes, const QStringList& levels);
    double ValueByIndicator(const QString& indicator, const QStringList& codes, const QList<int>& analyticsIds,
                            bool ignoreAnalytics, int sectorId, const QString& accountingKind);
    // The working copy of the period's posted entries (legal entity and source of finance as the
    // parameters say): read when first asked for and again when the parameters changed; its
    // changes are never saved, so the month close may add entries of its own to it. None when the
    // journal of entries cannot be read.
    TDnDataSet* PeriodEntries();
    double TurnoverByRule(const QStringList& codes, const QStringList& corrCodes, const QStringList& ownLevels,
                          const QStringList& corrLevels, const QString& kind, bool aggregate,
                          const QString& accountingKind);
    double SumByKind(const QString& kind);

    // The chart snapshot of this object (read on first use).
    TTotalsChart& Chart();

private:
    TTotalsChart FChart;
    std::unique_ptr<TAccount> FAccountHolder;
    QStringList FCarried;   // the carried balance list: "MDXKEY_=value" lines of one side

    TEntrySide ReadSide(TDnDataSet* entries, bool debitSide) const;
    // The roads' work once the posting lock is seen to.
    bool PostStandalone(TDnDataSet* entries, bool post);
    bool PostSideDirect(TDnDataSet* entries, bool post, bool debitSide);
    bool ReadBulkRows(const QDate& from, const QDate& to);
    bool PostSideType(TDnDataSet* set, const TEntrySide& side, const TTotalsChartAccount* acc, bool post,
                      bool debitSide, const QString& type, int currency, TMoney amount, bool earlierYear);
    bool PostSideTypeDirect(const TEntrySide& side, const TTotalsChartAccount& acc, bool post, bool debitSide,
                            const QString& type, int currency, TMoney amount);
    void FillNewRow(const TRegisterFields& f, const TEntrySide& side, const TTotalsChartAccount* acc,
                    const QString& type, int currency, const QDate& yearStart, const std::array<int, 5>& analytics,
                    TMoney saldo);
    bool SaveStandalone();
    void ShowStatus(const QString& text);
    // "<prefix>N%" for row `number` of `total`, written when N changes (unless Quiet).
    void ShowProgress(const QString& prefix, int number, int total, int& shown);
    void ClearStatus();
    TDnDataSet* NewRegisterSet();
    // The working sets of the entry-by-entry road (0 debit, 1 credit): made once for this object
    // and reopened by the key of each entry's side.
    TDnDataSet* StandaloneSet(int side);
    std::array<TDnDataSet*, 2> FStandaloneSets{};
    bool FBulkLock = false;   // BeginBulkPosting took the posting lock
    int FBulkEarliestYear = 0;   // the earliest year posted in bulk mode (0: none)
    int FBulkLastReadYear = 0;   // the last year whose rows bulk mode read (0: all)
    // The posting lock for a write of register rows (see PostEntryRecord): true when the write
    // may go on, `taken` when this call took the lock (ReleasePostingLock gives it back).
    bool TakePostingLock(bool& taken);
    void ReleasePostingLock(bool taken);
    // Runs a write under the posting lock; a lock taken here comes with a transaction of its
    // own, finished (committed when the write succeeded) before the lock is given back.
    bool WriteUnderPostingLock(const std::function<bool()>& write);
    void EmptyResultSet(TDnDataSet* set, const QString& indexColumns);
    // Walks the rows of `rows` that its client filter lets through, `fields` bound to them, and
    // runs `step` on each; with a progress prefix it shows the progress and stops when cancelled.
    // False when the rows are not open or miss a register column, or the walk was cancelled.
    bool WalkVisibleRows(cds::ClientDataSet* rows, TRegisterFields& fields, const QString& progress,
                         const std::function<void()>& step);
    // Folds the visible rows of the main data set into RollUpResult, emptied and indexed by
    // indexColumns: `group` names the group of a row, `start` fills the result row of a new group
    // and `add` adds each row of the group into it (s: the row, d: its group's result row).
    using TFoldStep = std::function<void(const TRegisterFields& s, const TRegisterFields& d)>;
    // RollUpResult emptied and indexed by indexColumns, `d` bound to it; null when it cannot be bound.
    cds::ClientDataSet* StartFold(const QString& indexColumns, TRegisterFields& d);
    void FoldRows(const QString& indexColumns, const std::function<QString(const TRegisterFields&)>& group,
                  const TFoldStep& start, const TFoldStep& add);
    // FoldRows for a fold that only adds amounts: the amounts of the columns `summed` of each group's
    // rows are added up in memory and each result row is written once, `start` filling it from the
    // group's first row (`group` is asked for that row again just before).
    using TRowColumn = cds::Field* TRegisterFields::*;
    void FoldRowSums(const QString& indexColumns, const std::function<QString(const TRegisterFields&)>& group,
                     const TFoldStep& start, const std::vector<TRowColumn>& summed);
    // Makes RollUpResult a set of its own when it is none or the main data set; false when it
    // cannot be made.
    bool OwnRollUpResult();
};

// "_<account>_<a1>_..._<a5>_<legal entity>_<sector>_<kind>_"; without keepAll the analytics the
// account keeps for turnovers only are written as 0 (the chart is that of the object given, or
// none: nothing dropped).
QString MakeTotalsKey(int accountId, int a1, int a2, int a3, int a4, int a5, int legalEntity, int sector,
                      const QString& kind, bool keepAll, const TTotalsChart* chart = nullptr);
// Reads the account and analytics of a key. A part that is not a number raises EDnError naming
// the key and the part.
void ParseTotalsKey(const QString& key, int& accountId, std::array<int, 5>& analytics);
// Moves a debit/credit pair to the side of the account's activity: 1 (active) all on the debit
// side, 2 (passive) all on the credit side; others keep their sides.
void MoveBySideOfAccount(int activity, TMoney& debit, TMoney& credit);
// SALDOB_ + the net turnovers of months 1..n of the current row of the set (the main data set
// when null).
double TotalsBalanceAtMonth(TBookkeepingTotals* totals, TDnDataSet* rows, int n);
