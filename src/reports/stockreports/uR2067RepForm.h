#pragma once
// TR2067RepForm: the parameter form of the act on the revaluation of non-financial assets and of the
// summary revaluation statement. For every fixed-asset card revalued in the year before the
// revaluation date it takes the change of book value and of accumulated depreciation and adds them
// up by account: for the act into total, per-account and per-synthetic-account rows of book value and
// of depreciation, for the summary statement into one row per asset account with its depreciation
// account. Accounts financed from the budget ("БТ") and from other sources fill separate columns.

#include "reports/workbook/uCustomReportForm.h"

#include <QString>

#include <map>
#include <utility>

class QGroupBox;
class QSpinBox;
class TAssetBooks;
class TBookLookup;

class TR2067RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2067RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2067RepForm() override;

    // ---- controls (the act's alone) ----
    QGroupBox* ctGroupBoxDateP = nullptr;
    QLineEdit* ctDBEditBDateP = nullptr;
    QLineEdit* ctDBEditEDateP = nullptr;
    QGroupBox* ctGroupBoxPril = nullptr;
    QSpinBox* ctDBEditColSV = nullptr;
    QSpinBox* ctDBEditColV = nullptr;
    QGroupBox* ctGroupBoxKomis = nullptr;
    // The chairman and the members, each shown when the parameter record keeps its column.
    TRefChoiceFrame* ctRefChoiceFrameLK[5] = {};

    // ---- handlers ----
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    bool SummaryMode() const { return FSummary; }
    // The third character of an account code is the digit 1 (a code too short or with another
    // character there is not).
    static bool SyntheticDigitIsOne(const QString& code);

    // A row of the report: kind and account code; the amounts.
    struct TActRow
    {
        QString DepreciationCode;
        double Budget = 0, Other = 0, DepreciationBudget = 0, DepreciationOther = 0;
    };
    using TActRows = std::map<std::pair<QString, QString>, TActRow>;

private:
    bool FSummary = false;
    void StoreOwnControls();
    // The card (current in the register) passes the legal entity and is not a partial card.
    bool CardMatches(TDnDataSet& card) const;
    // The card restored to the day counts: not in reserve without a value, not disposed, not off
    // balance.
    static bool CardCounts(TDnDataSet& card);
    // The change of one card into the rows.
    void AddRevaluationAmounts(TDnDataSet& card, double valueChange, double depreciationChange, const TAssetBooks& books,
                               TBookLookup& chart, TActRows& rows) const;
};
