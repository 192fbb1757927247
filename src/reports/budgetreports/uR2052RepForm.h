#pragma once
// TR2052RepForm: the parameter form of the card of the limits of budget obligations
// ("ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО") on a date: per account, budget classification code and КОСГУ, the
// limits (or appropriations) received or handed on from 1 January up to the day before the date,
// and the part of them in the date's month, for one kind of funds and, when chosen, one personal
// account.

#include "reports/workbook/uCustomReportForm.h"

#include <memory>

class QComboBox;
class QLabel;
class TBookCodes;

class TR2052RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2052RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2052RepForm() override;

    // The kinds of funds, each with the account it stands for and the side of the entry read.
    static const QStringList& FundsKinds();
    static QString FundsKindAccount(const QString& kind);
    static bool FundsKindReadsDebit(const QString& kind);

    // ---- controls ----
    QLabel* ctLabelDate = nullptr;
    QFrame* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QFrame* ctPanelVidSr = nullptr;
    QLabel* ctLabelVidSr = nullptr;
    QComboBox* ctDBComboBoxVidSr = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // Brings the account choice in line with the chosen kind of funds.
    void ApplyFundsKind();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FKind;   // the kind the account choice follows
    QDate FCardDate;
    std::unique_ptr<TBookCodes> FCodes;

    void AddCardAmount(int account, int kbk, int kosgu, const QDate& date, double amount);
};
