#pragma once
// TR9006RepForm: the parameter form of the proposed utility limits with the corrections of each
// institution and the line of a base period (ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9006RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9006RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelDateBP = nullptr;
    QFrame* ctPanelParams = nullptr;
    QCheckBox* ctDBCheckBoxPrintBP = nullptr;
    QCheckBox* ctDBCheckBoxPrintKorr = nullptr;

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
