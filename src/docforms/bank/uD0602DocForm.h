#pragma once
// TD0602DocForm: the payment request ("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"). The organisation is the recipient:
// the payer and his account, the own account, the way the request travels, the acceptance terms
// (the term while "С акцептом" is ticked, the condition of payment while it is not) and the purpose
// in three stored parts.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;

class TD0602DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0602DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0602DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QGroupBox* ctDBRadioGroupVidPl = nullptr;
    QButtonGroup* VidPlButtons = nullptr;
    QLineEdit* ctDBEditVidOpl = nullptr;
    QLineEdit* ctDBEditOterPl = nullptr;
    QCheckBox* ctDBCheckBoxAccept = nullptr;
    QLineEdit* ctDBEditAcceptSr = nullptr;
    QLineEdit* ctDBEditUslOpl = nullptr;
    QLineEdit* ctDBEditDateOts = nullptr;
    QWidget* ctTabSheetPP = nullptr;
    QPlainTextEdit* ctMemoNaznPl = nullptr;

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void ctRefChoiceFrameKAGExit();
    void ctMemoNaznPlExit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool FLoadingMemo = false;
};
