#pragma once
// The tax-accounting module ("НУ"): while the general option _ISNU_ is "1" it keeps the books of
// tax accounting open (expense kinds, their groups, direct expenses, the analysis rules of
// accounting accounts, the conditions of receipt and disposal) and derives from accounting data
// the tax-accounting account and analytics of a record, of an entry side, of an expense kind, the
// tax entries of a document, the accounting-kind code of an account and the НПР accounts.
//
// The console keeps one module for the whole run (Current()). The work objects TaxAccount and
// SourceAccount are shared by every mapping operation: a result read from TaxAccount is valid
// until the next mapping call, and a mapping called while another one runs is refused.

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <vector>

#include "platform/cds/uCdsTypes.h"

class TAccount;
class TAppConsole;
class TDnDataSet;

class TNUchet : public QObject
{
    Q_OBJECT
public:
    explicit TNUchet(QObject* owner = nullptr);
    ~TNUchet() override;

    // The console's module; none before the start-up created it.
    static TNUchet* Current();
    static void SetCurrent(TNUchet* module);

    // ---- the books (none of them exists while tax accounting is off) ----
    TDnDataSet* ExpenseKinds = nullptr;
    TDnDataSet* ExpenseKindGroups = nullptr;
    TDnDataSet* DirectExpenseRules = nullptr;
    TDnDataSet* AccountRules = nullptr;
    TDnDataSet* ReceiptDisposalConditions = nullptr;
    TDnDataSet* DefaultAnalyticsSet = nullptr;
    // The result of the mapping operations and the accounting account being mapped.
    TAccount* TaxAccount = nullptr;
    TAccount* SourceAccount = nullptr;
    // The same object as TaxAccount, by the name the entry building reads it.
    TAccount*& Account = TaxAccount;
    int NonDeductibleGroupId = 0;

    // Opens the books when _ISNU_ is "1"; a book that does not open ends in a silent abort.
    bool Open();
    bool IsDisabled() const { return ExpenseKinds == nullptr; }
    void Refresh();
    void Deactivate();
    void Activate();
    void DataModuleDestroy();

    // The legal entity's regimes from the cached book of legal entities; false when not found.
    static bool IsGeneralRegime(int legalEntityId);
    static bool IsSimplifiedRegime(int legalEntityId);
    QString GroupKindById(int groupId);
    int GroupIdByKind(const QString& kind);
    TDnDataSet* DefaultAnalytics();

    // ---- tax account by rules ----
    TAccount* SetTaxAccount(const QString& conditionKind, const QString& srcSuffix, TDnDataSet* srcSet,
                            const QString& corrSuffix, TDnDataSet* corrSet, const QString& dstSuffix,
                            TDnDataSet* dstSet, int legalEntityId, const QDate& date);
    // acc: the account and its analytics; corr: the correspondent account and its analytics or empty.
    TAccount* MapToTaxAccount(const QList<int>& acc, const QList<int>& corr, int unused = 0);
    // The entry building's form: the side's account and five analytics.
    void MapToTaxAccount(const std::array<int, 6>& accountAndAnalytics, int legalEntityId,
                         const std::array<int, 6>& correspondent);
    TAccount* SetTaxAccountByExpenseKind(int expenseKindId, const QString& conditionKind, const QString& srcSuffix,
                                         TDnDataSet* srcSet, const QString& dstSuffix, TDnDataSet* dstSet);
    bool IsDirectExpense(int costItemId, int groupId, const QDate& date, int accountId);

    // ---- tax entries ----
    bool MakeTaxEntries(TDnDataSet* entries, int unused, int documentId);
    QString GetVidUch(const QList<int>& values);
    void GetVidUch(const std::array<int, 6>& accountAndAnalytics, QString& kind);

    // ---- НПР accounts ----
    int GetNprAccount(const QString& code, int analytic1, int analytic3);
    int GetNprAccount(const QString& code, int analytic1, int analytic2, int analytic3)
    {
        Q_UNUSED(analytic2);
        return GetNprAccount(code, analytic1, analytic3);
    }

    // The columns of the entries table that hold a side of an entry: part "ACC", "ANL1" .. "ANL5"
    // or "VIDUCH" of the debit (true) or credit side, e.g. "IDACCDT_", "IDANL2CT_", "VIDUCHDT_".
    static QString EntrySideColumn(bool debit, const QString& part);

private:
    struct TRule
    {
        int Order = 0;
        int AccountBu = 0, CorrAccountBu = 0, AccountNu = 0;
        std::array<int, 5> AnalyticsBu{}, AnalyticsNu{};
        std::array<bool, 5> Levels{};
        bool IsAnl = false, IsNuAcc = false, IsTypeNom = false, IsGvr = false, IsVpdr = false;
        bool IsPrRash = false, IsPlEnvd = false, IsRuor = false;
        QString TypeNom;
        int GroupId = 0, OtherKindId = 0;
        int Level(int highest) const;
    };
    std::vector<TRule> FRules;
    QHash<int, std::vector<int>> FRulesByAccount;   // rule indices of an accounting account or group
    bool FBusy = false;
    friend class TNUchetCall;

    TDnDataSet* OpenBook(const QString& tableKey, const QString& indexKey);
    void LoadRules();
    // The rules of the account and of its groups, in code order.
    std::vector<int> RulesOfAccount(int accountId);
    static int ParentOfAccount(int accountId);
    static bool IsAccountWithin(int accountId, int groupOrAccountId);
    bool LocateBookRow(TDnDataSet* set, const QString& key, const cds::Value& value);
    cds::Value SourceElementField(int level, int elementId, const QString& fieldKey);
    void ApplyReceiptCondition(const QString& conditionKind);
    void SetGroupAnalytics(int groupId);
    void WriteTarget(TDnDataSet* dstSet, const QString& dstSuffix);
};

// The short form of a stored account code as it follows "НПР.": " 10.01" → "10.1",
// "  8.01" → "08.1", " 90.02.1" → "90.2.1".
QString NormalizeAccountCode(const QString& code);

// Creates the console's module at the start-up, refreshes it after its books are saved and closes
// and opens it with the console's cached data sets.
void InstallTaxAccounting(TAppConsole& console);
