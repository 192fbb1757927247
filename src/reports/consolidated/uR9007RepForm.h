#pragma once
// TR9007RepForm: the parameter form of the utility limits set against appropriations and fact,
// by limit kind ("Учреждение"), by institution ("Свод 1") or by target code, limit group,
// institution and month ("Свод 2") (ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9007RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9007RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    // the supplier's frame under the name this form gives it
    TRefChoiceFrame*& ctRefChoiceFrameKagPost = ctRefChoiceFrameIDKagPost;
    QFrame* ctPanelPeriodP = nullptr;
    QGroupBox* ctDBRadioGroupRepType = nullptr;
    QCheckBox* ctCheckBoxItogType = nullptr;
    QCheckBox* ctCheckBoxGroupType = nullptr;
    QFrame* ctPanelPodvType = nullptr;
    QComboBox* ctDBComboBoxPodvType = nullptr;

    void FormCreate();
    void ApplicationEvents1Idle() override;
    // The check boxes follow the view: folding in "Учреждение" and "Свод 1", the suppliers in "Свод 1".
    void UpdateCheckBoxes();
    void StoreOwnControls() override;

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
