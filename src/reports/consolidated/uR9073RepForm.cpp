/*
 * Adds the institution choice and the switch between energy and water, then has the calculation
 * sheet computed. Key, template and order are the same for both views.
 */
#include "reports/consolidated/uR9073RepForm.h"

#include "reports/consolidated/uLimitUseRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9073RepForm::TR9073RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9073RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    AddInstitutionChoice(false);
    // The group is tied to the parameter _REPKIND_: "0" for energy, "1" for water. Compute passes
    // no view of its own, only the run and the sums.
    ctDBRadioGroupRepKind = AddRadioGroup("ctDBRadioGroupRepKind", QStringLiteral("Тип отчета"), QStringLiteral("_REPKIND_"), 2,
                            {{QStringLiteral("Энергоресурсы"), QStringLiteral("0")}, {QStringLiteral("Водоснабжение"), QStringLiteral("1")}});
}

QStringList TR9073RepForm::Key() const
{
    return Consolidated::LimitLineKey();
}

void TR9073RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeCalculationSheet(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_РАСЧЕТ");
    build.Order = QStringLiteral("_") + Key().join(u';');
}
