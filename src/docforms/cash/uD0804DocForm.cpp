/*
 * Builds a cash document form with a settlement account, a source of the contribution and a
 * depositor in the header, and rows holding an amount, its VAT and a cash plan symbol. The
 * constructor creates the controls, binds them to the header and the rows when these exist, and
 * creates the commands before the first idle pass uses them. Afterwards the work is event driven:
 * focus on either reference frame narrows its choice to the journal's legal entity, and the idle
 * handler keeps commands and the VAT field up to date.
 */
#include "docforms/cash/uD0804DocForm.h"

#include "docforms/cash/uCashFormKit.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

using namespace CashFormKit;

// The constructor gives this book to the depositor's frame, which is bound to _IDLK_; the
// settlement account's frame is created without naming a book.
QString TD0804DocForm::DepositorsBook()
{
    return QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
}

TD0804DocForm::TD0804DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctPanelAccount->hide();

    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"));
    ctDBEditIstVzn = AddEdit(ctPanelHeader, form, "ctDBEditIstVzn", QStringLiteral("Источник взноса:"));
    ctRefChoiceFrameLK = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLK", QStringLiteral("Вноситель:"), header,
                                     QStringLiteral("IDLK_"), DepositorsBook());
    ctDBEditSimvol = AddEdit(ctPanelHeader, form, "ctDBEditSimvol", QStringLiteral("Символ кассового плана:"));
    if (header) {
        BindEdit(ctDBEditIstVzn, header, QStringLiteral("_ISTVZN_"));
        BindEdit(ctDBEditSimvol, header, QStringLiteral("_SIMVOL_"));
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"),
                                     journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0, ctRefChoiceFrameLS);
    }
    // Both frames are watched through their inner edits, which take the focus; eventFilter tests
    // for exactly these two.
    ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameLK->ctDBEdit->installEventFilter(this);

    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(rowPanel, row, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltNds = AddEdit(rowPanel, row, "ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBEditSimvolElt = AddEdit(rowPanel, row, "ctDBEditSimvolElt", QStringLiteral("Символ кассового плана:"));
    ctAnalitFrameEltDS->hide();
    if (rows) {
        // The key _SIMVOL_ is used twice: here it is the current row's symbol, while
        // ctDBEditSimvol above is bound to the field of the same name in the header. The two
        // values are separate, and editing one does not write the other.
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditEltSum, "_SUM_"}, std::pair{ctDBEditEltNds, "_NDS_"},
                                 std::pair{ctDBEditSimvolElt, "_SIMVOL_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds}, false);
    }

    // Must precede the ApplicationEvents1Idle call below, which passes the commands on.
    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this));
    Commands->BindBottomButtons(this);
    SetSideMarks(this, false, false);
    ApplicationEvents1Idle();
}

TD0804DocForm::~TD0804DocForm() = default;

bool TD0804DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

// The depositor chosen in the header is deliberately not passed: the empty name and zero ids mean
// this form offers no counterparty of its own.
bool TD0804DocForm::SyncJournalRecord()
{
    // The journal record takes the party from the account frames only.
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

void TD0804DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    FollowIdle(this, Commands.get(), ctDBEditEltNds);
}

void TD0804DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    ctDBEditEltNds->setEnabled(false);
}

// Reads the entity anew on each call, so a legal entity changed while the form is open is
// respected at the next focus; without a journal record 0 is passed.
void TD0804DocForm::RestrictToLegalEntity(TRefChoiceFrame* frame)
{
    const int entity = Document && Document->JournalRecord ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0;
    RestrictChoiceToOwner(frame, entity);
}

// Acts before the base class sees the event, so the restriction is in place by the time the
// frame's edit handles its focus. The event is not consumed.
bool TD0804DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctRefChoiceFrameLS->ctDBEdit)
            RestrictToLegalEntity(ctRefChoiceFrameLS);
        if (watched == ctRefChoiceFrameLK->ctDBEdit)
            RestrictToLegalEntity(ctRefChoiceFrameLK);
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
