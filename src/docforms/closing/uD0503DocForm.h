#pragma once
// TD0503DocForm: the work-in-progress document ("НЕЗАВЕРШЕННОЕ_ПРОИЗВОДСТВО"). The header names the
// work-in-progress account; "Заполнить" writes a row per sub-account and analytics with its closing
// balance at the document's date and time ("Сумма на счете:"), and the user enters in "Сумма" the
// part that stays in production — the only column edited in the grid.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD0503DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0503DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0503DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    QWidget* ctPanelAccNP = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAccNP = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltSumFull = nullptr;
    QPushButton* ctBitBtnCountAm = nullptr;
    QAction* cmdFillDocument = nullptr;

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void cmdFillDocumentExecute();
    // The frame offers the accounts of the operation's debit filter.
    void ctRefChoiceFrameAccNPEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
