/*
 * Builds the choices of the report of limits by expense item and has its sums computed. The
 * institution choice is set up here step by step instead of through AddInstitutionChoice, because
 * it carries a filter of its own.
 */
#include "reports/consolidated/uR9065RepForm.h"

#include "reports/consolidated/uLimitReportRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9065RepForm::TR9065RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9065RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 445);
    ctRefChoiceFrameKAG = AddChoice(ctPanelKAG, "ctPanelKAG", "ctRefChoiceFrameKAG", QStringLiteral("Подв. Уч.:"), QStringLiteral("_IDKAG_"),
                                    QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), true);
    // only the groups of expense items are offered
    ctRefChoiceFrameKAG->BaseFilter = QStringLiteral("ELEMENT_ = '0'");
    // Follows the assignment, since setting BaseFilter and putting it into effect are separate
    // steps.
    ctRefChoiceFrameKAG->ApplyBaseFilter();
    // The panel is made in every organisation, so its pointers are set, but it is shown in the
    // head organisation alone.
    ctPanelKAG->setVisible(HeadOrganisation());
    AddLimitKindChoice();
    AddSupplierChoice("ctRefChoiceFrameIDKagPost", false);
}

QStringList TR9065RepForm::Key() const
{
    return Consolidated::ItemLimitKey();
}

void TR9065RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeItemLimits(run, sums);
    build.Template = QStringLiteral("ДИ_КХ_СТАТЬИ");
    build.Order = QStringLiteral("_") + Key().join(u';');
}
