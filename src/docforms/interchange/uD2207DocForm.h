#pragma once
// TD2207DocForm: the utilities debt document ("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", form code "2207"): per
// supplier, contract and limit kind the month's consumption, what was presented and paid since
// 1 January and the debt at the report date, with a box of the row's total debt. "Заполнить"
// takes the month's sums from the latest posted debts document and the opening figures from the
// latest earlier utilities document; a loaded supplier and its contract can be added to the books.

#include "docforms/interchange/uInterchangeDocForm.h"

#include <QHash>

class QGroupBox;
class QLineEdit;

class TD2207DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2207DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2207DocForm() override;

    QAction* cmdFill = nullptr;
    QAction* cmdAddKag = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGRow = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLimKind = nullptr;
    QGroupBox* ctGroupBoxKag = nullptr;   // "Контрагент / Договор"
    QLineEdit* ctEditTotalDebt = nullptr; // SUMZPAST_ + SUMZCUR_ of the row
    QHash<QString, QLineEdit*> SumEdits;  // by column ("SUMFRUB_")

    void ApplicationEvents1Idle() override;
    bool cmdWriteExecute() override;
    // "Заполнить": the month's sums from the debts document, then "Сальдо".
    void cmdFillExecute();
    // "Сальдо".
    void cmdGetSaldoExecute();
    // "Добавить контрагента": the row's loaded supplier and its contract into the books.
    void cmdAddKagExecute();
    // The total-debt box of the current row.
    void ShowTotalDebt();

protected:
    void AfterLoad() override;
};
