#pragma once
// The grouping table of a journal-order: for the chosen account or journal, the turnover of the
// period split by correspondent account ("D" + id columns for the debit against each credit
// account, "C" + id for the credit against each debit account), with opening and closing balances,
// in rows keyed by the detail ("Счет", "Юр. лицо", "Дата", "Месяц", "Документ", "Проводка") and the
// analytic detail positions, or as the tree of analytics ("Аналитика") with its grand total. The
// account, legal-entity and analytics details take turnovers and balances from the calculated
// totals and the correspondent columns from the entries; the date, month, document and entry
// details take everything from the entries and chain the running balances from the opening
// balances afterwards. The table is handed to the report engine's fill step with the two
// correspondent lists.

#include "reports/ledger/uJournalRowSelection.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TAccount;
class TBookkeepingTotals;
class TCustomReportForm;
class TDnDataSet;

class TJournalOrderBuilder
{
public:
    TJournalOrderBuilder(TCustomReportForm& form, TBookkeepingTotals& totals, TJournalRowSelection& selection, TAccount& account);
    ~TJournalOrderBuilder();

    // ---- the run's settings ----
    QString Detail;
    bool InCurrency = false;
    // "Нет", "Полная", "По группе" by sub-accounts: 0, 1, 2; raised by one for "Счет".
    int SubAccountLevel = 0;
    // Correspondent columns for the parents of each correspondent, or for its top account only.
    bool WithParents = false, TopAccountsOnly = false;
    int ParamAccount = 0, ParamLegalEntity = 0;
    QDate PeriodStart;
    std::vector<TAnalitDetailLine> DetailLines;

    // ---- the results ----
    // The credit-side correspondents (the "D" columns) and the debit-side ones ("C"), sorted lines of
    // the code padded to 20 characters, "=" and the account id.
    QStringList CreditList, DebitList;
    std::unique_ptr<TDnDataSet> Table;

    // Computes the table (named by the report table's key); false when the run was broken.
    bool Build(const QString& tableKey);
    // The index the rows are written under for a detail.
    static QString RowIndex(const QString& detail);

private:
    struct TPositions
    {
        std::array<int, 5> Values{};
        std::array<int, 5> Levels{};
        std::array<QString, 5> Texts;
    };

    TCustomReportForm& FForm;
    TBookkeepingTotals& FTotals;
    TJournalRowSelection& FSel;
    TAccount& FAccount;
    TEntryFields FEntry;
    const TRegisterFields* FRow = nullptr;
    bool FTurnoverOnly = false;
    bool FDateLike = false;
    // Opening balances of the date-like details by group key: debit, credit, used.
    struct TOpening
    {
        double Debit = 0, Credit = 0;
        bool Used = false;
    };
    QMap<QString, TOpening> FOpening;
    QHash<qint64, QString> FTexts;          // (book, value) -> text
    QHash<int, QList<int>> FCovered;        // correspondent -> its columns' accounts
    QHash<int, QString> FDocKinds;          // document kind -> description
    bool FDocKindsRead = false;
    QHash<int, QString> FLegalEntities;     // legal entity -> description
    int FLastPercent = -1;

    bool Progress(const QString& prefix, int number, int count);
    bool WalkEntries(bool collecting);
    bool WalkBalances();
    // One row of the calculated totals: its balances and turnovers, or its opening balance.
    void AddBalanceRow(const TRegisterFields& f);
    void CreateGroupTable(const QString& tableKey);
    TPositions MapAnalyticsToDetail(int account, const std::array<int, 5>& values);
    QString ValueText(int account, int level, int value);
    // Finds the row of the detail's key, or inserts it; leaves it in edit.
    void EditGroupRow(int account, int legalEntity, const TPositions& p, const QDate& date, int document, int npp,
                      const QString& isCur);
    void InsertGroupRow(int account, int legalEntity, const TPositions& p, const QDate& date, int document, int npp,
                        const QString& isCur);
    void AddToGroupRow(const QString& side, const QString& isCur);
    void AddToParentAccountRows(int account, const QString& side, const TPositions& p, const QString& isCur);
    void ComputeRunningBalances();
    void AddToAnalyticTree(int account, const TPositions& p, const QString& side);
    void AddToTreeRow(const std::array<int, 5>& path, const TPositions& p, const std::array<QString, 5>& texts,
                      const QString& pathText, int position, const QString& side);
    QString GroupKey(const QString& isCur, const std::array<QString, 5>& texts) const;
    QList<int> CoveredAccounts(int account);
    // The account object set to the account with the books of its analytics.
    void UseAccount(int account);
    int FBooksOf = 0;
    void AddAmount(const QString& key, double amount);
    void NetBalances();
    QStringList Currencies() const;
};
