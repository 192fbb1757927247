#pragma once
// TD2208DocForm: the change of appropriations ("ДИ_АССИГНОВАНИЯ", form code "2208"): for each
// institution, kind of limit and source of finance the remaining appropriations and their change,
// with the institution's personal account. A head organisation fills it with "Загрузить" from an
// appropriations workbook; "Прервать" stops a running load. "Очистить" empties the table in the
// form: the rows leave the database with "Записать".

#include "docforms/interchange/uInterchangeDocForm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

class TD2208DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2208DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2208DocForm() override;

    QComboBox* ctDBComboBoxIFin = nullptr;
    QLineEdit* ctDBEditLS = nullptr;
    QGroupBox* ctGroupBoxKBK = nullptr;

    void ApplicationEvents1Idle() override;
    // The source of finance of the current row into the combo.
    void ShowSource();
};
