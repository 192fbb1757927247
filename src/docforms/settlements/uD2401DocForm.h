#pragma once
// TD2401DocForm: the monthly accrual of the parents' fee for a child's attendance ("НАЧИСЛЕНИЕ_РП").
// The header holds the month's days, the basic monthly fee, the personal account and the payment
// flags; each row is a child with the contract, the days attended, the payment terms of the child's
// card and the sum accrued.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD2401DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2401DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2401DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    int FLastDetiID = 0;
    int FLastKagID = 0;

    QLineEdit* ctDBEditColDay = nullptr;
    QLineEdit* ctDBEditOsnStavka = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QCheckBox* ctDBCheckBoxIsBank = nullptr;
    QCheckBox* ctDBCheckBoxIsRub = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDog = nullptr;
    QLineEdit* ctDBEditRowColDay = nullptr;
    QLineEdit* ctDBEditPrOpl = nullptr;
    QLineEdit* ctDBEditStavkaOpl = nullptr;
    QLineEdit* ctDBEditFixStavka = nullptr;
    QLineEdit* ctDBEditDayStavka = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDety = nullptr;

    // The payment terms of a child's card by its variant: "0" a share of the basic fee, "1" a fixed
    // sum a month, "2" a rate a day attended; the other terms are 0.
    struct TFeeTerms
    {
        double Percent = 0, Fixed = 0, Daily = 0;
    };
    static TFeeTerms TermsOfVariant(const QString& variant, double percent, double fixed, double daily);
    // The sum of a row: days attended times the daily rate, plus the share of the basic fee, plus the fixed sum.
    static double RowSum(double days, double daily, double share, double fixed);
    // The share of the basic fee at a percent.
    static double Share(double basicFee, double percent);

    bool cmdWriteExecute() override;
    void ApplicationEvents1Idle() override;
    void ctRefChoiceFrameKAGExit();
    void ctRefChoiceFrameDogEnter();
    void ctRefChoiceFrameDogExit();
    void ctRefChoiceFrameLSEnter();
    void ctDBEditPrOplExit();
    // The row's sum brought in step with its terms.
    void RecalcRowSum();
    void ShowChecks();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    double BasicFee();
    qint64 FLastRecord = -1;
    QMetaObject::Connection FRowMoved;
};
