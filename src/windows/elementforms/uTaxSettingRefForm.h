#pragma once
// The element forms of the tax-accounting settings: the simple classifiers (expense kinds, their
// groups, receipt and disposal conditions, non-operating income and expenses, kinds of other income
// and expenses), the direct expenses of the main production and the rules by which accounting
// accounts are analysed into tax-accounting accounts.

#include "windows/elementforms/uElementForms.h"

#include <functional>

class QCheckBox;
class TAnalitFrame;

class TTaxSettingRefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TTaxSettingRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // Direct expense: the cost-item choice offers only the items of the chosen expense kind.
    void ctRefChoiceFrameSZEnter();
    // Direct expense: leaving the expense kind drops a cost item of another kind and names an
    // unnamed row after the kind.
    void ctRefChoiceFrameGVRExit();
    // Analysis rule: which of the options may be set for the accounting account and the analysed
    // level (run on every idle pass).
    void UpdateAnalysisControls();
    // Analysis rule: the first analysed level (1..5), 0 when none is ticked.
    int AnalysedLevel() const;

    void ApplicationEvents1Idle() override;

protected:
    void FrameEntered(TRefChoiceFrame* frame) override;
    void FillBeforeWrite(TDnDataSet* set) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The columns the book of the analysed level has, of those the options look at.
    QStringList AnalysedBookColumns(int level);
    QString FAnalysedColumnsKey;
    QStringList FAnalysedColumns;
};
