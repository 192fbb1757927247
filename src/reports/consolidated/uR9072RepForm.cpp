/*
 * Adds the institution choice and has the institutions' utility debts computed into the build.
 */
#include "reports/consolidated/uR9072RepForm.h"

#include "reports/consolidated/uLimitUseRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9072RepForm::TR9072RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9072RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    AddInstitutionChoice(false);
}

QStringList TR9072RepForm::Key() const
{
    return Consolidated::LimitLineKey();
}

void TR9072RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeInstitutionDebts(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_ЗАДОЛЖ_УО");
    // Sorting by the key columns in key order keeps rows that share the leading columns together;
    // a column added to the key joins the order by itself.
    build.Order = QStringLiteral("_") + Key().join(u';');
}
