#pragma once
// TR2042RepForm: the parameter form of the register of payment orders ("Реестр платежных
// поручений", also opened as the register of cash expense requests): the posted payment orders of
// the period paid from one settlement or personal account, a row per order with its amount, payee
// and purpose, and a total row; in budget accounting with "Выводить данные по КЭК" the amounts of the
// order's lines per КОСГУ code with a total per code. A line without a code goes to a row of its own,
// "Без КОСГУ", so that the code rows of an order add up to the order.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>

class QCheckBox;

class TR2042RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2042RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // The КОСГУ key of the rows of lines without a code.
    static constexpr int kNoCode = -1;

    // ---- controls ----
    QFrame* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QFrame* ctPanelOptions = nullptr;
    QCheckBox* ctDBCheckBoxIsKek = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctRefChoiceFrameLSEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

private:
    QDate FEnd;
    QHash<int, QString> FCodes;   // КОСГУ id -> code

    void StoreOwnControls();
    QString CodeOf(int kosgu) const;
    void AddOrderAmount(int document, int kosgu, double amount, const QString& number, const QDate& date, int counterparty,
                        int legalEntity);
    bool Compute(const QDate& begin, const QDate& end, int legalEntity, int account, bool byCode);
};
