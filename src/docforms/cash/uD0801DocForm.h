#pragma once
// TD0801DocForm: the cash orders, receipts of cash into the cash desk and issues from it (also of
// the fund). The kind decides the direction: captions, the recipient's identity document, the side
// marks of the account frames, the basis kinds and the direction of the settlements register. The
// journal record holds the counterparty, the basis document and the sums; the header the accounts,
// the texts of the printed order and the departments; the rows split the order by credit account.
//
// Side roads: a basis document's sums imported, the settlements register ("Расчеты") and the
// reconciliation act ("Акт сверки") opened for the order's counterparty, the rows filled from the
// records the register sends back, advance invoices made or opened ("СФ (аванс)").

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/cash/uCashFormKit.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uDocument.h"

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QButtonGroup;
class QToolButton;
class TDocChoiceFrame;
class TRegisterKAG;
class TRegisterKAGSverka;
struct TKagRow;

class TD0801DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0801DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0801DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    bool Issue = false;   // the order pays cash out (also the fund's issue)

    // ---- header page ----
    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QWidget* ctPanelParam = nullptr;
    QLabel* ctLabelOtKogo = nullptr;
    QLineEdit* ctDBEditOtKogo = nullptr;
    QLineEdit* ctDBEditOsnovan = nullptr;
    QToolButton* ctSpeedButtonOsnovan = nullptr;
    QLineEdit* ctDBEditPriloj = nullptr;
    QWidget* ctPanelPassport = nullptr;
    QLineEdit* ctDBEditPassport = nullptr;
    QGroupBox* ctGroupBoxPodr = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePodr = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePodrCorr = nullptr;
    QWidget* ctPanelKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    // ---- row page ----
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QGroupBox* ctDBRadioGroupVidUch = nullptr;
    QButtonGroup* VidUchButtons = nullptr;
    // ---- bottom buttons ----
    QPushButton* ctBitBtnRegisterKAG = nullptr;
    QPushButton* ctBitBtnRegisterKAGSverka = nullptr;
    QPushButton* ctBitBtnAvSF = nullptr;

    // The register of settlements opened by "Расчеты", while its window lives.
    TRegisterLink<TRegisterKAG> RegisterKAG;

    // ---- rules of the kind ----
    // An issue when the kind begins with "РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР" (its 24 characters).
    static bool IsIssueKind(const QString& kind);
    // The kinds an order of the direction may be based on ("<kind>=<n>").
    static QStringList BasisKinds(bool issue);
    // The items and stored values of " Расходы УСН".
    static const QList<QPair<QString, QString>>& VidUchChoices();
    // A standard basis as it is appended: "$" becomes a line break, "[ПРИМКАГ]" the counterparty's note.
    static QString StandardBasisText(const QString& descr, const QString& counterpartyNote);

    // The sums an order takes from its basis document: each only while the order's own is zero,
    // adjusted by the two VAT-included marks and converted by the two rates (a zero rate is skipped).
    using TBasisSums = CashFormKit::TBasisSums;
    static TBasisSums BasisSums(const TBasisSums& own, bool ownVatIncluded, double ownRate, const TBasisSums& basis,
                                bool basisVatIncluded, double basisRate);

    static QList<QPair<QString, QStringList>> FieldKeys();

    // ---- overrides ----
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;

    // ---- handlers ----
    // The payer's (receipt) or recipient's (issue) name from the chosen counterparty into OTKOGO_.
    void FillPayerName();
    void ctRefChoiceFrameKAGExit();
    void ctPanelParamEnter();
    void ctSpeedButtonOsnovanClick();
    void cmdAddElementExecute();
    void ctPageControlChange();
    void cmdCheckSumInDocumentExecute();
    // The counterparty, account and amount the settlements register and the act are opened for.
    CashFormKit::TSettlementsQuery SettlementsQuery();
    void cmdRegisterKAGExecute();
    void cmdRegisterKAGSverkaExecute();
    void cmdCheckAvSFExecute();
    // A basis document was chosen in the frame: its sums and credit account taken.
    void DocOsnChosen();
    // The settlements register sent its records: they become the rows (nothing changes when no record
    // is taken).
    void WMFillFromRegister(const std::vector<TKagRow>& records);
    Q_INVOKABLE void WMIssuedAdvanceInvoice();
    Q_INVOKABLE void WMReceivedAdvanceInvoice();

    // The standard basis chosen from "ПЕРЕЧИСЛЕНИЕ.ОСНОВАНИЯ_ПО_КАССЕ" in the window of the name,
    // positioned at the given element: the chosen element's id and text (id 0: nothing chosen).
    // Tests replace it.
    static std::function<QPair<int, QString>(const QString& windowName, int currentId)>& ChooseBasisHook();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildHeader();
    void BuildRowPage();
    void ShowRowValues();
    void SetSideMarks();
    void DefaultKosguInto(TDnDataSet* set, const QString& side, TAnalitFrame* frame, int accountId);
    double ContractRate(const QHash<int, TDocument::TContractVat>& rates, int contractId);
    QString FEnteredOsnovan;
};
