#pragma once
// TD1103DocForm: the personal-account lines of a budget institution: limits of budget obligations
// received ("ПОЛУЧЕННЫЕ_ЛБО") and passed on ("ПЕРЕДАННЫЕ_ЛБО"), financing volumes received
// ("ПОЛУЧЕННЫЕ_ОФР"), estimate appropriations ("СМЕТНЫЕ_НАЗНАЧЕНИЯ") and budget appropriations
// received ("ПОЛУЧЕННЫЕ_АССИГНОВАНИЯ"). One layout: the personal account in the header, and lines of
// a sum with debit and credit accounts and their analytics, posted by the operation's templates.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD1103DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1103DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1103DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    // Leaving "Лицевой счет:": the account into the header frames' analytic of settlement accounts.
    void ctRefChoiceFrameLSExit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
