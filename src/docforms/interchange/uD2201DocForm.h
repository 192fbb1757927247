#pragma once
// TD2201DocForm: the two interchange documents filled from files of the Treasury and of budget
// accounting programs: the statement of personal accounts ("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА": per budget
// classification the refined plan, the financing and the cash expenditure of a personal account)
// and the register of payment documents ("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ": date, number, amount and
// recipient of each payment order). The institution and the period of the loaded documents stand
// on the header. "Заполнить" adds the rows of a file to those the document has; "Копировать ЛС"
// puts the personal account of the current row into every row. A document of any other kind
// closes the form.

#include "docforms/interchange/uInterchangeDocForm.h"

class QLineEdit;

class TD2201DocForm : public TInterchangeDocForm
{
    Q_OBJECT
public:
    explicit TD2201DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2201DocForm() override;

    static const QString& StatementKind();
    static const QString& PaymentsKind();

    bool WrongKind = false;             // the document is of neither kind: the form closes
    QWidget* ctPanelPeriod = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGHeader = nullptr;
    QLineEdit* ctDBEditBDate = nullptr;
    QLineEdit* ctDBEditEDate = nullptr;
    QWidget* ctPanelElementCommon = nullptr;
    QWidget* ctPanelLS = nullptr;
    QWidget* ctPanelPD = nullptr;
    QLineEdit* ctDBEditLS = nullptr;
    QPushButton* ctBitBtnCopyLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePoluch = nullptr;
    QAction* cmdFill = nullptr;
    QAction* cmdCopyLS = nullptr;

    bool cmdWriteExecute() override;
    // "Заполнить": a file of the kind read into the document; its rows are added to the rows.
    void cmdFillExecute();
    // "Копировать ЛС".
    void cmdCopyLSExecute();

protected:
    void AfterLoad() override;
    void FillReportParams(TDnDataSet* params) override;
};
