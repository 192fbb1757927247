#pragma once
// TR9073RepForm: the parameter form of the calculation sheet for energy or water supply
// (ОТЧЕТ.ДИ_КХ_РАСЧЕТ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9073RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9073RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* ctDBRadioGroupRepKind = nullptr;

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
