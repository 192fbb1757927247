#pragma once
// TD2204DocForm: the estimate ("ДИ_ФР_СМЕТА", form code "2204"): the expenses of the year up to
// the document's month by budget classification, one row per ППП, ФКР, КЦСР, КВР, КОСГУ and its
// detail, with the amounts of budget and of extra-budgetary activity. An institution keeping its
// books here (_ORGTYPE_ 1) fills it from its bookkeeping totals ("Заполнить") and sends it
// ("Выгрузить"); the head organisation (_ORGTYPE_ 0) receives it ("Загрузить").

#include "docforms/interchange/uInterchangeDocForm.h"

class QLabel;
class QLineEdit;

class TD2204DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2204DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2204DocForm() override;

    QAction* cmdFill = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameFKR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKCSR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKVR = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDKOSGU = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QLineEdit* ctDBEditSumVB = nullptr;
    QLabel* ctLabelHint = nullptr;

    void ApplicationEvents1Idle() override;
    // "Заполнить": the rows from the closing debit balances of 401.20 (not written).
    void cmdFillExecute();
};
