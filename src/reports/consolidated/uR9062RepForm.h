#pragma once
// TR9062RepForm: the parameter form of the limits of heat, heat transport and electricity by
// quarter (ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9062RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9062RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
