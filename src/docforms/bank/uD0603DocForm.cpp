/*
 * Builds and runs the window in which a payment demand is accepted or refused, and keeps its sums
 * consistent. The requested and accepted sums live in the document header; from them the form
 * derives the refused sum, and then the document sum held in the journal record. That calculation
 * sits in ctDBEditYesSumExit, reached either by leaving the accepted sum or by switching between
 * acceptance and refusal. The arithmetic itself is in two static functions that need no form. The
 * remaining fields are bound straight to the header.
 */
#include "docforms/bank/uD0603DocForm.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CashFormKit;

// Pairs of caption and stored value. Mind the direction: "1" in _ISACCEPT_ means refusal, although
// the field's name suggests the opposite. The list is static, so the returned reference stays
// valid for callers that keep it.
const QList<QPair<QString, QString>>& TD0603DocForm::IsAcceptItems()
{
    static const QList<QPair<QString, QString>> items = {{QStringLiteral("Акцепт"), QStringLiteral("0")},
                                                         {QStringLiteral("Отказ от акцепта"), QStringLiteral("1")}};
    return items;
}

double TD0603DocForm::RefusedSum(double requested, double accepted)
{
    return RoundByFactor(100, requested - accepted);
}

// The document is worth the part it concerns. With 750 accepted and 250 refused, a refusal counts
// for 250 and an acceptance for 750.
double TD0603DocForm::DocumentSum(bool refusal, double accepted, double refused)
{
    return refusal ? refused : accepted;
}

TD0603DocForm::TD0603DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Both stay null without a document; the controls are built all the same and simply remain
    // unbound.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    // Takes away the general form's panels that this document does not show. The operation frame
    // is hidden through its parent, so its label goes with whatever shares that parent. If that
    // parent is the header panel itself it must be left alone, or all the fields added below would
    // vanish too; null entries are skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{ctPanelAccount, ctEnumChoiceFrameHOper ? ctEnumChoiceFrameHOper->parentWidget() : nullptr, ctPanelDocSum,
                       ctPanelDocNalog, ctPanelCur})
        if (w && w != ctPanelHeader)
            w->hide();
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("Получатель:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С получателя:"), header,
                                        QStringLiteral("IDKAGLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctDBRadioGroupIsAccept = BankFormKit::AddRadioGroup(ctPanelHeader, "ctDBRadioGroupIsAccept", QStringLiteral(" Акцепт "), 2,
                                                        IsAcceptItems(), &IsAcceptButtons);
    auto* pp = new QGroupBox(QStringLiteral(" Платежное поручение "), ctPanelHeader);
    pp->setObjectName(QStringLiteral("ctGroupBoxPp"));
    auto* ppForm = new QFormLayout(pp);
    ctDBEditPpNum = AddEdit(pp, ppForm, "ctDBEditPpNum", QStringLiteral("№ документа: "));
    ctDBEditPpDate = AddEdit(pp, ppForm, "ctDBEditPpDate", QStringLiteral("Дата:"));
    ctDBEditPpSum = AddEdit(pp, ppForm, "ctDBEditPpSum", QStringLiteral("Сумма п/п:"));
    ctDBEditPpPost = AddEdit(pp, ppForm, "ctDBEditPpPost", QStringLiteral("Пост.в банк:"));
    ctDBEditPpDoko = AddEdit(pp, ppForm, "ctDBEditPpDoko", QStringLiteral("Ок.срока:"));
    auto* sums = new QGroupBox(QStringLiteral(" Суммы "), ctPanelHeader);
    sums->setObjectName(QStringLiteral("ctGroupBoxSums"));
    auto* sumsForm = new QFormLayout(sums);
    ctDBEditYesSum = AddEdit(sums, sumsForm, "ctDBEditYesSum", QStringLiteral("Акцептовано:"));
    ctDBEditNoSum = AddEdit(sums, sumsForm, "ctDBEditNoSum", QStringLiteral("Отказ:"));
    // The groups are placed after the three reference frames, in the order acceptance, payment
    // order, sums.
    if (form) {
        form->addRow(ctDBRadioGroupIsAccept);
        form->addRow(pp);
        form->addRow(sums);
    }
    ctTabSheetPP = new QWidget(ctPageControl);
    ctTabSheetPP->setObjectName(QStringLiteral("ctTabSheetPP"));
    auto* page = new QVBoxLayout(ctTabSheetPP);
    auto* box = new QGroupBox(QStringLiteral("Характер нарушения, пункт, №, дата договора "), ctTabSheetPP);
    auto* boxLayout = new QVBoxLayout(box);
    ctDBMemoOsnovan = new QLineEdit(box);
    ctDBMemoOsnovan->setObjectName(QStringLiteral("ctDBMemoOsnovan"));
    boxLayout->addWidget(ctDBMemoOsnovan);
    page->addWidget(box);
    page->addStretch(1);
    ctPageControl->addTab(ctTabSheetPP, QStringLiteral("Основание"));

    if (header) {
        // Keys do not all follow the control names: ctDBEditPpPost is stored under _PPDPOST_. Of
        // these fields, _PPSUM_, _YESSUM_ and _NOSUM_ take part in the recalculation.
        for (auto [edit, key] : {std::pair{ctDBEditPpNum, "_PPNUM_"}, std::pair{ctDBEditPpDate, "_PPDATE_"}, std::pair{ctDBEditPpSum, "_PPSUM_"},
                                 std::pair{ctDBEditPpPost, "_PPDPOST_"}, std::pair{ctDBEditPpDoko, "_PPDOKO_"},
                                 std::pair{ctDBEditYesSum, "_YESSUM_"}, std::pair{ctDBEditNoSum, "_NOSUM_"},
                                 std::pair{ctDBMemoOsnovan, "_OSNOVAN_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        BankFormKit::BindRadioGroup(IsAcceptButtons, IsAcceptItems(), header, QStringLiteral("_ISACCEPT_"), &Modified);
        // The recalculation reads _ISACCEPT_ from the header, so the new choice has to be stored
        // before it runs. Qt calls the slots of one signal in the order they were connected; keep
        // the binding above this line.
        connect(IsAcceptButtons, &QButtonGroup::idClicked, this, [this] { ctDBEditYesSumExit(); });
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0,
                                     ctRefChoiceFrameLS);
    }
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    // The accepted sum is watched along with the three reference editors because leaving it starts
    // the recalculation.
    for (QWidget* w : std::initializer_list<QWidget*>{ctRefChoiceFrameKAG->ctDBEdit, ctRefChoiceFrameKAGLS->ctDBEdit,
                                                      ctRefChoiceFrameLS->ctDBEdit, ctDBEditYesSum})
        w->installEventFilter(this);
    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this));
    Commands->BindBottomButtons(this);
    // Sets the state of the controls at once; it comes after Commands is created because the
    // handler passes that object on.
    ApplicationEvents1Idle();
}

TD0603DocForm::~TD0603DocForm() = default;

// The recipient goes into the journal as the text shown in the frame, not as an id.
bool TD0603DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(ctRefChoiceFrameKAG->DisplayText(), 0, 0, 0);
}

void TD0603DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    FollowIdle(this, Commands.get(), nullptr);
}

// Recalculates the refused sum and the document sum. It works from header values rather than
// editor texts, and does nothing if the header or journal is missing or the header is read-only.
// Example: with 1000 requested and 750 accepted, _NOSUM_ becomes 250, and _DOCSUM_ becomes 750 for
// an acceptance or 250 for a refusal.
void TD0603DocForm::ctDBEditYesSumExit()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || HeaderReadOnly())
        return;
    // An event filter runs before the line edit handles its own loss of focus, so the text just
    // typed may not have reached the header yet. Without this step the sums could be worked out
    // from the previous value.
    CommitEdits();
    const double accepted = header->GetFieldValue(QStringLiteral("_YESSUM_")).toDouble();
    const double refused = RefusedSum(header->GetFieldValue(QStringLiteral("_PPSUM_")).toDouble(), accepted);
    // Comparing first avoids putting the header into edit state when the refused sum is already
    // right.
    if (refused != header->GetFieldValue(QStringLiteral("_NOSUM_")).toDouble()) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_NOSUM_"), cds::Value(refused));
    }
    // Uses the refused sum just computed, so this has to follow the step above.
    const double sum = DocumentSum(Flag(header->GetFieldValue(QStringLiteral("_ISACCEPT_"))), accepted, refused);
    // The journal is edited and posted only for a different sum, and the currency sums are
    // recalculated after the post, when the new _DOCSUM_ is in place.
    if (sum != journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble()) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(sum));
        journal->Post();
        RecalcCurrencySums();
    }
    Modified = true;
    // _NOSUM_ was changed in code, not typed, so the controls are refreshed to show it.
    ShowValues();
}

// Passes the recipient and account keys to the same helper the payment request uses; Modified is
// raised when it reports a change.
void TD0603DocForm::ctRefChoiceFrameKAGExit()
{
    if (BankFormKit::KeepPartyAccount(Document ? Document->Header : nullptr, QStringLiteral("_IDKAG_"), QStringLiteral("_IDKAGLS_"),
                                      ctRefChoiceFrameKAGLS))
        Modified = true;
}

// Reference frames are followed first, then the accepted sum, and the event finally goes to the
// base class, whose answer is returned. The editor therefore still receives its focus-out unless
// the base class consumes it.
bool TD0603DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (BankFormKit::FollowPartyFrames(this, e, watched, ctRefChoiceFrameKAG, ctRefChoiceFrameKAGLS, ctRefChoiceFrameLS))
        Modified = true;
    if (e->type() == QEvent::FocusOut) {
        if (watched == ctDBEditYesSum)
            ctDBEditYesSumExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
