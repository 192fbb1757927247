#pragma once
// TD0701DocForm: the bank statement ("БАНКОВСКАЯ_ВЫПИСКА"): the movements of one account of the
// organisation over a day. Each row is one movement, incoming or outgoing as its sub-operation says,
// with its counterparty, accounts, sum and VAT, the delivery or sale document it settles and the
// payment order or acceptance it executes; the header holds the account and the totals of incoming
// and outgoing money. A payment document imported into an outgoing row fills it, or replaces it by
// one row per row of the document: the new rows are in place before the old one goes, so a failed
// import leaves the row as it was.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class TDocChoiceFrame;
class TRegisterKAG;
struct TKagRow;

class TD0701DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0701DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0701DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QLineEdit* ctDBEditDtSum = nullptr;
    QLineEdit* ctDBEditCtSum = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QGroupBox* ctDBRadioGroupIsCredit = nullptr;
    QButtonGroup* IsCreditButtons = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFramePOper = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFramePpOsn = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QGroupBox* ctDBRadioGroupEltVidUch = nullptr;
    QButtonGroup* VidUchButtons = nullptr;
    QLineEdit* ctDBEditPlDoc = nullptr;
    QPushButton* ctBitBtnRegisterKAG = nullptr;
    QPushButton* ctBitBtnAvSF = nullptr;
    QPushButton* ctBitBtnRegisterKAGSverka = nullptr;
    // The register of settlements opened by "Расчеты", while its window lives.
    TRegisterLink<TRegisterKAG> RegisterKAG;

    static const QList<QPair<QString, QString>>& IsCreditItems();
    // The kinds a row's basis may be of, by its direction.
    static QStringList BasisKinds(bool outgoing);
    bool RowIsOutgoing() const;
    // The icon of the grid row shown at the position: "ENTRIES" for money coming in,
    // "ENTRIESBYHAND" for money going out; empty past the rows.
    QString RowIconAt(int row) const;
    int EntriesImageIndex = -1;
    int ByHandImageIndex = -1;

    // ---- overrides ----
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;
    // The row's direction follows its sub-operation, then the base applies the sub-operation's accounts.
    void POperChanged(bool force) override;
    // Moving to the previous or next row re-applies that row's sub-operation a moment later.
    void cmdCustomPriorExecute() override;
    void cmdCustomNextExecute() override;

    // ---- handlers ----
    // A new row takes the sub-operation of the row that was current.
    void cmdAddElementExecute();
    void cmdCheckSumInDocumentExecute();
    void ImportRowBasisDocument();
    // The payment document of the row (asked first); false when nothing was taken.
    bool ImportPaymentDocument();
    void cmdRegisterKAGExecute();
    void cmdRegisterKAGSverkaExecute();
    // An advance invoice received for a row paying out, issued for one taking in.
    void cmdCheckAvSFExecute();
    // The settlements sent back: the first fills the current row, each further one adds a row with
    // the current row's sub-operation, direction, counterparty and BS/DS accounts; the VAT at the
    // contract's rate. Records without a sum or with an account the row's credit side refuses are
    // skipped.
    void WMFillFromRegister(const std::vector<TKagRow>& records);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowRowValues();
};
