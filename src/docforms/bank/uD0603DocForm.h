#pragma once
// TD0603DocForm: the acceptance of a payment request ("АКЦЕПТ"). The organisation, as payer,
// accepts a request wholly or in part or refuses it: the request's number, date, sum, date of
// receipt by the bank and end of the term, the recipient and his account, the own account, the
// accepted and refused sums and the grounds of a refusal. The document sum is the accepted sum for
// an acceptance and the refused sum for a refusal.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QGroupBox;

class TD0603DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0603DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0603DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QGroupBox* ctDBRadioGroupIsAccept = nullptr;
    QButtonGroup* IsAcceptButtons = nullptr;
    QLineEdit* ctDBEditPpNum = nullptr;
    QLineEdit* ctDBEditPpDate = nullptr;
    QLineEdit* ctDBEditPpSum = nullptr;
    QLineEdit* ctDBEditPpPost = nullptr;
    QLineEdit* ctDBEditPpDoko = nullptr;
    QLineEdit* ctDBEditYesSum = nullptr;
    QLineEdit* ctDBEditNoSum = nullptr;
    QWidget* ctTabSheetPP = nullptr;
    QLineEdit* ctDBMemoOsnovan = nullptr;

    static const QList<QPair<QString, QString>>& IsAcceptItems();
    // The refused sum (requested - accepted) and the document sum of the answer.
    static double RefusedSum(double requested, double accepted);
    static double DocumentSum(bool refusal, double accepted, double refused);

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    // Leaving "Акцептовано:" or the answer: the refused sum and the document sum follow.
    void ctDBEditYesSumExit();
    void ctRefChoiceFrameKAGExit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
