#pragma once
// TD1001DocForm: the power of attorney ("ДОВЕРЕННОСТЬ") that authorises an accountable person to
// receive valuables from a supplier: the person and the supplier with their names as printed, the
// paying organisation when another one pays, the validity date and the supply document; the rows
// list the valuables (name, quantity, unit). The document carries no sums and no accounts.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD1001DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1001DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1001DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QLineEdit* ctDBEditLK = nullptr;
    QCheckBox* ctDBCheckBoxOtherPl = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOtherPl = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOtherPlLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QLineEdit* ctDBEditKAG = nullptr;
    QLineEdit* ctDBEditEDate = nullptr;
    QLineEdit* ctDBEditPoDocName = nullptr;
    QLineEdit* ctDBEditPoDocNum = nullptr;
    QLineEdit* ctDBEditPoDocDate = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditName = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameEdIzm = nullptr;

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

    // "Действит.по:" entered empty: the document's date plus ten days.
    void ctDBEditEDateEnter();
    // The printed name of the person (ctDBEditLK) or of the supplier (ctDBEditKAG) taken from the
    // frame's element while it is empty.
    void FillPrintedName(bool person);
    void ctRefChoiceFrameLKExit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowPayer();
};
