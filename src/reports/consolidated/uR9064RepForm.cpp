/*
 * Adds the institution choice to the common controls and has the use of the limits computed into
 * the build.
 */
#include "reports/consolidated/uR9064RepForm.h"

#include "reports/consolidated/uLimitUseRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9064RepForm::TR9064RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9064RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    AddInstitutionChoice(false);
}

QStringList TR9064RepForm::Key() const
{
    // The reports of institution debts and of the calculation sheet take the same key, so a change
    // to LimitLineKey regroups and reorders those two as well.
    return Consolidated::LimitLineKey();
}

void TR9064RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeLimitUse(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_ИСПОЛЬЗОВАНИЕ");
    build.Order = QStringLiteral("_") + Key().join(u';');
}
