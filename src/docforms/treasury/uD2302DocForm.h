#pragma once
// TD2302DocForm: the information on the execution or termination of a state contract
// ("ГОСКОНТРАКТ_ИСПОЛНЕНИЕ") for the register of state contracts: counterparty and contract, the
// type of information, the register's keeper, the date, the confirming document, and for a
// termination the sum actually paid and the reason. No rows.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QPlainTextEdit;

class TD2302DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2302DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2302DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDog = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAZ = nullptr;
    QButtonGroup* TypeButtons = nullptr;
    QLineEdit* CtDBEditSumOPL = nullptr;
    QPlainTextEdit* ctDBMemoDescrPr = nullptr;

    bool SyncJournalRecord() override;
    // The reason and the paid sum are typed only for a termination of a writable document.
    void ApplicationEvents1Idle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int FReasonLength = 0;
    void ShowReason();
};
