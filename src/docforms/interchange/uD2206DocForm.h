#pragma once
// TD2206DocForm: the proposed limits of utilities ("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", form code "2206"): per
// supplier and limit kind the money and the natural quantities of the twelve months with a tariff;
// the type of limits ("Заявка", "Утвержденные", "Корректировка") travels as "ЛИМИТЫ=".

#include "docforms/interchange/uInterchangeDocForm.h"

#include <QHash>

class QButtonGroup;
class QGroupBox;
class QLineEdit;

class TD2206DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2206DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2206DocForm() override;

    QGroupBox* ctRadioGroupLimits = nullptr;   // "Лимиты"
    QButtonGroup* LimitButtons = nullptr;      // ids: 2 "Заявка", 0 "Утвержденные", 1 "Корректировка"
    QGroupBox* ctGroupBoxKag = nullptr;        // "Контрагент / Договор"
    TRefChoiceFrame* ctRefChoiceFrameKAGRow = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    QAction* cmdAddKag = nullptr;
    QHash<QString, QLineEdit*> SumEdits;   // by column ("SUMNJAN_")
    QList<QLineEdit*> QuarterTotals;       // per quarter: money, quantity; then the year's two

    void ApplicationEvents1Idle() override;
    // The quarter and year totals of the current row.
    void ShowQuarterTotals();
    void cmdAddKagExecute();
};
