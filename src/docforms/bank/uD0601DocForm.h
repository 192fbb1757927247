#pragma once
// TD0601DocForm: the payment order ("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"). The organisation pays a recipient from
// one of its own accounts: the recipient and his account, the contract and the delivery document
// being paid, the way and order of payment, the amount in the header or in rows. The page
// "Назначение" holds the purpose text (typed, notes inserted from their book, or built by
// "Заполнить" from the own account's template) and the requisites of a payment to the budget (tax
// kind, status, code, ОКАТО/ОКТМО, basis, period, declaration, payment type), brought into their
// stored form before every write; "Заполнить КБК" opens the code builder. In budget mode the order
// also carries the budget obligation, the budget requisites of each row and the page of the request
// for a cash expense.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <QPointer>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TDocChoiceFrame;
class TSetKBKForm;

class TD0601DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0601DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0601DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    // ---- header page ----
    QGroupBox* ctGroupBoxBO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameBO = nullptr;
    QLineEdit* ctDBEditBOMonth = nullptr;
    QToolButton* ctSpeedButtonInsBO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAGLS = nullptr;
    QGroupBox* ctDBRadioGroupVidPl = nullptr;
    QButtonGroup* VidPlButtons = nullptr;
    QLineEdit* ctDBEditVidOpl = nullptr;
    QLineEdit* ctDBEditOterPl = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDog = nullptr;
    QWidget* ctPanelDopKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDopKOSGU = nullptr;

    // ---- page "Назначение" ----
    QWidget* ctTabSheetPP = nullptr;
    QPlainTextEdit* ctMemoNaznPl = nullptr;
    QLabel* ctLabelCapLen = nullptr;
    QLabel* ctLabelLel = nullptr;
    QToolButton* ctSpeedButtonPrimPp = nullptr;
    QCheckBox* ctDBCheckBoxIsNalog = nullptr;
    QGroupBox* ctGroupBoxNalog = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNalogKind = nullptr;
    QLineEdit* ctDBEditStatus = nullptr;
    QLineEdit* ctDBEditKBK = nullptr;
    QLineEdit* ctDBEditOKATO = nullptr;
    QLineEdit* ctDBEditOKTMO = nullptr;
    QLineEdit* ctDBEditOsnovan = nullptr;
    QToolButton* ctSpeedButtonOsnovan = nullptr;
    QLineEdit* ctDBEditPeriodDay = nullptr;
    QToolButton* ctSpeedButtonPeriod = nullptr;
    QLineEdit* ctDBEditPeriodMonth = nullptr;
    QLineEdit* ctDBEditPeriodYear = nullptr;
    QLineEdit* ctDBEditDecl = nullptr;
    QLineEdit* ctDBEditDeclDate = nullptr;
    QLineEdit* ctDBEditTypePl = nullptr;
    QToolButton* ctSpeedButtonTypePl = nullptr;
    QLineEdit* ctDBEditUIN = nullptr;
    QPushButton* ctBitBtnSetKBK = nullptr;
    QPushButton* ctBitBtnClear = nullptr;
    QPushButton* ctBitBtnFillNaznPl = nullptr;

    // ---- row page ----
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QWidget* ctPanelBudgEl = nullptr;

    // ---- page "Реквизиты заявки на кассовый расход" ----
    QWidget* ctTabSheetBudg = nullptr;
    QButtonGroup* VidOsnButtons = nullptr;
    QButtonGroup* TypeZRButtons = nullptr;
    QButtonGroup* IstKBKButtons = nullptr;

    // The code builder opened by "Заполнить КБК", while it is open.
    QPointer<TSetKBKForm> KbkBuilder;

    // ---- rules ----
    // The tax requisites in their stored form: a tax payment's empty ones become "0"; a payment that
    // is not a tax has none (the code stays).
    static void NormaliseTaxRequisites(TDnDataSet* header);
    // The period indicator of a tax kind's period (0 "МС", 1 "КВ", 2 "ПЛ", 3 "ГД"; else empty).
    static QString PeriodIndicator(int period);
    // A financing month is 0 to 12 (an empty text reads 0).
    static bool FinancingMonthValid(const QString& text);
    // The budget classification code of a tax kind: the head code, the income classification and its
    // КОСГУ, each empty when its element is missing.
    static QString TaxKindCode(int taxKindId);
    static const QList<QPair<QString, QString>>& VidPlItems();
    static const QList<QPair<QString, QString>>& VidOsnItems();

    // ---- overrides ----
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;

    // ---- handlers ----
    void ctRefChoiceFrameKAGExit();
    void ctRefChoiceFrameDogExit();
    void DocOsnChosen();
    void UpdatePurposeLength();
    void ctMemoNaznPlChange();
    void ctMemoNaznPlExit();
    void ctSpeedButtonPrimPpClick();
    void cmdFillNaznPlExecute();
    // The purpose built from the own account's template and the rows (the kept tail given).
    QString BuildPurposeFromTemplate(const QString& tmpl, const QString& keptTail);
    void TakeTaxKindFromAccount();
    void ApplyTaxKind();
    // The basis, period indicator or payment type chosen from its enumeration (0, 1, 2).
    void ChooseTwoLetterValue(int which);
    void cmdSetKBKExecute();
    void cmdCloseKBKExecute();
    void WMKBKBuilt(const QString& code);
    void ctRefChoiceFrameBOExit();
    // False (with the message, the month reset to 0) for a month out of range.
    bool ctDBEditBOMonthExit();
    void ctTabSheetBudgEnter();

    // The element chosen in a book for the window of the name: its description (empty: nothing
    // chosen). Tests replace it.
    static std::function<QString(const QString& bookKey, const QString& windowName)>& ChooseElementHook();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildHeader();
    void BuildPurposePage();
    void BuildRowPage();
    void BuildBudgetPage();
    void ShowAll();
    bool FLoadingMemo = false;
};
