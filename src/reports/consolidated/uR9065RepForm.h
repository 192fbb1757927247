#pragma once
// TR9065RepForm: the parameter form of the limits of the report period per expense item and
// institution (ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9065RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9065RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
