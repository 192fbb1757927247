#pragma once
// TR9004RepForm: the parameter form of the consolidated estimate of subordinate institutions and
// of its analysis against the reporting forms 127 and 169 (ОТЧЕТ.ДИ_ФР_СМЕТА).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9004RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9004RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* ctDBRadioGroupRepKind = nullptr;
    QFrame* ctPanelFKR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameFKR = nullptr;
    QFrame* ctPanelKCSR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKCSR = nullptr;
    QFrame* ctPanelKVR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKVR = nullptr;
    QFrame* ctPanelEKR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameEKR = nullptr;
    QFrame* ctPanelDEKR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDEKR = nullptr;
    QFrame* ctPanelForm127 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameForm127 = nullptr;
    QFrame* ctPanelForm169 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameForm169 = nullptr;

    void FormCreate();
    // "Форма 127" and "Форма 169" shown in the view "Анализ" alone.
    void ctDBRadioGroupRepKindChange();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
