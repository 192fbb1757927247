/*
 * Offers the institution as the one choice this form adds itself, and has the energy limits
 * computed and laid out by quarter.
 */
#include "reports/consolidated/uR9062RepForm.h"

#include "reports/consolidated/uLimitReportRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9062RepForm::TR9062RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9062RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    AddInstitutionChoice(false);
}

QStringList TR9062RepForm::Key() const
{
    return Consolidated::EnergyLimitKey();
}

void TR9062RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeEnergyLimits(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_ЛИМИТЫ_ЭЭ_ТЭ");
    // The order is derived from the key, so rows sort by the columns they are grouped by: columns
    // A_ and B_ would give "_A_;B_".
    build.Order = QStringLiteral("_") + Key().join(u';');
}
