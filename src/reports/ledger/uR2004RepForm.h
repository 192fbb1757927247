#pragma once
// TR2004RepForm: the parameter form of the account analysis ("ОТЧЕТ.АНАЛИЗ_СЧЕТА"). The user chooses
// the account (groups allowed) or all accounts, and whether the account and its correspondents are
// broken down by sub-accounts and the analytics the visibility book shows, and by currency. "Отчет"
// calculates the totals of the period with its entries and writes per analysed account (and level)
// the opening balance, the turnover and the closing balance, placed as the turnover-balance sheet
// places them, and one row per correspondent account (and its analytics) with the turnover of the
// analysed account on each side against it; then the report builds the analysis.

#include "reports/workbook/uCustomReportForm.h"

#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

class QCheckBox;
struct TParamCheckBox;
struct TRegisterFields;
namespace cds {
class ClientDataSet;
}

class TR2004RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2004RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2004RepForm() override;

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QFrame* ctPanelCur = nullptr;
    QCheckBox* ctDBCheckBoxIsCur = nullptr;
    QCheckBox* ctDBCheckBoxIsSubSh = nullptr;
    QCheckBox* ctDBCheckBoxIsKSubSh = nullptr;
    QCheckBox* ctDBCheckBoxIsAllAccs = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // Takes the account chosen into the form's account; "По валютам" only for a currency account.
    void SyncAccount();

private:
    // Form state of a run.
    int FBound = 0;
    bool FBySubAccounts = false, FByCorrespondent = false, FWithCurrencies = false, FAllAccounts = false;
    int FAccountingCurrency = 0;
    int FRowAccount = 0;
    const TRegisterFields* FRow = nullptr;
    // A side of the kept entries in the analysed account, with what its rows are told by: the
    // side, its account, its analytics, the currency, the correspondent and its analytics; the
    // amounts of all the entries alike summed.
    struct TEntrySide
    {
        bool Debit = true;
        int Account = 0, Currency = 0, Correspondent = 0;
        std::array<int, 5> Own{}, Other{};
        qint64 Sum = 0, SumCur = 0;
    };
    // The side being placed (its account A is the form's account while it is placed).
    TEntrySide FSide;
    bool FDebitSide = true;
    struct TAnalysed
    {
        int Id = 0;
        QString Code;
        std::array<int, 5> Kinds{}, Values{};
        std::array<QString, 5> Texts;
    } FA;
    int FCurrency = 0;
    // The placement accounts of the run by account, option and last account, with the account the
    // form's account was left on: the chart stays as it is while a report is built.
    std::map<std::tuple<int, bool, int>, std::pair<QList<int>, int>> FPlacements;

    QList<TParamCheckBox> SettingBoxes();
    void LoadSettings();
    void StoreSettings();
    // The form's account set to an id; false when the chart has no such account.
    bool SetFormAccount(int id);
    // The accounts the row or entry side of FRowAccount is placed on, one by one as the form's
    // account; `place` runs for each.
    void PlaceOnTargets(const std::function<void()>& place);
    // PlacementAccounts of the form's account, looked up in the chart once a run.
    QList<int> Placements(int accountId, bool bySubAccounts, int last = 0);
    // Rows of types 1, 3 and 4 of the current folded row for the form's current account.
    void AddBalanceRows();
    // Finds or inserts the row of a key as the current row for editing.
    void EditRow(int account, const std::array<int, 5>& anl, int type, int currency, int corr,
                 const std::array<int, 5>& corrAnl, const std::function<void()>& insert);
    void InsertBalanceRow(const std::array<int, 5>& anl, int type, int level, int currency);
    void AddBalanceAmounts(int type, bool currencyRow, bool turnoverOnly);
    // An entry side on `account` lies in the chosen account (any account when none is chosen).
    bool IsEntrySideInAccount(int account);
    // The sides of the kept entries in the analysed account, those alike for the rows they reach
    // summed into one, in the order of their first entry; false on a break.
    bool CollectEntrySides(cds::ClientDataSet& entries, std::vector<TEntrySide>& sides);
    // Places the current side for the form's current account A.
    void AddEntrySide();
    // Rows of type 2 for A against the form's current account K'.
    void AddCorrespondenceRows(int k);
    void InsertCorrespondenceRow(const std::array<int, 5>& aSlots, const std::array<int, 5>& kSlots, int currency);
    void AddEntryAmounts(int currency);
    // Writes the texts of the analytic values into CODEANL1<suffix>_.. and CODEANL<suffix>_ with
    // `indent` + level blanks before the last.
    void WriteAnalitTexts(TAccount& account, const std::array<int, 5>& levelValues, const QString& suffix, int indent);
};
