#pragma once
// TD2203DocForm: the interchange document "ДИ_ВНО": the reporting forms a subordinate institution
// submitted, loaded from its export files, one row per value of a form. The rows are not edited
// one by one (the row page is hidden); "Загрузить" reads a file for any organisation type, and
// "Отчет" builds the consolidated report of the current row's form over this document.

#include "docforms/interchange/uInterchangeDocForm.h"

class TD2203DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2203DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2203DocForm() override;

    void ApplicationEvents1Idle() override;
    // "Отчет": an open report window comes to the front; otherwise the consolidated report of the
    // current row's form over this document's journal record and rows.
    void cmdGetReportExecute() override;
};
