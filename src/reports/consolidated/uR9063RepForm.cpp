/*
 * Adds the institution, limit kind and supplier choices and has the limits computed per supplier,
 * with the rows ordered by their own key.
 */
#include "reports/consolidated/uR9063RepForm.h"

#include "reports/consolidated/uLimitReportRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9063RepForm::TR9063RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9063RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    AddInstitutionChoice(false);
    AddLimitKindChoice();
    AddSupplierChoice("ctRefChoiceFrameIDKagPost", false);
}

QStringList TR9063RepForm::Key() const
{
    return Consolidated::SupplierLimitKey();
}

void TR9063RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    // Unlike the sums, which are filled through the argument, the function's result goes into the
    // build and must be kept when this call is changed.
    build.Build = Consolidated::ComputeSupplierLimits(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_ПОСТАВЩИКИ");
    build.Order = QStringLiteral("_") + Key().join(u';');
}
