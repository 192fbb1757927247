/*
 * Builds the controls of the utility limits report and chooses its key, template and order by
 * view. The view reaches Key and Compute through the parameter _REPKIND_, but the two check boxes
 * are read directly from the widgets. UpdateCheckBoxes derives their visibility from the radio
 * group and the institution panel, and runs on creation, on each toggle and on idle. The
 * institution type sits in a hand-made combo box, which StoreOwnControls writes back to its
 * parameter.
 */
#include "reports/consolidated/uR9007RepForm.h"

#include "reports/consolidated/uUtilityLimitRows.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

TR9007RepForm::TR9007RepForm(const TMDIFormParams& params, QWidget* parent) : TImportedReportForm(params, parent)
{
    FormCreate();
}

void TR9007RepForm::FormCreate()
{
    PrepareImportedForm(true);
    resize(409, 511);
    AddInstitutionChoice(true);
    AddLimitKindChoice();
    AddSupplierChoice("ctRefChoiceFrameKagPost", true);
    ctPanelPeriodP = AddDatePanel("ctPanelPeriodP", QStringLiteral("Период с"), "ctDBEditBDateP", QStringLiteral("_BDATEP_"), "ctDBEditEDateP",
                                  QStringLiteral("_EDATEP_"));
    ctDBRadioGroupRepType = AddRadioGroup("ctDBRadioGroupRepType", QStringLiteral("Тип отчета"), QStringLiteral("_REPKIND_"), 3,
                            {{QStringLiteral("Учреждение"), QStringLiteral("0")}, {QStringLiteral("Свод 1"), QStringLiteral("1")}, {QStringLiteral("Свод 2"), QStringLiteral("2")}});
    // Null before the first call and passed to both, so the boxes share a panel. The pointer is
    // not kept, because the boxes are shown and hidden one by one.
    QFrame* boxes = nullptr;
    ctCheckBoxItogType = AddCheckBox(boxes, "ctPanelCheckBoxes", "ctCheckBoxItogType", QStringLiteral("Сворачивать стоки и транспортировку"), QString());
    ctCheckBoxGroupType = AddCheckBox(boxes, "ctPanelCheckBoxes", "ctCheckBoxGroupType", QStringLiteral("Не показывать поставщиков"), QString());
    ctPanelPodvType = new QFrame(ctPanelW);
    ctPanelPodvType->setObjectName(QStringLiteral("ctPanelPodvType"));
    auto* podv = new QHBoxLayout(ctPanelPodvType);
    podv->setContentsMargins(0, 0, 0, 0);
    podv->addWidget(new QLabel(QStringLiteral("Тип учреждения:"), ctPanelPodvType));
    ctDBComboBoxPodvType = new QComboBox(ctPanelPodvType);
    ctDBComboBoxPodvType->setObjectName(QStringLiteral("ctDBComboBoxPodvType"));
    ctDBComboBoxPodvType->addItems({QString(), QStringLiteral("Автономное"), QStringLiteral("Казенное"), QStringLiteral("Бюджетное")});
    // findText returns -1 for a text that is not in the list, and max turns that into the first
    // entry; a stored "Казенное" gives index 2.
    ctDBComboBoxPodvType->setCurrentIndex(std::max(0, int(ctDBComboBoxPodvType->findText(ParamText(QStringLiteral("_KAGKIND_"))))));
    podv->addWidget(ctDBComboBoxPodvType);
    AddOwnWidget(ctPanelPodvType);
    const bool head = HeadOrganisation();
    ctDBRadioGroupRepType->setVisible(head);
    ctPanelPodvType->setVisible(head);
    ctPanelPeriodP->setVisible(head);
    // The flag is ignored, so a change of view may call this twice; the second call just sets the
    // same visibility again.
    if (auto* buttons = ctDBRadioGroupRepType->findChild<QButtonGroup*>())
        connect(buttons, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateCheckBoxes(); });
    UpdateCheckBoxes();
}

QStringList TR9007RepForm::Key() const
{
    return Consolidated::UtilityKey(ParamText(QStringLiteral("_REPKIND_")).toInt());
}

void TR9007RepForm::Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build)
{
    QStringList fact, plan;
    // The two lists are passed in every view but handed to the build in "Свод 2" alone.
    Consolidated::ComputeUtilityLimits(run, sums, ctCheckBoxItogType->isChecked(), ctCheckBoxGroupType->isChecked(), fact, plan);
    const bool summary = ParamText(QStringLiteral("_REPKIND_")) == QStringLiteral("2");
    build.Template = summary ? QStringLiteral("ДИ_КХ_ПОТРЕБЛЕНИЕ") : QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");
    // "Свод 2" is ordered down to the month, starting from the target code; views "0" and "1"
    // start from the limit kind and have no month.
    build.Order = summary ? QStringLiteral("_KCSR_;IDPODVUCH_;IDLIMGRP_;IDLIMKIND_;IDKAG_;IFIN_;TYPE_;MONTH_")
                          : QStringLiteral("_IDLIMKIND_;IDKAG_;IDPODVUCH_;IFIN_;TYPE_");
    if (summary) {
        build.List1 = fact;
        build.List2 = plan;
    }
}

void TR9007RepForm::ApplicationEvents1Idle()
{
    TImportedReportForm::ApplicationEvents1Idle();
    // The check boxes also depend on the institution panel, whose visibility gives no signal here,
    // so they are brought up to date after the base class has done its idle work.
    UpdateCheckBoxes();
}

void TR9007RepForm::UpdateCheckBoxes()
{
    const bool head = ctPanelKAG->isVisibleTo(this);
    const QString view = GroupValue(ctDBRadioGroupRepType);
    // With the institution panel visible, view "0" shows this box alone, "1" shows both and "2"
    // neither; with the panel hidden both stay hidden.
    ctCheckBoxItogType->setVisible(head && (view == QStringLiteral("0") || view == QStringLiteral("1")));
    ctCheckBoxGroupType->setVisible(head && view == QStringLiteral("1"));
}

void TR9007RepForm::StoreOwnControls()
{
    // Writes only a changed value, and none while the panel is hidden, so other organisations keep
    // the stored type. The entry's text is stored, not its index, which is why FormCreate looks it
    // up by text.
    if (ctPanelPodvType->isVisibleTo(this) && ctDBComboBoxPodvType->currentText() != ParamText(QStringLiteral("_KAGKIND_")))
        WriteParam(QStringLiteral("_KAGKIND_"), cds::Value(ctDBComboBoxPodvType->currentText()));
}
