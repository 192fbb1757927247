/*
 * Builds and runs the window of a payment request on top of the general document form. The
 * constructor lays out the fields, ties them to the document header and hooks the inner editors
 * through an event filter. The purpose memo is handled apart from the bound edits: its text is
 * loaded once at construction and goes back to the header when the memo loses focus or just before
 * a write. The idle handler keeps the acceptance fields in step with the header, and changes made
 * in the window are gathered in the shared Modified flag.
 */
#include "docforms/bank/uD0602DocForm.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/bank/uD0601DocForm.h"
#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CashFormKit;

TD0602DocForm::TD0602DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Either dataset is null when there is no document. The controls are still created then, but
    // the binding block further down is skipped.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Gives null when the panel's layout is not a form layout, which is why the group boxes below
    // are added under a check.
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAG", QStringLiteral("Плательщик:"), header,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С плательщика:"), header,
                                        QStringLiteral("IDKAGLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    // The choices come from the payment order's form, so a change to that list changes both
    // documents.
    ctDBRadioGroupVidPl = BankFormKit::AddRadioGroup(ctPanelHeader, "ctDBRadioGroupVidPl", QStringLiteral(" Вид платежа "), 4,
                                                     TD0601DocForm::VidPlItems(), &VidPlButtons);
    auto* req = new QGroupBox(QStringLiteral(" Реквизиты "), ctPanelHeader);
    req->setObjectName(QStringLiteral("ctGroupBoxReq"));
    auto* reqForm = new QFormLayout(req);
    ctDBEditVidOpl = AddEdit(req, reqForm, "ctDBEditVidOpl", QStringLiteral("Вид оплаты:"));
    ctDBEditOterPl = AddEdit(req, reqForm, "ctDBEditOterPl", QStringLiteral("Очередность:"));
    auto* accept = new QGroupBox(QStringLiteral(" Акцепт "), ctPanelHeader);
    accept->setObjectName(QStringLiteral("ctGroupBoxAccept"));
    auto* acceptForm = new QFormLayout(accept);
    ctDBCheckBoxAccept = new QCheckBox(QStringLiteral("С акцептом"), accept);
    ctDBCheckBoxAccept->setObjectName(QStringLiteral("ctDBCheckBoxAccept"));
    acceptForm->addRow(ctDBCheckBoxAccept);
    ctDBEditAcceptSr = AddEdit(accept, acceptForm, "ctDBEditAcceptSr", QStringLiteral("Срок акцепта:"));
    // The three groups join the header panel here, after their contents are built and before the
    // two single edits, and this order gives their place on the page.
    if (form) {
        form->addRow(ctDBRadioGroupVidPl);
        form->addRow(req);
        form->addRow(accept);
    }
    ctDBEditUslOpl = AddEdit(ctPanelHeader, form, "ctDBEditUslOpl", QStringLiteral("Условие оплаты:"));
    ctDBEditDateOts = AddEdit(ctPanelHeader, form, "ctDBEditDateOts", QStringLiteral("Дата отсылки\nдокументов:"));

    ctTabSheetPP = new QWidget(ctPageControl);
    ctTabSheetPP->setObjectName(QStringLiteral("ctTabSheetPP"));
    auto* page = new QVBoxLayout(ctTabSheetPP);
    auto* box = new QGroupBox(QStringLiteral(" Назначение платежа "), ctTabSheetPP);
    auto* boxLayout = new QVBoxLayout(box);
    ctMemoNaznPl = new QPlainTextEdit(box);
    ctMemoNaznPl->setObjectName(QStringLiteral("ctMemoNaznPl"));
    boxLayout->addWidget(ctMemoNaznPl);
    page->addWidget(box);
    ctPageControl->addTab(ctTabSheetPP, QStringLiteral("Назначение"));

    if (header) {
        for (auto [edit, key] : {std::pair{ctDBEditVidOpl, "_VIDOPL_"}, std::pair{ctDBEditOterPl, "_OTERPL_"},
                                 std::pair{ctDBEditAcceptSr, "_ACCEPTSR_"}, std::pair{ctDBEditUslOpl, "_USLOPL_"},
                                 std::pair{ctDBEditDateOts, "_DATEOTS_"}})
            BindEdit(edit, header, QString::fromLatin1(key));
        BankFormKit::BindRadioGroup(VidPlButtons, TD0601DocForm::VidPlItems(), header, QStringLiteral("_VIDPL_"), &Modified);
        // The stored flag is shown before the handler is attached. Qt emits clicked for a user's
        // action and not for setChecked, so showing the value does not count as an edit.
        ctDBCheckBoxAccept->setChecked(Flag(header->GetFieldValue(QStringLiteral("_ACCEPT_"))));
        connect(ctDBCheckBoxAccept, &QCheckBox::clicked, this, [this](bool on) {
            WriteValue(Document->Header, QStringLiteral("_ACCEPT_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            Modified = true;
        });
        FLoadingMemo = true;
        ctMemoNaznPl->setPlainText(BankFormKit::LoadPurpose(header));
        FLoadingMemo = false;
        // The default is looked up by the id in the journal's _IDURL_; without a journal record
        // the id passed is 0.
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0,
                                     ctRefChoiceFrameLS);
    }
    // Attached after the memo has been filled, so loading the stored purpose does not mark the
    // form as modified. Later changes do, and each is passed through the length limit.
    connect(ctMemoNaznPl, &QPlainTextEdit::textChanged, this, [this] {
        if (FLoadingMemo)
            return;
        Modified = true;
        BankFormKit::LimitMemo(ctMemoNaznPl);
    });
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    // Focus events arrive at the line edit inside a reference frame, not at the frame, so the
    // filter is put on the inner editors.
    for (QWidget* w : std::initializer_list<QWidget*>{ctRefChoiceFrameKAG->ctDBEdit, ctRefChoiceFrameKAGLS->ctDBEdit,
                                                      ctRefChoiceFrameLS->ctDBEdit, ctMemoNaznPl})
        w->installEventFilter(this);

    // Created once the controls exist; the idle handler returns early as long as this pointer is
    // null.
    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this));
    Commands->BindBottomButtons(this);
    // The two analytics frames get opposite sides, and either of them may be absent.
    if (ctAnalitFrameBS)
        ctAnalitFrameBS->KOSGUSide = QStringLiteral("1");
    if (ctAnalitFrameKS)
        ctAnalitFrameKS->KOSGUSide = QStringLiteral("0");
    // Whatever raised the flag while the window was being built is dropped here, so a freshly
    // opened form counts as unchanged.
    Modified = false;
    // Called directly so that the enabled and read-only states are right at once, without waiting
    // for the first idle pass.
    ApplicationEvents1Idle();
}

TD0602DocForm::~TD0602DocForm() = default;

bool TD0602DocForm::cmdWriteExecute()
{
    // The purpose typed last is kept even when the write comes before the memo is left.
    ctMemoNaznPlExit();
    return TCustomDocumentForm::cmdWriteExecute();
}

// Hands the journal the payer's text as the frame displays it, so the frame must already show the
// chosen payer when this runs.
bool TD0602DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty(ctRefChoiceFrameKAG->DisplayText(), 0, 0, 0);
}

void TD0602DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // The flag is read from the header, not from the check box, so the header decides. With "1"
    // stored the acceptance term is enabled and the condition of payment disabled; with "0", or
    // with no document, it is the other way round. Disabling a field leaves its stored value as it
    // was.
    const bool accept = Document && Document->Header && Flag(Document->Header->GetFieldValue(QStringLiteral("_ACCEPT_")));
    ctDBEditAcceptSr->setEnabled(accept);
    ctDBEditUslOpl->setEnabled(!accept);
    ctMemoNaznPl->setReadOnly(HeaderReadOnly());
}

// Runs when a payer is chosen in the frame. The payer and account keys go together to the shared
// helper, and Modified is raised only if it reports a change; a false result leaves an earlier
// mark standing.
void TD0602DocForm::ctRefChoiceFrameKAGExit()
{
    if (BankFormKit::KeepPartyAccount(Document ? Document->Header : nullptr, QStringLiteral("_IDKAG_"), QStringLiteral("_IDKAGLS_"),
                                      ctRefChoiceFrameKAGLS))
        Modified = true;
}

// Shared by the focus-out path and the write command. The whole memo text is passed on, and the
// helper divides it into the stored parts.
void TD0602DocForm::ctMemoNaznPlExit()
{
    if (BankFormKit::StorePurpose(Document ? Document->Header : nullptr, ctMemoNaznPl->toPlainText()))
        Modified = true;
}

// The form does its own work first and then lets the base class decide whether the event is
// consumed, so the editors still get their normal focus handling.
bool TD0602DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (BankFormKit::FollowPartyFrames(this, e, watched, ctRefChoiceFrameKAG, ctRefChoiceFrameKAGLS, ctRefChoiceFrameLS))
        Modified = true;
    if (e->type() == QEvent::FocusOut) {
        // Leaving the own account brings the analytics into line with the _IDLS_ field.
        if (watched == ctRefChoiceFrameLS->ctDBEdit)
            SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false);
        if (watched == ctMemoNaznPl)
            ctMemoNaznPlExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
