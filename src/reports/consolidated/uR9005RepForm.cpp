/*
 * Builds the controls of the debts report and hands its rows to the build. FormCreate, run by the
 * constructor, adds the view, the institution, the supplier and КОСГУ choices and the institution
 * type, in that order. The key is the same in each view; Compute lets the stored view decide the
 * template alone and passes on the institutions found.
 */
#include "reports/consolidated/uR9005RepForm.h"

#include "reports/consolidated/uDebtRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9005RepForm::TR9005RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9005RepForm::FormCreate()
{
    PrepareImportedForm(false);
    resize(390, 513);
    ctDBRadioGroupRepKind = AddRadioGroup("ctDBRadioGroupRepKind", QStringLiteral("Тип отчета"), QStringLiteral("_REPKIND_"), 2);
    AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Задолженность"), QStringLiteral("0"));
    AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Свод"), QStringLiteral("1"));
    if (HeadOrganisation()) {
        AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Свод бух."), QStringLiteral("2"));
        AddGroupItem(ctDBRadioGroupRepKind, QStringLiteral("Свод Фин. Упр."), QStringLiteral("3"));
        // The group is created with 2 as its last argument whatever the number of buttons, so the
        // four of the head organisation take a second row and need the taller box.
        ctDBRadioGroupRepKind->setFixedHeight(75);
    }
    SetGroupValue(ctDBRadioGroupRepKind, ParamText(QStringLiteral("_REPKIND_")));
    AddInstitutionChoice(true);
    ctRefChoiceFrameKAGPOST = AddChoice(ctPanelKAGPOST, "ctPanelKAGPOST", "ctRefChoiceFrameKAGPOST", QStringLiteral("Поставщик:"), QStringLiteral("_IDKAGPOST_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), true);
    ctRefChoiceFrameKOSGU = AddChoice(ctPanelKOSGU, "ctPanelKOSGU", "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ:"), QStringLiteral("_IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), true);
    ctRefChoiceFrameDKOSGU = AddChoice(ctPanelDKOSGU, "ctPanelDKOSGU", "ctRefChoiceFrameDKOSGU", QStringLiteral("Доп. КОСГУ:"), QStringLiteral("_IDDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), false);
    ctDBRadioGroupPodvType = AddRadioGroup("ctDBRadioGroupPodvType", QStringLiteral("Тип подведомственного учреждения"), QStringLiteral("_KAGKIND_"), 3);
    AddGroupItem(ctDBRadioGroupPodvType, QStringLiteral("Все"), QStringLiteral("0"));
    AddGroupItem(ctDBRadioGroupPodvType, QStringLiteral("Автономные"), QStringLiteral("1"));
    AddGroupItem(ctDBRadioGroupPodvType, QStringLiteral("Не автоном."), QStringLiteral("2"));
    // With nothing stored yet the group starts at "0", "Все", instead of being left without a
    // choice.
    SetGroupValue(ctDBRadioGroupPodvType, ParamText(QStringLiteral("_KAGKIND_")).isEmpty() ? QStringLiteral("0") : ParamText(QStringLiteral("_KAGKIND_")));
    // The type narrows the institutions, so it follows the visibility of their panel; this has to
    // come after AddInstitutionChoice, which sets that panel up.
    ctDBRadioGroupPodvType->setVisible(ctPanelKAG->isVisibleTo(this));
}

QStringList TR9005RepForm::Key() const
{
    return Consolidated::DebtKey();
}

void TR9005RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    QStringList institutions;
    Consolidated::ComputeDebts(run, sums, institutions);
    // The view counts from 1 here, one more than the stored value: "3" gives 4 and the template of
    // "Свод Фин. Упр.", while "0" or an empty parameter gives 1 and the common template.
    const int view = ParamText(QStringLiteral("_REPKIND_")).toInt() + 1;
    build.Template = view == 4 ? QStringLiteral("ДИ_ЗАДОЛЖ_ФИНУПР") : QStringLiteral("ДИ_ЗАДОЛЖЕННОСТЬ");
    build.Order = QStringLiteral("_CODEEKR_;CODEDEKR_;DESCR_;TYPE_;IDKAG_");
    // The list is filled by ComputeDebts, so it can be handed over only after that call.
    build.List1 = institutions;
}
