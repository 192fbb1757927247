/*
 * Adds one step to the idle handling of the cash forms.
 */
#include "matforms/uMatFormKit.h"

#include "cashforms/uCashFormKit.h"
#include "docforms/uCustomDocumentForm.h"
#include "docforms/uDocFormCommands.h"

#include <QAction>
#include <QTabWidget>

namespace MatFormKit {

void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands)
{
    CashFormKit::FollowIdle(form, commands, nullptr);
    // Reassigned on each idle call, so the key follows a page change; on other pages the empty
    // sequence leaves Insert to the focused control.
    if (QAction* add = commands->Action(QStringLiteral("cmdAddElement")))
        add->setShortcut(form->ctPageControl->currentWidget() == form->ctTabSheetGrid ? QKeySequence(Qt::Key_Insert)
                                                                                      : QKeySequence());
}

}  // namespace MatFormKit
