#pragma once
// TD2205DocForm: the debts document ("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", form code "2205"): per counterparty,
// КОСГУ and detail the balance at the start of the month, what was presented, paid and written
// off in it and the balance at its end, and in January the balances as of 1 January. What
// "Заполнить" does follows the organisation type: the fill from the books (head organisation and
// an institution keeping its books here), the balance transfer only (an institution working with
// another program), nothing (an independent organisation).

#include "docforms/interchange/uInterchangeDocForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TD2205DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2205DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2205DocForm() override;

    QAction* cmdFill = nullptr;
    QAction* cmdAddKag = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGRow = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDKOSGU = nullptr;
    QGroupBox* ctGroupBoxMonth = nullptr;     // "Текущий месяц"
    QGroupBox* ctGroupBoxJanuary = nullptr;   // "На 1 января текущего года"
    QGroupBox* ctGroupBoxKag = nullptr;       // "Контрагент"
    QLineEdit* ctDBEditSaldo = nullptr;
    QLineEdit* ctDBEditPre = nullptr;
    QLineEdit* ctDBEditOpl = nullptr;
    QLineEdit* ctDBEditSpis = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QLineEdit* ctDBEditJanPst = nullptr;
    QLineEdit* ctDBEditJanDec = nullptr;
    QLineEdit* ctDBEditJan1 = nullptr;
    QLineEdit* ctDBEditCodeKag = nullptr;
    QLineEdit* ctDBEditDescrKag = nullptr;
    QPushButton* ctBitBtnAddKag = nullptr;
    QLabel* ctLabelHint = nullptr;
    QLabel* ctLabelGetAccList = nullptr;   // "Список обрабатываемых корреспонденций..."

    void ApplicationEvents1Idle() override;
    // "Заполнить": by the organisation type, the fill from the books or the balance transfer.
    void cmdFillExecute();
    // "Заполнить сальдо".
    void cmdGetSaldoExecute();
    // "Добавить в справочник": the row's loaded counterparty into the counterparty book.
    void cmdAddKagExecute();
    // The correspondences text written as "dk.txt" into the user's folder and shown; the file.
    QString ctLabelGetAccListClick();

protected:
    void AfterLoad() override;
};
