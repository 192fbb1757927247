#pragma once
// The month close of a legal entity under the simplified tax system: thirteen steps. The tax
// accounting of the simplified system is kept on the accounts whose codes begin with the Cyrillic
// "У": what is paid (У07.01), paid for fixed assets (У07.02) and received with the expenses written
// against it (У07.03) and not yet recognised, per counterparty and contract; what is recognised goes
// to У02.01, У02.02 or У02.04, and the expenses common with the imputed-income activity wait on
// У02.03 for their share. The steps that work here: the write-off of deferred expenses (97.31) with
// its recognition, the closing of the selling costs of goods (44.03), the recognition of what is
// both received and paid (by the current rule or by the older one), the financial results of sales
// (90) and of other income and expenses (91), the distribution of expenses, the December
// reformation, the closing and forming of the balances of the memo accounts, the write-off of the
// procurement costs of materials (10.12) and the recognition of fixed and intangible assets.

#include "engine/closing/uCustomMonthClose.h"

#include <QHash>
#include <QStringList>
#include <vector>

class TMonthCloseUSN : public TCustomMonthClose
{
    Q_OBJECT
public:
    // The kind "ЗАКРЫТИЕ_МЕСЯЦА_УСН", named "MCUSN", captioned "Закрытие месяца УСН".
    explicit TMonthCloseUSN(QObject* owner = nullptr);

    // The step names in list order.
    static QStringList StepCaptions();

    void LoadAccounts() override;
    // The two rules of recognising materials and goods costs (list positions 3 and 9) exclude
    // each other.
    int ExclusiveStep(int index) const override { return index == 3 ? 9 : index == 9 ? 3 : -1; }

    // The account of a code as the chart stores it (" 90.09", "У07.01"); 0 when the chart has none.
    int AccountId(const QString& code) const { return FAccounts.value(code, 0); }

    // The procurement costs gathered on 10.12 written off to where the month's issues of the
    // matching materials went, in proportion to quantity; for expenses accepted for the tax the
    // memo accounts and the input VAT corrected.
    void cmdAction1Execute();
    // At a quarter's end, income less expenses: the paid cost of fixed and intangible assets
    // recognised (spread over the quarters left in the year, or by the yearly percentage for
    // assets acquired before the transition), and items written off like materials recognised in
    // the quarter they are paid.
    void cmdAction6Execute();
    // Deferred expenses of 97.31: the month's share, at most the balance; for income less expenses
    // the expense also leaves the receipts waiting on У07.03.
    void cmdAction2Execute();
    // The month's result of each sub-account of 90 to 99.01.1 or 99.01.2.
    void cmdAction4Execute();
    // The month's result of the items of other income and expenses to 99.01.1 or 99.01.2 by their
    // activity type; the common ones shared by the factor.
    void cmdAction5Execute();
    // December: 90 and 91 closed to 90.09 and 91.09, 99 to 84.01 and 84.02.
    void cmdAction7Execute();
    // The expenses of the month on У02.03 shared by the factor.
    void cmdAction9Execute();
    // The closing balances of У07.01 and У07.03 written off.
    void cmdAction11Execute();
    // The balances of У07.01 and У07.03 formed at the month's start: from the supplier
    // settlements of 60.01 and from the materials in stock by supplier and contract.
    void cmdAction12Execute();
    // The balance of У07.02 formed from the fixed-asset cards put into service under the
    // simplified system: their cost by supplier, contract and asset.
    void cmdAction13Execute();
    // The balance of 44.03 written off to the goods sold in the month, the part of the goods left
    // staying on it.
    void cmdAction8Execute();
    // Income less expenses: what is both received and paid per counterparty, contract and
    // department is recognised on У02.02 (expenses common with the imputed-income activity for
    // their share outside it) with its input VAT, and leaves the memo accounts.
    void cmdAction3Execute();
    // The same by the older rule: running balances per counterparty and contract over all
    // departments, negative amounts reversed.
    void cmdAction10Execute();

    // One side of an entry: the account (its code for the message when the chart lacks it) and
    // its analytics; no code: the side is left empty.
    struct TSide
    {
        int Account = 0;
        QString Code;
        QList<int> Analytics;
    };
    // What an entry carries besides its sides, amount and text.
    struct TEntryArgs
    {
        bool Apply = false;
        int IdDocPrnt = 0, IdUA = 0, IdGrid = 0;
        QString KindDt, KindCt;
    };
    // A working totals row summed over the analytics beyond the kept ones.
    struct TBalanceRow
    {
        int Account = 0;
        QList<int> Analytics;
        int IdUA = 0;
        QString Kind;
        double OpeningDt = 0, OpeningCt = 0, TurnoverDt = 0, TurnoverCt = 0, ClosingDt = 0, ClosingCt = 0;
    };

    // An entry of the month as the steps read it.
    struct TMonthEntry
    {
        QDate Date;
        int AccountDt = 0, AccountCt = 0;
        QList<int> AnalyticsDt, AnalyticsCt;   // analytics 1..3
        double Sum = 0;
        int Document = 0, IdUA = 0, IdGrid = 0;
        QString KindDt, KindCt, Descr, Number;
    };

    // The quarters from the quarter of `x` to the end of the year (toYearEnd) or those of them up
    // to the quarter of the closing month ending on `closingEnd`: 0 when `x` is after it.
    static int QuarterCount(bool toYearEnd, const QDate& x, const QDate& closingEnd);
    // The yearly percentage of the cost of an asset acquired before the transition that is
    // recognised, by its useful life in months and the years since the transition.
    static int YearPercent(int life, int year, int transitionYear);

private:
    QHash<QString, int> FAccounts;
    // ---- step 1 ----
    struct TProcurementSources;
    // The sources of step 1: the contracts, the material cards of the legal entity and their
    // movements up to the month's end, the production accounts and the group of expenses not
    // accepted; fails when the register does not open.
    void OpenProcurementSources(TProcurementSources& src);
    // The row of the document that made a movement (its table found by the kind of its
    // operation): where the materials went; false when there is none.
    bool FindDocumentRow(TProcurementSources& src, int document, int operation, int row, TSide& where);
    // Whether a side's cost object (an analytic of a cost-object book) belongs to the group of
    // expenses not accepted for the tax.
    static bool NotAcceptedCostObject(TProcurementSources& src, const TSide& side);
    // The memo-account and input-VAT corrections of one 10.12 group of kind "ПН": `total` written
    // off, `outside` of it outside production.
    void CorrectProcurementBalances(int counterparty, int contract, double total, double outside, const QString& kind, bool storno,
                                    int idUA);
    // ---- step 7 ----
    struct TAssetRun;
    struct TAssetCard;
    // Walks the payments of one asset dated from `lower` (none: from the first) to `upper`:
    // mode 1 spreads each over the quarters left, 2 adds up what was paid before the transition
    // and recognises its share, 3 recognises the share of each payment after it.
    void ProcessAssetPayments(TAssetRun& run, const TAssetCard& card, const QDate& lower, const QDate& upper, const QString& account,
                              int mode);
    // The quarterly share of an amount of the residual value by the yearly percentage, less what
    // was recognised this year for the asset and the paying document.
    void RecognizeAssetShare(TAssetRun& run, const TAssetCard& card, int document, const QString& account, const QDate& date,
                             double amount);
    // The first element of a book whose column holds the text (case ignored); 0 when none.
    static int FirstElementWhere(const QString& book, const QString& key, const QString& text);
    // The month's entries of the legal entity with a non-zero amount that `wanted` takes (the
    // posted ones and what earlier steps of this run applied), in date order.
    std::vector<TMonthEntry> MonthEntries(const std::function<bool(const TMonthEntry&)>& wanted) const;
    TSide Side(const QString& code, const QList<int>& analytics = {}) const;
    static TSide RowSide(int account, const QList<int>& analytics);
    // An entry of the amount (rounded to kopecks; nothing for 0.00) unless the account of a side
    // that is given is missing from the chart: then nothing is written and the message list names
    // the code.
    bool Entry(const TSide& debit, const TSide& credit, double sum, const QString& text, const TEntryArgs& args);
    // The working totals rows of the accounts (amounts, this legal entity) summed by account, the
    // first `kept` analytics, department and kind, in that order.
    std::vector<TBalanceRow> Balances(const QList<int>& accounts, int kept) const;
    // The balance rows of an account by its first three analytics, department and kind that
    // `kept` takes (all when none); none, with a line in the monitor, when the chart lacks it.
    std::vector<TBalanceRow> GroupsOf(const QString& code, const std::function<bool(const TBalanceRow&)>& kept = {});
    // The accounts of the working totals at or under a code of the chart.
    QList<int> AccountsUnder(const QString& code) const;
    // The legal entity's date of the transition to the simplified system; none, with a line in
    // the monitor ending in `consequence`, when it is not set.
    QDate TransitionDate(const QString& consequence);
    // An option of the legal entity, trimmed.
    QString Option(const char* key) const;
    // The id of the first profit and loss item of a kind; 0 when there is none.
    int ProfitItem(const QString& kind) const;
    // The memo accounts of payments and receipts when the legal entity's object of taxation is
    // income less expenses and the chart has both (a missing one is named in the monitor).
    bool RecognitionAccounts(int& paid, int& received);
    // The running balances of the older rule: payments, receipts, VAT.
    struct TRunning
    {
        double Paid = 0, Received = 0, Vat = 0;
    };
    // The memo accounts' totals by counterparty and contract, read in one pass.
    class TMemoTotals;
    // One entry of the older rule against the running balances of its counterparty and contract.
    void RecognizeByBalances(const TMemoTotals& memo, QHash<QString, TRunning>& balances, const TMonthEntry& e, bool receipt,
                             const QString& text);
    // The balance rows of an account closed off one-sidedly.
    void CloseBalanceRows(const QString& code, const QString& text);
};
