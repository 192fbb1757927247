#pragma once
// TD0403DocForm: the monthly amortization of materials in use ("АМОРТИЗАЦИЯ_МПЗ"). Each row is a
// card of the materials register with the amount amortized this month; the debit side is the
// card's material account, the credit side its cost account. "Заполнить" gives one row for every
// card in use with a value left.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/registers/uRegister.h"

#include <QDate>
#include <memory>

class QGroupBox;

class TD0403DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0403DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0403DocForm() override;

    // The amount of a card's month: the cost spread over the useful life, to kopecks, but no more
    // than the value left; 0 when the card gets no row (not yet in use before the document's
    // month, no useful life, nothing left).
    static double MonthAmount(const QDate& inUse, int months, double cost, double amortized, const QDate& docDate);

    std::unique_ptr<TDocFormCommands> Commands;

    QLineEdit* ctDBEditNpp = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QGroupBox* ctGroupBoxOpisan = nullptr;
    QLineEdit* ctDBEditNNomName = nullptr;
    QLineEdit* ctDBEditGroupName = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNomAccount = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameVidNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QLineEdit* ctDBEditEltSebEd = nullptr;
    QLineEdit* ctDBEditEltSeb = nullptr;
    QLineEdit* ctDBEditPostNum = nullptr;
    QLineEdit* ctDBEditPostDate = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QPushButton* ctBitBtnCountAm = nullptr;

    // "Заполнить": asks, writes the document first, then one row per card, each written at once.
    void cmdFillDocumentExecute();
    // "Подбор" (F8, the material's choice button): the materials register's window in choice mode
    // for the document's legal entity, the material's group, the row's material and card.
    void cmdSelectionExecute();
    // The register's answer: the card's material, account, batch, unit cost and place into the
    // current row, the card's account as its debit account when the operation admits it; -1
    // (cancelled) changes nothing.
    void RegisterCardChosen(int cardId);
    // The register window opened by "Подбор"; it lives in its own window.
    TRegisterLink<TRegister> SelectionRegister;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The card's account lies within the operation's account group (or there is no group).
    bool AccountInGroup(int account, int group);
};
