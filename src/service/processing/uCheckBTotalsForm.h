#pragma once
// The window of the rebuild of the stored bookkeeping totals ("Пересчет бухгалтерских итогов"):
// the five stages, the options, the period, the gauge with its break, and the counters of changed,
// redundant and deleted rows.

#include "service/processing/uProcessingForm.h"

class QAction;
class QCheckBox;
class QLabel;
class TCheckBTotals;

class TCheckBTotalsForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TCheckBTotalsForm(QWidget* owner = nullptr);

    TCheckBTotals* Rebuild = nullptr;   // the frame's processing

    QCheckBox* ctCheckIsSetSaldo = nullptr;
    QCheckBox* ctCheckIsDefAnalit = nullptr;
    QCheckBox* ctCheckIsDouble = nullptr;
    QCheckBox* ctCheckIsObKOSGU = nullptr;
    QCheckBox* ctCheckIsKOSGU = nullptr;
    QLabel* ctLabelModify = nullptr;
    QLabel* ctLabelDelete = nullptr;
    TDnButton* ctBitBtnBreak = nullptr;
    QAction* cmdBreak = nullptr;

    void ctApplicationEventsIdle() override;
    void ShowOperation(const QString& text) override;

public slots:
    // The checks before a run, in their order; then the run (see TProcessingForm).
    void cmdProcessingExecute() override;

private:
    void ReadOptions();
};
