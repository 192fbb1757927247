/*
 * Extends the shared form of imported reports with the view, supplier, КОСГУ and institution type
 * controls, and overrides Key and Compute, through which the report gets its grouping and its
 * sums.
 */
#pragma once
// TR9005RepForm: the parameter form of the consolidated debts of subordinate institutions by
// supplier (ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ).

#include "reports/consolidated/uImportedReportForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

class TR9005RepForm : public TImportedReportForm
{
    Q_OBJECT
public:
    explicit TR9005RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* ctDBRadioGroupRepKind = nullptr;
    QFrame* ctPanelKAGPOST = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGPOST = nullptr;
    QFrame* ctPanelKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    QFrame* ctPanelDKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDKOSGU = nullptr;
    QGroupBox* ctDBRadioGroupPodvType = nullptr;

    // Called by the constructor, so the pointers above are null only until construction ends.
    void FormCreate();

protected:
    QStringList Key() const override;
    void Compute(Consolidated::TImportedRun& run, Consolidated::TImportedSums& sums, TBuild& build) override;
};
