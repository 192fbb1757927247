#pragma once
// TR9064RepForm: the parameter form of the use of the limits of electricity, heat and heat
// transport (ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9064RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9064RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
