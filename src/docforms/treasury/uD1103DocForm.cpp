/*
 * Builds the form of a document with one personal account in the header and a numbered sum on each
 * row. The constructor adds the account frame and the row fields, binds them to the header and row
 * datasets when a document is there, and creates the commands last, since they act on the finished
 * form. Choosing an account and leaving its field both lead to ctRefChoiceFrameLSExit, which
 * carries the account into the analytics. The idle handler then keeps the commands in step with
 * the form.
 */
#include "docforms/treasury/uD1103DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/treasury/uTreasuryFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

using namespace CashFormKit;

TD1103DocForm::TD1103DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Both datasets stay null without a document; the controls are still created, but the row
    // fields are left unbound.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (ctPanelDocNalog)
        ctPanelDocNalog->hide();
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    if (ctRefChoiceFrameLS->ctDBEdit)
        ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameLS->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameLSExit(); };

    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    ctDBEditNpp = AddEdit(panel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(panel, row, "ctDBEditEltSum", QStringLiteral("Сумма"));
    if (rows) {
        BindEdit(ctDBEditNpp, rows, QStringLiteral("_NPP_"));
        TreasuryFormKit::GuardColumnRange(this, ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditEltSum, rows, QStringLiteral("_SUM_"));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum}, false);
    }
    Commands = std::make_unique<TDocFormCommands>(this, CashFormKit::DocumentCommands(this));
    Commands->BindBottomButtons(this);
    TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0,
                                 ctRefChoiceFrameLS);
    if (ctAnalitFrameEltBS)
        ctAnalitFrameEltBS->KOSGUSide = QStringLiteral("0");
    if (ctAnalitFrameEltKS)
        ctAnalitFrameEltKS->KOSGUSide = QStringLiteral("1");
    // Run once by hand so the commands show the right state before the first real idle call;
    // Commands must already exist here.
    ApplicationEvents1Idle();
}

TD1103DocForm::~TD1103DocForm()
{
    // The destructor body runs before Commands and the base are destroyed, so focus is given up
    // while the whole form still exists.
    ReleaseFocus(this);
}

bool TD1103DocForm::SyncJournalRecord()
{
    // The journal's counterparty data come from the analytics frames alone.
    return UpdateJournalCounterparty(QString(), 0, 0, 0);
}

void TD1103DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // An idle call that comes before the constructor has made Commands does only the base's work.
    if (Commands)
        FollowIdle(this, Commands.get(), nullptr);
}

void TD1103DocForm::ctRefChoiceFrameLSExit()
{
    // A read-only header must not have its analytics changed just because the user passed through
    // the field.
    if (Document && Document->Header && !HeaderReadOnly())
        SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false);
}

bool TD1103DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (ctRefChoiceFrameLS && watched == ctRefChoiceFrameLS->ctDBEdit && Document) {
        // The owner is read from the journal at each entry, so a change of _IDURL_ since the last
        // visit is taken into account.
        if (e->type() == QEvent::FocusIn && ctRefChoiceFrameLS->Reference)
            ctRefChoiceFrameLS->Reference->SetOwnerFilter(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
        else if (e->type() == QEvent::FocusOut)
            ctRefChoiceFrameLSExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
