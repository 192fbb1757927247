#pragma once
// TR9072RepForm: the parameter form of the institutions' debts for utilities per limit kind
// (ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9072RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9072RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
