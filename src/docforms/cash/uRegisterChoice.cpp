/*
 * Lets a document form pick a stock card in a separate register window. Open shows that window or
 * reuses the one kept in the form's link, Offer writes the form's criteria into the register and
 * posts an event to the window, and ChosenCard turns the answered id into a positioned data set
 * before Answered returns to the form. ChooseBySelection and ItemFrameKey send the item frame's
 * button and keys either to this selection or to the book.
 */
#include "docforms/cash/uRegisterChoice.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "engine/documents/uDocument.h"
#include "windows/registers/uRegisterForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uRegister.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace RegisterChoice {

TRegister* Open(TCustomDocumentForm* form, TRegisterLink<TRegister>& link, const QString& registerKey, const QString& suffix)
{
    // A register still held by the link is reused, so a repeated call creates no second one.
    if (TRegister* reg = link.Get()) {
        CashFormKit::BringForward(link.Window());
        return reg;
    }
    const QString name = form->objectName() + suffix;
    auto* reg = new TRegister(nullptr, true, false, registerKey);
    if (!reg->Loaded) {
        delete reg;
        return nullptr;
    }
    // Offer posts to this name and the link's window is looked up by it, so it has to be set
    // before the window is shown.
    reg->WindowName = name;
    reg->ChoiceMode = true;
    reg->CallerWindow = form->objectName();
    // The window takes the register over (and frees it when it cannot show it).
    QPointer<TRegister> guard(reg);
    // ShowForm may free the register, so the guard is tested first: when it is null, reg dangles
    // and must not be touched. A register that survives a failed show still belongs here and is
    // deleted.
    const bool shown = reg->ShowForm();
    if (!guard)
        return nullptr;
    if (!shown) {
        delete reg;
        return nullptr;
    }
    link.Set(reg, CashFormKit::WindowNamed(name));
    return reg;
}

void Offer(TCustomDocumentForm* form, TRegister* reg, const TChoice& choice)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (!reg || !journal || journal->RecordCount() == 0)
        return;
    reg->IdUrl = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    reg->IdSclad = choice.Warehouse;
    reg->IdMol = choice.Person;
    reg->IdGroup = choice.Group;
    reg->IdNom = choice.Item;
    reg->IdReg = choice.Card;
    reg->PriceTypeId = choice.PriceType;
    reg->Condition = choice.Condition;
    reg->IdCur = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    reg->Curs = journal->GetFieldValue(QStringLiteral("_CURS_")).toDouble();
    reg->VatInPrice = CashFormKit::Text(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) == QStringLiteral("1");
    // Cleared first because the register is reused between offers; outside budget mode an earlier
    // code or source of finance would otherwise linger.
    reg->IdKbk = 0;
    reg->IFin.clear();
    if (TAppConsole* console = AppConsole(); console && console->BudgetMode()) {
        if (TDnDataSet* header = form->Document->Header; header && header->RecordCount() > 0)
            reg->IdKbk = RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL1BS_")));
        reg->IFin = choice.OnlyBudgetOption && CashFormKit::Text(console->OptionByKey(QStringLiteral("_ONLYBTAKT_"))) == QStringLiteral("1")
                        ? QStringLiteral("БТ")
                        : CashFormKit::Text(journal->GetFieldValue(QStringLiteral("_IFIN_")));
    }
    // Posted last, once the criteria above are in place for the window to read.
    PostToWindowNamed(reg->WindowName, new QEvent(RegisterChooseEventType));
}

// Moves the cursor of the window's own data set instead of copying the row, so the caller reads
// the card from the current record.
TDnDataSet* ChosenCard(TRegisterLink<TRegister>& link, int cardId)
{
    TRegister* reg = link.Get();
    TDnDataSet* cards = reg ? reg->MainDataSet : nullptr;
    if (cardId <= 0 || !cards || !cards->ctClientDataSet1->Active() || cards->RecordCount() == 0)
        return nullptr;
    if (RefIdOf(cards->GetFieldValue(QStringLiteral("_ID_"))) == cardId ||
        cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(cardId), true, cds::LocateDefault))
        return cards;
    return nullptr;
}

void Answered(TCustomDocumentForm* form, TRegisterLink<TRegister>& link)
{
    // A window inside a parent is lowered through that parent, since stacking order counts only
    // among siblings.
    if (QWidget* window = link.Window())
        if (QWidget* frame = window->parentWidget() ? window->parentWidget() : window)
            frame->lower();
    CashFormKit::BringForward(form);
}

void ChooseBySelection(TRefChoiceFrame* itemFrame, std::function<bool()> fromBook, std::function<void()> selection)
{
    if (!itemFrame || !itemFrame->ctSpeedButton)
        return;
    // Drops the button's connections to the frame, including one made by an earlier call here, as
    // itemFrame is also the context of the lambda below. Otherwise one click would run two
    // choices.
    QObject::disconnect(itemFrame->ctSpeedButton, &QPushButton::clicked, itemFrame, nullptr);
    QObject::connect(itemFrame->ctSpeedButton, &QPushButton::clicked, itemFrame, [itemFrame, fromBook, selection] {
        // Asked at each click, so a change of source needs no reconnecting; an empty fromBook
        // counts as no.
        if (fromBook && fromBook()) {
            itemFrame->ChooseFromReference(false);
            return;
        }
        if (itemFrame->isEnabled() && itemFrame->ctDBEdit && itemFrame->ctDBEdit->isEnabled() && itemFrame->ctDBEdit->isVisible())
            itemFrame->ctDBEdit->setFocus();
        selection();
    });
}

bool ItemFrameKey(TRefChoiceFrame* itemFrame, QKeyEvent* key, const std::function<void()>& space)
{
    if (!itemFrame || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Space) {
        if (space)
            space();
        return true;
    }
    // Compares the typed text, not the key code, so any key that produces a dot counts.
    if (key->text() == QStringLiteral(".")) {
        itemFrame->ChooseFromReference(false);
        return true;
    }
    return false;
}

}  // namespace RegisterChoice
