#pragma once
// TR2041RepForm: the parameter form of the journal of registration of cash orders ("Журнал
// регистрации кассовых ордеров", form КО-3): the posted receipt and expense cash orders of the
// period, ordinary or of the fund, each kind numbered in its own sequence; a line per order with its
// date, number, the person it came from or went to and its amount (VAT added when the order does not
// include it) in the receipt or the expense column. Outside budget accounting the orders can be
// narrowed to a cash account and the accounts below it.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QMultiHash>

class QButtonGroup;
class QCheckBox;
class QGroupBox;

// One order of the journal as the report table holds it.
struct TCashOrderLine
{
    bool Receipt = true;
    int Sequence = 0;   // its number among the orders of its kind, from 1
    QDate Date;
    QString Number;
    QString Counterpart;
    double Amount = 0;
};

class TR2041RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2041RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelVidParam = nullptr;
    QGroupBox* ctDBRadioGroupVid = nullptr;
    QButtonGroup* VidButtons = nullptr;
    QGroupBox* ctGroupBoxParam = nullptr;
    QCheckBox* ctDBCheckBoxPrintTit = nullptr;
    QCheckBox* ctDBCheckBoxIsNoTime = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;

    // ---- handlers ----
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The lines of the last run in their order.
    const std::vector<TCashOrderLine>& Lines() const { return FLines; }

private:
    std::vector<TCashOrderLine> FLines;
    int FAccount = 0;
    QMultiHash<int, int> FDebited, FCredited;   // journal record -> accounts its entries debit, credit

    void StoreOwnControls();
    bool AccountMatches(int accountId) const;
    bool OrderOfTheAccount(int record, bool receipt, int headerAccount);
    void ReadOrderEntries(const QDate& begin, const QDate& end, int legalEntity);
    // False when the run was broken.
    bool Compute(const QDate& begin, const QDate& end, int legalEntity, bool byNumber, bool fund);
    void WriteLines();
};
