/*
 * Builds the controls of the limits draft and passes its computed rows on. The base period and the
 * two print options are created for every user but shown in the head organisation alone. Besides
 * the sums, Compute hands over a number of years and a list of dates.
 */
#include "reports/consolidated/uR9006RepForm.h"

#include "reports/consolidated/uLimitDraftRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9006RepForm::TR9006RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9006RepForm::FormCreate()
{
    PrepareImportedForm(true);
    resize(390, 445);
    AddInstitutionChoice(false);
    AddLimitKindChoice();
    AddSupplierChoice("ctRefChoiceFrameIDKagPost", false);
    ctPanelDateBP = AddDatePanel("ctPanelDateBP", QStringLiteral("Базовый период с"), "ctDBEditBDateBP", QStringLiteral("_BDATEBP_"), "ctDBEditEDateBP",
                                 QStringLiteral("_EDATEBP_"));
    // Both boxes are added with the same panel pointer, null before the first call, so they share
    // one panel that can be hidden as a whole below.
    ctDBCheckBoxPrintBP = AddCheckBox(ctPanelParams, "ctPanelParams", "ctDBCheckBoxPrintBP", QStringLiteral("Печатать строку базового периода"),
                                      QStringLiteral("_ISPRNTBP_"));
    ctDBCheckBoxPrintKorr = AddCheckBox(ctPanelParams, "ctPanelParams", "ctDBCheckBoxPrintKorr", QStringLiteral("Печатать корректировки"),
                                        QStringLiteral("_ISPRNTKOR_"));
    ctPanelDateBP->setVisible(HeadOrganisation());
    ctPanelParams->setVisible(HeadOrganisation());
}

QStringList TR9006RepForm::Key() const
{
    return Consolidated::LimitDraftKey();
}

void TR9006RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    int years = 0;
    QStringList dates;
    // Fills years and dates as well as the sums; both must be read after this call.
    Consolidated::ComputeLimitDraft(run, sums, years, dates);
    build.Template = QStringLiteral("ДИ_ПРОЕКТ_ЛИМИТОВ");
    build.Order = QStringLiteral("_IDLIMKIND_;IDKAG_;IDDOG_;IFIN_;DATEKORR_;TYPE_");
    build.Number = years;
    build.List2 = dates;
}
