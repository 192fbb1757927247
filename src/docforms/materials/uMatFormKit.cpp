/*
 * Free functions that a materials form calls with itself as the first argument; nothing is kept
 * between calls. Two of them build on the cash and register helpers and add one step after these.
 * The third reads and writes the current record of the document's rows and asks the debit frame
 * whether an account may be used.
 */
#include "docforms/materials/uMatFormKit.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/cash/uRegisterChoice.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegisterForm.h"
#include "engine/registers/uRegister.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace MatFormKit {

using CashFormKit::Text;

void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands)
{
    CashFormKit::FollowIdle(form, commands, nullptr);
    // Set anew on each idle step because the page may have changed; the empty sequence frees
    // Insert for the edits of the other pages.
    if (QAction* add = commands->Action(QStringLiteral("cmdAddElement")))
        add->setShortcut(form->ctPageControl->currentWidget() == form->ctTabSheetGrid ? QKeySequence(Qt::Key_Insert)
                                                                                      : QKeySequence());
}

void ChoiceAnswered(TCustomDocumentForm* form, TRegisterLink<TRegister>& link, TRefChoiceFrame* itemFrame)
{
    RegisterChoice::Answered(form, link);
    if (itemFrame && itemFrame->ctDBEdit && itemFrame->ctDBEdit->isEnabled())
        itemFrame->ctDBEdit->setFocus();
}

bool AdoptItemAccount(TCustomDocumentForm* form, TRefChoiceFrame* itemFrame)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    // True means "not refused", so having no row, or a row that may not be written, counts as
    // success.
    if (!rows || rows->RecordCount() == 0 || form->RowsReadOnly())
        return true;
    const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC_")));
    if (account == RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))))
        return true;
    QString ifin;
    if (TAppConsole* console = AppConsole())
        console->AccountFinancingSource(account, ifin);
    TRefChoiceFrame* debit = form->ctAnalitFrameEltBS ? form->ctAnalitFrameEltBS->findChild<TRefChoiceFrame*>() : nullptr;
    // Without a debit frame there is no filter to ask, and the account is taken unchecked.
    if (!debit || debit->AccountFitsFilter(account, ifin)) {
        CashFormKit::WriteValue(rows, QStringLiteral("_IDACCBS_"), cds::Value(account));
        if (debit)
            debit->SyncToID(account);
        return true;
    }
    ShowMessageBox(QStringLiteral("Счет учета не соответствует счету учета операции!"), QStringLiteral("Контроль документа"), MB_ICONERROR);
    // The debit account keeps its old value. The answer is false even if another item is then
    // chosen, whose account this call does not check.
    if (itemFrame)
        itemFrame->ChooseFromReference(false);
    return false;
}

}  // namespace MatFormKit
