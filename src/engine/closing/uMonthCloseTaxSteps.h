#pragma once
// The tax-accounting steps of the month close on the general tax regime (steps 5 to 12 and the
// PBU 18/02 steps 15 to 17 of TMonthCloseHRBU): the rationing of advertising, voluntary insurance
// and hospitality expenses, the closing of the indirect-expense accounts and of Н90 and Н91 to
// Н99.01, each kind of tax accounting ("НУ", "ПР", "ВР") apart, the permanent tax assets and
// liabilities, the deferred tax assets and liabilities and the conditional profit tax. They write only while tax accounting is kept
// (general option _ISNU_), the PBU 18/02 ones only for a legal entity that applies it; a step that
// writes nothing says why in the main window's message list.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <tuple>
#include <memory>

class TMonthCloseHRBU;
class TNUchet;

// The profit-tax rate of the year of a date: 20 % until 2024, 25 % from 2025.
double ProfitTaxRate(const QDate& date);

class TMonthCloseTaxSteps
{
public:
    explicit TMonthCloseTaxSteps(TMonthCloseHRBU& engine);
    ~TMonthCloseTaxSteps();
    TMonthCloseTaxSteps(const TMonthCloseTaxSteps&) = delete;
    TMonthCloseTaxSteps& operator=(const TMonthCloseTaxSteps&) = delete;

    // The handler of a step by its number in the list (1-based); none for the steps that cannot
    // be chosen and for the accounting ones.
    std::function<void()> Handler(int number);
    // The codes of the accounts the steps use, as the chart stores them.
    static QStringList AccountCodes();
    // Tax accounting is kept: the general option _ISNU_ is "1".
    static bool TaxAccountingKept();
    void TakeStepOptions(const QList<int>& chosen);
    // The kind of accounting of an entry side (account, analytics) by the rules of tax accounting.
    QString AccountingKind(const QList<int>& side);

    // The limit of a rationed expense for the month: base kind 1 the month's tax revenue, 2 the
    // labour costs, 3 the labour costs and the voluntary insurance accepted; rate a fraction.
    // False, with what is missing in `missing`, when the month has no such base.
    bool RationingLimit(int baseKind, double rate, double& limit, QString& missing);

    void cmdAction5Execute();
    void cmdAction6Execute();
    void cmdAction7Execute();
    void cmdAction8Execute();
    void cmdAction9Execute();
    void cmdAction10Execute();
    void cmdAction11Execute();
    void cmdAction12Execute();
    void cmdAction15Execute();
    void cmdAction16Execute();
    void cmdAction17Execute();

    // The element "Не определено" of the kinds of nomenclature; −1 until a step needs it.
    int UndefinedKindId = -1;
    // The element of code "01" of the kinds of tax settlement, the analytic of 68.04.2; −1 until a
    // step needs it, 0 when the enumeration has none.
    int TaxSettlementKindId = -1;

private:
    TMonthCloseHRBU& E;
    std::unique_ptr<TNUchet> FOwnModule;
    bool FChosen1 = false;
    // The running step has told the message list why it writes less.
    bool FTold = false;
    // The tax-accounting module: the console's, else one of the engine's own.
    TNUchet* Module();
    // The step may write: tax accounting is kept; told in the message list when it is not.
    bool Kept();
    // The same, and the legal entity applies PBU 18/02.
    bool KeptWithPbu18();
    // The elements of an enumeration by their codes (the last of a code).
    static QHash<QString, int> EnumerationElements(const QString& kind);
    // The side of 68.04.2 with the kind of tax settlement; none, told, when the kind is missing.
    bool TaxSettlementSide(QList<int>& analytics);
    // A line of the message list about the running step.
    void Tell(const QString& reason);
    // The cost items whose expense group is `groupId`.
    static QSet<int> CostItemsOfGroup(int groupId);
    QSet<int> CostItemsOfKinds(const QStringList& kinds);
    struct TRationing
    {
        const char* Kind;
        int Base;
        double Rate;
        const char* Suffix;
    };
    // Closes the expenses of each group up to its limit in kind "НУ" to Н90.07 (selling expenses)
    // or Н90.08, in the order of item, analytics and account; the excess, with the permanent
    // differences of the same place, in kind "ПР" when the legal entity applies PBU 18/02.
    void Ration(std::initializer_list<TRationing> lines);
    // A place of a totals row: account and analytics 1 to 3.
    using TPlace = std::tuple<int, int, int, int>;
    // The month's temporary differences ("ВР") credited from the accounts of the codes to the
    // expenses of the activity under the imputed-income tax (НЕН), by place.
    std::map<TPlace, qint64> ImputedIncomeDifferences(const QStringList& codes);
    // Closes the month's turnover of the sub-accounts of a result account to Н99.01 for each kind;
    // the balance account takes the "Не определено" element of `balanceBook` as its analytic.
    void CloseToProfit(const QString& group, const QString& balance, const QString& balanceBook, const QString& itemKind);
};
