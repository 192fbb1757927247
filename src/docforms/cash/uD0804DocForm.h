#pragma once
// TD0804DocForm: the cash contribution ("ОБЪЯВЛЕНИЕ_В_БАНК"), cash paid into the legal entity's
// settlement account by a depositor: the account, the depositor, the source of the contribution
// and the cash plan symbol; each row one amount with its VAT and its own cash plan symbol.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD0804DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0804DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0804DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QLineEdit* ctDBEditIstVzn = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QLineEdit* ctDBEditSimvol = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QLineEdit* ctDBEditSimvolElt = nullptr;

    // The book of depositors: the employees, who belong to a legal entity.
    static QString DepositorsBook();

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;
    // Entering the settlement account or the depositor: the book offers the legal entity's elements only.
    void RestrictToLegalEntity(TRefChoiceFrame* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
