#pragma once
// The month close of an organisation on the general tax regime: seventeen steps of accounting,
// tax accounting and deferred tax. The accounting steps work here: deferred expenses written off
// from 97.21, the results of sales (90) and of other income and expenses (91) closed to 99.01.1
// (activity outside the imputed-income tax) and 99.01.2 (under it), and the balance reformation.
// The tax-accounting steps are TMonthCloseTaxSteps'.

#include "engine/closing/uCustomMonthClose.h"

#include <QHash>
#include <QStringList>
#include <memory>

class TMonthCloseTaxSteps;

class TMonthCloseHRBU : public TCustomMonthClose
{
    Q_OBJECT
public:
    // The kind "ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ", named "MCHRBU", captioned "Закрытие месяца".
    explicit TMonthCloseHRBU(QObject* owner = nullptr);
    ~TMonthCloseHRBU() override;

    // The step names in list order.
    static QStringList StepCaptions();

    void LoadAccounts() override;
    void TakeStepOptions(const QList<int>& chosen) override;

    // Step 1 writes the accounting write-off of deferred expenses.
    bool CloseBu97 = false;
    // Step 1 also writes the tax-accounting write-off (step 5 chosen, tax accounting kept).
    bool CloseNu97 = false;
    // The tax-accounting steps of this engine.
    TMonthCloseTaxSteps& Tax() { return *FTax; }

    void cmdAction1Execute();
    void cmdAction2Execute();
    void cmdAction3Execute();
    void cmdAction4Execute();

    // The account of a code as the chart stores it (" 90.09"); 0 when the chart has none.
    int AccountId(const QString& code) const { return FAccounts.value(code, 0); }

private:
    friend class TMonthCloseTaxSteps;
    std::unique_ptr<TMonthCloseTaxSteps> FTax;
    QHash<QString, int> FAccounts;
    // One side of an entry: the account (its code for the message when the chart lacks it) and
    // its analytics.
    struct TSide
    {
        int Account = 0;
        QString Code;
        QList<int> Analytics;
    };
    TSide Side(const QString& code, const QList<int>& analytics = {}) const;
    static TSide RowSide(int account, const QList<int>& analytics);
    // An entry of the amount (rounded to kopecks; nothing for 0.00) unless an account of a side
    // is missing from the chart: then nothing is written and the message list names the code.
    // The kinds of accounting of the sides are given for tax-accounting entries.
    bool Entry(const TSide& debit, const TSide& credit, double sum, const QString& text, bool apply = true,
               const QString& kindDebit = QString(), const QString& kindCredit = QString());
    // The id of the profit and loss item of a kind (the last one); 0, told in the message list,
    // when the book has none.
    int ProfitItem(const QString& kind);
    // Closes a result to 99.01.x: a profit Dt from / Kt 99, a loss Dt 99 / Kt from.
    void CloseResult(double result, const QString& from, const QString& to99, int item, const QString& profitText,
                     const QString& lossText);
    // Closes the results of the activity outside the imputed-income tax (to 99.01.1) and under it
    // (to 99.01.2) from one account, against the profit and loss item of a kind; nothing when
    // both are zero.
    void CloseBothActivities(double outside, double under, const QString& from, const QString& itemKind);
};
