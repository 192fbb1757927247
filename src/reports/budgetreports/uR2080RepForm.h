#pragma once
// TR2080RepForm: the parameter form of the children's attendance timesheet
// ("ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ") for one month of one year. The period is kept on whole months; the
// sheet is filled from the book of children, all of them or a chosen child or group with all its
// subgroups. The form's book of children stands in for the report's own table while the form is
// open and is taken back from the report before either of them is freed.

#include "reports/workbook/uCustomReportForm.h"

#include <QPointer>

class QComboBox;
class QSpinBox;
class TReference;

class TR2080RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2080RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2080RepForm() override;

    // ---- controls ----
    QFrame* ctPanelPeriod = nullptr;
    QLabel* ctLabelMonth = nullptr;
    QComboBox* ctComboBoxMonth = nullptr;
    QLabel* ctLabelYear = nullptr;
    QLineEdit* ctEditYear = nullptr;
    QSpinBox* ctUpDownYear = nullptr;
    QFrame* ctPanelDety = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDety = nullptr;

    // ---- fields ----
    int FMonth = 0;
    int FYear = 0;
    TReference* FChildren = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ctComboBoxMonthChange();
    void ctUpDownYearChangingEx(int value);
    void ctRefChoiceFrameDetyEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The ids of the children the chosen element stands for, joined by ","; empty when none is chosen.
    QString ChildCondition();

private:
    // The report's own table, kept aside while the children stand in for it.
    QPointer<TDnDataSet> FReportOwnSet;
    QPointer<TDnDataSet> FHandedSet;
    // The period of the form's month and year written into the record when it differs.
    void StoreMonth();
};
