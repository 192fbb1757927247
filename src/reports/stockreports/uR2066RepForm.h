#pragma once
// TR2066RepForm: the parameter form of the revaluation statement of non-financial assets. For every
// fixed-asset card on the kind's account (or the account filter) it finds the revaluation posted in
// the year of the day before the statement date and lists, per asset, the book value and the
// depreciation before and after it with the coefficients used, totalled by account, budget code and
// revaluation group; each of the three can be left out ("Не учитывать") or narrowed to one element
// ("Фильтр").

#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
struct TParamCheckBox;

class TR2066RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2066RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2066RepForm() override;

    // ---- controls ----
    QComboBox* ctDBComboBoxVidNfa = nullptr;
    QComboBox* ctDBComboBoxIndex = nullptr;
    QCheckBox* ctDBCheckBoxIsFull = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameGroup = nullptr;
    // "Не учитывать" and "Фильтр" of the account, the budget code and the group.
    QCheckBox* NoBoxes[3] = {};
    QCheckBox* FilterBoxes[3] = {};

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The account code of a kind ("101" for fixed assets); empty for one unknown.
    static QString KindAccountCode(const QString& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FKind;
    QList<TParamCheckBox> Boxes();
    void StoreOwnControls();
    void ApplyAssetKind();
};
