#pragma once
// TD1601DocForm: the offset of advances received from buyers ("ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ") or issued
// to suppliers ("ЗАЧЕТ_АВАНСОВ_ВЫДАННЫХ"). Each row is one offset: an amount with its debit and
// credit account and analytics, posted by the operation's entry templates. "Заполнить" reads the
// closing balances of each pair of advance and settlement accounts of the advance entries' settings
// at the document's date and adds one row per offset.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class TD1601DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1601DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1601DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    bool Issued = false;  // advances issued to suppliers
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QLineEdit* ctDBEditNDS = nullptr;
    QPushButton* ctBitBtnCountAm = nullptr;

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    // "Заполнить": asked, the rows cleared, then one row per offset of the balances.
    void cmdFillDocumentExecute();

    // The pairs of accounts (advance, settlement) of the advance entries' settings for the kind, in
    // code order.
    static QList<QPair<int, int>> AccountPairs(bool issued);

private:
    void FillPair(int advanceAccount, int settlementAccount, const QSet<int>& acrossContracts, class TFillBusy& busy);
};
