#pragma once
// TR9063RepForm: the parameter form of the limits by quarter per supplier and institution
// (ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9063RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9063RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
