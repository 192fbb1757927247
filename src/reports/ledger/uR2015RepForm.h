#pragma once
// TR2015RepForm: the parameter form of the analysis of one account by its analytics
// ("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"). The user chooses the account (groups allowed) with a value
// (or group) per analytic level and, per level, whether it is broken down (" Включить "), filtered by
// its value (" Фильтр "), shown with the groups above each value (" По группам ") and collapsed to
// those groups (" Свернуть "); besides the currency, the sub-accounts and the correspondent's
// sub-accounts and analytics. Every account keeps its own parameter record, the legal entity,
// sector, source and period carried from one to the next. "Отчет" calculates the totals of the
// account with the entries of the period and writes, at every depth of the included levels, the
// opening balance, the turnover against each correspondent account (and its analytics), the
// turnover and the closing balance; then the report builds the analysis.

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QHash>
#include <QPair>

#include <array>
#include <vector>

class QCheckBox;
class TAnalitFrame;
struct TParamCheckBox;
struct TRegisterFields;
struct TTotalsChartAccount;
namespace cds {
class Field;
}

class TR2015RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2015RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2015RepForm() override;

    // ---- controls ----
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelAnl{};
    std::array<QCheckBox*, 5> ctDBCheckBoxOnAnl{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsFilter{};
    std::array<QCheckBox*, 5> ctDBCheckBoxIsWithGr{};
    std::array<QCheckBox*, 5> ctDBCheckBoxOnlyGr{};
    QFrame* ctPanelCur = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameCur = nullptr;
    QFrame* ctPanelSS = nullptr;
    QCheckBox* ctDBCheckBoxISSS = nullptr;
    QCheckBox* ctDBCheckBoxISKSS = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The record of the chosen account selected when the choice changed (a new one with every level
    // the account keeps switched on); the level rows, "По субсчетам" and the currency enabled as the
    // account allows.
    void SyncAccount();
    // "<book>: <value>" of each level filtered but not broken down, joined by "; ".
    QString BuildFilterCaption();
    // The switches of a level applied to a value of a run: false when the filter drops it; the value
    // 0 when the level is not broken down, its group when collapsed.
    bool ApplyLevelRules(int level, int& value);

private:
    // The rows of a run by their full key (the row's account, its values, the kind of row, the
    // correspondent and its values), summed in memory in the order they were first met and written
    // into the report table once the walks are done: debit, credit, currency debit and credit.
    struct TRowKey
    {
        int Account = 0, Type = 0, Correspondent = 0;
        std::array<int, 5> Own{}, Corr{};
        bool operator==(const TRowKey& o) const
        {
            return Account == o.Account && Type == o.Type && Correspondent == o.Correspondent && Own == o.Own && Corr == o.Corr;
        }
        friend size_t qHash(const TRowKey& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.Account, k.Type, k.Correspondent, k.Own[0], k.Own[1], k.Own[2], k.Own[3], k.Own[4],
                              k.Corr[0], k.Corr[1], k.Corr[2], k.Corr[3], k.Corr[4]);
        }
    };
    using TRowSums = std::array<qint64, 4>;

    TAccountParamRecord FRecord;
    // Form state of a run.
    int FChosen = 0;
    int FCurrency = 0;
    bool FBySubAccounts = false, FByCorrespondent = false;
    std::array<int, 5> FKinds{};
    std::array<bool, 5> FIncluded{}, FFiltered{}, FWithGroups{}, FCollapsed{};
    std::array<int, 5> FFilterValue{};
    // The answers of the books during a run: filter tests and groups by (level, value), texts by
    // (level, value) and of the correspondents by (kind, value), the correspondents' shown levels and
    // collapsed accounts.
    QHash<QPair<int, int>, bool> FInFilter;
    QHash<QPair<int, int>, int> FParents;
    QHash<QPair<int, int>, QPair<QString, QString>> FTexts;
    QHash<QPair<int, int>, QString> FCorrTexts;
    QHash<int, std::array<bool, 5>> FCorrShown;
    QHash<int, int> FCorrCollapsed;
    TAccount* FCorr = nullptr;
    // The folded row or entry side being written: its account R, the values after the rules.
    const TRegisterFields* FRow = nullptr;
    int FRowAccount = 0;
    std::array<int, 5> FValues{};
    bool FTurnoverOnly = false, FCurrencyRow = false;
    bool FDebitSide = true, FSideCurrency = false;
    // The columns of the kept entries read by the entry walk: amount, currency amount, currency, and
    // per side (0 debit, 1 credit) the account and its analytic values.
    struct TEntryFields
    {
        cds::Field *Sum = nullptr, *SumCur = nullptr, *Cur = nullptr;
        std::array<cds::Field*, 2> Acc{};
        std::array<std::array<cds::Field*, 5>, 2> Anl{};
    } FEntry;

    QList<TParamCheckBox> SettingBoxes();
    void LoadSettings();
    void StoreSettings();
    // The accounts a row of `accountId` is written on: the account and its parents up to the chosen
    // one, those other than the chosen account only by sub-accounts.
    QList<int> WrittenAccounts(int accountId);
    // The values of a side of `accountId` on the chosen account's levels, after the rules; false
    // when a filter drops them.
    bool TakeValues(int accountId, const std::array<int, 5>& values);
    // The group of a value in its book (0: none).
    int GroupOf(int level, int value);
    // The rows of types 1, 3 and 4 of the folded rows; false when broken.
    bool AddBalanceRows();
    void WriteBalanceLevels();
    void AddBalanceAmounts(TRowSums& sums, int type);
    // The rows of type 2 of the kept entries; false when broken.
    bool AddEntryRows();
    void TakeEntrySide(bool debit, const TTotalsChartAccount& account);
    void WriteEntrySide(int correspondent, const std::array<int, 5>& corrValues);
    // The correspondent as the visibility book collapses it to a parent.
    int CollapseCorrespondent(int correspondent);
    void WriteCorrespondentRows(int correspondent, const std::array<int, 5>& corrValues);
    // The correspondent's values its visibility record shows (all cleared without the option).
    std::array<int, 5> ApplyCorrespondentVisibility(int correspondent, const std::array<int, 5>& values);
    void AddEntryAmounts(TRowSums& sums);
    QHash<TRowKey, qsizetype> FRowIndex;
    std::vector<std::pair<TRowKey, TRowSums>> FRows;
    // The sums of the row of the key, a new row when the key is met first.
    TRowSums& EditRow(int type, const std::array<int, 5>& own, int correspondent, const std::array<int, 5>& corr);
    // The rows summed written into the report table; false when broken.
    bool WriteRows();
    void AppendAnalysisRow(int type, const std::array<int, 5>& own);
    void AppendCorrespondentRow(const std::array<int, 5>& own, int correspondent, const std::array<int, 5>& corr);
    void WriteOwnTexts(const std::array<int, 5>& own);
    // The text of a correspondent's value of its level.
    QString CorrespondentText(int correspondent, int level, int value);
    // The display text and path of a value of the chosen account's level.
    const QPair<QString, QString>& ValueTexts(int level, int value);
};
