#pragma once
// The element form of a deferred expense: its write-off period, total amount, purpose and way of
// recognition, the accounts it is written off to in accounting and in tax accounting, and, for an
// expense on labour, the payroll taxes to distribute with their accounts, rates and amounts.

#include "windows/elementforms/uElementForms.h"

#include <functional>

class TR0804RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0804RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The payroll-tax page is shown exactly for an expense on labour (decided when the form opens).
    void SetFOTTabVisible();
    // For a tax row whose amount is 0: amount := rate × total amount / 100.
    void CountTaxSum(const QString& rateColumn, const QString& amountColumn);
    // Entering any amount edit counts the seven rows.
    void ctDBEditCountSumESNEnter();
    // Entering a payroll-tax account frame: an empty account takes the expense account with its
    // analytics ("ESN" or "NAL").
    void CopyExpenseAccount(const QString& suffix);
    // Leaving the expense kind: the tax-accounting account and analytics from the kind's rules.
    void ctRefChoiceFrameVRExit();

    // The seven payroll-tax rows: rate and amount columns, in table order.
    static const QList<QPair<QString, QString>>& TaxRows();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CountTaxSumIn(TDnDataSet* set, const QString& rateColumn, const QString& amountColumn);
    void RefreshAnalitFrames();
};
