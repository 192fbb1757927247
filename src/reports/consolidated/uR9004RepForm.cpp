/*
 * Sets up the controls of the estimate report and overrides what the base class leaves to the
 * form: the key columns and the computation. The constructor builds the controls through
 * FormCreate and fits the panels to the stored view. Key reads the view from the parameter
 * _REPKIND_, while the visibility handler reads the radio group itself. Compute fills the sums and
 * names the template and row order in TBuild.
 */
#include "reports/consolidated/uR9004RepForm.h"

#include "reports/consolidated/uEstimateRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9004RepForm::TR9004RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9004RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 525);
    ctDBRadioGroupRepKind = AddRadioGroup("ctDBRadioGroupRepKind", QStringLiteral("Тип отчета"), QStringLiteral("_REPKIND_"), HeadOrganisation() ? 4 : 2);
    AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Смета"), QStringLiteral("0"));
    AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Свод"), QStringLiteral("1"));
    // Views "2" and "3" get buttons in the head organisation alone; elsewhere the view that brings
    // up the panels of forms 127 and 169 has no button.
    if (HeadOrganisation()) {
        AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Все данные"), QStringLiteral("2"));
        AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Анализ"), QStringLiteral("3"));
    }
    // Runs after the last button is added, so that a stored "3" has a button to select.
    SetGroupValue(ctDBRadioGroupRepKind, ParamText(QStringLiteral("_REPKIND_")));
    AddInstitutionChoice(true);
    ctRefChoiceFrameFKR = AddChoice(ctPanelFKR, "ctPanelFKR", "ctRefChoiceFrameFKR", QStringLiteral("ФКР:"), QStringLiteral("_IDFKR_"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), false);
    ctRefChoiceFrameKCSR = AddChoice(ctPanelKCSR, "ctPanelKCSR", "ctRefChoiceFrameKCSR", QStringLiteral("КЦСР:"), QStringLiteral("_IDKCSR_"), QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"), false);
    ctRefChoiceFrameKVR = AddChoice(ctPanelKVR, "ctPanelKVR", "ctRefChoiceFrameKVR", QStringLiteral("КВР:"), QStringLiteral("_IDKVR_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), false);
    ctRefChoiceFrameEKR = AddChoice(ctPanelEKR, "ctPanelEKR", "ctRefChoiceFrameEKR", QStringLiteral("КОСГУ:"), QStringLiteral("_IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), true);
    ctRefChoiceFrameDEKR = AddChoice(ctPanelDEKR, "ctPanelDEKR", "ctRefChoiceFrameDEKR", QStringLiteral("Доп. КОСГУ:"), QStringLiteral("_IDDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), false);
    ctRefChoiceFrameForm127 = AddChoice(ctPanelForm127, "ctPanelForm127", "ctRefChoiceFrameForm127", QStringLiteral("Форма 127:"), QStringLiteral("_IDFORM127_"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), false);
    ctRefChoiceFrameForm169 = AddChoice(ctPanelForm169, "ctPanelForm169", "ctRefChoiceFrameForm169", QStringLiteral("Форма 169:"), QStringLiteral("_IDFORM169_"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), false);
    // idToggled fires for the button switched off as well as for the one switched on; testing the
    // flag runs the handler once per change.
    if (auto* buttons = ctDBRadioGroupRepKind->findChild<QButtonGroup*>())
        connect(buttons, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on)
                ctDBRadioGroupRepKindChange();
        });
    // The connection is made after the stored value is set, so the first state of the two panels
    // needs this direct call.
    ctDBRadioGroupRepKindChange();
}

QStringList TR9004RepForm::Key() const
{
    // An empty or non-numeric parameter converts to 0, the view "Смета".
    return Consolidated::EstimateKey(ParamText(QStringLiteral("_REPKIND_")).toInt());
}

void TR9004RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    Consolidated::ComputeEstimate(run, sums);
    build.Template = QStringLiteral("ДИ_СМЕТА");
    build.Order = QStringLiteral("_CODEFKR_;CODEKCSR_;CODEKVR_;CODEEKR_;CODEDEKR_;TYPE_;GROUP_");
}

void TR9004RepForm::ctDBRadioGroupRepKindChange()
{
    const bool analysis = GroupValue(ctDBRadioGroupRepKind) == QStringLiteral("3");
    ctPanelForm127->setVisible(analysis);
    // isVisibleTo tells whether the panel would show along with the form; isVisible would give
    // false while the constructor runs, as the form is not on screen yet.
    ctPanelForm169->setVisible(ctPanelForm127->isVisibleTo(this));
}
