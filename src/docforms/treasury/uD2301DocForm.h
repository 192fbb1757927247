#pragma once
// TD2301DocForm: three documents a budget institution sends to the Treasury, told apart by kind:
// the annulment of a request registered earlier ("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ": the annulled document,
// its registration date, the personal account, a note; its number and type code taken over), the
// refund request ("ФК_ЗАЯВКА_НА_ВОЗВРАТ": sum, recipient, contract and account, kind and priority of
// payment, and on "Реквизиты заявки" the source of funds, the basis document, budget codes and the
// purpose) and the state-contract registration ("ГОСКОНТРАКТ_РЕГИСТРАЦИЯ": the register's keeper,
// first or changed information, counterparty and contract, kinds of funds, the change). None has
// rows.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class TDocChoiceFrame;

class TD2301DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2301DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2301DocForm() override;

    enum class TKind { Registration, Annulment, Refund };
    TKind Kind = TKind::Registration;
    std::unique_ptr<TDocFormCommands> Commands;

    // ---- annulment ----
    QWidget* ctPanelFKA = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QLineEdit* ctDBEditDateReg = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLSA = nullptr;
    QLineEdit* ctDBEditNote = nullptr;
    // ---- refund ----
    QWidget* ctPanelFKV = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLSV = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGV = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDogV = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    QButtonGroup* VidPlButtons = nullptr;
    QWidget* ctTabSheetBudg = nullptr;
    QButtonGroup* KodIstButtons = nullptr;
    QButtonGroup* VidOsnButtons = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    // ---- state-contract registration ----
    QWidget* ctPanelGK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAZ = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDog = nullptr;
    QButtonGroup* TypeButtons = nullptr;
    QGroupBox* ctGroupBoxVidSr = nullptr;
    QButtonGroup* VidBtButtons = nullptr;
    QButtonGroup* VidVbButtons = nullptr;
    QWidget* ctPanelIzm = nullptr;
    QButtonGroup* IzmTypeButtons = nullptr;

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    // The refund's source of funds, set once from the source of finance.
    void TakeSourceOfFunds();
    // Leaving the refund's "Договор:": the basis kind, number and date from the contract, unless a
    // kind was chosen.
    void ctRefChoiceFrameDogVExit();
    // The annulled document chosen: its number and type code taken over.
    void DocOsnChosen();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildAnnulment(class QFormLayout* form);
    void BuildRefund(class QFormLayout* form);
    void BuildRegistration(class QFormLayout* form);
    void ShowRadios();
    QString FLastIFin;
    QList<std::function<void()>> FRadioShows;
};
